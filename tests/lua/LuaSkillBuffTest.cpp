// Skills, cool-downs, magic release, combat power and buffs from Lua on a
// real player with a real buff table: teaching once at a capped level,
// removing one of two, the level counters and their ceilings, the slot
// readers, names and ids, the shared cool-down, the reset of a running
// cool-down, script casts, the absorbing pool, hit effects by handle, and
// buffs with their time units, extra abilities and timed states.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <set>
#include <string>

#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "lua/LuaFightKit.h"
#include "player/move/PlayModes.h"

namespace quarn {
void RegisterPlayerMoveRows();  // move/PlayMoveRows.cpp
}

namespace quarn::test {
namespace {

using LuaSkills = LuaFightTest;

TEST_F(LuaSkills, AddSkillTeachesOnceAtACappedLevel) {
  AddMagic(101, "Fire");
  gate.Clear();
  Run("addskill(p, 101, 7)");
  ASSERT_EQ(p->m_MagicList.size(), 1u);
  EXPECT_EQ(p->m_MagicList[0].wMagIdx, 101);
  EXPECT_EQ(p->m_MagicList[0].btLevel, 3);
  EXPECT_EQ(SentOf(SM_ADDMAGIC).size(), 1u);
  // Again, or an id without a definition: nothing changes, nothing is sent.
  gate.Clear();
  Run("addskill(p, 101, 1) addskill(p, 999, 1)");
  EXPECT_EQ(p->m_MagicList.size(), 1u);
  EXPECT_EQ(p->m_MagicList[0].btLevel, 3);
  EXPECT_TRUE(SentOf(SM_ADDMAGIC).empty());
}

TEST_F(LuaSkills, RemovingOneOtherJobsOrAll) {
  AddMagic(101, "Fire", 1);
  AddMagic(102, "Slash", 0);
  p->m_btJob = 0;
  Learn(101, 1);
  Learn(102, 0);
  Learn(101, 2);
  gate.Clear();
  Run("delskill(p, 101)");
  ASSERT_EQ(p->m_MagicList.size(), 2u);
  EXPECT_EQ(p->m_MagicList[0].btLevel, 1);  // the last of the two went
  EXPECT_EQ(SentOf(SM_DELMAGIC).size(), 1u);
  Run("delnojobskill(p)");
  ASSERT_EQ(p->m_MagicList.size(), 1u);
  EXPECT_EQ(p->m_MagicList[0].wMagIdx, 102);
  gate.Clear();
  Run("clearskill(p)");
  EXPECT_TRUE(p->m_MagicList.empty());
  EXPECT_EQ(SentOf(SM_DELMAGIC).size(), 1u);
}

TEST_F(LuaSkills, LevelCountersAndTheirCeilings) {
  TMagic& m = AddMagic(101, "Fire");
  m.iLevelUp.resize(4);
  Publish();
  struct Row {
    int level, levelUp;
    const char* args;  // name, operator, counter, amount
    int wantLevel, wantLevelUp;
  };
  const Row rows[] = {
      {2, 0, "'Fire', '+', 0, 2", 3, 0},   {2, 0, "'Fire', '-', 0, 5", 0, 0},
      {2, 0, "'Fire', '=', 0, 5", 5, 0},   {2, 0, "'Fire', '+', 0, -1", 2, 0},
      {2, 0, "'Fire', '', 0, 1", 2, 0},    {2, 0, "'Fire', '*', 0, 1", 2, 0},
      {2, 3, "'Fire', '+', 1, 2", 2, 4},   {2, 3, "'Fire', '-', 1, 1", 2, 2},
      {2, 3, "'Fire', '+', 2, 1", 2, 3},   {2, 0, "'Nope', '+', 0, 1", 2, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.args);
    p->m_MagicList.clear();
    Learn(101, r.level);
    p->m_MagicList[0].btLevelUp = static_cast<std::uint8_t>(r.levelUp);
    Run(std::string("skilllevel(p, ") + r.args + ")");
    EXPECT_EQ(p->m_MagicList[0].btLevel, r.wantLevel);
    EXPECT_EQ(p->m_MagicList[0].btLevelUp, r.wantLevelUp);
  }
}

TEST_F(LuaSkills, TheDelayedSkillStateReachesTheClientWithItsIcon) {
  TMagic& m = AddMagic(101, "Fire");
  m.iLevelUp.resize(2);
  m.iLevelUp[0].LevelUpIcon = 41;
  m.iLevelUp[1].LevelUpIcon = 42;
  Publish();
  Learn(101, 2);
  RegisterPlayerMoveRows();
  TProcessMessage due{};
  due.wIdent = RM_MAGIC_LVEXP;
  due.wParam = 101;
  due.nParam1 = 3;
  due.nParam2 = 2;
  due.nParam3 = 77;
  due.BaseObject = p;
  gate.Clear();
  p->Operate(due);
  const auto sent = SentOf(SM_MAGIC_LVEXP);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].head.Recog, 101);
  EXPECT_EQ(sent[0].head.Param, 3);
  EXPECT_EQ(sent[0].head.Tag, 2);
  EXPECT_EQ(sent[0].head.Series, 77);
  EXPECT_EQ(sent[0].body, "42");
}

