// The home server's link to the cross server over a real loopback socket
// against the cross server's double: framing of what arrives (resync, text
// lengths, the 1 MiB bound), the frames it sends, the supervision under a
// test clock, and a trip's start from the link's side up to the notice page.
#include <zlib.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/FrameSplitter.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/CrossIdents.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "links/kuafu/KuaFu.h"
#include "links/kuafu/KuafuInbound.h"
#include "player/PlayerTestKit.h"
#include "support/CaptureLog.h"
#include "support/KuafuServerDouble.h"
#include "support/QueuedMsgs.h"

namespace quarn::test {
namespace {

constexpr std::int32_t kLinkTestServerId = 7;
constexpr std::int32_t kLinkTestPlatform = 3;
constexpr std::int32_t kLinkTestMarker = -1;  // Recog of the frame that ends a case

// What the link handed on, in order, with waits on it.
struct LinkEvents {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::int32_t> sysRecogs;  // the Recog of each system message
  std::vector<std::string> world;
  std::vector<std::pair<std::int32_t, std::string>> gates;
  std::vector<std::uint32_t> posts;
  int ups = 0, downs = 0;
  int markers = 0;

  template <class F>
  bool Await(F f) {
    std::unique_lock<std::mutex> g(mu);
    return cv.wait_for(g, std::chrono::seconds(30), [&] { return f(); });  // hang guard only
  }
};

std::string LinkTestSysFrame(std::int32_t recog, std::string_view text = {}) {
  return MakeSysFrame(GM_KUAFU_KHEART, recog, 0, 0, 0, text);
}

std::string LinkTestHead(std::int32_t ident, std::int32_t recog = 0, std::int32_t param = 0, std::int32_t tag = 0,
                         std::int32_t series = 0) {
  std::string out(sizeof(TDefaultMessage), '\0');
  StoreHead(out.data(), MakeDefaultMsg(static_cast<std::uint16_t>(ident), recog, param, tag, series));
  return out;
}

// A data frame for the player travelling under id: a head and a coded text.
std::string LinkTestData(std::int32_t id, std::int32_t ident, std::int32_t recog, std::string_view coded = {},
                         std::int32_t param = 0, std::int32_t tag = 0, std::int32_t series = 0) {
  std::string body = LinkTestHead(ident, recog, param, tag, series);
  if (!coded.empty()) {
    body.append(coded);
    body.push_back('\0');
  }
  return MakeKuafuFrame(GM_DATA, id, 0, 0, static_cast<std::int32_t>(body.size()), body);
}

TMsgHeader LinkTestHeader(const std::string& frame) { return LoadHead<TMsgHeader>(frame.data()); }

class FakeTripSide final : public IKuafuTripSide {
 public:
  FakeTripSide() { SetKuafuTripSide(this); }
  ~FakeTripSide() override { SetKuafuTripSide(nullptr); }
  void SendKuafu(TPlayObject&, const TDefaultMessage& head, std::string_view sMsg) override {
    calls.push_back("SendKuafu " + std::to_string(head.Ident));
    lastText = DeCodeString(sMsg);
  }
  void SendAbilToKuafu(TPlayObject&) override { calls.push_back("SendAbilToKuafu"); }
  void SendKuafuAdvAbil(TPlayObject&) override { calls.push_back("SendKuafuAdvAbil"); }
  void KuafuEnd(TPlayObject&) override { calls.push_back("KuafuEnd"); }
  std::int32_t KuafuID(const TPlayObject&) override { return id; }
  std::vector<std::string> calls;
  std::string lastText;
  std::int32_t id = 0;
};

class KuafuLinkTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    g_DataConfig.Modify([this](TGameConfig& c) {
      c.nKuafuServer = 0;
      c.nServerId = kLinkTestServerId;
      c.nPlateFormid = kLinkTestPlatform;
      c.sDemoKuafuIP = "127.0.0.1";
      c.nDemoKuafuPort = cross.Port();
    });
    g_DataConfig.Get()->Runtime().nKuafuState = 1;
    InstallKuafuPlayerRows();
  }
  void TearDown() override {
    link.reset();
    for (auto& pl : players) pl->m_PEnvir = nullptr;
    g_DataConfig.Get()->Runtime().nKuafuState = 0;
    g_DataConfig.Modify([](TGameConfig& c) { c = TGameConfig(); });
    PlayerTest::TearDown();
  }

