// Player state actions on a real player: the forced attack mode and its
// end, the bag size's bounds, pick-up messages and the filter list, the
// level lock, logging out, the kick through the user engine's door, the
// ranking request, the anti-robot question and the binding request's body.
#include <nlohmann/json.hpp>

#include "PlayerActionTestKit.h"
#include "config/ConfigStore.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayOperate.h"
#include "player/move/PlayScriptSkills.h"
#include "script/actions/SkillActions.h"
#include "script/loaders/LoaderTables.h"

namespace quarn {
void RegisterPlayerMoveRows();  // player/move/PlayMoveRows.cpp
}  // namespace quarn

namespace quarn::test {
namespace {

class StateActions : public PlayerActionTest {
 protected:
  void SetUp() override {
    PlayerActionTest::SetUp();
    RegisterPlayerMoveRows();
    saved = StateActionWorld();
  }
  void TearDown() override {
    SetStateActionWorld(saved);
    PlayerActionTest::TearDown();
  }
  TStateActionWorld saved;
};

TEST_F(StateActions, ForcedAttackModeEndsAndRestores) {
  TPlayObject* p = Player();
  p->m_btAttatckMode = 0;
  Run(&ActionOfSetHumAttackMode, p, Line({"4", "", "3"}));  // no seconds: nothing
  EXPECT_EQ(p->m_btAttatckMode, 0);
  gate.Clear();
  Run(&ActionOfSetHumAttackMode, p, Line({"4", "10", "3", "1"}));
  EXPECT_EQ(p->m_btAttatckMode, 4);
  EXPECT_EQ(p->m_btKillerNum, 3);
  EXPECT_TRUE(p->m_bAddPKPoint);
  ASSERT_NE(LastSent(SM_CHANGEATTACKMODE), nullptr);
  EXPECT_EQ(LastSent(SM_CHANGEATTACKMODE)->head.Recog, 4);
  // A second forced mode keeps the first mode to go back to.
  Run(&ActionOfSetHumAttackMode, p, Line({"5", "10", "0"}));
  EXPECT_EQ(p->m_btKillerNum, -1);
  EXPECT_EQ(p->m_OldAttackMode, 0);
  const Tick end = p->m_OldAttackModeTick;
  EXPECT_EQ(ScriptSkillsDue(*p, GetTickCount64()), end);
  // The client cannot switch while it runs.
  p->ClientChangeAttackMode(1);
  EXPECT_EQ(p->m_btAttatckMode, 5);
  EXPECT_FALSE(RunForcedAttackModeEnd(*p, end - 1));
  clock.Advance(10000);
  RunPlaySteps(TPlayStepKind::Run, *p);
  EXPECT_EQ(p->m_btAttatckMode, 0);
  EXPECT_EQ(p->m_OldAttackModeTick, 0u);
  EXPECT_EQ(LastSent(SM_CHANGEATTACKMODE)->head.Recog, 0);
  // -1 ends the forced time on the next run.
  Run(&ActionOfSetHumAttackMode, p, Line({"2", "100"}));
  Run(&ActionOfSetHumAttackMode, p, Line({"-1", "1"}));
  RunPlaySteps(TPlayStepKind::Run, *p);
  EXPECT_EQ(p->m_btAttatckMode, 0);
  // Modes the settings forbid, and numbers past 11, are refused.
  g_DataConfig.Modify([](TGameConfig& c) { c.ClientConf.nAttackMode = 1; });
  Run(&ActionOfSetHumAttackMode, p, Line({"3", "5"}));
  Run(&ActionOfSetHumAttackMode, p, Line({"12", "5"}));
  g_DataConfig.Modify([](TGameConfig& c) { c.ClientConf.nAttackMode = 4095; });
  EXPECT_EQ(p->m_btAttatckMode, 0);
  EXPECT_EQ(p->m_OldAttackModeTick, 0u);
}

TEST_F(StateActions, BagSizeBounds) {
  TPlayObject* p = Player();
  g_DataConfig.Modify([](TGameConfig& c) { c.nBagOrgSize = 60; });
  struct Case {
    const char* count;
    std::int32_t want;
  };
  for (const Case& c : {Case{"500", 224}, Case{"0", 60}, Case{"100", 100}, Case{"1000000000", 224}}) {
    Run(&ActionOfSetHumBagSize, p, Line({c.count}));
    EXPECT_EQ(p->BagSize(), c.want) << c.count;
  }
  CaptureLog log;
  Run(&ActionOfSetHumBagSize, p, Line({"-5"}));
  Run(&ActionOfSetHumBagSize, p, Line({"NoSuchVar"}));
  EXPECT_EQ(p->BagSize(), 224);
  EXPECT_TRUE(ReportedFor(log, "EXTBAGOPENITEMCOUNT"));
  g_DataConfig.Modify([](TGameConfig& c) { c.nBagOrgSize = 42; });
}

TEST_F(StateActions, PickUpMessagesAndFilter) {
  TPlayObject* p = Player();
  gate.Clear();
  TQuestActionInfo start = Line({});
  start.nCMDCode = 538;
  Run(&ActionOfAUTOPICKITEMBYBTN, p, start);
  EXPECT_EQ(LastSent(SM_PICKUPMOD)->head.Recog, 1);
  EXPECT_EQ(LastSent(SM_PICKUPMOD)->head.Param, p->m_AutoPickRunDelay);
  TQuestActionInfo stop = Line({});
  stop.nCMDCode = 539;
  Run(&ActionOfAUTOPICKITEMBYBTN, p, stop);
  EXPECT_EQ(LastSent(SM_PICKUPMOD)->head.Recog, 0);
  Run(&ActionOfSetSpriteMode, p, Line({"3"}));
  EXPECT_EQ(p->m_AutoPickItemsFlag, 3);
  Run(&ActionOfStopPickUpItems, p, Line({}));
  EXPECT_EQ(p->m_AutoPickItemsFlag, 0);
  EXPECT_EQ(Sent(SM_PICKUPMONMOD), 2);
  Run(&ActionOfSTOPAUTOATTACK, p, Line({}));
  EXPECT_EQ(Sent(SM_STOPAUTOATTACT), 1);
  Run(&ActionOfSETPICKITEMTOBAG, p, Line({"1", "2"}));
  EXPECT_EQ(LastSent(SM_SENDSETPICKITEMTOBAG)->head.Param, 2);

  Run(&ActionOfsetSpriteUnpickItem, p, Line({"Sword|\"Big Potion\"|Herb"}));
  EXPECT_EQ(p->m_FilterUnPickList, (std::vector<std::string>{"Sword", "Big Potion", "Herb"}));
  EXPECT_EQ(LastSent(SM_SPRITEUNPICKITEM)->head.Recog, 3);
  EXPECT_TRUE(p->CheckUnPickupItem("herb"));
  Run(&ActionOfsetSpriteUnpickItem, p, Line({"-1"}));
  EXPECT_TRUE(p->m_FilterUnPickList.empty());
  EXPECT_EQ(LastSent(SM_SPRITEUNPICKITEM)->head.Recog, 0);
  p->m_FilterUnPickList = {"x"};
  const int sent = Sent(SM_SPRITEUNPICKITEM);
  Run(&ActionOfsetSpriteUnpickItem, p, Line({""}));
  EXPECT_TRUE(p->m_FilterUnPickList.empty());
  EXPECT_EQ(Sent(SM_SPRITEUNPICKITEM), sent);
  // A long filter is kept whole.
  std::string many;
  for (int i = 0; i < 8000; ++i) many += "Name" + std::to_string(i) + "|";
  Run(&ActionOfsetSpriteUnpickItem, p, Line({many}));
  EXPECT_EQ(p->m_FilterUnPickList.size(), 8001u);  // the last "|" adds an empty name
}

TEST_F(StateActions, DelimitedTextSplits) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"a|b", {"a", "b"}},
      {"a b", {"a", "b"}},  // blanks separate too
      {"a||b", {"a", "", "b"}},
      {"\"a b\"|c", {"a b", "c"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"a|", {"a", ""}},
      {"  a  ", {"a"}},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(SplitDelimitedText(text, '|'), want) << text;
}

TEST_F(StateActions, LockLevelLogoutRunAndRank) {
  TPlayObject* p = PlayerAt(33);
  Run(&ActionOfSetlocklevel, p, Line({"3", "50"}));
  EXPECT_EQ(p->m_nLockLevelType, 0);
  Run(&ActionOfSetlocklevel, p, Line({"2", "0"}));
  EXPECT_EQ(p->m_nLockLevelType, 2);
  EXPECT_EQ(p->m_nLockLevel, 33);
  Run(&ActionOfSetlocklevel, p, Line({"1", "70"}));
  EXPECT_EQ(p->m_nLockLevel, 70);
  gate.Clear();
  Run(&ActionOfNoRun, p, Line({"1"}));
  EXPECT_TRUE(p->m_boNoRunOnly);
  EXPECT_EQ(LastSent(SM_NORUNONLYMSG)->head.Recog, 1);
  Run(&ActionOfNoRun, p, Line({"0"}));
  EXPECT_FALSE(p->m_boNoRunOnly);
  p->m_boReconnection = true;
  Run(&ActionOfLogOut, p, Line({}));
  EXPECT_EQ(p->m_boSoftClose.load(), 21);
  EXPECT_FALSE(p->m_boReconnection.load());
  // Twice before the worker's pass: one rebuild asked for.
  auto& sortNow = g_DataConfig->Runtime().iSortNow;
  sortNow = 0;
  Run(&ActionOfRefreshRank, p, Line({}));
  Run(&ActionOfRefreshRank, p, Line({}));
  EXPECT_EQ(sortNow.load(), 1);
  sortNow = 0;
}

TEST_F(StateActions, ForceKickAndBindingRequest) {
  TPlayObject* p = Player();
  std::vector<std::pair<std::string, int>> kicks;
  std::vector<std::string> binds;
  TStateActionWorld w;
  w.KickPlayObjectEx = [&](const std::string& id, int type) { kicks.emplace_back(id, type); };
  w.BindWeChat = [&](const std::string& body) { binds.push_back(body); };
  w.SdkVerifyURL = [] { return std::string("https://verify.example/"); };
  SetStateActionWorld(w);
  Run(&ActionOfForceKick, p, Line({"U_Other"}));
  ASSERT_EQ(kicks.size(), 1u);
  EXPECT_EQ(kicks[0], (std::pair<std::string, int>{"U_Other", 2}));
  p->m_sAccount = "acc1";
  g_DataConfig->Runtime().sRegionServerName.Set("Region");
  Run(&ActionOfBindWeChat, p, Line({"3"}));
  ASSERT_EQ(binds.size(), 1u);
  const std::string golden = std::string("{\"roleid\":\"U_Hero1\",\"domain\":\"https://verify.example/\",") +
                             "\"servername\":\"Region\",\"rolename\":\"Hero1\",\"serverid\":\"" +
                             g_DataConfig->sServerName + "\",\"bind\":\"1\",\"account\":\"acc1\",\"type\":3}";
  EXPECT_EQ(binds[0], golden);
  g_DataConfig->Runtime().sRegionServerName.Set("");
  // Without its door the request logs that its subsystem is missing.
  SetStateActionWorld({});
  Run(&ActionOfBindWeChat, p, Line({"3"}));
  EXPECT_EQ(binds.size(), 1u);
}

TEST_F(StateActions, AntiRobotQuestion) {
  TPlayObject* p = Player();
  auto list = std::make_shared<std::vector<TAntiRobotNode>>();
  TAntiRobotNode q;
  q.nIdx = 7;
  q.nAnswer = 2;
  q.sQuestionName = "1+1?";
  q.sQuestion[0] = "1";
  q.sQuestion[1] = "2";
  q.sQuestion[2] = "3";
  q.sQuestion[3] = "4";
  list->push_back(q);
  auto old = LoaderTables().AntiRobotQuestion.Get();
  LoaderTables().AntiRobotQuestion.Swap(list);
  gate.Clear();
  Run(&ActtionOfAntiRobot, p, Line({}));
  LoaderTables().AntiRobotQuestion.Swap(old);
  const TSentMsg* m = LastSent(SM_ANTIROBOT);
  ASSERT_NE(m, nullptr);
  const nlohmann::json j = nlohmann::json::parse(m->body, nullptr, false);
  ASSERT_TRUE(j.is_object());
  EXPECT_EQ(j["Question"], "1+1?");
  ASSERT_EQ(j["Answers"].size(), 4u);
  EXPECT_EQ(p->m_nAntiRobotQuestion, 7);
  ASSERT_GE(p->m_nAntiRobotAnswer, 1);
  ASSERT_LE(p->m_nAntiRobotAnswer, 4);
  EXPECT_EQ(j["Answers"][p->m_nAntiRobotAnswer - 1], "2");
  EXPECT_EQ(Ran("@beforeAntiRobot"), 1);
}

}  // namespace
}  // namespace quarn::test
