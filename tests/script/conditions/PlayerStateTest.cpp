// Time, chance and the player's own state: the injected clock in a fixed
// zone, seeded draws, percentages, experience, currencies and states.
#include "world/abil/MyAbil.h"
#include "script/conditions/CondReads.h"
#include "script/conditions/CondTestKit.h"
#include "magic/buff/Buff.h"

namespace quarn::test {
namespace {

// Evaluates single script condition lines against the fixture's player and compares each answer
// with the expected one. CondLine turns a command code and its parameters into a line, and Check
// runs it against whatever the clock, the draw hook, the player's fields and the installed reads
// hold at that moment, so state has to be set before the call. Most tests walk a table whose text
// names the failing row. Where a bad line must be reported, the log is cleared first, so that an
// older entry cannot satisfy the search.
constexpr std::int32_t kRandom = 2, kGender = 3, kCheckJob = 8, kCheckGold = 12, kHour = 53, kMin = 54,
                       kDayOfMonth = 178, kMonthOfYear = 179, kRandomEx = 215, kHpPer = 25, kMpPer = 172,
                       kLevelEx = 35, kCheckExp = 143, kGameGold = 176, kHumanState = 298, kTargetRace = 107,
                       kCheckField = 299, kCheckDC = 137, kTitleCount = 373, kItemInBag = 459;

using TimeAndChance = CondFixture;

// A single hour covers all its minutes: 5 holds at 5:30 and ends at 6:00. Ranges do not wrap. For
// 22 to 2, hour 23 passes the lower bound but not the upper one, and hour 1 does the reverse, so
// both fail. A second day of 0 means the first day alone.
TEST_F(TimeAndChance, HoursMinutesAndCalendar) {
  struct Case {
    const char* what;
    int day, hour, min;
    TQuestConditionInfo line;
    bool want;
  } cases[] = {
      {"hour 0 alone at 0:59", 15, 0, 59, CondLine(kHour, {"0"}), true},
      {"hour 0 alone at 1:00", 15, 1, 0, CondLine(kHour, {"0"}), false},
      {"hour 5 alone at 5:30", 15, 5, 30, CondLine(kHour, {"5"}), true},
      {"hour 5 alone at 6:00", 15, 6, 0, CondLine(kHour, {"5"}), false},
      {"22 to 2 at 23:00", 15, 23, 0, CondLine(kHour, {"22", "2"}), false},
      {"22 to 2 at 1:00", 15, 1, 0, CondLine(kHour, {"22", "2"}), false},
      {"minute 30 alone", 15, 7, 30, CondLine(kMin, {"30"}), true},
      {"day 15 only", 15, 12, 0, CondLine(kDayOfMonth, {"15", "0"}), true},
      {"day 15 only, on the 16th", 16, 12, 0, CondLine(kDayOfMonth, {"15", "0"}), false},
      {"10 to 20 on the 10th", 10, 12, 0, CondLine(kDayOfMonth, {"10", "20"}), true},
      {"10 to 20 on the 21st", 21, 12, 0, CondLine(kDayOfMonth, {"10", "20"}), false},
      {"25 to 5 on the 28th", 28, 12, 0, CondLine(kDayOfMonth, {"25", "5"}), false},
      {"25 to 5 on the 3rd", 3, 12, 0, CondLine(kDayOfMonth, {"25", "5"}), false},
      {"December", 3, 12, 0, CondLine(kMonthOfYear, {"12"}), true},
  };
  for (const Case& c : cases) {
    // The month is fixed at December for every row, which is what the month case relies on.
    At(2026, 12, c.day, c.hour, c.min);
    EXPECT_EQ(Check(c.line), c.want) << c.what;
  }
  // The line a rewrite would touch gives the same answer run after run.
  const TQuestConditionInfo five = CondLine(kHour, {"5"});
  At(2026, 12, 15, 5, 10);
  EXPECT_TRUE(Check(five));
  EXPECT_TRUE(Check(five));
  // Local time is the zone's: 23:30 UTC is 7:30 the next day at UTC+8.
  TzScope east("CST-8");
  // POSIX zone strings count hours west of Greenwich, so "CST-8" lies eight hours east. The zone
  // has to be set before LocalToUnix converts, and its seconds become the milliseconds that the
  // clock takes.
  clock.SetUnixMs(LocalToUnix(2026, 12, 16, 7, 30, 0) * 1000);
  EXPECT_TRUE(Check(kHour, {"7"}));
  EXPECT_TRUE(Check(kDayOfMonth, {"16"}));
}

TEST_F(TimeAndChance, SeededDraws) {
  int drawn = -1;
  // The hook captures drawn by reference, so later assignments steer it without a new install. It
  // supplies a value only for draws among two numbers; any other size gets -1, which is no
  // possible draw.
  SetGameRandomDraws([&](std::int32_t n) { return n == 2 ? drawn : -1; });
  EXPECT_TRUE(Check(kRandom, {"1"}));
  EXPECT_TRUE(Check(kRandom, {"0"}));
  drawn = 1;
  EXPECT_FALSE(Check(kRandom, {"2"}));
  EXPECT_TRUE(Check(kRandomEx, {"1", "2"}));  // 1 >= any draw of 0..1
  EXPECT_FALSE(Check(kRandomEx, {"0", "2"}));
  drawn = 0;
  EXPECT_TRUE(Check(kRandomEx, {"0", "2"}));
  EXPECT_TRUE(Check(kRandomEx, {"0", "1"}));
  log.Clear();
  EXPECT_FALSE(Check(kRandomEx, {"0", ""}));
  EXPECT_TRUE(log.Contains("RANDOMEX", TLogChannel::Script));
}

using PlayerConds = CondFixture;

// HASBUFF reads the buff table and, for the ring and flower states (ids
// 100 to 102), their built-in timers.
TEST_F(PlayerConds, HasBuffReadsTheTableAndTheBuiltInTimers) {
  constexpr std::int32_t kHasBuff = 326;
  // The player takes ownership of a new, empty table, so the first check finds neither an entry
  // nor a running timer.
  po->SetBuff(std::make_unique<TBuff>(po.get()));
  EXPECT_FALSE(Check(kHasBuff, {"101"}));
  // Slot 1 belongs to id 101 alone: id 100 stays false beside it, and 55 has no built-in timer to
  // fall back on.
  po->m_wStatusTempTimeArr[1].nTime = 5;  // the state of buff 101 runs
  EXPECT_TRUE(Check(kHasBuff, {"101"}));
  EXPECT_FALSE(Check(kHasBuff, {"100"}));
  EXPECT_FALSE(Check(kHasBuff, {"55"}));
}

TEST_F(PlayerConds, PercentagesLevelsAndExperience) {
  TAbility& w = po->Abil().m_WAbil;
  // 1 of 1000 is a tenth of a percent, yet the line asking for exactly 1 must hold: a small
  // remainder does not drop to 0.
  w.HP = 1;
  w.MaxHP = 1000;
  w.MP = 5;
  // A maximum of 0 must give 0 percent without a division, even though MP is 5.
  w.MaxMP = 0;
  w.Level = 5;
  // This is the largest unsigned 32-bit value; read as a signed one it would be -1 and the
  // comparison would fail.
  w.Exp = 4294967295LL;
  w.DC1 = 3;
  w.DC2 = 9;
  po->Abil().m_Abil.Level = 5;
  struct Case {
    const char* what;
    TQuestConditionInfo line;
    bool want;
  } cases[] = {
      {"1 of 1000 is 1 percent", CondLine(kHpPer, {"=", "1"}), true},
      {"maximum 0 is 0 percent", CondLine(kMpPer, {"=", "0"}), true},
      {"level above 3", CondLine(kLevelEx, {">", "3"}), true},
      {"level at least 5, no operator", CondLine(kLevelEx, {"", "5"}), true},
      {"experience as unsigned", CondLine(kCheckExp, {"=", "4294967295"}), true},
      {"DC low fails first", CondLine(kCheckDC, {">", "3", "<", "100"}), false},
      {"DC both", CondLine(kCheckDC, {"=", "3", ">", "8"}), true},
      {"state 0", CondLine(kHumanState, {"0"}), false},
      {"state 15", CondLine(kHumanState, {"15"}), false},
      {"target race with '<'", CondLine(kTargetRace, {"<", "5"}), false},
      {"CHECKFIELD never", CondLine(kCheckField, {}), false},
      {"CHECKFIELD under NOT", CondLine(kCheckField, {}, true), true},
      {"job prefix", CondLine(kCheckJob, {"war"}), true},
      {"job word too short holds", CondLine(kCheckJob, {"wi"}), true},
      {"gender other word is female", CondLine(kGender, {"lady"}), false},
      {"gender MAN any case", CondLine(kGender, {"man"}), true},
      {"negative gold holds", CondLine(kCheckGold, {"-5"}), true},
      {"empty bag list holds", CondLine(kItemInBag, {""}), true},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(c.line), c.want) << c.what;
  log.Clear();
  EXPECT_FALSE(Check(kCheckExp, {">", "0"}));
  EXPECT_TRUE(log.Contains("CHECKEXP", TLogChannel::Script));
  // Human state 8 is answered from slot 5 of the status times, while state 2 follows the
  // m_CanGodShield flag set further down.
  po->m_wStatusTimeArr[5] = 100;
  EXPECT_TRUE(Check(kHumanState, {"8"}));
  EXPECT_FALSE(Check(kHumanState, {"2"}));
  po->m_CanGodShield = true;
  EXPECT_TRUE(Check(kHumanState, {"2"}));
}

TEST_F(PlayerConds, FixedCurrenciesCompareByValue) {
  po->m_MoneyArr[1] = 50;  // currency 2
  // "?" means at least. Here ">=", "#" and an empty operator are unknown and fail, unlike the
  // level check, where an empty operator also means at least. Negative operands compare by sign:
  // 50 is above -1.
  struct Case {
    const char* op;
    const char* operand;
    bool want;
  } cases[] = {
      {"?", "50", true}, {">=", "50", false}, {"#", "1", false}, {"", "1", false}, {"<", "51", true},
      {"=", "50", true}, {">", "49", true},  {">", "-1", true},  {"?", "-1", true}, {"<", "-1", false},
      {"=", "-1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(kGameGold, {c.op, c.operand}), c.want) << c.op << " " << c.operand;
}

TEST_F(PlayerConds, TitlesReadThroughTheirInterface) {
  log.Clear();
  // Without an installed read the line fails even when asked for 0, so a missing subsystem cannot
  // pass for a player with no titles.
  EXPECT_FALSE(Check(kTitleCount, {"=", "0"}));
  EXPECT_FALSE(Check(kTitleCount, {"=", "0"}));
  std::size_t lines = 0;
  for (const auto& l : log.Lines()) lines += l.text.find("titles") != std::string::npos;
  EXPECT_LE(lines, 1u);  // logged once per process while missing (maybe by an earlier test)
  TCondReads reads;
  reads.TitleCount = [](TPlayObject&) { return 2; };
  SetCondReads(reads);
  EXPECT_TRUE(Check(kTitleCount, {"=", "2"}));
  EXPECT_FALSE(Check(kTitleCount, {"", "2"}));
  EXPECT_TRUE(Check(kTitleCount, {">", "x"}));  // no number: -1
  SetCondReads({});
}

}  // namespace
}  // namespace quarn::test