  void MakeLink() {
    TKuafuLinkEnv env;
    LinkEvents* ev = &events;
    env.PostToMainLoop = [ev](std::uint32_t n) {
      std::lock_guard<std::mutex> g(ev->mu);
      ev->posts.push_back(n);
      ev->cv.notify_all();
    };
    env.SendKuafuSysMsg = [ev](std::string_view buf) {
      ASSERT_GE(buf.size(), sizeof(TDefaultMessage));
      const TDefaultMessage h = LoadHead<TDefaultMessage>(buf.data());
      std::lock_guard<std::mutex> g(ev->mu);
      if (h.Recog == kLinkTestMarker) {
        ++ev->markers;
      } else {
        ev->sysRecogs.push_back(h.Recog);
      }
      ev->cv.notify_all();
    };
    env.SendKuafuWorldMsg = [ev](std::string_view frame) {
      std::lock_guard<std::mutex> g(ev->mu);
      ev->world.emplace_back(frame);
    };
    env.AddGateBuffer = [ev](std::int32_t gate, std::string frame) {
      std::lock_guard<std::mutex> g(ev->mu);
      ev->gates.emplace_back(gate, std::move(frame));
      return gate != 9;  // gate 9 is not in the table
    };
    env.ConnectionChanged = [ev](bool up) {
      std::lock_guard<std::mutex> g(ev->mu);
      ++(up ? ev->ups : ev->downs);
      ev->cv.notify_all();
    };
    link = std::make_unique<TKuaFu>(std::move(env));
  }

  void Connect() {
    MakeLink();
    const int accepted = cross.Accepts();
    link->Connect("127.0.0.1", cross.Port(), 1);
    ASSERT_TRUE(events.Await([&] { return events.ups == 1; }));
    ASSERT_TRUE(link->Connected());
    // The double serves the connection once it took it (what it sends before is lost).
    ASSERT_TRUE(cross.AwaitAccepts(accepted + 1));
  }

  // Sends the marker frame and waits until the link handled it: every
  // frame sent before it has been handled too.
  void Flush() {
    const int want = ++sentMarkers;
    cross.Send(LinkTestSysFrame(kLinkTestMarker));
    ASSERT_TRUE(events.Await([&] { return events.markers == want; }));
  }

  // A player standing on the test's home map, run by the test's world thread.
  TPlayObject* MakeTraveller(const std::string& name) {
    if (!homeMap) {
      homeMap = MakeOpenMap(10, 10, "HOME");
      homeMap->m_ehr = &world;
    }
    TPlayObject* p = MakePlayer(name);
    p->m_PEnvir = homeMap.get();
    return p;
  }
  // Runs the player's queued messages on its world thread.
  void RunQueue(TPlayObject* p) {
    world.Sync([&] {
      TProcessMessage m;
      bool other = false;
      while (p->Msg().GetMessage(m, 1, other)) p->Operate(m);
    });
  }
  // The player's queued messages, taken on its world thread.
  std::vector<AreaMsg> Queued(TPlayObject* p) {
    std::vector<AreaMsg> q;
    world.Sync([&] { q = DrainQueue(p); });
    return q;
  }

  WorkerThread world;
  std::unique_ptr<TEnvirnoment> homeMap;

  KuafuCrossDouble cross;
  LinkEvents events;
  std::unique_ptr<TKuaFu> link;
  int sentMarkers = 0;
};

// ---- framing ----

struct FramingCase {
  const char* name;
  std::vector<std::string> chunks;  // sent one by one
  std::vector<std::int32_t> handled;  // the system messages seen, by Recog
};

TEST_F(KuafuLinkTest, FramingTable) {
  const std::string a = LinkTestSysFrame(11), b = LinkTestSysFrame(12, "text"), c = LinkTestSysFrame(13, "three");
  std::string big(1024 * 1024 - sizeof(TDefaultMessage) - 1, 'x');
  const std::vector<FramingCase> cases = {
      {"two frames in one chunk", {a + b}, {11, 12}},
      {"one frame over three chunks", {c.substr(0, 7), c.substr(7, 20), c.substr(27)}, {13}},
      {"garbage before the mark", {std::string("\x01\x55\xAA\x55zz", 6) + a}, {11}},
      {"a text body of length -10 consumes 10 bytes",
       {MakeKuafuFrame(GM_DATA, 999, 0, 0, -10, "0123456789") + b}, {12}},
      {"an unknown ident is skipped by its length", {MakeKuafuFrame(77, 0, 0, 0, 5, "hello") + a}, {11}},
      {"the keep-alive answer and a global frame are skipped",
       {MakeKuafuFrame(GM_CHECKSERVER, 0, 0, 0, 0, "") + MakeKuafuFrame(GM_DATA_GROBAL, 0, 0, 0, 3, "abc") + b}, {12}},
      {"a body of exactly 1 MiB is taken", {LinkTestSysFrame(14, big)}, {14}},
  };
  Connect();
  for (const FramingCase& fc : cases) {
    SCOPED_TRACE(fc.name);
    {
      std::lock_guard<std::mutex> g(events.mu);
      events.sysRecogs.clear();
    }
    for (const std::string& chunk : fc.chunks) cross.Send(chunk);
    Flush();
    std::lock_guard<std::mutex> g(events.mu);
    EXPECT_EQ(events.sysRecogs, fc.handled);
  }
  EXPECT_EQ(events.downs, 0);
}

