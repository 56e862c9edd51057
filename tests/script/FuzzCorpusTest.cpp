// Replays the script line fuzz corpus (and any crash files added to it).
#include <gtest/gtest.h>

#include "../../fuzz/targets/LuaLoaderTargets.h"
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

namespace quarn {
namespace {

// The Lua loader's seeds hold the strict-globals idiom, an endless __index
// on the globals and the long C calls: each must load, be entered and end.
TEST(FuzzCorpus, LuaLoaderSeedsReplayCleanly) {
  EXPECT_GT(test::ReplayFuzzCorpus("lua_loader", &fuzz::LuaLoaderTarget), 0);
}

}  // namespace
}  // namespace quarn
