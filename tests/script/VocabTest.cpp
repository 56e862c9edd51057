// The variable name table, the trigger label table and the keyword tables.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "script/FuncLableList.h"
#include "script/ScriptWords.h"
#include "script/VariablesList.h"

namespace quarn {
namespace {

// There are 606 different names but only 603 codes, because a few names share one: 500 belongs to
// both "$PETEQUIP" and "$KUAFUSERVERNAME1". The codes run from 1 to 754 with gaps, so a code can't
// serve as an index into the names.
TEST(VariablesList, SizeCodesAndGaps) {
  TVariablesList v;
  EXPECT_EQ(v.Count(), 606);
  std::set<int> codes(v.Codes().begin(), v.Codes().end());
  EXPECT_EQ(codes.size(), 603u);
  EXPECT_EQ(*codes.begin(), 1);
  EXPECT_EQ(*codes.rbegin(), 754);
  for (int gap : {336, 405, 421, 430, 510, 600, 642, 650, 651, 655, 659, 744, 750})
    EXPECT_EQ(codes.count(gap), 0u) << gap;
  std::set<std::string> names(v.Names().begin(), v.Names().end());
  EXPECT_EQ(names.size(), 606u);
  // The stored names have no small letters, so a lookup must raise the case of its argument to
  // find "$servername".
  for (const std::string& n : v.Names())
    for (char c : n) EXPECT_FALSE(c >= 'a' && c <= 'z') << n;
}

// A probe gives 0 for an unknown name, which is free for this use because the lowest code is 1.
// Numbered names run on in steps of one, from "$BANKACCOUNT0" at 11 to "$BANKACCOUNT9" at 20. The
// "$" is part of the name, and a trailing blank is not trimmed.
TEST(VariablesList, Probes) {
  TVariablesList v;
  struct Case {
    const char* name;
    int code;
  } cases[] = {
      {"$SERVERNAME", 2},       {"$servername", 2},     {"$ServerName", 2},     {"$LEVEL", 196},
      {"$BANKACCOUNT0", 11},    {"$BANKACCOUNT9", 20},  {"$GODBLESSITEM12ID", 77}, {"$DLGITEM.NAME", 150},
      {"$LINKITEM.INDEX", 702}, {"$PETEQUIP", 500},     {"$KUAFUSERVERNAME1", 500}, {"$PETSTATE", 501},
      {"$KUAFUSERVERNAME3", 502}, {"$HPRATE", 502},     {"$KUAFUSERVERNAME5", 504}, {"$KUAFUSERVERID1", 505},
      {"$KUAFUSERVERID5", 509}, {"$WENDRIXTILEADVID1", 383}, {"$WENDRIXTILEADVID5", 387},
      {"$WENDRIXTILEADVTYPE5", 402}, {"$MOVESPEED", 754}, {"$GUILDPLAYEREXPSUMMARY", 733}, {"$KFTIME", 50},
      {"$WENDRIXTILEADVID0", 0}, {"$WENDRIXTILEADVID6", 0}, {"SERVERNAME", 0}, {"", 0}, {"$", 0},
      {"$SERVERNAME ", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(v.Probe(c.name), c.code) << c.name;
}

TEST(VariablesList, EveryStartPublishesAWholeTable) {
  InitVariablesList();
  // The first table is still read after the second start, so a start may not free the one before
  // it. After FreeVariablesList neither pointer may be used.
  const TVariablesList* first = g_VariablesList.load();
  ASSERT_NE(first, nullptr);
  InitVariablesList();
  const TVariablesList* second = g_VariablesList.load();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Count(), 606);
  EXPECT_EQ(first->Probe("$LEVEL"), 196);  // the old copy stays readable until the stop
  FreeVariablesList();
  EXPECT_EQ(g_VariablesList.load(), nullptr);
}

TEST(FuncLableList, FixedSlotMagicAndDropFamilies) {
  TFuncLableSource src;
  src.MagicIds = {1, 7, 1, 12};  // two definitions share id 1
  src.ItemIdxs = {10, 11, 12};
  TFuncLableList t(src);
  // 113 fixed labels, four labels for each of the 151 slots 0 to 150 (604), four for each of the
  // three different magic ids, and one for each of the three items: 732 in all.
  EXPECT_EQ(t.Count(), 113 + 604 + 3 * 4 + 3);
  EXPECT_EQ(t.Keys()[0], "@NEXTDIE");
  // The order is fixed too: 89 fixed labels, the slot labels, the magic labels, the other 24 fixed
  // labels, then the items. The four labels of a slot stand together, so slot 0 takes the places
  // 89 to 92.
  EXPECT_EQ(t.Keys()[88], "@DELETETASK");
  EXPECT_EQ(t.Keys()[89], "@TAKEON0");
  EXPECT_EQ(t.Keys()[92], "@HEROTAKEOFF0");
  EXPECT_EQ(t.Keys()[89 + 604], "@MAGSELFFUNC1");
  EXPECT_EQ(t.Keys()[89 + 604 + 12], "@KUAFUEND");
  EXPECT_EQ(t.Keys()[89 + 604 + 12 + 24], "@MONDROPITEM12");  // last index first
  EXPECT_EQ(t.Keys().back(), "@MONDROPITEM10");
  for (const char* l : {"@startautoplayGame", "@StartAutoPlayGame", "@TakeOn150", "@HeroTakeOff0", "@MagTagFuncEx7",
                        "@MagMonFunc12", "@MonDropItem11", "@enter_OK", "@MOVENPC", "@Walk"})
    EXPECT_EQ(t.Probe(l), 1) << l;
  for (const char* l : {"@AttackByPet", "@StruckDamagePet", "@TakeOn151", "@MonDropItem13", "@MagSelfFunc2", "Walk"})
    EXPECT_EQ(t.Probe(l), 0) << l;
  TFuncLableList empty({});
  // Without magics and items the fixed and slot labels remain: 113 + 604 = 717.
  EXPECT_EQ(empty.Count(), 717);
}

TEST(FuncLableList, MarkingAndDispatch) {
  InitFuncLableList({});
  EXPECT_EQ(FuncLableProbe("@WALK"), 1);
  EXPECT_EQ(FuncLableProbe("@ATTACKBYPET"), 0);  // unlisted labels always run
  MarkFuncLable("@walk");
  EXPECT_EQ(FuncLableProbe("@WALK"), 2);
  EXPECT_EQ(g_FuncLableList.load()->Probe("@Walk"), 2);
  EXPECT_FALSE(g_FuncLableList.load()->Mark("@Walk"));  // 2 stays 2
  // Marking a label that is not in the table changes nothing and does not add it.
  MarkFuncLable("@NotListed");
  EXPECT_EQ(g_FuncLableList.load()->Probe("@NotListed"), 0);
  // A second start builds the table whole again.
  InitFuncLableList({});
  EXPECT_EQ(g_FuncLableList.load()->Count(), 717);
  EXPECT_EQ(FuncLableProbe("@WALK"), 1);
  FreeFuncLableList();
  // With the table freed the probe still answers, and gives 0 as for an unlisted label.
  EXPECT_EQ(FuncLableProbe("@WALK"), 0);
}

// Two compiles mark labels while a third thread probes them.
TEST(FuncLableList, MarksFromTwoThreadsWhileAThirdProbes) {
  TFuncLableSource src;
  // 200 ids with four labels each bring the table to 717 + 800 = 1517 labels, enough work for the
  // threads to overlap.
  for (int i = 0; i < 200; ++i) src.MagicIds.push_back(i);
  TFuncLableList t(src);
  std::vector<std::string> labels(t.Keys().begin(), t.Keys().end());
  std::atomic<bool> go{false}, done{false};
  std::atomic<int> changed{0};
  // Both markers spin until "go" is set, so that they start together and compete for the same
  // labels in the same order. Mark returns true only to the one that made the change.
  auto marker = [&] {
    while (!go.load()) std::this_thread::yield();
    for (const std::string& l : labels)
      if (t.Mark(l)) changed.fetch_add(1);
  };
  std::thread a(marker), b(marker);
  std::thread probe([&] {
    while (!go.load()) std::this_thread::yield();
    while (!done.load())
      for (const std::string& l : labels) {
        int v = t.Probe(l);
        // While the marking runs, a probe may see the old or the new state, but a listed label
        // must not read as 0 or anything else.
        if (v != 1 && v != 2) ADD_FAILURE() << l << " " << v;
      }
  });
  go = true;
  a.join();
  b.join();
  // Set only after both markers have ended, so the probing goes on through all of the marking.
  done = true;
  probe.join();
  EXPECT_EQ(changed.load(), static_cast<int>(labels.size()));  // each 1 -> 2 exactly once
  for (const std::string& l : labels) EXPECT_EQ(t.Probe(l), 2);
}

// Words must match whole, apart from case: "GIVE" is 50, "GIVES" is 733 and "GIVEX" is unknown.
// "DELAYCALL" and "delaygoto" are two words for code 54. The words of QuestActionSetCode are kept
// apart, so ActionWordCode does not know "OPENQDR".
TEST(KeywordTables, CountsAndSpotCodes) {
  EXPECT_EQ(ConditionWordCount(), 242);
  EXPECT_EQ(ActionWordCount(), 737);
  EXPECT_EQ(ActionWordCode("getobjectabilityex"), 748);
  EXPECT_EQ(ActionWordCode("GetObjectAbilityEx"), 748);
  EXPECT_EQ(ActionWordCode("DELAYCALL"), 54);
  EXPECT_EQ(ActionWordCode("delaygoto"), 54);
  EXPECT_EQ(ActionWordCode("GIVES"), 733);
  EXPECT_EQ(ActionWordCode("GIVE"), 50);
  EXPECT_EQ(ActionWordCode("GIVEX"), 0);
  EXPECT_EQ(ActionWordCode("KICK"), 69);
  EXPECT_EQ(ActionWordCode("CHECKLEVEL"), 0);
  EXPECT_EQ(ConditionWordCode("GIVE"), 0);
  EXPECT_EQ(ConditionWordCode("checkcastlewarpalace"), 980);
  EXPECT_EQ(QuestActionSetCode("openqdr"), 2001);
  EXPECT_EQ(QuestActionSetCode("CLOSEQDR"), 2002);
  EXPECT_EQ(QuestActionSetCode("ForceKick"), 2003);
  EXPECT_EQ(ActionWordCode("OPENQDR"), 0);
}

// These words are both conditions and actions and must have the same code in both tables. The
// first argument of WordsWithCode picks the table: false for actions, true for conditions.
TEST(KeywordTables, SharedWordsKeepOneCodeAndNoWordGives73) {
  const char* shared[] = {"EQUIPADD",     "CHECKEQUIPADD", "GETEQUIPADD",    "SYSVARJOIN",
                          "CHANGEINSURANCECOUNT", "GUILDOPENSTORAGE", "GUILDLEVELUP", "GUILDSETEXP",
                          "SETGUILDCONTRI", "CHANGETARGETLOCK", "GETEQUIPFAILCOUNT"};
  for (const char* w : shared) {
    EXPECT_NE(ConditionWordCode(w), 0) << w;
    EXPECT_EQ(ConditionWordCode(w), ActionWordCode(w)) << w;
  }
  EXPECT_EQ(WordsWithCode(false, 73), 0);
  EXPECT_EQ(WordsWithCode(false, 54), 2);
  // Below 1000 a code may belong to one word at most in each table, with 54 as the one exception
  // among the actions. A new word that takes a used code fails here.
  for (int code = 1; code < 1000; ++code) {
    if (code != 54) {
      EXPECT_LE(WordsWithCode(false, code), 1) << code;
    }
    EXPECT_LE(WordsWithCode(true, code), 1) << code;
  }
}

}  // namespace
}  // namespace quarn
