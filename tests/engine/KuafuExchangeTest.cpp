// Server-wide values and the cross-server traffic of the user engine: the
// value exchange over a loopback link to a cross-server double, heartbeats,
// relayed label calls, arrivals, visitors sent home and key-store answers.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <mutex>

#include "KuafuPlayerDouble.h"
#include "engine/user/KuafuServices.h"
#include "foundation/Clock.h"
#include "foundation/globals/GlobalVals.h"
#include "foundation/globals/KuaFuSynVal.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/DBRequests.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "support/CaptureLog.h"
#include "support/KuafuServerDouble.h"

namespace quarn {
namespace {

using test::KuafuPlayerDouble;

// Collects messages that a Rig's services post, in the order they arrive, and owns the objects
// behind them.
struct Posts {
  std::mutex mu;
  std::vector<test::PostedMsg> list;
  void Add(std::uint32_t n, std::uint64_t l, void* p) {
    std::lock_guard<std::mutex> g(mu);
    list.push_back({n, l, p});
  }
  // Each pParam left in the list is deleted here as a TKuafuMsg, so only such objects or null may
  // be posted to a Posts. Tests that look at a pParam must not free it.
  ~Posts() {
    for (auto& m : list) delete static_cast<TKuafuMsg*>(m.pParam);
  }
};

// One engine's cross-server services over a list of player doubles.
struct Rig {
  // Read through a callback at the moment of use, so a test can switch the role between two calls
  // on the same services. The tests use 0 for a home server and 1 for the cross server.
  std::int32_t role = 0;
  // Held by pointer so that the addresses returned by Add stay valid when the vector grows.
  std::vector<std::unique_ptr<KuafuPlayerDouble>> players;
  std::vector<std::unique_ptr<TUserOpenInfo>> arrivals;
  Posts world0, first;
  std::vector<std::string> gateFrames;
  // One system message sent by the services. param, tag and series are not kept; the text is
  // copied because the callback gets only a view.
  struct Sent {
    int slot;
    std::int32_t ident, recog;
    std::string msg;
  };
  std::mutex sentMu;
  std::vector<Sent> sent;
  // Optional way onward for sent messages. While it is empty, they are only recorded.
  std::function<void(int, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::string_view)>
      sendSys;
  // Answer to every guild look-up; null stands for a guild that does not exist.
  IGuildVarStore* guild = nullptr;
  std::string guildAsked;
  // Declared last, so the members its callbacks reach through this are built before it and
  // destroyed after it. A new member used by a callback belongs above this line.
  TKuafuServices svc{TKuafuLinks{
      [this](std::vector<IEnginePlayer*>& out) {
        for (auto& p : players) out.push_back(p.get());
      },
      [this](std::unique_ptr<TUserOpenInfo> i) { arrivals.push_back(std::move(i)); },
      [this](int slot, std::int32_t ident, std::int32_t recog, std::int32_t param, std::int32_t tag,
             std::int32_t series, std::string_view msg) {
        {
          std::lock_guard<std::mutex> g(sentMu);
          sent.push_back({slot, ident, recog, std::string(msg)});
        }
        // Runs after the message is recorded and the lock released. A test that has received an
        // answer over the link therefore already finds it in SentCopy.
        if (sendSys) sendSys(slot, ident, recog, param, tag, series, msg);
      },
      [this](std::uint32_t n, std::uint64_t l, void* p) { world0.Add(n, l, p); },
      [this](std::uint32_t n, std::uint64_t l, void* p) { first.Add(n, l, p); },
      [this](std::string_view f) { gateFrames.emplace_back(f); },
      [this](std::string_view name) -> IGuildVarStore* {
        // Noted before the result is known, so a test can check the name asked for even when no
        // guild is found.
        guildAsked = std::string(name);
        return guild;
      },
      [this] { return role; }}};

