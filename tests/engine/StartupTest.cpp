// The start-up's data loads, the main loop's health check and chat-ban
// sweep, the web console's request checks, and the start and stop of the
// main window with recording doubles of the other subsystems.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "config/ConfigStore.h"
#include "engine/console/ConsoleAuth.h"
#include "engine/startup/DataLoads.h"
#include "engine/startup/DenySayList.h"
#include "engine/startup/FrmMain.h"
#include "engine/startup/HealthCheck.h"
#include "engine/startup/MainRunThread.h"
#include "foundation/files/IniFileItem.h"
#include "foundation/files/MemStringList.h"
#include "engine/EngineDoubles.h"
#include "engine/StartupPartsDouble.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/globals/StringLists.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using test::CaptureLog;

bool InView(const CaptureLog& log, const std::string& text) { return log.Contains(text, TLogChannel::Script); }

// ---- data loads ----

struct LoadCase {
  TLoadId id;
  int code;
  bool goesOn;
  const char* line;
};

TEST(DataLoads, EachFailingLoadStopsOrGoesOnByItsRule) {
  const LoadCase cases[] = {
      {TLoadId::LoadItemsDB, -1, false, "游戏物品数据库加载失败.Code= -1"},
      {TLoadId::LoadMinMap, -2, false, "小地图数据加载失败！！！Code: -2"},
      {TLoadId::LoadMapInfo, -5, false, "游戏地图数据处理失败.Code= -5"},
      {TLoadId::LoadMonsterDB, -1, false, "怪物数据库信息加载失败.Code= -1"},
      {TLoadId::LoadMonItemsDB, -1, false, "怪物爆率配置数据库信息加载失败.Code = -1"},
      {TLoadId::LoadMonItemsDB, -2, true, "未配置怪物爆率配置数据库."},
      {TLoadId::LoadMagicDB, -3, false, "游戏技能数据库信息加载失败.Code= -3"},
      {TLoadId::LoadMerchant, -1, false, "交易NPC列表加载时出现错误.Code= -1"},
      {TLoadId::LoadNpcs, -1, false, "管理NPC列表信息加载失败.Code= -1"},
      {TLoadId::LoadLevelInfo, -7, false, "等级信息加载失败.Code= -7"},
      {TLoadId::LoadUnbindList, -1, false, "加载捆绑装备信息出错.Code= -1"},
      {TLoadId::LoadSkillPowerItem, -1, true, "物品威力数据加载失败.Code= -1"},
      {TLoadId::LoadPlayMon, -4, true, "人形怪加载失败.Code= -4"},
      {TLoadId::LoadGuardList, -1, true, "守卫列表信息加载时出错.Code= -1"},
      {TLoadId::LoadLuaFuncList, -1, true, "LuaFunc函数列表信息加载失败.Code= -1"},
      {TLoadId::LoadSkillDecACDun, 0, true, "加载破防破盾失败！ "},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(LoadName(c.id));
    test::PartsDouble p;
    p.loader->codes[c.id] = c.code;
    CaptureLog log;
    TDataLoadContext ctx;
    ctx.Loader = p.loader;
    ctx.World = p.world;
    EXPECT_EQ(RunDataLoads(ctx), c.goesOn);
    EXPECT_TRUE(InView(log, c.line));
    // A stop ends the table: the last load never runs.
    EXPECT_EQ(p.trail.IndexOf("Load LoadUnForceMasterList") >= 0, c.goesOn);
  }
}

TEST(DataLoads, RoleAndSwitchesChooseTheLoadsAndTheWorldThreadCheckRuns) {
  test::PartsDouble p;
  TDataLoadContext ctx;
  ctx.Loader = p.loader;
  ctx.World = p.world;
  ctx.boHomeServer = false;
  ctx.boVentureServer = true;
  CaptureLog log;
  ASSERT_TRUE(RunDataLoads(ctx));
  EXPECT_EQ(p.trail.IndexOf("Load LoadGuildInfo"), -1);
  EXPECT_EQ(p.trail.IndexOf("Load LoadGuardList"), -1);
  // The world-thread check sits between the luck table and the monsters.
  EXPECT_LT(p.trail.IndexOf("Load LoadLuckConfig"), p.trail.IndexOf("World.DropDefaultWorldThread"));
  EXPECT_LT(p.trail.IndexOf("World.DropDefaultWorldThread"), p.trail.IndexOf("Load LoadMonsterDB"));
  EXPECT_TRUE(InView(log, "地图数据加载成功(3)."));
}