TEST_F(LuaSkills, SlotReadersWritersNamesAndIds) {
  AddMagic(101, "Fire").iSkillCD = 5000;
  Publish();
  Learn(101, 12);
  p->m_MagicList[0].btLevelUp = 2;
  p->m_MagicList[0].nTranPoint = 33;
  const std::pair<const char*, const char*> rows[] = {
      {"getskillinfo(p, 101, 1)", "12"},  {"getskillinfo(p, 101, 2)", "2"},
      {"getskillinfo(p, 101, 3)", "33"},  {"getskillinfo(p, 101, 4)", "1000"},  // level capped at 9
      {"getskillinfo(p, 101, 9)", "nil"}, {"getskillinfo(p, 3000, 1)", "none"},
      {"getskillinfo(p, -1, 1)", "none"}, {"getskillinfo(p, 102, 1)", "none"},
      {"getskilllevel(p, 101)", "12"},    {"getskilllevel(p, 102)", "-1"},
      {"getskilllevel('77-77', 101)", "-1"},
      {"getskillname(101)", "'Fire'"},    {"getskillname(5)", "''"},
      {"getskillindex('fire')", "101"},   {"getskillindex('Nope')", "0"},
      {"getskillcscd('Fire')", "5000"},   {"getskillcscd('Nope')", "-1"},
      {"getskilldqcd(p, 'Nope')", "none"}, {"getskilldqcd('77-77', 'Fire')", "-1"},
  };
  for (const auto& [call, want] : rows) EXPECT_EQ(Eval(call), want) << call;
  Run("setskillinfo(p, 101, 1, 260) setskillinfo(p, 101, 3, 9) setskillinfo(p, 4000, 1, 1)");
  EXPECT_EQ(p->m_MagicList[0].btLevel, 4);  // low 8 bits
  EXPECT_EQ(p->m_MagicList[0].nTranPoint, 9);
}

TEST_F(LuaSkills, SharedCoolDownChangesAndScriptEffects) {
  AddMagic(101, "Fire").iSkillCD = 5000;
  Publish();
  auto cd = [&] { return regs.FindMagic(101)->iSkillCD; };
  Run("setskilldeccd(p, 'Fire', '-', 10)");
  EXPECT_EQ(cd(), 5000u);  // not above the amount: unchanged
  Run("setskilldeccd(p, 'Fire', '=', 0)");
  EXPECT_EQ(cd(), 5000u);
  Run("setskilldeccd(p, 'Fire', '', 3)");
  EXPECT_EQ(cd(), 5000u);
  Run("setskilldeccd(p, 'Fire', '-', 2)");
  EXPECT_EQ(cd(), 3000u);
  Run("setskilldeccd(p, 'Fire', '+', 4)");
  EXPECT_EQ(cd(), 7000u);

  Run("setmagicskillefft(p, 'Fire', 55, 9) setmagicskillefft(p, 'Nope', 1, 1)");
  ASSERT_EQ(p->m_MagicArrEffect.size(), 1u);
  EXPECT_EQ(p->m_MagicArrEffect[0].second.nParam1, 55);
  EXPECT_EQ(p->m_MagicArrEffect[0].second.nParam2, 9);
  EXPECT_TRUE(p->m_bNeedSendMagicEffect);
}

