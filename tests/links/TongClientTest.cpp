// The zone-interconnect client over loopback: requests as the key-store
// double receives them, the store's answers split and routed to their
// threads, the connection checks of the worker's tick under a test clock,
// and the file and gate exchanges against a loopback HTTP server.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/wire/FrameSplitter.h"
#include "foundation/wire/ZipMsgObj.h"
#include "foundation/wire/idents/GameConstants.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "foundation/wire/idents/ZoneIdents.h"
#include "links/tong/TongClient.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"
#include "support/TongStoreDouble.h"

namespace quarn {
namespace {

using test::TongDoubleAck;
using test::TongDoubleFrame;
using test::TongDoublePack;
using test::TongDoubleVarRecord;

constexpr std::int32_t kTongTestServer = 17;
constexpr std::int32_t kTongTestGame = 23;

// What the client handed on: the world-thread posts and the player calls.
struct TongSeen {
  std::uint32_t n = 0;
  std::uint64_t l = 0;
  std::string who;       // the player's user id / the account
  TTongVarMsg var;       // 4020, 4021, 4027, account reads
  TFileState file;       // 4024
};

std::string TongHead(std::uint16_t ident, std::int32_t p1, std::int64_t p3, std::int64_t p4, std::string_view body,
                     std::int32_t nLength) {
  TQMsgHeader h;
  h.dwCode = GATECODE;
  h.wIdent = ident;
  h.nParam1 = p1;
  h.nParam3 = p3;
  h.nParam4 = p4;
  h.nLength = nLength;
  return test::MakeTongDoubleFrame(h, body);
}
std::string TongAnswer(std::uint16_t ident, std::int32_t p1, std::int64_t p3, std::int64_t p4,
                       std::string_view body = {}) {
  return TongHead(ident, p1, p3, p4, body, static_cast<std::int32_t>(body.size()));
}

class TongClientTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeClient(); }
  void TearDown() override {
    if (client) client->Shutdown();
  }

  void MakeClient() {
    TTongClientEnv env;
    env.PostToFirstWorld = [this](std::uint32_t n, std::uint64_t l, void* p) {
      TongSeen s;
      s.n = n;
      s.l = l;
      if (n == TM_TONGQUREADKEY || n == TM_TONGQUGETKEYLIST) {
        std::unique_ptr<TTongVarMsg> m(static_cast<TTongVarMsg*>(p));
        s.var = *m;
      } else if (n == TM_TONGQUSYNFILE) {
        std::unique_ptr<TFileState> f(static_cast<TFileState*>(p));
        s.file = *f;
      }
      Add(std::move(s));
      return true;
    };
    env.ReadToUser = [this](const std::string& who, TTongVarMsg* m) {
      if (!online.count(who)) return false;
      std::unique_ptr<TTongVarMsg> own(m);
      Add({TM_TONGQUREADKEYTOUSER, 0, who, *own, {}});
      return true;
    };
    env.WriteToUser = [this](const std::string& who, std::int32_t idx) {
      if (!online.count(who)) return false;
      Add({TM_TONGQUWRITEKEYTOUSER, static_cast<std::uint64_t>(idx), who, {}, {}});
      return true;
    };
    env.ReadToAccount = [this](const TTongVarMsg& m) { Add({0, 2, m.sAccount, m, {}}); };
    env.WriteToAccount = [this](const std::string& acc, std::int32_t idx) {
      TongSeen s{0, 3, acc, {}, {}};
      s.var.nIndex = idx;
      Add(std::move(s));
    };
    env.Allowed = [this] { return allowed.load(); };
    env.ServerId = [] { return kTongTestServer; };
    env.GameId = [] { return kTongTestGame; };
    env.ServiceHost = [] { return std::string("127.0.0.1"); };
    env.nFilePort = http.Port();
    env.nGatePort = http.Port();
    client = std::make_unique<TTongClient>(std::move(env));
  }

