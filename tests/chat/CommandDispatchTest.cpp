// The "@" command dispatch with real player objects: the compare order,
// user commands, the level a line runs at, the switches and the date, the
// reloads, and the chat control, kick and deny-list handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>

#include "chat/AssistThread.h"
#include "chat/ChatServices.h"
#include "chat/CommandDispatch.h"
#include "chat/CommandInline.h"
#include "chat/GameCommand.h"
#include "config/ConfigStore.h"
#include "engine/startup/DenySayList.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/files/SideLists.h"
#include "foundation/globals/StringLists.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "player/PlayerTestKit.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"
#include "world/MapTestKit.h"

namespace quarn::test {
namespace {

// One system line as SysMsg received it. The line's type is checked on arrival and not kept.
struct CmdLine {
  std::string text;
  int color;
};
// The part of a queued message that the tests compare. The remaining parameters go on to the real
// queue but are not recorded here.
struct CmdQueued {
  std::int32_t ident;
  std::int64_t nParam3;
  std::string text;
};

// A real player whose system lines and queued messages the test reads.
class CmdPlayer final : public TPlayObject {
 public:
  using TPlayObject::SysMsg;
  // Lines end here and are not passed to the base class, so the tests see exactly what a handler
  // said. The type check runs for each line in each test, so a handler that answers with another
  // type fails wherever it is used. The using line above keeps any other SysMsg overloads
  // callable, which this override would otherwise hide.
  void SysMsg(std::string_view sMsg, int color, int type) override {
    EXPECT_EQ(type, t_Hint);
    lines.push_back({std::string(sMsg), color});
  }
  // Records first and then forwards, so the player's own queue behaves as usual while the copy
  // stays readable.
  void QueueMsg(std::int32_t wIdent, std::int64_t wParam, std::int64_t nParam1, std::int64_t nParam2,
                std::int64_t nParam3, std::string_view sMsg, std::int32_t nIndex) override {
    queued.push_back({wIdent, nParam3, std::string(sMsg)});
    TPlayObject::QueueMsg(wIdent, wParam, nParam1, nParam2, nParam3, sMsg, nIndex);
  }
  // Counts lines where both the text and the color match exactly. The whole comparison is the
  // right side of +=, so each match adds 1 and anything else adds 0.
  int Count(const std::string& text, int color) const {
    int n = 0;
    for (const auto& l : lines) n += l.text == text && l.color == color;
    return n;
  }
  std::vector<CmdLine> lines;
  std::vector<CmdQueued> queued;
};

// A world without threads or sockets: players come from a map that the tests fill, and requests
// with outside effects are recorded so that a test can check them or run them later.
class CmdWorld final : public IChatWorld {
 public:
  // The lookup is by exact case. A name that is not in the map gives null, which the handlers
  // answer with their "not online" line.
  IWorldPlayer* PlayerByName(const std::string& s) override {
    auto it = players.find(s);
    return it == players.end() ? nullptr : it->second;
  }
  std::int32_t UserCount() override { return static_cast<std::int32_t>(players.size()); }
  std::int32_t FreeListCount() override { return 0; }
  void SendWorldMsg(const std::string&) override {}
  void CryCry(IWorldPlayer*, std::uint8_t, std::uint8_t, const std::string&, const std::string&) override {}
  // Each player counts as being on the calling thread, so handlers can act on it directly; the
  // post below accordingly takes nothing.
  bool OnPlayerThread(IWorldPlayer*) override { return true; }
  bool PostToPlayerThread(IWorldPlayer*, std::function<void()>) override { return false; }
  // The function is kept and not run. A test can therefore check that nothing has happened yet,
  // and then call it by hand in place of the main loop.
  void RunOnMainLoop(std::function<void()> fn) override { mainLoop.push_back(std::move(fn)); }
  // Both kinds of kick share one list of strings, so a single comparison checks their order and
  // arguments, for example "all-but:U_Gm" followed by "U_Eve:0".
  void KickOffAll(const std::string& except) override { kicks.push_back("all-but:" + except); }
  void KickPlayObjectEx(const std::string& id, std::int32_t type) override {
    kicks.push_back(id + ":" + std::to_string(type));
  }
  std::map<std::string, IWorldPlayer*> players;
  std::vector<std::function<void()>> mainLoop;
  std::vector<std::string> kicks;
};

// A loader that reads nothing. It notes which load was asked for and reports 1, and LoadedCount
// returns that code unchanged.
class CmdLoader final : public IDataLoader {
 public:
  int RunLoad(TLoadId id) override {
    calls.push_back("RunLoad:" + std::to_string(static_cast<int>(id)));
    return 1;
  }
  int LoadedCount(TLoadId, int code) override { return code; }
  int ReloadExcle(int n) override {
    calls.push_back("ReloadExcle:" + std::to_string(n));
    return 1;
  }
  int LoadLuaList(bool, std::vector<std::string>&) override { return 0; }
  void SwapLuaList(bool, std::vector<std::string>) override {}
  std::vector<std::string> calls;
};

// Wires a real dispatcher to the recording world and loader, with one speaker at level 10 and two
// at level 0. Several globals point into this object while a test runs, so SetUp and TearDown have
// to stay in step.
class CommandDispatch : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    // A fresh table for each test, because some tests rename words or lower levels in the
    // published one.
    PublishGameCommand(std::make_shared<TGameCommand>());
    InstallChatControlCommands();
    gm = Make("Gm", 10);
    bob = Make("Bob", 0);
    eve = Make("Eve", 0);
    gm->m_sHomeMap = "GmHome";
    // The global borrows a member of this fixture. TearDown has to clear it before the member is
    // destroyed.
    g_DenySayMsgList = &mutes;
    // Both directories are the same temporary one, which is where DenyFile later looks for the
    // list file.
    lists = std::make_unique<TSideLists>(dir.path().string(), dir.path().string());
    lists->LoadDenyChrNameList();
    SetServiceSideLists(lists.get());
    // The links are callbacks, so the dispatcher asks for the list at the time of use and sees
    // what a test assigns after SetUp.
    links.UserCmds = [this] { return &userCmds; };
    links.Loader = [this] { return static_cast<IDataLoader*>(&loader); };
    dispatch = std::make_unique<TCommandDispatcher>(world, links);
  }
  // Takes back what SetUp and the tests put into globals, while the fixture's members still exist.
  void TearDown() override {
    SetServiceSideLists(nullptr);
    g_DenySayMsgList = nullptr;
    // The handlers that tests register capture local variables by reference. Left in place, they
    // would refer to dead variables in the next test, so a test that registers a capturing handler
    // for another field has to add that field here.
    for (auto f : {&TGameCommand::MOB, &TGameCommand::MOVE, &TGameCommand::GAMEMASTER, &TGameCommand::Test,
                   &TGameCommand::printcalc, &TGameCommand::clearcalc, &TGameCommand::MONCLEAR,
                   &TGameCommand::SETPERMISSION})
      RegisterCommandHandler(f, nullptr);
    PublishGameCommand(std::make_shared<TGameCommand>());
    PlayerTest::TearDown();
  }
  // Creates a player, keeps ownership in the fixture and makes it findable by name. The returned
  // pointer stays valid when the vector grows, since only the unique_ptr moves. The account is
  // "U_" plus the name, so a test can tell whether a handler used the account or the character
  // name.
  CmdPlayer* Make(const std::string& name, std::uint8_t level) {
    owned.push_back(std::make_unique<CmdPlayer>());
    CmdPlayer* p = owned.back().get();
    p->m_sCharName = name;
    p->m_sUserID = "U_" + name;
    p->m_btPermission = level;
    p->SetConnection(7, 0, 3);
    world.players[name] = p;
    return p;
  }
  // A typed line through the chat processor (the speaker's own level).
  void Type(CmdPlayer* p, const std::string& line) {
    // The runner looks up dispatch when it is called, and passes on the level that the chat
    // processor gives it.
    chat.SetCommandRunner([this](IWorldPlayer* pl, const std::string& w, const std::vector<std::string>& prm,
                                 std::uint8_t lv) { dispatch->Run(pl, w, prm, lv); });
    // The line is pasted into the JSON unescaped, so it must not contain quotes, backslashes or
    // control characters. Tests that need such parameters call dispatch->Run directly.
    chat.PlaySay(p, R"({"ChannelId":1,"Msg":")" + line + R"("})");
  }
  std::string DenyFile() { return dir.Read("DenyChrNameList.txt"); }

