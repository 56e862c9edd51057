// The condition evaluator and the action dispatcher: target words, tags,
// combination, loops, jumps, the overrun report, and the commands they
// carry out themselves.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/SysVars.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "script/ScriptWords.h"
#include "script/npc/NpcCommandParts.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/NpcTestKit.h"
#include "script/npc/ScriptFileService.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

// Counts matching lines, not matches within a line, and only in one channel. Tests use it where a
// report must come an exact number of times, which Contains cannot show.
std::size_t CountLines(const CaptureLog& log, const std::string& fragment, TLogChannel ch) {
  std::size_t n = 0;
  for (const auto& l : log.Lines()) n += l.channel == ch && l.text.find(fragment) != std::string::npos;
  return n;
}

// Gives a number only when the whole text is one: "12" is 12, while "5x", an empty text, a tag, or
// a value past 64 bits give 0.
std::int64_t NumberOf(const std::string& s) {
  try {
    std::size_t used = 0;
    const long long v = std::stoll(s, &used);
    return used == s.size() ? v : 0;
  } catch (...) {
    return 0;
  }
}

// A line as the loader makes it: numbers of the texts, tags flagged.
template <typename TInfo>
TInfo Line(std::int32_t code, std::vector<std::string> params, const std::string& word = {}) {
  TInfo a;
  a.nCMDCode = code;
  a.sOtherPlayer = word;
  for (std::size_t i = 0; i < params.size(); ++i) {
    // Parameters are numbered from 1 but the flag bits from 0: a tag in the second parameter has i
    // = 1, n = 2 and sets the bit with value 2.
    const int n = static_cast<int>(i) + 1;
    a.Param(n) = params[i];
    a.NParam(n) = NumberOf(params[i]);
    if (params[i].find("<$") != std::string::npos) a.iNeedCalc |= static_cast<std::uint16_t>(1u << i);
  }
  return a;
}
TQuestActionInfo A(std::int32_t code, std::vector<std::string> params = {}, const std::string& word = {}) {
  return Line<TQuestActionInfo>(code, std::move(params), word);
}
TQuestConditionInfo C(std::int32_t code, std::vector<std::string> params = {}, bool boNot = false,
                      const std::string& word = {}) {
  auto c = Line<TQuestConditionInfo>(code, std::move(params), word);
  c.boNot = boNot;
  return c;
}

// Action codes.
constexpr std::int32_t kSet = 58, kInc = 62, kDec = 63, kSum = 64, kDiv = 65, kMul = 66, kPercent = 67, kMovr = 70,
                       kGoto = 71, kClose = 104, kReset = 105, kBreak = 109, kParam4 = 113, kExeAction = 114,
                       kPkPoint = 120, kAddNameList = 128, kDelNameList = 129, kReturn = 250, kMobPlace = 263,
                       kCalcPer = 447, kLeftStr = 458, kWhile = 711, kEndWhile = 712, kMod = 779,
                       kChangeHumNewValue = 9, kClearDelayGoto = 25, kStop = 434, kGive = 50;
// Condition codes.
constexpr std::int32_t kCheck = 1, kCheckLevel = 7, kCheckDura = 50, kCheckGold = 12;

// What handlers registered by the tests saw.
struct Seen {
  std::vector<std::string> lines;
  std::int32_t reg4 = 0;
  int conditionCalls = 0;
};
// The recorders below are plain functions without an object, so their results go through this
// global. The fixture resets it, and a test with several runs clears it in between.
Seen g_seen;

// Notes who the line was run for and the first parameter as the handler received it, after tags
// were replaced. "-" stands for a run without a player.
void RecordLine(TNormNpc&, IScriptPlayer* p, const TQuestActionInfo& a) {
  g_seen.lines.push_back((p ? p->Name() : std::string("-")) + ":" + a.sParam1);
}
// Index 3 is the fourth register, the one PARAM4 and a numeric EXEACTION write in these tests.
void RecordMobPlace(TNpcActionCtx& ctx, TQuestActionInfo&) { g_seen.reg4 = ctx.run.nRegister[3]; }
// Changes a parameter before it throws, so that a test can see whether the dispatcher puts the
// original text back on the way out.
void Throwing(TNpcActionCtx&, TQuestActionInfo& a) {
  a.sParam1 = "changed";
  throw std::runtime_error("handler failed");
}
// The outcome depends only on the first parameter ("Y" holds, anything else fails), and the
// counter shows whether the evaluator reached the line at all.
bool CountingCondition(TNormNpc&, IScriptPlayer*, TBaseObject*, const TQuestConditionInfo& c) {
  ++g_seen.conditionCalls;
  return c.sParam1 == "Y";
}

