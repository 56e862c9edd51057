/*
 * Lists a merchant's goods and carries out purchases, sales and repairs against the player's gold
 * and bag. Quotes and deals share the same price helpers, so a change to the rate in one must be
 * made in the other. Money moves before goods do: a purchase is paid before the item enters the
 * bag, a sale is credited before the item leaves it, and a repair is charged before the durability
 * changes. Whether a repair is a special one depends on the player's last selected label, which
 * MerchantUserSelect stores. Successful deals also pass their price to MerchantCastleShare.
 */
#include "script/merchant/MerchantTrade.h"

#include <algorithm>
#include <limits>
#include <memory>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/records/AddAbility.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/BagOwner.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "monsters/npc/NormNpc.h"
#include "monsters/npc/NpcCastle.h"
#include "player/PlayObject.h"
#include "script/merchant/MerchantGoods.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace {

// The item log's ident of an item a merchant hands out.
constexpr std::int32_t kLogNpcGive = 3132;

// Returns null for an index of zero or less and while there is no item manager, so callers test
// one pointer for all these cases.
const TItem* TradeDef(std::int32_t nIndex) {
  const TItemMagange* mgr = ItemManager();
  return mgr && nIndex > 0 ? mgr->GetItem(nIndex) : nullptr;
}

// Kinds sold as plain units: the client buys the first one, no unit list.
bool PlainKind(const TItem& def) { return def.StdMode <= 4 || def.StdMode == 42 || def.StdMode == 31; }

// The replace handler turns invalid UTF-8 in a name into the replacement character; the default
// handler would throw in the middle of a request.
std::string Dump(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void LogGive(TMerchant& m, TPlayObject& p, const TItem& def, const TUserItem& item, const std::string& sText) {
  if (!def.btRecordLog) return;
  TItemLogRec rec;
  rec.nIdent = kLogNpcGive;
  rec.Actor = &p;
  rec.nMakeIndex = item.GetMakeIndex();
  rec.nItemIdx = def.nIdx;
  // A single item has an overlap of 0 and is logged as a count of 1.
  rec.nCount = std::max(1, item.GetnOverLap());
  rec.sReason = MerchantReason(m);
  rec.sMakeIndex = item.GetsMakeIndex();
  rec.sItemText = sText;
  WriteItemLog(rec);
}

bool SuperRepair(const TPlayObject& p) { return p.m_sScriptLable == "@s_repair"; }

}  // namespace

// Counts the bytes that start a character and skips continuation bytes (10xxxxxx). For "中a" (E4 B8
// AD 61) and n = 1, E4 is counted, B8 and AD are passed over, and the cut falls at 61, leaving the
// three bytes of "中".
std::string CutUtf8Chars(const std::string& s, std::size_t n) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (chars == n) return s.substr(0, i);
      ++chars;
    }
  }
  return s;
}

// Joins the name and the script memo with "|"; without script state the memo is empty but the "|"
// stays.
std::string MerchantReason(TNormNpc& m) {
  const TNpcScriptState* st = FindNpcScripts(m);
  return m.m_sCharName + "|" + (st ? st->m_sMemo : std::string());
}

// Sends one row per goods group, described by the group's first unit. Groups that are empty or
// have no known definition are left out.
void SendGoodsList(TMerchant& m, TPlayObject& p) {
  nlohmann::ordered_json j;
  j["UserID"] = m.m_sUserID;
  nlohmann::ordered_json items = nlohmann::ordered_json::array();
  for (const TGoodsGroup& g : m.m_GoodsList) {
    if (g.empty() || !g.front()) continue;
    const TItem* def = TradeDef(g.front()->GetwIndex());
    if (!def) continue;
    nlohmann::ordered_json one;
    one["Name"] = def->Name;
    one["SubMenu"] = PlainKind(*def) ? 0 : 1;
    one["Price"] = GetUserPrice(m, &p, GetItemPrice(m, def->nIdx));
    one["Stock"] = g.size();
    items.push_back(std::move(one));
  }
  // With no rows the "Items" key is absent rather than an empty array.
  if (!items.empty()) j["Items"] = std::move(items);
  p.SendDefMessage(SM_SENDGOODSLIST, 0, 0, 0, 0, Dump(j));
}

