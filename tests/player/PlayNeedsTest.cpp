// Wear and use requirements, the group check of items and currencies, the
// unbind look-ups and the look overrides.
#include "PlayUseKit.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/ItemSideTables.h"
#include "foundation/wire/idents/GameCodes.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

using PlayNeeds = PlayUseFixture;

// Puts a fixture player through the checks that decide whether it may use, wear or hand over
// something, and compares both the verdict and the exact refusal lines sent to it. Lines() reads
// what the gate has collected so far, so a test clears the gate before a later check whose lines
// it compares. The group checks work on texts of id#count entries and also change the bag and the
// purse when the take flag is on. The last tests cover look-ups that go through shared tables or
// the player's own lists, where the state left by one call decides the next.
struct NeedCase {
  const char* name;
  std::uint32_t need, point;
  std::uint16_t level;
  std::uint8_t reLevel;
  bool pass;
  const char* text;  // the refusal line; empty: none
};

TEST_F(PlayNeeds, RequirementCodesAndTheirTexts) {
  // Code 8 packs two needs into one number: 20045 is rebirth 2 times 10000 plus level 45. Level 40
  // at rebirth 2 therefore fails and level 45 passes.
  const NeedCase cases[] = {
      {"level met", 0, 10, 10, 0, true, ""},
      {"level short", 0, 11, 10, 0, false, "需要等级：11"},
      {"DC short", 1, 5, 10, 0, false, "需要破坏：5"},
      {"MC short", 2, 5, 10, 0, false, "需要自然：5"},
      {"SC short", 3, 5, 10, 0, false, "需要灵魂：5"},
      {"rebirth short", 4, 1, 10, 0, false, "需要转生等级：1"},
      {"reputation short", 5, 3, 10, 0, false, "需要声望点：3"},
      {"guild member", 6, 0, 10, 0, false, "行会成员专用"},
      {"castle member", 7, 0, 10, 0, false, "科城成员专用"},
      {"rebirth and level", 8, 20045, 40, 2, false, "需要2转45级"},
      {"rebirth and level met", 8, 20045, 45, 2, true, ""},
      {"exact level", 14, 9, 10, 0, false, "等级必须为：9"},
      {"guild leader", 60, 0, 10, 0, false, "行会掌门专用"},
      {"castle lord", 70, 0, 10, 0, false, "科城城主专用"},
      {"timed kind", 104, 0, 10, 0, true, ""},
      {"married", 241, 0, 10, 0, false, "结婚专用"},
      {"apprentice", 248, 0, 10, 0, false, "徒弟专用"},
      {"master", 249, 0, 10, 0, false, "师傅专用"},
      {"either", 250, 0, 10, 0, false, "收徒或拜师后才可以使用"},
      {"level at most, equal", 251, 50, 50, 0, true, ""},
      {"level at most, above", 251, 50, 51, 0, false, "等级在50以下才可以使用"},
      {"unknown code", 999, 0, 10, 0, false, ""},
  };
  TPlayObject* p = Player();
  for (const NeedCase& c : cases) {
    SCOPED_TRACE(c.name);
    gate.Clear();
    // Only level and rebirth vary by row. The DC, guild, marriage and similar rows are refused on
    // what the fixture player has by default.
    p->Abil().m_WAbil.Level = c.level;
    p->m_btReLevel = c.reLevel;
    EXPECT_EQ(p->CaseOfNeed(c.need, c.point), c.pass);
    const auto lines = Lines();
    // An empty text demands silence, not success: the unknown code 999 is refused without any
    // line.
    if (std::string(c.text).empty()) {
      EXPECT_TRUE(lines.empty());
    } else {
      // The assertion ends the test before lines[0] could be read from an empty list.
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], c.text);
    }
  }
}

