// Calls across the cross-server link from Lua, over loopback: the value
// copy request (synzvar) to a cross-server double and the answer running
// "@KFSYNVAR<n>" on the home server's world thread; label calls from a home
// server to the cross server (bfbackcall) and from the cross server to
// every gate (kfbackcall) on a real gate listener, each checked byte for
// byte and fed to the receiving side's services, which run the label with
// both texts.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "config/ConfigStore.h"
#include "engine/gate/GateListener.h"
#include "engine/gate/RunSocket.h"
#include "engine/user/KuafuServices.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/GlobalVals.h"
#include "foundation/globals/KuaFuSynVal.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GateIdents.h"
#include "lua/LuaWorldKit.h"
#include "player/PlayObject.h"
#include "script/actions/SocialActs.h"
#include "support/GateDouble.h"
#include "support/KuafuServerDouble.h"
#include "world/thread/WorldNpc.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn::test {
namespace {

// The world thread's function NPC: records the labels it is asked to run
// and stands on the map it is given.
class LccFunctionNpc final : public IWorldNpc {
 public:
  std::string CharName() const override { return "QFunction"; }
  TEnvirnoment* Envir() const override { return envir; }
  void GotoLable(IWorldPlayer*, const std::string& sLabel) override {
    std::lock_guard<std::mutex> g(mu);
    labels.push_back(sLabel);
  }
  std::vector<std::string> Labels() {
    std::lock_guard<std::mutex> g(mu);
    return labels;
  }
  TEnvirnoment* envir = nullptr;

 private:
  std::mutex mu;
  std::vector<std::string> labels;
};

// The system player and the online players by character name, as the
// world thread's label calls look them up.
class LccWorld final : public IWorldSubsystems {
 public:
  IWorldPlayer* NonePlayObject() override { return none; }
  IWorldPlayer* OnlinePlayerByName(const std::string& sName) override {
    for (TPlayObject* p : online)
      if (p->m_sCharName == sName) return p;
    return nullptr;
  }
  TPlayObject* none = nullptr;
  std::vector<TPlayObject*> online;
};

// What one side of the link received, waited for with a guard.
class LccInbox {
 public:
  void Add(std::int32_t ident, std::int32_t recog, std::string text) {
    {
      std::lock_guard<std::mutex> g(m_mu);
      m_got.push_back({ident, recog, std::move(text)});
    }
    m_cv.notify_all();
  }
  struct TGot {
    std::int32_t ident, recog;
    std::string text;
  };
  // The n-th message (from 0), or a failed test after 30 s.
  TGot At(std::size_t n) {
    std::unique_lock<std::mutex> g(m_mu);
    if (!m_cv.wait_for(g, std::chrono::seconds(30), [&] { return m_got.size() > n; })) return {-1, -1, {}};
    return m_got[n];
  }
  std::size_t Count() {
    std::lock_guard<std::mutex> g(m_mu);
    return m_got.size();
  }