// Shared base of the command tests: the constructor installs the commands, a small world of two
// players, a tag resolver and recording handlers, and the destructor takes them down again, as
// they are reached through global setters and would otherwise carry over into later tests.
class NpcCommandsTest : public ::testing::Test {
 protected:
  NpcCommandsTest() {
    g_seen = {};
    player.withActor = other.withActor = true;
    InstallNpcCommands();
    TNpcCommandWorld w;
    // A name that is not in the map gives nullptr, which is how "Nobody" comes to be an offline
    // player.
    w.PlayerByName = [this](const std::string& n) -> IWorldPlayer* {
      auto it = online.find(n);
      return it == online.end() ? nullptr : it->second;
    };
    SetNpcCommandWorld(std::move(w));
    // Tags: <$NAME> and <$STR(name)> of the player the line is for.
    SetNpcVariableText([](TNormNpc&, IScriptPlayer* p, std::string& text, const std::string& tag) {
      // The tag arrives without its angle brackets. For "$STR(S2)", 8 characters long, substr(5,
      // 2) leaves "S2", which is read from the variables of the player the line is for. An unknown
      // tag returns early and leaves the text alone.
      std::string value;
      if (tag == "$NAME")
        value = p ? p->Name() : std::string();
      else if (tag.rfind("$STR(", 0) == 0)
        value = GetValueOfName(tag.substr(5, tag.size() - 6), p ? p->VarActor() : nullptr);
      else
        return;
      // The brackets are put back to find the tag in the text, and each place where it stands is
      // replaced.
      const std::string whole = "<" + tag + ">";
      for (std::size_t at; (at = text.find(whole)) != std::string::npos;) text.replace(at, whole.size(), value);
    });
    // Handlers of later families stand in as recorders here.
    RegisterNpcAction(kGive, &RecordLine);
    RegisterNpcActionEx(kMobPlace, &RecordMobPlace);
  }
  // The world's lookup holds a pointer to this fixture, so it must be unset before the fixture is
  // gone.
  ~NpcCommandsTest() override {
    RegisterNpcAction(kGive, nullptr);
    RegisterNpcAction(kMobPlace, nullptr);
    SetNpcVariableText(nullptr);
    SetNpcCommandWorld({});
    SetNpcCommands(nullptr);
  }

  // Builds a fresh run for each call, so registers do not carry over between calls. The result is
  // false when the list was ended early, as by BREAK or a refused GOTO.
  bool Run(std::vector<TQuestActionInfo>& list, IScriptPlayer* p) {
    TNpcRun run{*npc, p, label, {}};
    return ScriptNpcCommands().RunActions(run, list);
  }
  bool Run(std::vector<TQuestActionInfo>& list) { return Run(list, &player); }
  // A null player stands for the default player here, so this helper cannot check conditions for a
  // run without one.
  bool Check(const std::vector<TQuestConditionInfo>& list, bool boOr = false, IScriptPlayer* p = nullptr) {
    TNpcRun run{*npc, p ? p : &player, label, {}};
    return ScriptNpcCommands().CheckConditions(run, list, boOr);
  }
  // P variables are read by their own number, P3 as 3; text variables start at 600, so S1 is 601
  // wherever the tests set it directly.
  std::int64_t P(int n) { return player.vars.GetVar(n, {}); }
  std::string S(int n) { return player.vars.GetStringVal(600 + n, {}); }

  // The clock, the log and the environment are declared first, so they are in place before the NPC
  // and the players are built and go away after them.
  FakeClock clock;
  CaptureLog log;
  RunEnvScope env;
  std::unique_ptr<TNormNpc> npc = MakeNpc();
  NpcTestPlayer player{"Hero"};
  NpcTestPlayer other{"Other"};
  std::map<std::string, IWorldPlayer*> online{{"Hero", &player}, {"Other", &other}};
  std::string label = "@MAIN";
};

TEST(NpcCodeTables, EveryListedCodeHasItsGroupAndFamily) {
  // The expected sizes are fixed numbers: adding a code or moving one to another group means
  // changing the pair here as well.
  const std::pair<TActionGroup, int> groups[] = {{TActionGroup::Direct, 434}, {TActionGroup::Player, 134},
                                                 {TActionGroup::World, 12},   {TActionGroup::Inline, 107},
                                                 {TActionGroup::Loop, 2},     {TActionGroup::NoEffect, 50}};
  for (const auto& [g, n] : groups) EXPECT_EQ(ActionGroupSize(g), n) << static_cast<int>(g);
  const std::pair<TCondFamily, int> families[] = {
      {TCondFamily::Inline, 53}, {TCondFamily::ListsTexts, 8}, {TCondFamily::WorldMaps, 22},
      {TCondFamily::Items, 40},  {TCondFamily::PlayerState, 45}, {TCondFamily::Guilds, 43},
      {TCondFamily::Outside, 1}, {TCondFamily::NoTest, 31}};
  // Adds up the families that have a test: 53 + 8 + 22 + 40 + 45 + 43 + 1 = 212. The 31 keywords
  // of NoTest are left out.
  int tested = 0;
  for (const auto& [f, n] : families) {
    EXPECT_EQ(ConditionFamilySize(f), n) << static_cast<int>(f);
    if (f != TCondFamily::NoTest) tested += n;
  }
  EXPECT_EQ(tested, 212);
  // Every keyword the loader turns into an action code has a place.
  for (int code = 1; code <= 990; ++code)
    if (!CommandWordOf(false, code).empty()) EXPECT_NE(ActionGroupOf(code), TActionGroup::None) << code;
  // This code lies beyond the range swept above, so it is checked by itself.
  EXPECT_EQ(ActionGroupOf(2003), TActionGroup::Direct);
}