TEST_F(PlayNeeds, ARelationPassesOnceThePlayerHasIt) {
  TPlayObject* p = Player();
  p->m_sDearName = "Wife";
  p->m_sMasterName = "Teacher";
  EXPECT_TRUE(p->CaseOfNeed(241, 0));
  EXPECT_TRUE(p->CaseOfNeed(248, 0));
  EXPECT_TRUE(p->CaseOfNeed(250, 0));
  // Having a master's name makes the player an apprentice (248), which is enough for the either-or
  // code 250 but not for the master code 249.
  EXPECT_FALSE(p->CaseOfNeed(249, 0));
  // The currency index counts from 1 and the array from 0. Three points meet a need of 3, so the
  // bound is inclusive.
  p->m_MoneyArr[g_CreditIndex - 1] = 3;
  EXPECT_TRUE(p->CaseOfNeed(5, 3));
}

TEST_F(PlayNeeds, ProfessionSexAndTheListInOrder) {
  TItem& multi = Def(3001, "二转装", 10);
  multi.Needs = {0, 8};
  // One entry for two codes: code 0 takes 30 from here, while code 8 at position 1 finds no entry.
  multi.NeedLevels = {30};
  multi.NeedLevel = 20045;
  TPlayObject* p = Player();
  // The references are bound without a null test, so these definitions, 3001 included, must
  // already be in the manager.
  const TItem& fashionMan = *mgr.GetItem(kFashion66);
  const TItem& dressWoman = *mgr.GetItem(kWomanDress);
  const TItem& twoRebirth = *mgr.GetItem(3001);

  p->m_btGender = 1;
  EXPECT_FALSE(p->CheckUseItem(fashionMan));
  EXPECT_EQ(Lines(), std::vector<std::string>{"这是男装."});
  p->m_btGender = 0;
  gate.Clear();
  EXPECT_TRUE(p->CheckUseItem(fashionMan));
  EXPECT_FALSE(p->CheckTakeOnItems(U_DRESS, dressWoman));
  EXPECT_EQ(Lines(), std::vector<std::string>{"这是女装."});

  // Level 30 first, then level 45 at rebirth 2 (the point of a code without
  // its own entry is NeedLevel).
  gate.Clear();
  p->Abil().m_WAbil.Level = 40;
  p->m_btReLevel = 2;
  EXPECT_FALSE(p->CheckUseItem(twoRebirth));
  EXPECT_EQ(Lines(), std::vector<std::string>{"需要2转45级"});
  gate.Clear();
  // Level 20 misses both requirements, yet only the first one is reported: the check stops at the
  // first refusal.
  p->Abil().m_WAbil.Level = 20;
  EXPECT_FALSE(p->CheckUseItem(twoRebirth));
  EXPECT_EQ(Lines(), std::vector<std::string>{"需要等级：30"});

  TItem wrongJob;
  wrongJob.StdMode = 5;
  // The item asks for job 2 and the player has job 0. The other fields stay at their defaults, so
  // the job is what refuses.
  wrongJob.btJob = 2;
  p->m_btJob = 0;
  gate.Clear();
  EXPECT_FALSE(p->CheckTakeOnItems(U_WEAPON, wrongJob));
  EXPECT_EQ(Lines(), std::vector<std::string>{"职业不对"});
}

TEST_F(PlayNeeds, SlotWeights) {
  TPlayObject* p = Player();
  TItem heavy;
  heavy.StdMode = 5;
  heavy.Weight = 60;
  EXPECT_FALSE(p->CheckTakeOnItems(U_WEAPON, heavy));
  EXPECT_EQ(Lines(), std::vector<std::string>{"腕力不够."});
  TItem bracelet;
  bracelet.StdMode = 24;
  // Property 20 bars the left bracelet slot. Clearing the text below is the only change before the
  // same call passes.
  bracelet.Article = "20";
  gate.Clear();
  EXPECT_FALSE(p->CheckTakeOnItems(U_ARMRINGL, bracelet));
  EXPECT_EQ(Lines(), std::vector<std::string>{"禁止穿戴在人物左手镯位置"});
  bracelet.Article.clear();
  EXPECT_TRUE(p->CheckTakeOnItems(U_ARMRINGL, bracelet));
  EXPECT_TRUE(p->CheckTakeOnItems(U_HELMET, heavy));  // no slot test elsewhere
}

