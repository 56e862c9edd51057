// The dispatcher's world, timer, notice, switch, GM command, client dialog
// and item field actions on a real player, with the client's answers read
// back from the gate.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "DispatchTestKit.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayScriptRows.h"
#include "script/dispatch/DispatchParts.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/ScriptVars.h"
#include "world/creature/TimesTask.h"
#include "support/CaptureLog.h"
#include "support/MapFiles.h"
#include "support/TempDir.h"
#include "world/maps/MapFlag.h"
#include "world/maps/MapManager.h"
#include "world/thread/AssistChat.h"
#include "world/thread/NpcTimers.h"
#include "world/thread/WorldContext.h"

namespace quarn::test {
namespace {


// Runs script action lines on a player and checks what they leave behind: queued messages, player
// fields, log entries or calls into installed hooks. DispatchLine builds a line, Run executes a
// list of them, and Queued returns the messages waiting for the player. Where the client's view
// matters, the message is passed to Operate on the worker thread and the packet is read back with
// Of. Time moves only when a test advances the clock, so limits can be tested to the millisecond.
// An action may end its list early, which tests detect by adding a second line with a visible
// effect.
TEST_F(DispatchActionsTest, MapMoveSpreadsAndTheWalkTestEndsTheList) {
  TPlayObject* p = Player();
  struct Case {
    std::vector<std::string> params;
    int lo, hi;
  };
  for (const Case& c : {Case{{"3", "100", "200", "0", "0"}, 0, 0}, Case{{"3", "100", "200", "2", "0"}, -2, 2}}) {
    for (int i = 0; i < 20; ++i) {
      Run(p, {DispatchLine(2, c.params)});
      auto q = Queued(p);
      ASSERT_EQ(q.size(), 1u);
      EXPECT_EQ(q[0].wIdent, RM_CDM_MAPMOVE);
      EXPECT_GE(q[0].nParam1 - 100, c.lo);
      EXPECT_LE(q[0].nParam1 - 100, c.hi);
      EXPECT_GE(q[0].nParam2 - 200, c.lo);
      EXPECT_LE(q[0].nParam2 - 200, c.hi);
      EXPECT_EQ(q[0].nParam3, SPACEMOVE_DEFAULT);
      EXPECT_EQ(q[0].sMsg, "3");
    }
  }
  // With the walk test to a map that is not there: nothing queued and the
  // next line does not run; the run's result is unchanged.
  EXPECT_TRUE(Run(p, {DispatchLine(2, {"nowhere", "1", "1", "0", "1"}), DispatchLine(59, {"3"})}));
  EXPECT_TRUE(Queued(p).empty());
}

TEST_F(DispatchActionsTest, ChineseMapNamesAndDiceLabelsReachTheRowsConvertedOnce) {
  TPlayObject* p = Player();
  const struct {
    std::int32_t code;
    std::vector<std::string> params;
    std::int32_t ident;
    std::string text;
  } rows[] = {
      {2, {"比奇城", "100", "200"}, RM_CDM_MAPMOVE, "比奇城"},
      {59, {"盟重·土城"}, RM_CDM_MAPMOVE, "盟重·土城"},
      {84, {"1", "@掷骰子"}, RM_PLAYDICE, "@掷骰子"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    Run(p, {DispatchLine(r.code, r.params)});
    auto q = Queued(p);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].wIdent, r.ident);
    // The queue hands texts out in GBK: one conversion, not two.
    EXPECT_EQ(q[0].sMsg, Utf8ToGbk(r.text));
    // Only the dice message is followed to the client. Its JSON carries UTF-8, so the label must
    // come back exactly as the script wrote it.
    if (r.ident != RM_PLAYDICE) continue;
    gate.Clear();
    worker.Sync([&] { p->Operate(q[0]); });
    const auto sent = Of(SM_PLAYDICE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(sent[0].body)["callback"], r.text);
  }
}

TEST_F(DispatchActionsTest, RevivalWaitHoldsMapAtAnySettingButMapMoveOnlyAboveOneSecond) {
  // 800 ms lies below the one second from which MAPMOVE starts to observe the wait. With 500 ms
  // gone, MAP refuses and tells the player, while MAPMOVE still goes through.
  g_DataConfig.Modify([](TGameConfig& c) { c.nRevivalMoveTime = 800; });
  TPlayObject* p = Player();
  clock.Advance(10000);
  p->m_dwRevivalTick = GetTickCount64();
  clock.Advance(500);
  Run(p, {DispatchLine(59, {"3"})});
  EXPECT_TRUE(Queued(p).empty());
  EXPECT_EQ(Lines(), std::vector<std::string>{"请稍后再使用此功能"});
  Run(p, {DispatchLine(2, {"3", "5", "6"})});
  EXPECT_EQ(Queued(p).size(), 1u);
}

TEST_F(DispatchActionsTest, TimeRecallBringsThePlayerBackAfterTheMinutes) {
  TPlayObject* p = Player();
  p->m_sMapName = "0";
  p->m_nCurrX = 12;
  p->m_nCurrY = 34;
  const Tick start = GetTickCount64();
  Run(p, {DispatchLine(6, {"5"})});
  EXPECT_TRUE(p->m_boTimeRecall);
  // The parameter counts minutes: 5 gives 300000 ms, added to the current tick. The present place
  // is saved as the place to return to.
  EXPECT_EQ(p->m_dwTimeRecallTick, start + 300000u);
  EXPECT_EQ(p->m_sMoveMap, "0");
  EXPECT_EQ(p->m_nMoveX, 12);
  // One millisecond short of the limit nothing may happen; the next one reaches the stored tick
  // exactly, and that already counts as due.
  clock.Advance(299999);
  RunTimeRecall(*p);
  EXPECT_TRUE(p->m_boTimeRecall);
  clock.Advance(1);
  RunTimeRecall(*p);
  EXPECT_FALSE(p->m_boTimeRecall);
  // BREAKTIMERECALL drops a pending one.
  Run(p, {DispatchLine(6, {"1"}), DispatchLine(118, {})});
  // Both lines ran in one list, so the recall was set and dropped again before any time passed.
  EXPECT_FALSE(p->m_boTimeRecall);
}

TEST_F(DispatchActionsTest, ServerTimersRestartWithTheNewerPeriodAndStop) {
  TPlayObject* p = Player();
  Run(p, {DispatchLine(438, {"7", "5"})});
  clock.Advance(2000);
  // The same id replaces the running timer and does not add a second one: the period becomes 9
  // seconds, stored as 9000 ms, and the start moves to the present tick.
  Run(p, {DispatchLine(438, {"7", "9"})});
  TNpcTimer t;
  ASSERT_TRUE(NpcTimers().Find(7, t));
  EXPECT_EQ(t.nRunTick, 9000u);
  EXPECT_EQ(t.nStartTime, GetTickCount64());
  EXPECT_EQ(NpcTimers().Count(), 1);
  // Stopping id 8, which was never started, must leave the rest of the list unharmed.
  Run(p, {DispatchLine(445, {"7"}), DispatchLine(445, {"8"})});
  EXPECT_EQ(NpcTimers().Count(), 0);
}

TEST_F(DispatchActionsTest, DiceArePackedAndTheClientGetsTheFaces) {
  TPlayObject* p = Player();
  p->Vart().SetVar(200, 3, "D0");
  p->Vart().SetVar(201, 5, "D1");
  // D4 goes into the second packed number, where 0x1FF is cut to 0xFF. Without the cut its extra
  // bit would spill into the next die.
  p->Vart().SetVar(204, 0x1FF, "D4");  // only the low byte goes
  Run(p, {DispatchLine(84, {"2", "@diced"})});
  EXPECT_EQ(p->m_sPlayDiceLabel, "@diced");
  auto q = Queued(p);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].wIdent, RM_PLAYDICE);
  EXPECT_EQ(q[0].wParam, 2);
  // One byte per die, the first one lowest: 3 + 5 * 256 = 1283.
  EXPECT_EQ(q[0].nParam1, 1283);
  EXPECT_EQ(q[0].nParam2, 0xFF);
  EXPECT_EQ(q[0].BaseObject, &npc);
  gate.Clear();
  worker.Sync([&] { p->Operate(q[0]); });
  auto sent = Of(SM_PLAYDICE);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].head.Param, 2);
  const auto j = nlohmann::json::parse(sent[0].body);
  EXPECT_EQ(j["callback"], "@diced");
  EXPECT_EQ(j["npcid"], 77);
  // The message says two dice, so the client gets two faces, although the D4 value travelled in
  // the queued message too.
  EXPECT_EQ(j["arr"], nlohmann::json::array({3, 5}));
}

