// The gate link over loopback: gates, users, frames, broadcasts.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "config/ConfigStore.h"
#include "engine/EngineDoubles.h"
#include "engine/EngineSettings.h"
#include "engine/MsgThread.h"
#include "engine/RefMsg.h"
#include "engine/gate/FrameBlocks.h"
#include "engine/gate/GateFrameGather.h"
#include "engine/gate/GateInfo.h"
#include "engine/gate/GateListener.h"
#include "engine/gate/GateUserSink.h"
#include "engine/gate/GateWakeBatch.h"
#include "engine/gate/RunSocket.h"
#include "engine/gate/SocketThread.h"
#include "foundation/LogThrottle.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameConstants.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "support/CaptureLog.h"
#include "support/LoopbackSockets.h"
#include "support/FakeClock.h"
#include "support/GateDouble.h"

namespace quarn::test {
namespace {

std::string Pack(const std::string& plain) {
  uLongf n = compressBound(plain.size());
  std::string out(n, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(plain.data()),
                      plain.size(), Z_BEST_COMPRESSION),
            Z_OK);
  out.resize(n);
  return out;
}

TPlayObject* Player(int n) { return reinterpret_cast<TPlayObject*>(static_cast<std::uintptr_t>(0x1000 + n * 16)); }

class RecordingSink : public IGateUserSink {
 public:
  struct Call {
    std::string kind;
    int gate = 0;
    std::int32_t socket = 0;
    TPlayObject* player = nullptr;
    std::int32_t ident = 0;
    std::string text;
    bool hasRest = false;
  };
  void DoClientCertification(int g, TGateUserInfo& u, std::int32_t s, std::string_view text) override {
    Add({"login", g, s, nullptr, 0, std::string(text) + "@" + u.sIPaddr, false});
  }
  void ProcessUserMessage(TPlayObject* p, const TDefaultMessage& h, std::string_view rest, bool hasRest) override {
    Add({"msg", 0, 0, p, h.Ident, std::string(rest), hasRest});
  }
  void AddKuafuData(std::int32_t s, std::int32_t gateIdx, std::int32_t, std::string_view packed) override {
    Add({"kuafu", gateIdx, s, nullptr, 0, std::string(packed), false});
  }
  void UserConnectionClosed(TPlayObject* p) override { Add({"closed", 0, 0, p, 0, {}, false}); }
  void GateConnectionLost(TPlayObject* p) override { Add({"lost", 0, 0, p, 0, {}, false}); }

  void Add(Call c) {
    std::lock_guard<std::mutex> g(mu);
    calls.push_back(std::move(c));
  }
  std::vector<Call> Calls() {
    std::lock_guard<std::mutex> g(mu);
    return calls;
  }
  std::size_t Count() {
    std::lock_guard<std::mutex> g(mu);
    return calls.size();
  }
  std::mutex mu;
  std::vector<Call> calls;
};

class GateLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    boStartReady = true;
    table.SetUserSink(&sink);
    SetGateOutput(&table);
  }
  void TearDown() override {
    listener.Close();
    SetGateOutput(nullptr);
    boStartReady = false;
    SetEngineLinkSettings({});
    g_DataConfig.Get()->Runtime().sKuafuServerID[0] = -1;
  }
  void Open(std::vector<std::string> allow = {"127.0.0.1"}, std::size_t recvBacklog = 16 << 20) {
    TGateListenOptions o;
    o.nMaxRecvBacklog = recvBacklog;
    o.sAddr = "127.0.0.1";
    o.nPort = 0;
    o.AllowAddrs = std::move(allow);
    ASSERT_TRUE(listener.Open(o));
  }
  // Connects a gate and waits until it holds a slot.
  void Join(GateDouble& g, int slots) {
    ASSERT_TRUE(g.Connect(listener.Port()));
    ASSERT_TRUE(WaitUntil([&] { return table.UsedSlots() == slots; }));
  }
  // Opens a user and returns the user index the server announced.
  int OpenUser(GateDouble& g, std::int32_t socket, const char* ip = "10.0.0.1") {
    g.SendFrame(GM_OPEN, socket, std::string(ip) + '\0', 0, 700 + socket);
    TMsgHeader h;
    std::string body;
    EXPECT_TRUE(g.ReadFrameOf(GM_SERVERUSERINDEX, h, body));
    EXPECT_EQ(h.nSocket, socket);
    EXPECT_EQ(h.wGSocketIdx, 700 + socket);
    return h.wUserListIndex;
  }
  // Sends a keep-alive and waits for its answer: everything sent before it
  // has been handled by the slot.
  void Sync(GateDouble& g) {
    g.SendFrame(GM_CHECKCLIENT, 0);
    TMsgHeader h;
    std::string body;
    ASSERT_TRUE(g.ReadFrameOf(GM_CHECKSERVER, h, body));
  }

  RecordingSink sink;
  TRunSocket table;
  TGateListener listener{table};
};

TEST_F(GateLinkTest, UsersOpenCloseAndReuseTheirIndex) {
  Open();
  GateDouble g;
  Join(g, 1);
  EXPECT_EQ(OpenUser(g, 100), 1);
  EXPECT_EQ(OpenUser(g, 101), 2);
  g.SendFrame(GM_CLOSE, 100);
  EXPECT_EQ(OpenUser(g, 102), 1);  // the emptied position is taken again
  EXPECT_EQ(table.Slot(0)->UserCount(), 2);
  g.SendFrame(GM_CLOSE, 55);       // unknown socket: nothing happens
  g.SendFrame(GM_RECEIVE_OK, 0);   // accepted without effect
  g.SendFrame(GM_TEST, 0);         // other kinds are ignored
  Sync(g);
  EXPECT_EQ(table.Slot(0)->UserCount(), 2);
}

