#pragma once
// The recharge configuration the player's Charge reads: the JSON array of
// the TBL_CONFIG row's recharge_config, installed by the recharge worker.
#include <cstdint>
#include <string>
#include <string_view>

namespace quarn {

// The back-office top-up of an offline character: adds `nCount` of money
// `nIdx` to the 100 balances of its saved record by the rules of
// ChangeMoney's '+' (a defined, stored currency; at most the gold maximum,
// the balance capped there). No client and no script label take part.
// False, with the balances unchanged, when ChangeMoney would refuse it.
bool AddOfflineMoney(std::uint64_t (&MoneyArr)[100], std::int32_t nIdx, std::uint64_t nCount);
// Whether ChangeMoney takes a '+' of `nCount` of money `nIdx` (a defined,
// stored currency, at most the gold maximum; experience is not money).
bool MoneyAddAccepted(std::int32_t nIdx, std::uint64_t nCount);

// The total the player holds of a bound-money group's currencies, each
// distinct currency counted once (0 for a group that does not exist).
class TPlayObject;
std::int64_t GetBindMoneyCount(const TPlayObject& p, std::int32_t nGroupId);

// Every stored balance, 0 included, as the text form of a TMoneyList (the
// cross-server mirror of the currencies, either way: a balance spent down
// to 0 on one side must reach 0 on the other too).
std::string PlayMoneyListText(const TPlayObject& p);

// Reads the text form of a TMoneyList (the other server's balances) and
// sets each listed balance that differs (SetMoneyList; at most the first
// kMoneyListMirrorMax entries); then the client gets the balances when one
// changed. -1 (nothing changed) when the text does not read as a list;
// else the number of balances changed.
inline constexpr int kMoneyListMirrorMax = 100;
int ApplyMoneyListText(TPlayObject& p, std::string_view sText);

void SetRechargeConfig(std::string sJson);
std::string RechargeConfig();

}  // namespace quarn
