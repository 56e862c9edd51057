// Lines, notices, buttons, client switches and the task panel of the NPC
// scripts on a real player, read back from the gate; broadcasts through a
// recording world.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "../dispatch/DispatchTestKit.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/ScriptHelpers.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "script/actions/UiActions.h"
#include "script/conditions/Conditions.h"
#include "support/CaptureLog.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn::test {
namespace {

// What the message actions hand to the whole server.
class UiRecordingWorld final : public IWorldSubsystems {
 public:
  // The world pointer is process-wide, so the object registers itself when the fixture is built
  // and withdraws on destruction. Two of these alive at once would overwrite each other's
  // registration.
  UiRecordingWorld() { SetWorldSubsystems(this); }
  ~UiRecordingWorld() override { SetWorldSubsystems(nullptr); }
  // Each override puts its own route in front of the text, so comparing one string catches a wrong
  // route as well as wrong colours or wrong text.
  void SendBroadCastMsg(const std::string& text) override { sent.push_back("plain:" + text); }
  void SendBroadCastMsgColor(const std::string& text, std::int32_t f, std::int32_t b, std::int32_t t) override {
    sent.push_back("colour:" + std::to_string(f) + "," + std::to_string(b) + "," + std::to_string(t) + ":" + text);
  }
  // The last two arguments are not recorded, so a change in them goes unnoticed by the tests that
  // compare this string.
  void SendBroadCastMsgOfFilter(const std::string& text, std::int32_t f, std::int32_t b, std::int32_t mt,
                                const std::string& name, const std::string&, std::int32_t) override {
    sent.push_back("filter:" + std::to_string(f) + "," + std::to_string(b) + "," + std::to_string(mt) + "," + name +
                   ":" + text);
  }
  void SendWorldBaroadCastBody(std::int32_t ident, const std::string& body) override {
    sent.push_back("world:" + std::to_string(ident) + ":" + body);
  }
  std::vector<std::string> sent;
};

class UiActionsTest : public DispatchActionsTest {
 protected:
  // The map description is what %M in a message text turns into; the SENDMSG test expects "Bichon"
  // from here.
  void SetUp() override {
    DispatchActionsTest::SetUp();
    RegisterUiActions();
    map.sMapDesc = "Bichon";
  }
  // The task list and the mission point are reached through free functions and outlive the
  // fixture, so both are emptied here; otherwise the next test would start with this one's values.
  void TearDown() override {
    PublishNewTaskInfoList(nullptr);
    SetMission({});
    DispatchActionsTest::TearDown();
  }
  // Parsing runs with exceptions off: a malformed body comes back as a discarded value in its
  // place, so the count still matches the number of messages sent.
  std::vector<nlohmann::json> Bodies(std::int32_t ident) {
    std::vector<nlohmann::json> out;
    for (const TSentMsg& m : Of(ident)) out.push_back(nlohmann::json::parse(m.body, nullptr, false));
    return out;
  }
  UiRecordingWorld world;
};

TEST_F(UiActionsTest, SendMsgPicksItsFormAndTable) {
  TPlayObject* p = Player();
  struct Case {
    std::vector<std::string> params;
    std::string broadcast;     // what the server was handed, if anything
    std::string line;          // the player's own line, if any (JSON text)
  };
  // The expected lines are compared as text, so this fragment also fixes the order of the keys and
  // not only their values.
  const std::string who = "\"SendName\":\"Hero1\",\"SendId\":\"" + p->m_sUserID + "\"";
  // The first parameter is the type. When the second and third are both numbers they are taken as
  // colours and the fourth is the text: "0, 3, 4, y" gives colours 3 and 4 with the text "y". With
  // a negative colour the text is still the fourth, but it goes out as if no colours were given.
  const Case cases[] = {
      // A third parameter that is no number: form A, the text is "12".
      {{"0", "12", "x", "hello"}, "plain:12", ""},
      // Both colours numeric but one negative: table A.
      {{"2", "255", "-1", "hello"}, "plain:[Guide]hello", ""},
      {{"1", "hi"}, "plain:(*) hi", ""},
      {{"3", "hi"}, "plain:[Hero1]hi", ""},
      {{"12", "all"}, "colour:1,1,12:all", ""},
      {{"0", "3", "4", "y"}, "filter:3,4,0,:y", ""},
      {{"1", "3", "4", "y"}, "filter:3,4,0,:(*) y", ""},
      {{"2", "3", "4", "y"}, "plain:[Guide]y", ""},
      {{"8", "3", "4", "x"}, "colour:3,4,1:x", ""},
      {{"9", "3", "4", "x"}, "colour:3,4,2:x", ""},
      {{"9", "hey"}, "", "{\"Msg\":\"hey\",\"FColor\":1,\"BColor\":1,\"Type\":9," + who + "}"},
      {{"6", "3", "4", "c"}, "", "{\"Msg\":\"c\",\"FColor\":3,\"BColor\":4,\"Type\":0}"},
      {{"10", "3", "4", "z"}, "", "{\"Msg\":\"z\",\"FColor\":3,\"BColor\":4,\"Type\":3," + who + "}"},
      {{"11", "3", "4", "z"}, "", "{\"Msg\":\"z\",\"FColor\":3,\"BColor\":4,\"Type\":4," + who + "}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params[0] + "/" + c.params[1]);
    // Both recorders are emptied for each row, so a message left over from the row before can
    // neither satisfy nor spoil the next one.
    world.sent.clear();
    gate.Clear();
    Run(p, {DispatchLine(47, c.params)});
    // An empty expectation is a check too: a row that reaches the server must leave the player's
    // own line silent, and the other way round.
    if (c.broadcast.empty())
      EXPECT_TRUE(world.sent.empty());
    else
      EXPECT_EQ(world.sent, std::vector<std::string>{c.broadcast});
    const auto lines = Of(SM_SYSMESSAGE);
    if (c.line.empty()) {
      EXPECT_TRUE(lines.empty());
    } else {
      // The assertion ends the test before the index below can read from an empty list.
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].body, c.line);
    }
  }
  // Types 5 to 7 without colours are the player's own system lines.
  gate.Clear();
  // %M takes the map's description, %D the NPC's name and %s the player's name.
  Run(p, {DispatchLine(48, {"6", "at %M by %D: %s"})});
  EXPECT_EQ(Lines(), std::vector<std::string>{"at Bichon by Guide: Hero1"});
  // A type outside the table sends nothing and reports the line.
  CaptureLog log;
  gate.Clear();
  world.sent.clear();
  Run(p, {DispatchLine(48, {"13", "x"})});
  EXPECT_TRUE(world.sent.empty());
  EXPECT_TRUE(Of(SM_SYSMESSAGE).empty());
  bool reported = false;
  for (const auto& l : log.Lines()) reported |= l.text.find("SENDMSG") != std::string::npos;
  EXPECT_TRUE(reported);
}