TEST_F(NpcCommandsTest, ActionTargetWords) {
  // Variable 601 is S1, so a line with the target word "S1" is run for the player whose name it
  // holds.
  player.vars.SetStringVal(601, "Other", {});
  NpcTestPlayer hero{"HeroOfHero"};
  hero.withActor = true;
  hero.vars.SetStringVal(602, "hero's", {});
  std::vector<TQuestActionInfo> list = {
      A(kGive, {"offline"}, "Nobody"),   // not online: skipped
      A(kGive, {"named"}, "Other"),      // a player's name
      A(kGive, {"by-var"}, "S1"),        // a text variable holding a name
      A(kGive, {"no-hero"}, "H"),        // no hero: skipped
      A(kGive, {"plain"}),               // the running player
  };
  Run(list);
  // Of five lines three reach the handler: the offline name and the missing hero are skipped
  // without ending the list, and the order is kept.
  EXPECT_EQ(g_seen.lines, (std::vector<std::string>{"Other:named", "Other:by-var", "Hero:plain"}));
  EXPECT_EQ(list[0].sOtherPlayer, "Nobody");
  EXPECT_EQ(list[2].sOtherPlayer, "S1");  // the resolved word is put back

  // Read afresh: the variable now names the player himself; the hero is out
  // and its tags are its own.
  g_seen = {};
  player.vars.SetStringVal(601, "Hero", {});
  player.hero = &hero;
  // Only the capital "H" means the hero here. The small "h" is looked up as a player's name, finds
  // nobody, and its line is skipped.
  list = {A(kGive, {"by-var"}, "S1"), A(kGive, {"<$STR(S2)>"}, "H"), A(kGive, {"<$NAME>"}, "h")};
  Run(list);
  EXPECT_EQ(g_seen.lines, (std::vector<std::string>{"Hero:by-var", "HeroOfHero:hero's"}));  // "h": nobody online
  // The handler saw "hero's", but the list keeps the tag, so the next run can resolve it again
  // with the values of that moment.
  EXPECT_EQ(list[1].sParam1, "<$STR(S2)>");

  // "PEX" takes the player talked to and points him back; a run without a
  // player skips every line with a target word.
  g_seen = {};
  player.otherPlayer = &other;
  list = {A(kGive, {"pex"}, "pex")};
  Run(list);
  EXPECT_EQ(g_seen.lines, (std::vector<std::string>{"Other:pex"}));
  // The player reached through "pex" has his own counterpart set to the running player.
  EXPECT_EQ(other.otherSetTo, &player);
  g_seen = {};
  // "Other" is online, yet his line is skipped because the run has no player; the line without a
  // target word still runs.
  list = {A(kGive, {"x"}, "Other"), A(kGive, {"y"})};
  Run(list, nullptr);
  EXPECT_EQ(g_seen.lines, (std::vector<std::string>{"-:y"}));
}

TEST_F(NpcCommandsTest, TextsAreKeptWhenAHandlerThrows) {
  // Replaces the recorder the fixture registered for this code; the fixture's destructor clears
  // the entry in the end.
  RegisterNpcActionEx(kMobPlace, &Throwing);
  // The line has both a tag and a target word, so both kinds of temporary change must be undone
  // when the exception passes through. The tag had become "Other" and the handler then made it
  // "changed", but "<$NAME>" must be back afterwards.
  std::vector<TQuestActionInfo> list = {A(kMobPlace, {"<$NAME>"}, "Other")};
  EXPECT_THROW(Run(list), std::runtime_error);
  EXPECT_EQ(list[0].sParam1, "<$NAME>");
  EXPECT_EQ(list[0].sOtherPlayer, "Other");
  EXPECT_EQ(list[0].nParam1, 0);
}

