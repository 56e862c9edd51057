// Delayed jumps, the delayed label with its subject, the timed notice, the
// progress bar, the screen shake, the look-at panel and the spirit effect
// settings of the NPC scripts, on a real player read back from the gate,
// with the injected clock.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../dispatch/DispatchTestKit.h"
#include "config/ConfigStore.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayTimedScript.h"
#include "script/actions/UiActions.h"
#include "support/CaptureLog.h"
#include "support/MapFiles.h"
#include "support/TempDir.h"
#include "world/creature/CharDescRcd.h"
#include "world/maps/MapFlag.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn::test {
namespace {

// The whole-server sends and the online-player look-up the actions use.
class UiTimedWorld final : public IWorldSubsystems {
 public:
  UiTimedWorld() { SetWorldSubsystems(this); }
  ~UiTimedWorld() override { SetWorldSubsystems(nullptr); }
  // This route carries numbers only, so the record is the ident, then recog and param; the scene
  // shake test compares exactly this form.
  void SendWorldBaroadCastNums(std::int32_t ident, std::int64_t recog, std::int64_t param) override {
    sent.push_back(std::to_string(ident) + ":" + std::to_string(recog) + "," + std::to_string(param));
  }
  // Only players listed in online are found, so a test takes somebody offline by emptying the list
  // while the player object itself lives on.
  IWorldPlayer* OnlinePlayer(const std::string& sUserID) override {
    for (IWorldPlayer* p : online)
      if (p->UserID() == sUserID) return p;
    return nullptr;
  }
  std::vector<std::string> sent;
  // These pointers are borrowed; the list does not own the players.
  std::vector<IWorldPlayer*> online;
};

class UiTimedTest : public DispatchActionsTest {
 protected:
  void SetUp() override {
    DispatchActionsTest::SetUp();
    RegisterUiActions();
  }
  // Whether a script-error line names the keyword.
  static bool Reported(CaptureLog& log, const std::string& word) {
    for (const auto& l : log.Lines())
      if (l.text.find(word) != std::string::npos) return true;
    return false;
  }
  // A registered map of the manager, run by no world thread.
  TEnvirnoment* AddArena() {
    // The program directory must be set and the map file written before AddMapInfo, which looks
    // the map up below that directory. Callers assert the result, because a failed load gives
    // null.
    maps.SetProgramDir(dir.path());
    WriteTestMap(dir, "Map/Arena.map", OpenMapRows(10, 10));
    return maps.AddMapInfo("Arena", "", "Arena", 0, MakeDefaultMapFlag());
  }
  // This counts from the start of the test. Clearing the gate does not reset it, so later checks
  // state running totals.
  long Fired(const std::string& label) { return std::count(host.gotos.begin(), host.gotos.end(), label); }
  UiTimedWorld world;
  TempDir dir;
};

TEST_F(UiTimedTest, DelayGotoRefusesBadLinesAndLeavesTheSlotsAlone) {
  TPlayObject* p = Player();
  const std::vector<std::vector<std::string>> bad = {
      {"10", "5", "@main"},  // no slot 10
      {"-1", "5", "@main"},
      {"0", "-1", "@main"},  // a negative delay
      {"0", "x", "@main"},   // no number: -1
      {"0", "5", ""},        // no label
  };
  for (const auto& params : bad) {
    SCOPED_TRACE(params[0] + " " + params[1] + " " + params[2]);
    // A fresh log for each row keeps an earlier row's report from passing for this one.
    CaptureLog log;
    Run(p, {DispatchLine(723, params)});
    EXPECT_TRUE(Reported(log, "DELAYGOTOW"));
  }
  worker.Sync([&] {
    // Looking once at the end is enough: had one of the five lines armed a slot, it would still be
    // armed, as nothing has run the slots.
    for (const TDleaTime& s : p->m_DleaTime) EXPECT_FALSE(s.boTimeGoto);
  });
}

TEST_F(UiTimedTest, DelayGotoFiresOnceAtItsTickAndAnOverwriteWins) {
  TPlayObject* p = Player();
  // "0 0" runs at the next run; slot 3 is armed twice, the second wins.
  Run(p, {DispatchLine(723, {"0", "0", "@now"}), DispatchLine(723, {"3", "5", "@first"}),
          DispatchLine(723, {"3", "2", "@second"}), DispatchLine(723, {"9", "4", "@nine"})});
  // The clock is injected and stands still, so this equals the tick at which the lines above armed
  // their slots.
  const Tick t0 = GetTickCount64();
  worker.Sync([&] { RunDelayGotoSlots(*p, t0); });
  EXPECT_EQ(Fired("@now"), 1);
  worker.Sync([&] {
    EXPECT_FALSE(p->m_DleaTime[0].boTimeGoto);
    // One millisecond before slot 3 is due. The tick is passed in as an argument, so the clock
    // itself need not move.
    RunDelayGotoSlots(*p, t0 + 1999);
  });
  EXPECT_EQ(Fired("@second"), 0);
  worker.Sync([&] {
    // At 2000 slot 3 fires. The run at 10000 fires slot 9 and lies past the 5 seconds of the
    // overwritten @first, so it also shows that nothing is left of that one and that @second does
    // not repeat.
    RunDelayGotoSlots(*p, t0 + 2000);
    RunDelayGotoSlots(*p, t0 + 10000);
  });
  EXPECT_EQ(Fired("@second"), 1);
  EXPECT_EQ(Fired("@first"), 0);
  EXPECT_EQ(Fired("@nine"), 1);
  EXPECT_EQ(Fired("@now"), 1);
  // The due gate of a quiet player knows the earliest armed slot.
  Run(p, {DispatchLine(723, {"4", "7", "@later"})});
  // All earlier slots have fired, so slot 4 alone decides the due tick: 7 seconds after arming.
  worker.Sync([&] { EXPECT_EQ(TimedScriptDue(*p, t0), GetTickCount64() + 7000); });
}

TEST_F(UiTimedTest, DelayGotoOfAGoneNpcIsDroppedAndAnOfflinePlayerWaits) {
  TPlayObject* p = Player();
  FakeNpc gone{"gone"};
  const Tick now = GetTickCount64();
  worker.Sync([&] {
    ArmDelayGotoSlot(*p, 1, now, "@gone", &gone);
    // Clearing the marker makes the NPC count as gone while its memory stays valid for the test.
    // The marker is put back before the object goes out of scope.
    gone.m_dwObjFlag = 0;
    RunDelayGotoSlots(*p, now);
    // The slot is freed even though its label did not run; otherwise it would stay due on every
    // later pass.
    EXPECT_FALSE(p->m_DleaTime[1].boTimeGoto);
    // The slot count itself is one past the last index and is refused with false.
    EXPECT_FALSE(ArmDelayGotoSlot(*p, kDleaTimeSlots, now, "@x", &npc));
    ArmDelayGotoSlot(*p, 2, now, "@back", &npc);
    // The qualifier names the flag of the base class, whichever member of that name a derived
    // class may have.
    p->TCellCreature::m_boOffLinePlay = true;
    RunDelayGotoSlots(*p, now);
    // Being offline holds the jump back without using it up, so the first run after the return
    // fires it although its tick has long come.
    EXPECT_TRUE(p->m_DleaTime[2].boTimeGoto);
    p->TCellCreature::m_boOffLinePlay = false;
    RunDelayGotoSlots(*p, now);
  });
  gone.m_dwObjFlag = IWorldNpc::kLiveMarker;
  EXPECT_TRUE(gone.labels.empty());
  EXPECT_EQ(Fired("@gone"), 0);
  EXPECT_EQ(Fired("@back"), 1);
}

TEST_F(UiTimedTest, DelayedLabelSetsItsSubjectForTheRunOnly) {
  TPlayObject* p = Player();
  TPlayObject* subject = Player("Rat");
  // Zero and negative delays are raised to 10 milliseconds; larger values such as 250 pass
  // unchanged.
  EXPECT_EQ(DelayMsgGotoDelayMs(0), 10u);
  EXPECT_EQ(DelayMsgGotoDelayMs(-5), 10u);
  EXPECT_EQ(DelayMsgGotoDelayMs(250), 250u);
  {
    CaptureLog log;
    Run(p, {DispatchLine(568, {"0", ""})});
    EXPECT_TRUE(Reported(log, "DELAYMSGGOTO"));
  }
  // The row as the delayed message delivers it.
  TBaseObject* seen = nullptr;
  // The subject is set only while the label runs, so it has to be read from inside the call.
  host.onGoto = [&](TPlayObject* who, const std::string&) { seen = who->ParamBaseObj(); };
  TProcessMessage m;
  m.wIdent = RM_DELAYMSGGOTO;
  // The pointer is converted to IWorldNpc before it becomes a number, because under multiple
  // inheritance the address of the whole object may differ from that of its interface part.
  m.nParam1 = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(static_cast<IWorldNpc*>(&npc)));
  const TObjNodeInfor id = subject->FStru;
  // The index fills the low 32 bits and the ident the high 32. Going through uint32 first stops
  // sign extension: an index of -1 would otherwise fill the ident's half with ones. Index 2 with
  // ident 1 gives 4294967298.
  m.nParam2 = static_cast<std::int64_t>(static_cast<std::uint32_t>(id.IdxInArray) |
                                        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(id.Ident)) << 32));
  m.nParam3 = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(id.ObjAddr));
  m.sMsg = "@main";
  worker.Sync([&] { p->Operate(m); });
  EXPECT_EQ(Fired("@main"), 1);
  EXPECT_EQ(seen, subject);
  // Once the label has returned, the subject is cleared, so a later label cannot pick up this one.
  worker.Sync([&] { EXPECT_EQ(p->ParamBaseObj(), nullptr); });
  // A gone NPC runs nothing.
  FakeNpc gone{"gone"};
  gone.m_dwObjFlag = 0;
  m.nParam1 = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(static_cast<IWorldNpc*>(&gone)));
  worker.Sync([&] { p->Operate(m); });
  gone.m_dwObjFlag = IWorldNpc::kLiveMarker;
  EXPECT_EQ(Fired("@main"), 1);
}

