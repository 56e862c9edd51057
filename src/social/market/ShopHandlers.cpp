/*
 * Lists shop rows for a player and carries a purchase from the first check to the delivered goods.
 * A page request, a single-row request and a purchase all pass through ShopVisible, so what can be
 * bought is what can be seen. Script labels answer through the player's m_qfTempBoolean, which is
 * cleared before such a call and read right after it. A purchase runs its checks first, then pays,
 * then records the bought count, then hands over the goods; bag or mail is settled before payment.
 * Bought counts live in the player's saved variables under the row id.
 */
#include "social/market/ShopHandlers.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "engine/mail/MailSender.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/Counters.h"
#include "foundation/globals/NumberText.h"
#include "foundation/records/ItemSideTables.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "player/PlayMoves.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/PlayVar.h"
#include "player/items/PlayItemUtil.h"
#include "player/use/PlayDiyMsg.h"
#include "social/market/MarketUtil.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

using TShopJson = TMarketJson;

// The one btShowLable value for which a row's dates and times are looked at; rows with another
// badge ignore them.
constexpr std::int32_t kShopBadgeTimed = 3;
constexpr std::int32_t LOG_ShopBuy = 3122;
constexpr std::int32_t kShopTotalVar = 300;   // "M0"
constexpr std::int32_t kShopNameVar = 600;    // "S0"
constexpr std::uint16_t kShopDurableMode = 49;
constexpr std::int32_t kShopDurableScale = 10000;
constexpr std::uint16_t kShopWholeUseMode = 200;
constexpr std::int32_t kShopConsumeKind = 41;
constexpr char kShopNpcLockMsg[] = "禁止购买商铺物品";
constexpr char kShopMailedMsg[] = "背包已满或负重已满，请及时清理背包，道具已存放至邮件！";

// The saved count hangs on the row id alone, for example "nShopID_12" for row 12. Giving an
// existing id to other goods would let them inherit the counts players already have.
std::string ShopVarOf(std::int32_t id) { return "nShopID_" + std::to_string(id); }

// A player who has no saved variable for the row, or one whose text is not a number, counts as
// having bought 0.
std::int64_t ShopBought(TPlayObject& p, std::int32_t id) {
  const auto row = p.Vart().GetSaveVar(ShopVarOf(id));
  return row ? StrToInt64Def(row->sValue, 0) : 0;
}

// Once a first non-blank character is found, the search from the end must find one too, so the
// length is at least 1. Text of blanks alone gives an empty string.
std::string ShopTrim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Up to three whole numbers separated by any of `seps`; false when the
// text holds anything else.
bool ShopParts(const std::string& text, const char* seps, int (&out)[3], int& n) {
  // With "/-." the text "2024/5/1" gives 2024, 5, 1 and n = 3. Empty text fails because from_chars
  // finds no digits, and so does an empty part as in "1//2". Blanks are trimmed at the ends only:
  // "2024/ 5/1" is refused.
  n = 0;
  std::size_t at = 0;
  const std::string t = ShopTrim(text);
  while (at <= t.size() && n < 3) {
    std::size_t next = t.find_first_of(seps, at);
    if (next == std::string::npos) next = t.size();
    const char* b = t.data() + at;
    const char* e = t.data() + next;
    const auto r = std::from_chars(b, e, out[n]);
    if (r.ec != std::errc() || r.ptr != e) return false;
    ++n;
    // After the last part this becomes size + 1, which tells a finished text from one with
    // something left over. "1/2/3/4" stops after three numbers with at = 6 and size 7, so the
    // final test answers false.
    at = next + 1;
  }
  return at > t.size();
}

// A date "yyyy/mm/dd" (any of "/-." between) as yyyymmdd; -1 when empty
// or not a date (no bound).
std::int64_t ShopDate(const std::string& text) {
  int v[3] = {};
  int n = 0;
  if (!ShopParts(text, "/-.", v, n) || n != 3) return -1;
  // The weights keep calendar order, so dates can be compared as plain numbers: 2024/5/1 becomes
  // 20240501, which is below 20240510.
  return v[0] * 10000LL + v[1] * 100 + v[2];
}

// A time of day "hh:mm[:ss]" in seconds; -1 when empty or not a time.
std::int64_t ShopTime(const std::string& text) {
  int v[3] = {};
  int n = 0;
  if (!ShopParts(text, ":", v, n) || n < 2) return -1;
  // "08:30" gives 30600. Left-out seconds count as 0, so an end time of "23:59" means 86340 and
  // the row closes after 23:59:00.
  return v[0] * 3600LL + v[1] * 60 + (n == 3 ? v[2] : 0);
}

