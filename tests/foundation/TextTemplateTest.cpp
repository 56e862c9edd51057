// Filling administrator-edited texts: placeholders that do not match the
// arguments, stray '%' and named placeholders never break the text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/TextTemplate.h"

namespace quarn {
namespace {

TEST(TextTemplateTest, PositionalPlaceholders) {
  struct Case {
    const char* text;
    std::vector<std::string> args;
    const char* want;
  } cases[] = {
      {"%d秒后才能再次发文字！！", {"5"}, "5秒后才能再次发文字！！"},
      {"(英雄) 守护位置：%d:%d", {"12", "34"}, "(英雄) 守护位置：12:34"},
      {"%s 的英雄", {"张三"}, "张三 的英雄"},
      // too few arguments: the rest stay as written
      {"守护位置：%d:%d", {"12"}, "守护位置：12:%d"},
      {"%s and %s", {}, "%s and %s"},
      // too many arguments: the extra ones are ignored
      {"no slots", {"a", "b"}, "no slots"},
      {"%d", {"1", "2", "3"}, "1"},
      // stray and escaped '%'
      {"100%", {"x"}, "100%"},
      {"%", {"x"}, "%"},
      {"50%% off %d", {"7"}, "50% off 7"},
      {"%x%y %5d %.2f %n", {"1"}, "%x%y %5d %.2f %n"},
      // printf conversions that would read memory are plain text here
      {"%p %n %lu %s", {"ok"}, "%p %n %lu ok"},
      // a placeholder glued to a lower-case letter is a named one, not a slot
      {"请%second秒后召唤 %s", {"5"}, "请%second秒后召唤 5"},
      {"%dx %d", {"9"}, "%dx 9"},
      {"恢复%dHP %d2", {"30", "4"}, "恢复30HP 42"},
      {"%s秒", {"3"}, "3秒"},
      // an argument holding placeholders is not expanded again
      {"%s-%s", {"%s", "b"}, "%s-b"},
      {"", {"a"}, ""},
  };
  for (auto& tc : cases) {
    SCOPED_TRACE(tc.text);
    EXPECT_EQ(FormatTemplateV(tc.text, tc.args.data(), tc.args.size()), tc.want);
  }
}

TEST(TextTemplateTest, ArgumentsOfAnyTypePrintAsText) {
  std::string name = "小白";
  EXPECT_EQ(FormatTemplate("%s:%d:%d:%s:%d", name, -3, std::uint64_t{18446744073709551615u}, 'c', true),
            "小白:-3:18446744073709551615:c:1");
  // a %d given text takes the text, a %s given a number takes the number
  EXPECT_EQ(FormatTemplate("%d/%s", "abc", 42), "abc/42");
  const char* none = nullptr;
  EXPECT_EQ(FormatTemplate("[%s]", none), "[]");
  EXPECT_EQ(FormatTemplate("%d%%"), "%d%");
}

TEST(TextTemplateTest, NamedPlaceholders) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"你的宠物%pet[%pos]已经死亡！", "你的宠物小白[2]已经死亡！"},
      {"你有了新的宠物%pet[%pos]！目前你有%count个宠物", "你有了新的宠物小白[2]！目前你有3个宠物"},
      // the longest name wins: %relvl is not %re... nor %lvl
      {"[%lvl级%pet，转生%relvl级]", "[40级小白，转生1级]"},
      // unknown names and stray '%' stay
      {"%second %unknown 100% %", "10 %unknown 100% %"},
      {"%pe", "%pe"},
      {"", ""},
  };
  for (auto& tc : cases) {
    SCOPED_TRACE(tc.text);
    EXPECT_EQ(FillNamed(tc.text, {{"%pet", "小白"},
                                  {"%pos", "2"},
                                  {"%count", "3"},
                                  {"%lvl", "40"},
                                  {"%relvl", "1"},
                                  {"%second", "10"}}),
              tc.want);
  }
  // a value holding a name is not expanded again; missing values fill nothing
  EXPECT_EQ(FillNamed("%pet/%pos", {{"%pet", "%pos"}, {"%pos", "1"}}), "%pos/1");
  EXPECT_EQ(FillNamed("%pet", {}), "%pet");
  EXPECT_EQ(FillNamed("%pet", {{"%", "x"}, {"", "y"}}), "%pet");
}

}  // namespace
}  // namespace quarn
