// The hero object with real objects: its pace, positions, amulets, energy,
// healing choice, skill switches, its messages to the master and its run.
#include <nlohmann/json.hpp>

#include "companions/HeroKit.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "world/creature/CreatureDeathServices.h"
#include "support/DBServerDouble.h"

namespace quarn::test {
namespace {

// ---- pace --------------------------------------------------------------------------------------

struct SpeedCase {
  // Becomes the suffix of the generated test name, so it must be unique and made of letters,
  // digits and underscores.
  const char* name;
  // The inputs. The three rates act on walking, blows and spells in that order.
  int job, hitBase, walkBase, rate0, rate1, rate2, hitSpeed;
  std::uint32_t walk, run, hit, magic;
  std::int32_t next;
};

class HeroSpeedTest : public HeroTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(HeroSpeedTest, CalcSpeed) {
  const SpeedCase& c = GetParam();
  // Both jobs get the same bases, so a row's numbers hold whichever of the two settings its job
  // reads.
  g_DataConfig.Modify([&](TGameConfig& g) {
    g.nHeroNextHitTime_Warr = g.nHeroNextHitTime_Wizard = c.hitBase;
    g.nHeroWalkSpeed_Warr = g.nHeroWalkSpeed_Wizard = c.walkBase;
  });
  hero->m_btJob = static_cast<std::uint8_t>(c.job);
  hero->m_SpeedRate = {c.rate0, c.rate1, c.rate2};
  hero->uAbil->m_nHitSpeed = c.hitSpeed;
  // A rate point takes a tenth of the base, rounded before it is subtracted. In the halves_to_even
  // row walking is 565 - 56 = 509, blows are 835 - 250 - 2 * 25 = 535 and spells 835 - 84 = 751,
  // so hit speed does not shorten spells.
  hero->CalcSpeed();
  EXPECT_EQ(hero->m_dwWalkIntervalTime, c.walk);
  EXPECT_EQ(hero->m_dwRunIntervalTime, c.run);
  EXPECT_EQ(hero->m_dwHitIntervalTime, c.hit);
  EXPECT_EQ(hero->m_dwMagicHitIntervalTime, c.magic);
  // The next hit time follows the blow interval, not the spell interval.
  EXPECT_EQ(hero->m_nNextHitTime, c.next);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeroSpeedTest,
    ::testing::Values(
        // Defaults: 565 walk, 830 blows, nothing off.
        SpeedCase{"defaults", 0, 830, 565, 0, 0, 0, 0, 565, 565, 830, 830, 830},
        // A blow base of 100 is raised to 200 before use.
        SpeedCase{"low_base", 0, 100, 565, 0, 0, 0, 0, 565, 565, 200, 200, 200},
        // Large rates stop at the floors: 200 walking, 150 blows and spells.
        SpeedCase{"floors", 0, 830, 565, 20, 20, 20, 0, 200, 200, 150, 150, 150},
        // 83.5 and 250.5 round to even: 84 and 250; hit speed takes 25 ms a point.
        SpeedCase{"halves_to_even", 1, 835, 565, 1, 3, 1, 2, 509, 509, 535, 751, 535},
        SpeedCase{"wizard_spells_faster", 1, 830, 565, 0, 0, 5, 0, 565, 565, 830, 415, 415}),
    [](const auto& info) { return std::string(info.param.name); });

// A slowing curse that holds keeps the hero's slowed intervals and hit
// time; its end puts back the recalculated ones.
TEST_F(HeroTest, CalcSpeedWaitsForASlowToEnd) {
  g_DataConfig.Modify([](TGameConfig& g) {
    g.nHeroNextHitTime_Warr = 830;
    g.nHeroWalkSpeed_Warr = 565;
  });
  hero->m_btJob = 0;
  hero->m_SpeedRate = {0, 0, 0};
  hero->uAbil->m_nHitSpeed = 0;
  // The slowed values, the saved ones (400 and 700) and the calculated ones (565 and 830) all
  // differ, so the checks can tell which set a field holds.
  hero->m_dwWalkIntervalTime = hero->m_dwRunIntervalTime = 1500;
  hero->m_dwHitIntervalTime = 1800;
  hero->m_dwWalkIntervalTimeold = hero->m_dwRunIntervalTimeold = 400;
  hero->m_dwHitIntervalTimeold = 700;
  hero->m_nNextHitTime = 1900;
  hero->m_wStatusTimeArr[POISON_LOWMOVE] = hero->m_wStatusTimeArr[POISON_LOWATTACK] = 5000;
  // While the curses hold, the new results go into the saved fields and the current ones stay
  // slowed.
  hero->CalcSpeed();
  EXPECT_EQ(hero->m_dwWalkIntervalTime, 1500u);
  EXPECT_EQ(hero->m_dwHitIntervalTime, 1800u);
  EXPECT_EQ(hero->m_nNextHitTime, 1900);
  // No curse covers spells, so this interval is updated at once.
  EXPECT_EQ(hero->m_dwMagicHitIntervalTime, 830u);
  // Cleared by hand because no status tick runs in this test.
  hero->m_wStatusTimeArr[POISON_LOWMOVE] = hero->m_wStatusTimeArr[POISON_LOWATTACK] = 0;
  // Gives 565 and 830 rather than 400 and 700, which shows that CalcSpeed replaced the saved
  // values during the curse.
  hero->DeathSide()->RestoreSlowedIntervals();
  hero->m_nNextHitTime = hero->m_nNextHitTimeOld;  // what the hit slow's end does
  EXPECT_EQ(hero->m_dwWalkIntervalTime, 565u);
  EXPECT_EQ(hero->m_dwRunIntervalTime, 565u);
  EXPECT_EQ(hero->m_dwHitIntervalTime, 830u);
  EXPECT_EQ(hero->m_nNextHitTime, 830);
}

// The status tick of the creature's run (one step of it).
struct StatusTick : TBaseObject {
  // Naming the member through the derived struct grants access to it, yet the pointer has the type
  // of a TBaseObject member. That lets it be applied to a hero, which is no StatusTick.
  static void Of(TBaseObject& o, TRunTickState& st) { (o.*(&StatusTick::RunStatusTimers))(st); }
};

// The hitting curse slows the hero's own blows: the curse sets the interval
// the hero's attack waits on, and its end puts back the one its speeds gave.
TEST_F(HeroTest, TheHittingCurseSlowsTheHerosBlowsUntilItEnds) {
  g_DataConfig.Modify([](TGameConfig& g) { g.nHeroNextHitTime_Warr = 830; });
  hero->m_btJob = 0;
  hero->m_SpeedRate = {0, 0, 0};
  hero->uAbil->m_nHitSpeed = 0;
  // Has to run before the curse, as the 830 it gives is what the end of the curse must bring back.
  hero->CalcSpeed();
  ASSERT_EQ(hero->m_nNextHitTime, 830);
  TBaseObject& creature = *hero;
  // The third argument, 2000, is the interval the curse imposes.
  ASSERT_TRUE(creature.MakePoison(POISON_LOWATTACK, 5, 2000, false, nullptr, 0));
  EXPECT_EQ(hero->m_nNextHitTime, 2000);
  // The status tick after its time is up ends it.
  TRunTickState st;
  // The step takes its time from this state, so it must be filled in before the call.
  st.now = GetTickCount64();
  // Backdates the curse by 10 s instead of moving the clock, so a single step finds it over.
  hero->m_dwStatusArrTick[POISON_LOWATTACK] = static_cast<std::int64_t>(st.now) - 10000;
  StatusTick::Of(creature, st);
  EXPECT_EQ(hero->m_wStatusTimeArr[POISON_LOWATTACK], 0);
  EXPECT_EQ(hero->m_nNextHitTime, 830);
}

// ---- two cells behind -----------------------------------------------------------------------------

TEST_F(HeroTest, GetBackPosition2AtTheEdges) {
  auto small = MakeOpenMap(10, 10, "S");
  // The cell wanted lies two steps opposite to the facing: right at (5, 5) gives (3, 5). A
  // diagonal moves on both axes or not at all: up-left at (8, 5) would need x 10 on a map of width
  // 10, so y stays 5 as well.
  struct Case {
    int dir, x, y, ex, ey;
  } cases[] = {
      {DR_UP, 5, 1, 5, 3},       // up at y 1: two cells down
      {DR_DOWN, 5, 1, 5, 1},     // down at y 1: may not decrease
      {DR_UPLEFT, 8, 5, 8, 5},   // up-left at width - 2: the diagonal stays
      {DR_RIGHT, 5, 5, 3, 5},
      {DR_DOWNLEFT, 5, 5, 7, 3},
      {DR_UPRIGHT, 1, 5, 1, 5},  // x may not decrease at 1: the diagonal stays
  };
  // Borrowed from a local map, so the hero must be given its own map back before the test ends.
  hero->m_PEnvir = small.get();
  for (const Case& c : cases) {
    hero->m_btDirection = static_cast<std::uint8_t>(c.dir);
    // Only the numbers change and no map cell is updated, which is enough for a calculation from
    // position and facing.
    hero->m_nCurrX = c.x;
    hero->m_nCurrY = c.y;
    // Starting outside the map makes an output that was not written fail the comparison.
    std::int32_t x = -1, y = -1;
    ASSERT_TRUE(hero->GetBackPosition2(x, y));
    EXPECT_EQ(x, c.ex) << "dir " << c.dir;
    EXPECT_EQ(y, c.ey) << "dir " << c.dir;
  }
  // Without a map there is nothing to measure against and the call reports failure.
  hero->m_PEnvir = nullptr;
  std::int32_t x = 0, y = 0;
  EXPECT_FALSE(hero->GetBackPosition2(x, y));
  hero->m_PEnvir = map.get();
}

// ---- amulets ----------------------------------------------------------------------------------------

TEST_F(HeroTest, WornAmuletUnitsRoundHalvesToEven) {
  // Starts at -1 so that the 0 written by a failed check can be seen.
  std::int32_t idx = -1, shape = 0;
  Wear(kHeroSlotBujuk, kAmuletIdx, 50);  // nearest(0.5) = 0
  // The arguments are the units wanted and the kind, 1 for amulets and 2 for poison. A unit is 100
  // points of durability, so 50 points round to none.
  EXPECT_FALSE(hero->CheckAmulet(1, 1, idx, shape));
  EXPECT_EQ(idx, 0);
  Wear(kHeroSlotBujuk, kAmuletIdx, 150);  // nearest(1.5) = 2
  EXPECT_TRUE(hero->CheckAmulet(2, 1, idx, shape));
  EXPECT_EQ(idx, kHeroSlotBujuk);
  EXPECT_EQ(shape, 5);
  // Poison is looked for in the arm ring after the charm slot.
  EXPECT_FALSE(hero->CheckAmulet(1, 2, idx, shape));
  // 300 points make exactly the three units asked for next.
  Wear(kHeroSlotArmRingL, kYellowPowderIdx, 300);
  EXPECT_TRUE(hero->CheckAmulet(3, 2, idx, shape));
  EXPECT_EQ(idx, kHeroSlotArmRingL);
  EXPECT_EQ(shape, 2);
  // Free mode needs none.
  g_DataConfig.Modify([](TGameConfig& g) { g.nUseAmuletType = 2; });
  // Far more units than are worn, yet the check passes. Slot 0 tells the caller that no item was
  // picked.
  EXPECT_TRUE(hero->CheckAmulet(99, 1, idx, shape));
  EXPECT_EQ(idx, 0);
}

TEST_F(HeroTest, UseAmuletEmptiesAtExactlyTheAmount) {
  Wear(kHeroSlotBujuk, kAmuletIdx, 100);
  // One unit costs 100 points. With exactly 100 left the item is removed, while 101 leaves it worn
  // with 1 point.
  hero->UseAmulet(1, kHeroSlotBujuk, 0);
  EXPECT_EQ(hero->Bodyt().UseItem(kHeroSlotBujuk), nullptr);
  Wear(kHeroSlotBujuk, kAmuletIdx, 101);
  hero->UseAmulet(1, kHeroSlotBujuk, 0);
  ASSERT_NE(hero->Bodyt().UseItem(kHeroSlotBujuk), nullptr);
  EXPECT_EQ(hero->Bodyt().UseItem(kHeroSlotBujuk)->GetDura(), 1);
  // One message for two uses: the item that was used up sends no update.
  EXPECT_EQ(Got(SM_HEROUPDATEITEM).size(), 1u);
  // There is no slot to inspect here; the call just has to return without touching anything.
  hero->UseAmulet(1, kHeroSlotMax + 1, 0);  // outside the slots: nothing
}

TEST_F(HeroTest, SummonReminderNamesWhatIsMissing) {
  // Five units of amulet and no poison, so the reminder may name just the poison.
  Wear(kHeroSlotBujuk, kAmuletIdx, 500);
  hero->CheckAmulet();
  EXPECT_FALSE(GotLine("没有护身符"));
  EXPECT_TRUE(GotLine("(英雄)包裹或身上没有毒药！"));
}

// ---- energy -----------------------------------------------------------------------------------------

TEST_F(HeroTest, EnergyChargesToTheCapAndDrainsTheHeart) {
  g_DataConfig.Modify([](TGameConfig& g) {
    g.nEnergyPowerTime = -1;  // a step on every tick
    g.nEnergyAdvPower = 70;
    g.nEnergyMaxPower = 200;
    g.nEnergyItemDec = 10;
  });
  Wear(kHeroSlotBujuk, kHeartIdx, 1000);
  // Finds the worn heart and sets the flag that charging depends on, so it must run before the
  // first step.
  hero->CheckDrangonHeart();
  ASSERT_TRUE(hero->m_boDrangonHeart);
  // The third step would reach 210 and is cut to 200, but it still costs the heart its 10 points:
  // 1000 - 3 * 10 = 970.
  for (int i = 0; i < 3; ++i) hero->EnergyStep(GetTickCount64());
  EXPECT_EQ(hero->m_nMinEnergyPower, 200);  // 70, 140, then capped
  EXPECT_TRUE(hero->m_boEnergyMax);
  EXPECT_EQ(hero->Bodyt().UseItem(kHeroSlotBujuk)->GetDura(), 970);
  // One message goes out per step. The last carries the energy, the maximum and, as its body, the
  // step of 70.
  const auto energy = Got(SM_HEROENERGYVALUE);
  ASSERT_EQ(energy.size(), 3u);
  EXPECT_EQ(energy.back().head.Recog, 200);
  EXPECT_EQ(energy.back().head.Param, 200);
  EXPECT_EQ(energy.back().head.Tag, 1);
  EXPECT_EQ(energy.back().head.Series, -1);
  EXPECT_EQ(energy.back().body, "70");
  // A charged joint attack drains to 0 and clears both flags.
  hero->m_boJointAttackReady = true;
  // With full energy and the order given, the steps take energy away; three are enough to bring
  // 200 down to 0.
  for (int i = 0; i < 3; ++i) hero->EnergyStep(GetTickCount64());
  EXPECT_EQ(hero->m_nMinEnergyPower, 0);
  EXPECT_FALSE(hero->m_boEnergyMax);
  EXPECT_FALSE(hero->m_boJointAttackReady);
  // A heart below the step is drained to 0 and stops charging.
  hero->Bodyt().UseItem(kHeroSlotBujuk)->SetDura(5);
  // The step costs 10 and the heart has 5, so its durability stops at 0 instead of going negative.
  hero->EnergyStep(GetTickCount64());
  EXPECT_EQ(hero->Bodyt().UseItem(kHeroSlotBujuk)->GetDura(), 0);
  EXPECT_FALSE(hero->m_boDrangonHeart);
}

// A joint order that stands while the energy is not full (the heart was
// put on again meanwhile) charges no joint attack: the heart charges anew.
TEST_F(HeroTest, AStandingJointOrderWithoutFullEnergyStillCharges) {
  g_DataConfig.Modify([](TGameConfig& g) {
    g.nEnergyPowerTime = -1;
    g.nEnergyAdvPower = 70;
    g.nEnergyMaxPower = 200;
    g.nEnergyItemDec = 10;
  });
  Wear(kHeroSlotBujuk, kHeartIdx, 1000);
  hero->CheckDrangonHeart();
  // The order is set while the energy is still 0, so one of the two conditions for draining is
  // missing.
  hero->m_boJointAttackReady = true;
  ASSERT_FALSE(hero->m_boEnergyMax);
  for (int i = 0; i < 3; ++i) hero->EnergyStep(GetTickCount64());
  // The same 70, 140, 200 as without an order, at the same cost to the heart.
  EXPECT_EQ(hero->m_nMinEnergyPower, 200);
  EXPECT_TRUE(hero->m_boEnergyMax);
  EXPECT_EQ(hero->Bodyt().UseItem(kHeroSlotBujuk)->GetDura(), 970);
}

TEST_F(HeroTest, EnergyWaitsItsIntervalWhenPositive) {
  g_DataConfig.Modify([](TGameConfig& g) {
    g.nEnergyPowerTime = 2000;
    g.nEnergyAdvPower = 10;
  });
  Wear(kHeroSlotBujuk, kHeartIdx, 1000);
  hero->CheckDrangonHeart();
  // Starts the interval now; a tick from long ago would let the first step charge at once.
  hero->m_boDrangonHeartTime = GetTickCount64();
  hero->EnergyStep(GetTickCount64());
  EXPECT_EQ(hero->m_nMinEnergyPower, 0);
  // Exactly the interval is enough, since the step below already charges.
  clock.Advance(2000);
  hero->EnergyStep(GetTickCount64());
  EXPECT_EQ(hero->m_nMinEnergyPower, 10);
}

// ---- skills -----------------------------------------------------------------------------------------

TEST_F(HeroTest, MagicOffOnlyForIndexAboveZeroAndKeyZeroOrOne) {
  Learn(kSkillHealling);
  // The rows build on each other. The first sets the key to 1, the next three are refused and
  // leave it, and the last sets it back to 0.
  struct Case {
    int idx, key, expect;
  } cases[] = {{kSkillHealling, 1, 1}, {kSkillHealling, 2, 1}, {0, 0, 1}, {kSkillHealling, -1, 1},
               {kSkillHealling, 0, 0}};
  for (const Case& c : cases) {
    hero->ClientSetMagicOff(c.idx, c.key);
    EXPECT_EQ(hero->FindLearnedMagic(kSkillHealling)->btKey, c.expect) << c.idx << "/" << c.key;
  }
  // Through the master's request too.
  Send(CM_OFFONSKILL, kSkillHealling, 1);
  // The skill stays in the learned list; being switched off just hides it from UsableSkill.
  EXPECT_EQ(hero->FindLearnedMagic(kSkillHealling)->btKey, 1);
  EXPECT_EQ(hero->UsableSkill(kSkillHealling), nullptr);
}

TEST_F(HeroTest, SkillListJsonKeepsItsKeyOrder) {
  Learn(kSkillHealling);
  // Values unlike the defaults, so Level and CurTrain in the text below can be traced to this
  // entry.
  hero->m_MagicList.back().btLevel = 2;
  hero->m_MagicList.back().nTranPoint = 33;
  hero->SendHeroUseMagic();
  const auto m = Got(SM_SENDHEROMAGIC);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].head.Series, 1);
  // Compared as text because parsing would lose the order of the keys. Spell, the training numbers
  // and DelayTime come from the healing definition, the last from iSkillCD.
  EXPECT_EQ(m[0].body,
            "[{\"Key\":0,\"Level\":2,\"LevelUp\":0,\"CurTrain\":33,\"MagicID\":2,\"EffectType\":0,\"Effect\":0,"
            "\"Spell\":5,\"Power\":0,\"TrainLevel1\":7,\"TrainLevel2\":0,\"TrainLevel3\":0,\"TrainLevel4\":0,"
            "\"MaxTrain1\":50,\"MaxTrain2\":0,\"MaxTrain3\":0,\"MaxTrain4\":0,\"TrainLv\":3,\"Job\":2,"
            "\"DefSpell\":2,\"DefPower\":0,\"DefMaxPower\":0,\"MaxPower\":0,\"DelayTime\":800}]");
  hero->SendHeroAddMagic(hero->m_MagicList.back());
  const auto add = Got(SM_HEROADDMAGIC);
  ASSERT_EQ(add.size(), 1u);
  // The message for one added skill has a Name between MagicID and EffectType, which the full list
  // leaves out.
  EXPECT_NE(add[0].body.find("\"MagicID\":2,\"Name\":\"治愈术\",\"EffectType\""), std::string::npos);
}

