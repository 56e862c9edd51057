// Key forms beyond the plain rules: keys kept in units (the file holds the
// field divided by a unit) and rows of records walked row by row.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "config/CfgReader.h"
#include "config/ConfigRegistry.h"
#include "config/ConfigRules.h"
#include "config/GameConfig.h"
#include "foundation/IniDoc.h"
#include "support/CaptureLog.h"

namespace quarn {
namespace {

using G = TGameConfig;
using Opt = std::optional<std::string>;
constexpr TCfgSection kSec{TCfgFile::Setup, "Setup"};

TEST(KeyFormTest, KeyKeptInUnitsMultipliesAndSaturates) {
  constexpr TCfgKey k = Key<&G::nGoldNumMax>(kSec, "GoldNumMax").Scale(kGoldNumMaxUnit);
  constexpr std::uint64_t kTop = 184467440737ull * kGoldNumMaxUnit;  // largest cap the key holds
  struct Case {
    Opt stored;
    std::uint64_t field;   // before
    std::uint64_t result;  // after
    Opt file;
    bool warned;
  } cases[] = {
      {std::nullopt, 2100000000, 2100000000, "21", false},  // written back in the key's unit
      {std::nullopt, 2150000000, 2100000000, "21", false},  // remainder dropped
      {"abc", 2100000000, 2100000000, "21", false},
      {"-3", 2100000000, 2100000000, "21", false},
      {"5", 2100000000, 500000000, "5", false},
      {"0", 2100000000, 0, "0", false},
      {"184467440737", 0, kTop, "184467440737", false},
      {"184467440738", 0, kTop, "184467440738", true},  // would not fit: saturates, file kept
      {"9223372036854775807", 0, kTop, "9223372036854775807", true},
  };
  for (auto& tc : cases) {
    SCOPED_TRACE(tc.stored ? *tc.stored : "<missing>");
    test::CaptureLog log;
    TIniDoc doc;
    doc.ParseText(tc.stored ? "[Setup]\r\nGoldNumMax=" + *tc.stored + "\r\n" : "");
    TCfgReader r(doc, false);
    G c;
    c.nGoldNumMax = tc.field;
    TCfgKeyRef ref{&k, 0, k.key};
    ApplyReadRule(r, ref, c);
    EXPECT_EQ(c.nGoldNumMax, tc.result);
    EXPECT_EQ(doc.Get("Setup", "GoldNumMax"), tc.file);
    EXPECT_EQ(log.Contains("GoldNumMax"), tc.warned);
    // A save writes the field in the key's unit.
    EXPECT_EQ(CfgSaveText(ref, c), std::to_string(tc.result / kGoldNumMaxUnit));
  }
}

TEST(KeyFormTest, SaturationOfSignedFieldsAndSecretsInTheWarning) {
  test::CaptureLog log;
  TIniDoc doc;
  doc.ParseText("[Setup]\r\nR=5000000\r\nS=7777777\r\n");
  TCfgReader r(doc, false);
  G c;
  constexpr TCfgKey plain = Key<&G::nMonGenRate>(kSec, "R").Scale(1000);
  ApplyReadRule(r, TCfgKeyRef{&plain, 0, "R"}, c);
  EXPECT_EQ(c.nMonGenRate, 2147483000);  // the largest multiple an int32 holds
  EXPECT_TRUE(log.Contains("5000000"));
  constexpr TCfgKey secret = Key<&G::nGateLoad>(kSec, "S").Scale(1000).Secret();
  ApplyReadRule(r, TCfgKeyRef{&secret, 0, "S"}, c);
  EXPECT_EQ(c.nGateLoad, 2147483000);
  EXPECT_TRUE(log.Contains("[Setup] S"));
  EXPECT_FALSE(log.Contains("7777777"));  // a secret's value is never logged
}

// Two stems over rows 1..3 of a record array, read and saved row by row.
struct TPairRow {
  std::int32_t a = 0;
  std::int32_t b = 0;
};
TPairRow g_rows[3] = {{1, 10}, {2, 20}, {3, 30}};
template <std::int32_t TPairRow::*M>
void* PairField(TGameConfig&, int i) { return &(g_rows[i].*M); }

TCfgKey RowKey(const char* stem, TCfgFieldFn f, bool interleaved, std::uint16_t count = 3) {
  TCfgKey k;
  k.section = "Rows";
  k.key = stem;
  k.field = f;
  k.count = k.extent = count;
  k.keyFirst = 1;
  k.interleaved = interleaved;
  return k.Save(nHumanDie, 10);
}

TEST(KeyFormTest, InterleavedRowsAreWalkedRowByRow) {
  struct Case {
    bool interleaved;
    std::vector<std::string> order;
  } cases[] = {
      {true, {"A1", "B1", "A2", "B2", "A3", "B3"}},
      {false, {"A1", "A2", "A3", "B1", "B2", "B3"}},
  };
  for (auto& tc : cases) {
    const TCfgKey keys[] = {RowKey("A", &PairField<&TPairRow::a>, tc.interleaved),
                            RowKey("B", &PairField<&TPairRow::b>, tc.interleaved)};
    TConfigRegistry reg({MakeKeyTable("rows", keys)});
    EXPECT_TRUE(reg.Problems().empty());
    std::vector<std::string> load, save;
    for (auto& ref : reg.All()) load.push_back(ref.name);
    for (auto& s : reg.Group(nHumanDie)) save.push_back(s.ref.name);
    EXPECT_EQ(load, tc.order);
    EXPECT_EQ(save, tc.order);
    // Each name reaches its own row's field.
    G c;
    EXPECT_EQ(*static_cast<std::int32_t*>(reg.All()[1].Field(c)), tc.interleaved ? 10 : 2);
  }
  // Interleaved stems of different lengths are reported.
  const TCfgKey bad[] = {RowKey("A", &PairField<&TPairRow::a>, true),
                         RowKey("B", &PairField<&TPairRow::b>, true, 2)};
  TConfigRegistry reg({MakeKeyTable("rows", bad)});
  ASSERT_EQ(reg.Problems().size(), 1u);
  EXPECT_NE(reg.Problems()[0].find("another count"), std::string::npos);
}

}  // namespace
}  // namespace quarn