TEST_F(PlayNeeds, GroupsOfItemsAndCurrencies) {
  TPlayObject* p = Player();
  // Four pieces would cover either entry alone, 2 or 3, but not their sum of 5; the fifth piece
  // given below tips it.
  Give(p, kPiece, 4);
  // The same item named twice counts once with the sum.
  EXPECT_FALSE(p->CheckItemsCanTake("1061#2|1061#3", false, "t", false, false, '|', '#'));
  Give(p, kPiece, 1);
  EXPECT_TRUE(p->CheckItemsCanTake("1061#2|1061#3", false, "t", false, false, '|', '#'));
  // With the first flag after the text switched on, an entry gives the item's name instead of its
  // number.
  EXPECT_TRUE(p->CheckItemsCanTake("金条#5", false, "t", true, false, '|', '#'));
  EXPECT_FALSE(p->CheckItemsCanTake("x1061#2", false, "t", false, false, '|', '#'));  // not a number
  // An empty group asks for nothing and passes, but a group made only of separators is refused as
  // malformed.
  EXPECT_TRUE(p->CheckItemsCanTake("", false, "t", false, false, '|', '#'));
  EXPECT_FALSE(p->CheckItemsCanTake("||", false, "t", false, false, '|', '#'));
  p->m_MoneyArr[1] = 30;  // currency 2
  // The second argument turns the check into a take. Both entries are met exactly, so 30 of
  // currency 2 and five pieces go, leaving an empty purse and bag.
  EXPECT_TRUE(p->CheckItemsCanTake("2#30|1061#5", true, "t", false, false, '|', '#'));
  EXPECT_EQ(p->GetMoneyList(2), 0u);
  EXPECT_TRUE(p->Bagt().BagItemList().empty());
}

TEST_F(PlayNeeds, TheTakeTypeChoosesThePiecesAndTheBindStateComesBack) {
  TPlayObject* p = Player();
  Give(p, kPiece, 2);
  TUserItem* bound = Give(p, kPiece, 3);
  // This marks the whole stack of three as bound, so the bag now holds 2 unbound and 3 bound
  // pieces. The 0x4 is the state a take must report later.
  bound->SetAddValue(1, 0x4);
  // 1 counts the unbound pieces only, 2 the bound ones, 0 every piece.
  struct Row {
    std::int32_t type;
    const char* group;
    bool pass;
  };
  for (const Row& r : {Row{1, "1061#3", false}, Row{1, "1061#2", true}, Row{2, "1061#4", false},
                       Row{2, "1061#3", true}, Row{0, "1061#5", true}}) {
    // The type is both input and output, so every row passes its own copy and the later calls need
    // a variable they can read back.
    std::int32_t type = r.type;
    EXPECT_EQ(p->CheckItemsCanTake(r.group, type, false, false, false, '|', '#', "t"), r.pass)
        << r.type << " " << r.group;
  }
  // Taking bound pieces reports their bind state; unbound ones report 0.
  std::int32_t type = 2;
  ASSERT_TRUE(p->CheckItemsCanTake("1061#3", type, true, false, false, '|', '#', "t"));
  EXPECT_EQ(type, 0x4);
  EXPECT_EQ(p->Bagt().GetItemCount(kPiece, 0, 0), 2);
  // The previous take left 0x4 here. It must be set again, or it would be read as the take type.
  type = 0;
  ASSERT_TRUE(p->CheckItemsCanTake("1061#2", type, true, false, false, '|', '#', "t"));
  EXPECT_EQ(type, 0);
  EXPECT_EQ(p->Bagt().GetItemCount(kPiece, 0, 0), 0);
}

