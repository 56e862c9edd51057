// Per-cell flags, the no-move points of the map flags and the view range.
#include <gtest/gtest.h>

#include "MapTestKit.h"

using namespace quarn;
using namespace quarn::test;

// Checks cell flags, no-move points, the view range and stepping on small maps drawn as text or
// left open. Off the map IsValidCell answers true and CheckMapXYNoItem false, so neither can serve
// as a bounds test; GetMapCellInfo returns null there. Flags can be changed after loading, and the
// setters ignore cells outside. The view range is shared by the whole process, so the test that
// changes it has to work it out again at the end.
TEST(CellFlags, ValidCellAndNoItemOutsideTheMap) {
  auto m = MakeMap({"..x", "...", "..."});
  EXPECT_TRUE(m->IsValidCell(-1, 0));
  EXPECT_TRUE(m->IsValidCell(3, 3));
  EXPECT_FALSE(m->IsValidCell(2, 0));
  EXPECT_TRUE(m->IsValidCell(0, 0));
  EXPECT_FALSE(m->CheckMapXYNoItem(-1, 0));
  EXPECT_FALSE(m->CheckMapXYNoItem(3, 3));
  EXPECT_EQ(m->GetMapCellInfo(3, 0), nullptr);
}

TEST(CellFlags, SetFlagAndNoItem) {
  auto m = MakeMap({"###", "...", "..."});
  m->SetMapXYFlag(1, 1, false);
  EXPECT_FALSE(m->GetMapCellInfo(1, 1)->FlagCanMove());
  EXPECT_FALSE(m->IsValidCell(1, 1));
  m->SetMapXYFlag(1, 1, true);
  EXPECT_TRUE(m->GetMapCellInfo(1, 1)->FlagCanMove());
  m->SetMapXYFlag(0, 0, true);  // a wall of the file becomes walkable
  EXPECT_TRUE(m->GetMapCellInfo(0, 0)->FlagCanMove());

  m->SetMapXYNoItem(2, 2, true);
  EXPECT_TRUE(m->CheckMapXYNoItem(2, 2));
  m->SetMapXYNoItem(2, 2, false);
  EXPECT_TRUE(m->CheckMapXYNoItem(2, 2));
  m->SetMapXYFlag(9, 9, false);  // outside: nothing happens
}

TEST(CellFlags, NoMovePointsFromTheMapFlags) {
  // An entry without a usable x and y is dropped, which also holds for an x of 0. A missing or
  // unreadable range keeps the point with -1, as in "7#8" and "3#3#x".
  struct Case {
    const char* text;
    std::vector<std::array<int, 3>> want;
  } cases[] = {
      {"10#20#3|0#5#2|7#8", {{10, 20, 3}, {7, 8, -1}}},
      {"", {}},
      {"|||", {}},
      {"a#b#c|3#3#x", {{3, 3, -1}}},
      {"5#6#7", {{5, 6, 7}}},
  };
  for (auto& c : cases) {
    auto m = MakeOpenMap(4, 4);
    m->Flag.sNOCANMOVEPOINT = c.text;
    // The text is read during Initialize, so it has to be set before this call.
    m->Initialize(m->Width(), m->Height());
    ASSERT_EQ(m->m_NoMovePointList.size(), c.want.size()) << c.text;
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(m->m_NoMovePointList[i].nX, c.want[i][0]);
      EXPECT_EQ(m->m_NoMovePointList[i].nY, c.want[i][1]);
      EXPECT_EQ(m->m_NoMovePointList[i].nRange, c.want[i][2]);
    }
  }
}

TEST(CellFlags, ViewRangeFromPlayerViewRange) {
  // Ranges 8 to 15 fit a division by the grid size of 4, rounded up: 10 gives 3, 15 gives 4. Both
  // 0 and 16 fall back to 2.
  const std::pair<int, int> cases[] = {{8, 2}, {10, 3}, {12, 3}, {15, 4}, {16, 2}, {0, 2}};
  for (auto [range, grids] : cases) {
    TMapSettings s;
    s.HUMVIEWRANGE = range;
    ScopedMapSettings scope(s);
    TEnvirnoment::DoSetViewRangeParam();
    EXPECT_EQ(cvMapRange.load(), grids) << range;
    EXPECT_EQ(CCMapGridRange, 4);
  }
  // The settings are back to their old values by now, but the range derived from them is not until
  // it is worked out again.
  TEnvirnoment::DoSetViewRangeParam();
}

TEST(CellFlags, ValidEnvirAndFreeLog) {
  auto m = MakeOpenMap(4, 4, "FreedMap");
  // The address is taken while the map lives and serves afterwards just as a key for the log; it
  // is not followed.
  const void* id = m.get();
  EXPECT_TRUE(m->ValidEnvir());
  m.reset();
  EXPECT_NE(EnvirFreeLogLookup(id).find("FreedMap"), std::string::npos);
}

TEST(CellFlags, NextPositionStaysInsideTheMap) {
  auto m = MakeOpenMap(10, 10);
  struct Case {
    int x, y, dir, step;
    bool moved;
    int nx, ny;
  } cases[] = {
      {0, 5, DR_UPRIGHT, 1, true, 1, 4},   {9, 5, DR_UPRIGHT, 1, false, 9, 5}, {0, 5, DR_DOWNLEFT, 1, false, 0, 5},
      {5, 5, DR_DOWN, 2, true, 5, 7},      {5, 0, DR_UP, 1, false, 5, 0},      {5, 5, 8, 1, false, 5, 5},
      {5, 9, DR_LEFT, 3, true, 2, 9},      {5, 5, DR_UPLEFT, 5, true, 0, 0},   {5, 5, DR_UPLEFT, 6, false, 5, 5},
      {5, 5, -1, 1, false, 5, 5},          {5, 5, DR_UP, 1, true, 5, 4},       {5, 5, DR_RIGHT, 1, true, 6, 5},
      {5, 5, DR_DOWNRIGHT, 1, true, 6, 6}, {5, 5, DR_DOWNLEFT, 1, true, 4, 6}, {5, 5, DR_RIGHT, 0, false, 5, 5},
  };
  for (auto& c : cases) {
    // The start value of -1 shows that a refused step writes its results too: they become the
    // starting cell. A step that would leave the map is refused whole, not shortened: 5 up-left
    // from (5, 5) reaches (0, 0), 6 does not move.
    std::int32_t nx = -1, ny = -1;
    EXPECT_EQ(m->GetNextPosition(c.x, c.y, c.dir, c.step, nx, ny), c.moved) << c.x << "," << c.y << " d" << c.dir;
    EXPECT_EQ(nx, c.nx);
    EXPECT_EQ(ny, c.ny);
  }
}
