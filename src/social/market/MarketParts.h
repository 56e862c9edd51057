#pragma once
// The market's player rows (auction house, shop, stalls) and the auction
// house's main-loop jobs.
namespace quarn {

// The rows of the market's client requests and queued messages.
void InstallMarketRows();

}  // namespace quarn
