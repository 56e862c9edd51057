// A stop asked for while the database server is away, carried end to end:
// the main window's close flow and ordered stop over the real gate,
// session and database-server links, two players logged in through a gate
// double, the session server double and the database server double.
//
// The server program cannot make players yet, so the engine's links are
// assembled here around players made by the player double's factory; the
// rest of the service is the recording doubles of the start-up tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <thread>

#include "PlayerDouble.h"
#include "engine/GateOutput.h"
#include "engine/StartupPartsDouble.h"
#include "engine/db/UnsavedFile.h"
#include "engine/gate/GateListener.h"
#include "engine/gate/RunSocket.h"
#include "engine/login/LoginHandshake.h"
#include "engine/session/FrmIDSoc.h"
#include "engine/startup/FrmMain.h"
#include "engine/user/UserEngine.h"
#include "engine/user/UserGateSink.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/wire/idents/GateIdents.h"
#include "support/CaptureLog.h"
#include "support/DBServerDouble.h"
#include "support/GateDouble.h"
#include "support/SessionServerDouble.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using test::WaitFor;

// The engine's links over the real objects, owned by the test.
class LinksOverLoopback final : public IEngineLinks {
 public:
  LinksOverLoopback(test::DBServerDouble& db, test::SessionServerDouble& ss) {
    factory.BumpDataVer = true;  // a save carries the next version, as the player core's does
    TSessionLinkSettings s;
    s.nIDSPort = ss.Port();
    s.dwReconnectTime = 20;
    ids = std::make_unique<TFrmIDSoc>(s);
    d.nDBPort = db.Port();
    d.dwConnectInterval = 20;
  }
  void CreateGateTable() override {
    table = std::make_unique<TRunSocket>();
    userGate = std::make_unique<TRunSocketUserGate>(*table);
    SetGateOutput(table.get());
  }
  bool OpenGateListener(const std::string&, std::uint16_t, std::string&) override {
    listener = std::make_unique<TGateListener>(*table);
    TGateListenOptions o;
    o.nPort = 0;
    return listener->Open(o);
  }
  void GateRun() override {}
  void CloseGateListener() override {
    if (listener) listener->Close();
  }
  void FreeGateTable() override {
    if (table) table->SetUserSink(nullptr);
    SetGateOutput(nullptr);
  }
  void CreateFrontEngine() override {
    CreateUserEngine();
    front = std::make_unique<TFrontEngine>(users.get(), d);
    factory.Front = front.get();
    handshake = std::make_unique<TLoginHandshake>(ids->Sessions(), *front);
    sink = std::make_unique<TUserGateSink>(*table, *handshake, *users, factory);
    table->SetUserSink(sink.get());
  }
  void StartFrontEngine() override {}
  void StopFrontEngine() override { StopFrontEngineKeepingUnsaved(*front, 5'000); }
  void FreeFrontEngine() override {}
  int GetSaveRcdCnt() override { return front ? front->GetSaveRcdCnt() : 0; }
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd> rcd) override { front->AddToSaveRcdList(std::move(rcd)); }
  bool DbConnected() override { return front && front->Connected(); }
  bool SessionConnected() override { return ids->Connected(); }
  std::string LinkAddrs() override { return {}; }
  void SessionInitialize() override { ids->Initialize(); }
  void SessionRun() override { ids->Run(); }
  void SessionClose() override { ids->Close(); }
  void CreateUserEngine() override {
    if (users) return;
    TUserEngineSettings us;
    us.dwLoadPlayInterval = 0;
    users = std::make_unique<TUserEngine>(&factory, userGate.get(), us);
  }
  void ProcessHumans() override {
    users->ProcessHumans();
    for (auto* p : factory.Made()) p->Step();  // the players' own run steps
  }
  void ProcessDummy() override {}
  void KuafuEnd(std::int32_t) override {}
  void KuafuClose() override {}
  void KickOffAll() override { users->KickOffAll(); }
  void SaveOnlinePlayers() override { users->SaveOnlinePlayers(); }
  int GetUserCount() override { return users ? users->GetUserCount() : 0; }
  int HighHumCount() override { return 0; }
  void FreeUserEngine() override {}
  void StartMsgThreads() override {}
  void FreeMsgThreads() override {}

  TDBLinkSettings d;
  test::PlayerFactoryDouble factory;
  std::unique_ptr<TFrmIDSoc> ids;
  std::unique_ptr<TRunSocket> table;
  std::unique_ptr<TRunSocketUserGate> userGate;
  std::unique_ptr<TGateListener> listener;
  std::unique_ptr<TUserEngine> users;
  std::unique_ptr<TFrontEngine> front;
  std::unique_ptr<TLoginHandshake> handshake;
  std::unique_ptr<TUserGateSink> sink;
};

class StopDuringOutage : public ::testing::Test {
 protected:
  void SetUp() override {
    test::PrepareMainWindowDir(dir);
    auto l = std::make_unique<LinksOverLoopback>(db, sessionServer);
    links = l.get();
    p.parts.Links = std::move(l);  // the recording double of the links is replaced
    db.PutRecord(Record("u1", "Hero", 10));
    db.PutRecord(Record("u2", "Mage", 20));
    frm = std::make_unique<TFrmMain>(p.parts, loop);
    frm->FormCreate();
    // The main window's loop runs on its own thread, as in the program.
    mainThread = std::thread([this] { exitCode = loop.Run(); });
    ASSERT_TRUE(WaitFor([&] { return frm->Stage() == TServerStage::Serving; }, 30'000));
    ASSERT_TRUE(WaitFor([&] { return links->front->Connected() && links->ids->Connected(); }));
    ASSERT_TRUE(gate.Connect(links->listener->Port()));
    ASSERT_TRUE(WaitFor([&] { return links->table->UsedSlots() == 1; }));
    LogIn(1, "u1", 7);
    LogIn(2, "u2", 8);
    ASSERT_EQ(links->GetUserCount(), 2);
  }
  void TearDown() override {
    if (mainThread.joinable()) {
      loop.Quit(1);
      mainThread.join();
    }
    gate.Close();
    frm.reset();
    if (links->listener) links->listener->Close();
    EXPECT_TRUE(WaitFor([&] { return links->table->UsedSlots() == 0; })) << "a gate slot stayed in use";
    links->table->SetUserSink(nullptr);
    links->front.reset();
    links->users.reset();
    SetProgramDir({});
    g_boExitServer = false;
    boStartReady = false;
  }
  static THumData Record(const std::string& user, const std::string& name, std::int64_t ver) {
    THumData r = test::MakeHumRecord(user, "acc", name);
    r.DataVer = ver;
    return r;
  }
  void LogIn(std::int32_t socket, const std::string& user, int session) {
    sessionServer.Admit("acc", session, "10.0.0.1");
    ASSERT_TRUE(WaitFor([&] { return links->ids->Sessions().Has(session); }));
    gate.SendFrame(GM_OPEN, socket, std::string("10.0.0.1") + '\0');
    TMsgHeader h;
    std::string body;
    ASSERT_TRUE(gate.ReadFrameOf(GM_SERVERUSERINDEX, h, body));
    gate.SendFrame(GM_DATA, socket,
                   "#1*#acc/" + user + "/" + user + "/" + std::to_string(session) + "/20240101/a/b/c/0/1/0!" + '\0');
    ASSERT_TRUE(WaitFor([&] { return links->users->GetPlayObject(user) != nullptr; }));
  }
  // The stop signal, as the program's signal thread hands it on.
  void Signal() { loop.Post([this] { frm->CloseRequest(true, false, "signal"); }); }
  std::vector<std::filesystem::path> UnsavedFiles() {
    std::vector<std::filesystem::path> files;
    if (!std::filesystem::exists(dir / "Log")) return files;
    for (auto& e : std::filesystem::directory_iterator(dir / "Log"))
      if (e.path().filename().string().rfind("unsaved-", 0) == 0) files.push_back(e.path());
    return files;
  }
  int Exit() {
    mainThread.join();
    return exitCode;
  }

  test::TempDir dir;
  test::DBServerDouble db;
  test::SessionServerDouble sessionServer;
  test::PartsDouble p;
  LinksOverLoopback* links = nullptr;
  TMainWindowLoop loop;
  std::unique_ptr<TFrmMain> frm;
  std::thread mainThread;
  int exitCode = -1;
  test::GateDouble gate;
};

TEST_F(StopDuringOutage, TheStopWaitsForTheDatabaseServerAndBothSavesArrive) {
  test::CaptureLog log;
  db.SetAvailable(false);
  ASSERT_TRUE(WaitFor([&] { return !links->front->Connected(); }));
  Signal();
  // The players leave; their saves wait for the database server, and the
  // close says so.
  ASSERT_TRUE(WaitFor([&] { return log.Contains("database link: down"); }));
  ASSERT_TRUE(WaitFor([&] { return links->GetUserCount() == 0 && links->GetSaveRcdCnt() == 2; }));
  EXPECT_EQ(frm->Stage(), TServerStage::Closing);
  EXPECT_EQ(db.SaveCount(), 0);

  db.SetAvailable(true);
  EXPECT_EQ(Exit(), 0);
  EXPECT_EQ(frm->Stage(), TServerStage::Stopped);
  THumData saved;
  ASSERT_TRUE(db.SavedRecord("u1", saved));
  EXPECT_EQ(saved.DataVer, 11);
  ASSERT_TRUE(db.SavedRecord("u2", saved));
  EXPECT_EQ(saved.DataVer, 21);
  EXPECT_TRUE(UnsavedFiles().empty());
}

TEST_F(StopDuringOutage, ASecondSignalForcesTheStopAndThePendingRecordsGoToTheRecoveryFile) {
  test::CaptureLog log;
  db.SetAvailable(false);
  ASSERT_TRUE(WaitFor([&] { return !links->front->Connected(); }));
  Signal();
  ASSERT_TRUE(WaitFor([&] { return links->GetUserCount() == 0 && links->GetSaveRcdCnt() == 2; }));
  Signal();  // the operator insists
  EXPECT_EQ(Exit(), 0);
  EXPECT_TRUE(log.Contains("close forced by signal: 0 players online, 2 character saves left"));
  std::vector<std::filesystem::path> files = UnsavedFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(log.Contains("they are kept in " + files[0].string()));
  std::vector<THumData> kept;
  ASSERT_TRUE(ReadUnsavedFile(files[0].string(), kept));
  ASSERT_EQ(kept.size(), 2u);
  std::map<std::string, std::int64_t> vers;
  for (auto& r : kept) vers[r.sUserID.Get()] = r.DataVer;
  EXPECT_EQ(vers, (std::map<std::string, std::int64_t>{{"u1", 11}, {"u2", 21}}));
  EXPECT_EQ(db.SaveCount(), 0);
}

// The console's forced stop at once: whether a player has left yet or not,
// its record is saved, and with the database server away it is kept in the
// recovery file, each player once.
TEST_F(StopDuringOutage, AForcedStopAtOnceKeepsThePlayersStillOnline) {
  test::CaptureLog log;
  db.SetAvailable(false);
  ASSERT_TRUE(WaitFor([&] { return !links->front->Connected(); }));
  loop.Post([this] { frm->RunCommand("stop", true, "op", true); });
  EXPECT_EQ(Exit(), 0);
  std::vector<std::filesystem::path> files = UnsavedFiles();
  ASSERT_EQ(files.size(), 1u);
  std::vector<THumData> kept;
  ASSERT_TRUE(ReadUnsavedFile(files[0].string(), kept));
  std::map<std::string, std::int64_t> vers;
  for (auto& r : kept) vers[r.sUserID.Get()] = r.DataVer;
  EXPECT_EQ(kept.size(), 2u);
  EXPECT_EQ(vers, (std::map<std::string, std::int64_t>{{"u1", 11}, {"u2", 21}}));
}

}  // namespace
}  // namespace quarn
