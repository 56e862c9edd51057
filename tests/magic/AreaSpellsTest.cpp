// Area strikes and area blasts: the messages each routine queues (with
// their delays) on one fixture, and the rules' edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "SpellGoldenKit.h"
#include "SpellSideDouble.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/ObjectIdents.h"

namespace quarn::test {
namespace {

// The caster "hum" (a player of level 40, MC 100, DC 50, SC 30) at
// (20, 20); monsters of level 30 at (22, 20) (the aimed cell), (23, 21)
// and an undead one at (21, 22); one more at (27, 20), out of reach.
class AreaSpellTest : public SpellGoldenTest {
 protected:
  // Lower and upper bounds are set equal, so the power of a strike is fixed and the expected lists
  // can hold exact numbers: 100 for magic, 50 for DC.
  void SetUp() override {
    SpellGoldenTest::SetUp();
    hum = Cret("hum", 20, 20, CRET_PLAYER, &side, 40);
    MyAbil& a = hum->Abil();
    a.m_WAbil.MC1 = a.m_WAbil.MC2 = 100;
    a.m_WAbil.DC1 = a.m_WAbil.DC2 = 50;
    a.m_WAbil.SC1 = a.m_WAbil.SC2 = 30;
    a.m_btHitPoint = 100;
    m1 = Cret("m1", 22, 20);
    m2 = Cret("m2", 23, 21);
    u1 = Cret("u1", 21, 22);
    // Marks u1 as undead, the creature that several of the spells hit with a different power.
    u1->m_btLifeAttrib = 1;
    far = Cret("far", 27, 20);
  }
  SpellPlayer side;
  SpellMover *hum = nullptr, *m1 = nullptr, *m2 = nullptr, *u1 = nullptr, *far = nullptr;
};

TEST_F(AreaSpellTest, GroupLighteningStrikesAroundTheAimedCellAndShowsOffCellEffects) {
  TUserMagic& um = Skill(SKILL_GROUPLIGHTENING, 2);
  bool fire = true;
  // Fixes the random sequence, so any draw within the spell comes out the same on each run.
  GameRandomize(11);
  EXPECT_TRUE(mm.MagGroupLightening(hum, &um, 22, 20, m1, fire, 1.0));
  EXPECT_FALSE(fire);
  // The undead u1 takes 150, which is 100 and half again; the others take 100. m1 stands on the
  // aimed cell and gets no flash of its own, as that cell is flashed once at 400 ms, after the
  // hits at 300 ms.
  const std::vector<Queued> golden = {
      {"hum", RM_10205, 0, 21, 22, 56, 0, "hum", -1},
      {"hum", RM_10205, 0, 23, 21, 56, 0, "hum", -1},
      {"hum", RM_DELAYMAGIC, 150, XY(21, 22), 2, A(u1), 0, "hum", 300},
      {"hum", RM_DELAYMAGIC, 100, XY(22, 20), 2, A(m1), 0, "hum", 300},
      {"hum", RM_DELAYMAGIC, 100, XY(23, 21), 2, A(m2), 0, "hum", 300},
      {"hum", RM_10205, 0, 22, 20, 56, 0, "hum", 400},
  };
  ExpectGolden(Collect(golden), golden, "MagGroupLightening");
}

TEST_F(AreaSpellTest, GroupLighteningAtLevelZeroReachesOneCellAndAParryStillShowsTheEffect) {
  TUserMagic& um = Skill(SKILL_GROUPLIGHTENING, 0);
  u1->Abil().m_nAntiMagic = 10;  // parries every time
  bool fire = true;
  EXPECT_TRUE(mm.MagGroupLightening(hum, &um, 22, 21, nullptr, fire, 1.0));
  // The aim (22, 21) is an empty cell one step from all three monsters, so each of them gets its
  // own flash. u1 keeps its flash but has no damage entry, and far, five cells away, gets neither.
  const std::vector<Queued> golden = {
      {"hum", RM_DAMAGE, 0, 0, 0, 0, 0, "hum", -1},  // u1 parried
      {"hum", RM_10205, 0, 21, 22, 56, 0, "hum", -1},
      {"hum", RM_10205, 0, 22, 20, 56, 0, "hum", -1},
      {"hum", RM_10205, 0, 23, 21, 56, 0, "hum", -1},
      {"hum", RM_DELAYMAGIC, 100, XY(22, 20), 2, A(m1), 0, "hum", 300},
      {"hum", RM_DELAYMAGIC, 100, XY(23, 21), 2, A(m2), 0, "hum", 300},
      {"hum", RM_10205, 0, 22, 21, 56, 0, "hum", 400},
  };
  ExpectGolden(Collect(golden), golden, "MagGroupLightening L0");
}

TEST_F(AreaSpellTest, GodLighteningDefaultFallsOffWithDistance) {
  TUserMagic& um = Skill(SKILL_GODLIGHTENING, 1);
  // Five cells from the aim, so inside the range of 6, but the loss of a fifth per cell leaves 100
  // - 5 * 20 = 0, and a hit without power is not queued.
  SpellMover* d5 = Cret("d5", 27, 21);
  (void)d5;
  // Distance is the larger of the two axis differences: u1 at (21, 22) is 1 and 2 away from the
  // aim, so it counts as 2 and takes 60. Without settings the undead get no bonus here.
  EXPECT_TRUE(mm.MagGodLightening(hum, 100, 22, 20, 6, &um));
  const std::vector<Queued> golden = {
      // full power at distance 0, four fifths at 1, three fifths at 2;
      // d5 at distance 5 gets nothing
      {"hum", RM_DELAYMAGIC, 60, XY(22, 20), 2, A(u1), SKILL_GODLIGHTENING, "hum", 100},
      {"hum", RM_DELAYMAGIC, 100, XY(22, 20), 2, A(m1), SKILL_GODLIGHTENING, "hum", 100},
      {"hum", RM_DELAYMAGIC, 80, XY(22, 20), 2, A(m2), SKILL_GODLIGHTENING, "hum", 100},
  };
  ExpectGolden(Collect(golden), golden, "MagGodLightening default");
}

TEST_F(AreaSpellTest, GodLighteningCustomCutsFarTargetsAndRaisesMonsters) {
  WriteSkillConfig(SkillJson({{111, 9, 0, 1}, {111, 2, 1, 3}, {111, 1, 1, 10}, {111, 3, 1, 40}, {111, 9, 1, 50},
                              {111, 9, 2, 100}}));
  TUserMagic& um = Skill(SKILL_GODLIGHTENING, 1);
  // The call asks for range 9 but the configured 3 decides. Bonus first, then distance: m1 takes
  // 110 * 1.5 = 165, m2 one cell off 165 * 0.6 = 99, and u1 two cells off 220 * 0.2 = 44.
  EXPECT_TRUE(mm.MagGodLightening(hum, 100, 22, 20, 9, &um));
  const std::vector<Queued> golden = {
      // power 110; undead +100 %, living +50 %; 40 % less per cell; range 3
      {"hum", RM_DELAYMAGIC, 44, XY(22, 20), 2, A(u1), SKILL_GODLIGHTENING, "hum", 100},
      {"hum", RM_DELAYMAGIC, 165, XY(22, 20), 2, A(m1), SKILL_GODLIGHTENING, "hum", 100},
      {"hum", RM_DELAYMAGIC, 99, XY(22, 20), 2, A(m2), SKILL_GODLIGHTENING, "hum", 100},
  };
  ExpectGolden(Collect(golden), golden, "MagGodLightening custom");
}

// The god fire anger sends its own fire message, strikes every proper
// target around the aim (undead half again) with a flash where one stands
// off the aim, flashes the aim after 400 ms and leaves a lasting fire
// after 800 ms; true only when a monster was struck.
TEST_F(AreaSpellTest, GodFireAngerStrikesAroundTheAimAndLeavesALastingFire) {
  // Builds the expected body with the same message class the spell uses, so the comparison covers
  // the values and not the details of the text format.
  const auto ownFire = [&](int x, int y) {
    TMsgMagicFireObj f;
    f.GetMsgMagicFire("hum", false, true, hum->m_btDirection, kGodFireSkill, "", 0, 0, x, y, 0, 0);
    return f.asstring(true);
  };
  // Expected content of the delayed skill that leaves the fire. Range and time are the two values
  // that change between the cases below.
  const auto lasting = [&](int x, int y, int range, int time) {
    TDelaySkillObj b;
    b.SkillID = kGodFireSkill;
    b.SenderID = "hum";
    b.TargetX = x;
    b.TargetY = y;
    b.Power = 100;
    b.Range = range;
    b.Time = time;
    b.MapName = map->sMapName;
    return b.asstring(true);
  };
  // L 2 without settings: range 2 (far stays out), fire range 1, fire
  // time GetPower(10) 30 + round(100 / 3) 33
  TUserMagic& um = Skill(kGodFireSkill, 2);
  bool fire = true;
  EXPECT_TRUE(mm.MagGodFireAnger(hum, &um, 22, 20, m1, fire, 1.0, 0));
  EXPECT_FALSE(fire);
  std::vector<Queued> golden = {
      {"hum", RM_10205, 0, 21, 22, 56, 0, "hum", -1},
      {"hum", RM_10205, 0, 23, 21, 56, 0, "hum", -1},
      {"hum", RM_MAGICFIRE, 0, 0, 0, 0, 0, "hum", -1, ownFire(22, 20)},
      {"hum", RM_10205, 0, 22, 20, 56, 0, "hum", 400},
      {"hum", RM_DELAYMAGIC, 150, XY(21, 22), 2, A(u1), 0, "hum", 700},
      {"hum", RM_DELAYMAGIC, 100, XY(22, 20), 2, A(m1), 0, "hum", 700},
      {"hum", RM_DELAYMAGIC, 100, XY(23, 21), 2, A(m2), 0, "hum", 700},
      {"hum", RM_DELAYSKILL, 0, 0, 0, 0, 0, "", 800, lasting(22, 20, 1, 63)},
  };
  ExpectGolden(Collect(golden), golden, "MagGodFireAnger L2");

  // L 0 takes the acting range of level 1; only a player struck: false
  SpellPlayer otherSide;
  // Placed far from the monsters, so that the player is the only creature the blast can reach.
  SpellMover* p1 = Cret("p1", 40, 40, CRET_PLAYER, &otherSide);
  hum->m_btAttatckMode = 0;
  TUserMagic& l0 = Skill(kGodFireSkill, 0);
  EXPECT_FALSE(mm.MagGodFireAnger(hum, &l0, 40, 41, nullptr, fire, 1.0, 0));
  // The player is struck and the fire is laid, yet the call returns false, because only monsters
  // count for the result. The fire time is 43, 10 + 33, against 30 + 33 at level 2.
  golden = {
      {"hum", RM_10205, 0, 40, 40, 56, 0, "hum", -1},
      {"hum", RM_MAGICFIRE, 0, 0, 0, 0, 0, "hum", -1, ownFire(40, 41)},
      {"hum", RM_10205, 0, 40, 41, 56, 0, "hum", 400},
      {"hum", RM_DELAYMAGIC, 100, XY(40, 40), 2, A(p1), 0, "hum", 700},
      {"hum", RM_DELAYSKILL, 0, 0, 0, 0, 0, "", 800, lasting(40, 41, 1, 43)},
  };
  ExpectGolden(Collect(golden), golden, "MagGodFireAnger L0 on a player");

  // configured (range 3, +30 %) with a fire time of 0 and no level or
  // random part: no lasting fire
  WriteSkillConfig(SkillJson({{197, 9, 0, 1}, {197, 9, 3, 0}, {197, 5, 2, 0}}));
  EXPECT_TRUE(mm.MagGodFireAnger(hum, &um, 22, 20, m1, fire, 1.0, 0));
  // All three take 130: with settings in place the configured bonus replaces the half extra for
  // the undead, so u1 gets 130 and not 150. The RM_DELAYSKILL entry is gone, while the spell's own
  // fire message stays.
  golden = {
      {"hum", RM_10205, 0, 21, 22, 56, 0, "hum", -1},
      {"hum", RM_10205, 0, 23, 21, 56, 0, "hum", -1},
      {"hum", RM_MAGICFIRE, 0, 0, 0, 0, 0, "hum", -1, ownFire(22, 20)},
      {"hum", RM_10205, 0, 22, 20, 56, 0, "hum", 400},
      {"hum", RM_DELAYMAGIC, 130, XY(21, 22), 2, A(u1), 0, "hum", 700},
      {"hum", RM_DELAYMAGIC, 130, XY(22, 20), 2, A(m1), 0, "hum", 700},
      {"hum", RM_DELAYMAGIC, 130, XY(23, 21), 2, A(m2), 0, "hum", 700},
  };
  ExpectGolden(Collect(golden), golden, "MagGodFireAnger without fire time");
}

TEST_F(AreaSpellTest, GroupDeDingSparesPlayersButShowsEveryCreature) {
  TUserMagic& um = Skill(SKILL_GROUPDEDING, 2);
  SpellPlayer otherSide;
  Cret("p1", 21, 21, CRET_PLAYER, &otherSide);
  SpellMover* pet = Cret("pet", 23, 19);
  pet->m_Master = hum;  // the caster's own pet: no proper target in peace mode
  hum->m_btAttatckMode = 1;
  EXPECT_TRUE(mm.MagGroupDeDing(hum, &um, 22, 20, m1, 1.0));
  // Effects and hits are separate lists: four creatures flash, three are hit. The aimed cell
  // flashes like the others, the power is the caster's DC of 50, and the undead get nothing extra.
  const std::vector<Queued> golden = {
      // p1 (a player) gets nothing, the caster's pet only the effect
      {"hum", RM_10205, 0, 21, 22, 1010, 0, "hum", -1},
      {"hum", RM_10205, 0, 22, 20, 1010, 0, "hum", -1},
      {"hum", RM_10205, 0, 23, 19, 1010, 0, "hum", -1},
      {"hum", RM_10205, 0, 23, 21, 1010, 0, "hum", -1},
      {"hum", RM_DELAYMAGIC, 50, XY(21, 22), 1, A(u1), 0, "hum", 200},
      {"hum", RM_DELAYMAGIC, 50, XY(22, 20), 1, A(m1), 0, "hum", 200},
      {"hum", RM_DELAYMAGIC, 50, XY(23, 21), 1, A(m2), 0, "hum", 200},
  };
  ExpectGolden(Collect(golden), golden, "MagGroupDeDing");
}

TEST_F(AreaSpellTest, MeteorShowerStrikesEachTargetTwiceWithOnePower) {
  TUserMagic& um = Skill(SKILL_LIUXIN, 1);
  EXPECT_TRUE(mm.MagMeteorShower(hum, &um, 22, 20, 1.0));
  // The same three hits twice, 300 ms apart, with equal numbers in both rounds. The undead bonus
  // of one half applies each time.
  const std::vector<Queued> golden = {
      {"hum", RM_DELAYMAGIC, 150, XY(21, 22), 2, A(u1), 0, "hum", 800},
      {"hum", RM_DELAYMAGIC, 100, XY(22, 20), 2, A(m1), 0, "hum", 800},
      {"hum", RM_DELAYMAGIC, 100, XY(23, 21), 2, A(m2), 0, "hum", 800},
      {"hum", RM_DELAYMAGIC, 150, XY(21, 22), 2, A(u1), 0, "hum", 1100},
      {"hum", RM_DELAYMAGIC, 100, XY(22, 20), 2, A(m1), 0, "hum", 1100},
      {"hum", RM_DELAYMAGIC, 100, XY(23, 21), 2, A(m2), 0, "hum", 1100},
  };
  ExpectGolden(Collect(golden), golden, "MagMeteorShower");
}

TEST_F(AreaSpellTest, JuFengPoStrikesAtOnceOnTheTargetsQueues) {
  TUserMagic& um = Skill(SKILL_52, 1);
  EXPECT_TRUE(mm.MagJuFengPo(hum, &um, 77, 22, 20, 1));
  // The entries sit in the queues of the targets and carry no delay, whereas most area spells here
  // queue at the caster. u1 is two rows from the aim and outside range 1, and the given power 77
  // arrives unchanged.
  const std::vector<Queued> golden = {
      {"m1", RM_MAGSTRUCK, SKILL_52, 77, 0, 0, SKILL_52, "hum", -1},
      {"m2", RM_MAGSTRUCK, SKILL_52, 77, 0, 0, SKILL_52, "hum", -1},
  };
  ExpectGolden(Collect(golden), golden, "MagJuFengPo");
}

TEST_F(AreaSpellTest, GroupMbParalysesOnlyLowerLevelsUnlessEqualLevelsAreAllowed) {
  TUserMagic& um = Skill(SKILL_41, 2);
  // One level below, equal to and above the caster's 40, so each side of the comparison has a
  // monster.
  SpellMover* low = Cret("low", 21, 19, CRET_MON, nullptr, 39);
  SpellMover* same = Cret("same", 19, 19, CRET_MON, nullptr, 40);
  SpellMover* high = Cret("high", 19, 21, CRET_MON, nullptr, 41);
  struct Case {
    bool noSameLevel;
    bool low, same, high;
  } cases[] = {{true, true, false, false}, {false, true, true, false}};
  for (const Case& c : cases) {
    ScopedConfig cfg([&](TGameConfig& g) { g.bLionsRoarNoCanLevel = c.noSameLevel; });
    // Takes off the paralysis of the previous case; otherwise low would pass the second case
    // without being struck again.
    for (SpellMover* m : {low, same, high}) m->m_wStatusTimeArr[POISON_STONE] = 0;
    EXPECT_TRUE(mm.MagGroupMb(hum, &um, 22, 20, nullptr));
    EXPECT_EQ(low->m_wStatusTimeArr[POISON_STONE] > 0, c.low);
    EXPECT_EQ(same->m_wStatusTimeArr[POISON_STONE] > 0, c.same) << c.noSameLevel;
    EXPECT_EQ(high->m_wStatusTimeArr[POISON_STONE] > 0, c.high);
  }
}

TEST_F(AreaSpellTest, BigExplosionEffectSizeAndTheMonsterBonus) {
  WriteSkillConfig(SkillJson({{23, 9, 1, 50}, {23, 9, 2, 100}, {72, 9, 0, 1}, {72, 2, 2, 7}, {72, 9, 1, 50}}));
  TUserMagic& fire = Skill(SKILL_FIREBOOM, 2);
  TUserMagic& tornado = Skill(SKILL_TORNADO, 2);
  // Three blasts on one aim whose messages are compared together. The fifth argument is the range:
  // 1 reaches m1 and m2, and 5 also takes in u1 and far, which stands exactly five cells away.
  EXPECT_TRUE(mm.MagBigExplosion(hum, 100, 22, 20, 1, &fire));
  EXPECT_TRUE(mm.MagBigExplosion(hum, 100, 22, 20, 5, &fire));
  EXPECT_TRUE(mm.MagBigExplosion(hum, 100, 22, 20, 1, &tornado));
  const std::vector<Queued> golden = {
      // range 1: size 2, living monsters +50 %
      {"hum", RM_DELAYMAGIC, 150, XY(22, 20), 2, A(m1), SKILL_FIREBOOM, "hum", 400},
      {"hum", RM_DELAYMAGIC, 150, XY(22, 20), 2, A(m2), SKILL_FIREBOOM, "hum", 400},
      // range 5: size 5, the undead +100 %
      {"hum", RM_DELAYMAGIC, 200, XY(22, 20), 5, A(u1), SKILL_FIREBOOM, "hum", 400},
      {"hum", RM_DELAYMAGIC, 150, XY(22, 20), 5, A(m1), SKILL_FIREBOOM, "hum", 400},
      {"hum", RM_DELAYMAGIC, 150, XY(22, 20), 5, A(m2), SKILL_FIREBOOM, "hum", 400},
      {"hum", RM_DELAYMAGIC, 150, XY(22, 20), 5, A(far), SKILL_FIREBOOM, "hum", 400},
      // the tornado: size from its setting, no bonus
      {"hum", RM_DELAYMAGIC, 100, XY(22, 20), 7, A(m1), SKILL_TORNADO, "hum", 400},
      {"hum", RM_DELAYMAGIC, 100, XY(22, 20), 7, A(m2), SKILL_TORNADO, "hum", 400},
  };
  ExpectGolden(Collect(golden), golden, "MagBigExplosion");
}

TEST_F(AreaSpellTest, ElecBlizzardGivesUndeadTheFullPowerAndOthersATenth) {
  TUserMagic& um = Skill(SKILL_LIGHTFLOWER, 2);
  // The blast is centred on the caster at (20, 20), not on an aimed cell. Within 2 cells are m1
  // and u1, while m2 is three columns away. A tenth of 25 is 2.5, queued as 2.
  EXPECT_TRUE(mm.MagElecBlizzard(hum, 25, &um, 2));
  const std::vector<Queued> golden = {
      {"m1", RM_MAGSTRUCK, 0, 2, 0, 0, 0, "hum", -1},
      {"u1", RM_MAGSTRUCK, 0, 25, 0, 0, 0, "hum", -1},
  };
  ExpectGolden(Collect(golden), golden, "MagElecBlizzard");
}

TEST_F(AreaSpellTest, AreaBlastsWithoutTargetsQueueNothing) {
  TUserMagic& um = Skill(SKILL_FIREBOOM, 2);
  EXPECT_FALSE(mm.MagBigExplosion(hum, 100, 40, 40, 2, &um));
  // Range 0 leaves only the caster's own cell, and the caster is no target of the blast.
  EXPECT_FALSE(mm.MagElecBlizzard(hum, 100, &um, 0));
  EXPECT_TRUE(Collect({}).empty());
}

TEST_F(AreaSpellTest, RandomLighteningDefaultAtLevelThree) {
  // range 2, nine strikes, chance 60 in the first pass; the second pass
  // draws cells of the 5 x 5 square, never the centre, never twice
  TUserMagic& um = Skill(SKILL_RANDOMLIGHTENING, 3);
  // The strikes are drawn at random, so the test checks rules that hold for any draw and repeats
  // them over eight casts.
  for (int round = 0; round < 8; ++round) {
    // Starts with text that is not JSON, so the parse below works only if the spell replaces the
    // string instead of adding to it.
    std::string list = "old";
    ASSERT_TRUE(mm.RandomLightening(hum, &um, 22, 20, list));
    const auto targets = nlohmann::json::parse(list).at("Targets");
    ASSERT_EQ(targets.size(), 9u) << list;
    std::set<std::string> struck;
    std::set<std::pair<int, int>> cells;
    for (const auto& t : targets) {
      // An entry names either a struck creature or a bare cell. A failed insert means that the
      // same creature or cell was listed twice.
      if (t.contains("TargetId")) {
        EXPECT_TRUE(struck.insert(t["TargetId"].get<std::string>()).second) << list;
        continue;
      }
      const int x = t["TargetX"], y = t["TargetY"];
      EXPECT_TRUE(cells.insert({x, y}).second) << list;
      EXPECT_LE(std::abs(x - 22), 2);
      EXPECT_LE(std::abs(y - 20), 2);
      EXPECT_FALSE(x == 22 && y == 20) << list;
      // a drawn cell shows as a cell only when no target is left on it:
      // whoever stands there was struck before
      for (SpellMover* m : {m1, m2, u1})
        if (m->m_nCurrX == x && m->m_nCurrY == y) EXPECT_EQ(struck.count(m->m_sUserID), 1u) << list;
    }
    EXPECT_EQ(struck.count("hum"), 0u);
    EXPECT_EQ(struck.count("far"), 0u);
    // one hit per struck creature, after 700 ms
    std::vector<Queued> golden;
    // The expected hits come from the list just parsed, so the report to the client and the queued
    // damage have to agree. u1 takes 100 like the others, with no bonus for the undead.
    for (SpellMover* m : {m1, m2, u1})
      if (struck.count(m->m_sUserID))
        golden.push_back({"hum", RM_DELAYMAGIC, 100, XY(m->m_nCurrX, m->m_nCurrY), 2, A(m), SKILL_RANDOMLIGHTENING,
                          "hum", 700});
    std::vector<Queued> got = Collect(golden);
    // The order of the strikes is random, so both lists are sorted by p3, the field that holds the
    // target, before they are compared.
    std::sort(got.begin(), got.end(), [](const Queued& a, const Queued& b) { return a.p3 < b.p3; });
    std::sort(golden.begin(), golden.end(), [](const Queued& a, const Queued& b) { return a.p3 < b.p3; });
    ExpectGolden(got, golden, "RandomLightening L3");
  }
}

TEST_F(AreaSpellTest, RandomLighteningWithNoStrikesReportsAnEmptyList) {
  WriteSkillConfig(SkillJson({{134, 5, 0, 1}, {134, 1, 3, 2}, {134, 2, 3, 0}, {134, 4, 3, 100}}));
  TUserMagic& um = Skill(SKILL_RANDOMLIGHTENING, 3);
  std::string list;
  // A cast without strikes still counts as done: it returns true and writes valid JSON with an
  // empty list, so a reader of the text needs no special case.
  EXPECT_TRUE(mm.RandomLightening(hum, &um, 22, 20, list));
  EXPECT_EQ(list, R"({"Targets":[]})");
  EXPECT_TRUE(Collect({}).empty());
}

TEST_F(AreaSpellTest, GroupPoisoningNeedsAPowderWhoseKindPicksThePoison) {
  SpellSideDouble reagents;
  TUserMagic& um = Skill(SKILL_GROUPAMYOUNSUL, 3);
  EXPECT_FALSE(mm.MagGroupAmyounsul(hum, &um, 22, 20, m1));  // no powder: nothing
  EXPECT_TRUE(Collect({}).empty());

  struct Case {
    std::int32_t shape, kind;
  } cases[] = {{1, 0}, {2, 1}};
  for (const Case& c : cases) {
    reagents.worn[6] = SpellSideDouble::Reagent(c.shape);
    reagents.choice = c.shape;
    bool any = false;
    // The call stands before the "|| any", so all six casts run; the other way round, the first
    // success would skip the rest. One cast may poison nobody, hence the repeats.
    for (int i = 0; i < 6; ++i) any = mm.MagGroupAmyounsul(hum, &um, 22, 20, m1) || any;
    EXPECT_TRUE(any);
    std::int64_t time = -1;
    for (const Queued& q : Collect({})) {
      ASSERT_EQ(q.ident, RM_POISON);
      EXPECT_TRUE(q.to == "m1" || q.to == "m2" || q.to == "u1") << q.to;
      EXPECT_EQ(q.w, c.kind);
      // The first message sets the time and the rest must match it, so the length does not differ
      // between targets or casts.
      if (time < 0) time = q.p1;
      EXPECT_EQ(q.p1, time);
      EXPECT_EQ(q.p2, A(hum));
      // The level of 3 over 3.0 gives a factor of 1, so p3 equals the time here.
      EXPECT_EQ(q.p3, std::llround(3 / 3.0 * static_cast<double>(time)));
      EXPECT_EQ(q.from, "hum");
    }
    // time starts at -1, so this also fails when no poison message was queued at all and the loop
    // above checked nothing.
    EXPECT_GT(time, 0);
  }
}

}  // namespace
}  // namespace quarn::test