TEST_F(GateLinkTest, DataFramesReachTheRightUser) {
  Open();
  GateDouble g;
  Join(g, 1);
  OpenUser(g, 100, "1.1.1.1");
  OpenUser(g, 200, "2.2.2.2");
  // Not entered: the login text up to its zero byte.
  g.SendFrame(GM_DATA, 200, std::string("hello\0junk", 10), 2);
  g.SendFrame(GM_DATA, 100, "first", 1);
  g.SendFrame(GM_DATA, 999, "nobody", 0);  // unknown socket: dropped
  Sync(g);
  auto calls = sink.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, "login");
  EXPECT_EQ(calls[0].socket, 200);
  EXPECT_EQ(calls[0].text, "hello@2.2.2.2");
  EXPECT_EQ(calls[1].socket, 100);
  EXPECT_EQ(calls[1].text, "first@1.1.1.1");

  // Entered: the head and the rest go to the user engine with the player.
  table.SetGateUserList(0, 100, Player(1));
  table.SetGateUserList(0, 200, Player(2));
  TDefaultMessage dm{};
  dm.Ident = 3030;
  g.SendFrame(GM_DATA, 200, GateDouble::DataBody(dm, "rest"), 2);
  // The user index names the other user's entry: found by its socket.
  g.SendFrame(GM_DATA, 100, GateDouble::DataBody(dm), 2);
  g.SendFrame(GM_DATA, 100, "short", 1);  // shorter than a head: dropped
  Sync(g);
  calls = sink.Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[2].kind, "msg");
  EXPECT_EQ(calls[2].player, Player(2));
  EXPECT_EQ(calls[2].ident, 3030);
  EXPECT_EQ(calls[2].text, "rest");
  EXPECT_TRUE(calls[2].hasRest);
  EXPECT_EQ(calls[3].player, Player(1));
  EXPECT_FALSE(calls[3].hasRest);

  // The gate closes the connection of an entered player.
  g.SendFrame(GM_CLOSE, 200);
  Sync(g);
  calls = sink.Calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[4].kind, "closed");
  EXPECT_EQ(calls[4].player, Player(2));
}

