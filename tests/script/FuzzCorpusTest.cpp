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

namespace quarn {
namespace {

TEST(FuzzCorpus, ScriptCompilerSeedsReplayCleanly) {
  EXPECT_GT(test::ReplayFuzzCorpus("script_compiler", &fuzz::ScriptCompilerTarget), 0);
}

}  // namespace
}  // namespace quarn
