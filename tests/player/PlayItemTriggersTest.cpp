// What the player's own actions and ticks do to his items: a pick struck at
// a cell that cannot be walked into digs on a mine map, blows wear the
// weapon and digging the pick, the first blow of a
// weapon settles the refinement it brought back from the smith, the bag
// items meant to drop at log-off lie on the ground when he leaves, a timed
// bag item that runs out asks for a new ability pass, a worn item worn
// down to nothing is named to him, and what he offers in a trade or shows
// on his stall is not taken from his bag by count.
#include <algorithm>
#include <memory>

#include "PlayUseKit.h"
#include "config/ConfigStore.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "items/mining/PileStoneMgr.h"
#include "player/PlayerParts.h"
#include "player/items/PlayItemUtil.h"
#include "world/DeathTestKit.h"
#include "world/MapTestKit.h"

namespace quarn::test {
namespace {

enum : std::int32_t { kPick = 3001, kGoldOre = 3002, kOffLineDrop = 3003, kTimedCharm = 3004 };

class PlayItemTriggers : public PlayUseFixture {
 protected:
  void SetUp() override {
    PlayUseFixture::SetUp();
    InstallPlayerCore();
    Def(kPick, "鹤嘴锄", 6).Shape = 7;
    Def(kGoldOre, "金矿", 43).DuraMax = 5000;
    Def(kOffLineDrop, "下线掉落", 3).Article = "17";
    Def(kTimedCharm, "限时符", 3).Need = 102;
    // Row 3 holds a wall at (6, 3); the player stands at (5, 3).
    mine = MakeMap({"........", "........", "........", "......#.", "........"}, "MINE");
    SetPileStoneMgr(&mines);
    settings.Set([](TGameConfig& c) {
      c.nMakeMineHitRate = 1;
      c.nMakeMineRate = 1;
      c.nMakeMineNum = 100;
      c.nStoneTypeRate = 1;  // every roll is 0
      c.nGoldStoneMin = 0;
      c.nGoldStoneMax = 0;
      c.sGoldStone = "金矿";
    });
  }
  void TearDown() override {
    for (auto& p : players)
      if (p && p->m_PEnvir == mine.get()) mine->DeleteFromMap(p->m_nCurrX, p->m_nCurrY, OS_MOVINGOBJECT, p.get());
    SetPileStoneMgr(nullptr);
    PlayUseFixture::TearDown();
  }
  TPlayObject* OnMine(const std::string& name) {
    TPlayObject* p = Player(name);
    p->m_PEnvir = mine.get();
    p->m_sMapName = mine->sMapName;
    p->m_nCurrX = 5;
    p->m_nCurrY = 3;
    mine->AddToMap(5, 3, OS_MOVINGOBJECT, p);
    return p;
  }
  bool Blow(TPlayObject* p, int dir) {
    std::int32_t delay = 0;
    clock.Advance(100000);
    return p->ClientHitXY(CM_HIT, p->m_nCurrX, p->m_nCurrY, dir, "", delay);
  }
  int Ores(TPlayObject* p) {
    int n = 0;
    for (const auto& it : p->Bagt().BagItemList())
      if (it && it->GetwIndex() == kGoldOre) ++n;
    return n;
  }

