// Replays the json2tbl fuzz corpus (and any crash files added to it).
#include <gtest/gtest.h>

#include "../../fuzz/targets/LuaTargets.h"
#include "support/FuzzReplay.h"

namespace quarn {
namespace {

TEST(LuaFuzzCorpus, Json2TblSeedsReplayCleanly) {
  EXPECT_GT(test::ReplayFuzzCorpus("json2tbl", &fuzz::LuaJson2TblTarget), 0);
}

}  // namespace
}  // namespace quarn
