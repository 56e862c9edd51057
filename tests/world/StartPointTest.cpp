// Start points: safe-zone membership, home points and zone borders.
#include <gtest/gtest.h>

#include "MapTestKit.h"
#include "support/TempDir.h"
#include "world/maps/MapManager.h"
#include "world/maps/StartPointManage.h"

using namespace quarn;
using namespace quarn::test;

namespace {

// Corners are stored in the order given, which matters to the membership test. The centre is taken
// as passed, not worked out from the corners, so a zone that leaves it out has its centre at (0,
// 0).
std::unique_ptr<TStartPoint> Zone(const std::string& map, std::array<int, 8> c, int cx = 0, int cy = 0,
                                  int type = 0) {
  auto p = std::make_unique<TStartPoint>();
  p->sMapId = map;
  p->X1 = c[0], p->Y1 = c[1], p->X2 = c[2], p->Y2 = c[3];
  p->X3 = c[4], p->Y3 = c[5], p->X4 = c[6], p->Y4 = c[7];
  p->CenterX = cx;
  p->CenterY = cy;
  p->m_nType = type;
  return p;
}

}  // namespace

TEST(StartPoint, SafeZoneMembership) {
  TStartPointManager mgr;
  mgr.Add(Zone("Town", {10, 10, 10, 20, 20, 20, 20, 10}));  // rectangle
  mgr.Add(Zone("Field", {15, 5, 5, 15, 15, 25, 25, 15}));  // diamond
  mgr.Add(Zone("Back", {10, 10, 20, 10, 20, 20, 10, 20}));  // listed clockwise: holds nothing
  struct Case {
    const char* map;
    int x, y;
    bool in;
  } cases[] = {
      {"Town", 10, 15, true},  {"Town", 20, 20, true},   {"Town", 15, 15, true}, {"Town", 9, 15, false},
      {"Town", 15, 21, false}, {"town", 15, 15, false},  {"Field", 15, 15, true}, {"Field", 6, 6, false},
      {"Field", 15, 5, true},  {"Field", 25, 16, false}, {"Back", 15, 15, false}, {"Nowhere", 15, 15, false},
      {"Town", 2000000000, -2000000000, false},
  };
  // Points on an edge or corner count as inside, such as (10, 15) and (20, 20) in Town. In Field,
  // (25, 16) is out because 10 + 1 exceeds the diamond's reach of 10. Map names must match in
  // case.
  for (auto& c : cases) EXPECT_EQ(mgr.InSafeZone(c.x, c.y, c.map), c.in) << c.map << " " << c.x << "," << c.y;
}

TEST(StartPoint, SafeZoneByRange) {
  TStartPointManager mgr;
  mgr.Add(Zone("Town", {10, 10, 10, 20, 20, 20, 20, 10}));
  // Range 3 around (22, 15) spans x 19 to 25 and y 12 to 18, so its corner (19, 12) lies in the
  // zone. Range 1 starts at x 21, just past the edge at 20.
  EXPECT_TRUE(mgr.InSafeZoneEX(22, 15, 3, "Town"));   // two cells outside: a corner reaches in
  EXPECT_FALSE(mgr.InSafeZoneEX(22, 15, 1, "Town"));
  EXPECT_TRUE(mgr.InSafeZoneEX(15, 15, 0, "Town"));
  EXPECT_FALSE(mgr.InSafeZoneEX(15, 15, 0, "TOWN"));
}

TEST(StartPoint, HomePointAndIndex) {
  TStartPointManager mgr;
  mgr.Add(Zone("Town", {0, 0, 0, 9, 9, 9, 9, 0}, 100, 100));
  mgr.Add(Zone("Town", {0, 0, 0, 9, 9, 9, 9, 0}, 300, 300));
  std::string map = "unchanged";
  std::int32_t x = -1, y = -1;
  // The distance is judged per axis and must stay below 50: (349, 251) is 49 from 300 both ways,
  // though about 69 in a straight line.
  EXPECT_TRUE(mgr.GetHomePoint("Town", 349, 251, map, x, y));
  EXPECT_EQ(map, "Town");
  EXPECT_EQ(x, 300);
  EXPECT_FALSE(mgr.GetHomePoint("Town", 150, 100, map, x, y));  // 50 cells from every centre
  // A failed lookup leaves the outputs alone, so x still holds the earlier result.
  EXPECT_EQ(x, 300);
  EXPECT_EQ(mgr.Count(), 2);
  EXPECT_NE(mgr.GetPoint(1), nullptr);
  EXPECT_EQ(mgr.GetPoint(2), nullptr);
  EXPECT_EQ(mgr.GetPoint(-1), nullptr);
}

TEST(StartPoint, BordersOfTypedZones) {
  TempDir dir;
  WriteTestMap(dir, "Map/Town.map", OpenMapRows(40, 40));
  ScopedServices sv;
  std::vector<std::array<int, 4>> events;
  // Records each requested border cell in place of a real event, so it has to be set before
  // BuildSafeZone runs.
  sv->NewZoneEvent = [&](TEnvirnoment*, int x, int y, int type, std::int64_t, int effect) {
    events.push_back({x, y, type, effect});
    return true;
  };
  TMapManager maps;
  maps.SetProgramDir(dir.path());
  ASSERT_NE(maps.AddMapInfo("Town", "", "", 1, MakeDefaultMapFlag()), nullptr);
  TStartPointManager mgr;
  mgr.Add(Zone("Town", {10, 10, 10, 20, 20, 20, 20, 10}, 15, 15, 3));  // half-size 5: 40 border cells
  mgr.Add(Zone("Town", {0, 0, 0, 4, 4, 4, 4, 0}, 2, 2, 0));            // type 0: no border
  mgr.Add(Zone("Gone", {0, 0, 0, 4, 4, 4, 4, 0}, 2, 2, 5));            // no such map
  mgr.BuildSafeZone(maps);
  ASSERT_EQ(events.size(), 40u);
  // The set drops repeats: 40 distinct cells from 40 events means that no corner is placed twice.
  // The ring is 11 x 11 less 9 x 9, or 121 - 81.
  std::set<std::pair<int, int>> cells;
  for (auto& e : events) {
    cells.insert({e[0], e[1]});
    EXPECT_EQ(e[2], 3);
    EXPECT_EQ(e[3], 4441);
    EXPECT_TRUE(e[0] == 10 || e[0] == 20 || e[1] == 10 || e[1] == 20);
  }
  EXPECT_EQ(cells.size(), 40u);
  EXPECT_TRUE(mgr.InSafeZone(2, 2, "Town"));  // the untyped zone still counts

  // The centre stays (0, 0) here, yet the border surrounds (15, 15): its cells follow from the
  // corners.
  auto diamond = *Zone("Town", {15, 5, 5, 15, 15, 25, 25, 15});
  auto border = SafeZoneBorderCells(diamond);
  EXPECT_EQ(border.size(), 40u);
  for (auto& [x, y] : border) EXPECT_EQ(std::abs(x - 15) + std::abs(y - 15), 10);
}
