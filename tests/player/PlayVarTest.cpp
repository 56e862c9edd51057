// The player's variables: numbers and their ranges, texts, saved rows,
// quest flags, money and the bag size.
#include <limits>

#include "PlayerTestKit.h"
#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/globals/SysVars.h"
#include "support/CaptureLog.h"
#include "world/creature/TimesTask.h"

namespace quarn::test {
namespace {

struct VarNoCase {
  int nID;
  bool isInt;   // a player integer number
  bool isText;  // a player text number
};

// Every range end, one past it and one before it, and the named numbers.
const VarNoCase kVarNos[] = {
    {-1, false, false},  {0, true, false},     {99, true, false},    {100, false, false}, {199, false, false},
    {200, true, false},  {399, true, false},   {400, false, false},  {499, false, false}, {500, true, false},
    {599, true, false},  {600, false, true},   {699, false, true},   {700, false, false}, {999, false, false},
    {1000, true, false}, {1254, true, false},  {1255, false, false}, {1299, false, false}, {1300, false, true},
    {1554, false, true}, {1555, false, false}, {2399, false, false}, {2400, true, false},  {2499, true, false},
    {2500, true, false}, {2999, true, false},  {3000, false, true},  {3499, false, true},  {3500, false, false},
    {99999, false, false}, {100000, false, true}, {100001, true, false}, {100002, false, false}};

TEST(PlayVarNumbers, RangesReadWriteAndRefuse) {
  CaptureLog log;
  for (const VarNoCase& c : kVarNos) {
    SCOPED_TRACE(c.nID);
    TPlayVar v;
    EXPECT_EQ(TPlayVar::IsIntNo(c.nID), c.isInt);
    EXPECT_EQ(TPlayVar::IsTextNo(c.nID), c.isText);
    v.SetVar(c.nID, 123456789012LL, "abc");
    // U and J are 32-bit in the saved record.
    const bool narrow = (c.nID >= 1000 && c.nID <= 1254) || (c.nID >= 2500 && c.nID <= 2999);
    const std::int64_t want = c.isInt ? (narrow ? static_cast<std::int32_t>(123456789012LL) : 123456789012LL) : 0;
    EXPECT_EQ(v.GetVar(c.nID, "ABC"), want);
    v.SetStringVal(c.nID, "text", "abc");
    EXPECT_EQ(v.GetStringVal(c.nID, "Abc"), c.isText ? "text" : "");
  }
  // Each refused use wrote a script-log line.
  EXPECT_TRUE(log.Contains("is not a player variable", TLogChannel::Script));
}

TEST(PlayVarNumbers, NamedVariablesAreByUpperCaseNameAndBounded) {
  CaptureLog log;
  TPlayVar v;
  v.SetVar(kVarNamedInt, 5, "gold_got");
  EXPECT_EQ(v.GetVar(kVarNamedInt, "GOLD_GOT"), 5);
  EXPECT_EQ(v.GetVar(kVarNamedInt, "other"), 0);
  v.SetVar(kVarNamedInt, 9, std::string(kMaxVarNameBytes + 1, 'x'));
  EXPECT_EQ(v.GetVar(kVarNamedInt, std::string(kMaxVarNameBytes + 1, 'x')), 0);
  v.SetStringVal(kVarS.nFirst, std::string(kMaxVarTextBytes + 1, 'y'), "");
  EXPECT_EQ(v.GetStringVal(kVarS.nFirst, ""), "");
  EXPECT_TRUE(log.Contains("over-long", TLogChannel::Script));
}

TEST(PlayVarNumbers, NamesResolveThroughTheOwner) {
  TPlayVar v;
  TPlayVarActor actor([&]() -> IPlayerVarStore* { return &v; });
  SetValueOfName("P5", "42", &actor);
  SetValueOfName("M0", "7", &actor);  // M0 and N0 are integers
  SetValueOfName("N0", "8", &actor);
  SetValueOfName("S0", "hello", &actor);
  EXPECT_EQ(v.GetVar(5, ""), 42);
  EXPECT_EQ(v.GetVar(300, ""), 7);
  EXPECT_EQ(v.GetVar(500, ""), 8);
  EXPECT_EQ(GetValueOfName("S0", &actor), "hello");
  TPlayVarActor none([]() -> IPlayerVarStore* { return nullptr; });
  SetValueOfName("P5", "1", &none);  // no owner: ignored
  EXPECT_EQ(v.GetVar(5, ""), 42);
}

TEST(PlayVarSaved, RowsGoToTheDatabaseWorkerAndTextsComeBack) {
  FakeVarDb db;
  TPlayVar v;
  v.SetOwner("U1", "Name1");
  v.SetSaveVar("quest_a", "12", true, VInteger, true);
  v.SetSaveVar("QUEST_A", "notanumber", true, VInteger, false);
  ASSERT_EQ(db.saved.size(), 2u);
  EXPECT_EQ(db.saved[0].sName, "QUEST_A");
  EXPECT_EQ(db.saved[0].sUserID, "U1");
  EXPECT_EQ(db.saved[1].sValue, "0");  // an integer row keeps a number
  EXPECT_EQ(v.GetSaveVar("quest_a")->sValue, "0");
  // T and Z texts are saved rows.
  v.SetStringVal(kVarT.nFirst + 12, "t-text", "");
  v.SetStringVal(kVarZ.nFirst + 400, "z-text", "");
  ASSERT_EQ(db.saved.size(), 4u);
  EXPECT_EQ(db.saved[2].sName, "T12");
  EXPECT_EQ(db.saved[3].sName, "Z400");
  // Loaded rows fill the numbered texts; a present name is kept.
  TPlayVar w;
  w.AddVar(db.saved[2]);
  w.AddVar(db.saved[3]);
  TVarInfo again = db.saved[2];
  again.sValue = "other";
  w.AddVar(again);
  EXPECT_EQ(w.GetStringVal(kVarT.nFirst + 12, ""), "t-text");
  EXPECT_EQ(w.GetStringVal(kVarZ.nFirst + 400, ""), "z-text");
  EXPECT_EQ(w.SaveVarCount(), 2u);
  // boSave off: nothing queued.
  v.SetSaveVar("local", "1", false, VString, true);
  EXPECT_EQ(db.saved.size(), 4u);
}

using PlayVarLoad = PlayerTest;

TEST_F(PlayVarLoad, AnAnswerAfterThePlayerHasGoneTouchesNothing) {
  FakeVarDb db;
  db.hold = true;
  TPlayObject* p = MakePlayer();
  p->LoadVarList();
  ASSERT_EQ(db.held.size(), 1u);
  TVarInfo row;
  row.sName = "QUEST_A";
  row.sValue = "7";
  // While the player lives the row reaches its store.
  db.held[0].first(row);
  EXPECT_TRUE(p->Vart().GetSaveVar("QUEST_A").has_value());
  db.held[0].second();
  EXPECT_TRUE(p->Vart().LoadFinished());
  // A second load answered only after the player is freed.
  p->LoadVarList();
  ASSERT_EQ(db.held.size(), 2u);
  players.clear();
  row.sName = "QUEST_B";
  db.held[1].first(row);  // before: a write through the freed store
  db.held[1].second();    // before: a call through the freed player
}

// The entry waits on VarsReady: a player whose rows are still on their way
// is not ready, one that asked nothing is, and the arrival is noted on the
// player (title scripts read m_boLoadVarFinish).
TEST_F(PlayVarLoad, ThePlayerIsReadyOnceItsRowsAreIn) {
  FakeVarDb db;
  db.hold = true;
  TPlayObject* asked = MakePlayer("Asked");
  TPlayObject* none = MakePlayer("None");
  EXPECT_TRUE(none->VarsReady());  // no load asked (a cross-server entry)
  asked->LoadVarList();
  ASSERT_EQ(db.held.size(), 1u);
  EXPECT_FALSE(asked->VarsReady());
  EXPECT_FALSE(asked->m_boLoadVarFinish);
  db.held[0].second();
  EXPECT_TRUE(asked->VarsReady());
  EXPECT_TRUE(asked->m_boLoadVarFinish);
}

// The timed tasks' saved lists of a player who entered before his saved
// variables came: nothing is written over the stored list until it has
// arrived, and then it is written with the stored entries kept.
TEST_F(PlayVarLoad, TimedTaskListsWaitForTheSavedVariables) {
  FakeVarDb db;
  db.hold = true;
  TPlayObject* p = MakePlayer();
  p->LoadVarList();
  ASSERT_EQ(db.held.size(), 1u);
  p->TimesTask().LoadTask();  // the entry gave up waiting
  p->TimesTask().AddTask("new", 60000, 0, "", true, true);
  p->TimesTask().Run();
  const std::string name = UpperAscii(sTimesTaskCDFlag);
  auto written = [&] {
    std::vector<std::string> out;
    for (const TVarInfo& r : db.saved)
      if (r.sName == name) out.push_back(r.sValue);
    return out;
  };
  EXPECT_TRUE(written().empty());
  TVarInfo row;
  row.sName = sTimesTaskCDFlag;
  row.sValue = "old=" + std::to_string(GetUnixTime() + 100) + "#0#";
  db.held[0].first(row);
  db.held[0].second();
  p->TimesTask().Run();
  const std::vector<std::string> rows = written();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].find(row.sValue), std::string::npos) << rows[0];
  EXPECT_NE(rows[0].find("new="), std::string::npos) << rows[0];
}