TEST_F(DispatchActionsTest, IconSlotsZeroToTenAndAnythingElseIsAScriptError) {
  TPlayObject* p = Player();
  CaptureLog log;
  Run(p, {DispatchLine(86, {"10", "1", "eff"})});
  // The message text names 0..9, but slot 10 is accepted without it; 11 is the first slot refused.
  EXPECT_FALSE(log.Contains("不在0..9范围", TLogChannel::Script));
  Run(p, {DispatchLine(86, {"11", "1", "eff"})});
  EXPECT_TRUE(log.Contains("不在0..9范围", TLogChannel::Script));
}

TEST_F(DispatchActionsTest, AnswerSwitchesSetTheTriggersAnswer) {
  TPlayObject* p = Player();
  struct Case {
    std::int32_t code;
    std::string param;
    bool answer;
  };
  // Codes 395 and 475 read the same parameter in opposite senses: "1" gives true for the first and
  // false for the second.
  for (const Case& c : {Case{395, "1", true}, Case{395, "0", false}, Case{399, "1", true}, Case{401, "2", false},
                        Case{400, "", true}, Case{475, "1", false}, Case{475, "0", true}, Case{490, "1", false}}) {
    // Starting from the opposite value makes each case prove that the action wrote the answer,
    // since an untouched field would fail.
    p->m_qfTempBoolean = !c.answer;
    Run(p, {DispatchLine(c.code, {c.param})});
    EXPECT_EQ(p->m_qfTempBoolean, c.answer) << c.code << " " << c.param;
  }
}