TEST_F(HeroTest, KaiTianWithNegativeCoolDownNeverWaits) {
  Learn(kSkillKaiTian);
  g_DataConfig.Modify([](TGameConfig& g) { g.nHeroKaiTianTime = -1; });
  // The last use is set to this moment, so a cool-down above zero would still be running.
  hero->m_dwSKillKaiTianHitTick = GetTickCount64();
  EXPECT_TRUE(hero->UseSkill_66());
  EXPECT_EQ(hero->m_btKaiTianHit, 1);
  // A second use at the same instant shows that the first one started no wait.
  EXPECT_TRUE(hero->UseSkill_66());
  g_DataConfig.Modify([](TGameConfig& g) { g.nHeroKaiTianTime = 15; });
  // The same state with a cool-down of 15 is refused, so it was the -1 that let the others
  // through.
  EXPECT_FALSE(hero->UseSkill_66());
}

// ---- healing ------------------------------------------------------------------------------------------

TEST_F(HeroTest, HealingPutsTheMasterFirstUpTo80Percent) {
  hero->m_btJob = 2;
  Learn(kSkillHealling);
  // Shorter than the 1000 the clock advances per case, so the spell interval cannot be why a case
  // heals nobody.
  hero->m_dwMagicHitIntervalTime = 100;
  // The hero is much worse off than its master, so healing the master at 80 shows priority and not
  // greater need.
  hero->Abil().m_WAbil.HP = 10;  // the hero at 10 %
  master->Abil().m_WAbil.MaxHP = 100;
  master->m_nCurrX = 25;  // to the right of the hero
  // The limit is inclusive: a master at 80 of 100 is healed first, while at 81 the hero turns to
  // itself. The direction in the second row serves merely as "not right".
  struct Case {
    int masterHp;
    std::uint8_t faces;  // the patient's direction
  } cases[] = {{80, DR_RIGHT}, {81, DR_DOWN}};
  for (const Case& c : cases) {
    master->Abil().m_WAbil.HP = c.masterHp;
    // Facing is reset before the cast, because the direction afterwards is how the test learns who
    // was healed.
    hero->m_btDirection = DR_LEFT;
    clock.Advance(1000);
    hero->DoHealling();
    EXPECT_EQ(hero->m_nLastSkillId, kSkillHealling);
    if (c.faces == DR_RIGHT)
      EXPECT_EQ(hero->m_btDirection, DR_RIGHT);
    else
      EXPECT_NE(hero->m_btDirection, DR_RIGHT) << "the hero heals itself";
  }
  // Not a Taoist: no healing.
  hero->m_btJob = 0;
  clock.Advance(1000);
  EXPECT_FALSE(hero->DoHealling());
}