TEST(UiLineText, PlaceholdersAreFilledInOnePass) {
  // The inserted name holds a "%x" of its own that must survive. Replacing one placeholder after
  // another would turn "A%xB" into "A3B". Unknown marks such as %q and a lone closing percent sign
  // stay as they are.
  EXPECT_EQ(FillLineMsgText("%S,%s:%X/%y %m %d %q 100%", "A%xB", 3, 4, "Town", "Npc"), "A%xB,A%xB:3/4 Town Npc %q 100%");
  EXPECT_EQ(FillLineMsgText("", "n", 0, 0, "????", "npc"), "");
}

TEST_F(UiActionsTest, CentreNewAndMoveMessagesByScope) {
  TPlayObject* p = Player();
  // The fourth parameter is the scope, and 0 means the player alone. The label appears in the body
  // because one is given; the scope 1 line further down has none, and its body has no Label key.
  Run(p, {DispatchLine(354, {"1", "2", "hello", "0", "5", "@back"})});
  auto bodies = Of(SM_SYSMESSAGE);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].body, R"({"Type":6,"FColor":1,"BColor":2,"Msg":"hello","Time":5,"Label":"@back"})");
  // Scope 5 clears the delayed jumps' panel first; 3 and 6 send nothing.
  gate.Clear();
  Run(p, {DispatchLine(354, {"1", "2", "x", "5", "0"}), DispatchLine(354, {"1", "2", "x", "3", "0"}),
          DispatchLine(354, {"1", "2", "x", "6", "0"})});
  // Three lines ran and two messages came out, both from scope 5, so this one count also proves
  // that scopes 3 and 6 were silent. The order matters: the clearing has to arrive before the new
  // message.
  auto sent = gate.Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].head.Ident, SM_CLEARDELAYGOTO);
  EXPECT_EQ(sent[1].head.Ident, SM_SYSMESSAGE);
  // Scope 1 hands the finished JSON body to the world instead of the player's gate, so it is
  // looked for in the recording world.
  Run(p, {DispatchLine(354, {"1", "2", "w", "1", "3"})});
  ASSERT_EQ(world.sent.size(), 1u);
  EXPECT_EQ(world.sent[0], "world:100:{\"Type\":6,\"FColor\":1,\"BColor\":2,\"Msg\":\"w\",\"Time\":3}");

  gate.Clear();
  // Scope 5 sends nothing for this action, unlike action 354 above. The key here is "time" in
  // lower case where type 6 has "Time", and the text comparison holds both spellings.
  Run(p, {DispatchLine(418, {"7", "8", "n", "0", "9"}), DispatchLine(418, {"7", "8", "n", "5", "9"})});
  bodies = Of(SM_SYSMESSAGE);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].body, R"({"Type":13,"FColor":7,"BColor":8,"Msg":"n","time":9})");

  gate.Clear();
  // After the first parameter come the two colours, the height, the repeat count and the text: 3,
  // 4, 60 and 2 land in FColor, BColor, Y and Count.
  Run(p, {DispatchLine(353, {"1", "3", "4", "60", "2", "plain text"})});
  bodies = Of(SM_SYSMESSAGE);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].body, R"({"FColor":3,"BColor":4,"Y":60,"Count":2,"Msg":"plain text","Type":5})");
}