TEST_F(DispatchActionsTest, GmExecuteRunsAtLevelTenWithOneArgumentPerParameter) {
  RecordingChat chat;
  TPlayObject* p = Player();
  p->SetPermission(0);
  // "self" is replaced by the player's name, and "a b" stays one argument despite its space.
  Run(p, {DispatchLine(7, {"Move", "self", "a b", "7"})});
  // Queued: nothing runs while the script is on the stack.
  EXPECT_EQ(chat.runs, 0);
  ASSERT_EQ(chat.queued.size(), 1u);
  chat.Drain();
  ASSERT_EQ(chat.runs, 1);
  EXPECT_EQ(chat.word, "Move");
  EXPECT_EQ(chat.args, (std::vector<std::string>{"Hero1", "a b", "7"}));
  // The command runs at level 10 by its own setting. The player's permission is 0 while it runs
  // and afterwards, so no raised rights remain.
  EXPECT_EQ(chat.lastLevel, 10);
  EXPECT_EQ(chat.seenPermission, 0);
  EXPECT_EQ(p->m_btPermission, 0);
  // A line break is refused with a script error; nothing runs.
  CaptureLog log;
  Run(p, {DispatchLine(7, {"Move", "self", "x\nKick all"})});
  EXPECT_TRUE(chat.queued.empty());
  EXPECT_EQ(chat.runs, 1);
  EXPECT_TRUE(log.Contains("GMEXECUTE", TLogChannel::Script));
}

TEST_F(DispatchActionsTest, NameQueriesBindTheNameAndRunTheAnswerLabels) {
  SqliteNames db;
  db.Exec("INSERT INTO TBL_CHARACTER VALUES('Taken1')");
  // The doubled quote is SQL escaping; the stored name is o'neil--. It sits in the hero table, yet
  // the query for a human name has to find it, so both tables count as taken.
  db.Exec("INSERT INTO TBL_HERO VALUES('o''neil--')");
  SetScriptNameQuery([&db](const std::string& n) { return db.Query(n); });
  TPlayObject* p = Player();
  // The text variable lets a case pass "S1" and have the name behind it, Taken1, looked up.
  p->Vart().SetStringVal(ScriptVarNo("S1"), "Taken1", "S1");
  struct Case {
    std::int32_t code;
    std::string name;
    std::string label;
  };
  // Names with quotes and comment marks are compared as plain values: o'neil-- is found, and the
  // one with OR matches no row. 31 characters are too many for a human name, and 2 are too few for
  // a hero.
  for (const Case& c : {Case{18, "FreeName", "@QueryHumNameOK"}, Case{18, "Taken1", "@HumNameExists"},
                        Case{18, "S1", "@HumNameExists"}, Case{18, "o'neil--", "@HumNameExists"},
                        Case{18, "o' OR 1=1 --", "@QueryHumNameOK"}, Case{18, std::string(31, 'x'), "@NameLengthFail"},
                        Case{726, "ab", "@HeroNameLengthFail"}, Case{726, "FreeHero", "@QueryHeroNameOK"}}) {
    host.gotos.clear();
    const int before = db.queries;
    Run(p, {DispatchLine(c.code, {c.name})});
    // The label that announces the query runs first in every case, even when the length then
    // fails.
    const std::string first = c.code == 18 ? "@QueryingHumName" : "@QueryingHeroName";
    EXPECT_EQ(host.gotos, (std::vector<std::string>{first, c.label})) << c.name;
    // A name of the wrong length must be turned away before the database is asked, so the query
    // count does not move.
    EXPECT_EQ(db.queries - before, c.label.find("Length") == std::string::npos ? 1 : 0) << c.name;
  }
}

