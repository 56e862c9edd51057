// The start-up builds the safe-zone borders from the main thread while the
// world threads already run their maps: each map's border events are placed
// by that map's own world thread, never written into a running map from
// outside.
#include <array>
#include <atomic>
#include <memory>
#include <thread>

#include "CreatureMotionKit.h"
#include "world/maps/Event.h"
#include "world/maps/StartPointManage.h"
#include "world/thread/MapRunServices.h"

namespace quarn::test {
namespace {

std::unique_ptr<TStartPoint> SafeZoneThreadsZone(const std::string& map, std::array<int, 8> c, int type) {
  auto p = std::make_unique<TStartPoint>();
  p->sMapId = map;
  p->X1 = c[0], p->Y1 = c[1], p->X2 = c[2], p->Y2 = c[3];
  p->X3 = c[4], p->Y3 = c[5], p->X4 = c[6], p->Y4 = c[7];
  p->CenterX = (c[0] + c[4]) / 2;
  p->CenterY = (c[1] + c[5]) / 2;
  p->m_nType = type;
  return p;
}

// The real border events for one test.
struct SafeZoneThreadsServices {
  SafeZoneThreadsServices() { InstallMapRunServices(); }
  ~SafeZoneThreadsServices() { RemoveMapRunServices(); }
};

using SafeZoneThreads = MoveWorldTest;

TEST_F(SafeZoneThreads, EachMapsBordersArePlacedByItsOwnThread) {
  SafeZoneThreadsServices services;
  TEnvirnoment* one = AddOpenMap("0", 40, 40, 1);
  TEnvirnoment* two = AddOpenMap("1", 40, 40, 2);
  ASSERT_NE(one->m_ehr, two->m_ehr);
  // Meanwhile a creature on each map walks to and fro across its border.
  Mover* a = Spawn("a", one, 9, 10);
  Mover* b = Spawn("b", two, 9, 10);
  std::atomic<bool> built{false};
  auto pace = [&](TEnvirnoment* e, Mover* m) {
    for (int steps = 0; !built.load() || steps < 20; ++steps)
      On(e, [&] { m->WalkTo(static_cast<std::uint8_t>(steps % 2 == 0 ? DR_RIGHT : DR_LEFT), false); });
  };
  std::thread walkOne([&] { pace(one, a); });
  std::thread walkTwo([&] { pace(two, b); });
  TStartPointManager mgr;
  mgr.Add(SafeZoneThreadsZone("0", {8, 8, 8, 12, 12, 12, 12, 8}, 3));
  mgr.Add(SafeZoneThreadsZone("1", {8, 8, 8, 12, 12, 12, 12, 8}, 2));
  mgr.BuildSafeZone(*maps);
  built = true;
  walkOne.join();
  walkTwo.join();
  const std::size_t border = SafeZoneBorderCells(*SafeZoneThreadsZone("0", {8, 8, 8, 12, 12, 12, 12, 8}, 3)).size();
  ASSERT_GT(border, 0u);
  for (TEnvirnoment* e : {one, two}) {
    std::int32_t events = 0;
    On(e, [&] { events = e->EventManage->EventCount(); });
    EXPECT_EQ(events, static_cast<std::int32_t>(border)) << e->sMapName;
  }
}

// The start points are loaded while the world threads already ask whether
// their creatures stand in a safe zone: a reader meets either the list
// before an addition or the one after, never one being grown.
TEST(SafeZoneThreadsTable, ReadersSeeWholeListsWhileTheLoadAdds) {
  TStartPointManager mgr;
  constexpr int kPoints = 200;
  std::atomic<bool> done{false};
  std::atomic<int> seenMax{0};
  std::thread reader([&] {
    while (!done.load()) {
      int inside = 0;
      for (int i = 0; i < kPoints; ++i) inside += mgr.InSafeZone(i * 10 + 1, 1, "0") ? 1 : 0;
      const int count = mgr.Count();
      EXPECT_LE(inside, count);
      if (count > seenMax.load()) seenMax = count;
      std::string home;
      std::int32_t x = 0, y = 0;
      mgr.GetHomePoint("0", 1, 1, home, x, y);
    }
  });
  for (int i = 0; i < kPoints; ++i)
    mgr.Add(SafeZoneThreadsZone("0", {i * 10, 0, i * 10, 2, i * 10 + 2, 2, i * 10 + 2, 0}, 0));
  done = true;
  reader.join();
  EXPECT_EQ(mgr.Count(), kPoints);
  for (int i = 0; i < kPoints; ++i) EXPECT_TRUE(mgr.InSafeZone(i * 10 + 1, 1, "0")) << i;
  const TStartPoint* last = mgr.GetPoint(kPoints - 1);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->X1, (kPoints - 1) * 10);
}

}  // namespace
}  // namespace quarn::test
