#pragma once
// A merchant's prices, its stock look-ups and its refill pass. Prices are
// 64-bit: a rate or a count applied to a large definition price never
// wraps. All of it runs on the merchant's world thread.
#include <cstdint>
#include <memory>

#include "foundation/Clock.h"
#include "monsters/npc/MerchantStock.h"

namespace quarn {

class TBaseObject;
class TMerchant;
class TUserItem;

// A stock list holding more items than this is cut to it (to
// kRefillStockCap when a refill entry names its definition).
inline constexpr std::size_t kStockCap = 1000;
inline constexpr std::size_t kRefillStockCap = 5000;
// The castle member's price never goes below this percentage.
inline constexpr std::int32_t kCastleMemberFloorRate = 60;

// The merchant's price for a definition: its own entry (when 0 or more),
// else the definition's price when it deals in the kind; -1 otherwise.
std::int64_t GetItemPrice(const TMerchant& m, std::int32_t nIndex);
// The merchant deals in items of that StdMode.
bool CheckItemType(const TMerchant& m, std::int32_t nStdMode);
// The definition's own price (0 when there is none).
std::int64_t GetItemPriceStd(std::int32_t nIndex);
// What the player pays for a base price (castle members at the castle rate,
// never below kCastleMemberFloorRate percent).
std::int64_t GetUserPrice(const TMerchant& m, TBaseObject* player, std::int64_t nPrice);
// The base price of one instance: its durability and added values, the
// rate for items with added values (130 buying, 100 otherwise), times its
// stack count.
std::int64_t GetUserItemPrice(const TMerchant& m, const TUserItem& item, std::int32_t avRate);
std::int64_t GetUserItemPriceStd(const TUserItem& item);
// Half the price, halves to the even neighbour.
std::int64_t GetSellItemPrice(std::int64_t nPrice);

// The first non-empty stock list of the definition (nullptr: none).
TGoodsGroup* GetRefillList(TMerchant& m, std::int32_t nIndex);
// A sold item joins the stock: false (and the item stays with the caller)
// when it is worn out; a stackable definition keeps its one item (the new
// one is dropped). True otherwise.
bool AddItemToGoodsList(TMerchant& m, std::unique_ptr<TUserItem>& item);
// Adds a price entry for the definition (its price at the global rate)
// when there is none; true when one was added (the caller saves).
bool CheckItemPrice(TMerchant& m, std::int32_t nIndex);
// The refill pass: each entry due (all with boSavenow) is filled up to its
// count or cut to the larger of its count and nMaxNpcItemNum, then every
// list above kStockCap is trimmed. The state files are written once, and
// only when the stock or the prices changed. Returns whether they were.
bool RefillGoods(TMerchant& m, bool boSavenow, Tick now);
// Empties the stock and the price list and saves both files.
void ClearData(TMerchant& m);
// The castle's share of an amount the merchant received.
void MerchantCastleShare(TMerchant& m, std::int64_t n);

}  // namespace quarn