TEST_F(KuafuLinkTest, WorldMessageGoesOnWhole) {
  Connect();
  const std::string frame = MakeKuafuFrame(GM_SENDMSG, 1, 2, 3, 4, "wxyz");
  cross.Send(frame);
  Flush();
  std::lock_guard<std::mutex> g(events.mu);
  ASSERT_EQ(events.world.size(), 1u);
  EXPECT_EQ(events.world[0], frame);
}

// A length beyond 1 MiB (either sign) is a broken stream: nothing behind
// it is handled, the link is dropped and the main loop told.
TEST_F(KuafuLinkTest, LengthBeyondOneMiBDropsTheLink) {
  for (std::int32_t len : {1024 * 1024 + 1, -(1024 * 1024 + 1)}) {
    SCOPED_TRACE(len);
    CaptureLog log;
    events.ups = events.downs = 0;
    events.posts.clear();
    events.sysRecogs.clear();
    link.reset();
    Connect();
    cross.Send(MakeKuafuFrame(GM_DATA, 1, 0, 0, len, "abc") + LinkTestSysFrame(15));
    ASSERT_TRUE(events.Await([&] { return events.downs == 1; }));
    EXPECT_TRUE(cross.AwaitClosed());
    EXPECT_FALSE(link->Connected());
    std::lock_guard<std::mutex> g(events.mu);
    EXPECT_TRUE(events.sysRecogs.empty());
    EXPECT_EQ(events.posts, std::vector<std::uint32_t>{static_cast<std::uint32_t>(TM_KUAFUDISCONNECT)});
    EXPECT_TRUE(log.Contains("the stream is broken"));
  }
}

// A cross server that sends only garbage is dropped once the run passes
// its bound, with one line; the main loop is told as for any drop.
TEST_F(KuafuLinkTest, GarbageWithoutAFramePastTheBoundDropsTheLink) {
  CaptureLog log;
  events.ups = events.downs = 0;
  link.reset();
  Connect();
  const std::string junk(16 * 1024, 'z');
  for (std::uint64_t sent = 0; sent <= 2 * kLinkMaxGarbageRun; sent += junk.size()) cross.Send(junk);
  ASSERT_TRUE(events.Await([&] { return events.downs == 1; }));
  EXPECT_TRUE(cross.AwaitClosed());
  EXPECT_FALSE(link->Connected());
  int dropLines = 0;
  for (auto& l : log.Lines()) dropLines += l.text.find("without a sound frame") != std::string::npos;
  EXPECT_EQ(dropLines, 1);
}

// ---- what the link sends ----

TEST_F(KuafuLinkTest, KeepAliveCarriesPlatformAndNoBody) {
  Connect();
  clock.Advance(5001);
  link->SendGuildClose("{\"guildid\":\"G1\"}");  // wakes the send worker
  // The keep-alive goes in the same pass, before or after the note.
  std::optional<std::string> close, jump;
  while (!close || !jump) {
    std::optional<std::string> f = cross.NextFrame();
    ASSERT_TRUE(f);
    (LinkTestHeader(*f).wIdent == GM_CHECKCLIENT ? jump : close) = f;
  }
  const TMsgHeader ch = LinkTestHeader(*close);
  EXPECT_EQ(ch.wIdent, GM_DATA_GUILDCLOSE);
  EXPECT_EQ(ch.nSocket, 0);
  EXPECT_EQ(ch.wGSocketIdx, kLinkTestServerId);
  EXPECT_EQ(close->substr(sizeof(TMsgHeader)), std::string("{\"guildid\":\"G1\"}\0", 17));
  const TMsgHeader h = LinkTestHeader(*jump);
  EXPECT_EQ(jump->size(), sizeof(TMsgHeader));
  EXPECT_EQ(h.nLength, 0);
  EXPECT_EQ(h.nSocket, kLinkTestServerId);
  EXPECT_EQ(h.wGSocketIdx, kLinkTestPlatform);  // high half 0
  EXPECT_EQ(h.wUserListIndex, static_cast<std::uint16_t>(g_DataConfig.Get()->Getkfday()));
}