  KuafuPlayerDouble* Add(std::string id, std::string account) {
    players.push_back(std::make_unique<KuafuPlayerDouble>(id, "name_" + id, account));
    return players.back().get();
  }
  // Copies under the lock, so the checks work on a list that later sends cannot change.
  std::vector<Sent> SentCopy() {
    std::lock_guard<std::mutex> g(sentMu);
    return sent;
  }
};

// The body form of a GM_KUAFU_GETKFVAL message: the record's bytes in six-bit coding.
std::string Coded(const TKfSynVar& v) {
  std::string raw = v.ToBytes();
  return EncodeBuffer(raw.data(), raw.size());
}

// Builds a value request. Type 1 asks for an integer, 2 for a text, 3 for a system variable by
// name and 4 for a guild variable written "guild/variable". idx comes back in the answer. sVar,
// the variable to fill on the home server, is left for the caller to set.
TKfSynVar Request(std::uint8_t type, const std::string& kfVar, std::int32_t idx, std::int32_t server = 3) {
  TKfSynVar v;
  v.nServerId = server;
  v.nType = type;
  v.sKfVar.Set(kfVar);
  v.nIdx = idx;
  return v;
}

// Reverses the coding of an answer's body. A failed parse marks the test as failed but still
// returns the record, so the checks after it run too.
TKfSynInfo DecodeInfo(const std::string& coded) {
  char raw[sizeof(TKfSynInfo) + 1] = {};
  DecodeBuffer(coded, raw, sizeof raw);
  TKfSynInfo info;
  EXPECT_TRUE(info.FromBytes(std::string_view(raw, sizeof(TKfSynInfo))));
  return info;
}

// Gives each test empty global values and a request list of its own. Both are process-wide, so two
// Rigs in one test share them.
class KuafuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GlobalValues().Clear();
    m_prevSyn = g_KuaFuSynVal;
    g_KuaFuSynVal = &m_syn;
  }
  void TearDown() override {
    // The global must stop pointing to m_syn before the fixture, and the list with it, is
    // destroyed.
    g_KuaFuSynVal = m_prevSyn;
    GlobalValues().Clear();
  }
  TKuaFuSynValList m_syn;
  TKuaFuSynValList* m_prevSyn = nullptr;
};

TEST_F(KuafuTest, GlobalValueNumbers) {
  // Two blocks of numbers lead into one array: 1600 becomes index 1600 - 1500 = 100, and 199
  // becomes 199 - 100 = 99.
  SetGlobalValByNo(1600, 5);
  EXPECT_EQ(GlobalValues().GetGlobalVal(100), 5);
  EXPECT_EQ(GetGlobalValByNo(1600), 5);
  SetGlobalValByNo(199, -7);
  EXPECT_EQ(GlobalValues().GetGlobalVal(99), -7);
  // Numbers outside the blocks, some right at an edge such as 99 and 200: the write is ignored and
  // the read gives 0.
  for (int n : {200, 1500, 99, 2000}) {
    SetGlobalValByNo(n, 9);
    EXPECT_EQ(GetGlobalValByNo(n), 0) << n;
  }
  // Texts have number blocks of their own: 2399 is index 2399 - 1900 = 499, while 800 belongs to
  // none and reads back empty.
  SetGlobalAValByNo(2399, "x");
  EXPECT_EQ(GlobalValues().GetGlobalAVal(499), "x");
  SetGlobalAValByNo(800, "y");
  EXPECT_EQ(GetGlobalAValByNo(800), "");
  SetGlobalValByNo(105, std::int64_t{1} << 62);
  EXPECT_EQ(GetGlobalValByNo(105), std::int64_t{1} << 62);
}