TEST_F(UiActionsTest, MessageBoxLetsItsButtonLabelsPass) {
  TPlayObject* p = Player();
  // A known page text is put in first, so the test can tell appending from replacing.
  p->m_NPCSayMsg = "page";
  Run(p, {DispatchLine(299, {"Sure?", "", ""})});
  EXPECT_EQ(p->m_NPCSayMsg, "page");
  auto box = Bodies(SM_MENU_OK);
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0]["Msg"], "Sure?");
  EXPECT_EQ(box[0]["UserID"], "77");
  // Each button goes on a line of its own behind the page already open, so that page's text and
  // links remain. Afterwards the label check accepts @yes.
  Run(p, {DispatchLine(299, {"Sure?", "<Yes/@yes>", "<No/@no>"})});
  EXPECT_EQ(p->m_NPCSayMsg, "page\r\n<Yes/@yes>\r\n<No/@no>");
  EXPECT_TRUE(p->LableIsCanJmp("@yes"));
}

TEST_F(UiActionsTest, ButtonsKeepOneEntryPerKeyAndAlwaysTellTheClient) {
  TPlayObject* p = Player();
  // The two numbers form the key "3#4", so the second line overwrites the first entry, yet both
  // lines send a message.
  Run(p, {DispatchLine(351, {"3", "4", "<a/@a>"}), DispatchLine(351, {"3", "4", "<b/@b>"})});
  ASSERT_EQ(p->m_BtnNpcCallList.size(), 1u);
  EXPECT_EQ(p->m_BtnNpcCallList["3#4"], "<b/@b>");
  auto msgs = Of(SM_BUTTON);
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[1].head.Recog, 0);
  EXPECT_EQ(msgs[1].body, R"({"index":3,"subid":4,"content":"<b/@b>"})");
  gate.Clear();
  // Removing 9#9, which was never set, still tells the client; only the second line changes the
  // list. Recog 1 marks a removal, where setting a button sends 0.
  Run(p, {DispatchLine(40, {"9", "9"}), DispatchLine(40, {"3", "4"})});
  msgs = Of(SM_BUTTON);
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].head.Recog, 1);
  EXPECT_EQ(msgs[0].body, R"({"index":9,"subid":9})");
  EXPECT_TRUE(p->m_BtnNpcCallList.empty());

  gate.Clear();
  // An empty second parameter stops the line before anything is sent. The second field may be
  // plain text such as "six", since the stored key is built from 0 and the first number: "0#5".
  Run(p, {DispatchLine(497, {"5", "", "c"})});
  EXPECT_TRUE(Of(SM_ADDBUTTONSHOW).empty());
  Run(p, {DispatchLine(497, {"5", "six", "<go/@go>"})});
  msgs = Of(SM_ADDBUTTONSHOW);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].body, "5,six,<go/@go>");
  EXPECT_EQ(p->m_BtnNpcCallList["0#5"], "<go/@go>");
}

