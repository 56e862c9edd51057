// The area fan-out of one actor seen by 300 players on 8 gates: one area
// record becomes one GM_SENDREFMSG frame per gate (the frames are counted,
// not sent). For comparison, the direct path that queues one entry per viewer.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <unordered_set>

#include "engine/GateOutput.h"
#include "engine/MsgManage.h"
#include "engine/MsgObject.h"
#include "engine/MsgThread.h"
#include "engine/RefMsg.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/idents/ObjectIdents.h"

namespace quarn {
namespace {

// Two benchmarks run on the same Scene, an actor whose view list names 300 viewers. One pushes a
// ready area record through SendRefRecord into a counting gate, the other calls SendRefMsg on a
// pool thread and drains every viewer's queue untimed. Objects travel as TBaseObject pointers, and
// Resolve turns them back with the help of this set, which holds the address of each living Obj.
// The resolver and the gate output are process-wide hooks, so they are set before a send and
// cleared before their targets go away.
std::unordered_set<const void*> g_live;

class Obj : public IMsgObject {
 public:
  explicit Obj(int n) : uid("player" + std::to_string(n)) { g_live.insert(this); }
  ~Obj() override { g_live.erase(this); }
  TMsgManage uMsg{this};
  std::string uid;
  const void* envir = nullptr;
  TThreadPool* world = nullptr;
  TViewListPtr views;
  // The pointer is only a disguised Obj address. Resolve must cast it back to Obj before it is
  // used as an IMsgObject.
  TBaseObject* MsgBaseObject() override { return reinterpret_cast<TBaseObject*>(this); }
  TMsgManage& MsgQueue() override { return uMsg; }
  bool MsgIsGhost() const override { return false; }
  bool MsgIsPlayer() const override { return true; }
  const void* MsgEnvir() const override { return envir; }
  TThreadPool* MsgEnvirThread() const override { return world; }
  TViewListPtr MsgViews() const override { return views; }
  std::uint8_t MsgRefIndex() const override { return 0; }
  std::uint8_t MsgDelayIndex() const override { return 0; }
  std::int32_t MsgCreatureId() const override { return 10001; }
  std::string MsgUserID() const override { return uid; }
  std::string MsgCharName() const override { return uid; }
  std::string MsgEnformatId() const override { return "ABCDEFGH"; }
  void MsgGetLook(TMsgLook&) const override {}
};

// Looks the address up before casting, so a pointer that is not a living Obj gives null.
IMsgObject* Resolve(TBaseObject* o) {
  return g_live.count(o) ? reinterpret_cast<Obj*>(o) : nullptr;
}

class CountGate : public IGateOutput {
 public:
  bool AddGateBuffer(int, std::string&& f) override {
    ++frames;
    bytes += f.size();
    return true;
  }
  long frames = 0, bytes = 0;
};

struct Scene {
  // Player 0 is the sender and is not in its own view list.
  Obj actor{0};
  std::vector<std::unique_ptr<Obj>> viewers;
  // Only the address matters: actor and viewers share it as their environment.
  int map = 0;
  Scene() {
    SetMsgObjectResolver(&Resolve);
    auto v = std::make_shared<TViewList>();
    for (int i = 1; i <= 300; ++i) {
      viewers.push_back(std::make_unique<Obj>(i));
      // Viewers 1 to 300 spread over gates 0 to 7: gates 1 to 4 get 38 each and the others 37, so
      // every gate has someone to serve.
      viewers.back()->uMsg.m_nGateIdx = i % 8;
      viewers.back()->uMsg.m_nSocket = 1000 + i;
      viewers.back()->envir = &map;
      v->push_back(viewers.back()->MsgBaseObject());
    }
    actor.envir = &map;
    actor.views = v;
  }
  ~Scene() { SetMsgObjectResolver(nullptr); }
};

void BM_AreaFanOut300(benchmark::State& state) {
  Scene s;
  CountGate gate;
  SetGateOutput(&gate);
  TRefMsg rec;
  rec.DefMsg.wIdent = RM_WALK;
  rec.DefMsg.wParam = 3;
  rec.DefMsg.nParam1 = 100;
  rec.DefMsg.nParam2 = 200;
  rec.DefMsg.BaseObject = s.actor.MsgBaseObject();
  rec.RefList = s.actor.views;
  // The same record is sent each time; building it is not timed.
  for (auto _ : state) TMsgThread::SendRefRecord(rec);
  SetGateOutput(nullptr);
  state.SetItemsProcessed(state.iterations());
  state.counters["frames_per_msg"] = static_cast<double>(gate.frames) / static_cast<double>(state.iterations());
  state.counters["bytes_per_msg"] = static_cast<double>(gate.bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AreaFanOut300);

// The same message queued into each of the 300 viewers' queues (the path of
// the kinds that do not go through an area-refresh worker).
void BM_DirectFanOut300(benchmark::State& state) {
  Scene s;
  TThreadPool world(1, 1);
  world.StartRun();
  s.actor.world = &world;
  for (auto& v : s.viewers) v->world = &world;
  std::atomic<bool> done{false};
  // The whole timed loop runs as one task on the pool that all objects name as their environment
  // thread.
  world.Async([&] {
    for (auto _ : state) {
      s.actor.uMsg.SendRefMsg(RM_DISAPPEAR, 0, 0, 0, 0, "");
      // Draining stays out of the measured time; without it the queues would grow with each
      // iteration.
      state.PauseTiming();
      for (auto& v : s.viewers) {
        TProcessMessage m;
        bool f;
        while (v->uMsg.GetMessage(m, 0, f)) {
        }
      }
      state.ResumeTiming();
    }
    // Set last, because the waiting thread then stops the pool and leaves the scope that the task
    // captured by reference.
    done = true;
  });
  while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  world.Stop();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectFanOut300);

}  // namespace
}  // namespace quarn