// The whole road of a value: a home server asks over its link, the cross
// server answers from its values, the home server stores the value in the
// variable its request named and runs the request's label.
TEST_F(KuafuTest, ValueExchangeOverTheLinkKeepsAll64Bits) {
  // Both servers use the same global values here. The home variables G6 and A6 therefore differ
  // from G5 and A5 which are asked for; with equal names the value would be there without any
  // exchange.
  Rig cross, home;
  cross.role = 1;
  home.role = 0;
  test::KuafuServerDouble peer([&](const TDefaultMessage& head, std::string_view body) {
    cross.svc.SysKuafuMsg(0, head, body);
  });
  // Closes the loop: what the cross services send goes back through the peer to the home link.
  cross.sendSys = [&](int, std::int32_t ident, std::int32_t recog, std::int32_t param, std::int32_t tag,
                      std::int32_t series, std::string_view msg) { peer.SendSys(ident, recog, param, tag, series, msg); };
  test::KuafuHomeLink link(peer.Port());
  ASSERT_TRUE(link.Connected());

  // Cut to 32 bits this would become 1, so a narrowing anywhere on the way shows up.
  const std::int64_t big = 4294967297LL;  // 2^32 + 1
  SetGlobalValByNo(105, big);  // G5 on the cross server
  SetGlobalAValByNo(705, "hello");
  TKfSynVar req = Request(1, "G5", 7);
  req.sVar.Set("G6");  // the home server's variable
  // The request must be in the list before its answer comes, because the answer is matched to it
  // by nIdx, here 7.
  ASSERT_TRUE(AddKuaFuSynVal(req));
  TKfSynVar req2 = Request(2, "A5", 8);
  req2.sVar.Set("A6");
  ASSERT_TRUE(AddKuaFuSynVal(req2));

  // One request at a time, each answer handled before the next is asked, which fixes the order of
  // the label posts checked below.
  for (const TKfSynVar& r : {req, req2}) {
    link.SendSys(GM_KUAFU_GETKFVAL, 0, 0, 0, 0, Coded(r));
    auto reply = link.NextSys();
    ASSERT_TRUE(reply.has_value());
    home.svc.SendKuafuSysMsg(*reply);
  }
  EXPECT_EQ(GetGlobalValByNo(106), big);
  EXPECT_EQ(GetGlobalAValByNo(706), "hello");
  // Each stored value also posts its request's nIdx, by which the label to run is found.
  ASSERT_EQ(home.first.list.size(), 2u);
  EXPECT_EQ(home.first.list[0].nIdent, static_cast<std::uint32_t>(TM_KFBACKLABEL));
  EXPECT_EQ(home.first.list[0].lParam2, 7u);
  EXPECT_EQ(home.first.list[1].lParam2, 8u);

  auto sent = cross.SentCopy();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].ident, GM_KUAFU_SYNKFVAL);
  EXPECT_EQ(sent[0].recog, 1);  // the request's type
  TKfSynInfo info = DecodeInfo(sent[0].msg);
  EXPECT_EQ(info.nType, 1);
  // Even an integer travels as decimal text.
  EXPECT_EQ(info.sValue.Get(), "4294967297");
  EXPECT_EQ(info.nIdx, 7);

  // The heartbeat: exactly one answer on the same link, and the home server notes it.
  g_dwCheckHeartTime.store(0);
  link.SendSys(GM_KUAFU_BHEART, 0, 0, 0, 0, "");
  auto beat = link.NextSys();
  ASSERT_TRUE(beat.has_value());
  TDefaultMessage bh;
  std::memcpy(&bh, beat->data(), sizeof bh);
  EXPECT_EQ(bh.Ident, GM_KUAFU_KHEART);
  home.svc.SendKuafuSysMsg(*beat);
  EXPECT_GT(g_dwCheckHeartTime.load(), 0u);
  // Two value answers and one heartbeat answer.
  EXPECT_EQ(cross.SentCopy().size(), 3u);  // exactly one answer to the heartbeat
  EXPECT_EQ(peer.FramesRefused(), 0);
}

