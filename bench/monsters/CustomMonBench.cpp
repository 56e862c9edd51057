// The configurable monsters' area attack: 500 race-999 monsters each hit
// the 100 creatures around them with one area attack carrying all twelve
// added effects and a buff: the time of one round of the 500 attacks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "MonBenchThread.h"
#include "engine/user/CustomMonAttack.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "monsters/CustomMon.h"
#include "monsters/MonManage.h"
#include "support/MapFiles.h"
#include "support/QueuedMsgs.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureConsts.h"
#include "world/maps/Envir.h"
#include "world/maps/MapFile.h"

namespace quarn::bench {
namespace {

// Reads the CPU clock of the calling thread, so both readings of a pair must be taken on the world
// thread. 2 s and 500,000,000 ns give 2.5.
double CustomMonCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

constexpr int kCustomMons = 500;
constexpr int kStruckSide = 10;  // a 10 x 10 block of creatures
constexpr std::int32_t kAreaAttackId = 1;

std::shared_ptr<TCustomMonAttackTable> AreaAttackTable() {
  auto a = std::make_shared<TCustomMonAttack>();
  a->nID = kAreaAttackId;
  a->nEffGroupID = 1;
  a->nAttackRate = 100;
  a->nHPLimit = 100;
  a->nFlag = 1;
  a->nTargetType = 1;
  a->nHitType = 1;
  a->nDistance = 10;
  a->nRange = 6;
  a->nPowerRate = 100;
  a->boMutilEff = false;
  // The effects are numbered from 1, so the loop index is the slot itself and slot 0 keeps its
  // default. Slot 10 gets 1 as its second parameter, the others 5.
  for (int k = 1; k <= 12; ++k) {
    TCMAttEffect& e = a->aAddEffect[static_cast<std::size_t>(k)];
    e.boEffect = true;
    e.nParam1 = 100;
    e.nParam2 = k == 10 ? 1 : 5;
    e.nParam3 = 1;
  }
  a->aAddEffect[10].nParam3 = 0;  // push back only a weaker creature: none here
  a->AddBuffList.push_back({true, 7, 100, 5, 0});
  auto t = std::make_shared<TCustomMonAttackTable>();
  // The key is the same constant as nID, and the measured round looks the attack up by it.
  t->emplace(kAreaAttackId, std::move(a));
  return t;
}

void BM_CustomMonAreaAttack(benchmark::State& state) {
  // A fixed seed starts the random numbers at the same point in every run, which keeps runs
  // comparable.
  GameRandomize(11);
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallCreatureLiveness();
  TEngineRegistries reg;
  reg.SetCustomMonAttackList(AreaAttackTable());
  // Only the address of the local reg is handed over, so it has to be withdrawn before this
  // function returns.
  SetMonsterRegistries(&reg);
  MonBenchThread world(6);
  std::unique_ptr<TEnvirnoment> map;
  std::vector<std::unique_ptr<TBaseObject>> crowd;
  std::vector<std::unique_ptr<TCustomMon>> mons;
  // Sync waits until the world thread has finished the work, which is why the lambda may capture
  // locals by reference.
  world.Sync([&] {
    TMapFileData data;
    std::string err;
    ParseMapFile(test::MapFileBytes(test::OpenMapRows(200, 200)), data, err);
    map = std::make_unique<TEnvirnoment>();
    map->sMapName = "Field";
    map->LoadCells(data);
    map->m_ehr = &world;
    for (int i = 0; i < kStruckSide * kStruckSide; ++i) {
      auto c = std::make_unique<TAnimalObject>();
      c->m_nType = CRET_PLAYER;
      c->m_wRaceServer = 0;
      c->m_PEnvir = map.get();
      c->m_sMapName = map->sMapName;
      // Fills the block row by row from (100, 100) to (109, 109): i = 44 lands on (104, 104).
      c->m_nCurrX = 100 + i % kStruckSide;
      c->m_nCurrY = 100 + i / kStruckSide;
      // Close to the signed 32-bit limit of 2,147,483,647, which leaves ample health for repeated
      // hits.
      c->Abil().m_WAbil.HP = c->Abil().m_WAbil.MaxHP = 2000000000;
      c->Abil().m_WAbil.MP = c->Abil().m_WAbil.MaxMP = 2000000000;
      map->AddToMap(c->m_nCurrX, c->m_nCurrY, OS_MOVINGOBJECT, c.get());
      crowd.push_back(std::move(c));
    }
    for (int k = 0; k < kCustomMons; ++k) {
      auto m = std::make_unique<TCustomMon>();
      m->m_PEnvir = map.get();
      m->m_sMapName = map->sMapName;
      // The monsters stand at x 104 or 105 in the middle of the block. Six cells to either side
      // span 98 to 110 or 99 to 111, which covers 100 to 109. They are not added to the map's
      // cells, so the teardown removes only the crowd from them.
      m->m_nCurrX = 104 + k % 2;
      m->m_nCurrY = 104;
      m->Abil().m_WAbil.HP = m->Abil().m_WAbil.MaxHP = 1000;
      m->Abil().m_WAbil.DC1 = 10;
      m->Abil().m_WAbil.DC2 = 20;
      m->m_sCharName = "Fiend";
      m->SetCustomData("1");
      mons.push_back(std::move(m));
    }
  });
  double cpuSeconds = 0;
  std::int64_t rounds = 0;
  for (auto _ : state) {
    double seconds = 0;
    world.Sync([&] {
      const auto t0 = std::chrono::steady_clock::now();
      const double c0 = CustomMonCpuSeconds();
      const TCustomMonAttack* d = reg.GetCMAttack(kAreaAttackId);
      // Creature 44 stands at (104, 104), the cell of the even-numbered monsters.
      for (auto& m : mons) m->Attack(crowd[44].get(), *d);
      cpuSeconds += CustomMonCpuSeconds() - c0;
      // Taken before the queues are drained; the CPU reading lies inside this span, so neither
      // figure includes the draining.
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      // The queues the attacks filled are emptied outside the measure.
      for (auto& c : crowd) test::DrainQueue(c.get());
      for (auto& m : mons) test::DrainQueue(m.get());
    });
    ++rounds;
    state.SetIterationTime(seconds);
  }
  // Average per round in milliseconds: 0.5 s over 10 rounds gives 50. The test avoids a division
  // by zero when no round ran.
  state.counters["cpu_ms_per_round"] = rounds ? cpuSeconds * 1000 / static_cast<double>(rounds) : 0;
  state.counters["monsters"] = kCustomMons;
  state.counters["struck_each"] = kStruckSide * kStruckSide;
  // The order matters: creatures leave their map cells while they still exist, and the map goes
  // last because monsters and crowd hold plain pointers to it. Like the setup, this runs on the
  // world thread.
  world.Sync([&] {
    mons.clear();
    for (auto& c : crowd) map->DeleteFromMap(c->m_nCurrX, c->m_nCurrY, OS_MOVINGOBJECT, c.get());
    crowd.clear();
    map.reset();
  });
  SetMonsterRegistries(nullptr);
  RemoveCreatureLiveness();
  FreeObjIdents();
}
BENCHMARK(BM_CustomMonAreaAttack)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
}  // namespace quarn::bench
