// One physical hit computed and landed (GetHitStruckDamage + StruckDamage)
// on one core: between two monsters (no script hooks), and from a player
// whose text-script "@AttackDamage" hook runs on every hit.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "ThreadCpu.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "world/abil/MyAbil.h"
#include "world/creature/AnimalObject.h"

namespace quarn {
namespace {

// A player side whose script leaves the damage as it is (a text map).
class BenchPlayerCore final : public IPlayerCore {
 public:
  std::string GetSaveVar(const std::string&) override { return {}; }
  void SetSaveVar(const std::string&, const std::string&) override {}
  void FuncNpcCall(const std::string&) override {}
  // The counter is the only effect of the hook, so the hooked run measures reaching the script
  // side and not any script's own work.
  void FuncNpcCallArgs(const std::string&, const std::vector<std::string>&) override { ++calls; }
  void SysMsg(const std::string&, TMsgColor, TMsgType) override {}
  void SetEmergencyClose(std::uint8_t) override {}
  long calls = 0;
};

class BenchFighter : public TAnimalObject {
 public:
  BenchFighter(int type, IPlayerCore* core) {
    m_nType = type;
    m_wRaceServer = type == CRET_PLAYER ? 0 : 50;
    m_Player = core;
    m_rootOwner = this;
    Abil().m_WAbil.MaxHP = Abil().m_WAbil.HP = 1'000'000'000;
    Abil().SetAc1(5);
    Abil().SetAc2(15);
  }
};

// Process-wide set-up that the fighters rely on. It has to outlive them, because its destructor
// takes the liveness hooks and the identity tables away again.
struct Arena {
  Arena() {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    GameRandomize(3);
  }
  ~Arena() {
    RemoveCreatureLiveness();
    FreeObjIdents();
  }
};

using bench::ThreadCpuNs;

void RunHits(benchmark::State& state, bool hooks) {
  // Declared first, so it is destroyed last, after both fighters are gone.
  Arena arena;
  BenchPlayerCore core;
  // The flag switches type and core together: true gives a player (race 0) with a script core,
  // false a monster (race 50) with a null core. The defender is a monster in both runs.
  BenchFighter attacker(hooks ? CRET_PLAYER : CRET_MON, hooks ? &core : nullptr);
  BenchFighter defender(CRET_MON, nullptr);
  attacker.Abil().m_nBjPowerRate = 1000;
  attacker.Abil().m_nIgnoreDef = 500;
  const double cpu0 = ThreadCpuNs();
  for (auto _ : state) {
    // Passed by name into the hit computation, so they start at zero again for each hit and
    // nothing carries over.
    std::int64_t kind = 0, blocked = 0;
    std::int64_t damage = defender.GetHitStruckDamage(&attacker, 100, kind, blocked, 0);
    defender.StruckDamage(damage, &attacker, true, 0);
    benchmark::DoNotOptimize(damage);
    // Tops the defender up so the loop can run for any number of hits. The test comes after the
    // hit, so each hit starts with at least 1000 HP and has to take less than that.
    if (defender.Abil().GetHP() < 1000) defender.Abil().SetHp(1'000'000'000);
  }
  const double cpu = ThreadCpuNs() - cpu0;
  // CPU time is in nanoseconds, hence the 1e9: 2,000,000 hits in 500,000,000 ns give 4,000,000 per
  // second. The fallback to 1 avoids a division by zero.
  state.counters["hits_per_cpu_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1e9 / (cpu > 0 ? cpu : 1));
  state.SetItemsProcessed(state.iterations());
}

void BM_HitHooksOff(benchmark::State& state) { RunHits(state, false); }
void BM_HitTextScriptHook(benchmark::State& state) { RunHits(state, true); }
BENCHMARK(BM_HitHooksOff);
BENCHMARK(BM_HitTextScriptHook);

}  // namespace
}  // namespace quarn
