// The per-object message queue: queueing, taking on the owner's thread,
// area messages and client frames.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/EngineDoubles.h"
#include "foundation/TextCoding.h"
#include "engine/MsgWorkers.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameConstants.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

class MsgManageTest : public ::testing::Test {
 protected:
  FakeRegistry reg;
  FakeWorld world;
  int map = 0;  // the identity of "the map"
  void Place(FakeObj& o) {
    o.envir = &map;
    o.world = &world;
  }
};

TEST_F(MsgManageTest, QueueIsFifoAndTakenOnlyOnTheOwnersThread) {
  FakeObj o("me");
  Place(o);
  FakeObj sender("them");
  o.uMsg.SendMsg(sender.Ref(), RM_HIT, 1, 2, 3, 4, "één", 7, -5);
  o.uMsg.SendMsg(nullptr, RM_WALK, 0, 0, 0, 0, "", 0, 0);

  // A foreign thread (this one, or any other) takes nothing.
  TProcessMessage m;
  m.wIdent = 99;
  bool foreign = false;
  EXPECT_FALSE(o.uMsg.GetMessage(m, 0, foreign));
  EXPECT_TRUE(foreign);
  EXPECT_EQ(m.wIdent, 99);
  std::thread([&] {
    bool f2 = false;
    TProcessMessage m2;
    EXPECT_FALSE(o.uMsg.GetMessage(m2, 0, f2));
    EXPECT_TRUE(f2);
  }).join();
  EXPECT_EQ(o.uMsg.Count(), 2);

  auto got = Drain(o);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].wIdent, RM_HIT);
  EXPECT_EQ(got[0].wParam, 1);
  EXPECT_EQ(got[0].nParam3, 4);
  EXPECT_EQ(got[0].nParam4, -5);  // 32-bit, sign-extended
  EXPECT_EQ(got[0].BaseObject, sender.Ref());
  EXPECT_EQ(got[0].sMsg, Utf8ToGbk("één"));
  EXPECT_FALSE(got[0].boLateDelivery);
  EXPECT_EQ(got[1].wIdent, RM_WALK);

  // An empty queue: false, wIdent cleared, not a foreign-thread answer.
  world.RunOn([&] {
    TProcessMessage e;
    e.wIdent = 5;
    bool f = true;
    EXPECT_FALSE(o.uMsg.GetMessage(e, 0, f));
    EXPECT_FALSE(f);
    EXPECT_EQ(e.wIdent, 0);
  });
}

TEST_F(MsgManageTest, MessagesToGoneOwnersAreDropped) {
  struct Case {
    const char* name;
    void (*set)(FakeObj&);
  } cases[] = {
      {"ghost", [](FakeObj& o) { o.ghost = true; }},
      {"placeholder player", [](FakeObj& o) { o.nonePlay = true; }},
  };
  for (auto& c : cases) {
    FakeObj o;
    Place(o);
    c.set(o);
    o.uMsg.SendMsg(nullptr, RM_HIT, 0, 0, 0, 0, "x");
    EXPECT_EQ(o.uMsg.Count(), 0) << c.name;
  }
  // An object the registry no longer knows (freed) is not valid.
  {
    SetMsgObjectResolver([](TBaseObject*) -> IMsgObject* { return nullptr; });
    FakeObj o;
    o.uMsg.SendMsg(nullptr, RM_HIT, 0, 0, 0, 0, "x");
    EXPECT_EQ(o.uMsg.Count(), 0);
  }
  FakeRegistry restore;
}

TEST_F(MsgManageTest, AreaMessageFromAForeignThreadIsCarriedToTheOwner) {
  FakeObj o("me"), v("viewer");
  Place(o);
  Place(v);
  o.views = {&v};
  o.uMsg.SendRefMsg(RM_WALK, 3, 10, 20, 30, "x", 9);
  auto got = Drain(o);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].wIdent, RM_THR_REFMSG);
  auto* pm = reinterpret_cast<TProcessMessage*>(static_cast<std::intptr_t>(got[0].nParam1));
  ASSERT_NE(pm, nullptr);
  EXPECT_EQ(pm->wIdent, RM_WALK);
  EXPECT_EQ(pm->nParam2, 20);
  EXPECT_EQ(pm->nParam4, 9);
  EXPECT_EQ(pm->BaseObject, o.Ref());
  delete pm;  // the receiver's handler frees it
  EXPECT_EQ(v.uMsg.Count(), 0);

  // Still queued when the owner goes: the queue frees the record (the
  // leak checker watches), and a ghost owner gets nothing queued at all.
  o.uMsg.SendRefMsg(RM_WALK, 0, 0, 0, 0, "");
  EXPECT_EQ(o.uMsg.Count(), 1);
  o.ghost = true;
  o.uMsg.SendRefMsg(RM_WALK, 0, 0, 0, 0, "");
  EXPECT_EQ(o.uMsg.Count(), 1);
}

