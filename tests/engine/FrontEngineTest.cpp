#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "EngineDoubles.h"
#include "PlayerDouble.h"
#include "engine/db/DBFrames.h"
#include "engine/db/FrontEngine.h"
#include "engine/db/UnsavedFile.h"
#include "engine/user/UserHeroes.h"
#include "foundation/LogThrottle.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/wire/ExtMsgObjs.h"
#include "foundation/wire/Frames.h"
#include "foundation/wire/HexCoding.h"
#include "foundation/wire/idents/GateIdents.h"
#include "support/CaptureLog.h"
#include "support/DBServerDouble.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using test::WaitFor;

// The user engine as the link sees it.
struct UsersDouble : IFrontEngineUsers {
  std::mutex mu;
  std::vector<std::unique_ptr<TUserOpenInfo>> opened;
  std::map<std::string, std::string> online;  // user id -> account
  std::vector<std::string> kicked;
  std::map<std::string, int> fails;
  void AddUserOpenInfo(std::unique_ptr<TUserOpenInfo> info) override {
    std::lock_guard<std::mutex> g(mu);
    opened.push_back(std::move(info));
  }
  bool OnlinePlayerAccount(const std::string& id, std::string& account) override {
    std::lock_guard<std::mutex> g(mu);
    auto it = online.find(id);
    if (it == online.end()) return false;
    account = it->second;
    return true;
  }
  void KickPlayObjectEx(const std::string& id, int) override {
    std::lock_guard<std::mutex> g(mu);
    kicked.push_back(id);
  }
  int AddKickFails(const std::string& id, int d) override {
    std::lock_guard<std::mutex> g(mu);
    return fails[id] += d;
  }
  std::size_t Opened() {
    std::lock_guard<std::mutex> g(mu);
    return opened.size();
  }
};

// The companions as the link sees them: the pet managers of online owners.
struct PetsDouble : IFrontEnginePets {
  std::mutex mu;
  std::set<std::string> online;
  std::vector<std::string> calls;  // "owner:GUID:first" and "finish:owner"
  bool InitPlayerPet(const std::string& owner, const TPetDataInfo& rec, bool first) override {
    std::lock_guard<std::mutex> g(mu);
    if (!online.count(owner)) return false;
    calls.push_back(owner + ":" + rec.Data.sPetGUID.Get() + (first ? ":first" : ""));
    return true;
  }
  void SetLoadPetFinish(const std::string& owner) override {
    std::lock_guard<std::mutex> g(mu);
    if (online.count(owner)) calls.push_back("finish:" + owner);
  }
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> g(mu);
    return calls;
  }
};

struct FrontEngineFixture : ::testing::Test {
  // The link's own tests speak to a database server that acknowledges its
  // saves (the link's handling of acknowledgements is what they check);
  // those of a server that acknowledges none say so.
  FrontEngineFixture() { db.SetAckSaves(true); }
  test::DBServerDouble db;
  UsersDouble users;
  PetsDouble pets;
  std::unique_ptr<TFrontEngine> front;
  // What the load copy saw, in order: "user:name:hero flag:data version",
  // and "q" for a quitting save.
  std::mutex copyMu;
  std::vector<std::string> copies;
  std::vector<std::string> Copies() {
    std::lock_guard<std::mutex> g(copyMu);
    return copies;
  }
  void Start(Tick timeout = 5000, Tick retryDelay = 1000, bool checkDummyName = false) {
    TDBLinkSettings s;
    s.boCheckDummyName = checkDummyName;
    s.dwSaveRetryDelay = retryDelay;
    s.nDBPort = db.Port();
    s.dwConnectInterval = 10;
    s.dwLoadTimeout = timeout;
    TFrontEngineSinks sinks;
    sinks.Pets = &pets;
    sinks.LoadCopy = [this](const TSaveRcd& r) {
      std::lock_guard<std::mutex> g(copyMu);
      copies.push_back(r.sUserID + ":" + r.HumanRcd.Data.sChrName.Get() + ":" + std::to_string(r.nHeroFlag) + ":" +
                       std::to_string(r.HumanRcd.Data.DataVer) + (r.Quit ? "q" : ""));
    };
    front = std::make_unique<TFrontEngine>(&users, s, std::move(sinks));
    ASSERT_TRUE(WaitFor([&] { return front->Connected(); }));
  }
  void Load(const std::string& account, const std::string& user) {
    front->AddToLoadRcdList(account, user, "10.0.0.1", false, 7, 1, 0, 1, 100, 0, 0, false, false, false, 0, false);
  }
  static std::unique_ptr<TSaveRcd> Save(const std::string& user, std::int64_t ver) {
    auto r = std::make_unique<TSaveRcd>();
    r->sUserID = user;
    r->sAccount = "acc";
    r->HumanRcd.Data = test::MakeHumRecord(user, "acc", user);
    r->HumanRcd.Data.DataVer = ver;
    return r;
  }
};

TEST(DBFrames, TheLoadRequestBodyHasItsFixedLayout) {
  TLoadHuman req{"acc", "chr", "1.2.3.4", 77, true};
  std::string b = EncodeLoadHuman(req);
  ASSERT_EQ(b.size(), 204u);
  EXPECT_EQ(b[0], 3);
  EXPECT_EQ(b.substr(1, 3), "acc");
  EXPECT_EQ(b[129], 3);
  EXPECT_EQ(b.substr(130, 3), "chr");
  EXPECT_EQ(b[180], 7);
  EXPECT_EQ(b.substr(181, 7), "1.2.3.4");
  EXPECT_EQ(b[196], 77);
  EXPECT_EQ(b[200], 1);
  TLoadHuman back;
  ASSERT_TRUE(DecodeLoadHuman(b, back));
  EXPECT_EQ(back.sAccount, "acc");
  EXPECT_EQ(back.nSessionID, 77);
  b[0] = static_cast<char>(200);  // a length over the room
  EXPECT_FALSE(DecodeLoadHuman(b, back));
}

TEST_F(FrontEngineFixture, ALoadedCharacterBecomesAWaitingLogin) {
  db.PutRecord(test::MakeHumRecord("u1", "acc", "Hero"));
  Start();
  Load("acc", "u1");
  ASSERT_TRUE(WaitFor([&] { return users.Opened() == 1; }));
  std::lock_guard<std::mutex> g(users.mu);
  const auto& info = *users.opened[0];
  EXPECT_EQ(info.sUserID, "u1");
  EXPECT_EQ(info.LoadUser.sAccount, "acc");
  EXPECT_EQ(info.LoadUser.nSocket, 100);
  EXPECT_EQ(info.HumanRcd.Data.sChrName.Get(), "Hero");
  EXPECT_EQ(db.LastLoadAddr(), "10.0.0.1");
  EXPECT_EQ(users.fails["u1"], 1);
}

// The standalone world's own character rows see a character from its
// load on, before its first save; a record refused to the login is not seen.
TEST_F(FrontEngineFixture, ALoadedCharacterIsHandedToTheLoadCopyAndARefusedOneIsNot) {
  db.PutRecord(test::MakeHumRecord("u1", "acc", "Hero"));
  db.PutRecord(test::MakeHumRecord("u2", "mallory", "Thief"));
  Start();
  test::CaptureLog log;
  Load("acc", "u2");
  ASSERT_TRUE(WaitFor([&] { return log.Contains("refused for account acc") && front->PendingLoads() == 0; }));
  Load("acc", "u1");
  ASSERT_TRUE(WaitFor([&] { return users.Opened() == 1; }));
  EXPECT_EQ(Copies(), (std::vector<std::string>{"u1:Hero:0:0"}));
}

TEST_F(FrontEngineFixture, ARecordOfAnotherAccountIsRefused) {
  db.PutRecord(test::MakeHumRecord("u2", "mallory", "X"));
  Start();
  test::CaptureLog log;
  Load("acc", "u2");
  // The refusal's lines and the pending-load removal come from the link's
  // thread one after another: wait for all of them.
  ASSERT_TRUE(WaitFor([&] {
    return log.Contains(">>Login: 5_2", TLogChannel::Debug) && log.Contains("refused for account acc") &&
           front->PendingLoads() == 0;
  }));
  EXPECT_EQ(users.Opened(), 0u);
}

