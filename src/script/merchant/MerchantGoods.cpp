/*
 * Works out a merchant's prices and keeps its stock and price entries up to date. A base price
 * comes from the merchant's own entry or the item definition; separate functions then apply the
 * item's state and the customer's rate. Stock is held in groups, each recognised by the definition
 * of its front item, so an empty group matches nothing. The refill pass adds and cuts items,
 * removes empty groups and then saves what changed.
 */
#include "script/merchant/MerchantGoods.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/records/AddAbility.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "monsters/npc/NormNpc.h"
#include "monsters/npc/NpcCastle.h"
#include "script/loaders/MerchantStateFiles.h"

namespace quarn {

namespace {

const TItem* DefOf(std::int32_t nIndex) {
  const TItemMagange* mgr = ItemManager();
  return mgr && nIndex > 0 ? mgr->GetItem(nIndex) : nullptr;
}

bool Stackable(const TItem* def) { return def && def->nOverLap > 1; }

// A product that does not fit is held at the largest price.
std::int64_t SatMul(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  // Factors of unlike sign can overflow only downwards and those of like sign only upwards, so the
  // signs choose the limit.
  if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min()
                                                                  : std::numeric_limits<std::int64_t>::max();
  return r;
}

std::string StemOf(const TMerchant& m) { return m.m_sScript + "-" + m.m_sMapName; }

// Removes up to n items from the end of the list.
void DelReFillItem(TGoodsGroup& list, std::size_t n) {
  // Items are added at the front, so cutting the end drops earlier arrivals first and keeps the
  // front item that identifies the group.
  const std::size_t k = std::min(n, list.size());
  list.resize(list.size() - k);
}

// Adds up to n fresh items of the entry's definition; the number added.
std::size_t RefillItems(TMerchant& m, TGoodsGroup*& list, const TGoods& goods, std::int32_t n) {
  const TItemMagange* mgr = ItemManager();
  if (!mgr) return 0;
  if (!list) {
    // list is a reference to the caller's pointer, so the caller sees the new group too. It may
    // stay empty if no item can be made; RefillGoods removes such groups at the end of its pass.
    m.m_GoodsList.emplace_back();
    list = &m.m_GoodsList.back();
  }
  std::size_t added = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    auto item = std::make_unique<TUserItem>();
    // A failed copy uses up one of the n tries, so the loop ends even if the name never resolves.
    if (!mgr->CopyToUserItemFromName(goods.sItemName, *item, true)) continue;
    // A stackable definition keeps a single item as its stock: with an empty group and n at 50,
    // one item is added and the second try stops here.
    if (Stackable(mgr->GetItem(item->GetwIndex())) && !list->empty()) break;
    list->insert(list->begin(), std::move(item));
    ++added;
  }
  return added;
}

}  // namespace

std::int64_t GetItemPrice(const TMerchant& m, std::int32_t nIndex) {
  for (const TItemPrice& p : m.m_ItemPriceList) {
    if (p.wIndex != nIndex) continue;
    // Only the first entry for the definition counts. A negative price in it falls through to the
    // definition's price, without looking at later entries.
    if (p.nPrice >= 0) return p.nPrice;
    break;
  }
  const TItem* def = DefOf(nIndex);
  // The kind is checked only here, so an entry of the merchant's own sets a price even for a kind
  // it does not deal in.
  if (def && CheckItemType(m, def->StdMode)) return def->Price;
  return -1;
}

bool CheckItemType(const TMerchant& m, std::int32_t nStdMode) {
  return std::find(m.m_ItemTypeList.begin(), m.m_ItemTypeList.end(), nStdMode) != m.m_ItemTypeList.end();
}

std::int64_t GetItemPriceStd(std::int32_t nIndex) {
  const TItem* def = DefOf(nIndex);
  return def ? def->Price : 0;
}

std::int64_t GetUserPrice(const TMerchant& m, TBaseObject* player, std::int64_t nPrice) {
  const double rate = g_DataConfig->nNPCGoodPriceRate;
  INpcCastle* castles = NpcCastle();
  if (m.m_boCastle && m.m_Castle && castles && castles->IsMasterGuild(m.m_Castle, player)) {
    const double castleRate = g_DataConfig->nCastleMemberPriceRate;
    // The three rates are merged into one whole percentage, and the floor is applied to that,
    // before the price comes in. With a merchant rate of 100 and a global rate of 100, a castle
    // rate of 80 turns 1000 into 800, while a castle rate of 50 is lifted to 60 and gives 600.
    const std::int64_t r = std::max<std::int64_t>(
        kCastleMemberFloorRate, RoundHalfEven(m.m_nPriceRate * (castleRate / 100) * (rate / 100)));
    return RoundHalfEven(static_cast<double>(nPrice) / 100 * static_cast<double>(r));
  }
  // Rounded once, at the end: a price of 250 at merchant rate 110 and global rate 50 is 137.5,
  // which becomes 138.
  return RoundHalfEven(static_cast<double>(nPrice) / 100 * m.m_nPriceRate * (rate / 100));
}

