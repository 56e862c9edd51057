#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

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

// The permission a rewrite leaves: never wider than asked for, an existing
// narrower one kept.
TEST(FileUtil, AtomicWriteNeverWidensThePermission) {
  test::TempDir dir;
  struct Case {
    unsigned before;  // 0: no file yet
    unsigned asked;
    unsigned after;
  } cases[] = {
      {0644, 0600, 0600},  // a secret file an operator opened up is private again
      {0600, 0644, 0600},  // a private file stays private
      {0640, 0600, 0600},
      {0666, 0644, 0644},
      {0, 0600, 0600},
  };
  const mode_t oldMask = ::umask(022);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    auto p = (dir / "secret.txt").string();
    ::unlink(p.c_str());
    if (c.before) {
      dir.Write("secret.txt", "old");
      ASSERT_EQ(::chmod(p.c_str(), c.before), 0);
    }
    ASSERT_TRUE(WriteFileAtomic(p, "new", c.asked));
    struct stat st{};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.after);
  }
  ::umask(oldMask);
}

TEST(FileUtil, TheTemporaryFileIsNeverOpenedThroughALink) {
  test::TempDir dir;
  dir.Write("victim.txt", "keep");
  const auto victim = (dir / "victim.txt").string();
  // Planted where a write with a foreseeable name (process id and a count)
  // would have put its temporary file.
  const auto link = (dir / ("token.txt.tmp" + std::to_string(::getpid()) + "_0")).string();
  ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
  // A link (or any file) at the name is refused, not followed.
  errno = 0;
  EXPECT_LT(OpenNewFileExclusive(link, 0600), 0);
  EXPECT_EQ(errno, EEXIST);
  std::string got;
  ASSERT_TRUE(ReadFileBytes(victim, got));
  EXPECT_EQ(got, "keep");

  // The write's own temporary names are not the foreseeable ones, and a
  // write leaves nothing behind but the file.
  const auto token = (dir / "token.txt").string();
  ASSERT_TRUE(WriteFileAtomic(token, "secret", 0600));
  ASSERT_TRUE(WriteFileAtomic(token, "secret2", 0600));
  ASSERT_TRUE(ReadFileBytes(victim, got));
  EXPECT_EQ(got, "keep");
  ASSERT_TRUE(ReadFileBytes(token, got));
  EXPECT_EQ(got, "secret2");
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 3);  // victim, the planted link, the token
}

}  // namespace
}  // namespace quarn
