// The live views' costs with 2,000 players and 2,000 heroes on two real
// world threads: a snapshot of each kind (posted to both threads, copied
// there, joined), the monitor's opening with a level sort and its JSON
// answer, and one player's full info copy (a full bag, a storage, worn
// items) on its thread.
#include <benchmark/benchmark.h>

#include <ctime>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "admin/console/AdminConsole.h"
#include "admin/monitor/MonitorForms.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/PlayFields.h"
#include "player/PlayObject.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"

namespace quarn {
namespace {

constexpr int kPerThread = 1000;  // players and as many heroes on each thread
constexpr int kBagItems = 46, kStorageItems = 100, kWornItems = 20;

class BenchThreadView final : public IWorldThreadView {
 public:
  explicit BenchThreadView(TEnvirThread& t) : m_t(t) {}
  std::int32_t Tid() const override { return m_t.Tid(); }
  std::uint64_t RunThreadTick() const override { return 0; }
  void PostMsg(std::uint32_t n, std::uint64_t l, void* p) override { m_t.PostMsg(n, l, p); }
  void StopAndJoin() override { m_t.Stop(); }

 private:
  TEnvirThread& m_t;
};

void OnThread(TEnvirThread& t, const std::function<void()>& f) {
  std::promise<void> done;
  t.Async([&] {
    f();
    done.set_value();
  });
  done.get_future().wait();
}

// The calling thread's CPU time in seconds: the on-thread costs below are
// timed by it, so that a loaded machine's preemption is left out.
double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::unique_ptr<TUserItem> BenchItem(int idx, std::int64_t makeIndex) {
  auto it = std::make_unique<TUserItem>();
  it->SetwIndex(idx);
  it->ResetMakeIndex(makeIndex, 0);
  it->DuraMax = 1000;
  it->SetDura(900);
  return it;
}

// The world of the benchmarks, made once.
struct MonitorBenchWorld {
  MonitorBenchWorld() {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    auto tables = std::make_unique<TItemTables>();
    for (int idx = 1; idx <= 50; ++idx) {
      auto d = std::make_unique<TItem>();
      d->nIdx = idx;
      d->Name = "Item" + std::to_string(idx);
      tables->m_ItemList.add(std::move(d));
    }
    items.Publish(std::move(tables));
    SetItemManager(&items);
    mapA.sMapName = "A";
    mapB.sMapName = "B";
    mapA.m_ehr = &a;
    mapB.m_ehr = &b;
    a.AddMap(&mapA);
    b.AddMap(&mapB);
    a.StartRun();
    b.StartRun();
    std::int64_t make = 1;
    for (auto [t, m] : {std::pair{&a, &mapA}, std::pair{&b, &mapB}}) {
      std::vector<std::pair<TPlayObject*, bool>> made;
      for (int i = 0; i < kPerThread; ++i)
        for (bool hero : {false, true}) {
          objs.push_back(std::make_unique<TPlayObject>(true));
          TPlayObject* p = objs.back().get();
          p->m_sCharName = (hero ? "H" : "P") + std::to_string(t->Tid()) + "_" + std::to_string(i);
          p->m_sUserID = "U" + p->m_sCharName;
          p->Abil().SetLevel(static_cast<std::uint16_t>(i % 97 + 1));
          if (hero) p->m_nType = CRET_HERO;
          if (!info && !hero) {
            info = p;
            p->m_SysVal[kSysValBagSize] = kBagItems;
            for (int k = 0; k < kBagItems; ++k) {
              auto it = BenchItem(k % 50 + 1, make++);
              p->Bagt().AddItemEx(it);
            }
            for (int k = 0; k < kStorageItems; ++k) p->m_StorageItemList.push_back(BenchItem(k % 50 + 1, make++));
            for (int s = 0; s < kWornItems; ++s) p->Bodyt().Getpm_UseItems()[s] = BenchItem(s + 1, make++);
          }
          made.emplace_back(p, hero);
        }
      // One task per thread places its objects.
      OnThread(*t, [&, t = t, m = m] {
        for (auto [p, hero] : made) {
          p->m_PEnvir = m;
          p->m_sMapName = m->sMapName;
          if (hero)
            t->PlayManageOf(m)->AddHero(p);
          else
            t->PlayManageOf(m)->AddPlayer(p);
          p->m_boReadyRun = true;
        }
      });
    }
    seams.world.threads = [this] { return std::vector<IWorldThreadView*>{&va, &vb}; };
  }
  TItemMagange items;
  TEnvirThread a{1}, b{2};
  BenchThreadView va{a}, vb{b};
  TEnvirnoment mapA, mapB;
  std::vector<std::unique_ptr<TPlayObject>> objs;
  TPlayObject* info = nullptr;
  TMonitorSeams seams;
};

// Lives for the process: the threads keep running the objects between runs.
MonitorBenchWorld& BenchWorld() {
  static MonitorBenchWorld* w = new MonitorBenchWorld();
  return *w;
}

// One thread's copy of its 1,000 players (/0) or heroes (/1) (a snapshot
// copies one kind), the world thread's CPU time (its tick's wait left out).
void BM_MonitorCopy1000OnOneThread(benchmark::State& state) {
  MonitorBenchWorld& w = BenchWorld();
  TWorldAskSeams one;
  one.threads = [&w] { return std::vector<IWorldThreadView*>{&w.va}; };
  for (auto _ : state) {
    double seconds = 0;
    std::size_t rows = 0;
    AskEachWorldThread(one, [&](std::size_t) {
      const double t0 = ThreadCpuSeconds();
      rows = CopyOwnRows(state.range(0) != 0, nullptr).size();
      seconds = ThreadCpuSeconds() - t0;
    });
    if (rows != kPerThread) state.SkipWithError("rows missing");
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_MonitorCopy1000OnOneThread)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One info copy (full bag, storage, worn items), its thread's CPU time.
void BM_PlayerInfoCopyOnItsThread(benchmark::State& state) {
  MonitorBenchWorld& w = BenchWorld();
  const TObjNodeInfor ident = w.info->MsgIdentity();
  TWorldAskSeams one;
  one.threads = [&w] { return std::vector<IWorldThreadView*>{&w.va}; };
  for (auto _ : state) {
    double seconds = 0;
    bool ok = false;
    TPlayerInfoView v;
    AskEachWorldThread(one, [&](std::size_t) {
      const double t0 = ThreadCpuSeconds();
      ok = CopyOwnPlayerInfo(ident, v);
      seconds = ThreadCpuSeconds() - t0;
    });
    if (!ok || v.bag.size() != kBagItems || v.storage.size() != kStorageItems) state.SkipWithError("no copy");
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_PlayerInfoCopyOnItsThread)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MonitorSnapshot2000Players2Threads(benchmark::State& state) {
  MonitorBenchWorld& w = BenchWorld();
  for (auto _ : state) {
    TMonitorSnapshot s = TakeOnlineSnapshot(w.seams.world, false);
    if (s.rows.size() != 2 * kPerThread) state.SkipWithError("rows missing");
    benchmark::DoNotOptimize(s.rows.data());
  }
}
BENCHMARK(BM_MonitorSnapshot2000Players2Threads)->Unit(benchmark::kMillisecond);

void BM_MonitorSnapshot2000Heroes2Threads(benchmark::State& state) {
  MonitorBenchWorld& w = BenchWorld();
  for (auto _ : state) {
    TMonitorSnapshot s = TakeOnlineSnapshot(w.seams.world, true);
    if (s.rows.size() != 2 * kPerThread) state.SkipWithError("rows missing");
    benchmark::DoNotOptimize(s.rows.data());
  }
}
BENCHMARK(BM_MonitorSnapshot2000Heroes2Threads)->Unit(benchmark::kMillisecond);

// The monitor's sort by level over the console: snapshot (with the wait
// for both threads), join, sort and the JSON answer of the change request.
void BM_MonitorSortRequestJson(benchmark::State& state) {
  MonitorBenchWorld& w = BenchWorld();
  RegisterMonitorForms([&w] { return w.seams; });
  TAdminReply open = AdminFormRequest("open", R"({"form":"players","takeOver":true})", "bench");
  const std::string lease = open.body.substr(open.body.find("\"lease\":\"") + 9, std::string::npos);
  const std::string id = lease.substr(0, lease.find('"'));
  // Level and map in turn: each request is a real change (a new snapshot
  // and sort).
  const std::string bodies[2] = {
      R"({"form":"players","lease":")" + id + R"(","control":"ComboBoxSort","value":3})",
      R"({"form":"players","lease":")" + id + R"(","control":"ComboBoxSort","value":4})"};
  std::size_t i = 0;
  for (auto _ : state) {
    TAdminReply r = AdminFormRequest("change", bodies[i++ & 1], "bench");
    if (r.status != 200) state.SkipWithError("sort refused");
    benchmark::DoNotOptimize(r.body.data());
  }
  AdminFormRequest("close", R"({"form":"players","lease":")" + id + "\"}", "bench");
}
BENCHMARK(BM_MonitorSortRequestJson)->Unit(benchmark::kMillisecond);

void BM_PlayerInfoCopyFullBagAndStorage(benchmark::State& state) {
  MonitorBenchWorld& w = BenchWorld();
  const TObjNodeInfor ident = w.info->MsgIdentity();
  for (auto _ : state) {
    TPlayerInfoView v;
    if (CopyPlayerInfo(w.seams.world, ident, v) != TWorldResult::Done || v.bag.size() != kBagItems)
      state.SkipWithError("no copy");
    benchmark::DoNotOptimize(v.storage.data());
  }
}
BENCHMARK(BM_PlayerInfoCopyFullBagAndStorage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarn
