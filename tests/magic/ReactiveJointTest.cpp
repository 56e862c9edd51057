// The reactive effects of learned skills (thunder thorns, flower transfer,
// recuperation), the hero joint attacks, the joint skill 60 and the fire
// wind, with real creatures, queues and a scripted random source.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SpellQueueKit.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/records/MagicRegistry.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/MagicManager.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CombatCommon.h"

namespace quarn::test {
namespace {

// Tests reactive skills, joint attacks and the fire wind under chosen random draws. A draw comes
// from script until that is empty and then from fixed, so a test can stand just below and just
// above a limit and see the result flip. The player double holds the learned levels and notes the
// ids sent for training, and a published registry supplies skill definitions by id. Draws and
// registry are process-wide and point into the fixture, so TearDown unhooks them before the
// members are destroyed.
class TrainingPlayer : public SpellPlayer {
 public:
  std::vector<std::int32_t> trainedIds;
  void TrainSkillById(std::int32_t id) override { trainedIds.push_back(id); }
};

class ReactiveJointTest : public SpellQueueTest {
 protected:
  void SetUp() override {
    SpellQueueTest::SetUp();
    Settings();
    // the scripted draws first, then a fixed draw (capped below n)
    SetGameRandomDraws([this](std::int32_t n) {
      std::int32_t v = fixed;
      if (!script.empty()) {
        v = script.front();
        script.pop_front();
      }
      // Keeps a draw within 0 to n - 1, as a real one would be: a fixed 26 asked of 20 gives 19,
      // and an n of 0 gives 0.
      return std::max(0, std::min(v, n - 1));
    });
    caster = Actor("Hum", 10, 10, CRET_PLAYER, &player);
    caster->Abil().m_Abil.Level = 40;
    std::vector<std::unique_ptr<TMagic>> list;
    for (int id : {126, 132, 133}) {
      list.push_back(std::make_unique<TMagic>());
      list.back()->wMagicID = static_cast<std::uint16_t>(id);
      // Sets the wait between two thorn bolts to 100 x 10 + 1200 = 2200 ms.
      list.back()->iSkillCD = 100;
    }
    ASSERT_TRUE(reg.Publish(std::move(list)));
    SetProcessMagicRegistry(&reg);
  }
  void TearDown() override {
    SetProcessMagicRegistry(nullptr);
    SetGameRandomDraws({});
    SpellQueueTest::TearDown();
  }
  TUserMagic& Magic(int id, int level) {
    TUserMagic& um = LearnMagic(id, level);
    TMagic* m = defs.back().get();
    m->wPower = 10;
    m->wMaxPower = 10;
    return um;
  }
  std::int32_t fixed = 0;
  std::deque<std::int32_t> script;
  TMagicRegistry reg;
  TrainingPlayer player;
  SpellMover* caster = nullptr;
  TMagicManager mm;
};

TEST_F(ReactiveJointTest, ThunderThornsTriggerAndInterval) {
  player.learnedLv[133] = 3;
  Settings(SkillFile({SkillEntry(133, 5, {{0, 0}})}));  // the built-in mode
  caster->Abil().m_WAbil.MC1 = caster->Abil().m_WAbil.MC2 = 50;
  SpellMover* a = Actor("attacker", 12, 10);
  a->Abil().m_161MagParry = 1500;  // magic parry 15 of 100: trigger 40 − 15 = 25
  ASSERT_EQ(a->Abil().MagicParry(100), 15);
  // 26 is just over the trigger of 25 and the next draw is just on it, so a draw equal to the
  // trigger still counts.
  fixed = 26;
  EXPECT_EQ(OnMap([&] { return mm.ClacThrunderThornsDmg(caster, a); }), 0);
  fixed = 25;
  const std::int64_t power = OnMap([&] { return mm.ClacThrunderThornsDmg(caster, a); });  // the tick was 0
  EXPECT_GT(power, 0);
  const auto bolt = Await(caster, RM_DELAYMAGIC, 1);
  ASSERT_EQ(bolt.size(), 1u);
  EXPECT_EQ(bolt[0].w, power);
  EXPECT_EQ(bolt[0].p3, combat::CretArg(a));
  // within iSkillCD × 10 + 1200 ms of the bolt (the wait above passed 1000): none
  clock.Advance(1100);
  // 1000 + 1100 = 2100 ms is short of 2200; the next 200 bring it to 2300 and the bolt is free
  // again.
  EXPECT_EQ(OnMap([&] { return mm.ClacThrunderThornsDmg(caster, a); }), 0);
  clock.Advance(200);
  EXPECT_GT(OnMap([&] { return mm.ClacThrunderThornsDmg(caster, a); }), 0);
  // without the skill: nothing
  player.learnedLv.erase(133);
  clock.Advance(5000);
  EXPECT_EQ(OnMap([&] { return mm.ClacThrunderThornsDmg(caster, a); }), 0);
}

TEST_F(ReactiveJointTest, FlowerWoodReturnsAShareOfTheDamage) {
  player.learnedLv[126] = 3;
  SpellMover* mon = Actor("mon", 12, 10);
  // The first draw sets the share and the second decides whether it happens. 15 + 0 % of 1000 is
  // 150, 15 + 15 % is 300, and a second draw of 20 passes where 21 fails.
  struct Case {
    std::int32_t rateDraw, chanceDraw;
    std::int64_t want;
  } cases[] = {{0, 20, 150}, {15, 0, 300}, {0, 21, 0}};
  for (const Case& c : cases) {
    script = {c.rateDraw, c.chanceDraw};
    EXPECT_EQ(OnMap([&] { return mm.ClacFlowerTranWoodDmg(caster, mon, 1000); }), c.want) << c.rateDraw;
  }
  Settings(SkillFile({SkillEntry(126, 5, {{0, 0}, {1, 0}})}));
  mon->m_boIsBoss = 1;
  // Both draws are 0, values that passed in the cases above, so the 0 result comes from the boss
  // mark under these settings.
  script = {0, 0};
  EXPECT_EQ(OnMap([&] { return mm.ClacFlowerTranWoodDmg(caster, mon, 1000); }), 0);
}

TEST_F(ReactiveJointTest, RecuperationRateAndTraining) {
  EXPECT_EQ(mm.RecuperateQi(caster), 0);  // not learned
  player.learnedLv[132] = 2;
  Settings(SkillFile({SkillEntry(132, 2, {{0, 0}})}));
  EXPECT_EQ(mm.RecuperateQi(caster), 20);  // round(3 / 15 × 100)
  // One entry also shows that the first call, made before the skill was learned, trained nothing.
  ASSERT_EQ(player.trainedIds.size(), 1u);
  EXPECT_EQ(player.trainedIds[0], 132);
}

TEST_F(ReactiveJointTest, Mag62FallsOffFromTheCentre) {
  caster->m_btJob = 0;
  caster->Abil().m_WAbil.DC1 = caster->Abil().m_WAbil.DC2 = 100;
  TUserMagic& um = Magic(62, 3);
  SpellMover* centre = Actor("centre", 20, 20);
  ASSERT_TRUE(OnMap([&] { return mm.Mag62(caster, &um, 20, 20, nullptr); }));
  const auto first = Await(caster, RM_DELAYMAGIC, 1);
  ASSERT_EQ(first.size(), 1u);
  // The lone first hit gives the base p, measured before the centre's life attribute is set; after
  // that the centre takes 1.5, the creature one cell away 0.5 and the one two cells away 0.2 of
  // it.
  const std::int64_t p = first[0].w;
  ASSERT_GT(p, 0);
  EXPECT_EQ(Await(centre, RM_STRUCKEFFECT, 1).size(), 1u);
  centre->m_btLifeAttrib = 1;
  SpellMover* one = Actor("one", 21, 20);
  SpellMover* two = Actor("two", 18, 22);
  ASSERT_TRUE(OnMap([&] { return mm.Mag62(caster, &um, 20, 20, nullptr); }));
  const auto hits = Await(caster, RM_DELAYMAGIC, 3);
  ASSERT_EQ(hits.size(), 3u);
  for (const QueuedMsg& h : hits) {
    if (h.p3 == combat::CretArg(centre)) EXPECT_EQ(h.w, combat::Round(p * 1.5));
    if (h.p3 == combat::CretArg(one)) EXPECT_EQ(h.w, combat::Round(p * 0.5));
    if (h.p3 == combat::CretArg(two)) EXPECT_EQ(h.w, combat::Round(p * 0.2));
  }
  // job 3: power 0, the messages still go out
  caster->m_btJob = 3;
  ASSERT_TRUE(OnMap([&] { return mm.Mag62(caster, &um, 20, 20, nullptr); }));
  for (const QueuedMsg& h : Await(caster, RM_DELAYMAGIC, 3)) EXPECT_EQ(h.w, 0);
}

TEST_F(ReactiveJointTest, Mag61DiagonalsOnlyAndNpcLikeCreaturesGiveFalse) {
  TUserMagic& um = Magic(61, 3);
  SpellMover* east = Actor("east", 21, 20);
  // One step east is on a straight line from (20, 20) and is not reached; (23, 23) and (17, 23)
  // are three steps along diagonals.
  east->m_wRaceServer = 10;  // neither a player nor a monster
  EXPECT_FALSE(OnMap([&] { return mm.Mag61(caster, &um, 20, 20, nullptr); }));
  EXPECT_TRUE(NothingArrives(east, RM_STRUCKEFFECT));
  SpellMover* diag = Actor("diag", 23, 23);
  diag->m_wRaceServer = 10;
  // The effect reaches diag, yet the answer is false, because a creature of race 10 does not count
  // towards it; the monster added next turns it true.
  EXPECT_FALSE(OnMap([&] { return mm.Mag61(caster, &um, 20, 20, nullptr); }));
  EXPECT_EQ(Await(diag, RM_STRUCKEFFECT, 1).size(), 1u);
  Actor("mon", 17, 23);
  EXPECT_TRUE(OnMap([&] { return mm.Mag61(caster, &um, 20, 20, nullptr); }));
}

TEST_F(ReactiveJointTest, Mag63HandlesAtMost46Creatures) {
  TUserMagic& um = Magic(63, 3);
  std::vector<SpellMover*> ms;
  // Fills the 7 x 7 cells from 27 to 33 around (30, 30); number 49 lands on the first cell again,
  // so that cell holds two.
  for (int i = 0; i < 50; ++i) ms.push_back(Actor("m" + std::to_string(i), 27 + i % 7, 27 + (i / 7) % 7));
  ASSERT_TRUE(OnMap([&] { return mm.Mag63(caster, &um, 30, 30, nullptr); }));
  // Waits for the 46 together (the four left out would each cost a whole
  // wait), then lets every delay pass and counts what else arrives.
  std::size_t poisoned = 0;
  const auto drainAll = [&] {
    for (SpellMover* m : ms)
      for (const QueuedMsg& q : Drain(m)) poisoned += q.ident == RM_POISON ? 1 : 0;
  };
  clock.Advance(kPastDelayMs);
  // The delays are already over on the test clock; the loop grants up to 500 x 10 ms of real time
  // for the messages to show up.
  for (int i = 0; i < 500 && poisoned < 46; ++i) {
    drainAll();
    if (poisoned < 46) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(poisoned, 46u);
  ASSERT_TRUE(NothingArrives(caster, RM_POISON));
  drainAll();
  EXPECT_EQ(poisoned, 46u);
}

TEST_F(ReactiveJointTest, JointSkill60StrikesAlongTheDirection) {
  TUserMagic& um = Magic(60, 3);
  caster->Abil().m_WAbil.DC1 = caster->Abil().m_WAbil.DC2 = 30;
  EXPECT_FALSE(OnMap([&] { return mm.DoMag60(caster, &um, 2); }));
  // Four cells to the east lie on direction 2; direction 6 points the opposite way and finds no
  // one.
  Actor("ahead", 14, 10);
  EXPECT_TRUE(OnMap([&] { return mm.DoMag60(caster, &um, 2); }));
  EXPECT_FALSE(OnMap([&] { return mm.DoMag60(caster, &um, 6); }));
}

TEST_F(ReactiveJointTest, FireWindPushesByTheLevelDraw) {
  ScopedConfig sameLevel([](TGameConfig& c) { c.bMagPushSamelv = true; });
  TUserMagic& um = Magic(SKILL_FIREWIND, 2);
  SpellMover* near = Actor("near", 11, 10);
  near->Abil().m_Abil.Level = 40;
  // Run after near is placed, so that the caster's view is up to date before the cast.
  On(map, [&] { caster->SearchViewRangeNew(); });
  fixed = 12;  // Random(20) < 3 × 2 + 0 + 6 fails at 12
  EXPECT_EQ(OnMap([&] { return mm.MagFireWind(caster, &um, 0); }), 0);
  fixed = 11;
  // The limit is 12 at skill level 2, so 11 is the highest draw that still pushes.
  EXPECT_EQ(OnMap([&] { return mm.MagFireWind(caster, &um, 0); }), 1);
  const auto hit = Await(caster, RM_DELAYMAGIC, 1);
  ASSERT_EQ(hit.size(), 1u);
  EXPECT_EQ(hit[0].w, 3);  // L + 1
}

}  // namespace
}  // namespace quarn::test
