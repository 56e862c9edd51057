// The item box slots (placing, taking back by count, the mirror rule), the
// publisher box switch, the bag refresh and the equipment hints, on a real
// player, bag and item log.
#include <nlohmann/json.hpp>

#include "ItemActionTestKit.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/BagOwner.h"
#include "player/PlayObject.h"
#include "script/actions/BagActions.h"
#include "script/npc/NpcTestKit.h"

namespace quarn::test {
namespace {

class BagBox : public ItemActionTest {
 protected:
  void SetUp() override {
    ItemActionTest::SetUp();
    p = Player();
    p->m_sUserID = "acc_box";
  }
  // A bag entry of the definition, put into a box slot by name.
  TUserItem* Boxed(int idx, std::int64_t mi, int count, int slot) {
    Give(p, Item(idx, mi, count));
    TUserItem* entry = p->Bagt().BagItemList().back().get();
    Run(&ActionOfBagItemMakeIndex, p, Line({entry->MakeIndexEx(), std::to_string(slot)}));
    return entry;
  }
  int Copies() const {
    int n = 0;
    for (const auto& c : p->m_BoxItemArr) n += c != nullptr;
    return n;
  }
  TPlayObject* p = nullptr;
};

// The copy mirrors its bag entry: placed, lowered by DELBOXITEM, removed.
TEST_F(BagBox, DelBoxItemLowersBothStacksOrRemovesBoth) {
  struct Case {
    const char* what;
    const char* count;
    std::int32_t left;  // 0: both removed
    int sent;           // SM_ADDBOXITEM (993) or SM_BOXITEMTOBAG (994)
    const char* tag;
  } cases[] = {
      {"two of five", "2", 3, SM_ADDBOXITEM, "DELBOXITEM[更新]|"},
      {"the whole stack", "5", 0, SM_BOXITEMTOBAG, "DELBOXITEM[删除]|"},
      {"count 0", "0", 0, SM_BOXITEMTOBAG, "DELBOXITEM[删除]|"},
      {"count -1", "-1", 0, SM_BOXITEMTOBAG, "DELBOXITEM[删除]|"},
      {"count 2^31", "2147483648", 0, SM_BOXITEMTOBAG, "DELBOXITEM[删除]|"},
  };
  std::int64_t mi = 7100000;
  for (const Case& c : cases) {
    TUserItem* entry = Boxed(kActStack10, ++mi, 5, 3);
    ASSERT_EQ(entry->btWhere, 3) << c.what;
    const std::string text = entry->MakeIndexEx();
    ASSERT_NE(p->m_BoxItemArr[3], nullptr) << c.what;
    EXPECT_EQ(p->m_BoxItemArr[3]->MakeIndexEx(), entry->MakeIndexEx()) << c.what;
    gate.Clear();
    logs.items.clear();
    Run(&ActionOfDelBoxItem, p, Line({"3", c.count}));
    const TUserItem* still = p->Bagt().GetOkBoxItems(text, 3);
    EXPECT_EQ(Pieces(p, kActStack10), c.left) << c.what;
    ASSERT_EQ(Sent(c.sent), 1) << c.what;
    EXPECT_EQ(LastSent(c.sent)->head.Recog, 3) << c.what;
    if (c.left > 0) {
      ASSERT_NE(still, nullptr) << c.what;
      EXPECT_EQ(still->GetnOverLap(), c.left) << c.what;
      EXPECT_EQ(p->m_BoxItemArr[3]->GetnOverLap(), c.left) << c.what;
      ASSERT_EQ(logs.items.size(), 1u);
      EXPECT_EQ(logs.items[0].nCount, 2);
      EXPECT_EQ(logs.items[0].nTotal, 5) << "the stack before";
      Run(&ActionOfDelBoxItem, p, Line({"3", "0"}));  // empties the slot for the next case
    } else {
      EXPECT_EQ(still, nullptr) << c.what;
      EXPECT_EQ(p->m_BoxItemArr[3], nullptr) << c.what;
      ASSERT_EQ(logs.items.size(), 1u) << c.what;
      EXPECT_EQ(logs.items[0].nCount, Str_ToInt64(c.count, 0)) << "the count as written: " << c.what;
      EXPECT_EQ(logs.items[0].nTotal, 0) << c.what;
    }
    EXPECT_EQ(logs.items[0].nIdent, LOG_Npc_HuiShou);
    EXPECT_EQ(logs.items[0].sReason, std::string("Grocer|") + c.tag) << c.what;
  }
}

TEST_F(BagBox, DelBoxItemIgnoresSlotsOutsideTheBoxEmptySlotsAndUnloggedItems) {
  TUserItem* entry = Boxed(kActPot100, 7200001, 5, 0);  // Pot100 does not log
  gate.Clear();
  for (const char* slot : {"100", "-1", "1", "99", "2147483648"}) Run(&ActionOfDelBoxItem, p, Line({slot, "2"}));
  EXPECT_EQ(gate.Sent().size(), 0u);
  EXPECT_EQ(entry->GetnOverLap(), 5);
  Run(&ActionOfDelBoxItem, p, Line({"0", "2"}));
  EXPECT_EQ(entry->GetnOverLap(), 3);
  EXPECT_TRUE(logs.items.empty()) << "only definitions that log write records";
  // A copy whose bag entry is gone: nothing happens, the copy stays.
  p->Bagt().DelItem1(entry->MakeIndexEx(), "test");
  Run(&ActionOfDelBoxItem, p, Line({"0", "0"}));
  EXPECT_NE(p->m_BoxItemArr[0], nullptr);
}

TEST_F(BagBox, FillingAnOccupiedSlotReturnsTheOldEntryAndRunsTheSlotsLabel) {
  NpcTestCommands cmds;
  TScript& block = AddBlock(npc);
  AddPage(block, "@ITEMINTOBOX7", {{{}, "", {Act("INTO7")}}});
  TUserItem* first = Boxed(kActSingle, 7300001, 0, 7);
  Give(p, Item(kActSword, 7300002));
  TUserItem* second = p->Bagt().BagItemList().back().get();
  gate.Clear();
  Run(&ActionOfBagItemIntoBox, p, Line({"ActSword", "7"}));
  EXPECT_EQ(first->btWhere, kBagWherePlain) << "back in the plain bag";
  EXPECT_EQ(second->btWhere, 7);
  ASSERT_NE(p->m_BoxItemArr[7], nullptr);
  EXPECT_EQ(p->m_BoxItemArr[7]->MakeIndexEx(), second->MakeIndexEx());
  EXPECT_EQ(p->m_btAddBoxItemIndex, 7);
  EXPECT_EQ(Copies(), 1);
  // The client: the old entry comes back, the new one leaves the bag view
  // and shows in the slot; then the label.
  EXPECT_EQ(Sent(SM_ADDITEM), 1);
  EXPECT_EQ(Sent(SM_ADDBOXITEM), 1);
  EXPECT_EQ(LastSent(SM_ADDBOXITEM)->head.Recog, 7);
  EXPECT_EQ(std::count(cmds.done.begin(), cmds.done.end(), "INTO7"), 2) << "once for each placing";
  // A name that is only inside a box slot is not placed again.
  gate.Clear();
  Run(&ActionOfBagItemIntoBox, p, Line({"ActSword", "8"}));
  EXPECT_EQ(p->m_BoxItemArr[8], nullptr);
  EXPECT_EQ(gate.Sent().size(), 0u);
  // Unknown make index, slot out of range: nothing.
  for (auto params : std::vector<std::vector<std::string>>{{"nope", "1"}, {first->MakeIndexEx(), "100"},
                                                           {first->MakeIndexEx(), "-1"}})
    Run(&ActionOfBagItemMakeIndex, p, Line(params));
  EXPECT_EQ(first->btWhere, kBagWherePlain);
  EXPECT_EQ(Copies(), 1);
}

TEST_F(BagBox, PublisherBoxRefreshAndHints) {
  Run(&ActionOfSetQuavItemBox, p, Line({"1"}));
  EXPECT_TRUE(p->m_boQuavItemBoxOpened);
  EXPECT_EQ(LastSent(SM_OPENQUAVITEMBOX)->head.Recog, 1);
  Run(&ActionOfSetQuavItemBox, p, Line({"2"}));
  EXPECT_FALSE(p->m_boQuavItemBoxOpened) << "only 1 opens";
  EXPECT_EQ(LastSent(SM_OPENQUAVITEMBOX)->head.Recog, 0);

  Give(p, Item(kActStack10, 7400001, 4));
  Give(p, Item(kActStack10, 7400002, 3));
  Run(&ActionOfREFRESHBAG, p, Line({}));
  EXPECT_EQ(Stacks(p, kActStack10), (std::vector<std::int32_t>{7}));
  EXPECT_EQ(Sent(SM_REFRESHBAG), 1);

  p->FBetterEquip = "x";
  p->m_BetterEquipList = {"a", "b"};
  Run(&ActionOfBetterEquip, p, Line({}));
  EXPECT_TRUE(p->FBetterEquip.empty());
  EXPECT_TRUE(p->m_BetterEquipList.empty());
  EXPECT_EQ(Sent(SM_BetterEquip), 1);
}

}  // namespace
}  // namespace quarn::test