// ---- health check ----

TEST(HealthCheck, WatchdogAndMemoryDecideTheHeartbeat) {
  struct Case {
    const char* name;
    std::uint64_t now, last;
    bool ready;
    std::int32_t type, hum;
    std::uint64_t memMb;
    bool beat, stalled, memAlarm;
  };
  const std::uint64_t k32 = 1ULL << 32;
  const Case cases[] = {
      {"healthy", 100'000, 99'000, true, 0, 0, 100, true, false, false},
      {"stalled after start", 100'000, 89'999, true, 0, 0, 100, false, true, false},
      {"exactly 10 s is not stalled", 100'000, 90'000, true, 0, 0, 100, true, false, false},
      {"stalled before start still beats", 100'000, 80'000, false, 0, 0, 100, true, true, false},
      {"lag across 2^32", k32 + 500, k32 - 20'000, true, 0, 0, 100, false, true, false},
      {"short lag across 2^32", k32 + 500, k32 - 500, true, 0, 0, 100, true, false, false},
      {"type 5 over its limit", 100'000, 99'000, true, 5, 150, 21'000, false, false, true},
      {"type 5 within its limit", 100'000, 99'000, true, 5, 150, 20'000, true, false, false},
      {"200 players: memory not looked at", 100'000, 99'000, true, 5, 200, 99'000, true, false, false},
      {"other type over 6144", 100'000, 99'000, true, 0, 0, 6'145, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THealthInput in;
    in.nowTick = c.now;
    in.worlds = {{9999, c.now}, {0, c.last}};
    in.boStartReady = c.ready;
    in.serverType = c.type;
    in.highHumCount = c.hum;
    in.usedMemoryBytes = c.memMb * 1'048'576;
    THealthResult r = CheckHealth(in);
    EXPECT_EQ(r.boHeartbeat, c.beat);
    EXPECT_EQ(r.boStalled, c.stalled);
    EXPECT_EQ(r.boMemoryAlarm, c.memAlarm);
    if (c.stalled) {
      EXPECT_EQ(r.stalledTid, 0);
    }
  }
  THealthResult mem;
  mem.boHeartbeat = false;
  mem.boMemoryAlarm = true;
  mem.memoryLimitMb = 20'480;
  ASSERT_EQ(HealthAlarmLines(mem, "").size(), 1u);
  EXPECT_NE(HealthAlarmLines(mem, "")[0].find("内存占用超过20480Mb"), std::string::npos);
}

TEST(MainRunThread, AStalledWorldThreadWithholdsTheHeartbeatAndIsLogged) {
  test::FakeClock clock(5'000'000);
  test::PartsDouble p;
  p.world->CreateFirstWorldThread();
  int beats = 0;
  TMainRunThread::THooks hooks;
  hooks.SendHeartbeat = [&] { ++beats; };
  hooks.UsedMemory = [] { return std::uint64_t{100} << 20; };
  hooks.ServerType = [] { return 0; };
  TMainRunThread run(p.parts, hooks);  // never started: driven by hand
  CaptureLog log;

  boStartReady = true;
  p.world->threads[0]->runTick = clock.MonotonicMs();
  run.HealthCheck(clock.MonotonicMs());
  EXPECT_EQ(beats, 1);

  clock.Advance(10'001);  // the world thread did not run since
  THealthResult r = run.HealthCheck(clock.MonotonicMs());
  EXPECT_FALSE(r.boHeartbeat);
  EXPECT_EQ(beats, 1);
  EXPECT_TRUE(log.Contains(">>Onrun QuarnHEART 线程[9999]卡死,准备重启,心跳中断[10001]..."));
  EXPECT_TRUE(log.Contains(">>calllabel @Main|@Startup"));

  p.world->threads[0]->runTick = clock.MonotonicMs();  // it runs again
  run.HealthCheck(clock.MonotonicMs());
  EXPECT_EQ(beats, 2);
  boStartReady = false;
}

TEST(MainRunThread, TheCrossServerLinksEndAndCloseReachTheUserEngine) {
  test::PartsDouble p;
  TMainRunThread::THooks hooks;
  hooks.SendHeartbeat = [] {};
  hooks.UsedMemory = [] { return std::uint64_t{0}; };
  hooks.ServerType = [] { return 0; };
  TMainRunThread run(p.parts, hooks);
  run.StartRun();
  run.PostMsg(TM_KUAFUDISCONNECT, 5);
  run.PostMsg(TM_KUAFUCLOSE);
  run.Stop();  // the queued jobs run before the worker ends
  EXPECT_GE(p.trail.IndexOf("Links.KuafuEnd 5"), 0);
  EXPECT_GT(p.trail.IndexOf("Links.KuafuClose"), p.trail.IndexOf("Links.KuafuEnd 5"));
}

// ---- chat bans ----

TEST(DenySayMsgList, SweepRemovesOnlyBansThatEndedBeforeNow) {
  TDenySayMsgList list;
  list.Add("forever", 0);
  list.Add("past", 999);
  list.Add("now", 1000);
  list.Add("later", 1001);
  list.Add("past2", 1);
  EXPECT_EQ(list.SweepExpired(1000), 2u);
  EXPECT_TRUE(list.Contains("forever"));
  EXPECT_TRUE(list.Contains("now"));
  EXPECT_TRUE(list.Contains("later"));
  EXPECT_FALSE(list.Contains("past"));
  EXPECT_FALSE(list.Contains("past2"));
}

// ---- console request checks ----

TEST(ConsoleAuth, HostOriginAndTokenChecks) {
  struct HostCase {
    const char* value;
    bool host, origin;
  };
  const HostCase cases[] = {
      {"127.0.0.1:8123", true, false},
      {"localhost:8123", true, false},
      {"127.0.0.1:8124", false, false},
      {"evil.example:8123", false, false},
      {"127.0.0.1", false, false},
      {"", false, true},
      {"http://127.0.0.1:8123", false, true},
      {"http://localhost:8123", false, true},
      {"http://evil.example", false, false},
      {"https://127.0.0.1:8123", false, false},
  };
  for (const HostCase& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ConsoleHostAllowed(c.value, 8123), c.host);
    EXPECT_EQ(ConsoleOriginAllowed(c.value, 8123), c.origin);
  }
  std::string token = NewConsoleToken();
  EXPECT_EQ(token.size(), 64u);
  EXPECT_NE(token, NewConsoleToken());
  EXPECT_TRUE(ConsoleTokenMatches(token, token));
  EXPECT_FALSE(ConsoleTokenMatches(token.substr(1), token));
  EXPECT_FALSE(ConsoleTokenMatches("", ""));
  EXPECT_EQ(ConsoleWho("127.0.0.1", 5, "ad min\r\n<x>"), "admin<x>@127.0.0.1:5");
}

// ---- the main window's start and stop ----

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    test::PrepareMainWindowDir(dir);
    frm = std::make_unique<TFrmMain>(p.parts, loop);
    frm->FormCreate();
  }
  void TearDown() override {
    frm.reset();
    SetProgramDir({});
    g_boExitServer = false;
    boStartReady = false;
  }
  test::TempDir dir;
  test::PartsDouble p;
  TMainWindowLoop loop;
  std::unique_ptr<TFrmMain> frm;
};

TEST_F(MainWindow, StartsInOrderRefusesASecondStartAndStopsProducersBeforeWhatTheyUse) {
  CaptureLog log;
  frm->StartTimerTimer();
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  EXPECT_TRUE(boStartReady.load());
  // Start order: SQL worker, service objects, loads, engine start, listener.
  EXPECT_LT(p.trail.IndexOf("Db.StartMain"), p.trail.IndexOf("Links.CreateGateTable"));
  EXPECT_LT(p.trail.IndexOf("Links.CreateGateTable"), p.trail.IndexOf("Load LoadItemsDB"));
  EXPECT_LT(p.trail.IndexOf("Load LoadUnForceMasterList"), p.trail.IndexOf("Load LoadStartPoint"));
  EXPECT_LT(p.trail.IndexOf("Links.StartFrontEngine"), p.trail.IndexOf("World.@Startup"));
  EXPECT_LT(p.trail.IndexOf("World.@Startup"), p.trail.IndexOf("Links.OpenGateListener"));

  // The side lists are the foundation's own, not the data loader's.
  EXPECT_EQ(p.trail.IndexOf("Load LoadDenyChrNameList"), -1);
  EXPECT_GE(p.trail.IndexOf("Load LoadItemsDB"), 0);

  EXPECT_FALSE(frm->StartService());
  EXPECT_EQ(frm->RunCommand("start", false, "t").status, 409);

  // Commands that belong to other threads are posted to them.
  EXPECT_EQ(frm->RunCommand("reload-qmanage", false, "t").status, 202);
  EXPECT_GE(p.trail.IndexOf("World.Post 9999 997 1"), 0);
  p.loader->luaCode = -2;
  frm->RunCommand("reload-luafunc", false, "t");
  EXPECT_EQ(p.trail.IndexOf("SwapFunc"), -1);  // a failed reload keeps the old list
  EXPECT_EQ(p.trail.IndexOf("World.Post 9999 997 19"), -1);

  // Stop: asked first, players kicked, then the ordered release.
  p.links->users = 2;
  EXPECT_EQ(frm->RunCommand("stop", false, "t").status, 409);
  EXPECT_FALSE(g_boExitServer.load());
  EXPECT_EQ(frm->RunCommand("stop", true, "t").status, 202);
  EXPECT_TRUE(g_boExitServer.load());
  EXPECT_GE(p.trail.IndexOf("Links.KickOffAll"), 0);
  frm->CloseTimerTimer();  // players still online: waits
  EXPECT_EQ(p.trail.IndexOf("World.StopWorldThreads"), -1);
  p.links->users = 0;
  frm->CloseTimerTimer();
  EXPECT_EQ(frm->Stage(), TServerStage::Stopped);
  int stopWorlds = p.trail.IndexOf("World.StopWorldThreads");
  ASSERT_GE(stopWorlds, 0);
  EXPECT_LT(p.trail.IndexOf("Links.CloseGateListener"), stopWorlds);
  EXPECT_LT(stopWorlds, p.trail.IndexOf("Db.FreeMain"));
  EXPECT_LT(p.trail.IndexOf("Db.FreeMain"), p.trail.IndexOf("Free g_Castle"));
  EXPECT_LT(p.trail.IndexOf("Links.StopFrontEngine"), p.trail.IndexOf("Links.FreeUserEngine"));
  EXPECT_LT(p.trail.IndexOf("Links.FreeUserEngine"), p.trail.IndexOf("Links.FreeFrontEngine"));
  EXPECT_NE(dir.Read("out.txt").find("] g_AllCsvHash"), std::string::npos);
  EXPECT_FALSE(dir.Read("GlobalVal.ini").empty());
}

TEST_F(MainWindow, TheEngineStartReadsTheImageListFile) {
  // The list viewer shows and saves this list: an engine start that left it
  // empty would have the next save wipe the file.
  TLockedStringList images;
  TLockedStringList* kept = g_WilImageList;
  g_WilImageList = &images;
  dir.Write("Envir/WilImageList.txt", "Prguse.wil\r\nPrguse2.wil\r\n");
  frm->StartTimerTimer();
  g_WilImageList = kept;
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  EXPECT_EQ(images.Lines(), (std::vector<std::string>{"Prguse.wil", "Prguse2.wil"}));
}

TEST_F(MainWindow, AFailingLoadWithAStopCodeEndsTheStartWithItsLine) {
  CaptureLog log;
  p.loader->codes[TLoadId::LoadMagicDB] = -3;
  frm->StartTimerTimer();
  EXPECT_EQ(frm->Stage(), TServerStage::EndedEarly);
  EXPECT_FALSE(boStartReady.load());
  EXPECT_TRUE(InView(log, "游戏技能数据库信息加载失败.Code= -3"));
  EXPECT_EQ(p.trail.IndexOf("Load LoadMonGen"), -1);
  EXPECT_EQ(p.trail.IndexOf("Links.OpenGateListener"), -1);
  // The operator can still close: the objects built so far are released.
  EXPECT_EQ(frm->CloseRequest(true, true, "launcher").status, 202);
  frm->CloseTimerTimer();
  EXPECT_GE(p.trail.IndexOf("Links.FreeFrontEngine"), 0);
}

TEST_F(MainWindow, TheEngineStartSaysWhenTheCustomMagicLoadFails) {
  // The loader turns a load that threw into a negative code; the start goes
  // on and says the load failed rather than that it worked.
  CaptureLog log;
  p.loader->codes[TLoadId::LoadCustomMagicDB] = -1;
  frm->StartTimerTimer();
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  EXPECT_TRUE(InView(log, "加载自定义技能数据列表异常.."));
  EXPECT_FALSE(InView(log, "加载自定义技能数据成功"));
  EXPECT_GE(p.trail.IndexOf("Links.OpenGateListener"), 0);
}

TEST_F(MainWindow, ASecondCloseRequestWhileDrainingStopsInOrderAtOnce) {
  frm->StartTimerTimer();
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  p.links->users = 1;  // a player that does not leave
  EXPECT_EQ(frm->CloseRequest(true, false, "signal").status, 202);
  frm->CloseTimerTimer();
  EXPECT_EQ(frm->Stage(), TServerStage::Closing);
  CaptureLog log;
  EXPECT_EQ(frm->CloseRequest(true, false, "signal").status, 200);
  EXPECT_EQ(frm->Stage(), TServerStage::Stopped);
  EXPECT_GE(p.trail.IndexOf("Links.FreeFrontEngine"), 0);
  EXPECT_TRUE(log.Contains("close forced by signal: 1 players online"));
}

// The close waits as long as it takes for the players and the saves, and
// says every ten seconds what is left.
class MainWindowTimed : public MainWindow {
 protected:
  test::FakeClock clock;  // installed before the main loop thread starts
  static std::size_t Lines(const CaptureLog& log, const std::string& fragment) {
    std::size_t n = 0;
    for (auto& l : log.Lines()) n += l.text.find(fragment) != std::string::npos;
    return n;
  }
};

TEST_F(MainWindowTimed, TheCloseWaitsWithoutALimitAndSaysWhatIsLeft) {
  frm->StartTimerTimer();
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  CaptureLog log;
  p.links->users = 1;
  p.links->saves = 2;
  p.links->dbUp = false;
  EXPECT_EQ(frm->CloseRequest(true, false, "signal").status, 202);
  frm->CloseTimerTimer();
  EXPECT_TRUE(log.Contains("players online: 1, variable saves: 0, saves left: 2, database link: down"));
  clock.Advance(9'999);
  frm->CloseTimerTimer();
  EXPECT_EQ(Lines(log, "saves left:"), 1u);
  clock.Advance(1);
  p.links->users = 0;
  frm->CloseTimerTimer();
  EXPECT_EQ(Lines(log, "saves left:"), 2u);
  for (int i = 0; i < 100; ++i) {  // far beyond any fixed limit
    clock.Advance(10'000);
    frm->CloseTimerTimer();
  }
  EXPECT_EQ(frm->Stage(), TServerStage::Closing);
  EXPECT_EQ(p.trail.IndexOf("World.StopWorldThreads"), -1);
  EXPECT_EQ(Lines(log, "saves left: 2, database link: down"), 102u);
  p.links->dbUp = true;
  p.links->saves = 0;
  frm->CloseTimerTimer();
  EXPECT_EQ(frm->Stage(), TServerStage::Stopped);
  EXPECT_GE(p.trail.IndexOf("Links.StopFrontEngine"), 0);
}

// The scripts' INI cache is made at the start on the environment folder;
// the main loop writes its changed copies once the flush interval has
// passed, and the stop writes the last changes before it goes.
TEST_F(MainWindowTimed, TheScriptIniCacheIsFlushedByTheMainLoopAndAtTheStop) {
  frm->StartTimerTimer();
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  ASSERT_NE(IniFileItem, nullptr);
  ASSERT_TRUE(IniFileItem->WriteCacheConfigFileItem("QuestDiary/a.ini", "S", "k", "1"));
  EXPECT_EQ(IniFileItem->ReadConfigFileItem("QuestDiary/a.ini", "S", "k"), "1");  // coherent direct read
  EXPECT_FALSE(std::filesystem::exists(dir / "Envir/QuestDiary/a.ini"));
  clock.Advance(TIniFileItemConfig::kDefaultFlushIntervalMs + 1);
  ASSERT_TRUE(test::WaitUntil([&] { return dir.Read("Envir/QuestDiary/a.ini").find("k=1") != std::string::npos; }));
  ASSERT_TRUE(IniFileItem->WriteCacheConfigFileItem("QuestDiary/a.ini", "S", "k", "2"));
  EXPECT_EQ(frm->CloseRequest(true, false, "signal").status, 202);
  frm->CloseTimerTimer();
  ASSERT_EQ(frm->Stage(), TServerStage::Stopped);
  EXPECT_EQ(IniFileItem, nullptr);
  EXPECT_NE(dir.Read("Envir/QuestDiary/a.ini").find("k=2"), std::string::npos);
}

TEST_F(MainWindow, TheConsolesForcedStopEndsTheWaitAtOnce) {
  frm->StartTimerTimer();
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  p.links->saves = 3;  // the database server is away
  CaptureLog log;
  EXPECT_EQ(frm->RunCommand("stop", true, "op", true).status, 200);
  EXPECT_EQ(frm->Stage(), TServerStage::Stopped);
  EXPECT_TRUE(log.Contains("close forced by op: 0 players online, 3 character saves left"));
  // Still the close's own steps first, then the ordered stop.
  EXPECT_LT(p.trail.IndexOf("Links.KickOffAll"), p.trail.IndexOf("World.StopWorldThreads"));
  // Players left online are saved once nobody runs them, before the link stops.
  EXPECT_LT(p.trail.IndexOf("World.StopWorldThreads"), p.trail.IndexOf("Links.SaveOnlinePlayers"));
  EXPECT_LT(p.trail.IndexOf("Links.SaveOnlinePlayers"), p.trail.IndexOf("Links.StopFrontEngine"));
  EXPECT_LT(p.trail.IndexOf("Links.StopFrontEngine"), p.trail.IndexOf("Links.FreeFrontEngine"));
}

// Buffered text files changed by scripts reach the disk at the stop; one
// whose write fails is tried again before the user engine goes.
TEST_F(MainWindow, TheStopWritesEveryChangedBufferedFileAndRetriesAFailedOne) {
  struct Forget {
    ~Forget() { MemStringBufs().Clear(); }
  } forget;
  frm->StartTimerTimer();
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  const std::string good = (dir / "Envir/list.txt").string();
  const std::string blocked = (dir / "Envir/blocked.txt").string();
  std::filesystem::create_directories(blocked);  // a folder in the way: the first write fails
  ASSERT_TRUE(TMemStringList::AddBuf(good, true));
  ASSERT_TRUE(TMemStringList::AddBuf(blocked, true));
  TMemStringList l;
  l.Strings = {"first"};
  ASSERT_TRUE(l.SaveToFile(good));
  // The main loop writes a changed file at most once every ten seconds: an
  // edit right after its write waits for the stop.
  ASSERT_TRUE(test::WaitUntil([&] { return dir.Read("Envir/list.txt") == "first\r\n"; }));
  l.Strings = {"edited just before the stop"};
  ASSERT_TRUE(l.SaveToFile(good));
  ASSERT_TRUE(l.SaveToFile(blocked));
  bool cleared = false;
  p.other->onFree = [&](std::string_view o) {
    if (o == "g_Castle" && !cleared) cleared = std::filesystem::remove(blocked);
  };
  CaptureLog log;
  EXPECT_EQ(frm->CloseRequest(true, false, "t").status, 202);
  frm->CloseTimerTimer();
  ASSERT_EQ(frm->Stage(), TServerStage::Stopped);
  EXPECT_EQ(dir.Read("Envir/list.txt"), "edited just before the stop\r\n");
  EXPECT_TRUE(cleared);
  EXPECT_TRUE(log.Contains("cannot write buffered text file " + blocked));
  EXPECT_EQ(dir.Read("Envir/blocked.txt"), "edited just before the stop\r\n");
  // A step of this server's own: in the debug log, not in the stop log.
  EXPECT_TRUE(log.Contains("[Stop] TMemStringList again", TLogChannel::Debug));
  EXPECT_EQ(dir.Read("out.txt").find("TMemStringList"), std::string::npos);
}

TEST_F(MainWindow, StopLogHoldsOneLinePerReleasedObjectInItsOrder) {
  frm->StartTimerTimer();
  ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  EXPECT_EQ(frm->CloseRequest(true, false, "signal").status, 202);
  frm->CloseTimerTimer();
  ASSERT_EQ(frm->Stage(), TServerStage::Stopped);
  std::vector<std::string> names;
  std::istringstream in(dir.Read("out.txt"));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ASSERT_EQ(line.rfind("[", 0), 0u) << line;
    const std::size_t close = line.find("] ");
    ASSERT_NE(close, std::string::npos) << line;
    names.push_back(line.substr(close + 2));
  }
  const std::vector<std::string> want = {
      "begin", "g_AllCsvHash", "g_ALLXlsHash", "GiftHttpThread", "FrmDB", "g_RuntSocket", "FrontEngine",
      "RobotManage", "g_MapManager", "NoticeManager", "g_VariablesList", "g_FuncLableList", "g_lstRegistFunc",
      "MagicManager", "g_GuildManager", "g_ClientConfigValue", "g_DisableTakeOffList", "g_Castle",
      "g_StartPointMgr", "g_PaimaiList", "g_PickUpItemList", "g_SkillPowerItem", "g_MailConfig",
      "g_NonePlayObject", "g_RobotNPC", "g_SysMoneyList", "NpcTimer", "g_TTimerArr", "g_CustMacStrong",
      "g_CustMacWeak", "g_CustMacStrongMon", "g_CustMacWeakMon", "g_CustMacStrongPlay", "g_CustMacWeakPlay",
      "Free2", "g_BuffConfigList", "g_DataConfig", "g_UpSkillLvList", "g_BoxList", "g_NewTaskInfoList",
      "g_MapEventList", "g_Shoplist", "g_EnvirThreadList", "g_GroBalNpcIoList", "g_FLAMEList", "g_HttpPost",
      "g_ItemExAbil", "g_DenySayMsgList", "g_ItemManager", "UserEngine", "FreeDelayObject", "g_DelayFreeObject",
      "G_SPDMgr", "G_CretIdent", "G_EventIdent", "G_GroupIdent", "G_ItemIdent", "G_GuildIdent",
      "g_WendrixServerMsg", "g_PetLevel", "g_SortConfig", "g_PullPayDict", "g_ScripKeyValue", "LoadDataThread",
      "FrontEngine", "g_Logger"};
  EXPECT_EQ(names, want);
}

TEST_F(MainWindow, NoDatabaseConnectionEndsTheStartBeforeTheService) {
  CaptureLog log;
  p.db->mainOk = false;
  frm->StartTimerTimer();
  EXPECT_EQ(frm->Stage(), TServerStage::EndedEarly);
  EXPECT_TRUE(InView(log, "连接Quarn数据库出错......"));
  EXPECT_EQ(p.trail.IndexOf("Links.CreateGateTable"), -1);
  // The half-made SQL worker is freed at once: no ordered stop follows, and
  // its hooks reach the links, which the parts free before it.
  EXPECT_GT(p.trail.IndexOf("Db.FreeMain"), p.trail.IndexOf("Db.StartMain"));
}

}  // namespace
}  // namespace quarn
