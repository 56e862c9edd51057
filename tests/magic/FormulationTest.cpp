/*
 * Checks the skill formula evaluator from text to power. A text is first loaded into cells, then
 * computed with values from a dictionary, the skill, the actor's luck or a text lookup, and last
 * scaled by GetFMPower. Loading and computing fail separately, so a text can load and still give
 * no value. The tests that install the text lookup or seed the random numbers change state outside
 * their own objects.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/globals/CombatHelpers.h"
#include "support/CaptureLog.h"
#include "magic/formula/Formulation.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn {
namespace {

// parses is the expected answer of LoadFormulation and computes that of Compute. value also holds
// for a failed computation, which must leave 0.
struct Case {
  const char* text;
  bool parses;
  bool computes;
  std::int64_t value;
};

TEST(Formulation, TableOfTexts) {
  // Results fit adding 0.5 and cutting toward zero: 3.5 gives 4, while -5 becomes -4.5 and gives
  // -4. A minus may open a number but not a bracket or a variable. In 1.5E+1*2 the plus belongs to
  // the exponent, so it is 15 * 2. Unbalanced brackets pass loading and fail only when computed.
  const Case cases[] = {
      {"10-3-2", true, true, 5},   {"2*(3+4)", true, true, 14}, {"1+2*3", true, true, 7},
      {"7/2", true, true, 4},      {"0-5", true, true, -4},     {"0-7/2", true, true, -3},
      {"10%3", true, true, 1},     {"-10%3+2", true, true, 1},  {"10%0.5", true, false, 0},
      {"2*-3+10", true, true, 4},  {"-(2)", false, false, 0},   {"-<SKILLLV>", false, false, 0},
      {"1/0", true, false, 0},     {"(1+2", true, false, 0},    {"1+2)", true, false, 0},
      {"1+", true, false, 0},      {"1 + 2", false, false, 0},  {"", true, false, 0},
      {"1.5E+1*2", true, true, 30}, {"((2))", true, true, 2},   {"1=2", true, false, 0},
      {"2(3)", true, false, 0},     {".", false, false, 0},      {"5E", false, false, 0},
      {"1..2", false, false, 0},    {"<SKILLLV", false, false, 0}, {"*2", false, false, 0},
      {"2.5", true, true, 3},       {"0-2.5", true, true, -2},
  };
  for (const Case& c : cases) {
    TFormulation f;
    ASSERT_EQ(f.LoadFormulation(c.text), c.parses) << c.text;
    if (!c.parses) continue;
    // 77 is no expected result, so the 0 after a failure must have been written by Compute.
    std::int64_t v = 77;
    EXPECT_EQ(f.Compute(TFormulation::TValues{}, v), c.computes) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

TEST(Formulation, CellsKeepTextAndTerminator) {
  TFormulation f;
  ASSERT_TRUE(f.LoadFormulation("<SKILLLV>*-12+30"));
  const auto& cells = f.Cells();
  // The variable, the multiplication, -12, the addition, 30 and a closing operator cell make six.
  // The minus after the multiplication sign is part of the number, not a cell of its own.
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_EQ(cells[0].btType, fcVariable);
  EXPECT_EQ(cells[0].sText, "SKILLLV");
  EXPECT_EQ(cells[1].sText, "5");
  EXPECT_EQ(cells[2].btType, fcNumber);
  EXPECT_EQ(cells[2].sText, "-12");
  EXPECT_EQ(cells[5].btType, fcOperator);
  EXPECT_EQ(cells[5].sText, "0");
}

TEST(Formulation, SkillLevelAndDictionary) {
  TMagic magic;
  TUserMagic um;
  um.MagicInfo = &magic;
  um.btLevel = 3;
  TFormulation f;
  ASSERT_TRUE(f.LoadFormulation("<SKILLLV>*12+30"));
  std::int64_t v = 0;
  EXPECT_TRUE(f.Compute(nullptr, &um, v));
  // 3 * 12 + 30.
  EXPECT_EQ(v, 66);
  EXPECT_TRUE(f.Compute(nullptr, nullptr, v));  // no skill: level 0
  EXPECT_EQ(v, 30);
  TFormulation lower;
  ASSERT_TRUE(lower.LoadFormulation("<skilllv>+<X>"));
  EXPECT_TRUE(lower.Compute(nullptr, &um, v));
  EXPECT_EQ(v, 3);  // an unknown name without text reads 0
  TFormulation::TValues d{{"skilllv", 4}, {"X", 2.5}};
  EXPECT_TRUE(lower.Compute(d, v));
  // 4 + 2.5 is 6.5, rounded up to 7.
  EXPECT_EQ(v, 7);
}

TEST(Formulation, RanFollowsLuck) {
  // A fixed seed makes the draws, and so the sawMiddle check, repeatable.
  GameRandomize(1234);
  TBaseObject actor;
  TFormulation ran, diff;
  ASSERT_TRUE(ran.LoadFormulation("<RAN>*1000"));
  ASSERT_TRUE(diff.LoadFormulation("<RAN>-<RAN>"));
  // Covers both limits and a value beyond each: from 9 up the draw is always 1, from -9 down
  // always 0, and between them it varies.
  for (int luck : {9, 12, -9, -15, 0, 4}) {
    actor.uAbil->m_nLuck = luck;
    bool sawMiddle = false;
    for (int i = 0; i < 200; ++i) {
      std::int64_t v = -1;
      ASSERT_TRUE(ran.Compute(&actor, nullptr, v));
      if (luck >= 9) {
        EXPECT_EQ(v, 1000);
      }
      if (luck <= -9) {
        EXPECT_EQ(v, 0);
      }
      EXPECT_GE(v, 0);
      EXPECT_LE(v, 1000);
      if (v > 0 && v < 1000) sawMiddle = true;
      ASSERT_TRUE(diff.Compute(&actor, nullptr, v));
      EXPECT_EQ(v, 0);  // one draw per evaluation
    }
    if (luck > -9 && luck < 9) {
      EXPECT_TRUE(sawMiddle) << luck;
    }
  }
}

// Answers one name with a number and any other with text that is none. seen keeps the last name
// asked for, brackets included.
struct FixedVars final : IFormulaTextVars {
  std::string seen;
  std::string GetVariableText(TBaseObject*, std::string_view sText) override {
    seen = std::string(sText);
    return seen == "<$HUMAN(L)>" ? "25" : "abc";
  }
};

TEST(Formulation, TextVariablesThroughTheNpc) {
  FixedVars vars;
  SetFormulaTextVars(&vars);
  TFormulation f, bad;
  ASSERT_TRUE(f.LoadFormulation("<$HUMAN(L)>*2"));
  ASSERT_TRUE(bad.LoadFormulation("<$OTHER>+1"));
  std::int64_t v = 0;
  EXPECT_TRUE(f.Compute(nullptr, nullptr, v));
  EXPECT_EQ(vars.seen, "<$HUMAN(L)>");
  EXPECT_EQ(v, 50);
  EXPECT_TRUE(bad.Compute(nullptr, nullptr, v));
  EXPECT_EQ(v, 1);  // a text that is no number reads 0
  // vars lives on this test's stack, so the global pointer has to be cleared before it goes.
  SetFormulaTextVars(nullptr);
}

// The return value tells whether the skill has a formula, not whether the formula could be
// computed. Halves go to the even neighbour here, unlike in Compute.
TEST(Formulation, GetFMPowerScalesAndRoundsHalfEven) {
  TMagicFormula formula;
  TMagic magic;
  TUserMagic um;
  um.MagicInfo = &magic;
  um.btLevel = 1;
  std::int64_t p = 9;
  EXPECT_FALSE(GetFMPower(nullptr, &um, p, 1.0));  // no formula
  EXPECT_EQ(p, 0);
  magic.formula = &formula;
  ASSERT_TRUE(formula.LoadFormulation("<SKILLLV>*5"));
  EXPECT_TRUE(GetFMPower(nullptr, &um, p, 0.5));  // 2.5 -> 2
  EXPECT_EQ(p, 2);
  um.btLevel = 3;
  EXPECT_TRUE(GetFMPower(nullptr, &um, p, 0.5));  // 7.5 -> 8
  EXPECT_EQ(p, 8);
  ASSERT_TRUE(formula.LoadFormulation("0-<SKILLLV>"));
  EXPECT_TRUE(GetFMPower(nullptr, &um, p, 2.0));
  // -3 * 2 would be -6; a negative power is raised to 0.
  EXPECT_EQ(p, 0);
  ASSERT_TRUE(formula.LoadFormulation("1/0"));  // fails at evaluation: power 0
  EXPECT_TRUE(GetFMPower(nullptr, &um, p, 2.0));
  EXPECT_EQ(p, 0);
}

TEST(Formulation, LoaderRefusesBadRowsWithOneLine) {
  test::CaptureLog log;
  // An empty text means no formula and is passed over without a log line, so only the broken text
  // below counts.
  EXPECT_EQ(LoadMagicFormula("", "Magic.xls", 3), nullptr);
  EXPECT_NE(LoadMagicFormula("<SKILLLV>*2", "Magic.xls", 4), nullptr);
  EXPECT_EQ(LoadMagicFormula("1.E", "Magic.xls", 5), nullptr);
  std::size_t lines = 0;
  // Each comparison adds 0 or 1, so lines is the number of matching log entries.
  for (const auto& l : log.Lines()) lines += l.text.find("技能威力计算公式错误") != std::string::npos;
  EXPECT_EQ(lines, 1u);
  EXPECT_TRUE(log.Contains("技能威力计算公式错误：1.E Magic.xls第5行", TLogChannel::Script));
}

}  // namespace
}  // namespace quarn