TEST_F(PlayNeeds, TakingMoneyThatFailsFailsTheGroup) {
  TPlayObject* p = Player();
  // A count of 0 needs nothing, but taking takes one: with an empty purse
  // the take fails and so does the group.
  EXPECT_TRUE(p->CheckItemsCanTake("2#0", false, "t", false, false, '|', '#'));
  EXPECT_FALSE(p->CheckItemsCanTake("2#0", true, "t", false, false, '|', '#'));
  // With one coin the same group succeeds, and the take of one brings the purse from 1 to 0.
  p->m_MoneyArr[1] = 1;
  EXPECT_TRUE(p->CheckItemsCanTake("2#0", true, "t", false, false, '|', '#'));
  EXPECT_EQ(p->GetMoneyList(2), 0u);
}

TEST_F(PlayNeeds, UnbindRulesAndLookOverrides) {
  auto list = std::make_shared<TUnbindList>();
  list->push_back({"7", TUnbindInfo{7, "金条", 5, 0}});
  // A second record under the same item index: the look-up returns the first match, so the name
  // stays with count 5 and this one is never reached.
  list->push_back({"7b", TUnbindInfo{7, "银条", 9, 0}});
  ItemSideTables().UnbindList.Set(list);
  TPlayObject* p = Player();
  TUnbindInfo rec;
  ASSERT_TRUE(p->GetUnbindItemRec(7, rec));
  EXPECT_EQ(rec.sItemName, "金条");
  EXPECT_EQ(rec.nUnPackCount, 5);
  EXPECT_FALSE(p->GetUnbindItemRec(8, rec));
  EXPECT_EQ(p->GetUnbindItemName(8), "");
  // The table is shared by the process, so it is emptied again for the tests that follow.
  ItemSideTables().UnbindList.Set(nullptr);

  // Without the create flag a missing make index gives -1 and adds no record.
  EXPECT_EQ(p->GetUserItemLooks(77, false), -1);
  // A new record is zeroed; the caller fills it.
  const std::int32_t at = p->GetUserItemLooks(77, true);
  EXPECT_EQ(at, 0);
  EXPECT_EQ(p->m_UserItemLooks[0].nMakeIndex, 0);
  // The look-up compares this field, so until it is filled the new record cannot be found under
  // 77.
  p->m_UserItemLooks[static_cast<std::size_t>(at)].nMakeIndex = 77;
  // No record holds 78, so a second one is appended and its index, 1, is returned.
  EXPECT_EQ(p->GetUserItemLooks(78, true), 1);
  EXPECT_EQ(p->GetUserItemLooks(77, false), 0);
  p->ClearUserItemLooks();
  EXPECT_EQ(p->GetUserItemLooks(77, false), -1);
}

// An item offered in a trade is found through the item registry; an offer
// entry whose item is gone matches nothing and is written to the script log.
TEST_F(PlayNeeds, OfferedItemsAreFoundThroughTheRegistry) {
  TPlayObject* p = Player();
  TUserItem* offered = Give(p, kPiece, 1);
  ASSERT_NE(offered, nullptr);
  // The trade list stores the item's identity text, whereas CheckDealItem is asked for a make
  // index. The registry is what links the two.
  p->m_DealItemList.push_back(offered->FStru.ToAnsiString());
  EXPECT_TRUE(p->CheckDealItem(offered->GetsMakeIndex()));
  EXPECT_FALSE(p->CheckDealItem("no-such-item"));
  CaptureLog log;
  p->m_DealItemList = {"00000000000000000000000000000000"};
  EXPECT_FALSE(p->CheckDealItem(offered->GetsMakeIndex()));
  EXPECT_TRUE(log.Contains("TPlayObject.GetItemObj Fail, Item is nil", TLogChannel::Script));
}

}  // namespace
}  // namespace quarn::test
