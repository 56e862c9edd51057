// What a hit asks of the buff table: a buff added with its schedule values
// and overlap count, the values read back and changed in place, run-time
// queries of absent buffs.
#include <gtest/gtest.h>

#include "MagicTestKit.h"

namespace quarn::test {
namespace {

class BuffHitQueriesTest : public MagicWorldTest {
 protected:
  void SetUp() override {
    MagicWorldTest::SetUp();
    mon = Actor("mon", 10, 10);
  }
  ScopedBuffTable table;
  SpellMover* mon = nullptr;
};

TEST_F(BuffHitQueriesTest, ScheduleValuesThroughTheCreatureInterface) {
  table.Add(10300);
  ICreatureBuff& buff = *mon->Buff();
  TOtherParam p;
  p.nParam1 = 7;
  p.nParam4 = 9;
  EXPECT_TRUE(buff.AddBuffParam(10300, 5, 2, p));
  EXPECT_FALSE(buff.AddBuffParam(10399, 5, 1, p)) << "no definition";
  TOtherParam* got = buff.FindOtherParam(10300);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->nParam1, 7);
  EXPECT_EQ(got->nParam4, 9);
  got->nParam1 = 3;  // a heal-over-time draws from its pool in place
  EXPECT_EQ(buff.FindOtherParam(10300)->nParam1, 3);
  EXPECT_EQ(buff.FindOtherParam(10399), nullptr);
  EXPECT_EQ(buff.BuffRunTime(10399), 0);
  EXPECT_FALSE(buff.BuffRunTimeOver(10399));
}

}  // namespace
}  // namespace quarn::test