TEST_F(KuafuTest, UnanswerableRequestsGetNoReply) {
  Rig cross;
  cross.role = 1;
  test::CaptureLog log;
  TKfSynVar v = Request(1, "A5", 1);  // a text asked as an integer
  cross.svc.GetKFVal(0, &v);
  v = Request(2, "G5", 1);  // an integer asked as a text
  cross.svc.GetKFVal(0, &v);
  v = Request(3, "NoSuchSysVar", 1);
  cross.svc.GetKFVal(0, &v);
  v = Request(9, "G5", 1);  // unknown type
  cross.svc.GetKFVal(0, &v);
  // In turn: no guild name, no variable name, and no separator.
  for (const char* g : {"/var", "guild/", "guild"}) {
    v = Request(4, g, 1);
    cross.svc.GetKFVal(0, &v);
  }
  // G5 as an integer is a request that can be answered, so only the slot or the null pointer stops
  // the next three calls.
  v = Request(1, "G5", 1);
  cross.svc.GetKFVal(32, &v);  // slot out of range
  cross.svc.GetKFVal(-1, &v);
  cross.svc.GetKFVal(0, nullptr);
  EXPECT_TRUE(cross.SentCopy().empty());
  bool found = false;
  for (auto& l : log.Lines()) found |= l.text.find("未找到 NoSuchSysVar") != std::string::npos;
  EXPECT_TRUE(found);
  // A head that promises more body than arrived is dropped.
  TDefaultMessage head;
  head.Ident = GM_KUAFU_GETKFVAL;
  head.nLength = 500;
  cross.svc.SysKuafuMsg(0, head, "short");
  EXPECT_TRUE(cross.SentCopy().empty());
}

// A guild that knows one variable, Score, an integer whose value is held as the text "42".
struct GuildDouble : IGuildVarStore {
  std::optional<TVarInfo> Getvar(std::string_view s) override {
    if (s != "Score") return std::nullopt;
    TVarInfo v;
    v.btType = 1;
    v.sValue = "42";
    return v;
  }
  void SetVarValue(std::string_view, std::string_view) override {}
  IScriptKeyValueStore* ScripKeyValue() override { return nullptr; }
};

TEST_F(KuafuTest, GuildVariableOfTheHomeServersGuildCopy) {
  Rig cross;
  cross.role = 1;
  GuildDouble g;
  cross.guild = &g;
  TKfSynVar v = Request(4, "Dragons/Score", 11, 3);
  cross.svc.GetKFVal(5, &v);
  // The guild is looked up under the asking server's number: server 3 and "Dragons/Score" give
  // "k3_Dragons", then the variable Score.
  EXPECT_EQ(cross.guildAsked, "k3_Dragons");
  auto sent = cross.SentCopy();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].slot, 5);
  TKfSynInfo info = DecodeInfo(sent[0].msg);
  // The type of the variable found, not the 4 of the request.
  EXPECT_EQ(info.nType, 1);
  EXPECT_EQ(info.sValue.Get(), "42");
  EXPECT_EQ(info.nIdx, 11);
  v = Request(4, "Dragons/Other", 11, 3);
  cross.svc.GetKFVal(5, &v);
  EXPECT_EQ(cross.SentCopy().size(), 1u);
}