// A refused or dropped login is the asking account's line, not the
// database server's nor the link's: one account that keeps asking for
// another's character, for one online for another account, or for one the
// database server does not answer for, writes a few lines a minute and
// cannot hide another account's.
TEST_F(FrontEngineFixture, OneAccountsRefusedLoginsCannotHideAnothers) {
  db.PutRecord(test::MakeHumRecord("u2", "alice", "X"));
  db.PutRecord(test::MakeHumRecord("u3", "carol", "Y"));
  {
    std::lock_guard<std::mutex> g(users.mu);
    users.online["u1"] = "alice";
    users.online["u5"] = "carol";
  }
  Start(50);
  test::CaptureLog log;
  struct Case {
    const char* character;
    const char* mallorys;  // a fragment of the line
    std::string bobs;      // bob's line of the same kind
  } cases[] = {
      {"u2", "refused for account mallory", "character u3 refused for account bob: the record belongs to carol"},
      {"u1", "login of account mallory refused", "login of account bob refused: character u5 is online for account carol"},
      {"nobody", "(account mallory) dropped", "login of character nobody2 (account bob) dropped"},
  };
  const std::string bobsCharacter[] = {"u3", "u5", "nobody2"};
  const int tries = 2 * static_cast<int>(kLogThrottleBurst);
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    for (int i = 0; i < tries; ++i) {
      Load("mallory", cases[c].character);
      // Taken (counted for the character), and done with.
      ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> g(users.mu);
        return users.fails[cases[c].character] == i + 1;
      })) << cases[c].character << " " << i;
      ASSERT_TRUE(WaitFor([&] { return front->PendingLoads() == 0; })) << cases[c].character << " " << i;
    }
    Load("bob", bobsCharacter[c]);
    ASSERT_TRUE(WaitFor([&] { return log.Contains(cases[c].bobs); })) << cases[c].bobs;
    std::size_t mallory = 0;
    for (const auto& l : log.Lines()) mallory += l.text.find(cases[c].mallorys) != std::string::npos;
    EXPECT_EQ(mallory, kLogThrottleBurst) << cases[c].mallorys;
  }
}

// A record whose account the database server left empty answers the load
// that asked for it, with the account of that load.
TEST_F(FrontEngineFixture, ARecordWithoutAnAccountAnswersItsLoad) {
  db.PutRecord(test::MakeHumRecord("u3", "", "X"));
  Start();
  Load("acc", "u3");
  ASSERT_TRUE(WaitFor([&] { return users.Opened() == 1; }));
  std::lock_guard<std::mutex> g(users.mu);
  EXPECT_EQ(users.opened[0]->sUserID, "u3");
  EXPECT_EQ(users.opened[0]->LoadUser.sAccount, "acc");
}

// When loads of two accounts wait for a character, a record naming no
// account cannot tell which it answers: neither gets it.
TEST_F(FrontEngineFixture, ARecordWithoutAnAccountIsRefusedWhenTwoAccountsWait) {
  Start();
  db.SetSwallow(true);
  Load("acc", "u4");
  Load("bob", "u4");
  ASSERT_TRUE(WaitFor([&] { return db.SwallowedCount() >= 2; }));
  db.SetSwallow(false);
  test::CaptureLog log;
  db.SendLoadReply(test::MakeHumRecord("u4", "", "X"));
  ASSERT_TRUE(WaitFor([&] {
    return log.Contains("u4 refused for account acc") && log.Contains("u4 refused for account bob") &&
           front->PendingLoads() == 0;
  }));
  EXPECT_EQ(users.Opened(), 0u);
}

// The login that times out is said in the error log, and its client's
// connection is closed through its gate: the client is not left waiting.
TEST_F(FrontEngineFixture, AnUnansweredLoadTimesOutAndALateReplyOnlyLogs) {
  test::CaptureGate gates;
  Start(50);
  test::CaptureLog log;
  Load("acc", "nobody");  // the double answers with nRecog 0
  // The link writes the trace, then the error line: wait for both.
  ASSERT_TRUE(WaitFor([&] {
    return log.Contains(">>Login 4_1 Fail,Time out", TLogChannel::Debug) &&
           log.Contains("login of character nobody (account acc) dropped", TLogChannel::Error);
  }));
  EXPECT_EQ(front->PendingLoads(), 0);
  EXPECT_EQ(users.Opened(), 0u);
  // The gate's close follows the lines.
  ASSERT_TRUE(WaitFor([&] { return !gates.Frames().empty(); }));
  const auto frames = gates.Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].first, 0);
  EXPECT_EQ(frames[0].second, MakeGateFrame(static_cast<std::uint16_t>(GM_CLOSE), 100, 0, 0));
}

TEST_F(FrontEngineFixture, ALoginForAnOnlineCharacterKicksItFirst) {
  db.PutRecord(test::MakeHumRecord("u1", "acc", "Hero"));
  {
    std::lock_guard<std::mutex> g(users.mu);
    users.online["u1"] = "acc";
  }
  Start();
  Load("acc", "u1");
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> g(users.mu);
    return users.kicked.size() >= 2;
  }));
  EXPECT_EQ(db.LoadCount(), 0);
  {
    std::lock_guard<std::mutex> g(users.mu);
    users.online.clear();
  }
  ASSERT_TRUE(WaitFor([&] { return users.Opened() == 1; }));
}

TEST_F(FrontEngineFixture, ALoginNamingAnotherAccountsOnlineCharacterKicksNobody) {
  db.PutRecord(test::MakeHumRecord("u1", "alice", "Hero"));
  {
    std::lock_guard<std::mutex> g(users.mu);
    users.online["u1"] = "alice";
  }
  Start();
  test::CaptureLog log;
  Load("bob", "u1");
  ASSERT_TRUE(WaitFor([&] {
    return log.Contains("login of account bob refused: character u1 is online for account alice") &&
           front->PendingLoads() == 0;
  }));
  {
    std::lock_guard<std::mutex> g(users.mu);
    EXPECT_TRUE(users.kicked.empty());
  }
  EXPECT_EQ(db.LoadCount(), 0);
  // The owner's own login still pushes the old player out and loads.
  Load("alice", "u1");
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> g(users.mu);
    return !users.kicked.empty();
  }));
  {
    std::lock_guard<std::mutex> g(users.mu);
    users.online.clear();
  }
  ASSERT_TRUE(WaitFor([&] { return users.Opened() == 1; }));
  std::lock_guard<std::mutex> g(users.mu);
  EXPECT_EQ(users.opened[0]->LoadUser.sAccount, "alice");
}

TEST_F(FrontEngineFixture, AForeignLoadPendingFirstDoesNotBlockTheOwnersLoad) {
  db.PutRecord(test::MakeHumRecord("u1", "alice", "Hero"));
  Start();
  // Both wait while the database server is away: the foreign one came first.
  db.SetAvailable(false);
  ASSERT_TRUE(WaitFor([&] { return !front->Connected(); }));
  test::CaptureLog log;
  Load("bob", "u1");
  Load("alice", "u1");
  ASSERT_TRUE(WaitFor([&] { return front->PendingLoads() == 2; }));
  db.SetAvailable(true);
  ASSERT_TRUE(WaitFor([&] { return users.Opened() == 1 && front->PendingLoads() == 0; }));
  EXPECT_TRUE(log.Contains("character u1 refused for account bob: the record belongs to alice"));
  std::lock_guard<std::mutex> g(users.mu);
  EXPECT_EQ(users.opened[0]->LoadUser.sAccount, "alice");
}

// A stop meets a database server that has acknowledged nothing (as the
// database server of the protocol, which defines no reply to a save): the
// saves written to it are done at once, the queue drains and the stop does
// not wait out the time that tells such a server apart.
TEST_F(FrontEngineFixture, AStopDoesNotWaitForAcknowledgementsTheServerNeverSends) {
  db.SetAckSaves(false);
  Start();
  front->AddToSaveRcdList(Save("u1", 1));
  front->AddToSaveRcdList(Save("u2", 1));
  ASSERT_TRUE(WaitFor([&] { return db.SaveCount() == 2; }));
  EXPECT_EQ(front->GetSaveRcdCnt(), 2);  // written, not yet taken as done
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(front->StopAndDrain(2 * TFrontEngine::kSaveAckWaitMs));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(TFrontEngine::kSaveAckWaitMs));
  EXPECT_EQ(front->GetSaveRcdCnt(), 0);
  EXPECT_TRUE(front->UnsavedRecords().empty());
}