  // Declared before the lists that work in it, so it is destroyed after them.
  TempDir dir;
  CmdWorld world;
  CmdLoader loader;
  TLockedStringList userCmds;
  TDenySayMsgList mutes;
  std::unique_ptr<TSideLists> lists;
  TCommandLinks links;
  std::unique_ptr<TCommandDispatcher> dispatch;
  // Initialized from world, which therefore has to be declared above it.
  TChatManage chat{world};
  std::vector<std::unique_ptr<CmdPlayer>> owned;
  CmdPlayer* gm = nullptr;
  CmdPlayer* bob = nullptr;
  CmdPlayer* eve = nullptr;
};

TEST_F(CommandDispatch, WordsMatchInTheTablesOrder) {
  const TGameCommand cmds;
  // The expected row is the number that DispatchRowOf returns, where 0 means that the word is no
  // command.
  struct Case {
    const char* word;
    int row;
  };
  const Case cases[] = {
      {"move", 2},                  // letter case of Latin letters ignored
      {"MOVE", 2},
      {"mob", 5},
      {"GameMaster", 21},           // row 67 holds the same word and is never reached
      {"Date", 23},
      {"Who", 0},                   // the private channel's word is no command here
      {"Who ", 0},                  // nor with its trailing blank
      {"Move ", 0},                 // no trimming
      {"denycharnamelogon", 0},     // the three deny words match their exact case only
      {"DenyCharNameLogon", 103},
      {"SHOWDENYCHARNAMELOGON", 0},
      {"ShowDenyCharNameLogon", 105},
      {"DenySkillRelieve", 0},      // a field name is not a word
      {"拒绝回生术", 116},
      {"ClrPassword", 0},           // a table word outside the dispatch rows
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DispatchRowOf(cmds, c.word), c.row) << c.word;
}