TEST_F(NpcCommandsTest, ConditionCombination) {
  // Registered for the table below only, so that handler calls can be counted; it is removed again
  // before the last checks.
  RegisterNpcCondition(kCheckGold, &CountingCondition);
  struct Case {
    const char* name;
    std::vector<TQuestConditionInfo> list;
    bool boOr;
    bool want;
    int calls;
  };
  // Level 5 decides the negated lines: it does not reach 10, so NOT holds and the OR ends with 0
  // handler calls; it does reach 3, so NOT fails and the gold line is asked, which makes 1 call.
  player.level = 5;
  // NOT does not rescue a keyword without a test: the line fails either way. A line with an
  // offline target is different, as it counts as a plain failure and NOT turns it into success.
  // Empty lists hold under both AND and OR.
  const Case cases[] = {
      {"empty AND", {}, false, true, 0},
      {"empty OR", {}, true, true, 0},
      {"AND stops at the first failure", {C(kCheckGold, {"N"}), C(kCheckGold, {"Y"})}, false, false, 1},
      {"OR stops at the first success", {C(kCheckGold, {"Y"}), C(kCheckGold, {"N"})}, true, true, 1},
      {"OR of failures", {C(kCheckGold, {"N"}), C(kCheckGold, {"N"})}, true, false, 2},
      {"negated OR line holds below level 10", {C(kCheckLevel, {"10"}, true), C(kCheckGold, {"N"})}, true, true, 0},
      {"negated OR line, high level, gold", {C(kCheckLevel, {"3"}, true), C(kCheckGold, {"Y"})}, true, true, 1},
      {"no-test keyword fails", {C(kCheckDura, {})}, false, false, 0},
      {"no-test keyword fails under NOT", {C(kCheckDura, {}, true)}, false, false, 0},
      {"offline target: the placeholder", {C(kCheckLevel, {"1"}, false, "Nobody")}, false, false, 0},
      {"offline target under NOT", {C(kCheckLevel, {"1"}, true, "Nobody")}, false, true, 0},
      {"h is a player's name", {C(kCheckLevel, {"1"}, false, "h")}, false, false, 0},
      {"H without a hero", {C(kCheckLevel, {"1"}, false, "H")}, false, false, 0},
      {"Lua code past the list", {C(kLuaCodeBase + 5000, {})}, false, true, 0},
  };
  for (const Case& c : cases) {
    g_seen.conditionCalls = 0;
    EXPECT_EQ(Check(c.list, c.boOr), c.want) << c.name;
    EXPECT_EQ(g_seen.conditionCalls, c.calls) << c.name;
  }
  // From here on the code has no handler, which the next check needs.
  RegisterNpcCondition(kCheckGold, nullptr);
  // A condition whose family is not built yet fails and says so once.
  EXPECT_FALSE(Check({C(kCheckGold, {"Y"}, true)}));
  // The line was negated and still failed, so a missing handler is not treated as an ordinary
  // false that NOT could turn around.
  EXPECT_EQ(CountLines(log, "CHECKGOLD not present", TLogChannel::Debug), 1u);
  // Two cases of the table used CHECKDURA, but the script log names it only once.
  EXPECT_EQ(CountLines(log, "CHECKDURA has no test", TLogChannel::Script), 1u);
}

TEST_F(NpcCommandsTest, ConditionTagsAreSubstitutedIntoACopy) {
  player.vars.SetStringVal(603, "4", {});
  player.level = 4;
  // The list is const and is checked again after the variable changes: the result follows the new
  // value, which shows that the tag is resolved on every check.
  const std::vector<TQuestConditionInfo> list = {C(kCheckLevel, {"<$STR(S3)>"})};
  EXPECT_TRUE(Check(list));
  player.vars.SetStringVal(603, "5", {});
  EXPECT_FALSE(Check(list));
  EXPECT_EQ(list[0].sParam1, "<$STR(S3)>");
  // Past the 32-bit range the number reads 0.
  player.vars.SetStringVal(603, "4294967296", {});
  // 4294967296 is 2 to the 32nd. Read as 0 it is reached by level 0; kept at its full size the
  // condition would fail.
  player.level = 0;
  EXPECT_TRUE(Check(list));
}

TEST_F(NpcCommandsTest, QuestFlagsAndUnits) {
  std::vector<TQuestActionInfo> list = {A(kSet, {"1", "1"}), A(kSet, {"9", "1"}), A(106, {"3", "1"}),
                                        A(107, {"4", "1"})};
  Run(list);
  // Flag 2 was never set, so it matches an expected "0". Codes 5 and 6 read back what actions 106
  // and 107 wrote.
  EXPECT_TRUE(Check({C(kCheck, {"1", "1"}), C(kCheck, {"2", "0"}), C(5, {"3", "1"}), C(6, {"4", "1"})}));
  EXPECT_FALSE(Check({C(kCheck, {"1", "0"})}));
  // RESET takes a first flag and a count: 5 with 3 clears flags 5, 6 and 7, while a count of 0
  // clears nothing and flag 8 stays 1.
  for (int n : {5, 6, 7, 8}) player.flags[n] = 1;
  list = {A(kReset, {"5", "3"}), A(kReset, {"8", "0"})};
  Run(list);
  EXPECT_EQ((std::vector<int>{player.flags[5], player.flags[6], player.flags[7], player.flags[8]}),
            (std::vector<int>{0, 0, 0, 1}));
  // A huge count walks the flags there are, no more.
  player.flagWrites = 0;
  list = {A(kReset, {"1", "1000000000000"}), A(108, {"1000", "1000000000000"})};
  Run(list);
  // From 1 the reset makes 1024 writes and stops at the last flag; code 108 starting at 1000 has
  // 1000 to 1024 left, which is 25.
  EXPECT_EQ(player.flagWrites, 1024 + 25);
  // This flag was set by the first list of the test, so the 0 shows that the long reset really
  // cleared it.
  EXPECT_EQ(player.flags[9], 0);
}

