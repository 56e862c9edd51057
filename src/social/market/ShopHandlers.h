#pragma once
// The item shop from the player's side: a page of rows or one row for the
// client, and buying (into the bag, or by mail when the bag cannot take
// the goods), with the purchase limits, the veto labels and the reports.
// World thread only.
#include <cstdint>
#include <ctime>

namespace quarn {

class TPlayObject;
struct TShopItem;

// Totals above this end a purchase.
inline constexpr std::int64_t kShopMaxTotal = 2'000'000'000;

// Whether the row is shown at that local time (badge 3 window; the
// display veto label is not run here).
bool ShopRowInWindow(const TShopItem& row, const std::tm& local);

void ClientGetShop(TPlayObject& p, std::int32_t page);
void ClientGetShopID(TPlayObject& p, std::int32_t id);
// True only after a completed purchase.
bool ClientBuyShopItem(TPlayObject& p, std::int32_t id, std::int64_t count);

// The rows of CM_GETSHOP (1046), CM_GETSHOPID (1116), CM_BUYSHOPITEM (1047).
void InstallShopRows();

}  // namespace quarn
