// Upgrade points through the script commands as the dispatcher runs them:
// "CHECKUPGPOINT" (798), "USEUPGPOINT" (797), "CHECKCLEANUPGPOINT" (800) and
// "CLEANUPGPOINT" (799) on a real player, with the rules read from
// Data/cfg_yxjiadian.xls by the table's own load: the minimum level, the
// points left, the spend's effect on the abilities and on the saved record,
// the reset and its text, the points earned with the levels and a reload
// that replaces the rules.
#include <string>
#include <vector>

#include "../../items/ItemsTestSupport.h"
#include "PlayerActionTestKit.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/upgpoint/UpgPointMgr.h"
#include "script/actions/SkillActions.h"
#include "script/conditions/Conditions.h"
#include "script/loaders/FrmDB.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/NpcCommands.h"

namespace quarn::test {
namespace {

constexpr std::int32_t kUseUpgPoint = 797, kCheckUpgPoint = 798, kCleanUpgPoint = 799, kCheckCleanUpgPoint = 800;

class UpgPointActions : public PlayerActionTest {
 protected:
  void SetUp() override {
    PlayerActionTest::SetUp();
    InstallNpcCommands();
    RegisterScriptConditions();
    RegisterPlayerExpLevelActions();
    RegisterSkillHealthStateActions();
    CreateDelayFreeList();
    old = UpgPointMgr();
    SetUpgPointMgr(&mgr);
    g_DataConfig.Modify([](TGameConfig& c) { c.nUpgradePointMaxLv = 40; });
  }
  void TearDown() override {
    SetUpgPointMgr(old);
    DestroyDelayFreeList();
    PlayerActionTest::TearDown();
  }
  // Levels 10, 20 and 50 earn 4, 6 and 100 points; one HP step adds 10 for
  // a point, one DC step 3 for 2 points, one fire step 5 for a point.
  void WriteRules() {
    test::WriteSheetFile(env.Data() / kUpgPointFile,
                         {Cells({{0, S("//等级或种类")}, {1, S("点数或每步的值")}, {2, S("每步的点数")}}),
                          Cells({{0, N(10)}, {1, N(4)}}), Cells({{0, N(20)}, {1, N(6)}}),
                          Cells({{0, N(50)}, {1, N(100)}}), Cells({{0, S("hp")}, {1, N(10)}}),
                          Cells({{0, S("DC")}, {1, N(3)}, {2, N(2)}}), Cells({{0, S("ATOM1")}, {1, N(5)}})});
  }
  static TQuestActionInfo Act(std::int32_t code, std::vector<std::string> params) {
    TQuestActionInfo a = Line(std::move(params));
    a.nCMDCode = code;
    return a;
  }
  bool Cond(TPlayObject* p, std::int32_t code) {
    TQuestConditionInfo c;
    c.nCMDCode = code;
    TScriptPlayerRef ref(p);
    const std::string label = "@main";
    TNpcRun run{npc, ref.get(), label, {}};
    return ScriptNpcCommands().CheckConditions(run, {c}, false);
  }
  void Do(TPlayObject* p, TQuestActionInfo a) {
    TScriptPlayerRef ref(p);
    const std::string label = "@main";
    TNpcRun run{npc, ref.get(), label, {}};
    std::vector<TQuestActionInfo> lines{std::move(a)};
    ScriptNpcCommands().RunActions(run, lines);
  }
  // A player at the level holding the earned and spent points.
  TPlayObject* At(int level, std::int32_t earned, std::int32_t used) {
    TPlayObject* p = PlayerAt(level);
    TUpgradeObj& u = PlayerUpgradeRecord(*p);
    u.CanUseUpgPoint = earned;
    u.UsedUpgPoint = used;
    u.MaxUpgPointLevel = level;
    MirrorUpgradeRecord(*p);  // as a loaded record has both
    p->RecalcAbilitys(false);
    return p;
  }