  void Add(TongSeen s) {
    std::lock_guard<std::mutex> g(mu);
    seen.push_back(std::move(s));
    cv.notify_all();
  }
  // Waits until n things were handed on (a guard of 30 s against a hang).
  bool AwaitSeen(std::size_t n) {
    std::unique_lock<std::mutex> g(mu);
    return cv.wait_for(g, std::chrono::seconds(30), [&] { return seen.size() >= n; });
  }
  std::vector<TongSeen> Seen() {
    std::lock_guard<std::mutex> g(mu);
    return seen;
  }
  // Opens the link to the double and waits until it is up.
  void Link() {
    client->Open("127.0.0.1", store.Port());
    ASSERT_TRUE(store.AwaitAccepts(1));
    AwaitConnected();
  }
  // Waits until the worker has handled n gate answers.
  void AwaitGateAnswers(std::uint64_t n) {
    for (int i = 0; i < 3000 && client->Stats().GateAnswers < n; ++i) Barrier();
    ASSERT_EQ(client->Stats().GateAnswers, n);
  }
  void AwaitConnected() { ASSERT_TRUE(client->AwaitLink(true, 30000)); }
  // Returns once the worker has handled everything posted before and run
  // its tick at least once since.
  void Barrier() {
    for (int i = 0; i < 2; ++i) {
      std::promise<void> done;
      client->Async([&done] { done.set_value(); });
      done.get_future().wait();
    }
  }
  // A marker answer: once its count arrives, everything before it was handled.
  void Marker(std::int64_t count) {
    store.Send(TongAnswer(TQSM_QUERYKEYCOUNT, 0, 0, count));
  }

  test::FakeClock clock;
  test::TongStoreDouble store;
  test::THttpTestServer http;
  std::atomic<bool> allowed{true};
  std::set<std::string> online{"u1"};
  std::mutex mu;
  std::condition_variable cv;
  std::vector<TongSeen> seen;
  std::unique_ptr<TTongClient> client;
};

// Every request as the store receives it: the server and platform ids, a
// zero handle, the scope's parameters and body.
TEST_F(TongClientTest, RequestsReachTheStoreWithTheirParametersAndBodies) {
  Link();
  const std::string k60(60, 'k');
  struct Case {
    const char* name;
    std::function<void(TTongClient&)> send;
    std::uint16_t ident;
    std::int64_t p3, p4;
    std::string body;  // as received; for writes the inflated record
  };
  const std::vector<Case> cases = {
      {"read, server scope", [](TTongClient& c) { c.SendReadKey("key", 5); }, TQCM_READKEY, 5, 0,
       std::string("key\0", 4)},
      {"read, character scope", [](TTongClient& c) { c.SendReadKeyToUser("key", 6, "u1"); }, TQCM_READKEY, 6, 1,
       std::string("key&u1\0", 7)},
      {"read, account scope", [](TTongClient& c) { c.SendReadKeyToAccount("key", 7, "acc"); }, TQCM_READKEY, 7, 2,
       std::string("key&acc\0", 8)},
      {"read, a 60-byte key cut to 50", [&](TTongClient& c) { c.SendReadKey(k60, 1); }, TQCM_READKEY, 1, 0,
       k60.substr(0, 50) + std::string(1, '\0')},
      {"write, server scope", [](TTongClient& c) { c.SendWriteKey("key", "val", 8, 0); }, TQCM_WRITEKEY, 0, 0,
       TongDoubleVarRecord("key", "", "", "val", 8, 0)},
      {"write, character scope", [](TTongClient& c) { c.SendWriteKeyToUser("key", "val", 9, "u1", 1); },
       TQCM_WRITEKEY, 0, 0, TongDoubleVarRecord("key", "u1", "", "val", 9, 1)},
      {"write, account scope", [](TTongClient& c) { c.SendWriteKeyToAccount("key", "val", 10, "acc", 2); },
       TQCM_WRITEKEY, 0, 0, TongDoubleVarRecord("key", "", "acc", "val", 10, 2)},
      {"write, a 60-byte key cut to 50", [&](TTongClient& c) { c.SendWriteKey(k60, "", 11, 0); }, TQCM_WRITEKEY, 0,
       0, TongDoubleVarRecord(k60.substr(0, 50), "", "", "", 11, 0)},
      {"count", [](TTongClient& c) { c.SendQueryKeyCount(); }, TQCM_QUERYKEYCOUNT, 0, 0, ""},
      {"clear", [](TTongClient& c) { c.SendClearKey("all", 3); }, TQCM_CLEARKEY, 0, 3, std::string("all\0", 4)},
      {"list", [](TTongClient& c) { c.SendGetKeyList(); }, TQCM_GETKEYLIST, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.send(*client);
    std::optional<TongDoubleFrame> f = store.NextFrameOf(c.ident);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->head.nHandle, 0);
    EXPECT_EQ(f->head.nParam1, kTongTestServer);
    EXPECT_EQ(f->head.nParam2, kTongTestGame);
    EXPECT_EQ(f->head.nParam3, c.p3);
    EXPECT_EQ(f->head.nParam4, c.p4);
    EXPECT_EQ(f->head.nLength, static_cast<std::int32_t>(f->body.size()));
    EXPECT_EQ(c.ident == TQCM_WRITEKEY ? test::TongDoubleUnpack(f->body) : f->body, c.body);
  }
}

