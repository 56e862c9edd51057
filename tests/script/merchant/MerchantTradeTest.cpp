// A merchant's prices, stock and refill pass, its dialog labels, and buying,
// selling and repairing with a real player.
#include <filesystem>

#include "MerchantKit.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "script/loaders/MerchantStateFiles.h"
#include "script/merchant/MerchantGoods.h"
#include "script/merchant/MerchantTrade.h"

namespace quarn::test {
namespace {

using json = nlohmann::json;

class MerchantPrices : public MerchantFixture {};

TEST_F(MerchantPrices, TheMerchantsOwnPriceTheKindsPriceOrNone) {
  Priced(kWoodSword, 500);
  Priced(kIronSword, 800);
  Publish();
  m.m_ItemTypeList = {5};
  // The merchant's own entry of 120 wins over the definition's 500. The sword at -5 falls back to
  // its definition's 800, which counts only because kind 5 is in the type list.
  m.m_ItemPriceList = {{static_cast<std::uint16_t>(kWoodSword), 120}, {static_cast<std::uint16_t>(kIronSword), -5}};
  EXPECT_EQ(GetItemPrice(m, kWoodSword), 120);
  EXPECT_EQ(GetItemPrice(m, kIronSword), 800);  // a negative entry is ignored
  m.m_ItemTypeList.clear();
  EXPECT_EQ(GetItemPrice(m, kIronSword), -1);  // nor does it deal in swords
  EXPECT_EQ(GetItemPrice(m, 99999), -1);
  // The standard price knows no merchant, so the cleared type list does not matter to it. An
  // unknown item gives 0 here, where GetItemPrice gives -1.
  EXPECT_EQ(GetItemPriceStd(kIronSword), 800);
  EXPECT_EQ(GetItemPriceStd(99999), 0);
}

TEST_F(MerchantPrices, PlayerPricesRoundHalvesToEvenAndCastleMembersPayAtLeastTheFloor) {
  Publish();
  TPlayObject* member = Buyer(0);
  TPlayObject* other = Player("Other");
  castles.members[member] = true;
  // A member's discount needs both this flag and the castle below. The second player is the
  // control: same merchant, but not in the member list.
  m.m_boCastle = true;
  m.m_Castle = castles.castle;
  m.m_nPriceRate = 50;
  g_DataConfig.Modify([](TGameConfig& c) { c.nCastleMemberPriceRate = 80; });
  EXPECT_EQ(GetUserPrice(m, member, 1000), 600);  // 50 x 80 % is below the floor of 60 %
  EXPECT_EQ(GetUserPrice(m, other, 1000), 500);
  m.m_nPriceRate = 150;
  // 150 x 80 % is 120 %, above the floor, so the product applies as it is.
  EXPECT_EQ(GetUserPrice(m, member, 1000), 1200);
  m.m_nPriceRate = 100;
  EXPECT_EQ(GetUserPrice(m, other, 5), 5);
  // The global rate multiplies the merchant's own: 5 x 100 % x 50 % is 2.5, which makes the
  // rounding visible.
  g_DataConfig.Modify([](TGameConfig& c) { c.nNPCGoodPriceRate = 50; });
  EXPECT_EQ(GetUserPrice(m, other, 5), 2);  // 2.5 to the even neighbour
  EXPECT_EQ(GetUserPrice(m, other, 7), 4);  // 3.5
  struct {
    std::int64_t in, out;
  } sells[] = {{5, 2}, {7, 4}, {1, 0}, {3, 2}, {0, 0}, {-3, -2}};
  // Selling pays half, whatever the global rate: it is 50 % here, and 5 still gives 2.5 and then
  // 2. Halves go to the even neighbour on both sides of zero, so -1.5 becomes -2.
  for (auto c : sells) EXPECT_EQ(GetSellItemPrice(c.in), c.out) << c.in;
}

TEST_F(MerchantPrices, AnItemWithAddedValuesCostsThirtyPercentMoreToBuyAndAStackCountsEachPiece) {
  Priced(kPotionG7, 40);
  Publish();
  m.m_ItemTypeList = {0, 7};
  TUserItem plain;
  plain.SetwIndex(kPotionG7);
  // The rate of 130 is passed in but does nothing to an item without added values.
  EXPECT_EQ(GetUserItemPrice(m, plain, 130), 40);
  TUserItem jp;
  jp.SetwIndex(kPotionG7);
  // One added value is enough to bring in the passed rate: 40 x 130 % is 52, while a rate of 100
  // leaves 40.
  jp.SetValue(1, 3);
  EXPECT_EQ(GetUserItemPrice(m, jp, 130), 52);
  EXPECT_EQ(GetUserItemPrice(m, jp, 100), 40);
  // The surcharge is taken per piece and the stack multiplies it: 3 x 52 is 156. The standard
  // price leaves the surcharge out, 3 x 40 being 120.
  jp.SetnOverLap(3);
  EXPECT_EQ(GetUserItemPrice(m, jp, 130), 156);
  EXPECT_EQ(GetUserItemPriceStd(jp), 120);
}

TEST_F(MerchantPrices, IncomeGoesToTheMerchantsCastleOrUnderTheAllTaxSwitchToTheMainCastle) {
  Publish();
  // Neither a castle merchant nor under the all-tax switch, so no castle gets a share.
  MerchantCastleShare(m, 100);
  EXPECT_TRUE(castles.shares.empty());
  m.m_boCastle = true;
  m.m_Castle = castles.castle;
  MerchantCastleShare(m, 100);
  m.m_Castle = nullptr;
  MerchantCastleShare(m, 50);  // a castle merchant without a castle: nobody
  m.m_boCastle = false;
  g_DataConfig.Modify([](TGameConfig& c) { c.boGetAllNpcTax = true; });
  castles.main = castles.castle;
  // The merchant is no longer a castle merchant, so this 70 reaches the main castle through the
  // switch alone.
  MerchantCastleShare(m, 70);
  // Two shares out of four calls: the first 100 and the 50 left no entry.
  ASSERT_EQ(castles.shares.size(), 2u);
  EXPECT_EQ(castles.shares[0].second, 100);
  EXPECT_EQ(castles.shares[1].second, 70);
}

class MerchantStock : public MerchantFixture {
 protected:
  // The state files are named by the merchant's script and map, which the kit sets to "Grocer" and
  // "0".
  std::filesystem::path File(const char* folder, const char* ext) {
    return env.Envir() / folder / ("Grocer-0" + std::string(ext));
  }
};

TEST_F(MerchantStock, TheRefillPassFillsToTheCountAddsThePriceAndWritesBothFiles) {
  Priced(kWoodSword, 500);
  Priced(kGem, 30);
  Publish();
  // The third name has no definition. It is passed over without stopping the pass, and adds no
  // price, which is why two prices are expected below.
  m.m_RefillGoodsList = {{"木剑", 3, 1, 0}, {"宝石", 5, 1, 0}, {"无此物", 5, 1, 0}};
  EXPECT_TRUE(RefillGoods(m, false, clock.MonotonicMs()));
  ASSERT_NE(GetRefillList(m, kWoodSword), nullptr);
  EXPECT_EQ(GetRefillList(m, kWoodSword)->size(), 3u);
  EXPECT_EQ(GetRefillList(m, kGem)->size(), 1u);  // a stackable kind keeps one item
  EXPECT_EQ(GetRefillList(m, 0), nullptr);
  ASSERT_EQ(m.m_ItemPriceList.size(), 2u);
  // The price list got its entries from the pass itself; it was empty before, and the sword's 500
  // is the definition's price.
  EXPECT_EQ(m.m_ItemPriceList[0].nPrice, 500);
  EXPECT_TRUE(std::filesystem::exists(File("Market_Prices", ".prc")));
  EXPECT_TRUE(std::filesystem::exists(File("Market_Saved", ".sav")));
  // Not due again within the entries' minute.
  GetRefillList(m, kWoodSword)->pop_back();
  // Half a minute after the filling the removed sword is not replaced. The next step brings the
  // total to 61 seconds, past the interval of one minute, and the pass fills the gap.
  clock.Advance(30000);
  EXPECT_FALSE(RefillGoods(m, false, clock.MonotonicMs()));
  EXPECT_EQ(GetRefillList(m, kWoodSword)->size(), 2u);
  clock.Advance(31000);
  EXPECT_TRUE(RefillGoods(m, false, clock.MonotonicMs()));
  EXPECT_EQ(GetRefillList(m, kWoodSword)->size(), 3u);
}

TEST_F(MerchantStock, APassThatChangesNothingWritesNothing) {
  Priced(kWoodSword, 500);
  Publish();
  g_DataConfig.Modify([](TGameConfig& c) { c.nMaxNpcItemNum = 100; });
  // An interval of 0 makes the entry due at once, so the pass does look at it and finds both units
  // there.
  m.m_RefillGoodsList = {{"木剑", 2, 0, 0}};
  // The price is known beforehand; otherwise the pass would add it and have something to write.
  m.m_ItemPriceList = {{static_cast<std::uint16_t>(kWoodSword), 500}};
  Stock(kWoodSword);
  Stock(kWoodSword);
  // A request to save is pending, yet the pass writes no file and still clears the flag.
  m.FSaveGoodsRun = true;
  clock.Advance(1000);
  EXPECT_FALSE(RefillGoods(m, true, clock.MonotonicMs()));
  EXPECT_FALSE(std::filesystem::exists(File("Market_Saved", ".sav")));
  EXPECT_FALSE(std::filesystem::exists(File("Market_Prices", ".prc")));
  EXPECT_EQ(GetRefillList(m, kWoodSword)->size(), 2u);  // at its count: nothing cut to nMaxNpcItemNum either
  EXPECT_FALSE(m.FSaveGoodsRun);
}

TEST_F(MerchantStock, OversizedListsAreCutFromTheEnd) {
  Publish();
  // The iron swords have no refill entry and fall under kStockCap, while the wooden ones are named
  // in one and have the larger limit.
  for (int i = 0; i < 1200; ++i) Stock(kIronSword);
  for (int i = 0; i < 1200; ++i) Stock(kWoodSword);
  // Stock puts new units in front, so this is the last iron sword made. Finding it still in front
  // after the cut shows that the units went from the end.
  const std::int64_t firstIron = GetRefillList(m, kIronSword)->front()->GetMakeIndex();
  // The long interval, with its tick set to now, keeps refilling out of the picture. The pass
  // still returns true, because cutting the iron list changed the stock.
  m.m_RefillGoodsList = {{"木剑", 1200, 100000, 0}};
  m.m_RefillGoodsList[0].dwRefillTick = clock.MonotonicMs();  // not due
  EXPECT_TRUE(RefillGoods(m, false, clock.MonotonicMs()));
  EXPECT_EQ(GetRefillList(m, kIronSword)->size(), kStockCap);
  EXPECT_EQ(GetRefillList(m, kIronSword)->front()->GetMakeIndex(), firstIron);
  EXPECT_EQ(GetRefillList(m, kWoodSword)->size(), 1200u);  // a refill entry's list may hold 5,000
}

TEST_F(MerchantStock, SoldItemsJoinTheStockAndTheStateFilesRoundTrip) {
  Priced(kWoodSword, 500);
  Publish();
  auto sold = std::make_unique<TUserItem>();
  sold->SetwIndex(kWoodSword);
  sold->SetMakeIndex(5000001);
  sold->SetsMakeIndex("0_5000001");
  sold->SetDura(900);
  sold->DuraMax = 1000;
  // On success the stock takes the item over from the unique_ptr.
  EXPECT_TRUE(AddItemToGoodsList(m, sold));
  auto worn = std::make_unique<TUserItem>();
  worn->SetwIndex(kWoodSword);
  worn->SetDura(0);
  // An item with no durability left is refused and stays with the caller, as the pointer check
  // after it shows.
  EXPECT_FALSE(AddItemToGoodsList(m, worn));
  EXPECT_NE(worn, nullptr);
  auto gem = std::make_unique<TUserItem>();
  gem->SetwIndex(kGem);
  gem->SetDura(1);
  EXPECT_TRUE(AddItemToGoodsList(m, gem));
  auto gem2 = std::make_unique<TUserItem>();
  gem2->SetwIndex(kGem);
  gem2->SetDura(1);
  // The second gem is accepted, though a stackable kind keeps one item: the call returns true and
  // the list does not grow.
  EXPECT_TRUE(AddItemToGoodsList(m, gem2));
  EXPECT_EQ(GetRefillList(m, kGem)->size(), 1u);
  // The first call adds the missing price and says so by returning true. The second finds it and
  // changes nothing.
  EXPECT_TRUE(CheckItemPrice(m, kWoodSword));
  EXPECT_FALSE(CheckItemPrice(m, kWoodSword));
  SaveMerchantState(m);

  // A second merchant with the same script and map names, so that it reads, and later clears, the
  // same files.
  TMerchant back;
  back.m_sScript = "Grocer";
  back.m_sMapName = "0";
  LoadGoodRecord(back, "Grocer-0");
  LoadGoodPriceRecord(back, "Grocer-0");
  ASSERT_NE(GetRefillList(back, kWoodSword), nullptr);
  // The make index and the durability of 900 come back from the file, so a sold item keeps its
  // identity over a restart.
  EXPECT_EQ(GetRefillList(back, kWoodSword)->front()->GetsMakeIndex(), "0_5000001");
  EXPECT_EQ(GetRefillList(back, kWoodSword)->front()->GetDura(), 900);
  ASSERT_EQ(back.m_ItemPriceList.size(), 1u);
  EXPECT_EQ(back.m_ItemPriceList[0].nPrice, 500);
  // Cleared, the price file is written empty (the goods file of an empty
  // stock is left as it was by the state files' own rule).
  ClearData(back);
  EXPECT_TRUE(back.m_GoodsList.empty());
  // A fresh merchant reads the price file again, which shows that clearing reached the disk and
  // not just the lists in memory.
  TMerchant empty;
  LoadGoodPriceRecord(empty, "Grocer-0");
  EXPECT_TRUE(empty.m_ItemPriceList.empty());
}

class MerchantTrading : public MerchantFixture {
 protected:
  // A repairable sword in the bag at dura of 10,000.
  TUserItem* Damaged(TPlayObject* p, std::int32_t dura) {
    // DuraMax is set beside the durability, so the missing share is the same in each test: a dura
    // of 5,000 means half is gone.
    TUserItem* sword = Give(p, kRepairSword);
    sword->DuraMax = 10000;
    sword->SetDura(dura);
    return sword;
  }
  // The code of the latest refusal, or 0 if there was none. Recog carries it, and it equals the
  // value ClientBuyItem returned.
  std::int32_t LastFail() {
    auto f = Of(SM_BUYITEM_FAIL);
    return f.empty() ? 0 : static_cast<std::int32_t>(f.back().head.Recog);
  }
};

TEST_F(MerchantTrading, BuyingRefusesByWeightFirstThenByNameThenByGold) {
  Priced(kWoodSword, 500);
  Priced(kHeavy, 10);
  Publish();
  m.m_ItemTypeList = {5, 43};
  TPlayObject* p = Buyer(100);
  // The ingot weighs 200 against the buyer's limit of 100. The request names another item and
  // still fails on weight, so that check comes before the name is looked up.
  Stock(kHeavy);
  EXPECT_EQ(ClientBuyItem(m, *p, "木剑", "", 1), kBuyTooHeavy);  // only the heavy ingot is stocked
  m.m_GoodsList.clear();
  EXPECT_EQ(ClientBuyItem(m, *p, "木剑", "", 1), kBuyNotFound);
  TUserItem* sword = Stock(kWoodSword);
  // The unit exists and is light enough, which leaves the price: 500 against 100 gold.
  EXPECT_EQ(ClientBuyItem(m, *p, "木剑", sword->GetsMakeIndex(), 1), kBuyNoGold);
  EXPECT_EQ(ClientBuyItem(m, *p, "木剑", "v_no", 1), kBuyNotFound);  // a unit the stock does not hold
  // None of the four refusals may have taken gold or the stocked unit.
  EXPECT_EQ(p->m_nGold, 100u);
  EXPECT_EQ(GetRefillList(m, kWoodSword)->size(), 1u);
  EXPECT_EQ(LastFail(), kBuyNotFound);
  EXPECT_TRUE(Of(SM_BUYITEM_SUCCESS_New).empty());
}

TEST_F(MerchantTrading, CountsBuyOneUnitOrOneStack) {
  Priced(kWoodSword, 50);
  Priced(kGem, 30);
  Publish();
  // Kind 5 covers the sword and kind 7 the gem, so both take their prices from their definitions.
  m.m_ItemTypeList = {5, 7};
  struct {
    std::int32_t idx;
    std::int64_t count;
    std::uint64_t paid;
    std::int32_t stack;
  } cases[] = {
      {kWoodSword, 0, 50, 0}, {kWoodSword, 1, 50, 0}, {kWoodSword, 5, 50, 0},  // a single unit at 1x
      {kGem, 0, 30, 1},       {kGem, 5, 150, 5},      {kGem, 80, 1500, 50},    // one stack, at most its size
  };
  int n = 0;
  for (const auto& c : cases) {
    // A new buyer for each case starts with the same gold and bag, so one purchase cannot
    // influence the next.
    TPlayObject* p = Buyer(10000, "Buyer" + std::to_string(++n));
    Stock(c.idx);
    const std::uint64_t before = p->m_nGold;
    const std::size_t bag = p->Bagt().GetCount();
    TUserItem* unit = GetRefillList(m, c.idx)->front().get();
    // A count of 0 buys one. A sword is sold singly, so asking for 5 still costs 50. Gems multiply
    // up to the stack size: 5 x 30 is 150, and 80 is held at 50, making 1,500.
    ASSERT_EQ(ClientBuyItem(m, *p, c.idx == kGem ? "宝石" : "木剑", unit->GetsMakeIndex(), c.count), 0)
        << c.idx << " x" << c.count;
    EXPECT_EQ(before - p->m_nGold, c.paid) << c.idx << " x" << c.count;
    ASSERT_EQ(p->Bagt().GetCount(), bag + 1);
    // The new item lies last in the bag, so it is fetched by count - 1.
    TUserItem* got = p->Bagt().GetItemByIndex(static_cast<std::int32_t>(p->Bagt().GetCount()) - 1);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->GetnOverLap(), c.stack) << c.idx << " x" << c.count;
    // The stock's virtual make index was exchanged for a real one on the way into the bag.
    EXPECT_FALSE(got->IsVirMakeIndex());
    // Emptied so that the front unit of the next case is the one that case stocks.
    m.m_GoodsList.clear();
    EXPECT_EQ(Body(Of(SM_BUYITEM_SUCCESS_New).back())["Gold"], p->m_nGold);
  }
  // Buying only marks the stock as changed, by this flag.
  EXPECT_TRUE(m.FSaveGoodsRun);
}

TEST_F(MerchantTrading, ABoughtUnitLeavesTheStockAndAStackableStockStays) {
  Priced(kWoodSword, 50);
  Priced(kGem, 30);
  Publish();
  m.m_ItemTypeList = {5, 7};
  TPlayObject* p = Buyer(1000);
  TUserItem* a = Stock(kWoodSword);
  Stock(kWoodSword);
  Stock(kGem);
  // Copied before the purchase, because the unit leaves the stock and the pointer must not be used
  // after that.
  const std::string wanted = a->GetsMakeIndex();
  ASSERT_EQ(ClientBuyItem(m, *p, "木剑", wanted, 1), 0);
  ASSERT_EQ(GetRefillList(m, kWoodSword)->size(), 1u);
  EXPECT_NE(GetRefillList(m, kWoodSword)->front()->GetsMakeIndex(), wanted);
  // The answer names the unit by the index the client asked for, not by the one the bought item
  // has now.
  EXPECT_EQ(Body(Of(SM_BUYITEM_SUCCESS_New).back())["SMakeIndex"], wanted);
  ASSERT_EQ(ClientBuyItem(m, *p, "木剑", GetRefillList(m, kWoodSword)->front()->GetsMakeIndex(), 1), 0);
  EXPECT_EQ(GetRefillList(m, kWoodSword), nullptr);  // the empty list went
  // For the gem the stocked item serves as a pattern: three are sold and the list still holds it.
  ASSERT_EQ(ClientBuyItem(m, *p, "宝石", GetRefillList(m, kGem)->front()->GetsMakeIndex(), 3), 0);
  EXPECT_EQ(GetRefillList(m, kGem)->size(), 1u);
  // Two swords at 50 and three gems at 30 leave 810.
  EXPECT_EQ(p->m_nGold, 1000u - 50 - 50 - 90);
}

TEST_F(MerchantTrading, APriceThatWouldOverflowIsRefusedAsNotEnoughGoldAndTakesNothing) {
  Publish();
  m.m_ItemTypeList = {3};
  m.m_ItemTypeList = {7};
  // This is the largest signed 64-bit value, so the buyer could pay any price that fits and a
  // refusal must come from the overflow.
  TPlayObject* p = Buyer(~0ull >> 1);
  TUserItem* gem = Stock(kGem);
  // 2,000,000,000 at a merchant rate of 2,000,000,000 % and a global rate of 100,000 % is 4 x
  // 10^19, more than 64 signed bits hold (about 9.2 x 10^18).
  m.m_ItemPriceList = {{static_cast<std::uint16_t>(kGem), 2000000000}};
  m.m_nPriceRate = 2000000000;
  g_DataConfig.Modify([](TGameConfig& c) { c.nNPCGoodPriceRate = 100000; });
  // The unit price is held at the largest price; five of them do not fit.
  EXPECT_EQ(ClientBuyItem(m, *p, "宝石", gem->GetsMakeIndex(), 5), kBuyNoGold);
  // The refusal comes before anything is moved: gold, bag and stock are as they were.
  EXPECT_EQ(p->m_nGold, ~0ull >> 1);
  EXPECT_EQ(p->Bagt().GetCount(), 0u);
  EXPECT_EQ(GetRefillList(m, kGem)->size(), 1u);
}

TEST_F(MerchantTrading, TheGoodsListNamesPriceAndStockAndAnEmptyMerchantSendsOnlyItsId) {
  Priced(kWoodSword, 50);
  Priced(kPotionG7, 40);
  Publish();
  m.m_ItemTypeList = {0, 5};
  TPlayObject* p = Buyer(0);
  SendGoodsList(m, *p);
  // With no stock the message has no "Items" key at all, not an empty array.
  EXPECT_EQ(Body(Of(SM_SENDGOODSLIST).back()), json({{"UserID", "42"}}));
  Stock(kPotionG7);
  Stock(kWoodSword);
  Stock(kWoodSword);
  // The earlier answer is dropped, so back() below can only be the reply to the stocked merchant.
  gate.Clear();
  SendGoodsList(m, *p);
  const json j = Body(Of(SM_SENDGOODSLIST).back());
  // Units of a kind are gathered into one line with their number, in the order in which the kinds
  // were stocked.
  ASSERT_EQ(j["Items"].size(), 2u);
  EXPECT_EQ(j["Items"][0], json({{"Name", "金创药"}, {"SubMenu", 0}, {"Price", 40}, {"Stock", 1}}));
  EXPECT_EQ(j["Items"][1], json({{"Name", "木剑"}, {"SubMenu", 1}, {"Price", 50}, {"Stock", 2}}));
  ClientGetDetailGoodsList(m, *p, "木剑");
  const json units = Body(Of(SM_SENDDETAILGOODSLIST).back());
  // The detail list has one entry for each unit, because single units are bought by their make
  // index.
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0]["Price"], 50);
  ClientGetDetailGoodsList(m, *p, "无");
  // An unknown name is answered too, with an empty array.
  EXPECT_EQ(Of(SM_SENDDETAILGOODSLIST).back().body, "[]");
}