// ---- messages ------------------------------------------------------------------------------------------

TEST_F(HeroTest, BagOfFortyGoesInOneMessageAndAnEmptyBagInNone) {
  hero->SendHeroBagItems(false);
  EXPECT_TRUE(Got(SM_HEROBAGITEMS).empty());
  for (int i = 0; i < 40; ++i) {
    // Distinct numbers keep the forty swords separate items.
    auto it = Item(kSwordIdx, 5000 + i);
    hero->Bagt().AddItemEx(it);
  }
  // Makes sure all forty fitted in, or the count in the message would prove nothing.
  ASSERT_EQ(hero->Bagt().Count(), 40);
  // The flag passed here arrives as Recog 1 and the number of items as Param.
  hero->SendHeroBagItems(true);
  const auto m = Got(SM_HEROBAGITEMS);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].head.Recog, 1);
  EXPECT_EQ(m[0].head.Param, 40);
}

TEST_F(HeroTest, SingleItemMessagesWaitWhileDeadListsDoNot) {
  auto it = Item(kSwordIdx, 777);
  // Death holds back the item update, while the ability message still goes out.
  hero->m_boDeath = true;
  hero->SendHeroUpdateItem(it.get());
  hero->SendHeroAbility();
  EXPECT_TRUE(Got(SM_HEROUPDATEITEM).empty());
  EXPECT_EQ(Got(SM_HEROABILITY).size(), 1u);
  // Without a master nothing at all.
  gate.Clear();
  // The gate was emptied just before, so anything found in it now would come from this call.
  hero->m_Master = nullptr;
  hero->SendHeroAbility();
  EXPECT_TRUE(gate.Sent().empty());
}