TEST_F(UiTimedTest, TimedNoticeLastsAtLeastASecondAndASecondOneReplacesIt) {
  TPlayObject* p = Player();
  Run(p, {DispatchLine(552, {"Soon", "0", "3", "1", "@first", "40"})});
  auto sent = Of(SM_SYSMESSAGE);
  ASSERT_EQ(sent.size(), 1u);
  // The client is told the 0 seconds as written, while the server side below runs for the minimum
  // of 1000 milliseconds.
  EXPECT_EQ(sent[0].body, R"({"Type":14,"Msg":"Soon","FColor":3,"Time":0,"X":40,"isDelete":true})");
  const Tick t0 = GetTickCount64();
  worker.Sync([&] {
    EXPECT_TRUE(p->m_boTimeMsg);
    EXPECT_EQ(p->m_nTimeTick, t0 + 1000);
  });
  // A second notice before the first ends replaces its label and time.
  Run(p, {DispatchLine(552, {"Later", "3", "3", "0", "@second", "0"})});
  worker.Sync([&] {
    // The flag follows the second notice's fourth parameter, 0, and nothing of the first notice's
    // 1 remains.
    EXPECT_FALSE(p->m_boChangeMapClaer);
    RunTimeMsg(*p, t0 + 2999);
  });
  EXPECT_EQ(Fired("@first") + Fired("@second"), 0);
  // Three seconds after the second notice began, its label runs. The first notice would have ended
  // at 1000, so its silence shows that it was replaced and not queued.
  worker.Sync([&] { RunTimeMsg(*p, t0 + 3000); });
  EXPECT_EQ(Fired("@second"), 1);
  EXPECT_EQ(Fired("@first"), 0);
  worker.Sync([&] {
    EXPECT_FALSE(p->m_boTimeMsg);
    // Ending the notice resets the tick and the NPC pointer too, so the run at 9000 finds nothing
    // to fire and no old NPC is kept.
    EXPECT_EQ(p->m_nTimeTick, 0u);
    EXPECT_EQ(p->m_TimeMsgNpc, nullptr);
    RunTimeMsg(*p, t0 + 9000);
  });
  EXPECT_EQ(Fired("@second"), 1);
  // Quotes and line breaks stay inside the JSON text.
  gate.Clear();
  Run(p, {DispatchLine(552, {"say \"hi\"\r\nnow", "1", "3", "0", "", "0"})});
  sent = Of(SM_SYSMESSAGE);
  ASSERT_EQ(sent.size(), 1u);
  // The body is parsed here instead of compared, as the point is that it stays valid JSON; a bad
  // escape gives a discarded value, not an exception.
  const auto j = nlohmann::json::parse(sent[0].body, nullptr, false);
  ASSERT_FALSE(j.is_discarded());
  EXPECT_EQ(j["Msg"], "say \"hi\"\r\nnow");
  // Without a label the notice just ends.
  Run(p, {DispatchLine(552, {"x", "1", "3", "0", "", "0"})});
  worker.Sync([&] {
    // One second is this notice's whole length, so it is due exactly now; an empty label must
    // still let the running flag fall.
    RunTimeMsg(*p, GetTickCount64() + 1000);
    EXPECT_FALSE(p->m_boTimeMsg);
  });
}

