#pragma once
// A world thread for the world benchmarks: runs the measured code on its
// worker (Sync) and keeps the progress marker as a real one would.
#include <functional>
#include <future>
#include <memory>

#include "foundation/ThreadPool.h"
#include "world/maps/EnvirThread.h"

namespace quarn::bench {

class BenchWorld : public TThreadPool, public IEnvirThread {
 public:
  BenchWorld() : TThreadPool(5, 1) { StartRun(); }
  ~BenchWorld() override { Stop(); }
  std::int32_t Tid() const override { return 9999; }
  bool IsCurrentThread() const override { return TThreadPool::CurrentPool() == this; }
  void AddMap(TEnvirnoment*) override {}
  void PostRefMsg(std::unique_ptr<TMapRefMsg>) override {}
  TThreadPool* WorkerPool() override { return this; }
  void SetGrobalFlag(std::int32_t n) override { m_nGrobalFlag = n; }
  void AddMsgTime(std::int32_t, std::uint32_t) override {}
  void Sync(const std::function<void()>& f) {
    std::promise<void> done;
    Async([&] {
      f();
      done.set_value();
    });
    done.get_future().wait();
  }
  volatile std::int32_t m_nGrobalFlag = 0;
};

}  // namespace quarn::bench
