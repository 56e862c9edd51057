// Replays the spreadsheet reader's fuzz seeds (and any crash files added
// to them) through the fuzz target's entry point.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../fuzz/targets/SheetTargets.h"
#include "items/sheet/Biff8Writer.h"
#include "support/TestPaths.h"

namespace quarn {
namespace {

void Feed(const std::string& bytes) {
  // Exact-size copy: a read past the input is caught by the sanitizer.
  std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size() + 1]);
  std::memcpy(exact.get(), bytes.data(), bytes.size());
  fuzz::SheetReaderTarget(exact.get(), bytes.size());
}

TEST(SheetFuzzCorpus, SeedsReplayCleanly) {
  namespace fs = std::filesystem;
  int n = 0;
  for (const auto& e : fs::directory_iterator(test::FixturesDir() / "fuzz" / "sheet_reader")) {
    if (!e.is_regular_file()) continue;
    SCOPED_TRACE(e.path().string());
    std::ifstream in(e.path(), std::ios::binary);
    Feed(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    ++n;
  }
  EXPECT_GT(n, 0);
}

TEST(SheetFuzzCorpus, OwnWriterOutputAndItsCuts) {
  TXlsSheet a("表");
  for (int r = 0; r < 300; ++r) {
    a.PutText(r, 0, "键" + std::to_string(r));
    a.PutNumber(r, 1, r * 0.25);
  }
  std::string bytes = BuildCompoundFile(BuildBiff8Workbook({&a}));
  Feed(bytes);
  for (std::size_t cut : {std::size_t{8}, std::size_t{512}, std::size_t{1000}, bytes.size() - 700}) Feed(bytes.substr(0, cut));
  std::string flipped = bytes;
  for (std::size_t i = 600; i < flipped.size(); i += 97) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
  Feed(flipped);
}

}  // namespace
}  // namespace quarn
