// The route search of a world thread: shortest routes over the eight moves,
// map edges, blocked and unreachable goals, bad requests and the memory of
// answers.
#include <gtest/gtest.h>

#include "MapTestKit.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "world/maps/PathFind.h"

namespace quarn::test {
namespace {

std::uint32_t RouteCost(const std::vector<TPathPoint>& r) {
  std::uint32_t c = 0;
  for (size_t i = 1; i < r.size(); ++i) {
    const int dx = std::abs(r[i].X - r[i - 1].X), dy = std::abs(r[i].Y - r[i - 1].Y);
    EXPECT_TRUE(dx <= 1 && dy <= 1 && dx + dy > 0) << "not a single step at " << i;
    c += (dx && dy) ? 14 : 10;
  }
  return c;
}

// Every step of the route stands on a walkable cell of the picture.
void ExpectOnFloor(const std::vector<std::string>& rows, const std::vector<TPathPoint>& r) {
  for (auto& p : r) EXPECT_EQ(rows[size_t(p.Y)][size_t(p.X)], '.') << p.X << "," << p.Y;
}

class PathFindTest : public ::testing::Test {
 protected:
  FakeClock clock;
  CaptureLog capture;
};

TEST_F(PathFindTest, StartEqualToGoalIsOneCell) {
  auto m = MakeOpenMap(5, 5);
  TPathFind f;
  auto r = f.FindPath(m.get(), {2, 2}, {2, 2});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], (TPathPoint{2, 2}));
}

TEST_F(PathFindTest, ThreeDiagonalStepsOnOpenGround) {
  auto m = MakeOpenMap(10, 10);
  TPathFind f;
  auto r = f.FindPath(m.get(), {1, 1}, {4, 4});
  const std::vector<TPathPoint> want{{1, 1}, {2, 2}, {3, 3}, {4, 4}};
  EXPECT_EQ(r, want);
}

TEST_F(PathFindTest, RoutesAreShortestByCost) {
  // A wall with one gap: the route must go round through the gap.
  const std::vector<std::string> rows{
      "..........",
      "..........",
      "#########.",
      "..........",
      "..........",
  };
  auto m = MakeMap(rows);
  TPathFind f;
  auto r = f.FindPath(m.get(), {0, 0}, {0, 4});
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.front(), (TPathPoint{0, 0}));
  EXPECT_EQ(r.back(), (TPathPoint{0, 4}));
  ExpectOnFloor(rows, r);
  // Through the gap at (9,2): 2 diagonal and 7 straight steps each way.
  EXPECT_EQ(RouteCost(r), 2u * (2 * 14 + 7 * 10));
}

TEST_F(PathFindTest, EdgesAndTheLastCellAreReachable) {
  auto m = MakeOpenMap(8, 6);
  TPathFind f;
  struct Case {
    TPathPoint s, g;
    size_t cells;
  };
  const Case cases[] = {
      {{0, 0}, {7, 0}, 8},  // top row
      {{7, 0}, {7, 5}, 6},  // right column
      {{0, 0}, {7, 5}, 8},  // to the last cell of the map
      {{7, 5}, {0, 5}, 8},  // from the last cell along the bottom row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.g.X) + "," + std::to_string(c.g.Y));
    auto r = f.FindPath(m.get(), c.s, c.g);
    ASSERT_EQ(r.size(), c.cells);
    EXPECT_EQ(r.front(), c.s);
    EXPECT_EQ(r.back(), c.g);
  }
}

TEST_F(PathFindTest, BlockedAndUnreachableGoalsGiveNoRoute) {
  const std::vector<std::string> rows{
      ".....",
      ".###.",
      ".#.#.",
      ".###.",
      "....#",
  };
  auto m = MakeMap(rows);
  TPathFind f;
  EXPECT_TRUE(f.FindPath(m.get(), {0, 0}, {1, 1}).empty());  // a wall
  EXPECT_TRUE(f.FindPath(m.get(), {0, 0}, {2, 2}).empty());  // walled in
  EXPECT_TRUE(f.FindPath(m.get(), {0, 0}, {4, 4}).empty());  // wall in the corner
  EXPECT_EQ(f.SearchCount(), 3u);
  EXPECT_EQ(capture.Count(), 0u);  // nothing to log: honest requests
}