void ClientGetDetailGoodsList(TMerchant& m, TPlayObject& p, const std::string& sItemName) {
  nlohmann::ordered_json arr = nlohmann::ordered_json::array();
  for (const TGoodsGroup& g : m.m_GoodsList) {
    if (g.empty() || !g.front()) continue;
    const TItem* def = TradeDef(g.front()->GetwIndex());
    if (!def || def->Name != sItemName) continue;
    // Walks from the back, so the units added last are listed when there are more than the limit:
    // of 60 units, indices 59 down to 10 are sent. The test i-- > 0 keeps the unsigned index from
    // wrapping inside the loop.
    for (std::size_t i = g.size(); i-- > 0 && arr.size() < kDetailGoodsMax;) {
      // Parsing without exceptions gives a discarded value on bad text; the is_object test then
      // skips that unit and the list goes on.
      nlohmann::ordered_json one = nlohmann::ordered_json::parse(UserItemToClient(*g[i], p.m_sUserID), nullptr, false);
      if (!one.is_object()) continue;
      // ClientBuyItem prices a single unit with the same 130, so the listed price and the charged
      // one agree. Change both together.
      one["Price"] = GetUserPrice(m, &p, GetUserItemPrice(m, *g[i], 130));
      arr.push_back(std::move(one));
    }
    // Only the first group of that name is listed.
    break;
  }
  p.SendDefMessage(SM_SENDDETAILGOODSLIST, 0, 0, 0, 0, Dump(arr));
}

// Looks for the first group that can serve the request. A continue moves on to the next group,
// while a break ends the search with the code set so far; the client gets one success or failure
// message after the loop.
std::int32_t ClientBuyItem(TMerchant& m, TPlayObject& p, const std::string& sItemName, const std::string& sMakeIndex,
                           std::int64_t nCount) {
  std::int32_t code = kBuyNotFound;
  // Zero and negative counts buy one unit.
  const std::int64_t asked = nCount < 2 ? 1 : nCount;
  for (std::size_t gi = 0; gi < m.m_GoodsList.size(); ++gi) {
    TGoodsGroup& g = m.m_GoodsList[gi];
    if (g.empty() || !g.front()) continue;
    const TItem* def = TradeDef(g.front()->GetwIndex());
    if (!def) continue;
    // With nOverLap 20, a request for 35 becomes one stack of 20, and weight and price are worked
    // out for 20. For a single item the requested count is ignored.
    const bool stackable = def->nOverLap > 1;
    // One unit of a single item; one stack of at most its largest size.
    const std::int64_t count = stackable ? std::min<std::int64_t>(asked, def->nOverLap) : 1;
    const std::int64_t weight = static_cast<std::int64_t>(def->Weight) * count;
    if (weight > std::numeric_limits<std::int32_t>::max() ||
        !p.IsAddWeightAvailable(static_cast<std::int32_t>(weight))) {
      code = kBuyTooHeavy;
      continue;
    }
    if (def->Name != sItemName) continue;
    std::size_t unit = 0;
    // Plain kinds take the first unit. The others must match the make index the client picked from
    // the unit list, and unit == g.size() means that no unit did.
    if (!PlainKind(*def)) {
      unit = g.size();
      for (std::size_t i = 0; i < g.size(); ++i)
        if (g[i] && g[i]->GetsMakeIndex() == sMakeIndex) {
          unit = i;
          break;
        }
      if (unit == g.size()) continue;
    }
    std::unique_ptr<TUserItem> fresh;
    // A stack is created afresh from the definition, so the merchant's stock is not reduced by it.
    if (stackable) {
      fresh = std::make_unique<TUserItem>();
      fresh->_TempUserID = p.m_sUserID;
      if (!ItemManager()->CopyToUserItemFromName(def->Name, *fresh, true)) continue;
    }
    const TUserItem& priced = stackable ? *fresh : *g[unit];
    const std::int64_t unitPrice = GetUserPrice(m, &p, GetUserItemPrice(m, priced, 130));
    if (unitPrice <= 0) continue;
    // From here the purchase counts as attempted.
    std::int64_t price = 0;
    // A product too large for 64 bits is treated as a price the player cannot pay. Both factors
    // are at least 1 here, so the cast to unsigned is exact.
    if (__builtin_mul_overflow(unitPrice, count, &price) || p.m_nGold < static_cast<std::uint64_t>(price)) {
      code = kBuyNoGold;
      break;
    }
    std::unique_ptr<TUserItem> item;
    if (stackable) {
      item = std::move(fresh);
      if (count > 1) item->SetnOverLap(static_cast<std::int32_t>(count));
    } else {
      // The unit leaves the shelf before the payment. Its position is remembered in unit, so a
      // refused purchase can put it back in the same place.
      item = std::move(g[unit]);
      g.erase(g.begin() + static_cast<std::ptrdiff_t>(unit));
    }
    const std::string reason = MerchantReason(m);
    // The gold first: a purchase the bag refuses gives it back.
    if (!p.DecGold(static_cast<std::uint64_t>(price), reason)) {
      if (!stackable) g.insert(g.begin() + static_cast<std::ptrdiff_t>(unit), std::move(item));
      code = kBuyNoGold;
      break;
    }
    p.BeforeAdditemtoBag(*item, false);
    // AddItemToBag receives the owning pointer, so the log text and a copy are taken before the
    // call; item may be empty afterwards.
    const std::string text = item->asstring(true);
    TUserItem given;
    given.CloneFrom(item.get());
    if (!p.AddItemToBag(item, false, 0, false)) {
      p.IncGold(static_cast<std::uint64_t>(price), reason);
      if (!stackable && item) g.insert(g.begin() + static_cast<std::ptrdiff_t>(unit), std::move(item));
      code = kBuyTooHeavy;
      break;
    }
    LogGive(m, p, *def, given, text);
    MerchantCastleShare(m, price);
    // The erase leaves g dangling, so nothing after it may use g, and the loop must end here.
    if (g.empty()) m.m_GoodsList.erase(m.m_GoodsList.begin() + static_cast<std::ptrdiff_t>(gi));
    code = 0;
    break;
  }
  if (code == 0) {
    m.FSaveGoodsRun = true;
    nlohmann::ordered_json j;
    j["SMakeIndex"] = sMakeIndex;
    j["Gold"] = p.m_nGold;
    p.SendDefMessage(SM_BUYITEM_SUCCESS_New, 0, 0, 0, 0, Dump(j));
  } else {
    p.SendDefMessage(SM_BUYITEM_FAIL, code, 0, 0, 0, {});
  }
  return code;
}

