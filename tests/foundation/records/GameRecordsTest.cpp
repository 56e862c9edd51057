/*
 * Tests small game records that carry their own rules: reading a range from text, default
 * cool-downs, boss marks, expiry times, queue entries, chat and quest lines. The records are
 * filled by hand and need no running server. Two tests follow data from one record to another,
 * from the send queue to the processing queue and from one quest action to the next, and check
 * what is carried over, converted or deliberately left behind.
 */
#include <gtest/gtest.h>

#include "foundation/TextCoding.h"
#include "foundation/records/ChatRecords.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/records/MonInfo.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/records/TimeType.h"

namespace quarn {
namespace {

// An empty text gives the default, but text without a leading number gives 0. Leading blanks, a
// sign and the hexadecimal marks $ and 0x are accepted, and reading stops at the first other
// character, so "7x" is 7.
TEST(Magic, ActRangeAndCoolDown) {
  struct Case {
    const char* range;
    int want;
  } cases[] = {{"", 3},   {"5", 5},     {"7x", 7},   {"x7", 0},     {"  -4", -4},
               {"$1F", 31}, {"0x10", 16}, {"+8", 8}, {"99999999999999999999999", -1}};
  for (const auto& c : cases) {
    TMagic m;
    m.sActRange = c.range;
    // Here -1 is a marker and not an expected value: the overlong case must merely return,
    // whatever the result.
    if (c.want == -1) {
      (void)m.GetActRange(3);  // overlong numbers stop reading instead of overflowing
      continue;
    }
    EXPECT_EQ(m.GetActRange(3), c.want) << '"' << c.range << '"';
  }
  TMagic m;
  // While iSkillCD is still unset the caller's default applies; a value set in the record wins
  // over it.
  EXPECT_EQ(m.GetSkillCD(800), 800u);
  m.iSkillCD = 250;
  EXPECT_EQ(m.GetSkillCD(800), 250u);
}

// The boss range is 1 to 999 inclusive; 0, negative values and 1000 upwards are not bosses.
TEST(MonInfo, BossRange) {
  struct Case {
    int v;
    bool boss;
  } cases[] = {{0, false}, {1, true}, {999, true}, {1000, false}, {-1, false}};
  for (auto c : cases) {
    TMonInfo m;
    m.boIsBoss = c.v;
    EXPECT_EQ(m.IsBoss(), c.boss) << c.v;
  }
}

// The first member is a length and the second its unit: 0 for seconds, 1 for milliseconds, 2 for
// days. The result is a date counted in days, so 5 seconds add 5 / 86400, while run receives the
// same length in milliseconds. An unknown unit gives 0.
TEST(TimeType, OverTimeByUnit) {
  const TDateTime start = 45000.0;
  std::int64_t run = -7;
  TTimeType none{0, 0, 0};
  EXPECT_EQ(none.GetOverTime(start, run, 0), 0.0);
  EXPECT_EQ(run, -7) << "run time left alone";

  TTimeType secs{5, 0, 0};
  // A third argument of 0 or less means the record's own length is used; a positive one, such as
  // the 10 below, replaces it.
  EXPECT_NEAR(secs.GetOverTime(start, run, -1), start + 5.0 / 86400, 1e-9);
  EXPECT_EQ(run, 5000);
  EXPECT_NEAR(secs.GetOverTime(start, run, 10), start + 10.0 / 86400, 1e-9);
  EXPECT_EQ(run, 10000);

  TTimeType ms{1500, 1, 0};
  EXPECT_NEAR(ms.GetOverTime(start, run, 0), start + 1.5 / 86400, 1e-9);
  EXPECT_EQ(run, 1500);

  TTimeType days{1, 2, 0};
  EXPECT_NEAR(days.GetOverTime(start, run, 0), start + 1.0, 1e-9);
  EXPECT_EQ(run, 86400000);

  TTimeType odd{3, 9, 0};
  EXPECT_EQ(odd.GetOverTime(start, run, 0), 0.0);
}

TEST(MsgQueue, HandedOutEntryKeepsParametersAndTurnsTextToGbk) {
  TSendMessage s;
  s.wIdent = 10010;
  s.wParam = INT64_MIN;
  s.nParam1 = -1;
  s.nParam2 = 0x7FFFFFFFFFFFFFFFLL;
  s.nParam3 = 42;
  s.nParam4 = static_cast<std::int32_t>(-2);
  s.dwDeliveryTime = 123456789;
  // These addresses point to no object. They are carried along and compared but must not be
  // followed.
  s.BaseObject = reinterpret_cast<TBaseObject*>(0x10);
  s.SendObject = reinterpret_cast<TBaseObject*>(0x20);
  s.boLateDelivery = true;
  s.sMsg = "你好 hi";
  s.nIndex = 5;
  TProcessMessage p;
  ToProcessMessage(s, p);
  EXPECT_EQ(p.wIdent, 10010);
  EXPECT_EQ(p.wParam, INT64_MIN);
  EXPECT_EQ(p.nParam1, -1);
  EXPECT_EQ(p.nParam2, 0x7FFFFFFFFFFFFFFFLL);
  EXPECT_EQ(p.nParam3, 42);
  EXPECT_EQ(p.nParam4, -2);
  EXPECT_EQ(p.dwDeliveryTime, 123456789);
  EXPECT_EQ(p.BaseObject, s.BaseObject);
  EXPECT_TRUE(p.boLateDelivery);
  EXPECT_EQ(p.sMsg, Utf8ToGbk("你好 hi"));
  // The cross-server link's mark goes with the entry (and only when set).
  EXPECT_FALSE(p.boKuafuLink);
  s.boKuafuLink = true;
  // The same target is filled a second time, so the mark must be written on each call.
  ToProcessMessage(s, p);
  EXPECT_TRUE(p.boKuafuLink);
}

TEST(Chat, EmptyClearsEverything) {
  TChatMsg m;
  m.nVer = 1;
  m.nY = 2;
  m.sMsg = "a";
  m.sVipChatPrefix = "b";
  m.nFColor = 255;
  EmptyChatMsg(m);
  EXPECT_EQ(m.nVer, 0);
  EXPECT_EQ(m.nY, 0);
  EXPECT_EQ(m.nFColor, 0);
  EXPECT_TRUE(m.sMsg.empty());
  EXPECT_TRUE(m.sVipChatPrefix.empty());
}

TEST(QuestLines, ParamsByNumberAndActionCopy) {
  TQuestActionInfo src;
  src.nCMDCode = 77;
  // Param and NParam count from 1 and return references to the separately named fields. The spot
  // checks below tie the numbers to the names, since a loop through the same accessors would not
  // notice two swapped fields.
  for (int n = 1; n <= kQuestParamCount; ++n) {
    src.Param(n) = "p" + std::to_string(n);
    src.NParam(n) = n * 10;
  }
  EXPECT_EQ(src.sParam1, "p1");
  EXPECT_EQ(src.sParam15, "p15");
  EXPECT_EQ(src.nParam11, 110);
  src.sOtherPlayer = "H";
  src.iNeedCalc = 0x3FF;

  TQuestActionInfo dst;
  dst.iNeedCalc = 4;
  // A leftover value that the copy has to replace with "p12".
  dst.sParam12 = "old";
  CopyQuestActionInfo(src, dst);
  EXPECT_EQ(dst.nCMDCode, 77);
  for (int n = 1; n <= kQuestParamCount; ++n) {
    EXPECT_EQ(dst.Param(n), src.Param(n)) << n;
    EXPECT_EQ(dst.NParam(n), src.NParam(n)) << n;
  }
  EXPECT_EQ(dst.sOtherPlayer, "H");
  EXPECT_EQ(dst.iNeedCalc, 4) << "the evaluation mask of the destination stays";

  TQuestConditionInfo c;
  c.Param(7) = "x";
  c.NParam(15) = 9;
  EXPECT_EQ(c.sParam7, "x");
  EXPECT_EQ(c.nParam15, 9);
}

}  // namespace
}  // namespace quarn