std::int64_t GetUserItemPrice(const TMerchant& m, const TUserItem& item, std::int32_t avRate) {
  std::int64_t p = GetItemPrice(m, item.GetwIndex());
  // Zero and the -1 for no price skip this step. The manager takes a 32-bit price, so a larger one
  // is capped first.
  if (p > 0)
    if (const TItemMagange* mgr = ItemManager())
      p = mgr->GetItemPrice(item, static_cast<std::int32_t>(std::min<std::int64_t>(p, INT32_MAX)));
  // Multiplies before dividing to keep the precision, and the division drops the fraction: 999 at
  // 130 gives 129870, then 1298.
  if (avRate != 100 && IsJpItem(&item)) p = SatMul(avRate, p) / 100;
  // A missing price is multiplied as well: -1 with a count of 5 returns -5, so callers must test
  // for below zero, not for -1.
  if (item.GetnOverLap() > 0) return SatMul(p, item.GetnOverLap());
  return p;
}

std::int64_t GetUserItemPriceStd(const TUserItem& item) {
  std::int64_t p = GetItemPriceStd(item.GetwIndex());
  if (p > 0)
    if (const TItemMagange* mgr = ItemManager())
      p = mgr->GetItemPrice(item, static_cast<std::int32_t>(std::min<std::int64_t>(p, INT32_MAX)));
  if (item.GetnOverLap() > 0) return SatMul(p, item.GetnOverLap());
  return p;
}

// For example, 5 gives 2 and 7 gives 4.
std::int64_t GetSellItemPrice(std::int64_t nPrice) { return RoundHalfEven(static_cast<double>(nPrice) / 2); }

TGoodsGroup* GetRefillList(TMerchant& m, std::int32_t nIndex) {
  if (nIndex <= 0) return nullptr;
  for (TGoodsGroup& g : m.m_GoodsList)
    if (!g.empty() && g.front() && g.front()->GetwIndex() == nIndex) return &g;
  return nullptr;
}

bool AddItemToGoodsList(TMerchant& m, std::unique_ptr<TUserItem>& item) {
  if (!item || item->GetDura() <= 0) return false;
  TGoodsGroup* list = GetRefillList(m, item->GetwIndex());
  if (!list) {
    m.m_GoodsList.emplace_back();
    list = &m.m_GoodsList.back();
  }
  // The group is empty only when it was just created above, so the first item of a stackable
  // definition is stored. On either branch the caller's pointer is null afterwards.
  if (!Stackable(DefOf(item->GetwIndex())) || list->empty())
    list->insert(list->begin(), std::move(item));
  else
    item.reset();
  return true;
}

bool CheckItemPrice(TMerchant& m, std::int32_t nIndex) {
  // An entry with a negative price also counts as present and is left alone.
  for (const TItemPrice& p : m.m_ItemPriceList)
    if (p.wIndex == nIndex) return false;
  const TItem* def = DefOf(nIndex);
  if (!def) return false;
  const double price = static_cast<double>(def->Price) / 100 * g_DataConfig->nNPCGoodPriceRate;
  // The entry stores a 32-bit price, so the rounded value is clamped before the cast. A definition
  // price of 500 at rate 120 is stored as 600.
  const std::int64_t v = std::clamp<std::int64_t>(RoundHalfEven(price), INT32_MIN, INT32_MAX);
  m.m_ItemPriceList.push_back(TItemPrice{static_cast<std::uint16_t>(nIndex), static_cast<std::int32_t>(v)});
  return true;
}