TEST_F(MerchantTrading, SellingMovesTheItemFromTheBagIntoTheStockAtHalfItsPrice) {
  Priced(kWoodSword, 50);
  Publish();
  // Kind 25 is listed on purpose: the amulet below is then refused for its wear and not because
  // the merchant does not deal in it.
  m.m_ItemTypeList = {5, 25};
  TPlayObject* p = Buyer(10);
  TUserItem* sword = Give(p, kWoodSword);
  // The item moves into the stock, so its make index is copied first. It serves to show the item
  // gone from the bag and present, under the same index, in the stock.
  const std::string mi = sword->GetsMakeIndex();
  ASSERT_TRUE(ClientSellItem(m, *p, mi, 0));
  // 10 plus half of 50 is 35.
  EXPECT_EQ(p->m_nGold, 35u);
  EXPECT_EQ(p->Bagt().GetItems(mi), nullptr);
  ASSERT_NE(GetRefillList(m, kWoodSword), nullptr);
  EXPECT_EQ(GetRefillList(m, kWoodSword)->front()->GetsMakeIndex(), mi);
  EXPECT_EQ(Of(SM_USERSELLITEM_OK).size(), 1u);
  EXPECT_TRUE(m.FSaveGoodsRun);
  // A worn-down amulet (kind 25 below 4,000) and a worthless item stay.
  TUserItem* amulet = Give(p, kAmulet);
  // One below the limit of 4,000, so this tests its edge.
  amulet->SetDura(3999);
  TUserItem* grass = Give(p, kCheap);
  EXPECT_FALSE(ClientSellItem(m, *p, amulet->GetsMakeIndex(), 0));
  EXPECT_FALSE(ClientSellItem(m, *p, grass->GetsMakeIndex(), 0));
  EXPECT_EQ(Of(SM_USERSELLITEM_FAIL).size(), 2u);
  const auto lines = Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "此物品无法出售！"), 2);
  EXPECT_EQ(p->m_nGold, 35u);
  // A script's sale names its own price.
  ASSERT_TRUE(ClientSellItem(m, *p, grass->GetsMakeIndex(), 7));
  EXPECT_EQ(p->m_nGold, 42u);
  // The query only quotes: it sends the half price of 25 in Recog for a new sword, without a sale.
  ClientQuerySellPrice(m, *p, *Give(p, kWoodSword));
  EXPECT_EQ(Of(SM_SENDBUYPRICE).back().head.Recog, 25);
}

