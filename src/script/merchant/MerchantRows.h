#pragma once
// The player's merchant requests (buy, unit list, sell, sell price, repair,
// repair cost) as rows of the player's message dispatch.
namespace quarn {

// Registers the rows (start-up, before the world threads run).
void RegisterMerchantRows();

}  // namespace quarn
