// The trade guard of item actions (ResetDealingAction), the per-shop
// purchase counters and the remembered pick/drop item with the two item
// handles scripts use.
#include <algorithm>
#include <ctime>
#include <exception>
#include <string>

#include "foundation/Log.h"
#include "foundation/globals/NumberText.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/ItemSideTables.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "player/items/PlayItemUtil.h"

namespace quarn {

namespace {

// The item actions that cancel an open trade (CM_CLOSEPAIMAI is listed twice).
constexpr std::int32_t kDealingActions[] = {
    CM_DROPITEM,        CM_DROPITEM_NEW,     CM_PICKUP,           CM_TAKEONITEM,
    CM_TAKEONITEM_NEW,  CM_TAKEOFFITEM,      CM_TAKEOFFITEM_NEW,  CM_OPENSTALL,
    CM_CLICKSTALL,      CM_ADDPAIMAIITEM,    CM_QUERYSELFPAIMAI,  CM_CLOSEPAIMAI,
    CM_CLOSEPAIMAI,     CM_JOINPAIMAI,       CM_BACKPAIMAIITEM,   CM_EAT,
    CM_EAT_NEW,         CM_MERCHANTDLGSELECT, CM_USERSELLITEM,    CM_USERSELLITEM_NEW,
    CM_DROPGOLD,        CM_USERBUYITEM,      CM_BUYSHOPITEM,      CM_OVERLAPITEM,
    CM_OVERLAPITEM_NEW, CM_CLICKNEWBUTTON,   CM_PICKRANGITEMS,    CM_USERSTORAGEITEM,
    CM_USERSTORAGEITEM_NEW, CM_USERTAKEBACKSTORAGEITEM, CM_USERTAKEBACKSTORAGEITEM_NEW, CM_SelectBagSell,
    CM_AUTORECLAIM,     CM_RECLAIM};
// Fails the build when an entry is added or dropped without updating the count; 34 includes the
// repeated ident, so 33 distinct names are listed.
static_assert(std::size(kDealingActions) == 34);

// How often the tick looks at the calendar for the shop counters.
constexpr Tick kShopVarCheckMs = 5000;

// The saved variable's key: id 12 gives "nShopID_12". Counters already saved are found only while
// this format stays the same.
std::string ShopVarName(std::int32_t id) { return "nShopID_" + std::to_string(id); }

// Resets a counter that is above 0 (a counter at 0 is not written again).
void ResetShopCounter(TPlayObject& p, std::int32_t id) {
  const std::string name = ShopVarName(id);
  const auto row = p.Vart().GetSaveVar(name);
  // A missing row, text that is not a number, and zero or less all count as nothing to reset.
  if (!row || StrToInt64Def(row->sValue, 0) <= 0) return;
  p.Vart().SetSaveVar(name, "0", true, VInteger, false);
}

}  // namespace

// The result is true on every path, so it tells the caller nothing about whether a trade was
// cancelled. An ident of -1 cancels an open trade without consulting the table.
bool TPlayObject::ResetDealingAction(std::int32_t nMsgIdent) {
  if (!m_boDealing) return true;
  bool hit = nMsgIdent == -1;
  for (std::int32_t id : kDealingActions) {
    if (hit) break;
    hit = id == nMsgIdent;
  }
  if (hit) PlayDealCancel(*this);
  return true;
}

// Resets the counters of shop entries whose limit type equals btType; RunShopVarTick passes 1 on a
// new day and 2 on a new week.
void TPlayObject::IniShopVar(std::uint8_t btType) {
  const auto list = ItemSideTables().Shoplist.Get();
  if (!list) return;
  for (const TShopItem& e : *list)
    if (e.btLimitType == btType) ResetShopCounter(*this, e.nID);
}

// Takes ids separated by '#'. "12#x#7" is read as 12, -1 and 7: a part that is not a number
// becomes -1 and matches only an entry with that id. Ids absent from the shop list reset nothing.
void TPlayObject::ClearShopVar(const std::string& sID) {
  std::vector<std::int32_t> ids;
  // The bound includes size() so that an empty part after a final '#' is still read; substr
  // accepts that position and returns an empty string.
  for (std::size_t at = 0; at <= sID.size();) {
    const std::size_t next = sID.find('#', at);
    const std::string part = sID.substr(at, next == std::string::npos ? std::string::npos : next - at);
    ids.push_back(StrToIntDef(part, -1));
    if (next == std::string::npos) break;
    at = next + 1;
  }
  const auto list = ItemSideTables().Shoplist.Get();
  if (!list) return;
  for (const TShopItem& e : *list)
    for (std::int32_t id : ids)
      if (id == e.nID) {
        ResetShopCounter(*this, e.nID);
        // One match is enough, so an id repeated in sID does not reset the same entry again.
        break;
      }
}

void TPlayObject::ResetDayVal() { Vart().ResetDayVals(); }

// The earliest tick at which RunShopVarTick gets past its interval check.
Tick TPlayObject::ShopVarDue() const { return m_dwShopVarTick + kShopVarCheckMs; }

void TPlayObject::RunShopVarTick(Tick now) {
  if (TickSince(now, m_dwShopVarTick) < kShopVarCheckMs) return;
  // On the player's run phase, as the body's second.
  m_dwShopVarTick = static_cast<Tick>(std::max<std::int64_t>(OnRunPhase(static_cast<std::int64_t>(now), 1000, 1), 0));
  // The check time has already moved on here, but the remembered day and week stay untouched.
  if (IsKuaFu()) return;
  const std::time_t t = static_cast<std::time_t>(GetUnixTime());
  std::tm tm{};
  localtime_r(&t, &tm);
  char week[4] = {};
  // %W numbers weeks from Monday as two digits, which fit the buffer with their terminator.
  std::strftime(week, sizeof week, "%W", &tm);
  const std::int32_t day = tm.tm_mday;
  const std::int32_t wk = std::atoi(week);
  // The first look only learns the calendar.
  if (m_nShopVarDay < 0) {
    m_nShopVarDay = day;
    m_nShopVarWeek = wk;
    return;
  }
  // Tests for a difference, not an increase, so going from the 31st to the 1st counts as a new
  // day.
  if (day != m_nShopVarDay) {
    m_nShopVarDay = day;
    ResetDayVal();
    IniShopVar(1);
  }
  // Tested apart from the day, so a Monday can reset both the daily and the weekly counters in one
  // pass.
  if (wk != m_nShopVarWeek) {
    m_nShopVarWeek = wk;
    IniShopVar(2);
  }
}

// With either pointer null, only the current item handle is cleared; the details of the previously
// remembered item remain.
void TPlayObject::IniPickDropInfo(const TUserItem* UserItem, const TItem* StdItem) {
  setm_CurPickItem(nullptr);
  if (!UserItem || !StdItem) return;
  m_sPickDropItemName = StdItem->Name;
  m_nPickDropItemStdMode = StdItem->StdMode;
  m_nPickDropItemShape = static_cast<std::int32_t>(StdItem->Shape);
  m_nPickDropItemAniCount = StdItem->AniCount;
  m_nPickDropItemLooks = static_cast<std::int32_t>(StdItem->Looks);
  m_nPickDropItemDura = UserItem->GetDura();
  m_nPickDropItemDuraMax = UserItem->DuraMax;
  m_nPickDropItemIndex = UserItem->GetwIndex();
  m_nPickDropItemColor = UserItem->GetAddValue(2);
  m_nPickDropItemMakeIndex = UserItem->MakeIndexEx();
  setm_CurPickItem(const_cast<TUserItem*>(UserItem));
}

namespace {
// The player keeps an item's identity record instead of a pointer, so every read looks the item up
// again. Callers must expect null, as for a cleared handle.
TUserItem* ResolveItem(const TObjNodeInfor& stru) {
  if (stru.IsZero() || !G_ItemIdent) return nullptr;
  return G_ItemIdent->GetObj(stru);
}
}  // namespace

TUserItem* TPlayObject::Getm_CurPickItem() { return ResolveItem(m_CurPickItemStru); }
// Copies the item's identity only; ownership stays with the holder. Null clears the handle, which
// RunPickFrontHooks reads as a script's refusal.
void TPlayObject::setm_CurPickItem(TUserItem* item) {
  if (item) m_CurPickItemStru = item->FStru;
  else m_CurPickItemStru.Clear();
}
TUserItem* TPlayObject::Getm_LinkPickItem() { return ResolveItem(m_LinkPickItemStru); }
void TPlayObject::setm_LinkPickItem(TUserItem* item) {
  if (item) m_LinkPickItemStru = item->FStru;
  else m_LinkPickItemStru.Clear();
}

TUserItem* TPlayObject::GetLinkItem() {
  TUserItem* picked = Getm_LinkPickItem();
  if (!picked) return nullptr;
  // An item with the same make index in the current box takes precedence over the picked one.
  if (TUserItem* inBox = Bagt().GetOkBoxItems(picked->MakeIndexEx(), static_cast<std::int8_t>(m_btCurrBoxItemIndex)))
    return inBox;
  return picked;
}

void TPlayObject::SendPickUpMod() {
  // The picking sprite: the last live slave of race 88.
  constexpr std::uint16_t kPickSpriteRace = 88;
  // Sent as it stands when the pick mode is 0 or no slave qualifies.
  std::string body = "0";
  if (m_AutoPickMode != 0) {
    for (auto it = m_SlaveList.rbegin(); it != m_SlaveList.rend(); ++it) {
      TBaseObject* s = *it;
      if (s && !s->m_boDeath && !s->m_boGhost && s->m_wRaceServer == kPickSpriteRace) {
        body = s->m_sUserID;
        break;
      }
    }
  }
  SendDefMessage(SM_PICKUPMONMOD, m_AutoPickItemsFlag, m_AutoPickRunDelay, m_AutoPickMapArea, m_AutoPickMode, body);
}

// Null covers a missing registry, an unknown id and a caught exception; each case is logged.
TUserItem* TPlayObject::GetItemObj(const std::string& sItemGuid) {
  try {
    TUserItem* item = G_ItemIdent ? G_ItemIdent->GetObj(std::string_view(sItemGuid)) : nullptr;
    if (!item) OutScriptLog("TPlayObject.GetItemObj Fail, Item is nil: " + sItemGuid + " ");
    return item;
  } catch (const std::exception& e) {
    OutErrorLog("TPlayObject.GetItemObj;", e);
  }
  return nullptr;
}

}  // namespace quarn
