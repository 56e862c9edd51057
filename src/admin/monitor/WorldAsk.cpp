/*
 * Posts one call to each world thread and blocks the caller until all have finished or the wait
 * runs out. AskEachWorldThread() wraps each call in a TWorldCall message and leaves the counting
 * to AskAndWait(), which does not care how a call travels. Calls and waiter meet in a shared
 * TAskState, guarded by its mutex once the first call is posted.
 */
#include "admin/monitor/WorldAsk.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "engine/startup/ServiceParts.h"
#include "foundation/Log.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "world/thread/WorldMsgRecords.h"

namespace quarn {

namespace {

// What the posted calls and the waiting handler share; it outlives both.
struct TAskState {
  std::mutex mu;
  std::condition_variable cv;
  std::size_t pending = 0;  // calls not finished
  std::size_t running = 0;  // calls started and not finished
  bool abandoned = false;   // the handler stopped waiting: calls not started do nothing
};

}  // namespace

bool AskAndWait(std::size_t n, const std::function<void(std::size_t index, std::function<void()> call)>& post,
                std::function<void(std::size_t index)> work, std::uint64_t waitMs) {
  auto state = std::make_shared<TAskState>();
  state->pending = n;
  // A call may still sit in a queue after this function has returned, so it shares ownership of
  // the state and the work. It then sees the abandoned flag and returns before the work can touch
  // locals of the caller.
  auto shared = std::make_shared<std::function<void(std::size_t)>>(std::move(work));
  for (std::size_t i = 0; i < n; ++i)
    post(i, [state, shared, i] {
      {
        std::lock_guard<std::mutex> g(state->mu);
        if (state->abandoned) return;
        ++state->running;
      }
      (*shared)(i);
      std::lock_guard<std::mutex> g(state->mu);
      --state->running;
      --state->pending;
      state->cv.notify_all();
    });
  std::unique_lock<std::mutex> lk(state->mu);
  if (state->cv.wait_for(lk, std::chrono::milliseconds(waitMs), [&] { return state->pending == 0; })) return true;
  // Set under the mutex: a call has either counted itself as running, and is waited for below, or
  // will see the flag.
  state->abandoned = true;
  // A call under way finishes: what it does is then whole.
  state->cv.wait(lk, [&] { return state->running == 0; });
  // With 3 threads, 2 finished and 1 under way at the deadline, the wait above brings pending to
  // 0: a late but full success.
  if (state->pending == 0) return true;
  OutErrorLogF("console: %zu of %zu world threads did not answer within %llu ms", state->pending, n,
               static_cast<unsigned long long>(waitMs));
  return false;
}

bool AskEachWorldThread(const TWorldAskSeams& seams, std::function<void(std::size_t index)> work) {
  const std::vector<IWorldThreadView*> threads = seams.threads ? seams.threads() : std::vector<IWorldThreadView*>{};
  return AskAndWait(
      threads.size(),
      [&threads](std::size_t i, std::function<void()> call) {
        auto msg = std::make_unique<TWorldCall>();
        msg->proc = std::move(call);
        threads[i]->PostMsg(static_cast<std::uint32_t>(TM_WORLDCALL), 0, msg.release());
      },
      std::move(work), seams.Wait());
}

}  // namespace quarn