TEST_F(NpcCommandsTest, LoopsBreakAndGoto) {
  // false first: every line up to its own ENDWHILE is skipped.
  std::vector<TQuestActionInfo> list = {A(kWhile, {"P1", ">", "0"}), A(kInc, {"P2", "1"}), A(kEndWhile),
                                        A(kInc, {"P3", "1"})};
  Run(list);
  EXPECT_EQ(P(2), 0);
  EXPECT_EQ(P(3), 1);
  // Counting to 5, then a second loop that finds its own end.
  list = {A(kWhile, {"P1", "<", "5"}), A(kInc, {"P1", "1"}), A(kEndWhile), A(kWhile, {"P4", ">", "0"}),
          A(kInc, {"P5", "1"}), A(kEndWhile), A(kInc, {"P6", "1"})};
  // P1 counts from 0 to 5 and ends the first loop. P4 is 0, so the second loop is skipped up to
  // its own ENDWHILE and P6 still counts.
  Run(list);
  EXPECT_EQ(P(1), 5);
  EXPECT_EQ(P(5), 0);
  EXPECT_EQ(P(6), 1);
  // A loop that never ends: the cap's line once, the run goes on after it.
  list = {A(kWhile, {"P7", "<", "1"}), A(kInc, {"P8", "1"}), A(kEndWhile), A(kInc, {"P9", "1"})};
  Run(list);
  // P7 is never changed, so only the cap ends the loop; P8 shows that the body ran exactly that
  // many rounds.
  EXPECT_EQ(P(8), kMaxLoopRounds);
  EXPECT_EQ(P(9), 1);
  EXPECT_EQ(CountLines(log, "循环超出上限", TLogChannel::Error), 1u);
  // Unpaired ends are reported once and skipped.
  list = {A(kEndWhile), A(kInc, {"P10", "1"}), A(kWhile, {"P1", "<", "100"}), A(kInc, {"P11", "1"})};
  // P1 is still 5, so the WHILE without an end holds and the line after it runs once in each run.
  Run(list);
  Run(list);
  EXPECT_EQ(P(10), 2);
  EXPECT_EQ(P(11), 2);
  // Two runs meet two unpaired lines each, yet there are two reports and not four: one for each
  // kind, given the first time only.
  EXPECT_EQ(CountLines(log, "without its pair", TLogChannel::Script), 2u);

  // BREAK ends the list with false.
  list = {A(kInc, {"P12", "1"}), A(kBreak), A(kInc, {"P12", "1"})};
  EXPECT_FALSE(Run(list));
  // The line before BREAK ran and the one after it did not.
  EXPECT_EQ(P(12), 1);
  // GOTO past the jump limit: the debug line and false.
  env.env.nScriptGotoCountLimit = 2;
  // The count stands at the limit already, so this jump makes it 3 of 2. It is refused, the rest
  // of the list is dropped and P13 stays 0.
  player.gotoCount = 2;
  list = {A(kGoto, {"@next"}), A(kInc, {"P13", "1"})};
  EXPECT_FALSE(Run(list));
  EXPECT_EQ(P(13), 0);
  EXPECT_TRUE(log.Contains("[脚本死循环] NPC:Guide 位置:3(0:0) 命令:GOTO @next 计数:3/2", TLogChannel::Debug));
}

