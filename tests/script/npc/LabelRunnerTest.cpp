// The label runner: block choice, procedures and pages, the page body, the
// depth and jump guards, the jump trail and the dialog bookkeeping.
#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/LauncherLink.h"
#include "script/npc/NpcTestKit.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/LabelTrail.h"

namespace quarn::test {
namespace {

// Members are built in this order and torn down in reverse, so the player and the NPC go before
// the command doubles, the run environment, the log and the clock they work with.
class LabelRunTest : public ::testing::Test {
 protected:
  FakeClock clock;
  CaptureLog log;
  RunEnvScope env;
  NpcTestCommands cmds;
  std::unique_ptr<TNormNpc> npc = MakeNpc();
  NpcTestPlayer player;
};

// Block 0 has no @MAIN, so the click settles on block 1 and stores it in player.script. Both
// blocks hold @NEXT, which makes the second page show whether the stored block is used or the
// search starts again at index 0.
TEST_F(LabelRunTest, ClickKeepsTheBlockThatHoldsMainForThePlayer) {
  TScript& b0 = AddBlock(*npc);
  AddPage(b0, "@NEXT", {{{}, "b0 next"}});
  TScript& b1 = AddBlock(*npc);
  AddPage(b1, "@MAIN", {{{}, "b1 main"}});
  AddPage(b1, "@NEXT", {{{}, "b1 next"}});
  Click(*npc, &player);
  EXPECT_EQ(player.lastPage, "b1 main");
  EXPECT_EQ(player.script, &b1);
  EXPECT_EQ(player.npc, static_cast<IWorldNpc*>(npc.get()));
  // The player's block answers its later labels.
  GotoLable(*npc, &player, "@next");
  EXPECT_EQ(player.lastPage, "b1 next");
  // Still one event after two runs: the click reports itself, the later label does not.
  ASSERT_EQ(player.events.size(), 1u);
  EXPECT_EQ(player.events[0], R"(_click_npc_ {"map_id":"3","npc_name":"Guide"})");
}

TEST_F(LabelRunTest, QuestGuardedBlocksAndTheirDraws) {
  TScript& guarded = AddBlock(*npc);
  guarded.boQuest = true;
  // The entry reads as flag, wanted value, draw range: flag 5 must be 1, and a range of 0 adds no
  // draw.
  guarded.QuestInfo[0] = {5, 1, 0};
  AddPage(guarded, "@Q", {{{}, "guarded"}});
  TScript& open = AddBlock(*npc);
  AddPage(open, "@Q", {{{}, "open"}});

  GotoLable(*npc, &player, "@Q");
  EXPECT_EQ(player.lastPage, "open");  // flag 5 clear: only the open block passes
  player.flags[5] = 1;
  // Forget the block kept by the previous run, or it would answer again and the guards would not
  // be tested.
  player.script = nullptr;
  GotoLable(*npc, &player, "@Q");
  EXPECT_EQ(player.lastPage, "guarded");  // both pass: the lowest index stays chosen

  // A draw of 1 in nRandRage must hit 0: always for 1, (with the seed fixed)
  // not for 1 in a billion.
  GameRandomize(46);
  for (std::int32_t range : {1, 1000000000}) {
    // Flag 5 is still set, so only this second entry can turn the guarded block down. With a range
    // of 1 the draw can only be 0, which passes; with the large range the seeded draw misses and
    // the open block answers.
    guarded.QuestInfo[1] = {0, 0, range};
    player.script = nullptr;
    GotoLable(*npc, &player, "@Q");
    EXPECT_EQ(player.lastPage, range == 1 ? "guarded" : "open") << range;
  }
}

TEST_F(LabelRunTest, ProceduresPagesAndRefusals) {
  TScript& b = AddBlock(*npc);
  AddPage(b, "@MAIN", {});
  // Neither procedure yields text, whether its condition holds or fails, so no page goes out.
  AddPage(b, "@EMPTY", {{{"Y"}, ""}, {{"N"}, "", {}, ""}});
  // A text that begins with "{" is not sent as a page; one space before the brace, as in the next
  // label, is enough to have it sent.
  AddPage(b, "@BRACE", {{{}, "{"}});
  AddPage(b, "@SPACEBRACE", {{{}, " {"}});
  // STOP ends the label but not the page: the text gathered so far, "first ", is still sent, while
  // "second" and LATER are never reached.
  AddPage(b, "@STOP", {{{"Y"}, "first ", {Act("STOP")}}, {{"Y"}, "second", {Act("LATER")}}});
  // All conditions of a procedure must hold. Y passes and N fails, so only the else text and the
  // else action are used.
  AddPage(b, "@ELSE", {{{"Y", "N"}, "then", {Act("THEN")}, "else", {Act("ELSE")}}});
  AddPage(b, "@EXT", {{{}, "ext"}}, true);
  AddPage(b, "@PLAIN", {{{}, "plain"}});
  struct Case {
    const char* label;
    // True asks for the label as an external jump. Only a page added with the closing true
    // argument answers that, so @ext sends its page and @plain sends none.
    bool boExtJmp;
    const char* page;  // nullptr: no page sent
    std::vector<std::string> done;
  };
  const Case cases[] = {
      {"@empty", false, nullptr, {}},
      {"@brace", false, nullptr, {}},
      {"@spacebrace", false, " {", {}},
      {"@stop", false, "first ", {"STOP"}},
      {"@else", false, "else", {"ELSE"}},
      {"@ext", true, "ext", {}},
      {"@plain", true, nullptr, {}},
      {"@nowhere", false, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    player.pages.clear();
    cmds.done.clear();
    GotoLable(*npc, &player, c.label, c.boExtJmp);
    if (c.page) {
      // lastPage keeps the text of an earlier case, so the page count has to be checked first.
      ASSERT_EQ(player.pages.size(), 1u);
      EXPECT_EQ(player.lastPage, c.page);
    } else {
      EXPECT_TRUE(player.pages.empty());
    }
    EXPECT_EQ(cmds.done, c.done);
  }
}

TEST_F(LabelRunTest, PageBodyKeysInOrder) {
  AddPage(AddBlock(*npc), "@MAIN", {{{}, "Hello \"you\"<@exit>"}});
  GotoLable(*npc, &player, "@main");
  ASSERT_EQ(player.pages.size(), 1u);
  // The whole string is compared, so key order counts, as does 77 appearing once as text and once
  // as a number. Quotes in the message are escaped; the <@exit> tag passes through as written.
  EXPECT_EQ(player.pages[0], R"({"UserID":"77","index":77,"Name":"Guide","sMsg":"Hello \"you\"<@exit>"})");
  EXPECT_TRUE(player.redPoint);
  // An offline player and an invalid one get no page.
  player.offline = true;
  // The two refusals are tried one at a time: offline is switched off again before gone is set, so
  // neither can hide behind the other. The count of 1 at the end covers both.
  GotoLable(*npc, &player, "@main");
  player.offline = false;
  player.gone = true;
  GotoLable(*npc, &player, "@main");
  EXPECT_EQ(player.pages.size(), 1u);
}

TEST_F(LabelRunTest, EnteringAnotherNpcClearsTheBlockAndP0ToP99) {
  AddPage(AddBlock(*npc), "@MAIN", {{{}, "x"}});
  auto other = MakeNpc("Other", 78);
  // The player seems to come from another NPC, which is what triggers the clearing. The first run
  // makes npc the current one, so the second run finds no change and keeps variable 1.
  player.npc = other.get();
  player.vars.SetVar(1, 5, {});
  player.vars.SetVar(99, 7, {});
  player.vars.SetVar(200, 9, {});  // D0 stays
  GotoLable(*npc, &player, "@main");
  EXPECT_EQ(player.vars.GetVar(1, {}), 0);
  EXPECT_EQ(player.vars.GetVar(99, {}), 0);
  EXPECT_EQ(player.vars.GetVar(200, {}), 9);
  player.vars.SetVar(1, 5, {});
  GotoLable(*npc, &player, "@main");  // same NPC: kept
  EXPECT_EQ(player.vars.GetVar(1, {}), 5);
}

// A launcher double: the datagrams sent to its socket.
class RunTestLauncher {
 public:
  // The socket is bound before the link is opened, so the link has a receiver from the start. The
  // address is zeroed and the copy leaves out its last byte, so the path stays terminated even
  // when cut.
  explicit RunTestLauncher(const std::string& path) : m_path(path) {
    m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    OpenGameCenterLink(path, nullptr);
  }
  // The link is closed while its peer still exists. The path must be removed by hand, because
  // closing a Unix socket leaves its file behind.
  ~RunTestLauncher() {
    CloseGameCenterLink();
    ::close(m_fd);
    ::unlink(m_path.c_str());
  }
  // One message (bounded wait), decoded; ident 0 when none came.
  std::pair<std::uint16_t, std::string> Receive() {
    // The wait ends after 10,000 ms, so a message that never comes gives ident 0 and a failed
    // check instead of a hanging test.
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) != 1) return {0, {}};
    char buf[70000];
    ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
    std::uint16_t ident = 0;
    std::string text, why;
    if (n > 0) DecodeLauncherMsg(std::string_view(buf, static_cast<std::size_t>(n)), ident, text, why);
    return {ident, text};
  }