TEST_F(MerchantTrading, RepairCostsAThirdOfThePriceForTheMissingShareAndLowersTheMaximum) {
  Publish();
  m.m_ItemTypeList = {5};
  m.m_boRepair = true;
  TPlayObject* p = Buyer(10000);
  TUserItem* sword = Damaged(p, 5000);
  // The fixture's divisor of 30 is replaced by 10: the missing 5,000 / 10 takes 500 off the
  // maximum, which leaves 9,500.
  g_DataConfig.Modify([](TGameConfig& c) { c.nRepairItemDecDura = 10; });
  const std::int64_t cost = ClientQueryRepairCost(m, *p, *sword, false, false);
  EXPECT_GT(cost, 0);
  // The quote is returned and sent alike, and the repair below must take exactly this sum.
  EXPECT_EQ(Of(SM_SENDREPAIRCOST).back().head.Recog, cost);
  ASSERT_TRUE(ClientRepairItem(m, *p, *sword));
  EXPECT_EQ(sword->DuraMax, 9500);
  EXPECT_EQ(sword->GetDura(), 9500);
  EXPECT_EQ(p->m_nGold, 10000u - static_cast<std::uint64_t>(cost));
  const TSentMsg ok = Of(SM_USERREPAIRITEM_OK_NEW).back();
  // Param and Tag carry the durability and its maximum, which are equal after a full repair.
  EXPECT_EQ(ok.head.Param, 9500);
  EXPECT_EQ(ok.head.Tag, 9500);
  // Whole: nothing to repair.
  EXPECT_FALSE(ClientRepairItem(m, *p, *sword));
  // Recog 0 tells that nothing could be repaired; -1, in the next test, stands for too little
  // gold.
  EXPECT_EQ(Of(SM_USERREPAIRITEM_FAIL).back().head.Recog, 0);
}

