// Replays the script line fuzz corpus (and any crash files added to it).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "../../fuzz/targets/ScriptTargets.h"

namespace quarn {
namespace {

TEST(FuzzCorpus, QuestLineSeedsReplayCleanly) {
  namespace fs = std::filesystem;
  int n = 0;
  for (const auto& e : fs::directory_iterator(fs::path(QUARN_FIXTURES) / "fuzz" / "quest_line")) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(e.path().string());
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size() + 1]);
    std::memcpy(exact.get(), bytes.data(), bytes.size());
    fuzz::QuestLineTarget(exact.get(), bytes.size());
    ++n;
  }
  EXPECT_GT(n, 0);
  FreeLuaNameLists();
}

}  // namespace
}  // namespace quarn
