// The route finder gives, request for request, the very routes of the plain
// form of its search (kept here as the reference: node records indexed like
// the map's cells, flags read from the cells, the same open-list order), on
// a table of maps: open ground, rubble, walls with gaps, odd sizes around
// the finder's column length, map edges and corners, no route, a blocked
// goal, a blocked start and a start on the goal.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "MapTestKit.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "world/maps/PathFind.h"

namespace quarn::test {
namespace {

// The reference: A* with the octile heuristic, buckets by F (newest entry
// of the lowest bucket first), neighbours in the order up, up-right, right,
// down-right, down, down-left, left, up-left.
std::vector<TPathPoint> ReferenceRoute(TEnvirnoment& m, TPathPoint s, TPathPoint g) {
  constexpr int kX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  constexpr int kY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  auto octile = [&](int x, int y) {
    const std::uint32_t dx = std::uint32_t(std::abs(x - g.X)), dy = std::uint32_t(std::abs(y - g.Y));
    return 10 * (std::max(dx, dy) - std::min(dx, dy)) + 14 * std::min(dx, dy);
  };
  if (s == g) return {s};
  const int w = m.Width(), h = m.Height();
  auto open = [&](int x, int y) { return m.GetMapCellInfo(x, y)->Flag() == 0; };
  if (!open(g.X, g.Y)) return {};
  struct Node {
    bool seen = false, closed = false;
    std::uint32_t G = 0, father = 0;
  };
  struct Item {
    std::uint32_t F, G, node;
  };
  std::vector<Node> nodes(size_t(w) * size_t(h));
  std::vector<std::vector<Item>> buckets(1);
  const std::uint32_t base = octile(s.X, s.Y);
  const std::uint32_t start = std::uint32_t(s.X * h + s.Y), goal = std::uint32_t(g.X * h + g.Y);
  nodes[start] = {true, false, 0, start};
  buckets[0].push_back({base, 0, start});
  size_t cur = 0, count = 1;
  while (count > 0) {
    while (buckets[cur].empty()) ++cur;
    const Item it = buckets[cur].back();
    buckets[cur].pop_back();
    --count;
    Node& cn = nodes[it.node];
    if (cn.closed || it.G != cn.G) continue;
    if (it.node == goal) {
      std::vector<TPathPoint> r;
      for (std::uint32_t n = goal;; n = nodes[n].father) {
        r.push_back({int(n) / h, int(n) % h});
        if (n == start) break;
      }
      std::reverse(r.begin(), r.end());
      return r;
    }
    cn.closed = true;
    const int cx = int(it.node) / h, cy = int(it.node) % h;
    for (int d = 0; d < 8; ++d) {
      const int nx = cx + kX[d], ny = cy + kY[d];
      if (nx < 0 || ny < 0 || nx >= w || ny >= h || !open(nx, ny)) continue;
      const std::uint32_t n = std::uint32_t(nx * h + ny), ng = it.G + ((d & 1) ? 14 : 10);
      Node& nn = nodes[n];
      if (nn.seen && (nn.closed || ng >= nn.G)) continue;
      nn = {true, false, ng, it.node};
      const size_t b = ng + octile(nx, ny) - base;
      if (b >= buckets.size()) buckets.resize(b + 1);
      buckets[b].push_back({ng + octile(nx, ny), ng, n});
      cur = std::min(cur, b);
      ++count;
    }
  }
  return {};
}

// Rows of '.' and '#': a fraction of the cells blocked at random, plus
// vertical walls every `wallEvery` columns with one gap each.
std::vector<std::string> Rows(int w, int h, int blockedPct, unsigned seed, int wallEvery = 0) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> pct(0, 99);
  std::vector<std::string> rows(size_t(h), std::string(size_t(w), '.'));
  for (auto& r : rows)
    for (auto& c : r)
      if (pct(rng) < blockedPct) c = '#';
  if (wallEvery > 0)
    for (int x = wallEvery; x < w; x += wallEvery) {
      const int gap = int(rng() % unsigned(h));
      for (int y = 0; y < h; ++y)
        if (y != gap) rows[size_t(y)][size_t(x)] = '#';
    }
  return rows;
}

class PathFindSameRoutes : public ::testing::Test {
 protected:
  FakeClock clock;
  CaptureLog capture;
};

TEST_F(PathFindSameRoutes, EveryRequestOfATableOfMapsGivesTheReferenceRoute) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
  };
  const std::vector<Case> maps{
      {"open 40x25", OpenMapRows(40, 25)},
      {"rubble 50x50", Rows(50, 50, 20, 1)},
      {"dense rubble 37x29", Rows(37, 29, 35, 2)},
      {"walls 80x30", Rows(80, 30, 10, 3, 9)},
      {"two rows", Rows(60, 2, 10, 4)},
      {"two columns", Rows(2, 60, 10, 5)},
      // Heights around a power of two: the finder's columns hold the
      // height plus two frame slots.
      {"height 30", Rows(33, 30, 15, 6)},
      {"height 31", Rows(33, 31, 15, 7)},
      {"height 32", Rows(33, 32, 15, 8)},
      {"height 62", Rows(20, 62, 15, 9)},
      {"height 63", Rows(20, 63, 15, 10)},
  };
  for (const Case& c : maps) {
    SCOPED_TRACE(c.name);
    auto m = MakeMap(c.rows, "");  // no name: nothing is answered from memory
    const int w = m->Width(), h = m->Height();
    std::vector<std::pair<TPathPoint, TPathPoint>> requests{
        {{0, 0}, {w - 1, h - 1}}, {{w - 1, h - 1}, {0, 0}}, {{w - 1, 0}, {0, h - 1}},
        {{0, h - 1}, {w - 1, 0}}, {{0, 0}, {0, 0}},         {{w / 2, h / 2}, {0, h / 2}},
    };
    std::mt19937 rng(99);
    for (int i = 0; i < 40; ++i)
      requests.push_back({{int(rng() % unsigned(w)), int(rng() % unsigned(h))},
                          {int(rng() % unsigned(w)), int(rng() % unsigned(h))}});
    TPathFind f;
    int routes = 0, none = 0;
    for (const auto& [s, g] : requests) {
      SCOPED_TRACE(std::to_string(s.X) + "," + std::to_string(s.Y) + " -> " + std::to_string(g.X) + "," +
                   std::to_string(g.Y));
      const auto want = ReferenceRoute(*m, s, g);
      ASSERT_EQ(f.FindPath(m.get(), s, g), want);
      (want.empty() ? none : routes)++;
    }
    EXPECT_GT(routes, 0);
  }
  EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(PathFindSameRoutes, NoRouteABlockedGoalOrStartAndChangedCells) {
  std::vector<std::string> rows = Rows(30, 20, 0, 11, 10);
  // Close the gap of the first wall: the right part is out of reach.
  for (int y = 0; y < 20; ++y) rows[size_t(y)][10] = '#';
  rows[5][3] = '#';  // a blocked start
  auto m = MakeMap(rows, "");
  TPathFind f;
  const std::pair<TPathPoint, TPathPoint> requests[] = {
      {{0, 0}, {25, 10}},  // beyond the closed wall
      {{0, 0}, {10, 4}},   // on the wall
      {{3, 5}, {8, 15}},   // from a blocked cell: the search still starts there
      {{0, 19}, {9, 0}},
  };
  for (const auto& [s, g] : requests) EXPECT_EQ(f.FindPath(m.get(), s, g), ReferenceRoute(*m, s, g));
  EXPECT_TRUE(f.FindPath(m.get(), {0, 0}, {25, 10}).empty());
  EXPECT_FALSE(f.FindPath(m.get(), {3, 5}, {8, 15}).empty());

  // Cells opened and closed between searches are seen by the next one.
  for (int y = 0; y < 20; y += 4) m->SetMapXYFlag(10, y, true);
  m->SetMapXYFlag(2, 2, false);
  m->SetMapXYNoItem(4, 4, true);  // a no-drop cell blocks a route too
  for (const auto& [s, g] : requests) EXPECT_EQ(f.FindPath(m.get(), s, g), ReferenceRoute(*m, s, g));
  EXPECT_FALSE(f.FindPath(m.get(), {0, 0}, {25, 10}).empty());
}

}  // namespace
}  // namespace quarn::test