bool ClientSellItem(TMerchant& m, TPlayObject& p, const std::string& sMakeIndex, std::int64_t nSetPrice) {
  TUserItem* item = p.Bagt().GetItems(sMakeIndex);
  if (!item) {
    p.SendDefMessage(SM_USERSELLITEM_FAIL, 0, 0, 0, 0, {});
    return false;
  }
  // A set price of 1 or more replaces the merchant's own. Otherwise the price is built as in
  // ClientQuerySellPrice, so the sale pays what was quoted.
  const std::int64_t price = nSetPrice >= 1 ? nSetPrice : GetSellItemPrice(GetUserItemPrice(m, *item, 100));
  const TItem* def = TradeDef(item->GetwIndex());
  // For the two kinds tested, a durability of 3999 is refused and 4000 is accepted.
  const bool sellable =
      !(def && (def->StdMode == 25 || def->StdMode == 30) && item->GetDura() < kUnsellableDura);
  if (price <= 0 || !sellable) {
    p.SendDefMessage(SM_USERSELLITEM_FAIL, 0, 0, 0, 0, {});
    p.SysMsg("此物品无法出售！", c_Green, t_Hint);
    return false;
  }
  const std::string reason = MerchantReason(m);
  // Crediting comes first because it can fail at the gold limit; the item is then still in the bag
  // and nothing has to be undone.
  if (!p.IncGold(static_cast<std::uint64_t>(price), reason)) {
    p.SendDefMessage(SM_USERSELLITEM_FAIL, 0, 0, 0, 0, {});
    p.SysMsg("出售失败，货币持有上限！", c_Green, t_Hint);
    return false;
  }
  p.SendMoney();
  MerchantCastleShare(m, price);
  p.SendDefMessage(SM_USERSELLITEM_OK, 0, 0, 0, 0, {});
  // The item leaves the bag and, unless it is a stack, joins the stock.
  std::unique_ptr<TUserItem> sold;
  p.Bagt().DelItem1(sMakeIndex, 0, true, std::string(), 0, false, 0, "11唯一ID删除", &sold);
  // DelItem1 hands the removed item over through sold. A stack is not stocked and is destroyed
  // with sold when the function returns.
  if (sold && sold->GetnOverLap() == 0) AddItemToGoodsList(m, sold);
  p.WeightChanged();
  m.FSaveGoodsRun = true;
  return true;
}

void ClientQuerySellPrice(TMerchant& m, TPlayObject& p, const TUserItem& item) {
  const std::int64_t price = GetSellItemPrice(GetUserItemPrice(m, item, 100));
  p.SendDefMessage(SM_SENDBUYPRICE, std::max<std::int64_t>(price, 0), 0, 0, 0, {});
}

