// The poison powder spell and the overwhelm with real creatures, their
// queues, the skill settings file and a recorded player side: the powder's
// numbers, foreign poisons, races that do not train, resisting targets,
// and the slows of players and monsters by mode.
#include <gtest/gtest.h>

#include <string>

#include "SpellQueueKit.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/MagicManager.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CombatCommon.h"

namespace quarn::test {
namespace {

// Skill 6 setting 5 with its built-in parameters, the spread (#8) changed.
std::string PowderParams(int spread) {
  return SkillEntry(6, 5, {{1, 5}, {2, 1}, {3, 5}, {4, 1}, {5, 30}, {6, 5}, {7, 10}, {8, spread}});
}

class CurseSpellsTest : public SpellQueueTest {
 protected:
  void SetUp() override {
    SpellQueueTest::SetUp();
    Settings(SkillFile({PowderParams(0)}));
    caster = Actor("Tao", 10, 10, CRET_PLAYER, &player);
    caster->Abil().m_WAbil.SC1 = caster->Abil().m_WAbil.SC2 = 52;
    caster->Abil().m_Abil.Level = 40;
    mon = Actor("m1", 11, 10);
    magic.wMagicID = 6;
    um.MagicInfo = &magic;
    um.wMagIdx = 6;
    um.btLevel = 3;
    om.wMagicID = 130;
    oum.MagicInfo = &om;
    oum.wMagIdx = 130;
    oum.btLevel = 0;
  }
  bool Powder(TBaseObject* t, std::int32_t& kind) {
    bool r = false;
    On(map, [&] { r = mm.AMYOUNSUL(caster, t, &um, kind); });
    return r;
  }
  // The powder's poison is due a full second after the cast.
  std::vector<QueuedMsg> AwaitPoison(Mover* t) {
    clock.Advance(kPastDelayMs);
    return Await(t, RM_POISON, 1);
  }
  bool Overwhelm() {
    bool r = false;
    On(map, [&] { r = mm.Overwhelm(caster, &oum); });
    return r;
  }
  SpellPlayer player, other;
  SpellMover* caster = nullptr;
  SpellMover* mon = nullptr;
  TMagicManager mm;
  TMagic magic, om;
  TUserMagic um, oum;
};

TEST_F(CurseSpellsTest, PowderNumbersAtLevelThreeAndSc52) {
  side.worn[6] = SpellSideDouble::Reagent(1);
  std::int32_t kind = 0;
  ASSERT_TRUE(Powder(mon, kind));
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(side.spent.size(), 1u);
  EXPECT_EQ(caster->Getm_TargetCret(), mon);
  const auto green = AwaitPoison(mon);
  ASSERT_EQ(green.size(), 1u);
  EXPECT_EQ(green[0].w, POISON_DECHEALTH);
  EXPECT_EQ(green[0].p1, 70);  // 60 + (52 div 5) × 1
  EXPECT_EQ(green[0].p3, mm.GetPoint_Green(70, false, 18, 3, mon, caster, 1, true, 6));  // G = 8 + min(30, 10)
  EXPECT_EQ(green[0].p4, 6);
  EXPECT_EQ(green[0].sender, caster);

  // Red: the extra damage 180 + 10 × 10 on the target, point 0.
  side.worn[6] = SpellSideDouble::Reagent(2);
  auto* m2 = Actor("m2", 9, 10);
  ASSERT_TRUE(Powder(m2, kind));
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(m2->m_nRedPoisonAddDam, 280);
  const auto red = AwaitPoison(m2);
  ASSERT_EQ(red.size(), 1u);
  EXPECT_EQ(red[0].w, POISON_DAMAGEARMOR);
  EXPECT_EQ(red[0].p3, 0);

  // The built-in spread of 30 %: 49 to 90 seconds.
  Settings();
  side.worn[6] = SpellSideDouble::Reagent(1);
  for (int i = 0; i < 20; ++i) {
    auto* t = Actor("s" + std::to_string(i), 20 + i, 20);
    ASSERT_TRUE(Powder(t, kind));
    const auto got = AwaitPoison(t);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_GE(got[0].p1, 49);
    EXPECT_LE(got[0].p1, 90);
  }
}

TEST_F(CurseSpellsTest, PowderForeignPoisonsRacesAndRefusals) {
  side.worn[6] = SpellSideDouble::Reagent(1);
  std::int32_t kind = 0;
  struct Case {
    const char* name;
    std::int32_t runningSpell;  // -1: none
    bool queued;
  };
  const Case cases[] = {{"area poison's is renewed", 135, true},
                        {"the powder's own is renewed", 6, true},
                        {"another magic's is left alone", 12, false},
                        {"magic 0 counts as foreign", 0, false}};
  int x = 20;
  for (const Case& c : cases) {
    auto* t = Actor(c.name, x++, 20);
    On(map, [&] { t->MakePoison(POISON_DECHEALTH, 60, 5, true, caster, c.runningSpell); });
    EXPECT_TRUE(Powder(t, kind)) << c.name;
    if (c.queued)
      EXPECT_EQ(AwaitPoison(t).size(), 1u) << c.name;
    else
      EXPECT_TRUE(NothingArrives(t, RM_POISON)) << c.name;
  }

  // No powder: false, nothing spent, the target not taken.
  side.worn.clear();
  side.spent.clear();
  auto* bare = Actor("bare", 30, 30);
  caster->setm_TargetCret(nullptr);
  EXPECT_FALSE(Powder(bare, kind));
  EXPECT_TRUE(side.spent.empty());
  EXPECT_EQ(caster->Getm_TargetCret(), nullptr);

  // A resisting target: the powder is spent, nothing queued, still the target.
  side.worn[6] = SpellSideDouble::Reagent(1);
  auto* tough = Actor("tough", 31, 30);
  tough->Abil().m_162PoisonParry = 2000000000;
  GameRandomize(7);
  EXPECT_FALSE(Powder(tough, kind));
  EXPECT_EQ(side.spent.size(), 1u);
  EXPECT_EQ(caster->Getm_TargetCret(), tough);
  EXPECT_TRUE(NothingArrives(tough, RM_POISON));
}

TEST_F(CurseSpellsTest, OverwhelmCustomSlowsAPlayerOnceAndKeepsTheSavedIntervals) {
  Settings(SkillFile({SkillEntry(130, 8, {{0, 1}}), SkillEntry(130, 1, {{0, 6}}), SkillEntry(130, 2, {{0, 100}}),
                      SkillEntry(130, 3, {{0, 20}}), SkillEntry(130, 4, {{0, 10}})}));
  auto* p = Actor("p", 11, 11, CRET_PLAYER, &other);
  side.intervals[p] = {600, 600, 900, 800, 0, 0, 0};
  On(map, [&] { mon->MakeGhost(); });
  // From the test's thread the speed notice travels through p's own queue.
  ASSERT_TRUE(mm.Overwhelm(caster, &oum));
  TSpellIntervals iv = side.intervals[p];
  EXPECT_EQ(iv.Hit, 1125u);  // round(900 / 80 × 100)
  EXPECT_EQ(iv.HitOld, 900u);
  EXPECT_EQ(p->m_nNextHitTime, 1125);
  EXPECT_EQ(iv.Run, 700u);  // round(600 / 90) × 100
  EXPECT_EQ(iv.Walk, 700u);
  EXPECT_EQ(iv.RunOld, 600u);
  EXPECT_EQ(p->m_wStatusTimeArr[POISON_LOWATTACK], 6000);
  EXPECT_EQ(p->m_wStatusTimeArr[POISON_LOWMOVE], 6000);
  const auto speed = OfIdent(Sent(p), RM_SPEED);
  ASSERT_EQ(speed.size(), 1u);
  EXPECT_EQ(speed[0].w, 700);
  EXPECT_EQ(speed[0].p2, 1125);
  EXPECT_EQ(speed[0].s, "p");

  // A second cast renews the times with the current intervals; the saved ones stay.
  ASSERT_TRUE(mm.Overwhelm(caster, &oum));
  iv = side.intervals[p];
  EXPECT_EQ(iv.Hit, 1125u);
  EXPECT_EQ(iv.HitOld, 900u);
  EXPECT_EQ(iv.RunOld, 600u);
  EXPECT_EQ(p->m_nNextHitTime, 1125);
  EXPECT_TRUE(OfIdent(Sent(p), RM_SPEED).empty());
}

TEST_F(CurseSpellsTest, OverwhelmDefaultChancesAndMonsterHold) {
  // Level 0, built-in mode: 30 levels below the caster always (103 %), at its level 37 %.
  Settings(SkillFile({SkillEntry(130, 8, {{0, 0}})}));
  On(map, [&] { mon->MakeGhost(); });
  auto* p = Actor("p", 11, 11, CRET_PLAYER, &other);
  GameRandomize(11);
  struct Case {
    int level, minHits, maxHits;  // of 200 casts
  };
  for (const Case& c : {Case{10, 200, 200}, Case{40, 40, 110}}) {
    p->Abil().m_Abil.Level = static_cast<std::uint16_t>(c.level);
    int hits = 0;
    for (int i = 0; i < 200; ++i) {
      side.intervals[p] = {600, 600, 900, 800, 0, 0, 0};
      p->m_wStatusTimeArr[POISON_LOWATTACK] = 0;
      p->m_wStatusTimeArr[POISON_LOWMOVE] = 0;
      ASSERT_TRUE(Overwhelm());
      hits += p->m_wStatusTimeArr[POISON_LOWATTACK] > 0 ? 1 : 0;
    }
    EXPECT_GE(hits, c.minHits) << c.level;
    EXPECT_LE(hits, c.maxHits) << c.level;
  }
  Sent(p);

  // A monster with a movement slow of 100 % or more is held in place; a
  // failed chance still makes the cast succeed.
  Settings(SkillFile({SkillEntry(130, 8, {{0, 1}}), SkillEntry(130, 1, {{0, 6}}), SkillEntry(130, 2, {{0, 0}}),
                      SkillEntry(130, 5, {{0, 100}}), SkillEntry(130, 6, {{0, 50}}), SkillEntry(130, 7, {{0, 100}})}));
  auto* m2 = Actor("m2", 9, 9);
  m2->m_nNextHitTime = 1000;
  p->m_wStatusTimeArr[POISON_LOWATTACK] = 0;
  ASSERT_TRUE(Overwhelm());
  EXPECT_EQ(p->m_wStatusTimeArr[POISON_LOWATTACK], 0);  // chance 0
  EXPECT_EQ(m2->m_nNextHitTime, 2000);                  // round(1000 / 50 × 100)
  EXPECT_GT(m2->m_wStatusTimeArr[POISON_SPIDER], 0);
  EXPECT_EQ(m2->m_wStatusTimeArr[POISON_LOWMOVE], 0);

  // Nobody next to the caster.
  On(map, [&] {
    p->MakeGhost();
    m2->MakeGhost();
  });
  EXPECT_FALSE(Overwhelm());
}

}  // namespace
}  // namespace quarn::test
