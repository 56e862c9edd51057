#pragma once
// The pet tests' world: real players on an open map with the item kit of
// the player tests, a published monster table with a pet kind (race 999)
// and a kind that cannot be a pet, a pet level table, pet items, the
// delayed-free list, a seeded GUID source and the pet saves captured.
#include <memory>
#include <string>
#include <vector>

#include "companions/pet/PetLevel.h"
#include "companions/pet/PetLinks.h"
#include "companions/pet/PetManager.h"
#include "companions/pet/PetObject.h"
#include "companions/pet/PetService.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/records/DBRequests.h"
#include "monsters/MonManage.h"
#include "player/items/ItemHandKit.h"
#include "support/CaptureLog.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {

inline constexpr int kPupIdx = 1;    // the pet kind (race 999)
inline constexpr int kRockIdx = 2;   // not a pet (race 80)
inline constexpr int kOwlIdx = 3;    // a pet kind without rows of its own
inline constexpr int kPupEggIdx = 6001;
inline constexpr int kOwlEggIdx = 6002;
inline constexpr int kRockEggIdx = 6003;  // an egg of a monster that is no pet
inline constexpr int kCollarIdx = 6010;

// One level band of the table.
inline std::unique_ptr<TPetLevelRecord> PetRow(int mon, int l1, int l2, const std::string& exp,
                                               const std::string& attr = {}) {
  auto r = std::make_unique<TPetLevelRecord>();
  r->nMonIdx = mon;
  r->nLevel1 = l1;
  r->nLevel2 = l2;
  r->sExp = exp;
  r->sAttr = attr;
  return r;
}

class PetTest : public ItemHandTest {
 protected:
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    def(kPupEggIdx, "PupEgg", 999, 0).AniCount = kPupIdx;
    def(kOwlEggIdx, "OwlEgg", 999, 0).AniCount = kOwlIdx;
    def(kRockEggIdx, "RockEgg", 999, 0).AniCount = kRockIdx;
    def(kCollarIdx, "Collar", 19, 0);
  }
  void SetUp() override {
    ItemHandTest::SetUp();
    CreateDelayFreeList();
    auto table = std::make_shared<TMonsterTable>();
    auto mon = [&](int idx, const std::string& name, int race, std::int64_t hp) {
      auto d = std::make_shared<TMonInfo>();
      d->Idx = idx;
      d->sName = name;
      d->wRace = race;
      d->nHP = hp;
      d->wAppr = 100 + idx;
      d->wAC1 = 2;
      d->wAC2 = 1;  // below AC1: the recalculation raises it
      d->wWalkSpeed = 600;
      d->wAttackSpeed = 600;
      table->Add(d);
    };
    mon(kPupIdx, "Pup", 999, 100);
    mon(kRockIdx, "Rock", 80, 50);
    mon(kOwlIdx, "Owl", 999, 80);
    reg.SetMonsterList(table);
    SetMonsterRegistries(&reg);
    // Pup: levels 1-9 need L*100, level 10 is the last row; attribute 5 (MC1)
    // gains L*10, attribute 0 and "x" are ignored, MaxHP gains R*5.
    levels.AddPetLevel(PetRow(kPupIdx, 1, 9, "L*100", "5#L*10|0#7|x#3|1#R*5"));
    levels.AddPetLevel(PetRow(kPupIdx, 10, 10, "5000"));
    // The default table (kinds without rows): levels 1-20.
    levels.AddPetLevel(PetRow(0, 1, 20, "L*L*100+R*500"));
    SetPetLevelTable(&levels);
    int seq = 0;
    SetPetGuidSource([seq]() mutable {
      char b[64];
      std::snprintf(b, sizeof b, "{%08X-0000-4000-8000-0000000000%02X}", 0xA0000000u + static_cast<unsigned>(seq), seq);
      ++seq;
      return std::string(b);
    });
    TPetLinks l;
    l.SavePet = [this](std::unique_ptr<TSavePetRcd> r) { saves.push_back(std::move(r)); };
    l.LoadPets = [this](const std::string& owner, std::int32_t, const std::string&) { loads.push_back(owner); };
    SetPetLinks(std::move(l));
    InstallPetManagers();
    g_DataConfig.Modify([](TGameConfig& c) {
      c.boPetsOpen = true;
      c.nPetMaxCount = 3;
      c.nPetsReCallTime = 10;
      c.nMaxLevel = 255;
      c.nKuafuServer = 0;
    });
    owner = Player("Owner", 10, 10);
    owner->m_SysVal[kSysValBagSize] = 46;
    owner->Abil().m_WAbil.HP = owner->Abil().m_WAbil.MaxHP = 100;
  }
  void TearDown() override {
    players.clear();
    DestroyDelayFreeList();
    SetPlayerPetsMaker(nullptr);
    SetPetLinks(TPetLinks{});
    SetPetGuidSource(nullptr);
    SetPetLevelTable(nullptr);
    SetMonsterRegistries(nullptr);
    ItemHandTest::TearDown();
  }

  TPetManager& Pets(TPlayObject* p = nullptr) { return *PetManagerOf(p ? *p : *owner); }
  // A new pet of an owner (by the script path).
  TPetObject* NewPetOf(TPlayObject* p, int mon = kPupIdx, int level = 1) {
    const std::int32_t before = Pets(p).GetPetCount();
    EXPECT_TRUE(Pets(p).CreatePet(Mon(mon), level, "", 0, 0));
    return Pets(p).GetPet(before);
  }
  const TMonInfo* Mon(int idx) { return reg.MonsterList()->FindByIdx(idx); }
  // A new pet of a kind at a level (by the script path).
  TPetObject* NewPet(int mon = kPupIdx, int level = 1) {
    const std::int32_t before = Pets().GetPetCount();
    EXPECT_TRUE(Pets().CreatePet(Mon(mon), level, "", 0, 0));
    return Pets().GetPet(before);
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const TSentMsg& m : gate.Sent())
      if (m.head.Ident == SM_SYSMESSAGE) out.push_back(m.body);
    return out;
  }
  bool GotLine(const std::string& text) {
    for (const std::string& l : Lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  CaptureLog log;
  TEngineRegistries reg;
  TPetLevelManager levels;
  std::vector<std::unique_ptr<TSavePetRcd>> saves;
  std::vector<std::string> loads;
  TPlayObject* owner = nullptr;
};

}  // namespace quarn::test