// SENDWENDRIXTYPE hands the module index and the player's account to the
// platform report; without a module nothing goes.
TEST_F(DispatchActionsTest, PlatformReportCarriesTheModuleAndTheAccount) {
  TPlayObject* p = Player();
  p->m_sAccount = "acct-9";
  std::vector<std::pair<std::string, std::string>> reports;
  // Only this one hook is replaced; the rest of the dispatch world stays as the fixture set it up.
  EditDispatchWorld([&reports](TDispatchWorld& w) {
    w.SendWendrixType = [&reports](const std::string& m, const std::string& a) { reports.emplace_back(m, a); };
  });
  Run(p, {DispatchLine(753, {""})});
  EXPECT_TRUE(reports.empty());
  Run(p, {DispatchLine(753, {"12"})});
  EXPECT_EQ(reports, (std::vector<std::pair<std::string, std::string>>{{"12", "acct-9"}}));
}

TEST_F(DispatchActionsTest, ClientNoticesCarryTheirIdentAndBody) {
  TPlayObject* p = Player();
  Run(p, {DispatchLine(254, {"one", "", "three"})});
  auto big = Of(SM_NPCOPENBIGDLG);
  ASSERT_EQ(big.size(), 1u);
  const auto j = nlohmann::json::parse(big[0].body);
  // An empty parameter is left out of the object and the later ones keep their numbers, so "three"
  // is still Param3.
  EXPECT_EQ(j, nlohmann::json({{"UserID", "77"}, {"Cmd", "OPENMERCHANTBIGDLG"}, {"Param1", "one"}, {"Param3", "three"}}));

  // An empty sixth parameter stops the message altogether.
  Run(p, {DispatchLine(738, {"1", "2", "3", "4", "5", ""})});
  EXPECT_TRUE(Of(SM_SENDPCADDBUT).empty());
  Run(p, {DispatchLine(738, {"1", "2", "3", "4", "5", "6"})});
  ASSERT_EQ(Of(SM_SENDPCADDBUT).size(), 1u);
  // The three parameters not given still take up their places as empty fields, so the client can
  // read each value by its position.
  EXPECT_EQ(Of(SM_SENDPCADDBUT)[0].body, "1|2|3|4|5|6|||");

  Run(p, {DispatchLine(423, {"12", "2", "3"})});
  EXPECT_TRUE(Of(SM_PLAYSOUND).empty());
  Run(p, {DispatchLine(423, {"12", "2", "0"})});
  ASSERT_EQ(Of(SM_PLAYSOUND).size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(Of(SM_PLAYSOUND)[0].body), nlohmann::json({{"id", 12}, {"playcount", 2}}));

  // Of the two 619 lines only the one starting with 4 reaches the client, so a single message with
  // "yes" is expected.
  Run(p, {DispatchLine(460, {"1", "2", "3", "tx"}), DispatchLine(619, {"0", "no"}), DispatchLine(619, {"4", "yes"})});
  ASSERT_EQ(Of(SM_SetFrontTime).size(), 1u);
  EXPECT_EQ(Of(SM_SetFrontTime)[0].head.Recog, 1);
  EXPECT_EQ(Of(SM_SetFrontTime)[0].body, "tx");
  ASSERT_EQ(Of(SM_CUSTMESSAGE).size(), 1u);
  EXPECT_EQ(Of(SM_CUSTMESSAGE)[0].body, "yes");
}

