// Shop purchases with real players, bags and currencies: prices, limits,
// stacks, the mail mode of a full bag, the timed badge and the veto labels.
#include "SocialKit.h"

#include <ctime>

#include "foundation/records/ItemSideTables.h"
#include "player/PlayMoves.h"
#include "player/PlayVar.h"
#include "player/use/PlayDiyMsg.h"
#include "social/market/ShopHandlers.h"

namespace quarn::test {
namespace {

// Buys from the shop as a client would and checks what moved: gold, bag, mail, script labels and
// the event report. A test publishes its rows to the shared shop list and then calls the shop
// handlers for one buyer who starts with 1,000,000 gold. Scripts are replaced by the onLabel
// callback, which can veto a row or a purchase by raising a flag on the player. Reports land in
// this global list, because the function that receives them is a free function without access to
// the fixture.
std::vector<std::pair<std::string, std::string>> g_ShopEvents;
void ShopKeepEvent(TPlayObject&, const std::string& sEvent, const std::string& sJson) {
  g_ShopEvents.emplace_back(sEvent, sJson);
}

class ShopTest : public SocialTest {
 protected:
  static constexpr int kHerb20Idx = 3201;
  // The last number is the stack size: 45 herbs need three stacks.
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    def(kHerb20Idx, "Herb20", 0, 20);
  }
  void SetUp() override {
    SocialTest::SetUp();
    // The list outlives a single test, so reports from an earlier one would otherwise be counted.
    g_ShopEvents.clear();
    SetPlayerDiyMsg(&ShopKeepEvent);
    g_DataConfig->Runtime().nLogCustBury.store(kLogCustBuryEvents);  // the custom event reports on
    // The veto works through the player: a label found in either set raises m_qfTempBoolean, and
    // the shop then hides the row or refuses the sale.
    onLabel = [this](TPlayObject* p, const std::string& label) {
      if (showVeto.count(label) || buyVeto.count(label)) p->m_qfTempBoolean = true;
    };
    buyer = Member("Buyer");
    buyer->ChangeMoney(kGoldIdx, '+', 1'000'000, 0, "test", false);
  }
  // The report function, the log switch and the shop list are shared by the whole process, so they
  // are reset here for the tests that follow.
  void TearDown() override {
    SetPlayerDiyMsg(nullptr);
    g_DataConfig->Runtime().nLogCustBury.store(0);
    ItemSideTables().Shoplist.Set(std::make_shared<TShopList>());
    SocialTest::TearDown();
  }
  // A plain gold row. A current price of 0 means the list price counts, and a maximum of 0 sets no
  // upper bound on the count.
  static TShopItem Row(int id, int item, int price, int now = 0) {
    TShopItem r;
    r.nID = id;
    r.nItemId = item;
    r.sName = "row" + std::to_string(id);
    r.nCostType = kGoldIdx;
    r.nPrice = price;
    r.nNowPrice = now;
    r.btLeafType = 1;
    r.nCountMin = 1;
    r.nCountMax = 0;
    return r;
  }
  // Replaces the complete list: rows published earlier are gone unless they are passed again.
  void Publish(std::vector<TShopItem> rows) {
    ItemSideTables().Shoplist.Set(std::make_shared<TShopList>(std::move(rows)));
  }
  std::int64_t Gold() { return buyer->QueryMoney(kGoldIdx); }
  // Counts pieces, not stacks. An item that does not stack may report 0, and the max makes it
  // count as one.
  int BagCount(int idx) {
    int n = 0;
    std::lock_guard<std::recursive_mutex> g(buyer->Bagt().ListLock());
    for (const auto& it : buyer->Bagt().BagItemList())
      if (it->GetwIndex() == idx) n += std::max(it->GetnOverLap(), 1);
    return n;
  }
  std::vector<int> Stacks(int idx) {
    std::vector<int> out;
    std::lock_guard<std::recursive_mutex> g(buyer->Bagt().ListLock());
    for (const auto& it : buyer->Bagt().BagItemList())
      if (it->GetwIndex() == idx) out.push_back(it->GetnOverLap());
    return out;
  }
  // The newest shop page, or null if none was sent. Bad text does not throw; it gives a value that
  // fails the is_array check.
  nlohmann::json LastPage() {
    auto v = To(buyer, SM_SHOPITEM);
    return v.empty() ? nlohmann::json() : nlohmann::json::parse(v.back().body, nullptr, false);
  }

  TPlayObject* buyer = nullptr;
  std::set<std::string> showVeto, buyVeto;
};

TEST_F(ShopTest, PricesTotalsAndCountBounds) {
  Publish({Row(1, kPotionIdx, 50), Row(2, kPotionIdx, 50, 40), Row(3, kPotionIdx, 1'000'000), Row(4, kPotionIdx, 0)});
  struct Case {
    int id;
    std::int64_t count;
    std::int64_t paid;  // 0: refused
  } const cases[] = {
      {1, 2, 100},   // list price
      {2, 2, 80},    // the current price wins when set
      {3, 3000, 0},  // 3,000,000,000 is above the ceiling
      {4, 1, 0},     // nothing to pay: no purchase
      {1, 0, 0},     // no count
      {1, -5, 0},
      {99, 1, 0},    // no such row
  };
  for (const Case& c : cases) {
    // Taken anew for each case, since successful purchases add up. Row 2 shows the sum: 2 x 40 =
    // 80, not 2 x 50.
    const std::int64_t before = Gold();
    const int potions = BagCount(kPotionIdx);
    EXPECT_EQ(ClientBuyShopItem(*buyer, c.id, c.count), c.paid > 0) << c.id << " x " << c.count;
    EXPECT_EQ(before - Gold(), c.paid) << c.id;
    // A refused purchase must leave the bag as it was, just as it leaves the gold.
    EXPECT_EQ(BagCount(kPotionIdx) - potions, c.paid > 0 ? c.count : 0) << c.id;
  }
  // Count bounds of a row.
  TShopItem bounded = Row(5, kPotionIdx, 1);
  bounded.nCountMin = 2;
  bounded.nCountMax = 3;
  Publish({bounded});
  // The bounds 2 and 3 are inclusive: 1 and 4 are refused, 3 goes through.
  EXPECT_FALSE(ClientBuyShopItem(*buyer, 5, 1));
  EXPECT_FALSE(ClientBuyShopItem(*buyer, 5, 4));
  EXPECT_TRUE(ClientBuyShopItem(*buyer, 5, 3));
}

TEST_F(ShopTest, APurchaseLimitCountsAndResendsThePage) {
  TShopItem r = Row(7, kPotionIdx, 10);
  r.btLimitType = 1;
  r.nLimitCount = 5;
  Publish({r});
  // Purchases are counted in a saved variable named after the row id. Starting at 4 of 5, buying 2
  // would make 6 and is refused whole, not cut down to 1.
  buyer->Vart().SetSaveVar("nShopID_7", "4", true, VInteger, false);
  EXPECT_FALSE(ClientBuyShopItem(*buyer, 7, 2));
  // A refused purchase sends no page; only the successful one below refreshes the client's count.
  EXPECT_EQ(Count(buyer, SM_SHOPITEM), 0);
  EXPECT_TRUE(ClientBuyShopItem(*buyer, 7, 1));
  EXPECT_EQ(buyer->Vart().GetSaveVar("nShopID_7")->sValue, "5");
  const nlohmann::json page = LastPage();
  ASSERT_TRUE(page.is_array() && page.size() == 1) << page.dump();
  EXPECT_EQ(page[0]["BuyCount"], 5);
  EXPECT_FALSE(ClientBuyShopItem(*buyer, 7, 1));
}

TEST_F(ShopTest, StacksOfTwentyAndTheReports) {
  TShopItem r = Row(8, kHerb20Idx, 3);
  r.nBindRules = 4;
  Publish({r});
  EXPECT_TRUE(ClientBuyShopItem(*buyer, 8, 45));
  // 45 pieces fill two stacks of 20 and leave 5; the price is per piece, 45 x 3 = 135.
  EXPECT_EQ(Stacks(kHerb20Idx), (std::vector<int>{20, 20, 5}));
  {
    std::lock_guard<std::recursive_mutex> g(buyer->Bagt().ListLock());
    // The row's bind rule has to be on each of the three stacks, not just on the first.
    for (const auto& it : buyer->Bagt().BagItemList())
      if (it->GetwIndex() == kHerb20Idx) EXPECT_EQ(it->GetAddValue(1), 4);
  }
  EXPECT_EQ(RanBy(buyer, "@BuyShopItem"), 1);
  EXPECT_EQ(buyer->Vart().GetVar(300, "M0"), 135);  // the total
  ASSERT_EQ(g_ShopEvents.size(), 1u);
  EXPECT_EQ(g_ShopEvents[0].first, "_shop_buy_");
  // The event's own keys in the record's "map".
  const nlohmann::json ev = nlohmann::json::parse(g_ShopEvents[0].second)["map"];
  EXPECT_EQ(ev["get_prod_num"], 45);
  EXPECT_EQ(ev["consume_prod_num"], 135);
  EXPECT_EQ(ev["consume_prod_type"], 41);
}

TEST_F(ShopTest, GoodsTheBagCannotHoldGoWholeByMail) {
  TShopItem r = Row(9, kPotionIdx, 10);
  r.nBindRules = 2;
  Publish({r});
  // Three cells with two swords in them leave one free.
  buyer->m_SysVal[kSysValBagSize] = 3;
  Give(buyer, Item(kSwordIdx, 501));
  Give(buyer, Item(kSwordIdx, 502));
  // One cell left, two single swords wanted: the whole purchase is mailed.
  TShopItem swords = Row(10, kSwordIdx, 10);
  swords.nBindRules = 2;
  // Publishing replaces the list, so row 9 is passed again beside the swords.
  Publish({r, swords});
  // Forgets the labels run so far, so the check for @BuyShopItem below sees this purchase alone.
  host.gotos.clear();
  EXPECT_TRUE(ClientBuyShopItem(*buyer, 10, 2));
  // These are the two swords from before; none of the bought ones was put into the free cell.
  EXPECT_EQ(BagCount(kSwordIdx), 2);
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0]->btType, 0);
  EXPECT_EQ(mails[0]->sLable, "商城购买");
  EXPECT_EQ(mails[0]->sSendName, "系统");
  const nlohmann::json items = nlohmann::json::parse(mails[0]->sItem);
  // Both swords share one mail entry with a count of 2, and the bind rule travels with it.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["Count"], 2);
  EXPECT_EQ(items[0]["Index"], kSwordIdx);
  EXPECT_EQ(items[0]["Bind"], 2);
  // A mailed purchase does not run the label of a normal one, but it is still reported as an
  // event.
  EXPECT_EQ(Ran("@BuyShopItem"), 0);
  EXPECT_EQ(g_ShopEvents.size(), 1u);
  EXPECT_EQ(Gold(), 1'000'000 - 20);
  // The cross server keeps no mail: refused before paying.
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 1; });
  EXPECT_FALSE(ClientBuyShopItem(*buyer, 10, 2));
  EXPECT_EQ(Gold(), 1'000'000 - 20);
  EXPECT_EQ(mails.size(), 1u);
}

