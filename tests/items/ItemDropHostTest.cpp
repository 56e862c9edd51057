// The item host of the monster drops answers the drop-set questions from the
// process's drop sets (every item may drop while there are none).
#include <gtest/gtest.h>

#include "engine/drops/DropSets.h"
#include "engine/drops/MonDrops.h"
#include "items/host/ItemParts.h"
#include "support/FakeClock.h"

namespace quarn {
namespace {

TEST(ItemDropHost, AsksTheProcesssDropSets) {
  test::FakeClock clock;
  TDropSetMgr sets{TDropSetMgr::TLinks{[]() -> IKeyValueStore* { return nullptr; }, [] { return 1; }}};
  sets.LoadRows({TDropSet{5, "x", 1, 60, 0}});
  clock.Advance(1000);
  IDropItems& host = ItemDropHost();

  SetDropSetMgr(nullptr);
  host.SetDropSet(5);
  EXPECT_TRUE(host.CanDrop(5));

  SetDropSetMgr(&sets);
  EXPECT_TRUE(host.CanDrop(5));
  host.SetDropSet(5);
  EXPECT_FALSE(host.CanDrop(5));
  EXPECT_TRUE(host.CanDrop(6));
  SetDropSetMgr(nullptr);
  EXPECT_TRUE(host.CanDrop(5));
}

}  // namespace
}  // namespace quarn
