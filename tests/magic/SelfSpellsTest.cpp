// Healing and self-enhancement spells with real creatures, their queues,
// buff tables and the skill settings file: the heal guard and the heal
// record, the group heal's gauge, the steel body's cool-down, the thunder
// thorns, the cloaks, the magic shield's wear and absorption, the iron
// skin and the frenzy, and the cool-down stamp.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SpellQueueKit.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/records/MagicRegistry.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/MagicManager.h"
#include "magic/spell/SpellCoolDowns.h"
#include "magic/spell/SupportBranches.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureRelations.h"

namespace quarn::test {
namespace {

class SelfSpellsTest : public SpellQueueTest {
 protected:
  void SetUp() override {
    SpellQueueTest::SetUp();
    buffs.Add(45);
    Settings();
    caster = Actor("Tao", 10, 10, CRET_PLAYER, &player);
    caster->m_btAttatckMode = HAM_PEACE;
    friendP = Actor("Friend", 11, 10, CRET_PLAYER, &friendCore);
    mon = Actor("m1", 12, 10);
    caster->Abil().m_WAbil.MaxHP = 1000;
    caster->Abil().SetHp(1000);
    friendP->Abil().m_WAbil.MaxHP = 1000;
    friendP->Abil().SetHp(500);
    mon->Abil().m_WAbil.MaxHP = 1000;
    mon->Abil().SetHp(500);
  }
  TUserMagic& Magic(int id, int level) {
    TUserMagic& um = LearnMagic(id, level);
    TMagic* m = defs.back().get();
    m->sMagicName = "magic" + std::to_string(id);
    return um;
  }
  static TMagic& Def(TUserMagic& um) { return const_cast<TMagic&>(*um.MagicInfo); }
  SpellPlayer player, friendCore;
  SpellMover* caster = nullptr;
  SpellMover* friendP = nullptr;
  SpellMover* mon = nullptr;
  TMagicManager mm;
};

TEST_F(SelfSpellsTest, HealGuardAndRecord) {
  struct Case {
    const char* name;
    int interval, extraTicks;  // settings (2,1,L) and (2,2,L); N = extraTicks + 1
    bool want;
  };
  const Case cases[] = {
      {"the built-in settings span 2 ms", 1, 1, false},
      {"199 ms", 199, 0, false},
      {"exactly 200 ms", 100, 1, true},
      {"two negatives multiply past the guard", -100, -3, false},
      {"no ticks", 1000, -1, false},
  };
  for (const Case& c : cases) {
    Settings(SkillFile({SkillEntry(2, 1, {{3, c.interval}}), SkillEntry(2, 2, {{3, c.extraTicks}}), SkillEntry(2, 3, {{3, 300}})}));
    auto* t = Actor(std::string("t") + c.name, 20, 20);
    t->Abil().m_WAbil.MaxHP = 1000;
    TUserMagic& um = Magic(2, 3);
    EXPECT_EQ(OnMap([&] { return mm.MagHealing(caster, t, &um, 1.0); }), c.want) << c.name;
    EXPECT_EQ(OnMap([&] { return t->Buff()->FindBuff(45); }), c.want) << c.name;
  }

  // The record: 300 per mille of 1000, over 2 ticks; the spirit bonus adds to the total.
  Settings(SkillFile({SkillEntry(2, 1, {{3, 100}}), SkillEntry(2, 2, {{3, 1}}), SkillEntry(2, 3, {{3, 300}}), SkillEntry(2, 4, {{3, 7}}),
                 SkillEntry(2, 5, {{0, 10}, {1, 100}, {2, 10}, {3, 2}})}));
  caster->Abil().SetSc2(55);
  caster->m_boAbilSeeHealGauge = true;
  TUserMagic& um = Magic(2, 3);
  Def(um).nDelayDefault = 500;
  ASSERT_TRUE(OnMap([&] { return mm.MagHealing(caster, friendP, &um, 1.0); }));
  const TOtherParam p = OnMap([&] { return *friendP->Buff()->FindOtherParam(45); });
  EXPECT_EQ(p.nParam1, 300 + 0);  // round(5 × 100 / 1000) = round(0.5) = 0
  EXPECT_EQ(p.nParam2, 100);
  EXPECT_EQ(p.nParam3, 2);
  EXPECT_EQ(p.nParam4, 7 + 5 * 2);
  EXPECT_EQ(p.nParam5, 3);
  EXPECT_EQ(p.nParam6, 0);  // the extra heal is not learned
  EXPECT_EQ(p.nParam7, 150);
  ASSERT_FALSE(friendCore.labels.empty());
  EXPECT_EQ(friendCore.labels.back(), "@MagTagFuncEx2|Tao|150");  // the caster and (N - 1) × nParam7
  EXPECT_EQ(OfIdent(Sent(caster), RM_10414).size(), 1u);
  // A second cast on a target that still heals refuses.
  EXPECT_FALSE(OnMap([&] { return mm.MagHealing(caster, friendP, &um, 1.0); }));
}

TEST_F(SelfSpellsTest, GroupHealSkipsFullHpButShowsItsGauge) {
  Settings(SkillFile({SkillEntry(29, 1, {{2, 100}}), SkillEntry(29, 2, {{2, 2}}), SkillEntry(29, 3, {{2, 300}})}));
  caster->m_boAbilSeeHealGauge = true;
  TUserMagic& um = Magic(29, 2);
  // Caster (full HP) and friend (hurt) are within one cell of (11, 10); the monster is no friend.
  ASSERT_TRUE(OnMap([&] { return mm.MagBigHealing(caster, &um, 11, 10); }));
  EXPECT_FALSE(OnMap([&] { return caster->Buff()->FindBuff(45); }));
  ASSERT_TRUE(OnMap([&] { return friendP->Buff()->FindBuff(45); }));
  EXPECT_FALSE(OnMap([&] { return mon->Buff()->FindBuff(45); }));
  const TOtherParam p = OnMap([&] { return *friendP->Buff()->FindOtherParam(45); });
  EXPECT_EQ(p.nParam1, 300);
  EXPECT_EQ(p.nParam3, 3);
  EXPECT_EQ(p.nParam7, 100);
  EXPECT_EQ(OfIdent(Sent(caster), RM_10414).size(), 2u);  // the caster's own gauge and the friend's
  // A friend that still heals is skipped with no gauge; nothing new is put on.
  EXPECT_FALSE(OnMap([&] { return mm.MagBigHealing(caster, &um, 11, 10); }));
  EXPECT_EQ(OfIdent(Sent(caster), RM_10414).size(), 1u);
}

TEST_F(SelfSpellsTest, SteelBodyDefaultCustomCoolDownAndNoLength) {
  // Built-in mode (the settings' default is the custom one): L × 10 + 10
  // seconds, silenced as long, no cool-down.
  Settings(SkillFile({SkillEntry(128, 3, {{0, 0}})}));
  TUserMagic& um = Magic(128, 2);
  ASSERT_TRUE(OnMap([&] { return mm.SteelBody(caster, &um); }));
  EXPECT_EQ(caster->m_wStatusTimeArr[STATE_STEELBODY], 30000);
  EXPECT_TRUE(caster->m_MagicState.boSteelBody);
  EXPECT_EQ(caster->m_wStatusTempTimeArr[STATE_STEELBODY].nCusParam1, 100);
  EXPECT_EQ(caster->m_wStatusTimeArr[BUFF_SILENCE], 30000);
  EXPECT_EQ(player.msgs.back(), "使用《金刚之躯》持续(30秒)");
  EXPECT_TRUE(OnMap([&] { return mm.SteelBody(caster, &um); }));

  // Custom mode with a 60 s cool-down: refused with the seconds left, free again after it.
  Settings(SkillFile({SkillEntry(128, 3, {{0, 1}, {1, 0}}), SkillEntry(128, 1, {{2, 15}}), SkillEntry(128, 2, {{2, 60}}),
                 SkillEntry(128, 4, {{2, 40}}), SkillEntry(128, 5, {{2, 50}})}));
  auto* w = Actor("War", 20, 20, CRET_PLAYER, &friendCore);
  ASSERT_TRUE(OnMap([&] { return mm.SteelBody(w, &um); }));
  EXPECT_EQ(w->m_wStatusTimeArr[STATE_STEELBODY], 15000);
  EXPECT_EQ(w->m_wStatusTempTimeArr[STATE_STEELBODY].nCusParam2, 50);
  EXPECT_EQ(w->m_wStatusTimeArr[BUFF_SILENCE], 0);
  clock.Advance(20000);
  EXPECT_FALSE(OnMap([&] { return mm.SteelBody(w, &um); }));
  EXPECT_EQ(friendCore.msgs.back(), "使用《金刚之躯》cd还剩余(40秒)");
  clock.Advance(40000);
  EXPECT_TRUE(OnMap([&] { return mm.SteelBody(w, &um); }));

  // A length of 0 or less is refused even without a cool-down.
  Settings(SkillFile({SkillEntry(128, 3, {{0, 1}}), SkillEntry(128, 1, {{2, 0}}), SkillEntry(128, 2, {{2, 0}})}));
  auto* z = Actor("Zero", 25, 25, CRET_PLAYER, &friendCore);
  EXPECT_FALSE(OnMap([&] { return mm.SteelBody(z, &um); }));
  EXPECT_EQ(friendCore.msgs.back(), "金刚之躯施法失败！");
  EXPECT_EQ(z->m_wStatusTimeArr[STATE_STEELBODY], 0);
}

TEST_F(SelfSpellsTest, ThunderThornsRunsOnceAtATime) {
  Settings(SkillFile({SkillEntry(133, 5, {{0, 1}}), SkillEntry(133, 1, {{3, 12}})}));
  ASSERT_TRUE(OnMap([&] { return mm.ThrunderThorns(caster, 3); }));
  EXPECT_EQ(caster->m_wStatusTimeArr[STATE_THRUNDERTHORNS], 12000);
  EXPECT_TRUE(caster->m_MagicState.boThrunderThonsState);
  caster->m_wStatusTimeArr[STATE_THRUNDERTHORNS] = 5000;
  EXPECT_FALSE(OnMap([&] { return mm.ThrunderThorns(caster, 3); }));
  EXPECT_EQ(caster->m_wStatusTimeArr[STATE_THRUNDERTHORNS], 5000);
}

TEST_F(SelfSpellsTest, CloaksDropFarHuntersAndTellFriends) {
  auto* far = Actor("far", 14, 13);
  auto* ignoring = Actor("other", 15, 10);
  On(map, [&] {
    far->setm_TargetCret(caster);
    mon->setm_TargetCret(friendP);
    ignoring->setm_TargetCret(mon);
  });
  ASSERT_TRUE(OnMap([&] { return mm.MagMakePrivateTransparent(caster, 7); }));
  EXPECT_EQ(far->Getm_TargetCret(), nullptr);
  EXPECT_EQ(mon->Getm_TargetCret(), friendP);
  EXPECT_EQ(ignoring->Getm_TargetCret(), mon);
  EXPECT_EQ(caster->m_wStatusTimeArr[STATE_TRANSPARENT], 7000);
  EXPECT_TRUE(caster->m_boTransparent && caster->m_boHideMode && caster->m_boMoveClearHide);
  EXPECT_FALSE(OnMap([&] { return mm.MagMakePrivateTransparent(caster, 7); }));

  // The group cloak: the friend is told (delayed), the cloaked caster and the monster are not.
  ASSERT_TRUE(OnMap([&] { return mm.MagMakeGroupTransparent(caster, 11, 10, 9); }));
  const auto got = Await(friendP, RM_TRANSPARENT, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].p1, 9);
  EXPECT_EQ(got[0].sender, friendP);
  EXPECT_TRUE(NothingArrives(caster, RM_TRANSPARENT));
  EXPECT_TRUE(NothingArrives(mon, RM_TRANSPARENT));
}

TEST_F(SelfSpellsTest, ShieldWearAndAbsorption) {
  struct Case {
    const char* name;
    int level;
    bool custom;
    int secondsLeft;
    std::int64_t hit, through;
    int leftAfter;
  };
  // Built-in wear caps: (31, 3, L) = 2L + 15; custom absorption (31, 1, L) = 5L + 10 percent.
  const Case cases[] = {
      {"a hit of 30 wears 1 s", 3, false, 20, 30, 9, 19},
      {"level 3 divides by 3.3; wear round(2.5) = 2", 3, false, 100, 100, 30, 98},
      {"a big hit is capped by the setting, never below 1 s", 3, false, 20, 2000, 606, 1},
      {"from level 7 the divisor stays 5", 9, false, 100, 100, 20, 98},
      {"custom absorbs the setting's percent", 2, true, 100, 100, 80, 98},
      {"no shield time: the hit passes", 3, false, 0, 100, 100, 0},
  };
  for (const Case& c : cases) {
    mon->m_btMagBubbleDefenceLevel = static_cast<std::uint8_t>(c.level);
    mon->m_btMagBubbleCustom = c.custom;
    mon->m_wStatusTimeArr[STATE_BUBBLEDEFENCEUP] = c.secondsLeft * 1000;
    // From the test's thread the shield's area message travels through mon's own queue.
    EXPECT_EQ(mm.DamageBubbleDefence(mon, c.hit), c.through) << c.name;
    EXPECT_EQ(mon->m_wStatusTimeArr[STATE_BUBBLEDEFENCEUP], c.leftAfter * 1000) << c.name;
  }
  const auto buffs = OfIdent(Sent(mon), RM_ADDBUFF);
  ASSERT_EQ(buffs.size(), 5u);
  EXPECT_EQ(buffs[0].w, STATE_BUBBLEDEFENCEUP);
  EXPECT_EQ(buffs[0].p1, 19);
  EXPECT_EQ(buffs[0].p2, 1);
}

TEST_F(SelfSpellsTest, ShieldRaisedOnceAtATime) {
  caster->Abil().SetMc1(10);
  caster->Abil().SetMc2(10);
  TUserMagic& um = Magic(31, 3);
  ASSERT_TRUE(OnMap([&] { return mm.MagBubbleDefenceUp(caster, &um); }));
  EXPECT_TRUE(caster->m_boAbilMagBubbleDefence);
  EXPECT_EQ(caster->m_btMagBubbleDefenceLevel, 3);
  const std::int32_t t = caster->m_wStatusTimeArr[STATE_BUBBLEDEFENCEUP];
  EXPECT_GT(t, 0);
  EXPECT_LE(t, 60000);  // capped by (31, 2, 3) = 60 s
  EXPECT_FALSE(OnMap([&] { return mm.MagBubbleDefenceUp(caster, &um); }));
  EXPECT_EQ(caster->m_wStatusTimeArr[STATE_BUBBLEDEFENCEUP], t);
}

TEST_F(SelfSpellsTest, IronSkinAndFrenzyShareOneSlot) {
  struct Case {
    int id;
    std::int64_t value, param;
    const char* shown;
  };
  const Case cases[] = {{102, 25, -(20 + 3 * 4), "使用《铁布衫》持续(120秒)"},
                        {106, -25, 20 + 3 * 4, "使用《破血狂杀》持续(120秒)"}};
  for (const Case& c : cases) {
    auto* p = Actor("px" + std::to_string(c.id), 30, 30, CRET_PLAYER, &friendCore);
    TUserMagic& um = Magic(c.id, 3);
    Def(um).wPower = 10;
    Def(um).btDefPower = 5;
    Def(um).wMaxPower = 20;
    Def(um).btDefMaxPower = 4;
    ASSERT_TRUE(OnMap([&] { return mm.MagPXKill(p, &um); })) << c.id;
    const TStatusTempInfo& s = p->m_wStatusTempTimeArr[TEMP_POXUEKILL];
    EXPECT_EQ(s.nValue, c.value) << c.id;
    EXPECT_EQ(s.nParam, c.param) << c.id;
    EXPECT_EQ(s.nID, c.id);
    EXPECT_EQ(friendCore.msgs.back(), c.shown);
    clock.Advance(30000);
    EXPECT_FALSE(OnMap([&] { return mm.MagPXKill(p, &um); })) << c.id;
    const std::string name = c.id == 102 ? "铁布衫" : "破血狂杀";
    EXPECT_EQ(friendCore.msgs.back(), "请在90秒后使用《" + name + "》");
  }
}

TEST_F(SelfSpellsTest, CoolDownStampNeedsAKnownMagic) {
  TMagicRegistry reg;
  std::vector<std::unique_ptr<TMagic>> list;
  list.push_back(std::make_unique<TMagic>());
  list.back()->wMagicID = 142;
  list.back()->sMagicName = "demon flame";
  ASSERT_TRUE(reg.Publish(std::move(list)));
  SetProcessMagicRegistry(&reg);
  clock.Advance(5000);
  mm.UpdateCoolTime(caster, 142);
  mm.UpdateCoolTime(caster, 143);  // no such magic: nothing
  auto cd = SpellCoolDowns().GetCD(caster->m_sUserID);
  ASSERT_EQ(cd.size(), 1u);
  EXPECT_EQ(cd[0].MagicID, 142);
  const std::uint64_t first = cd[0].LastTick;
  clock.Advance(5000);
  mm.UpdateCoolTime(caster, 142);
  cd = SpellCoolDowns().GetCD(caster->m_sUserID);
  ASSERT_EQ(cd.size(), 1u);
  EXPECT_EQ(cd[0].LastTick, first + 5000);
  SetProcessMagicRegistry(nullptr);
  SpellCoolDowns().SetCD(caster->m_sUserID, {});
}

}  // namespace
}  // namespace quarn::test

namespace quarn::test {
namespace {

// The installed branches reach the routines through the process's manager.
TEST_F(SelfSpellsTest, CastsReachTheRoutinesThroughTheirBranches) {
  InstallSupportBranches(mm);
  MagicManager.store(&mm);
  TUserMagic& um = Magic(128, 2);
  Def(um).TrainLevel[2] = 1;
  caster->Abil().m_Abil.Level = 10;
  std::int64_t power = 0;
  bool first = false, second = true;
  On(map, [&] {
    first = mm.DoSpell(caster, &um, 10, 10, nullptr, power, 0);
    second = mm.DoSpell(caster, &um, 10, 10, nullptr, power, 0);  // the built-in 60 s cool-down
  });
  MagicManager.store(nullptr);
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_GT(caster->m_wStatusTimeArr[STATE_STEELBODY], 0);
  EXPECT_EQ(player.trainCalls, 1);
}

}  // namespace
}  // namespace quarn::test