TEST_F(UiTimedTest, ProgressBarCompletesOrBreaksOffByItsMode) {
  TPlayObject* p = Player();
  // The bar compares the player's place with the one at its start, so the position is fixed before
  // the line runs.
  p->m_nCurrX = 10;
  p->m_nCurrY = 12;
  Run(p, {DispatchLine(334, {"2", "@done", "load d%", "1", "@broken", "300"})});
  auto box = Of(SM_STARTOPENBOX);
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0].body, R"({"msg":"load d%%","time":2,"dis":1})");
  worker.Sync([&] {
    // The field keeps one byte: 300 becomes 44. The client's "dis" shows the mode, 1, and not this
    // value.
    EXPECT_EQ(p->m_btNoDisJump, 300 & 0xFF);
    RunProgressBar(*p);  // in place, not yet due
    EXPECT_TRUE(p->m_boJump);
    // With a bar running, the due tick is whatever tick is passed in, here 5, because a step can
    // break the bar off at any moment.
    EXPECT_EQ(TimedScriptDue(*p, 5), 5u);  // a running bar is checked on every pass
    p->m_nCurrX = 11;                      // one step
    RunProgressBar(*p);
    EXPECT_FALSE(p->m_boJump);
  });
  EXPECT_EQ(Fired("@broken"), 1);
  EXPECT_EQ(Fired("@done"), 0);
  box = Of(SM_STARTOPENBOX);
  // Breaking off sends a second message with an empty body.
  ASSERT_EQ(box.size(), 2u);
  EXPECT_EQ(box[1].body, "");

  // Mode 0 completes wherever the player is, once the time has passed.
  gate.Clear();
  Run(p, {DispatchLine(334, {"2", "@done", "%d%", "0", "@broken", "0"})});
  EXPECT_EQ(Of(SM_STARTOPENBOX)[0].body, R"({"msg":"%d%%","time":2,"dis":0})");
  worker.Sync([&] {
    p->m_nCurrX = 40;
    // At exactly 2000 milliseconds the bar still runs, because its time must be exceeded and not
    // just reached; the further second completes it. The move to 40 does not matter in mode 0.
    clock.Advance(2000);
    RunProgressBar(*p);
    EXPECT_TRUE(p->m_boJump);  // not past its second yet
    clock.Advance(1000);
    RunProgressBar(*p);
    EXPECT_FALSE(p->m_boJump);
  });
  EXPECT_EQ(Fired("@done"), 1);
  EXPECT_EQ(Fired("@broken"), 1);
  // Only the opening message went out: completing a bar sends no empty one, unlike breaking it
  // off.
  EXPECT_EQ(Of(SM_STARTOPENBOX).size(), 1u);
}

