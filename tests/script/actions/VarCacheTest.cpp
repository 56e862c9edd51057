// Key/value caches behind variables, in the player's, the server's and a
// guild's store, and the list's comma text both ways.
#include "VarActionTestKit.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "config/ConfigStore.h"
#include "player/PlayOperate.h"

namespace quarn::test {
namespace {

using VarCacheTest = VarActionsTest;

TEST(VarKvListTest, CommaTextRoundTripWithQuotedEntries) {
  TScriptKvList l;
  l.SetValue("key1", "10");
  l.SetValue("two words", "a b");
  l.SetValue("q", "say \"hi\"");
  l.SetValue("c", "1,2");
  const std::string text = l.CommaText();
  EXPECT_EQ(text, "key1=10,\"two words=a b\",\"q=say \"\"hi\"\"\",\"c=1,2\"");
  TScriptKvList back;
  back.SetCommaText(text);
  EXPECT_EQ(back.Lines(), l.Lines());
  EXPECT_EQ(back.CommaText(), text);
  // Keys ignore letter case; an empty value removes the line.
  back.SetValue("KEY1", "11");
  EXPECT_EQ(back.Value("Key1"), "11");
  back.SetValue("key1", "");
  EXPECT_FALSE(back.HasKey("key1"));
  EXPECT_EQ(back.Count(), 3);
  // Unbalanced quotes and stray blanks do not throw or lose later items.
  TScriptKvList odd;
  odd.SetCommaText("\"a=1,b=2");
  odd.SetCommaText("  x=1 ,, y=2,");
  EXPECT_EQ(odd.Value("y"), "2");
}

TEST(VarKvListTest, CommaTextStaysInStepWithEveryChange) {
  // Changes at the front, the middle and the end, and value changes that
  // make an item quoted or plain again: the kept text always equals the
  // text made from the lines.
  TScriptKvList l;
  for (int i = 0; i < 40; ++i) l.SetValue("k" + std::to_string(i), std::to_string(i));
  unsigned seed = 7;
  for (int step = 0; step < 400; ++step) {
    seed = seed * 1103515245u + 12345u;
    const std::string key = "k" + std::to_string((seed >> 8) % 45);
    switch ((seed >> 20) % 4) {
      case 0: l.Delete(key); break;
      case 1: l.SetValue(key, ""); break;
      case 2: l.SetValue(key, "v " + std::to_string(step)); break;
      default: l.SetValue(key, std::to_string(step)); break;
    }
    ASSERT_EQ(l.CommaText(), JoinCommaText(l.Lines())) << "step " << step;
  }
}

TEST_F(VarCacheTest, AddDeleteMoveAndReloadInEachStore) {
  TPlayObject* p = Player("Hero1");
  Do(p, {L(kVar, {"String", "GLOBAL", "GBAG"})});
  // (GUILD(...) names reach a guild's store once the player's guild does.)
  for (const char* var : {"S$BAG", "GLOBAL(GBAG)", "A5"}) {
    SCOPED_TRACE(var);
    Do(p, {L(kAddVarCache, {var, "key1", "10"}), L(kAddVarCache, {var, "key2", "20"})});
    EXPECT_EQ(Val(p, var), "key1=10,key2=20");
    Do(p, {L(kAddVarCache, {var, "key1", ""})});
    EXPECT_EQ(Val(p, var), "key2=20");
    Do(p, {L(kDelVarCache, {var, "key9"})});
    EXPECT_EQ(Val(p, var), "key2=20");
    Do(p, {L(kMovVarCache, {var, "x=1,\"y y=2 3\""})});
    EXPECT_EQ(Val(p, var), "x=1,\"y y=2 3\"");
    Do(p, {L(kDelVarCache, {var, "x"})});
    EXPECT_EQ(Val(p, var), "\"y y=2 3\"");
    // Deleting the last entry empties the variable too.
    Do(p, {L(kDelVarCache, {var, "y y"})});
    EXPECT_EQ(Val(p, var), "");
  }
  EXPECT_EQ(globalKv.ListCount(), 2u);
  EXPECT_EQ(p->Vart().ScripKeyValue()->ListCount(), 1u);
  EXPECT_TRUE(Errors().empty());

  // UPGRIDEVARCACHE fills the lists from the variables' texts.
  Do(p, {L(kSetHumVar, {"Hero1", "S$NEW", "a=1,b=2"}), L(kUpgradeVarCache, {"s$new, S$EMPTY,NOVAR"})});
  std::vector<std::string> lines;
  EXPECT_TRUE(p->Vart().ScripKeyValue()->Read("S$NEW", [&](const TScriptKvList& l) { lines = l.Lines(); }));
  EXPECT_EQ(lines, (std::vector<std::string>{"a=1", "b=2"}));
  EXPECT_FALSE(p->Vart().ScripKeyValue()->Read("S$EMPTY", [](const TScriptKvList&) {}));
}

TEST_F(VarCacheTest, PlayerlessRunsFillAndEmptyServerCachesThroughTheDispatcher) {
  // A label run without a player (a server timer, the bench's path): the
  // server texts and GLOBAL() variables keep their lists' texts, down to
  // empty once the last key is deleted, whichever end deletion starts from.
  Do(nullptr, {L(kVar, {"String", "GLOBAL", "GCACHE"})});
  const auto value = [&](const std::string& name) {
    std::string v;
    worker.Sync([&] { v = GetValueOfName(name, nullptr); });
    return v;
  };
  constexpr int kKeys = 300;
  for (const char* var : {"A0", "A12", "GLOBAL(GCACHE)"}) {
    for (bool fromEnd : {false, true}) {
      SCOPED_TRACE(std::string(var) + (fromEnd ? " from the end" : " from the front"));
      std::vector<TQuestActionInfo> adds, dels;
      for (int i = 0; i < kKeys; ++i) {
        adds.push_back(L(kAddVarCache, {var, "key" + std::to_string(i), std::to_string(i * 7)}));
        dels.push_back(L(kDelVarCache, {var, "key" + std::to_string(fromEnd ? kKeys - 1 - i : i)}));
      }
      Do(nullptr, adds);
      const std::string full = value(var);
      EXPECT_EQ(full.substr(0, 13), "key0=0,key1=7");
      EXPECT_EQ(std::count(full.begin(), full.end(), ','), kKeys - 1);
      dels.pop_back();
      Do(nullptr, dels);
      EXPECT_EQ(value(var), fromEnd ? "key0=0" : "key" + std::to_string(kKeys - 1) + "=" + std::to_string((kKeys - 1) * 7));
      Do(nullptr, {L(kDelVarCache, {var, fromEnd ? "key0" : "key" + std::to_string(kKeys - 1)})});
      EXPECT_EQ(value(var), "");
      int left = -1;
      globalKv.Read(var, [&](const TScriptKvList& l) { left = l.Count(); });
      EXPECT_EQ(left, 0);
    }
  }
  EXPECT_TRUE(Errors().empty());
}

// A player's cache lists of his saved variables (the T and Z texts, the
// HUMAN() names) before those arrive: a list is not made from nothing and
// written over the stored one; a list replaced whole, and one of a variable
// kept only in memory, go on. Once the rows are in, the cached variables
// are copied before an edit that comes ahead of the player's own step (a
// log-in script), so the edit finds the stored entries.
TEST_F(VarCacheTest, APlayersSavedListsWaitForHisSavedVariables) {
  g_DataConfig.Modify([](TGameConfig& c) { c.HumCacheVarList = {"T5", "Z7"}; });
  HeldVarDb db;
  TPlayObject* p = Player("Hero1");
  worker.Sync([&] { p->LoadVarList(); });
  struct Case {
    std::vector<std::string> line;  // the action and its texts
    std::int32_t code;
    const char* var;
    bool refused;
    const char* value;  // the variable afterwards
  };
  const Case before[] = {
      {{"T5", "k3", "3"}, kAddVarCache, "T5", true, ""},
      {{"Z8", "k3", "3"}, kAddVarCache, "Z8", true, ""},
      {{"HUMAN(BAG)", "k3", "3"}, kAddVarCache, "HUMAN(BAG)", true, "HUMAN(BAG)"},
      {{"T5", "k9"}, kDelVarCache, "T5", false, ""},  // no list: nothing, as ever
      {{"S$BAG", "k3", "3"}, kAddVarCache, "S$BAG", false, "k3=3"},  // kept in memory only
      {{"T6", "n=1"}, kMovVarCache, "T6", false, "n=1"},             // replaced whole
      {{"T6", "m", "2"}, kAddVarCache, "T6", false, "n=1,m=2"},      // into the list it made
  };
  for (const Case& c : before) {
    SCOPED_TRACE(c.line[0] + " " + std::to_string(c.code));
    log.Clear();
    Do(p, {L(c.code, c.line)});
    EXPECT_EQ(log.Contains("have not arrived"), c.refused);
    EXPECT_EQ(Val(p, c.var), c.value);
  }
  EXPECT_TRUE(db.Written("T5").empty());
  EXPECT_TRUE(db.Written("Z8").empty());
  EXPECT_EQ(db.Written("T6"), (std::vector<std::string>{"n=1", "n=1,m=2"}));
  bool bag = true;
  worker.Sync([&] { bag = p->Vart().ScripKeyValue()->Read("HUMAN(BAG)", [](const TScriptKvList&) {}); });
  EXPECT_FALSE(bag);

  // The rows come; a script runs before the player's step copied them.
  db.Arrive({{"T5", "k1=1,k2=2"}, {"Z7", "z1=1,z2=2"}, {"Z8", "y=1"}, {"T6", "old=1"}});
  log.Clear();
  Do(p, {L(kAddVarCache, {"T5", "k3", "3"}), L(kDelVarCache, {"Z7", "z1"}), L(kAddVarCache, {"T6", "o", "3"})});
  EXPECT_FALSE(log.Contains("have not arrived"));
  EXPECT_EQ(Val(p, "T5"), "k1=1,k2=2,k3=3");
  EXPECT_EQ(Val(p, "Z7"), "z2=2");
  EXPECT_EQ(Val(p, "T6"), "n=1,m=2,o=3");  // what was written before the rows stays the newer
  EXPECT_EQ(Val(p, "Z8"), "y=1");
  EXPECT_EQ(db.Written("T5"), (std::vector<std::string>{"k1=1,k2=2,k3=3"}));
  EXPECT_EQ(db.Written("Z7"), (std::vector<std::string>{"z2=2"}));
  worker.Sync([&] { RunPlaySteps(TPlayStepKind::Run, *p); });  // the step's copy is done already
  EXPECT_EQ(Val(p, "T5"), "k1=1,k2=2,k3=3");
  Do(p, {L(kAddVarCache, {"T5", "k4", "4"})});
  EXPECT_EQ(Val(p, "T5"), "k1=1,k2=2,k3=3,k4=4");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(VarCacheTest, MissingTextsAreErrorsAndNamesWithoutStoreDoNothing) {
  TPlayObject* p = Player("Hero1");
  Do(p, {L(kAddVarCache, {"", "k", "v"}), L(kAddVarCache, {"S$X", "", "v"}), L(kDelVarCache, {"S$X", ""}),
         L(kMovVarCache, {"", "a=1"}), L(kUpgradeVarCache, {""})});
  EXPECT_EQ(Errors().size(), 5u);
  log.Clear();
  Do(p, {L(kAddVarCache, {"NOTAVAR", "k", "v"}), L(kAddVarCache, {"GUILD(X)", "k", "v"})});
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(p->Vart().ScripKeyValue()->ListCount(), 0u);
}

}  // namespace
}  // namespace quarn::test
