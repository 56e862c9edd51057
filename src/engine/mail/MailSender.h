#pragma once
// The system mail senders: a configured mail (with a format body or with
// its configured body and default rewards) and a companion-platform trading
// mail. A mail is built in memory, the recipient is told at once when
// online (SM_NEWMAIL) and the mail is handed to the mail database worker.
//
// On the cross server nothing is stored there: a mail is forwarded to the
// recipient's home server, or, when it cannot be, refused with an error
// line and a result the caller sees (auction returns and bag overflow must
// not vanish).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/mail/MailList.h"
#include "foundation/records/SharedRecords.h"

namespace quarn {

// btType of a companion-platform trading mail.
inline constexpr std::int32_t kWendrixMailType = 9999;

// One argument of a format body: an integer, a floating value or a text.
using TMailArg = std::variant<std::int64_t, double, std::string>;

enum class TMailResult {
  Stored,      // handed to the mail database worker
  Forwarded,   // cross server: sent to the recipient's home server
  Refused,     // cross server: no way home; logged, the caller keeps the items
  NoConfig,    // no configured mail of that number: nothing sent
  BadRewards,  // a reward entry is not numeric: logged, nothing sent
  BadFormat,   // the body's format text does not fit its arguments: logged, nothing sent
};

struct TMailLinks {
  // SM_NEWMAIL (all parameters 0, no body) to the online player with that
  // user id; false when no such player is online.
  std::function<bool(const std::string& sUserID)> NotifyOnline;
  // TM_ADDMAIL (1018) to the mail database worker, which owns the mail.
  std::function<void(std::unique_ptr<TMailInfo>)> StoreMail;
  // Cross server only: sends the mail to the recipient's home server;
  // false when there is no way to it.
  std::function<bool(const TMailInfo&)> ForwardHome;
  // The setting nKuafuServer (0 home server, 1 cross server).
  std::function<std::int32_t()> KuafuServer;
};

class TMailSender {
 public:
  explicit TMailSender(TMailLinks links);

  // The configured mails; a reload publishes a new list (readers keep theirs).
  void SetMailList(std::shared_ptr<const TMailList> list);
  std::shared_ptr<const TMailList> MailList() const;

  TMailResult SendMail(std::int32_t nID, const std::string& sUserID, std::string_view sRewards,
                       const std::vector<TMailArg>& Args);
  TMailResult SendMail2(std::int32_t nID, const std::string& sUserID, std::string_view sRewards,
                        std::int32_t nBindState);
  TMailResult SendMailForWendrixSell(const std::string& sUserID, std::string_view sMemoText,
                                     std::string_view sItemStr);
  // The mail SendMail / SendMail2 would deliver, built and not delivered
  // (a caller that hands it on another way); nullptr with `why`.
  std::unique_ptr<TMailInfo> BuildMail(std::int32_t nID, const std::string& sUserID, std::string_view sRewards,
                                       const std::vector<TMailArg>& Args, TMailResult& why);
  std::unique_ptr<TMailInfo> BuildMail2(std::int32_t nID, const std::string& sUserID, std::string_view sRewards,
                                        std::int32_t nBindState, TMailResult& why);
  // Tells the recipient and stores (or, on the cross server, forwards) the mail.
  TMailResult Deliver(std::unique_ptr<TMailInfo> mail);
  // Mail is stored here (a home server), not forwarded.
  bool StoresHere() const;
  // SM_NEWMAIL to the recipient of a mail another store wrote itself.
  void NotifyNew(const std::string& sUserID);

 private:
  TMailLinks m_Links;
  std::shared_ptr<const TMailList> m_List;
};

// The companion platform's trading mail: its memo text (a JSON object of
// "form", "title", "desc"; anything else gives the default texts, logged)
// and the items' text as they are.
std::unique_ptr<TMailInfo> WendrixSellMail(const std::string& sUserID, std::string_view sMemoText,
                                           std::string_view sItemStr);

// A mail as the JSON a move carries it in, and back (false: not a mail).
std::string MailInfoJson(const TMailInfo& mail);
bool MailInfoFromJson(std::string_view sJson, TMailInfo& out);

// Reward texts ("&" between entries, "#" between fields) as compact JSON
// arrays; nothing when an index or count is not a number.
//   SendMail form:  index#count            -> {"Count":c,"Index":i}
//   SendMail2 form: index#count#make#detail -> {"Count","Index","Bind","sMakeIndex","ItemDetail"}
std::optional<std::string> MailRewardsJson(std::string_view sRewards);
std::optional<std::string> MailRewardsJson2(std::string_view sRewards, std::int32_t nBindState);

// A format text filled with arguments: %s, %d, %u, %x, %f, %g, %e, %n and
// %% with optional "-", width and ".precision", and "%N:" argument
// indexes. Nothing when an argument is missing or a number is asked of a
// text that is not one.
std::optional<std::string> FormatMailText(std::string_view fmt, const std::vector<TMailArg>& args);

}  // namespace quarn
