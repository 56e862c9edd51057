// The gift codes' random codes, the claim answers and the gift table.
#include <gtest/gtest.h>

#include <cctype>

#include "foundation/Log.h"
#include "services/gift/GiftCodes.h"
#include "support/CaptureLog.h"

namespace quarn {
namespace {

// The first argument is the least length and the second the most that may be added, so (10, 32)
// gives 10 to 42 characters. The outcome is random, so 200 codes are checked for their bounds
// instead of one for its value.
TEST(GiftCodes, RandomCodesAreDigitsAndLettersOfTheAskedLength) {
  for (int i = 0; i < 200; ++i) {
    const std::string s = GetRandomCode(10, 32);
    ASSERT_GE(s.size(), 10u);
    ASSERT_LE(s.size(), 42u);
    // The cast matters: isalnum is undefined for a negative value, which a plain char can hold.
    for (char c : s) ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << s;
  }
  EXPECT_EQ(GetRandomCode(3, 0).size(), 3u);
}

// Both numbers may come as JSON numbers or as strings of digits, and one that is absent reads as
// -1.
TEST(GiftCodes, ClaimAnswersGiveTheirCodeAndType) {
  struct Case {
    const char* answer;
    bool json;
    std::int64_t code, type;
  } cases[] = {
      {R"({"code":200,"data":{"type":3}})", true, 200, 3},
      {R"({"code":"40002","data":{"type":"4"}})", true, 40002, 4},
      {R"({"code":40007})", true, 40007, -1},
      {R"({"code":200,"data":[1]})", true, 200, -1},
      {R"({"msg":"x"})", true, -1, -1},
      {R"({"code":2)", false, -1, -1},  // cut short
      {"[200]", false, -1, -1},
      {"", false, -1, -1},
  };
  for (const Case& c : cases) {
    const TGiftAnswer a = ParseGiftAnswer(c.answer);
    // boJson is about the form alone: {"msg":"x"} is true though it has no code, while "[200]" is
    // false because its root is no object.
    EXPECT_EQ(a.boJson, c.json) << c.answer;
    EXPECT_EQ(a.nCode, c.code) << c.answer;
    EXPECT_EQ(a.nType, c.type) << c.answer;
  }
}

TEST(GiftCodes, TheTableAnswersByTypeAndPosition) {
  TServerGiftList list;
  list.AddItem(4, 100, "剑", 2);
  list.AddItem(7, 200, "盾", 1);
  // This joins the group that type 4 already has, so type 4 stays at position 0 and the new item
  // is its n = 1.
  list.AddItem(4, 101, "甲", 5);
  EXPECT_EQ(list.GetType(4), 0);
  EXPECT_EQ(list.GetType(7), 1);
  EXPECT_EQ(list.GetType(9), -1);
  struct Case {
    int type, n, idx;
    const char* name;
    int count;
  } cases[] = {
      {4, 0, 100, "剑", 2}, {4, 1, 101, "甲", 5}, {7, 0, 200, "盾", 1},
      {4, 2, -1, "", -1},  // n equal to the item count
      {4, -1, -1, "", -1}, {-4, 0, -1, "", -1}, {9, 0, -1, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.n));
    EXPECT_EQ(list.GetTypeAndIndexIdx(c.type, c.n), c.idx);
    EXPECT_EQ(list.GetTypeAndIndexName(c.type, c.n), c.name);
    EXPECT_EQ(list.GetTypeAndIndexCount(c.type, c.n), c.count);
  }
  // Names are cut to 32 GBK bytes, never inside a character.
  list.AddItem(8, 1, "一二三四五六七八九十一二三四五六七八", 1);
  // Each of these characters takes two GBK bytes, so 32 bytes hold 16 of them and the last two of
  // the 18 are dropped.
  EXPECT_EQ(list.GetTypeAndIndexName(8, 0), "一二三四五六七八九十一二三四五六");
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
}

TEST(GiftCodes, ThePlatformsAnswerRefillsTheTable) {
  TServerGiftList list;
  list.AddItem(1, 1, "old", 1);
  std::int64_t code = 0;
  EXPECT_TRUE(list.LoadFromAnswer(
      R"({"code":200,"data":[{"type":3,"reward":"10#剑#2&11#盾&#空#4"},{"type":"5","reward":"7#药#x"}],"position":1})",
      code));
  EXPECT_EQ(code, 200);
  // A refill replaces the table instead of adding to it: the old type 1 is gone.
  EXPECT_EQ(list.GetType(1), -1);
  EXPECT_EQ(list.GetTypeAndIndexCount(3, 0), 2);
  EXPECT_EQ(list.GetTypeAndIndexCount(3, 1), 1);  // a missing count reads as 1
  EXPECT_EQ(list.GetTypeAndIndexIdx(3, 2), 0);    // a missing index reads as 0
  EXPECT_EQ(list.GetTypeAndIndexName(3, 2), "空");
  EXPECT_EQ(list.GetTypeAndIndexIdx(5, 0), 7);
  // The count "x" is no number and reads as 1, like a missing one.
  EXPECT_EQ(list.GetTypeAndIndexCount(5, 0), 1);
  // Refused answers keep the table.
  for (const char* bad : {R"({"code":500,"data":[]})", "not json", "[1,2]", R"({"data":[]})"}) {
    // A refusal must come before the table is cleared, or the lookup of type 5 below would fail.
    EXPECT_FALSE(list.LoadFromAnswer(bad, code)) << bad;
    EXPECT_EQ(list.GetTypeAndIndexIdx(5, 0), 7) << bad;
  }
}

}  // namespace
}  // namespace quarn