namespace quarn {
namespace {

using N = TNakedAbility;

// Read one key through the rules.
void ReadKey(const TCfgKey& k, const std::string& ini, G& c) {
  TIniDoc doc;
  doc.ParseText(ini);
  TCfgReader r(doc, false);
  ApplyReadRule(r, TCfgKeyRef{&k, 0, k.key}, c);
}

TEST(KeyFormTest, SaturateFloorAndRecordMembers) {
  // Keys bound to members of a record field; narrow values are cut to the
  // field's bounds, floors raise small values, each with a warning.
  static constexpr TCfgKey kWide = Member<&G::BonusAbilofWarr, &N::DC>(kSec, "Wide").Saturate();
  static constexpr TCfgKey kWrap = Member<&G::BonusAbilofWarr, &N::DC>(kSec, "Wrap").Rule(TCfgRule::ReadOnly);
  static constexpr TCfgKey kLow = Member<&G::BonusAbilofWarr, &N::DC>(kSec, "Low").Rule(TCfgRule::ReadOnly).Saturate();
  static constexpr TCfgKey kByte = Member<&G::BonusAbilofWarr, &N::Hit>(kSec, "Byte").Saturate();
  static constexpr TCfgKey kFloor = Member<&G::BonusAbilofWarr, &N::Speed>(kSec, "Floor").AtLeast(2);
  struct Case {
    const TCfgKey* key;
    const char* value;
    std::int64_t dc, hit, speed;
    bool warned;
  } cases[] = {
      {&kWide, "70000", 65535, 20, 35, true},
      {&kWide, "65535", 65535, 20, 35, false},
      {&kWrap, "70000", 4464, 20, 35, false},  // low bits without Saturate
      {&kLow, "-5", 0, 20, 35, true},
      {&kByte, "300", 17, 255, 35, true},
      {&kFloor, "1", 17, 20, 2, true},
      {&kFloor, "3", 17, 20, 3, false},
  };
  for (auto& tc : cases) {
    SCOPED_TRACE(std::string(tc.key->key) + "=" + tc.value);
    test::CaptureLog log;
    G c;
    ReadKey(*tc.key, std::string("[Setup]\r\n") + tc.key->key + "=" + tc.value + "\r\n", c);
    EXPECT_EQ(c.BonusAbilofWarr.DC, tc.dc);
    EXPECT_EQ(c.BonusAbilofWarr.Hit, tc.hit);
    EXPECT_EQ(c.BonusAbilofWarr.Speed, tc.speed);
    EXPECT_EQ(log.Contains(std::string(tc.key->key) + ": "), tc.warned);
  }
}

TEST(KeyFormTest, AdjacentInterleavedRunsKeepTheirOwnRows) {
  static constexpr TCfgKey kKeys[] = {
      Arr<&G::SEzhanshiValue>(kSec, "A").Range(0, 3).Interleaved(1).Save(nOther, 10),
      Arr<&G::SEfashiValue>(kSec, "B").Range(0, 3).Interleaved(1).Save(nOther, 10),
      Arr<&G::arrZsMacValue>(kSec, "C").Range(0, 2).Interleaved(2).Save(nOther, 20),
  };
  TConfigRegistry reg({MakeKeyTable("runs", kKeys)});
  EXPECT_TRUE(reg.Problems().empty());
  std::vector<std::string> load, save;
  for (auto& r : reg.All()) load.push_back(r.name);
  for (auto& s : reg.Group(nOther)) save.push_back(s.ref.name);
  const std::vector<std::string> want = {"A0", "B0", "A1", "B1", "A2", "B2", "C0", "C1"};
  EXPECT_EQ(load, want);
  EXPECT_EQ(save, want);
}

}  // namespace
}  // namespace quarn