 private:
  std::mutex m_mu;
  std::condition_variable m_cv;
  std::vector<TGot> m_got;
};

void LccPut32(std::string& b, std::size_t at, std::int32_t v) { std::memcpy(b.data() + at, &v, sizeof v); }
void LccPutText(std::string& b, std::size_t at, const std::string& bytes) {
  b[at] = static_cast<char>(bytes.size());
  std::memcpy(b.data() + at + 1, bytes.data(), bytes.size());
}
std::string LccDecoded(const std::string& coded, std::size_t size) {
  std::string raw(size + 1, '\0');
  DecodeBuffer(coded, raw.data(), raw.size());
  raw.resize(size);
  return raw;
}

class LuaCrossCalls : public LuaWorldTest {
 protected:
  void SetUp() override {
    LuaWorldTest::SetUp();
    m_prevSyn = g_KuaFuSynVal;
    g_KuaFuSynVal = &syn;
    none = MakePlayer("System", true);
    world.none = none;
    world.online = {ann, bob, cid};
    SetWorldSubsystems(&world);
    fn.envir = mapA.get();
    On([this] { thread->FunctionNPC = &fn; });
    host.function = &fn;
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nServerId = 7;
      c.nKuafuServer = 0;
    });
  }
  void TearDown() override {
    SetScriptCrossLinks({});
    On([this] { thread->FunctionNPC = nullptr; });
    SetWorldSubsystems(nullptr);
    g_KuaFuSynVal = m_prevSyn;
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nServerId = 0;
      c.nKuafuServer = 0;
    });
    LuaWorldTest::TearDown();
  }
  // Waits (30 s at most) until `done` holds on the world thread. A label
  // call arrives there as a posted message, and a task sent after it (On)
  // may still run first: the thread runs its tasks after an idle tick
  // without looking at its message queue.
  template <class F>
  bool Until(F done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!On(done)) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // The services of a server of that role whose world posts go to the
  // kit's world thread.
  TKuafuLinks Links(std::int32_t role) {
    TKuafuLinks l;
    auto post = [this](std::uint32_t n, std::uint64_t p2, void* p) { thread->PostMsg(n, p2, p); };
    l.PostToWorld0 = post;
    l.PostToFirstWorld = post;
    l.KuafuServer = [role] { return role; };
    return l;
  }

  TKuaFuSynValList syn;
  TKuaFuSynValList* m_prevSyn = nullptr;
  TPlayObject* none = nullptr;
  LccWorld world;
  LccFunctionNpc fn;
  FakeScriptHost host;
};

// The request's record, the pending entry, the cross server's answer and
// the label that answer runs at home.
TEST_F(LuaCrossCalls, SynzvarAsksTheCrossServerAndTheAnswerRunsItsLabel) {
  LccInbox atCross;
  // The cross server's own services answer from its values.
  std::unique_ptr<KuafuServerDouble> cross;
  TKuafuLinks crossLinks;
  crossLinks.SendSysMsg = [&](int, std::int32_t ident, std::int32_t recog, std::int32_t param, std::int32_t tag,
                              std::int32_t series, std::string_view msg) {
    cross->SendSys(ident, recog, param, tag, series, msg);
  };
  crossLinks.KuafuServer = [] { return 1; };
  TKuafuServices crossSvc{crossLinks};
  cross = std::make_unique<KuafuServerDouble>([&](const TDefaultMessage& head, std::string_view body) {
    std::string text(body.substr(0, body.find('\0')));
    TDefaultMessage h = head;
    h.nLength = static_cast<std::int32_t>(text.size());
    crossSvc.SysKuafuMsg(3, h, text);
    atCross.Add(head.Ident, head.Recog, text);
  });
  KuafuHomeLink link(cross->Port());
  ASSERT_TRUE(link.Connected());
  TScriptCrossLinks links;
  links.SendKuafuEx2 = [&](std::uint16_t ident, std::int64_t recog, const std::string& body) {
    link.SendSys(ident, static_cast<std::int32_t>(recog), 0, 0, 0, body);
  };
  SetScriptCrossLinks(std::move(links));
  SetGlobalValByNo(107, 42);  // G7, the cross server's value

  // Nothing is asked for a kind outside 1..4, an empty name or an index
  // below 1; these would arrive before the sound request below.
  Run("synzvar(0, 'G7', 'G5', 12) synzvar(5, 'G7', 'G5', 12) synzvar(1, '', 'G5', 12) "
      "synzvar(1, 'G7', '', 12) synzvar(1, 'G7', 'G5', 0) synzvar(1, 'G7', 'G5', -3)");
  Run("synzvar(1, 'G7', 'G5', 12)");
  const LccInbox::TGot req = atCross.At(0);
  EXPECT_EQ(req.ident, GM_KUAFU_GETKFVAL);
  EXPECT_EQ(req.recog, 0);
  std::string want(524, '\0');
  LccPut32(want, 0, 7);
  want[4] = 1;
  LccPutText(want, 5, "G7");
  LccPutText(want, 261, "G5");
  LccPut32(want, 520, 12);
  EXPECT_EQ(req.text, EncodeBuffer(want.data(), want.size()));
  EXPECT_EQ(syn.Count(), 1u);

  // The answer: the value lands in G5 and "@KFSYNVAR12" runs for the
  // system player on the function NPC of the first world thread.
  const std::optional<std::string> answer = link.NextSys();
  ASSERT_TRUE(answer.has_value());
  TKuafuServices home{Links(0)};
  home.SendKuafuSysMsg(*answer);
  EXPECT_TRUE(Until([&] { return !fn.Labels().empty(); }));
  EXPECT_EQ(GetGlobalValByNo(105), 42);
  EXPECT_EQ(fn.Labels(), (std::vector<std::string>{"@KFSYNVAR12"}));

  // Names over 255 bytes are cut on a whole character; the same index
  // overwrites the pending entry.
  const std::string longKf(300, 'K');
  std::string longLocal;
  for (int i = 0; i < 200; ++i) longLocal += "龙";
  Run("synzvar(3, [[" + longKf + "]], [[" + Utf8ToGbk(longLocal) + "]], 12)");
  const LccInbox::TGot cut = atCross.At(1);
  const std::string raw = LccDecoded(cut.text, 524);
  EXPECT_EQ(static_cast<std::uint8_t>(raw[4]), 3);
  EXPECT_EQ(static_cast<std::uint8_t>(raw[5]), 255);
  EXPECT_EQ(raw.substr(6, 255), std::string(255, 'K'));
  EXPECT_EQ(static_cast<std::uint8_t>(raw[261]), 254);  // 127 two-byte characters
  EXPECT_EQ(raw.substr(262, 254), Utf8ToGbk(longLocal).substr(0, 254));
  EXPECT_EQ(syn.Count(), 1u);
  ASSERT_TRUE(GetKuaFuSynVal(12).has_value());
  EXPECT_EQ(GetKuaFuSynVal(12)->nType, 3);
  SetGlobalValByNo(105, 0);
  SetGlobalValByNo(107, 0);
  cross.reset();  // its thread stops before the services it calls go
}

