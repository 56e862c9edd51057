// Key/value caches behind variables, in the player's, the server's and a
// guild's store, and the list's comma text both ways.
#include "VarActionTestKit.h"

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