TEST_F(DispatchActionsTest, ScreenEffectsToEveryoneSkipDummiesAndFilteringPlayers) {
  TPlayObject* p = Player("Caster");
  TPlayObject* dummy = Player("Dummy");
  dummy->m_boDummyObject = true;
  TPlayObject* quiet = Player("Quiet");
  TPlayObject* other = Player("Other");
  // Left out of the ready loop below, so this player is in the online list but must not receive
  // anything.
  TPlayObject* loading = Player("Loading");  // not ready yet
  for (TPlayObject* x : {p, dummy, quiet, other}) x->m_boReadyRun = true;
  // The filter is switched on through its own action, which ties the two script commands together.
  Run(quiet, {DispatchLine(368, {"1"})});
  EXPECT_TRUE(quiet->m_boFilterGlobalMsg);
  TDispatchWorld w;
  w.OnlinePlayers = [&](std::vector<TPlayObject*>& out) { out = {p, dummy, quiet, other, loading}; };
  SetDispatchWorld(w);
  gate.Clear();
  // An effect id of 0 sends nothing to anyone, whatever the other values are.
  Run(p, {DispatchLine(522, {"0", "1", "2", "3", "4", "5", "1"})});
  EXPECT_TRUE(Of(SM_SCREFFECTS).empty());
  Run(p, {DispatchLine(522, {"5", "1", "2", "3", "4", "6", "1"})});
  auto sent = Of(SM_SCREFFECTS);
  // Five players are listed; the dummy, the filtering one and the one still loading drop out.
  ASSERT_EQ(sent.size(), 2u);  // the caster and the other one
  EXPECT_EQ(sent[0].body,
            "{\"nEffectItemId\":5,\"nEffectId\":1,\"nClientX\":2,\"nClientY\":3,\"nPlaySpeed\":4,\"nPlayCount\":6,"
            "\"nPlayMode\":1}");
}

TEST_F(DispatchActionsTest, ItemFieldLookupsStoreThroughTheVariableCopy) {
  // The definition has to be complete before Player is called, since that call publishes it.
  TItem& d = Def(2001, "铁扇", 5);
  // The field is a signed byte, so 255 becomes -1, and that is the value the script variable has
  // to show.
  d.Source = static_cast<std::int8_t>(255);
  d.Price = 400;
  d.Desc = "a sword";
  TPlayObject* p = Player();  // publishes the definitions
  CaptureLog log;
  // Code 325 finds the item by name and 310 by its number. Field names match in any case, and the
  // target's prefix decides whether text or a number is stored.
  Run(p, {DispatchLine(325, {"铁扇", "source", "P1"}), DispatchLine(310, {"2001", "price", "P2"}),
          DispatchLine(325, {"铁扇", "DESC", "S2"}), DispatchLine(310, {"2001", "NOFIELD", "P3"}),
          DispatchLine(310, {"2001", "IDX", "P4"})});
  EXPECT_EQ(p->Vart().GetVar(1, "P1"), -1);
  EXPECT_EQ(p->Vart().GetVar(2, "P2"), 400);
  EXPECT_EQ(p->Vart().GetStringVal(ScriptVarNo("S2"), "S2"), "a sword");
  // An unknown field gives 0 and a log entry; the lines after it still run.
  EXPECT_EQ(p->Vart().GetVar(3, "P3"), 0);
  EXPECT_EQ(p->Vart().GetVar(4, "P4"), 0);  // IDX is a field of the name form only
  EXPECT_TRUE(log.Contains("字段不存在", TLogChannel::Script));
}


TEST_F(DispatchActionsTest, GroupAndGuildLabelCallsPassTheirRangeForm) {
  TPlayObject* p = Player();
  struct Seen {
    std::string who, label;
    bool self = false, ex = false;
    // No call passes -1, so a case in which no hook ran cannot be mistaken for range 0.
    std::int64_t range = -1;
  } seen;
  TDispatchWorld w;
  // The range arrives here as one byte: 300 becomes 300 - 256 = 44. The group form takes the full
  // number and receives 300.
  w.GuildGotoLabel = [&](TPlayObject&, const std::string& l, bool self, std::uint8_t r, bool ex) {
    seen = {"guild", l, self, ex, r};
    return true;
  };
  w.GroupGotoLabel = [&](TPlayObject&, const std::string& l, bool self, std::int32_t r, bool ex) {
    seen = {"group", l, self, ex, r};
    return true;
  };
  w.MapGotoLabel = [&](const std::string& l, const std::string&, TPlayObject*, int self, int r, bool ex) {
    seen = {"map", l, self == 1, ex, r};
  };
  SetDispatchWorld(w);
  struct Case {
    std::int32_t code;
    std::string mode, range;
    std::string who;
    bool self, ex;
    std::int64_t passed;
  };
  // Code 374 differs from 103 only in the ex flag. The mode picks the receivers: 0 and 4 the
  // group, 1 and 5 the guild, 2, 6 and 7 the map.
  for (const Case& c : {Case{103, "1", "300", "guild", false, false, 44}, Case{374, "5", "3", "guild", true, true, 3},
                        Case{103, "0", "300", "group", false, false, 300}, Case{103, "4", "0", "group", true, false, 0},
                        // The map modes keep the acting player among the receivers.
                        Case{103, "6", "300", "map", false, false, 44}, Case{374, "7", "3", "map", false, true, 3},
                        Case{103, "2", "0", "map", false, false, 0}}) {
    seen = {};
    Run(p, {DispatchLine(c.code, {c.mode, "@call", c.range})});
    EXPECT_EQ(seen.who, c.who) << c.mode;
    EXPECT_EQ(seen.label, "@call");
    EXPECT_EQ(seen.self, c.self) << c.mode;
    EXPECT_EQ(seen.ex, c.ex) << c.mode;
    EXPECT_EQ(seen.range, c.passed) << c.mode;
  }
  // Without a label: the script error, nobody called.
  CaptureLog log;
  seen = {};
  Run(p, {DispatchLine(103, {"1", ""})});
  EXPECT_EQ(seen.who, "");
  EXPECT_TRUE(log.Contains("GOTOLABEL", TLogChannel::Script));
}

