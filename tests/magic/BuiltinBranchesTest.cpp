// The built-in and amulet cast branches through DoSpell with real
// creatures, a fixed random source, worn amulets and the message workers:
// one cast of each kind (result, training, fire message, the first queued
// hit) and the edge cases of the bolts, the healing, the revival and the
// amulet counts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SpellQueueKit.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/BuiltinBranches.h"
#include "magic/spell/MagicManager.h"
#include "magic/spell/SupportBranches.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CombatCommon.h"
#include "world/maps/Envir.h"

namespace quarn::test {
namespace {

class ConsentPlayer : public SpellPlayer {
 public:
  bool allow = true;
  bool AllowsSkillRelieve() const override { return allow; }
};

class BuiltinBranchesTest : public SpellQueueTest {
 protected:
  void SetUp() override {
    SpellQueueTest::SetUp();
    buffs.Add(45);
    Settings(SkillFile({SkillEntry(2, 1, {{3, 100}}), SkillEntry(2, 2, {{3, 1}}), SkillEntry(2, 3, {{3, 300}})}));
    SetGameRandomDraws([](std::int32_t) { return 0; });
    InstallSupportBranches(mm);
    InstallBuiltinBranches(mm);
    caster = Actor("Tao", 20, 20, CRET_PLAYER, &player);
    MyAbil& a = caster->Abil();
    a.m_Abil.Level = 40;
    a.m_WAbil.Level = 40;
    a.m_WAbil.MC1 = a.m_WAbil.SC1 = 10;
    a.m_WAbil.MC2 = a.m_WAbil.SC2 = 20;
    a.m_WAbil.MaxHP = 1000;
    a.SetHp(1000);
    caster->m_btDirection = 2;  // facing right, towards the monster
    mon = Actor("mon", 22, 20);
    undead = Actor("undead", 20, 22);
    undead->m_btLifeAttrib = 1;
    other = Actor("other", 18, 20, CRET_PLAYER, &otherCore);
    side.worn[9] = SpellSideDouble::Reagent(7, 1000, "0_9");
  }
  void TearDown() override {
    SetGameRandomDraws({});
    SpellQueueTest::TearDown();
  }
  TUserMagic& Magic(int id, int level = 3) {
    TUserMagic& um = LearnMagic(id, level);
    TMagic* m = defs.back().get();
    m->sMagicName = "magic" + std::to_string(id);
    m->wPower = 10;
    m->wMaxPower = 20;
    m->btTrainLv = 3;
    for (auto& t : m->TrainLevel) t = 1;
    return um;
  }
  struct Outcome {
    bool ok = false;
    bool trained = false;
    bool fired = false;
    bool dodge = false;  // the caster showed the dodge effect
    std::int64_t power = -1;
    std::string fire;  // the fire message's text
  };
  Outcome Cast(int id, int x, int y, TBaseObject* target, int level = 3) {
    TUserMagic& um = Magic(id, level);
    Sent(caster);
    const int before = player.trainCalls;
    Outcome o;
    // cast from the test's thread: the area messages then travel through the caster's own queue
    o.ok = mm.DoSpell(caster, &um, x, y, target, o.power, 0);
    o.trained = player.trainCalls > before;
    for (const AreaMsg& m : Sent(caster))
      if (m.ident == RM_MAGICFIRE) {
        o.fired = true;
        o.fire = m.s;
      } else if (m.ident == RM_DAMAGE)
        o.dodge = true;
    return o;
  }
  int EventsAround(int cx, int cy, int r) {
    return OnMap([&] {
      int n = 0;
      for (int x = cx - r; x <= cx + r; ++x)
        for (int y = cy - r; y <= cy + r; ++y)
          if (map->GetEvent(x, y) != nullptr) ++n;
      return n;
    });
  }
  SpellPlayer player;
  ConsentPlayer otherCore;
  SpellMover* caster = nullptr;
  SpellMover* mon = nullptr;
  SpellMover* undead = nullptr;
  SpellMover* other = nullptr;
  TMagicManager mm;
};

TEST_F(BuiltinBranchesTest, OneCastOfEachKind) {
  struct Case {
    const char* name;
    int id;
    int x, y;
    int target;  // 0 none, 1 the monster, 2 the undead, 3 the caster
    bool ok, trained, hit;  // hit: an RM_DELAYMAGIC reaches the caster's queue
  };
  const Case cases[] = {
      {"fire ball at the monster", SKILL_FIREBALL, 22, 20, 1, true, true, true},
      {"lightning at the monster", SKILL_LIGHTENING, 22, 20, 1, true, true, true},
      {"45 at the undead", 45, 20, 22, 2, true, true, true},
      {"moon shock without its special amulet", SKILL_MOONSHOCK, 22, 20, 1, true, true, true},
      {"fire charm burns an amulet", SKILL_FIRECHARM, 22, 20, 1, true, true, true},
      {"super fire charm burns three", SKILL_SUPERFIRECHARM, 22, 20, 1, true, true, true},
      {"fist fight at the one in front", SKILL_FISTFIGHT, 21, 20, 0, true, false, false},
      {"heart call", SKILL_HEARTCALL, 20, 20, 0, true, true, false},
      {"enhancer on oneself", 1050, 20, 20, 0, true, true, false},
      {"ten-use ring", SKILL_YYRING, 20, 20, 0, true, true, false},
      {"stealth (its fire message waits for it)", SKILL_NBCLOAK, 20, 20, 0, true, true, false},
      {"show HP has no branch", SKILL_SHOWHP, 20, 20, 0, true, false, false},
      {"an id without a branch", 600, 20, 20, 0, true, false, false},
  };
  for (const Case& c : cases) {
    TBaseObject* t = c.target == 1 ? mon : c.target == 2 ? undead : c.target == 3 ? caster : nullptr;
    Drain(caster);
    const Outcome o = Cast(c.id, c.x, c.y, t);
    EXPECT_EQ(o.ok, c.ok) << c.name;
    EXPECT_EQ(o.trained, c.trained) << c.name;
    if (c.id == SKILL_NBCLOAK)
      EXPECT_EQ(Await(caster, RM_MAGICFIREDELAY, 1).size(), 1u) << c.name;
    else
      EXPECT_EQ(o.fired, c.ok) << c.name;
    if (c.hit) {
      const auto hits = Await(caster, RM_DELAYMAGIC, 1);
      ASSERT_EQ(hits.size(), 1u) << c.name;
      EXPECT_EQ(hits[0].w, o.power) << c.name;
      EXPECT_EQ(hits[0].p3, combat::CretArg(t)) << c.name;
      EXPECT_GT(o.power, 0) << c.name;
    }
  }
  // the charms spent one and three uses of the worn amulet, the ring ten
  EXPECT_NE(std::find(side.spent.begin(), side.spent.end(), "body:9:300"), side.spent.end());
  EXPECT_NE(std::find(side.spent.begin(), side.spent.end(), "body:9:1000"), side.spent.end());
  EXPECT_GT(caster->m_wStatusTempTimeArr[0].nTime, 0);  // the ring's state
  EXPECT_EQ(caster->m_wDelayTransparent, 1);             // the stealth waits for its start
}

TEST_F(BuiltinBranchesTest, ThreeLinesStrikeAlongTheDirection) {
  const Outcome o = Cast(SKILL_FIRE, 22, 20, nullptr);
  EXPECT_TRUE(o.ok);
  EXPECT_TRUE(o.trained);  // the middle line passes the monster two cells ahead
  EXPECT_TRUE(o.fired);
}

TEST_F(BuiltinBranchesTest, BoltAimedTwoCellsOffShowsTheDodgeAndHitsNothing) {
  const Outcome o = Cast(SKILL_FIREBALL, 24, 20, mon);
  EXPECT_TRUE(o.ok);
  EXPECT_FALSE(o.trained);
  EXPECT_EQ(o.power, 0);
  EXPECT_TRUE(o.dodge);
  EXPECT_TRUE(NothingArrives(caster, RM_DELAYMAGIC));
}

// The heal lands on the caster, and its fire message shows it there: the
// caster's id and cell, not the monster's or the ground's.
TEST_F(BuiltinBranchesTest, HealingAimedAtAMonsterOrTheGroundHealsTheCaster) {
  struct Case {
    const char* name;
    int x, y;
    bool atMonster;
  } cases[] = {{"a monster", 22, 20, true}, {"empty ground", 23, 22, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnMap([&] {
      caster->Buff()->DelBuff(45);
      return true;
    });
    caster->Abil().SetHp(500);
    const Outcome o = Cast(SKILL_HEALLING, c.x, c.y, c.atMonster ? mon : nullptr);
    EXPECT_TRUE(o.ok);
    EXPECT_TRUE(o.trained);
    EXPECT_TRUE(OnMap([&] { return caster->Buff()->FindBuff(45); }));
    EXPECT_FALSE(OnMap([&] { return mon->Buff()->FindBuff(45); }));
    TMsgMagicFireObj f;
    f.ReadString(o.fire, true);
    EXPECT_EQ(f.sTargetID, OneTargetList(caster->m_sUserID));
    EXPECT_EQ(f.nTargetX, 20);
    EXPECT_EQ(f.nTargetY, 20);
  }
}

TEST_F(BuiltinBranchesTest, RevivalNeedsTheSoulAmuletAndTheConsent) {
  other->m_boDeath = true;
  other->Abil().m_nLvMaxHP = 1000;
  // no soul amulet: the hint, no revival, the cast still succeeds
  Outcome o = Cast(SKILL_RELIEVE, 18, 20, other);
  EXPECT_TRUE(o.ok);
  ASSERT_FALSE(player.msgs.empty());
  EXPECT_EQ(player.msgs.back(), "没有找到可使用的灵魂护身符");

  side.worn[6] = SpellSideDouble::Reagent(6, 1000, "0_6");
  otherCore.allow = false;
  o = Cast(SKILL_RELIEVE, 18, 20, other);
  EXPECT_TRUE(o.ok);
  EXPECT_FALSE(o.trained);
  EXPECT_EQ(player.msgs.back(), "对方拒绝被复活");
  EXPECT_TRUE(NothingArrives(other, RM_CMD_REALIVE));

  otherCore.allow = true;
  o = Cast(SKILL_RELIEVE, 18, 20, other);
  EXPECT_TRUE(o.ok);
  EXPECT_TRUE(o.trained);
  const auto revive = Await(other, RM_CMD_REALIVE, 1);
  ASSERT_EQ(revive.size(), 1u);
  EXPECT_EQ(revive[0].p1, 400);  // 1000 / 100 × (3 + 1) × 10
  EXPECT_EQ(revive[0].p2, 1);
  EXPECT_EQ(otherCore.calls.back(), "@PlayMagReLive");

  // a dead monster is no player-class creature: it never revives
  mon->m_boDeath = true;
  o = Cast(SKILL_RELIEVE, 22, 20, mon);
  EXPECT_TRUE(o.ok);
  EXPECT_FALSE(o.trained);
}

// A worn amulet stack with fewer uses left than the spell takes is used up
// and the spell goes off; without an amulet nothing is spent.
TEST_F(BuiltinBranchesTest, AmuletSpellsUseUpAShortStackAndFailWithoutOne) {
  struct Case {
    int id, dura;
    bool worn, ok;
    const char* spent;
  } cases[] = {{SKILL_SUPERFIRECHARM, 200, true, true, "body:9:300"},
               {SKILL_SUPERFIRECHARM, 300, true, true, "body:9:300"},
               {SKILL_YYRING, 900, true, true, "body:9:1000"},
               {SKILL_YYRING, 1000, true, true, "body:9:1000"},
               {SKILL_FIRECHARM, 100, false, false, ""}};
  for (const Case& c : cases) {
    side.spent.clear();
    side.worn.erase(9);
    if (c.worn) side.worn[9] = SpellSideDouble::Reagent(7, c.dura, "0_9");
    const Outcome o = Cast(c.id, 22, 20, mon);
    EXPECT_EQ(o.ok, c.ok) << c.id << " " << c.dura;
    EXPECT_EQ(o.fired, c.ok) << c.id << " " << c.dura;
    EXPECT_EQ(side.spent.empty() ? std::string() : side.spent.front(), c.spent) << c.id << " " << c.dura;
    Drain(caster);
  }
}

// The fire charm in configured mode: the level bonus always; with a
// kind-12 amulet the kind bonus against a monster (undead or living), never
// against a player; without that amulet no kind bonus at all.
TEST_F(BuiltinBranchesTest, FireCharmKindBonusNeedsTheKindTwelveAmuletAndAMonster) {
  Settings(SkillFile({SkillEntry(13, 9, {{0, 1}, {1, 50}, {2, 20}})}));
  caster->m_btAttatckMode = 0;  // players are targets too
  const auto power = [&](int kind, SpellMover* t) {
    side.worn[9] = SpellSideDouble::Reagent(kind, 1000, "0_9");
    const Outcome o = Cast(SKILL_FIRECHARM, t->m_nCurrX, t->m_nCurrY, t);
    EXPECT_TRUE(o.ok);
    const auto hits = Await(caster, RM_DELAYMAGIC, 1);
    EXPECT_EQ(hits.size(), 1u);
    return hits.empty() ? std::int64_t{-1} : hits[0].w;
  };
  const std::int64_t player12 = power(12, other);
  ASSERT_GE(player12, 10);  // large enough for the percentages to show
  EXPECT_EQ(power(12, undead), player12 + player12 * 20 / 100);
  EXPECT_EQ(power(12, mon), player12 + player12 * 50 / 100);
  EXPECT_EQ(power(7, undead), player12);
  EXPECT_EQ(power(7, mon), player12);
}

TEST_F(BuiltinBranchesTest, HangmajinbubAddValueByLevelAndElementOfTheWornAmulet) {
  // Unconfigured: the add value is 1 below level 2, 2 below level 4, else 0;
  // the element is the worn amulet's (shapes 7 to 13 give 1 to 7). The
  // caster stands in the field and takes both.
  struct Row {
    int level;
    std::int32_t shape;
    std::int32_t element, add;
  } rows[] = {{0, 7, 1, 1}, {1, 9, 3, 1}, {2, 13, 7, 2}, {3, 7, 1, 2}, {4, 8, 2, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "level " << r.level << " shape " << r.shape);
    side.worn[9] = SpellSideDouble::Reagent(r.shape, 1000, "0_9");
    caster->m_nMagDefenceType = -1;
    caster->m_nMagDefenceValue = -1;
    caster->m_wStatusTimeArr[STATE_MAGDEFENCEUP] = 0;
    const Outcome o = Cast(SKILL_HANGMAJINBUB, 20, 20, nullptr, r.level);
    EXPECT_TRUE(o.ok);
    EXPECT_TRUE(o.fired);
    EXPECT_EQ(caster->m_nMagDefenceType, r.element);
    EXPECT_EQ(caster->m_nMagDefenceValue, r.add);
    EXPECT_GT(caster->m_wStatusTimeArr[STATE_MAGDEFENCEUP], 0);
  }
  // The same element again keeps the larger add value.
  side.worn[9] = SpellSideDouble::Reagent(7, 1000, "0_9");
  Cast(SKILL_HANGMAJINBUB, 20, 20, nullptr, 0);  // add 1
  Cast(SKILL_HANGMAJINBUB, 20, 20, nullptr, 3);  // add 2
  Cast(SKILL_HANGMAJINBUB, 20, 20, nullptr, 0);
  EXPECT_EQ(caster->m_nMagDefenceType, 1);
  EXPECT_EQ(caster->m_nMagDefenceValue, 2);
}

TEST_F(BuiltinBranchesTest, FireCrossOfTheEarthFireSpell) {
  const Outcome o = Cast(SKILL_EARTHFIRE, 25, 25, nullptr);
  EXPECT_TRUE(o.ok);
  EXPECT_TRUE(o.trained);
  EXPECT_EQ(EventsAround(25, 25, 1), 5);
}

TEST_F(BuiltinBranchesTest, PurificationOfOneselfAlwaysPassesTheGate) {
  caster->m_wStatusTimeArr[POISON_STONE] = 5000;
  const Outcome o = Cast(SKILL_CLOUDSILENCE, 20, 20, nullptr);
  EXPECT_TRUE(o.ok);
  ASSERT_FALSE(player.msgs.empty());
  EXPECT_EQ(player.msgs.back(), "清除了所有负面BUFF效果");
}

}  // namespace
}  // namespace quarn::test
