// The player's walk, run and horse run requests against a small map with a
// wall: which requests are refused and why, the server's walk interval
// (with the walk-speed bonus and a script's speed rate), and the answer a
// refused request gets.
#include <functional>

#include "PlayerTestKit.h"
#include "config/ConfigStore.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayOperate.h"
#include "player/PlayerParts.h"
#include "world/MapTestKit.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {
namespace {

// Rows are y, columns x; the wall is at (5,4).
const std::vector<std::string> kMoveRows = {
    "..........", "..........", "..........", "..........", ".....#....",
    "..........", "..........", "..........", "..........", "..........",
};

class PlayMove : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    InstallPlayerCore();
    map = MakeMap(kMoveRows, "MV");
    p = MakePlayer("Mover");
    p->m_PEnvir = map.get();
    p->m_sMapName = "MV";
    p->m_nCurrX = 5;
    p->m_nCurrY = 5;
    p->Abil().m_WAbil.HP = p->Abil().m_WAbil.MaxHP = 50;
    map->AddToMap(5, 5, OS_MOVINGOBJECT, p);
    p->RecalcHitSpeed();
  }
  void TearDown() override {
    if (p->m_PEnvir) map->DeleteFromMap(p->m_nCurrX, p->m_nCurrY, OS_MOVINGOBJECT, p);
    PlayerTest::TearDown();
  }
  enum Kind { Walk, Run, Horse };
  bool Ask(Kind k, int x, int y) {
    std::int32_t delay = 0;
    switch (k) {
      case Walk: return p->ClientWalkXY(CM_WALK, x, y, false, delay);
      case Run: return p->ClientRunXY(CM_RUN, x, y, 0, delay);
      default: return p->ClientHorseRunXY(CM_HORSERUN, x, y, delay);
    }
  }
  std::unique_ptr<TEnvirnoment> map;
  TPlayObject* p = nullptr;
};

struct RefusalCase {
  const char* name;
  std::function<void(TPlayObject&)> setup;
  int kind;  // PlayMove::Kind
  int x, y;
  TMoveRefusal want;
};

TEST_F(PlayMove, RefusalTable) {
  const RefusalCase cases[] = {
      {"dead", [](TPlayObject& q) { q.m_boDeath = true; }, Walk, 5, 6, TMoveRefusal::Dead},
      {"no HP", [](TPlayObject& q) { q.Abil().m_WAbil.HP = 0; }, Walk, 5, 6, TMoveRefusal::Dead},
      {"stall", [](TPlayObject& q) { q.m_boStallFlag = true; }, Walk, 5, 6, TMoveRefusal::Stall},
      {"walk of 2 cells", nullptr, Walk, 5, 7, TMoveRefusal::NotNext},
      {"walk to its own cell", nullptr, Walk, 5, 5, TMoveRefusal::NotNext},
      {"walk off the map", nullptr, Walk, 5, 60, TMoveRefusal::BadCell},
      {"walk into the wall", nullptr, Walk, 5, 4, TMoveRefusal::Blocked},
      {"run of 3 cells", nullptr, Run, 5, 8, TMoveRefusal::NotNext},
      {"run off a line", nullptr, Run, 6, 7, TMoveRefusal::NotNext},
      {"run over the wall", nullptr, Run, 5, 3, TMoveRefusal::Blocked},
      {"run overweight",
       [](TPlayObject& q) {
         q.Abil().m_WAbil.MaxWeight = 10;
         q.Abil().m_WAbil.Weight = 11;
       },
       Run, 5, 7, TMoveRefusal::Overweight},
      {"horse run on foot", nullptr, Horse, 5, 8, TMoveRefusal::OnFoot},
      {"horse run of 4 cells", [](TPlayObject& q) { q.m_dwHorseAppr = 3; }, Horse, 5, 9, TMoveRefusal::NotNext},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto saved = p->Abil().m_WAbil;
    if (c.setup) c.setup(*p);
    EXPECT_FALSE(Ask(static_cast<Kind>(c.kind), c.x, c.y));
    EXPECT_EQ(p->m_LastMoveRefusal, c.want);
    EXPECT_EQ(p->m_nCurrX, 5);
    EXPECT_EQ(p->m_nCurrY, 5);
    p->m_boDeath = p->m_boStallFlag = false;
    p->m_dwHorseAppr = 0;
    p->Abil().m_WAbil = saved;
  }
}

TEST_F(PlayMove, WhatIsAllowed) {
  // A walk over the overweight limit is fine; a run of one cell too.
  p->Abil().m_WAbil.MaxWeight = 10;
  p->Abil().m_WAbil.Weight = 11;
  EXPECT_TRUE(Ask(Walk, 6, 6));
  clock.Advance(10000);
  p->Abil().m_WAbil.Weight = 0;
  EXPECT_TRUE(Ask(Run, 6, 4));  // two cells up
  EXPECT_EQ(p->m_btDirection, 0);
  clock.Advance(10000);
  EXPECT_TRUE(Ask(Run, 8, 6));  // two cells diagonally
  clock.Advance(10000);
  p->m_dwHorseAppr = 3;
  EXPECT_TRUE(Ask(Horse, 5, 9));  // three cells diagonally
  EXPECT_EQ(p->m_nCurrX, 5);
  EXPECT_EQ(p->m_nCurrY, 9);
}