TEST_F(CommandDispatch, LinesSplitAndReachTheHandlerWithTheirParameters) {
  std::vector<std::string> got;
  int gmMode = 0;
  RegisterCommandHandler(&TGameCommand::MOB, [&](const TCmdCall& c) { got = *c.Params; });
  RegisterCommandHandler(&TGameCommand::GAMEMASTER, [&](const TCmdCall& c) {
    // The call carries the table's entry, so the word has the table's spelling although the line
    // was typed in lower case.
    EXPECT_EQ(c.Cmd->sCmd, "GameMaster");
    ++gmMode;
  });
  // Comma, colon and blank all separate: the first comma ends the word, and "Deer,3:1" becomes
  // three parameters.
  Type(gm, "@mob,Deer,3:1");
  EXPECT_EQ(got, (std::vector<std::string>{"Deer", "3", "1"}));
  // Eleven parameters, a to k. Ten are kept, so the last one is j.
  Type(gm, "@MOB a b c d e f g h i j k");
  ASSERT_EQ(got.size(), 10u);  // the eleventh parameter is dropped
  EXPECT_EQ(got.back(), "j");
  Type(gm, "@gamemaster");
  EXPECT_EQ(gmMode, 1);
}

TEST_F(CommandDispatch, UserCommandsShadowTableWordsAndQueueTheirLabel) {
  int moves = 0;
  RegisterCommandHandler(&TGameCommand::MOVE, [&](const TCmdCall&) { ++moves; });
  // Both "move=7" and "MOVE=9" match the typed "Move" when letter case is ignored, so the result
  // shows which entry is taken.
  userCmds.Assign({"warp=3", "move=7", "MOVE=9"});
  // Bob is at level 0, and the user command is still queued: it is looked up ahead of the table
  // word and its level.
  Type(bob, "@Move 7");
  ASSERT_EQ(bob->queued.size(), 1u);
  EXPECT_EQ(bob->queued[0].ident, RM_THR_CALLFUN);
  EXPECT_EQ(bob->queued[0].text, "@UserCmd7");  // the first entry wins
  EXPECT_EQ(moves, 0);
  // Slot 0 holds the word as typed, not as the list spells it, and the parameters follow from slot
  // 1.
  EXPECT_EQ(bob->m_sCmdParams[0], "Move");
  EXPECT_EQ(bob->m_sCmdParams[1], "7");
  // With the list empty the same line falls through to the table. It is now typed by the level 10
  // player, so the handler runs.
  userCmds.Clear();
  Type(gm, "@Move 7");
  EXPECT_EQ(moves, 1);
}

TEST_F(CommandDispatch, LevelTenWordsAtLevelZeroChangeNothing) {
  int probes = 0;
  for (auto f : {&TGameCommand::Test, &TGameCommand::printcalc, &TGameCommand::clearcalc, &TGameCommand::MONCLEAR})
    RegisterCommandHandler(f, [&](const TCmdCall&) { ++probes; });
  // Gives the mute commands an entry they could change. If a refused @ReleaseShutup or @Shutup got
  // through, the comparison after the loop would show it.
  mutes.Add("Eve", 0);
  struct Case {
    const char* line;
    bool refused;  // the red refusal, else silence
  };
  const Case cases[] = {
      {"@Test 1 2 3", true},          {"@printcalc", true},          {"@clearcalc", true},
      {"@MONCLEAR * * 0", true},      {"@Kick Eve", true},           {"@Kick all", true},
      {"@Ting Eve", true},            {"@SuperTing Eve 3", true},    {"@Shutup Eve 5", true},
      {"@ReleaseShutup Eve", true},   {"@ShutupList", true},         {"@DenyCharNameLogon Eve 1", true},
      {"@DelDenyCharNameLogon Eve", true}, {"@ShowDenyCharNameLogon", true}, {"@ReloadItemDB", true},
      {"@ReloadMonsterDB", true},     {"@ReloadMonItemEx", true},    {"@ReLoadMinMap", true},
      {"@ReloadMagicDB", false},      {"@Level 50", false},  // no handler in this fixture: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Cleared for each line, so the counts below belong to this command alone.
    bob->lines.clear();
    Type(bob, c.line);
    EXPECT_EQ(bob->Count(kCmdNoPermission, c_Red), c.refused ? 1 : 0);
    // The total is checked as well as the refusal, so a usage line or a result next to the refusal
    // would fail.
    EXPECT_EQ(bob->lines.size(), c.refused ? 1u : 0u);
  }
  // The refusal text alone would not prove that nothing ran. These checks cover each place where
  // the commands could leave a trace: handlers, kicks, deferred loads, queued messages, both lists
  // and the stored level.
  EXPECT_EQ(probes, 0);
  EXPECT_TRUE(world.kicks.empty());
  EXPECT_TRUE(world.mainLoop.empty());
  EXPECT_TRUE(eve->queued.empty());
  EXPECT_EQ(mutes.Entries(), (std::vector<std::pair<std::string, std::int64_t>>{{"Eve", 0}}));
  EXPECT_EQ(lists->DenyChrNameList().Count(), 0u);
  EXPECT_EQ(bob->m_btPermission, 0);
  // The game master runs the gated words.
  for (const char* line : {"@Test", "@printcalc", "@clearcalc", "@MONCLEAR"}) Type(gm, line);
  // The same four words without parameters reach their handlers at level 10, which shows that the
  // silence above came from the level and not from a missing registration.
  EXPECT_EQ(probes, 4);
}

