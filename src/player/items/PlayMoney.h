#pragma once
// The recharge configuration the player's Charge reads: the JSON array of
// the TBL_CONFIG row's recharge_config, installed by the recharge worker.
#include <string>

namespace quarn {

void SetRechargeConfig(std::string sJson);
std::string RechargeConfig();

}  // namespace quarn