bool RefillGoods(TMerchant& m, bool boSavenow, Tick now) {
  bool goodsChanged = false, pricesChanged = false;
  try {
    const TItemMagange* mgr = ItemManager();
    const std::int32_t maxNum = g_DataConfig->nMaxNpcItemNum;
    // The first stock list of each definition, found once for the pass
    // (sorted by definition; the table is the thread's, kept between passes).
    thread_local std::vector<std::pair<std::int32_t, std::size_t>> lists;
    lists.clear();
    for (std::size_t i = 0; i < m.m_GoodsList.size(); ++i) {
      const TGoodsGroup& g = m.m_GoodsList[i];
      if (!g.empty() && g.front()) lists.emplace_back(g.front()->GetwIndex(), i);
    }
    // The stable sort keeps groups of one definition in stock order, so the lower_bound below
    // finds the first of them, as GetRefillList would.
    std::stable_sort(lists.begin(), lists.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto listOf = [&](std::int32_t idx) -> TGoodsGroup* {
      auto it = std::lower_bound(lists.begin(), lists.end(), idx,
                                 [](const auto& e, std::int32_t v) { return e.first < v; });
      // The table holds positions, not pointers, because adding a group to m_GoodsList may move
      // the others.
      return it != lists.end() && it->first == idx ? &m.m_GoodsList[it->second] : nullptr;
    };
    for (TGoods& goods : m.m_RefillGoodsList) {
      if (!boSavenow) {
        // A negative refill time counts as 0, and widening to 64 bits before the multiplication
        // keeps a long wait from wrapping.
        const std::uint64_t wait = static_cast<std::uint64_t>(std::max(goods.dwRefillTime, 0)) * 60000u;
        if (now - goods.dwRefillTick <= wait) continue;
        // The wait restarts before the name is looked up, so an unknown name is tried again only
        // after another wait. A boSavenow pass leaves the tick as it was.
        goods.dwRefillTick = now;
      }
      const std::int32_t nIndex = mgr ? mgr->GetStdItemIdx(goods.sItemName) : -1;
      if (nIndex <= 0) continue;
      TGoodsGroup* list = listOf(nIndex);
      const std::int64_t cur = list ? static_cast<std::int64_t>(list->size()) : 0;
      // Between nCount and the larger limit the stock is left alone. With nCount 20 and maxNum 50,
      // a stock of 10 is filled to 20 if the item does not stack, 30 stays as it is, and 60 is cut
      // to 50.
      const std::int64_t target = std::max(goods.nCount, maxNum);
      if (target > cur) {
        if (CheckItemPrice(m, nIndex)) pricesChanged = true;
        if (goods.nCount - cur > 0) {
          const bool had = list != nullptr;
          if (RefillItems(m, list, goods, static_cast<std::int32_t>(goods.nCount - cur)) > 0) goodsChanged = true;
          if (!had && list) {
            // RefillItems appends a new group at the back, hence the last position. Inserting it
            // in sorted order lets a later entry for the same definition find this group instead
            // of starting another.
            const std::pair<std::int32_t, std::size_t> e{nIndex, m.m_GoodsList.size() - 1};
            lists.insert(std::upper_bound(lists.begin(), lists.end(), e,
                                          [](const auto& a, const auto& b) { return a.first < b.first; }),
                         e);
          }
        }
      } else if (target < cur) {
        DelReFillItem(*list, static_cast<std::size_t>(cur - target));
        goodsChanged = true;
      }
    }
    // Oversized lists: cut to the cap of their kind.
    for (TGoodsGroup& g : m.m_GoodsList) {
      if (g.size() <= kStockCap || !g.front()) continue;
      const std::int32_t idx = g.front()->GetwIndex();
      // This search resolves the name of every refill entry in the worst case, so it runs only for
      // groups already above kStockCap. A group of 3000 stays whole when named and is cut to 1000
      // otherwise.
      const bool named = mgr && std::any_of(m.m_RefillGoodsList.begin(), m.m_RefillGoodsList.end(),
                                            [&](const TGoods& e) { return mgr->GetStdItemIdx(e.sItemName) == idx; });
      const std::size_t cap = named ? kRefillStockCap : kStockCap;
      if (g.size() > cap) {
        DelReFillItem(g, g.size() - cap);
        goodsChanged = true;
      }
    }
    // Lists left empty go.
    m.m_GoodsList.erase(std::remove_if(m.m_GoodsList.begin(), m.m_GoodsList.end(),
                                       [](const TGoodsGroup& g) { return g.empty(); }),
                        m.m_GoodsList.end());
    // Reached only when the pass completes; after an exception the flag keeps its value.
    if (boSavenow) m.FSaveGoodsRun = false;
  } catch (const std::exception& e) {
    MainOutMessage(StrFormat("[Exception] TMerchant::RefillGoods %s/%d:%d [%s] Code:%d", m.m_sCharName.c_str(),
                             m.m_nCurrX.Get(), m.m_nCurrY.Get(), e.what(), 1));
  }
  // Runs after the try block, so changes made before a caught exception are saved too. A stock
  // change writes both files, a new price entry alone just the price file.
  if (goodsChanged) SaveGoodRecord(m, StemOf(m));
  if (goodsChanged || pricesChanged) SaveGoodPriceRecord(m, StemOf(m));
  return goodsChanged || pricesChanged;
}

void ClearData(TMerchant& m) {
  try {
    m.m_GoodsList.clear();
    m.m_ItemPriceList.clear();
    // Saving comes after both clears, so that the emptied lists are what gets written.
    SaveMerchantState(m);
  } catch (const std::exception& e) {
    MainOutMessage("[Exception] TMerchant::ClearData");
    MainOutMessage(e.what());
  }
}

void MerchantCastleShare(TMerchant& m, std::int64_t n) {
  const bool allTax = g_DataConfig->boGetAllNpcTax;
  if (!m.m_boCastle && !allTax) return;
  INpcCastle* castles = NpcCastle();
  if (!castles) return;
  // The merchant's own castle comes first. The main castle gets the share only when there is none
  // and boGetAllNpcTax is on.
  if (m.m_Castle)
    castles->IncRateGold(m.m_Castle, n);
  else if (allTax)
    if (TUserCastle* main = castles->MainCastle()) castles->IncRateGold(main, n);
}

}  // namespace quarn