// A declaration (VAR ... HUMAN) made before the player's saved rows came
// holds no value of his: the stored row takes its place when it arrives,
// in use and of the declared type, as if it had come first (a T or Z row
// fills its text too). A row written or cleared meanwhile keeps the newer
// value, and a declaration after the load's end is the variable's own.
TEST_F(PlayVarLoad, AStoredRowTakesThePlaceOfADeclarationMadeBeforeIt) {
  enum class TThen : std::uint8_t { Nothing, Written, Cleared, LoadEnded };
  struct Case {
    const char* name;
    TVarType declared;
    TThen then;  // what comes between the declaration and the stored row
    const char* value;
    TVarType type;
  };
  const Case cases[] = {
      {"gold", VInteger, TThen::Nothing, "100", VInteger},
      {"gold", VString, TThen::Nothing, "100", VString},  // re-typed, as a loaded row is
      {"T12", VString, TThen::Nothing, "100", VString},
      {"gold", VInteger, TThen::Written, "5", VInteger},
      {"T12", VString, TThen::Written, "5", VString},
      {"gold", VInteger, TThen::Cleared, "0", VInteger},
      {"gold", VInteger, TThen::LoadEnded, "0", VInteger},  // no stored row came
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(c.then)));
    FakeVarDb db;
    db.hold = true;
    TPlayObject* p = MakePlayer();
    p->LoadVarList();
    ASSERT_EQ(db.held.size(), 1u);
    TPlayVar& v = p->Vart();
    EXPECT_TRUE(v.DefSaveVar(c.name, c.declared));
    switch (c.then) {
      case TThen::Written: v.SetSaveVar(c.name, "5", true, VString, false); break;
      case TThen::Cleared: v.ClearSysVar(true); break;
      case TThen::LoadEnded: db.held[0].second(); break;
      case TThen::Nothing: break;
    }
    TVarInfo row;
    row.sUserID = p->m_sUserID;
    row.sName = c.name;
    row.sValue = "100";
    row.btType = VarTypeByte(VInteger);
    if (c.then != TThen::LoadEnded) {
      db.held[0].first(row);
      db.held[0].second();
    }
    const std::optional<TVarInfo> got = v.GetSaveVar(c.name);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->sValue, c.value);
    EXPECT_TRUE(got->bUse);
    EXPECT_EQ(got->btType, VarTypeByte(c.type));
    if (std::string(c.name) == "T12") EXPECT_EQ(v.GetStringVal(kVarT.nFirst + 12, ""), c.value);
    EXPECT_EQ(v.SaveVarCount(), 1u);
    EXPECT_FALSE(v.DefSaveVar(c.name, c.declared));  // declared and in use
    players.clear();
  }
}