 private:
  std::string m_path;
  int m_fd;
};

// @R calls itself without end, so only the depth guard stops it. The 401st entry is refused before
// its action runs, so the hook counts 400 calls, and both depth counters must be back at 0 once
// the runs unwind.
TEST_F(LabelRunTest, NestingWarnsAt50AlarmsAt300AndRefusesThe401st) {
  TempDir dir;
  // Declared after the directory, so the socket file is removed before the directory that holds
  // it.
  RunTestLauncher launcher((dir.path() / "l.sock").string());
  AddPage(AddBlock(*npc), "@R", {{{}, "", {Act("CALL", "@R")}}});
  int runs = 0;
  cmds.hook = [&](TNpcRun&, TQuestActionInfo&) { ++runs; };
  GotoLable(*npc, &player, "@R");
  EXPECT_EQ(runs, kMaxThreadRunDepth);
  EXPECT_EQ(NpcScripts(*npc).m_LoopCount, 0);
  EXPECT_EQ(ThreadRunDepth(), 0);
  int warn = 0, refused = 0;
  for (const auto& l : log.Lines()) {
    if (l.channel != TLogChannel::Script) continue;
    warn += l.text.find("[Guide]TNormNpc.GotoLable 死循环-@R[50]") != std::string::npos;
    refused += l.text.find("[Guide]TNormNpc.GotoLable 嵌套过深,已拒绝-@R[401]") != std::string::npos;
    // The warning belongs to depth 50 alone; it is not repeated at each deeper level.
    EXPECT_EQ(l.text.find("死循环-@R[51]"), std::string::npos);
  }
  EXPECT_EQ(warn, 1);
  EXPECT_EQ(refused, 1);
  // The alarm was sent in the middle of the recursion and has been waiting in the socket since
  // then, so reading it after the run is enough.
  auto [ident, text] = launcher.Receive();
  EXPECT_EQ(ident, SG_QuarnERRLOG);
  EXPECT_EQ(text, "[Guide]TNormNpc.GotoLable 死循环-@R[300]");
  EXPECT_EQ(NpcScripts(*npc).m_sFirstLabel, "@R");
}

