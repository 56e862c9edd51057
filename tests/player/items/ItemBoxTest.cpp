// The NPC item slots ($BOXITEM variables, the open dialog's labels) and the
// treasure boxes: opening with a key, bounded draws, re-draws that never
// take a decoy, collecting once.
#include <nlohmann/json.hpp>

#include "ItemHandKit.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/ItemSideTables.h"
#include "foundation/wire/idents/ClientIdents.h"

namespace quarn::test {
namespace {

// Drives the player's box handlers through the real client calls and reads the outcome from the
// sent messages, the bag and m_LastBoxData. The fixture registers one box with three lists: side
// cards, the prize, and decoys. SetBoxes swaps in other lists when a test needs different rates.
// Opening fills nine cards with the prize at 0, a re-draw works on those stored cards, and
// collecting hands out card 0 and ends the round. The box list is global, so each test's lists
// have to be cleared on the way out.
constexpr int kBoxIdx = 3201, kKeyIdx = 3202, kOtherKeyIdx = 3203, kPrizeIdx = 3204, kCardIdx = 3205,
              kDecoyIdx = 3206;
// Links the box item's Shape, the matching key's Shape and the entry in the box list. The script
// labels spell it out too ("@GetBoxsItem7", "@CanReOpenBox7"), so a new value means changing those
// strings as well.
constexpr int kBoxId = 7;

// The item index goes in btID, the rate in btJob and the count in nValue. A draw out of 100 must
// be strictly above the rate: at rate 50 a draw of 60 takes the entry and 50 does not, at rate 0
// only a draw of 0 fails, and at rate 99 or more nothing succeeds.
TAddAbilInfo Entry(int id, int rate, int count) {
  TAddAbilInfo e;
  e.btID = id;
  e.btJob = rate;
  e.nValue = count;
  return e;
}

class ItemBox : public ItemHandTest {
 protected:
  // Runs inside ItemHandTest::SetUp, before the table is published, so fields may still be set
  // through the returned reference. The second key's Shape is off by one, which makes it a valid
  // key for a box other than this one.
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    TItem& box = def(kBoxIdx, "Box", 31, 0);
    box.Shape = kBoxId;
    box.Source = 2;
    def(kKeyIdx, "Key", 40, 0).Shape = kBoxId;
    def(kOtherKeyIdx, "OtherKey", 40, 0).Shape = kBoxId + 1;
    def(kPrizeIdx, "Prize", 0, 0);
    def(kCardIdx, "Card", 0, 0);
    def(kDecoyIdx, "Decoy", 0, 0);
  }
  void SetUp() override {
    ItemHandTest::SetUp();
    InstallPlayerItemRows();
    TMerchantView v;
    v.sUserID = "smith";
    v.nIdx = 12;
    // Requests name the NPC by the text "smith", while the host keys its merchants by the NPC's
    // address; this entry joins the two.
    host.merchants[&smith] = v;
    SetBoxes({Entry(kCardIdx, 0, 2)}, {Entry(kPrizeIdx, 0, 3)}, {Entry(kDecoyIdx, 0, 1)});
  }
  void TearDown() override {
    // An empty list replaces the test's own, so no box configuration leaks into the next test of
    // the program.
    ItemSideTables().BoxList.Set(std::make_shared<TBoxList>());
    ItemHandTest::TearDown();
  }
  // Publishes a whole new list holding only this box, so nothing from an earlier call remains. The
  // order of the arguments matters: side cards first, then the prize, then the decoys.
  void SetBoxes(std::vector<TAddAbilInfo> can, std::vector<TAddAbilInfo> def, std::vector<TAddAbilInfo> jia) {
    auto list = std::make_shared<TBoxList>();
    TBoxConfig c;
    c.nID = kBoxId;
    c.sName = "box";
    c.CanItems = std::move(can);
    c.DefItems = std::move(def);
    c.JiaItems = std::move(jia);
    list->emplace_back(std::to_string(kBoxId), std::move(c));
    ItemSideTables().BoxList.Set(std::move(list));
  }
  // The make indexes are fixed, so tests can write the items as "0_7000001" (box) and "0_7000002"
  // (key). Passing kOtherKeyIdx changes the kind of key but not its make index.
  TPlayObject* WithBoxAndKey(const std::string& name, int key = kKeyIdx) {
    TPlayObject* p = Player(name);
    Give(p, Item(kBoxIdx, 7000001));
    Give(p, Item(key, 7000002));
    return p;
  }
  const TSentMsg* Ret() { return LastSent(SM_OPENITEMBOXRET); }
  // The position of a bag entry (-2: not in the bag).
  static int Where(TPlayObject* p, const std::string& mi) {
    // A slotted item stays in the bag list and is told apart by btWhere alone: the slot's index
    // while it lies in a slot, -1 once it is back in the bag.
    for (const auto& e : p->Bagt().BagItemList())
      if (e->MakeIndexEx() == mi) return e->btWhere;
    return -2;
  }
  // Tests store this address in m_CurrNPC to open the dialog; it is the same address that SetUp
  // enters in host.merchants.
  FakeNpc smith{"smith"};
};

TEST_F(ItemBox, ASecondItemInAnOccupiedSlotSendsTheFirstBackToTheBag) {
  TPlayObject* p = Player();
  Give(p, Item(kSwordIdx, 7100001));
  Give(p, Item(kPotionIdx, 7100002, 4));
  p->ClientAddBoxItem(R"({"SMakeIndex":"0_7100001","index":3,"npcid":"smith"})");
  EXPECT_EQ(Where(p, "0_7100001"), 3);
  // The client is told to drop the item from its bag view even though the server's bag list still
  // holds it.
  EXPECT_EQ(Sent(SM_DELITEM_NEW), 1);
  EXPECT_EQ(LastSent(SM_ADDBOXITEM)->head.Recog, 3);
  p->ClientAddBoxItem(R"({"SMakeIndex":"0_7100002","index":3,"npcid":"smith"})");
  EXPECT_EQ(Where(p, "0_7100001"), -1);
  EXPECT_EQ(Where(p, "0_7100002"), 3);
  EXPECT_EQ(Sent(SM_ADDITEM), 1);
  EXPECT_EQ(p->m_BoxItemArr[3]->MakeIndexEx(), "0_7100002");
  EXPECT_EQ(p->m_btAddBoxItemIndex, 3);
  // Out of range, a slotted item, malformed: nothing.
  p->ClientAddBoxItem(R"({"SMakeIndex":"0_7100001","index":100})");
  p->ClientAddBoxItem(R"({"SMakeIndex":"0_7100002","index":4})");
  p->ClientAddBoxItem("not json");
  EXPECT_FALSE(p->m_BoxItemArr[4]);
  // Two placements have succeeded so far, so a third message would mean one of the three bad
  // requests got through.
  EXPECT_EQ(Sent(SM_ADDBOXITEM), 2);
  // Taking it out.
  p->ClientBoxItemToBag(R"({"index":3,"npcid":"smith"})");
  EXPECT_EQ(Where(p, "0_7100002"), -1);
  EXPECT_FALSE(p->m_BoxItemArr[3]);
  EXPECT_EQ(LastSent(SM_BOXITEMTOBAG)->head.Recog, 3);
}

TEST_F(ItemBox, SlotLabelsRunOnlyOnTheMerchantWhoseDialogIsOpen) {
  TPlayObject* p = Player();
  Give(p, Item(kSwordIdx, 7100001));
  // The request names the NPC, but no dialog is open yet: the item goes into the slot and no label
  // runs.
  p->ClientAddBoxItem(R"({"SMakeIndex":"0_7100001","index":5,"npcid":"smith"})");
  EXPECT_EQ(Ran("@ItemIntoBox5"), 0);
  // Empties the slot first, because an item that already lies in a slot is refused and the second
  // placement would prove nothing.
  p->ClientBoxItemToBag(R"({"index":5,"npcid":"smith"})");
  p->m_CurrNPC = &smith;
  p->ClientAddBoxItem(R"({"SMakeIndex":"0_7100001","index":5,"npcid":"smith"})");
  EXPECT_EQ(Ran("@ItemIntoBox5"), 1);
  p->ClientBoxItemToBag(R"({"index":5,"npcid":"smith"})");
  EXPECT_EQ(Ran("@ItemOutBox5"), 1);
}

TEST_F(ItemBox, BoxItemVariablesReadTheSlotWhateverTheKeysCase) {
  TPlayObject* p = Player();
  auto sword = Item(kSwordIdx, 7100001);
  // Differs from the DuraMax of 1000 that Item sets, so reading the wrong field would show.
  sword->SetDura(777);
  Give(p, std::move(sword));
  p->ClientAddBoxItem(R"({"SMakeIndex":"0_7100001","index":3})");
  // An unknown key, an index out of range, an empty slot and an index that is no number all read
  // as an empty string.
  struct Case {
    const char* var;
    const char* want;
  } cases[] = {
      {"$BOXITEM[3].NAME", "Sword"},     {"$BOXITEM[3].name", "Sword"},  {"$BOXITEM[3].DURA", "777"},
      {"$BOXITEM[3].MAKEINDEX", "0_7100001"}, {"$BOXITEM[3].STDMODE", "5"}, {"$BOXITEM[3].INDEX", "3001"},
      {"$BOXITEM[3].NOSUCHKEY", ""},     {"$BOXITEM[100].NAME", ""},     {"$BOXITEM[4].NAME", ""},
      {"$BOXITEM[x].NAME", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(p->GetOkItem(c.var), c.want) << c.var;
  // Compares only the two spellings with each other; the value itself is not pinned.
  EXPECT_EQ(p->GetOkItem("$BOXITEM[3].hac"), p->GetOkItem("$BOXITEM[3].HAC"));
}

TEST_F(ItemBox, OpeningTakesBoxAndKeyAndShowsNineCards) {
  TPlayObject* p = WithBoxAndKey("O");
  p->ClientOpenBox("0_7000001", "0_7000002");
  const TSentMsg* r = Ret();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->head.Recog, 0);
  // 1 answers an opening; a re-draw answers 2 in the same field.
  EXPECT_EQ(r->head.Param, 1);
  EXPECT_EQ(r->head.Tag, 2);  // the box's Source
  const auto cards = nlohmann::json::parse(r->body);
  // The prize at index 0 plus eight side cards.
  ASSERT_EQ(cards.size(), 9u);
  EXPECT_EQ(cards[0]["ItemId"], kPrizeIdx);
  EXPECT_EQ(cards[0]["Count"], 3);
  EXPECT_EQ(p->Bagt().Count(), 0);
  EXPECT_EQ(p->Vart().GetVar(GetValNameNo("N0"), ""), kBoxId);
}

TEST_F(ItemBox, OpeningRefusalsAnswerTheirCodes) {
  TPlayObject* p = WithBoxAndKey("C", kOtherKeyIdx);
  // The box is offered as its own key, which gets the same code as a key that is not in the bag.
  p->ClientOpenBox("0_7000001", "0_7000001");
  EXPECT_EQ(Ret()->head.Recog, 2);
  p->ClientOpenBox("0_7000001", "0_7999999");
  EXPECT_EQ(Ret()->head.Recog, 2);
  p->ClientOpenBox("0_7000001", "0_7000002");  // another box's key
  EXPECT_EQ(Ret()->head.Recog, 3);
  // None of the refusals above consumed the box or the key.
  EXPECT_EQ(p->Bagt().Count(), 2);
  vetoes.insert("@CanOpenBox");
  std::string ret;
  // The veto sets the player's stop flag when the label runs, and the draw answers 7.
  EXPECT_EQ(p->DoOpenBoxEx(kBoxId, ret, 1), 7);
  // With the veto gone, the next call can fail only because box 12 is not in the list.
  vetoes.clear();
  EXPECT_EQ(p->DoOpenBoxEx(kBoxId + 5, ret, 1), 5);
}

TEST_F(ItemBox, ADrawWhoseBoxOrKeyIsGoneAfterTheScriptIsTakenBack) {
  // The draw's script takes the box (then, in the second row, the key) away.
  for (const char* gone : {"0_7000001", "0_7000002"}) {
    SCOPED_TRACE(gone);
    TPlayObject* p = WithBoxAndKey(gone);
    // Replaces the kit's handler, so vetoes have no effect in this test. The item disappears after
    // the request was accepted but before box and key are taken.
    host.onGoto = [&](TPlayObject* q, const std::string& label) {
      if (label == "@CanOpenBox") q->Bagt().TakeItemEx(gone, 1, "test");
    };
    p->ClientOpenBox("0_7000001", "0_7000002");
    EXPECT_EQ(Ret()->head.Recog, 2);
    EXPECT_EQ(Ret()->body, "");
    // Two items less the one the script took: the draw must not consume the other when it fails.
    EXPECT_EQ(p->Bagt().Count(), 1);  // what the script left is still there
    p->ClientGetBoxItem();
    EXPECT_EQ(Ret()->head.Recog, 1);  // no prize to collect
    EXPECT_EQ(p->Bagt().GetItemCount(kPrizeIdx, 0, 0), 0);
  }
}

TEST_F(ItemBox, BoxesThatCannotBeDrawnAnswer6AndDecoysNeedAList) {
  TPlayObject* p = Player();
  std::string ret;
  // Draws run from 0 to 99 and must exceed the rate, so neither 99 nor 100 can ever be drawn.
  SetBoxes({Entry(kCardIdx, 0, 1)}, {Entry(kPrizeIdx, 99, 1), Entry(kPrizeIdx, 100, 1)}, {});
  EXPECT_EQ(p->DoOpenBoxEx(kBoxId, ret, 1), 6);
  SetBoxes({Entry(kCardIdx, 99, 1)}, {Entry(kPrizeIdx, 0, 1)}, {});
  EXPECT_EQ(p->DoOpenBoxEx(kBoxId, ret, 1), 6);
  // The rate is fine here, but item index 0 is no prize.
  SetBoxes({Entry(kCardIdx, 0, 1)}, {Entry(0, 0, 1)}, {});
  EXPECT_EQ(p->DoOpenBoxEx(kBoxId, ret, 1), 6);
  SetBoxes({}, {Entry(kPrizeIdx, 0, 1)}, {});
  EXPECT_EQ(p->DoOpenBoxEx(kBoxId, ret, 1), 6);
  // No decoy list: no decoy, every card drawable.
  SetBoxes({Entry(kCardIdx, 0, 1)}, {Entry(kPrizeIdx, 0, 1)}, {});
  EXPECT_EQ(p->DoOpenBoxEx(kBoxId, ret, 1), 0);
  for (const TBoxCard& c : p->m_LastBoxData.RandomItems) EXPECT_FALSE(c.boJia);
}

// The side cards take one attempt a round: a failed one lets a decoy's
// attempt take the card, and a card no decoy took is tried again in the
// next round. The draws out of 100 are scripted (every list has one entry,
// so each pick is that entry); after them, every draw is 99.
TEST_F(ItemBox, ASideCardsFailedAttemptLetsADecoyTakeIt) {
  // Each round makes one card attempt, then one decoy attempt, both for the next free card. In the
  // second row 60 takes the prize; 10 and 0 fail, leaving card 1 open; 10 fails and 60 puts a
  // decoy there. From then on every draw is 99, so a card takes 2, a decoy 3, and so on:
  // "DCDCDCDC".
  struct Case {
    const char* name;
    std::vector<int> draws;  // the prize's first, then card and decoy attempts
    const char* cards;       // cards 1..8: C a card, D a decoy
  } cases[] = {
      {"each failed card goes to a decoy, six at most",
       {60, 10, 60, 50, 60, 10, 60, 10, 60, 10, 60, 10, 60, 10},
       "DDDDDDCC"},
      {"a decoy's failed attempt leaves the card to the next round", {60, 10, 0, 10, 60}, "DCDCDCDC"},
      {"a card taken leaves the next card to a decoy", {60}, "CDCDCDCD"},
  };
  SetBoxes({Entry(kCardIdx, 50, 2)}, {Entry(kPrizeIdx, 0, 3)}, {Entry(kDecoyIdx, 0, 1)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t next = 0;
    SetGameRandomDraws([&](std::int32_t n) {
      // Draws with another range choose an entry within a list; 0 is the only entry there is.
      if (n != 100) return 0;
      return next < c.draws.size() ? c.draws[next++] : 99;
    });
    TPlayObject* p = Player("S" + std::to_string(&c - cases));
    std::string ret;
    ASSERT_EQ(p->DoOpenBoxEx(kBoxId, ret, 1), 0);
    SetGameRandomDraws({});
    // Every scripted draw must be used up, so a skipped attempt fails the test even if the cards
    // happen to match.
    EXPECT_EQ(next, c.draws.size());
    std::string cards;
    for (int i = 1; i < 9; ++i) {
      const TBoxCard& card = p->m_LastBoxData.RandomItems[static_cast<std::size_t>(i)];
      // '?' and '-' mark a decoy or a card with the wrong item, so the failed comparison shows
      // where it went wrong.
      cards += card.boJia ? (card.nId == kDecoyIdx ? 'D' : '?') : (card.nId == kCardIdx ? 'C' : '-');
    }
    EXPECT_EQ(cards, c.cards);
    EXPECT_EQ(p->m_LastBoxData.RandomItems[0].nId, kPrizeIdx);
  }
}

TEST_F(ItemBox, ReDrawsNeverTakeADecoyAndEndWithTheAllowance) {
  for (std::uint64_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    // A fixed seed makes each of the ten rounds repeatable.
    GameRandomize(seed);
    gate.Clear();
    TPlayObject* p = Player("R" + std::to_string(seed));
    std::string ret;
    ASSERT_EQ(p->DoOpenBoxEx(kBoxId, ret, 0), 0);  // an allowance of 0 still gives one re-draw
    int decoys = 0;
    for (const TBoxCard& c : p->m_LastBoxData.RandomItems) decoys += c.boJia ? 1 : 0;
    EXPECT_LE(decoys, 6);
    p->ClientReOpenBox();
    const TSentMsg* r = Ret();
    EXPECT_EQ(r->head.Recog, 0);
    EXPECT_EQ(r->head.Param, 2);
    ASSERT_GE(r->head.Tag, 1);
    EXPECT_FALSE(p->m_LastBoxData.RandomItems[static_cast<std::size_t>(r->head.Tag)].boJia);
    // Card 0 now holds the side card's item instead of the prize, so that is what collecting would
    // give.
    EXPECT_EQ(p->m_LastBoxData.RandomItems[0].nId, kCardIdx);
    p->ClientReOpenBox();
    EXPECT_EQ(Ret()->head.Recog, 2);
    EXPECT_EQ(Ret()->head.Tag, 0);
  }
  // A script that clears the flag refuses the re-draw.
  TPlayObject* p = Player("V");
  std::string ret;
  ASSERT_EQ(p->DoOpenBoxEx(kBoxId, ret, 3), 0);
  host.onGoto = [](TPlayObject* pl, const std::string& label) {
    if (label.rfind("@CanReOpenBox", 0) == 0) pl->m_qfTempBoolean = false;
  };
  // The ten rounds above ran this label on the same host, so only the increase counts.
  const int before = Ran("@CanReOpenBox7");
  p->ClientReOpenBox();
  EXPECT_EQ(Ret()->head.Recog, 2);
  EXPECT_EQ(p->m_LastBoxData.nCanCount, 3);
  EXPECT_EQ(Ran("@CanReOpenBox7"), before + 1);
}

TEST_F(ItemBox, AReDrawWithOnlyUndrawableCardsSpendsNothing) {
  // The second entry can be drawn, which lets the opening succeed despite the first.
  SetBoxes({Entry(kCardIdx, 99, 1), Entry(kCardIdx, 0, 1)}, {Entry(kPrizeIdx, 0, 1)}, {});
  TPlayObject* p = Player();
  std::string ret;
  ASSERT_EQ(p->DoOpenBoxEx(kBoxId, ret, 1), 0);
  // The re-draw goes by the rates stored with the cards, so raising them here blocks it without
  // touching the list.
  for (int i = 1; i < 9; ++i) p->m_LastBoxData.RandomItems[static_cast<std::size_t>(i)].nRate = 99;
  p->ClientReOpenBox();
  EXPECT_EQ(Ret()->head.Recog, 2);
  EXPECT_EQ(p->m_LastBoxData.nCanCount, 1);
}

TEST_F(ItemBox, CollectingTwiceGivesThePrizeOnce) {
  TPlayObject* p = Player();
  std::string ret;
  // Opens by box id, so no box or key item is needed in the bag.
  ASSERT_EQ(p->DoOpenBoxEx(kBoxId, ret, 1), 0);
  p->ClientGetBoxItem();
  EXPECT_EQ(Ret()->head.Recog, 0);
  EXPECT_EQ(Ret()->head.Param, 3);
  EXPECT_EQ(p->Bagt().GetItemCount(kPrizeIdx, 0, 0), 3);
  EXPECT_EQ(p->Vart().GetStringVal(600, ""), "Prize");
  EXPECT_EQ(Ran("@GetBoxsItem7"), 1);
  // -1 means there is nothing left to collect, which is why the second request answers 1.
  EXPECT_EQ(p->m_LastBoxData.nBoxId, -1);
  p->ClientGetBoxItem();
  EXPECT_EQ(Ret()->head.Recog, 1);
  EXPECT_EQ(p->Bagt().GetItemCount(kPrizeIdx, 0, 0), 3);
  // Through the rows.
  TProcessMessage m{};
  m.wIdent = CM_GETITEMBOX;
  p->Operate(m);
  EXPECT_EQ(Ret()->head.Recog, 1);
}

}  // namespace
}  // namespace quarn::test