TEST_F(HeroTest, HeroLinesReachTheMasterMarked) {
  hero->SysMsg(std::string("abc"), c_Red, t_Hint);
  EXPECT_TRUE(GotLine("(英雄)abc"));
  // The line arrived through the master's gate although the two have different ids.
  EXPECT_NE(hero->m_sUserID, master->m_sUserID);
}

TEST_F(HeroTest, LevelExpMessageCarriesTheSkillParams) {
  Learn(kSkillHealling);
  // Handed to the hero, not the master. The skill id moves from wParam to Recog and the three
  // parameters follow in order as Param, Tag and Series.
  TProcessMessage m;
  m.wIdent = RM_MAGIC_LVEXP;
  m.wParam = kSkillHealling;
  m.nParam1 = 1;
  m.nParam2 = 60;
  m.nParam3 = 12;
  EXPECT_TRUE(hero->Operate(m));
  const auto got = Got(SM_HEROMAGIC_LVEXP);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].head.Recog, kSkillHealling);
  EXPECT_EQ(got[0].head.Param, 1);
  EXPECT_EQ(got[0].head.Tag, 60);
  EXPECT_EQ(got[0].head.Series, 12);
}

// ---- the run -------------------------------------------------------------------------------------------

TEST_F(HeroTest, FirstSecondIsSilent) {
  // A pending recalculation is the player run's first piece of work.
  hero->m_boRunReady = false;
  // The waiting time is measured from this tick.
  hero->m_dwStartWalkTick = GetTickCount64();
  // Serves as a marker: a player run clears it, so as long as it is set none has happened.
  hero->m_boRecal = true;
  TBaseObject* t = Mob(22, 22);
  hero->SetTargetCreat(t);
  t->m_boDeath = true;  // a target the first stage would drop
  hero->Run();
  // Exactly 1000 ms is still too early; the wait ends at 1001.
  clock.Advance(1000);
  hero->Run();
  EXPECT_FALSE(hero->m_boRunReady);
  EXPECT_TRUE(hero->m_boRecal) << "no player run while not ready";
  EXPECT_EQ(hero->Getm_TargetCret(), t) << "no stage runs while not ready";
  clock.Advance(1);
  hero->Run();
  EXPECT_TRUE(hero->m_boRunReady);
  EXPECT_TRUE(hero->m_boRecal) << "the tick that readies it only waits";
  // The first tick with real work: the recalculation is done and the dead target is dropped.
  hero->Run();
  EXPECT_FALSE(hero->m_boRecal);
  EXPECT_NE(hero->Getm_TargetCret(), t);
}