TEST_F(PlayMove, TooEarlyFollowsTheIntervalBonusAndSpeedRate) {
  const std::int64_t base = g_DataConfig.Get()->dwWalkIntervalTime;
  ASSERT_GT(base, 200);
  struct Case {
    const char* name;
    std::int64_t bonus;  // walk-speed bonus in percent
    std::int32_t rate, tag;
    std::int64_t interval;
  } cases[] = {
      {"plain", 0, 0, 0, base},
      {"bonus 50%", 50, 0, 0, base / 2},
      {"bonus 99% stops at 100 ms", 99, 0, 0, 100},
      {"script grade 5", 0, 5, 0, base - base / 2},
      {"script value 200%", 0, 200, 1, base / 2},
      {"bonus then grade", 50, 5, 0, base / 2 - base / 4},
  };
  int y = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p->m_wStatusArrValue2[20] = c.bonus;
    p->RecalcHitSpeed();
    p->m_SpeedRate[kSpeedMove] = c.rate;
    p->m_SpeedRateTag[kSpeedMove] = c.tag;
    EXPECT_EQ(p->WalkInterval(), c.interval);
    clock.Advance(100000);
    const int x = p->m_nCurrX;
    ASSERT_TRUE(Ask(Walk, x, y == 5 ? 6 : 5));
    y = p->m_nCurrY;
    clock.Advance(static_cast<Tick>(c.interval - 1));
    EXPECT_FALSE(Ask(Walk, x, y == 5 ? 6 : 5));
    EXPECT_EQ(p->m_LastMoveRefusal, TMoveRefusal::TooEarly);
    clock.Advance(1);
    EXPECT_TRUE(Ask(Walk, x, y == 5 ? 6 : 5));
    y = p->m_nCurrY;
  }
  // A speed rate that has run out counts no more.
  p->m_wStatusArrValue2[20] = 0;
  p->RecalcHitSpeed();
  p->m_SpeedRate[kSpeedMove] = 5;
  p->m_SpeedRateTag[kSpeedMove] = 0;
  p->m_SpeedRateTick[kSpeedMove] = GetTickCount64() + 10;
  EXPECT_EQ(p->WalkInterval(), base - base / 2);
  clock.Advance(11);
  EXPECT_EQ(p->WalkInterval(), base);
}

TEST_F(PlayMove, TheClientRowAnswersARefusalWithWhereThePlayerStands) {
  const TPlayOperateEntry* row = FindPlayOperate(CM_WALK);
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->fn, nullptr);
  p->m_btDirection = 6;
  gate.Clear();
  // A walk three cells away (as the routing queues it: x, y in nParam1, nParam2).
  TProcessMessage m;
  m.wIdent = CM_WALK;
  m.nParam1 = 5;
  m.nParam2 = 8;
  row->fn(*p, m);
  auto sent = gate.Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].head.Ident, SM_MOVEFAIL);
  EXPECT_EQ(sent[0].head.Param, 5);
  EXPECT_EQ(sent[0].head.Tag, 5);
  EXPECT_EQ(sent[0].head.Series, 6);
  // A good walk answers nothing to the walker.
  gate.Clear();
  m.nParam2 = 6;
  row->fn(*p, m);
  EXPECT_EQ(p->m_nCurrY, 6);
  for (const TSentMsg& s : gate.Sent()) EXPECT_NE(s.head.Ident, SM_MOVEFAIL);
}

// Placed on its map, a player takes the revivals the map's REVIVAL flag
// grants (the wait not started) and a stored bag size within the server's
// base size and the largest bag.
TEST_F(PlayMove, PlacementTakesTheMapsRevivalsAndBoundsTheBag) {
  const std::int32_t org = g_DataConfig.Get()->nBagOrgSize;
  g_DataConfig.Modify([](TGameConfig& c) { c.nBagOrgSize = 60; });
  map->Flag.nREVIVALXVALUE = 3;
  struct Case {
    std::uint32_t stored, want;
    std::int32_t size;
  } cases[] = {{0, 0, 60}, {50, 60, 60}, {100, 100, 100}, {250, 224, 224}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    map->DeleteFromMap(p->m_nCurrX, p->m_nCurrY, OS_MOVINGOBJECT, p);
    p->m_nAliveCount = 0;
    p->m_dwREVIVALDecTick = 77;
    p->m_SysVal[kSysValBagSize] = c.stored;
    p->Initialize();
    EXPECT_FALSE(p->m_boAddtoMapSuccess);
    EXPECT_EQ(p->m_nAliveCount, 3);
    EXPECT_EQ(p->m_dwREVIVALDecTick, 0u);
    EXPECT_EQ(p->m_SysVal[kSysValBagSize], c.want);
    EXPECT_EQ(p->BagSize(), c.size);
  }
  g_DataConfig.Modify([org](TGameConfig& c) { c.nBagOrgSize = org; });
}

}  // namespace
}  // namespace quarn::test