TEST_F(MerchantTrading, SuperRepairNeedsItsFlagAndTheFailLabelRefusesEverything) {
  Publish();
  m.m_ItemTypeList = {5};
  m.m_boRepair = true;
  TPlayObject* p = Buyer(100000);
  TUserItem* sword = Damaged(p, 4000);
  // The player's last label chooses the kind of repair, not the two false arguments of the query.
  // Ordinary repair is on and does not stand in for the super repair that is off.
  p->m_sScriptLable = "@s_repair";
  EXPECT_EQ(ClientQueryRepairCost(m, *p, *sword, false, false), 0);  // no super repair here
  EXPECT_FALSE(ClientRepairItem(m, *p, *sword));
  m.m_boS_repair = true;
  // The merchant's flag is on now, so this refusal comes from the label alone.
  p->m_sScriptLable = "@fail_s_repair";
  EXPECT_FALSE(ClientRepairItem(m, *p, *sword));
  p->m_sScriptLable = "@s_repair";
  const std::int64_t cost = ClientQueryRepairCost(m, *p, *sword, false, false);
  ASSERT_TRUE(ClientRepairItem(m, *p, *sword));
  EXPECT_EQ(sword->DuraMax, 10000);  // a super repair keeps the maximum
  EXPECT_EQ(sword->GetDura(), 10000);
  // The quote and the charge may differ by up to 3 gold, unlike the ordinary repair, where they
  // must agree.
  EXPECT_NEAR(static_cast<double>(100000u - p->m_nGold), static_cast<double>(cost), 3.0);
  // Not enough gold.
  TUserItem* other = Damaged(p, 1);
  // Both places that hold the gold are lowered together. One coin cannot pay for a sword that
  // lacks 9,999 of its 10,000.
  p->m_MoneyArr[kGold - 1] = p->m_nGold = 1;
  EXPECT_FALSE(ClientRepairItem(m, *p, *other));
  EXPECT_EQ(Of(SM_USERREPAIRITEM_FAIL).back().head.Recog, -1);
}

}  // namespace
}  // namespace quarn::test