TEST_F(KuafuLinkTest, BodiesFromTheLimitOnAreNotSent) {
  Connect();
  CaptureLog log;
  const std::string body(kKuafuMaxSendBody, 'b');
  EXPECT_FALSE(link->SendServerMsg(GM_DATA_KUAFU, kLinkTestServerId, 5, 1, kKuafuMaxSendBody, body.data()));
  EXPECT_TRUE(log.Contains("not sent"));
  EXPECT_TRUE(link->SendServerMsg(GM_DATA_KUAFU, kLinkTestServerId, 5, 1, kKuafuMaxSendBody - 1, body.data()));
  const auto f = cross.NextFrameOf(GM_DATA_KUAFU);
  ASSERT_TRUE(f);
  EXPECT_EQ(LinkTestHeader(*f).nLength, kKuafuMaxSendBody - 1);
  EXPECT_EQ(f->size(), sizeof(TMsgHeader) + kKuafuMaxSendBody - 1);
}

TEST_F(KuafuLinkTest, EmptyTextSendsNothing) {
  Connect();
  link->SendMsgtoKuafu(GM_DATA_GUILDCLOSE, "");
  link->SendMsgtoKuafu(GM_DATA_GUILDCLOSE, "x");
  const auto f = cross.NextFrame();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->substr(sizeof(TMsgHeader)), std::string("x\0", 2));
}

// ---- supervision ----

int LinkTestTries(const CaptureLog& log, int port) {
  const std::string line = "连接跨服服务器：127.0.0.1 :" + std::to_string(port);
  int n = 0;
  for (const auto& l : log.Lines()) n += l.channel == TLogChannel::Data && l.text.find(line) != std::string::npos;
  return n;
}

TEST_F(KuafuLinkTest, NoPeerMeansOneTryEachFifteenSeconds) {
  int port = 0;
  {
    KuafuCrossDouble gone;  // its port, closed again
    port = gone.Port();
  }
  g_DataConfig.Modify([port](TGameConfig& c) { c.nDemoKuafuPort = port; });
  CaptureLog log;
  MakeLink();
  link->Supervise();
  EXPECT_EQ(LinkTestTries(log, port), 1);
  clock.Advance(15000);
  link->Supervise();
  EXPECT_EQ(LinkTestTries(log, port), 1);
  clock.Advance(1);
  link->Supervise();
  EXPECT_EQ(LinkTestTries(log, port), 2);
  clock.Advance(15001);
  link->Supervise();
  EXPECT_EQ(LinkTestTries(log, port), 3);
  EXPECT_EQ(g_DataConfig.Get()->Runtime().nKuafuPort.load(), port);
  EXPECT_EQ(g_DataConfig.Get()->Runtime().sKuafuIP.Get(), "127.0.0.1");
  EXPECT_FALSE(link->Connected());
}

TEST_F(KuafuLinkTest, StaleHeartbeatReplacesTheWorkerAndReconnects) {
  CaptureLog log;
  MakeLink();
  link->Supervise();
  ASSERT_TRUE(events.Await([&] { return events.ups == 1; }));
  ASSERT_TRUE(cross.AwaitAccepts(1));
  clock.Advance(15001);
  link->Supervise();  // the heartbeat is 15 s old: nothing
  EXPECT_EQ(cross.Accepts(), 1);
  EXPECT_FALSE(log.Contains("跨服 心跳中断。", TLogChannel::Data));
  clock.Advance(15001);
  link->Supervise();  // 30,002 ms
  EXPECT_TRUE(log.Contains("跨服 心跳中断。", TLogChannel::Data));
  EXPECT_TRUE(log.Contains("---------------------跨服消息线程"));
  ASSERT_TRUE(cross.AwaitAccepts(2));
  ASSERT_TRUE(events.Await([&] { return events.ups == 2; }));
  // The new receive worker reads the new connection.
  Flush();
  EXPECT_EQ(LinkTestTries(log, cross.Port()), 2);
}

TEST_F(KuafuLinkTest, StateZeroSendsTravellersHomeAndStaysDown) {
  CaptureLog log;
  MakeLink();
  link->Supervise();
  ASSERT_TRUE(events.Await([&] { return events.ups == 1; }));
  ASSERT_TRUE(cross.AwaitAccepts(1));
  g_DataConfig.Get()->Runtime().nKuafuState = 0;
  clock.Advance(15001);
  link->Supervise();
  EXPECT_TRUE(log.Contains("跨服 状态改变断开连接！", TLogChannel::Data));
  EXPECT_FALSE(link->Connected());
  EXPECT_TRUE(cross.AwaitClosed());
  ASSERT_TRUE(events.Await([&] { return events.downs == 1; }));
  {
    std::lock_guard<std::mutex> g(events.mu);
    ASSERT_FALSE(events.posts.empty());
    EXPECT_EQ(events.posts.front(), static_cast<std::uint32_t>(TM_KUAFUCLOSE));
  }
  clock.Advance(15001);
  link->Supervise();
  EXPECT_EQ(LinkTestTries(log, cross.Port()), 1);
  EXPECT_EQ(cross.Accepts(), 1);
}