// A home server's call reaches the cross server with its 568 bytes, and
// the cross server runs "@BFSYSCALL<n>" for the named online player.
TEST_F(LuaCrossCalls, BfbackcallReachesTheCrossServerWhichRunsTheLabel) {
  LccInbox atCross;
  TKuafuServices crossSvc{Links(1)};
  KuafuServerDouble cross([&](const TDefaultMessage& head, std::string_view body) {
    std::string text(body.substr(0, body.find('\0')));
    TDefaultMessage h = head;
    h.nLength = static_cast<std::int32_t>(text.size());
    crossSvc.SysKuafuMsg(0, h, text);  // posts the label call first
    atCross.Add(head.Ident, head.Recog, text);
  });
  KuafuHomeLink link(cross.Port());
  ASSERT_TRUE(link.Connected());
  TScriptCrossLinks links;
  links.SendKuafuEx2 = [&](std::uint16_t ident, std::int64_t recog, const std::string& body) {
    link.SendSys(ident, static_cast<std::int32_t>(recog), 0, 0, 0, body);
  };
  SetScriptCrossLinks(std::move(links));

  // Nothing from the cross server itself nor for a label below 0.
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 1; });
  Run("bfbackcall(4, 'Bob', 'no', 'no')");
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 0; });
  Run("bfbackcall(-1, 'Bob', 'no', 'no')");
  const std::string longText(300, 'x');
  Run("bfbackcall(5, 'Ann', [[" + longText + "]], 'y')");
  const LccInbox::TGot got = atCross.At(0);
  EXPECT_EQ(got.ident, GM_KUAFU_BFBACKCALL);
  EXPECT_EQ(got.recog, 5);
  std::string want(568, '\0');
  LccPutText(want, 0, "Ann");
  LccPut32(want, 52, 5);
  LccPutText(want, 56, std::string(255, 'x'));  // cut to the field
  LccPutText(want, 312, "y");
  EXPECT_EQ(got.text, EncodeBuffer(want.data(), want.size()));

  EXPECT_TRUE(Until([&] { return !host.gotos.empty(); }));
  EXPECT_EQ(host.gotos, (std::vector<std::string>{"@BFSYSCALL5"}));
  EXPECT_EQ(ann->m_sCustParam[0], std::string(255, 'x'));
  EXPECT_EQ(ann->m_sCustParam[1], "y");
  EXPECT_EQ(atCross.Count(), 1u);
}