TEST_F(HeroTest, TargetsAreDroppedAtTheStartOfTheTick) {
  // Skips the opening second, so the first Run already works through its stages.
  hero->m_boRunReady = true;
  master->m_btHeroRelax = kHeroModeAttack;
  // A row spoils the target in one way, so a failure names the rule that broke. The changes are
  // made on the fields alone, without moving the creature on the map.
  struct Case {
    const char* what;
    std::function<void(TBaseObject*)> make;
  } cases[] = {
      {"16 cells away", [](TBaseObject* t) { t->m_nCurrX = 20 + 16; }},
      {"held 30 s", [this](TBaseObject*) { clock.Advance(kHeroTargetFocusMs + 1); }},
      {"other map", [this](TBaseObject* t) { t->m_PEnvir = map2.get(); }},
      {"dead", [](TBaseObject* t) { t->m_boDeath = true; }},
      {"ghost", [](TBaseObject* t) { t->m_boGhost = true; }},
  };
  for (const Case& c : cases) {
    // Five cells from the hero, so the target is acceptable until the row changes it.
    TBaseObject* t = Mob(25, 21);
    hero->SetTargetCreat(t);
    ASSERT_EQ(hero->Getm_TargetCret(), t);
    c.make(t);
    hero->m_dwSearchEnemyTick = static_cast<std::int64_t>(GetTickCount64());  // no new search
    hero->Run();
    // Compared with t and not with null, as creatures from earlier rows are still on the map.
    EXPECT_NE(hero->Getm_TargetCret(), t) << c.what;
  }
}