TEST_F(KuafuLinkTest, CrossServerSupervisesNothing) {
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 1; });
  CaptureLog log;
  MakeLink();
  link->Supervise();
  EXPECT_EQ(LinkTestTries(log, cross.Port()), 0);
}

// ---- a trip from the link's side ----

TEST_F(KuafuLinkTest, TripStartsUpToTheNoticeInOrder) {
  FakeTripSide side;
  Connect();
  TPlayObject* p = MakeTraveller("Traveller");
  p->m_sIPaddr = "10.1.2.3";
  p->m_boWainKuafu = true;
  const std::int32_t id = link->KuafuStart(p);
  side.id = id;
  ASSERT_NE(id, 0);
  EXPECT_EQ(link->GetPlayer(id), p);
  const auto open = cross.NextFrameOf(GM_OPEN);
  ASSERT_TRUE(open);
  const TMsgHeader oh = LinkTestHeader(*open);
  EXPECT_EQ(oh.nSocket, id);
  EXPECT_EQ(oh.wGSocketIdx, 0);
  EXPECT_EQ(oh.wUserListIndex, kLinkTestServerId);
  EXPECT_EQ(open->substr(sizeof(TMsgHeader)), std::string("10.1.2.3\0", 9));

  // The cross server opened the user: the record goes from the player's thread.
  cross.Send(MakeKuafuFrame(GM_SERVERUSERINDEX, id, 0, 5, 0, ""));
  Flush();
  EXPECT_EQ(link->UserListIndex(id), 5);
  p->m_wStatusTimeArr[11] = 9;
  p->m_boAbilMagBubbleDefence = true;
  RunQueue(p);
  EXPECT_FALSE(p->m_boAbilMagBubbleDefence);
  EXPECT_EQ(p->m_wStatusTimeArr[11], 0);
  const auto login = cross.NextFrameOf(GM_DATA_KUAFU);
  ASSERT_TRUE(login);
  const TMsgHeader lh = LinkTestHeader(*login);
  EXPECT_EQ(lh.nSocket, id);
  EXPECT_EQ(lh.wGSocketIdx, kLinkTestServerId);
  EXPECT_EQ(lh.wUserListIndex, 5);
  std::string unpacked(64 * 1024, '\0');
  uLongf n = unpacked.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &n,
                       reinterpret_cast<const Bytef*>(login->data() + sizeof(TMsgHeader)),
                       login->size() - sizeof(TMsgHeader)),
            Z_OK);
  unpacked.resize(n);
  ASSERT_GE(unpacked.size(), kHumDataSize);
  EXPECT_EQ(unpacked.substr(3720, 8), std::string(8, '\0'));
  THumData rec;
  ASSERT_TRUE(rec.fromstring(unpacked));
  EXPECT_EQ(rec.sChrName.Get(), "Traveller");

  // The notice page: the start completes on the player's thread.
  gate.Clear();
  cross.Send(LinkTestData(id, SM_SENDNOTICE, 0));
  Flush();
  EXPECT_TRUE(gate.Sent().empty());  // nothing of it reaches the client
  RunQueue(p);
  EXPECT_TRUE(p->m_boKuafu);
  EXPECT_FALSE(p->m_boWainKuafu);
  EXPECT_EQ(side.calls, (std::vector<std::string>{"SendKuafu 1018", "SendAbilToKuafu", "SendKuafuAdvAbil"}));
  const auto json = nlohmann::json::parse(side.lastText, nullptr, false);
  ASSERT_TRUE(json.is_object());
  for (const char* key : {"guildname", "rankno", "guildid", "relevel", "groupowner", "Setup"})
    EXPECT_TRUE(json.contains(key)) << key;
  const std::vector<TSentMsg> sent = gate.Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front().head.Ident, SM_ABILITY);
  EXPECT_EQ(sent.back().head.Ident, SM_KUAFU_END);
}

TEST_F(KuafuLinkTest, UnknownUserIndexSendsNothing) {
  CaptureLog log;
  Connect();
  cross.Send(MakeKuafuFrame(GM_SERVERUSERINDEX, 4242, 0, 5, 0, ""));
  Flush();
  EXPECT_TRUE(log.Contains("跨服 step 2 Player = nil", TLogChannel::Data));
}

