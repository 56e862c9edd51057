#pragma once
// Work the console's forms hand to the world threads: one call posted to
// each thread (TM_WORLDCALL), run there on the thread's own objects, and
// waited for on the main loop at most kWorldAskWaitMs. A call that has not
// started when the wait ends never runs: the form then answers 503 and
// nothing changed. A call that has started is waited for to its end (it is
// short and holds no lock the main loop holds). No world thread waits on
// the main loop.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace quarn {

class IWorldThreadView;

// How long a console handler waits for the world threads (ms).
inline constexpr std::uint64_t kWorldAskWaitMs = 2000;

struct TWorldAskSeams {
  std::function<std::vector<IWorldThreadView*>()> threads;
  // The wait of each ask (empty: kWorldAskWaitMs).
  std::function<std::uint64_t()> waitMs;
  std::uint64_t Wait() const { return waitMs ? waitMs() : kWorldAskWaitMs; }
};

// Runs work(i) on world thread i of `threads` (each on its own thread).
// True when every thread ran it within the wait.
bool AskEachWorldThread(const TWorldAskSeams& seams, std::function<void(std::size_t index)> work);

// The same for calls that go by another road (a pool's task queue): `post`
// hands call i to its thread. True when all ran within waitMs.
bool AskAndWait(std::size_t n, const std::function<void(std::size_t index, std::function<void()> call)>& post,
                std::function<void(std::size_t index)> work, std::uint64_t waitMs);

}  // namespace quarn