TEST_F(UiTimedTest, MapTimersAreSetRestartedAndSwitchedOff) {
  TEnvirnoment* arena = AddArena();
  ASSERT_NE(arena, nullptr);
  TPlayObject* p = Player();
  // The seconds become milliseconds, 5 to 5000, and the timer's number is its key on the map. The
  // line for the unknown map must not leave a timer on this one.
  Run(p, {DispatchLine(746, {"Arena", "3", "5", "@tick"}), DispatchLine(746, {"Nowhere", "4", "5", "@x"})});
  ASSERT_EQ(arena->m_TTimerArr.size(), 1u);
  EXPECT_EQ(arena->m_TTimerArr.at(3).nRunTick, 5000u);
  EXPECT_EQ(arena->m_TTimerArr.at(3).sLable, "@tick");
  EXPECT_EQ(arena->m_TTimerArr.at(3).nStartTime, GetTickCount64());
  // Given again later: the same timer with the new label, period and start.
  clock.Advance(7000);
  // The clock has moved by 7 seconds, so a start tick equal to the present one shows that the
  // timer was restarted and not merely relabelled.
  Run(p, {DispatchLine(746, {"Arena", "3", "10", "@tock"})});
  ASSERT_EQ(arena->m_TTimerArr.size(), 1u);
  EXPECT_EQ(arena->m_TTimerArr.at(3).nRunTick, 10000u);
  EXPECT_EQ(arena->m_TTimerArr.at(3).sLable, "@tock");
  EXPECT_EQ(arena->m_TTimerArr.at(3).nStartTime, GetTickCount64());
  // An unknown timer number and an unknown map are both ignored, and timer 3 stays.
  Run(p, {DispatchLine(747, {"Arena", "9"}), DispatchLine(747, {"Nowhere", "3"})});
  EXPECT_EQ(arena->m_TTimerArr.size(), 1u);
  Run(p, {DispatchLine(747, {"Arena", "3"})});
  EXPECT_TRUE(arena->m_TTimerArr.empty());
}

