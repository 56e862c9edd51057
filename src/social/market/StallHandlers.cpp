/*
 * Runs player stalls: opening one with a list of goods, showing it to visitors, selling from it
 * and closing it. Goods on sale stay in the seller's bag; an entry in m_StallList and the item's
 * btWhere mark them, and the two must change together. The stall flag decides the outcome: opening
 * clears it, StallPutUp sets it again for goods it accepts, and StopStall then finishes as open or
 * closed. A purchase changes both players directly, so buyer and seller must be on the same world
 * thread.
 */
#include "social/market/StallHandlers.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/NumberText.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/items/PlayItemUtil.h"
#include "social/DealMoves.h"
#include "social/SocialWorld.h"
#include "social/market/MarketUtil.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureWorld.h"
#include "world/maps/Envir.h"
#include "world/thread/PlayManager.h"

namespace quarn {

namespace {

using TStallJson = TMarketJson;

constexpr std::int32_t LOG_STALL_UP = 2131, LOG_STALL_DOWN = 2132, LOG_STALL_SELL = 2133, LOG_STALL_BUY = 2134;
constexpr std::int32_t kStallHintSellReLevel = 68, kStallHintSellLevel = 69;
constexpr std::int32_t kStallHintBuyReLevel = 70, kStallHintBuyLevel = 71;
constexpr std::int32_t kStallHintCurrency = 72;
constexpr std::int8_t kStallPlaceShown = 100;
// As a signed byte this is -1, the mark of an item that simply lies in the bag.
constexpr std::int8_t kStallPlaceBag = static_cast<std::int8_t>(255);
constexpr std::uint8_t kStallDirection = 5;
constexpr std::int32_t kStallForbidProp = 9;
constexpr std::int32_t kStallBoundBit = 256;
constexpr std::size_t kStallForbidHintBytes = 48;

// Counts UTF-8 characters, not bytes, by skipping continuation bytes (10xxxxxx): "小店" is 6 bytes
// but counts as 2.
std::size_t StallChars(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Entries hold the item's identity text, not a pointer, and are looked up afresh at each use. An
// item that no longer exists gives null, which callers have to skip.
TUserItem* StallItem(const TStallInfo& e) { return G_ItemIdent ? G_ItemIdent->GetObj(e.sItemGuid) : nullptr; }

bool StallOpen(const TPlayObject& p) { return p.TCellCreature::m_boStallFlag; }
void SetStallOpen(TPlayObject& p, bool on) { p.TCellCreature::m_boStallFlag = on; }

// Tells the surroundings the current name, flag and position. Call it after these are settled: on
// closing it has to carry open 0 and the emptied name.
void StallStatus(TPlayObject& p) {
  TStallJson j;
  j["userid"] = p.m_sUserID;
  j["stallname"] = p.m_sStallName;
  j["open"] = StallOpen(p) ? 1 : 0;
  j["x"] = p.m_nCurrX.Get();
  j["y"] = p.m_nCurrY.Get();
  j["dir"] = p.m_btDirection;
  if (p.uMsg) p.uMsg->SendRefMsg(RM_STALLSTATUS, 0, 0, 0, 0, MarketDump(j));
}

// Every entry from the last to the first goes back to the bag place.
void StallTakeDown(TPlayObject& p, bool log) {
  // The items never left the bag, so resetting the mark is enough. Entries whose item is gone are
  // skipped, and the list is emptied all the same. ClientOpenStall passes log = false because it
  // is replacing the list, not closing the stall.
  for (auto it = p.m_StallList.rbegin(); it != p.m_StallList.rend(); ++it) {
    TUserItem* item = StallItem(*it);
    if (!item) continue;
    item->btWhere = kStallPlaceBag;
    const TItem* def = StdItemOf(item->GetwIndex());
    if (log && def && def->btRecordLog == 1) ItemLog(p, LOG_STALL_DOWN, *item, item->GetMakeIndex(), 1, 0, "摆摊下架");
  }
  p.m_StallList.clear();
}

// The seller of a click or purchase: online, stalling and on this world
// thread (a buyer changes the seller's bag and money directly).
TPlayObject* StallSeller(const std::string& userId) {
  TPlayObject* s = userId.empty() ? nullptr : SocialOnline(userId);
  if (!s) return nullptr;
  // Asked before any field of his is read.
  if (!OnPlayersThread(*s)) {
    OutErrorLogF("stall of %s: the seller is on another world thread", userId.c_str());
    return nullptr;
  }
  return StallOpen(*s) ? s : nullptr;
}

void StallShow(TPlayObject& viewer, TPlayObject& seller) {
  TStallJson items = TStallJson::array();
  for (const TStallInfo& e : seller.m_StallList) {
    TUserItem* item = StallItem(e);
    if (!item) continue;
    // Exceptions are switched off, so text that does not parse gives a value that is not an object
    // and the entry is skipped; the rest of the stall is still shown.
    TStallJson o = TStallJson::parse(UserItemToClient(*item, seller.m_sUserID), nullptr, false);
    if (!o.is_object()) continue;
    o["price"] = e.nPrice;
    o["goldtype"] = e.nGoldType;
    items.push_back(std::move(o));
  }
  TStallJson j;
  j["userid"] = seller.m_sUserID;
  j["name"] = seller.m_sStallName;
  // The size is read before the array is moved on the next line; afterwards it would be 0. It
  // counts the items really shown, which may be fewer than the list's entries.
  j["count"] = items.size();
  j["items"] = std::move(items);
  viewer.SendDefMessage(SM_USERSTALL, 0, 0, 0, 0, MarketDump(j));
}

// "1#2##x" gives 1, 2 and -1: empty parts are dropped and unreadable ones become -1. A request
// naming currency -1 could match that, but StallPutUp then finds no item definition for it and
// refuses.
std::vector<std::int64_t> StallCurrencies(const std::string& text) {
  std::vector<std::int64_t> out;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t next = text.find('#', at);
    if (next == std::string::npos) next = text.size();
    const std::string part = text.substr(at, next - at);
    if (!part.empty()) out.push_back(StrToInt64Def(part, -1));
    at = next + 1;
  }
  return out;
}

// Puts up the items of an open request in order; the first failure ends
// the loop. A forbidden item clears the stall flag.
void StallPutUp(TPlayObject& p, const TStallJson& items) {
  // What a failure leaves behind depends on the flag. If the third item has a bad price, the first
  // two stay on sale, because each accepted item sets the flag. If it is forbidden, the flag is
  // cleared and the StopStall that follows takes all of them down.
  const TGameConfig& cfg = MarketCfg();
  const std::vector<std::int64_t> allowed = StallCurrencies(cfg.sBaiTanMoneyType);
  for (const TStallJson& e : items) {
    if (!e.is_object()) return;
    const std::string key = MarketText(e, "SMakeIndex");
    TUserItem* item = key.empty() ? nullptr : p.Bagt().GetItems(key);
    // The second test stops one item from being listed twice by the same request.
    if (!item || p.IsStallItem(item)) return;
    const std::int64_t gold = MarketInt(e, "goldtype");
    if (std::find(allowed.begin(), allowed.end(), gold) == allowed.end()) {
      p.SysMsgHint(kStallHintCurrency);
      return;
    }
    const std::int64_t price = MarketInt(e, "price");
    if (price <= 0) {
      p.SysMsg("摆摊价格无效，请重新输入!", c_Red, t_Hint);
      return;
    }
    // price is positive here, so the unsigned comparisons are exact.
    const auto uprice = static_cast<std::uint64_t>(price);
    if (uprice < cfg.nBaiTanMinPrice) {
      p.SysMsg(SocialFill("摆摊价格不能低于%s!", {std::to_string(cfg.nBaiTanMinPrice)}), c_Red, t_Hint);
      return;
    }
    // The 32-bit limit applies whatever the settings allow, because the entry stores the price as
    // a 32-bit number.
    if (uprice > cfg.nBaiTanMaxPrice || price > INT32_MAX) {
      p.SysMsg(SocialFill("摆摊价格不能高于%s!", {std::to_string(cfg.nBaiTanMaxPrice)}), c_Red, t_Hint);
      return;
    }
    const TItem* def = StdItemOf(item->GetwIndex());
    // A currency is itself an item definition, so a type without one cannot be used. The range
    // test comes before the narrowing, which could otherwise turn a large number into a valid
    // index.
    const TItem* money = gold >= 0 && gold <= INT32_MAX ? StdItemOf(static_cast<std::int32_t>(gold)) : nullptr;
    if (!def || !money || def->IsContainProp(kStallForbidProp) || (item->GetAddValue(1) & kStallBoundBit) != 0) {
      if (def) p.SysMsg(std::string(CutGbk(MarketItemName(*item) + " 此物品禁止摆摊!", kStallForbidHintBytes)), c_Red, t_Hint);
      SetStallOpen(p, false);
      return;
    }
    // Mark and entry are set together; StallTakeDown relies on the entry to find the mark it must
    // reset.
    item->btWhere = kStallPlaceShown;
    p.m_StallList.push_back({ItemIdentText(*item), static_cast<std::int32_t>(price), static_cast<std::uint8_t>(gold)});
    if (def->btRecordLog == 1)
      ItemLog(p, LOG_STALL_UP, *item, item->GetMakeIndex(), 1, 0,
              SocialFill("摆摊上架|%s|%s", {std::to_string(gold), std::to_string(price)}));
    // Set after each accepted item, so one success is enough for an open stall. The label below
    // likewise runs once per item, not once per stall.
    SetStallOpen(p, true);
    p.FuncNpcCall("@StartMyShopOK");
  }
}

}  // namespace

void ClientOpenStall(TPlayObject& p, const std::string& body) {
  if (body.empty()) return;
  const TStallJson j = MarketParse(body, kStallMaxBody);
  if (j.is_null()) return;
  std::string name = MarketText(j, "name");
  // A blank or overlong name is replaced by one built from the character's name; it does not end
  // the request.
  if (name.find_first_not_of(" \t\r\n") == std::string::npos || StallChars(name) > kStallNameMax)
    name = p.m_sCharName + "的小店";
  p.m_sStallName = name;
  // Cleared before the checks, so a refusal further down closes a stall that was already open.
  SetStallOpen(p, false);
  // The checks sit in a lambda so that each early return still reaches StopStall below, which
  // reads the flag and settles the stall.
  [&] {
    TEnvirnoment* env = p.m_PEnvir;
    if (!env || !env->Flag.boALLOWUSEMYSHOP) {
      p.SysMsg("此地图不允许摆摊!", c_Red, t_Hint);
      return;
    }
    if (!p.InSafeZone()) {
      p.SysMsg("安全区外不允许摆摊!", c_Red, t_Hint);
      return;
    }
    const std::int32_t range = env->Flag.nMyShopRange;
    // The area is a square around the map's stall point: with a centre of 100 and a range of 5,
    // both coordinates may differ by up to 5, so x runs from 95 to 105. A range of 0 means no
    // limit.
    if (range != 0 && (std::abs(p.m_nCurrX - env->Flag.nMyShopX) > range || std::abs(p.m_nCurrY - env->Flag.nMyShopY) > range)) {
      p.SysMsg("超出摆摊范围!", c_Red, t_Hint);
      return;
    }
    const TGameConfig& cfg = MarketCfg();
    if (!MarketLevelOk(p, cfg.nBaiTanSellMinZsLv, cfg.nBaiTanSellMinLv, kStallHintSellReLevel, kStallHintSellLevel))
      return;
    auto items = j.find("items");
    if (items == j.end() || !items->is_array()) return;
    // The label refuses the stall by setting this flag to true, so an old value must not survive
    // into the call.
    p.m_qfTempBoolean = false;
    p.FuncNpcCall("@StartMyShop");
    if (p.m_qfTempBoolean) return;
    // The old list goes first, so items listed before can be put up again instead of being turned
    // down as already on the stall.
    StallTakeDown(p, false);
    StallPutUp(p, *items);
  }();
  StopStall(p, false);
}

// Settles the stall either way: with the flag set it turns the player and adds the buff, otherwise
// it clears name, goods and buff. `forced` clears the flag first and so always closes. The status
// goes out last, when everything it reports is final.
void StopStall(TPlayObject& p, bool forced) {
  if (forced) SetStallOpen(p, false);
  ICreatureBuff* buff = p.Buff();
  if (StallOpen(p)) {
    p.TurnTo(kStallDirection);
    if (buff) buff->AddBuff(kStallBuffId, 0);
  } else {
    p.m_sStallName.clear();
    StallTakeDown(p, true);
    p.FuncNpcCall("@StopMyShop");
    if (buff) buff->DelBuff(kStallBuffId);
  }
  StallStatus(p);
}

void ClientQueryStall(TPlayObject& p, const std::string& body) {
  const TStallJson j = MarketParse(body, kStallMaxBody);
  if (j.is_null()) return;
  if (TPlayObject* seller = StallSeller(MarketText(j, "userid"))) StallShow(p, *seller);
}

// Whatever happens once the seller is found, the buyer gets the stall's current list again. Inside
// the lambda the order matters: checks, item out of the seller's bag, payment, credit, records,
// item to the buyer.
void ClientBuyStallitem(TPlayObject& p, const std::string& body) {
  const TStallJson j = MarketParse(body, kStallMaxBody);
  if (j.is_null()) return;
  if (!p.IsEnoughBag(1)) {
    p.SysMsg("背包已满，购买失败！", c_Red, t_Hint);
    return;
  }
  const TGameConfig& cfg = MarketCfg();
  if (!MarketLevelOk(p, cfg.nBaiTanBuyMinZsLv, cfg.nBaiTanBuyMinLv, kStallHintBuyReLevel, kStallHintBuyLevel)) return;
  TPlayObject* seller = StallSeller(MarketText(j, "userid"));
  if (!seller || seller == &p) return;
  std::string key;
  if (auto it = j.find("items"); it != j.end() && it->is_object()) key = MarketText(*it, "SMakeIndex");
  [&] {
    // Runs from the last entry to the first; testing before the decrement lets the unsigned index
    // end at 0 and copes with an empty list.
    for (std::size_t i = seller->m_StallList.size(); i-- > 0;) {
      // A copy, because the entry is erased below while its price and currency are still needed.
      const TStallInfo e = seller->m_StallList[i];
      TUserItem* item = StallItem(e);
      if (!item || key.empty() || item->MakeIndexEx() != key) continue;
      const TItem* def = StdItemOf(item->GetwIndex());
      if (!def) return;
      const std::int32_t count = std::max(item->GetnOverLap(), 1);
      if (p.FuncNpcCallByStop("@BuyStall", {MarketItemName(*item), std::to_string(count), std::to_string(e.nGoldType),
                                             std::to_string(e.nPrice)}))
        return;
      // The price covers the whole stack and is not multiplied by the count.
      if (!p.CheckMoney(e.nGoldType, e.nPrice)) return;
      // The fee rounds down: a price of 150 at a rate of 5 gives 750 / 100 = 7, so the seller
      // receives 143 while the buyer pays 150. A rate above 100 leaves a credit of 0.
      const std::int64_t fee = std::max<std::int64_t>(std::int64_t{e.nPrice} * cfg.nBaiTanRate / 100, 0);
      const std::uint64_t credit = static_cast<std::uint64_t>(std::max<std::int64_t>(e.nPrice - fee, 0));
      // The seller must be able to take the proceeds before the buyer pays.
      const auto held = static_cast<std::uint64_t>(std::max<std::int64_t>(seller->QueryMoney(e.nGoldType), 0));
      // Comparing with the room left avoids a sum that could wrap; `held` is tested first because
      // the unsigned subtraction would wrap too. With a maximum of 1000 and 950 held, a credit of
      // 60 exceeds the 50 left and the sale is refused.
      if (credit > 0 && (held > cfg.nGoldNumMax || credit > cfg.nGoldNumMax - held)) {
        p.SysMsg("对方货币已达上限，购买失败！", c_Red, t_Hint);
        return;
      }
      // The item leaves the seller's bag first: nothing is paid for an
      // item that could not be taken.
      std::unique_ptr<TUserItem> sold;
      const std::string soldKey = item->MakeIndexEx();
      // The mark comes off before the removal and is put back if the bag keeps the item, so a
      // failed sale leaves it listed as before.
      item->btWhere = kStallPlaceBag;
      if (!seller->Bagt().DealDelItem(soldKey, 0, true, "", false, &sold) || !sold) {
        item->btWhere = kStallPlaceShown;
        return;
      }
      seller->m_StallList.erase(seller->m_StallList.begin() + static_cast<std::ptrdiff_t>(i));
      if (!p.ChangeMoney(e.nGoldType, '-', static_cast<std::uint64_t>(e.nPrice), 0, "购买摆摊", true)) {
        OutErrorLogF("stall sale of %s to %s: the payment failed; the item goes back", soldKey.c_str(),
                     p.m_sUserID.c_str());
        // The entry is already erased, so the item returns to the seller as an ordinary bag item
        // and is no longer on sale.
        if (!seller->AddItemToBag(sold, true, 0, false) && sold) KeepInBag(*seller, std::move(sold), "stall item given back");
        return;
      }
      if (credit > 0) seller->ChangeMoney(e.nGoldType, '+', credit, 0, "摆摊出售", true);
      if (def->btRecordLog == 1) {
        const std::string money = std::to_string(e.nGoldType) + "|" + std::to_string(e.nPrice);
        ItemLog(*seller, LOG_STALL_SELL, *sold, sold->GetMakeIndex(), count, count, "摆摊出售|" + money, &p);
        ItemLog(p, LOG_STALL_BUY, *sold, sold->GetMakeIndex(), count, count, "购买摆摊|" + money, seller);
      }
      // The sale is one move of the two records, each noting both sides,
      // saved as one pair: whichever the database server stores, the
      // other's side waits in the game database for the record that was
      // not stored.
      TDealSide bought, paid;
      // The buyer's side carries the full price, the seller's side the credit after the fee: -150
      // against +143 in the example above.
      bought.money.emplace_back(e.nGoldType, -static_cast<std::int64_t>(e.nPrice));
      // The item's text has to be taken here, because `sold` may be empty once the bag has
      // accepted it.
      bought.in.push_back(UserItemAsString(sold.get(), true));
      paid.money.emplace_back(e.nGoldType, static_cast<std::int64_t>(credit));
      paid.out.push_back(soldKey);
      // A bag that filled meanwhile mails the item instead of losing it.
      if (!p.AddItemToBag(sold, true, 0, false) && sold) KeepInBag(p, std::move(sold), "stall purchase");
      if (!BeginDealMove(*seller, paid, p, bought)) TPlayManager::SaveAfterMove(seller, &p);
      return;
    }
  }();
  StallShow(p, *seller);
  p.WeightChanged();
  seller->WeightChanged();
  // Closes the stall when its last item is gone, which also drops the seller's buff and stall
  // name.
  if (seller->m_StallList.empty()) StopStall(*seller, true);
}

namespace {

std::string StallBody(const TProcessMessage& m) { return ClientBodyText(m.sMsg); }

bool OpStallOpen(TPlayObject& p, TProcessMessage& m) {
  ClientOpenStall(p, StallBody(m));
  return false;
}
bool OpStallClick(TPlayObject& p, TProcessMessage& m) {
  ClientQueryStall(p, StallBody(m));
  return false;
}
bool OpStallBuy(TPlayObject& p, TProcessMessage& m) {
  ClientBuyStallitem(p, StallBody(m));
  return false;
}
bool OpStallStop(TPlayObject& p, TProcessMessage&) {
  // Without this test a stop message to a player who has no stall would still run the @StopMyShop
  // label and send a status.
  if (StallOpen(p)) StopStall(p, true);
  return false;
}

}  // namespace

void InstallStallRows() {
  RegisterPlayOperate(CM_OPENSTALL, "CM_OPENSTALL", &OpStallOpen);
  RegisterPlayOperate(CM_CLICKSTALL, "CM_CLICKSTALL", &OpStallClick);
  RegisterPlayOperate(CM_USERBUYSTALLITEM, "CM_USERBUYSTALLITEM", &OpStallBuy);
  RegisterPlayOperate(RM_StopStall, "RM_StopStall", &OpStallStop);
}

}  // namespace quarn
