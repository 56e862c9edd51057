// Delayed messages to creatures of two world threads while one of them
// jumps between two maps of its thread: the delayed-message workers ask
// only which thread a receiver publishes as its own, that thread looks at
// its map, and every message reaches its receiver's queue.
#include <atomic>
#include <chrono>
#include <thread>

#include "CreatureMotionKit.h"
#include "engine/DelayMsgThread.h"
#include "engine/MsgManage.h"
#include "engine/MsgWorkers.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "support/DelayWorkers.h"

namespace quarn::test {
namespace {

class DelayMsgThreads : public MoveWorldTest {
 protected:
  void SetUp() override {
    MoveWorldTest::SetUp();
    StartMsgWorkers();
  }
  void TearDown() override {
    StopMsgWorkers();
    MoveWorldTest::TearDown();
  }
  static int Pending() { return DelayWorkersPending(); }
  static void WakeWorkers() {
    for (std::size_t i = 0; i < kDelayMsgThreadCount; ++i) DelayMsgThreadAt(i)->Wake();
  }
  // The delayed messages of this ident in the creature's queue (taken, on
  // its own thread).
  int Delivered(Mover* m) {
    int n = 0;
    RunOn(*m->MsgEnvirThread(), [&] {
      TProcessMessage msg;
      bool other = false;
      while (m->Msg().GetMessage(msg, 0, other))
        if (msg.wIdent == RM_HIT && msg.sMsg == "later") ++n;
    });
    return n;
  }
};

TEST_F(DelayMsgThreads, EachReachesItsReceiverWhileItJumpsBetweenTheMapsOfItsThread) {
  TEnvirnoment* one = AddOpenMap("0", 40, 40, 1);
  TEnvirnoment* two = AddOpenMap("1", 40, 40, 1);
  TEnvirnoment* far = AddOpenMap("2", 40, 40, 2);
  ASSERT_EQ(one->m_ehr, two->m_ehr);
  ASSERT_NE(one->m_ehr, far->m_ehr);
  Mover* jumper = Spawn("jumper", one, 10, 10);
  Mover* stayer = Spawn("stayer", far, 10, 10);
  std::atomic<bool> done{false};
  std::atomic<int> jumps{0};
  std::thread walker([&] {
    for (int i = 0; !done.load(); ++i) {
      On(one, [&] { jumper->SpaceMove(i % 2 == 0 ? "1" : "0", 10 + i % 3, 10, 0); });
      jumps.fetch_add(1);
    }
  });
  int sent = 0;
  // A bounded number of rounds, until it has jumped a while.
  for (int i = 0; i < 2000 && (i < 30 || jumps.load() < 30); ++i, ++sent) {
    for (Mover* m : {jumper, stayer})
      RunOn(*m->MsgEnvirThread(), [m] { m->Msg().SendDelayMsg(m, RM_HIT, 0, 0, 0, 0, "later", 0); });
    clock.Advance(1);
    WakeWorkers();
  }
  done = true;
  walker.join();
  clock.Advance(1);
  // The last rounds' entries may still wait in the workers' inboxes.
  ASSERT_TRUE(SettleDelayWorkers());
  // What the workers handed to the world threads has been put in the queues.
  for (int round = 0; round < 2; ++round)
    for (auto& t : threads.list) RunOn(*t->WorkerPool(), [] {});
  EXPECT_EQ(Delivered(jumper), sent);
  EXPECT_EQ(Delivered(stayer), sent);
}

// A receiver that has left every map by the time its message arrives gets
// nothing: its own thread sees that it stands nowhere.
TEST_F(DelayMsgThreads, AReceiverOffEveryMapGetsNothing) {
  TEnvirnoment* one = AddOpenMap("0", 40, 40, 1);
  Mover* m = Spawn("m", one, 10, 10);
  On(one, [&] { m->Msg().SendDelayMsg(m, RM_HIT, 0, 0, 0, 0, "later", 5); });
  for (int i = 0; i < 30000 && Pending() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  On(one, [&] {
    one->DeleteFromMap(m->m_nCurrX, m->m_nCurrY, OS_MOVINGOBJECT, m);
    m->m_PEnvir = nullptr;
  });
  clock.Advance(10);
  WakeWorkers();
  for (int i = 0; i < 30000 && Pending() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(Pending(), 0);
  On(one, [] {});
  int n = 0;
  On(one, [&] {
    TProcessMessage msg;
    bool other = false;
    while (m->Msg().GetMessage(msg, 0, other)) n += msg.wIdent == RM_HIT;
  });
  EXPECT_EQ(n, 0);
}

}  // namespace
}  // namespace quarn::test