TEST_F(UiTimedTest, TimerPeriodsThatWouldWrapAreRefused) {
  TEnvirnoment* arena = AddArena();
  ASSERT_NE(arena, nullptr);
  TPlayObject* p = Player();
  // -1 would wrap to about 49 days, 2^31 to 0 ms (a timer on every tick).
  for (const std::string period : {"-1", "2147483648", "4294968"}) {
    SCOPED_TRACE(period);
    CaptureLog log;
    // The player's timer and the map's timer are tried with the same period, and each must report
    // under its own keyword.
    Run(p, {DispatchLine(88, {"5", period, "0"}), DispatchLine(746, {"Arena", "3", period, "@t"})});
    EXPECT_TRUE(Reported(log, "SETONTIMER"));
    EXPECT_TRUE(Reported(log, "SETENVIRONTIMER"));
  }
  worker.Sync([&] { EXPECT_TRUE(p->m_ArrTimer.empty()); });
  EXPECT_TRUE(arena->m_TTimerArr.empty());
  // The longest period that fits still goes in.
  Run(p, {DispatchLine(88, {"5", "4294967", "0"})});
  worker.Sync([&] {
    ASSERT_EQ(p->m_ArrTimer.size(), 1u);
    // 4294967000 is 295 below the 32-bit limit, so one more second would not fit.
    EXPECT_EQ(p->m_ArrTimer[0].nRunTick, 4294967000u);
  });
}

TEST_F(UiTimedTest, SceneShakeScopesOnThePlayersSide) {
  TPlayObject* p = Player();
  // Of these five lines only the two with scope 0 send anything. Scopes -1 and 9 are out of range,
  // and scope 4 comes with an empty fourth parameter.
  Run(p, {DispatchLine(496, {"0", "3", "7"}), DispatchLine(496, {"0", "", ""}), DispatchLine(496, {"-1", "1", "1"}),
          DispatchLine(496, {"9", "1", "1"}), DispatchLine(496, {"4", "1", "1", ""})});
  auto shakes = Of(SM_SCENESHAKE);
  ASSERT_EQ(shakes.size(), 2u);
  EXPECT_EQ(shakes[0].head.Recog, 3);
  EXPECT_EQ(shakes[0].head.Param, 7);
  EXPECT_EQ(shakes[1].head.Recog, 0);  // the defaults: kind 0, strength 1
  EXPECT_EQ(shakes[1].head.Param, 1);
  Run(p, {DispatchLine(496, {"1", "2", "5"})});
  // Scope 1 takes the whole-server route, with the kind as recog and the strength as param.
  EXPECT_EQ(world.sent, std::vector<std::string>{std::to_string(SM_SCENESHAKE) + ":2,5"});
  CaptureLog log;
  // An empty scope is not read as 0: it is reported, while an empty kind or strength falls back to
  // its default.
  Run(p, {DispatchLine(496, {"", "1", "1"})});
  EXPECT_TRUE(Reported(log, "SCENEVIBRATION"));
}