TEST_F(DispatchActionsTest, DelayedCallsKeepTickOrderAndTheirMapChangeMark) {
  TPlayObject* p = Player();
  Run(p, {DispatchLine(54, {"3000", "@late", "1"}), DispatchLine(54, {"1000", "@early"}),
          DispatchLine(54, {"500", ""})});
  // The call without a label is not stored. The other two are ordered by due time, so the 1000 ms
  // call comes first although it was added second.
  ASSERT_EQ(p->m_DelayTimeList.size(), 2u);
  EXPECT_EQ(p->m_DelayTimeList[0].sTimeGotoLable, "@early");
  EXPECT_FALSE(p->m_DelayTimeList[0].btChangeMapClear);
  EXPECT_EQ(p->m_DelayTimeList[1].sTimeGotoLable, "@late");
  EXPECT_TRUE(p->m_DelayTimeList[1].btChangeMapClear);
  EXPECT_EQ(p->m_DelayTimeList[1].dwTimeGotoTick, GetTickCount64() + 3000);
  EXPECT_EQ(p->m_DelayTimeList[1].TimeGotoNPC, &npc);
}

TEST_F(DispatchActionsTest, TimedTasksNeedTheMarkAndADuration) {
  TPlayObject* p = Player();
  // Two lines are meant to fail for different reasons: the first name lacks the DINGSHICF mark and
  // the second has a duration of 0.
  Run(p, {DispatchLine(740, {"PLAIN_TASK", "5000"}), DispatchLine(740, {"DINGSHICF_A", "0"}),
          DispatchLine(740, {"DINGSHICF_B", "5000"})});
  EXPECT_EQ(p->TimesTask().FindTaskItem("PLAIN_TASK"), nullptr);
  EXPECT_EQ(p->TimesTask().FindTaskItem("DINGSHICF_A"), nullptr);
  EXPECT_NE(p->TimesTask().FindTaskItem("DINGSHICF_B"), nullptr);
  Run(p, {DispatchLine(741, {"DINGSHICF_B"})});
  // Deleting only marks the task. The entry has to survive until the task list runs, so it can
  // still be found here.
  ASSERT_NE(p->TimesTask().FindTaskItem("DINGSHICF_B"), nullptr);
  EXPECT_EQ(p->TimesTask().FindTaskItem("DINGSHICF_B")->nDelete, 1);  // gone on the next run
}

TEST_F(DispatchActionsTest, TimingProbeAndTestHookEndTheList) {
  TPlayObject* p = Player();
  struct Case {
    std::uint8_t permission;
    std::vector<TQuestActionInfo> lines;
    bool secondRuns;
    bool npcAdminMode = false;
  };
  // The second line sets m_qfTempBoolean, which shows whether the list went on. After 731 it does
  // so only at permission 10 with the NPC's admin mode off; 999 ends the list even at 10.
  for (const Case& c : {Case{5, {DispatchLine(731, {"1"}), DispatchLine(395, {"1"})}, false},
                        Case{10, {DispatchLine(731, {"1"}), DispatchLine(395, {"1"})}, true},
                        Case{10, {DispatchLine(731, {"1"}), DispatchLine(395, {"1"})}, false, true},
                        Case{10, {DispatchLine(999, {}), DispatchLine(395, {"1"})}, false}}) {
    p->SetPermission(c.permission);
    p->m_qfTempBoolean = false;
    npc.m_boAdminMode = c.npcAdminMode;
    CaptureLog log;
    Run(p, c.lines);
    // The NPC is shared by all cases, so the mode is taken back before the next one runs.
    npc.m_boAdminMode = false;
    EXPECT_EQ(p->m_qfTempBoolean, c.secondRuns)
        << int(c.permission) << " " << c.lines[0].nCMDCode << " admin mode " << c.npcAdminMode;
    if (c.lines[0].nCMDCode == 999) {
      EXPECT_TRUE(log.Contains("加载脚本调用接口[@cccc]123-222-333!", TLogChannel::Data));
      EXPECT_TRUE(log.Contains("TEST run by NPC Guide", TLogChannel::Script));
    }
  }
}