TEST_F(LuaSkills, ResettingARunningCoolDown) {
  AddMagic(26, "Blaze").iSkillCD = 5000;
  AddMagic(300, "Storm");
  Publish();
  Learn(26, 1);
  p->m_WarriorMagic = {{300, false, true, 0}, {301, false, true, 0}};
  const Tick now = GetTickCount64();
  gate.Clear();
  Run("skillrestcd(p, 'Blaze', 0, 0)");
  EXPECT_EQ(p->m_dwLatestFireHitTick, now - 5000);  // the whole cool-down
  EXPECT_EQ(p->m_dwLatestFireHitTick2, now - 5000);
  Run("skillrestcd(p, '26', 500, 1)");
  EXPECT_EQ(p->m_dwLatestFireHitTick, now - 500);
  const auto sent = SentOf(SM_RESTSKILLCD);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].head.Recog, 26);
  EXPECT_EQ(sent[1].head.Param, 500);
  // A skill outside the named ones: only its own warrior timer.
  Run("skillrestcd(p, 'Storm', 2, 0)");
  EXPECT_EQ(p->m_WarriorMagic[0].nNextTick, now - 2000);
  EXPECT_EQ(p->m_WarriorMagic[1].nNextTick, 0u);
  // A creature that is not a player is a cast error; this function's line
  // carries a blank after the semicolon.
  Run("skillrestcd(m, 'Blaze', 0, 0)");
  EXPECT_TRUE(LogHas("lua.SkillRestCD; "));
}

using LuaCombat = LuaFightTest;

TEST_F(LuaCombat, ScriptCastsBySelectorCellAndTarget) {
  AddMagic(12, "Hit");
  map.Header.wWidth = 50;
  map.Header.wHeight = 40;
  p->m_PEnvir = &map;
  gate.Clear();
  Run("releasemagic(p, 12, 1, 3, 9, 1) releasemagic(p, 999, 1, 3, 1, 1)");
  ASSERT_EQ(p->m_NextMagDatas.size(), 1u);
  EXPECT_EQ(p->m_NextMagDatas[0].Target, nullptr);
  const auto sent = SentOf(SM_ReleaseMagic);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, R"({"MagId":12,"Lv":3,"LvExt":1,"Act":1,"TagSel":9})");
  // The cell must lie on the map; a target must be in sight.
  Run("releasemagic_pos(p, 12, 0, 1, 50, 5, 1) releasemagic_pos(p, 12, 0, 1, 5, 40, 1)");
  EXPECT_EQ(p->m_NextMagDatas.size(), 1u);
  Run("releasemagic_pos(p, 12, 0, 1, 49, 5, 1)");
  ASSERT_EQ(p->m_NextMagDatas.size(), 2u);
  EXPECT_EQ(p->m_NextMagDatas[1].nX, 49);
  Run("releasemagic_target(p, 12, 0, 1, m, 1)");
  EXPECT_EQ(p->m_NextMagDatas.size(), 2u);
  p->m_VisibleActors.Add(mon->m_sUserID, mon.get());
  Run("releasemagic_target(p, 12, 0, 1, m, 1)");
  ASSERT_EQ(p->m_NextMagDatas.size(), 3u);
  EXPECT_EQ(p->m_NextMagDatas[2].Target, mon.get());
  p->m_VisibleActors.Remove(mon->m_sUserID);
}