  std::unique_ptr<TEnvirnoment> mine;
  TPileStoneMgr mines;
  FakeDeathWorld deaths;  // the definitions the ground knows
  ConfigGuard settings;   // the settings go back as the test found them
};

TEST_F(PlayItemTriggers, APickStruckAtAWallDigsOnAMineMap) {
  struct Case {
    const char* name;
    std::int32_t weapon;
    int dir;      // 2 faces the wall, 6 the open ground
    bool mineMap;
    int ores;
  } cases[] = {
      {"a pick at the wall of a mine", kPick, 2, true, 1},
      {"a pick at open ground", kPick, 6, true, 0},
      {"a sword at the wall", kIronSword, 2, true, 0},
      {"a pick at the wall of a map that is no mine", kPick, 2, false, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mine->Flag.boMINE = c.mineMap;
    TPlayObject* p = OnMine("Digger" + std::to_string(n++));
    Wear(p, U_WEAPON, c.weapon);
    ASSERT_TRUE(Blow(p, c.dir));
    EXPECT_EQ(Ores(p), c.ores);
    mine->DeleteFromMap(p->m_nCurrX, p->m_nCurrY, OS_MOVINGOBJECT, p);
    p->m_PEnvir = nullptr;
  }
}

// The player's own blow wears his weapon by the damage it landed, and a
// pick wears only when it digs at the rock of a mine (where the blow's
// damage is the attack it rolls); the client hears of it when the
// durability in three-hundredths changes, and a weapon worn to nothing goes.
TEST_F(PlayItemTriggers, BlowsWearTheWeaponAndDiggingWearsThePick) {
  settings.Set([](TGameConfig& c) {
    c.nDescChiJiuAdd = 100;
    c.bDisposeItemFrmChiJiu = true;
  });
  struct Case {
    const char* name;
    std::int32_t weapon;
    int dir;       // 2 faces the wall, 6 the creature on the open ground
    bool mineMap;
    std::int32_t dura;
    bool wears;    // by the blow's damage (10: DC 10..10, no armour in front)
  } cases[] = {
      {"a sword blow that lands", kIronSword, 6, true, 4955, true},
      {"a sword at the wall", kIronSword, 2, true, 4955, false},
      {"a pick at the wall of a mine", kPick, 2, true, 4955, true},
      {"a pick blow that lands away from a mine", kPick, 6, false, 4955, false},
      {"a pick at the wall of a map that is no mine", kPick, 2, false, 4955, false},
      {"a sword worn to nothing", kIronSword, 6, true, 5, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mine->Flag.boMINE = c.mineMap;
    TPlayObject* p = OnMine("Wearer" + std::to_string(n++));
    p->Abil().m_WAbil.DC1 = p->Abil().m_WAbil.DC2 = 10;
    TestCreature target(CRET_MON);
    target.m_PEnvir = mine.get();
    target.m_nCurrX = 4;
    target.m_nCurrY = 3;
    target.Abil().m_WAbil.HP = target.Abil().m_WAbil.MaxHP = 1000;
    mine->AddToMap(4, 3, OS_MOVINGOBJECT, &target);
    TUserItem* w = Wear(p, U_WEAPON, c.weapon);
    w->SetDura(c.dura);
    const std::string mi = w->GetsMakeIndex();
    gate.Clear();
    ASSERT_TRUE(Blow(p, c.dir));
    const std::int64_t landed = 1000 - target.Abil().GetHP();
    if (c.dir == 6) EXPECT_GT(landed, 0);
    const std::int32_t want = c.wears ? std::max<std::int32_t>(c.dura - 10, 0) : c.dura;
    if (want > 0) {
      ASSERT_EQ(p->Bodyt().GetWeaponIndex(), c.weapon);
      EXPECT_EQ(p->Bodyt().UseItem(U_WEAPON)->GetDura(), want);
      // 4955 rounds to 17 three-hundredths, 4945 to 16.
      EXPECT_EQ(Of(SM_UPDATEITEM).size(), c.wears ? 1u : 0u);
    } else {
      EXPECT_EQ(p->Bodyt().GetWeaponIndex(), 0);
      ASSERT_EQ(Of(SM_DELITEM_NEW).size(), 1u);
      EXPECT_NE(Of(SM_DELITEM_NEW)[0].body.find(mi), std::string::npos);
    }
    mine->DeleteFromMap(4, 3, OS_MOVINGOBJECT, &target);
    mine->DeleteFromMap(p->m_nCurrX, p->m_nCurrY, OS_MOVINGOBJECT, p);
    p->m_PEnvir = nullptr;
  }
}

TEST_F(PlayItemTriggers, TheFirstBlowSettlesAPendingRefinement) {
  TPlayObject* p = OnMine("Smith");
  TUserItem* w = Wear(p, U_WEAPON, kIronSword);
  w->SetValue(15, (1 << 16) + 2);  // amount 1 of kind 2, pending
  ASSERT_TRUE(Blow(p, 6));
  EXPECT_EQ(w->GetValue(15), 0);
  EXPECT_EQ(w->GetValue(88), 1);
  ASSERT_TRUE(Blow(p, 6));  // settled once
  EXPECT_EQ(w->GetValue(88), 1);
}

// The success label gets the weapon as scripts take an item object.
TEST_F(PlayItemTriggers, TheRefinementLabelGetsTheWeapon) {
  host.luaNpc = &function;  // the function script is Lua: its calls are recorded with their arguments
  TPlayObject* p = OnMine("Smith2");
  TUserItem* w = Wear(p, U_WEAPON, kIronSword);
  w->SetValue(15, (1 << 16) + 2);
  const std::string weapon = ItemIdentText(*w);
  ASSERT_TRUE(Blow(p, 6));
  ASSERT_FALSE(host.luaCalls.empty());
  EXPECT_EQ(host.luaCalls.back(), "refinesucceed");
  EXPECT_EQ(host.luaArgs, std::vector<std::string>{weapon});
}

TEST_F(PlayItemTriggers, ItemsMeantToDropAtLogOffLieOnTheGroundWhenHeLeaves) {
  deaths.Def(kOffLineDrop, "下线掉落", 3);
  TPlayObject* p = OnMine("Leaver");
  Give(p, kOffLineDrop);
  Give(p, kIronSword);
  ASSERT_EQ(p->Bagt().Count(), 2);
  p->UserLogonOut();
  ASSERT_EQ(p->Bagt().Count(), 1);
  EXPECT_EQ(p->Bagt().BagItemList()[0]->GetwIndex(), kIronSword);
  int onGround = 0;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 8; ++x)
      if (TMapCellinfo* c = mine->GetMapCellInfo(x, y); c && c->ObjList)
        for (TOSObject* e : *c->ObjList)
          if (e && e->btType == OS_ITEMOBJECT && e->Item()->Name == "下线掉落") ++onGround;
  EXPECT_EQ(onGround, 1);
}

TEST_F(PlayItemTriggers, ATimedBagItemRunningOutAsksForANewAbilityPass) {
  TPlayObject* p = OnMine("Timer");
  TUserItem* charm = Give(p, kTimedCharm);
  charm->SetAddValue(0, 2);   // seconds left
  charm->SetValue(46, 102);   // the timer kind it entered the bag with
  p->m_boRecal = false;
  clock.Advance(1000);
  p->RunItemSecond(GetTickCount64());
  EXPECT_EQ(p->Bagt().Count(), 1);
  EXPECT_FALSE(p->m_boRecal);  // a second counted, nothing ran out
  clock.Advance(1000);
  p->RunItemSecond(GetTickCount64());
  EXPECT_EQ(p->Bagt().Count(), 0);
  EXPECT_TRUE(p->m_boRecal);
}

TEST_F(PlayItemTriggers, AWornItemWornDownToNothingIsNamedToItsOwner) {
  settings.Set([](TGameConfig& c) {
    c.nDescChiJiuAdd = 100;
    c.bDisposeItemFrmChiJiu = true;
  });
  const std::string hint = "《布衣(男)》持久力变0，已消失。";
  TPlayObject* p = OnMine("Worn");
  Wear(p, U_DRESS, kManDress)->SetDura(1);  // any blow (5 to 14 points) ends it
  gate.Clear();
  p->DoDamageItems();
  EXPECT_EQ(p->Bodyt().GetDressIndex(), 0);
  EXPECT_EQ(Lines(), std::vector<std::string>{hint});
  // Taken by other means, the same dress is not said to be worn out.
  const std::string mi = Wear(p, U_DRESS, kManDress)->GetsMakeIndex();
  gate.Clear();
  ASSERT_TRUE(p->Bodyt().Delitem(mi, true, "x"));
  EXPECT_TRUE(Lines().empty());
}

TEST_F(PlayItemTriggers, WhatHeOffersOrShowsIsNotTakenByCount) {
  TPlayObject* p = OnMine("Trader");
  TUserItem* offered = Give(p, kFood);
  TUserItem* shown = Give(p, kFood);
  Give(p, kFood);
  p->m_DealItemList.push_back(ItemIdentText(*offered));
  p->TCellCreature::m_boStallFlag = true;
  TStallInfo stall;
  stall.sItemGuid = ItemIdentText(*shown);
  p->m_StallList.push_back(stall);
  EXPECT_FALSE(p->Bagt().CheckItemIdx(kFood, 2));  // one entry counts
  EXPECT_TRUE(p->Bagt().CheckItemIdx(kFood, 1));
  std::int32_t bind = 0;
  EXPECT_EQ(p->Bagt().NewTakeItem(3, kFood, "", bind), 1);
  ASSERT_EQ(p->Bagt().Count(), 2);
  EXPECT_NE(p->Bagt().GetItems(offered->GetsMakeIndex()), nullptr);
  EXPECT_NE(p->Bagt().GetItems(shown->GetsMakeIndex()), nullptr);
}

}  // namespace
}  // namespace quarn::test