// Without a live link a request goes nowhere: the first frame the store
// sees on the next connection is the one sent after it.
TEST_F(TongClientTest, RequestsWithoutALinkAreDropped) {
  client->SendReadKey("lost-before-open", 1);
  Link();
  client->Close();
  ASSERT_TRUE(store.AwaitClosed());
  client->SendReadKey("lost-after-close", 2);
  client->SendWriteKey("lost-after-close", "v", 2, 0);
  client->Open("127.0.0.1", store.Port());
  ASSERT_TRUE(store.AwaitAccepts(2));
  AwaitConnected();
  client->SendReadKey("kept", 3);
  std::optional<TongDoubleFrame> f = store.NextFrameOf(TQCM_READKEY);
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->connection, 2);
  EXPECT_EQ(f->body, std::string("kept\0", 5));
}

// The receive path: garbage before a frame, a frame over three receives,
// three frames in one, a negative length.
TEST_F(TongClientTest, ReceivedBytesAreSplitIntoFrames) {
  Link();
  // Garbage first (with a false start of the code).
  store.Send(std::string("\x55\xBB\x55junk", 7) + TongAnswer(TQSM_QUERYKEYCOUNT, 0, 0, 1));
  ASSERT_TRUE(AwaitSeen(1));
  // One frame over three receives, as three blocks of the worker's queue.
  const std::string list = TongAnswer(TQSM_GETKEYLIST, 0, 0, 4, std::string("a,b\0", 4));
  ASSERT_EQ(list.size(), 60u);
  client->PostMsg(TM_TONG_CLIENTMSG, 0, new std::string(list.substr(0, 10)));
  client->PostMsg(TM_TONG_CLIENTMSG, 0, new std::string(list.substr(10, 40)));
  client->PostMsg(TM_TONG_CLIENTMSG, 0, new std::string(list.substr(50)));
  ASSERT_TRUE(AwaitSeen(2));
  // Three in one receive, handled in order.
  store.Send(TongAnswer(TQSM_CLEARKEY, 0, 0, 31) + TongAnswer(TQSM_CLEARKEY, 0, 0, 32) +
             TongAnswer(TQSM_CLEARKEY, 0, 0, 33));
  ASSERT_TRUE(AwaitSeen(5));
  // A negative length frames by its magnitude: the list handler reads the
  // body; a read answer with a negative length is ignored.
  const std::string rec = TongDoublePack(TongDoubleVarRecord("k", "", "", "v", 1, 0));
  store.Send(TongHead(TQSM_READKEY, 0, 0, 0, rec, -static_cast<std::int32_t>(rec.size())) +
             TongHead(TQSM_GETKEYLIST, 0, 0, 6, std::string("c\0", 2), -2));
  ASSERT_TRUE(AwaitSeen(6));
  const std::vector<TongSeen> s = Seen();
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0].n, static_cast<std::uint32_t>(TM_TONGQUQUERYKEYCOUNT));
  EXPECT_EQ(s[0].l, 1u);
  EXPECT_EQ(s[1].n, static_cast<std::uint32_t>(TM_TONGQUGETKEYLIST));
  EXPECT_EQ(s[1].var.sVarName, "a,b");
  EXPECT_EQ(s[1].var.nIndex, 4);
  EXPECT_EQ(s[2].l, 31u);
  EXPECT_EQ(s[3].l, 32u);
  EXPECT_EQ(s[4].l, 33u);
  EXPECT_EQ(s[5].n, static_cast<std::uint32_t>(TM_TONGQUGETKEYLIST));
  EXPECT_EQ(s[5].var.sVarName, "c");
  EXPECT_EQ(client->Stats().LinkBreaks, 0u);
}