TEST_F(KuafuTest, HomeSystemMessagesAndLabelCalls) {
  Rig home;
  // Too short, negative-size and the cross server's own call do nothing.
  home.svc.SendKuafuSysMsg(std::string(35, '\0'));
  home.svc.SendKuafuSysMsg("");
  TKuafuMsg m;
  m.sUserID.Set("u1");
  m.nParam1 = 9;
  m.sParam1.Set("@label");
  std::string coded = EncodeBuffer(&m, sizeof m);
  // SendKuafuSysMsg expects the frame without its leading TMsgHeader, so that part is cut off.
  std::string frame = test::MakeSysFrame(GM_KUAFU_REFMSG, 0, 0, 0, 0, coded).substr(sizeof(TMsgHeader));
  // The same frame is given twice and only the role changes, so the role alone decides whether it
  // is posted.
  home.role = 1;
  home.svc.SendKuafuSysMsg(frame);
  EXPECT_TRUE(home.world0.list.empty());
  home.role = 0;
  home.svc.SendKuafuSysMsg(frame);
  ASSERT_EQ(home.world0.list.size(), 1u);
  EXPECT_EQ(home.world0.list[0].nIdent, static_cast<std::uint32_t>(TM_KFBACKCALL));
  auto* got = static_cast<TKuafuMsg*>(home.world0.list[0].pParam);
  EXPECT_EQ(got->sUserID.Get(), "u1");
  EXPECT_EQ(got->nParam1, 9);
  EXPECT_EQ(got->sParam1.Get(), "@label");

  // A value answer for a request that was never made stores nothing.
  TKfSynInfo info;
  info.nType = 1;
  info.sValue.Set("5");
  // No request with this number is in the list, so there is neither a variable to fill nor a label
  // to post.
  info.nIdx = 404;
  home.svc.SetKfValToServer(&info, 1);
  home.svc.SetKfValToServer(nullptr, 1);
  EXPECT_TRUE(home.first.list.empty());

  // On the cross server a relayed label call goes to world thread 0.
  Rig cross;
  cross.role = 1;
  TDefaultMessage head;
  head.Ident = GM_KUAFU_BFBACKCALL;
  // Must equal the length of the coded body; a head that promises more is dropped.
  head.nLength = static_cast<std::int32_t>(coded.size());
  cross.svc.SysKuafuMsg(0, head, coded);
  ASSERT_EQ(cross.world0.list.size(), 1u);
  EXPECT_EQ(cross.world0.list[0].nIdent, static_cast<std::uint32_t>(TM_BFBACKCALL));
}

TEST_F(KuafuTest, WorldMessagesReachEveryGateSlotWhole) {
  Rig home;
  TMsgHeader h;
  h.nLength = 4;
  std::string frame(reinterpret_cast<const char*>(&h), sizeof h);
  // Nine bytes follow a header that announces four, so "EXTRA" must be cut off.
  frame += "abcdEXTRA";
  home.svc.SendKuafuWorldMsg(frame);
  ASSERT_EQ(home.gateFrames.size(), 1u);
  EXPECT_EQ(home.gateFrames[0].size(), sizeof h + 4);
  test::CaptureLog log;
  h.nLength = 100;
  std::string bad(reinterpret_cast<const char*>(&h), sizeof h);
  home.svc.SendKuafuWorldMsg(bad + "abc");
  home.svc.SendKuafuWorldMsg("tiny");
  EXPECT_EQ(home.gateFrames.size(), 1u);
  // Two bad frames, but just one log line between them.
  EXPECT_EQ(log.Count(), 1u);
}