TEST_F(KuafuLinkTest, LateNoticeCompletesOnlyOnACrossMap) {
  for (const bool onCrossMap : {false, true}) {
    SCOPED_TRACE(onCrossMap);
    FakeTripSide side;
    link.reset();
    events.ups = 0;
    Connect();
    auto map = MakeOpenMap(10, 10, onCrossMap ? "KF" : "HOME");
    map->Flag.boKuafu = onCrossMap;
    map->m_ehr = &world;
    TPlayObject* p = MakePlayer(onCrossMap ? "Late1" : "Late0");
    p->m_PEnvir = map.get();
    const std::int32_t id = link->KuafuStart(p);  // the wait timed out: neither flag set
    side.id = id;
    ASSERT_TRUE(cross.NextFrameOf(GM_OPEN));
    cross.Send(LinkTestData(id, SM_SENDNOTICE, 0));
    Flush();
    RunQueue(p);
    EXPECT_EQ(p->m_boKuafu, onCrossMap);
    if (onCrossMap) {
      EXPECT_EQ(side.calls.size(), 3u);
      EXPECT_EQ(link->GetPlayer(id), p);
    } else {
      EXPECT_TRUE(side.calls.empty());
      const auto close = cross.NextFrameOf(GM_DATA_KUAFU);
      ASSERT_TRUE(close);
      ASSERT_EQ(close->size(), sizeof(TMsgHeader) + sizeof(TDefaultMessage));
      EXPECT_EQ(LoadHead<TDefaultMessage>(close->data() + sizeof(TMsgHeader)).Ident, GM_KUAFU_CLOSEUSER);
      EXPECT_EQ(link->GetPlayer(id), nullptr);
    }
    p->m_PEnvir = nullptr;
  }
}

// The link drops between the notice page's arrival and its turn on the
// player's thread: the end of every trip passed the still waiting player
// by, so the page must not make it a traveller on a dead link.
TEST_F(KuafuLinkTest, NoticeAfterTheLinkDroppedMakesNoTrip) {
  FakeTripSide side;
  Connect();
  TPlayObject* p = MakeTraveller("Stranded");
  p->m_boWainKuafu = true;
  const std::int32_t id = link->KuafuStart(p);
  side.id = id;
  ASSERT_TRUE(cross.NextFrameOf(GM_OPEN));
  cross.Send(LinkTestData(id, SM_SENDNOTICE, 0));
  Flush();
  link->DisConnect();
  gate.Clear();
  RunQueue(p);
  EXPECT_FALSE(p->m_boKuafu);
  EXPECT_FALSE(p->m_boWainKuafu);
  EXPECT_TRUE(side.calls.empty());
  EXPECT_EQ(link->GetPlayer(id), nullptr);
  for (const TSentMsg& m : gate.Sent()) EXPECT_NE(m.head.Ident, SM_KUAFU_END);
}

// The cross server's reports: queued to the player with their fields.
struct ReportCase {
  std::int32_t ident, recog, param, tag, series;
  std::string text;  // plain, coded on the way
  std::int32_t queued;
  std::int64_t w, p1, p2, p3;
  std::string queuedText;  // empty: none
};

