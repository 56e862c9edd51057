#pragma once
// TMainRunThread: the main-loop worker. Its tick runs the session-server
// link, the login and close queues, the chat-ban sweep, the auction house,
// dummy players, the health check with the launcher heartbeat, the gate
// flush and the delayed frees; it also runs the numbered jobs other threads
// post to it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/startup/HealthCheck.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/ThreadPool.h"

namespace quarn {

// A record another thread hands to a main-loop job; the job owns it.
struct TMainLoopRecord {
  virtual ~TMainLoopRecord() = default;
};
// The auction list's jobs (1115 to 1119 and 1126), installed by the auction
// house. While none is installed a job's record is freed and the missing
// auction house said once.
using TMainLoopJob =
    std::function<void(std::uint32_t wParam, std::uint64_t lParam, std::unique_ptr<TMainLoopRecord> rec)>;
void SetMainLoopAuctionJob(TMainLoopJob job);
// The gift codes' job (TM_POSTGIFTTYPE: a claim's result or the gift
// table's answer), installed by the gift service in the same way.
void SetMainLoopGiftJob(TMainLoopJob job);
// The companion platform's titles (1083 with the title table a title
// request brought, 1084 without a record), installed by the web services.
void SetMainLoopWendrixJob(TMainLoopJob job);
// TM_OTHERMSG (990): the timed notices' additions (word parameter 1) and
// deletions (2), installed by the notice list's owner.
void SetMainLoopNoticeJob(TMainLoopJob job);

class TMainRunThread final : public TThreadPool {
 public:
  static constexpr std::uint64_t kHealthPeriodMs = 1'500;
  static constexpr std::uint64_t kDummyPeriodMs = 200;
  static constexpr std::uint64_t kDenySayPeriodMs = 10'000;

  struct THooks {
    std::function<void()> SendHeartbeat;         // SendGameCenterMsg(SG_QuarnHEART, "")
    std::function<std::uint64_t()> UsedMemory;   // GetUsedMemory
    std::function<std::int32_t()> ServerType;    // g_ServerType
  };

  explicit TMainRunThread(TServiceParts& parts);
  TMainRunThread(TServiceParts& parts, THooks hooks);
  ~TMainRunThread() override;

  bool Finit() const { return m_Finit.load(); }

  // Closes the door of records first (PostRecord frees them from then on),
  // then stops as the pool does: whatever was posted before is handled.
  void Stop();
  // Hands a record to its job (TM_POSTGIFTTYPE and the like), from any
  // thread. False once the stop has begun: the record is freed here, never
  // left in a queue that nobody reads any more.
  bool PostRecord(std::uint32_t wParam, std::uint64_t lParam, std::unique_ptr<TMainLoopRecord> rec);
  // Whether records are still taken: a producer need not start work whose
  // result would be refused.
  bool TakesRecords() const;
  std::atomic<int> m_nGrobalFlag{0};

  // One health check at tick `now` (the tick calls it every 1,500 ms);
  // public so that it can be driven with an injected clock.
  THealthResult HealthCheck(std::uint64_t now);
  // One tick (OnRun); public for the same reason.
  void RunTick();
  std::uint64_t HeartbeatsSent() const { return m_beats.load(); }

 protected:
  void OnBegin() override;
  void OnEnd() override;
  void OnRun() override { RunTick(); }
  // Rests until a stage's timer is due or its parts have work.
  std::int64_t RunDueIn() override;
  void OnMsg(std::uint32_t wParam, std::uint64_t lParam, void* pParam) override;

 private:
  void ProcessGameRun(std::uint64_t now);
  template <class F>
  void Stage(int n, const char* text, F&& f);

  TServiceParts& m_parts;
  THooks m_hooks;
  std::uint64_t m_HearTick = 0;
  std::uint64_t m_nStartTick = 0;
  std::uint64_t m_nDummyTick = 0;
  std::uint64_t m_dwRunTimeTick = 0;  // last chat-ban sweep
  std::atomic<bool> m_Finit{false};
  std::atomic<std::uint64_t> m_beats{0};
  // A record is posted under the lock while the door is open, so it lies
  // in the queue before the stop message and is handled.
  mutable std::mutex m_recordMu;
  bool m_boTakesRecords = true;
};

extern TMainRunThread* MainRunThread;

}  // namespace quarn
