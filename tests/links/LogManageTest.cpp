#include "links/gamelog/LogManage.h"

#include <gtest/gtest.h>

namespace quarn {
namespace {

TEST(LogManageTest, EntriesWaitInTheQueue) {
  TLogManage link("127.0.0.1", 1);
  link.AddLog("00010");
  link.AddLog("01047x");
  EXPECT_EQ(link.Queued(), 2u);
}

}  // namespace
}  // namespace quarn