using PlayFlags = PlayerTest;

TEST_F(PlayFlags, QuestFlagsReadZeroOutsideTheirRange) {
  TPlayObject* p = MakePlayer();
  for (int n : {1, 8, 9, 1024}) p->SetQuestFlagStatus(n, 1);
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {8, 1}, {9, 1}, {10, 0}, {1024, 1}, {1025, 0}, {-5, 0}};
  for (auto [flag, want] : cases) EXPECT_EQ(p->GetQuestFalgStatus(flag), want) << flag;
  // Flag 1 is the top bit of the first byte, flag 9 of the second.
  EXPECT_EQ(p->m_QuestFlag[0], 0x81);
  EXPECT_EQ(p->m_QuestFlag[1], 0x80);
  p->SetQuestFlagStatus(8, 0);
  EXPECT_EQ(p->GetQuestFalgStatus(8), 0);
  p->SetQuestFlagStatus(1025, 1);  // refused
  EXPECT_EQ(p->GetQuestFalgStatus(1025), 0);
}

TEST_F(PlayFlags, BagSizeLivesInSysValAndScriptWritesClamp) {
  TPlayObject* p = MakePlayer();
  EXPECT_EQ(p->BagSize(), g_DataConfig->nBagOrgSize);
  const std::pair<int, int> cases[] = {{0, 46}, {45, 46}, {46, 46}, {100, 100}, {224, 224}, {225, 224}, {-3, 46}};
  for (auto [in, want] : cases) {
    p->SetBagSize(in);
    EXPECT_EQ(p->BagSize(), want) << in;
    EXPECT_EQ(p->m_SysVal[kSysValBagSize], static_cast<std::uint32_t>(want));
  }
}

// What the creature core and the buffs reach through the player interface
// is the player's own m_SysVal and ability send, not the interface's idle
// defaults.
TEST_F(PlayFlags, TheCoreInterfaceReadsAndWritesTheSameSysValAndSendsAbilities) {
  TPlayObject* p = MakePlayer();
  IPlayerCore& core = *p;
  core.ChangeSysVar(33, 1700000000);
  EXPECT_EQ(p->m_SysVal[33], 1700000000u);
  EXPECT_EQ(core.GetSysVal(33), 1700000000);
  p->ChangeSysVar(32, 7);
  EXPECT_EQ(core.GetSysVal(32), 7);
  EXPECT_EQ(core.GetSysVal(-1), 0);
  EXPECT_EQ(core.GetSysVal(kSysValCount), 0);
  gate.Clear();
  core.SendAbility();
  bool sent = false;
  for (const TSentMsg& m : gate.Sent()) sent = sent || m.head.Ident == SM_ABILITY;
  EXPECT_TRUE(sent);
}

}  // namespace
}  // namespace quarn::test
