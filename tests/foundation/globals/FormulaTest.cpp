/*
 * Checks the arithmetic evaluator, the condition lists built on player variables, and the rounding
 * and damage lookups. The evaluator and lookup tests are mostly tables of inputs and results,
 * while the conditions read and clear variables through a map-backed actor. The damage
 * configuration is a global that is swapped in by shared pointer and must be reset to null at the
 * end.
 */
#include <gtest/gtest.h>

#include <map>

#include "foundation/globals/Formula.h"
#include "foundation/globals/SysVars.h"
#include "support/CaptureLog.h"

namespace quarn {
namespace {

// The remainder works on whole numbers: 7.9%3.9 becomes 7%3, which is 1, and 5%0.4 fails like a
// division by zero because 0.4 is cut to 0. Equal operators group from the left, so 10-4-3 is 3,
// and a result too large for a double is a failure.
TEST(Formula, ResultsAndErrors) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"2+3*4", true, 14},   {"(2+3)*4", true, 20}, {"10-4-3", true, 3},  {"8/2/2", true, 2},
      {"7%3", true, 1},      {"-7%3", true, -1},    {"7.9%3.9", true, 1}, {"-(2+3)", true, 5},
      {"2*-3", true, -6},    {"1E+2", true, 100},   {"1.5E-1", true, 0.15}, {"((1))", true, 1},
      {"2*(3+(4-1))", true, 12}, {"+5", true, 5},   {"1.", true, 1},      {"0.5*3", true, 1.5},
      {"", false, 0},        {"2 + 3", false, 0},   {"2(3)", false, 0},   {"(2+3", false, 0},
      {"2+3)", false, 0},    {"5/0", false, 0},     {"5%0.4", false, 0},  {"2+", false, 0},
      {"*2", false, 0},      {"abc", false, 0},     {"1E2E3", false, 0},  {"()", false, 0},
      {"1..2", false, 0},    {"2=3", false, 0},     {"1E308*1E308", false, 0},
      {"1E300%2", false, 0},
  };
  for (const Case& c : cases) {
    // The odd start value proves that a failed evaluation also writes its result, setting it to 0
    // instead of leaving -99.
    double d = -99;
    EXPECT_EQ(ComputeFormulation(c.text, d), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(d, c.value) << c.text;
  }
}

TEST(Formula, FailedEvaluationsAreNotLogged) {
  test::CaptureLog log;
  double d;
  EXPECT_FALSE(ComputeFormulation("5/0", d));
  EXPECT_FALSE(ComputeFormulation("(2+3", d));
  EXPECT_TRUE(log.Lines().empty());
}

struct MapStore : IPlayerVarStore {
  std::map<int, std::int64_t> ints;
  std::map<int, std::string> texts;
  // Reading through operator[] makes an absent variable 0, or an empty text below, so no test has
  // to fill in variables it doesn't care about.
  std::int64_t GetVar(int n, std::string_view) override { return ints[n]; }
  void SetVar(int n, std::int64_t v, std::string_view) override { ints[n] = v; }
  std::string GetStringVal(int n, std::string_view) override { return texts[n]; }
  void SetStringVal(int n, std::string_view v, std::string_view) override { texts[n] = std::string(v); }
  std::optional<TVarInfo> GetSaveVar(std::string_view) override { return std::nullopt; }
  void SetSaveVar(std::string_view, std::string_view) override {}
  IScriptKeyValueStore* ScripKeyValue() override { return nullptr; }
};
struct Actor : IVarActor {
  MapStore store;
  IPlayerVarStore* VarOwner() override { return &store; }
  IGuildVarStore* VarGuild() override { return nullptr; }
};

