// A wizard hero's attack decision among 20 monsters: crowd counts, the line
// tests and the spell choice (the cast itself is the spell engine's and is
// left out). Aim: under 5 us a call.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "companions/hero/HeroObject.h"
#include "config/ConfigStore.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/GameCodes.h"
#include "world/abil/MyAbil.h"
#include "world/MapTestKit.h"
#include "world/creature/AnimalObject.h"
#include "world/maps/Envir.h"

namespace quarn {
namespace {

// Times AttackTarget of one hero standing beside its master on a small open map, with the first of
// twenty monsters as its target. The hero is a subclass whose cast methods only report success, so
// the choice of spell is measured without its effects. Setup gives it levels, mana, a spell list
// and hand-filled visible actors, since the loop never calls Run. The creatures live in an inner
// block, so they are destroyed before the liveness hooks and identifiers are taken away.
constexpr int kAttackBenchMonsters = 20;

class BenchWizard final : public THeroObject {
 public:
  // A cast through these overrides spends no mana and hurts no monster, so later calls are not
  // skewed by earlier casts.
  bool HeroCast(std::int32_t, TBaseObject*) override { return true; }
  bool HeroCastAt(std::int32_t, std::int32_t, std::int32_t) override { return true; }
};

void BM_HeroWizardAttack(benchmark::State& state) {
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallCreatureLiveness();
  {
    auto map = test::MakeOpenMap(100, 100, "B");
    auto master = std::make_unique<TPlayObject>();
    master->m_sUserID = "U_M";
    master->m_PEnvir = map.get();
    master->m_nCurrX = master->m_nCurrY = 50;
    map->AddToMap(50, 50, OS_MOVINGOBJECT, master.get(), 0);
    auto hero = std::make_unique<BenchWizard>();
    hero->m_btJob = 1;
    hero->m_PEnvir = map.get();
    hero->m_nCurrX = 50;
    hero->m_nCurrY = 51;
    map->AddToMap(50, 51, OS_MOVINGOBJECT, hero.get(), 0);
    hero->m_Master = master.get();
    hero->uAbil->m_Abil.Level = hero->uAbil->m_WAbil.Level = 40;
    hero->uAbil->m_WAbil.HP = hero->uAbil->m_WAbil.MaxHP = 500;
    hero->uAbil->m_WAbil.MP = hero->uAbil->m_WAbil.MaxMP = 500;
    hero->m_wStatusTimeArr[STATE_BUBBLEDEFENCEUP] = 100000;  // the shield is up
    for (int id : {SKILL_FIREBALL, SKILL_FIREBALL2, SKILL_LIGHTENING, SKILL_FIRE, SKILL_SHOOTLIGHTEN, SKILL_FIREWIND,
                   SKILL_EARTHFIRE, SKILL_FIREBOOM, SKILL_SNOWWIND, SKILL_SHIELD}) {
      TSaveUserMagic m;
      m.wMagIdx = static_cast<std::uint16_t>(id);
      hero->m_MagicList.push_back(m);
    }
    master->m_HeroObject = hero.get();
    std::vector<std::unique_ptr<TAnimalObject>> mobs;
    for (int i = 0; i < kAttackBenchMonsters; ++i) {
      auto m = std::make_unique<TAnimalObject>(0);
      m->m_nType = CRET_MON;
      m->m_wRaceServer = 80;
      m->m_PEnvir = map.get();
      // The monsters form a block five wide and four high: i = 0 stands at (53, 49) and i = 19 at
      // (57, 52), to one side of the hero at (50, 51).
      m->m_nCurrX = 53 + i % 5;
      m->m_nCurrY = 49 + i / 5;
      m->uAbil->m_WAbil.HP = m->uAbil->m_WAbil.MaxHP = 10;
      map->AddToMap(m->m_nCurrX, m->m_nCurrY, OS_MOVINGOBJECT, m.get(), 0);
      hero->m_VisibleActors.Add(m->m_sUserID, m.get());
      mobs.push_back(std::move(m));
    }
    TBaseObject* target = mobs.front().get();
    for (auto _ : state) {
      hero->m_dwHitTick = 0;  // a decision every call
      hero->SetTargetCreat(target);
      benchmark::DoNotOptimize(hero->AttackTarget());
    }
    // An inverted rate is time per call: 200,000 calls in one second give 0.000005 s, which the
    // console shows with a micro prefix.
    state.counters["us_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                       benchmark::Counter::kIs1000);
    // Locals are destroyed in reverse order, the hero before its master, so both links are cut
    // first; otherwise the master would still point at a freed hero.
    master->m_HeroObject = nullptr;
    hero->m_Master = nullptr;
  }
  RemoveCreatureLiveness();
  FreeObjIdents();
}
BENCHMARK(BM_HeroWizardAttack)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarn
