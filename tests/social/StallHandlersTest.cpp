// Stalls with real players, bags and currencies: opening (map, zone,
// range, currencies, forbidden items, the name), viewing, buying with the
// fee, the seller's money ceiling and the stall that closes with its last
// item. (The area status is seen end to end, SampleWorldMarketTest.)
#include "SocialKit.h"

#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "social/market/StallHandlers.h"

namespace quarn::test {
namespace {

class StallTest : public SocialTest {
 protected:
  void SetUp() override {
    SocialTest::SetUp();
    map->Flag.boALLOWUSEMYSHOP = true;
    map->Flag.boSAFE = true;
    g_DataConfig.Modify([](TGameConfig& c) {
      c.sBaiTanMoneyType = "1#2";
      c.nBaiTanMinPrice = 1;
      c.nBaiTanMaxPrice = 1'000'000;
      c.nBaiTanRate = 5;
    });
    seller = Member("Seller", 0, 10, 10);
    buyer = Member("Buyer", 0, 11, 10);
    buyer->ChangeMoney(kGoldIdx, '+', 5000, 0, "test", false);
  }
  std::string Entry(const std::string& key, int gold, std::int64_t price) {
    return "{\"SMakeIndex\":\"" + key + "\",\"goldtype\":" + std::to_string(gold) + ",\"price\":" +
           std::to_string(price) + "}";
  }
  std::string Open(const std::string& name, const std::vector<std::string>& entries) {
    std::string items;
    for (const std::string& e : entries) items += (items.empty() ? "" : ",") + e;
    return "{\"name\":\"" + name + "\",\"items\":[" + items + "]}";
  }
  bool Stalling(TPlayObject* p) { return p->TCellCreature::m_boStallFlag; }
  // The place of a bag item (-99: not in the bag); displayed items are
  // hidden from the bag's key look-up.
  static TUserItem* InBag(TPlayObject* p, const std::string& key) {
    std::lock_guard<std::recursive_mutex> g(p->Bagt().ListLock());
    for (const auto& it : p->Bagt().BagItemList())
      if (it->MakeIndexEx() == key) return it.get();
    return nullptr;
  }
  static int Swords(TPlayObject* p) {
    std::lock_guard<std::recursive_mutex> g(p->Bagt().ListLock());
    int n = 0;
    for (const auto& it : p->Bagt().BagItemList()) n += it->GetwIndex() == kSwordIdx;
    return n;
  }
  std::int8_t Place(TPlayObject* p, const std::string& key) {
    TUserItem* it = InBag(p, key);
    return it ? it->btWhere : -99;
  }

  TPlayObject* seller = nullptr;
  TPlayObject* buyer = nullptr;
};

TEST_F(StallTest, TwoGoodItemsAndABadCurrencyOpenWithTheFirstTwo) {
  Give(seller, Item(kSwordIdx, 11));
  Give(seller, Item(kPotionIdx, 12, 3));
  Give(seller, Item(kSwordIdx, 13));
  ClientOpenStall(*seller, Open("Mine", {Entry("0_11", 1, 100), Entry("0_12", 2, 50), Entry("0_13", 7, 10)}));
  EXPECT_TRUE(Stalling(seller));
  ASSERT_EQ(seller->m_StallList.size(), 2u);
  EXPECT_EQ(seller->m_StallList[0].nPrice, 100);
  EXPECT_EQ(seller->m_StallList[1].nGoldType, 2);
  EXPECT_EQ(Place(seller, "0_11"), 100);
  EXPECT_EQ(Place(seller, "0_13"), static_cast<std::int8_t>(255));
  EXPECT_EQ(RanBy(seller, "@StartMyShopOK"), 2);
  EXPECT_EQ(seller->m_sStallName, "Mine");
  EXPECT_EQ(seller->m_btDirection, 5);
  EXPECT_TRUE(seller->IsStallItem(InBag(seller, "0_12")));
}

TEST_F(StallTest, ARefusedItemOrPlaceLeavesNoStall) {
  auto bound = Item(kSwordIdx, 22);
  bound->SetAddValue(1, 256);
  Give(seller, Item(kSwordIdx, 21));
  Give(seller, std::move(bound));
  ClientOpenStall(*seller, Open("Mine", {Entry("0_21", 1, 100), Entry("0_22", 1, 100)}));
  EXPECT_FALSE(Stalling(seller));
  EXPECT_TRUE(seller->m_StallList.empty());
  EXPECT_EQ(Place(seller, "0_21"), static_cast<std::int8_t>(255));  // back in the bag
  EXPECT_TRUE(GotLine(seller, "此物品禁止摆摊!"));
  EXPECT_EQ(RanBy(seller, "@StopMyShop"), 1);
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* line;
  } const cases[] = {
      {"map", [&] { map->Flag.boALLOWUSEMYSHOP = false; }, "此地图不允许摆摊!"},
      {"zone", [&] { map->Flag.boSAFE = false; }, "安全区外不允许摆摊!"},
      {"range 5 at 6 cells", [&] {
         map->Flag.nMyShopRange = 5;
         map->Flag.nMyShopX = 4;
         map->Flag.nMyShopY = 10;
       }, "超出摆摊范围!"},
      {"price 0", [] {}, "摆摊价格无效"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    map->Flag.boALLOWUSEMYSHOP = true;
    map->Flag.boSAFE = true;
    map->Flag.nMyShopRange = 0;
    c.arrange();
    const bool noPrice = std::string(c.name) == "price 0";
    ClientOpenStall(*seller, Open("Mine", {Entry("0_21", 1, noPrice ? 0 : 100)}));
    EXPECT_FALSE(Stalling(seller));
    EXPECT_TRUE(GotLine(seller, c.line));
  }
  // Within the range it opens.
  map->Flag.nMyShopRange = 6;
  map->Flag.nMyShopX = 4;
  map->Flag.nMyShopY = 10;
  ClientOpenStall(*seller, Open("Mine", {Entry("0_21", 1, 100)}));
  EXPECT_TRUE(Stalling(seller));
}

TEST_F(StallTest, ALongOrEmptyNameBecomesTheDefault) {
  Give(seller, Item(kSwordIdx, 31));
  ClientOpenStall(*seller, Open(std::string(51, 'n'), {Entry("0_31", 1, 100)}));
  EXPECT_EQ(seller->m_sStallName, "Seller的小店");
  ClientOpenStall(*seller, Open(std::string(50, 'n'), {Entry("0_31", 1, 100)}));
  EXPECT_EQ(seller->m_sStallName, std::string(50, 'n'));
  ClientOpenStall(*seller, Open("  ", {Entry("0_31", 1, 100)}));
  EXPECT_EQ(seller->m_sStallName, "Seller的小店");
}

TEST_F(StallTest, BuyingPaysTheSellerLessTheFeeAndTheLastItemClosesTheStall) {
  Give(seller, Item(kSwordIdx, 41));
  Give(seller, Item(kPotionIdx, 42, 3));
  ClientOpenStall(*seller, Open("Mine", {Entry("0_41", 1, 1000), Entry("0_42", 1, 200)}));
  ASSERT_TRUE(Stalling(seller));
  ClientQueryStall(*buyer, "{\"userid\":\"" + seller->m_sUserID + "\"}");
  const auto views = To(buyer, SM_USERSTALL);
  ASSERT_EQ(views.size(), 1u);
  const nlohmann::json v = nlohmann::json::parse(views[0].body);
  EXPECT_EQ(v["name"], "Mine");
  EXPECT_EQ(v["count"], 2);
  EXPECT_EQ(v["items"][0]["price"], 1000);
  EXPECT_EQ(v["items"][1]["goldtype"], 1);
  const std::string buy = "{\"userid\":\"" + seller->m_sUserID + "\",\"items\":{\"SMakeIndex\":\"0_41\"}}";
  ClientBuyStallitem(*buyer, buy);
  EXPECT_EQ(buyer->QueryMoney(kGoldIdx), 4000);
  EXPECT_EQ(seller->QueryMoney(kGoldIdx), 950);
  EXPECT_EQ(Swords(buyer), 1);  // (a low make index is renumbered on the way in)
  EXPECT_EQ(InBag(seller, "0_41"), nullptr);
  EXPECT_TRUE(Stalling(seller));
  // Bought again: nothing (the item is gone).
  ClientBuyStallitem(*buyer, buy);
  EXPECT_EQ(buyer->QueryMoney(kGoldIdx), 4000);
  ClientBuyStallitem(*buyer, "{\"userid\":\"" + seller->m_sUserID + "\",\"items\":{\"SMakeIndex\":\"0_42\"}}");
  EXPECT_EQ(seller->QueryMoney(kGoldIdx), 950 + 190);
  // The logged potion: a sale for the seller and a purchase for the buyer,
  // each with the remark and the other party.
  std::vector<std::string> records;
  for (const TItemLogRec& r : logs.items)
    if (r.nIdent == 2133 || r.nIdent == 2134)
      records.push_back(std::to_string(r.nIdent) + "|" + r.sReason + "|" + std::to_string(r.nCount) + "|" +
                        (r.Actor ? r.Actor->m_sCharName : "-") + ">" + (r.Related ? r.Related->m_sCharName : "-"));
  EXPECT_EQ(records, (std::vector<std::string>{"2133|摆摊出售|1|200|3|Seller>Buyer", "2134|购买摆摊|1|200|3|Buyer>Seller"}));
  EXPECT_FALSE(Stalling(seller));
  EXPECT_TRUE(seller->m_StallList.empty());
  EXPECT_EQ(RanBy(seller, "@StopMyShop"), 1);
}

// A sale saves both parties at once, as one pair of saves (the seller
// first); a buy that finds the item gone saves nobody.
TEST_F(StallTest, ASaleSavesBothPartiesAtOnce) {
  Give(seller, Item(kSwordIdx, 51));
  Give(seller, Item(kSwordIdx, 52));
  ClientOpenStall(*seller, Open("Mine", {Entry("0_51", 1, 1000), Entry("0_52", 1, 1000)}));
  ASSERT_TRUE(Stalling(seller));
  SaveRecorder saves;
  const std::string buy = "{\"userid\":\"" + seller->m_sUserID + "\",\"items\":{\"SMakeIndex\":\"0_51\"}}";
  ClientBuyStallitem(*buyer, buy);
  ASSERT_EQ(Swords(buyer), 1);
  EXPECT_EQ(saves.users, (std::vector<std::string>{seller->m_sUserID, buyer->m_sUserID}));
  EXPECT_EQ(saves.requests, (std::vector<std::string>{seller->m_sUserID + "+" + buyer->m_sUserID}));
  ClientBuyStallitem(*buyer, buy);
  EXPECT_EQ(saves.users.size(), 2u);
}

TEST_F(StallTest, ASellerAtTheGoldCeilingIsRefusedBeforeTheBuyerPays) {
  g_DataConfig.Modify([](TGameConfig& c) { c.nGoldNumMax = 10'000; });
  seller->ChangeMoney(kGoldIdx, '+', 9'500, 0, "test", false);
  Give(seller, Item(kSwordIdx, 51));
  ClientOpenStall(*seller, Open("Mine", {Entry("0_51", 1, 1000)}));
  ClientBuyStallitem(*buyer, "{\"userid\":\"" + seller->m_sUserID + "\",\"items\":{\"SMakeIndex\":\"0_51\"}}");
  EXPECT_EQ(buyer->QueryMoney(kGoldIdx), 5000);
  EXPECT_EQ(seller->QueryMoney(kGoldIdx), 9'500);
  EXPECT_EQ(Place(seller, "0_51"), 100);
  EXPECT_TRUE(Stalling(seller));
}

TEST_F(StallTest, TheStopQueuedAtDeathClosesTheStall) {
  Give(seller, Item(kSwordIdx, 61));
  Send(seller, CM_OPENSTALL, Open("Mine", {Entry("0_61", 1, 10)}));
  ASSERT_TRUE(Stalling(seller));
  TProcessMessage m;
  m.wIdent = RM_StopStall;
  seller->Operate(m);
  EXPECT_FALSE(Stalling(seller));
  EXPECT_EQ(Place(seller, "0_61"), static_cast<std::int8_t>(255));
  EXPECT_TRUE(seller->m_sStallName.empty());
}

// An item of a sale that neither bag can take and no mail can carry stays
// with its side, in the bag beyond its size: the buyer's (a hook filled
// its bag after the check), or the seller's when the payment failed and the
// item goes back (its bag shrank meanwhile).
TEST_F(StallTest, AnItemNoBagNorMailTakesStaysWithItsSide) {
  g_DataConfig.Modify([](TGameConfig& c) { c.sBaiTanMoneyType = "1#2#" + std::to_string(kLinkedIdx); });
  Give(seller, Item(kSwordIdx, 71));
  Give(seller, Item(kSwordIdx, 72));
  Give(seller, Item(kSwordIdx, 73));
  ClientOpenStall(*seller, Open("Mine", {Entry("0_71", 1, 100), Entry("0_72", kLinkedIdx, 100)}));
  ASSERT_TRUE(Stalling(seller));
  SetBagMailSender(nullptr);
  onLabel = [this](TPlayObject* p, const std::string& label) {
    if (label != "@AddBagBefore" || p != buyer) return;
    std::int64_t mi = 890000;
    while (buyer->IsEnoughBag(1)) Give(buyer, Item(kPotionIdx, ++mi, 1));
  };
  ClientBuyStallitem(*buyer, "{\"userid\":\"" + seller->m_sUserID + "\",\"items\":{\"SMakeIndex\":\"0_71\"}}");
  EXPECT_EQ(buyer->QueryMoney(kGoldIdx), 4900);
  EXPECT_EQ(Swords(buyer), 1);
  // The linked currency passes the check (its link pays) but not the
  // payment: the item goes back to a bag now smaller than its items.
  onLabel = nullptr;
  buyer->ChangeMoney(kLinkTargetIdx, '+', 500, 0, "test", false);
  buyer->m_SysVal[kSysValBagSize] = 100;
  seller->m_SysVal[kSysValBagSize] = 1;
  ClientBuyStallitem(*buyer, "{\"userid\":\"" + seller->m_sUserID + "\",\"items\":{\"SMakeIndex\":\"0_72\"}}");
  SetBagMailSender(&mail);
  EXPECT_EQ(Swords(buyer), 1);
  EXPECT_EQ(Swords(seller), 2);  // (renumbered on its way back in)
  EXPECT_EQ(buyer->QueryMoney(kLinkTargetIdx), 500);
  EXPECT_TRUE(mails.empty());
}

}  // namespace
}  // namespace quarn::test
