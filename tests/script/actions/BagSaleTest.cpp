// Selling named bag items to the player's merchant (on and off its map),
// the repair quote and the repair of a worn item, with a real merchant,
// player, bag and item log.
#include <algorithm>

#include "foundation/globals/SysVars.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/items/ItemHandKit.h"
#include "script/actions/BagActions.h"
#include "script/actions/BagKit.h"
#include "script/merchant/MerchantKit.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn::test {
namespace {

// Calls the sale and repair actions directly on one merchant and checks what they leave behind:
// bag contents, gold, item durability, a script variable, client messages and log records. The
// fixture publishes a small set of item definitions, each built so that a single property decides
// the outcome, and opens the merchant for buying. Sale tests take a freshly stocked player per
// case, while repair tests put items straight onto worn places. Tables drive most tests, so state
// shared between rows, such as the merchant or the message gate, has to be restored or cleared
// inside the loop.
constexpr std::int32_t kSaleLogged = 5301, kSaleQuote = 5302, kSaleOre = 5303, kSaleFree = 5304, kSaleNoFix = 5305;

// Builds on the merchant fixture, whose merchant m serves as both the script's NPC and, through
// Seller, the player's current one. GoogleTest creates a new fixture object for each test, so the
// record counts in logs start from nothing.
class BagSale : public MerchantFixture {
 protected:
  void SetUp() override {
    MerchantFixture::SetUp();
    // The wooden and iron swords are not marked this way, which lets a mixed sale show whose
    // records are written.
    Def(kSaleLogged, "记录剑", 5).btRecordLog = 1;
    TItem& quote = Def(kSaleQuote, "Quote", 5);
    quote.Price = 300;
    quote.DuraMax = 10000;
    // Priced like Quote, so a refused repair comes from kind 43 and not from a missing price.
    Def(kSaleOre, "Ore43", 43).Price = 300;
    Def(kSaleFree, "Free", 5).Price = 0;
    TItem& noFix = Def(kSaleNoFix, "NoFix", 5);
    noFix.Price = 300;
    // The price is set here too, leaving the property text as the one reason for refusing a
    // repair.
    noFix.Article = "4";
    Priced(kWoodSword, 50);
    Priced(kIronSword, 50);
    Publish();
    m.m_ItemTypeList = {5};
    m.m_boSell = true;
  }
  // A seller with two wooden swords, one iron sword and a logged sword,
  // dealing with the merchant.
  TPlayObject* Seller(const std::string& name) {
    TPlayObject* p = Buyer(0, name);
    p->Abil().m_WAbil.MaxWeight = 1000;
    for (std::int32_t idx : {std::int32_t{kWoodSword}, std::int32_t{kWoodSword}, std::int32_t{kIronSword}, kSaleLogged})
      Give(p, idx);
    // The sale looks at this pointer rather than at the NPC passed to the action; the refusal test
    // depends on that difference.
    p->m_CurrNPC = &m;
    return p;
  }
  // Fills parameters from 1, as text and as a number side by side. Text that is no number becomes
  // 0 in the numeric form, so an item list arrives with 0 there.
  void Do(void (*fn)(TNormNpc&, IScriptPlayer*, const TQuestActionInfo&), TPlayObject* p,
          std::vector<std::string> params) {
    TQuestActionInfo a;
    for (std::size_t i = 0; i < params.size(); ++i) {
      a.Param(static_cast<int>(i + 1)) = params[i];
      a.NParam(static_cast<int>(i + 1)) = Str_ToInt64(params[i], 0);
    }
    TScriptPlayerRef ref(p);
    fn(m, ref.get(), a);
  }
  static int Count(TPlayObject* p, std::int32_t idx) {
    int n = 0;
    // Adds one per bag entry with that index, whatever its stack size.
    for (const auto& it : p->Bagt().BagItemList()) n += it->GetwIndex() == idx;
    return n;
  }
  RecordingItemLog logs;
};

TEST_F(BagSale, SellBagItemReadsNamesAndPricesInPairs) {
  struct Case {
    const char* list;
    int woodLeft, ironLeft;
    std::int64_t gold;  // -1: paid at the merchant's own price (some gold)
  } cases[] = {
      {"木剑", 0, 1, -1},                  // the last name without a price: the merchant's own
      {"木剑#铁剑", 0, 1, -1},             // two names without prices: the second is a price
      {"木剑#7#铁剑#3", 0, 0, 17},
      {"木剑#7#木剑#9", 0, 1, 14},         // the second pass finds nothing left
      {"木剑#x7", 0, 1, -1},               // no number: the merchant's own
      {"无此物#5", 2, 1, 0},
      {"", 2, 1, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new player per row starts with a full set of swords and no gold, so the exact sums hold.
    // For 木剑#7#铁剑#3, both wooden swords go at 7 each and the iron one at 3: 7 + 7 + 3 = 17.
    TPlayObject* p = Seller("Seller" + std::to_string(++n));
    gate.Clear();
    Do(&ActionOfSellBagItem, p, {c.list});
    EXPECT_EQ(Count(p, kWoodSword), c.woodLeft) << c.list;
    EXPECT_EQ(Count(p, kIronSword), c.ironLeft) << c.list;
    if (c.gold >= 0)
      EXPECT_EQ(p->m_nGold, static_cast<std::uint64_t>(c.gold)) << c.list;
    else
      EXPECT_GT(p->m_nGold, 0u) << c.list;
    // Holds for the rows that sell nothing as well; the gate was cleared after the bag was filled,
    // so the message comes from the action itself.
    EXPECT_GE(Of(SM_WEIGHTCHANGED).size(), 1u) << "the weight after the list: " << c.list;
  }
  // A list of 64 KB: read without harm, nothing sold beyond the bag.
  TPlayObject* p = Seller("LongList");
  std::string list;
  while (list.size() < 64 * 1024) list += "无此物#1#";
  // The closing name has no price after it, so it falls to the merchant's own price behind
  // thousands of unknown names.
  Do(&ActionOfSellBagItem, p, {list + "木剑"});
  EXPECT_EQ(Count(p, kIronSword), 1);
  EXPECT_EQ(Count(p, kSaleLogged), 1);
}

TEST_F(BagSale, SoldLoggedItemsGetTheirRecordAsOffered) {
  TPlayObject* p = Seller("Logger");
  const TUserItem* sword = p->Bagt().GetItemsByStdName("记录剑");
  ASSERT_NE(sword, nullptr);
  // Copied before the sale, because the sale takes the entry out of the bag and the pointer must
  // not be used afterwards.
  const std::string mi = sword->MakeIndexEx();
  Do(&ActionOfSellBagItem, p, {"记录剑#5#木剑#5"});
  // Three items are sold, the logged sword and two wooden ones, yet one record is expected. The
  // assertion also guards the dereference of the search result below.
  ASSERT_EQ(std::count_if(logs.items.begin(), logs.items.end(),
                          [](const TItemLogRec& r) { return r.nIdent == LOG_SellToNpc; }),
            1);
  const TItemLogRec& r = *std::find_if(logs.items.begin(), logs.items.end(),
                                       [](const TItemLogRec& r) { return r.nIdent == LOG_SellToNpc; });
  EXPECT_EQ(r.sMakeIndex, mi);
  EXPECT_EQ(r.nItemIdx, kSaleLogged);
  EXPECT_EQ(r.nCount, 1);
  EXPECT_EQ(r.nTotal, 0);
  EXPECT_EQ(r.sReason, "脚本出售道具给NPC");
  EXPECT_FALSE(r.sItemText.empty());
}

TEST_F(BagSale, NoSaleAndNoWeightUnlessThePlayersMerchantBuysOnItsMap) {
  TEnvirnoment elsewhere;
  TNormNpc plain;
  struct Case {
    const char* what;
    std::function<void(TPlayObject*)> arrange;
    std::function<void()> undo;
  } cases[] = {
      {"no current NPC", [](TPlayObject* p) { p->m_CurrNPC = nullptr; }, [] {}},
      {"not a merchant", [&](TPlayObject* p) { p->m_CurrNPC = &plain; }, [] {}},
      {"does not buy", [&](TPlayObject*) { m.m_boSell = false; }, [&] { m.m_boSell = true; }},
      {"a ghost", [&](TPlayObject*) { m.m_boGhost = true; }, [&] { m.m_boGhost = false; }},
      {"another map", [&](TPlayObject*) { m.m_PEnvir = &elsewhere; }, [&] { m.m_PEnvir = &map; }},
  };
  int n = 0;
  for (const Case& c : cases) {
    TPlayObject* p = Seller("Refused" + std::to_string(++n));
    c.arrange(p);
    gate.Clear();
    Do(&ActionOfSellBagItem, p, {"木剑#0#铁剑"});
    // Restored before the checks, so the next row meets just its own obstacle and the merchant
    // does not keep pointing at the local map.
    c.undo();
    EXPECT_EQ(Count(p, kWoodSword), 2) << c.what;
    EXPECT_EQ(p->m_nGold, 0u) << c.what;
    EXPECT_TRUE(Of(SM_WEIGHTCHANGED).empty()) << c.what;
  }
}

TEST_F(BagSale, RepairCostQuotesTheMissingShareOfAThirdOfThePrice) {
  TPlayObject* p = Buyer(0, "Quoter");
  TUserItem* it = Wear(p, 1, kSaleQuote);
  it->DuraMax = 10000;
  auto quote = [&](std::vector<std::string> params) {
    // The marker separates a quote of 0, which is written, from a refused quote, which leaves the
    // variable as it was.
    p->Vart().SetStringVal(GetValNameNo("S1"), "-", "S1");
    Do(&ActionOfGETREPAIRCOST, p, params);
    return GetValueOfName("S1", p->VarActor());
  };
  struct Case {
    std::int32_t dura;
    std::vector<std::string> params;
    const char* cost;
  } cases[] = {
      {5000, {"1", "0", "S1"}, "50"},
      {5000, {"1", "1", "S1"}, "150"},    // special: times the special rate (3)
      {10000, {"1", "0", "S1"}, "0"},     // whole
      {12000, {"1", "0", "S1"}, "0"},     // above its maximum: never below 0
      {5000, {"-1", "0", "S1"}, "-"},     // the linked item cannot be named
      {5000, {"151", "0", "S1"}, "-"},
      {5000, {"2", "0", "S1"}, "-"},      // nothing worn there
  };
  for (const Case& c : cases) {
    it->SetDura(c.dura);
    EXPECT_EQ(quote(c.params), c.cost) << c.dura << " " << c.params[0] << " " << c.params[1];
  }
  it->DuraMax = 0;
  EXPECT_EQ(quote({"1", "0", "S1"}), "-") << "no maximum: the variable is left alone";
  // Placed after the table because it scales every quote: at 50 percent the earlier 50 becomes 25.
  g_DataConfig.Modify([](TGameConfig& c) { c.nNPCGoodPriceRate = 50; });
  it->DuraMax = 10000;
  it->SetDura(5000);
  EXPECT_EQ(quote({"1", "0", "S1"}), "25");
}

TEST_F(BagSale, RepairItemRestoresDurabilityAndRefusesWhatCannotBeRepaired) {
  TPlayObject* p = Buyer(0, "Repairer");
  // An ordinary repair lowers the maximum by the missing durability divided by this: 5000 / 5 =
  // 1000, giving 9000. A special repair keeps the full 10000.
  g_DataConfig.Modify([](TGameConfig& c) { c.nRepairItemDecDura = 5; });
  struct Case {
    const char* what;
    std::int32_t idx;
    const char* special;
    std::int32_t state;
    std::int32_t dura, duraMax;  // after
  } cases[] = {
      {"ordinary", kSaleQuote, "0", 0, 9000, 9000},
      {"special", kSaleQuote, "1", 0, 10000, 10000},
      {"kind 43", kSaleOre, "0", 0, 5000, 10000},
      {"state bit 8", kSaleQuote, "0", 8, 5000, 10000},
      {"state 7 repairs", kSaleQuote, "1", 7, 10000, 10000},
      {"no price", kSaleFree, "0", 0, 5000, 10000},
      {"property 4", kSaleNoFix, "0", 0, 5000, 10000},
  };
  for (const Case& c : cases) {
    TUserItem* it = Wear(p, 4, c.idx);
    it->DuraMax = 10000;
    it->SetDura(5000);
    // State 8 blocks the repair, while 7 sets the three lower bits (1 + 2 + 4) and does not.
    it->SetAddValue(1, c.state);
    gate.Clear();
    Do(&ActionOfClientRepairItem, p, {"4", c.special});
    EXPECT_EQ(it->GetDura(), c.dura) << c.what;
    EXPECT_EQ(it->DuraMax, c.duraMax) << c.what;
    // A durability still at 5000 marks a refused row, for which no item update may reach the
    // client.
    EXPECT_EQ(Of(SM_UPDATEITEM).size(), c.dura == 5000 ? 0u : 1u) << c.what;
  }
  TUserItem* whole = Wear(p, 4, kSaleQuote);
  Do(&ActionOfClientRepairItem, p, {"4", "0"});
  EXPECT_EQ(whole->DuraMax, 1000) << "already whole: untouched";
  // Places outside the worn range; nothing is checked afterwards, so the calls just have to
  // return.
  for (const char* where : {"-1", "151"}) Do(&ActionOfClientRepairItem, p, {where, "0"});
}

}  // namespace
}  // namespace quarn::test
