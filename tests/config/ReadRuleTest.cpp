// The read rules of the setting keys, one table per rule family: what the
// field becomes and what the file holds afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "config/CfgReader.h"
#include "config/ConfigRegistry.h"
#include "config/ConfigRules.h"
#include "config/GameConfig.h"
#include "foundation/IniDoc.h"

namespace quarn {
namespace {

using G = TGameConfig;

struct TReadResult {
  std::optional<std::string> file;  // the key's value in the file afterwards
  int writes;
};

// Runs one descriptor over a [Sec] section that holds `stored` (nullopt:
// no key) and returns what the file holds afterwards.
TReadResult RunRule(const TCfgKey& k, const std::optional<std::string>& stored, TGameConfig& c,
                    bool reload = false) {
  TIniDoc doc;
  std::string text = "[Other]\r\nx=1\r\n[" + std::string(k.section) + "]\r\n";
  if (stored) text += std::string(k.key) + "=" + *stored + "\r\n";
  doc.ParseText(text);
  TCfgReader r(doc, reload);
  TCfgKeyRef ref{&k, 0, k.key};
  ApplyReadRule(r, ref, c);
  return {doc.Get(k.section, k.key), r.Writes()};
}

constexpr TCfgSection kRuleSec{TCfgFile::Setup, "Setup"};
using Opt = std::optional<std::string>;
const Opt kMissing = std::nullopt;

TEST(ReadRuleTest, IntegerStandardRule) {
  struct Case {
    Opt stored;
    std::int32_t field;
    Opt file;
  } cases[] = {
      {kMissing, 10, "10"},      // missing: the built-in value is written back
      {"", 10, "10"},            // empty
      {"-5", 10, "10"},          // negative
      {"abc", 10, "10"},         // text
      {"12abc", 10, "10"},       // trailing text
      {"99999999999", 10, "10"}, // does not fit 32 bits
      {"0x10", 16, "0x10"},      // hexadecimal is taken as it stands
      {"0X1f", 31, "0X1f"},
      {"0", 0, "0"},
      {" 7 ", 7, "7"},           // trimmed
      {"\"42\"", 42, "42"},      // one pair of quotes removed
      {"2147483647", 2147483647, "2147483647"},
  };
  constexpr TCfgKey k = Key<&G::nMonGenRate>(kRuleSec, "GenMonRate");
  for (auto& tc : cases) {
    G c;
    auto r = RunRule(k, tc.stored, c);
    EXPECT_EQ(c.nMonGenRate, tc.field) << (tc.stored ? *tc.stored : "<missing>");
    EXPECT_EQ(r.file, tc.file) << (tc.stored ? *tc.stored : "<missing>");
  }
}

TEST(ReadRuleTest, NarrowAndUnsignedFieldsKeepLowBitsAndRoundTrip) {
  {  // byte: 300 keeps its low 8 bits
    G c;
    constexpr TCfgKey k = Key<&G::nMonDropType>(kRuleSec, "DropType");
    RunRule(k, "300", c);
    EXPECT_EQ(c.nMonDropType, 44);
  }
  {  // uint32 4294967295 is written "-1", counts as missing, stays
    G c;
    constexpr TCfgKey k = Key<&G::nLogNpcGiveHigh>(kRuleSec, "High");
    auto r = RunRule(k, kMissing, c);
    EXPECT_EQ(r.file, "-1");
    r = RunRule(k, "-1", c);
    EXPECT_EQ(r.file, "-1");
    EXPECT_EQ(r.writes, 1);
    EXPECT_EQ(c.nLogNpcGiveHigh, 4294967295u);
    RunRule(k, "0xFFFFFFFE", c);  // the bits of -2: negative, so rewritten
    EXPECT_EQ(c.nLogNpcGiveHigh, 4294967295u);
  }
  {  // a 64-bit field kept as a 32-bit number: sign-extended, 64-bit text refused
    G c;
    constexpr TCfgKey k = Key<&G::dwHumanGetMsgTime>(kRuleSec, "HumanGetMsgTimeLimit").Read32();
    RunRule(k, "4294967296", c);
    EXPECT_EQ(c.dwHumanGetMsgTime, 30);
    RunRule(k, "250", c);
    EXPECT_EQ(c.dwHumanGetMsgTime, 250);
  }
  {  // a real 64-bit field takes 64-bit text
    G c;
    constexpr TCfgKey k = Key<&G::dwZenLimit>(kRuleSec, "Zen");
    auto r = RunRule(k, "4294967296", c);
    EXPECT_EQ(c.dwZenLimit, 4294967296u);
    EXPECT_EQ(r.writes, 0);
  }
}

TEST(ReadRuleTest, BooleanRules) {
  struct Case {
    TCfgRule rule;
    Opt stored;
    bool field;   // before
    bool result;  // after
    Opt file;
  } cases[] = {
      {TCfgRule::Standard, kMissing, true, true, "1"},
      {TCfgRule::Standard, "TRUE", false, false, "0"},  // not a number: rewritten from the field
      {TCfgRule::Standard, "TRUE", true, true, "1"},
      {TCfgRule::Standard, "2", false, true, "2"},       // any non-zero number is true
      {TCfgRule::Standard, "0", true, false, "0"},
      {TCfgRule::Standard, "-1", false, false, "0"},
      {TCfgRule::BoolOne, "2", true, false, "2"},        // only 1 is true, file left alone
      {TCfgRule::BoolOne, "1", false, true, "1"},
      {TCfgRule::BoolOne, kMissing, true, true, "1"},
      {TCfgRule::BoolOne, "-3", true, true, "1"},
      {TCfgRule::BoolText, kMissing, false, false, "False"},
      {TCfgRule::BoolText, "", true, true, "True"},
      {TCfgRule::BoolText, "true", false, true, "true"},
      {TCfgRule::BoolText, "TRUE", false, true, "TRUE"},
      {TCfgRule::BoolText, "1", true, false, "1"},      // only the text TRUE is true; left as is
      {TCfgRule::BoolText, "FLASE", true, false, "FLASE"},
  };
  for (auto& tc : cases) {
    G c;
    c.boShowMakeItemMsg = tc.field;
    TCfgKey k = Key<&G::boShowMakeItemMsg>(kRuleSec, "B").Rule(tc.rule);
    auto r = RunRule(k, tc.stored, c);
    SCOPED_TRACE(std::to_string(static_cast<int>(tc.rule)) + " " + (tc.stored ? *tc.stored : "<missing>"));
    EXPECT_EQ(c.boShowMakeItemMsg, tc.result);
    EXPECT_EQ(r.file, tc.file);
  }
}

TEST(ReadRuleTest, TextRules) {
  struct Case {
    TCfgKey key;
    Opt stored;
    std::string result;
    Opt file;
  } cases[] = {
      {Key<&G::sWebSite>(kRuleSec, "T"), kMissing, "dflt", "dflt"},
      {Key<&G::sWebSite>(kRuleSec, "T"), "", "dflt", "dflt"},  // present but empty counts as missing
      {Key<&G::sWebSite>(kRuleSec, "T"), "  web  ", "web", "web"},
      {Key<&G::sWebSite>(kRuleSec, "T").Short(4), "网站名字", "网站", "网站名字"},  // cut to 4 GBK bytes
      {Key<&G::sWebSite>(kRuleSec, "T").Short(3), "网站名字", "网", "网站名字"},    // never inside a character
      {Key<&G::sWebSite>(kRuleSec, "T").Rule(TCfgRule::ReadOnly), kMissing, "dflt", kMissing},
      {Key<&G::sWebSite>(kRuleSec, "T").Rule(TCfgRule::ReadOnly), "", "", ""},
      // read once through the legacy code page; a missing key is not added
      {Key<&G::sWebSite>(kRuleSec, "T").Rule(TCfgRule::Cp936Once), kMissing, "dflt", kMissing},
      {Key<&G::sWebSite>(kRuleSec, "T").Rule(TCfgRule::Cp936Once), "", "dflt", "dflt"},
      {Key<&G::sWebSite>(kRuleSec, "T").Rule(TCfgRule::Cp936Once), "1.2.3.4", "1.2.3.4", "1.2.3.4"},
      {Key<&G::sWebSite>(kRuleSec, "T").Rule(TCfgRule::Cp936Once).WriteMissing(), kMissing, "dflt", "dflt"},
  };
  for (auto& tc : cases) {
    G c;
    c.sWebSite = "dflt";
    auto r = RunRule(tc.key, tc.stored, c);
    SCOPED_TRACE(tc.stored ? *tc.stored : "<missing>");
    EXPECT_EQ(c.sWebSite, tc.result);
    EXPECT_EQ(r.file, tc.file);
  }
}

double g_testDouble = 0;
void* TestDoubleField(TGameConfig&, int) { return &g_testDouble; }

TEST(ReadRuleTest, DoubleRule) {
  TCfgKey k;
  k.section = "Setup";
  k.key = "D";
  k.field = &TestDoubleField;
  k.type = TCfgValType::Double;
  struct Case {
    Opt stored;
    double result;
    Opt file;
  } cases[] = {
      {kMissing, 1.8, "1.8"},
      {"0", 1.8, "1.8"},      // a stored 0 counts as missing
      {"2.5", 2.5, "2.5"},
      {"abc", 1.8, "1.8"},
      {"-0.5", -0.5, "-0.5"},
      {"3", 3, "3"},
  };
  for (auto& tc : cases) {
    g_testDouble = 1.8;
    G c;
    auto r = RunRule(k, tc.stored, c);
    EXPECT_DOUBLE_EQ(g_testDouble, tc.result) << (tc.stored ? *tc.stored : "<missing>");
    EXPECT_EQ(r.file, tc.file);
  }
  EXPECT_EQ(FormatIniFloat(2.5), "2.5");
  EXPECT_EQ(FormatIniFloat(0.1 + 0.2), "0.3");
}

TEST(ReadRuleTest, ProbeBoundsFixedDefaultsAndAdjustments) {
  struct Case {
    TCfgKey key;
    Opt stored;
    std::int32_t field;  // before
    std::int32_t result;
    Opt file;
  } cases[] = {
      // a view range below 1 is replaced by 8 whatever the field holds
      {Key<&G::HUMVIEWRANGE>(kRuleSec, "K").Probe(-1, 1).WriteValue(8), "0", 5, 8, "8"},
      {Key<&G::HUMVIEWRANGE>(kRuleSec, "K").Probe(-1, 1).WriteValue(8), "-3", 5, 8, "8"},
      {Key<&G::HUMVIEWRANGE>(kRuleSec, "K").Probe(-1, 1).WriteValue(8), "12", 5, 12, "12"},
      {Key<&G::HUMVIEWRANGE>(kRuleSec, "K").Probe(-1, 1).WriteValue(8), kMissing, 5, 8, "8"},
      // probe -2: a stored -1 is kept
      {Key<&G::HUMVIEWRANGE>(kRuleSec, "K").Probe(-2, -1), "-1", 5, -1, "-1"},
      {Key<&G::HUMVIEWRANGE>(kRuleSec, "K").Probe(-2, -1), "-7", 5, 5, "5"},
      // fixed default: read only, a missing key gives the literal
      {Key<&G::HUMVIEWRANGE>(kRuleSec, "K").FixedDefault(120), kMissing, 300, 120, kMissing},
      {Key<&G::HUMVIEWRANGE>(kRuleSec, "K").FixedDefault(120), "-4", 300, -4, "-4"},
      {Key<&G::HUMVIEWRANGE>(kRuleSec, "K").Rule(TCfgRule::ReadOnly), "x", 300, 300, "x"},
      // adjustments after the read, in memory only
      {Key<&G::HUMVIEWRANGE>(kRuleSec, "K").Clamp(1, 224), "500", 5, 224, "500"},
      {Key<&G::HUMVIEWRANGE>(kRuleSec, "K").ZeroTo(3), "0", 5, 3, "0"},
      // written by its groups only
      {Key<&G::HUMVIEWRANGE>(kRuleSec, "K").Rule(TCfgRule::WriteOnly), "9", 5, 5, "9"},
  };
  for (auto& tc : cases) {
    G c;
    c.HUMVIEWRANGE = tc.field;
    auto r = RunRule(tc.key, tc.stored, c);
    SCOPED_TRACE(tc.stored ? *tc.stored : "<missing>");
    EXPECT_EQ(c.HUMVIEWRANGE, tc.result);
    EXPECT_EQ(r.file, tc.file);
  }
}

TEST(ReadRuleTest, KeptOnReloadWritesTheRunningValueFirst) {
  constexpr TCfgKey k = Key<&G::sMapDir>(kSecShare, "MapDir").Rule(TCfgRule::KeptOnReload);
  G c;
  c.sMapDir = "./RunningMap/";
  auto r = RunRule(k, "./EditedMap/", c, /*reload=*/false);
  EXPECT_EQ(c.sMapDir, "./EditedMap/");  // the start takes the file's value
  c.sMapDir = "./RunningMap/";
  r = RunRule(k, "./EditedMap/", c, /*reload=*/true);
  EXPECT_EQ(c.sMapDir, "./RunningMap/");
  EXPECT_EQ(r.file, "./RunningMap/");
}

TEST(ReadRuleTest, ArrayKeysAreStemPlusIndex) {
  constexpr TCfgKey k = Arr<&G::WideAttack>(kRuleSec, "Wide").Range(-1, 3, 2);
  EXPECT_EQ(CfgKeyName(k, 0), "Wide-1");
  EXPECT_EQ(CfgKeyName(k, 2), "Wide1");
  TIniDoc doc;
  doc.ParseText("[Setup]\r\nWide0=77\r\n");
  TCfgReader r(doc, false);
  G c;
  for (int i = 0; i < k.Keys(); ++i) ApplyReadRule(r, TCfgKeyRef{&k, i, CfgKeyName(k, i)}, c);
  EXPECT_EQ(c.WideAttack[2], 2);   // Wide-1 written back from element 2
  EXPECT_EQ(c.WideAttack[3], 77);  // Wide0
  EXPECT_EQ(doc.Get("Setup", "Wide-1"), "2");
  EXPECT_EQ(doc.Get("Setup", "Wide1"), "4");
}

TEST(ReadRuleTest, NumberParsing) {
  struct Case {
    const char* text;
    bool ok;
    std::int32_t v;
  } cases[] = {
      {"0", true, 0},          {"-0", true, 0},         {"+5", true, 5},
      {"-2147483648", true, INT32_MIN}, {"2147483648", false, 0}, {"0x", false, 0},
      {"0xFFFFFFFF", true, -1}, {"0x1FFFFFFFF", false, 0}, {"0x00000010", true, 16},
      {"1.5", false, 0},       {"", false, 0},          {"-", false, 0},
      {"1 2", false, 0},
  };
  for (auto& tc : cases) {
    std::int32_t v = 0;
    EXPECT_EQ(ParseIniInt32(tc.text, v), tc.ok) << tc.text;
    if (tc.ok) {
      EXPECT_EQ(v, tc.v) << tc.text;
    }
  }
}

}  // namespace
}  // namespace quarn