TEST_F(LabelRunTest, JumpLimitPerRunAndItsReset) {
  env.env.nScriptGotoCountLimit = 1500;
  TScript& b = AddBlock(*npc);
  // One jump more than the limit of 1500. The refused jump is counted too, so gotoCount ends at
  // 1501 while @LEAF has run 1500 times.
  std::vector<TQuestActionInfo> jumps(1501, Act("GOTO", "@LEAF"));
  AddPage(b, "@MAIN", {{{}, "", jumps}});
  AddPage(b, "@TIMER", {{{}, "", {Act("GOTO", "@LEAF")}}});
  AddPage(b, "@LEAF", {{{}, "", {Act("LEAF")}}});
  int leaves = 0;
  // The hook also sees the GOTO actions, so it adds 1 only for the action in @LEAF.
  cmds.hook = [&](TNpcRun&, TQuestActionInfo& a) { leaves += a.sParam1 == "LEAF"; };
  Click(*npc, &player);
  EXPECT_EQ(leaves, 1500);
  EXPECT_FALSE(cmds.lastJump);  // the 1,501st
  EXPECT_EQ(player.gotoCount, 1501);
  // A timer's run (no run in progress on the thread) starts the count afresh.
  GotoLable(*npc, &player, "@TIMER");
  EXPECT_TRUE(cmds.lastJump);
  EXPECT_EQ(player.gotoCount, 1);
  EXPECT_EQ(leaves, 1501);
}

