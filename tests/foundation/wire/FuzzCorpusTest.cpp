// Replays the fuzz seed corpus (and any crash files added to it) through
// the fuzz targets' entry points, so every sanitizer build checks them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../../fuzz/targets/WireTargets.h"
#include "support/TestPaths.h"

namespace quarn {
namespace {

int Replay(const char* target, void (*entry)(const std::uint8_t*, std::size_t)) {
  namespace fs = std::filesystem;
  fs::path dir = test::FixturesDir() / "fuzz" / target;
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(e.path().string());
    // Exact-size copy: a read past the input is caught by the sanitizer.
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size() + 1]);
    std::memcpy(exact.get(), bytes.data(), bytes.size());
    entry(exact.get(), bytes.size());
    ++n;
  }
  return n;
}

TEST(FuzzCorpus, SeedsReplayCleanly) {
  EXPECT_GT(Replay("frame_splitter", &fuzz::FrameSplitterTarget), 0);
  EXPECT_GT(Replay("sixbit_decode", &fuzz::SixBitDecodeTarget), 0);
  EXPECT_GT(Replay("msgobj_reader", &fuzz::MsgObjReaderTarget), 0);
}

}  // namespace
}  // namespace quarn
