// A refresh that each viewer builds from the sender's state (a name plate)
// goes to all the viewers of its record by one task on the sender's world
// thread, inside the scope the creature core registers (where the sender's
// description is built once); a sender without a world thread has it
// handed out viewer by viewer, as before.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>

#include "engine/EngineDoubles.h"
#include "engine/MsgThread.h"
#include "engine/RefMsg.h"
#include "engine/RefMsgBodies.h"
#include "foundation/TextCoding.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/idents/ObjectIdents.h"

namespace quarn::test {
namespace {

// What the registered scope saw: how often it ran, for whom, on which
// pool, and how many name plates the viewers had when it closed.
struct RefViewersTaskSeen {
  std::atomic<int> runs{0};
  IMsgObject* sender = nullptr;
  TThreadPool* pool = nullptr;
  std::size_t callsA = 0, callsB = 0;
  FakeObj* a = nullptr;
  FakeObj* b = nullptr;
};
RefViewersTaskSeen* g_RefViewersTaskSeen = nullptr;

void RefViewersTaskScope(IMsgObject& sender, void (*deliver)(void*), void* ctx) {
  RefViewersTaskSeen& s = *g_RefViewersTaskSeen;
  s.sender = &sender;
  s.pool = TThreadPool::CurrentPool();
  deliver(ctx);
  s.callsA = s.a->refCalls.size();
  s.callsB = s.b->refCalls.size();
  s.runs.fetch_add(1);
}

class RefViewersTask : public ::testing::Test {
 protected:
  void SetUp() override {
    g_RefViewersTaskSeen = &seen;
    SetRefViewersScope(&RefViewersTaskScope);
    world.SetThreadName("refviewers");
    world.StartRun();
  }
  void TearDown() override {
    world.Stop();
    SetRefViewersScope(nullptr);
    g_RefViewersTaskSeen = nullptr;
  }
  // Waits until the world thread has run every task queued before this
  // call (its tasks run in the order they came).
  void RunQueuedTasks() {
    std::promise<void> ran;
    world.Async([&ran] { ran.set_value(); });
    ran.get_future().wait();
  }
  TRefMsg NamePlate(FakeObj& sender, const TViewList& viewers) {
    TRefMsg rec;
    rec.DefMsg.wIdent = RM_USERNAME;
    rec.DefMsg.BaseObject = sender.Ref();
    rec.DefMsg.sMsg = Utf8ToGbk("Bob");
    rec.RefList = std::make_shared<TViewList>(viewers);
    return rec;
  }
  FakeRegistry reg;
  CaptureGate gate;
  TThreadPool world{1, 1};
  RefViewersTaskSeen seen;
};

TEST_F(RefViewersTask, ANamePlateRecordReachesAllItsViewersByOneTaskOnTheSendersThread) {
  FakeObj s("s"), a("a"), b("b");
  s.world = &world;
  a.world = &world;
  b.world = &world;
  seen.a = &a;
  seen.b = &b;
  auto* gone = new FakeObj("gone");
  TBaseObject* goneRef = gone->Ref();
  delete gone;
  TMsgThread::SendRefRecord(NamePlate(s, {a.Ref(), goneRef, b.Ref()}));
  RunQueuedTasks();
  EXPECT_EQ(seen.runs.load(), 1) << "one task for the record, not one per viewer";
  EXPECT_EQ(seen.sender, &s);
  EXPECT_EQ(seen.pool, &world) << "run on the sender's world thread";
  EXPECT_EQ(seen.callsA, 1u) << "delivered inside the scope";
  EXPECT_EQ(seen.callsB, 1u);
  ASSERT_EQ(a.refCalls.size(), 1u);
  EXPECT_EQ(a.refCalls[0].first, "username:Bob");
  EXPECT_EQ(b.refCalls.size(), 1u);
}

TEST_F(RefViewersTask, ASenderWithoutAWorldThreadHasItHandedOutViewerByViewer) {
  FakeObj s("s"), a("a"), b("b");
  seen.a = &a;
  seen.b = &b;
  TMsgThread::SendRefRecord(NamePlate(s, {a.Ref(), b.Ref()}));
  EXPECT_EQ(a.refCalls.size(), 1u);
  EXPECT_EQ(b.refCalls.size(), 1u);
  EXPECT_EQ(seen.runs.load(), 0);
}

TEST_F(RefViewersTask, ARecordWhoseSenderLeftBeforeItsTaskRanReachesNobody) {
  FakeObj a("a"), b("b");
  seen.a = &a;
  seen.b = &b;
  auto* s = new FakeObj("s");
  s->world = &world;
  // The world thread is held while the record is handed over and the
  // sender leaves; the task then finds no sender.
  std::promise<void> hold;
  std::shared_future<void> held = hold.get_future().share();
  std::promise<void> holding;
  world.Async([held, &holding] {
    holding.set_value();
    held.wait();
  });
  holding.get_future().wait();
  TMsgThread::SendRefRecord(NamePlate(*s, {a.Ref(), b.Ref()}));
  delete s;
  hold.set_value();
  RunQueuedTasks();
  EXPECT_EQ(seen.runs.load(), 0);
  EXPECT_TRUE(a.refCalls.empty());
  EXPECT_TRUE(b.refCalls.empty());
}

}  // namespace
}  // namespace quarn::test
