// The settings kept in TBL_CONFIG: the partner list, the server options
// and state of request 1109, the connection read, the worker's 10 s check
// with the cross-server heartbeat, and the cross server's own reader, over
// a real SQLite file (and ODBC where the worker runs).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "config/ConfigRuntime.h"
#include "database/DbTestSupport.h"
#include "database/GameSchema.h"
#include "database/worker/DbConfig.h"
#include "database/worker/DbThread.h"
#include "foundation/records/TimeType.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

bool DbConfigWaitUntil(const std::function<bool()>& f) {
  for (int i = 0; i < 2000; ++i) {
    if (f()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return f();
}

TEST(DbConfigPartners, KuafuInfoFillsOnlyTheSlotsOfCompleteParts) {
  struct Case {
    const char* info;
    const char* names[5];
    std::int32_t ids[5];
  };
  const Case cases[] = {
      // A part without a comma uses no slot; an id that is no number gives -1.
      {"East,1|West|North,x", {"East", "North", "old", "old", "old"}, {1, -1, 9, 9, 9}},
      {"A,1|B,2|C,3|D,4|E,5|F,6", {"A", "B", "C", "D", "E"}, {1, 2, 3, 4, 5}},
      // An empty part ends the list; a part with an empty name or id is skipped.
      {",3|B,|C,7||D,8", {"C", "old", "old", "old", "old"}, {7, 9, 9, 9, 9}},
      {"", {"old", "old", "old", "old", "old"}, {9, 9, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    TConfigRuntime rt;
    for (int i = 0; i < 5; ++i) {
      rt.sKuafuSetverName[i].Set("old");
      rt.sKuafuServerID[i].store(9);
    }
    rt.sKuafuInfo.Set(c.info);
    InitKuafuConfig(rt);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(rt.sKuafuSetverName[i].Get(), c.names[i]) << c.info << " slot " << i;
      EXPECT_EQ(rt.sKuafuServerID[i].load(), c.ids[i]) << c.info << " slot " << i;
    }
  }
  TConfigRuntime rt;
  rt.sKuafuInfo.Set(std::string(150, 'n') + ",1");
  InitKuafuConfig(rt);
  EXPECT_EQ(rt.sKuafuSetverName[0].Get().size(), 100u);
}

TEST(DbConfigOptions, ServerOptionsStateAndWhiteList) {
  struct Case {
    const char* name;
    bool hasConfig;
    const char* config;
    std::int64_t state;
    std::int64_t maxItemLog, maxDummy, created;
    bool limitChat;
    const char* appid;
    int kicks;
  };
  const Case cases[] = {
      {"no column keeps the options", false, "", 0, 7, 7, 7, true, "keep", 0},
      {"empty object takes the floors", true, "{}", 0, 1000, 50, 0, false, "", 0},
      {"values above the floors", true,
       R"({"maxitemlog":5000,"maxdummy":80,"createservertime":123,"limitchat":1,"logappid":"app"})", 4, 5000, 80, 123,
       true, "app", 1},
      {"not JSON keeps the options", true, "{oops", 5, 7, 7, 7, true, "keep", 1},
      {"other states kick nobody", true, R"({"limitchat":2})", 3, 1000, 50, 0, false, "", 0},
  };
  for (const Case& c : cases) {
    TConfigRuntime rt;
    rt.nMaxItemLog = 7;
    rt.nMaxDummy = 7;
    rt.nCreateServerTime = 7;
    rt.boLimitChat = true;
    rt.sLogAppid.Set("keep");
    int kicks = 0, lists = 0;
    TConfigRow row;
    row.cols["StartTime"] = SqlText("2026-03-04 15:16:17.123");
    if (c.hasConfig) row.cols["FLD_SERCONFIG"] = SqlText(c.config);
    row.cols["FLD_SVRSTATE"] = SqlInt(c.state);
    ApplyRefreshKfTime(row, rt, {[&] { ++kicks; }, [&] { ++lists; }});
    EXPECT_EQ(rt.nMaxItemLog.load(), c.maxItemLog) << c.name;
    EXPECT_EQ(rt.nMaxDummy.load(), c.maxDummy) << c.name;
    EXPECT_EQ(rt.nCreateServerTime.load(), c.created) << c.name;
    EXPECT_EQ(rt.boLimitChat.load(), c.limitChat) << c.name;
    EXPECT_EQ(rt.sLogAppid.Get(), c.appid) << c.name;
    EXPECT_EQ(kicks, c.kicks) << c.name;
    EXPECT_EQ(lists, 1) << c.name;
    // Only the date of the opening time is kept.
    EXPECT_EQ(DateTimeToText(rt.dtServiceTime1.load()), "2026-03-04 00:00:00") << c.name;
  }
}

// A heartbeat link double.
class DbConfigHeart final : public IKuafuHeartLink {
 public:
  bool Connected() override {
    ++asked;
    return connected.load();
  }
  bool SendHeart() override {
    ++sent;
    return true;
  }
  std::atomic<bool> connected{true};
  std::atomic<int> asked{0};  // the checks that looked at the link
  std::atomic<int> sent{0};
};

// Returns once the worker has run a whole tick that began after the call:
// two tasks one after the other, each waited for; the second runs in a
// later idle tick than the first, after that tick's own run.
bool DbConfigWholeTickRan(TDbThread& db) {
  for (int i = 0; i < 2; ++i) {
    auto ran = std::make_shared<std::atomic<bool>>(false);
    db.Async([ran] { ran->store(true); });
    if (!DbConfigWaitUntil([&] { return ran->load(); })) return false;
  }
  return true;
}

class DbConfigWorker : public ::testing::TestWithParam<test::DbBackend> {
 protected:
  void Start(test::FakeClock* clock) {
    (void)clock;
    const std::string file = (dir.path() / kGameDbFileName).string();
    {
      auto c = MakeSqliteConnection(file);
      ASSERT_TRUE(c->Open() && PrepareGameDb(*c));
      ASSERT_EQ(c->Exec("INSERT INTO TBL_CONFIG(StartTime, sRegionServerName, HfCount, HfTime, TongServerIP, "
                        "TongServerPort, KuafuIP, KuafuPort, kuafustate, kuafuinfo, FLD_SERCONFIG, FLD_SVRSTATE) "
                        "VALUES('2026-03-04 15:16:17', 'Region', 2, '2026-05-06 07:08:09', '10.0.0.1', 7001, "
                        "' 10.0.0.2 ', 7002, 0, 'East,1|West,2', '{\"maxdummy\":70}', 4)",
                        {}),
                TSqlStatus::Ok);
      ASSERT_EQ(c->Exec("INSERT INTO TBL_CHARACTER(FLD_USERID, FLD_SERVERID) VALUES('a', 3), ('b', 5), ('c', 3)", {}),
                TSqlStatus::Ok);
    }
    TDbConfigHooks h;
    h.runtime = [this] { return &rt; };
    h.openKuafu = [] { return true; };
    h.exiting = [] { return false; };
    h.refresh.kickAll = [this] { ++kicks; };
    h.refresh.refreshWhiteList = [this] { ++whiteLists; };
    db = test::StartTestDb(GetParam(), file, [&](TDbThread& t) { InstallDbConfig(t, h); });
  }
  void TearDown() override {
    SetKuafuHeartLink(nullptr);
    if (db) db->Stop();
  }

  test::TempDir dir;
  test::CaptureLog log;
  TConfigRuntime rt;
  std::atomic<int> kicks{0}, whiteLists{0};
  std::unique_ptr<TDbThread> db;
};

TEST_P(DbConfigWorker, ConnectionReadRefreshAndMergedIds) {
  Start(nullptr);
  // The connection read.
  EXPECT_EQ(DateTimeToText(rt.dtServiceTime1.load()), "2026-03-04 15:16:17");
  EXPECT_EQ(rt.sRegionServerName.Get(), "Region");
  EXPECT_EQ(rt.iHfCount.load(), 2);
  EXPECT_EQ(DateTimeToText(rt.tHfTime.load()), "2026-05-06 07:08:09");
  EXPECT_EQ(rt.sTongAddr.Get(), "10.0.0.1");
  EXPECT_EQ(rt.nTongPort.load(), 7001);
  EXPECT_TRUE(rt.boTongDatabaseExists.load());
  EXPECT_EQ(rt.nKuafuPort.load(), 7002);
  const std::string ids = rt.sMergeServeID.Get();
  EXPECT_TRUE(ids == "3,5," || ids == "5,3,") << ids;
  // Request 1109: the date only, the options, the state clears the server.
  db->PostMsg(TM_REFRESHKFTIME);
  ASSERT_TRUE(DbConfigWaitUntil([&] { return whiteLists.load() == 1; }));
  EXPECT_EQ(DateTimeToText(rt.dtServiceTime1.load()), "2026-03-04 00:00:00");
  EXPECT_EQ(rt.nMaxDummy.load(), 70);
  EXPECT_EQ(rt.nMaxItemLog.load(), 1000);
  EXPECT_EQ(kicks.load(), 1);
  EXPECT_TRUE(log.Contains("刷新开服时间成功 2026-03-04", TLogChannel::Debug));
}

TEST_P(DbConfigWorker, TheCheckTakesTheSwitchAndSendsOneHeartbeatPerCheck) {
  test::FakeClock clock;
  DbConfigHeart heart;
  // The worker reads the clock and the link: it stops before they go, also
  // when the test ends early.
  struct TStopFirst {
    std::unique_ptr<TDbThread>& db;
    ~TStopFirst() {
      if (db) db->Stop();
      SetKuafuHeartLink(nullptr);
    }
  } stopFirst{db};
  SetKuafuHeartLink(&heart);
  Start(&clock);
  EXPECT_EQ(heart.sent.load(), 0);
  clock.Advance(TDbThread::kKuaFuCheckMs);
  db->Wake();
  ASSERT_TRUE(DbConfigWaitUntil([&] { return heart.sent.load() == 1; }));
  // kuafustate 0 in the row, the switch on: the state is 1.
  EXPECT_EQ(rt.nKuafuState.load(), 1);
  EXPECT_EQ(rt.sKuafuIP.Get(), "10.0.0.2");
  EXPECT_EQ(rt.sKuafuSetverName[1].Get(), "West");
  EXPECT_TRUE(log.Contains("跨服 数据库获得信息 10.0.0.2:7002 - 0", TLogChannel::Data));
  EXPECT_TRUE(log.Contains("跨服 发送心跳！", TLogChannel::Data));
  // A tick before the next check is due sends none.
  clock.Advance(1000);
  db->Wake();
  ASSERT_TRUE(DbConfigWholeTickRan(*db));
  EXPECT_EQ(heart.sent.load(), 1);
  EXPECT_EQ(heart.asked.load(), 1);
  // A link that is down gets none: the check looks at it and sends nothing.
  heart.connected = false;
  clock.Advance(TDbThread::kKuaFuCheckMs);
  db->Wake();
  ASSERT_TRUE(DbConfigWaitUntil([&] { return heart.asked.load() == 2; }));
  ASSERT_TRUE(DbConfigWholeTickRan(*db));
  EXPECT_EQ(heart.sent.load(), 1);
  heart.connected = true;
  clock.Advance(TDbThread::kKuaFuCheckMs);
  db->Wake();
  ASSERT_TRUE(DbConfigWaitUntil([&] { return heart.sent.load() == 2; }));
}

INSTANTIATE_TEST_SUITE_P(Backends, DbConfigWorker, ::testing::Values(test::DbBackend::Sqlite, test::DbBackend::Odbc),
                         test::DbBackendName);

TEST(DbConfigCrossServer, TheReaderReloadsEveryTenSecondsWithoutMergedIdsOrHeartbeat) {
  test::TempDir dir;
  test::CaptureLog log;
  test::FakeClock clock;
  DbConfigHeart heart;
  SetKuafuHeartLink(&heart);
  const std::string file = (dir.path() / kGameDbFileName).string();
  auto direct = MakeSqliteConnection(file);
  ASSERT_TRUE(direct->Open() && PrepareGameDb(*direct));
  // A table without most of the columns: those are skipped.
  ASSERT_EQ(direct->Exec("DROP TABLE TBL_CONFIG", {}), TSqlStatus::Ok);
  ASSERT_EQ(direct->Exec("CREATE TABLE TBL_CONFIG(StartTime DATETIME, kuafuinfo TEXT, KuafuPort INTEGER)", {}),
            TSqlStatus::Ok);
  ASSERT_EQ(direct->Exec("INSERT INTO TBL_CONFIG VALUES('2026-01-02 03:04:05', 'East,1', 9000)", {}), TSqlStatus::Ok);
  TConfigRuntime rt;
  rt.sRegionServerName.Set("was");
  TKuaDB kua({[&] { return std::make_unique<test::OperatorCheckedConnection>(MakeSqliteConnection(file)); },
              [&] { return &rt; }, [] { return false; }, [] { return false; }});
  kua.OnBegin();
  ASSERT_TRUE(kua.Connected());
  EXPECT_EQ(DateTimeToText(rt.dtServiceTime1.load()), "2026-01-02 03:04:05");
  EXPECT_EQ(rt.sRegionServerName.Get(), "");
  // The partners come with the connection: the cross server takes their
  // players from its start, not only after the first reload.
  EXPECT_EQ(rt.sKuafuInfo.Get(), "East,1");
  EXPECT_EQ(rt.sKuafuSetverName[0].Get(), "East");
  EXPECT_EQ(rt.sKuafuServerID[0].load(), 1);
  EXPECT_TRUE(log.Contains("cross-server partner list: East,1", TLogChannel::Data));
  rt.nKuafuState = 1;
  kua.CheckKuaFuState();  // not yet 10 s
  EXPECT_EQ(rt.nKuafuState.load(), 1);
  clock.Advance(TKuaDB::kReloadMs);
  kua.CheckKuaFuState();
  EXPECT_EQ(rt.sKuafuInfo.Get(), "East,1");
  EXPECT_EQ(rt.sKuafuSetverName[0].Get(), "East");
  EXPECT_EQ(rt.nKuafuPort.load(), 9000);
  EXPECT_EQ(rt.nKuafuState.load(), 0);
  EXPECT_EQ(rt.sMergeServeID.Get(), "");
  EXPECT_EQ(heart.sent.load(), 0);
  EXPECT_FALSE(log.Contains("跨服 数据库获得信息", TLogChannel::Data));
  kua.OnEnd();
  SetKuafuHeartLink(nullptr);
}

TEST(DbConfigCrossServer, AFailedConnectionIsLoggedWithoutDetailAndTriedAgain) {
  test::TempDir dir;
  test::CaptureLog log;
  test::FakeClock clock;
  TConfigRuntime rt;
  std::atomic<bool> cut{true};
  const std::string file = (dir.path() / kGameDbFileName).string();
  {
    auto direct = MakeSqliteConnection(file);
    ASSERT_TRUE(direct->Open() && PrepareGameDb(*direct));
  }
  TKuaDB kua({[&]() -> std::unique_ptr<ISqlConnection> {
                return std::make_unique<test::CuttableConnection>(MakeSqliteConnection(file), cut,
                                                                  test::CuttableConnection::THook{}, true);
              },
              [&] { return &rt; }, [] { return true; }, [] { return false; }});
  kua.OnBegin();
  EXPECT_FALSE(kua.Connected());
  EXPECT_TRUE(log.Contains("DBConnect 加载Quarn数据库异常"));
  EXPECT_FALSE(log.Contains(file));
  cut = false;
  clock.Advance(TKuaDB::kReloadMs);
  kua.CheckKuaFuState();
  EXPECT_TRUE(kua.Connected());
  EXPECT_EQ(rt.nKuafuState.load(), 1);
  kua.OnEnd();
}

}  // namespace
}  // namespace quarn
