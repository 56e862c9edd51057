// Delayed messages reach the receiver's world thread in due order.
#include <gtest/gtest.h>

#include "engine/DelayMsgThread.h"
#include "engine/EngineDoubles.h"
#include "engine/MsgWorkers.h"
#include "foundation/wire/idents/ObjectIdents.h"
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
    ASSERT_TRUE(WaitUntil([&] { return DelayMsgThreadAt(0)->Pending() == 1; }));
  }
  clock.Advance(100);
  ASSERT_TRUE(WaitUntil([&] { return DelayMsgThreadAt(0)->Pending() == 0; }));

  FakeObj later;
  later.envir = &map;
  later.world = &world;
  later.uMsg.SendDelayMsg(nullptr, RM_HIT, 0, 0, 0, 0, "never", 100000);
  StopMsgWorkers();  // the leak checker sees that the waiting entry is freed
  EXPECT_EQ(later.uMsg.Count(), 0);
}

}  // namespace
}  // namespace quarn::test