TEST_F(PathFindTest, BadRequestsGiveAnEmptyRouteAndOneLogLine) {
  auto m = MakeOpenMap(5, 5, "Known");
  TPathFind f([&](const std::string& n) { return n == "Known" ? m.get() : nullptr; });
  EXPECT_TRUE(f.FindPath("Nowhere", {0, 0}, {1, 1}).empty());
  EXPECT_EQ(capture.Count(), 1u);
  EXPECT_TRUE(f.FindPath("Known", {0, 0}, {5, 1}).empty());
  EXPECT_TRUE(f.FindPath("Known", {-1, 0}, {1, 1}).empty());
  EXPECT_EQ(capture.Count(), 3u);
  EXPECT_EQ(f.SearchCount(), 0u);
  EXPECT_EQ(f.FindPath("Known", {0, 0}, {1, 1}).size(), 2u);
}

TEST_F(PathFindTest, AnswersAreRememberedByExactKeyUntilTheyExpire) {
  std::vector<std::string> rows = OpenMapRows(12, 12);
  auto m = MakeMap(rows, "Cart");
  TPathFind f;
  auto first = f.FindPath(m.get(), {0, 0}, {11, 11});
  EXPECT_EQ(f.SearchCount(), 1u);
  EXPECT_EQ(f.FindPath(m.get(), {0, 0}, {11, 11}), first);
  EXPECT_EQ(f.SearchCount(), 1u);  // from memory

  // A start near the first one is its own request: the route starts there.
  auto near = f.FindPath(m.get(), {1, 0}, {11, 11});
  EXPECT_EQ(f.SearchCount(), 2u);
  EXPECT_EQ(near.front(), (TPathPoint{1, 0}));

  // A failure is remembered too, but only until it expires.
  m->SetCellFlag(5, 5, CELL_NOWALK);  // (5,5) becomes a wall
  EXPECT_TRUE(f.FindPath(m.get(), {0, 5}, {5, 5}).empty());
  m->SetCellFlag(5, 5, 0);
  EXPECT_TRUE(f.FindPath(m.get(), {0, 5}, {5, 5}).empty());
  const auto searches = f.SearchCount();
  clock.Advance(TPathFind::kCacheLifeMs + 1);
  EXPECT_EQ(f.FindPath(m.get(), {0, 5}, {5, 5}).size(), 6u);
  EXPECT_EQ(f.SearchCount(), searches + 1);
}

TEST_F(PathFindTest, TheMemoryIsBounded) {
  auto m = MakeOpenMap(64, 40, "Big");
  TPathFind f;
  for (int i = 0; i < int(TPathFind::kCacheMax) + 10; ++i) f.FindPath(m.get(), {i % 64, (i / 64) % 40}, {63, 39});
  EXPECT_EQ(f.CacheCount(), TPathFind::kCacheMax);
  // The oldest answer went first: asking it again searches anew.
  const auto n = f.SearchCount();
  f.FindPath(m.get(), {0, 0}, {63, 39});
  EXPECT_EQ(f.SearchCount(), n + 1);
}

TEST_F(PathFindTest, NodeArraysAreReusedAcrossSearchesAndMaps) {
  auto a = MakeOpenMap(30, 30, "A");
  const std::vector<std::string> rows{
      ".#...",
      ".#.#.",
      ".#.#.",
      "...#.",
  };
  auto b = MakeMap(rows, "B");
  TPathFind f;
  for (int i = 0; i < 50; ++i) {
    auto r = f.FindPath(a.get(), {i % 30, 0}, {29 - i % 30, 29});
    ASSERT_FALSE(r.empty());
    const std::uint32_t dx = std::uint32_t(std::abs(29 - 2 * (i % 30)));
    EXPECT_EQ(RouteCost(r), 14 * dx + 10 * (29 - dx));
  }
  auto r = f.FindPath(b.get(), {0, 0}, {4, 0});
  ExpectOnFloor(rows, r);
  EXPECT_EQ(RouteCost(r), 82u);  // round both walls
}

}  // namespace
}  // namespace quarn::test
