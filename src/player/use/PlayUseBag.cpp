// The wear and use handlers' way to the bag, money and trade state. The
// bag is the player's plain list (m_BagItems) until the bag handling moves
// onto the item subsystem's container; then these bodies forward to it.
#include "player/use/PlayUseBag.h"

#include <algorithm>

#include "engine/startup/Placeholders.h"
#include "foundation/Log.h"
#include "foundation/records/UserItem.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/PlayObject.h"

namespace quarn {

namespace {

constexpr std::int8_t kPlainBag = -1;

std::int32_t PiecesOf(const TUserItem& it) {
  const TItemMagange* m = ItemManager();
  const TItem* std = m ? m->GetItem(it.GetwIndex()) : nullptr;
  if (std && std->nOverLap > 0) return std::max(1, it.GetnOverLap());
  return 1;
}

}  // namespace

TUserItem* UseBagFind(TPlayObject& p, const std::string& sMakeIndex) {
  if (sMakeIndex.empty()) return nullptr;
  for (const auto& it : p.m_BagItems)
    if (it && it->btWhere == kPlainBag && it->GetsMakeIndex() == sMakeIndex) return it.get();
  return nullptr;
}

TUserItem* UseBagFindIdx(TPlayObject& p, std::int32_t nIdx) {
  for (const auto& it : p.m_BagItems)
    if (it && it->btWhere == kPlainBag && it->GetwIndex() == nIdx) return it.get();
  return nullptr;
}

std::unique_ptr<TUserItem> UseBagRemove(TPlayObject& p, const TUserItem* entry, std::int32_t nType, bool boSend,
                                        const std::string& sLog) {
  auto& list = p.m_BagItems;
  auto pos = std::find_if(list.begin(), list.end(), [&](const auto& it) { return it.get() == entry; });
  if (pos == list.end()) return nullptr;
  std::unique_ptr<TUserItem> out = std::move(*pos);
  list.erase(pos);
  if (boSend) UseSendDelItems(p, *out, nType);
  (void)sLog;  // the bag container logs its removals itself
  return out;
}

std::int32_t UseBagCount(TPlayObject& p) { return static_cast<std::int32_t>(p.m_BagItems.size()); }
std::int32_t UseBagCapacity(TPlayObject& p) { return p.BagSize(); }

bool UseBagHasRoom(TPlayObject& p, std::int32_t n) { return UseBagCount(p) + n <= UseBagCapacity(p); }

bool UseBagAdd(TPlayObject& p, std::unique_ptr<TUserItem>& item) {
  if (!item) return false;
  const TItemMagange* m = ItemManager();
  const TItem* std = m ? m->GetItem(item->GetwIndex()) : nullptr;
  // Stackable pieces join the stacks of the same item and bind state first.
  if (std && std->nOverLap > 0) {
    std::int32_t left = std::max(1, item->GetnOverLap());
    for (const auto& it : p.m_BagItems) {
      if (left == 0) break;
      if (!it || it->btWhere != kPlainBag || it->GetwIndex() != item->GetwIndex() ||
          it->GetAddValue(1) != item->GetAddValue(1))
        continue;
      const std::int32_t room = std->nOverLap - std::max(1, it->GetnOverLap());
      if (room <= 0) continue;
      const std::int32_t move = std::min(room, left);
      it->SetnOverLap(std::max(1, it->GetnOverLap()) + move);
      left -= move;
      UseSendUpdateItem(p, *it);
    }
    if (left == 0) {
      item.reset();
      return true;
    }
    item->SetnOverLap(left);
  }
  if (!UseBagHasRoom(p, 1)) return false;
  item->btWhere = kPlainBag;
  UseSendAddItem(p, *item, 0, 0);
  p.m_BagItems.push_back(std::move(item));
  return true;
}

bool UseBagGrant(TPlayObject& p, std::int32_t nIdx, std::int64_t nCount, std::int32_t nBind) {
  const TItemMagange* m = ItemManager();
  const TItem* std = m ? m->GetItem(nIdx) : nullptr;
  if (!std || nCount < 1) return false;
  const std::int64_t perItem = std->nOverLap > 0 ? std->nOverLap : 1;
  for (std::int64_t left = nCount; left > 0;) {
    auto item = std::make_unique<TUserItem>();
    item->_TempUserID = p.m_sUserID;
    if (!m->CopyToUserItemFromStd(std, *item, false)) return false;
    const std::int64_t n = std::min(left, perItem);
    if (std->nOverLap > 0) item->SetnOverLap(static_cast<std::int32_t>(n));
    if (nBind > 0) item->SetAddValue(1, nBind);
    left -= n;
    if (!UseBagAdd(p, item)) UseBagForceAdd(p, std::move(item));
  }
  return true;
}

void UseBagForceAdd(TPlayObject& p, std::unique_ptr<TUserItem> item) {
  if (!item) return;
  OutErrorLog("TPlayObject: bag of " + p.m_sCharName + " is full; " + item->GetsMakeIndex() + " kept over its size");
  item->btWhere = kPlainBag;
  UseSendAddItem(p, *item, 0, 0);
  p.m_BagItems.push_back(std::move(item));
}

std::int64_t UseBagItemCount(TPlayObject& p, std::int32_t nIdx) {
  std::int64_t n = 0;
  for (const auto& it : p.m_BagItems)
    if (it && it->btWhere == kPlainBag && it->GetwIndex() == nIdx) n += PiecesOf(*it);
  return n;
}

std::int64_t UseBagTakePieces(TPlayObject& p, std::int32_t nIdx, std::int64_t nCount, const std::string& sLog) {
  std::int64_t taken = 0;
  auto& list = p.m_BagItems;
  for (std::size_t i = list.size(); i-- > 0 && taken < nCount;) {
    TUserItem* it = list[i].get();
    if (!it || it->btWhere != kPlainBag || it->GetwIndex() != nIdx) continue;
    const std::int32_t pieces = PiecesOf(*it);
    const std::int64_t want = nCount - taken;
    if (pieces > want) {
      it->DecOverLap(static_cast<std::int32_t>(want));
      UseSendUpdateItem(p, *it);
      taken += want;
    } else {
      taken += pieces;
      UseBagRemove(p, it, 0, true, sLog);
    }
  }
  return taken;
}

void UseSendAddItem(TPlayObject& p, const TUserItem&, std::int32_t, std::int32_t) { p.SendItemSends("SendAddItem"); }
void UseSendDelItems(TPlayObject& p, const TUserItem&, std::int32_t) { p.SendItemSends("SendDelItems"); }
void UseSendUpdateItem(TPlayObject& p, const TUserItem&) { p.SendItemSends("SendUpdateItem"); }

bool UseCheckMoney(TPlayObject& p, std::int32_t nIdx, std::int64_t nCount) {
  if (nCount <= 0) return true;
  return p.GetMoneyList(nIdx) >= static_cast<std::uint64_t>(nCount);
}

bool UseChangeMoney(TPlayObject& p, std::int32_t nIdx, char op, std::int64_t nCount, std::int32_t /*nCode*/,
                    const std::string& /*sReason*/) {
  if (nCount < 0) return false;
  if (op == '-') {
    if (!UseCheckMoney(p, nIdx, nCount)) return false;
    return p.ChangeMoneyList(nIdx, -nCount);
  }
  if (op == '+') return p.ChangeMoneyList(nIdx, nCount);
  return false;
}

bool UseDealing(const TPlayObject&) { return false; }  // no trade can be open without the trade handlers

void UseSetCurPickItem(TPlayObject&, TUserItem*) {}

void UseSetHookItem(TPlayObject& p, const std::string& sName, const std::string& sMakeIndex, std::int32_t nColor) {
  p.m_sPickDropItemName = sName;
  p.m_sHookItemMakeIndex = sMakeIndex;
  p.m_nHookItemColor = nColor;
}

std::int32_t UsePKLevel(TPlayObject& p) { return p.PKLevelEx(); }

void UseDecPKPoint(TPlayObject& p, std::int32_t nPoint) { p.DecPKPoint(nPoint); }

}  // namespace quarn
