#pragma once
// The configured system mails (`g_MailConfig`): filled by the mail loader at
// start and on reload, read without a lock by the senders.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarn {

struct TMailConfig {
  std::int32_t nID = 0;
  std::string sSendName;  // sender name shown to the player
  std::string sLable;     // title
  std::string sMemo;      // body; a format text for SendMail
  std::string sItemList;  // default rewards of SendMail2
};

class TMailList {
 public:
  void Add(std::unique_ptr<TMailConfig> MailConfig);
  // The first configured mail with that number, or nullptr.
  const TMailConfig* GetInfo(std::int32_t nID) const;
  std::size_t Count() const { return m_lstData.size(); }

 private:
  std::vector<std::unique_ptr<TMailConfig>> m_lstData;  // loading order, owned
};

}  // namespace quarn