TEST_F(CommandDispatch, ScriptLinesRunAtTenWithoutWritingTheStoredLevel) {
  TAssistThread assist(world);
  // The assist thread has a chat processor of its own, so the runner that Type sets on the
  // fixture's processor does not serve it.
  assist.ChatManage().SetCommandRunner([this](IWorldPlayer* pl, const std::string& w,
                                              const std::vector<std::string>& prm,
                                              std::uint8_t lv) { dispatch->Run(pl, w, prm, lv); });
  std::vector<int> levels;
  // Inside the handler the line's level is 10 while the stored level is still 0. The throw then
  // checks that leaving by an exception changes nothing about the stored level either.
  RegisterCommandHandler(&TGameCommand::Test, [&](const TCmdCall& c) {
    levels.push_back(c.nLevel);
    EXPECT_EQ(c.Play->m_btPermission, 0);
    throw std::runtime_error("handler failed");
  });
  // The message text travels six-bit encoded. OnMsg only takes it in; the command runs in OnRun,
  // which lets the handler's exception through to the caller.
  assist.OnMsg(TM_CHAT_GM, bob, EncodeString(R"({"ChannelId":1,"Msg":"@Test"})"));
  EXPECT_THROW(assist.OnRun(), std::runtime_error);
  EXPECT_EQ(levels, std::vector<int>{10});
  EXPECT_EQ(bob->m_btPermission, 0);
  // A level that a script line's handler gives the speaker sticks.
  RegisterCommandHandler(&TGameCommand::SETPERMISSION, [](const TCmdCall& c) {
    // P counts from 1, so for "Bob 7" P(2) is "7" and the stored level becomes 7. Text that is not
    // a number would give 0.
    c.Play->m_btPermission = static_cast<std::uint8_t>(CmdInt(c.P(2), 0));
  });
  assist.OnMsg(TM_CHAT_GM, bob, EncodeString(R"({"ChannelId":1,"Msg":"@SetPermission Bob 7"})"));
  assist.OnRun();
  EXPECT_EQ(bob->m_btPermission, 7);
  // The script entry passes its argument as the level.
  levels.clear();
  RegisterCommandHandler(&TGameCommand::Test, [&](const TCmdCall& c) { levels.push_back(c.nLevel); });
  // Eve is at level 0 in both calls. RunCommand passes 10 and reaches the handler, while the typed
  // line runs at her own level and is refused, so levels ends with a single entry.
  assist.RunCommand(eve, "Test", {}, 10);
  Type(eve, "@Test");
  EXPECT_EQ(levels, std::vector<int>{10});
  EXPECT_EQ(eve->Count(kCmdNoPermission, c_Red), 1);
}

TEST_F(CommandDispatch, UnhandledWordLogsOnceAndEnds) {
  // Registering resets the once-only notice for the field. Without it, an earlier test in the same
  // process that typed @Level could have used the notice up.
  RegisterCommandHandler(&TGameCommand::LEVEL, nullptr);  // said anew after a change
  CaptureLog log;
  Type(gm, "@Level 50");
  // Another spelling and another parameter, but the same table entry, so the notice is not
  // repeated.
  Type(gm, "@level 51");
  int said = 0;
  for (const auto& l : log.Lines()) said += l.text.find("no handler for LEVEL") != std::string::npos;
  EXPECT_EQ(said, 1);
  // The debug line quotes the word as typed: the lower-case "level" can only come from the second
  // line.
  EXPECT_TRUE(log.Contains("GM命令2：Gm, level", TLogChannel::Debug));
}

