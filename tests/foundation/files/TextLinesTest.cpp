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

}  // namespace
}  // namespace quarn