TEST_F(MsgManageTest, DirectAreaMessagesSkipViewersThatCannotTakeThem) {
  FakeObj o("me");
  Place(o);
  int otherMap = 0;
  FakeObj ok("ok"), ghost("g"), dummy("d"), elsewhere("e"), monster("m", false), notReady("n"), offOld("oo"),
      offNew("on");
  for (FakeObj* v : {&ok, &ghost, &dummy, &elsewhere, &monster, &notReady, &offOld, &offNew}) Place(*v);
  ghost.ghost = true;
  dummy.dummy = true;
  elsewhere.envir = &otherMap;
  notReady.ready = false;
  offOld.offline = offNew.offline = true;
  offOld.offlineTick = 0;                   // offline play began long ago
  offNew.offlineTick = GetTickCount64();    // just began
  o.views = {&ok, &ghost, &dummy, &elsewhere, &monster, &notReady, &offOld, &offNew};

  world.RunOn([&] { o.uMsg.SendRefMsg(RM_DISAPPEAR, 1, 2, 3, 4, "t", 5); });
  EXPECT_EQ(ok.uMsg.Count(), 1);
  EXPECT_EQ(offNew.uMsg.Count(), 1);
  for (FakeObj* v : {&ghost, &dummy, &elsewhere, &monster, &notReady, &offOld})
    EXPECT_EQ(v->uMsg.Count(), 0) << v->userId;
  auto got = Drain(ok);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].BaseObject, o.Ref());
  EXPECT_EQ(got[0].nParam4, 5);
}

// A run of area messages queued at once gives every object the messages
// that sending them one by one gives, in the same order: on the owner's
// thread to each viewer that can take them, from another thread carried to
// the owner, and in fixed hide mode to the owner itself. Nothing is queued
// before the run is posted.
TEST_F(MsgManageTest, ARunOfAreaMessagesQueuesWhatSendingThemOneByOneQueues) {
  struct Case {
    const char* name;
    bool onWorld;
    bool hide;
  } cases[] = {
      {"owner's thread", true, false},
      {"another thread", false, false},
      {"fixed hide mode", true, true},
  };
  struct Sent {
    std::int32_t ident;
    std::int64_t x, y, z;
    const char* text;
    std::int32_t p4;
  } sent[] = {
      {RM_10205, 21, 22, 56, "", 0},
      {RM_DISAPPEAR, 1, 2, 3, "één", 5},
      {RM_10205, 23, 21, 56, "", -7},
      {RM_10205, 22, 20, 56, "t", 0},
  };
  const auto key = [](const TProcessMessage& m) {
    return std::to_string(m.wIdent) + "|" + std::to_string(m.wParam) + "|" + std::to_string(m.nParam1) + "|" +
           std::to_string(m.nParam2) + "|" + std::to_string(m.nParam3) + "|" + std::to_string(m.nParam4) + "|" +
           m.sMsg;
  };
  // What an object's queue holds, the carried records opened.
  const auto taken = [&](FakeObj& o, TBaseObject* sender) {
    std::vector<std::string> out;
    for (TProcessMessage& m : Drain(o)) {
      if (m.wIdent == RM_THR_REFMSG) {
        std::unique_ptr<TProcessMessage> pm(reinterpret_cast<TProcessMessage*>(static_cast<std::intptr_t>(m.nParam1)));
        EXPECT_EQ(pm->BaseObject, sender);
        out.push_back("carried:" + key(*pm));
      } else {
        EXPECT_EQ(m.BaseObject, sender);
        out.push_back(key(m));
      }
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeObj one("one"), oneViewer("v1"), oneGhost("g1"), run("run"), runViewer("v2"), runGhost("g2");
    for (FakeObj* o : {&one, &oneViewer, &oneGhost, &run, &runViewer, &runGhost}) Place(*o);
    oneGhost.ghost = runGhost.ghost = true;
    one.views = {&oneViewer, &oneGhost};
    run.views = {&runViewer, &runGhost};
    one.hide = run.hide = c.hide;
    const auto send = [&] {
      for (const Sent& m : sent) one.uMsg.SendRefMsg(m.ident, 0, m.x, m.y, m.z, m.text, m.p4);
      one.uMsg.SendRefMsg(RM_10205, 0, 9, 9, 56, "");
      TRefMsgRun r(run.uMsg);
      r.Reserve(2);
      for (const Sent& m : sent) r.Add(m.ident, 0, m.x, m.y, m.z, m.text, m.p4);
      EXPECT_EQ(runViewer.uMsg.Count() + run.uMsg.Count(), 0);  // held until posted
      r.Post();
      r.Add(RM_10205, 0, 9, 9, 56, "");  // posted by the destructor
    };
    if (c.onWorld)
      world.RunOn(send);
    else
      send();
    const bool toViewer = c.onWorld && !c.hide;
    EXPECT_EQ((toViewer ? run : runViewer).uMsg.Count(), 0);
    const std::vector<std::string> want = taken(toViewer ? oneViewer : one, one.Ref());
    const std::vector<std::string> got = taken(toViewer ? runViewer : run, run.Ref());
    ASSERT_EQ(want.size(), std::size(sent) + 1);
    EXPECT_EQ(got, want);
    EXPECT_EQ(oneGhost.uMsg.Count(), 0);
    EXPECT_EQ(runGhost.uMsg.Count(), 0);
  }
}

TEST_F(MsgManageTest, FixedHideModeKeepsAreaMessagesToItselfExceptDamageAndBuffs) {
  CaptureGate gate;
  StartMsgWorkers();
  FakeObj o("me"), v("viewer");
  Place(o);
  Place(v);
  v.Attach(2, 77);
  o.views = {&v};
  o.hide = true;
  world.RunOn([&] {
    o.uMsg.SendRefMsg(RM_HIT, 1, 2, 3, 4, "");
    o.uMsg.SendRefMsg(RM_DAMAGE, 9, 1, 1, 1, "");
  });
  ASSERT_TRUE(WaitUntil([&] { return gate.Frames().size() == 1; }));
  StopMsgWorkers();
  auto own = Drain(o);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].wIdent, RM_HIT);
  auto frames = gate.Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].first, 2);
  TDefaultMessage head;
  ASSERT_TRUE(DecodeMessage(std::string_view(frames[0].second).substr(sizeof(TMsgHeader), 48), head));
  EXPECT_EQ(head.Ident, SM_DAMAGE);
}