// localtime_r fills the caller's own struct instead of the shared one localtime uses, so other
// threads cannot change the result.
std::tm ShopLocalNow() {
  const std::time_t t = static_cast<std::time_t>(GetUnixTime());
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// The cheap tests come first, and the script label runs just for rows that passed them. The flag
// must be cleared before the call, since a true left by an earlier label would hide the row; a
// label that sets it to true hides the row. A row without a script id is shown.
bool ShopVisible(TPlayObject& p, const TShopItem& row, const std::tm& now) {
  if (!StdItemOf(row.nItemId)) return false;
  if (!ShopRowInWindow(row, now)) return false;
  p.m_qfTempBoolean = false;
  const std::string id = ShopTrim(row.sShowScriptId);
  if (!id.empty()) p.FuncNpcCall("@CanShowShopItem" + id);
  return !p.m_qfTempBoolean;
}

// A row with fewer than two entries in ArrCostType is priced in nCostType. Otherwise the client
// gets the whole list and, as CostID, its last entry: {1, 2} is sent as ArrConstID [1, 2] with
// CostID 2.
void ShopCosts(TShopJson& o, const TShopItem& row) {
  if (row.ArrCostType.size() < 2) {
    o["CostID"] = row.nCostType;
    return;
  }
  TShopJson a = TShopJson::array();
  for (std::uint8_t c : row.ArrCostType) a.push_back(c);
  o["ArrConstID"] = std::move(a);
  o["CostID"] = row.ArrCostType.back();
}

// BuyCount and sortindex go out with a page but not with a single row, and BuyCount only where the
// row has a positive limit.
TShopJson ShopRowJson(TPlayObject& p, const TShopItem& row, bool page) {
  const TItem* def = StdItemOf(row.nItemId);
  TShopJson o;
  o["Index"] = row.nID;
  o["Id"] = row.nItemId;
  o["Look"] = def ? def->Looks : 0;
  o["Name"] = row.sName;
  o["LimitType"] = row.btLimitType;
  o["LimitCount"] = row.nLimitCount;
  if (page && row.nLimitCount > 0) o["BuyCount"] = ShopBought(p, row.nID);
  ShopCosts(o, row);
  o["Price"] = row.nPrice;
  if (page) o["sortindex"] = row.nIndex;
  o["NowPrice"] = row.nNowPrice;
  o["ShowLable"] = row.btShowLable;
  o["CountMin"] = row.nCountMin;
  o["CountMax"] = row.nCountMax;
  return o;
}

// The answer points into the list, so the caller has to keep its handle on the list for as long as
// it uses the row. With a repeated id the first row wins.
const TShopItem* ShopRow(const TShopList& list, std::int32_t id) {
  for (const TShopItem& r : list)
    if (r.nID == id) return &r;
  return nullptr;
}

// The bag cells the goods need (each single item one, each full or part
// stack one).
std::int64_t ShopCells(const TItem& def, std::int64_t count) {
  // Rounds up, so a part stack takes a whole cell: 250 pieces at 99 to a stack give (250 + 98) /
  // 99 = 3. An nOverLap below 1 marks goods that do not stack and also keeps the division away
  // from zero.
  if (def.nOverLap < 1) return count;
  return (count + def.nOverLap - 1) / def.nOverLap;
}

// Builds one item with a make index of its own; `stack` is 0 for goods that do not stack. The item
// is complete, with binding, source and the bag hook done, before it is logged and handed to
// ShopDeliver.
std::unique_ptr<TUserItem> ShopMakeItem(TPlayObject& p, const TItem& def, const TShopItem& row, std::int32_t stack) {
  const TGameConfig* cfg = g_DataConfig.Get();
  auto item = std::make_unique<TUserItem>();
  item->SetwIndex(row.nItemId);
  item->ResetMakeIndex(GetItemNumberEx(p.m_sUserID), cfg ? cfg->nServerId : 0);
  const std::int32_t duraMax = static_cast<std::int32_t>(def.DuraMax);
  item->SetDura(duraMax);
  item->DuraMax = duraMax;
  // These goods start at durability 1 with a maximum 10000 times the defined one: a DuraMax of 5
  // becomes 50000. The product is formed in 64 bits and capped, because from 214749 upwards it
  // would no longer fit in 32 bits.
  if (def.nOverLap < 1 && def.StdMode == kShopDurableMode) {
    item->SetDura(1);
    item->DuraMax = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{duraMax} * kShopDurableScale, INT32_MAX));
  }
  if (stack > 0) item->SetnOverLap(stack);
  item->SetAddValue(1, row.nBindRules);
  if (cfg && cfg->boItemDropSource)
    AddSrcToItem(*item, p.m_PEnvir ? p.m_PEnvir->sMapDesc : std::string(), "商铺购买", p.m_sCharName,
                 static_cast<std::int32_t>(GetUnixTime()), ditMall);
  p.BeforeAdditemtoBag(*item, false);
  if (def.btRecordLog) ItemLog(p, LOG_ShopBuy, *item, item->GetMakeIndex(), std::max(stack, 1), 0, "商铺购买");
  return item;
}