TEST(Formula, ConditionLists) {
  Actor p;
  p.store.ints[5] = 7;       // P5
  p.store.texts[601] = "abc";  // S1
  // All items of a list must hold, and an empty list holds. Equality compares texts, so P5 with
  // the value 7 differs from 07, whereas the ordering tests compare numbers.
  struct Case {
    const char* list;
    bool holds;
  } cases[] = {
      {"P5>=5,S1=abc", true}, {"P5>=8,S1=abc", false}, {"P5>=5,S1=abd", false},
      {"P5<=7", true},        {"P5<=6", false},        {"P5<>7", false},
      {"P5<>07", true},       {"P5>6", true},          {"P5<8", true},
      {"P5=7", true},         {"P5", false},           {"", true},
      {"X9=X9", true},  // unknown names compare their own text
  };
  test::CaptureLog log;
  for (const Case& c : cases) EXPECT_EQ(CalcEquaFormula(c.list, &p, false), c.holds) << c.list;
  EXPECT_TRUE(log.Lines().empty());  // unknown names and items without a comparison are not logged
  // With true as the last argument the variables named in a list that holds are cleared, not
  // reduced by the amount compared: P5 goes from 7 to 0, not to 2.
  EXPECT_TRUE(CalcEquaFormula("P5>=5,S1=abc", &p, true));
  EXPECT_EQ(p.store.ints[5], 0);
  EXPECT_EQ(p.store.texts[601], "");
}

TEST(Formula, RoundingRatesAndDamageStyles) {
  struct R {
    double in;
    std::int64_t out;
  } rounds[] = {{0.5, 1}, {1.5, 2}, {2.5, 3}, {3.5, 4}, {-0.5, 0}, {-2.5, -2}, {-3.5, -4},
                {2.4, 2}, {-2.6, -3}, {1e30, INT64_MAX}};
  // Positive halves go up, 2.5 to 3, but the negative halves here go to the even neighbour, -2.5
  // to -2 and -3.5 to -4. A value beyond the range stops at INT64_MAX.
  for (const R& r : rounds) EXPECT_EQ(RoundEx(r.in), r.out) << r.in;

  auto cfg = std::make_shared<TCustMacConfig>();
  // Index 7 is the middle and stands for 0, so a value of 3 reads index 10 and gives 103. Lookups
  // clamp to -5..5, so the outer two cells at either end are not reached.
  for (int i = 0; i < 15; ++i) {
    cfg->arr[0][i] = 100 + i - 7;
    cfg->arr[1][i] = 200 + i - 7;
    cfg->arr[2][i] = 300 + i - 7;
  }
  cfg->strong[2][3] = 1.5;
  cfg->weak[0][-2] = 0.5;
  SetCustMacConfig(cfg);
  EXPECT_EQ(GetCustMacValue(3, 0), 103);
  EXPECT_EQ(GetCustMacValue(9, 1), 205);   // clamped to 5
  EXPECT_EQ(GetCustMacValue(-9, 2), 295);  // clamped to -5
  EXPECT_EQ(GetCustMacValue(0, 7), 100);   // any other kind uses the first array
  // The copy keeps the same tables and changes just the switch, so the different results come from
  // the new rule: positive values read strong, negative ones weak, and a missing key or kind gives
  // 0.
  auto neu = std::make_shared<TCustMacConfig>(*cfg);
  neu->boNewCustMagValue = true;
  SetCustMacConfig(neu);
  EXPECT_EQ(GetCustMacValue(3, 2), 1.5);
  EXPECT_EQ(GetCustMacValue(-2, 0), 0.5);
  EXPECT_EQ(GetCustMacValue(4, 2), 0);
  EXPECT_EQ(GetCustMacValue(3, 5), 0);
  SetCustMacConfig(nullptr);

  TDmgNumConfig d{100, 500, 1000, 11, 12, 13};
  EXPECT_EQ(CalCulateDmgNum(99, d), 1);
  EXPECT_EQ(CalCulateDmgNum(100, d), 11);
  EXPECT_EQ(CalCulateDmgNum(999, d), 12);
  EXPECT_EQ(CalCulateDmgNum(1000, d), 13);
  // A first threshold of 0 turns the styles off: even 5000, above the other thresholds, gets the
  // plain style 1.
  d.nPower1 = 0;
  EXPECT_EQ(CalCulateDmgNum(5000, d), 1);
}

}  // namespace
}  // namespace quarn