TEST_F(KuafuLinkTest, ReportsAreQueuedToThePlayer) {
  const std::vector<ReportCase> cases = {
      {MG_KUAFU_PICKUPGOLD, 500, 1, 2, 3, "", GM_KUAFU_PICKUPGOLD, 500, 500, 500, 0, ""},
      {MS_KUAFU_WINEXP, 77, 1, 2, 3, "", GM_KUAFU_WINEXP, 77, 77, 77, 77, ""},
      {MG_KUAFU_HPMP, 9, 0, 0, 0, "hp", GM_KUAFU_HPMP, 9, 9, 9, 9, "hp"},
      {MG_KAUFU_MOVE, 9, 1, 2, 3, "{\"map\":\"3\"}", GM_KUAFU_MOVE, 0, 0, 0, 0, "{\"map\":\"3\"}"},
      {MS_KUAFU_UVAL, 1, 2, 3, 4, "u", GM_KUAFU_UVAL, 1, 2, 3, 4, "u"},
      {MG_KUAFU_MONEYTOSERVEREX, 5, 6, 7, 8, "m", GM_KUAFU_MONEYTOSERVEREX, 5, 6, 7, 8, "m"},
      {MG_KAUFU_PKPOINT, 300, 0, 0, 0, "", RM_KUAFU_PKPOINT, 300, 300, 300, 300, ""},
      {MS_KUAFU_KILLER, 7, 0, 0, 0, "Killer", RM_KUAFU_KILLER, 7, 7, 7, 7, "Killer"},
      // Texts beyond ASCII: the handlers read them in the game's code page.
      {MG_KUAFU_DIYVAL, 2, 0, 0, 0, "名称|值", GM_KUAFU_DIYVAL, 2, 0, 0, 0, Utf8ToGbk("名称|值")},
      {MS_KUAFU_KILLER, 9, 0, 0, 0, "杀手", RM_KUAFU_KILLER, 9, 9, 9, 9, Utf8ToGbk("杀手")},
  };
  Connect();
  TPlayObject* p = MakeTraveller("Reporter");
  const std::int32_t id = link->KuafuStart(p);
  for (const ReportCase& rc : cases) {
    SCOPED_TRACE(rc.ident);
    cross.Send(LinkTestData(id, rc.ident, rc.recog, rc.text.empty() ? "" : EncodeString(rc.text), rc.param, rc.tag,
                            rc.series));
    Flush();
    const std::vector<AreaMsg> q = Queued(p);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].ident, rc.queued);
    EXPECT_EQ(q[0].w, rc.w);
    EXPECT_EQ(q[0].p1, rc.p1);
    EXPECT_EQ(q[0].p2, rc.p2);
    EXPECT_EQ(q[0].p3, rc.p3);
    EXPECT_EQ(q[0].s, rc.queuedText);
  }
  // The item report keeps its coded text; the killer report without a name does nothing.
  cross.Send(LinkTestData(id, MG_KUAFU_PICKUP, 0, "<<<<", 0, 3, 0));
  cross.Send(LinkTestData(id, MS_KUAFU_KILLER, 7, ""));
  Flush();
  const std::vector<AreaMsg> q = Queued(p);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].ident, GM_KUAFU_PICKUP);
  EXPECT_EQ(q[0].w, 3);
  EXPECT_EQ(q[0].s, "<<<<");
}

TEST_F(KuafuLinkTest, DirectActionsRunOnThePlayersThread) {
  Connect();
  TPlayObject* p = MakeTraveller("Direct");
  const std::int32_t id = link->KuafuStart(p);
  p->m_boDeath = true;
  p->Abil().m_WAbil.MaxHP = 120;
  p->Abil().m_WAbil.HP = 0;
  cross.Send(LinkTestData(id, MG_KUAFU_CHANGEMODE, 0x104) + LinkTestData(id, MS_KUAFU_REALIVE, 0) +
             LinkTestData(id, MS_KUAFU_KILLER, 33, EncodeString("Slayer")) +
             LinkTestData(id, MG_KAUFU_PKPOINT, 250));
  Flush();
  EXPECT_TRUE(p->m_boDeath);  // nothing written from the link's thread
  RunQueue(p);
  EXPECT_EQ(p->m_btAttatckMode, 4);
  EXPECT_FALSE(p->m_boDeath);
  EXPECT_EQ(p->Abil().m_WAbil.HP, 120);
  EXPECT_EQ(p->m_btByKillRate, 33);
  EXPECT_EQ(p->m_sByKillName, "Slayer");
  EXPECT_EQ(p->Abil().m_nPkPoint.Get(), 250);
  // A name beyond ASCII arrives as it was sent.
  cross.Send(LinkTestData(id, MS_KUAFU_KILLER, 5, EncodeString("杀手甲")));
  Flush();
  RunQueue(p);
  EXPECT_EQ(p->m_sByKillName, "杀手甲");
}

// A PK-point report of a traveller tells its client the abilities and
// nothing else: the home's copy of them (HP and MP as last reported) does not
// go back to the cross server over what happened there since.
TEST_F(KuafuLinkTest, APkPointReportTellsOnlyTheClient) {
  Connect();
  TPlayObject* p = MakeTraveller("PkTraveller");
  p->m_kuafuManager.Kuafu();
  const std::int32_t id = p->m_kuafuManager.KuafuID();
  ASSERT_NE(id, 0);
  ASSERT_TRUE(cross.NextFrameOf(GM_OPEN));
  p->m_boWainKuafu = false;
  p->m_boKuafu = true;
  gate.Clear();
  cross.Send(LinkTestData(id, MG_KAUFU_PKPOINT, 180));
  Flush();
  RunQueue(p);
  EXPECT_EQ(p->Abil().m_nPkPoint.Get(), 180);
  const std::vector<TSentMsg> sent = gate.Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].head.Ident, SM_ABILITY);
  EXPECT_EQ(sent[0].head.Recog, 0);
  // The next message the cross server gets from the player is the one sent
  // after the report, not an ability record.
  world.Sync([&] { p->m_kuafuManager.SendReAlive(); });
  const auto next = cross.NextFrameOf(GM_DATA_KUAFU);
  ASSERT_TRUE(next);
  EXPECT_EQ(LoadHead<TDefaultMessage>(next->data() + sizeof(TMsgHeader)).Ident, GM_KUAFU_REALIVE);
  p->m_boKuafu = false;
}