// Puts the goods into the bag; the key of the last item made.
std::string ShopDeliver(TPlayObject& p, const TItem& def, const TShopItem& row, std::int64_t count) {
  std::string last;
  auto put = [&](std::int32_t stack) {
    std::unique_ptr<TUserItem> item = ShopMakeItem(p, def, row, stack);
    // The key is copied before the item is handed over, because the pointer may be empty once the
    // bag has taken it, while the auto-use below and the caller still need the key.
    const std::string key = item->MakeIndexEx();
    // The cells were counted before paying; anything the bag still refuses
    // goes by mail, or stays in the bag beyond its size, rather than being
    // lost.
    if (!p.AddItemToBag(item, true, 0, false) && item) KeepInBag(p, std::move(item), "shop purchase");
    last = key;
    if (row.btIsAutoUse != 1) return;
    // For this mode and shape one use request covers the whole stack, 5 for a stack of 5. Other
    // goods have one piece used per item made.
    const bool whole = def.StdMode == kShopWholeUseMode && def.Shape == 1;
    p.ClientUseItems(key, whole ? std::max(stack, 1) : 1);
  };
  if (def.nOverLap < 1) {
    for (std::int64_t i = 0; i < count; ++i) put(0);
  } else {
    // Splits in the same way ShopCells counted: 250 at 99 to a stack makes 99, 99 and 52, which is
    // three cells.
    for (std::int64_t left = count; left > 0;) {
      const std::int32_t stack = static_cast<std::int32_t>(std::min<std::int64_t>(def.nOverLap, left));
      put(stack);
      left -= stack;
    }
  }
  return last;
}

// The goods of a paid purchase by mail: a move of the payer's record whose
// side is the price it paid.
bool ShopMail(TPlayObject& p, const TShopItem& row, std::int64_t count, const TMoveSide& paid) {
  auto mail = std::make_unique<TMailInfo>();
  mail->btType = 0;
  mail->sUserID = p.m_sUserID;
  mail->sSendName = "系统";
  mail->sLable = "商城购买";
  TShopJson entry;
  // The whole count travels as one entry, not split into stacks as in ShopDeliver.
  entry["Count"] = count;
  entry["Index"] = row.nItemId;
  entry["Bind"] = row.nBindRules;
  mail->sItem = MarketDump(TShopJson::array({entry}));
  // Stored and Forwarded both count as sent. On any other result the caller pays the price back,
  // so a new result that means success has to be added here.
  const TMailResult r = MailFromRecord(p, std::move(mail), paid);
  return r == TMailResult::Stored || r == TMailResult::Forwarded;
}

// The currencies a purchase is paid in (each once).
std::vector<std::int32_t> ShopCostIds(const TShopItem& row, bool multi) {
  // Repeats are dropped because the buyer compares balances per id: {3, 5, 3} gives {3, 5},
  // whereas a second 3 would note the same deduction twice.
  std::vector<std::int32_t> ids;
  if (!multi) ids.push_back(row.nCostType);
  for (std::uint8_t id : multi ? row.ArrCostType : std::vector<std::uint8_t>{})
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  return ids;
}

}  // namespace

// Dates and times are separate tests, so the time range applies on each day of the date range:
// 2024/5/1 to 2024/5/7 with 20:00 to 22:00 is open two hours a day. Both ends are included, and a
// bound of -1 is skipped.
bool ShopRowInWindow(const TShopItem& row, const std::tm& local) {
  if (row.btShowLable != kShopBadgeTimed) return true;
  const std::int64_t today = (local.tm_year + 1900) * 10000LL + (local.tm_mon + 1) * 100 + local.tm_mday;
  const std::int64_t secs = local.tm_hour * 3600LL + local.tm_min * 60 + local.tm_sec;
  const std::int64_t startDate = ShopDate(row.StartDate), endDate = ShopDate(row.EndDate);
  const std::int64_t startTime = ShopTime(row.StartTime), endTime = ShopTime(row.EndTime);
  if (startDate >= 0 && today < startDate) return false;
  if (endDate >= 0 && today > endDate) return false;
  if (startTime >= 0 && secs < startTime) return false;
  if (endTime >= 0 && secs > endTime) return false;
  return true;
}

