#pragma once
// The arithmetic of the consumables, kept apart so that it can be checked.
#include <cstdint>
#include <string>

namespace quarn {

// A potion's parameter text: HP, MP, cool-down ms and group ("#"-separated;
// missing or non-numeric parts are 0).
struct TPotionParams {
  std::int64_t nHP = 0, nMP = 0;
  std::int32_t nTime = 0, nGroup = 0;
};
TPotionParams ParsePotionParams(const std::string& text);
// HP a potion restores: round((qi * 100 + recovery bonus + 10000) * HP / 10000).
std::int64_t PotionHpGain(std::int64_t nHP, std::int64_t nQi, std::int64_t nAddRecoveryHP);
// The display name of a status type 1..20 (without the "强" of 14..20).
const char* StatusTypeName(std::int32_t type);

}  // namespace quarn