  test::TItemsEnv env;
  TUpgPointMgr mgr;
  TUpgPointMgr* old = nullptr;
};

TEST_F(UpgPointActions, SpendingNeedsTheMinimumLevelAndPointsLeft) {
  WriteRules();
  ASSERT_EQ(mgr.LoadConfig(), 7);
  struct Case {
    int level;
    std::int32_t earned, used;
    const char* kind;
    const char* steps;
    bool allowed;       // CHECKUPGPOINT
    std::int32_t want;  // points spent afterwards
  };
  const Case cases[] = {
      {9, 10, 0, "HP", "1", false, 0},   // below the lowest level row
      {10, 10, 0, "HP", "1", true, 1},   // at it
      {30, 10, 10, "HP", "1", false, 10},  // every point spent
      {30, 10, 12, "HP", "1", false, 12},  // more spent than earned
      {30, 10, 9, "HP", "2", true, 9},    // one left, two asked: nothing
      {30, 10, 9, "DC", "", true, 9},     // one left, a DC step costs 2
      {30, 10, 8, "DC", "", true, 10},    // default: one step
      {30, 10, 0, "HP", "0", true, 0},    // no steps
      {30, 10, 0, "HP", "-3", true, 0},
      {30, 10, 0, "MP", "1", true, 0},    // no row for MP
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " " + c.kind + " " + c.steps + " used " + std::to_string(c.used));
    TPlayObject* p = At(c.level, c.earned, c.used);
    EXPECT_EQ(Cond(p, kCheckUpgPoint), c.allowed);
    Do(p, Act(kUseUpgPoint, {c.kind, c.steps}));
    EXPECT_EQ(p->FUpgradeObj->UsedUpgPoint, c.want);
    EXPECT_EQ(p->m_wUsedUpgPoint, c.want);
  }
}

TEST_F(UpgPointActions, ASpendRaisesTheAbilitiesAndIsSaved) {
  WriteRules();
  ASSERT_EQ(mgr.LoadConfig(), 7);
  TPlayObject* p = At(20, 10, 0);
  const TAbility before = p->Abil().m_WAbil;
  const std::int64_t fireBefore = p->Abil().m_MacAckAbil[0];
  gate.Clear();
  Do(p, Act(kUseUpgPoint, {"HP", "3"}));
  Do(p, Act(kUseUpgPoint, {"dc", "2"}));
  Do(p, Act(kUseUpgPoint, {"ATOM1", "1", "2"}));  // two points for the step
  const TAbility& w = p->Abil().m_WAbil;
  EXPECT_EQ(w.MaxHP, before.MaxHP + 30);
  EXPECT_EQ(w.DC2, before.DC2 + 6);
  EXPECT_EQ(w.DC1, before.DC1);
  EXPECT_EQ(p->Abil().m_MacAckAbil[0], fireBefore + 5);
  EXPECT_GE(Sent(SM_ABILITY), 3);
  const TUpgradeObj& u = *p->FUpgradeObj;
  EXPECT_EQ(u.UsedUpgPoint, 3 + 4 + 2);
  EXPECT_EQ(u.UpgradeMaxHP, 30);
  EXPECT_EQ(u.UpgradeMaxHPCnt, 3);
  EXPECT_EQ(u.UpgradeMaxDC, 6);
  EXPECT_EQ(u.UpgradeMaxDcCnt, 2);
  EXPECT_EQ(u.UpgradeFire, 5);
  EXPECT_EQ(u.UpgradeAtomCnt, 1);
  EXPECT_TRUE(Cond(p, kCheckUpgPoint));  // 9 of 10 spent
  Do(p, Act(kUseUpgPoint, {"HP"}));
  EXPECT_EQ(u.UsedUpgPoint, 10);
  EXPECT_FALSE(Cond(p, kCheckUpgPoint));

  THumDataInfo saved;
  ASSERT_TRUE(p->MakeSaveRcd(saved));
  EXPECT_EQ(saved.Data.CanUseUpgPoint, 10);
  EXPECT_EQ(saved.Data.UsedUpgPoint, 10);
  EXPECT_EQ(saved.Data.UpgradeMaxHP, 40);
  EXPECT_EQ(saved.Data.UpgradeMaxDC, 6);
  EXPECT_EQ(saved.Data.UpgradeFire, 5);
  THumanDBExtObj ext;
  ext.ReadString(saved.Data.AppendString, true);
  ASSERT_TRUE(ext.UpgradeObj);
  EXPECT_EQ(ext.UpgradeObj->UsedUpgPoint, 10);
  EXPECT_EQ(ext.UpgradeObj->UpgradeMaxHPCnt, 4);
  EXPECT_EQ(ext.UpgradeObj->UpgradeAtomCnt, 1);
}

TEST_F(UpgPointActions, CleanRestoresTheAbilitiesAndTellsThePlayer) {
  WriteRules();
  ASSERT_EQ(mgr.LoadConfig(), 7);
  TPlayObject* p = At(20, 10, 0);
  const TAbility before = p->Abil().m_WAbil;
  const std::int64_t fireBefore = p->Abil().m_MacAckAbil[0];
  EXPECT_FALSE(Cond(p, kCheckCleanUpgPoint));  // nothing spent
  Do(p, Act(kUseUpgPoint, {"HP", "2"}));
  Do(p, Act(kUseUpgPoint, {"ATOM1"}));
  ASSERT_EQ(p->FUpgradeObj->UsedUpgPoint, 3);
  EXPECT_TRUE(Cond(p, kCheckCleanUpgPoint));
  gate.Clear();
  Do(p, Act(kCleanUpgPoint, {}));
  const TUpgradeObj& u = *p->FUpgradeObj;
  EXPECT_EQ(u.UsedUpgPoint, 0);
  EXPECT_EQ(u.CanUseUpgPoint, 10);  // the earned points stay
  EXPECT_EQ(u.UpgradeMaxHP, 0);
  EXPECT_EQ(u.UpgradeMaxHPCnt, 0);
  EXPECT_EQ(u.UpgradeFire, 0);
  EXPECT_EQ(u.UpgradeAtomCnt, 0);
  EXPECT_EQ(p->Abil().m_WAbil.MaxHP, before.MaxHP);
  EXPECT_EQ(p->Abil().m_MacAckAbil[0], fireBefore);
  EXPECT_EQ(p->m_wUpgrade[3], 0);  // the fixed record's HP slot
  EXPECT_EQ(Lines(), std::vector<std::string>{"你受到的祝福能力已消失。"});
  EXPECT_FALSE(Cond(p, kCheckCleanUpgPoint));
  EXPECT_TRUE(Cond(p, kCheckUpgPoint));  // all ten can be spent again
}

TEST_F(UpgPointActions, LevelsEarnTheirPointsOnceUpToTheHighestLevel) {
  WriteRules();
  ASSERT_EQ(mgr.LoadConfig(), 7);
  TPlayObject* p = PlayerAt(9);
  PlayerUpgradeRecord(*p);
  struct Step {
    int level;
    std::int32_t earned, paidUpTo;
  };
  const Step steps[] = {
      {9, 0, 9},     // no level row reached
      {25, 10, 25},  // 10 and 20
      {15, 10, 25},  // down and up again: nothing twice
      {25, 10, 25},
      {60, 10, 40},  // the row of 50 lies above the highest level (40)
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.level);
    const int before = p->Abil().GetLevel();
    p->Abil().SetLevel(static_cast<std::uint16_t>(s.level));
    p->HasLevelUp(before);
    EXPECT_EQ(p->FUpgradeObj->CanUseUpgPoint, s.earned);
    EXPECT_EQ(p->FUpgradeObj->MaxUpgPointLevel, s.paidUpTo);
    EXPECT_EQ(p->m_wCanUseUpgPoint, s.earned);
  }
}