TEST_F(KuafuTest, ArrivalOfAVisitor) {
  Rig cross;
  cross.role = 1;
  THumData rec;
  rec.sUserID.Set("visitor-0001");
  rec.sChrName.Set("Visitor");
  rec.AppendString = "{\"ext\":1}";
  std::string raw = rec.asstring();
  // compress takes the buffer's size in cap and leaves the packed size there, hence the resize
  // afterwards; without it the unused tail would be passed on as data.
  uLongf cap = compressBound(raw.size());
  std::string packed(cap, '\0');
  ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &cap, reinterpret_cast<const Bytef*>(raw.data()),
                     raw.size()),
            Z_OK);
  packed.resize(cap);
  cross.svc.AddKuafuData(12, 3, 77, packed.data(), packed.size());
  ASSERT_EQ(cross.arrivals.size(), 1u);
  const TUserOpenInfo& a = *cross.arrivals[0];
  EXPECT_EQ(a.sUserID, "visitor-0001");
  EXPECT_EQ(a.LoadUser.nSocket, 12);
  EXPECT_EQ(a.LoadUser.nGateIdx, 3);
  EXPECT_EQ(a.LoadUser.nGSocketIdx, 77);
  EXPECT_FALSE(a.LoadUser.boDummy);
  EXPECT_EQ(a.HumanRcd.Data.sChrName.Get(), "Visitor");
  EXPECT_EQ(a.HumanRcd.Data.AppendString, "{\"ext\":1}");

  // Short or damaged data is logged and dropped.
  test::CaptureLog log;
  // Unpacks without error, but is too short to be a character record.
  std::string small = raw.substr(0, 100);
  cap = compressBound(small.size());
  std::string p2(cap, '\0');
  compress(reinterpret_cast<Bytef*>(p2.data()), &cap, reinterpret_cast<const Bytef*>(small.data()), small.size());
  p2.resize(cap);
  cross.svc.AddKuafuData(1, 2, 3, p2.data(), p2.size());
  cross.svc.AddKuafuData(1, 2, 3, "garbage", 7);
  // Data that unpacks beyond the largest arrival is not unpacked whole.
  const std::string huge(kMaxKuafuArrival + 1, '\0');
  cap = compressBound(huge.size());
  std::string bomb(cap, '\0');
  // A run of zeros packs very small, so the packed size gives no hint of the limit being passed by
  // one byte.
  compress(reinterpret_cast<Bytef*>(bomb.data()), &cap, reinterpret_cast<const Bytef*>(huge.data()), huge.size());
  bomb.resize(cap);
  cross.svc.AddKuafuData(4, 2, 3, bomb.data(), bomb.size());
  EXPECT_EQ(cross.arrivals.size(), 1u);
  EXPECT_TRUE(log.Contains(">>AddKuafuData exit:1 2 3", TLogChannel::Data));
  EXPECT_TRUE(log.Contains(">>AddKuafuData exit:4 2 3", TLogChannel::Data));
  EXPECT_TRUE(log.Contains("does not unpack", TLogChannel::Error));
}

// A character that is online on the cross server already is not taken in
// a second time.
TEST_F(KuafuTest, ArrivalOfACharacterAlreadyOnlineIsRefused) {
  Rig cross;
  cross.role = 1;
  cross.Add("visitor-0002", "acct2");
  THumData rec;
  rec.sUserID.Set("visitor-0002");
  // The name differs from that of the player online, so the refusal rests on the user id.
  rec.sChrName.Set("Twice");
  const std::string raw = rec.asstring();
  uLongf cap = compressBound(raw.size());
  std::string packed(cap, '\0');
  ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &cap, reinterpret_cast<const Bytef*>(raw.data()),
                     raw.size()),
            Z_OK);
  packed.resize(cap);
  test::CaptureLog log;
  cross.svc.AddKuafuData(12, 3, 77, packed.data(), packed.size());
  EXPECT_TRUE(cross.arrivals.empty());
  EXPECT_TRUE(log.Contains("visitor-0002 (socket 12, server 77) refused: already online here"));
  // Another character comes in.
  rec.sUserID.Set("visitor-0003");
  const std::string raw3 = rec.asstring();
  // cap still holds the packed size of the first record and must be set anew before compress reads
  // it.
  cap = compressBound(raw3.size());
  packed.assign(cap, '\0');
  ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &cap, reinterpret_cast<const Bytef*>(raw3.data()),
                     raw3.size()),
            Z_OK);
  packed.resize(cap);
  cross.svc.AddKuafuData(13, 3, 77, packed.data(), packed.size());
  ASSERT_EQ(cross.arrivals.size(), 1u);
  EXPECT_EQ(cross.arrivals[0]->sUserID, "visitor-0003");
}

