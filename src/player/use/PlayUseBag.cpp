// The wear and use handlers' way to the bag (the player's TBagt and its
// AddItemToBag), money, the trade state and the hook item.
#include "player/use/PlayUseBag.h"

#include <algorithm>

#include "engine/startup/Placeholders.h"
#include "foundation/Log.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameEnums.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/PlayObject.h"

namespace quarn {

namespace {
// Forwards the handlers' requests to the player and the bag, adding the guards they would
// otherwise repeat. Lookups see plain entries only, those whose btWhere is -1. Ownership moves
// through unique_ptr: UseBagRemove hands an instance out, UseBagAdd takes one in or leaves it with
// the caller, and UseBagForceAdd is the step after a failed add. The money helpers treat counts
// that are zero or negative before passing them on.
constexpr std::int8_t kPlainBag = -1;
}  // namespace

TUserItem* UseBagFind(TPlayObject& p, const std::string& sMakeIndex) {
  if (sMakeIndex.empty()) return nullptr;
  TUserItem* it = p.Bagt().GetItems(sMakeIndex);
  return it && it->btWhere == kPlainBag ? it : nullptr;
}

// Walks the list under its lock and returns the first match in list order, so with several stacks
// of one definition the later ones are not seen.
TUserItem* UseBagFindIdx(TPlayObject& p, std::int32_t nIdx) {
  std::lock_guard g(p.Bagt().ListLock());
  for (const auto& it : p.Bagt().BagItemList())
    if (it && it->btWhere == kPlainBag && it->GetwIndex() == nIdx) return it.get();
  return nullptr;
}

std::unique_ptr<TUserItem> UseBagRemove(TPlayObject& p, const TUserItem* entry, std::int32_t nType, bool boSend,
                                        const std::string& sLog) {
  if (!entry) return nullptr;
  // The make index is copied before the call because deleting may end the entry it is read from.
  const std::string mi = entry->GetsMakeIndex();
  std::unique_ptr<TUserItem> out;
  if (!p.Bagt().DelItem1(mi, 0, boSend, "", nType, false, 0, sLog, &out)) return nullptr;
  return out;
}

std::int32_t UseBagCount(TPlayObject& p) { return p.Bagt().Count(); }
std::int32_t UseBagCapacity(TPlayObject& p) { return p.Bagt().BagSize(); }

bool UseBagHasRoom(TPlayObject& p, std::int32_t n) { return p.IsEnoughBag(n); }

// The pointer is taken by reference so that a caller whose add fails still holds the item and can
// pass it to UseBagForceAdd.
bool UseBagAdd(TPlayObject& p, std::unique_ptr<TUserItem>& item) {
  if (!item) return false;
  return p.AddItemToBag(item, false, 0, false);
}

bool UseBagGrant(TPlayObject& p, std::int32_t nIdx, std::int64_t nCount, std::int32_t nBind) {
  const TItemMagange* m = ItemManager();
  if (!m || !m->GetItem(nIdx) || nCount < 1) return false;
  // The count is capped before narrowing: 3000000000 becomes 2147483647 instead of wrapping to a
  // negative number.
  p.Bagt().AddIndexItem(nIdx, static_cast<std::int32_t>(std::min<std::int64_t>(nCount, INT32_MAX)), nBind, ditSys);
  return true;
}

// Tries the overflow route first and appends straight to the bag's list only if that fails too;
// the error log then names item and player.
void UseBagForceAdd(TPlayObject& p, std::unique_ptr<TUserItem> item) {
  if (!item) return;
  // No cell: the bag mails it (or sets it down) as it does every overflow.
  if (p.AddItemToBag(item, true, 0, false)) return;
  OutErrorLog("TPlayObject: no place for " + item->GetsMakeIndex() + " of " + p.m_sCharName + "; kept in the bag");
  if (!p.Bagt().AddItemEx(item)) OutErrorLog("TPlayObject: " + item->GetsMakeIndex() + " could not be placed");
}

std::int64_t UseBagItemCount(TPlayObject& p, std::int32_t nIdx) { return p.Bagt().GetItemCount(nIdx, 0, 0); }

void UseSendAddItem(TPlayObject& p, const TUserItem& item, std::int32_t nPlace, std::int32_t nType) {
  p.SendAddItem(item, nPlace, nType);
}
void UseSendDelItems(TPlayObject& p, const TUserItem& item, std::int32_t nType) { p.SendDelItems(item, nType); }
void UseSendUpdateItem(TPlayObject& p, const TUserItem& item) { p.SendUpdateItem(item, 0); }

bool UseCheckMoney(TPlayObject& p, std::int32_t nIdx, std::int64_t nCount) {
  // Nothing to pay counts as affordable, so a price of 0 passes without asking for the balance.
  if (nCount <= 0) return true;
  return p.CheckMoney(nIdx, nCount);
}

bool UseChangeMoney(TPlayObject& p, std::int32_t nIdx, char op, std::int64_t nCount, std::int32_t nCode,
                    const std::string& sReason) {
  // Refused before the cast, since -1 as an unsigned 64-bit number would be 18446744073709551615.
  if (nCount < 0) return false;
  return p.ChangeMoney(nIdx, op, static_cast<std::uint64_t>(nCount), nCode, sReason, true);
}

bool UseDealing(const TPlayObject& p) { return p.m_boDealing; }

// Hands over a plain pointer without ownership; the caller's item has to outlive the scripts that
// read it.
void UseSetCurPickItem(TPlayObject& p, TUserItem* item) { p.setm_CurPickItem(item); }

void UseSetHookItem(TPlayObject& p, const std::string& sName, const std::string& sMakeIndex, std::int32_t nColor) {
  p.m_sPickDropItemName = sName;
  p.m_nPickDropItemMakeIndex = sMakeIndex;
  p.m_nPickDropItemColor = nColor;
}

std::int32_t UsePKLevel(TPlayObject& p) { return p.PKLevelEx(); }

void UseDecPKPoint(TPlayObject& p, std::int32_t nPoint) { p.DecPKPoint(nPoint); }

}  // namespace quarn
