// The preprocessor of text scripts: calls, defines, includes and "@HOME".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/FuncLableList.h"
#include "script/compile/ScriptPreprocess.h"
#include "script/CompilerTestKit.h"

namespace quarn {
namespace {

using Lines = std::vector<std::string>;
using test::ScriptEnvKit;

// Both calls name one section of one file, apart from case and the leading backslash, so its lines
// are appended once while each call becomes the pair "#GOTO" and "goto @Shared". The copy starts
// at the header, found despite its blanks and different case, and ends before the line "}". A lone
// "{" is dropped but "{x" is kept as text. The call inside the copied section is expanded in turn,
// which puts "[@Deep]" behind it.
TEST(ScriptPreprocess, CallsAppendTheSectionAndJumpToIt) {
  ScriptEnvKit kit;
  kit.Put("QuestDiary/Common.txt",
          "[@Before]\nno\n}\n\n  [@shared]  \n{\nline a\n{x\n#CALL [.\\Deep.txt] @Deep\n}\nafter end\n");
  kit.Put("QuestDiary/Deep.txt", "[@Deep]\ndeep line\n}\n");
  TScriptPreprocessor p(kit.Envir(), false);
  Lines l = {"[@main]", "#ACT", "#CALL [\\Common.txt] @Shared", "#CALL [common.TXT] @Shared"};
  p.LoadScriptcall(l);
  const Lines want = {"[@main]",     "#ACT",     "#GOTO",        "goto @Shared", "#GOTO",     "goto @Shared",
                      "[@shared]",   "line a",   "{x",           "#GOTO",        "goto @Deep", "[@Deep]",
                      "deep line"};
  EXPECT_EQ(l, want);
}

// A call that can't be completed keeps its own line, so the five input lines come back in place.
// Open.txt has the section but no closing "}", which counts as a failure even though its lines are
// appended.
TEST(ScriptPreprocess, CallsThatFailStayAndAreLogged) {
  ScriptEnvKit kit;
  kit.Put("QuestDiary/Open.txt", "[@Open]\nline\n#CALL [Open.txt] @Open\n");
  TScriptPreprocessor p(kit.Envir(), false);
  Lines l = {"#CALL [Open.txt] @Open", "#CALL [Missing.txt] @X", "#CALL [..\\..\\etc\\passwd] @X",
             "#CALL [] @X", "#CALL no brackets"};
  p.LoadScriptcall(l);
  // The unterminated section's lines are appended once; its own call to
  // itself is not read again.
  const Lines want = {"#CALL [Open.txt] @Open", "#CALL [Missing.txt] @X", "#CALL [..\\..\\etc\\passwd] @X",
                      "#CALL [] @X", "#CALL no brackets", "[@Open]", "line", "#CALL [Open.txt] @Open"};
  EXPECT_EQ(l, want);
  EXPECT_TRUE(kit.log.Contains("脚本错误, 加载失败: Open.txt  @Open", TLogChannel::Script));
  EXPECT_TRUE(kit.log.Contains("脚本错误, 加载失败: Missing.txt  @X", TLogChannel::Script));
  EXPECT_TRUE(kit.log.Contains("#CALL file"));  // the ".." name, refused
}

// Replacement is switched on by "#IF", "#ACT", "#SAY" or "#ELSEACT" and off again by the next
// "[@...]" header, which is why l[5] and l[14] keep their names. The define lines themselves are
// blanked, not removed, so the indexes below still match the input.
TEST(ScriptPreprocess, DefinesReplaceNamesInSectionsOnly) {
  ScriptEnvKit kit;
  TScriptPreprocessor p(kit.Envir(), false);
  Lines l = {"#DEFINE NAME 100",
             "#define Gold 5 dropped",
             "#DEFINE EMPTYTEXT",
             "#DEFINE",
             "[@main]",
             "name stays here",
             "#IF",
             "CHECKLEVEL name",
             "#ACT",
             "give gold GOLD",
             "goto @HOME",
             "#SAY",
             "name in text",
             "[@next]",
             "name again",
             "#ELSEACT",
             "x emptytext y"};
  p.Run(l);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "");
  EXPECT_EQ(l[5], "name stays here");
  EXPECT_EQ(l[7], "CHECKLEVEL 100");
  // Names match in either case, at more than one place in a line, and the text is one word: "5
  // dropped" gives 5.
  EXPECT_EQ(l[9], "give 5 5");
  // Without a "#SETHOME" line, "@HOME" stands for "@main".
  EXPECT_EQ(l[10], "goto @main");
  EXPECT_EQ(l[12], "100 in text");
  EXPECT_EQ(l[14], "name again");
  // The empty text removes the name but not the blanks on either side of it, hence two blanks.
  EXPECT_EQ(l[16], "x  y");
}

TEST(ScriptPreprocess, HomeAndLongTextsAndSelfNames) {
  ScriptEnvKit kit;
  TScriptPreprocessor p(kit.Envir(), false);
  std::string tail(1000, 't');
  // Of two "#SETHOME" lines the later one counts, with its blanks trimmed. "SHORT" is followed
  // directly by the tail, so a name is also replaced inside a longer word.
  Lines l = {"#SETHOME @first", "#SETHOME   @start  ", "#DEFINE AB xABx", "#DEFINE SHORT s", "[@main]", "#ACT",
             "goto @home", "AB", "SHORT" + tail};
  p.Run(l);
  EXPECT_EQ(l[6], "goto @start");
  // A name whose text holds it is replaced ten times, then left.
  EXPECT_EQ(l[7], std::string(10, 'x') + "AB" + std::string(10, 'x'));
  // The whole rest of the line is kept.
  EXPECT_EQ(l[8], "s" + tail);
}

// a.txt includes b.txt, which includes a.txt again and then itself in capitals, so reading ends
// only because a file already read is refused and logged. LoadDefineInfo collects the defines in
// reading order and returns the home label, here set in the nested file a.txt.
TEST(ScriptPreprocess, IncludesAreReadOnceAndStayInTheirFolder) {
  ScriptEnvKit kit;
  kit.Put("Defines/a.txt", "#DEFINE LVL 40\n#INCLUDE b.txt\nCHECKLEVEL 1\n#SETHOME @fromb\n");
  kit.Put("Defines/b.txt", "#INCLUDE a.txt\n#INCLUDE B.TXT\n#DEFINE GOLD 7\n");
  TScriptPreprocessor p(kit.Envir(), false);
  Lines l = {"#INCLUDE a.txt", "#INCLUDE ../../x.txt", "#INCLUDE none.txt", "[@main]", "#ACT", "give gold lvl",
             "goto @HOME"};
  std::vector<TDefineInfo> defs;
  EXPECT_EQ(p.LoadDefineInfo(l, defs), "@fromb");
  ASSERT_EQ(defs.size(), 2u);
  EXPECT_EQ(defs[0].sName, "LVL");
  EXPECT_EQ(defs[1].sName, "GOLD");
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "");
  EXPECT_TRUE(kit.log.Contains("重复包含", TLogChannel::Script));
  EXPECT_TRUE(kit.log.Contains("#INCLUDE file"));
  EXPECT_TRUE(kit.log.Contains("脚本错误, 加载失败: " + kit.Envir() + "Defines/none.txt", TLogChannel::Script));
}

TEST(ScriptPreprocess, TheFunctionScriptMarksItsLabels) {
  ScriptEnvKit kit;
  InitFuncLableList({});
  kit.Put("QuestDiary/Q.txt", "[@Run]\n}\n");
  // A probe gives 1 for a listed label that no script has answered and 2 once it is marked. The
  // pointer is taken once and must not be used after FreeFuncLableList.
  const TFuncLableList* t = g_FuncLableList.load();
  ASSERT_EQ(t->Probe("@WALK"), 1);
  ASSERT_EQ(t->Probe("@RUN"), 1);
  // Another NPC's labels mark nothing.
  kit.MerchantText("[@Walk]\n#CALL [Q.txt] @Run\n", "Other");
  EXPECT_EQ(t->Probe("@WALK"), 1);
  kit.MerchantText("[@Walk]\n#CALL [Q.txt] @Run\n", "QFunction");
  // "@Run" reaches the script through the call to Q.txt, so labels of appended sections are marked
  // like the script's own.
  EXPECT_EQ(t->Probe("@WALK"), 2);
  EXPECT_EQ(t->Probe("@RUN"), 2);
  FreeFuncLableList();
}

}  // namespace
}  // namespace quarn