TEST_F(GateLinkTest, SplitFramesGarbageAndOversizedLengths) {
  CaptureLog log;
  Open();
  GateDouble g;
  Join(g, 1);
  OpenUser(g, 100);
  const std::string f1 = GateDouble::Frame(GM_DATA, 100, "one", 1);
  const std::string f2 = GateDouble::Frame(GM_DATA, 100, "two", 1);
  // A header split over two reads, then a body split over two reads.
  // (The pauses only make separate reads likely; the outcome is the same
  // when the pieces arrive together.)
  for (const std::string& piece : {f1.substr(0, 7), f1.substr(7), f2.substr(0, 22), f2.substr(22)}) {
    g.SendRaw(piece);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Three garbage bytes before a frame, and a header whose length is too big.
  TMsgHeader big{};
  big.dwCode = RUNGATECODE;
  big.wIdent = GM_DATA;
  big.nSocket = 100;
  big.nLength = 32748;
  std::string bigHdr(20, '\0');
  StoreHead(bigHdr.data(), big);
  g.SendRaw("xyz" + GateDouble::Frame(GM_DATA, 100, "three", 1) + bigHdr + GateDouble::Frame(GM_DATA, 100, "four", 1));
  Sync(g);
  std::vector<std::string> texts;
  for (auto& c : sink.Calls()) texts.push_back(c.text.substr(0, c.text.find('@')));
  EXPECT_EQ(texts, (std::vector<std::string>{"one", "two", "three", "four"}));
  EXPECT_TRUE(log.Contains("bad headers"));

  // The largest body is accepted and waits for its bytes.
  big.nLength = 32747;
  StoreHead(bigHdr.data(), big);
  g.SendRaw(bigHdr + std::string(32747, 'b'));
  Sync(g);
  EXPECT_EQ(sink.Count(), 5u);
}

TEST_F(GateLinkTest, ReadingPausesAndResumesWhileTheSlotCatchesUp) {
  Open({"127.0.0.1"}, 512);  // a tiny limit: reading pauses again and again
  GateDouble g;
  Join(g, 1);
  OpenUser(g, 100);
  std::string burst;
  for (int i = 0; i < 2000; ++i) burst += GateDouble::Frame(GM_DATA, 100, "login-" + std::to_string(i), 1);
  g.SendRaw(burst);
  Sync(g);
  auto calls = sink.Calls();
  ASSERT_EQ(calls.size(), 2000u);
  EXPECT_EQ(calls[1999].text.substr(0, 10), "login-1999");
}

TEST_F(GateLinkTest, AGateThatSendsOnlyGarbageIsDropped) {
  CaptureLog log;
  Open();
  GateDouble g;
  Join(g, 1);
  g.SendRaw(std::string(kMaxGateGarbageRun + 4096, 'x'));
  EXPECT_TRUE(g.WaitClosed());
  ASSERT_TRUE(WaitUntil([&] { return table.UsedSlots() == 0; }));
  EXPECT_TRUE(log.Contains("without a sound frame"));
}

TEST_F(GateLinkTest, AGateThatKeepsMixingGarbageIsDropped) {
  CaptureLog log;
  Open();
  GateDouble g;
  Join(g, 1);
  // Each run stays below the run limit, but over a megabyte within a minute.
  const std::string chunk = std::string(60 * 1024, 'x') + GateDouble::Frame(GM_RECEIVE_OK, 0);
  for (std::size_t sent = 0; sent <= kMaxGateGarbagePerWindow; sent += chunk.size()) g.SendRaw(chunk);
  EXPECT_TRUE(g.WaitClosed());
  EXPECT_TRUE(log.Contains("dropped within 60 s; gate dropped"));
}

// A gate link on the test's own clock, installed before any thread of the
// link starts; the listener closes before the table goes.
class GateLinkOnTestClock : public ::testing::Test {
 protected:
  FakeClock clock;
  const bool ready = (boStartReady = true);
  RecordingSink sink;
  TRunSocket table;
  TGateListener listener{table};
  GateLinkOnTestClock() {
    table.SetUserSink(&sink);
    SetGateOutput(&table);
  }
  ~GateLinkOnTestClock() override {
    listener.Close();
    SetGateOutput(nullptr);
    table.SetUserSink(nullptr);
    boStartReady = false;
  }
  bool Open() {
    TGateListenOptions o;
    o.sAddr = "127.0.0.1";
    o.nPort = 0;
    o.AllowAddrs = {"127.0.0.1"};
    return listener.Open(o);
  }
};

// A gate that runs for weeks and sends a few stray bytes now and then is
// never dropped, however much that adds up to over its life.
TEST_F(GateLinkOnTestClock, ALittleGarbageNowAndThenOverALongTimeKeepsTheGate) {
  ASSERT_TRUE(Open());
  {
    CaptureLog log;
    GateDouble g;
    ASSERT_TRUE(g.Connect(listener.Port()));
    ASSERT_TRUE(WaitUntil([&] { return table.UsedSlots() == 1; }));
    const std::string garbage(8 * 1024, 'x');
    // 8 KiB every 30 simulated seconds for 2.5 simulated hours: 2.4 MB in all.
    for (int i = 0; i < 300; ++i) {
      g.SendRaw(garbage + GateDouble::Frame(GM_CHECKCLIENT, 0));
      TMsgHeader h;
      std::string body;
      ASSERT_TRUE(g.ReadFrameOf(GM_CHECKSERVER, h, body)) << "dropped after " << i << " rounds";
      clock.Advance(30'000);
    }
    EXPECT_EQ(table.UsedSlots(), 1);
    EXPECT_FALSE(log.Contains("gate dropped"));
    g.Close();
    ASSERT_TRUE(WaitUntil([&] { return table.UsedSlots() == 0; }));
  }
}

TEST_F(GateLinkTest, GatesFromAddressesNotAllowedAreRefused) {
  CaptureLog log;
  Open({"127.0.0.2"});
  GateDouble refused;
  ASSERT_TRUE(refused.Connect(listener.Port()));
  EXPECT_TRUE(refused.WaitClosed());
  EXPECT_TRUE(log.Contains("gate connection from 127.0.0.1"));
  EXPECT_EQ(table.UsedSlots(), 0);

  GateDouble allowed;
  ASSERT_TRUE(allowed.Connect(listener.Port(), "127.0.0.2"));
  ASSERT_TRUE(WaitUntil([&] { return table.UsedSlots() == 1; }));
  EXPECT_EQ(table.SlotAddr(0), "127.0.0.2");
}

// Any process that can connect from an allowed address counts as a gate:
// one address holds at most half the slots, so that idle connections of
// one host cannot take them all; a gate of another address still joins.
TEST_F(GateLinkTest, OneAddressHoldsAtMostHalfTheGateSlots) {
  CaptureLog log;
  Open({"127.0.0.1", "127.0.0.2"});
  std::vector<std::unique_ptr<GateDouble>> gates;
  for (int i = 0; i < kGateSlotsPerAddress; ++i) {
    gates.push_back(std::make_unique<GateDouble>());
    Join(*gates.back(), i + 1);
  }
  GateDouble over;
  ASSERT_TRUE(over.Connect(listener.Port()));
  EXPECT_TRUE(over.WaitClosed());
  EXPECT_TRUE(log.Contains("refused: the 16 gate slots one address may hold are in use"));
  EXPECT_EQ(table.UsedSlots(), kGateSlotsPerAddress);
  GateDouble other;
  ASSERT_TRUE(other.Connect(listener.Port(), "127.0.0.2"));
  ASSERT_TRUE(WaitUntil([&] { return table.UsedSlots() == kGateSlotsPerAddress + 1; }));
  // A slot freed by the address is its own again.
  gates.front()->Close();
  ASSERT_TRUE(WaitUntil([&] { return table.UsedSlots() == kGateSlotsPerAddress; }));
  GateDouble again;
  Join(again, kGateSlotsPerAddress + 1);
}

// Idle connections of the gateway's own host hold every slot of its
// address: those that never send a gate frame are closed after a short
// wait and the restarting gateway gets a slot; a gate that has spoken keeps
// its slot however long it rests.
TEST_F(GateLinkTest, ConnectionsThatSendNoGateFrameAreClosedAndGiveTheirSlotBack) {
  CaptureLog log;
  table.SetFirstFrameWait(60'000);  // while the test sets the scene
  Open();
  GateDouble gateway;
  Join(gateway, 1);
  Sync(gateway);
  std::vector<std::unique_ptr<GateDouble>> idle;
  for (int i = 1; i < kGateSlotsPerAddress; ++i) {
    idle.push_back(std::make_unique<GateDouble>());
    Join(*idle.back(), i + 1);
  }
  // The gateway restarts: its slot is taken by one more idle connection
  // before it is back, and it is refused.
  gateway.Close();
  ASSERT_TRUE(WaitUntil([&] { return table.UsedSlots() == kGateSlotsPerAddress - 1; }));
  idle.push_back(std::make_unique<GateDouble>());
  Join(*idle.back(), kGateSlotsPerAddress);
  GateDouble refused;
  ASSERT_TRUE(refused.Connect(listener.Port()));
  EXPECT_TRUE(refused.WaitClosed());
  // Past the wait every idle one is closed by the server.
  table.SetFirstFrameWait(200);
  for (auto& c : idle) ASSERT_TRUE(c->WaitClosed());
  ASSERT_TRUE(WaitUntil([&] { return table.UsedSlots() == 0; }));
  EXPECT_TRUE(log.Contains("sent no gate frame within 200 ms of its connection; closed, the slot is free"));
  // The gateway is back, and stays once it has said something, however
  // long it rests.
  table.SetFirstFrameWait(60'000);
  GateDouble back;
  Join(back, 1);
  Sync(back);
  table.SetFirstFrameWait(200);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  Sync(back);
  EXPECT_EQ(table.UsedSlots(), 1);
}

// With no descriptor left, accept fails again at once for as long as it
// lasts: the listener pauses between tries and writes a few lines, not
// thousands, and takes gates again once descriptors are free.
TEST_F(GateLinkTest, FailedAcceptsPauseAndWriteAFewLines) {
  Open();
  {
    // The listener's paths run once before: the sanitizers' runtime needs
    // a descriptor the first time it checks a type.
    GateDouble first;
    Join(first, 1);
    first.Close();
    ASSERT_TRUE(WaitUntil([&] { return table.UsedSlots() == 0; }));
  }
  CaptureLog log;
  DescriptorLimit limit(8);
  ASSERT_TRUE(limit.Lowered());
  std::vector<int> idle;
  for (int i = 0; i < 30; ++i) {
    const int fd = OpenLoopbackConnection(listener.Port());
    if (fd < 0) break;
    idle.push_back(fd);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  std::size_t failed = 0;
  for (const auto& l : log.Lines()) failed += l.text.find("gate listener: accept failed") != std::string::npos;
  for (int fd : idle) ::close(fd);
  limit.Restore();
  EXPECT_GE(failed, 1u);
  EXPECT_LE(failed, kLogThrottleBurst);
  ASSERT_TRUE(WaitUntil([&] { return table.UsedSlots() == 0; }));
  GateDouble after;
  Join(after, 1);
}

TEST_F(GateLinkTest, GateBeforeStartUpFinishedIsRefused) {
  CaptureLog log;
  boStartReady = false;
  Open();
  GateDouble g;
  ASSERT_TRUE(g.Connect(listener.Port()));
  EXPECT_TRUE(g.WaitClosed());
  EXPECT_TRUE(log.Contains("boStartReady = false", TLogChannel::Script));
}

TEST_F(GateLinkTest, LosingAGateClosesItsPlayersAndFreesTheSlot) {
  Open();
  GateDouble a, b;
  Join(a, 1);
  Join(b, 2);
  OpenUser(a, 1);
  OpenUser(a, 2);
  OpenUser(a, 3);  // never enters
  table.SetGateUserList(0, 1, Player(1));
  table.SetGateUserList(0, 2, Player(2));
  Sync(a);
  a.Close();
  ASSERT_TRUE(WaitUntil([&] { return !table.SlotUsed(0); }));
  std::vector<TPlayObject*> lost;
  for (auto& c : sink.Calls())
    if (c.kind == "lost") lost.push_back(c.player);
  EXPECT_EQ(lost, (std::vector<TPlayObject*>{Player(1), Player(2)}));
  // The next gate takes the lowest free slot.
  GateDouble c;
  ASSERT_TRUE(c.Connect(listener.Port()));
  ASSERT_TRUE(WaitUntil([&] { return table.SlotUsed(0); }));
  EXPECT_TRUE(table.SlotUsed(1));
}

// A player is attached only to its login's own connection: one without a
// player, certified for its account. Otherwise (the connection is gone, or
// its number now belongs to another client) the player is closed as if its
// connection had closed, never handed another client's connection.
TEST_F(GateLinkTest, APlayerWhoseConnectionIsGoneOrTakenIsClosedNotAttached) {
  struct AccountSink : RecordingSink {
    void DoClientCertification(int g, TGateUserInfo& u, std::int32_t s, std::string_view text) override {
      u.sAccount = std::string(text);  // the login text is the account here
      RecordingSink::DoClientCertification(g, u, s, text);
    }
    std::string PlayerAccount(TPlayObject* p) override { return p == Player(1) ? "alice" : "bob"; }
  } accounts;
  table.SetUserSink(&accounts);
  Open();
  GateDouble g;
  Join(g, 1);
  OpenUser(g, 100);
  g.SendFrame(GM_DATA, 100, std::string("bob") + '\0', 1);
  Sync(g);
  struct Case {
    const char* what;
    std::int32_t socket;
    TPlayObject* player;
    bool attached;
  } cases[] = {
      {"the number is another account's connection", 100, Player(1), false},
      {"no connection of that number", 300, Player(2), false},
      {"the login's own connection", 100, Player(3), true},
      {"the connection has its player already", 100, Player(4), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = accounts.Count();
    table.SetGateUserList(0, c.socket, c.player);
    Sync(g);
    auto calls = accounts.Calls();
    const bool closed = std::any_of(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end(),
                                    [&](const RecordingSink::Call& k) { return k.kind == "closed" && k.player == c.player; });
    EXPECT_EQ(closed, !c.attached);
  }
  // The connection's messages go to the player attached to it.
  TDefaultMessage dm{};
  dm.Ident = 3030;
  g.SendFrame(GM_DATA, 100, GateDouble::DataBody(dm), 1);
  Sync(g);
  auto calls = accounts.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().kind, "msg");
  EXPECT_EQ(calls.back().player, Player(3));
  // The gate's users hold this sink: the gate goes while it lives.
  g.Close();
  ASSERT_TRUE(WaitUntil([&] { return !table.SlotUsed(0); }));
  table.SetUserSink(&sink);
}

// A sink whose lost-gate call waits until the test lets it go.
class HoldingSink : public RecordingSink {
 public:
  void GateConnectionLost(TPlayObject* p) override {
    std::unique_lock<std::mutex> g(m_holdMu);
    m_inside = true;
    m_cv.notify_all();
    m_cv.wait(g, [&] { return m_released; });
    m_returned = true;
    g.unlock();
    RecordingSink::GateConnectionLost(p);
  }
  void WaitInside() {
    std::unique_lock<std::mutex> g(m_holdMu);
    m_cv.wait(g, [&] { return m_inside; });
  }
  void Release() {
    std::lock_guard<std::mutex> g(m_holdMu);
    m_released = true;
    m_cv.notify_all();
  }
  bool Returned() {
    std::lock_guard<std::mutex> g(m_holdMu);
    return m_returned;
  }

 private:
  std::mutex m_holdMu;
  std::condition_variable m_cv;
  bool m_inside = false, m_released = false, m_returned = false;
};

// The stop frees the user sink right after detaching it: the detach must
// outlast a call a slot thread is making into it, and no user of a gate may
// still hold it afterwards.
TEST_F(GateLinkTest, DetachingTheUserSinkWaitsForACallUnderWayAndEndsEveryUsersHold) {
  HoldingSink hold;
  table.SetUserSink(&hold);
  Open();
  GateDouble a, b;
  Join(a, 1);
  Join(b, 2);
  OpenUser(a, 1);
  OpenUser(b, 5);
  table.SetGateUserList(0, 1, Player(1));
  table.SetGateUserList(1, 5, Player(5));
  Sync(a);
  Sync(b);
  a.Close();
  hold.WaitInside();
  auto detached = std::async(std::launch::async, [&] {
    table.DetachUserSink();
    return hold.Returned();
  });
  // A detach that does not wait comes back while the call is still inside.
  const bool backEarly = detached.wait_for(std::chrono::milliseconds(200)) == std::future_status::ready;
  hold.Release();
  EXPECT_FALSE(backEarly);
  EXPECT_TRUE(detached.get()) << "the detach returned while a slot thread was inside the sink";
  EXPECT_EQ(table.UserSink(), nullptr);
  // The other gate's user held the sink too: losing that gate calls nobody.
  const std::size_t before = hold.Count();
  b.Close();
  ASSERT_TRUE(WaitUntil([&] { return !table.SlotUsed(1); }));
  EXPECT_EQ(hold.Count(), before);
}

TEST_F(GateLinkTest, AreaMessageSendsOneFramePerGate) {
  FakeRegistry reg;
  Open();
  GateDouble g0, g1;
  Join(g0, 1);
  Join(g1, 2);
  FakeObj actor("actor"), p1("p1"), p2("p2"), p3("p3");
  p1.Attach(0, 11);
  p2.Attach(0, 12);
  p3.Attach(1, 21);
  TRefMsg rec;
  rec.DefMsg.wIdent = RM_HEAR;
  rec.DefMsg.BaseObject = actor.Ref();
  rec.DefMsg.sMsg = "hi";
  rec.RefList = std::make_shared<TViewList>(TViewList{p1.Ref(), p2.Ref(), p3.Ref()});
  TMsgThread::SendRefRecord(rec);
  TMsgHeader h;
  std::string body;
  ASSERT_TRUE(g0.ReadFrameOf(GM_SENDREFMSG, h, body));
  EXPECT_EQ(body.substr(48), EncodeString("hi") + "/11/12" + std::string(1, '\0'));
  ASSERT_TRUE(g1.ReadFrameOf(GM_SENDREFMSG, h, body));
  EXPECT_EQ(body.substr(48), EncodeString("hi") + "/21" + std::string(1, '\0'));
  // Exactly one each: a world broadcast behind it is the next frame.
  table.SendWorldMsg(MakeDefaultMsg(100, 0, 0, 0, 0), "w");
  ASSERT_TRUE(g0.ReadFrame(h, body));
  EXPECT_EQ(h.wIdent, GM_SENDMSG);
  EXPECT_EQ(h.nLength, 36 + 2);
  ASSERT_TRUE(g1.ReadFrame(h, body));
  EXPECT_EQ(h.wIdent, GM_SENDMSG);
}

TEST_F(GateLinkTest, SkillTextsAreSentOnConnectAndReload) {
  table.SetMagicTexts("cd-text", "group-text");
  Open();
  GateDouble g;
  Join(g, 1);
  TMsgHeader h;
  std::string body;
  ASSERT_TRUE(g.ReadFrame(h, body));
  EXPECT_EQ(h.wIdent, GM_SENDMAGICINFO);
  EXPECT_EQ(body, std::string("cd-text", 8));
  ASSERT_TRUE(g.ReadFrame(h, body));
  EXPECT_EQ(h.wIdent, GM_SENDMAGICCDGROUP);
  table.ReloadMagicInfo();
  ASSERT_TRUE(g.ReadFrame(h, body));
  EXPECT_EQ(h.wIdent, GM_SENDMAGICINFO);
}

// Lists a home server among the cross server's partners (slot 0); the
// fixture's tear-down clears the settings.
void GateLinkAllowHome(std::int32_t nServerId) { g_DataConfig.Get()->Runtime().sKuafuServerID[0] = nServerId; }

// The arrival's record goes to the user engine as the home server packed it
// (the user engine unpacks it within its cap).
TEST_F(GateLinkTest, CrossServerFramesNeedTheCrossServer) {
  CaptureLog log;
  Open();
  GateDouble g;
  Join(g, 1);
  OpenUser(g, 5);
  const std::string small = Pack(std::string(5000, 'r'));
  g.SendFrame(GM_DATA_KUAFU, 5, small, 1);  // a home server takes none
  Sync(g);
  EXPECT_EQ(sink.Count(), 0u);
  EXPECT_TRUE(log.Contains("GM_DATA_KUAFU on a home server"));

  SetEngineLinkSettings({1, false, false, false});
  GateLinkAllowHome(3);
  g.SendFrame(GM_DATA_KUAFU, 5, small, 1, 3);
  Sync(g);
  auto calls = sink.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, "kuafu");
  EXPECT_EQ(calls[0].text, small);
}

// The cross-server family of the player's queue (40000-40100) is queued by
// the cross-server link only: a client's copy never reaches the user
// engine, and is logged once per connection. The same idents relayed by a
// home server on the cross server's link are the trip's own messages.
TEST_F(GateLinkTest, ClientCopiesOfCrossServerIdentsAreDroppedAndLoggedOnce) {
  CaptureLog log;
  Open();
  GateDouble g;
  Join(g, 1);
  OpenUser(g, 100);
  table.SetGateUserList(0, 100, Player(1));
  struct Case {
    std::int32_t ident;
    bool reaches;
  };
  const Case cases[] = {{39999, true}, {40000, false}, {40003, false}, {40012, false},
                        {40100, false}, {40101, true}, {40003, false}};
  std::vector<std::int32_t> expected;
  for (const Case& c : cases) {
    TDefaultMessage dm{};
    dm.Ident = c.ident;
    dm.Recog = 500;
    g.SendFrame(GM_DATA, 100, GateDouble::DataBody(dm), 1);
    if (c.reaches) expected.push_back(c.ident);
  }
  Sync(g);
  std::vector<std::int32_t> got;
  for (const auto& call : sink.Calls()) got.push_back(call.ident);
  EXPECT_EQ(got, expected);
  int logged = 0;
  for (const auto& l : log.Lines()) logged += l.text.find("an ident of the cross-server messages") != std::string::npos;
  EXPECT_EQ(logged, 1);

  // On the cross server the home server's relayed message of the player goes on.
  SetEngineLinkSettings({1, false, false, false});
  GateLinkAllowHome(3);
  TDefaultMessage abil{};
  abil.Ident = 40010;
  g.SendFrame(GM_DATA_KUAFU, 100, GateDouble::DataBody(abil, "coded"), 1, 3);
  Sync(g);
  const auto calls = sink.Calls();
  ASSERT_EQ(calls.size(), expected.size() + 1);
  EXPECT_EQ(calls.back().ident, 40010);
}

// The cross server opens users and takes characters only for the home
// servers among its partners.
TEST_F(GateLinkTest, CrossServerTakesOnlyItsHomeServers) {
  CaptureLog log;
  Open();
  // Another home server's link holds the first slot: the arrival belongs to
  // the second link's.
  GateDouble first, g;
  Join(first, 1);
  Join(g, 2);
  SetEngineLinkSettings({1, false, false, false});
  GateLinkAllowHome(3);
  g.SendFrame(GM_OPEN, 8, std::string("10.0.0.8") + '\0', 4, 0);  // server 4: not a partner
  Sync(g);
  EXPECT_TRUE(log.Contains("GM_OPEN of socket 8 refused: server 4"));
  g.SendFrame(GM_OPEN, 9, std::string("10.0.0.9") + '\0', 3, 0);
  TMsgHeader h;
  std::string body;
  ASSERT_TRUE(g.ReadFrameOf(GM_SERVERUSERINDEX, h, body));
  EXPECT_EQ(h.nSocket, 9);
  const int user = h.wUserListIndex;
  const std::string rec = Pack(std::string(5000, 'r'));
  g.SendFrame(GM_DATA_KUAFU, 9, rec, static_cast<std::uint16_t>(user), 4);
  Sync(g);
  EXPECT_EQ(sink.Count(), 0u);
  EXPECT_TRUE(log.Contains("GM_DATA_KUAFU of socket 9 refused: server 4"));
  g.SendFrame(GM_DATA_KUAFU, 9, rec, static_cast<std::uint16_t>(user), 3);
  Sync(g);
  ASSERT_EQ(sink.Calls().size(), 1u);
  EXPECT_EQ(sink.Calls()[0].kind, "kuafu");
  EXPECT_EQ(sink.Calls()[0].gate, table.Slot(1)->nIndex);  // answered through the link it came by
}

TEST_F(GateLinkTest, StatusLineOnlyForLongQueues) {
  CaptureLog log;
  Open();
  GateDouble g;
  Join(g, 1);
  table.Run();
  EXPECT_EQ(log.Count(TLogChannel::Debug), 0u);
}

// Frames numbered by their socket field, so that order shows at the gate.
std::string GateLinkNumbered(int n) { return MakeGateFrame(static_cast<std::uint16_t>(GM_TEST), n, 0, 0); }

// Reads frames from..to-1 in order.
void GateLinkExpectNumbered(GateDouble& g, int from, int to) {
  TMsgHeader h;
  std::string body;
  for (int i = from; i < to; ++i) {
    ASSERT_TRUE(g.ReadFrame(h, body)) << "frame " << i;
    ASSERT_EQ(h.wIdent, GM_TEST);
    ASSERT_EQ(h.nSocket, i);
  }
}

TEST_F(GateLinkTest, FramesOfOneBatchWakeEachSlotOnceAndArriveInOrder) {
  Open();
  GateDouble g0, g1;
  Join(g0, 1);
  Join(g1, 2);
  TSocketThread* s0 = table.Slot(0);
  TSocketThread* s1 = table.Slot(1);
  const std::uint64_t w0 = s0->WakesPosted(), w1 = s1->WakesPosted();
  {
    TGateWakeBatch batch;
    for (int i = 0; i < 100; ++i) {
      ASSERT_TRUE(table.AddGateBuffer(0, GateLinkNumbered(i)));
      ASSERT_TRUE(table.AddGateBuffer(1, GateLinkNumbered(i)));
    }
    EXPECT_EQ(s0->WakesPosted(), w0);
    EXPECT_EQ(s1->WakesPosted(), w1);
    // Well past the spacing since the slot's last wake (the join's).
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
      // A nested batch (one player's turn inside a pass) wakes the slots
      // it posted to when it ends; the wake takes the outer batch's frames
      // of that slot along, in order.
      TGateWakeBatch inner;
      table.AddGateBuffer(0, GateLinkNumbered(100));
      EXPECT_EQ(s0->WakesPosted(), w0);
    }
    EXPECT_EQ(s0->WakesPosted(), w0 + 1);
    EXPECT_EQ(s1->WakesPosted(), w1);
    GateLinkExpectNumbered(g0, 0, 101);
  }
  // The outer batch's end wakes only the slot whose frames still wait.
  EXPECT_EQ(s0->WakesPosted(), w0 + 1);
  EXPECT_EQ(s1->WakesPosted(), w1 + 1);
  GateLinkExpectNumbered(g1, 0, 100);

  // A batch longer than the bound wakes the slot when the outbox reaches
  // it: those frames are sent while the batch is still open.
  const int bound = static_cast<int>(kGateWakeBatchBound);
  {
    TGateWakeBatch batch;
    const std::uint64_t before = s0->WakesPosted();
    for (int i = 0; i < bound - 1; ++i) table.AddGateBuffer(0, GateLinkNumbered(i));
    EXPECT_EQ(s0->WakesPosted(), before);
    table.AddGateBuffer(0, GateLinkNumbered(bound - 1));
    EXPECT_EQ(s0->WakesPosted(), before + 1);
    GateLinkExpectNumbered(g0, 0, bound);
    for (int i = bound; i < bound + 10; ++i) table.AddGateBuffer(0, GateLinkNumbered(i));
  }
  GateLinkExpectNumbered(g0, bound, bound + 10);
}

// Turns in a row (nested batches in a pass) wake a gate's slot at most once
// per spacing: a turn that ends within the spacing of the slot's last wake
// hands the slot to the pass, and a later turn's end wakes it once it has
// waited a spacing; the pass's end wakes what is left. The clock is the
// test's: the spacing passes only when the test moves it.
TEST_F(GateLinkOnTestClock, TurnsInARowWakeASlotOncePerSpacingAndLoseNoFrame) {
  ASSERT_TRUE(Open());
  {
    GateDouble g0, g1;
    ASSERT_TRUE(g0.Connect(listener.Port()));
    ASSERT_TRUE(WaitUntil([&] { return table.UsedSlots() == 1; }));
    ASSERT_TRUE(g1.Connect(listener.Port()));
    ASSERT_TRUE(WaitUntil([&] { return table.UsedSlots() == 2; }));
    TSocketThread* s0 = table.Slot(0);
    TSocketThread* s1 = table.Slot(1);
    clock.Advance(10);
    int n = 0;
    {
      TGateWakeBatch pass;
      const std::uint64_t w0 = s0->WakesPosted(), w1 = s1->WakesPosted();
      {
        TGateWakeBatch turn;  // long after the slots' last wakes: woken at its end
        table.AddGateBuffer(0, GateLinkNumbered(n++));
      }
      EXPECT_EQ(s0->WakesPosted(), w0 + 1);
      GateLinkExpectNumbered(g0, 0, n);
      {
        TGateWakeBatch turn;  // within the spacing of that wake: handed to the pass
        table.AddGateBuffer(0, GateLinkNumbered(n++));
        table.AddGateBuffer(1, GateLinkNumbered(0));
      }
      EXPECT_EQ(s0->WakesPosted(), w0 + 1);
      EXPECT_EQ(s1->WakesPosted(), w1 + 1);  // the other slot's wake is not held up
      GateLinkExpectNumbered(g1, 0, 1);
      {
        TGateWakeBatch turn;  // still within it: the slot stays with the pass
        table.AddGateBuffer(0, GateLinkNumbered(n++));
      }
      EXPECT_EQ(s0->WakesPosted(), w0 + 1);
      clock.Advance(1);  // a millisecond: past the spacing
      {
        TGateWakeBatch turn;  // posts nothing to slot 0, yet its end wakes it
        table.AddGateBuffer(1, GateLinkNumbered(1));
      }
      EXPECT_EQ(s0->WakesPosted(), w0 + 2);
      GateLinkExpectNumbered(g0, 1, n);
      GateLinkExpectNumbered(g1, 1, 2);
      {
        TGateWakeBatch turn;  // just woken again: handed to the pass
        table.AddGateBuffer(0, GateLinkNumbered(n++));
      }
      EXPECT_EQ(s0->WakesPosted(), w0 + 2);
    }
    // The pass's end wakes what it still holds; every frame came, in order.
    GateLinkExpectNumbered(g0, 3, n);
    g0.Close();
    g1.Close();
    ASSERT_TRUE(WaitUntil([&] { return table.UsedSlots() == 0; }));
  }
}

TEST_F(GateLinkTest, AFrameFromAThreadWithoutABatchIsSentWhileABatchHoldsItsWake) {
  Open();
  GateDouble g;
  Join(g, 1);
  TSocketThread* s0 = table.Slot(0);
  TGateWakeBatch batch;  // the test thread plays a world thread mid-pass
  const std::uint64_t before = s0->WakesPosted();
  for (int i = 0; i < 3; ++i) table.AddGateBuffer(0, GateLinkNumbered(i));
  EXPECT_EQ(s0->WakesPosted(), before);
  std::thread other([&] { table.AddGateBuffer(0, GateLinkNumbered(3)); });
  other.join();
  // The other thread's frame wakes the slot, which takes the whole outbox.
  EXPECT_EQ(s0->WakesPosted(), before + 1);
  GateLinkExpectNumbered(g, 0, 4);
  // A batch whose thread never gets to its end (stuck in a call): the slot
  // finds the frames held back on its own.
  table.AddGateBuffer(0, GateLinkNumbered(4));
  GateLinkExpectNumbered(g, 4, 5);
}

// A frame numbered n whose body of `size` bytes tells where each byte
// stands, so that a cut or a swap at a block edge shows.
std::string GateLinkSized(int n, std::size_t size) {
  std::string body(size, '\0');
  for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + (i * 7 + static_cast<std::size_t>(n)) % 26);
  return MakeGateFrame(static_cast<std::uint16_t>(GM_TEST), n, 0, 0, body);
}

TEST_F(GateLinkTest, FramesAcrossBlockEdgesArriveWholeAndWrittenBlocksAreKept) {
  Open();
  GateDouble g;
  Join(g, 1);
  TSocketThread* s0 = table.Slot(0);
  // Sizes that put frame edges all over the blocks, and one frame that
  // spans several blocks.
  std::vector<std::size_t> sizes;
  for (int i = 0; i < 120; ++i) sizes.push_back(700 + static_cast<std::size_t>(i * 977) % 2500);
  sizes.insert(sizes.begin() + 60, 3 * kFrameBlockBytes + 123);
  for (int round = 0; round < 3; ++round) {
    {
      TGateWakeBatch batch;  // one outbox: the frames lie back to back
      // The last round gathers them first: they reach the outbox in pieces
      // of many frames each.
      std::optional<TGateFrameGather> gather;
      if (round == 2) gather.emplace();
      for (std::size_t i = 0; i < sizes.size(); ++i)
        ASSERT_TRUE(table.AddGateBuffer(0, GateLinkSized(static_cast<int>(i), sizes[i])));
    }
    TMsgHeader h;
    std::string body;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      ASSERT_TRUE(g.ReadFrame(h, body)) << "round " << round << " frame " << i;
      ASSERT_EQ(h.wIdent, GM_TEST);
      ASSERT_EQ(h.nSocket, static_cast<std::int32_t>(i));
      const std::string want = GateLinkSized(static_cast<int>(i), sizes[i]).substr(sizeof(TMsgHeader));
      ASSERT_EQ(body.size(), want.size()) << "frame " << i;
      ASSERT_TRUE(body == want) << "frame " << i;
    }
    // Once written, the blocks go back to the slot for its next frames.
    ASSERT_TRUE(WaitUntil([&] { return s0->BlockPool().Kept() > 0; }));
  }
  EXPECT_LE(s0->BlockPool().Kept(), kFrameBlockPoolMax);
}

// A gather's frames reach the slot together at its end, in order; another
// thread's frame meanwhile is not held up; a gather opened inside another
// joins it; a slot whose gathered bytes pass the bound gets them at once.
TEST_F(GateLinkTest, FramesOfAGatherReachTheSlotTogetherAtItsEndInOrder) {
  Open();
  GateDouble g;
  Join(g, 1);
  TSocketThread* s0 = table.Slot(0);
  const int queued = s0->QueuedFrames();
  const std::uint64_t wakes = s0->WakesPosted();
  {
    TGateFrameGather gather;
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(table.AddGateBuffer(0, GateLinkNumbered(i)));
    EXPECT_EQ(s0->QueuedFrames(), queued);
    EXPECT_EQ(s0->WakesPosted(), wakes);
    std::thread other([&] { table.AddGateBuffer(0, GateLinkNumbered(100)); });
    other.join();
    GateLinkExpectNumbered(g, 100, 101);
    {
      TGateFrameGather inner;  // joins the open one
      table.AddGateBuffer(0, GateLinkNumbered(10));
    }
    table.AddGateBuffer(0, GateLinkNumbered(11));
    EXPECT_EQ(s0->WakesPosted(), wakes + 1);  // the other thread's frame only
  }
  EXPECT_EQ(s0->WakesPosted(), wakes + 2);  // one wake for the twelve
  GateLinkExpectNumbered(g, 0, 12);
  {
    TGateFrameGather gather;
    const std::size_t size = kGateGatherBound / 4;
    for (int i = 0; i < 4; ++i) table.AddGateBuffer(0, GateLinkSized(i, size));
    // Past the bound: the four went to the slot while the gather is open.
    TMsgHeader h;
    std::string body;
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(g.ReadFrame(h, body)) << "frame " << i;
      EXPECT_EQ(h.nSocket, i);
      EXPECT_EQ(body.size(), size);
    }
    table.AddGateBuffer(0, GateLinkNumbered(4));
  }
  GateLinkExpectNumbered(g, 4, 5);
}

