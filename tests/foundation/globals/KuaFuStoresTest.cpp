// The cross-server stores: the shared values list (registration, the
// values a player's snapshot carries) and the item extras kept for
// visitors (keys, the client's JSON, the clearing after a visitor left);
// the item extras record's wire form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/ThreadPool.h"
#include "foundation/globals/KuaFuStores.h"
#include "foundation/records/ItemExAbilRec.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"

namespace quarn::test {
namespace {

TEST(KuaFuVal, ADuplicateKeepsItsFirstTypeAndNamesAreMatchedWhole) {
  TKuaFuVal v;
  EXPECT_TRUE(v.AddVal("Score", 2));
  EXPECT_FALSE(v.AddVal("SCORE", 1));  // letter case ignored
  EXPECT_FALSE(v.AddVal("", 1));
  // Equal in their first 20 bytes, still two values.
  EXPECT_TRUE(v.AddVal("ABCDEFGHIJKLMNOPQRST_one", 1));
  EXPECT_TRUE(v.AddVal("ABCDEFGHIJKLMNOPQRST_two", 2));
  std::uint8_t t = 0;
  ASSERT_TRUE(v.Listed("score", &t));
  EXPECT_EQ(t, 2);
  ASSERT_TRUE(v.Listed("ABCDEFGHIJKLMNOPQRST_two", &t));
  EXPECT_EQ(t, 2);
  EXPECT_FALSE(v.Listed("ABCDEFGHIJKLMNOPQRST"));
  EXPECT_FALSE(v.Listed("Scor"));
  EXPECT_EQ(v.NameCount(), 3u);
}

TEST(KuaFuVal, ALongNameKeepsFiftyBytesWithoutCuttingACharacter) {
  CaptureLog log;
  TKuaFuVal v;
  // 49 ASCII bytes and a two-byte GBK character: 51 bytes, cut to 49.
  const std::string name = std::string(49, 'N') + "值";
  ASSERT_TRUE(v.AddVal(name, 1));
  EXPECT_TRUE(v.Listed(std::string(49, 'N')));
  EXPECT_TRUE(log.Contains("cut to 50 bytes"));
}

TEST(KuaFuVal, GetValWritesAtMostOneHundredRecordsInRegistrationOrder) {
  TKuaFuVal v;
  for (int i = 0; i < 120; ++i) v.AddVal("V" + std::to_string(i), static_cast<std::uint8_t>(1 + i % 2));
  TDiyValRecord out[kKuaFuValRecords];
  out[0].sVarName = "stale";
  // No variable store: false and every record empty.
  EXPECT_FALSE(v.GetVal(nullptr, out));
  for (const TDiyValRecord& r : out) EXPECT_TRUE(r.sVarName.empty() && r.sValue.empty() && r.nType == 0);
  int reads = 0;
  const TKuaFuVal::TReadSaved read = [&](const std::string& n) {
    ++reads;
    return n == "V7" ? std::string(130, 'x') : "v" + n;
  };
  ASSERT_TRUE(v.GetVal(&read, out));
  EXPECT_EQ(out[0].sVarName, "V0");
  EXPECT_EQ(out[0].sValue, "vV0");
  EXPECT_EQ(out[0].nType, 1);
  EXPECT_EQ(out[1].nType, 2);
  EXPECT_EQ(out[7].sValue, std::string(100, 'x'));  // cut to 100 bytes
  EXPECT_EQ(out[99].sVarName, "V99");
  // The 101st is still read, the rest are not.
  EXPECT_EQ(reads, 101);
}

TItemExAbilRec KuaFuStoresRec(std::int32_t nMake) {
  TItemExAbilRec r;
  r.nMakeIndex = nMake;
  r.Group[2].sTitle = "火";
  r.Group[2].nColor = 9;
  r.Group[2].Attrs[0] = TExAbilRec{1, 0, 5, 1, 1, 1};  // no id: left out
  r.Group[2].Attrs[3] = TExAbilRec{7, 21, 300, 2, 4, 5};
  r.sGName = "名";
  r.sMakeIndex = "3_" + std::to_string(nMake);
  return r;
}

TEST(KuaFuAbil, KeysRefuseEmptyUsersMakeIndexesAndDuplicates) {
  FakeClock clock;
  TKuaFuAbil s;
  EXPECT_FALSE(s.AddItemAdv("", KuaFuStoresRec(5)));
  EXPECT_FALSE(s.AddItemAdv("u1", KuaFuStoresRec(0)));
  EXPECT_TRUE(s.AddItemAdv("u1", KuaFuStoresRec(5)));
  EXPECT_FALSE(s.AddItemAdv("u1", KuaFuStoresRec(5)));
  EXPECT_TRUE(s.AddItemAdv("u1_", KuaFuStoresRec(5)));  // "u1__5": another key
  EXPECT_TRUE(s.HasItemAdv("u1_5"));
  EXPECT_FALSE(s.HasItemAdv(""));
  EXPECT_TRUE(s.DelItemAdv("u1", 5));
  EXPECT_FALSE(s.DelItemAdv("u1", 5));
  TItemExAbilRec renamed = KuaFuStoresRec(5);
  renamed.sGName = "新";
  EXPECT_TRUE(s.AddItemAdv("u1", renamed));  // a replaced key takes the new record
  EXPECT_NE(s.GetExAbilToStr("u1_5").find("新"), std::string::npos);
  s.ClearItemAdv("u1");
  EXPECT_FALSE(s.HasItemAdv("u1_5"));
  EXPECT_TRUE(s.HasItemAdv("u1__5"));  // another user's record stays
}

TEST(KuaFuAbil, TheClientJsonListsTitledGroupsAndAttributesWithAnId) {
  FakeClock clock;
  TKuaFuAbil s;
  ASSERT_TRUE(s.AddItemAdv("u", KuaFuStoresRec(8)));
  const nlohmann::json j = nlohmann::json::parse(s.GetExAbilToStr("u_8"));
  ASSERT_EQ(j["abil"].size(), 1u);
  EXPECT_EQ(j["abil"][0]["i"], 2);
  EXPECT_EQ(j["abil"][0]["t"], "火");
  EXPECT_EQ(j["abil"][0]["c"], 9);
  EXPECT_EQ(j["abil"][0]["v"], nlohmann::json::parse("[[7,21,300,2,4,5,3]]"));
  EXPECT_EQ(j["name"], "名");
  TItemExAbilRec empty = KuaFuStoresRec(9);
  empty.Group[2].sTitle.clear();
  ASSERT_TRUE(s.AddItemAdv("u", empty));
  EXPECT_EQ(nlohmann::json::parse(s.GetExAbilToStr("u_9"))["abil"], nlohmann::json::array());
  EXPECT_EQ(s.GetExAbilToStr("u_10"), "");
  EXPECT_EQ(s.GetExAbilToStr(""), "");
}

TEST(KuaFuAbil, AVisitorsRecordsGoWithinASecondAfterFiveMinutesAwayUnlessItCameBack) {
  FakeClock clock;
  TKuaFuAbil s;
  ASSERT_TRUE(s.AddItemAdv("away", KuaFuStoresRec(1)));
  ASSERT_TRUE(s.AddItemAdv("away", KuaFuStoresRec(2)));
  ASSERT_TRUE(s.AddItemAdv("back", KuaFuStoresRec(3)));
  ASSERT_TRUE(s.AddItemAdv("stays", KuaFuStoresRec(4)));
  {
    TRunDue due(clock.MonotonicMs());
    s.MainLoopDue(due);
    EXPECT_FALSE(due.Any());  // nobody scheduled: no work
  }
  s.AddClearUserID("away");
  s.AddClearUserID("back");
  s.AddClearUserID("");
  {
    TRunDue due(clock.MonotonicMs());
    s.MainLoopDue(due);
    EXPECT_EQ(due.In(), static_cast<std::int64_t>(TKuaFuAbil::kClearAfterMs + 1));
  }
  clock.Advance(60000);
  s.DelClearUserID("back");  // came back within five minutes
  clock.Advance(TKuaFuAbil::kClearAfterMs - 60000);
  s.Run();
  EXPECT_EQ(s.Count(), 4u);  // exactly five minutes: not yet
  clock.Advance(TKuaFuAbil::kClearPassMs);
  s.Run();
  EXPECT_EQ(s.Count(), 2u);  // gone within a second after
  EXPECT_FALSE(s.Scheduled("away"));
  EXPECT_TRUE(s.HasItemAdv("back_3"));
  EXPECT_TRUE(s.HasItemAdv("stays_4"));
}

TEST(KuaFuAbil, AClearPassRunsAtMostOnceASecondAndSchedulingAgainRestartsTheWait) {
  FakeClock clock;
  TKuaFuAbil s;
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(s.AddItemAdv("u" + std::to_string(i), KuaFuStoresRec(i)));
  s.AddClearUserID("u1");
  clock.Advance(500);
  s.AddClearUserID("u2");
  clock.Advance(TKuaFuAbil::kClearAfterMs - 500 + 1);  // u1 is due
  s.Run();
  EXPECT_EQ(s.Count(), 2u);
  clock.Advance(500);  // u2 is due, but a pass ran half a second ago
  s.Run();
  EXPECT_EQ(s.Count(), 2u);
  clock.Advance(500);
  s.Run();
  EXPECT_EQ(s.Count(), 1u);
  s.AddClearUserID("u3");
  clock.Advance(200000);
  s.AddClearUserID("u3");  // again: the wait starts over
  clock.Advance(200000);
  s.Run();
  EXPECT_EQ(s.Count(), 1u);
  clock.Advance(TKuaFuAbil::kClearAfterMs - 200000 + 1);
  s.Run();
  EXPECT_EQ(s.Count(), 0u);
}

TEST(ItemExAbilRecBytes, TheWireFormHasItsGoldenOffsetsAndReadsBack) {
  const TItemExAbilRec r = KuaFuStoresRec(0x01020304);
  const std::string b = ItemExAbilRecToBytes(r);
  ASSERT_EQ(b.size(), kItemExAbilRecBytes);
  auto u8 = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(b[at])); };
  EXPECT_EQ(u8(0), 0x04u);
  EXPECT_EQ(u8(3), 0x01u);
  const std::size_t g2 = 4 + 2 * 264;
  EXPECT_EQ(u8(g2), 2u);      // "火" in GBK: two bytes
  EXPECT_EQ(u8(g2 + 101), 9u);  // the group's colour
  const std::size_t a3 = g2 + 104 + 3 * 16;
  EXPECT_EQ(u8(a3), 7u);
  EXPECT_EQ(u8(a3 + 4), 21u);
  EXPECT_EQ(u8(a3 + 8), 300u & 0xFF);
  EXPECT_EQ(u8(a3 + 9), 300u >> 8);
  EXPECT_EQ(u8(a3 + 12), 2u);
  EXPECT_EQ(u8(a3 + 14), 5u);
  EXPECT_EQ(u8(2644), 2u);                            // sGName's length
  EXPECT_EQ(u8(2705), r.sMakeIndex.size());           // sMakeIndex's length
  EXPECT_EQ(b.substr(2706, r.sMakeIndex.size()), r.sMakeIndex);
  TItemExAbilRec back;
  ASSERT_TRUE(ItemExAbilRecFromBytes(b.data(), b.size(), back));
  EXPECT_EQ(ItemExAbilRecToBytes(back), b);
  EXPECT_EQ(back.Group[2].sTitle, "火");
  EXPECT_FALSE(ItemExAbilRecFromBytes(b.data(), b.size() - 1, back));
  // A length byte past its field is held to the field.
  std::string bad = b;
  bad[2644] = static_cast<char>(200);
  ASSERT_TRUE(ItemExAbilRecFromBytes(bad.data(), bad.size(), back));
  EXPECT_LE(back.sGName.size(), 120u);
}

}  // namespace
}  // namespace quarn::test