TEST_F(UiTimedTest, LookAtPanelFromTheScriptAndTheClient) {
  TPlayObject* viewer = Player();
  TPlayObject* target = Player("Other");
  world.online = {target};
  // The second line names a user who is not online; the look-up gives null and no panel is sent,
  // hence the single message.
  Run(viewer, {DispatchLine(5, {target->m_sUserID, "4"}), DispatchLine(5, {"nobody", "4"})});
  auto panels = Of(SM_SENDUSERSTATE);
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0].head.Recog, target->m_nIdx);
  EXPECT_EQ(panels[0].head.Param, 4);
  EXPECT_EQ(panels[0].coded.size(), sizeof(TCharDescRcd));  // the record's bytes
  // The client's request: the panel in recog, the user id coded.
  gate.Clear();
  TProcessMessage m;
  m.wIdent = CM_QUERYUSERSTATE;
  m.nParam1 = 2;
  // The text of a client message arrives in coded form, so the plain user id would not be
  // recognised here.
  m.sMsg = EncodeString(target->m_sUserID);
  worker.Sync([&] { viewer->Operate(m); });
  panels = Of(SM_SENDUSERSTATE);
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0].head.Param, 2);
  // A target that is gone: nothing.
  gate.Clear();
  world.online.clear();
  // The very same request is sent again: the target is looked up anew each time, so one who has
  // left gives no panel.
  worker.Sync([&] { viewer->Operate(m); });
  EXPECT_TRUE(Of(SM_SENDUSERSTATE).empty());
}

TEST_F(UiTimedTest, OnlookersHearTheLoadingValues) {
  TPlayObject* p = Player();
  TPlayObject* other = Player("Other");
  for (auto [rm, sm] : {std::pair{RM_Setloading, SM_Setloading}, std::pair{RM_Updataloading, SM_Updataloading}}) {
    SCOPED_TRACE(rm);
    gate.Clear();
    TProcessMessage m;
    m.wIdent = rm;
    m.nParam1 = 55;
    // The message goes to the onlooker but speaks of the other player, so Recog and the body must
    // carry that player's index and user id and not the receiver's.
    m.BaseObject = other;
    m.sMsg = other->m_sUserID;
    worker.Sync([&] { p->Operate(m); });
    const auto sent = Of(sm);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].head.Recog, other->m_nIdx);
    EXPECT_EQ(sent[0].head.Param, 55);
    EXPECT_EQ(sent[0].body, other->m_sUserID);
  }
}

TEST_F(UiTimedTest, LineNoticesThatBeginWithATagMoveAcrossTheScreen) {
  TPlayObject* p = Player();
  CaptureLog log;
  // The text begins with a tag and must go out unchanged, with the line notice colour from the
  // settings and a count of 1.
  worker.Sync([&] { p->PlayMoveMsg("<$SERVERNAME> opens"); });
  const auto sent = Of(SM_SYSMESSAGE);
  ASSERT_EQ(sent.size(), 1u);
  const auto j = nlohmann::json::parse(sent[0].body);
  EXPECT_EQ(j["Type"], 5);
  EXPECT_EQ(j["Msg"], "<$SERVERNAME> opens");
  EXPECT_EQ(j["FColor"], g_DataConfig->nLineNoticeColor);
  EXPECT_EQ(j["Count"], 1);
  // A leading tag is ordinary text here, so no log line may mention the method.
  for (const auto& l : log.Lines()) EXPECT_EQ(l.text.find("PlayMoveMsg"), std::string::npos);
}

TEST_F(UiTimedTest, SpiritEffectsAreSavedInTheirSettingsGroup) {
  // The settings are pointed at the temporary directory first, so that saving writes its file
  // there and not into the working directory.
  g_DataConfig.Create(dir.path().string());
  TPlayObject* p = Player();
  Run(p, {DispatchLine(545, {"7", "9"})});
  EXPECT_EQ(g_DataConfig->nSPEffectBoundID, 7);
  EXPECT_EQ(g_DataConfig->nSPBtnID, 9);
  // The file is read back as well, because the values in memory alone would not show that they
  // were saved.
  std::ifstream in(dir / "!Setup.txt");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("SPEffectBoundID=7"), std::string::npos);
  EXPECT_NE(text.str().find("SPBtnID=9"), std::string::npos);
  // The settings are process-wide and the temporary directory ends with the fixture, so they are
  // pointed back. The checks above do not stop the test when they fail, so this line is still
  // reached.
  g_DataConfig.Create(".");
}

}  // namespace
}  // namespace quarn::test