// A length past the bound breaks the stream: the link is closed and made
// again at the next check, 5 s on.
TEST_F(TongClientTest, ALengthPastTheBoundClosesTheLinkUntilTheNextCheck) {
  Link();
  test::CaptureLog log;
  store.Send(TongHead(TQSM_GETKEYLIST, 0, 0, 0, "", static_cast<std::int32_t>(kTongMaxBody) + 1));
  ASSERT_TRUE(store.AwaitClosed());
  Barrier();
  EXPECT_EQ(client->Stats().LinkBreaks, 1u);
  EXPECT_TRUE(log.Contains("the link is closed"));
  EXPECT_EQ(store.Accepts(), 1);
  clock.Advance(kTongCheckMs + 1);
  ASSERT_TRUE(store.AwaitAccepts(2));
  AwaitConnected();
  Marker(9);
  ASSERT_TRUE(AwaitSeen(1));
  EXPECT_EQ(Seen()[0].l, 9u);
}

// A key store that sends only garbage (no frame code anywhere) is dropped
// once the run passes its bound, with one line, and made again at the
// next check; garbage up to the bound followed by a frame is only skipped.
TEST_F(TongClientTest, AKeyStoreThatKeepsSendingGarbageIsDroppedWithOneLine) {
  Link();
  test::CaptureLog log;
  store.Send(std::string(kLinkMaxGarbageRun / 2, 'z') + TongAnswer(TQSM_QUERYKEYCOUNT, 0, 0, 1));
  ASSERT_TRUE(AwaitSeen(1));
  EXPECT_EQ(client->Stats().LinkBreaks, 0u);
  const std::string junk(16 * 1024, 'z');
  for (std::uint64_t sent = 0; sent <= 2 * kLinkMaxGarbageRun; sent += junk.size()) store.Send(junk);
  ASSERT_TRUE(store.AwaitClosed());
  Barrier();
  EXPECT_EQ(client->Stats().LinkBreaks, 1u);
  int dropLines = 0;
  for (auto& l : log.Lines()) dropLines += l.text.find("without a sound frame") != std::string::npos;
  EXPECT_EQ(dropLines, 1);
  clock.Advance(kTongCheckMs + 1);
  ASSERT_TRUE(store.AwaitAccepts(2));
  AwaitConnected();
  Marker(9);
  ASSERT_TRUE(AwaitSeen(2));
  EXPECT_EQ(Seen()[1].l, 9u);
}