// From the cross server every gate gets 40054 with the coded record; a home
// server fed that frame runs "@KFSYSCALL5" for its system player with both
// texts. On a home server the function sends nothing.
TEST_F(LuaCrossCalls, KfbackcallReachesTheGatesAndRunsAtHome) {
  const auto table = std::make_shared<TRunSocket>();
  // The process's gate socket and start flag, put back however the test ends.
  struct Restore {
    std::shared_ptr<TRunSocket> run = g_RuntSocket.load();
    bool ready = boStartReady.load();
    ~Restore() {
      g_RuntSocket.store(run);
      boStartReady = ready;
    }
  } restore;
  g_RuntSocket.store(table);
  boStartReady = true;
  TGateListener listener{*table};
  TGateListenOptions o;
  o.nPort = 0;
  o.AllowAddrs = {"127.0.0.1"};
  ASSERT_TRUE(listener.Open(o));
  GateDouble gateLink;
  ASSERT_TRUE(gateLink.Connect(listener.Port()));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (table->UsedSlots() != 1 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(table->UsedSlots(), 1);

  Run("kfbackcall(5, '0', 'home', 'home')");  // a home server: nothing
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 1; });
  Run("kfbackcall(-2, '0', 'neg', 'neg')");
  Run("kfbackcall(5, '0', 'a', 'b')");
  TMsgHeader h;
  std::string body;
  ASSERT_TRUE(gateLink.ReadFrameOf(static_cast<std::uint16_t>(GM_DATA_SYS_KUAFU), h, body));
  ASSERT_GT(body.size(), sizeof(TDefaultMessage));
  TDefaultMessage head;
  std::memcpy(&head, body.data(), sizeof head);
  EXPECT_EQ(head.Ident, GM_KUAFU_REFMSG);
  EXPECT_EQ(head.Recog, 5);
  std::string want(568, '\0');
  LccPutText(want, 0, "0");
  LccPut32(want, 52, 5);
  LccPutText(want, 56, "a");
  LccPutText(want, 312, "b");
  EXPECT_EQ(body.substr(sizeof head), EncodeBuffer(want.data(), want.size()) + std::string(1, '\0'));

  TKuafuServices home{Links(0)};
  home.SendKuafuSysMsg(body);
  EXPECT_TRUE(Until([&] { return !host.gotos.empty(); }));
  EXPECT_EQ(host.gotos, (std::vector<std::string>{"@KFSYSCALL5"}));
  EXPECT_EQ(none->m_sCustParam[0], "a");
  EXPECT_EQ(none->m_sCustParam[1], "b");
  EXPECT_EQ(none->m_PEnvir, nullptr);  // taken off the map again

  listener.Close();
}

// Without the cross-server manager nothing is sent and the process goes on.
TEST_F(LuaCrossCalls, WithoutTheCrossServerManagerNothingIsSent) {
  SetScriptCrossLinks({});
  Run("bfbackcall(5, 'Ann', 'x', 'y') synzvar(1, 'G7', 'G5', 9) ok = 1");
  EXPECT_EQ(Global("ok"), "1");
  EXPECT_EQ(syn.Count(), 1u);  // the request still waits for its answer
  EXPECT_TRUE(host.gotos.empty());
}

}  // namespace
}  // namespace quarn::test
