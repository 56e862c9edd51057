// Replays the script line fuzz corpus (and any crash files added to it).
#include <gtest/gtest.h>

#include "../../fuzz/targets/ScriptTargets.h"
#include "support/FuzzReplay.h"

namespace quarn {
namespace {

TEST(FuzzCorpus, QuestLineSeedsReplayCleanly) {
  EXPECT_GT(test::ReplayFuzzCorpus("quest_line", &fuzz::QuestLineTarget), 0);
  FreeLuaNameLists();
}

}  // namespace
}  // namespace quarn