TEST_F(FrontEngineFixture, SavesAreAcknowledgedAndSurviveTheDatabaseServerGoingAway) {
  Start();
  front->AddToSaveRcdList(Save("u1", 1));
  ASSERT_TRUE(WaitFor([&] { return front->GetSaveRcdCnt() == 0; }));
  EXPECT_EQ(db.SaveCount(), 1);

  // Gone: saves stay queued, a sent one waits for its acknowledgement.
  db.SetAckSaves(false);
  front->AddToSaveRcdList(Save("u2", 1));
  ASSERT_TRUE(WaitFor([&] { return db.SaveCount() == 2; }));
  db.SetAvailable(false);
  ASSERT_TRUE(WaitFor([&] { return !front->Connected(); }));
  front->AddToSaveRcdList(Save("u3", 1));
  EXPECT_EQ(front->GetSaveRcdCnt(), 2);
  // The save sent on the lost connection is queued again.
  EXPECT_TRUE(WaitFor([&] { return front->InSaveRcdList("u2"); }));

  db.SetAckSaves(true);
  db.SetAvailable(true);
  ASSERT_TRUE(WaitFor([&] { return front->GetSaveRcdCnt() == 0; }));
  THumData rec;
  EXPECT_TRUE(db.SavedRecord("u2", rec));
  EXPECT_TRUE(db.SavedRecord("u3", rec));
  EXPECT_TRUE(front->StopAndDrain(1000));
}

// A character logs in again right after its quit save: the load follows
// the save, and what it loads is that save, never an older record, however
// the database server treats the save (no reply at all, a refusal, the
// connection lost with both requests on it).
TEST_F(FrontEngineFixture, AReLoginRightAfterTheQuitSaveLoadsThatSave) {
  enum class Server { NeverAcknowledges, RefusesTheSaveOnce, LosesTheConnection };
  struct Case {
    const char* what;
    Server server;
  } cases[] = {
      {"the server sends no reply to a save", Server::NeverAcknowledges},
      {"the server refuses the save once", Server::RefusesTheSaveOnce},
      {"the connection is lost with save and load on it", Server::LosesTheConnection},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string user = "u" + std::to_string(&c - cases);
    THumData old = test::MakeHumRecord(user, "acc", user);
    old.DataVer = 1;
    db.PutRecord(old);
    db.SetAckSaves(c.server != Server::NeverAcknowledges);
    Start(60'000, 50);
    if (c.server == Server::RefusesTheSaveOnce) db.RefuseSaves(1);
    if (c.server == Server::LosesTheConnection) db.SetSwallow(true);
    const int loadsBefore = db.LoadCount();
    test::CaptureLog log;
    front->AddToSaveRcdList(Save(user, 7));
    Load("acc", user);
    if (c.server == Server::LosesTheConnection) {
      // Both requests went out on the connection: the load did not wait
      // for an answer to the save.
      ASSERT_TRUE(WaitFor([&] { return db.SwallowedCount() == 2; }));
      db.SetAvailable(false);
      ASSERT_TRUE(WaitFor([&] { return !front->Connected(); }));
      db.SetSwallow(false);
      db.SetAvailable(true);
    }
    ASSERT_TRUE(WaitFor([&] { return users.Opened() == 1 || log.Contains(">>Login 4_1", TLogChannel::Debug); }));
    ASSERT_EQ(users.Opened(), 1u) << "the login was dropped";
    {
      std::lock_guard<std::mutex> g(users.mu);
      EXPECT_EQ(users.opened[0]->HumanRcd.Data.DataVer, 7) << "an older record was loaded";
      users.opened.clear();
    }
    THumData saved;
    ASSERT_TRUE(db.SavedRecord(user, saved));
    EXPECT_EQ(saved.DataVer, 7);
    EXPECT_GE(db.LoadCount(), loadsBefore + 1);
    front->StopAndDrain(0);
    front.reset();
  }
}

TEST_F(FrontEngineFixture, ARefusedSaveIsSentAgainUnlessANewerOneCame) {
  Start(5000, 0);
  test::CaptureLog log;
  db.RefuseSaves(1);
  front->AddToSaveRcdList(Save("u1", 1));
  ASSERT_TRUE(WaitFor([&] { return front->GetSaveRcdCnt() == 0; }));
  THumData rec;
  ASSERT_TRUE(db.SavedRecord("u1", rec));
  EXPECT_EQ(rec.DataVer, 1);
  EXPECT_TRUE(log.Contains("refused the save of u1; it is sent again"));

  // Refused, then replaced by a newer save before the retry: only the newer one lands.
  front->StopAndDrain(1000);
  Start(5000, 60000);
  db.RefuseSaves(1);
  front->AddToSaveRcdList(Save("u2", 1));
  ASSERT_TRUE(WaitFor([&] { return log.Contains("refused the save of u2"); }));
  front->AddToSaveRcdList(Save("u2", 2));
  ASSERT_TRUE(WaitFor([&] { return front->GetSaveRcdCnt() == 0; }));
  ASSERT_TRUE(db.SavedRecord("u2", rec));
  EXPECT_EQ(rec.DataVer, 2);
  EXPECT_EQ(db.SaveCount(), 2);  // u1 and the newer u2; the older u2 never landed
}


TEST_F(FrontEngineFixture, ADatabaseServerThatSendsOnlyGarbageIsDisconnectedAndTheLinkComesBack) {
  db.PutRecord(test::MakeHumRecord("u1", "acc", "Hero"));
  Start();
  ASSERT_TRUE(WaitFor([&] { return db.HasClient(); }));
  test::CaptureLog log;
  db.SendGarbage(100 * 1024);
  ASSERT_TRUE(WaitFor([&] { return log.Contains("without a sound frame; disconnected"); }));
  ASSERT_TRUE(WaitFor([&] { return front->Connected() && db.HasClient(); }));
  Load("acc", "u1");
  ASSERT_TRUE(WaitFor([&] { return users.Opened() == 1; }));
}

TEST_F(FrontEngineFixture, StopWaitsForTheQueueAndSaysWhatIsLeft) {
  Start();
  db.SetAvailable(false);
  ASSERT_TRUE(WaitFor([&] { return !front->Connected(); }));
  front->AddToSaveRcdList(Save("u1", 1));
  test::CaptureLog log;
  EXPECT_FALSE(front->StopAndDrain(20));
  EXPECT_TRUE(log.Contains("1 character saves still unacknowledged"));
}

TEST_F(FrontEngineFixture, DummyPlayersLogInByTheirNameCheck) {
  struct Case {
    const char* what;
    bool checkName;   // boCheckDummyName: no question to the database server
    bool refused;     // the database server refuses the name
    bool created;
    int queries;
  } cases[] = {
      {"name taken as it is", true, false, true, 0},
      {"name asked and free", false, false, true, 1},
      {"name asked and taken", false, true, false, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::DBServerDouble server;
    if (c.refused) server.RefuseName("勇士" + std::to_string(n));
    TDBLinkSettings s;
    s.nDBPort = server.Port();
    s.dwConnectInterval = 10;
    s.boCheckDummyName = c.checkName;
    UsersDouble u;
    TFrontEngine link(&u, s);
    ASSERT_TRUE(WaitFor([&] { return link.Connected(); }));
    TDummyLogon d;
    d.sCharName = "勇士" + std::to_string(n);
    d.sAccount = "DummyTObject";
    d.sUserID = "dummy" + std::to_string(n);
    link.AddToLoadDummyRcdList(d);
    // Done: the player handed on, or the refusal answered and the load gone.
    ASSERT_TRUE(WaitFor([&] {
      return c.created ? u.Opened() == 1 : server.NameQueryCount() == 1 && link.PendingLoads() == 0;
    }));
    EXPECT_EQ(server.NameQueryCount(), c.queries);
    EXPECT_EQ(u.Opened(), c.created ? 1u : 0u);
    if (c.queries) {
      EXPECT_EQ(server.LastNameQuery(), d.sUserID + "&" + d.sCharName);  // GBK on the wire
    }
    if (c.created) {
      std::lock_guard<std::mutex> g(u.mu);
      const TUserOpenInfo& info = *u.opened[0];
      EXPECT_EQ(info.sUserID, d.sUserID);
      EXPECT_TRUE(info.LoadUser.boDummy);
      EXPECT_EQ(info.LoadUser.sChrName, d.sCharName);
      EXPECT_EQ(info.LoadUser.sIPaddr, "127.0.0.1");
      EXPECT_EQ(info.LoadUser.nGateIdx, -1);
      EXPECT_EQ(info.LoadUser.DummyLogon.sCharName, d.sCharName);
      EXPECT_EQ(server.LoadCount(), 0);  // no character record is loaded
    }
    ++n;
  }
}

TEST_F(FrontEngineFixture, PetsLoadAsASetAndAnOwnerWithoutPetsIsDoneAtOnce) {
  for (int i = 1; i <= 3; ++i) {
    TPetData p;
    p.sOwnerUserID.Set("o1");
    p.sPetGUID.Set("pet" + std::to_string(i));
    p.nLevel = i;
    db.PutPet(p);
  }
  {
    std::lock_guard<std::mutex> g(pets.mu);
    pets.online = {"o1", "o2"};
  }
  Start();
  front->AddToLoadPetRcdList("o1", 0, "");
  front->AddToLoadPetRcdList("o2", 0, "");
  ASSERT_TRUE(WaitFor([&] { return pets.Calls().size() == 5; }));
  std::vector<std::string> calls = pets.Calls();
  // The replies of the two owners may interleave; each owner's own order holds.
  std::vector<std::string> o1;
  for (auto& c : calls)
    if (c.find("o1") != std::string::npos) o1.push_back(c);
  const std::vector<std::string> want1{"o1:pet1:first", "o1:pet2", "o1:pet3", "finish:o1"};
  EXPECT_EQ(o1, want1);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "finish:o2"), calls.end());
  EXPECT_EQ(db.PetLoadCount(), 2);
}

