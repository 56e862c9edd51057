// The condition and action line parsers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "script/QuestLine.h"
#include "script/ScriptWords.h"

namespace quarn {
namespace {

// Publishes both process-wide name lists for one test and frees them when the scope ends, also
// when an ASSERT leaves the test early. Without that, names from one test would be recognised in
// the next.
struct TLuaLists {
  TLuaLists(std::vector<std::string> funcs, std::vector<std::string> conds) {
    // The flag picks the list: false for the functions used by action lines, true for those used
    // by condition lines.
    PublishLuaList(false, std::move(funcs));
    PublishLuaList(true, std::move(conds));
  }
  ~TLuaLists() { FreeLuaNameLists(); }
};

TEST(LuaNameLists, AReplacedListIsFreedOnceNoReaderHoldsIt) {
  PublishLuaList(false, {"FIRST"});
  // A weak pointer does not keep the list alive, and the shared pointer returned here is gone at
  // the end of the statement, so the table is the sole owner at the next publish.
  const std::weak_ptr<const TLuaNameList> first = LuaNameList(false);
  PublishLuaList(false, {"SECOND"});
  EXPECT_TRUE(first.expired());  // nobody held it: gone with the swap
  std::shared_ptr<const TLuaNameList> held = LuaNameList(false);
  const std::weak_ptr<const TLuaNameList> second = held;
  // Several swaps while a reader holds the old list show that its lifetime depends on the reader
  // and not on how many lists came later.
  for (int i = 0; i < 3; ++i) PublishLuaList(false, {"LATER" + std::to_string(i)});
  ASSERT_FALSE(second.expired());  // a reader still holds it
  EXPECT_EQ(held->Names(), std::vector<std::string>{"SECOND"});
  EXPECT_EQ(LuaNameList(false)->Names(), std::vector<std::string>{"LATER2"});
  held.reset();
  EXPECT_TRUE(second.expired());
  FreeLuaNameLists();
  EXPECT_EQ(LuaNameList(false), nullptr);
}

// One condition line with the result expected from it. In the mask, bit i - 1 stands for parameter
// i and is set when that parameter holds a "<$...>" name to be worked out later: two such
// parameters give 1 + 2 = 3.
struct TCondCase {
  std::string line;
  bool ok;
  int code;
  bool boNot;
  std::string other;
  std::vector<std::string> params;  // first parameters expected (the rest empty)
  std::int64_t n1;
  std::uint16_t mask;
};

// The Lua names get codes from 10000 upwards by their place in the list, so "LuaCond1" at index 1
// gives 10001. "NOT" is taken before the "h." prefix and not after it. A first parameter without
// its brackets is read as empty for CHECK, while a bracketed one must be a number or a variable
// name.
TEST(QuestCondition, Cases) {
  TLuaLists lua({}, {"luacond0", "LuaCond1"});
  const TCondCase cases[] = {
      {"not checklevel 40", true, 7, true, "", {"40"}, 40, 0},
      {"h.CHECKLEVEL 40", true, 7, false, "h", {"40"}, 40, 0},
      {"NOT h.CHECKLEVEL 40", true, 7, true, "h", {"40"}, 40, 0},
      {"h.NOT CHECKLEVEL 40", false, 0, false, "h", {}, 0, 0},
      {"..h.CHECKLEVEL 1", true, 7, false, "h", {"1"}, 1, 0},
      {"CHECK [12] 1", true, 1, false, "", {"12", "1"}, 12, 0},
      {"CHECK 12 1", true, 1, false, "", {"", "1"}, 0, 0},
      {"CHECK [x] 1", false, 0, false, "", {}, 0, 0},
      {"CHECK [<$STR(S1)>] abc", true, 1, false, "", {"<$STR(S1)>", "abc"}, 0, 1},
      {"CHECK [<$global(G1)>] abc", true, 1, false, "", {"<$global(G1)>", "abc"}, 0, 1},
      {"CHECKOPEN [3] <$STR(S1)>", false, 0, false, "", {}, 0, 0},
      {"CHECKUNIT [3] 4", true, 6, false, "", {"3", "4"}, 3, 0},
      {"CHECKGOLD <$STR(S1)> <$HUMAN(N)>", true, 12, false, "", {"<$STR(S1)>", "<$HUMAN(N)>"}, 0, 3},
      {"CHECKITEM \"Iron Sword\" 1", true, 10, false, "", {"Iron Sword", "1"}, 0, 0},
      {"CHECKITEM \"Iron Sword 1", true, 10, false, "", {"Iron Sword 1"}, 0, 0},
      {"CHECKITEM \"", true, 10, false, "", {""}, 0, 0},
      {"CHECKLEVEL 0x10", true, 7, false, "", {"0x10"}, 16, 0},
      {"CHECKLEVEL $1F", true, 7, false, "", {"$1F"}, 31, 0},
      {"CHECKLEVEL 12a", true, 7, false, "", {"12a"}, 0, 0},
      {"CHECKLEVEL 99999999999999999999", true, 7, false, "", {"99999999999999999999"}, 0, 0},
      {"CHECKLEVEL -9223372036854775808", true, 7, false, "", {"-9223372036854775808"}, INT64_MIN, 0},
      {"CHECKLEVEL\t5", true, 7, false, "", {"5"}, 5, 0},
      {"checkcastlewarpalace", true, 980, false, "", {}, 0, 0},
      {"EQUIPADD 1", true, 812, false, "", {"1"}, 1, 0},
      {"luacond0 1", true, 10000, false, "", {"1"}, 1, 0},
      {"LUACOND1", true, 10001, false, "", {}, 0, 0},
      {"GIVE Sword 1", false, 0, false, "", {}, 0, 0},
      {"h.", false, 0, false, "h", {}, 0, 0},
      {"", false, 0, false, "", {}, 0, 0},
      {"NOT", false, 0, true, "", {}, 0, 0},
  };
  for (const TCondCase& c : cases) {
    SCOPED_TRACE(c.line);
    TQuestConditionInfo info;
    // A refused line must leave the parameters as they were, whereas the "NOT" flag and the other
    // player's name are set before the refusal: "NOT" alone fails with boNot true, and "h." fails
    // with "h" stored.
    info.sParam1 = "untouched";
    ASSERT_EQ(QuestCondition(c.line, info), c.ok);
    EXPECT_EQ(info.boNot, c.boNot);
    EXPECT_EQ(info.sOtherPlayer, c.other);
    if (!c.ok) {
      EXPECT_EQ(info.nCMDCode, 0);
      EXPECT_EQ(info.sParam1, "untouched");
      continue;
    }
    EXPECT_EQ(info.nCMDCode, c.code);
    // Param counts from 1. Slots past the expected ones must be empty, so an accepted line without
    // parameters also has to clear the "untouched" text.
    for (int i = 1; i <= 15; ++i)
      EXPECT_EQ(info.Param(i), i <= static_cast<int>(c.params.size()) ? c.params[i - 1] : "") << i;
    // The number is 0 when the text is no whole number or does not fit 64 bits, so "12a" gives 0
    // and not 12.
    EXPECT_EQ(info.nParam1, c.n1);
    EXPECT_EQ(info.iNeedCalc, c.mask);
  }
}

// Ten parameters are stored, and the words "11" and "12" after them are dropped. The tenth is the
// variable name, so bit 9 is set and the mask is 512.
TEST(QuestCondition, ElevenParametersAndMask) {
  TQuestConditionInfo info;
  ASSERT_TRUE(QuestCondition("CHECKITEM 1 2 3 4 5 6 7 8 9 <$A> 11 12", info));
  EXPECT_EQ(info.sParam10, "<$A>");
  EXPECT_EQ(info.nParam9, 9);
  EXPECT_EQ(info.iNeedCalc, 1u << 9);
  EXPECT_TRUE(info.sParam11.empty());
  EXPECT_EQ(info.nParam11, 0);
}

// One action line with the result expected from it. The mask has the same meaning as for
// conditions.
struct TActCase {
  std::string line;
  bool ok;
  int code;
  std::string other;
  std::vector<std::string> params;
  std::uint16_t mask;
};

// SENDMSG keeps the rest of the line as one text, blanks included. Two numbers after the first
// parameter are split off, as in "5 250 251 Hello there", but a single one stays in the text, and
// so does a pair whose second number is too large. With an "H." prefix the line is split into
// words like other actions. Unlike in conditions, the prefix is stored in capitals.
TEST(QuestAction, Cases) {
  const TActCase cases[] = {
      {"give Sword 1", true, 50, "", {"Sword", "1"}, 0},
      {"h.give Sword 1", true, 50, "H", {"Sword", "1"}, 0},
      {"SENDMSG 5 Hello there", true, 47, "", {"5", "Hello there"}, 0},
      {"SENDMSG 5 250 251 Hello there", true, 47, "", {"5", "250", "251", "Hello there"}, 0},
      {"SENDMSG 5 250 Hello there", true, 47, "", {"5", "250 Hello there"}, 0},
      {"SENDMSG 5  two  blanks", true, 47, "", {"5", " two  blanks"}, 0},
      {"SENDMSG 5 \"Quoted text\" more words", true, 47, "", {"5", "Quoted text"}, 0},
      {"SENDMSG 5 250 99999999999 text", true, 47, "", {"5", "250 99999999999 text"}, 0},
      {"SENDMSG 5 0x10 $20 <$USERNAME> hi", true, 47, "", {"5", "0x10", "$20", "<$USERNAME> hi"}, 8},
      {"H.SENDMSG 5 Hello there", true, 47, "H", {"5", "Hello", "there"}, 0},
      {"SET [5] 1", true, 58, "", {"5", "1"}, 0},
      {"SET [5] x", false, 0, "", {}, 0},
      {"SET [<$STR(S1)>] <$STR(S2)>", true, 58, "", {"<$STR(S1)>", "<$STR(S2)>"}, 3},
      {"RESET [5] <$STR(S2)>", false, 0, "", {}, 0},
      {"RESET [5] 2", true, 105, "", {"5", "2"}, 0},
      {"SETUNIT 5 2", true, 107, "", {"", "2"}, 0},
      {"openqdr", true, 2001, "", {}, 0},
      {"ForceKick", true, 2003, "", {}, 0},
      {"getobjectabilityex", true, 748, "", {}, 0},
      {"DelayCall 5 @x", true, 54, "", {"5", "@x"}, 0},
      {"KICK", true, 69, "", {}, 0},
      {"take 1 2 3 4 5 6 7 8 9 10 11 12", true, 49, "", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, 0},
      {"GIVEX 1", false, 0, "", {}, 0},
      {"CHECKLEVEL 1", false, 0, "", {}, 0},
      {"h.", false, 0, "H", {}, 0},
      {"", false, 0, "", {}, 0},
  };
  for (const TActCase& c : cases) {
    SCOPED_TRACE(c.line);
    TQuestActionInfo info;
    // The old name must be overwritten even when the line is refused: the parser leaves "" or the
    // new prefix there, or a line could act on the player of the line before.
    info.sOtherPlayer = "stale";
    ASSERT_EQ(QuestAction(c.line, info), c.ok);
    EXPECT_EQ(info.sOtherPlayer, c.other);
    if (!c.ok) {
      EXPECT_EQ(info.nCMDCode, 0);
      continue;
    }
    EXPECT_EQ(info.nCMDCode, c.code);
    for (int i = 1; i <= 15; ++i)
      EXPECT_EQ(info.Param(i), i <= static_cast<int>(c.params.size()) ? c.params[i - 1] : "") << i;
    EXPECT_EQ(info.iNeedCalc, c.mask);
  }
}

TEST(QuestAction, LuaFunctionList) {
  // The order matters, since a function's code is 10000 plus its index: "MyFunc" is at index 3 and
  // gives 10003. "set" and "Give" are also built-in action words and show which side wins.
  TLuaLists lua({"f0", "f1", "f2", "MyFunc", "set", "Give"}, {});
  TQuestActionInfo a;
  ASSERT_TRUE(QuestAction("f0 1", a));
  EXPECT_EQ(a.nCMDCode, 10000);
  ASSERT_TRUE(QuestAction("myfunc 1 2", a));
  EXPECT_EQ(a.nCMDCode, 10003);
  EXPECT_EQ(a.nParam2, 2);
  // "SET" is taken by the Lua list, whether its parameters pass or not.
  ASSERT_TRUE(QuestAction("SET [5] 1", a));
  EXPECT_EQ(a.nCMDCode, 10004);
  ASSERT_TRUE(QuestAction("SET [5] x", a));
  EXPECT_EQ(a.nCMDCode, 10004);
  // The keyword table comes before the Lua list.
  ASSERT_TRUE(QuestAction("GIVE x 1", a));
  EXPECT_EQ(a.nCMDCode, 50);
  // A new list published whole changes later lines only.
  PublishLuaList(false, {"other"});
  // Codes depend on the current list. "f0" is unknown after the swap, and 10000, once its code,
  // now belongs to "other".
  ASSERT_FALSE(QuestAction("f0 1", a));
  ASSERT_TRUE(QuestAction("other", a));
  EXPECT_EQ(a.nCMDCode, 10000);
}

// Any bytes: the parsers never read past the line nor throw.
TEST(QuestLines, HostileInput) {
  // A word of 1,048,576 letters must arrive whole, with the parameter after it still found.
  std::string big = "give " + std::string(1 << 20, 'a') + " 1";
  TQuestActionInfo a;
  ASSERT_TRUE(QuestAction(big, a));
  EXPECT_EQ(a.sParam1.size(), 1u << 20);
  EXPECT_EQ(a.nParam2, 1);
  TQuestConditionInfo c;
  EXPECT_FALSE(QuestCondition(std::string(1 << 20, 'x'), c));
  // The length is passed because a string built from the literal alone would end at the zero byte.
  // The 15 bytes run up to and including the final "1".
  std::string nul("CHECKITEM a\0b 1", 15);
  ASSERT_TRUE(QuestCondition(nul, c));
  EXPECT_EQ(c.sParam1, std::string("a\0b", 3));
  // Either outcome passes for a leading zero byte: the line is refused, or it is read as GIVE with
  // code 50.
  EXPECT_FALSE(QuestAction(std::string("\0give", 5), a) && a.nCMDCode != 50);
  // The results are ignored on purpose. These lines end in the middle of a quote, bracket or
  // prefix, and the test asks only that both parsers return.
  for (const char* line : {"\"", "\"\"", "\" \"", "...", ". .", "NOT NOT", "give \"\"\"", "SENDMSG", "SENDMSG \"",
                           "SENDMSG 1 \"", "SET [", "SET ]", "SET [[]]", "CHECK [", "\t\t\t"}) {
    SCOPED_TRACE(line);
    TQuestConditionInfo ci;
    TQuestActionInfo ai;
    (void)QuestCondition(line, ci);
    (void)QuestAction(line, ai);
  }
}

TEST(QuestLines, SharedSteps) {
  using namespace questline;
  // The step gives the text between the first "[" and the next "]" after it, so "a[b]c]" gives
  // "b". If either bracket is missing or they stand in the wrong order, the result is empty.
  EXPECT_EQ(BracketStep("[12]"), "12");
  EXPECT_EQ(BracketStep("12"), "");
  EXPECT_EQ(BracketStep("["), "");
  EXPECT_EQ(BracketStep("]a[b"), "");
  EXPECT_EQ(BracketStep("a[b]c]"), "b");
  // Empty text counts as all digits, which agrees with "CHECK 12 1" being accepted above with an
  // empty first parameter.
  EXPECT_TRUE(AllDigits(""));
  EXPECT_FALSE(AllDigits("1 "));
  // Leading blanks and a sign are allowed, a trailing blank is not. "$", "x" and "0x" start a
  // hexadecimal number, so "-0x10" is -16. A value past the 64-bit range gives 0 and is not cut to
  // the limit: "$8000000000000000" is one more than INT64_MAX.
  struct {
    const char* text;
    std::int64_t v;
  } nums[] = {{"  +7", 7}, {"-0x10", -16}, {"X1f", 31}, {"0X1F", 31}, {"$", 0}, {"0x", 0}, {"", 0}, {"7 ", 0},
              {"9223372036854775807", INT64_MAX}, {"9223372036854775808", 0}, {"$7FFFFFFFFFFFFFFF", INT64_MAX},
              {"$8000000000000000", 0}, {"0", 0}, {"007", 7}};
  for (const auto& n : nums) EXPECT_EQ(ToInt64(n.text), n.v) << n.text;
  // A quote, a blank or an empty text makes a name unfit, while capitals, digits and the
  // underscore pass.
  EXPECT_TRUE(IsVarNameText("RANKVAR_1"));
  EXPECT_FALSE(IsVarNameText("RANK'VAR"));
  EXPECT_FALSE(IsVarNameText(""));
  EXPECT_FALSE(IsVarNameText("A B"));
}

}  // namespace
}  // namespace quarn