TEST_F(LuaCombat, PowerByIdOrNameAndTheTimedRate) {
  AddMagic(12, "Hit");
  Run("setmagicpower(p, '12', 30, 1) setmagicdefpower(p, 'Hit', 5, 0) setmagicpower(p, 'Nope', 1, 1)");
  ASSERT_EQ(p->m_MagicPowerList.size(), 1u);
  EXPECT_EQ(p->m_MagicPowerList[12].nPower, 30);
  EXPECT_TRUE(p->m_MagicPowerList[12].boPercent);
  EXPECT_EQ(p->m_MagicPowerList[12].nDefPower, 5);
  EXPECT_FALSE(p->m_MagicPowerList[12].boDefPercent);

  Run("powerrate(p, -1, 60)");
  EXPECT_EQ(p->m_nPowerRate, 100);
  Run("powerrate(p, 200, 60)");
  EXPECT_EQ(p->m_nPowerRate, 200);
  EXPECT_EQ(p->m_dwPowerRateTime, 60u);
  RunPowerRate(*p, GetTickCount64());
  clock.Advance(59'000);
  RunPowerRate(*p, GetTickCount64());
  EXPECT_EQ(p->m_nPowerRate, 200);
  gate.Clear();
  clock.Advance(1'000);
  RunPowerRate(*p, GetTickCount64());
  EXPECT_EQ(p->m_nPowerRate, 100);
  bool told = false;
  for (const TSentMsg& s : gate.Sent()) told |= s.body.find("攻击力倍数恢复正常...") != std::string::npos;
  EXPECT_TRUE(told);
}

TEST_F(LuaCombat, TheAbsorbingPoolAndItsCeiling) {
  struct Row {
    int limit, pool;
    const char* call;
    int wantLimit, wantPool;
  };
  const Row rows[] = {
      {1000, 800, "setsuckdamage(p, '+', 500, 7, 8)", 1000, 1000},
      {0, 0, "setsuckdamage(p, '+', 500, 7, 8)", 0, 0},
      {1000, 800, "setsuckdamage(p, '=', 10, 7, 8)", 1000, 10},
      {1000, 800, "setsuckdamage(p, '=', 5000, 7, 8)", 1000, 1000},
      {1000, 800, "setsuckdamage(p, '-', 900, 7, 8)", 1000, 0},
      {30, 20, "setmaxsuckdamage(p, '-', 50, 1)", 0, 0},
      {30, 20, "setmaxsuckdamage(p, '+', 50, 0)", 80, 20},
      {30, 20, "setmaxsuckdamage(p, '=', 5, 1)", 5, 5},
      {30, 20, "setmaxsuckdamage(p, '', 5, 1)", 30, 20},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.call);
    p->m_nSuckDamageLimit = r.limit;
    p->m_SuckDamageRec = {};
    p->m_SuckDamageRec.nCount = r.pool;
    Run(r.call);
    EXPECT_EQ(p->m_nSuckDamageLimit, r.wantLimit);
    EXPECT_EQ(p->m_SuckDamageRec.nCount, r.wantPool);
  }
  Run("setsuckdamage(p, '?', 1, 70001, 300)");
  EXPECT_EQ(p->m_SuckDamageRec.wBiLi1000, 70001 & 0xFFFF);
  EXPECT_EQ(p->m_SuckDamageRec.btRate100, 300 & 0xFF);
}

TEST_F(LuaCombat, HitEffectsByHandleAndTheEffectCount) {
  const std::uint64_t handle = (static_cast<std::uint64_t>(mon->FStru.IdxInArray) << 32) |
                               static_cast<std::uint32_t>(mon->FStru.Ident);
  Run("sendattackeff(p, 3, 70, '" + std::to_string(handle) + "')");
  ASSERT_EQ(p->effects.size(), 1u);
  EXPECT_EQ(p->effects[0], "3:U_Ann:70");
  ASSERT_EQ(mon->effects.size(), 1u);
  EXPECT_EQ(mon->effects[0], "3:U_Ann:70");
  // A handle of nothing, an address-like text or junk reaches no one.
  Run("sendattackeff(p, 3, 70, '" + std::to_string(handle + 1) + "') sendattackeff(p, 3, 70, 'x')");
  EXPECT_EQ(mon->effects.size(), 1u);
  // A monster shows nothing of its own through this path.
  Run("sendattackeff(m, 3, 70, '0')");
  EXPECT_EQ(mon->effects.size(), 1u);

  Run("setattackefftype(m, 4) setattackefftype(m, 4)");
  EXPECT_EQ(mon->m_nAttackEff, 4);
  EXPECT_EQ(mon->m_nAttackEffNum, 2);
  Run("setattackefftype(m, 5)");
  EXPECT_EQ(mon->m_nAttackEffNum, 1);
}

TEST_F(LuaCombat, PoisonOfUnknownTypesOrNoTimeChangesNothing) {
  const auto before = p->m_wStatusTimeArr;
  Run("makeposion(p, 99, 10, 5) makeposion(p, " + std::to_string(POISON_STONE) + ", 0, 5)");
  EXPECT_EQ(p->m_wStatusTimeArr, before);
}

using LuaBuffs = LuaFightTest;

TEST_F(LuaBuffs, GivingWithTimeUnitsAndExtraAbilities) {
  AddBuffDef(1001, 30, 0);
  AddBuffDef(1002, 5000, 1);
  AddBuffDef(1003, 1, 2);
  EXPECT_EQ(Eval("addbuff(p, 1001, 0, 1, '')"), "true");
  EXPECT_EQ(Eval("getbuffinfo(p, 1001, 2)"), "30");  // the definition's own time
  EXPECT_EQ(Eval("addbuff(p, 1002, 0, 1, '')"), "true");
  EXPECT_EQ(Eval("getbuffinfo(p, 1002, 2)"), "5");
  EXPECT_EQ(Eval("addbuff(p, 1003, 0, 1, '')"), "true");
  EXPECT_EQ(Eval("getbuffinfo(p, 1003, 2)"), "86400");
  EXPECT_EQ(Eval("addbuff(p, 4242, 10, 1, '')"), "false");
  EXPECT_EQ(Eval("hasbuff(p, 1001)"), "true");
  EXPECT_EQ(Eval("hasbuff(p, 4242)"), "false");

  AddBuffDef(1004, 30, 0);
  EXPECT_EQ(Eval("addbuff(p, 1004, 10, 1, m, {[31] = 100, [32] = 5})"), "true");
  auto* b = dynamic_cast<TBuff*>(p->Buff());
  const TBuffState* st = b->FindBuffState(1004);
  ASSERT_NE(st, nullptr);
  ASSERT_EQ(st->arrAbil.size(), 2u);
  std::set<std::pair<std::int64_t, std::int64_t>> got;
  for (const TAddExInfo& e : st->arrAbil) got.insert({e.nParam1, e.nParam2});
  EXPECT_EQ(got, (std::set<std::pair<std::int64_t, std::int64_t>>{{31, 100}, {32, 5}}));
  EXPECT_EQ(Eval("getbuffinfo(p, 1004, 3)"), "'" + LuaIdentText(mon->FStru) + "'");
  EXPECT_EQ(Eval("getbuffinfo(p, 1001, 3)"), "''");
  EXPECT_EQ(Eval("getbuffinfo(p, 1004, 1)"), "1");
  EXPECT_EQ(Eval("getbuffinfo(p, 1004, 7)"), "none");

  Run("delbuff(p, 1004) delbuff(p, 4242)");
  EXPECT_EQ(Eval("hasbuff(p, 1004)"), "false");
}

TEST_F(LuaBuffs, TimedStatesBesideBuffs) {
  p->m_wStatusTimeArr[POISON_STONE] = 3000;
  p->m_dwStatusArrTick[POISON_STONE] = static_cast<std::int64_t>(GetTickCount64());
  EXPECT_EQ(Eval("hasbuff(p, 5)"), "false");
  EXPECT_EQ(Eval("getallbuffid(p)"), "{5}");
  EXPECT_EQ(Eval("getbuffinfo(p, 5, 1)"), "1");
  EXPECT_EQ(Eval("getbuffinfo(p, 5, 2)"), "3000");
  EXPECT_EQ(Eval("getbuffinfo(p, 5, 3)"), "'" + LuaIdentText(p->FStru) + "'");
  EXPECT_EQ(Eval("getbuffinfo(p, 60, 1)"), "none");
  EXPECT_EQ(Eval("getbuffinfo('77-77', 5, 1)"), "none");
}

TEST_F(LuaBuffs, DefinitionsExpiryAndChanges) {
  TBuffInfo& d = AddBuffDef(1001, 30, 0);
  d.iGroup = 7;
  d.AttList.resize(2);
  d.AttList[0].btID = 3;
  d.AttList[0].nValue = 40;
  d.AttList[1].btID = 9;
  d.AttList[1].nValue = -2;
  const std::pair<const char*, const char*> rows[] = {
      {"getstdbuffinfo('1001', 0)", "1001"},    {"getstdbuffinfo('1001', 1)", "'buff1001'"},
      {"getstdbuffinfo(1001, 2)", "7"},          {"getstdbuffinfo(1001, 3)", "30"},
      {"getstdbuffinfo(1001, 4)", "'3#40|9#-2'"}, {"getstdbuffinfo(1001, 9)", "'0'"},
      {"getstdbuffinfo('x', 0)", "'0'"},         {"getstdbuffinfo(4242, 1)", "'0'"},
  };
  for (const auto& [call, want] : rows) EXPECT_EQ(Eval(call), want) << call;

  AddBuffDef(1002, 1000, 1);
  EXPECT_EQ(Eval("addbuff(p, 1002, 0, 1, '')"), "true");
  clock.Advance(5000);
  EXPECT_EQ(Eval("getbuffinfo(p, 1002, 2)"), "0");  // expired, still listed

  // Re-announcing a buff the creature lacks does nothing.
  gate.Clear();
  Run("buffchange(p, 4242, 0, 2)");
  EXPECT_TRUE(gate.Sent().empty());
  Run("buffchange(p, 1002, 0, 2)");
}

}  // namespace
}  // namespace quarn::test