// A per-viewer kind worked off by a message worker carries the sender's
// identity as it was when it posted: the worker must not read it from the
// live sender, whose own thread clears it when it leaves.
TEST_F(MsgManageTest, AWorkersPerViewerKindCarriesTheIdentityTakenAtPosting) {
  StartMsgWorkers();
  FakeObj o("me"), v("viewer");
  Place(o);
  Place(v);
  o.views = {&v};
  o.ident = TObjNodeInfor{12, 345, nullptr};
  world.RunOn([&] {
    o.uMsg.SendRefMsg(RM_USERNAME, 0, 0, 0, 0, "Me");
    o.ident = TObjNodeInfor{};  // left meanwhile
  });
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard<std::mutex> g(v.mu);
    return !v.refCalls.empty();
  }));
  StopMsgWorkers();
  std::lock_guard<std::mutex> g(v.mu);
  EXPECT_EQ(v.refCalls[0].first, "username:Me");
  EXPECT_EQ(v.nameSenderIdent, (TObjNodeInfor{12, 345, nullptr}));
}

TEST_F(MsgManageTest, ClientFramesHaveTheirExactLayout) {
  CaptureGate gate;
  FakeObj o("me");
  o.Attach(4, 1234);
  o.uMsg.m_nGSocketIdx = 56;

  o.uMsg.SendDefMessage(SM_HEAR, 1, 2, 3, 4, "");  // no text: header and head only
  o.uMsg.SendDefMessage(SM_HEAR, 1, 2, 3, 4, "hi");
  TDefaultMessage dm = MakeDefaultMsg(SM_WALK, 0, 0, 0, 0);
  o.uMsg.SendBuff(&dm, "abc", 3);  // no zero byte
  o.uMsg.SendSocket(nullptr, "raw", 0);  // coded with head ident 1
  auto frames = gate.Frames();
  ASSERT_EQ(frames.size(), 4u);

  struct Want {
    std::size_t size;
    std::int32_t hdrLen;
    std::int32_t headLen;
  } want[] = {
      {56, 36, 0},
      {20 + 36 + EncodeString("hi").size() + 1, static_cast<std::int32_t>(36 + EncodeString("hi").size() + 1),
       static_cast<std::int32_t>(EncodeString("hi").size())},
      {20 + 36 + 3, 39, 0},
      {20 + 36 + EncodeString("raw").size() + 1, static_cast<std::int32_t>(36 + EncodeString("raw").size() + 1),
       static_cast<std::int32_t>(EncodeString("raw").size())},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string& f = frames[i].second;
    SCOPED_TRACE(i);
    EXPECT_EQ(frames[i].first, 4);
    ASSERT_EQ(f.size(), want[i].size);
    auto h = LoadHead<TMsgHeader>(f.data());
    EXPECT_EQ(h.dwCode, RUNGATECODE);
    EXPECT_EQ(h.nSocket, 1234);
    EXPECT_EQ(h.wGSocketIdx, 56);
    EXPECT_EQ(h.wIdent, GM_DATA);
    EXPECT_EQ(h.wUserListIndex, 0);
    EXPECT_EQ(h.nLength, want[i].hdrLen);
    auto head = LoadHead<TDefaultMessage>(f.data() + 20);
    EXPECT_EQ(head.nLength, want[i].headLen);
    EXPECT_EQ(head.nSessionID, 0);
  }
  EXPECT_EQ(frames[1].second.back(), '\0');
  EXPECT_EQ(LoadHead<TDefaultMessage>(frames[3].second.data() + 20).Ident, 1);
}

