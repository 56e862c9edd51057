/*
 * Registers the client request rows of the auction house, shop and stalls in one call.
 */
#include "social/market/MarketParts.h"

#include "social/market/AuctionHandlers.h"
#include "social/market/ShopHandlers.h"
#include "social/market/StallHandlers.h"

namespace quarn {

void InstallMarketRows() {
  InstallAuctionRows();
  InstallShopRows();
  InstallStallRows();
}

}  // namespace quarn