TEST_F(HeroTest, FollowModeKeepsNoTarget) {
  hero->m_boRunReady = true;
  master->m_btHeroRelax = kHeroModeFollow;
  // Alive, near and on the same map, so the mode is the sole reason to drop it.
  TBaseObject* t = Mob(22, 22);
  hero->SetTargetCreat(t);
  hero->Run();
  EXPECT_EQ(hero->Getm_TargetCret(), nullptr);
}

TEST_F(HeroTest, LeashTeleportsAtTwentyCellsAndThirtyWhenGuarding) {
  hero->m_boRunReady = true;
  hero->m_dwWalkIntervalTime = 100;
  master->m_btHeroRelax = kHeroModeAttack;
  // Both limits are inclusive: 20 cells are allowed and 21 are not, and guarding moves this to 30
  // and 31.
  struct Case {
    bool guard;
    int dx;
    bool jumps;
  } cases[] = {{false, 20, false}, {false, 21, true}, {true, 30, false}, {true, 31, true}};
  for (const Case& c : cases) {
    // The map keeps its own record of who stands where, so the hero is removed at the old cell
    // before its numbers change and added again afterwards.
    map->DeleteFromMap(hero->m_nCurrX, hero->m_nCurrY, OS_MOVINGOBJECT, hero);
    hero->m_nCurrX = 20 + c.dx;
    // The master's own row, so the distance is dx alone.
    hero->m_nCurrY = 20;
    map->AddToMap(hero->m_nCurrX, hero->m_nCurrY, OS_MOVINGOBJECT, hero, 0);
    master->m_boHeroSearchTag = c.guard;
    // The walking goal is the hero's own cell, so no goal left from the previous row comes into
    // play.
    hero->m_nTargetX2 = hero->m_nCurrX;
    hero->m_nTargetY2 = hero->m_nCurrY;
    // Leaves a second between the rows, so the limit of one teleport a second cannot hide a jump.
    clock.Advance(1000);
    hero->Run();
    const bool jumped = !hero->jumps.empty();
    EXPECT_EQ(jumped, c.jumps) << "guard " << c.guard << " dx " << c.dx;
    if (jumped) EXPECT_EQ(hero->jumps.back().code, kHeroSpaceMoveCode);
    // Emptied so the next row counts its own jumps.
    hero->jumps.clear();
    if (c.jumps) EXPECT_FALSE(master->m_boHeroSearchTag) << "a teleport ends guarding";
  }
}