TEST(LabelTrail, KeepsTheLast51LabelsCutTo50Bytes) {
  std::string text;
  // The trail belongs to the thread, so a fresh thread starts with an empty one, free of labels
  // from other tests. It must also be read on that thread, before it ends.
  std::thread t([&] {
    for (int i = 0; i < 53; ++i) recordGotoCall("@L" + std::to_string(i));
    recordGotoCall(std::string(60, 'x'));
    text = recordcsstr();
  });
  t.join();
  // 54 jumps in 51 slots: the next write goes to slot 3 (holding @L3);
  // then backwards from the newest.
  std::string want = "|@L3|" + std::string(50, 'x');
  // Labels 52 down to 4 are 49 entries; with @L3 and the cut label they fill the 51 slots. @L0,
  // @L1 and @L2 were overwritten by @L51, @L52 and the long label.
  for (int i = 52; i >= 4; --i) want += "|@L" + std::to_string(i);
  EXPECT_EQ(text, want);
}

TEST(LabelTrail, CutsALabelToFiftyCharactersNeverInsideOne) {
  std::string text;
  // Each of these characters takes 3 bytes in UTF-8, so a cut at 50 bytes would split one. The
  // expected label is 1 + 49 * 3 = 148 bytes long.
  const std::string chinese50 = [] {
    std::string s;
    for (int i = 0; i < 50; ++i) s += "任";
    return s;
  }();
  std::thread t([&] {
    recordGotoCall("@" + chinese50);  // 51 characters, 151 bytes
    text = recordcsstr();
  });
  t.join();
  // The slot the next jump writes (empty), then the newest: "@" and 49
  // whole characters.
  EXPECT_EQ(text.substr(0, text.find('|', 2) + 1), "||@" + chinese50.substr(0, 49 * 3) + "|");
}

// The trail is looked up from outside by the worker's thread id. Waiting for the promise ensures
// that the jump is recorded before the lookup.
TEST(LabelTrail, TheWatchdogReadsTheStuckThreadsTrail) {
  TEnvirThreadList& threads = EnvirThreadList();
  IEnvirThread* a = threads.CreateThread(41);
  IEnvirThread* b = threads.CreateThread(42);
  std::promise<void> done;
  a->WorkerPool()->Async([&] {
    recordGotoCall("@OnA");
    done.set_value();
  });
  done.get_future().wait();
  auto trailA = LabelTrailOfThread(a->WorkerPool()->ThreadId());
  ASSERT_NE(trailA, nullptr);
  EXPECT_NE(trailA->Text().find("|@OnA"), std::string::npos);
  auto trailB = LabelTrailOfThread(b->WorkerPool()->ThreadId());
  // This thread has recorded no jump, so it may have no trail at all; if it has one, the label of
  // the other thread must not be in it.
  EXPECT_TRUE(!trailB || trailB->Text().find("@OnA") == std::string::npos);
  threads.Remove(41);
  threads.Remove(42);
}

