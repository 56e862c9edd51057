// Text, JSON and date actions on script variables.
#include "VarActionTestKit.h"

#include <cstdlib>
#include <ctime>

namespace quarn::test {
namespace {

using VarTextTest = VarActionsTest;

// Mode "1" looks for the third parameter among the pieces of the second and stores its place
// counted from 1, or "0" when it is absent. Mode "2" picks a piece by its number counted from 0.
TEST_F(VarTextTest, GetStringTextFindsAndPicks) {
  TPlayObject* p = Player("Hero1");
  struct Case {
    std::vector<std::string> params;
    const char* expect;  // nullptr: nothing stored
  };
  // In mode 1, "b" in a|b|c stores 2. A search text holding the separator, an empty separator and
  // the unknown mode 3 store nothing. In mode 2 a number past the end picks the last piece, so 9
  // gives "c". The "0" row stores an empty text and "x" gives "a". Quotes around a piece are
  // dropped before comparing.
  const Case cases[] = {
      {{"1", "a|b|c", "b", "|", "S$POS"}, "2"},   {{"1", "a|b|c", "d", "|", "S$POS"}, "0"},
      {{"1", "a|b|c", "b|c", "|", "S$POS"}, nullptr}, {{"2", "a|b|c", "9", "|", "S$POS"}, "c"},
      {{"2", "a|b|c", "0", "|", "S$POS"}, ""},    {{"2", "a|b|c", "x", "|", "S$POS"}, "a"},
      {{"3", "a|b|c", "1", "|", "S$POS"}, nullptr}, {{"1", "a|b|c", "b", "", "S$POS"}, nullptr},
      {{"1", "\"x y\"|z", "x y", "|", "S$POS"}, "1"},
  };
  for (const Case& c : cases) {
    // A fresh marker per case tells "nothing stored" from a stored empty text, and from a result
    // left by the case before.
    Do(p, {L(kSetHumVar, {"Hero1", "S$POS", "unset"})});
    Do(p, {L(kGetStringText, c.params)});
    EXPECT_EQ(Val(p, "S$POS"), c.expect ? c.expect : "unset") << c.params[0] << " " << c.params[2];
  }
}

TEST_F(VarTextTest, AnsiReplaceTextInPlayerAndServerTexts) {
  TPlayObject* p = Player("Hero1");
  for (const char* var : {"S1", "A1"}) {
    struct Case {
      const char* find;
      const char* with;
      const char* mode;
      const char* expect;
    };
    // Mode "1" ignores case and replaces each match: in aBcab both aB and ab turn into x, giving
    // xcx. Mode "0" compares exactly, so AB finds nothing and ab finds just the last two letters.
    // An empty search text changes nothing.
    for (const Case& c : {Case{"AB", "x", "1", "xcx"}, Case{"AB", "x", "0", "aBcab"}, Case{"ab", "x", "0", "aBcx"},
                          Case{"", "x", "1", "aBcab"}}) {
      worker.Sync([&] { SetValueOfName(var, "aBcab", p->VarActor(), false); });
      Do(p, {L(kAnsiReplaceText, {var, c.find, c.with, c.mode})});
      EXPECT_EQ(Val(p, var), c.expect) << var << " " << c.find << " " << c.mode;
    }
  }
  Do(p, {L(kAnsiReplaceText, {"P1", "a", "b", "1"})});  // no text variable: nothing
  EXPECT_TRUE(Errors().empty());
}

TEST_F(VarTextTest, SetStringBlankPadsByServerCodePageWidth) {
  TPlayObject* p = Player("Hero1");
  struct Case {
    const char* value;
    const char* width;
    const char* side;
    const char* expect;
  };
  // The width counts bytes of the server's code page, where 中 takes 2, so width 6 adds 4 blanks.
  // Side "1" pads behind the text and "0" in front of it. A width below the text's own length
  // never cuts it.
  const Case cases[] = {
      {"中", "6", "1", "中    "}, {"ab", "4", "0", "  ab"}, {"abc", "2", "1", "abc"},
      {"abc", "-1", "1", "abc"},   {"abc", "1000000000", "1", "abc"},
  };
  for (const Case& c : cases) {
    worker.Sync([&] { SetValueOfName("S1", c.value, p->VarActor(), false); });
    // The tag as written; the dispatcher substitutes it and hands the
    // written text to the action.
    TQuestActionInfo line = L(kSetStringBlank, {"<$STR(S1)>", c.width, c.side});
    // The result goes back into S1, which just the tag names. The action therefore needs the
    // written form of the parameter as well as its substituted value.
    line.iNeedCalc = 1;
    Do(p, {line});
    EXPECT_EQ(Val(p, "S1"), c.expect) << c.value << " " << c.width;
  }
  EXPECT_EQ(Errors().size(), 1u);  // the width of 10^9 is refused
}

TEST_F(VarTextTest, WriteJsonSetsKeysInOrderAndCompact) {
  TPlayObject* p = Player("Hero1");
  struct Case {
    std::vector<std::string> params;
    const char* expect;
  };
  // A new key goes behind the existing ones and the type letter may be in either case. When the
  // value does not fit the type (an array under O) or the type is unknown (Z), the document is
  // still stored unchanged: the fourth case reads "{}" although the third left another text in
  // S$J.
  const Case cases[] = {
      {{"{\"b\":1,\"A\":2}", "c", "7", "S$J", "i"}, "{\"b\":1,\"A\":2,\"c\":7}"},
      {{"{}", "k", "text", "S$J", "S"}, "{\"k\":\"text\"}"},
      {{"{}", "o", "{\"x\":[1]}", "S$J", "O"}, "{\"o\":{\"x\":[1]}}"},
      {{"{}", "o", "[1]", "S$J", "O"}, "{}"},
      {{"{}", "k", "v", "S$J", "Z"}, "{}"},
      {{"{\"b\":1}", "b", "4294967297", "S$J", "I"}, "{\"b\":1}"},
  };
  for (const Case& c : cases) {
    Do(p, {L(kWriteJson, c.params)});
    EXPECT_EQ(Val(p, "S$J"), c.expect) << c.params[0] << " " << c.params[4];
  }
  // Unlike a bad value, a root that is no JSON object stores nothing at all, even where it is
  // valid JSON such as an array or a string.
  for (const char* bad : {"[1,2]", "not json", "\"s\"", ""}) {
    worker.Sync([&] { SetValueOfName("S$J", "kept", p->VarActor(), false); });
    Do(p, {L(kWriteJson, {bad, "k", "1", "S$J", "I"})});
    EXPECT_EQ(Val(p, "S$J"), "kept") << bad;
  }
  worker.Sync([&] { SetValueOfName("A1", "kept", p->VarActor(), false); });
  Do(p, {L(kWriteJson, {"{}", "k", "1", "A1", "I"})});  // no player text: nothing stored
  EXPECT_EQ(Val(p, "A1"), "kept");
}

// Pins the process's time zone for each test, because the expected texts and day counts are in
// local time, and puts the old zone back afterwards.
class VarDateTest : public VarActionsTest {
 protected:
  void SetUp() override {
    VarActionsTest::SetUp();
    const char* tz = std::getenv("TZ");
    // The text is copied because the pointer from getenv may no longer be valid after setenv.
    if (tz) oldTz = tz;
    // Kept apart from the text so that an unset TZ is unset again later and not left as an empty
    // one.
    hadTz = tz != nullptr;
    setenv("TZ", "CST-8", 1);  // UTC+8, no daylight saving
    tzset();
  }
  void TearDown() override {
    if (hadTz)
      setenv("TZ", oldTz.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    VarActionsTest::TearDown();
  }
  std::string oldTz;
  bool hadTz = false;
};

TEST_F(VarDateTest, DaysBetweenAndUnixToStrEx) {
  TPlayObject* p = Player("Hero1");
  struct Case {
    const char* a;
    const char* b;
    const char* expect;
  };
  // The order of the two dates does not matter. January and February 2024 give 31 + 29 = 60 days,
  // and the extra 12 hours add none. In the last case the dates differ but only one second lies
  // between them, so no whole day has passed.
  for (const Case& c : {Case{"2024-01-01", "2024-01-31", "30"}, Case{"2024-01-31", "2024-01-01", "30"},
                        Case{"2024/01/01", "2024/03/01 12:00:00", "60"}, Case{"2024-01-01 23:59:59", "2024-01-02", "0"}}) {
    Do(p, {L(kDaysBetween, {c.a, c.b, "S$D"})});
    EXPECT_EQ(Val(p, "S$D"), c.expect) << c.a << " " << c.b;
  }
  // Junk counts as now: days from a far date to now is large.
  Do(p, {L(kDaysBetween, {"junk\x01", "2000-01-01", "S$D"})});
  // 8000 days after 2000-01-01 is in November 2021, so the check holds for a current clock.
  EXPECT_GT(std::stoll(Val(p, "S$D")), 8000);
  Do(p, {L(kUnixToStrEx, {"1700000000", "S1", "S2"})});
  // 1700000000 is 22:13:20 UTC on 14 November, so eight hours later the local date is already the
  // 15th.
  EXPECT_EQ(Val(p, "S1"), "2023-11-15 06:13:20");
  EXPECT_EQ(Val(p, "S2"), "2023-11-15-06-13-20");
  Do(p, {L(kUnixToStrEx, {"1699977600", "S3"})});  // local midnight: date only
  EXPECT_EQ(Val(p, "S3"), "2023-11-15");
  EXPECT_TRUE(Errors().empty());
  // Zero, an empty target name and a time too large to convert each add one error. The list was
  // still empty just before, so the count of 3 belongs to this line alone.
  Do(p, {L(kUnixToStrEx, {"0", "S1"}), L(kUnixToStrEx, {"5", ""}), L(kUnixToStrEx, {"9223372036854775807", "S1"})});
  EXPECT_EQ(Errors().size(), 3u);
}

// Whole days are calendar days: the hour a daylight-saving change takes
// away or adds does not cost or give a day.
TEST_F(VarDateTest, DaysBetweenCountsCalendarDaysAcrossDaylightSaving) {
  // Replaces the zone chosen in SetUp. TearDown still restores the one from before the test.
  setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);  // US rules: clocks go forward on 2024-03-10
  tzset();
  TPlayObject* p = Player("Hero1");
  struct Case {
    const char* a;
    const char* b;
    const char* expect;
  };
  // March 1 to 31 is 30 days less one hour, so dividing the elapsed seconds by 24 hours would give
  // 29. Noon to noon over March 10 is 23 hours and still one day. Noon on November 2 to 11:30 on
  // the 3rd is 24.5 hours elapsed, yet noon has not come round again, so the result is 0.
  for (const Case& c : {Case{"2024-03-01", "2024-03-31", "30"}, Case{"2024-03-31", "2024-03-01", "30"},
                        Case{"2024-03-09 12:00:00", "2024-03-10 12:00:00", "1"},
                        Case{"2024-11-02 12:00:00", "2024-11-03 11:30:00", "0"},
                        Case{"2024-11-01", "2024-11-30", "29"}}) {
    Do(p, {L(kDaysBetween, {c.a, c.b, "S$D"})});
    EXPECT_EQ(Val(p, "S$D"), c.expect) << c.a << " " << c.b;
  }
}

}  // namespace
}  // namespace quarn::test