std::unique_ptr<TSavePetRcd> FrontEngineTestPetSave(const std::string& owner, const std::string& guid) {
  auto r = std::make_unique<TSavePetRcd>();
  r->sMasterUserID = owner;
  r->nSessionID = 9;
  r->PetRcd.Data.sOwnerUserID.Set(owner);
  r->PetRcd.Data.sPetGUID.Set(guid);
  r->PetRcd.Data.nExp = 5000000000LL;
  return r;
}

// Stops the link before the test's clock goes, also when a test ends early.
struct FrontEngineTestStopFirst {
  std::unique_ptr<TFrontEngine>& front;
  ~FrontEngineTestStopFirst() { front.reset(); }
};

// Under a test's clock: the link reconnects only as the clock moves, so
// each look moves it by a reconnect interval (the fixture's 10 ms).
template <class F>
bool FrontEngineTestWaitMovingClock(test::FakeClock& clock, F cond) {
  return WaitFor([&] {
    clock.Advance(10);
    return cond();
  });
}

TEST_F(FrontEngineFixture, PetSavesWaitForTheDatabaseServer) {
  // The database server that goes away takes a new connection and closes
  // it at once; a pet save written in that moment was lost (no reply to a
  // pet save exists). It is now held until the connection proves itself.
  test::FakeClock clock;  // before the link's thread starts
  FrontEngineTestStopFirst stopFirst{front};
  Start();
  db.SetAvailable(false);
  ASSERT_TRUE(FrontEngineTestWaitMovingClock(clock, [&] { return !front->Connected(); }));
  front->AddToSavePetRcdList(FrontEngineTestPetSave("o1", "g1"));
  EXPECT_EQ(front->GetSavePetRcdCnt(), 1);
  db.SetAvailable(true);
  ASSERT_TRUE(FrontEngineTestWaitMovingClock(clock, [&] { return db.PetSaveCount() == 1; }));
  // Done once the connection has stayed up long enough after the write
  // (its report may come after the double has read the frame).
  ASSERT_TRUE(FrontEngineTestWaitMovingClock(clock, [&] { return front->GetSavePetRcdCnt() == 0; }));
  TPetData saved;
  ASSERT_TRUE(db.SavedPet("g1", saved));
  EXPECT_EQ(saved.nExp, 5000000000LL);
}

// A pet save and a pet load written into a connection whose database
// server reads them and closes (they never arrive): both are held, go out
// again on the next connection and arrive there.
TEST_F(FrontEngineFixture, PetSavesAndLoadsLostWithTheirConnectionAreSentAgain) {
  TPetData pet;
  pet.sOwnerUserID.Set("o1");
  pet.sPetGUID.Set("p1");
  db.PutPet(pet);
  {
    std::lock_guard<std::mutex> g(pets.mu);
    pets.online = {"o1"};
  }
  test::FakeClock clock;  // before the link's thread starts
  FrontEngineTestStopFirst stopFirst{front};
  Start();
  db.SetSwallow(true);
  front->AddToSavePetRcdList(FrontEngineTestPetSave("o1", "g1"));
  front->AddToLoadPetRcdList("o1", 0, "");
  ASSERT_TRUE(WaitFor([&] { return db.SwallowedCount() == 2; }));
  // Written, not yet proved: still counted (the clock has not moved).
  EXPECT_EQ(front->GetSavePetRcdCnt(), 1);
  test::CaptureLog log;
  db.SetAvailable(false);
  ASSERT_TRUE(FrontEngineTestWaitMovingClock(clock, [&] { return !front->Connected(); }));
  db.SetSwallow(false);
  db.SetAvailable(true);
  ASSERT_TRUE(FrontEngineTestWaitMovingClock(clock, [&] {
    const auto calls = pets.Calls();
    return db.PetSaveCount() == 1 && std::find(calls.begin(), calls.end(), "finish:o1") != calls.end();
  }));
  EXPECT_TRUE(log.Contains("1 pet saves and 1 pet loads not yet taken at disconnect; queued again"));
  const std::vector<std::string> want{"o1:p1:first", "finish:o1"};
  EXPECT_EQ(pets.Calls(), want);
  ASSERT_TRUE(FrontEngineTestWaitMovingClock(clock, [&] { return front->GetSavePetRcdCnt() == 0; }));
  EXPECT_TRUE(front->StopAndDrain(1000));
}

// A character save answered after a pet save shows that the database
// server read the pet save: it is done without waiting.
TEST_F(FrontEngineFixture, APetSaveIsDoneWhenACharacterSaveSentAfterItIsAnswered) {
  test::FakeClock clock;  // before the link's thread starts
  FrontEngineTestStopFirst stopFirst{front};
  Start();
  front->AddToSavePetRcdList(FrontEngineTestPetSave("o1", "g1"));
  ASSERT_TRUE(WaitFor([&] { return db.PetSaveCount() == 1; }));
  EXPECT_EQ(front->GetSavePetRcdCnt(), 1);
  front->AddToSaveRcdList(Save("u1", 1));
  ASSERT_TRUE(WaitFor([&] { return front->GetSaveRcdCnt() == 0 && front->GetSavePetRcdCnt() == 0; }));
}

TEST(FrontEngineGameTime, FollowsTheDayLightOfTheLocalHour) {
  test::FakeClock clock;
  const std::int64_t base = 1'700'000'000;
  clock.SetUnixMs(base * 1000);
  const int startHour = LocalTime(base).tm_hour;
  TDBLinkSettings s;
  s.nKuafuServer = 1;  // no connection needed
  s.DayLightOf = [](int hour) { return hour * 10 % 256; };
  TFrontEngine link(nullptr, s);
  ASSERT_TRUE(WaitFor([&] { return g_nGameTime.load() == startHour * 10; }));
  clock.SetUnixMs((base + 3600) * 1000);
  const int nextHour = LocalTime(base + 3600).tm_hour;
  ASSERT_TRUE(WaitFor([&] { return g_nGameTime.load() == nextHour * 10; }));
  link.Stop();
  g_nGameTime = 0;
}