// The label is the part of the data before the carriage return. A new label moves the current one
// to backLabel; "@back" empties currLabel, and a second "@back" empties backLabel too. The jump
// count drops from 9 to 0 in every case, even without a label.
TEST(NpcUserSelect, PageBookkeeping) {
  auto npc = MakeNpc();
  struct Case {
    const char* curr;
    const char* back;
    const char* data;
    const char* wantCurr;
    const char* wantBack;
  };
  const Case cases[] = {
      {"@main", "", "@buy\rsome input", "@buy", "@main"},
      {"@buy", "@main", "@buy", "@buy", "@main"},  // the same page: unchanged
      {"@buy", "@main", "@back", "", "@main"},
      {"", "@main", "@back", "", ""},
      {"@main", "x", "buy", "@main", "x"},  // no "@": only the jump count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    NpcTestPlayer p;
    p.currLabel = c.curr;
    p.backLabel = c.back;
    p.gotoCount = 9;
    UserSelect(*npc, &p, c.data);
    EXPECT_EQ(p.currLabel, c.wantCurr);
    EXPECT_EQ(p.backLabel, c.wantBack);
    EXPECT_EQ(p.gotoCount, 0);
  }
}

}  // namespace
}  // namespace quarn::test

namespace quarn::test {
namespace {

// Both function NPCs share one name and id and differ only in their page text, so the text tells
// which thread's NPC answered.
TEST(LabelRedirect, ManagerLabelsRunOnTheCallingThreadsFunctionNpc) {
  RunEnvScope env;
  TEnvirThreadList& threads = EnvirThreadList();
  auto* t1 = static_cast<TEnvirThread*>(threads.CreateThread(71));
  auto* t2 = static_cast<TEnvirThread*>(threads.CreateThread(72));
  for (auto* t : {t1, t2}) {
    auto f = MakeNpc("QFunction", 999999999);
    AddPage(AddBlock(*f), "@EV", {{{}, "function of " + std::to_string(t->Tid())}});
    // The thread's NPC slots are set on the thread itself.
    std::promise<void> set;
    t->Async([&] {
      // The slot takes over the pointer, so the NPC outlives this loop pass.
      t->FunctionNPC = f.release();
      set.set_value();
    });
    // The task refers to f and set, which are locals of this pass, so the pass must not end before
    // the task has run.
    set.get_future().wait();
  }
  auto manager = MakeNpc("QManage", 999999996);
  AddPage(AddBlock(*manager), "@EV", {{{}, "manager"}});
  NpcTestPlayer p;
  auto runOnT2 = [&] {
    std::promise<void> done;
    t2->Async([&] {
      GotoLable(*manager, &p, "@ev");
      done.set_value();
    });
    done.get_future().wait();
  };
  env.env.boCombineQFQM = true;
  runOnT2();
  EXPECT_EQ(p.lastPage, "function of 72");
  // A redirected run must leave the manager's own nesting count balanced.
  EXPECT_EQ(NpcScripts(*manager).m_LoopCount, 0);
  env.env.boCombineQFQM = false;
  runOnT2();
  EXPECT_EQ(p.lastPage, "manager");
  threads.Remove(71);
  threads.Remove(72);
}

}  // namespace
}  // namespace quarn::test

#include "script/CompilerTestKit.h"

namespace quarn::test {
namespace {

// The NPC's name and its map give the file name: "Guard" on map "3" reads Guard-3.txt in Npc_def.
TEST(NpcScriptLoad, AQuestNpcLoadsNameDashMapAndClicksToItsMainPage) {
  ScriptEnvKit kit;
  RunEnvScope env;
  kit.Put("Npc_def/Guard-3.txt", "[@main]\nHalt, <$USERNAME>!\n");
  auto npc = MakeNpc("Guard", 90);
  npc->LoadNpcScript(0);
  EXPECT_EQ(npc->m_sPath, "Npc_def");
  ASSERT_EQ(NpcScripts(*npc).m_ScriptList.size(), 1u);
  NpcTestPlayer p;
  Click(*npc, &p);
  EXPECT_EQ(p.lastPage, "Halt, <$USERNAME>!");  // tags stay until the text variables come
  const std::size_t lines = kit.log.Lines().size();
  npc->ClearScript();
  // Clearing an NPC that has no script left must be harmless and add no log line.
  npc->ClearScript();
  EXPECT_TRUE(NpcScripts(*npc).m_ScriptList.empty());
  EXPECT_EQ(kit.log.Lines().size(), lines);
}

}  // namespace
}  // namespace quarn::test
