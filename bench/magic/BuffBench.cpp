// The buff step of a crowd: 10,000 actors with 8 running buffs each, two
// of them changing HP once a second.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "foundation/records/BuffRecords.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "magic/buff/Buff.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace {

using namespace quarn;

// state.range(0) 1: two of the buffs close automatically, so every step
// walks every buff (nothing can be put off).
void BM_BuffRunCrowd(benchmark::State& state) {
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallCreatureLiveness();
  auto table = std::make_shared<TBuffConfigTable>();
  for (int k = 0; k < 8; ++k) {
    auto d = std::make_shared<TBuffInfo>();
    d->iBuffId = 10000 + k;
    d->ttBuffTimeType.iTime = 3600;
    d->bSendToClient = true;
    TAddAbilInfo dc;
    dc.btID = 3;
    dc.nValue = 5;
    d->AttList = {dc};
    if (k < 2) d->baHPAuto = {k == 0 ? -1 : 1, 1000, 0, state.range(0) == 1};
    (*table)[d->iBuffId] = d;
  }
  SetBuffConfigList(table);
  constexpr int kActors = 10000;
  std::vector<std::unique_ptr<TBaseObject>> actors;
  actors.reserve(kActors);
  for (int i = 0; i < kActors; ++i) {
    auto a = std::make_unique<TBaseObject>();
    a->m_nType = CRET_MON;
    a->Abil().m_WAbil.MaxHP = 1'000'000;
    a->Abil().m_WAbil.HP = 500'000;
    a->SetBuff(std::make_unique<TBuff>(a.get()));
    auto* b = static_cast<TBuff*>(a->Buff());
    for (int k = 0; k < 8; ++k) b->AddBuff1(10000 + k, 0, 1, nullptr, nullptr, nullptr);
    b->Run();  // settles the first client list
    actors.push_back(std::move(a));
  }
  for (auto _ : state)
    for (auto& a : actors) a->Buff()->Run();
  state.counters["actors"] = kActors;
  actors.clear();
  SetBuffConfigList(nullptr);
  RemoveCreatureLiveness();
  FreeObjIdents();
}
BENCHMARK(BM_BuffRunCrowd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