// Each answer reaches its receiver; an offline character's answers reach
// nobody; unsound answers are dropped.
TEST_F(TongClientTest, AnswersAreRoutedByScope) {
  Link();
  struct Case {
    const char* name;
    std::string frame;
    std::uint32_t n;  // 0: handed to the account
    std::uint64_t l;
    std::string who, key, value;
    std::int32_t index;
  };
  auto read = [](const char* key, const char* user, const char* acc, const char* value, int idx, int scope) {
    return TongAnswer(TQSM_READKEY, 0, 0, 0,
                      TongDoublePack(TongDoubleVarRecord(key, user, acc, value, idx, static_cast<std::uint8_t>(scope))));
  };
  auto ack = [](const char* key, const char* user, const char* acc, int idx, int scope, std::int64_t p3) {
    return TongAnswer(TQSM_WRITEKEY, 0, p3, 0, TongDoubleAck(key, user, acc, idx, static_cast<std::uint8_t>(scope)));
  };
  const std::vector<Case> cases = {
      {"read, server scope", read("k0", "", "", "v0", 1, 0), TM_TONGQUREADKEY, 0, "", "k0", "v0", 1},
      {"read, character online", read("k1", "u1", "", "v1", 2, 1), TM_TONGQUREADKEYTOUSER, 0, "u1", "k1", "v1", 2},
      {"read, account", read("k2", "", "acc", "v2", 3, 2), 0, 2, "acc", "k2", "v2", 3},
      {"write, server scope", ack("k3", "", "", 4, 0, 0), TM_TONGQUWRITEKEY, 4, "", "", "", 0},
      {"write, character online", ack("k4", "u1", "", 5, 1, 0), TM_TONGQUWRITEKEYTOUSER, 5, "u1", "", "", 0},
      {"write, account: the header's index", ack("k5", "", "acc", 99, 2, 6), 0, 3, "acc", "", "", 6},
      {"write refused", TongAnswer(TQSM_WRITEKEY, -99, 77, 0), TM_TONGQUWRITEKEYERR, 77, "", "", "", 0},
      {"count", TongAnswer(TQSM_QUERYKEYCOUNT, 0, 0, 12), TM_TONGQUQUERYKEYCOUNT, 12, "", "", "", 0},
      {"clear", TongAnswer(TQSM_CLEARKEY, 0, 0, 1), TM_TONGQUCLEARKEY, 1, "", "", "", 0},
      {"list: the low 32 bits of the index", TongAnswer(TQSM_GETKEYLIST, 0, 0, (1LL << 32) + 7, "x,y"),
       TM_TONGQUGETKEYLIST, 0, "", "x,y", "", 7},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    store.Send(c.frame);
    ASSERT_TRUE(AwaitSeen(i + 1));
    const TongSeen s = Seen()[i];
    EXPECT_EQ(s.n, c.n);
    EXPECT_EQ(s.l, c.l);
    EXPECT_EQ(s.who, c.who);
    if (!c.key.empty()) EXPECT_EQ(s.var.sVarName, c.key);
    EXPECT_EQ(s.var.sValue, c.value);
    if (c.index != 0) EXPECT_EQ(s.var.nIndex, c.index);
  }
  // Reaching nobody: an offline character, an unknown scope, a record
  // whose value length passes 8,000, a shorter record, a cut acknowledgement,
  // an ident of no answer.
  test::CaptureLog log;
  const std::size_t before = Seen().size();
  store.Send(read("k", "gone", "", "v", 1, 1) + ack("k", "gone", "", 1, 1, 0) + read("k", "", "", "v", 1, 9) +
             TongAnswer(TQSM_READKEY, 0, 0, 0, TongDoublePack(TongDoubleVarRecord("k", "", "", "v", 1, 0, 8001))) +
             TongAnswer(TQSM_READKEY, 0, 0, 0, TongDoublePack(std::string(100, '\0'))) +
             TongAnswer(TQSM_WRITEKEY, 0, 0, 0, std::string(311, '\0')) + TongAnswer(3007, 0, 0, 0));
  Marker(55);
  ASSERT_TRUE(AwaitSeen(before + 1));
  const std::vector<TongSeen> s = Seen();
  ASSERT_EQ(s.size(), before + 1);
  EXPECT_EQ(s.back().l, 55u);
  EXPECT_EQ(client->Stats().AnswersDropped, 3u);
}

