// One custom area magic (radius 3, four side effects: green poison,
// paralysis, HP drain and an attribute change) over 300 creatures standing
// in its square. The delayed struck messages are made and freed as in the
// other area benchmarks (no delayed-message workers run).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/MsgManage.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/custom/CustomMagic.h"
#include "world/MapTestKit.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace {

using namespace quarn;

constexpr int kTargets = 300;
constexpr int kCentre = 30, kRadius = 3;
constexpr std::int32_t kId = 1201;

struct TCustomArena {
  std::unique_ptr<TEnvirnoment> map = test::MakeOpenMap(64, 64, "C");
  std::unique_ptr<TBaseObject> caster = std::make_unique<TBaseObject>();
  std::vector<std::unique_ptr<TBaseObject>> mons;
  TMagic def;
  TUserMagic um;
  TCustomMagicManager mgr;

  TCustomArena() {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    Put(*caster, CRET_PLAYER, kCentre - kRadius - 1, kCentre);
    caster->Abil().m_WAbil.MC1 = 100;
    caster->Abil().m_WAbil.MC2 = 140;
    caster->Abil().m_WAbil.MaxHP = 1000;
    const int side = 2 * kRadius + 1;
    for (int i = 0; i < kTargets; ++i) {
      mons.push_back(std::make_unique<TBaseObject>());
      Put(*mons.back(), CRET_MON, kCentre - kRadius + i % side, kCentre - kRadius + (i / side) % side);
      mons.back()->Abil().m_WAbil.MaxHP = 1000000;
      mons.back()->Abil().SetHp(1000000);
    }
    def.wMagicID = kId;
    um.MagicInfo = &def;
    um.wMagIdx = kId;
    um.btLevel = 3;
    TCustomMagic r;
    r.nMagicID = kId;
    r.nMode = 1;
    r.nPowerAttr = 1;
    r.nTargetType = 1;
    r.nRealHarm = 1;
    r.TargetParam = {9, kRadius, 2, 5, 0, 0};
    r.AddEffect = std::vector<TCMagicEffect>{{CME_GreenPoison, {100, 0, 10, 0, 30, 5, 0}},
                                             {CME_Paralysis, {20, 0, 2, 0, 5}},
                                             {CME_SuckHP, {50, 0, 10, 0, 1}},
                                             {CME_Attr, {100, 0, 5, 10, 0, 30, 0, 0}}};
    auto t = std::make_shared<TCustomMagicTable>();
    TCustomMagicManager::AddCustomMagic(*t, r);
    mgr.SetCustomMagicList(t);
  }
  ~TCustomArena() {
    for (auto& m : mons) map->DeleteFromMap(m->m_nCurrX, m->m_nCurrY, OS_MOVINGOBJECT, m.get());
    map->DeleteFromMap(caster->m_nCurrX, caster->m_nCurrY, OS_MOVINGOBJECT, caster.get());
    mons.clear();
    caster.reset();
    RemoveCreatureLiveness();
    FreeObjIdents();
  }
  void Put(TBaseObject& o, int type, int x, int y) {
    o.m_nType = type;
    o.m_wRaceServer = type == CRET_PLAYER ? 0 : 50;
    o.m_sUserID = std::to_string(reinterpret_cast<std::uintptr_t>(&o));
    o.m_PEnvir = map.get();
    o.m_nCurrX = x;
    o.m_nCurrY = y;
    map->AddToMap(x, y, OS_MOVINGOBJECT, &o);
  }
  void Drain() {
    TProcessMessage m;
    bool other = false;
    while (caster->Msg().GetMessage(m, 1, other))
      if (m.wIdent == RM_THR_REFMSG) delete reinterpret_cast<TProcessMessage*>(static_cast<std::intptr_t>(m.nParam1));
  }
};

void BM_DoSpellCustomMagicArea300(benchmark::State& state) {
  TCustomArena a;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a.mgr.DoSpellCustomMagic(a.caster.get(), &a.um, kCentre, kCentre, nullptr, 0));
    state.PauseTiming();
    a.Drain();
    state.ResumeTiming();
  }
  state.counters["targets"] = kTargets;
}
BENCHMARK(BM_DoSpellCustomMagicArea300)->Unit(benchmark::kMicrosecond);

}  // namespace
