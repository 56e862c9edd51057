#pragma once
// A real world thread for the monster benchmarks (its map stage held back)
// that runs the measured code on its worker.
#include <functional>
#include <future>

#include "world/thread/EnvirThread.h"

namespace quarn::bench {

class MonBenchThread : public TEnvirThread {
 public:
  explicit MonBenchThread(std::int32_t nTid) : TEnvirThread(nTid) { StartRun(); }
  ~MonBenchThread() override { Stop(); }
  void Sync(const std::function<void()>& f) {
    std::promise<void> done;
    Async([&] {
      f();
      done.set_value();
    });
    done.get_future().wait();
  }
};

}  // namespace quarn::bench