TEST_F(UiActionsTest, SwitchesPanelsAndLoadingValues) {
  TPlayObject* p = Player();
  p->m_SysVal[0] = 0;
  // Switch 6 is refused outright: no message of any kind reaches the client.
  Run(p, {DispatchLine(945, {"6", "1"})});
  EXPECT_TRUE(gate.Sent().empty());
  // Traced on the word: switch 2 on gives 4, switch 0 on gives 5, and switch 0 with the value 7
  // clears its bit and leaves 4. Each of the three lines sends its own message.
  Run(p, {DispatchLine(945, {"2", "1"}), DispatchLine(945, {"0", "1"}), DispatchLine(945, {"0", "7"})});
  EXPECT_EQ(p->m_SysVal[0], 4u);
  EXPECT_EQ(Of(SM_PLAYSETUP).size(), 3u);

  gate.Clear();
  // Kind 5 sends nothing, kind 1 sends only its number in Recog with an empty body, and kind 3
  // carries the group's number and key as JSON.
  Run(p, {DispatchLine(553, {"5", "k"}), DispatchLine(553, {"1", "k"}), DispatchLine(553, {"3", "12", "key"})});
  auto qq = Of(SM_SENDFORQQWX);
  ASSERT_EQ(qq.size(), 2u);
  EXPECT_EQ(qq[0].head.Recog, 1);
  EXPECT_EQ(qq[0].body, "");
  EXPECT_EQ(qq[1].body, R"({"qqGroupUin":"12","qqGroupKey":"key"})");

  // SETAUTOFIGHTSTATUS writes the bit CHECKAUTOFIGHTSTATUS (335) reads;
  // the word's other bits stay.
  RegisterScriptConditions();
  // The condition goes through the real dispatcher on the worker thread. The lambda can capture
  // its locals by reference because Sync returns only after the work has run.
  auto fighting = [&] {
    TQuestConditionInfo c;
    c.nCMDCode = 335;
    bool on = false;
    worker.Sync([&] {
      TScriptPlayerRef ref(p);
      const std::string label = "@main";
      TNpcRun run{npc, ref.get(), label, {}};
      on = ScriptNpcCommands().CheckConditions(run, {c}, false);
    });
    return on;
  };
  // Bit 0x10 belongs to something else and is set beforehand: switching on must give 0x12 and
  // switching off 0x10 again, which a plain assignment of the word would fail.
  p->m_SysVal[kSysValAutoFight] = 0x10u;
  EXPECT_FALSE(fighting());
  Run(p, {DispatchLine(937, {"1"})});
  EXPECT_EQ(p->m_SysVal[kSysValAutoFight], 0x12u);
  EXPECT_TRUE(fighting());
  Run(p, {DispatchLine(937, {"0"})});
  EXPECT_EQ(p->m_SysVal[kSysValAutoFight], 0x10u);
  EXPECT_FALSE(fighting());
  ASSERT_EQ(Of(SM_AUTOFIGHTSTATUS).size(), 2u);

  Run(p, {DispatchLine(829, {"40"}), DispatchLine(830, {"70"})});
  EXPECT_EQ(p->m_setloading, 40);
  EXPECT_EQ(p->m_updataloading, 70);
  // The stored values must also reach the character description, since that record is filled
  // separately from the fields checked above.
  TCharDescPlayerInfo info;
  worker.Sync([&] { p->GetCharDescInfo(info); });
  EXPECT_EQ(info.nSetLoading, 40);
  EXPECT_EQ(info.nUpdataLoading, 70);

  gate.Clear();
  Run(p, {DispatchLine(827, {"3"}), DispatchLine(936, {"1"}), DispatchLine(724, {})});
  ASSERT_EQ(Of(SM_ShowHeadUi).size(), 1u);
  EXPECT_EQ(Of(SM_ShowHeadUi)[0].head.Recog, 3);
  EXPECT_EQ(Of(SM_AUTOFIGHTBTNSHOW).size(), 1u);
  EXPECT_EQ(Of(SM_BINDHUMMSG).size(), 1u);
}