TEST_F(ShopTest, TheTimedBadgeAndTheVetoLabelsHideRowsAndPurchases) {
  std::time_t t = static_cast<std::time_t>(GetUnixTime());
  std::tm today{};
  localtime_r(&t, &today);
  char yesterday[16], tomorrow[16];
  std::tm y = today, tm2 = today;
  // On the first of a month this gives day 0. mktime below turns it into the last day of the month
  // before, so it must run before the dates are formatted.
  y.tm_mday -= 1;
  tm2.tm_mday += 1;
  std::mktime(&y);
  std::mktime(&tm2);
  std::strftime(yesterday, sizeof yesterday, "%Y-%m-%d", &y);
  // Written with slashes, unlike the other date, so both forms are read.
  std::strftime(tomorrow, sizeof tomorrow, "%Y/%m/%d", &tm2);
  TShopItem ended = Row(11, kPotionIdx, 1);
  ended.btShowLable = 3;
  ended.EndDate = yesterday;
  TShopItem running = Row(12, kPotionIdx, 1);
  running.btShowLable = 3;
  running.EndDate = tomorrow;
  TShopItem notTimed = Row(13, kPotionIdx, 1);
  notTimed.EndDate = yesterday;  // only badge 3 reads the window
  TShopItem vetoed = Row(14, kPotionIdx, 1);
  // The blanks are trimmed before the label is built: the script asked is @CanShowShopItemA.
  vetoed.sShowScriptId = " A ";
  TShopItem noSale = Row(15, kPotionIdx, 1);
  noSale.sBuyScriptId = "B";
  Publish({ended, running, notTimed, vetoed, noSale});
  showVeto = {"@CanShowShopItemA"};
  buyVeto = {"@CanBuyShopItemB"};
  ClientGetShop(*buyer, 1);
  std::vector<int> shown;
  for (const auto& o : LastPage()) shown.push_back(o["Index"].get<int>());
  // Row 11 is missing by its end date and 14 by its show label. Row 15 stays on the page, since
  // its veto concerns only the purchase.
  EXPECT_EQ(shown, (std::vector<int>{12, 13, 15}));
  ClientGetShopID(*buyer, 11);
  ClientGetShopID(*buyer, 12);
  const auto rows = To(buyer, SM_SHOPITEMID);
  ASSERT_EQ(rows.size(), 2u);
  // A hidden row is answered with an empty object that still carries the requested id, so the
  // client can match the reply.
  EXPECT_EQ(rows[0].body, "{}");
  EXPECT_EQ(rows[0].head.Recog, 11);
  EXPECT_NE(rows[1].body.find("\"Index\":12"), std::string::npos);
  EXPECT_EQ(rows[1].body.find("sortindex"), std::string::npos);
  const std::int64_t before = Gold();
  EXPECT_FALSE(ClientBuyShopItem(*buyer, 15, 1));
  EXPECT_EQ(Gold(), before);
  // A row the page does not list is not sold by its id either: out of its
  // dates, or hidden by its show label.
  const int potions = BagCount(kPotionIdx);
  for (int hidden : {11, 14}) {
    SCOPED_TRACE(hidden);
    EXPECT_FALSE(ClientBuyShopItem(*buyer, hidden, 1));
    EXPECT_EQ(Gold(), before);
    EXPECT_EQ(BagCount(kPotionIdx), potions);
  }
  EXPECT_TRUE(ClientBuyShopItem(*buyer, 12, 1));
  EXPECT_EQ(Gold(), before - 1);
  // Several currencies: the row lists them all.
  TShopItem multi = Row(16, kPotionIdx, 5);
  multi.ArrCostType = {kGoldIdx, kIngotIdx};
  // The row's single currency is sent as "CostID" beside the full list of currencies.
  multi.nCostType = kIngotIdx;
  Publish({multi});
  ClientGetShop(*buyer, 1);
  const nlohmann::json page = LastPage();
  ASSERT_EQ(page.size(), 1u);
  EXPECT_EQ(page[0]["ArrConstID"], nlohmann::json::array({kGoldIdx, kIngotIdx}));
  EXPECT_EQ(page[0]["CostID"], kIngotIdx);
  EXPECT_TRUE(ClientBuyShopItem(*buyer, 16, 1));
}