// The protocol defines no reply to a save. A database server that never
// sends one gets every save at once (a written save holds no place in the
// window while no acknowledgement came), is told apart after the wait,
// once, and from then on a save is done once written.
TEST_F(FrontEngineFixture, ADatabaseServerThatNeverAcknowledgesGetsEverySaveAtOnceAndIsToldApartOnce) {
  test::FakeClock clock;  // before the link's thread starts
  FrontEngineTestStopFirst stopFirst{front};
  db.SetAckSaves(false);
  Start();
  test::CaptureLog log;
  const int n = static_cast<int>(TFrontEngine::kMaxSavesInFlight) + 44;
  for (int i = 0; i < n; ++i) front->AddToSaveRcdList(Save("u" + std::to_string(i), 1));
  // A load request goes out after the saves of the same pass: once it has
  // arrived, every save sent before it has too.
  Load("acc", "nobody");
  ASSERT_TRUE(WaitFor([&] { return db.LoadCount() == 1 && db.SaveCount() == n; }));
  EXPECT_EQ(front->GetSaveRcdCnt(), n);  // nothing is done without an acknowledgement yet
  EXPECT_FALSE(front->NoSaveAcks());

  clock.Advance(TFrontEngine::kSaveAckWaitMs);
  ASSERT_TRUE(WaitFor([&] { return front->GetSaveRcdCnt() == 0 && db.SaveCount() == n; }));
  EXPECT_TRUE(front->NoSaveAcks());
  EXPECT_EQ(front->SavesWritten(), static_cast<std::uint64_t>(n));
  // Later saves are done once written, without another wait.
  front->AddToSaveRcdList(Save("late", 2));
  ASSERT_TRUE(WaitFor([&] { return front->GetSaveRcdCnt() == 0 && db.SaveCount() == n + 1; }));
  // Said once (the barrier's load timing out on the moved clock has its own line).
  std::size_t toldApart = 0;
  for (const auto& l : log.Lines()) toldApart += l.text.find("taken as not acknowledging") != std::string::npos;
  EXPECT_EQ(toldApart, 1u);

  // A server that starts acknowledging is believed again.
  db.SetAckSaves(true);
  front->AddToSaveRcdList(Save("acked", 3));
  ASSERT_TRUE(WaitFor([&] { return !front->NoSaveAcks(); }));
  front->AddToSaveRcdList(Save("acked2", 3));
  ASSERT_TRUE(WaitFor([&] { return front->SavesAcked() == 1 && front->GetSaveRcdCnt() == 0; }));
  EXPECT_TRUE(log.Contains("acknowledges saves again"));
}

