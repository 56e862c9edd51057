// A map's block bits: one bit per cell, set where the flag byte is not 0,
// a blocked frame around the map, and every way of changing a flag keeps
// them in step (loading, the flag setters, a mirror's copy).
#include <gtest/gtest.h>

#include "MapTestKit.h"
#include "world/maps/CellBlockBits.h"

namespace quarn::test {
namespace {

// The bits agree with the flag bytes everywhere, and the frame is blocked.
void ExpectInStep(TEnvirnoment& m) {
  const TCellBlockBits& b = m.BlockBits();
  ASSERT_FALSE(b.Empty());
  const int w = m.Width(), h = m.Height();
  for (int x = -1; x <= w; ++x)
    for (int y = -1; y <= h; ++y) {
      const bool inside = m.InMap(x, y);
      const bool want = !inside || m.GetMapCellInfo(x, y)->Flag() != 0;
      ASSERT_EQ(b.Blocked(b.Slot(x, y)), want) << x << "," << y;
      if (inside) {
        ASSERT_EQ(b.SlotX(b.Slot(x, y)), x);
        ASSERT_EQ(b.SlotY(b.Slot(x, y)), y);
      }
    }
}

TEST(CellBlockBits, FollowLoadingTheFlagSettersAndAMirrorCopy) {
  const std::vector<std::string> rows{
      "..#....",
      ".###...",
      "......#",
  };
  auto m = MakeMap(rows, "Src");
  ExpectInStep(*m);
  m->SetMapXYFlag(2, 1, true);    // opened
  m->SetMapXYFlag(5, 0, false);   // closed
  m->SetMapXYNoItem(0, 2, true);  // no-drop cells block routes
  m->SetCellFlag(6, 2, 0);
  m->SetCellFlag(99, 0, CELL_NOWALK);  // off the map: nothing
  ExpectInStep(*m);
  EXPECT_TRUE(m->BlockBits().Blocked(m->BlockBits().Slot(0, 2)));
  EXPECT_FALSE(m->BlockBits().Blocked(m->BlockBits().Slot(2, 1)));

  TEnvirnoment copy;
  copy.sMapName = "Copy";
  copy.Assign(m.get(), 1, "");
  ExpectInStep(copy);
  copy.SetCellFlag(1, 0, CELL_NOVALID);  // the copy changes alone
  ExpectInStep(copy);
  EXPECT_FALSE(m->BlockBits().Blocked(m->BlockBits().Slot(1, 0)));
}

TEST(CellBlockBits, ColumnLengthIsAPowerOfTwoHoldingTheFrame) {
  struct Case {
    int h;
    std::uint32_t shift;
  };
  for (const Case c : {Case{2, 2}, Case{14, 4}, Case{30, 5}, Case{31, 6}, Case{1000, 10}, Case{65535, 17}}) {
    TCellBlockBits b;
    ASSERT_TRUE(b.Reset(3, c.h)) << c.h;
    EXPECT_EQ(b.Shift(), c.shift) << c.h;
    EXPECT_EQ(b.Slots(), size_t(5) << c.shift);
    EXPECT_FALSE(b.Blocked(b.Slot(2, c.h - 1)));
    EXPECT_TRUE(b.Blocked(b.Slot(2, c.h)));
    EXPECT_TRUE(b.Blocked(b.Slot(3, 0)));
  }
  // Too many slots for 32-bit numbers: refused, empty.
  TCellBlockBits big;
  EXPECT_FALSE(big.Reset(65535, 65535));
  EXPECT_TRUE(big.Empty());
}

}  // namespace
}  // namespace quarn::test
