// The substitution as a whole: the scan over a page, the dispatcher's
// families (hero, pet, fixed, parametric), the log lines, the statistics,
// client text that stays text, and the bound on self-repeating values.
#include <gtest/gtest.h>

#include "foundation/records/NpcTextScan.h"
#include "magic/formula/Formulation.h"
#include "world/abil/MyAbil.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/ScriptPlayer.h"
#include "script/textvars/TextVarKit.h"

namespace quarn::test {
namespace {

// Reads the call count that the scan keeps for one code; the time sum comes back too and is
// dropped. Compare two readings, before and after, because a count may already hold earlier calls.
std::uint64_t CallsOf(int code) {
  std::uint64_t count = 0, ticks = 0;
  CalcCounters(true, code, count, ticks);
  return count;
}

// The code under which <$USERNAME> is counted: each resolved occurrence raises this counter by
// one.
constexpr int kUserNameCode = 140;

// All rows share one player and one configuration. In the nested row the scan resolves <$RANDOMNO>
// to 3 first, which turns the outer tag into <$BANKACCOUNT3>, and that name then gives acct-3.
TEST_F(TextVarTest, ScanCases) {
  g_DataConfig.Modify([](TGameConfig& c) { c.sBankAccount3 = "acct-3"; });
  // Has to match the digit in sBankAccount3 above, or the nested row would build the name of
  // another account.
  p->m_nRandomNo = 3;
  struct Case {
    const char* what;
    std::string text, want;
  } cases[] = {
      {"no tag", "Hello <b>there</b>", "Hello <b>there</b>"},
      {"lower case, the letters around keep theirs", "AbC<$username>dEf", "AbCTesterdEf"},
      {"mixed case", "[<$UserName>]", "[Tester]"},
      {"three occurrences", "<$USERNAME>,<$USERNAME>,<$USERNAME>", "Tester,Tester,Tester"},
      {"inner first, the outer named by its value", "x<$BANKACCOUNT<$RANDOMNO>>y", "xacct-3y"},
      {"unclosed tag stays", "Hi <$USERNAME> and <$USERNAME", "Hi Tester and <$USERNAME"},
      {"empty row stays", "<$HUNGER> <$iplocal>", "<$HUNGER> <$iplocal>"},
      {"unknown name stays", "<$NOSUCHTHING>", "<$NOSUCHTHING>"},
      {"hero tag goes without a hero", "a<$H.LEVEL>b", "ab"},
      {"lone opener", "<$", "<$"},
      {"Chinese around", "你好<$USERNAME>，欢迎", "你好Tester，欢迎"},
  };
  for (const Case& c : cases) EXPECT_EQ(Resolve(c.text), c.want) << c.what;
  // Unclosed, unknown and empty tags are kept in silence, so the whole table must leave the script
  // channel empty.
  EXPECT_EQ(log.Count(TLogChannel::Script), 0u);
}

TEST_F(TextVarTest, EachOccurrenceIsResolvedAndTimedAnew) {
  // Baseline for the two checks below. Three equal tags must add three calls, so a value kept from
  // the first occurrence and reused would show up as an increase of 1.
  const std::uint64_t before = CallsOf(kUserNameCode);
  EXPECT_EQ(Resolve("<$USERNAME><$USERNAME><$USERNAME>"), "TesterTesterTester");
  EXPECT_EQ(CallsOf(kUserNameCode), before + 3);
  // Names outside the table are not timed.
  EXPECT_EQ(Resolve("no tags at all"), "no tags at all");
  EXPECT_EQ(CallsOf(kUserNameCode), before + 3);
}

TEST_F(TextVarTest, NameWithoutResolverLogsEachAttempt) {
  // The page keeps the tag both times. Two passes must give two log lines, which shows that the
  // message is not held back after its first appearance.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Resolve("x<$HIGHLEVELINFO>y"), "x<$HIGHLEVELINFO>y");
  EXPECT_EQ(ScriptLines("Normnpc.GetVariableText Error $HIGHLEVELINFO 不在常量列表内"), 2);
  // The page keeps the lower-case letters as written, while the log line names the tag in upper
  // case.
  EXPECT_EQ(Resolve("<$highpkinfo>"), "<$highpkinfo>");
  EXPECT_EQ(ScriptLines("Error $HIGHPKINFO "), 1);
}

TEST_F(TextVarTest, EveryCodeOfTheNameTableHasItsRow) {
  // Every name of the table reaches a row of its own; a row that has no
  // value keeps its tag without a word.
  const TVariablesList* vars = g_VariablesList.load();
  ASSERT_NE(vars, nullptr);
  // Names() and Codes() are parallel lists, so one index serves both. A name added without a row
  // fails here with its name and code in the message.
  for (std::size_t i = 0; i < vars->Names().size(); ++i)
    EXPECT_NE(VarRows().Find(vars->Codes()[i]), nullptr) << vars->Names()[i] << " " << vars->Codes()[i];
  EXPECT_EQ(Resolve("<$NPCOPE><$NPCOPE>"), "<$NPCOPE><$NPCOPE>");
  EXPECT_EQ(ScriptLines("NPCOPE"), 0);
}

TEST_F(TextVarTest, PetFormsWithinTheLimitGoToThePetResolver) {
  std::vector<std::string> asked;
  // The resolver gets the slot already worked out, plus the text it came from. With m_nCurPetIdx
  // at 0, PET0 arrives as 0 and "0", petx as 0 and "X", hence "00" and "0X".
  SetPetVarText([&](TVarCtx& c, std::int32_t slot, const std::string& sIdx) {
    asked.push_back(std::to_string(slot) + sIdx);
    Splice(c, "pet");
    return true;
  });
  // A limit of 1 leaves slot 0 as the sole valid slot, so PET1 must not reach the resolver.
  g_DataConfig.Modify([](TGameConfig& c) { c.nPetMaxCount = 1; });
  p->m_nCurPetIdx = 0;
  EXPECT_EQ(Resolve("<$PET0.NAME>|<$petx.name>"), "pet|pet");
  // Slot 1 is past the limit: the name goes on to the tables, which hold
  // no such name, and stays.
  EXPECT_EQ(Resolve("<$PET1.NAME>"), "<$PET1.NAME>");
  EXPECT_EQ(Resolve("<$PETQ.NAME>"), "<$PETQ.NAME>");
  EXPECT_EQ(asked, (std::vector<std::string>{"00", "0X"}));
  // The lambda refers to the local list asked, so it has to be removed before that list goes out
  // of scope.
  SetPetVarText(nullptr);
}

TEST_F(TextVarTest, PetSlotNumbers) {
  std::string idx;
  // A current index other than 7 keeps the two sources apart: a digit is taken as the slot itself,
  // while X reads this field.
  p->m_nCurPetIdx = 4;
  EXPECT_EQ(GetPetsNo(*p, "$PET7.LEVEL", idx), 7);
  EXPECT_EQ(idx, "7");
  EXPECT_EQ(GetPetsNo(*p, "$PETX.LEVEL", idx), 4);
  EXPECT_EQ(GetPetsNo(*p, "$PETA", idx), -1);
  EXPECT_EQ(idx, "A");
  // With nothing after PET the result is -1 and idx is emptied; it must not keep the "A" of the
  // call before.
  EXPECT_EQ(GetPetsNo(*p, "$PET", idx), -1);
  EXPECT_EQ(idx, "");
}

TEST_F(TextVarTest, HeroFormsGoToTheHeroResolverWhenThereIsAHero) {
  bool hasHero = true;
  // Returning false means that there is no hero to read. The tag then becomes empty text instead
  // of staying in the page, unlike an unknown name.
  SetHeroVarText([&](TVarCtx& c) {
    if (!hasHero) return false;
    Splice(c, "55");
    return true;
  });
  EXPECT_EQ(Resolve("<$H.LEVEL>"), "55");
  hasHero = false;
  EXPECT_EQ(Resolve("[<$h.level>]"), "[]");
  SetHeroVarText(nullptr);
}

TEST_F(TextVarTest, ParametricFormsSeeNamesNoTableHolds) {
  std::vector<std::string> seen;
  // Records the name as the hook sees it, in upper case with its brackets. USERNAME is found in
  // the table and H.LEVEL goes to the hero family, so neither may turn up here.
  SetParamVarText([&](TVarCtx& c) { seen.push_back(c.name); });
  Resolve("<$human(abc)><$USERNAME><$H.LEVEL>");
  EXPECT_EQ(seen, (std::vector<std::string>{"$HUMAN(ABC)"}));
  SetParamVarText(nullptr);
}

// ---- client text stays text ----

TEST_F(TextVarTest, ClientTextNeverBecomesATag) {
  // These three values come from the client and hold tags that would resolve if scanned again.
  // Their angle brackets must come out full-width, which the scan does not take as a tag.
  p->m_sChatMsg = "look <$USERNAME> and <$GAMEGOLD>";
  p->m_sStallName = "<$CHATMSG>";
  p->m_sCustParam[0] = "<$PARAM1>";
  const std::string shown = Resolve("said: <$CHATMSG>; stall <$STALLNAME>; <$PARAM1>");
  EXPECT_EQ(shown, "said: look ＜$USERNAME＞ and ＜$GAMEGOLD＞; stall ＜$CHATMSG＞; ＜$PARAM1＞");
  // Copied back into a page (a script variable holding it), it stays text.
  EXPECT_EQ(Resolve(shown), shown);
}

TEST_F(TextVarTest, SettingHoldingATagIsResolvedInTurn) {
  // A setting, unlike client text, keeps its brackets when inserted, so the tag inside it is found
  // and resolved as well.
  g_DataConfig.Modify([](TGameConfig& c) { c.sWebSite = "<$USERNAME>.example"; });
  EXPECT_EQ(Resolve("site: <$WEBSITE>"), "site: Tester.example");
}

TEST_F(TextVarTest, SelfRepeatingValueStopsAtTheBound) {
  // Each replacement brings the same tag back and adds one "!", so the number of marks in the
  // result equals the number of replacements made before the scan gave up.
  g_DataConfig.Modify([](TGameConfig& c) { c.sWebSite = "<$WEBSITE>!"; });
  const std::string out = Resolve("<$WEBSITE>");
  EXPECT_EQ(out, "<$WEBSITE>" + std::string(kMaxTagsPerText, '!'));
  EXPECT_EQ(ScriptLines("(Grocer)"), 1);
  EXPECT_EQ(ScriptLines("first pending tag <$WEBSITE>"), 1);
}

TEST_F(TextVarTest, ValueEqualToItsTagLeavesTheTextAsItIs) {
  // Replacing the tag with itself would change nothing, so the scan has to move past it. The
  // <$USERNAME> behind it proves that the rest is still read.
  g_DataConfig.Modify([](TGameConfig& c) { c.sWebSite = "<$WEBSITE>"; });
  EXPECT_EQ(Resolve("a<$WEBSITE>b<$USERNAME>"), "a<$WEBSITE>bTester");
  EXPECT_EQ(log.Count(TLogChannel::Script), 0u);
}

// ---- the label runner's hook ----

TEST_F(TextVarTest, LineHookResolvesForThePlayerObject) {
  // Both installs come before the hook is used: the first for the text variables, the second for
  // the script host that the NPC's own entry point relies on.
  InstallTextVars();
  InstallNpcScriptHost();
  TScriptPlayerRef ref(p);
  ASSERT_NE(ref.get(), nullptr);
  EXPECT_EQ(NpcLineVariableText(*npc, ref.get(), "Hi <$USERNAME> on <$MAP>"), "Hi Tester on V0");
  // The NPC object's own entry point reaches it too.
  EXPECT_EQ(npc->GetLineVariableText(p, "<$NPCNAME>"), "Grocer");
}

TEST_F(TextVarTest, PowerFormulaReadsTheCastersVariables) {
  InstallTextVars();
  p->Abil().SetLevel(7);
  TFormulation f;
  // The formula keeps its tags when loaded; they are filled in per caster. At level 7 it becomes
  // 7*2+7 = 21, with both spellings of the tag resolved.
  ASSERT_TRUE(f.LoadFormulation("<$LEVEL>*2+<$level>"));
  std::int64_t v = 0;
  ASSERT_TRUE(f.Compute(p, nullptr, v));
  EXPECT_EQ(v, 21);
  // A caster that is no player reads 0.
  TBaseObject monster;
  // Compute still succeeds here. v holds 21 from the call before, so reading 0 proves that the
  // result was written.
  ASSERT_TRUE(f.Compute(&monster, nullptr, v));
  EXPECT_EQ(v, 0);
}

}  // namespace
}  // namespace quarn::test