// The worker's tick: a keep-alive every 5 s on a live link, a reconnect
// every 5 s after a cut, and nothing while the zone interconnect is off.
TEST_F(TongClientTest, TheTickKeepsTheLinkAliveAndMakesItAgain) {
  Link();
  clock.Advance(kTongCheckMs + 1);
  std::optional<TongDoubleFrame> keep = store.NextFrameOf(TCM_CHECKSERVER);
  ASSERT_TRUE(keep.has_value());
  EXPECT_EQ(keep->head.nLength, 0);
  EXPECT_EQ(keep->head.nParam1, kTongTestServer);
  // A cut: made again at the next check.
  store.Cut();
  ASSERT_TRUE(store.AwaitClosed());
  ASSERT_TRUE(client->AwaitLink(false, 30000));
  clock.Advance(kTongCheckMs + 1);
  ASSERT_TRUE(store.AwaitAccepts(2));
  AwaitConnected();
  // Off: no keep-alive, no reconnect.
  allowed = false;
  store.Cut();
  ASSERT_TRUE(store.AwaitClosed());
  ASSERT_TRUE(client->AwaitLink(false, 30000));
  const std::uint64_t connects = client->Stats().Connects;
  for (int i = 0; i < 3; ++i) {
    clock.Advance(kTongCheckMs + 1);
    Barrier();
  }
  EXPECT_EQ(client->Stats().Connects, connects);
  EXPECT_EQ(store.Accepts(), 2);
  // On again: the next check reconnects.
  allowed = true;
  clock.Advance(kTongCheckMs + 1);
  ASSERT_TRUE(store.AwaitAccepts(3));
}

// The gate query: code 200 with a sound address opens the link; another
// code, or an address without a port, asks again 10 s later.
TEST_F(TongClientTest, GateAnswersOpenTheLinkOrAskAgainIn10s) {
  const std::string path = "/TelorGate/" + std::to_string(kTongTestGame) + "/" + std::to_string(kTongTestServer);
  int answer = 0;
  std::mutex amu;
  http.On(path, [&](const test::THttpTestRequest&) {
    std::lock_guard<std::mutex> g(amu);
    ++answer;
    if (answer == 1) return test::THttpTestReply::Body(R"({"Code":404,"IP":"127.0.0.1:1"})");
    if (answer == 2) return test::THttpTestReply::Body(R"({"Code":200,"IP":"127.0.0.1"})");
    return test::THttpTestReply::Body(R"({"Code":200,"IP":"127.0.0.1:)" + std::to_string(store.Port()) + "\"}");
  });
  test::CaptureLog log;
  client->GetGateInfo();
  AwaitGateAnswers(1);
  // 404: asked again after 10 s, not before.
  clock.Advance(kTongCheckMs + 1);
  Barrier();
  EXPECT_EQ(http.RequestCount(), 1u);
  clock.Advance(kTongGateRetryMs - kTongCheckMs);
  AwaitGateAnswers(2);
  // 200 without a port: nothing opens, asked again.
  EXPECT_TRUE(log.Contains("no usable key-store address"));
  EXPECT_FALSE(client->Opened());
  clock.Advance(kTongGateRetryMs + 1);
  ASSERT_TRUE(http.WaitAnswered(3));
  ASSERT_TRUE(store.AwaitAccepts(1));
  AwaitConnected();
  EXPECT_EQ(http.Requests()[0].sMethod, "GET");
}