TEST_F(DispatchActionsTest, KickAndPlayerSwitches) {
  TPlayObject* p = Player();
  Run(p, {DispatchLine(69, {}), DispatchLine(333, {}), DispatchLine(446, {"[VIP]", "300"}),
          DispatchLine(618, {"memo"})});
  EXPECT_TRUE(p->m_boReconnection.load());
  EXPECT_EQ(p->m_boSoftClose.load(), 22);
  EXPECT_FALSE(p->m_boCanCreate);
  EXPECT_EQ(p->m_sVipChatPrefix, "[VIP]");
  // The colour is kept in one byte, so 300 is stored as 44.
  EXPECT_EQ(p->m_nVipChatPrefixColor, 300 & 0xFF);
  EXPECT_EQ(NpcScripts(npc).m_sMemo, "memo");
}

// Script timers are set and cleared from several threads while a pass
// walks them, as the world threads' timer pass does.
TEST_F(DispatchActionsTest, ServerTimersChangeWhileAnotherThreadWalksThem) {
  TPlayObject* p = Player();
  std::atomic<bool> stop{false};
  std::atomic<int> walks{0};
  // Walks without a pause, so that its passes overlap with the 200 rounds of starting and stopping
  // below. The callback also writes to the timers, as a real pass does.
  std::thread walker([&] {
    while (!stop.load()) {
      NpcTimers().Walk([](TNpcTimer& t) { t.nRunTime += 1; });
      ++walks;
    }
  });
  for (int i = 0; i < 200; ++i) {
    // Only the ids 0 to 6 occur, which is why at most seven timers can be left however the two
    // threads interleave.
    const std::string id = std::to_string(i % 7);
    Run(p, {DispatchLine(438, {id, "1"}), DispatchLine(i % 3 == 0 ? 445 : 438, {id, "2"})});
  }
  stop = true;
  // The walker has to be finished before its counter and the final timer count are read.
  walker.join();
  EXPECT_GT(walks.load(), 0);
  EXPECT_LE(NpcTimers().Count(), 7);
}


TEST_F(DispatchActionsTest, MerchantShowWalksOnlyWhenNearOrMovesFirst) {
  TPlayObject* p = Player();
  // The merchant stands two cells away on each axis, well inside the range of 5; moving the player
  // to x 100 later puts 88 cells between them.
  p->m_nCurrX = 10;
  p->m_nCurrY = 10;
  TMerchant m;
  m.m_nIdx = 31;
  m.m_PEnvir = &map;
  m.m_nCurrX = 12;
  m.m_nCurrY = 12;
  TDispatchWorld w;
  w.Merchants = [&m](std::vector<TMerchant*>& out) { out = {&m}; };
  SetDispatchWorld(w);
  // Within range: only the walk message, at once.
  Run(p, {DispatchLine(541, {"31", "5", "0"})});
  auto q = Queued(p);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].wIdent, RM_MISSACT);
  // Queued texts are GBK, so the body is converted back before it is parsed as JSON.
  const auto j = nlohmann::json::parse(GbkToUtf8(q[0].sMsg));
  EXPECT_EQ(j["mapID"], "0");
  EXPECT_EQ(j["targetIndex"], nlohmann::json::array({31}));
  EXPECT_EQ(p->m_nToPointX, 12);
  // Out of range: moved there first (the walk follows later).
  p->m_nCurrX = 100;
  Run(p, {DispatchLine(541, {"31", "5", "0"})});
  q = Queued(p);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].wIdent, RM_CDM_MAPMOVE);
  EXPECT_EQ(q[0].nParam3, 1001);
  // A negative range never finds the merchant; both negative is an error.
  CaptureLog log;
  Run(p, {DispatchLine(504, {"31", "-1"}), DispatchLine(504, {"x", "y"})});
  EXPECT_TRUE(Queued(p).empty());
  EXPECT_TRUE(log.Contains("OPENNPCSHOW", TLogChannel::Script));
}