// A login held behind a save of its character that waits for its retry is
// not timed out while the link is up: it goes out after the save, and
// loads that save.
TEST_F(FrontEngineFixture, ALoginHeldBehindASaveWaitingForItsRetryIsNotTimedOut) {
  test::FakeClock clock;  // before the link's thread starts
  FrontEngineTestStopFirst stopFirst{front};
  THumData old = test::MakeHumRecord("u1", "acc", "u1");
  old.DataVer = 1;
  db.PutRecord(old);
  Start(5000, 10'000);
  test::CaptureLog log;
  db.RefuseSaves(1);
  front->AddToSaveRcdList(Save("u1", 7));
  ASSERT_TRUE(WaitFor([&] { return log.Contains("refused the save of u1; it is sent again"); }));
  Load("acc", "u1");
  ASSERT_TRUE(WaitFor([&] { return log.Contains(">>Login 4_3 Fail,In save list;acc u1", TLogChannel::Debug); }));
  // Past the load's time-out, the save still waiting: a later login's load
  // going out shows the link has looked at the held one since.
  clock.Advance(6000);
  const int loads = db.LoadCount();
  Load("acc", "other");
  ASSERT_TRUE(WaitFor([&] { return db.LoadCount() > loads; }));
  EXPECT_FALSE(log.Contains(">>Login 4_1 Fail,Time out;acc u1", TLogChannel::Debug));
  EXPECT_EQ(users.Opened(), 0u);
  // The retry is due: the save goes, then the load.
  clock.Advance(5000);
  ASSERT_TRUE(WaitFor([&] {
    return users.Opened() == 1 || log.Contains(">>Login 4_1 Fail,Time out;acc u1", TLogChannel::Debug);
  }));
  ASSERT_EQ(users.Opened(), 1u) << "the login was dropped";
  std::lock_guard<std::mutex> g(users.mu);
  EXPECT_EQ(users.opened[0]->HumanRcd.Data.DataVer, 7);
}

// A database server that takes the save and loses it again and again (it
// keeps refusing it here; one that accepts connections and drops them does
// the same). The load that went out behind the save's first try is
// answered before the retry lands: that older record never opens the
// character. And the wait behind the save is granted once: from the save's
// first going out the load has its own time-out, so the login is not held
// for ever, and the client may try again later.
TEST_F(FrontEngineFixture, ALoginBehindASaveSentAgainAndAgainTimesOutOnce) {
  test::FakeClock clock;  // before the link's thread starts
  FrontEngineTestStopFirst stopFirst{front};
  // The stored record is older than the save: each answer to the load is
  // put aside and the load asked again once the save is out.
  THumData old = test::MakeHumRecord("u1", "acc", "u1");
  old.DataVer = 1;
  db.PutRecord(old);
  Start(5000, 1000);
  test::CaptureLog log;
  db.RefuseSaves(1000);
  front->AddToSaveRcdList(Save("u1", 7));
  ASSERT_TRUE(WaitFor([&] { return log.Contains("refused the save of u1; it is sent again"); }));
  Load("acc", "u1");
  ASSERT_TRUE(WaitFor([&] { return log.Contains(">>Login 4_3 Fail,In save list;acc u1", TLogChannel::Debug); }));
  const auto refusals = [&] {
    std::size_t n = 0;
    for (const auto& l : log.Lines()) n += l.text.find("refused the save of u1") != std::string::npos;
    return n;
  };
  // Each second the retry goes out and is refused again; the held login
  // goes out behind it each time.
  bool timedOut = false;
  for (int s = 1; s <= 12 && !timedOut; ++s) {
    // The link's line of a refusal that repeats is throttled: the counts
    // are forgotten, so that each refusal is seen.
    ResetLogThrottle();
    const std::size_t refused = refusals();
    clock.Advance(1000);
    ASSERT_TRUE(WaitFor([&] {
      timedOut = log.Contains(">>Login 4_1 Fail,Time out;acc u1", TLogChannel::Debug);
      return timedOut || refusals() > refused;
    })) << "second " << s;
  }
  EXPECT_TRUE(timedOut) << "the login was held past its time-out";
  EXPECT_EQ(users.Opened(), 0u) << "the character was opened on a record older than its save";
  EXPECT_EQ(front->PendingLoads(), 0);
}

// A database server that acknowledges: more saves than the window holds all
// arrive, each once, and all are done.
TEST_F(FrontEngineFixture, ManyMoreSavesThanTheWindowAllArriveOnceWhenAcknowledged) {
  Start();
  const int n = 3 * static_cast<int>(TFrontEngine::kMaxSavesInFlight) + 7;
  for (int i = 0; i < n; ++i) front->AddToSaveRcdList(Save("m" + std::to_string(i), 1));
  ASSERT_TRUE(WaitFor([&] { return front->GetSaveRcdCnt() == 0; }));
  EXPECT_EQ(db.SaveCount(), n);
  EXPECT_EQ(front->SavesAcked(), static_cast<std::uint64_t>(n));
  THumData rec;
  for (int i = 0; i < n; i += 97) EXPECT_TRUE(db.SavedRecord("m" + std::to_string(i), rec)) << i;
}

// What waits for a save to be stored runs once the database server has
// acknowledged it: not when it is refused, once after its retry is taken,
// once for a refused save a newer one stands for. From a server that
// acknowledges nothing it never runs: a written save is done for the queue
// (after the wait that tells such a server apart, and at once after that),
// not known to be stored.
TEST_F(FrontEngineFixture, WhatWaitsForASaveRunsOnceItIsStored) {
  std::atomic<int> ran1{0}, ran2{0}, ran3{0};
  auto save = [](const std::string& user, std::int64_t ver, std::atomic<int>* ran) {
    std::unique_ptr<TSaveRcd> r = Save(user, ver);
    if (ran) r->OnStored.push_back([ran] { ++*ran; });
    return r;
  };
  Start(5000, 0);
  test::CaptureLog log;
  db.RefuseSaves(1);
  front->AddToSaveRcdList(save("u1", 1, &ran1));
  ASSERT_TRUE(WaitFor([&] { return front->GetSaveRcdCnt() == 0; }));
  EXPECT_TRUE(log.Contains("refused the save of u1; it is sent again"));
  EXPECT_EQ(ran1, 1);
  front->StopAndDrain(1000);
  Start(5000, 60000);
  db.RefuseSaves(1);
  front->AddToSaveRcdList(save("u2", 1, &ran2));
  ASSERT_TRUE(WaitFor([&] { return log.Contains("refused the save of u2"); }));
  EXPECT_EQ(ran2, 0);
  front->AddToSaveRcdList(save("u2", 2, nullptr));
  ASSERT_TRUE(WaitFor([&] { return front->GetSaveRcdCnt() == 0; }));
  EXPECT_EQ(ran2, 1);
  front->StopAndDrain(1000);
  front.reset();
  {
    test::FakeClock clock;  // before the link's thread starts
    FrontEngineTestStopFirst stopFirst{front};
    db.SetAckSaves(false);
    Start();
    front->AddToSaveRcdList(save("u3", 1, &ran3));
    ASSERT_TRUE(WaitFor([&] { return db.SaveCount() == 3; }));
    EXPECT_EQ(ran3, 0);  // written, not known to be stored yet
    // Each look moves the clock by the whole wait: the write's report may
    // come after a move.
    ASSERT_TRUE(WaitFor([&] {
      clock.Advance(TFrontEngine::kSaveAckWaitMs);
      return front->GetSaveRcdCnt() == 0;
    }));
    EXPECT_TRUE(front->NoSaveAcks());
    EXPECT_EQ(ran3, 0);
    // Done on its write from now on: still not stored.
    front->AddToSaveRcdList(save("u4", 1, &ran3));
    ASSERT_TRUE(WaitFor([&] { return front->GetSaveRcdCnt() == 0 && db.SaveCount() == 4; }));
    EXPECT_EQ(ran3, 0);
  }
  EXPECT_EQ(ran1 + ran2, 2);
}

// An outside write of a character's stored record (the console's offline
// grant) goes ahead only while nothing of the character is on its way
// through the link: not while a save of it is sent and not done, nor while
// a load of it is pending. Held, a login's load waits, past its time-out,
// and goes out at the release: the login opens on what was written.
TEST_F(FrontEngineFixture, AnOutsideWriteOfARecordWaitsForTheLinkAndHoldsItsLoads) {
  test::FakeClock clock;  // before the link's thread starts
  FrontEngineTestStopFirst stopFirst{front};
  db.SetAckSaves(false);
  THumData old = test::MakeHumRecord("u1", "acc", "u1");
  old.DataVer = 1;
  db.PutRecord(old);
  Start();
  front->AddToSaveRcdList(Save("u1", 2));
  ASSERT_TRUE(WaitFor([&] { return db.SaveCount() == 1; }));
  EXPECT_FALSE(front->HoldRecord("u1"));  // sent, not known to be done
  // Taken as a server that never answers: done on its write.
  ASSERT_TRUE(WaitFor([&] {
    clock.Advance(TFrontEngine::kSaveAckWaitMs);
    return front->GetSaveRcdCnt() == 0;
  }));
  ASSERT_TRUE(front->HoldRecord("u1"));
  ASSERT_TRUE(front->HoldRecord("nobody"));  // nothing of it on the way
  front->ReleaseRecord("nobody");
  // The outside write, while the character logs in.
  THumData written = test::MakeHumRecord("u1", "acc", "u1");
  written.DataVer = 9;
  db.PutRecord(written);
  const int loads = db.LoadCount();
  Load("acc", "u1");
  clock.Advance(6000);  // past the load's time-out
  // A later login's load going out shows the link has looked at the held one since.
  Load("acc", "other");
  ASSERT_TRUE(WaitFor([&] { return db.LoadCount() == loads + 1; }));
  EXPECT_EQ(users.Opened(), 0u);
  EXPECT_EQ(front->PendingLoads(), 2);
  EXPECT_FALSE(front->HoldRecord("other"));  // its load is pending
  front->ReleaseRecord("u1");
  ASSERT_TRUE(WaitFor([&] { return users.Opened() == 1; }));
  std::lock_guard<std::mutex> g(users.mu);
  EXPECT_EQ(users.opened[0]->HumanRcd.Data.DataVer, 9);
}

// The two saves of a move between players (a trade, a stall sale) go
// through the window together: the last place takes the whole pair, a full
// window neither of them; a pair is never split by other saves queued
// meanwhile.
TEST_F(FrontEngineFixture, BothSavesOfAPairOrNeitherGoThroughTheWindow) {
  Start();
  // The server is seen to acknowledge, then holds every answer back: the
  // saves sent stay in the window.
  front->AddToSaveRcdList(Save("first", 1));
  ASSERT_TRUE(WaitFor([&] { return front->SavesAcked() == 1; }));
  db.SetAckSaves(false);
  const int n = static_cast<int>(TFrontEngine::kMaxSavesInFlight) - 1;
  for (int i = 0; i < n; ++i) front->AddToSaveRcdList(Save("w" + std::to_string(i), 1));
  auto pair = [](const std::string& a, const std::string& b) {
    std::unique_ptr<TSaveRcd> r = Save(a, 2);
    r->Partner = Save(b, 2);
    return r;
  };
  front->AddToSaveRcdList(pair("giver", "taker"));    // the last place: both
  front->AddToSaveRcdList(pair("giver2", "taker2"));  // the window is full: neither
  // A load goes out after the saves of the same pass.
  Load("acc", "nobody");
  ASSERT_TRUE(WaitFor([&] { return db.LoadCount() == 1 && db.SaveCount() == 1 + n + 2; }));
  THumData rec;
  EXPECT_TRUE(db.SavedRecord("giver", rec));
  EXPECT_TRUE(db.SavedRecord("taker", rec));
  EXPECT_FALSE(db.SavedRecord("giver2", rec));
  EXPECT_FALSE(db.SavedRecord("taker2", rec));
  EXPECT_EQ(front->GetSaveRcdCnt(), n + 4);
}

// The recovery files of earlier stops at the next start: each record goes
// to the database server once it is found newer than what the database
// server holds (its data version), a hero's as a hero save; one found not
// newer is not sent; one whose character the database server does not
// answer for stays in its file for the next start. A file goes once every
// record of it is done. A login of such a character waits for its record,
// and so loads it.
TEST_F(FrontEngineFixture, RecoveredRecordsAreSentWhenNewerAndTheirLoginsWaitForThem) {
  test::TempDir dir;
  SetProgramDir(dir.path());
  std::filesystem::create_directories(dir.path() / "Log");
  auto rec = [](const std::string& user, std::int64_t ver, bool hero = false) {
    THumData r = test::MakeHumRecord(user, "acc", user);
    r.DataVer = ver;
    r.boIsHero = hero;
    return r;
  };
  db.PutRecord(rec("u1", 4));
  db.PutRecord(rec("u2", 8));
  db.PutHeroRecord(rec("u3", 2, true));
  std::string done, kept;
  ASSERT_TRUE(WriteUnsavedFile({rec("u1", 3), rec("u1", 5), rec("u2", 8), rec("u3", 3, true)}, done));
  ASSERT_TRUE(WriteUnsavedFile({rec("u4", 2)}, kept));  // u4 is not in the database server
  ASSERT_NE(done, kept);
  test::CaptureLog log;
  Start(500);
  front->SetRecoveredRecords(ReadRecoveryFiles());
  Load("acc", "u1");
  ASSERT_TRUE(WaitFor([&] { return !std::filesystem::exists(done); })) << done;
  ASSERT_TRUE(WaitFor([&] { return log.Contains("recovery file " + kept + ": records the database server did not"); }));
  EXPECT_TRUE(log.Contains("recovery: chr=u4 uid=u4"));
  EXPECT_TRUE(std::filesystem::exists(kept));
  EXPECT_EQ(front->RecoveredLeft(), 0);
  // u1's newest record went once; u2's was not newer; the hero went as a hero save.
  std::vector<std::string> seen;
  for (auto& s : db.SaveLog()) seen.push_back(s.sUserID + ":" + std::to_string(s.DataVer) + (s.Quit ? "q" : ""));
  EXPECT_EQ(seen, std::vector<std::string>{"u1:5q"});
  EXPECT_TRUE(log.Contains("not sent: the database server holds data version 8, the recovered record has 8"));
  THumData hero;
  ASSERT_TRUE(db.HeroRecord("u3", hero));
  EXPECT_EQ(hero.DataVer, 3);
  EXPECT_EQ(db.HeroSaveCount(), 1);
  // The login loaded what the recovered record left.
  ASSERT_TRUE(WaitFor([&] { return users.Opened() == 1; }));
  {
    std::lock_guard<std::mutex> g(users.mu);
    EXPECT_EQ(users.opened[0]->HumanRcd.Data.DataVer, 5);
  }
  // The world's own rows (the load copy, in place before the link ran)
  // saw the recovered records sent, and the login's record.
  const std::vector<std::string> copied = Copies();
  EXPECT_EQ(std::count(copied.begin(), copied.end(), "u1:u1:0:5q"), 1) << ::testing::PrintToString(copied);
  EXPECT_EQ(std::count(copied.begin(), copied.end(), "u3:u3:" + std::to_string(kHeroRcdSave) + ":3q"), 1)
      << ::testing::PrintToString(copied);
  EXPECT_EQ(std::count(copied.begin(), copied.end(), "u1:u1:0:5"), 1) << ::testing::PrintToString(copied);
  EXPECT_EQ(copied.size(), 3u) << ::testing::PrintToString(copied);
  front.reset();
  SetProgramDir({});
}

// A recovered record whose load the database server never answers holds
// its character's logins for a few load time-outs only. Then the login's
// own record weighs it as the answer of its load would: one not newer is
// done and its file goes; a newer one is stored first and the login loads
// it (a database server that acknowledges no save leaves the file for the
// next start, as for any recovered save). Either way the player plays on
// the newer record, and a later start given the same recovery file sends
// nothing over his play (were he on the older record, his saves would stay
// below the recovered record's version when he saves fewer times than the
// gap).
TEST_F(FrontEngineFixture, AnUnansweredRecoveryLoadHoldsLoginsForABoundAndTheLoginsRecordSettlesIt) {
  struct Case {
    const char* user;
    std::int64_t storedAtStart, storedAtLogin, recovered;
    bool sent;            // the recovered record is stored before the login loads
    std::int64_t played;  // the version the login brings
    bool acks;            // the database server acknowledges saves
  } cases[] = {
      {"w1", 4, 9, 5, false, 9, true},  // the stored record went on while the load was unanswered
      {"w2", 4, 4, 7, true, 7, true},   // newer by more than the player's one save
      {"w3", 4, 4, 7, true, 7, false},  // the same, and the save is not acknowledged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    test::TempDir dir;
    SetProgramDir(dir.path());
    std::filesystem::create_directories(dir.path() / "Log");
    THumData stored = test::MakeHumRecord(c.user, "acc", c.user);
    stored.DataVer = c.storedAtStart;
    db.PutRecord(stored);
    THumData recovered = stored;
    recovered.DataVer = c.recovered;
    std::string path;
    ASSERT_TRUE(WriteUnsavedFile({recovered}, path));
    const std::string name = "Log/" + std::filesystem::path(path).filename().string();
    const std::string fileBytes = dir.Read(name);
    ASSERT_FALSE(fileBytes.empty());
    const int swallowed = db.SwallowedLoadCount();
    const std::size_t opened = users.Opened();
    auto savedOfUser = [&] {
      std::vector<std::int64_t> v;
      for (auto& s : db.SaveLog())
        if (s.sUserID == c.user) v.push_back(s.DataVer);
      return v;
    };
    db.SetAckSaves(c.acks);
    db.SetSwallow(true);
    test::CaptureLog log;
    Start(500);
    front->SetRecoveredRecords(ReadRecoveryFiles());
    ASSERT_TRUE(WaitFor([&] { return db.SwallowedLoadCount() == swallowed + 1; }));
    ASSERT_TRUE(WaitFor([&] { return front->RecoveredLeft() == 0; }));
    EXPECT_TRUE(log.Contains("the database server sent no record of it within"));
    EXPECT_TRUE(log.Contains("recovery file " + path + ": records the database server did not answer for stay"));
    EXPECT_TRUE(std::filesystem::exists(path));
    // The character's login goes on, and what it loads settles the record.
    stored.DataVer = c.storedAtLogin;
    db.PutRecord(stored);
    db.SetSwallow(false);
    Load("acc", c.user);
    ASSERT_TRUE(WaitFor([&] { return users.Opened() == opened + 1; }))
        << log.Contains("login of character " + std::string(c.user) + " (account acc) dropped", TLogChannel::Error);
    {
      std::lock_guard<std::mutex> g(users.mu);
      EXPECT_EQ(users.opened.back()->HumanRcd.Data.DataVer, c.played);
    }
    if (c.acks) EXPECT_TRUE(WaitFor([&] { return !std::filesystem::exists(path); })) << path;
    // The player saves once.
    front->AddToSaveRcdList(Save(c.user, c.played + 1));
    const std::vector<std::int64_t> saved =
        c.sent ? std::vector<std::int64_t>{c.recovered, c.played + 1} : std::vector<std::int64_t>{c.played + 1};
    EXPECT_TRUE(WaitFor([&] { return savedOfUser() == saved; })) << ::testing::PrintToString(savedOfUser());
    if (!c.acks) EXPECT_TRUE(std::filesystem::exists(path));
    // The next start, given the same recovery file: nothing goes over his save.
    front.reset();
    dir.Write(name, fileBytes);
    Start(500);
    front->SetRecoveredRecords(ReadRecoveryFiles());
    ASSERT_TRUE(WaitFor([&] { return !std::filesystem::exists(path); })) << path;
    THumData back;
    ASSERT_TRUE(db.SavedRecord(c.user, back));
    EXPECT_EQ(back.DataVer, c.played + 1);
    EXPECT_EQ(savedOfUser(), saved);
    front.reset();
    SetProgramDir({});
  }
}

// A record's data version is the larger of its own field and its
// extension's, as a log-on takes it, on both sides of the comparison: a
// database server that keeps only one of them neither gets an older
// record again nor misses a newer one.
TEST_F(FrontEngineFixture, ARecoveredRecordIsComparedByTheVersionALogOnTakes) {
  test::TempDir dir;
  SetProgramDir(dir.path());
  std::filesystem::create_directories(dir.path() / "Log");
  struct Case {
    const char* user;
    std::int64_t storedField, storedExt, recField, recExt;  // ext -1: none
    bool sent;
  } cases[] = {
      {"s0", 0, 8, 5, 5, false},    // the database server keeps the version in the extension only
      {"r0", 4, 4, 0, 6, true},     // the recovered record keeps it in the extension only
      {"eq", 7, -1, 0, 7, false},   // the same version, each kept in one place
      {"old", 9, -1, 3, 10, true},  // the recovered extension's is the larger
      {"new", 3, -1, 4, -1, true},  // neither has an extension
  };
  auto rec = [](const std::string& user, std::int64_t field, std::int64_t extVer) {
    THumData r = test::MakeHumRecord(user, "acc", user);
    r.DataVer = field;
    if (extVer >= 0) {
      THumanDBExtObj ext;
      ext.Initiailize();
      ext.Version = extVer;
      r.AppendString = ext.asstring(true);
    }
    return r;
  };
  std::vector<THumData> recovered;
  for (const Case& c : cases) {
    db.PutRecord(rec(c.user, c.storedField, c.storedExt));
    recovered.push_back(rec(c.user, c.recField, c.recExt));
  }
  std::string path;
  ASSERT_TRUE(WriteUnsavedFile(recovered, path));
  Start();
  front->SetRecoveredRecords(ReadRecoveryFiles());
  ASSERT_TRUE(WaitFor([&] { return !std::filesystem::exists(path); })) << path;
  std::set<std::string> saved;
  for (auto& s : db.SaveLog()) saved.insert(s.sUserID);
  for (const Case& c : cases) EXPECT_EQ(saved.count(c.user), c.sent ? 1u : 0u) << c.user;
  front.reset();
  SetProgramDir({});
}

// An outside write of a character's stored rows (the console's offline
// grant) is refused while that character's record from a recovery file is
// still to be sent, from the moment the files are handed over: it would go
// over the write. Once the recovered record is stored the write may go.
TEST_F(FrontEngineFixture, AnOutsideWriteWaitsForTheCharactersRecoveredRecord) {
  test::TempDir dir;
  SetProgramDir(dir.path());
  std::filesystem::create_directories(dir.path() / "Log");
  auto rec = [](const std::string& user, std::int64_t ver) {
    THumData r = test::MakeHumRecord(user, "acc", user);
    r.DataVer = ver;
    return r;
  };
  db.PutRecord(rec("u1", 4));
  std::string file;
  ASSERT_TRUE(WriteUnsavedFile({rec("u1", 5), rec("u4", 2)}, file));  // u4 is not in the database server
  db.SetAckSaves(true);
  test::CaptureLog log;
  Start(500);
  front->SetRecoveredRecords(ReadRecoveryFiles());
  EXPECT_FALSE(front->HoldRecord("u1"));
  EXPECT_FALSE(front->HoldRecord("u4"));
  ASSERT_TRUE(WaitFor([&] { return log.Contains("chr=u4") && log.Contains("the database server sent no record of it"); }));
  EXPECT_FALSE(front->HoldRecord("u4"));  // settled only by a record of it the database server sends
  ASSERT_TRUE(WaitFor([&] { return log.Contains("chr=u1") && log.Contains("stored by the database server"); }));
  ASSERT_TRUE(WaitFor([&] { return front->HoldRecord("u1"); }));
  front->ReleaseRecord("u1");
  ASSERT_TRUE(front->HoldRecord("other"));
  front->ReleaseRecord("other");
  front.reset();
  SetProgramDir({});
}

// A database server that sends no save acknowledgement (the protocol
// defines none) never says a recovered record is stored: its login is not
// held for that (the save queue orders it behind the save, so it loads the
// recovered record), and the file stays until the next start finds the
// record stored.
TEST_F(FrontEngineFixture, ARecoveredRecordWithoutAcknowledgementHoldsNoLoginAndGoesAtTheNextStart) {
  test::TempDir dir;
  SetProgramDir(dir.path());
  std::filesystem::create_directories(dir.path() / "Log");
  THumData old = test::MakeHumRecord("u1", "acc", "u1");
  old.DataVer = 4;
  db.PutRecord(old);
  THumData newer = old;
  newer.DataVer = 5;
  std::string path;
  ASSERT_TRUE(WriteUnsavedFile({newer}, path));
  db.SetAckSaves(false);
  test::CaptureLog log;
  Start(500);
  front->SetRecoveredRecords(ReadRecoveryFiles());
  ASSERT_TRUE(WaitFor([&] { return db.SaveCount() == 1; }));
  Load("acc", "u1");
  ASSERT_TRUE(WaitFor([&] { return users.Opened() == 1; }))
      << log.Contains("login of character u1 (account acc) dropped", TLogChannel::Error);
  {
    std::lock_guard<std::mutex> g(users.mu);
    EXPECT_EQ(users.opened[0]->HumanRcd.Data.DataVer, 5);
  }
  EXPECT_TRUE(std::filesystem::exists(path));
  // The next start: the database server holds it; not sent again, the file goes.
  front.reset();
  Start(500);
  front->SetRecoveredRecords(ReadRecoveryFiles());
  ASSERT_TRUE(WaitFor([&] { return !std::filesystem::exists(path); })) << path;
  EXPECT_EQ(db.SaveCount(), 1);
  EXPECT_TRUE(log.Contains("not sent: the database server holds data version 5, the recovered record has 5"));
  front.reset();
  SetProgramDir({});
}

// Records the database server's own answer rules out (its character now
// belongs to another account, or names none, so nothing tells whose it
// is; the master has no hero any more) are never sent, hold no login of
// the character, and leave the replay: their file is kept aside for the
// operator, so that no later start sends them over what has been stored
// since.
TEST_F(FrontEngineFixture, RecoveredRecordsThatCannotBeSentHoldNoLoginAndAreKeptAside) {
  test::TempDir dir;
  SetProgramDir(dir.path());
  std::filesystem::create_directories(dir.path() / "Log");
  db.PutRecord(test::MakeHumRecord("u5", "other", "u5"));
  db.PutRecord(test::MakeHumRecord("u6", "acc", "u6"));
  db.PutRecord(test::MakeHumRecord("u7", "", "u7"));
  THumData foreign = test::MakeHumRecord("u5", "acc", "u5");
  foreign.DataVer = 9;
  THumData hero = test::MakeHumRecord("u6", "acc", "u6");
  hero.boIsHero = true;
  hero.DataVer = 9;
  THumData unowned = test::MakeHumRecord("u7", "acc", "u7");
  unowned.DataVer = 9;
  std::string path;
  ASSERT_TRUE(WriteUnsavedFile({foreign, hero, unowned}, path));
  test::CaptureLog log;
  Start(500);
  front->SetRecoveredRecords(ReadRecoveryFiles());
  ASSERT_TRUE(WaitFor([&] { return !std::filesystem::exists(path); })) << path;
  EXPECT_TRUE(std::filesystem::exists(path + ".refused"));
  EXPECT_TRUE(ReadRecoveryFiles().empty());
  EXPECT_TRUE(log.Contains("not sent: the database server's character names no account"));
  Load("other", "u5");
  Load("acc", "u6");
  Load("acc", "u7");
  ASSERT_TRUE(WaitFor([&] { return users.Opened() == 3; }));
  EXPECT_EQ(db.SaveCount(), 0);
  EXPECT_EQ(db.HeroSaveCount(), 0);
  EXPECT_EQ(front->RecoveredLeft(), 0);
  front.reset();
  SetProgramDir({});
}

// Every recovered record's way is logged, however many the file holds
// (the lines are written while the database server's frames are handled,
// whose repeated lines are otherwise throttled).
TEST_F(FrontEngineFixture, EveryRecoveredRecordIsLogged) {
  test::TempDir dir;
  SetProgramDir(dir.path());
  std::filesystem::create_directories(dir.path() / "Log");
  constexpr int kRecords = 2 * static_cast<int>(kLogThrottleBurst);
  std::vector<THumData> records;
  for (int i = 0; i < kRecords; ++i) {
    THumData r = test::MakeHumRecord("r" + std::to_string(i), "acc", "r" + std::to_string(i));
    db.PutRecord(r);
    r.DataVer = 3;
    records.push_back(r);
  }
  std::string path;
  ASSERT_TRUE(WriteUnsavedFile(records, path));
  test::CaptureLog log;
  Start();
  front->SetRecoveredRecords(ReadRecoveryFiles());
  ASSERT_TRUE(WaitFor([&] { return !std::filesystem::exists(path); })) << path;
  std::size_t sent = 0, stored = 0;
  for (const auto& l : log.Lines()) {
    sent += l.text.find("sent to the database server (it held data version") != std::string::npos;
    stored += l.text.find(": stored by the database server") != std::string::npos;
  }
  EXPECT_EQ(sent, static_cast<std::size_t>(kRecords));
  EXPECT_EQ(stored, static_cast<std::size_t>(kRecords));
  front.reset();
  SetProgramDir({});
}

TEST_F(FrontEngineFixture, WhatCannotBeSavedAtTheStopGoesToTheRecoveryFile) {
  test::TempDir dir;
  SetProgramDir(dir.path());
  db.SetAckSaves(false);
  Start();
  front->AddToSaveRcdList(Save("u1", 5));  // sent, then the server goes
  ASSERT_TRUE(WaitFor([&] { return db.SaveCount() == 1; }));
  db.SetAvailable(false);
  ASSERT_TRUE(WaitFor([&] { return !front->Connected(); }));
  front->AddToSaveRcdList(Save("u2", 8));  // queued while it is away
  test::CaptureLog log;
  EXPECT_EQ(StopFrontEngineKeepingUnsaved(*front, 60'000), 2);  // the link is down: no waiting
  std::vector<std::string> files;
  for (auto& e : std::filesystem::directory_iterator(dir / "Log")) files.push_back(e.path().string());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(files[0].find("unsaved-"), std::string::npos);
  EXPECT_TRUE(log.Contains(files[0]));
  std::vector<THumData> back;
  ASSERT_TRUE(ReadUnsavedFile(files[0], back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].sUserID.Get(), "u1");
  EXPECT_EQ(back[0].DataVer, 5);
  EXPECT_EQ(back[1].sUserID.Get(), "u2");
  EXPECT_EQ(back[1].DataVer, 8);
  // Each line is the record as the save request carries it.
  EXPECT_EQ(StrDecodestring(dir.Read("Log/" + std::filesystem::path(files[0]).filename().string()).substr(
                0, 2 * kHumDataSize)),
            back[0].asstring().substr(0, kHumDataSize));
  SetProgramDir({});
}

}  // namespace
}  // namespace quarn