TEST_F(HeroTest, MasterOnAnotherMapGetsItsHeroInFrontOncePerSecond) {
  hero->m_boRunReady = true;
  master->m_PEnvir = map2.get();
  // Facing down from (20, 20), the cell in front is (20, 21), the one expected below.
  master->m_btDirection = DR_DOWN;
  clock.Advance(1000);
  hero->Run();
  ASSERT_EQ(hero->jumps.size(), 1u);
  EXPECT_EQ(hero->jumps[0].map, "T2");
  EXPECT_EQ(hero->jumps[0].x, 20);
  EXPECT_EQ(hero->jumps[0].y, 21);
  EXPECT_EQ(Got(SM_HERORELAX).size(), 1u);
  EXPECT_EQ(hero->m_PEnvir, map2.get());
  // The hero now shares the master's map, so there is nothing to jump for.
  hero->Run();
  clock.Advance(500);
  hero->Run();
  EXPECT_EQ(hero->jumps.size(), 1u);
  // Back to the first map within the same second: the stage waits its second.
  master->m_PEnvir = map.get();
  // 500 ms after the jump the maps differ again, but the second is not over.
  hero->Run();
  EXPECT_EQ(hero->jumps.size(), 1u) << "at most one teleport a second";
  clock.Advance(1001);
  hero->Run();
  EXPECT_EQ(hero->jumps.size(), 2u);
  EXPECT_EQ(hero->m_PEnvir, map.get());
  // Resting inside a safe zone, it stays where it is.
  hero->jumps.clear();
  master->m_btHeroRelax = kHeroModeRest;
  master->m_PEnvir = map2.get();
  // Flags the map the hero stands on, not the one its master went to.
  map->Flag.boSAFE = true;
  // More than a second has passed, so the time limit is not what keeps the hero here.
  clock.Advance(1001);
  hero->Run();
  EXPECT_TRUE(hero->jumps.empty());
  map->Flag.boSAFE = false;
  clock.Advance(1001);
  hero->Run();
  EXPECT_EQ(hero->jumps.size(), 1u) << "outside a safe zone a resting hero follows too";
}

