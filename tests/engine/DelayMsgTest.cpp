// Delayed messages reach the receiver's world thread in due order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/DelayMsgThread.h"
#include "engine/EngineDoubles.h"
#include "engine/MsgManage.h"
#include "engine/MsgWorkers.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "support/FakeClock.h"

namespace quarn::test {
namespace {

TEST(DelayMsgTest, ArriveInDueOrderAndOnlyWhenDue) {
  FakeClock clock;
  FakeRegistry reg;
  FakeWorld world;
  int map = 0;
  FakeObj o;
  o.envir = &map;
  o.world = &world;
  o.delayIndex = 3;
  StartMsgWorkers();
  TDelayMsgThread* worker = DelayMsgThreadAt(3);

  // Posted out of order; equal due times keep the order posted.
  o.uMsg.SendDelayMsg(nullptr, 300, 0, 0, 0, 0, "", 300);
  o.uMsg.SendDelayMsg(nullptr, 100, 0, 0, 0, 0, "", 100);
  o.uMsg.SendDelayMsg(nullptr, 201, 0, 0, 0, 0, "", 200);
  o.uMsg.SendDelayMsg(nullptr, 202, 0, 0, 0, 0, "", 200);
  o.uMsg.SendDelayMsg(nullptr, 0, 0, 0, 0, 0, "", 0);
  ASSERT_TRUE(WaitUntil([&] { return worker->Pending() == 5; }));
  // A delay of 0 is not due within the same millisecond.
  EXPECT_EQ(o.uMsg.Count(), 0);

  clock.Advance(150);
  ASSERT_TRUE(WaitUntil([&] { return worker->Pending() == 3 && o.uMsg.Count() == 2; }));
  clock.Advance(1000);
  ASSERT_TRUE(WaitUntil([&] { return o.uMsg.Count() == 5; }));

  auto got = Drain(o);
  std::vector<std::int32_t> idents;
  for (auto& m : got) {
    idents.push_back(m.wIdent);
    EXPECT_TRUE(m.boLateDelivery);
    EXPECT_EQ(m.dwDeliveryTime, 0);
  }
  EXPECT_EQ(idents, (std::vector<std::int32_t>{0, 100, 201, 202, 300}));
  StopMsgWorkers();
}

// What a run of delayed messages (TDelayMsgRun) hands over arrives as the
// same messages sent one by one would: the same messages, in the same
// order, each only once its own tick is past.
TEST(DelayMsgTest, ARunArrivesAsItsMessagesSentOneByOneWould) {
  FakeClock clock;
  FakeRegistry reg;
  FakeWorld world;
  int map = 0;
  FakeObj byRun("run"), oneByOne("single");
  for (FakeObj* o : {&byRun, &oneByOne}) {
    o->envir = &map;
    o->world = &world;
  }
  byRun.delayIndex = 1;
  oneByOne.delayIndex = 2;
  StartMsgWorkers();
  struct TSend {
    std::int32_t ident;
    std::uint32_t delay;
    Tick advanceFirst;  // the clock moves on before this one is sent
  };
  // Three due at +200 (one run); one due earlier (the run before it is
  // posted first); two more due at +200 after it; one sent a millisecond
  // later, due a millisecond later (a run of its own).
  const std::vector<TSend> sends = {{201, 200, 0}, {202, 200, 0}, {203, 200, 0}, {100, 100, 0},
                                    {204, 200, 0}, {205, 200, 0}, {206, 200, 1}};
  {
    TDelayMsgRun run(byRun.uMsg);
    for (const TSend& m : sends) {
      clock.Advance(m.advanceFirst);
      run.Add(nullptr, m.ident, m.ident * 10, m.ident + 1, m.ident + 2, m.ident + 3, "t" + std::to_string(m.ident),
              m.delay, m.ident + 4);
      oneByOne.uMsg.SendDelayMsg(nullptr, m.ident, m.ident * 10, m.ident + 1, m.ident + 2, m.ident + 3,
                                 "t" + std::to_string(m.ident), m.delay, m.ident + 4);
    }
  }  // the last run is handed over here
  TDelayMsgThread* runWorker = DelayMsgThreadAt(1);
  TDelayMsgThread* singleWorker = DelayMsgThreadAt(2);
  ASSERT_TRUE(WaitUntil([&] { return runWorker->Pending() == 7 && singleWorker->Pending() == 7; }));
  EXPECT_EQ(byRun.uMsg.Count(), 0);

  // (advance, messages in each queue then): the base tick is the first
  // send's; 206 is due a millisecond after the others.
  const std::vector<std::pair<Tick, int>> steps = {{150, 1}, {50, 6}, {1, 7}};
  for (const auto& step : steps) {
    const Tick advance = step.first;
    const int count = step.second;
    clock.Advance(advance);
    ASSERT_TRUE(WaitUntil([&] { return byRun.uMsg.Count() == count && oneByOne.uMsg.Count() == count; }))
        << "after +" << advance << ": " << byRun.uMsg.Count() << " / " << oneByOne.uMsg.Count();
    EXPECT_EQ(runWorker->Pending(), 7 - count);
    EXPECT_EQ(singleWorker->Pending(), 7 - count);
  }

  const auto got = Drain(byRun);
  const auto want = Drain(oneByOne);
  ASSERT_EQ(got.size(), want.size());
  std::vector<std::int32_t> idents;
  for (std::size_t i = 0; i < got.size(); ++i) {
    idents.push_back(got[i].wIdent);
    EXPECT_EQ(got[i].wIdent, want[i].wIdent) << i;
    EXPECT_EQ(got[i].wParam, want[i].wParam) << i;
    EXPECT_EQ(got[i].nParam1, want[i].nParam1) << i;
    EXPECT_EQ(got[i].nParam2, want[i].nParam2) << i;
    EXPECT_EQ(got[i].nParam3, want[i].nParam3) << i;
    EXPECT_EQ(got[i].nParam4, want[i].nParam4) << i;
    EXPECT_EQ(got[i].sMsg, want[i].sMsg) << i;
    EXPECT_EQ(got[i].dwDeliveryTime, 0) << i;
    EXPECT_TRUE(got[i].boLateDelivery) << i;
  }
  EXPECT_EQ(idents, (std::vector<std::int32_t>{100, 201, 202, 203, 204, 205, 206}));
  StopMsgWorkers();
}

TEST(DelayMsgTest, EntriesOfGoneReceiversAreFreedAndLeftoversFreedAtStop) {
  FakeClock clock;
  FakeRegistry reg;
  FakeWorld world;
  int map = 0;
  StartMsgWorkers();
  {
    FakeObj gone;
    gone.envir = &map;
    gone.world = &world;
    gone.uMsg.SendDelayMsg(nullptr, RM_HIT, 0, 0, 0, 0, "", 10);
    TDelayMsgRun run(gone.uMsg);
    for (int i = 0; i < 3; ++i) run.Add(nullptr, RM_HIT, i, 0, 0, 0, "a text longer than a short string", 10);
    run.Post();
    ASSERT_TRUE(WaitUntil([&] { return DelayMsgThreadAt(0)->Pending() == 4; }));
  }
  clock.Advance(100);
  ASSERT_TRUE(WaitUntil([&] { return DelayMsgThreadAt(0)->Pending() == 0; }));

  FakeObj later;
  later.envir = &map;
  later.world = &world;
  later.uMsg.SendDelayMsg(nullptr, RM_HIT, 0, 0, 0, 0, "never", 100000);
  {
    TDelayMsgRun run(later.uMsg);
    for (int i = 0; i < 3; ++i) run.Add(nullptr, RM_HIT, i, 0, 0, 0, "a text longer than a short string", 100000);
  }
  StopMsgWorkers();  // the leak checker sees that the waiting entries are freed
  EXPECT_EQ(later.uMsg.Count(), 0);

  // A delayed message that reaches a worker once it has stopped (a world
  // thread still casting while the workers close) is freed, not left behind.
  TDelayMsgThread stopped;
  stopped.StartRun();
  stopped.Stop();
  auto* late = new TSendMessage;
  late->sMsg = "a text longer than a short string";
  stopped.PostMsgDueAt(static_cast<std::uint32_t>(TM_DELAYMSG), 0, late, 5);
  EXPECT_EQ(stopped.Pending(), 0);
}

}  // namespace
}  // namespace quarn::test