TEST_F(DispatchActionsTest, MerchantShowToAMapNamedInChineseKeepsTheName) {
  TPlayObject* p = Player();
  p->m_nCurrX = 10;
  p->m_nCurrY = 10;
  // The map belongs to the fixture, so its own name is kept and put back at the end.
  const std::string own = map.sMapName;
  map.sMapName = "比奇";
  TMerchant m;
  m.m_nIdx = 31;
  m.m_PEnvir = &map;
  m.m_nCurrX = 12;
  m.m_nCurrY = 12;
  TDispatchWorld w;
  w.Merchants = [&m](std::vector<TMerchant*>& out) { out = {&m}; };
  SetDispatchWorld(w);
  // Near: the walk message, on to the client by its row.
  Run(p, {DispatchLine(541, {"31", "5", "0"})});
  auto q = Queued(p);
  ASSERT_EQ(q.size(), 1u);
  ASSERT_EQ(q[0].wIdent, RM_MISSACT);
  gate.Clear();
  worker.Sync([&] { p->Operate(q[0]); });
  const auto sent = Of(SM_MISSACT);
  ASSERT_EQ(sent.size(), 1u);
  // The name goes into the queue as GBK and has to leave in the client's JSON as UTF-8; a missing
  // or doubled conversion would garble it.
  EXPECT_EQ(nlohmann::json::parse(sent[0].body)["mapID"], "比奇");
  // Far: the move first, with the map's name as its row reads it.
  p->m_nCurrX = 100;
  Run(p, {DispatchLine(541, {"31", "5", "0"})});
  q = Queued(p);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].wIdent, RM_CDM_MAPMOVE);
  EXPECT_EQ(q[0].sMsg, Utf8ToGbk("比奇"));
  map.sMapName = own;
}

// The worker as the only world thread of a loaded map.
class DispatchWalkThreads final : public IEnvirThreadList {
 public:
  // Keeps a reference only, so the worker has to outlive this list and the map manager that uses
  // it.
  explicit DispatchWalkThreads(WorkerThread& w) : m_w(w) {}
  std::vector<IEnvirThread*> Threads() override { return {&m_w}; }
  // Every id gets the same worker, so whatever thread a map asks for, its work ends up on the one
  // the test can wait for.
  IEnvirThread* CreateThread(std::int32_t) override { return &m_w; }

 private:
  WorkerThread& m_w;
};

TEST_F(DispatchActionsTest, MapMoveWalkTestRefusesABlockedCellAndQueuesAnOpenOne) {
  TempDir dir;
  DispatchWalkThreads threads(worker);
  auto mgr = std::make_unique<TMapManager>();
  // The directory and the thread list have to be set before AddMapInfo, which loads the map file
  // from the first and needs a thread from the second.
  mgr->SetProgramDir(dir.path());
  mgr->SetThreadList(&threads);
  SetEnvirMapManager(mgr.get());
  std::vector<std::string> rows = OpenMapRows(10, 10);
  // A single blocked cell at 3,3 in an otherwise open map; 4,4 beside it stays walkable.
  rows[3][3] = '#';
  WriteTestMap(dir, "Map/W.map", rows);
  ASSERT_NE(mgr->AddMapInfo("W", "", "W", worker.Tid(), MakeDefaultMapFlag()), nullptr);
  TPlayObject* p = Player();
  // The second move goes to an open cell and would be queued by itself, so the empty queue shows
  // that the failed walk test ended the list.
  EXPECT_TRUE(Run(p, {DispatchLine(2, {"W", "3", "3", "0", "1"}), DispatchLine(2, {"W", "4", "4"})}));
  EXPECT_TRUE(Queued(p).empty());
  Run(p, {DispatchLine(2, {"W", "4", "4", "0", "1"})});
  auto q = Queued(p);
  ASSERT_EQ(q.size(), 1u);
  // A move that passed the walk test is queued as SPACEMOVE_SCRIPT, where the plain form uses
  // SPACEMOVE_DEFAULT.
  EXPECT_EQ(q[0].nParam3, SPACEMOVE_SCRIPT);
  // Without the walk test the blocked cell is asked for anyway.
  Run(p, {DispatchLine(2, {"W", "3", "3"})});
  EXPECT_EQ(Queued(p).size(), 1u);
  // The shared pointer goes back to the fixture's manager before the local one is destroyed. That
  // happens on the worker, the thread its map was assigned to.
  SetEnvirMapManager(&maps);
  worker.Sync([&] { mgr.reset(); });
}

}  // namespace
}  // namespace quarn::test
