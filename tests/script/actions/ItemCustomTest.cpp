// The item's custom value groups (read, changed, refused outside groups
// 0 to 9 and on the cross server) and the player's attribute lists.
#include "ItemActionTestKit.h"
#include "foundation/globals/ProcessGlobals.h"
#include "items/exabil/ItemExAbil.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "support/CaptureLog.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {
namespace {

using CustomValues = ItemActionTest;

// The steps build on one another, so their order matters: the ability, position and value stored
// first are what the later reads look for. Parameter order differs between actions:
// CHANGECUSTOMITEMVALUE takes the group last, GETCUSTOMITEMVALUE takes it before the line number.
TEST_F(CustomValues, ChangeAndReadBack) {
  TPlayObject* p = Player();
  TUserItem* w = Wear(p, 1, kActSword, 9500001);
  // Missing groups and lines read as -1 and 0.
  Run(&ActionOfGETCUSTOMPROPERTYPOS, p, Line({"1", "2", "P1", "3"}));
  EXPECT_EQ(p->Vart().GetVar(1, "P1"), -1);
  Run(&ActionOfGETHUMCUSTOMITEMVALUEID, p, Line({"1", "2", "P2", "3"}));
  EXPECT_EQ(p->Vart().GetVar(2, "P2"), 0);
  // Line 2 of group 3: ability 7, position 4, colour capped, value set, lowered, floored.
  struct Change {
    const char* field;
    const char* value;
  } changes[] = {{"1", "7"}, {"2", "4"}, {"0", "300"}};
  for (const Change& c : changes) Run(&ActionOfCHANGECUSTOMITEMABIL, p, Line({"1", "2", c.field, c.value, "3"}));
  // Add value 18 turns 1 once the item has been given custom values; the refusal test relies on it
  // staying 0.
  EXPECT_EQ(w->GetAddValue(18), 1);
  EXPECT_TRUE(p->m_boRecal);
  Run(&ActionOfCHANGECUSTOMITEMVALUE, p, Line({"1", "2", "=", "40", "3"}));
  Run(&ActionOfCHANGECUSTOMITEMVALUE, p, Line({"1", "2", "-", "15", "3"}));
  Run(&ActionOfGETCUSTOMITEMVALUE, p, Line({"1", "3", "2", "P3", "P4"}));
  EXPECT_EQ(p->Vart().GetVar(3, "P3"), 25);
  Run(&ActionOfCHANGECUSTOMITEMVALUE, p, Line({"1", "2", "-", "99", "3"}));
  // Searches by ability id and not by line, so it depends on the 7 stored above. The value was 40
  // - 15 = 25, and taking off 99 stops at 0.
  Run(&ActionOfGETHUMCUSTOMITEMVALUE, p, Line({"1", "7", "P5", "P6", "1", "3"}));
  EXPECT_EQ(p->Vart().GetVar(5, "P5"), 0) << "not below 0";
  Run(&ActionOfGETCUSTOMPROPERTYPOS, p, Line({"1", "2", "P1", "3"}));
  EXPECT_EQ(p->Vart().GetVar(1, "P1"), 4);
  Run(&ActionOfGETHUMCUSTOMITEMVALUEID, p, Line({"1", "2", "P2", "3"}));
  EXPECT_EQ(p->Vart().GetVar(2, "P2"), 7);
  // Titles and colours.
  Run(&ActionOfCHANGECUSTOMITEMTEXT, p, Line({"1", "Blessed", "3"}));
  Run(&ActionOfCHANGECUSTOMITEMTEXTCOLOR, p, Line({"1", "511", "3"}));
  Run(&ActionOfGETCUSTOMITEMTEXT, p, Line({"1", "3", "S1"}));
  Run(&ActionOfGETCUSTOMITEMTEXTCOLOR, p, Line({"1", "3", "P7"}));
  EXPECT_EQ(p->Vart().GetStringVal(601, "S1"), "Blessed");
  EXPECT_EQ(p->Vart().GetVar(7, "P7"), 255);
}

TEST_F(CustomValues, RefusalsWriteTheirLines) {
  TPlayObject* p = Player();
  TUserItem* w = Wear(p, 1, kActSword, 9600001);
  CaptureLog log;
  // An unknown operator is refused here, whereas the plain add value action treats it as setting.
  Run(&ActionOfCHANGECUSTOMITEMVALUE, p, Line({"1", "2", "*", "40", "3"}));
  Run(&ActionOfCHANGECUSTOMITEMVALUE, p, Line({"1", "12", "+", "40", "3"}));
  Run(&ActionOfGETCUSTOMITEMVALUE, p, Line({"1", "10", "2", "P3", "P4"}));
  EXPECT_TRUE(log.Contains("操作符错误:*", TLogChannel::Script));
  EXPECT_TRUE(log.Contains("属性位置错误:12", TLogChannel::Script));
  EXPECT_TRUE(log.Contains("属性分组位置错误:10", TLogChannel::Script));
  EXPECT_EQ(w->GetAddValue(18), 0) << "nothing changed";
  // The cross server changes nothing, yet reads.
  g_boKuafuServer.store(true);
  Run(&ActionOfCHANGECUSTOMITEMVALUE, p, Line({"1", "2", "=", "40", "3"}));
  Run(&ActionOfGETCUSTOMITEMTEXT, p, Line({"1", "3", "S2"}));
  g_boKuafuServer.store(false);
  EXPECT_EQ(w->GetAddValue(18), 0);
  EXPECT_EQ(p->Vart().GetStringVal(602, "S2"), g_ItemExAbil().GetTitle(*w, 3));
  EXPECT_FALSE(p->Vart().GetStringVal(602, "S2").empty()) << "a new group has its default title";
}

// The title limit counts characters: 300 Chinese characters are taken,
// 301 are not, whatever their byte count.
TEST_F(CustomValues, TitleLimitCountsCharacters) {
  TPlayObject* p = Player();
  TUserItem* w = Wear(p, 1, kActSword, 9700001);
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Case {
    std::string title;
    bool taken;
  } cases[] = {{repeat("龙", 300), true}, {repeat("龙", 301), false}, {repeat("a", 300), true},
               {repeat("a", 301), false}};
  // One 龙 takes 3 bytes in UTF-8, so a title of 900 bytes is taken while 301 bytes of "a" are
  // refused; no byte limit fits both rows.
  for (const Case& c : cases) {
    // Resets the title each round, so a refused change is seen as "old" and not as a leftover from
    // the case before.
    g_ItemExAbil().ChangeTitle(*w, "old", 4);
    Run(&ActionOfCHANGECUSTOMITEMTEXT, p, Line({"1", c.title, "4"}));
    EXPECT_EQ(g_ItemExAbil().GetTitle(*w, 4) == c.title, c.taken) << c.title.size() << " bytes";
  }
}

using AttList = ItemActionTest;

// Sums are kept as text and stop at the largest signed 64-bit number. The second entry would
// double attribute 20 and leaves it as it was. Taking 1 off afterwards gives a number ending in
// 806, so the excess is not remembered.
TEST_F(AttList, SumsStopAtTheEndsOfTheRange) {
  TPlayObject* p = Player();
  const std::string big = "9223372036854775807";
  for (const char* entries : {"20#9223372036854775807", "20#9223372036854775807", "0#9223372036854775807-9223372036854775807"})
    Run(&ActtionOfADDATTLIST, p, Line({"big", "+", entries, "0"}));
  // The pointer is read again after later runs, so it relies on the list staying in place while
  // its entries change.
  const TAddAttsList* l = p->m_ScriptAttList.Find("big");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(*l->Find("20"), big);
  Run(&ActtionOfADDATTLIST, p, Line({"big", "+", "0#9223372036854775807-9223372036854775807", "0"}));
  EXPECT_EQ(*l->Find("5"), big);
  EXPECT_EQ(*l->Find("6"), big);
  Run(&ActtionOfADDATTLIST, p, Line({"big", "-", "20#1", "0"}));
  EXPECT_EQ(*l->Find("20"), "9223372036854775806");
}

TEST_F(AttList, RangesFlagsJobsAndTheRecalculation) {
  TPlayObject* p = Player();
  p->m_btJob = 1;
  // For this player attribute 0 is spread over four others: the low end 5 goes to attributes 5 and
  // 7, the high end 9 to 6 and 8.
  Run(&ActtionOfADDATTLIST, p, Line({"gem", "+", "0#5-9", "0"}));
  const TAddAttsList* l = p->m_ScriptAttList.Find("gem");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(*l->Find("5"), "5");
  EXPECT_EQ(*l->Find("6"), "9");
  EXPECT_EQ(*l->Find("7"), "5");
  EXPECT_EQ(*l->Find("8"), "9");
  EXPECT_TRUE(p->m_boRecal);
  // The recalculation adds the list in.
  p->RecalcAbilitys();
  // Taken by value, because the next recalculation overwrites the player's abilities and the two
  // states are subtracted below.
  const TAbility with = p->Abil().m_WAbil;
  Run(&ActtionOfDELATTLIST, p, Line({"gem"}));
  p->RecalcAbilitys();
  const TAbility without = p->Abil().m_WAbil;
  EXPECT_EQ(with.MC1 - without.MC1, 5);
  EXPECT_EQ(with.MC2 - without.MC2, 9);
  EXPECT_EQ(with.SC1 - without.SC1, 5);
  EXPECT_EQ(with.SC2 - without.SC2, 9);
  // Another job's item changes nothing, yet asks a recalculation.
  p->m_boRecal = false;
  // The leading 2 of a three-part entry is the job, and this player has job 1. The list itself is
  // still created, only without entries.
  Run(&ActtionOfADDATTLIST, p, Line({"job", "+", "2#20#4", "0"}));
  EXPECT_TRUE(p->m_ScriptAttList.Find("job")->ValueList.empty());
  EXPECT_TRUE(p->m_boRecal);
  // Flags: "-" clears.
  Run(&ActtionOfADDATTLIST, p, Line({"job", "+", "118#1", "0"}));
  // A leading 3 does reach this player of job 1, unlike the 2 above.
  Run(&ActtionOfADDATTLIST, p, Line({"job", "-", "3#118#1", "0"}));
  EXPECT_EQ(*p->m_ScriptAttList.Find("job")->Find("118"), "0");
  // Removing a list the player lacks asks nothing.
  p->m_boRecal = false;
  Run(&ActtionOfDELATTLIST, p, Line({"none"}));
  EXPECT_FALSE(p->m_boRecal);
}

}  // namespace
}  // namespace quarn::test
