/*
 * Holds MagicFireText to the exact text that TMsgMagicFireObj produces for the same values. Parts
 * builds the input, ByObject sends it through the object as the reference, and a table of chosen
 * shapes and a run of random values compare the two. The last test reads the text back into an
 * object, which shows that the agreed text also carries the right fields.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/HexCoding.h"

namespace quarn {
namespace {

// What the object's own path gives for the same values.
std::string ByObject(const TMagicFireParts& f) {
  std::string target;
  // The object takes one target string, so the pieces are joined in array order; an empty piece
  // adds nothing.
  for (std::string_view piece : f.sTargetID) target.append(piece);
  TMsgMagicFireObj o;
  o.GetMsgMagicFire(std::string(f.sUserID), f.boOnlyMagicID, f.boHaveDir, f.btDir, f.wMagicId, target, f.btEffect,
                    f.btEffectType, f.nTargetX, f.nTargetY, f.nDefMode, f.Param1);
  return o.asstring(true);
}

// Takes views, so callers keep the strings alive while the result is in use. boOnlyMagicID,
// nDefMode and Param1 are not set here and keep the values TMagicFireParts starts with.
TMagicFireParts Parts(std::string_view user, std::string_view t0, std::string_view t1, std::string_view t2) {
  TMagicFireParts f;
  f.sUserID = user;
  f.boHaveDir = true;
  f.btDir = 5;
  f.wMagicId = 5;
  f.sTargetID[0] = t0;
  f.sTargetID[1] = t1;
  f.sTargetID[2] = t2;
  f.btEffect = 4;
  f.btEffectType = 1;
  f.nTargetX = 23;
  f.nTargetY = 20;
  return f;
}

TEST(MagicFireText, IsTheObjectsTextForEveryShapeOfValues) {
  const std::string longId(600, 'x');  // past the direct writer's room
  const std::string twoHundred(200, 'y');
  struct TCase {
    const char* name;
    TMagicFireParts f;
  };
  TMagicFireParts extremes = Parts("12345", R"({"Targets":[{"TargetId":")", "678", R"("}]})");
  extremes.boOnlyMagicID = true;
  // A direction is still given while the flag says there is none, so both paths must treat that
  // pair alike.
  extremes.boHaveDir = false;
  extremes.btDir = 255;
  // INT32_MIN sets only the top bit and -1 sets all of them, so a lost or misplaced sign byte
  // shows up.
  extremes.wMagicId = INT32_MIN;
  extremes.btEffect = 255;
  extremes.btEffectType = 255;
  extremes.nTargetX = -1;
  extremes.nTargetY = INT32_MAX;
  extremes.nDefMode = INT32_MIN;
  extremes.Param1 = -7;
  const TCase cases[] = {
      {"one target in three pieces", Parts("1001", R"({"Targets":[{"TargetId":")", "2002", R"("}]})")},
      {"a joined list", Parts("1001", R"({"Targets":[{"TargetId":"7"},{"TargetId":"8"}]})", "", "")},
      {"no target", Parts("1001", "", "", "")},
      {"no caster id", Parts("", "x", "", "")},
      {"pieces in the middle and at the end", Parts("a", "", "b", "c")},
      {"extreme numbers and flags", extremes},
      {"non-ASCII caster id", Parts("\xE5\xBC\xA0\xE4\xB8\x89", "t", "", "")},
      {"non-ASCII target piece", Parts("1", "{", "\xE6\x9D\x8E\xE5\x9B\x9B", "}")},
      {"a form just inside the room", Parts("1", twoHundred, twoHundred, "")},
      {"a form past the room", Parts("1", longId, "", "")},
  };
  // EXPECT lets the remaining shapes run after a mismatch.
  for (const TCase& c : cases) EXPECT_EQ(MagicFireText(c.f), ByObject(c.f)) << c.name;
}

TEST(MagicFireText, RandomValuesGiveTheObjectsText) {
  // The generator's sequence is fixed by the seed, but how the distributions map it to values may
  // differ between standard libraries.
  std::mt19937 rng(129);
  std::uniform_int_distribution<int> byte(0, 255), len(0, 40), ch(0x20, 0x7E);
  std::uniform_int_distribution<std::int64_t> num(INT32_MIN, INT32_MAX);
  const auto text = [&] {
    std::string s(static_cast<std::size_t>(len(rng)), ' ');
    for (char& c : s) c = static_cast<char>(ch(rng));
    return s;
  };
  for (int i = 0; i < 300; ++i) {
    // Named strings, because Parts receives only views of them and both texts are built later in
    // the loop body.
    const std::string user = text(), a = text(), b = text(), c = text();
    TMagicFireParts f = Parts(user, a, b, c);
    f.boOnlyMagicID = byte(rng) & 1;
    f.boHaveDir = byte(rng) & 1;
    f.btDir = static_cast<std::uint8_t>(byte(rng));
    f.wMagicId = static_cast<std::int32_t>(num(rng));
    f.btEffect = static_cast<std::uint8_t>(byte(rng));
    f.btEffectType = static_cast<std::uint8_t>(byte(rng));
    f.nTargetX = static_cast<std::int32_t>(num(rng));
    f.nTargetY = static_cast<std::int32_t>(num(rng));
    f.nDefMode = static_cast<std::int32_t>(num(rng));
    f.Param1 = static_cast<std::int32_t>(num(rng));
    ASSERT_EQ(MagicFireText(f), ByObject(f)) << i;
  }
}

TEST(MagicFireText, ReadsBackAsTheObject) {
  const TMagicFireParts f = Parts("1001", R"({"Targets":[{"TargetId":")", "2002", R"("}]})");
  TMsgMagicFireObj o;
  ASSERT_TRUE(o.ReadString(MagicFireText(f), true).Ok());
  EXPECT_EQ(o.sUserID, "1001");
  EXPECT_EQ(o.sTargetID, R"({"Targets":[{"TargetId":"2002"}]})");
  EXPECT_TRUE(o.boHaveDir);
  // The two coordinates differ, so swapping them would be noticed.
  EXPECT_EQ(o.nTargetX, 23);
  EXPECT_EQ(o.nTargetY, 20);
}

}  // namespace
}  // namespace quarn
