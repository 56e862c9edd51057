// Health, mana, revival, attack modes, special modes, speed and state
// checks from Lua on a real player and monster: HP at once with its
// ceiling, display and caster, the delayed form and "@hpchange", MP by
// text, timed steps, revival shares, forced and asked-for attack modes,
// the numbered modes (their ends kept in their own records), speed rates,
// the timed-state codes, map cells and the target test; and the refusal
// of creatures and maps that another world thread owns.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <future>
#include <limits>
#include <string>

#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "lua/LuaFightKit.h"
#include "player/move/PlayScriptSkills.h"
#include "support/MapFiles.h"
#include "support/TempDir.h"
#include "world/creature/CreatureRelations.h"
#include "world/maps/MapFlag.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"

namespace quarn::test {
namespace {

using LuaHealth = LuaFightTest;

TEST_F(LuaHealth, HpAtOnceWithCeilingDisplayAndCaster) {
  p->m_PEnvir = &map;
  Run("humanhp(p, '+', 500, 0, 0, m, '0')");
  EXPECT_EQ(p->Abil().GetHP(), 1000);
  EXPECT_EQ(p->m_LastCaster, mon.get());
  ASSERT_EQ(p->told.size(), 1u);
  EXPECT_EQ(p->told[0], "Ann>4:100");  // a gain shows as type 4, to the player only
  EXPECT_TRUE(p->onlookers.empty());
  Run("humanhp(p, '=', 5000, 0, 0, '', '1')");
  EXPECT_EQ(p->Abil().GetHP(), 5000);  // no ceiling
  ASSERT_EQ(p->onlookers.size(), 1u);
  EXPECT_EQ(p->onlookers[0], "4:4000");
  Run("humanhp(p, '-', 50, 0, 0, '', 'x')");
  EXPECT_EQ(p->Abil().GetHP(), 4950);
  EXPECT_TRUE(p->effects.empty());  // a player is only told
  EXPECT_EQ(host.labels, (std::vector<std::string>{"@hpchange", "@hpchange", "@hpchange"}));
  // A monster shows the loss as a hit effect of type 1.
  Run("humanhp(m, '-', 50, 0, 0, '', '0')");
  EXPECT_EQ(mon->Abil().GetHP(), 2950);
  ASSERT_EQ(mon->effects.size(), 1u);
  EXPECT_EQ(mon->effects[0], "1:77:50");
  // Shut health, or another operator: nothing.
  Run("humanhp(m, '*', 50, 0, 0, '', '0')");
  EXPECT_EQ(mon->Abil().GetHP(), 2950);
  p->Buff()->m_nDisAction = DA_LOCKHP;
  Run("humanhp(p, '=', 1, 0, 0, '', '0')");
  EXPECT_EQ(p->Abil().GetHP(), 4950);
  EXPECT_EQ(host.labels.size(), 3u);
}

TEST_F(LuaHealth, DelayedHpChangesLaterButRunsTheLabelAtOnce) {
  p->m_PEnvir = &map;
  Run("humanhp(p, '+', 50, 0, 1.5, m, '0')");
  EXPECT_EQ(p->Abil().GetHP(), 900);
  EXPECT_EQ(p->m_LastCaster, mon.get());
  EXPECT_EQ(host.labels, std::vector<std::string>{"@hpchange"});
}

TEST_F(LuaHealth, ManaByTextAndTimedSteps) {
  kit.log.Clear();
  Run("humanmp(p, '+', '-5')");
  EXPECT_EQ(p->Abil().GetMP(), 100);
  EXPECT_TRUE(LogHas("TMyLua.HuManMp MP 不能为0 ！"));
  gate.Clear();
  Run("humanmp(p, '+', '500')");
  EXPECT_EQ(p->Abil().GetMP(), 200);
  // The client's refresh carries no effect type and the amount asked.
  const auto refresh = SentOf(SM_HEALTHSPELLCHANGED);
  ASSERT_EQ(refresh.size(), 1u);
  EXPECT_EQ(refresh[0].head.Tag, 0);
  EXPECT_EQ(refresh[0].head.Series, 500);
  Run("humanmp(p, '-', '30.6')");
  EXPECT_EQ(p->Abil().GetMP(), 169);
  Run("humanmp(p, '  ', '5')");
  EXPECT_EQ(p->Abil().GetMP(), 169);

  Run("humanhpex(m, '-', 10, 1, 2, 5, 0, 0)");
  const TCreatureHpMpEx& r = mon->m_CreatureHpEx;
  EXPECT_TRUE(r.boDec);
  EXPECT_EQ(r.nValue, 300);
  EXPECT_EQ(r.nInterval, 2000);
  EXPECT_EQ(r.nTimes, 5);
  EXPECT_EQ(r.nDamNumber, 1);
  Run("humanhpex(m, '-', 10, 1, 2, 5, 0, 100)");
  EXPECT_EQ(r.nValue, 100);
  Run("humanmpex(p, '+', 7, 0, 1, 3, 0, 0)");
  EXPECT_FALSE(p->m_CreatureMpEx.boDec);
  EXPECT_EQ(p->m_CreatureMpEx.nValue, 7);
  EXPECT_EQ(p->m_CreatureMpEx.nDamNumber, 4);
  // Zero steps or a dead creature: the running change stays.
  Run("humanhpex(m, '+', 10, 0, 2, 0, 0, 0)");
  EXPECT_TRUE(r.boDec);
}

TEST_F(LuaHealth, RevivalSharesAndTheDialogCloses) {
  p->Abil().m_WAbil.MaxMP = 200;
  p->Abil().m_WAbil.MP = 30;
  gate.Clear();
  Run("realive(p, 0, 0)");
  EXPECT_EQ(p->Abil().GetHP(), 1000);
  EXPECT_EQ(p->Abil().GetMP(), 30);
  EXPECT_EQ(SentOf(SM_MERCHANTDLGCLOSE).size(), 1u);
  Run("realive(p, 150, 50)");
  EXPECT_EQ(p->Abil().GetHP(), 1000);
  EXPECT_EQ(p->Abil().GetMP(), 100);
  // Not a player or hero: nothing.
  Run("realive(m, 10, 10)");
  Run("killedprotect(p, 300)");
  EXPECT_EQ(p->m_btKilledProtect, 300 & 0xFF);
}

using LuaModes = LuaFightTest;

TEST_F(LuaModes, ForcedAttackModeAndItsEnd) {
  p->m_btAttatckMode = HAM_PEACE;
  gate.Clear();
  Run("setattackmode(p, 8, 60, 3, 0)");
  EXPECT_EQ(p->m_btAttatckMode, HAM_PEACE);
  Run("setattackmode(p, 6, 60, 3, 1)");
  EXPECT_EQ(p->m_btAttatckMode, HAM_PKATTACK);
  EXPECT_EQ(p->m_OldAttackMode, HAM_PEACE);
  EXPECT_EQ(p->m_btKillerNum, 3);
  EXPECT_TRUE(p->m_bAddPKPoint);
  EXPECT_EQ(Eval("getattackmode(p)"), "6");
  // While it runs the player cannot switch; 11 is never accepted.
  Run("changeattackmode(p, 0) changeattackmode(p, 11)");
  EXPECT_EQ(p->m_btAttatckMode, HAM_PKATTACK);
  clock.Advance(60'000);
  EXPECT_TRUE(RunForcedAttackModeEnd(*p, GetTickCount64()));
  EXPECT_EQ(p->m_btAttatckMode, HAM_PEACE);
  EXPECT_EQ(SentOf(SM_CHANGEATTACKMODE).size(), 2u);  // forced, then back
  // -1 ends a forced mode at the next run.
  Run("setattackmode(p, 6, 600, 0, 0)");
  EXPECT_EQ(p->m_btKillerNum, -1);
  Run("setattackmode(p, -1, 0, 0, 0)");
  EXPECT_TRUE(RunForcedAttackModeEnd(*p, GetTickCount64()));
  EXPECT_EQ(p->m_btAttatckMode, HAM_PEACE);
  Run("changeattackmode(p, 0)");
  EXPECT_EQ(p->m_btAttatckMode, HAM_ALL);

  p->Abil().m_nPkPoint = 250;
  EXPECT_EQ(Eval("getpklevel(p)"), "2");
  p->Abil().m_nPkPoint = 950;
  EXPECT_EQ(Eval("getpklevel(p)"), "2");
  p->m_boPKFlag = true;
  EXPECT_EQ(Eval("getpklevel(p)"), "3");
  EXPECT_EQ(Eval("getpklevel('77-77')"), "none");
}

TEST_F(LuaModes, SpecialModesKeepTheirEndsInTheirOwnRecords) {
  const std::int64_t now = GetUnixTime();
  mon->m_dwStatusArrTimeOutTick2[1] = 1234;
  mon->m_dwStatusArrTimeOutTick2[2] = 5678;
  Run("changemode(m, 1, -1, 0, 0)");
  EXPECT_TRUE(mon->m_boSuperMan);
  EXPECT_EQ(mon->m_wStatusArrValue3[0].nTime, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(mon->m_dwStatusArrTimeOutTick2[1], 1234);  // other boosts untouched
  EXPECT_EQ(mon->m_dwStatusArrTimeOutTick2[2], 5678);
  Run("changemode(m, 1, 30, 0, 0)");
  EXPECT_EQ(mon->m_wStatusArrValue3[0].nTime, now + 30);
  const auto before = mon->m_wStatusArrValue3;
  Run("changemode(m, 0, 30, 1, 1) changemode(m, 30, 30, 1, 1)");
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(mon->m_wStatusArrValue3[i].nTime, before[i].nTime) << i;
  Run("changemode(m, 22, 10, 0, 0)");
  EXPECT_EQ(mon->m_wStatusTimeArr[STATE_TRANSPARENT], 10'000);
  EXPECT_TRUE(mon->m_boHideMode);
  EXPECT_TRUE(mon->m_boTransparent);
  EXPECT_FALSE(mon->m_boMoveClearHide);
  Run("changemode(m, 12, 5, 7, 8) changemode(m, 27, 5, 9, 0)");
  EXPECT_EQ(mon->m_wStatusArrValue3[11].nRate, 7);
  EXPECT_EQ(mon->m_wStatusArrValue3[11].nParam, 8);
  EXPECT_EQ(mon->m_wStatusArrValue3[26].nValue, 9);
}

TEST_F(LuaModes, SpeedRates) {
  Run("changespeed(p, 1, 11) changespeed(p, 0, 1) changespeed(p, 4, 1)");
  EXPECT_EQ(p->m_SpeedRate, (std::array<std::int32_t, 3>{0, 0, 0}));
  Run("changespeed(p, 1, -3)");
  EXPECT_EQ(p->m_SpeedRate[0], -3);
  EXPECT_EQ(p->m_SpeedRateTag[0], 0);
  Run("changespeedex(p, 2, 150, 0)");
  EXPECT_EQ(p->m_SpeedRate[1], 150);
  EXPECT_EQ(p->m_SpeedRateTag[1], 1);
  EXPECT_EQ(p->m_SpeedRateTick[1], std::numeric_limits<Tick>::max());
  Run("changespeedex(p, 3, 50, 10)");
  EXPECT_EQ(p->m_SpeedRateTick[2], GetTickCount64() + 10'000);
}

TEST_F(LuaModes, TimedStateCodes) {
  mon->m_wStatusTimeArr[POISON_DECHEALTH] = 2000;
  mon->m_wStatusTimeArr[POISON_DAMAGEARMOR] = 5000;
  mon->m_wStatusTimeArr[STATE_DEFENCEUP] = 700;
  const std::pair<const char*, const char*> rows[] = {
      {"checkhumanstate(m, 11, 0)", "true,5000"}, {"checkhumanstate(m, 11, 1)", "true,2000"},
      {"checkhumanstate(m, 11, 2)", "true,5000"}, {"checkhumanstate(m, 11, 3)", "false,0"},
      {"checkhumanstate(m, 5, 0)", "true,700"},   {"checkhumanstate(m, 4, 0)", "false,0"},
      {"checkhumanstate(m, 2, 0)", "false,0"},    {"checkhumanstate(m, 12, 1)", "false,0"},
      {"checkhumanstate(m, 99, 0)", "false,0"},   {"checkhumanstate('77-77', 1, 0)", "false"},
  };
  for (const auto& [call, want] : rows) EXPECT_EQ(Eval(call), want) << call;
  p->m_CanGodShield = true;
  p->m_boNoRunOnly = true;
  p->Buff()->m_nDisAction = 16;
  EXPECT_EQ(Eval("checkhumanstate(p, 2, 0)"), "true,0");
  EXPECT_EQ(Eval("checkhumanstate(p, 12, 2)"), "true,0");
  EXPECT_EQ(Eval("checkhumanstate(p, 12, 5)"), "true,0");
  EXPECT_EQ(Eval("checkhumanstate(p, 12, 4)"), "false,0");
  EXPECT_EQ(Eval("checkhumanstate(p, 268, 5)"), "true,0");  // the code's low 8 bits
}

TEST_F(LuaModes, TargetTest) {
  EXPECT_EQ(Eval("ispropertarget(m, '77-77')"), "none");
  EXPECT_EQ(Eval("ispropertarget('', m)"), "none");
  const std::string want = mon->IsProperTarget(p) ? "true" : "false";
  EXPECT_EQ(Eval("ispropertarget(m, p)"), want);
}

TEST_F(LuaModes, MapCellKinds) {
  EXPECT_EQ(Eval("gridattr('G', 1, 1, 1)"), "none");  // no maps at all
  TempDir dir;
  TMapManager maps;
  maps.SetProgramDir(dir.path());
  SetEnvirMapManager(&maps);
  WriteTestMap(dir, "Map/G.map", OpenMapRows(10, 10));
  ASSERT_NE(maps.AddMapInfo("G", "", "G", 7, MakeDefaultMapFlag()), nullptr);
  const std::pair<const char*, const char*> rows[] = {
      {"gridattr('G', 1, 1, 1)", "true"},   {"gridattr('G', 50, 1, 1)", "false"},
      {"gridattr('G', 1, 1, 2)", "false"},  {"gridattr('G', 1, 1, 3)", "false"},
      {"gridattr('G', 1, 1, 4)", "false"},  {"gridattr('Nowhere', 1, 1, 1)", "none"},
  };
  for (const auto& [call, want] : rows) EXPECT_EQ(Eval(call), want) << call;
  SetEnvirMapManager(nullptr);
}

// Two real world threads: the NPC's map runs on A; creatures and maps of B
// are refused by every function here, including the ones that read only.
class LuaFightThreadTest : public LuaFightTest {
 protected:
  void SetUp() override {
    LuaFightTest::SetUp();
    TEnvirThreadList& threads = EnvirThreadList();
    a = static_cast<TEnvirThread*>(threads.CreateThread(81));
    b = static_cast<TEnvirThread*>(threads.CreateThread(82));
    mapA.sMapName = "FightA";
    mapA.m_ehr = a;
    mapB.sMapName = "FightB";
    mapB.m_ehr = b;
    npc->m_PEnvir = &mapA;
  }
  void TearDown() override {
    npc->m_PEnvir = nullptr;
    mon->m_PEnvir = nullptr;
    p->m_PEnvir = nullptr;
    LuaFightTest::TearDown();
    EnvirThreadList().Remove(81);
    EnvirThreadList().Remove(82);
  }
  std::string EvalOn(TEnvirThread* t, const std::string& call) {
    std::packaged_task<std::string()> task([&] { return Eval(call); });
    auto fut = task.get_future();
    t->Async([&task] { task(); });
    return fut.get();
  }
  TEnvirThread* a = nullptr;
  TEnvirThread* b = nullptr;
  TEnvirnoment mapA, mapB;
};

TEST_F(LuaFightThreadTest, CreaturesOfAnotherWorldThreadAreRefused) {
  AddBuffDef(1001, 30, 0);
  p->m_PEnvir = &mapA;
  mon->m_PEnvir = &mapB;
  ASSERT_EQ(EvalOn(a, "addbuff(p, 1001, 0, 1, '')"), "true");
  mon->m_wStatusTimeArr[POISON_STONE] = 3000;
  // Read or write, a creature of thread B is not reached from A.
  EXPECT_EQ(EvalOn(a, "getbuffinfo(m, 5, 1)"), "none");
  EXPECT_EQ(EvalOn(a, "ispropertarget(p, m)"), "none");
  for (const char* call : {"buffchange(m, 5, 0, 2)", "humanhp(m, '=', 1, 0, 0, '', '0')"})
    EXPECT_EQ(EvalOn(a, call), "none") << call;
  // Poison alone reaches any creature: it is posted to the creature's thread.
  const std::int32_t before = mon->m_wStatusTimeArr[POISON_SPIDER];
  EXPECT_EQ(EvalOn(a, "makeposion(m, " + std::to_string(POISON_SPIDER) + ", 10, 5)"), "none");
  EXPECT_EQ(mon->Abil().GetHP(), 3000);
  EXPECT_EQ(mon->m_wStatusTimeArr[POISON_STONE], 3000);
  {  // B writes the refusal lines (naming its creature) and poisons its own
    std::promise<void> written;
    b->Async([&written] { written.set_value(); });
    written.get_future().wait();
  }
  EXPECT_TRUE(kit.log.Contains("Thread-Protect ChrName:Wolf", TLogChannel::Script));
  EXPECT_NE(mon->m_wStatusTimeArr[POISON_SPIDER], before);
  // Its own creature is reached.
  EXPECT_EQ(EvalOn(a, "getbuffinfo(p, 1001, 1)"), "1");
}

}  // namespace
}  // namespace quarn::test
