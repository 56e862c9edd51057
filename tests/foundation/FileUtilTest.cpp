#include <gtest/gtest.h>

#include "foundation/FileUtil.h"
#include "support/CaptureLog.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

TEST(FileUtil, NormaliseRelativeNames) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: refused
  } cases[] = {
      {"a\\b.txt", "a/b.txt"}, {"./a//b", "a/b"},     {"a/../b", "b"},   {"..\\x", nullptr},
      {"a/../../x", nullptr},  {"/etc/passwd", nullptr}, {"C:\\x", nullptr}, {"", nullptr},
      {".", nullptr},
  };
  for (auto& c : cases) {
    std::string out;
    bool ok = NormaliseRelativeName(c.in, out);
    EXPECT_EQ(ok, c.out != nullptr) << c.in;
    if (c.out) {
      EXPECT_EQ(out, c.out) << c.in;
    }
  }
}

TEST(FileUtil, ResolveIgnoresCaseAndRefusesEscapes) {
  test::TempDir dir;
  dir.Write("Envir/QuestDiary/Test.TXT", "x");
  std::string out;
  ASSERT_TRUE(ResolveUnderRoot(dir.path().string(), "envir\\questdiary\\test.txt", out));
  EXPECT_EQ(out, (dir / "Envir/QuestDiary/Test.TXT").string());
  ASSERT_TRUE(ResolveUnderRoot(dir.path().string(), "Envir/New/file.txt", out));
  EXPECT_EQ(out, (dir / "Envir/New/file.txt").string());
  test::CaptureLog log;
  EXPECT_FALSE(ResolveUnderRoot(dir.path().string(), "../../etc/passwd", out, "script"));
  EXPECT_TRUE(log.Contains("script"));
}

TEST(FileUtil, AtomicWriteReplacesWhole) {
  test::TempDir dir;
  auto p = (dir / "a/b/c.txt").string();
  ASSERT_TRUE(WriteFileAtomic(p, "first"));
  ASSERT_TRUE(WriteFileAtomic(p, "2"));
  std::string got;
  ASSERT_TRUE(ReadFileBytes(p, got));
  EXPECT_EQ(got, "2");
  std::string err;
  EXPECT_FALSE(ReadFileBytes((dir / "missing").string(), got, &err));
  EXPECT_FALSE(err.empty());
}

}  // namespace
}  // namespace quarn