TEST(FrameBlockPoolTest, KeepsItsOwnBlocksUpToItsBound) {
  TFrameBlockPool pool;
  std::vector<std::string> blocks;
  for (std::size_t i = 0; i < kFrameBlockPoolMax + 5; ++i) AppendToBlocks(blocks, std::string(kFrameBlockBytes, 'x'), pool);
  ASSERT_EQ(blocks.size(), kFrameBlockPoolMax + 5);
  blocks.push_back("a frame of its own");  // not a block: freed
  pool.Give(blocks);
  EXPECT_TRUE(blocks.empty());
  EXPECT_EQ(pool.Kept(), kFrameBlockPoolMax);
  // A block from the pool comes empty, with its room.
  const std::string b = pool.Take();
  EXPECT_TRUE(b.empty());
  EXPECT_GE(b.capacity(), kFrameBlockBytes);
  EXPECT_EQ(pool.Kept(), kFrameBlockPoolMax - 1);
}

TEST_F(GateLinkTest, OutOfRangeSlotsAreRefused) {
  EXPECT_FALSE(table.AddGateBuffer(-1, "x"));
  EXPECT_FALSE(table.AddGateBuffer(32, "x"));
  EXPECT_FALSE(table.AddGateBuffer(0, ""));
  EXPECT_TRUE(table.AddGateBuffer(0, "x"));  // a free slot drops it
  table.CloseUser(40, 1);
  table.SetGateUserList(-3, 1, nullptr);
}

}  // namespace
}  // namespace quarn::test