// A gate query without a usable answer (a failed request, an empty reply,
// no JSON object) is asked again 10 s later, as after a refusal: a service
// down for a moment at the start does not leave the link unmade.
TEST_F(TongClientTest, AGateQueryWithoutAUsableAnswerIsAskedAgainIn10s) {
  const std::string path = "/TelorGate/" + std::to_string(kTongTestGame) + "/" + std::to_string(kTongTestServer);
  int answer = 0;
  std::mutex amu;
  http.On(path, [&](const test::THttpTestRequest&) {
    std::lock_guard<std::mutex> g(amu);
    ++answer;
    if (answer == 1) return test::THttpTestReply::Body("down", 503);
    if (answer == 2) return test::THttpTestReply::Body("");
    if (answer == 3) return test::THttpTestReply::Body("<html>not json</html>");
    return test::THttpTestReply::Body(R"({"Code":200,"IP":"127.0.0.1:)" + std::to_string(store.Port()) + "\"}");
  });
  test::CaptureLog log;
  client->GetGateInfo();
  for (std::uint64_t n = 1; n <= 3; ++n) {
    AwaitGateAnswers(n);
    EXPECT_FALSE(client->Opened()) << n;
    // Not before 10 s.
    clock.Advance(kTongCheckMs + 1);
    Barrier();
    EXPECT_EQ(http.RequestCount(), n);
    clock.Advance(kTongGateRetryMs - kTongCheckMs);
  }
  ASSERT_TRUE(http.WaitAnswered(4));
  ASSERT_TRUE(store.AwaitAccepts(1));
  AwaitConnected();
  EXPECT_TRUE(log.Contains("the gate query failed"));
  EXPECT_TRUE(log.Contains("the gate answer is empty"));
  EXPECT_TRUE(log.Contains("no JSON object"));
}

// A gate answer that names its key store by host name: the link resolves
// the name and opens (the store listens on the loopback address "localhost"
// names); a name that is no host name is refused without a connection.
TEST_F(TongClientTest, AGateAnswerNamingAHostOpensTheLinkByName) {
  const std::string path = "/TelorGate/" + std::to_string(kTongTestGame) + "/" + std::to_string(kTongTestServer);
  http.On(path, test::THttpTestReply::Body(R"({"Code":200,"IP":"localhost:)" + std::to_string(store.Port()) + "\"}"));
  test::CaptureLog log;
  client->GetGateInfo();
  ASSERT_TRUE(store.AwaitAccepts(1));
  AwaitConnected();
  EXPECT_FALSE(log.Contains("bad address"));
  // The link works: a request reaches the store.
  client->SendQueryKeyCount();
  EXPECT_TRUE(store.NextFrameOf(TQCM_QUERYKEYCOUNT).has_value());
}

class TongFileTest : public TongClientTest {
 protected:
  std::string Path(const std::string& server) {
    return "/TelorLoad/" + std::to_string(kTongTestGame) + "/" + std::to_string(kTongTestServer) + "/" + server;
  }
  TFileState AwaitFile(std::size_t n) {
    EXPECT_TRUE(AwaitSeen(n));
    const std::vector<TongSeen> s = Seen();
    return s.size() >= n ? s[n - 1].file : TFileState{};
  }
  test::TempDir dir;
};

// Uploads: the whole file goes; one byte over the bound goes nowhere; only
// "ok" exactly is success; a missing file fails.
TEST_F(TongFileTest, UploadsSendTheFileAndReadTheReply) {
  struct Case {
    const char* name;
    std::size_t size;
    std::string reply;
    std::int32_t code;
    bool sent;
  };
  const std::vector<Case> cases = {
      {"1,048,576 bytes, ok", kTongFileMax, "ok", 0, true},
      {"one byte more: refused unsent", kTongFileMax + 1, "ok", 1, false},
      {"OK", 10, "OK", 1, true},
      {"ok and a blank", 10, "ok ", 1, true},
  };
  std::size_t requests = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string server = "up" + std::to_string(i) + ".txt";
    http.On(Path(server), test::THttpTestReply::Body(c.reply));
    dir.Write("up.txt", std::string(c.size, 'x'));
    client->UpLoadFile(static_cast<std::int32_t>(i + 1), (dir / "up.txt").string(), server, "QuestDiary/up.txt");
    const TFileState st = AwaitFile(i + 1);
    EXPECT_EQ(st.nCode, c.code);
    EXPECT_EQ(st.nIndex, static_cast<std::int32_t>(i + 1));
    EXPECT_FALSE(st.nDown);
    EXPECT_EQ(st.sName, "QuestDiary/up.txt");
    if (c.sent) ++requests;
    ASSERT_EQ(http.RequestCount(), requests);
    if (c.sent) {
      const test::THttpTestRequest r = http.Requests().back();
      EXPECT_EQ(r.sMethod, "POST");
      EXPECT_EQ(r.sBody.size(), c.size);
      EXPECT_EQ(r.Header("content-type"), "application/x-www-form-urlencoded");
    }
  }
  client->UpLoadFile(9, (dir / "missing.txt").string(), "m.txt", "missing.txt");
  EXPECT_EQ(AwaitFile(cases.size() + 1).nCode, 2);
}

