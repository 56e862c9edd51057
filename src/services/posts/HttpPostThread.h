#pragma once
// g_HttpPost: sends the HTTP requests NPC scripts (HTTPPOST, 2016) and Lua
// scripts (HttpPost, 2015) ask for. A pass at most once per kPassGapMs
// sends every queued post, then every request with headers. Nothing is
// retried; no body reaches a log.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "services/posts/WebPostWorker.h"

namespace quarn {

class THttpPostThread final : public TWebPostWorker {
 public:
  static constexpr std::uint64_t kPassGapMs = 1000;

  explicit THttpPostThread(std::filesystem::path recoveryFile = {});
  ~THttpPostThread() override;

  // Posts a script request with headers (2015); false once stopping.
  bool PostHttpMsg(std::unique_ptr<THttpMsg> msg);
  std::size_t QueuedCBCount() const;

  // The form of a script post: "ParamN=value" for each value set, joined
  // with "&"; "%", "&", "=" and "+" in a value escaped.
  static std::string PostBody(const TPostMsg& m);

 protected:
  void OnBegin() override;
  void OnEnd() override;
  void OnMsg(std::uint32_t wParam, std::uint64_t lParam, void* pParam) override;
  void OnRun() override;
  std::int64_t RunDueIn() override;
  void ExtraRecovery(std::vector<TWebRecoveryRec>& out) override;
  void RestoreExtra(TWebRecoveryRec& r) override;

 private:
  void SendMsg(const TPostMsg& m);
  void SendCBMsg(const THttpMsg& m);
  std::unique_ptr<THttpMsg> TakeFirstCB();

  std::uint64_t m_RunTick = 0;
  mutable std::mutex m_cbMu;
  std::deque<std::unique_ptr<THttpMsg>> m_CBMsgList;
};

}  // namespace quarn