TEST_F(KuafuTest, VisitorsSentHomeAndStaysEnded) {
  Rig home;
  auto* away = home.Add("a", "acc");
  away->kuafu = true;
  auto* local = home.Add("x", "acc2");
  // A home server sends home only players that are away.
  EXPECT_FALSE(home.svc.SetKuaFuPlayGoHome(std::string_view("x")));
  EXPECT_FALSE(local->goHome);
  // The explicit string_view matters: a bare literal would convert to bool first and pick the
  // broadcast form.
  EXPECT_TRUE(home.svc.SetKuaFuPlayGoHome(std::string_view("a")));
  EXPECT_TRUE(away->goHome);
  EXPECT_FALSE(home.svc.SetKuaFuPlayGoHome(std::string_view("A")));  // user ids match exactly

  Rig cross;
  cross.role = 1;
  auto* v = cross.Add("x", "acc");
  // On the cross server the player need not be marked as away.
  EXPECT_TRUE(cross.svc.SetKuaFuPlayGoHome(std::string_view("x")));
  EXPECT_TRUE(v->goHome);
  cross.role = 2;
  EXPECT_FALSE(cross.svc.SetKuaFuPlayGoHome(std::string_view("x")));

  // Broadcast forms.
  away->goHome = local->goHome = false;
  // false reaches only players that are away; true reaches local ones as well.
  EXPECT_TRUE(home.svc.SetKuaFuPlayGoHome(false));
  EXPECT_TRUE(away->goHome);
  EXPECT_FALSE(local->goHome);
  EXPECT_TRUE(home.svc.SetKuaFuPlayGoHome(true));
  EXPECT_TRUE(local->goHome);

  home.svc.KuafuEnd(0);
  EXPECT_EQ(away->kuafuEnds, 1);
  EXPECT_EQ(local->kuafuEnds, 0);
}

// Accounts are compared without regard to case. Dead players, ghosts and other accounts get
// nothing.
TEST_F(KuafuTest, KeyStoreAnswersForAnAccount) {
  Rig home;
  auto* p1 = home.Add("u1", "Shared");
  auto* p2 = home.Add("u2", "shared");
  auto* dead = home.Add("u3", "SHARED");
  dead->m_Dead = true;
  auto* ghost = home.Add("u4", "shared");
  ghost->m_Ghost = true;
  auto* other = home.Add("u5", "other");
  TTongVarMsg msg;
  msg.sAccount = "shared";
  msg.sVarName = "k";
  msg.sValue = "v";
  // The result is false although two players get the message, so it does not tell whether anyone
  // was reached.
  EXPECT_FALSE(home.svc.TongSvrReadFromAccount(&msg));
  for (auto* p : {p1, p2}) {
    ASSERT_EQ(p->posted.size(), 1u);
    EXPECT_EQ(p->posted[0].nIdent, static_cast<std::uint32_t>(TM_TONGQUREADKEYTOUSER));
    // The address is that of the IEnginePlayer part, which need not equal the address of the whole
    // double; hence the cast before the comparison.
    EXPECT_EQ(p->posted[0].lParam2, reinterpret_cast<std::uintptr_t>(static_cast<IEnginePlayer*>(p)));
    EXPECT_EQ(static_cast<TTongVarMsg*>(p->posted[0].pParam)->sValue, "v");
  }
  EXPECT_NE(p1->posted[0].pParam, p2->posted[0].pParam);  // each its own copy
  EXPECT_TRUE(dead->posted.empty());
  EXPECT_TRUE(ghost->posted.empty());
  EXPECT_TRUE(other->posted.empty());

  // An empty account reaches nobody.
  EXPECT_FALSE(home.svc.TongSvrWriteFromAccount("", 3));
  EXPECT_EQ(p1->posted.size(), 1u);
  EXPECT_FALSE(home.svc.TongSvrWriteFromAccount("SHARED", 3));
  ASSERT_EQ(p1->posted.size(), 2u);
  EXPECT_EQ(p1->posted[1].nIdent, static_cast<std::uint32_t>(TM_TONGQUWRITEKEYTOUSER));
  EXPECT_EQ(p1->posted[1].lParam2, 3u);
  EXPECT_EQ(other->posted.size(), 0u);
}

}  // namespace
}  // namespace quarn