TEST_F(HeroTest, RestModeHasNoLeashOnTheSameMap) {
  hero->m_boRunReady = true;
  master->m_btHeroRelax = kHeroModeRest;
  map->DeleteFromMap(hero->m_nCurrX, hero->m_nCurrY, OS_MOVINGOBJECT, hero);
  // Thirty cells from the master, where an attacking hero that is not guarding would be
  // teleported.
  hero->m_nCurrX = 50;
  map->AddToMap(hero->m_nCurrX, hero->m_nCurrY, OS_MOVINGOBJECT, hero, 0);
  clock.Advance(1000);
  hero->Run();
  EXPECT_EQ(hero->m_nCurrX, 50);
}

}  // namespace
}  // namespace quarn::test

namespace quarn::test {
namespace {

TEST_F(HeroTest, ALivingHeroIsSavedEverySaveInterval) {
  hero->m_boRunReady = true;
  g_DataConfig.Modify([](TGameConfig& g) { g.dwSaveHumanRcdTime = 60000; });
  // The interval counts from here, so the saves come from the time passed below and not from an
  // old tick.
  hero->m_dwHeroSaveTick = GetTickCount64();
  clock.Advance(30000);
  hero->Run();
  EXPECT_TRUE(saves.empty());
  // 60001 ms in total, just over the interval.
  clock.Advance(30001);
  hero->Run();
  // Runs at the same instant and must not save again, so the first save restarted the interval.
  hero->Run();
  EXPECT_EQ(saves.size(), 1u);
  clock.Advance(60001);
  hero->Run();
  EXPECT_EQ(saves.size(), 2u);
}

TEST_F(HeroTest, StarterItemsGoStraightIntoTheBagOfAHeroWithoutMaster) {
  // Built without the fixture's help: no master, no map and no record.
  auto fresh = std::make_unique<THeroObject>();
  EXPECT_EQ(fresh->m_Master, nullptr);
  IEngineCompanion& c = *fresh;
  c.AddItemToBag(Item(kPotionIdx, 4242));
  // A null item is ignored and does not take up a place in the bag.
  c.AddItemToBag(nullptr);
  EXPECT_EQ(fresh->Bagt().Count(), 1);
  // Its identity is its own object number until a record names it.
  EXPECT_FALSE(fresh->m_sUserID.empty());
  EXPECT_TRUE(fresh->CheckHero());
  EXPECT_FALSE(fresh->CheckPlayer());
  EXPECT_TRUE(fresh->m_boObMode);
}

TEST_F(HeroTest, ARecordFillsTheHeroUnderItsOwnIdAndSavesUnderItsMasters) {
  auto fresh = std::make_unique<THeroObject>();
  THumDataInfo rec;
  // The record carries the master's id, so the hero's id has to come from the second argument of
  // LoadFromRecord.
  rec.Data = MakeHumRecord(master->m_sUserID, "acc", "Ajax");
  rec.Data.btJob = 2;
  rec.Data.Abil.Level = 12;
  fresh->LoadFromRecord(rec, "h9");
  EXPECT_EQ(fresh->m_sUserID, "h9");
  EXPECT_EQ(fresh->m_sCharName, "Ajax");
  EXPECT_EQ(fresh->State().nLevel, 12);
  EXPECT_EQ(fresh->State().btJob, 2);
  // The save takes its owner from this field. The hero's own "h9" does not appear as the user id
  // of the record.
  fresh->m_MasterUserID = master->m_sUserID;
  THumDataInfo out;
  ASSERT_TRUE(fresh->MakeSaveRcd(out));
  EXPECT_EQ(out.Data.sUserID.Get(), master->m_sUserID);
  // Marks the record as a hero's, since its user id is the same as the master's.
  EXPECT_TRUE(out.Data.boIsHero);
}

// The master names a target for its hero: it must stand on the master's
// map within two cells of the place the client gave; a creature that is
// already a ghost is no target, however near its numbers say it stands.
TEST_F(HeroTest, AMastersTargetMustStandNearThePlaceGiven) {
  TBaseObject* mob = Mob(24, 20);
  // The FindMonster hook looks creatures up by this id.
  mob->m_sUserID = "mob7";
  // The creature stands at (24, 20), so the place given is 6 cells off across and 10 down.
  ClientHeroSetTarget(*master, "mob7", 30, 30, 0);
  EXPECT_EQ(hero->m_LockTarget, nullptr) << "far from the place given";
  mob->m_boGhost = true;
  // One cell off on both axes, well within two, so the ghost state alone causes the refusal.
  ClientHeroSetTarget(*master, "mob7", 25, 21, 0);
  EXPECT_EQ(hero->m_LockTarget, nullptr) << "a ghost";
  mob->m_boGhost = false;
  // The same call as before succeeds once the ghost flag is gone.
  ClientHeroSetTarget(*master, "mob7", 25, 21, 0);
  EXPECT_EQ(hero->m_LockTarget, mob);
}

}  // namespace
}  // namespace quarn::test
