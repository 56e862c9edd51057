// The pets' recalculation after a level-up burst: 5,000 pets each gain a
// level and recalculate (the level row carries ten attribute formulas);
// and one save of a pet with equipment and variables (record, packed and
// hexadecimal extension, queued to a link that drops it).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "companions/pet/PetLevel.h"
#include "companions/pet/PetLinks.h"
#include "companions/pet/PetObject.h"
#include "config/ConfigStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/records/DBRequests.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "monsters/MonManage.h"
#include "player/PlayObject.h"
#include "world/abil/MyAbil.h"

namespace quarn::bench {
namespace {

constexpr int kPets = 5000;
constexpr int kPetKind = 1;

// The world of the pet benchmarks: one pet kind with its level rows, an
// owner, and a link that drops what is saved.
struct PetBenchWorld {
  PetBenchWorld() {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    CreateDelayFreeList();
    auto table = std::make_shared<TMonsterTable>();
    auto d = std::make_shared<TMonInfo>();
    d->Idx = kPetKind;
    d->sName = "Pup";
    d->wRace = 999;
    d->nHP = 100;
    table->Add(d);
    reg.SetMonsterList(table);
    SetMonsterRegistries(&reg);
    auto row = std::make_unique<TPetLevelRecord>();
    row->nMonIdx = kPetKind;
    row->nLevel1 = 1;
    row->nLevel2 = 200;
    row->sExp = "L*L*100+R*500";
    row->sAttr = "1#L*10+R*5|2#L*5|3#L|4#L*2|5#L|6#L*2|7#L|8#L*2|9#L/2|10#L";
    levels.AddPetLevel(std::move(row));
    SetPetLevelTable(&levels);
    TPetLinks l;
    l.SavePet = [](std::unique_ptr<TSavePetRcd>) {};
    SetPetLinks(std::move(l));
    owner = std::make_unique<TPlayObject>(true);
    owner->m_sUserID = "owner";
    owner->m_sCharName = "Owner";
  }
  ~PetBenchWorld() {
    pets.clear();
    owner.reset();
    SetPetLinks(TPetLinks{});
    SetPetLevelTable(nullptr);
    SetMonsterRegistries(nullptr);
    DestroyDelayFreeList();
    RemoveCreatureLiveness();
    FreeObjIdents();
  }
  TPetObject* AddPet() {
    auto p = std::make_unique<TPetObject>(0);
    p->m_nMonID = kPetKind;
    p->m_Master = owner.get();
    p->m_sPetGUID = "0123456789ABCDEF0123456789ABCDEF";
    p->Abil().m_Abil.Level = 1;
    p->RecalcAbilitys(true);
    pets.push_back(std::move(p));
    return pets.back().get();
  }
  TEngineRegistries reg;
  TPetLevelManager levels;
  std::unique_ptr<TPlayObject> owner;
  std::vector<std::unique_ptr<TPetObject>> pets;
};

void BM_PetRecalcBurst(benchmark::State& state) {
  PetBenchWorld w;
  for (int i = 0; i < kPets; ++i) w.AddPet();
  for (auto _ : state) {
    for (auto& p : w.pets) {
      MyAbil& a = p->Abil();
      a.m_Abil.Level = static_cast<std::uint16_t>(a.m_Abil.Level % 150 + 1);
      p->m_boRecal = true;
      p->RecalcAbilitys(true);
    }
  }
  state.SetItemsProcessed(state.iterations() * kPets);
}
BENCHMARK(BM_PetRecalcBurst)->Unit(benchmark::kMillisecond);

void BM_PetSaveToDB(benchmark::State& state) {
  PetBenchWorld w;
  TPetObject* p = w.AddPet();
  p->m_EquipList = {6010, 6001, 6002};
  p->m_VarList = {{"quest", "3"}, {"name", "a b;c"}, {"kills", "120"}};
  for (auto _ : state) p->SaveToDB();
}
BENCHMARK(BM_PetSaveToDB)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarn::bench
