#pragma once
// g_AccountCheckThread: relays the players' login reports and beat checks
// (1010) to the platform's device-check gateway, at most one request per
// kGapMs, and hands a beat's verdict to the player's map thread (4029),
// which runs "@NETCHECK". Nothing is retried.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/ThreadPool.h"
#include "foundation/records/WebPostRecords.h"
#include "services/posts/WebKeys.h"

namespace quarn {

class TAccountCheckThread final : public TThreadPool {
 public:
  static constexpr std::uint64_t kGapMs = 50;
  static constexpr int kTimeoutMs = 5000;
  // The verdict when the gateway's reply says nothing usable.
  static constexpr std::int32_t kNoVerdict = 100;
  static constexpr std::uint32_t kIdent = 1010;

  struct TOptions {
    TWebKeysSource keys;  // default: CurrentWebKeys
    // Hands a verdict to the online player of that user id (its map
    // thread); false when the player is not online.
    std::function<bool(const std::string& sUserID, std::int32_t nVerdict)> Deliver;
  };
  explicit TAccountCheckThread(TOptions o);
  ~TAccountCheckThread() override;

  // Posts a check (boJson: a beat, else a login report); the worker owns
  // the record. False once the worker has stopped.
  bool PostCheck(std::unique_ptr<TPostMsg> rec);
  std::size_t QueuedCount() const;

  // The verdict a beat's reply gives (its JSON "code" and "data"."isDetected").
  static std::int32_t Verdict(const std::string& sReply);

 protected:
  void OnBegin() override;
  void OnEnd() override;
  void OnMsg(std::uint32_t wParam, std::uint64_t lParam, void* pParam) override;
  void OnRun() override;
  std::int64_t RunDueIn() override;

 private:
  std::string Address(const TWebKeys& k, bool boBeat, const TPostMsg& m);
  void SendLoginMsg(const TPostMsg& m);
  void SendCheckMsg(const TPostMsg& m);

  TOptions m_opt;
  std::uint64_t m_RunTick = 0;
  mutable std::mutex m_mu;
  std::deque<std::unique_ptr<TPostMsg>> m_MsgList;
  bool m_stopped = false;
  TWebMissingOnce m_missing{"g_AccountCheckThread"};
};

}  // namespace quarn