// A WHILE with a target word is left out when its target is missing, as
// any line is: its body then runs once through and its ENDWHILE does not
// turn back (no 10,000 rounds of the body's steps).
TEST_F(NpcCommandsTest, AWhileLeftOutForItsTargetRunsItsBodyOnce) {
  // "gives" is the number of times the body's GIVE line is recorded, one for each pass through the
  // body.
  struct Case {
    const char* name;
    const char* word;
    bool withPlayer;
    std::size_t gives;
  } cases[] = {
      {"a named player who is offline", "Nobody", true, 1},
      {"no hero", "H", true, 1},
      {"a label with no player", "Other", false, 1},
      {"a named player who is online", "Other", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_seen = {};
    // The online case counts Other's P1 up to 3, so it has to start from 0 whichever case ran
    // before.
    other.vars.SetVar(1, 0, {});
    // The INC carries the same target word as the WHILE, so it is left out along with it. GIVE has
    // no target word and runs in any case, which makes it the measure of the passes.
    std::vector<TQuestActionInfo> list = {A(kWhile, {"P1", "<", "3"}, c.word), A(kInc, {"P1", "1"}, c.word),
                                          A(kGive, {"body"}), A(kEndWhile), A(kInc, {"P2", "1"})};
    Run(list, c.withPlayer ? &player : nullptr);
    EXPECT_EQ(g_seen.lines.size(), c.gives);
    EXPECT_EQ(CountLines(log, "循环超出上限", TLogChannel::Error), 0u);
  }
  // Only the last case reached Other, and its three rounds took his P1 from 0 to 3.
  EXPECT_EQ(other.vars.GetVar(1, {}), 3);
  EXPECT_EQ(P(2), 3);  // the line after the loop, once in each run with the player
}

// Each line takes a little over a second of the fake clock: five lines
// start at 0, 1.001, 2.002, 3.003 and 4.004 s.
FakeClock* g_clock = nullptr;
// Time moves by a fixed 1001 ms per line, so the outcome does not depend on the speed of the
// machine.
void SlowLine(TNpcActionCtx&, TQuestActionInfo&) { g_clock->Advance(1001); }

TEST_F(NpcCommandsTest, ARunOfFiveSecondsIsReportedTwice) {
  // Has to be set before the run, since the handler uses the pointer without a check.
  g_clock = &clock;
  RegisterNpcActionEx(kMobPlace, &SlowLine);
  std::vector<TQuestActionInfo> list(5, A(kMobPlace));
  Run(list);
  EXPECT_EQ(CountLines(log, ">>>>QuestActionProcess 超时:Hero-@MAIN", TLogChannel::Script), 2u);
}

TEST_F(NpcCommandsTest, RegistersAndExeAction) {
  // Both lines write the fourth register and the later one wins, so the recorder sees 5 and not 7.
  std::vector<TQuestActionInfo> list = {A(kParam4, {"7"}), A(kExeAction, {"5"}), A(kMobPlace)};
  Run(list);
  EXPECT_EQ(g_seen.reg4, 5);
  // A fresh run starts with empty registers.
  list = {A(kMobPlace)};
  Run(list);
  // The recorder last held 5, so reading 0 proves both that it ran again and that the new run
  // began with empty registers.
  EXPECT_EQ(g_seen.reg4, 0);

  player.level = 3;
  player.exp = 10;
  list = {A(kExeAction, {"CHANGELEVEL", "2", "9"}), A(kExeAction, {"changeexp", "1", "5"}),
          A(kExeAction, {"KICK"})};
  Run(list);
  // Level 3 with an amount of 9 ends at 0 and not below it. The keyword inside EXEACTION is taken
  // in any case: "changeexp" raises the experience from 10 to 15.
  EXPECT_EQ(player.level, 0);
  EXPECT_EQ(player.levelUps, (std::vector<std::int32_t>{-1}));
  EXPECT_EQ(player.exp, 15);
  EXPECT_EQ(player.sysMsgs, (std::vector<std::string>{"您当前等级为: 0", "您当前经验点数为: 15/100"}));
  EXPECT_EQ(player.kick, 11);
}

TEST_F(NpcCommandsTest, VariableArithmetic) {
  struct Case {
    const char* name;
    TQuestActionInfo line;
    int var;             // P var (0..99) or S var (600..)
    std::string before;  // "" for none
    std::string want;
  };
  // The negative of this 64-bit value does not fit into 64 bits, so dividing it by -1 overflows
  // and needs a result of its own: DIV keeps the value and MOD gives 0.
  const std::string smallest = "-9223372036854775808";
  // Halves go to the even neighbour: 1/8 is 12.5 and gives 12, 3/8 is 37.5 and gives 38, 15 of 250
  // percent is 37.5 and gives 38, 10 of 25 percent is 2.5 and gives 2. Text positions count from 1
  // in code page bytes, two for each Chinese character: LEFTSTR with 3 keeps one character,
  // because the third byte is half of the next. A DEC that would cut half a character changes
  // nothing.
  const Case cases[] = {
      {"INC adds", A(kInc, {"P1", "4"}), 1, "3", "7"},
      {"INC of -5 changes nothing", A(kInc, {"P1", "-5"}), 1, "3", "3"},
      {"INC of 0 changes nothing", A(kInc, {"P1", "0"}), 1, "3", "3"},
      {"INC of a text appends", A(kInc, {"S1", "c"}), 601, "ab", "abc"},
      {"INC with three parameters", A(kInc, {"P1", "1", "P2"}), 1, "3", "3"},
      {"DEC subtracts", A(kDec, {"P1", "4"}), 1, "3", "-1"},
      {"DEC of a text, any case", A(kDec, {"S1", "x"}), 601, "aXbxc", "abc"},
      {"DEC cuts bytes", A(kDec, {"S1", "2", "3"}), 601, "abcdef", "aef"},
      {"DEC cut from 0", A(kDec, {"S1", "0", "3"}), 601, "abcdef", "abcdef"},
      {"DEC cut never splits a character", A(kDec, {"S1", "2", "1"}), 601, "中文", "中文"},
      {"DEC cut of a whole character", A(kDec, {"S1", "3", "2"}), 601, "中文", "中"},
      {"MOD keeps the dividend's sign", A(kMod, {"P1", "-7", "3"}), 1, "", "-1"},
      {"MOD of the smallest by -1", A(kMod, {"P1", smallest, "-1"}), 1, "", "0"},
      {"DIV of the smallest by -1", A(kDiv, {"P1", smallest, "-1"}), 1, "", smallest},
      {"DIV by 0", A(kDiv, {"P1", "5", "0"}), 1, "9", "0"},
      {"DIV of the target", A(kDiv, {"P1", "2"}), 1, "9", "4"},
      {"MUL wraps", A(kMul, {"P1", "9223372036854775807", "2"}), 1, "", "-2"},
      {"MUL on a text target", A(kMul, {"S1", "3"}), 601, "x", "0"},
      {"PERCENT 1/8", A(kPercent, {"P1", "1", "8"}), 1, "", "12"},
      {"PERCENT 3/8", A(kPercent, {"P1", "3", "8"}), 1, "", "38"},
      {"PERCENT by 0", A(kPercent, {"P1", "3", "0"}), 1, "9", "0"},
      {"CALCPER 15 of 250", A(kCalcPer, {"15", "250", "S1"}), 601, "", "38"},
      {"CALCPER 10 of 25", A(kCalcPer, {"10", "25", "S1"}), 601, "", "2"},
      {"LEFTSTR counts code page bytes", A(kLeftStr, {"中文ab", "3", "S1"}), 601, "", "中"},
      {"LEFTSTR of 0", A(kLeftStr, {"abc", "0", "S1"}), 601, "k", "k"},
  };
  for (const Case& c : cases) {
    // The variable's number decides how a case is set up and read back: from 600 on as text, below
    // that as a number, where an empty "before" becomes 0.
    const bool text = c.var >= 600;
    if (text)
      player.vars.SetStringVal(c.var, c.before, {});
    else
      player.vars.SetVar(c.var, NumberOf(c.before), {});
    std::vector<TQuestActionInfo> list = {c.line};
    Run(list);
    EXPECT_EQ(text ? player.vars.GetStringVal(c.var, {}) : std::to_string(P(c.var)), c.want) << c.name;
  }
  // The helpers are also called directly at their edges, since in C++ this remainder overflows and
  // a percentage of 0 would divide by zero.
  EXPECT_EQ(ScriptMod(INT64_MIN, -1), 0);
  EXPECT_EQ(ScriptPercent(1, 0), 0);
}

TEST_F(NpcCommandsTest, DecReportsAnAmountNamingAVariableOfNoRange) {
  // G050 is a variable name whose number (1550) lies in no range: DEC says
  // so and changes nothing; INC reads nothing from it and appends the text.
  player.vars.SetStringVal(601, "aG050b", {});
  // The text of S1 contains "G050" on purpose: had DEC taken the amount as plain text, "aG050b"
  // would have shrunk to "ab".
  std::vector<TQuestActionInfo> list = {A(kDec, {"S1", "G050"})};
  Run(list);
  EXPECT_EQ(player.vars.GetStringVal(601, {}), "aG050b");
  EXPECT_TRUE(log.Contains("脚本命令:DEC", TLogChannel::Script));
  list = {A(kInc, {"S1", "G050"})};
  Run(list);
  EXPECT_EQ(player.vars.GetStringVal(601, {}), "aG050bG050");
  EXPECT_FALSE(log.Contains("脚本命令:INC", TLogChannel::Script));
}

TEST_F(NpcCommandsTest, SumMovrPkPointAndTheReturnValue) {
  // G1 and G2 are the global values 101 and 102, and SUM adds both to what 199 already holds: 10 +
  // 3 + 4 = 17.
  SetGlobalValByNo(101, 3);
  SetGlobalValByNo(102, 4);
  SetGlobalValByNo(199, 10);
  std::vector<TQuestActionInfo> list = {A(kSum, {"G1", "G2"})};
  Run(list);
  EXPECT_EQ(GetGlobalValByNo(199), 17);
  player.vars.SetVar(99, 1, {});
  // A text variable as the first operand is refused with a script log line. Neither 199 nor P99
  // may change, not even by the valid second operand.
  list = {A(kSum, {"S1", "P1"})};
  Run(list);
  EXPECT_EQ(GetGlobalValByNo(199), 17);
  EXPECT_EQ(P(99), 1);
  EXPECT_TRUE(log.Contains("脚本命令:SUM", TLogChannel::Script));

  // A fixed seed makes the random numbers repeatable from run to run.
  GameRandomize(67);
  for (int round = 0; round < 50; ++round) {
    list = {A(kMovr, {"P1", "10"}), A(kMovr, {"P2", "10", "20"})};
    Run(list);
    // The upper bound is not included: one limit of 10 gives 0 to 9, and the pair 10 and 20 gives
    // 10 to 19.
    EXPECT_TRUE(P(1) >= 0 && P(1) <= 9) << P(1);
    EXPECT_TRUE(P(2) >= 10 && P(2) <= 19) << P(2);
  }
  list = {A(kMovr, {"S1", "10"})};
  Run(list);
  EXPECT_TRUE(log.Contains("脚本命令:MOVR", TLogChannel::Script));

  // PKPOINT sets the value and does not add to it, as the 0 shows against a start of 300. The
  // result is held between 0 and 10000.
  const std::pair<const char*, std::int32_t> pk[] = {{"-500", 0}, {"20000", 10000}, {"0", 0}};
  for (const auto& [amount, want] : pk) {
    player.pk = 300;
    list = {A(kPkPoint, {amount})};
    Run(list);
    EXPECT_EQ(player.pk, want) << amount;
  }

  player.vars.SetVar(3, 42, {});
  list = {A(kReturn, {"7"})};
  Run(list);
  EXPECT_EQ(player.outValue, 7);
  // RETURN takes a variable's name as well as a number, so "P3" hands back its value 42.
  list = {A(kReturn, {"P3"})};
  Run(list);
  EXPECT_EQ(player.outValue, 42);
}

TEST_F(NpcCommandsTest, SwitchesDelayedJumpsAndTemporaryAbilities) {
  std::vector<TQuestActionInfo> list = {A(kClearDelayGoto, {"1"}), A(kClearDelayGoto, {"@x"}),
                                        A(kClearDelayGoto, {"x"}),  A(kStop),
                                        A(kClose),                  A(kChangeHumNewValue, {"256", "5", "30"}),
                                        A(kChangeHumNewValue, {"7", "5", "30"})};
  Run(list);
  EXPECT_EQ(player.defMsgs, (std::vector<std::int32_t>{SM_CLEARDELAYGOTO}));
  // The parameter "1" sends the client message and clears nothing here; "@x" clears that label;
  // "x" has no "@" and is passed on as an empty label.
  EXPECT_EQ(player.delayCleared, (std::vector<std::string>{"@x", ""}));
  EXPECT_TRUE(player.stopFlag);
  EXPECT_EQ(player.closes, (std::vector<std::string>{"77"}));
  // Index 256 is refused, so only the line for index 7 leaves an entry.
  ASSERT_EQ(player.tempAbil.size(), 1u);
  EXPECT_EQ(player.tempAbil[7].first, 5);
  // The third parameter is a duration in seconds, and what gets stored is the end time, now plus
  // 30.
  EXPECT_EQ(player.tempAbil[7].second, static_cast<std::uint32_t>(GetUnixTime() + 30));
}

// Adds a file store rooted in a temporary folder. The member "dir" exists before the constructor's
// body uses it, and the destructor unsets the store while the folder is still there.
class NameListTest : public NpcCommandsTest {
 protected:
  NameListTest() {
    SetScriptFileStore(std::make_shared<TScriptFileStore>(dir.path().string()));
    npc->m_sPath = "Market_Def";
  }
  ~NameListTest() override { SetScriptFileStore(nullptr); }
  std::string Read(const std::string& rel) { return dir.Read(rel); }
  TempDir dir;
};

TEST_F(NameListTest, AddAndDeleteLines) {
  // Adding the same name twice keeps both lines, and code 132 writes the account in place of the
  // name.
  std::vector<TQuestActionInfo> list = {A(kAddNameList, {"a.txt"}), A(kAddNameList, {"a.txt"}),
                                        A(132, {"a.txt"}), A(130, {"a.txt"})};  // no guild: nothing
  Run(list);
  EXPECT_EQ(Read("Market_Def/a.txt"), "Hero\r\nHero\r\nacc-Hero\r\n");
  list = {A(kDelNameList, {"a.txt"})};
  Run(list);
  // One delete removes one matching line, so the second "Hero" stays.
  EXPECT_EQ(Read("Market_Def/a.txt"), "Hero\r\nacc-Hero\r\n");
  // Up one folder is still under the root; leaving the root is refused.
  list = {A(340, {"..\\QuestDiary\\t.txt", "line"}), A(kAddNameList, {"..\\..\\x.txt"})};
  Run(list);
  EXPECT_EQ(Read("QuestDiary/t.txt"), "line\r\n");
  EXPECT_TRUE(log.Contains("脚本命令:ADDNAMELIST", TLogChannel::Script));
}

}  // namespace
}  // namespace quarn::test
