#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/files/TextLines.h"

namespace quarn {
namespace {

using Lines = std::vector<std::string>;

TEST(TextLines, SplitAndTrim) {
  struct Case {
    const char* text;
    Lines want;
  } cases[] = {
      {"", {}},           {"a", {"a"}},           {"a\r\n", {"a"}},        {"a\r\n\r\n", {"a", ""}},
      {"a\rb", {"a", "b"}}, {"a\n\rb", {"a", "", "b"}}, {"\n", {""}},
  };
  for (auto& c : cases) EXPECT_EQ(SplitTextLines(c.text), c.want) << c.text;
  EXPECT_EQ(JoinTextLines({"a", ""}), "a\r\n\r\n");
  EXPECT_EQ(TrimBlanks(" \t\x01x y\r "), "x y");
  // UTF-16 without a pair partner or with an odd byte decodes without crashing.
  EXPECT_EQ(DecodeTextBytes(std::string("\xFF\xFE\x00\xD8" "A", 5)), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

// A list file's notes stay where they are; the records take the places of
// the old record lines in order, those past them follow at the end.
TEST(TextLines, RewrittenListsKeepTheirNoteLines) {
  const auto isRecord = [](const std::string& l) { return !l.empty() && l[0] != ';'; };
  struct Case {
    Lines old, records, want;
  } cases[] = {
      {{}, {"a", "b"}, {"a", "b"}},
      {{";head", "x", "", ";mid", "y"}, {"a", "b"}, {";head", "a", "", ";mid", "b"}},
      {{";head", "x", "y", ";tail"}, {"a"}, {";head", "a", ";tail"}},              // one record fewer
      {{";head", "x", ";tail"}, {"a", "b", "c"}, {";head", "a", ";tail", "b", "c"}},  // more records
      {{";only"}, {}, {";only"}},
  };
  for (const Case& c : cases) EXPECT_EQ(KeepNoteLines(c.old, isRecord, c.records), c.want) << c.old.size();
}

}  // namespace
}  // namespace quarn