TEST_F(MsgManageTest, SendSocketWritesTheGoldenFrameBytes) {
  CaptureGate gate;
  FakeObj o("me");
  o.Attach(4, 1234);
  o.uMsg.m_nGSocketIdx = 56;
  TDefaultMessage dm = MakeDefaultMsg(SM_WALK, 1, 2, 3, 4);
  o.uMsg.SendSocket(&dm, "<>?", 1);  // an already coded body, marked packed
  auto frames = gate.Frames();
  ASSERT_EQ(frames.size(), 1u);
  const unsigned char want[] = {
      0x55, 0xAA, 0x55, 0xAA, 0xD2, 0x04, 0x00, 0x00, 0x38, 0x00, 0x00, 0x00,  // magic, socket, socket index
      0x05, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00,                          // GM_DATA, no slot, 40 bytes
      0x01, 0x00, 0x00, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // Recog, Ident, Param
      0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // Tag, Series, nSessionID
      0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // nIsZlib, nLength, nIndex
      0x3C, 0x3E, 0x3F, 0x00,                                                  // body and its zero
  };
  EXPECT_EQ(frames[0].second, std::string(reinterpret_cast<const char*>(want), sizeof want));
}

TEST_F(MsgManageTest, FramesNeedAConnectedLivePlayer) {
  CaptureGate gate;
  FakeObj noSocket("a"), monster("b", false), dummy("c"), offline("d");
  monster.Attach(0, 1);
  dummy.Attach(0, 2);
  offline.Attach(0, 3);
  dummy.dummy = true;
  offline.offline = true;
  for (FakeObj* o : {&noSocket, &monster, &dummy}) o->uMsg.SendDefMessage(SM_HEAR, 0, 0, 0, 0, "x");
  EXPECT_TRUE(gate.Frames().empty());
  EXPECT_EQ(dummy.uMsg.m_nSocket.load(), -1);  // a dummy loses its socket

  // Offline play: the text form still goes out; the buffer form drops the
  // socket, and nothing goes out after that.
  offline.uMsg.SendDefMessage(SM_HEAR, 0, 0, 0, 0, "x");
  EXPECT_EQ(gate.Frames().size(), 1u);
  TDefaultMessage dm = MakeDefaultMsg(SM_HEAR, 0, 0, 0, 0);
  offline.uMsg.SendSocket(&dm, std::unique_ptr<std::uint8_t[]>(new std::uint8_t[2]{1, 2}), 2, 0);
  EXPECT_EQ(offline.uMsg.m_nSocket.load(), -1);
  offline.uMsg.SendDefMessage(SM_HEAR, 0, 0, 0, 0, "x");
  EXPECT_EQ(gate.Frames().size(), 1u);
}

TEST_F(MsgManageTest, DelayedMessageOfAnOfflinePlayerIsDropped) {
  StartMsgWorkers();
  FakeObj o;
  Place(o);
  o.offline = true;
  o.uMsg.SendDelayMsg(nullptr, RM_HIT, 0, 0, 0, 0, "", 0);
  StopMsgWorkers();  // handles everything posted, then stops
  EXPECT_EQ(o.uMsg.Count(), 0);
}

}  // namespace
}  // namespace quarn::test