TEST_F(UpgPointActions, ReloadReplacesTheRulesAndBadRowsAreLogged) {
  // The start's load and the reload group the GM command runs.
  TFrmDB db{TFrmDBLinks{}};
  WriteRules();
  ASSERT_EQ(db.RunLoad(TLoadId::LoadUpgPoint), 7);
  TPlayObject* p = At(10, 10, 0);
  CaptureLog log;
  // Now spending starts at level 12, HP gives 1 a step, and the bad rows
  // are named with their row numbers.
  test::WriteSheetFile(env.Data() / kUpgPointFile,
                       {Cells({{0, N(12)}, {1, N(1)}}), Cells({{0, S("HP")}, {1, N(1)}}),
                        Cells({{0, S("XP")}, {1, N(1)}}), Cells({{0, S("HP")}, {1, N(7)}}),
                        Cells({{0, S("MC")}, {1, N(1.5)}}), Cells({{0, S("SC")}, {1, N(1)}, {2, N(0)}}),
                        Cells({{0, N(12)}, {1, N(9)}}), Cells({{0, N(0)}, {1, N(9)}})});
  ASSERT_EQ(db.ReloadExcle(18), 8);
  EXPECT_EQ(mgr.Count(), 8u);  // the client copy keeps every row
  for (int row : {3, 4, 5, 6, 7, 8}) {
    const std::string mark = std::string(kUpgPointFile) + " row " + std::to_string(row) + ":";
    EXPECT_TRUE(log.Contains(mark)) << mark;
  }
  EXPECT_FALSE(Cond(p, kCheckUpgPoint));  // level 10 is below the new minimum
  p->Abil().SetLevel(12);
  EXPECT_TRUE(Cond(p, kCheckUpgPoint));
  Do(p, Act(kUseUpgPoint, {"HP", "2"}));
  EXPECT_EQ(p->FUpgradeObj->UpgradeMaxHP, 2);  // the second HP row was left out
  for (const char* kind : {"MC", "SC"}) Do(p, Act(kUseUpgPoint, {kind}));
  EXPECT_EQ(p->FUpgradeObj->UsedUpgPoint, 2);  // the bad rows give no rule
  EXPECT_EQ(mgr.Rules().LevelPoints.at(12), 1);  // the first row of a level is kept
}

TEST_F(UpgPointActions, AnUnknownKindIsAScriptError) {
  WriteRules();
  ASSERT_EQ(mgr.LoadConfig(), 7);
  TPlayObject* p = At(20, 10, 0);
  CaptureLog log;
  for (const std::vector<std::string>& params :
       {std::vector<std::string>{"ATOM8"}, {"HP", "x"}, {"HP", "1", "-1"}, {""}}) {
    log.Clear();
    Do(p, Act(kUseUpgPoint, params));
    EXPECT_TRUE(ReportedFor(log, "USEUPGPOINT")) << params[0];
  }
  log.Clear();
  Do(p, Act(kUseUpgPoint, {"MP"}));  // a kind without a row: refused, not a line fault
  EXPECT_FALSE(ReportedFor(log, "USEUPGPOINT"));
  EXPECT_EQ(p->FUpgradeObj->UsedUpgPoint, 0);
}

}  // namespace
}  // namespace quarn::test