TEST(UiProgressBar, TheTextGetsItsPercentSigns) {
  // A percent sign behind "d" is doubled, and a "%d" without one gains two. "%d%" fits both
  // patterns but must be handled once, giving "%d%%" and not four signs.
  EXPECT_EQ(ProgressBarText("done d%"), "done d%%");
  EXPECT_EQ(ProgressBarText("%d%"), "%d%%");
  EXPECT_EQ(ProgressBarText("at %d now"), "at %d%% now");
  EXPECT_EQ(ProgressBarText("plain"), "plain");
}

TEST_F(UiActionsTest, TaskPanelEntriesAndTheirLabels) {
  TPlayObject* p = Player();
  auto list = std::make_shared<TNewTaskInfoList>();
  TNewTaskInfo t;
  t.ID = 5;
  t.TaskTitle = "Rats";
  t.pickinfo = "kill %s of %s";
  t.haveinfo = "%d left";
  t.Completeinfo = "";
  t.ShowOrder = 2;
  // The first field of a row is matched with the message's flag, and a later match wins: for flag
  // 0 the second row gives animation 12 at 3, 4. The row for 2 is passed over.
  t.TaskEffect = {{0, 11, 1, 2}, {0, 12, 3, 4}, {2, 13, 5, 6}};
  list->push_back(t);
  PublishNewTaskInfoList(list);

  Run(p, {DispatchLine(608, {"5", "3", "rats"})});
  auto m = Of(SM_MISSINFO);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].body,
            R"({"type":5,"head":{"content":"Rats","color":1},"body":{"content":"kill 3 of rats"},"flag":0,)"
            R"("taskid":5,"animID":12,"offsetX":3,"offsetY":4,"order":2})");
  ASSERT_FALSE(host.gotos.empty());
  EXPECT_EQ(host.gotos.back(), "@PickTask");
  // The task's ID is left in the first custom parameter, so the script behind the label can tell
  // which task it was called for.
  EXPECT_EQ(p->m_sCustParam[0], "5");

  // A format that asks for a number: logged, sent with an empty content.
  CaptureLog log;
  gate.Clear();
  Run(p, {DispatchLine(609, {"5", "3"})});
  m = Of(SM_MISSINFO);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(m[0].body)["body"]["content"], "");
  bool logged = false;
  for (const auto& l : log.Lines()) logged |= l.text.find("SendNewTaskInfo:ID 5") != std::string::npos;
  EXPECT_TRUE(logged);

  gate.Clear();
  Run(p, {DispatchLine(611, {"5"})});
  m = Of(SM_MISSINFO);
  ASSERT_EQ(m.size(), 1u);
  // No effect row belongs to flag 3, so the body has no animation or offset keys at all.
  EXPECT_EQ(m[0].body, R"({"type":5,"body":{"content":""},"flag":3,"taskid":5,"order":2})");
  EXPECT_EQ(host.gotos.back(), "@DeleteTask");

  // The EX form keeps the effect texts apart from the task text's.
  gate.Clear();
  // The task text has two places and takes "1" and "2"; the remaining numbers are dropped and do
  // not spill into the effect array.
  Run(p, {DispatchLine(784, {"5", "1", "2", "3", "4", "5", "e1", "e2", "e3", "e4"})});
  m = Of(SM_MISSINFO);
  ASSERT_EQ(m.size(), 1u);
  const auto j = nlohmann::json::parse(m[0].body);
  EXPECT_EQ(j["body"]["content"], "kill 1 of 2");
  EXPECT_EQ(j["body"]["effect"], nlohmann::json::array({"e1", "e2", "e3", "e4"}));

  // An unknown task sends nothing and calls no label.
  gate.Clear();
  // The recorded labels pile up over the whole test, so the count before the line is the
  // reference.
  const std::size_t calls = host.gotos.size();
  Run(p, {DispatchLine(610, {"6"})});
  EXPECT_TRUE(Of(SM_MISSINFO).empty());
  EXPECT_EQ(host.gotos.size(), calls);
}