TEST_F(ShopTest, AClientDialogBlocksAndTheRowsAreRegistered) {
  Publish({Row(1, kPotionIdx, 5)});
  // While this flag is set the purchase is refused with a message box and nothing reaches the bag.
  buyer->m_boNpcLock = true;
  Send(buyer, CM_BUYSHOPITEM, "", 1);
  EXPECT_EQ(Count(buyer, SM_MENU_OK), 1);
  EXPECT_EQ(BagCount(kPotionIdx), 0);
  buyer->m_boNpcLock = false;
  // Built by hand because the purchase needs two numbers: the row id in the first parameter and
  // the count in the second.
  TProcessMessage m;
  m.wIdent = CM_BUYSHOPITEM;
  m.nParam1 = 1;
  m.nParam2 = 2;
  buyer->Operate(m);
  EXPECT_EQ(BagCount(kPotionIdx), 2);
  Send(buyer, CM_GETSHOP, "", 1);
  EXPECT_EQ(Count(buyer, SM_SHOPITEM), 1);
  Send(buyer, CM_GETSHOPID, "", 1);
  EXPECT_EQ(Count(buyer, SM_SHOPITEMID), 1);
}

// Goods by mail are a move of the buyer's record whose side is the price,
// in each currency it was paid in; a mail that cannot be sent at all gives
// the price back.
TEST_F(ShopTest, APurchaseByMailCarriesItsPriceAndAMailNotSentGivesItBack) {
  std::vector<TRecordMove> begun;
  // Stands in for the mail move: it notes each move and accepts it without writing a mail, which
  // is why `mails` stays empty.
  RegisterMoveKind(kMoveMail, TMoveKind{[&](const std::string&, const TRecordMove& m) {
                                          begun.push_back(m);
                                          return true;
                                        },
                                        {}});
  // The registered handler refers to the local `begun`. This object is declared after it and so is
  // destroyed first, which removes the handler even if an assert leaves the test early.
  struct TUninstall {
    ~TUninstall() { RegisterMoveKind(kMoveMail, TMoveKind{}); }
  } uninstall;
  buyer->ChangeMoney(kIngotIdx, '+', 7, 0, "test", false);
  TShopItem multi = Row(11, kSwordIdx, 10);
  // The order of currencies is the order of payment. Two swords cost 20: the buyer's 7 ingots go
  // first and gold covers the other 13.
  multi.ArrCostType = {kIngotIdx, kGoldIdx};
  Publish({Row(10, kSwordIdx, 10), multi});
  buyer->m_SysVal[kSysValBagSize] = 1;
  Give(buyer, Item(kPotionIdx, 501, 1));  // the bag is full: by mail
  struct Case {
    int id;
    std::vector<std::pair<std::int32_t, std::int64_t>> paid;
  };
  for (const Case& c : {Case{10, {{kGoldIdx, -20}}}, Case{11, {{kIngotIdx, -7}, {kGoldIdx, -13}}}}) {
    SCOPED_TRACE(c.id);
    // Drops the move of the case before, so exactly one is expected per purchase.
    begun.clear();
    EXPECT_TRUE(ClientBuyShopItem(*buyer, c.id, 2));
    ASSERT_EQ(begun.size(), 1u);
    TMoveSide side;
    ASSERT_TRUE(MoveSideFrom(begun[0].sSide, side));
    // Amounts are negative because the price leaves the buyer, with one entry per currency in the
    // order paid.
    EXPECT_EQ(side.money, c.paid);
    EXPECT_TRUE(MoveNoted(*buyer, begun[0].sId));
  }
  EXPECT_TRUE(mails.empty());  // the moves write them
  // No mail sender and no record to note a move in: nothing is sent, and
  // the price comes back.
  RegisterMoveKind(kMoveMail, TMoveKind{});
  SetBagMailSender(nullptr);
  const std::int64_t before = Gold();
  // The result is not checked here; what counts is that the gold is the same afterwards.
  ClientBuyShopItem(*buyer, 10, 2);
  SetBagMailSender(&mail);
  EXPECT_EQ(Gold(), before);
}

// Goods the bag refuses at delivery after all (a hook filled it) that no
// mail can carry stay in the bag beyond its size.
TEST_F(ShopTest, GoodsTheBagRefusesAtDeliveryStayInTheBag) {
  Publish({Row(10, kSwordIdx, 10)});
  // Replaces the veto callback from SetUp. The bag has room when the purchase starts; potions then
  // fill it at the label that runs just before an item is added.
  onLabel = [this](TPlayObject* p, const std::string& label) {
    if (label != "@AddBagBefore" || p != buyer) return;
    std::int64_t mi = 880000;
    while (buyer->IsEnoughBag(1)) Give(buyer, Item(kPotionIdx, ++mi, 1));
  };
  SetBagMailSender(nullptr);
  EXPECT_TRUE(ClientBuyShopItem(*buyer, 10, 1));
  SetBagMailSender(&mail);
  // The sword is there although the bag was full, and the buyer has paid for it once.
  EXPECT_EQ(BagCount(kSwordIdx), 1);
  EXPECT_EQ(Gold(), 1'000'000 - 10);
}

}  // namespace
}  // namespace quarn::test