TEST_F(CommandDispatch, SwitchesInvertTheFlagAndAnnounceIt) {
  struct Case {
    const char* word;
    // True goes with the on text in each row. That includes m_boBanShout and m_boBanGuildChat,
    // whose names suggest the opposite: when they are true, the player is told that the chat is
    // allowed.
    bool TPlayObject::*flag;
    const char* on;
    const char* off;
    int color;
  };
  const Case cases[] = {
      {"AllowMsg", &TPlayObject::m_boHearWhisper, "[允许私聊]", "[禁止私聊]", c_Green},
      {"LetShout", &TPlayObject::m_boBanShout, "[允许群聊]", "[禁止群聊]", c_Green},
      {"LetTrade", &TPlayObject::m_boAllowDeal, "[允许交易]", "[禁止交易]", c_Green},
      {"BanGuildChat", &TPlayObject::m_boBanGuildChat, "[允许行会聊天]", "[禁止行会聊天]", c_Green},
      {"LetGuild", &TPlayObject::m_boAllowGuild, "[允许加入行会]", "[禁止加入行会]", c_Green},
      {"AllowGuildRecall", &TPlayObject::m_boAllowGuildReCall, "[允许行会合一]", "[禁止行会合一]", c_Green},
      {"AllowDearRecall", &TPlayObject::m_boCanDearRecall, "[允许夫妻传送]", "[禁止夫妻传送]", c_Blue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // Read from the player, so the test does not depend on the default of each flag.
    const bool before = bob->*(c.flag);
    bob->lines.clear();
    Type(bob, std::string("@") + c.word);
    EXPECT_EQ(bob->*(c.flag), !before);
    Type(bob, std::string("@") + c.word);
    EXPECT_EQ(bob->*(c.flag), before);
    ASSERT_EQ(bob->lines.size(), 2u);
    // The text describes the state after the switch. A flag that starts true is announced with the
    // off text first and with the on text the second time.
    EXPECT_EQ(bob->lines[0].text, before ? c.off : c.on);
    EXPECT_EQ(bob->lines[1].text, before ? c.on : c.off);
    EXPECT_EQ(bob->lines[0].color, c.color);
  }
}

TEST_F(CommandDispatch, DateShowsLocalDateWeekdayAndTime) {
  const char* old = std::getenv("TZ");
  // Copied, because the pointer from getenv may no longer be valid once setenv has changed the
  // variable.
  const std::string saved = old ? old : "";
  setenv("TZ", "UTC", 1);
  // Makes the C library take up the changed zone for its local time conversions.
  tzset();
  clock.SetUnixMs(1'700'000'000'000LL);  // a Tuesday, 22:13:20 UTC
  Type(bob, "@date");
  ASSERT_EQ(bob->lines.size(), 1u);
  EXPECT_EQ(bob->lines[0].text, "前系统日期时间: 2023年11月14日,星期二,22:13:20");
  EXPECT_EQ(bob->lines[0].color, c_Blue);
  // A zone that was not set is removed again and not set to an empty string, which would be a
  // different setting.
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST_F(CommandDispatch, AllianceWordsOnlyForAGuildMaster) {
  bool allow = false;
  std::vector<std::string> asked;
  TChatGuildHooks h;
  h.IsGuildMaster = [this](TPlayObject& p) { return &p == gm; };
  // The assignment yields the new value, so the first switch returns true and the second false.
  h.SwitchAuthAlly = [&](TPlayObject&) { return allow = !allow; };
  h.ClientGuildAlly = [&](TPlayObject& p) { asked.push_back("ally:" + p.m_sCharName); };
  h.ClientGuildBreakAlly = [&](TPlayObject& p, const std::string& g) { asked.push_back("break:" + p.m_sCharName + ":" + g); };
  SetChatGuildHooks(h);
  // Bob goes first and is not a guild master, so his three lines must leave no answer and no entry
  // in asked.
  for (CmdPlayer* p : {bob, gm}) {
    Type(p, "@AuthAlly");
    Type(p, "@联盟");
    Type(p, "@取消联盟 Wolves");
  }
  // The second switch of allow, and in lower case: it produces the forbidding text expected below.
  Type(gm, "@authally");
  EXPECT_TRUE(bob->lines.empty());
  EXPECT_EQ(asked, (std::vector<std::string>{"ally:Gm", "break:Gm:Wolves"}));
  ASSERT_EQ(gm->lines.size(), 2u);
  EXPECT_EQ(gm->lines[0].text, "[允许行会结盟]");
  EXPECT_EQ(gm->lines[1].text, "[禁止行会结盟]");
  EXPECT_EQ(gm->lines[1].color, c_Green);
  // The hooks capture local variables by reference, so they have to be gone before the test
  // returns.
  SetChatGuildHooks({});
  Type(gm, "@AuthAlly");  // no guild side: nobody is a guild master
  EXPECT_EQ(gm->lines.size(), 2u);
}

TEST_F(CommandDispatch, NoOpWordsAndMiniMapReloadAreRecognised) {
  // The speaker is at level 10, so silence here cannot be a refusal.
  Type(gm, "@Diary");
  Type(gm, "@GuildRecall");
  Type(gm, "@ReloadMagicDB");
  EXPECT_TRUE(gm->lines.empty());
  Type(gm, "@ReLoadMinMap");
  EXPECT_EQ(gm->Count("小地图配置重新加载完成。", c_Green), 1);
  // The minimap answer comes at once, without a call to the loader.
  EXPECT_TRUE(loader.calls.empty());
}

TEST_F(CommandDispatch, ReloadsRunOnTheMainLoopAndAnswerTheSpeaker) {
  struct Case {
    const char* word;
    const char* call;
    const char* done;
  };
  const Case cases[] = {
      {"@ReloadItemDB", "ReloadExcle:1", "物品数据库重新加载完成。"},
      {"@ReloadMonsterDB", nullptr, "怪物数据库重新加载完成。"},
      {"@ReloadMonItemEx", nullptr, "怪物爆率配置数据库重新加载完成。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    loader.calls.clear();
    world.mainLoop.clear();
    gm->lines.clear();
    Type(gm, c.word);
    EXPECT_TRUE(loader.calls.empty());  // not on the world thread
    ASSERT_EQ(world.mainLoop.size(), 1u);
    // Stands in for the main loop: only now may the loader be called and the speaker be answered.
    world.mainLoop[0]();
    ASSERT_EQ(loader.calls.size(), 1u);
    // Where no call is named, only the number of loader calls is checked.
    if (c.call) EXPECT_EQ(loader.calls[0], c.call);
    EXPECT_EQ(gm->Count(c.done, c_Green), 1);
  }
  // calls still holds the last row's entry, so this checks which load @ReloadMonItemEx asks for.
  EXPECT_EQ(loader.calls[0], "RunLoad:" + std::to_string(static_cast<int>(TLoadId::LoadMonItemsDB)));
  // A speaker who has left meanwhile gets no answer.
  world.mainLoop.clear();
  gm->lines.clear();
  Type(gm, "@ReloadItemDB");
  // Removes the name from the world only. The object stays alive in owned, so its lines can still
  // be read after the deferred function has run.
  world.players.erase("Gm");
  world.mainLoop[0]();
  EXPECT_TRUE(gm->lines.empty());
}

TEST_F(CommandDispatch, PrvMsgAddsThenRemovesIgnoringCase) {
  Type(bob, "@PrvMsg Name");
  EXPECT_EQ(bob->m_BlockWhisperList, std::vector<std::string>{"Name"});
  EXPECT_EQ(bob->Count("『Name』已被加入禁止私聊列表...", c_Green), 1);
  // The second use finds the stored "Name" in spite of the letter case and removes it. The answer
  // quotes the name as typed this time.
  Type(bob, "@PrvMsg name");
  EXPECT_TRUE(bob->m_BlockWhisperList.empty());
  EXPECT_EQ(bob->Count("『name』已从禁止私聊列表中删除...", c_Green), 1);
  bob->lines.clear();
  // A missing name and "?" are both ignored without a usage line, unlike @Kick, which answers "?"
  // with its usage.
  Type(bob, "@PrvMsg");
  Type(bob, "@PrvMsg ?");
  EXPECT_TRUE(bob->lines.empty());
  EXPECT_TRUE(bob->m_BlockWhisperList.empty());
}

TEST_F(CommandDispatch, MutesAddReplaceExpireListAndRelease) {
  // Mutes store their end in whole seconds, while the clock gives milliseconds.
  const std::int64_t now = clock.UnixMs() / 1000;
  Type(gm, "@Shutup Eve");  // no minutes: the usage
  EXPECT_EQ(gm->Count("命令格式: @Shutup 人物名称  时间长度(分钟)", c_Red), 1);
  EXPECT_EQ(mutes.Count(), 0u);
  Type(gm, "@Shutup Eve abc");  // not a number: 5 minutes
  EXPECT_EQ(gm->Count("『Eve』已被禁言5分钟", c_Red), 1);
  // A "%" in the name is the name's own, not a format of the answer.
  dispatch->Run(gm, "Shutup", {"A%%B", "2"}, 10);
  EXPECT_EQ(gm->Count("『A%%B』已被禁言2分钟", c_Red), 1);
  // Removed so that the exact list compared below holds only the names typed from here on.
  mutes.Remove("A%%B");
  // Two minutes pass, hence the 120 in each expected end below. Eve's new end is counted from this
  // moment and not added to her first mute.
  clock.Advance(120'000);
  Type(gm, "@Shutup Eve 10");  // replaced: 10 minutes from now
  Type(gm, "@Shutup Zed -1");  // ends before the next sweep
  Type(gm, "@Shutup Amy 3");
  // Ends are the current second plus 60 per minute: 10 gives 600, -1 gives -60 and 3 gives 180.
  // Eve keeps her first place although her entry was replaced.
  EXPECT_EQ(mutes.Entries(), (std::vector<std::pair<std::string, std::int64_t>>{
                                 {"Eve", now + 120 + 600}, {"Zed", now + 120 - 60}, {"Amy", now + 120 + 180}}));
  gm->lines.clear();
  Type(gm, "@ShutupList");
  ASSERT_EQ(gm->lines.size(), 3u);
  EXPECT_EQ(gm->lines[0].text, "Amy 3");  // the last added first
  // The list shows the time left in minutes, and an entry that has already ended stays in it until
  // a sweep: 60 seconds past the end reads -1.
  EXPECT_EQ(gm->lines[1].text, "Zed -1");
  EXPECT_EQ(gm->lines[2].text, "Eve 10");
  // Only Zed's end, at now + 60, has passed by now + 120, so one entry goes.
  EXPECT_EQ(mutes.SweepExpired(now + 120), 1u);
  // The list is now Eve, Amy, Kim. Releasing the first of three shows whether the other two keep
  // their order.
  Type(gm, "@Shutup Kim 4");
  // Release: the muted player is told in red, the speaker in green; the
  // others keep their order.
  gm->lines.clear();
  Type(gm, "@ReleaseShutup Eve");
  EXPECT_EQ(eve->Count("您已经恢复聊天功能！！！", c_Red), 1);
  EXPECT_EQ(gm->Count("『Eve』已经恢复聊天。", c_Green), 1);
  const auto left = mutes.Entries();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].first, "Amy");
  EXPECT_EQ(left[1].first, "Kim");
  mutes.Remove("Kim");
  gm->lines.clear();
  Type(gm, "@ReleaseShutup Eve");  // not muted: nothing
  Type(gm, "@ReleaseShutup");
  // The single line is the usage for the missing name; releasing someone who is not muted adds
  // none.
  ASSERT_EQ(gm->lines.size(), 1u);
  EXPECT_EQ(gm->lines[0].text, "命令格式: @ReleaseShutup 人物名称");
  // An empty list; a speaker below level 6 gets no answer even when allowed.
  mutes.Remove("Amy");
  gm->lines.clear();
  Type(gm, "@ShutupList");
  EXPECT_EQ(gm->Count("禁言列表为空！！！", c_Green), 1);
  // Lets Bob through the dispatcher's level check, so the silence that follows comes from the
  // handler's own check.
  EditGameCommand([](TGameCommand& c) { c.SHUTUPLIST.nPerMissionMin = 0; });
  Type(bob, "@ShutupList");
  EXPECT_TRUE(bob->lines.empty());
}

TEST_F(CommandDispatch, TingSendsThePlayerToTheMastersHomeMap) {
  CaptureLog log;
  Type(gm, "@Ting Eve");
  ASSERT_EQ(eve->queued.size(), 1u);
  EXPECT_EQ(eve->queued[0].ident, RM_CDM_MAPMOVE);
  // The two messages must carry the same value here: SuperTing's test also counts only moves with
  // 1000.
  EXPECT_EQ(eve->queued[0].nParam3, 1000);
  EXPECT_EQ(eve->queued[0].text, "GmHome");
  EXPECT_TRUE(log.Contains(">>18>>Eve GmHome 0 0", TLogChannel::Debug));
  Type(gm, "@Ting Nobody");
  EXPECT_EQ(gm->Count("Nobody 现在不在线，或在其它服务器上！！！", c_Red), 1);
  // The range has no default, so a missing one gives the usage and moves nobody.
  Type(gm, "@SuperTing Eve");
  EXPECT_EQ(gm->Count("命令格式: @SuperTing 人物名称 范围(0-10)", c_Red), 1);
}

TEST_F(CommandDispatch, SuperTingSendsEveryPlayerInRangeButTheSpeaker) {
  auto map = MakeOpenMap(60, 20, "ST");
  CmdPlayer* far = Make("Far", 0);
  struct At {
    CmdPlayer* p;
    int x;
  };
  // All stand on row 10, so only x counts. Measured from Eve at 10, the speaker is 1 away, Bob 10
  // and Far 15.
  for (At a : {At{eve, 10}, At{gm, 11}, At{bob, 20}, At{far, 25}}) {
    a.p->m_PEnvir = map.get();
    a.p->m_sMapName = "ST";
    a.p->m_nCurrX = a.x;
    a.p->m_nCurrY = 10;
    map->AddToMap(a.x, 10, OS_MOVINGOBJECT, a.p);
  }
  auto moved = [](CmdPlayer* p) {
    return std::count_if(p->queued.begin(), p->queued.end(), [](const CmdQueued& q) {
      return q.ident == RM_CDM_MAPMOVE && q.text == "GmHome" && q.nParam3 == 1000;
    });
  };
  CaptureLog log;
  // The 3 is raised to 10. Bob, exactly 10 away, is still included, while Far at 15 is not.
  Type(gm, "@SuperTing Eve 3");  // at least 10
  EXPECT_EQ(moved(eve), 1);
  EXPECT_EQ(moved(bob), 1);
  EXPECT_EQ(moved(far), 0);
  EXPECT_EQ(moved(gm), 0);  // never the speaker
  EXPECT_TRUE(log.Contains(">>17>>Bob GmHome 0 0", TLogChannel::Debug));
  // A range above the minimum is used as given, so 15 just reaches Far. The counts add up over
  // both commands, which is why Eve's becomes 2.
  Type(gm, "@SuperTing Eve 15");
  EXPECT_EQ(moved(eve), 2);
  EXPECT_EQ(moved(far), 1);
  Type(gm, "@SuperTing Nobody 5");
  EXPECT_EQ(gm->Count("Nobody 现在不在线，或在其它服务器上！！！", c_Red), 1);
  // The map is local and ends with this test, while the players live on in the fixture. They have
  // to leave it first and drop their pointers to it.
  for (CmdPlayer* p : {eve, gm, bob, far}) {
    map->DeleteFromMap(p->m_nCurrX, 10, OS_MOVINGOBJECT, p);
    p->m_PEnvir = nullptr;
  }
}

TEST_F(CommandDispatch, KickAllSparesTheSpeakersAccount) {
  Type(gm, "@Kick ALL");
  Type(gm, "@Kick Eve");
  Type(gm, "@Kick Nobody");
  // The word "all" matches in any letter case and passes the speaker's account as the exception. A
  // single kick passes the target's account with type 0, and an unknown name adds no entry.
  EXPECT_EQ(world.kicks, (std::vector<std::string>{"all-but:U_Gm", "U_Eve:0"}));
  EXPECT_EQ(gm->Count("Nobody 现在不在线，或在其它服务器上！！！", c_Red), 1);
  Type(gm, "@Kick ?");
  EXPECT_EQ(gm->Count("命令格式: @Kick 人物名称", c_Red), 1);
}

TEST_F(CommandDispatch, DenyListWritesOnlyPermanentNamesAndDeletesTheFirstMatch) {
  Type(gm, "@DenyCharNameLogon Name 1");
  EXPECT_EQ(gm->Count("Name已加入禁止人物列表", c_Green), 1);
  EXPECT_NE(DenyFile().find("Name"), std::string::npos);
  // With 0 the name joins the list in memory, but the file read just below must not contain it.
  Type(gm, "@DenyCharNameLogon Temp 0");
  EXPECT_EQ(gm->Count("Temp已加入临时禁止人物列表", c_Green), 1);
  EXPECT_EQ(DenyFile().find("Temp"), std::string::npos);
  // Duplicates are not merged: the list is now Name, Temp, Name.
  Type(gm, "@DenyCharNameLogon Name 1");  // listed twice
  EXPECT_EQ(lists->DenyChrNameList().Count(), 3u);
  gm->lines.clear();
  Type(gm, "@ShowDenyCharNameLogon");
  ASSERT_EQ(gm->lines.size(), 3u);
  EXPECT_EQ(gm->lines[1].text, "Temp");
  // Found without regard to letter case. Removing the first match leaves Temp, Name; removing the
  // last would leave Name, Temp, so the entry at index 1 tells them apart.
  Type(gm, "@DelDenyCharNameLogon name");
  EXPECT_EQ(gm->Count("name已从禁止登录人物列表中删除。", c_Green), 1);
  ASSERT_EQ(lists->DenyChrNameList().Count(), 2u);
  EXPECT_EQ(lists->DenyChrNameList().Entries()[1].first, "Name");  // the second one stays
  Type(gm, "@DelDenyCharNameLogon Ghost");
  EXPECT_EQ(gm->Count("Ghost没有被禁止登录。", c_Green), 1);
  Type(gm, "@DenyCharNameLogon");
  EXPECT_EQ(gm->Count("命令格式: @DenyCharNameLogon 人物名称 是否永久封(0,1)", c_Red), 1);
  Type(gm, "@denycharnamelogon Bob 1");  // another letter case: no command
  EXPECT_FALSE(lists->DenyChrNameList().Contains("Bob"));
  // Empty list.
  lists->DenyChrNameList().Delete("Name");
  lists->DenyChrNameList().Delete("Temp");
  Type(gm, "@ShowDenyCharNameLogon");
  EXPECT_EQ(gm->Count("禁止登录角色列表为空。", c_Green), 1);
}

TEST_F(CommandDispatch, NamesWithControlCharactersAreRefused) {
  // A line break would split the list file; a script builds such words.
  CaptureLog log;
  // Run directly, since a raw line break pasted into the JSON of Type would not be valid there.
  dispatch->Run(gm, "DenyCharNameLogon", {"Evil\nName", "1"}, 10);
  dispatch->Run(gm, "Shutup", {"Bad\tName", "5"}, 10);
  EXPECT_EQ(lists->DenyChrNameList().Count(), 0u);
  EXPECT_EQ(mutes.Count(), 0u);
  EXPECT_TRUE(log.Contains("a name with a control character refused"));
}

TEST_F(CommandDispatch, EditedWordsTakeEffectAtOnce) {
  // Handlers belong to the table field and not to its word, so the renamed command works without a
  // new registration, and the old word stops matching.
  EditGameCommand([](TGameCommand& c) { c.KICK.sCmd = "Boot"; });
  Type(gm, "@Kick Eve");
  EXPECT_TRUE(world.kicks.empty());
  Type(gm, "@boot Eve");
  EXPECT_EQ(world.kicks, std::vector<std::string>{"U_Eve:0"});
}

TEST(CommandDispatchHelpers, IntAndTrainingForms) {
  struct IntCase {
    const char* text;
    std::int32_t want;
  };
  // The whole text has to be a number that fits 32 bits, with an optional sign. Anything else
  // gives the fallback 7, including "1a" and the too large "99999999999".
  for (const IntCase& c : std::initializer_list<IntCase>{
           {"12", 12}, {"-3", -3}, {"+4", 4}, {"", 7}, {"1a", 7}, {"a", 7}, {"-", 7}, {"99999999999", 7}})
    EXPECT_EQ(CmdInt(c.text, 7), c.want) << c.text;
  struct FormCase {
    const char* p1;
    const char* p2;
    const char* p3;
    const char* name;
    const char* skill;
    std::int32_t level;
  };
  // The second parameter decides the form. A level such as "3", or nothing, makes the first
  // parameter the skill and leaves the name empty. Otherwise the three are name, skill and level.
  // "-1" does not count as a level, so it is taken as the skill and "Bob" as the name.
  for (const FormCase& c : std::initializer_list<FormCase>{{"Fire", "3", "", "", "Fire", 3},
                                                           {"Bob", "Fire", "3", "Bob", "Fire", 3},
                                                           {"Fire", "", "", "", "Fire", 0},
                                                           {"Bob", "-1", "2", "Bob", "-1", 2}}) {
    const TTrainingForm f = TrainingForm(c.p1, c.p2, c.p3);
    EXPECT_EQ(f.sName, c.name);
    EXPECT_EQ(f.sSkill, c.skill);
    EXPECT_EQ(f.nLevel, c.level);
  }
}

}  // namespace
}  // namespace quarn::test