// Downloads replace the file whole; an empty reply, a reply over the bound
// or a failed exchange leave it as it was.
TEST_F(TongFileTest, DownloadsReplaceTheFileOrLeaveIt) {
  struct Case {
    const char* name;
    test::THttpTestReply reply;
    std::int32_t code;
    std::string content;  // of the local file afterwards
  };
  const std::vector<Case> cases = {
      {"saved over the old file", test::THttpTestReply::Body("new content"), 3, "new content"},
      {"empty reply", test::THttpTestReply::Body(""), 4, "old"},
      {"over 1 MiB", test::THttpTestReply::Body(std::string(kTongFileMax + 1, 'z')), 5, "old"},
      {"status 500", test::THttpTestReply::Body("x", 500), 5, "old"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string server = "dl" + std::to_string(i) + ".txt";
    http.On(Path(server), c.reply);
    dir.Write("dl.txt", "old");
    client->DownLoadFile(static_cast<std::int32_t>(i + 1), (dir / "dl.txt").string(), server, "dl.txt");
    const TFileState st = AwaitFile(i + 1);
    EXPECT_EQ(st.nCode, c.code);
    EXPECT_TRUE(st.nDown);
    EXPECT_EQ(dir.Read("dl.txt"), c.content);
  }
  // No temporary file is left beside the target.
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
}

// The server's file name is one path segment; two transfers at once report
// under their own indexes.
TEST_F(TongFileTest, ParallelTransfersReportUnderTheirIndexes) {
  test::THttpTestReply held = test::THttpTestReply::Body("ok");
  held.boHold = true;
  http.On(Path("a%20b%2Fc.txt"), held);
  http.On(Path("d.txt"), held);
  dir.Write("one.txt", "1");
  client->UpLoadFile(7, (dir / "one.txt").string(), "a b/c.txt", "one.txt");
  client->DownLoadFile(8, (dir / "two.txt").string(), "d.txt", "two.txt");
  ASSERT_TRUE(http.WaitRequests(2));
  EXPECT_EQ(client->JobsRunning(), 2u);
  http.Release();
  ASSERT_TRUE(AwaitSeen(2));
  std::map<std::int32_t, TFileState> by;
  for (const TongSeen& s : Seen()) by[s.file.nIndex] = s.file;
  ASSERT_EQ(by.size(), 2u);
  EXPECT_EQ(by[7].nCode, 0);
  EXPECT_EQ(by[7].sName, "one.txt");
  EXPECT_EQ(by[8].nCode, 3);
  EXPECT_EQ(dir.Read("two.txt"), "ok");
}

// A stop during a hung transfer ends at once and hands nothing on.
TEST_F(TongFileTest, StopDuringAHungTransferHandsNothingOn) {
  test::THttpTestReply held = test::THttpTestReply::Body("late");
  held.boHold = true;
  http.On(Path("hung.txt"), held);
  client->DownLoadFile(3, (dir / "hung.txt").string(), "hung.txt", "hung.txt");
  ASSERT_TRUE(http.WaitRequests(1));
  client->Shutdown();
  EXPECT_EQ(client->JobsRunning(), 0u);
  http.Release();
  EXPECT_TRUE(Seen().empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "hung.txt"));
  // Later requests start nothing.
  client->GetGateInfo();
  EXPECT_EQ(client->JobsRunning(), 0u);
}

}  // namespace
}  // namespace quarn
