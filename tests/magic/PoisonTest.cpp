// Poison values: the resist check, the points a poison carries, the on-hit
// poison of a player's worn chances and the area poison skill 135, with
// real creatures, their queues and the skill settings file.
#include <gtest/gtest.h>

#include <map>

#include <nlohmann/json.hpp>

#include "SpellQueueKit.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/MagicManager.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CombatCommon.h"

namespace quarn::test {
namespace {

// Checks how a poison gets onto a creature, from the single resist roll up to whole area casts. A
// test sets abilities and settings, calls a method of TMagicManager and reads the RM_POISON
// message from the target's queue, where p1 is the duration and p3 the point. The red kind also
// leaves its extra damage on the target itself. The area tests reuse the same player and neighbour
// and add a skill, worn powder and a settings text, which must be in place before the cast.
class PoisonTest : public SpellQueueTest {
 protected:
  void SetUp() override {
    SpellQueueTest::SetUp();
    Settings();
    caster = Actor("Tao", 10, 10, CRET_PLAYER, &player);
    mon = Actor("m1", 11, 10);
  }
  // A running poison of that kind on c, caused by magic nSpell.
  void Poisoned(Mover* c, std::int32_t kind, std::int32_t nSpell) {
    On(map, [&] { c->MakePoison(kind, 60, 5, true, caster, nSpell); });
    ASSERT_EQ(c->GetNewPosionSpell(kind), nSpell);
  }
  SpellPlayer player;
  SpellMover* caster = nullptr;
  SpellMover* mon = nullptr;
  TMagicManager mm;
};

TEST_F(PoisonTest, ResistLetsThroughBelowSeventyThousandAndOneInAHundredAbove) {
  struct Case {
    std::int32_t parry;
    int minThrough, maxThrough;  // of 2000 draws
  };
  // 69999 and 70000 sit on either side of the limit, and 700000 shows that more resistance leaves
  // the chance in the same band. One in 100 of 2000 draws gives 20 on average with a spread of
  // about 4.4, so 5 to 60 leaves room for luck.
  const Case cases[] = {{0, 2000, 2000}, {69999, 2000, 2000}, {70000, 5, 60}, {700000, 5, 60}};
  for (const Case& c : cases) {
    mon->Abil().m_162PoisonParry = c.parry;
    ASSERT_EQ(mon->Abil().PoisonParry(10000), c.parry);
    int through = 0;
    for (int i = 0; i < 2000; ++i) through += TMagicManager::PoisonGetsThrough(mon) ? 1 : 0;
    EXPECT_GE(through, c.minThrough) << c.parry;
    EXPECT_LE(through, c.maxThrough) << c.parry;
  }
}

TEST_F(PoisonTest, Points) {
  // The three results fit whole thousands cut towards zero: 1999 gives 1, 999 gives 0 and -1999
  // gives -1, where rounding down would give -2.
  EXPECT_EQ(mm.GetPoint_Red(50, true, 1999, 3, mon), 1);
  EXPECT_EQ(mm.GetPoint_Red(50, true, 999, 3, mon), 0);
  EXPECT_EQ(mm.GetPoint_Red(50, true, -1999, 3, mon), -1);
  struct Case {
    const char* name;
    std::int64_t power;
    bool per;
    std::int64_t green;
    std::uint8_t level;
    std::int32_t div;
    bool ignore;
    std::int32_t skill, itemPoint;
    std::int64_t want;
  };
  // For skill 0 the item point alone counts, so the power 10 and the value 50 leave no trace.
  // Skill 6 takes the smaller of share and value: 9 against 100 gives 9, 90 against 20 gives 20.
  // Skill 135 divides first, 40 / 2 = 20, and 400 / 1 is cut to 30.
  const Case cases[] = {
      {"foreign skill, no item point: no floor", 10, true, 50, 3, 1, true, 0, 0, 0},
      {"foreign skill: the item point", 10, true, 50, 3, 1, true, 0, 7, 7},
      {"skill 6 floors at 1", 0, false, 0, 3, 1, false, 6, 0, 1},
      {"skill 6 level share", 9, false, 100, 3, 1, false, 6, 0, 9},
      {"skill 6 level share capped by the value", 90, false, 20, 3, 1, false, 6, 0, 20},
      {"skill 6 setting cap 30", 0, true, 50, 3, 1, false, 6, 0, 30},
      {"skill 135 divided", 0, false, 40, 3, 2, true, 135, 0, 20},
      {"skill 135 cap 30", 0, false, 400, 3, 1, true, 135, 0, 30},
      {"zero divisor reads as 1", 0, false, 12, 3, 0, true, 135, 0, 12},
  };
  for (const Case& c : cases) {
    // The item point lives on the caster and outlasts the row, so it is set anew for each row,
    // even to 0, or the 7 of the second row would leak into the later ones.
    caster->Abil().m_nDechealthCount = c.itemPoint;
    EXPECT_EQ(mm.GetPoint_Green(c.power, c.per, c.green, c.level, mon, caster, c.div, c.ignore, c.skill), c.want)
        << c.name;
  }
}

TEST_F(PoisonTest, OnHitPoison) {
  MyAbil& a = caster->Abil();
  // A monster's hit and a player without chances poison no one.
  a.m_nDechealth = 10000;
  auto* monster = Actor("m2", 12, 10);
  // The monster gets the same certain chance as the player had, so its -1 comes from what it is
  // and not from a chance of 0.
  monster->Abil().m_nDechealth = 10000;
  EXPECT_EQ(mm.MakePosionVal(monster, mon, 100, 0), -1);
  a.m_nDechealth = 0;
  EXPECT_EQ(mm.MakePosionVal(caster, mon, 100, 0), -1);

  // Green: the item point, the longer duration, the hit's magic; the life drain.
  a.m_nDechealth = 10000;
  a.m_nDechealthCount = 7;
  a.m_nPoisoningSec = 4;
  a.m_nPoisoningSec2 = 9;
  a.m_nPoisoning_BloodSuckProb = 10000;
  a.m_nPoisoning_BloodSuckPer = 2500;
  a.SetHp(50);
  caster->hp.clear();
  EXPECT_EQ(mm.MakePosionVal(caster, mon, 100, 0), POISON_DECHEALTH);
  EXPECT_TRUE(Drain(mon).empty());  // delayed
  // 2500 of 10000 is a quarter of the 100 damage, so 50 + 25 = 75.
  EXPECT_EQ(a.GetHP(), 75);
  ASSERT_EQ(caster->hp.size(), 1u);
  EXPECT_EQ(caster->hp[0], std::make_tuple(4, std::int64_t{25}));
  const auto got = Await(mon, RM_POISON, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].sender, caster);
  EXPECT_EQ(got[0].w, POISON_DECHEALTH);
  EXPECT_EQ(got[0].p1, 9);
  EXPECT_EQ(got[0].p2, combat::CretArg(caster));
  EXPECT_EQ(got[0].p3, 7);
  EXPECT_EQ(got[0].p4, 0);

