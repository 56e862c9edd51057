// Timed abilities, change modes and combat modifiers on a real player with
// an injected clock: slot and id boosts count and end on time (also after
// another recalculation), the change modes' flags, values and ends, the
// power rate's countdown, speed grades, pending damage and the buff list.
#include "PlayerActionTestKit.h"
#include "foundation/wire/idents/GameCodes.h"
#include "magic/buff/Buff.h"
#include "player/move/PlayModes.h"
#include "script/npc/ScriptVars.h"
#include "world/creature/BaseObjectOwned.h"
#include "world/maps/EnvirServices.h"

namespace quarn::test {
namespace {

using PlayerModes = PlayerActionTest;

// Slots count from one in the script and from zero in the arrays, so slot "5" lands in index 4.
// The end is kept in Unix seconds, not in ticks.
TEST_F(PlayerModes, SlotBoostAddsUntilItsEnd) {
  TPlayObject* p = PlayerAt(5);
  // This first recalculation fills in the plain DC1, so that the later differences come from the
  // boost alone.
  p->RecalcAbilitys(false);
  const std::int64_t dc = p->Abil().m_WAbil.DC1;
  Run(&ActionOfChangeHumAbility, p, Line({"5", "+", "3", "60"}));
  EXPECT_EQ(p->m_wStatusArrValue2[4], 3);
  EXPECT_EQ(p->m_dwStatusArrTimeOutTick2[4], GetUnixTime() + 60);
  EXPECT_EQ(p->Abil().m_WAbil.DC1, dc + 3);
  // Another operator renews the end only; bad slots and values are reported.
  clock.Advance(10'000);
  // With "*" the value stays 3 instead of becoming 9, but the 60 seconds start again at the
  // present time, which puts the end 70 seconds after the first command.
  Run(&ActionOfChangeHumAbility, p, Line({"5", "*", "9", "60"}));
  EXPECT_EQ(p->m_wStatusArrValue2[4], 3);
  EXPECT_EQ(p->m_dwStatusArrTimeOutTick2[4], GetUnixTime() + 60);
  for (const char* slot : {"0", "23"}) {
    // A fresh capture on each pass keeps the report for "0" from satisfying the check for "23".
    CaptureLog log;
    Run(&ActionOfChangeHumAbility, p, Line({slot, "+", "3"}));
    EXPECT_TRUE(ReportedFor(log, "CHANGEHUMABILITY")) << slot;
  }
  // No RecalcAbilitys call stands between CLEAR and the DC1 check, so the ability must already be
  // back to its plain value when Run returns.
  Run(&ActionOfChangeHumAbility, p, Line({"CLEAR"}));
  EXPECT_EQ(p->m_wStatusArrValue2[4], 0);
  EXPECT_EQ(p->Abil().m_WAbil.DC1, dc);
}

// Id boosts live in m_TempAbils, apart from the slot arrays, and are timed in millisecond ticks.
// m_dwRecalTick holds the tick at which the next one ends, or 0 when none is pending.
TEST_F(PlayerModes, IdBoostEndsOnTimeAfterAnotherRecalculation) {
  TPlayObject* p = PlayerAt(5);
  p->RecalcAbilitys(false);
  const std::int64_t dc = p->Abil().m_WAbil.DC1;
  Run(&ActionOfChangeHumAbilityByID, p, Line({"3", "+", "4", "10"}));
  // The second "+" on the same id adds to the running entry: 4 + 1 gives the 5 expected in DC1
  // below.
  Run(&ActionOfChangeHumAbilityByID, p, Line({"3", "+", "1", "10"}));
  ASSERT_NE(p->OwnedIfAny(), nullptr);
  EXPECT_EQ(p->OwnedIfAny()->m_TempAbils.size(), 1u);  // one entry per id
  const Tick end = GetTickCount64() + 10'000;
  EXPECT_EQ(p->m_dwRecalTick, end);
  p->RecalcAbilitys(false);
  EXPECT_EQ(p->Abil().m_WAbil.DC1, dc + 5);
  // Another recalculation keeps the end due.
  clock.Advance(3'000);
  // Three seconds in, the end must still be the same absolute tick. Counting ten seconds afresh
  // from here would move it to 13 seconds after the start.
  p->RecalcAbilitys(false);
  EXPECT_EQ(p->m_dwRecalTick, end);
  EXPECT_EQ(p->Abil().m_WAbil.DC1, dc + 5);
  // 3,000 + 7,001 ms is one millisecond past the 10,000 ms end, so this recalculation must drop
  // the boost and reset the pending tick.
  clock.Advance(7'001);
  p->RecalcAbilitys(false);
  EXPECT_EQ(p->Abil().m_WAbil.DC1, dc);
  EXPECT_EQ(p->m_dwRecalTick, 0u);
  // A long boost keeps its end past 2,147,483 seconds.
  Run(&ActionOfChangeHumAbilityByID, p, Line({"3", "=", "2", "3000000"}));
  // 3,000,000 seconds are 3,000,000,000 ms, more than a signed 32-bit number holds, so the
  // multiplication has to be done in 64 bits.
  EXPECT_EQ(p->OwnedIfAny()->m_TempAbils.at(3).nLast, GetTickCount64() + 3'000'000'000ULL);
  p->RecalcAbilitys(false);
  EXPECT_EQ(p->Abil().m_WAbil.DC1, dc + 2);
  Run(&ActionOfChangeHumAbilityByID, p, Line({"CLEAR"}));
  EXPECT_TRUE(p->OwnedIfAny()->m_TempAbils.empty());
  // CLEAR empties the entries and leaves m_boRecal set, which asks for a recalculation. DC1 is
  // therefore not compared here.
  EXPECT_TRUE(p->m_boRecal);
}

// The change modes keep their state in m_wStatusArrValue3, with mode 3 at index 2.
// EndExpiredChangeModes returns true when a call ended something and false when there was nothing
// left to end.
TEST_F(PlayerModes, ChangeModeExFlagsValuesAndEnds) {
  TPlayObject* p = PlayerAt(5);
  p->RecalcAbilitys(false);
  const std::int64_t maxHp = p->Abil().m_WAbil.MaxHP;
  TScriptPlayerRef ref(p);
  // 9 with 0 seconds leaves hitting and casting allowed; with 30 it blocks.
  ActionOfChangeModeEx(npc, ref.get(), p, Line({"9", "0"}));
  EXPECT_TRUE(p->m_boCanHit);
  EXPECT_TRUE(p->m_boCanSpell);
  ActionOfChangeModeEx(npc, ref.get(), p, Line({"9", "30"}));
  EXPECT_FALSE(p->m_boCanHit);
  EXPECT_FALSE(p->m_boCanSpell);
  // 3 adds its value to the maximum HP while it runs; the timed slots stay.
  ActionOfChangeModeEx(npc, ref.get(), p, Line({"3", "60", "50"}));
  EXPECT_EQ(p->Abil().m_WAbil.MaxHP, maxHp + 50);
  // Mode 3 and the slot boosts both change abilities but must not share storage. A mode writing
  // into the slot arrays would show up here as a value or an end time.
  for (int i = 0; i < kStatusArr2Count; ++i) {
    EXPECT_EQ(p->m_dwStatusArrTimeOutTick2[static_cast<std::size_t>(i)], 0) << i;
    EXPECT_EQ(p->m_wStatusArrValue2[static_cast<std::size_t>(i)], 0) << i;
  }
  // A time of -1 starts a mode without an end, which is why mode 1 is still on after both clock
  // steps below.
  ActionOfChangeModeEx(npc, ref.get(), p, Line({"1", "-1"}));
  EXPECT_TRUE(p->m_boSuperMan);
  // The ends: after 31 s mode 9 is over, mode 3 and the endless 1 run on.
  clock.Advance(31'000);
  EXPECT_TRUE(EndExpiredChangeModes(*p, GetUnixTime()));
  EXPECT_TRUE(p->m_boCanHit);
  EXPECT_TRUE(p->m_boCanSpell);
  EXPECT_TRUE(p->m_boSuperMan);
  // Mode 3 was given 60 seconds and 31 have passed, so its time entry must still be filled.
  EXPECT_GT(p->m_wStatusArrValue3[2].nTime, 0);
  // 31 + 30 makes 61 seconds, just past the end of mode 3.
  clock.Advance(30'000);
  EXPECT_TRUE(EndExpiredChangeModes(*p, GetUnixTime()));
  p->RecalcAbilitys(false);
  EXPECT_EQ(p->Abil().m_WAbil.MaxHP, maxHp);
  EXPECT_TRUE(p->m_boSuperMan);
  EXPECT_FALSE(EndExpiredChangeModes(*p, GetUnixTime()));
  // Out of range is reported.
  CaptureLog log;
  ActionOfChangeModeEx(npc, ref.get(), p, Line({"25", "5"}));
  EXPECT_TRUE(ReportedFor(log, "CHANGEMODEEX"));
}

TEST_F(PlayerModes, ConfinementIsRefusedInASafeZone) {
  TPlayObject* p = PlayerAt(5);
  // The service hook is shared by the whole process. It is put back straight after the one call
  // that needs it, before the results are looked at.
  auto keep = EnvirServices().InSafeZoneEX;
  EnvirServices().InSafeZoneEX = [](const std::string&, std::int32_t, std::int32_t, std::int32_t) { return true; };
  gate.Clear();
  TScriptPlayerRef ref(p);
  ActionOfChangeModeEx(npc, ref.get(), p, Line({"11", "10", "2"}));
  EnvirServices().InSafeZoneEX = keep;
  // A refusal has two sides: the player is sent the message, and the map holds no confinement at
  // (5, 5).
  const std::vector<std::string> lines = Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "禁止在安全区使用禁锢"), lines.end());
  EXPECT_FALSE(map->CheckInDurancePoint(5, 5));
}

// The rate is a percentage with 100 as normal. RunPowerRate is called by hand with the injected
// tick, and the boost is over at exactly 5,000 ms, not one step later.
TEST_F(PlayerModes, PowerRateCountsDownToNormal) {
  TPlayObject* p = Player();
  Run(&ActionOfPowerRate, p, Line({"300", "5"}));
  EXPECT_EQ(p->PowerRate(), 300);
  clock.Advance(4'000);
  RunPowerRate(*p, GetTickCount64());
  EXPECT_EQ(p->PowerRate(), 300);
  // Earlier messages are dropped so that the one found below must come from the step that ends the
  // boost.
  gate.Clear();
  clock.Advance(1'000);
  RunPowerRate(*p, GetTickCount64());
  EXPECT_EQ(p->PowerRate(), 100);
  const std::vector<std::string> lines = Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "攻击力倍数恢复正常..."), lines.end());
  CaptureLog log;
  Run(&ActionOfPowerRate, p, Line({"-1", "5"}));
  EXPECT_TRUE(ReportedFor(log, "POWERRATE"));
}

// The first parameter counts from one: type 1 is stored at index 0 and type 2 at index 1. The tag
// tells which command set the rate, 0 for ActionOfChangeSpeed and 1 for ActionOfChangeSpeedEx.
TEST_F(PlayerModes, SpeedGradesAndValues) {
  TPlayObject* p = Player();
  Run(&ActionOfChangeSpeed, p, Line({"1", "5", "10"}));
  EXPECT_EQ(p->m_SpeedRate[0], 5);
  EXPECT_EQ(p->m_SpeedRateTag[0], 0);
  EXPECT_EQ(p->m_SpeedRateTick[0], GetTickCount64() + 10'000);
  // One grade above the range and a type on either side of it: each line must leave the 5 set
  // before untouched.
  for (const auto& bad : std::vector<std::vector<std::string>>{{"1", "11"}, {"0", "3"}, {"4", "3"}}) {
    Run(&ActionOfChangeSpeed, p, Line(bad));
    EXPECT_EQ(p->m_SpeedRate[0], 5);
  }
  Run(&ActionOfChangeSpeedEx, p, Line({"2", "150", "0"}));
  EXPECT_EQ(p->m_SpeedRate[1], 150);
  EXPECT_EQ(p->m_SpeedRateTag[1], 1);
  // Zero seconds means no end here and is stored as the largest tick, so a plain comparison with
  // the present tick does not expire it.
  EXPECT_EQ(p->m_SpeedRateTick[1], std::numeric_limits<Tick>::max());
}

// The first parameter picks plain amounts ("0") or percentages of the present damage ("1"). Taking
// 50 from 10 stops at 0, 25 percent off 10 must give 8 and not 7, and "=" with 200 percent doubles
// 10 to 20.
TEST_F(PlayerModes, DamageValueTable) {
  TPlayObject* p = Player();
  struct Case {
    const char* pct;
    const char* op;
    const char* v;
    std::int64_t d, want;
  } cases[] = {{"0", "+", "5", 10, 15},  {"0", "-", "50", 10, 0},  {"0", "=", "7", 10, 7},
               {"1", "+", "50", 10, 15}, {"1", "-", "25", 10, 8}, {"1", "=", "200", 10, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pct) + c.op + c.v);
    // The command changes the pending damage in place, so each case has to set its own start
    // value.
    p->m_nNpcdamage = c.d;
    Run(&ActionOfChangeDamageValue, p, Line({c.pct, c.op, c.v}));
    EXPECT_EQ(p->m_nNpcdamage, c.want);
  }
}

TEST_F(PlayerModes, AllBuffIdsAsAList) {
  TPlayObject* p = Player();
  p->SetBuff(std::make_unique<TBuff>(p));
  Run(&ActionOfGetAllBuffID, p, Line({"S0", "N0"}));
  // Starting from "x" shows that the empty list was really read back, and that reading an empty
  // text still counts as success.
  std::string empty = "x";
  EXPECT_TRUE(ConditionOfGetValValue(TScriptPlayerRef(p).get(), "S0", empty));
  EXPECT_EQ(empty, "");
  // The two buffs come from different places, one from an id field and one from a running status
  // timer, and are joined with "#" in that order.
  p->m_nBronBuffID = 3;
  p->m_wStatusTimeArr[STATE_STEELBODY] = 5000;
  Run(&ActionOfGetAllBuffID, p, Line({"S0", "N0"}));
  std::string list, count;
  EXPECT_TRUE(ConditionOfGetValValue(TScriptPlayerRef(p).get(), "S0", list));
  EXPECT_EQ(list, "3#17");
  std::int64_t n = 0;
  EXPECT_TRUE(ConditionOfGetValValue(TScriptPlayerRef(p).get(), "N0", n));
  EXPECT_EQ(n, 2);
}

// The values are read from the asking player but stored in a variable of the player in front, so
// the results are looked up on f and not on p.
TEST_F(PlayerModes, ObjectAbilityGoesToThePlayerInFront) {
  TPlayObject* p = Player("Asker", 5, 5);
  p->m_btDirection = 2;  // facing (6, 5)
  p->Abil().m_WAbil.MaxHP = 777;
  p->Abil().m_WAbil.HP = 70;
  // Nobody in front: nothing happens, nothing is reported.
  CaptureLog quiet;
  Run(&ActionOfObjectAbilityEx, p, Line({"14", "N7"}));
  EXPECT_FALSE(ReportedFor(quiet, "GetObjectAbilityEx"));
  TPlayObject* f = Player("Front", 6, 5);
  // The loop depends on this placement. Stopping here keeps a wrong position from looking like
  // wrong ability values.
  ASSERT_EQ(p->GetPoseCreate(true), f);
  ASSERT_TRUE(f->IsPlayerCharacter());
  struct Case {
    const char* ability;
    std::int64_t want;
  } cases[] = {{"14", 777}, {"15", 777}, {"0", 70}, {"16", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ability);
    Run(&ActionOfObjectAbilityEx, p, Line({c.ability, "N7"}));
    // -1 is a value no case expects, so the 0 wanted for ability 16 cannot come from an unwritten
    // variable.
    std::int64_t v = -1;
    EXPECT_TRUE(ConditionOfGetValValue(TScriptPlayerRef(f).get(), "N7", v));
    EXPECT_EQ(v, c.want);
  }
  CaptureLog log;
  // N7 takes a number while S7 is a text variable, so it is refused as a target and reported.
  Run(&ActionOfObjectAbilityEx, p, Line({"14", "S7"}));
  EXPECT_TRUE(ReportedFor(log, "GetObjectAbilityEx"));
}

}  // namespace
}  // namespace quarn::test
