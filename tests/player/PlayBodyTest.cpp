// The player's worn equipment feeds the ability passes: completed suits and
// item extras reach the ability block through the player.
#include <nlohmann/json.hpp>

#include "PlayerTestKit.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/GameMsgObjs.h"
#include "items/body/Body.h"
#include "items/defs/ItemManager.h"
#include "items/exabil/ExAbil.h"
#include "items/exabil/ItemExAbil.h"
#include "items/suit/Suit.h"
#include "items/suit/SuitTables.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {
namespace {

// Puts a one-piece suit and an item with an extra ability on a player and checks what reaches the
// ability block and the client. The fixture publishes an item table and a suit table through
// global pointers, and the suit finds its piece by the item's name. Bodyt's CalAbil calls work out
// the suit and extra values from the worn items, then the ability block's Recal calls add them in.
// The second test stops after the suit's CalAbil, which is already enough to send the prompt.
constexpr int kSuitDress = 2000;

class PlayBody : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    auto t = std::make_unique<TItemTables>();
    auto d = std::make_unique<TItem>();
    d->nIdx = kSuitDress;
    d->Name = "套装衣";
    d->StdMode = 10;
    t->m_ItemList.add(std::move(d));
    mgr.Publish(std::move(t));
    SetItemManager(&mgr);
    auto suits = std::make_shared<TSuitTables>();
    suitrec::TSuit s;
    s.Idx = 5;
    // One worn piece completes the suit, so putting on the dress is enough. The name listed below
    // has to equal the item's Name exactly.
    s.Number = 1;
    s.itemsList = {"套装衣"};
    TAddAbilInfo a;
    a.btID = 10;
    a.nValue = 7;
    s.Attribute = {a};
    s.Special = {3};
    // The part before the bar is text colour/background colour: 250/7 gives FColor 250 and BColor
    // 7, and the rest is the line shown.
    s.Prompt = "250/7|套装已激活";
    suits->g_SuitList.push_back(s);
    suits->IndexKitNames();
    SetSuitTables(suits);
  }
  void TearDown() override {
    // The globals are cleared here because mgr is a fixture member and is destroyed after
    // TearDown.
    SetSuitTables(nullptr);
    SetItemManager(nullptr);
    PlayerTest::TearDown();
  }
  TItemMagange mgr;
};

TEST_F(PlayBody, SuitsAndItemExtrasReachTheAbilityBlock) {
  TPlayObject* p = MakePlayer();
  auto it = std::make_unique<TUserItem>();
  it->SetwIndex(kSuitDress);
  it->SetMakeIndex(77);
  it->SetsMakeIndex("0_77");
  it->SetDura(1000);
  it->DuraMax = 1000;
  // Marks the item as carrying extras; the next call then sets ability 11 to 4 on it.
  it->SetAddValue(kAddHasExAbil, 1);
  g_ItemExAbil().ChangeRawValue(*it, '=', 11, 4, 0);
  p->Bodyt().Getpm_AllUseItems()[U_DRESS] = std::move(it);
  p->Bodyt().Suit().CalAbil();
  p->Bodyt().ExAbil().CalAbil();
  MyAbil& ab = p->Abil();
  // Read before the Recal calls, so the differences below are just what they add: 7 on ability 10
  // from the suit and 4 on ability 11 from the item.
  const std::int64_t ac = ab.GetAbilValue(10), id11 = ab.GetAbilValue(11);
  ab.RecalSuitAbil();
  ab.RecalItemExAbil();
  EXPECT_EQ(ab.GetAbilValue(10), ac + 7);
  EXPECT_EQ(ab.GetAbilValue(11), id11 + 4);
  EXPECT_TRUE(p->BodyPowers().m_boTeleport);  // special 3
}

// The prompt of a suit that comes on names its own text and background
// colours; the client gets the line in exactly those.
TEST_F(PlayBody, ASuitPromptKeepsTheColoursItNames) {
  TPlayObject* p = MakePlayer();
  auto it = std::make_unique<TUserItem>();
  it->SetwIndex(kSuitDress);
  it->SetMakeIndex(78);
  it->SetsMakeIndex("0_78");
  it->SetDura(1000);
  it->DuraMax = 1000;
  p->Bodyt().Getpm_AllUseItems()[U_DRESS] = std::move(it);
  gate.Clear();
  p->Bodyt().Suit().CalAbil();
  std::vector<nlohmann::json> lines;
  for (const TSentMsg& m : gate.Sent())
    if (m.head.Ident == SM_SYSMESSAGE) lines.push_back(nlohmann::json::parse(m.body, nullptr, false));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].value("Msg", ""), "套装已激活");
  // The default of -1 makes a missing colour field fail instead of passing as a colour.
  EXPECT_EQ(lines[0].value("FColor", -1), 250);
  EXPECT_EQ(lines[0].value("BColor", -1), 7);
}

}  // namespace
}  // namespace quarn::test
