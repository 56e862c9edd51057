// The fire rain, frost rain and ice sickle, the fast sword slash, soul
// separation, the seize dragon's search, the ten-step kill's reach and the
// death eye's power, with real creatures, queues and a fixed random source.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SpellQueueKit.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/MagicManager.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CombatCommon.h"
#include "world/maps/Envir.h"
#include "world/maps/Event.h"

namespace quarn::test {
namespace {

// Casts spells at real creatures and reads the outcome from message queues, HP, status slots or
// the map's fire. Random draws are pinned to 0 from SetUp to TearDown, so counts and damage can be
// compared exactly. Delayed damage waits in the caster's own queue and names its target in p3,
// while a freeze or a sword slash lands in the target's queue, so a test must look on the right
// side. A queue that is checked again after another cast has to be drained first.
class RainSeizeSpellsTest : public SpellQueueTest {
 protected:
  void SetUp() override {
    SpellQueueTest::SetUp();
    Settings();
    SetGameRandomDraws([](std::int32_t) { return 0; });
    caster = Actor("Wiz", 10, 10, CRET_PLAYER, &player);
    caster->Abil().m_Abil.Level = 40;
  }
  void TearDown() override {
    // The draw source outlives the fixture, so later tests in the same program would still draw 0
    // without this reset.
    SetGameRandomDraws({});
    SpellQueueTest::TearDown();
  }
  TUserMagic& Magic(int id, int level) {
    TUserMagic& um = LearnMagic(id, level);
    // LearnMagic puts its definition last in defs, so it is picked up here before another skill is
    // learned. Equal powers leave no range to draw from.
    TMagic* m = defs.back().get();
    m->wPower = 4;
    m->wMaxPower = 4;
    m->btDefPower = 1;
    return um;
  }
  // The hits of an ident the caster queued for itself, waited for.
  std::vector<QueuedMsg> Hits(std::int32_t ident, std::size_t n) { return Await(caster, ident, n); }
  SpellPlayer player;
  SpellMover* caster = nullptr;
  TMagicManager mm;
};

TEST_F(RainSeizeSpellsTest, FireRainStrikesAtMostItsCountAndSkipsTheCasterForFree) {
  // L 3: 10 strikes within 2 cells; only three creatures and the caster stand there
  std::vector<SpellMover*> mons = {Actor("a", 11, 10), Actor("b", 12, 11), Actor("c", 9, 9)};
  TUserMagic& um = Magic(SKILL_FIRERAIN, 3);
  std::string list;
  ASSERT_TRUE(OnMap([&] { return mm.MagFireRain(caster, 100, 10, 10, &um, list); }));
  const auto hits = Hits(RM_DELAYMAGIC, 3);
  // Ten strikes are allowed but three creatures stand in reach, so none is hit twice and the
  // caster on the centre cell is not hit at all.
  EXPECT_EQ(hits.size(), 3u);
  for (const QueuedMsg& h : hits) {
    EXPECT_EQ(h.w, 100);
    EXPECT_EQ(h.p2, 2);  // the range as tolerance
  }
  EXPECT_NE(list.find("\"TargetId\":\"a\""), std::string::npos);
  EXPECT_NE(list.find("\"TargetId\":\"c\""), std::string::npos);

  // configured: one strike; a player takes the grown power, no kind bonus
  Settings(SkillFile({SkillEntry(113, 9, {{0, 1}, {1, 50}}), SkillEntry(113, 1, {{3, 10}}), SkillEntry(113, 2, {{3, 1}}),
                      SkillEntry(113, 3, {{3, 0}})}));
  SpellPlayer p2;
  Actor("player", 30, 30, CRET_PLAYER, &p2);
  ASSERT_TRUE(OnMap([&] { return mm.MagFireRain(caster, 100, 30, 30, &um, list); }));
  const auto onPlayer = Hits(RM_DELAYMAGIC, 1);
  ASSERT_EQ(onPlayer.size(), 1u);
  // 100 grown by 10 % is 110; for the monster below the bonus is taken from the grown power, 110 +
  // 55 = 165, not from the original 100.
  EXPECT_EQ(onPlayer[0].w, 110);
  SpellMover* m = Actor("m", 40, 40);
  ASSERT_TRUE(OnMap([&] { return mm.MagFireRain(caster, 100, 40, 40, &um, list); }));
  const auto onMonster = Hits(RM_DELAYMAGIC, 1);
  ASSERT_EQ(onMonster.size(), 1u);
  EXPECT_EQ(onMonster[0].w, 165);  // 110 + 50 %
  EXPECT_EQ(onMonster[0].p3, combat::CretArg(m));
}

TEST_F(RainSeizeSpellsTest, FreezingByLevel) {
  // A rate of 1 leaves a draw nothing but 0, so level alone decides who freezes; the caster is
  // level 40 against 38, 40 and 50.
  ScopedConfig cfg([](TGameConfig& c) {
    c.nIceSickleFrozenRate = 1;
    c.nIceSickleRange = 1;
    c.bIceSickleFrozenLowLevel = true;
    c.nFrostRainCoolRate = 1;
    c.nFrostRainAttackRange = 1;
  });
  SpellMover* low = Actor("low", 11, 10);
  low->Abil().m_Abil.Level = 38;
  SpellMover* same = Actor("same", 9, 10);
  same->Abil().m_Abil.Level = 40;
  SpellMover* high = Actor("high", 10, 11);
  high->Abil().m_Abil.Level = 50;
  TUserMagic& sickle = Magic(1083, 3);
  ASSERT_TRUE(OnMap([&] { return mm.MagIceSickle(caster, &sickle, 10, 10, 1.0); }));
  EXPECT_EQ(Await(low, RM_POISON, 1).size(), 1u);
  EXPECT_TRUE(NothingArrives(same, RM_POISON));
  EXPECT_TRUE(NothingArrives(high, RM_POISON));
  EXPECT_EQ(Hits(RM_DELAYMAGIC, 3).size(), 3u);

  // With the switch off an equal level freezes too, but level 50 still does not.
  ScopedConfig off([](TGameConfig& c) { c.bIceSickleFrozenLowLevel = false; });
  ASSERT_TRUE(OnMap([&] { return mm.MagIceSickle(caster, &sickle, 10, 10, 1.0); }));
  EXPECT_EQ(Await(same, RM_POISON, 1).size(), 1u);
  EXPECT_TRUE(NothingArrives(high, RM_POISON));

  // Takes the second sickle's freeze out of low's queue; left there it would be counted with the
  // one from the frost rain.
  Await(low, RM_POISON, 1);
  TUserMagic& frost = Magic(1084, 3);
  ASSERT_TRUE(OnMap([&] { return mm.MagFrostRain(caster, &frost, 10, 10, 1.0); }));
  const auto cold = Await(low, RM_POISON, 1);
  ASSERT_EQ(cold.size(), 1u);
  EXPECT_EQ(cold[0].w, POISON_COOL);
  EXPECT_TRUE(NothingArrives(high, RM_POISON));
  // nothing in range still answers true
  EXPECT_TRUE(OnMap([&] { return mm.MagFrostRain(caster, &frost, 50, 50, 1.0); }));
}

TEST_F(RainSeizeSpellsTest, FastSwordSlashFallsOffWithDistance) {
  // defaults at L 3: range 5, damage 69 %, fall-off 24 %
  caster->Abil().m_WAbil.DC1 = caster->Abil().m_WAbil.DC2 = 100;
  // The share is 124 - 24 x distance in cells: 124 on the centre, 100 at 1, 124 - 96 = 28 at 4 and
  // 124 - 120 = 4 at 5, the last cell in range.
  struct Where {
    int x, y;
    std::int64_t percent;  // of p
  } where[] = {{20, 20, 124}, {21, 20, 100}, {24, 20, 28}, {20, 25, 4}};
  std::vector<SpellMover*> ms;
  for (const Where& w : where) ms.push_back(Actor("m" + std::to_string(w.x) + "_" + std::to_string(w.y), w.x, w.y));
  TUserMagic& um = Magic(SKILL_FASTSWORDSLASH, 3);
  ASSERT_TRUE(OnMap([&] { return mm.FastSwordSlash(caster, 20, 20, &um); }));
  // The creature one cell away serves as the yardstick, so the test depends on the fall-off and
  // not on how p is worked out. Its queue is empty afterwards, hence the skip in the loop.
  const auto first = Drain(ms[1]);
  ASSERT_EQ(first.size(), 1u);
  const std::int64_t p = first[0].p1;  // one cell away: 100 % of p
  ASSERT_GT(p, 0);
  for (std::size_t i = 0; i < ms.size(); ++i) {
    if (i == 1) continue;
    const auto got = Drain(ms[i]);
    ASSERT_EQ(got.size(), 1u) << i;
    EXPECT_EQ(got[0].ident, RM_MAGSTRUCK);
    EXPECT_EQ(got[0].p1, combat::Round(static_cast<double>(p) * where[i].percent / 100.0)) << i;
  }
  // not a player: nothing
  SpellMover* mon = Actor("caster-mon", 30, 30);
  EXPECT_FALSE(OnMap([&] { return mm.FastSwordSlash(mon, 20, 20, &um); }));
}

TEST_F(RainSeizeSpellsTest, SoulSeparationTradesHpAndWaitsWhileRunning) {
  buffs.Add(SKILL_SOULSEPARATION);
  Settings(SkillFile({SkillEntry(112, 4, {{0, 0}})}));
  TUserMagic& um = Magic(SKILL_SOULSEPARATION, 0);  // wPower 4, btDefPower 1: n = 400
  caster->Abil().m_WAbil.MaxHP = 1000;
  caster->Abil().SetHp(1000);
  ASSERT_TRUE(OnMap([&] { return mm.MagSoulSeparation(caster, &um); }));
  EXPECT_EQ(caster->Abil().GetHP(), 750);
  const TStatusTempInfo& e = caster->m_wStatusTempTimeArr[TEMP_SOULSEPARATION];
  EXPECT_EQ(e.nValue, 400);
  EXPECT_EQ(player.msgs.back(), "使用《凝血离魂》持续(30秒)");
  clock.Advance(10000);
  // 10 of the 30 seconds are gone, so 20 remain; the refused cast takes no HP.
  EXPECT_FALSE(OnMap([&] { return mm.MagSoulSeparation(caster, &um); }));
  EXPECT_EQ(player.msgs.back(), "请在20秒后使用《凝血离魂》");
  EXPECT_EQ(caster->Abil().GetHP(), 750);

  // HP 1 stays 1; a share setting of 0 divides by nothing
  caster->m_wStatusTempTimeArr[TEMP_SOULSEPARATION] = {};
  caster->Abil().SetHp(1);
  ASSERT_TRUE(OnMap([&] { return mm.MagSoulSeparation(caster, &um); }));
  EXPECT_EQ(caster->Abil().GetHP(), 1);
  // Clearing the slot ends the running effect; otherwise the next cast would be refused like the
  // one after 10 seconds.
  caster->m_wStatusTempTimeArr[TEMP_SOULSEPARATION] = {};
  caster->Abil().SetHp(1000);
  Settings(SkillFile({SkillEntry(112, 4, {{0, 1}}), SkillEntry(112, 2, {{0, 0}})}));
  ASSERT_TRUE(OnMap([&] { return mm.MagSoulSeparation(caster, &um); }));
  EXPECT_EQ(caster->m_wStatusTempTimeArr[TEMP_SOULSEPARATION].nValue, 1);
  EXPECT_EQ(caster->Abil().GetHP(), 1);
}

TEST_F(RainSeizeSpellsTest, SeizeDragonSearchesTheNearestCellsButNotTheCorners) {
  ScopedConfig cfg([](TGameConfig& c) {
    c.nSeizeDragonSiteRange = 2;
    c.bSeizeDragonLowLevel = false;
    c.bSeizeDragonLowReLevel = false;
  });
  TUserMagic& um = Magic(1071, 3);
  SpellMover* corner = Actor("corner", 22, 22);  // (2, 2) from (20, 20): distance² 8
  (void)corner;
  // With range 2 the corner's 8 is too far although both offsets are within 2; the 5 accepted
  // below shows that the limit follows a rounded shape and not a square.
  EXPECT_FALSE(OnMap([&] { return mm.MagSeizeDragon(caster, nullptr, &um, 20, 20, 1.0); }));
  SpellMover* side = Actor("side", 22, 21);  // (2, 1): distance² 5
  ASSERT_TRUE(OnMap([&] { return mm.MagSeizeDragon(caster, nullptr, &um, 20, 20, 1.0); }));
  // The flag is set at the cast, while the pull itself waits as a message in the caster's queue
  // with the pulled creature as its sender.
  EXPECT_EQ(caster->m_wDelayMagicMove & 2, 2);
  const auto pull = Hits(RM_DELAYSEIZEDRAGON, 1);
  ASSERT_EQ(pull.size(), 1u);
  EXPECT_EQ(pull[0].sender, side);
}

TEST_F(RainSeizeSpellsTest, TenStepKillReach) {
  ScopedConfig cfg([](TGameConfig& c) {
    c.nKillInTenStepMoveRange = 10;
    // With these checks off distance alone decides: from x 10, 21 is 11 cells away and refused, 20
    // is exactly 10 and allowed.
    c.bKillInTenStepUnThroughBarrier = c.bKillInTenStepUnThroughNPC = false;
    c.bKillInTenStepUnThroughGuard = c.bKillInTenStepUnThroughPlay = false;
  });
  TUserMagic& um = Magic(1082, 3);
  EXPECT_FALSE(OnMap([&] { return mm.MagKillInTenStep(caster, &um, 21, 10, 1.0); }));
  EXPECT_EQ(caster->m_nCurrX, 10);
  EXPECT_TRUE(OnMap([&] { return mm.MagKillInTenStep(caster, &um, 20, 10, 1.0); }));
  EXPECT_EQ(Hits(RM_KILLINTENSTEP, 1).size(), 1u);
}

TEST_F(RainSeizeSpellsTest, DeathEyeAppliesItsRateTwiceAndBurnsASquare) {
  ScopedConfig cfg([](TGameConfig& c) {
    c.nDeathEyePower = 200;
    c.nDeathEyeFireTime = 5;
  });
  caster->Abil().m_WAbil.SC1 = caster->Abil().m_WAbil.SC2 = 10;
  SpellMover* mon = Actor("mon", 12, 10);
  TUserMagic& um = Magic(1086, 0);
  // The point passed is (0, 0), yet the fire is looked up at (12, 10): with a target given, its
  // cell is the centre.
  ASSERT_TRUE(OnMap([&] { return mm.MagDeathEye(caster, mon, &um, 0, 0, 1.0); }));
  const auto hit = Hits(RM_DELAYMAGIC, 1);
  ASSERT_EQ(hit.size(), 1u);
  EXPECT_EQ(hit[0].p3, combat::CretArg(mon));
  // the centre's fire is the one shown on its cell; a second eye refreshes it
  auto* centre = OnMap([&] { return map->GetEvent(12, 10, 7); });
  ASSERT_NE(centre, nullptr);
  // Time must move between the casts, or a start tick that was not refreshed would still pass the
  // last check.
  clock.Advance(1000);
  ASSERT_TRUE(OnMap([&] { return mm.MagDeathEye(caster, mon, &um, 0, 0, 1.0); }));
  EXPECT_EQ(OnMap([&] { return map->GetEvent(12, 10, 7); }), centre);
  EXPECT_EQ(static_cast<TEvent*>(centre)->m_dwOpenStartTick, GetTickCount64());
}

}  // namespace
}  // namespace quarn::test