TEST_F(UiActionsTest, PlayerTimersCountDownAndSkipTheCrossServerWithoutABurst) {
  TPlayObject* p = Player();
  // The parameters are the timer's number, its seconds, its runs and whether it may run on the
  // cross server. Timer 6 leaves the last one out and so is not allowed there.
  Run(p, {DispatchLine(88, {"5", "10", "3", "1"}), DispatchLine(88, {"6", "10", "0"})});
  Tick start = 0;
  worker.Sync([&] {
    ASSERT_EQ(p->m_ArrTimer.size(), 2u);
    for (const TNpcTimer& t : p->m_ArrTimer) {
      EXPECT_EQ(t.nRunTick, 10000u);
      EXPECT_EQ(t.boKFRun, t.btID == 5);
      if (t.btID == 5) EXPECT_EQ(t.nRunTime, 3);
      // One start value serves both timers, so the arithmetic below relies on the two having been
      // armed at the same tick.
      start = t.nStartTime;
    }
  });
  auto fired = [&](const char* label) { return std::count(host.gotos.begin(), host.gotos.end(), label); };
  worker.Sync([&] {
    // On the cross server only the timer allowed there fires; the other
    // neither counts nor catches up in a burst on return.
    p->m_boKuafu = true;
    for (int k = 1; k <= 2; ++k) p->RunTimers(start + 10000u * k);
    p->m_boKuafu = false;
    // Timer 5 fired at 20000 and timer 6 had its start moved along while it was skipped, so one
    // millisecond later neither is due.
    p->RunTimers(start + 20001);
  });
  EXPECT_EQ(fired("@OnTimer5"), 2);
  EXPECT_EQ(fired("@OnTimer6"), 0);
  // Now both periods are over. Timer 5 uses up its third run and is removed, while timer 6, given
  // 0 runs, fires and stays.
  worker.Sync([&] { p->RunTimers(start + 30000); });
  EXPECT_EQ(fired("@OnTimer5"), 3);  // its last run: then it is gone
  EXPECT_EQ(fired("@OnTimer6"), 1);
  worker.Sync([&] {
    ASSERT_EQ(p->m_ArrTimer.size(), 1u);
    EXPECT_EQ(p->m_ArrTimer[0].btID, 6);
  });
  Run(p, {DispatchLine(311, {"6"}), DispatchLine(311, {"9"})});
  worker.Sync([&] { EXPECT_TRUE(p->m_ArrTimer.empty()); });
}

TEST_F(UiActionsTest, MissionPointIsSetWholeAndABadOneKeepsTheOld) {
  TPlayObject* p = Player();
  Run(p, {DispatchLine(262, {"3", "100", "120"})});
  TMissionTarget m = GetMission();
  EXPECT_TRUE(m.boMission);
  EXPECT_EQ(m.sMissionMap, "3");
  EXPECT_EQ(m.nMissionX, 100);
  EXPECT_EQ(m.nMissionY, 120);
  // A coordinate of 0 and an empty map name are each refused as a whole; a partial write would
  // leave map "4" with the old coordinates.
  Run(p, {DispatchLine(262, {"4", "0", "5"}), DispatchLine(262, {"", "5", "5"})});
  m = GetMission();
  EXPECT_EQ(m.sMissionMap, "3");
  EXPECT_EQ(m.nMissionX, 100);
}

}  // namespace
}  // namespace quarn::test
