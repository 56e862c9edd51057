#pragma once
// A map with a caster and its targets for the spell benchmarks: the
// identity registry and the liveness hooks live as long as the arena; the
// area messages a cast leaves on the caster's own queue are freed by Drain.
// RunByWorldThread gives the map a real world thread and starts the message
// workers, as the server runs them: casts made through OnMap then take the
// server's path (area messages to the refresh workers, delayed hits held by
// the delayed-message workers and handed back to the world thread when due)
// and Drain empties the queues there, as a creature's run does.
#include <chrono>
#include <ctime>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/MsgManage.h"
#include "engine/DelayMsgThread.h"
#include "engine/MsgWorkers.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/MapTestKit.h"
#include "world/creature/BaseObject.h"
#include "world/thread/EnvirThread.h"

namespace quarn::bench {

// A world thread that runs the benchmark's code as one of its numbered
// messages, in turn with what other threads post to it. (Async would wait
// for an idle tick: a thread that is handed a delayed hit every few
// microseconds is never idle for a whole tick, and the benchmark would wait
// on it for ever.)
class TArenaWorld : public TEnvirThread {
 public:
  static constexpr std::int32_t kTid = 7;
  static constexpr std::uint32_t kRunMsg = 0x7A3E0001;  // no world-thread ident

  TArenaWorld() : TEnvirThread(kTid) { StartRun(); }
  ~TArenaWorld() override { Stop(); }
  TArenaWorld(const TArenaWorld&) = delete;
  TArenaWorld& operator=(const TArenaWorld&) = delete;

  // Runs f on the world thread and waits for it; rethrows what f threw.
  void Run(const std::function<void()>& f) {
    TJob job{&f, {}};
    std::future<void> done = job.done.get_future();
    PostMsg(kRunMsg, 0, &job);
    done.get();
  }

 protected:
  void OnMsg(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam) override {
    if (wParam1 != kRunMsg) {
      TEnvirThread::OnMsg(wParam1, lParam2, pParam);
      return;
    }
    auto* job = static_cast<TJob*>(pParam);
    try {
      (*job->f)();
      job->done.set_value();
    } catch (...) {
      job->done.set_exception(std::current_exception());
    }
  }

 private:
  struct TJob {
    const std::function<void()>* f;
    std::promise<void> done;
  };
};

struct TBenchArena {
  // Longer than the longest hit delay of the benchmarked spells (400 ms).
  static constexpr std::chrono::milliseconds kWarmUp{600};

  std::unique_ptr<TEnvirnoment> map;
  std::unique_ptr<TBaseObject> caster = std::make_unique<TBaseObject>();
  std::vector<std::unique_ptr<TBaseObject>> mons;

  explicit TBenchArena(const char* mapName) : map(test::MakeOpenMap(64, 64, mapName)) {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
  }
  ~TBenchArena() {
    if (world) {
      // Delayed hits still held are freed by their workers; those already
      // handed over reach their queues before the world thread ends.
      StopMsgWorkers();
      world.reset();
    }
    for (auto& m : mons) map->DeleteFromMap(m->m_nCurrX, m->m_nCurrY, OS_MOVINGOBJECT, m.get());
    map->DeleteFromMap(caster->m_nCurrX, caster->m_nCurrY, OS_MOVINGOBJECT, caster.get());
    mons.clear();
    caster.reset();
    RemoveCreatureLiveness();
    FreeObjIdents();
  }
  TBenchArena(const TBenchArena&) = delete;
  TBenchArena& operator=(const TBenchArena&) = delete;

  void Put(TBaseObject& o, int type, int x, int y) {
    o.m_nType = type;
    o.m_wRaceServer = type == CRET_PLAYER ? 0 : 50;
    o.m_sUserID = std::to_string(reinterpret_cast<std::uintptr_t>(&o));
    o.m_PEnvir = map.get();
    o.m_nCurrX = x;
    o.m_nCurrY = y;
    map->AddToMap(x, y, OS_MOVINGOBJECT, &o);
  }
  TBaseObject& AddMon(int x, int y) {
    mons.push_back(std::make_unique<TBaseObject>());
    Put(*mons.back(), CRET_MON, x, y);
    return *mons.back();
  }
  // The map run by a world thread of its own, the message workers
  // running; the caster is a connected player who sees itself (its area
  // messages go to its own client through a refresh worker, as a player's
  // do). Call once the creatures are placed.
  void RunByWorldThread() {
    world = std::make_unique<TArenaWorld>();
    map->m_ehr = world.get();
    StartMsgWorkers();
    caster->Msg().m_nSocket.store(1);
    caster->m_VisibleActors.Add(caster->m_sUserID, caster.get());
  }
  // f on the map's world thread (RunByWorldThread first).
  void OnMap(const std::function<void()>& f) { world->Run(f); }
  // Seconds that f takes on the world thread, the queues then emptied
  // there (not measured), as the creatures' runs empty them (what was
  // queued is freed, not carried out).
  double TimedOnMap(const std::function<void()>& f) {
    double seconds = 0;
    OnMap([&] {
      const double c0 = ThreadCpuSeconds();
      const auto t0 = std::chrono::steady_clock::now();
      f();
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      m_cpuSeconds += ThreadCpuSeconds() - c0;
      ++m_timedRuns;
      Drain();
    });
    return seconds;
  }
  // The world thread's CPU time per timed run since the warm-up, in
  // microseconds: on a busy machine it says more than the wall time, which
  // counts the time the thread waits for a core. Reading the thread's CPU
  // time is a system call of its own (a microsecond or two): it means
  // little for runs of a few microseconds.
  double CpuMicrosPerRun() const {
    return m_timedRuns ? m_cpuSeconds * 1e6 / static_cast<double>(m_timedRuns) : 0;
  }
  // Casts f over and over on the world thread for longer than a delayed
  // hit waits (one hand-over each, the queues emptied after each), so that
  // the timed casts meet the steady state of a busy map: hits of earlier
  // casts coming back while new ones are queued, the allocator's memory
  // already in use.
  void WarmUp(const std::function<void()>& f) {
    const auto end = std::chrono::steady_clock::now() + kWarmUp;
    while (std::chrono::steady_clock::now() < end) TimedOnMap(f);
    m_cpuSeconds = 0;
    m_timedRuns = 0;
  }
  // The messages left on the queues of the caster and its targets (read
  // only on the map's world thread; elsewhere they stay queued).
  void Drain() {
    DrainOne(*caster);
    for (auto& m : mons) DrainOne(*m);
  }

  // Delayed messages their workers hold now.
  static int HeldDelayed() {
    int n = 0;
    for (std::size_t i = 0; i < kDelayMsgThreadCount; ++i)
      if (TDelayMsgThread* t = DelayMsgThreadAt(i)) n += t->Pending();
    return n;
  }

  std::unique_ptr<TArenaWorld> world;

 private:
  static double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
  }
  double m_cpuSeconds = 0;  // world thread only
  std::int64_t m_timedRuns = 0;

  static void DrainOne(TBaseObject& o) {
    TProcessMessage m;
    bool other = false;
    while (o.Msg().GetMessage(m, 1, other))
      if (m.wIdent == RM_THR_REFMSG) delete reinterpret_cast<TProcessMessage*>(static_cast<std::intptr_t>(m.nParam1));
  }
};

}  // namespace quarn::bench
