// One fire ball cast through the manager's DoSpell at a monster three
// cells away, from the request to the queued hit: the range check, the
// spell-start announcement, the hooks, the bolt's branch (line of fire,
// dodge, standard power over MC, hit delay) with its delayed hit, the fire
// message and the training. The cast runs on the map's world thread with
// the message workers running, as in the server: the area messages go to
// the caster's client through a refresh worker, the delayed hit is held by
// its worker and handed back when due; the queues are emptied after each
// cast on the world thread (not measured), as the creatures' runs do.
#include <benchmark/benchmark.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

#include "BenchArena.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "magic/spell/BuiltinBranches.h"
#include "magic/spell/MagicManager.h"
#include "world/abil/MyAbil.h"

namespace {

using namespace quarn;

constexpr int kFbCasterX = 20, kFbTargetX = 23, kFbY = 20;

struct TFireBallArena : bench::TBenchArena {
  TMagic def;
  TUserMagic um;
  TBaseObject* target = nullptr;

  TFireBallArena() : TBenchArena("F") {
    Put(*caster, CRET_PLAYER, kFbCasterX, kFbY);
    caster->Abil().m_WAbil.MC1 = 20;
    caster->Abil().m_WAbil.MC2 = 30;
    caster->Abil().m_Abil.Level = 40;
    target = &AddMon(kFbTargetX, kFbY);
    target->Abil().m_WAbil.MaxHP = 1000000;
    target->Abil().SetHp(1000000);
    def.wMagicID = SKILL_FIREBALL;
    def.wPower = 8;
    def.wMaxPower = 14;
    def.btDefPower = 1;
    def.nDelayDefault = 400;
    um.MagicInfo = &def;
    um.wMagIdx = SKILL_FIREBALL;
    um.btLevel = 3;
  }
};

// The arena run by its world thread, with the built-in spells installed in
// a manager of its own for as long as it lives.
struct TFireBallCasting {
  TFireBallArena a;
  TMagicManager* mm = new TMagicManager();
  TMagicManager* old = nullptr;
  std::int64_t power = 0;

  TFireBallCasting() {
    InstallBuiltinBranches(*mm);
    old = MagicManager.exchange(mm);
    a.RunByWorldThread();
  }
  ~TFireBallCasting() { delete MagicManager.exchange(old); }
  TFireBallCasting(const TFireBallCasting&) = delete;
  TFireBallCasting& operator=(const TFireBallCasting&) = delete;

  // One cast (on the world thread).
  bool Cast() { return mm->DoSpell(a.caster.get(), &a.um, kFbTargetX, kFbY, a.target, power, 0); }
};

void BM_DoSpellFireBallAtMonster(benchmark::State& state) {
  TFireBallCasting c;
  bool struck = false;
  c.a.OnMap([&] { struck = c.Cast() && c.power > 0; });
  if (!struck) state.SkipWithError("the fire ball struck nothing");
  const auto cast = [&] { benchmark::DoNotOptimize(c.Cast()); };
  c.a.WarmUp(cast);
  for (auto _ : state) state.SetIterationTime(c.a.TimedOnMap(cast));
}
BENCHMARK(BM_DoSpellFireBallAtMonster)->Unit(benchmark::kNanosecond)->UseManualTime();

// The same cast, timed as the second of two in one hand-over to the world
// thread, so that nothing but the first cast runs on that thread between
// the two: /0 with nothing else in between; /1 with one system call of no
// work of its own (getppid) just before the timed cast. Beside the row
// above it shows what of a cast's time is the cast's own and what it pays
// for what ran on its core before it: on a machine whose kernel empties
// the address cache on every entry (page-table isolation without process
// context ids), the first cast after any system call (the hand-over's
// wake, a sleep) refills it.
void BM_FireBallSecondOfTwo(benchmark::State& state) {
  const bool syscallBetween = state.range(0) != 0;
  TFireBallCasting c;
  const auto cast = [&] { benchmark::DoNotOptimize(c.Cast()); };
  c.a.WarmUp(cast);
  for (auto _ : state) {
    double seconds = 0;
    c.a.OnMap([&] {
      cast();
      if (syscallBetween) benchmark::DoNotOptimize(syscall(SYS_getppid));
      const auto t0 = std::chrono::steady_clock::now();
      cast();
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      c.a.Drain();
    });
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_FireBallSecondOfTwo)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond)->UseManualTime();

}  // namespace
