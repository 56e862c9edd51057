// Name lists, texts and the value comparisons on a bare player, with the
// list files in a temporary environment folder.
#include <filesystem>

#include "foundation/globals/SysVars.h"
#include "script/npc/NpcCommandParts.h"
#include "script/conditions/CondTestKit.h"

namespace quarn::test {
namespace {

constexpr std::int32_t kEqual = 15, kLarge = 16, kSmall = 17, kCheckTextList = 48, kCheckNameList = 67,
                       kContains = 165, kContainsEx = 171, kNameIpList = 123, kPosition = 129,
                       kDateList = 158, kCheckVar = 161, kCompareText = 163, kStringLength = 23,
                       kContainsText = 21;

using ListsTexts = CondFixture;

TEST_F(ListsTexts, NameListsTrimAndIgnoreCaseTextListsDoNot) {
  dir.Write("Market_Def/names.txt", "  hero  \r\nother\r\n");
  dir.Write("Market_Def/texts.txt", "  hero  \r\nHERO red\r\n");
  dir.Write("MapQuest_def/words.txt", "\r\nHer\r\n");
  // The player is "Hero". Name lists trim a line and ignore case, so "  hero  " matches. Text
  // lists ignore case too but keep the blanks, so that line is not "hero", while "hero" and "RED"
  // joined by one blank match "HERO red". NOT turns the failure for a missing file into success.
  // The blank first line of words.txt must not match, though an empty text is contained in every
  // text.
  struct Case {
    const char* what;
    TQuestConditionInfo line;
    bool want;
  } cases[] = {
      {"trimmed line, other case", CondLine(kCheckNameList, {"names.txt"}), true},
      {"missing file", CondLine(kCheckNameList, {"none.txt"}), false},
      {"missing file under NOT", CondLine(kCheckNameList, {"none.txt"}, true), true},
      {"text list does not trim", CondLine(kCheckTextList, {"texts.txt", "hero"}), false},
      {"two texts and one blank", CondLine(kCheckTextList, {"texts.txt", "hero", "RED"}), true},
      {"a line contains the text", CondLine(kContains, {"words.txt", "e"}), true},
      {"empty text never matches", CondLine(kContains, {"words.txt", ""}), false},
      {"the text contains a line", CondLine(kContainsEx, {"words.txt", "the hero"}), true},
      {"empty line never matches", CondLine(kContainsEx, {"words.txt", "xyz"}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(c.line), c.want) << c.what;
}

TEST_F(ListsTexts, ListNamesStayUnderTheEnvironmentFolder) {
  dir.Write("QuestDiary/names.txt", "Hero\r\n");
  dir.Write("lists/words.txt", "ero\r\n");
  // Up from the NPC's folder is still inside; a path mode other than 0 is
  // relative to the environment folder, never a raw path.
  EXPECT_TRUE(Check(kCheckNameList, {"..\\QuestDiary\\names.txt"}));
  // The third parameter is the path mode. With "1" the path starts at the environment folder and
  // not at the NPC's folder.
  EXPECT_TRUE(Check(CondLine(kContains, {"lists\\words.txt", "er", "1"})));
  // Two steps up from Market_Def leave the environment folder, and the other two are absolute
  // paths. Each must fail and be reported.
  for (const char* bad : {"..\\..\\names.txt", "/etc/passwd", "C:\\names.txt"}) {
    // Cleared per path, so a report for one cannot stand in for the next.
    log.Clear();
    EXPECT_FALSE(Check(kCheckNameList, {bad})) << bad;
    EXPECT_TRUE(log.Contains("CHECKNAMELIST", TLogChannel::Script)) << bad;
  }
  log.Clear();
  EXPECT_FALSE(Check(CondLine(kContains, {"../../../etc/passwd", "root", "1"})));
  EXPECT_TRUE(log.Contains("CHECKCONTAINSTEXTLIST", TLogChannel::Script));
}

TEST_F(ListsTexts, AListChangedBetweenTwoChecksIsSeen) {
  dir.Write("Market_Def/names.txt", "other\r\n");
  EXPECT_FALSE(Check(kCheckNameList, {"names.txt"}));
  // Same size, another name: the modification time tells.
  const auto p = dir / "Market_Def/names.txt";
  // The two writes can fall within one tick of the file clock. Setting the time 2 seconds past the
  // old one makes the change certain to show.
  const auto before = std::filesystem::last_write_time(p);
  dir.Write("Market_Def/names.txt", "HERO \r\n");
  std::filesystem::last_write_time(p, before + std::chrono::seconds(2));
  EXPECT_TRUE(Check(kCheckNameList, {"names.txt"}));
  // A list read earlier must not outlive its file.
  std::filesystem::remove(p);
  EXPECT_FALSE(Check(kCheckNameList, {"names.txt"}));
}

TEST_F(ListsTexts, ANameAddedOrRemovedByAScriptIsSeen) {
  dir.Write("Market_Def/names.txt", "other\r\n");
  EXPECT_FALSE(Check(kCheckNameList, {"names.txt"}));
  // The file time is not moved by hand here, so a change made by a script must be seen even right
  // after a check.
  ASSERT_TRUE(AddList(*npc, "Hero", "names.txt"));
  EXPECT_TRUE(Check(kCheckNameList, {"names.txt"}));
  ASSERT_TRUE(DelList(*npc, "Hero", "names.txt"));
  EXPECT_FALSE(Check(kCheckNameList, {"names.txt"}));
}

TEST_F(ListsTexts, NameAndAddressLists) {
  dir.Write("ip.txt", "; Hero 10.0.0.7\r\nHero /10.0.0.7\r\nhero/10.0.0.7\r\n");
  EXPECT_FALSE(Check(kNameIpList, {"ip.txt"}));  // comment, blank before "/", other case
  // Blanks around the address are trimmed, while a blank after the name, as in the lines above,
  // prevents a match.
  dir.Write("ip.txt", "Hero/  10.0.0.7  \r\n");
  EXPECT_TRUE(Check(kNameIpList, {"ip.txt"}));
  dir.Write("ip.txt", "Hero\t10.0.0.8\r\n");
  EXPECT_FALSE(Check(kNameIpList, {"ip.txt"}));
}

TEST_F(ListsTexts, PositionCountsCommentLinesAndIsStored) {
  // The comment line takes position 1, so the player, trimmed and in other case, is at 2.
  dir.Write("rank.txt", ";top\r\n  hero \r\n");
  EXPECT_TRUE(Check(kPosition, {"rank.txt", "2", "=", "P3"}));
  EXPECT_EQ(Vars().GetVar(3, "P3"), 2);
  EXPECT_FALSE(Check(kPosition, {"rank.txt", "2", "#", "P4"}));
  EXPECT_EQ(Vars().GetVar(4, "P4"), 2);  // stored whatever the outcome
  // A server-wide number is not the player's: nothing is stored there.
  SetGlobalValByNo(GetValNameNo("G5"), 7);
  SetGlobalValByNo(GetValNameNo("I3"), 8);
  EXPECT_TRUE(Check(kPosition, {"rank.txt", "2", "=", "G5"}));
  EXPECT_TRUE(Check(kPosition, {"rank.txt", "2", "=", "I3"}));
  EXPECT_EQ(GetGlobalValByNo(GetValNameNo("G5")), 7);
  EXPECT_EQ(GetGlobalValByNo(GetValNameNo("I3")), 8);
  // These variables belong to the process and not to the player, so they are set back for later
  // tests.
  SetGlobalValByNo(GetValNameNo("G5"), 0);
  SetGlobalValByNo(GetValNameNo("I3"), 0);
  dir.Write("rank.txt", "other\r\n");
  // An absent name compares as -1, which is below 0, but the variable reads 0 afterwards.
  EXPECT_TRUE(Check(kPosition, {"rank.txt", "0", "<", "P5"}));  // absent: -1
  EXPECT_EQ(Vars().GetVar(5, "P5"), 0);
  log.Clear();
  EXPECT_FALSE(Check(kPosition, {"rank.txt", "x", "<"}));
  EXPECT_TRUE(log.Contains("CHECKNAMELISTPOSITION", TLogChannel::Script));
}

TEST_F(ListsTexts, DatedListCountsDaysStoresAndPurges) {
  // The clock stands at noon on this day, and the day counts below start from it.
  At(2026, 12, 14);
  dir.Write("dated.txt", "Other 2026/12/13\r\nHero 2026-12-04 08:00\r\nLast 2026-12-01\r\n");
  // December 4 to 14 is 10 days, which is not below 7, so the check fails. Both variables are
  // still stored: the days passed, and the days left as 7 - 10 = -3.
  EXPECT_FALSE(Check(kDateList, {"dated.txt", "<", "7", "P1", "P2"}));
  EXPECT_EQ(Vars().GetVar(1, "P1"), 10);
  EXPECT_EQ(Vars().GetVar(2, "P2"), -3);
  // Without the purge parameter a failing line stays in the file.
  EXPECT_EQ(dir.Read("dated.txt"), "Other 2026/12/13\r\nHero 2026-12-04 08:00\r\nLast 2026-12-01\r\n");
  // Purge: the failing line goes, the file is saved; NOT does not undo it.
  EXPECT_TRUE(Check(CondLine(kDateList, {"dated.txt", "<", "7", "P1", "P2", "清理"}, true)));
  EXPECT_EQ(dir.Read("dated.txt"), "Other 2026/12/13\r\nLast 2026-12-01\r\n");
  EXPECT_FALSE(Check(kDateList, {"dated.txt", "<", "7"}));  // no line: fails
  // Any name: the first line; 1 day.
  EXPECT_TRUE(Check(kDateList, {"dated.txt", "=", "1", "P6", "", "1"}));
  EXPECT_EQ(Vars().GetVar(6, "P6"), 1);
  // A future date is 0 days; a date that does not read is very old.
  dir.Write("dated.txt", "Hero 2027-01-31\r\n");
  EXPECT_TRUE(Check(kDateList, {"dated.txt", "=", "0"}));
  dir.Write("dated.txt", "Hero 31.12.2026\r\n");
  EXPECT_TRUE(Check(kDateList, {"dated.txt", ">", "100000", "P7"}));
  // An unreadable date counts as the largest 32-bit number of days.
  EXPECT_EQ(Vars().GetVar(7, "P7"), 2147483647);
  log.Clear();
  // An empty operator is an error here, whereas the text length check takes it as "at least".
  EXPECT_FALSE(Check(kDateList, {"dated.txt", "", "7"}));
  EXPECT_TRUE(log.Contains("CHECKNAMEDATELIST", TLogChannel::Script));
}

TEST_F(ListsTexts, TextsAndSavedVariables) {
  SetGlobalAValByNo(GetValNameNo("A1"), "Dragon Gate");
  // The text check looks up the global A1, but the player's S1 reads as empty and does not even
  // contain an empty text. Length counts GBK bytes, 2 for each Chinese character, so 中文 gives 4.
  // The name P1 gives 0 and not its own 2 letters.
  struct Case {
    const char* what;
    TQuestConditionInfo line;
    bool want;
  } cases[] = {
      {"compare ignores case", CondLine(kCompareText, {"abc", "ABC"}), true},
      {"contains in a global text", CondLine(kContainsText, {"A1", "gate"}), true},
      {"a player variable reads empty", CondLine(kContainsText, {"S1", ""}), false},
      {"GBK bytes of two characters", CondLine(kStringLength, {"中文", "=", "4"}), true},
      {"an integer variable has length 0", CondLine(kStringLength, {"P1", "=", "0"}), true},
      {"no operator means at least", CondLine(kStringLength, {"abc", "", "3"}), true},
      {"unknown kind fails silently", CondLine(kCheckVar, {"SERVER", "x", "=", "1"}), false},
      {"no guild fails silently", CondLine(kCheckVar, {"GUILD", "x", "=", "1"}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(c.line), c.want) << c.what;
  // The unknown kind and the missing guild above fail without a report. Only the player variable
  // that does not exist, checked next, is reported.
  EXPECT_FALSE(log.Contains("CHECKVAR", TLogChannel::Script));
  EXPECT_FALSE(Check(kCheckVar, {"HUMAN", "nothing", "=", "1"}));
  EXPECT_TRUE(log.Contains("CHECKVAR", TLogChannel::Script));
}

TEST_F(ListsTexts, ComparisonsResolveEveryVariableKind) {
  const int g1 = GetValNameNo("G1");
  SetGlobalValByNo(g1, 5);
  Vars().SetVar(1, 7, "P1");
  Vars().SetVar(2, 9, "P2");
  Vars().SetVar(0, 3, "P0");
  // Equality respects case, unlike the text comparison. Numbers compare by value: 10 is above 9,
  // though as texts "10" sorts before "9". Variable names are replaced by their contents, so P2 >
  // P1 means 9 > 7 and 3 < G1 means 3 < 5. Texts that are neither numbers nor variables fail,
  // although "abc" sorts before "x".
  struct Case {
    const char* what;
    TQuestConditionInfo line;
    bool want;
  } cases[] = {
      {"texts with case", CondLine(kEqual, {"abc", "ABC"}), false},
      {"same text", CondLine(kEqual, {"abc", "abc"}), true},
      {"P0 is a variable", CondLine(kEqual, {"P0", "3"}), true},
      {"10 above 9", CondLine(kLarge, {"10", "9"}), true},
      {"two player variables", CondLine(kLarge, {"P2", "P1"}), true},
      {"two player variables, other way", CondLine(kLarge, {"P1", "P2"}), false},
      {"a global integer", CondLine(kSmall, {"3", "G1"}), true},
      {"a global integer, not smaller", CondLine(kSmall, {"G1", "4"}), false},
      {"no number, no variables", CondLine(kSmall, {"abc", "x"}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(c.line), c.want) << c.what;
  SetGlobalValByNo(g1, 0);
}

}  // namespace
}  // namespace quarn::test