TEST_F(KuafuLinkTest, OtherMessagesReachTheClient) {
  Connect();
  TPlayObject* p = MakeTraveller("Client");
  const std::int32_t id = link->KuafuStart(p);
  gate.Clear();
  // A 36-byte message with an ident not taken out: nLength 0 to the client.
  cross.Send(MakeKuafuFrame(GM_DATA, id, 0, 0, 36, LinkTestHead(MS_KUAFU_DEFENCEUP, 4)));
  // A text of -6: five letters and a zero.
  cross.Send(MakeKuafuFrame(GM_DATA, id, 0, 0, -6, std::string("abcde\0", 6)));
  // Shorter than a head: dropped; for an id not travelling: dropped.
  cross.Send(MakeKuafuFrame(GM_DATA, id, 0, 0, 10, "0123456789"));
  cross.Send(LinkTestData(id + 1000, MS_KUAFU_DEFENCEUP, 1));
  Flush();
  const std::vector<TSentMsg> sent = gate.Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].head.Ident, MS_KUAFU_DEFENCEUP);
  EXPECT_EQ(sent[0].head.Recog, 4);
  EXPECT_EQ(sent[0].head.nLength, 0);
  EXPECT_EQ(sent[1].body, "abcde");
  EXPECT_TRUE(Queued(p).empty());
}

TEST_F(KuafuLinkTest, GhostIsTakenOffTheTable) {
  Connect();
  TPlayObject* p = MakeTraveller("Ghost");
  const std::int32_t id = link->KuafuStart(p);
  p->m_boGhost = true;
  cross.Send(LinkTestData(id, MS_KUAFU_WINEXP, 1));
  Flush();
  EXPECT_EQ(link->PlayerCount(), 0u);
  EXPECT_TRUE(Queued(p).empty());
}

// ---- the refresh fan-out ----

std::string LinkTestRefBody(const std::string& text) { return text + std::string(1, '\0'); }

TEST_F(KuafuLinkTest, RefreshFansOutToTheListedGates) {
  Connect();
  const std::string head(kKuafuRefHeadChars, 'H');
  const std::string body = LinkTestRefBody(head + "abc/10:1/x:2/20:3");
  cross.Send(MakeKuafuFrame(GM_SENDREFMSG, 0, 0, 0, static_cast<std::int32_t>(body.size()), body));
  Flush();
  std::lock_guard<std::mutex> g(events.mu);
  ASSERT_EQ(events.gates.size(), 2u);
  const std::pair<std::int32_t, std::string> want[] = {{1, head + "abc/10"}, {3, head + "abc/20"}};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(events.gates[i].first, want[i].first);
    const std::string& f = events.gates[i].second;
    const TMsgHeader h = LinkTestHeader(f);
    EXPECT_EQ(h.wIdent, GM_SENDREFMSG);
    EXPECT_EQ(h.nSocket, 0);
    EXPECT_EQ(h.nLength, static_cast<std::int32_t>(want[i].second.size() + 1));
    EXPECT_EQ(f.substr(sizeof(TMsgHeader)), want[i].second + std::string(1, '\0'));
  }
}

TEST_F(KuafuLinkTest, RefreshEdgeCases) {
  MakeLink();
  const std::string head(kKuafuRefHeadChars, 'H');
  struct RefCase {
    const char* name;
    std::string text;
    int frames;
  };
  const RefCase cases[] = {
      {"exactly the head", head, 0},
      {"shorter than the head", head.substr(1), 0},
      {"no targets", head + "abc", 0},
      {"empty entries between slashes", head + "abc//10:1///11:2/", 2},
      {"negative numbers", head + "abc/-1:1/10:-2", 0},
      {"a gate not in the table", head + "abc/10:9/11:1", 1},
  };
  for (const RefCase& rc : cases) {
    SCOPED_TRACE(rc.name);
    const std::string b = LinkTestRefBody(rc.text);
    EXPECT_EQ(ProcessRefMsg(link->Env(), reinterpret_cast<const std::uint8_t*>(b.data()),
                            static_cast<std::int32_t>(b.size())),
              rc.frames);
  }
}

}  // namespace
}  // namespace quarn::test