// All rows are judged by one reading of the clock. The answer goes out even when nothing is
// visible or the table is missing, as an empty array.
void ClientGetShop(TPlayObject& p, std::int32_t page) {
  TShopJson list = TShopJson::array();
  const std::tm now = ShopLocalNow();
  if (auto rows = ItemSideTables().Shoplist.Get()) {
    for (const TShopItem& row : *rows)
      if (row.btLeafType == page && ShopVisible(p, row, now)) list.push_back(ShopRowJson(p, row, true));
  }
  p.SendDefMessage(SM_SHOPITEM, page, 0, 0, 0, MarketDump(list));
}

// An unknown id and a row hidden from this player get the same answer, an empty object.
void ClientGetShopID(TPlayObject& p, std::int32_t id) {
  TShopJson o = TShopJson::object();
  auto rows = ItemSideTables().Shoplist.Get();
  if (const TShopItem* row = rows ? ShopRow(*rows, id) : nullptr; row && ShopVisible(p, *row, ShopLocalNow()))
    o = ShopRowJson(p, *row, false);
  p.SendDefMessage(SM_SHOPITEMID, id, 0, 0, 0, MarketDump(o));
}

// Up to the payment a refusal returns false with nothing charged or counted. Keep new checks above
// the payment, and keep the money check below the veto label, since a script may change what the
// player owns.
bool ClientBuyShopItem(TPlayObject& p, std::int32_t id, std::int64_t count) {
  if (p.m_boNpcLock) {
    PlayMenuMsg(p, kShopNpcLockMsg);
    return false;
  }
  auto rows = ItemSideTables().Shoplist.Get();
  const TShopItem* rowp = rows ? ShopRow(*rows, id) : nullptr;
  if (!rowp) return false;
  const TShopItem& row = *rowp;
  // Only a row the page would list is sold: not one out of its dates or
  // hidden by its show label, whatever id the client sends.
  if (!ShopVisible(p, row, ShopLocalNow())) {
    OutErrorLogF("shop purchase of %s refused: row %d is not on sale to this player", p.m_sUserID.c_str(), row.nID);
    return false;
  }
  // A reduced price applies from 1 upwards; 0 means there is none. With nPrice 100 and nNowPrice
  // 80, three pieces cost 240.
  const std::int64_t unit = row.nNowPrice >= 1 ? row.nNowPrice : row.nPrice;
  const TItem* def = StdItemOf(row.nItemId);
  if (!def || count < 1 || count > kShopMaxTotal) return false;
  const std::int64_t total = unit * count;
  // The cap lies below the 32-bit maximum, so narrowing the total for ChangeMoneyShopEx further
  // down loses nothing.
  if (total < 1 || total > kShopMaxTotal) return false;
  const TGameConfig* cfg = g_DataConfig.Get();
  const bool cross = cfg && cfg->nKuafuServer == 1;
  // Goods the bag cannot hold whole go by mail whole; the cross server
  // keeps no mail, so there the purchase ends before anything is paid.
  const std::int64_t cells = ShopCells(*def, count);
  const bool mailMode = cells > INT32_MAX || !p.IsEnoughBag(static_cast<std::int32_t>(cells));
  if (mailMode && cross) return false;
  // Total, count and name are set before the veto label runs, so its script can read them as M0,
  // N0 and S0.
  p.Vart().SetVar(kShopTotalVar, total, "M0");
  p.Vart().SetVar(GetValNameNo("N0"), count, "N0");
  p.Vart().SetStringVal(kShopNameVar, def->Name, "S0");
  p.m_qfTempBoolean = false;
  if (const std::string veto = ShopTrim(row.sBuyScriptId); !veto.empty()) {
    p.FuncNpcCall("@CanBuyShopItem" + veto);
    if (p.m_qfTempBoolean) return false;
  }
  const bool multi = row.ArrCostType.size() >= 2;
  if (multi ? !p.CheckMoneyShopEx(row.ArrCostType, total) : !p.CheckMoney(row.nCostType, total)) return false;
  if (row.nCountMin >= 1 && count < row.nCountMin) return false;
  if (row.nCountMax >= 1 && count > row.nCountMax) return false;
  // With a limit of 5 and 3 already bought, 2 more pass and 3 are refused, because 3 + 3 exceeds
  // 5.
  const std::int64_t bought = row.btLimitType != 0 ? ShopBought(p, row.nID) : 0;
  if (row.btLimitType != 0 && bought + count > row.nLimitCount) return false;
  // Goods by mail: the mail's move carries what the payment took, and no
  // save of the player goes out between the payment and the move's note
  // (a hook of the payment may ask for one).
  std::optional<TMoveSaveHold> hold;
  if (mailMode) hold.emplace(p);
  const std::vector<std::int32_t> costIds = ShopCostIds(row, multi);
  std::vector<std::int64_t> before;
  for (std::int32_t id : costIds) before.push_back(p.QueryMoney(id));
  const bool paid =
      multi ? p.ChangeMoneyShopEx(row.ArrCostType, static_cast<std::int32_t>(total), "商铺多币购买", true)
            : p.ChangeMoney(row.nCostType, '-', static_cast<std::uint64_t>(total), 0, "商铺购买", true);
  if (!paid) return false;
  TMoveSide paidSide;
  // What was paid is measured from the balances, because the split of a price over several
  // currencies happens inside ChangeMoneyShopEx. If balances go from 300 and 900 to 0 and 700, the
  // side notes -300 and -200; an untouched currency is left out.
  for (std::size_t i = 0; i < costIds.size(); ++i)
    if (const std::int64_t d = p.QueryMoney(costIds[i]) - before[i]; d < 0) paidSide.money.emplace_back(costIds[i], d);
  if (row.btLimitType != 0)
    p.Vart().SetSaveVar(ShopVarOf(row.nID), std::to_string(bought + count), true, VInteger, false);
  std::string made;
  if (mailMode) {
    p.SysMsg(kShopMailedMsg, c_Red, t_World);
    if (!ShopMail(p, row, count, paidSide)) {
      // Nothing was sent: the price goes back.
      OutErrorLogF("shop purchase of %s (row %d, %lld): the mail was not stored; the price goes back",
                   p.m_sUserID.c_str(), row.nID, static_cast<long long>(count));
      // The noted amounts are negative, so each is negated: -300 comes back as a credit of 300 in
      // the same currency.
      for (const auto& [id, d] : paidSide.money)
        p.ChangeMoney(id, '+', static_cast<std::uint64_t>(-d), 0, "商铺购买退还", true);
    }
  } else {
    made = ShopDeliver(p, *def, row, count);
  }
  // Sends the page again so the client sees the new BuyCount; rows without a limit have no count
  // to refresh.
  if (row.btLimitType != 0) ClientGetShop(p, row.btLeafType);
  // Goods sent by mail leave `made` empty, so this label runs for bag deliveries alone. It gets
  // the key of the last item made, which for several stacks is the final, possibly part, stack.
  if (!made.empty())
    p.FuncNpcCall("@BuyShopItem", {made, def->Name, std::to_string(count), std::to_string(row.nCostType),
                                   std::to_string(total), std::to_string(row.nID)});
  TShopJson ev;
  ev["shop_type"] = row.btLeafType;
  ev["get_prod_type"] = def->StdMode;
  ev["get_prod_id"] = def->nIdx;
  ev["get_prod_num"] = count;
  ev["consume_prod_type"] = kShopConsumeKind;
  ev["consume_prod_id"] = row.nCostType;
  ev["consume_prod_num"] = total;
  ReportPlayerDiyMsg(p, "_shop_buy_", MarketDump(ev));
  return true;
}

namespace {

bool OpShopPage(TPlayObject& p, TProcessMessage& m) {
  ClientGetShop(p, static_cast<std::int32_t>(m.nParam1));
  return false;
}
bool OpShopRow(TPlayObject& p, TProcessMessage& m) {
  ClientGetShopID(p, static_cast<std::int32_t>(m.nParam1));
  return false;
}
// The count is passed on as the client sent it; ClientBuyShopItem does the range checks.
bool OpShopBuy(TPlayObject& p, TProcessMessage& m) {
  ClientBuyShopItem(p, static_cast<std::int32_t>(m.nParam1), m.nParam2);
  return false;
}

}  // namespace

void InstallShopRows() {
  RegisterPlayOperate(CM_GETSHOP, "CM_GETSHOP", &OpShopPage);
  RegisterPlayOperate(CM_GETSHOPID, "CM_GETSHOPID", &OpShopRow);
  RegisterPlayOperate(CM_BUYSHOPITEM, "CM_BUYSHOPITEM", &OpShopBuy);
}

}  // namespace quarn
