// The world thread's messages: each kind reaches its handler and its record
// is freed (the leak checker of the test build watches the records), maps
// given by number are checked, and calls from other threads are posted.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>

#include "engine/EngineDoubles.h"
#include "engine/gate/GateWakeBatch.h"
#include "world/thread/WorldMsgRecords.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/records/Paimai.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "world/thread/WorldDoubles.h"
#include "world/maps/CellObject.h"

namespace quarn::test {
namespace {

std::uint64_t L(const void* p) { return reinterpret_cast<std::uint64_t>(p); }

class EnvirMsgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.OnBegin();
    t.AddMap(map.get());
    pm = t.PlayManageOf(map.get());
  }
  void TearDown() override { t.OnEnd(); }

  FakeClock clock;
  ScopedWorldState state;
  RecordingSubsystems sub;
  CaptureLog capture;
  std::unique_ptr<TEnvirnoment> map = MakeOpenEnvir("M");
  TestEnvirThread t{0};
  TPlayManager* pm = nullptr;
};

TEST_F(EnvirMsgTest, MapMessagesReachTheirHandlers) {
  struct Case {
    std::uint32_t n;
    std::function<void*()> make;
    std::string want;
  };
  auto abil = [](const char* s, int id, int job) {
    return [=]() -> void* {
      auto* a = new TAddAbilInfo;
      a->sParam = s;
      a->btID = id;
      a->btJob = job;
      return a;
    };
  };
  auto action = [](int p1, int p2, int p3, int p4) {
    return [=]() -> void* {
      auto* a = new TQuestActionInfo;
      a->sParam1 = "Npc";
      a->nParam1 = p1, a->nParam2 = p2, a->nParam3 = p3, a->nParam4 = p4;
      return a;
    };
  };
  const Case cases[] = {
      {TM_MONGEN, abil("Hen", 1, 2), "MonGen:M:Hen"},
      {TM_CLEARMON, abil("Hen", 3, 1), "ClearMon:Hen:3:1"},
      {TM_CLEARMON, [] { return nullptr; }, "ClearMon::0:1"},
      {TM_CREATENPC, action(0, 0, 5, 6), "CreateMerchant:Npc:5,6"},
      {TM_CREATENPC, action(0, 0, -1, 6), "CreateMerchant:Npc:-10,-10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    sub.log.Clear();
    t.OnMsg(c.n, L(map.get()), c.make());
    EXPECT_TRUE(sub.log.Has(c.want));
  }
}

TEST_F(EnvirMsgTest, AMapThatIsNotOursIsRefusedAndTheRecordFreed) {
  auto stranger = MakeOpenEnvir("X");
  auto* a = new TAddAbilInfo;
  a->sParam = "Hen";
  t.OnMsg(TM_MONGEN, L(stranger.get()), a);
  EXPECT_FALSE(sub.log.Has("MonGen:X:Hen"));
  EXPECT_TRUE(capture.Contains("map not run by thread 0"));
}

TEST_F(EnvirMsgTest, ObjectAndServiceMessages) {
  CallLog& log = sub.log;
  auto* npc = new FakeNpc("Shop", &log);
  t.OnMsg(TM_DELNPC, 0, npc);  // ghosted, dropped, freed later (at once without the list)
  EXPECT_TRUE(log.Has("Shop:MakeGhost"));
  EXPECT_TRUE(log.Has("DelNpc:Shop"));

  t.OnMsg(TM_NPCINIT, 0, new FakeNpc("Failed", &log));  // not placed: freed later
  EXPECT_TRUE(log.Has("NpcInit:Failed"));

  FakeWorldPlayer p("p1");
  t.OnMsg(TM_CASTLE_ARCHERGEN, 12, &p);
  t.OnMsg(TM_CASTLE_GUARDGEN, 4, &p);
  EXPECT_TRUE(log.Has("HireArcher:12"));
  EXPECT_TRUE(log.Has("HireGuard:4"));


  t.OnMsg(TM_WENDRIX_CHECKWENDRIXITEMS, 0, new TThreadWendrixMsg);
  t.OnMsg(TM_WENDRIX_CHECKWENDRIXMONEY, 3, new TThreadWendrixMsg);
  EXPECT_TRUE(log.Has("WendrixItems"));
  EXPECT_TRUE(log.Has("WendrixMoney:3"));

  FakeWorldPlayer ready("r"), notReady("n"), ghost("g");
  ready.m_boReadyRun = true;
  ghost.m_boReadyRun = true;
  ghost.ghost = true;
  sub.online = {&ready, &notReady, &ghost};
  t.OnMsg(TM_UPDATEPLYERVIEW, 9, nullptr);
  EXPECT_TRUE(log.Has("ViewRange:r:9"));
  EXPECT_FALSE(log.Has("ViewRange:n:9"));
  EXPECT_FALSE(log.Has("ViewRange:g:9"));

  t.FunctionNPC = new FakeNpc("QFunction", &log);
  t.OnMsg(TM_INISORTQF, 0, nullptr);
  EXPECT_TRUE(log.Has("QFunction:@IniSort"));
  EXPECT_TRUE(log.Has("WorldBroadcast:6935"));

  t.OnMsg(TM_ENETCHECK, 5, &p);
  EXPECT_EQ(p.labels.back(), "@NETCHECK|5");
}

TEST_F(EnvirMsgTest, DelayedMessageReachesALiveTargetOnly) {
  FakeRegistry reg;
  auto live = std::make_unique<FakeObj>("live");
  live->envir = map.get();
  auto* m = new TSendMessage;
  m->wIdent = 99;
  t.OnMsg(TM_DELAYMSG2, reinterpret_cast<std::uint64_t>(live->Ref()), m);
  EXPECT_EQ(live->uMsg.Count(), 1);

  // One that stands on no map by now (asked here, on its thread): freed.
  auto away = std::make_unique<FakeObj>("away");
  t.OnMsg(TM_DELAYMSG2, reinterpret_cast<std::uint64_t>(away->Ref()), new TSendMessage);
  EXPECT_EQ(away->uMsg.Count(), 0);

  // A target freed meanwhile: the entry is released, nothing is queued.
  auto gone = std::make_unique<FakeObj>("gone");
  TBaseObject* ref = gone->Ref();
  gone.reset();
  auto* late = new TSendMessage;
  late->sMsg = "late";
  t.OnMsg(TM_DELAYMSG2, reinterpret_cast<std::uint64_t>(ref), late);
}

TEST_F(EnvirMsgTest, ReloadSubCommands) {
  t.FunctionNPC = new FakeNpc("QFunction", &sub.log);
  t.ManageNPC = new FakeNpc("QManage", &sub.log);
  t.OnMsg(TM_RELOADNPC, 0, nullptr);
  t.OnMsg(TM_RELOADNPC, 1, nullptr);
  EXPECT_EQ(sub.log.Count("QFunction:LoadNpcScript"), 1);
  EXPECT_EQ(sub.log.Count("QManage:LoadNpcScript"), 1);
  t.OnMsg(TM_RELOADNPC, 3, nullptr);  // no record: nothing
  auto* tm = new TThreadMsg;
  tm->nParam = 4;
  t.OnMsg(TM_RELOADNPC, 3, tm);  // the record is disposed
  t.OnMsg(TM_RELOADNPC, 19, nullptr);  // no Lua function NPC: nothing
  EXPECT_EQ(sub.log.Calls().size(), 4u);
}

TEST_F(EnvirMsgTest, LabelCallsForPlaceholderAndPlayers) {
  FakeWorldPlayer none("none"), online("u7");
  sub.none = &none;
  t.FunctionNPC = new FakeNpc("QFunction", &sub.log);

  auto* call = new TKuafuMsg;
  call->nParam1 = 3;
  call->sParam1.Set("a");
  call->sParam2.Set("b");
  call->sUserID.Set("0");
  t.OnMsg(TM_KFBACKCALL, 0, call);
  ASSERT_FALSE(none.labels.empty());
  EXPECT_EQ(none.labels.back(), "@KFSYSCALL3|a|b");
  EXPECT_EQ(none.envir, nullptr);  // taken off any map afterwards

  // A named call runs for the online player of that user id, else for the
  // one of that character name; a user id wins over another's name.
  online.SetCharName("Alice");
  FakeWorldPlayer bob("u8");
  bob.SetCharName("u7");
  sub.online = {&bob, &online};
  struct Case {
    const char* who;
    FakeWorldPlayer* runs;
  };
  for (const Case& c : {Case{"u7", &online}, Case{"Alice", &online}, Case{"u8", &bob}, Case{"Nobody", nullptr}}) {
    SCOPED_TRACE(c.who);
    auto* named = new TKuafuMsg{};
    named->nParam1 = 5;
    named->sParam1.Set("x");
    named->sParam2.Set("y");
    named->sUserID.Set(c.who);
    online.labels.clear();
    bob.labels.clear();
    none.labels.clear();
    t.OnMsg(TM_BFBACKCALL, 0, named);
    for (FakeWorldPlayer* p : {&online, &bob})
      EXPECT_EQ(p->labels, p == c.runs ? std::vector<std::string>{"@BFSYSCALL5|x|y"} : std::vector<std::string>{});
    EXPECT_TRUE(none.labels.empty()) << "an unknown player runs nothing";
  }
  sub.online.clear();

  t.OnMsg(TM_KFBACKLABEL, 12, nullptr);
  EXPECT_TRUE(sub.log.Has("QFunction:@KFSYNVAR12"));

  auto* rd = new TTongVarMsg;
  rd->nIndex = 2;
  rd->sVarName = "v";
  rd->sValue = "1";
  rd->sAccount = "acc";
  rd->sUserID = "id";
  rd->nType = 2;
  t.OnMsg(TM_TONGQUREADKEYTOUSER, L(&online), rd);
  EXPECT_EQ(online.labels.back(), "@TONGREADKEYTOUSER2|v|acc|1");

  none.envir = map.get();
  t.OnMsg(TM_TONGQUCLEARKEY, 8, nullptr);
  EXPECT_EQ(none.labels.back(), "@TONGCLEARKEY|8");
  EXPECT_EQ(none.envir, map.get());  // put back on its own map

  auto* fs = new TFileState;
  fs->nIndex = 1;
  fs->nCode = 200;
  fs->sName = "f";
  t.OnMsg(TM_TONGQUSYNFILE, 0, fs);
  EXPECT_EQ(none.labels.back(), "@TONGFILESTATE1|200|f");
  t.OnMsg(TM_TONGQUWRITEKEY, 0, nullptr);  // label number 0: nothing
  EXPECT_EQ(none.labels.back(), "@TONGFILESTATE1|200|f");

  auto* mail = new TMailInfo;
  mail->sLable = "@Mail";
  mail->sUserID = "u";
  t.OnMsg(TM_RELOADSCRIPT, 0, mail);
  EXPECT_EQ(none.labels.back(), "@Mail|u||");
  EXPECT_EQ(none.custParam[0], "u");
}

TEST_F(EnvirMsgTest, UnknownNumbersAreIgnored) {
  t.OnMsg(55555, 1, nullptr);
  EXPECT_TRUE(sub.log.Calls().empty());
}

TEST_F(EnvirMsgTest, NoSenderRefMsgsWaitForTheTick) {
  for (int i = 1; i <= 3; ++i) {
    auto m = std::make_unique<TMapRefMsg>();
    m->wIdent = i;
    t.OnMsg(TM_NOSenderSENDSOCK, 1, m.release());
  }
  EXPECT_EQ(t.RefQueueCount(), 3);
  EXPECT_FALSE(sub.log.Has("RefMsg:1"));
  t.OnRun();
  EXPECT_EQ(t.RefQueueCount(), 0);
  EXPECT_EQ(sub.log.Count("RefMsg:1") + sub.log.Count("RefMsg:2") + sub.log.Count("RefMsg:3"), 3);
}

TEST_F(EnvirMsgTest, MapMoveSendsEveryPlayerAway) {
  FakeWorldPlayer a("a"), b("b");
  pm->AddPlayer(&a);
  pm->AddPlayer(&b);
  auto* info = new TAddAbilInfo;
  info->sParam = "Town";
  info->btID = 5;
  info->btJob = 6;
  t.OnMsg(TM_MAPMOVE, L(map.get()), info);
  for (FakeWorldPlayer* p : {&a, &b}) {
    const std::vector<std::string> want{"Ref:10003:1000", "SpaceMove:Town:5:6"};
    EXPECT_EQ(p->moves, want) << p->UserID();
  }
  auto* anywhere = new TAddAbilInfo;
  anywhere->sParam = "Town";
  t.OnMsg(TM_MAPMOVE, L(map.get()), anywhere);
  EXPECT_EQ(a.moves.back(), "RandomMove:Town");
}

// Tasks handed over by other threads (one per viewer of an area message)
// send frames to the gates: they share one gate wake batch per idle tick.
TEST_F(EnvirMsgTest, TasksOfOneTickShareAGateWakeBatch) {
  ASSERT_EQ(TGateWakeBatch::Current(), nullptr);
  TGateWakeBatch* inside = nullptr;
  t.RunTaskBatch([&] { inside = TGateWakeBatch::Current(); });
  EXPECT_NE(inside, nullptr);
  EXPECT_EQ(TGateWakeBatch::Current(), nullptr);
}

// A call that belongs on the world thread, made from another thread, is posted.
TEST(EnvirThreadPostTest, AddPlayerFromAnotherThreadRunsOnTheWorldThread) {
  ScopedWorldState state;
  RecordingSubsystems sub;
  auto map = MakeOpenEnvir("P");
  FakeWorldPlayer p("u1");
  std::thread::id worker;
  {
    TEnvirThread t(0);
    t.AddMap(map.get());
    map->m_ehr = &t;
    t.StartRun();
    std::promise<std::thread::id> id;
    t.Async([&] { id.set_value(std::this_thread::get_id()); });
    worker = id.get_future().get();
    ASSERT_TRUE(EnvirAddPlayer(map.get(), &p));
    // A task runs at an idle tick, which may begin just before the posted
    // message arrives: ask again until the message has been handled.
    int seen = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (seen != 1 && std::chrono::steady_clock::now() < until) {
      std::promise<int> count;
      t.Async([&] { count.set_value(t.PlayManageOf(map.get())->PlayerCount()); });
      seen = count.get_future().get();
    }
    EXPECT_EQ(seen, 1);
    t.Stop();
    map->m_ehr = nullptr;
  }
  EXPECT_EQ(p.initThread, worker);
  EXPECT_NE(p.initThread, std::this_thread::get_id());
}

TEST(EnvirThreadPostTest, FreeMirrorMapFromAnotherThreadIsPosted) {
  ScopedWorldState state;
  RecordingSubsystems sub;
  auto map = MakeOpenEnvir("Mir");
  map->m_boMirror = true;
  TEnvirThread t(0);
  t.AddMap(map.get());
  t.StartRun();
  t.FreeMirrorMap(map.get());  // from the test thread: queued for the world thread
  std::promise<std::string> name;
  t.Async([&] { name.set_value(map->sMapName); });
  EXPECT_EQ(name.get_future().get().rfind("MIR@", 0), 0u);
  t.Stop();
}

}  // namespace
}  // namespace quarn::test