  // The drain is capped at the maximum HP.
  a.SetHp(99);
  caster->hp.clear();
  // A new target keeps the earlier poison of mon out of this case. The quarter share is again 25,
  // but 99 + 25 would pass 100, so 1 HP is gained and 1 is reported.
  EXPECT_EQ(mm.MakePosionVal(caster, Actor("m3", 13, 10), 100, 0), POISON_DECHEALTH);
  EXPECT_EQ(a.GetHP(), 100);
  EXPECT_EQ(caster->hp, (std::vector<std::tuple<int, std::int64_t>>{{4, 1}}));

  // Red with the items' extra damage: point 0, the extra damage on the target.
  a.m_nDechealth = 0;
  a.m_nDamagearmor = 10000;
  a.m_nDamagearmorCount = 55;
  auto* m4 = Actor("m4", 14, 10);
  EXPECT_EQ(mm.MakePosionVal(caster, m4, 100, 12), POISON_DAMAGEARMOR);
  // Stored on the target during the call, before the delayed message is due. 55 giving 5 fits a
  // tenth with the fraction dropped; rounding would give 6.
  EXPECT_EQ(m4->m_nRedPoisonAddDam, 5);
  const auto red = Await(m4, RM_POISON, 1);
  ASSERT_EQ(red.size(), 1u);
  EXPECT_EQ(red[0].w, POISON_DAMAGEARMOR);
  EXPECT_EQ(red[0].p3, 0);
  EXPECT_EQ(red[0].p4, 12);
}

TEST_F(PoisonTest, ARunningPoisonOfAnotherMagicBlocksAndDrainsNothing) {
  MyAbil& a = caster->Abil();
  a.m_nDechealth = 10000;
  a.m_nDamagearmor = 10000;
  a.m_nPoisoningSec = 5;
  a.m_nPoisoning_BloodSuckProb = 10000;
  a.m_nPoisoning_BloodSuckPer = 10000;
  a.SetHp(10);
  Poisoned(mon, POISON_DECHEALTH, 99);
  // Both kinds must be blocked, since both chances are certain and a free one would be applied and
  // return its kind instead of -1.
  Poisoned(mon, POISON_DAMAGEARMOR, 99);
  EXPECT_EQ(mm.MakePosionVal(caster, mon, 100, 0), -1);
  EXPECT_EQ(a.GetHP(), 10);
  EXPECT_TRUE(NothingArrives(mon, RM_POISON));
}

// The settings file's (135, 5) entry: the built-in parameters with some replaced.
std::string Setting1355(const std::map<int, int>& changed) {
  // The keys go into the file as levels but serve as parameter numbers in this entry, so level 3
  // here holds the powder uses and has nothing to do with the skill's level 3.
  std::map<int, int> v = {{1, 5}, {2, 1}, {3, 3}, {5, 5}, {6, 1}, {7, 30}, {8, 5}, {9, 10}, {10, 30}};
  for (auto [k, x] : changed) v[k] = x;
  std::string s = R"({"SkillConfig":[{"SkillId":135,"SCId":5,"LvValues":[)";
  for (auto [k, x] : v) s += R"({"Level":)" + std::to_string(k) + R"(,"Value":)" + std::to_string(x) + "},";
  // Each entry ends in a comma, and the last comma is overwritten by the closing bracket. This
  // needs at least one entry, which the built-in nine guarantee; an empty map would lose the
  // opening bracket.
  s.back() = ']';
  return s + "}]}";
}

class GroupPoisonTest : public PoisonTest {
 protected:
  void SetUp() override {
    PoisonTest::SetUp();
    magic.wMagicID = 135;
    magic.sMagicName = "group poison";
    um.MagicInfo = &magic;
    um.wMagIdx = 135;
    um.btLevel = 3;
    TAbility& w = caster->Abil().m_WAbil;
    w.SC1 = w.SC2 = 52;
  }
  // Poisons around (11, 10); the target list and the shape reported.
  bool Cast(std::string& list, std::int32_t& shape) { return mm.GroupPoison(caster, mon, &um, 11, 10, list, shape); }
  TMagic magic;
  TUserMagic um;
};

TEST_F(GroupPoisonTest, DefaultNumbersAtSc52LevelThree) {
  // Parameter 10 is the random change; at 0 the duration comes out as exactly 70.
  Settings(Setting1355({{10, 0}}));
  side.worn[6] = SpellSideDouble::Reagent(1);
  auto* far = Actor("far", 30, 30);
  std::string list;
  std::int32_t shape = 0;
  ASSERT_TRUE(Cast(list, shape));
  EXPECT_EQ(shape, 1);
  EXPECT_EQ(side.spent, (std::vector<std::string>{"body:6:300"}));  // setting (135, 5, 3): 3 uses
  const auto green = Await(mon, RM_POISON, 1);
  ASSERT_EQ(green.size(), 1u);
  EXPECT_EQ(green[0].w, POISON_DECHEALTH);
  EXPECT_EQ(green[0].p1, 70);  // 60 + 1 x (52 div 5)
  EXPECT_EQ(green[0].p3, 18);  // 8 + min(30, 10)
  EXPECT_EQ(green[0].p4, 135);
  const nlohmann::json j = nlohmann::json::parse(list);
  ASSERT_EQ(j["Targets"].size(), 1u);  // the caster's cell is in range but it is no proper target
  EXPECT_EQ(list.find("far"), std::string::npos);
  EXPECT_NE(list.find(R"({"TargetId":"m1","TargetX":11,"TargetY":10})"), std::string::npos) << list;
  (void)far;

  // Red: the area's extra damage 180 + 10 x (52 div 5), point 0.
  side.worn[6] = SpellSideDouble::Reagent(2);
  ASSERT_TRUE(Cast(list, shape));
  EXPECT_EQ(shape, 2);
  const auto red = Await(mon, RM_POISON, 1);
  ASSERT_EQ(red.size(), 1u);
  EXPECT_EQ(red[0].w, POISON_DAMAGEARMOR);
  EXPECT_EQ(red[0].p1, 70);
  EXPECT_EQ(red[0].p3, 0);
  EXPECT_EQ(mon->m_nRedPoisonAddDam, 280);
}

// A target's id from a player or a file need not be UTF-8: the list is still
// made, the bad bytes replaced.
TEST_F(GroupPoisonTest, ATargetIdThatIsNotUtf8IsReplacedInTheList) {
  Settings(Setting1355({{10, 0}}));
  side.worn[6] = SpellSideDouble::Reagent(1);
  mon->m_sUserID = "\xD5\xC5m\xFF";  // a GBK name and a stray byte
  std::string list;
  std::int32_t shape = 0;
  ASSERT_TRUE(Cast(list, shape));
  // EF BF BD is the UTF-8 form of U+FFFD. D5 and C5 both lack a valid following byte and FF is not
  // allowed at all, so three replacements appear and the m between them survives.
  EXPECT_NE(list.find("{\"TargetId\":\"\xEF\xBF\xBD\xEF\xBF\xBDm\xEF\xBF\xBD\",\"TargetX\":11"), std::string::npos)
      << testing::PrintToString(list);
}

TEST_F(GroupPoisonTest, RandomChangeStaysWithinThirtyPercent) {
  side.worn[6] = SpellSideDouble::Reagent(1);
  for (int i = 0; i < 20; ++i) {
    std::string list;
    std::int32_t shape = 0;
    ASSERT_TRUE(Cast(list, shape));
    for (const QueuedMsg& m : Await(mon, RM_POISON, 1)) {
      EXPECT_GE(m.p1, 49);
      EXPECT_LE(m.p1, 91);
    }
  }
}

TEST_F(GroupPoisonTest, ZeroDivisorsDropTheirTerms) {
  Settings(Setting1355({{1, 0}, {5, 0}, {8, 0}, {10, 0}}));
  side.worn[6] = SpellSideDouble::Reagent(2);
  std::string list;
  std::int32_t shape = 0;
  ASSERT_TRUE(Cast(list, shape));
  const auto red = Await(mon, RM_POISON, 1);
  ASSERT_EQ(red.size(), 1u);
  EXPECT_EQ(red[0].p1, 60);  // (135, 5, 2) is 1, its divisor 0: no SC2 term
  EXPECT_EQ(mon->m_nRedPoisonAddDam, 180);
}

TEST_F(GroupPoisonTest, AHugeRangeEndsAtTheMap) {
  // A square of this half-width has about 4 billion cells on a side, more than a 32-bit count
  // holds, so the cast can finish in time only if the area is cut to the map before it is walked.
  Settings(R"({"SkillConfig":[{"SkillId":135,"SCId":1,"LvValues":[{"Level":3,"Value":2000000000}]}]})");
  side.worn[6] = SpellSideDouble::Reagent(1);
  auto* far = Actor("far", 59, 59);
  std::string list;
  std::int32_t shape = 0;
  ASSERT_TRUE(Cast(list, shape));
  EXPECT_NE(list.find("\"far\""), std::string::npos) << list;
  EXPECT_EQ(Await(far, RM_POISON, 1).size(), 1u);
}

TEST_F(GroupPoisonTest, SkipsResistingAndForeignPoisonedAndNeedsPowder) {
  std::string list = "stale";
  std::int32_t shape = 0;
  EXPECT_FALSE(Cast(list, shape));
  EXPECT_EQ(list, "");
  EXPECT_EQ(player.msgs, (std::vector<std::string>{"需要佩带《药粉》才能使用"}));

  side.worn[6] = SpellSideDouble::Reagent(1);
  auto* resists = Actor("resists", 12, 11);
  resists->Abil().m_162PoisonParry = 10000000;  // through only on a draw of 0
  Poisoned(mon, POISON_DECHEALTH, 99);
  auto* own = Actor("own", 10, 11);
  // A running poison of magic 6 does not block skill 135, while the one of magic 99 on mon does.
  Poisoned(own, POISON_DECHEALTH, 6);
  int resisted = 0;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(Cast(list, shape));
    EXPECT_EQ(list.find("\"m1\""), std::string::npos);
    EXPECT_NE(list.find("\"own\""), std::string::npos);
    resisted += list.find("\"resists\"") == std::string::npos ? 1 : 0;
  }
  // At 1 in 100 per cast, three or more of five slipping through happens about once in 100000
  // runs, so 3 is a steady lower bound.
  EXPECT_GE(resisted, 3);
  EXPECT_TRUE(NothingArrives(mon, RM_POISON));
}

}  // namespace
}  // namespace quarn::test