namespace {

// The share of the missing durability of a third of the price.
std::int64_t RepairCostOf(std::int64_t price, const TUserItem& item) {
  if (item.DuraMax <= 0) return price;
  // The third is an integer division. A price of 1000 gives 333; with DuraMax 5000 and durability
  // 2000 the cost is 333 / 5000 * 3000 = 199.8, rounded to 200.
  const double third = static_cast<double>(price / 3);
  return RoundHalfEven(third / item.DuraMax * (item.DuraMax - item.GetDura()));
}

}  // namespace

std::int64_t StdSuperRepairCost(const TUserItem& item) {
  const std::int64_t price = GetUserItemPriceStd(item);
  std::int64_t cost = 0;
  if (price > 0 && item.DuraMax > item.GetDura()) cost = RepairCostOf(price, item);
  return std::max<std::int64_t>(cost * g_DataConfig->nSuperRepairPriceRate, 0);
}

std::int64_t ClientQueryRepairCost(TMerchant& m, TPlayObject& p, const TUserItem& item, bool avBoStd,
                                   bool avSuperRepair) {
  // This case needs neither merchant nor player, and it sends nothing.
  if (avBoStd && avSuperRepair) return StdSuperRepairCost(item);
  const std::int64_t price =
      avBoStd ? GetUserItemPriceStd(item) : GetUserPrice(m, &p, GetUserItemPrice(m, item, 100));
  std::int64_t cost = 0;
  if (price > 0 && item.DuraMax > item.GetDura()) cost = RepairCostOf(price, item);
  if (avSuperRepair || SuperRepair(p)) {
    // -1 marks a service the merchant does not offer. The floor below turns it into 0, so the
    // client sees 0 for this as well as for an undamaged item.
    cost = (avBoStd || m.m_boS_repair) ? cost * g_DataConfig->nSuperRepairPriceRate : -1;
  } else if (!avBoStd && !m.m_boRepair) {
    cost = -1;
  }
  cost = std::max<std::int64_t>(cost, 0);
  if (!avSuperRepair) p.SendDefMessage(SM_SENDREPAIRCOST, cost, 0, 0, 0, {});
  return cost;
}

// Charges the player, restores the durability and then runs the matching result page. Nothing on
// the item changes until DecGold has succeeded.
bool ClientRepairItem(TMerchant& m, TPlayObject& p, TUserItem& item) {
  const bool super = SuperRepair(p);
  const bool allowed = super ? m.m_boS_repair : m.m_boRepair;
  if (p.m_sScriptLable == "@fail_s_repair") {
    p.SendDefMessage(SM_USERREPAIRITEM_FAIL, 0, 0, 0, 0, {});
    return false;
  }
  std::int64_t price = GetUserPrice(m, &p, GetUserItemPrice(m, item, 100));
  if (super) price *= g_DataConfig->nSuperRepairPriceRate;
  const TItem* def = TradeDef(item.GetwIndex());
  if (!def) return false;
  if (!allowed || price <= 0 || item.DuraMax <= item.GetDura() || def->StdMode == 43) {
    p.SendDefMessage(SM_USERREPAIRITEM_FAIL, 0, 0, 0, 0, {});
    return false;
  }
  const std::int64_t cost = std::max<std::int64_t>(RepairCostOf(price, item), 0);
  if (!p.DecGold(static_cast<std::uint64_t>(cost), MerchantReason(m))) {
    // -1 tells the client that the payment failed; the other refusals send 0.
    p.SendDefMessage(SM_USERREPAIRITEM_FAIL, -1, 0, 0, 0, {});
    return false;
  }
  p.SendMoney();
  MerchantCastleShare(m, cost);
  if (!super) {
    const std::int32_t dec = g_DataConfig->nRepairItemDecDura;
    // An ordinary repair costs some maximum durability. With DuraMax 5000, durability 2000 and a
    // divisor of 30, 3000 / 30 = 100 is lost, leaving 4900. This must run before SetDura, which
    // closes the gap it measures. A divisor of 0 or less turns the wear off.
    if (dec > 0) item.DuraMax -= (item.DuraMax - item.GetDura()) / dec;
  }
  item.SetDura(item.DuraMax);
  p.SendDefMessage(SM_USERREPAIRITEM_OK_NEW, 0, item.GetDura(), item.DuraMax, 0,
                   sMakeIndexToJsonStr(item.GetsMakeIndex()));
  TScriptPlayerRef ref(&p);
  GotoLable(m, ref.get(), super ? "~@s_repair" : "~@repair");
  p.SendUpdateItem(item, 0);
  return true;
}

}  // namespace quarn
