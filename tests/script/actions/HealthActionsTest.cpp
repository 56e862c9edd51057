// Health, points and currency actions on a real player: percent changes
// without a ceiling, the over-time change's set-up and its steps, the
// absorbing pool and its ceiling, bonus points, currencies by name or id
// (a negative amount refused), automatic experience and its award step,
// extended attributes, the upgrade point reset and poisons.
#include "PlayerActionTestKit.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/exabil/ItemExAbil.h"
#include "magic/buff/Buff.h"
#include "player/move/PlayScriptSkills.h"
#include "foundation/wire/GameMsgObjs.h"
#include "player/upgpoint/UpgPointMgr.h"
#include "script/actions/SkillActions.h"
#include "script/npc/NpcCommands.h"
#include "world/creature/CreatureServices.h"

namespace quarn::test {
namespace {

class HealthActions : public PlayerActionTest {
 protected:
  void ExtraTables(TItemTables& t) override {
    PlayerActionTest::ExtraTables(t);
    TSysMoney named;
    named.nID = kIngotIdx;
    named.sName = "Ingot";
    t.SysMoneyList.push_back(named);
  }
  // Runs a line that takes the monster target first (none here).
  void RunEx(TNpcActionFn fn, TPlayObject* p, TQuestActionInfo info) {
    TScriptPlayerRef ref(p);
    TNpcActionRun run;
    TNpcActionCtx ctx{npc, ref.get(), ref.get(), nullptr, run};
    fn(ctx, info);
  }
  static void Hp(TPlayObject* p, std::int64_t hp, std::int64_t max) {
    p->Abil().m_WAbil.HP = hp;
    p->Abil().m_WAbil.MaxHP = max;
  }
};

TEST_F(HealthActions, AddHpPerHasNoCeiling) {
  struct Case {
    const char* op;
    const char* pct;
    std::int64_t hp, max, want;
  };
  const Case cases[] = {
      {"-", "50", 30, 100, 0},   // below the amount: 0
      {"+", "50", 80, 100, 130},  // no ceiling
      {"=", "25", 80, 100, 25},
      {"", "50", 80, 100, 80},    // no operator: nothing
      {"+", "50", 0, 5, 2},       // 2.5 to the even neighbour
      {"+", "70", 0, 5, 4},       // 3.5 up to 4
      {"=", "-10", 80, 100, 0},
  };
  TPlayObject* p = Player();
  for (const Case& c : cases) {
    Hp(p, c.hp, c.max);
    RunEx(&RunAddHpPerLine, p, Line({c.op, c.pct}));
    EXPECT_EQ(p->Abil().GetHP(), c.want) << c.op << c.pct << " on " << c.hp;
  }
  p->Abil().m_WAbil.MP = 10;
  p->Abil().m_WAbil.MaxMP = 200;
  RunEx(&RunAddMpPerLine, p, Line({"+", "10"}));
  EXPECT_EQ(p->Abil().GetMP(), 30);
}

TEST_F(HealthActions, HumanHpExSetsTheChangeAndItsKinds) {
  TPlayObject* p = Player();
  Hp(p, 1000, 1000);
  RunEx(&RunHumanHPExLine, p, Line({"-", "5", "1", "1", "10"}));
  const TCreatureHpMpEx& r = p->m_CreatureHpEx;
  EXPECT_TRUE(r.boDec);
  EXPECT_EQ(r.nValue, 50);  // 5 % of 1000
  EXPECT_EQ(r.nInterval, 1000);
  EXPECT_EQ(r.nTimes, 10);
  EXPECT_EQ(r.nDamNumber, 1);
  RunEx(&RunHumanHPExLine, p, Line({"+", "300", "0", "2", "3", "0", "120"}));
  EXPECT_FALSE(r.boDec);
  EXPECT_EQ(r.nValue, 120);  // the ceiling per step
  EXPECT_EQ(r.nDamNumber, 4);
  RunEx(&RunHumanHPExLine, p, Line({"+", "3", "0", "2", "3", "9"}));
  EXPECT_EQ(r.nDamNumber, 9);
  p->Abil().m_WAbil.MaxMP = 400;
  RunEx(&RunHumanMPExLine, p, Line({"+", "10", "1", "1", "2"}));
  EXPECT_EQ(p->m_CreatureMpEx.nValue, 40);
  // No steps, no interval, no amount, no direction, a forbidding buff.
  CaptureLog log;
  const std::vector<std::vector<std::string>> refused = {
      {"-", "5", "1", "0", "10"}, {"-", "5", "1", "1", "0"}, {"-", "0", "1", "1", "5"}, {"", "5", "1", "1", "5"}};
  for (const auto& line : refused) RunEx(&RunHumanHPExLine, p, Line(line));
  EXPECT_EQ(r.nValue, 3);
  EXPECT_TRUE(ReportedFor(log, "HUMANHPEX"));
  p->SetBuff(std::make_unique<TBuff>(p));
  p->Buff()->m_nDisAction |= 0x80;
  RunEx(&RunHumanHPExLine, p, Line({"-", "7", "0", "1", "5"}));
  EXPECT_EQ(r.nValue, 3);
  RunEx(&RunHumanMPExLine, p, Line({"-", "7", "0", "1", "5"}));  // MP is not held
  EXPECT_EQ(p->m_CreatureMpEx.nValue, 7);
}

TEST_F(HealthActions, SuckDamagePoolAndCeiling) {
  TPlayObject* p = Player();
  struct Case {
    int action;  // 0 SETSUCKDAMAGE, 1 SETMAXSUCKDAMAGE
    std::vector<std::string> line;
    std::int32_t limit, count, wantLimit, wantCount;
  };
  const Case cases[] = {
      {0, {"=", "0", "300", "20"}, 500, 7, 500, 500},  // the larger of the two
      {0, {"+", "900"}, 500, 100, 500, 500},          // not past the limit
      {0, {"+", "10"}, 0, 100, 0, 100},               // no limit: no growth
      {0, {"-", "900"}, 500, 100, 500, 0},
      {0, {"-", "40"}, 500, 100, 500, 60},
      {1, {"-", "900", "1"}, 500, 100, 0, 0},  // past 0: 0, the pool too
      {1, {"+", "4611686018427387904", "1"}, 500, 100, 2147483647, 2147483647},
      {1, {"=", "70", "0"}, 500, 100, 70, 100},
      {1, {"?", "70", "1"}, 500, 100, 500, 100},
  };
  for (const Case& c : cases) {
    p->m_nSuckDamageLimit = c.limit;
    p->m_SuckDamageRec.nCount = c.count;
    Run(c.action == 0 ? &ActionOfSetSuckDamage : &ActionOfSetMaxSuckDamage, p, Line(c.line));
    EXPECT_EQ(p->m_nSuckDamageLimit, c.wantLimit) << c.line[0] << c.line[1];
    EXPECT_EQ(p->m_SuckDamageRec.nCount, c.wantCount) << c.line[0] << c.line[1];
  }
  Run(&ActionOfSetSuckDamage, p, Line({"=", "0", "300", "20"}));
  EXPECT_EQ(p->m_SuckDamageRec.wBiLi1000, 300);
  EXPECT_EQ(p->m_SuckDamageRec.btRate100, 20);
}

TEST_F(HealthActions, BonusPointsAndBadAmounts) {
  TPlayObject* p = PlayerAt(10);
  p->m_nBonusPoint = 3;
  p->m_BonusAbil.DC = 4;
  p->m_BonusAbil.HP = 9;
  Run(&ActionOfBonusPoint, p, Line({"=", "5"}));
  EXPECT_EQ(p->m_nBonusPoint, 5);
  EXPECT_EQ(p->m_BonusAbil.DC, 0);
  EXPECT_EQ(p->m_BonusAbil.HP, 0);
  Run(&ActionOfBonusPoint, p, Line({"-", "9"}));
  EXPECT_EQ(p->m_nBonusPoint, 0);
  Run(&ActionOfBonusPoint, p, Line({"+", "10000"}));
  EXPECT_EQ(p->m_nBonusPoint, 10000);
  CaptureLog log;
  for (const char* bad : {"-1", "10001", "4611686018427387904", "x"}) Run(&ActionOfBonusPoint, p, Line({"+", bad}));
  EXPECT_EQ(p->m_nBonusPoint, 10000);
  EXPECT_TRUE(ReportedFor(log, "BONUSPOINT"));
}

TEST_F(HealthActions, MoneyByNameOrIdAndRefusedAmounts) {
  TPlayObject* p = Player();
  Run(&ActionOfMoney, p, Line({"Ingot", "+", "40"}));
  EXPECT_EQ(p->m_MoneyArr[kIngotIdx - 1], 40u);
  Run(&ActionOfMoney, p, Line({std::to_string(kIngotIdx), "-", "15"}));  // by id
  EXPECT_EQ(p->m_MoneyArr[kIngotIdx - 1], 25u);
  Run(&ActionOfMoney, p, Line({"Ingot", "", "15"}));  // no operator: nothing
  EXPECT_EQ(p->m_MoneyArr[kIngotIdx - 1], 25u);
  CaptureLog log;
  // No number (-1) and negative amounts would wrap: refused, nothing changes.
  for (const char* bad : {"x", "-1", ""}) Run(&ActionOfMoney, p, Line({"Ingot", "+", bad}));
  EXPECT_EQ(p->m_MoneyArr[kIngotIdx - 1], 25u);
  EXPECT_TRUE(ReportedFor(log, "MONEY"));
  log.Clear();
  Run(&ActionOfMoney, p, Line({"Unknown", "+", "5"}));
  Run(&ActionOfMoney, p, Line({"100", "+", "5"}));
  Run(&ActionOfMoney, p, Line({"0", "+", "5"}));
  EXPECT_TRUE(ReportedFor(log, "MONEY"));
}

TEST_F(HealthActions, AutoGetExpSettingsAndAwards) {
  TPlayObject* p = PlayerAt(5);
  CaptureLog log;
  Run(&ActionOfAutoGetExp, p, Line({"0", "10", "", "Nowhere"}));
  Run(&ActionOfAutoGetExp, p, Line({"5", "10", "", "Nowhere"}));
  EXPECT_TRUE(ReportedFor(log, "SETAUTOGETEXP"));
  EXPECT_EQ(p->m_nAutoGetExpPoint, 0);
  // "*": any map, the time not checked; 0 ms is stored and awards nothing.
  Run(&ActionOfAutoGetExp, p, Line({"0", "10", "1", "*", "0", "60", "9"}));
  EXPECT_EQ(p->m_nAutoGetExpTime, 0);
  EXPECT_TRUE(p->m_boAutoGetExpInSafeZone);
  EXPECT_EQ(RunAutoGetExp(*p, GetTickCount64() + 5000), 0);
  // Every 2 s while 60 s have not passed and the level is below 9.
  Run(&ActionOfAutoGetExp, p, Line({"2", "10", "0", "*", "0", "60", "9"}));
  const Tick t0 = GetTickCount64();
  EXPECT_EQ(RunAutoGetExp(*p, t0 + 1000), 0);
  EXPECT_EQ(RunAutoGetExp(*p, t0 + 2000), 10);
  EXPECT_EQ(RunAutoGetExp(*p, t0 + 3000), 0);
  EXPECT_EQ(RunAutoGetExp(*p, t0 + 4000), 10);
  EXPECT_EQ(RunAutoGetExp(*p, t0 + 61000), 0);  // the window is over
  EXPECT_EQ(ScriptSkillsDue(*p, t0 + 4500), t0 + 6000);
  EXPECT_EQ(ScriptSkillsDue(*p, t0 + 61000), std::numeric_limits<Tick>::max());
}

TEST_F(HealthActions, AddNewAbilEntries) {
  TPlayObject* p = Player();
  TUserItem* item = Wear(p, 1, kSwordIdx, 9001);
  gate.Clear();
  Run(&ActionofSetAddNewAbil, p, Line({"1", "+", "2#7#100|x#8#5|a#b#c|||#|3#0#5|3#9#0"}));
  EXPECT_EQ(item->GetAddValue(18), 1);
  EXPECT_NE(g_ItemExAbil().GetItemExtAttrAbilByAttID(*item, 7, false, 3), nullptr);
  EXPECT_NE(g_ItemExAbil().GetItemExtAttrAbilByAttID(*item, 8, false, 4), nullptr);  // no number: class 4
  EXPECT_EQ(g_ItemExAbil().GetItemExtAttrAbilByAttID(*item, 9, false, 4), nullptr);
  EXPECT_EQ(Sent(SM_UPDATEITEM), 1);
  EXPECT_TRUE(p->m_boRecal);
  // Nothing applied, no operator, an empty slot: nothing sent.
  gate.Clear();
  Run(&ActionofSetAddNewAbil, p, Line({"1", "+", "a#b#c|||#"}));
  Run(&ActionofSetAddNewAbil, p, Line({"1", "*", "2#7#100"}));
  Run(&ActionofSetAddNewAbil, p, Line({"2", "+", "2#7#100"}));
  EXPECT_EQ(Sent(SM_UPDATEITEM), 0);
}

TEST_F(HealthActions, CleanUpgPointAndDetox) {
  TPlayObject* p = Player();
  TUpgPointMgr mgr;
  TUpgPointMgr* old = UpgPointMgr();
  SetUpgPointMgr(&mgr);
  TUpgradeObj& u = PlayerUpgradeRecord(*p);
  u.CanUseUpgPoint = 70000;
  u.UsedUpgPoint = 20;
  u.UpgradeMaxDC = 7;
  u.UpgradeMaxDcCnt = 7;
  u.UpgradePhan = 3;
  u.UpgradeAtomCnt = 3;
  gate.Clear();
  Run(&ActionOfCleanUpgPoint, p, Line({}));
  SetUpgPointMgr(old);
  EXPECT_EQ(u.CanUseUpgPoint, 70000);  // the earned points stay
  EXPECT_EQ(u.UsedUpgPoint, 0);
  EXPECT_EQ(u.UpgradeMaxDC, 0);
  EXPECT_EQ(u.UpgradeMaxDcCnt, 0);
  EXPECT_EQ(u.UpgradePhan, 0);
  EXPECT_EQ(u.UpgradeAtomCnt, 0);
  // The fixed record's fields follow, each within its room.
  EXPECT_EQ(p->m_wCanUseUpgPoint, 65535);
  EXPECT_EQ(p->m_wUsedUpgPoint, 0);
  EXPECT_EQ(p->m_wUpgrade[0], 0);
  EXPECT_EQ(p->m_wUpgrade[13], 0);
  EXPECT_EQ(Lines(), std::vector<std::string>{"你受到的祝福能力已消失。"});
  Run(&ActionOfDetoxifcation, p, Line({}));  // no poison: nothing to end
}

}  // namespace
}  // namespace quarn::test
