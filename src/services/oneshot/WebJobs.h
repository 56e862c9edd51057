#pragma once
// The one-shot web requests: each runs on a thread of its own, makes one
// request, hands its result on and ends. Unlike fire-and-forget threads
// these are tracked: at most kMaxRunning run at once (a burst of script
// calls beyond that is refused and logged), and Stop cancels them and
// joins them, after which nothing is handed on.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "config/ConfigRuntime.h"
#include "services/posts/WebKeys.h"

namespace quarn {

// The platform's title list as the title job read it.
struct TWendrixTitles {
  TWendrixAdv adv;              // five entries; unused ones zero
  std::int32_t nTitleId = 0;    // "chenghao_id"
  std::string sListJson = "[]"; // the list as JSON (g_WendrixServerMsg's "WendrixTitle")
  std::string sSummary;         // "ID:%d - %d " per stored entry
};

class TWebJobs {
 public:
  static constexpr std::size_t kMaxRunning = 32;
  static constexpr int kTimeoutMs = 5000;
  static constexpr std::size_t kTitleEntries = 5;
  static constexpr std::size_t kTitleDescBytes = 50;
  // The binding-code service's path under its base address.
  static constexpr const char* kBindCodePath = "/getcode.php";

  struct THooks {
    TWebKeysSource keys;  // default: CurrentWebKeys
    // The binding code for the online player of that user id (30014).
    std::function<void(const std::string& sUserID, const std::string& sCode)> WeChatCode;
    // The title list for the main loop, which publishes it and tells the
    // players (1083).
    std::function<void(TWendrixTitles)> Titles;
  };
  explicit TWebJobs(THooks hooks);
  ~TWebJobs();
  TWebJobs(const TWebJobs&) = delete;
  TWebJobs& operator=(const TWebJobs&) = delete;

  // Each starts one job; false when refused (stopped, too many running, or
  // the request cannot be built: logged).
  bool Get(const std::string& sUrl);
  bool BindWeChat(const std::string& sJson);
  bool FetchTitles(const std::string& sText);
  bool SendWendrixType(const std::string& sModule, const std::string& sAccount);

  // Cancels and joins every job; later starts are refused.
  void Stop();
  // Waits until no job runs (tests).
  void WaitIdle();
  // True once Stop has begun: nothing is handed on from then on.
  bool Cancelled();
  std::size_t Running() const;

  // The title reply read as the title job reads it: false when the table
  // must stay as it is (no JSON object, "code" not 200, "data" or "list"
  // null; logged).
  static bool ParseTitles(const std::string& sReply, TWendrixTitles& out);

 private:
  bool Start(const char* sName, std::function<void()> fn);
  // Runs fn when the jobs are not cancelled, under the hand-on lock.
  void HandOn(const std::function<void()>& fn);
  void Reap();

  THooks m_hooks;
  mutable std::mutex m_mu;
  std::condition_variable m_idle;
  std::list<std::thread> m_threads;
  std::list<std::thread::id> m_done;
  std::size_t m_running = 0;
  bool m_stopped = false;
  std::mutex m_handMu;
  bool m_cancelled = false;
  TWebMissingOnce m_missing{"one-shot web requests"};
};

}  // namespace quarn
