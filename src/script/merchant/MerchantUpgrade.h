#pragma once
// Weapons left with a merchant to be upgraded: the hand-in charges, takes
// the materials and keeps a copy of the worn weapon in the merchant's
// upgrade list (saved at once); the take-back decides the outcome by
// chance and gives the weapon back, or breaks it.
#include <cstdint>
#include <string>

namespace quarn {

class TMerchant;
class TPlayObject;

// The worn slot of the weapon and its item values.
inline constexpr int kUpgWeaponSlot = 1;
inline constexpr std::int32_t kValPending = 15;     // the pending result
inline constexpr std::int32_t kValLevel = 36;       // weapon level
inline constexpr std::int32_t kValExp = 37;         // weapon experience
inline constexpr std::int32_t kValExCount = 84;     // "ex" upgrades
inline constexpr std::int32_t kValAddMode = 112;    // add mode of the pending result
inline constexpr std::int32_t kValRollCount = 139;  // successes (high 16 bits), failures (low 16)

// nType: the upgrade kind (0 DC, 1 MC, 2 SC, 3 MC and SC, 4 durability,
// 5-11 elements); bIgnCheck: 0 configured materials, 1 "ex" (no checks, no
// materials), 2 the materials the script names (stone, count, jewellery
// make indexes, durability points).
void UpgradeWapon(TMerchant& m, TPlayObject& p, std::uint8_t nType, std::int32_t bIgnCheck, const std::string& avParam3,
                  const std::string& avParam4, const std::string& avParam5, const std::string& avParam6);
// bDontAtt: decide a pending result now; boOK: every roll succeeds;
// boNotHint: no failure label unless a hand-in just succeeded; boAutoTakeOn:
// the weapon is worn at once.
void GetBackupgWeapon(TMerchant& m, TPlayObject& p, bool bDontAtt, bool boOK, bool boNotHint, bool boAutoTakeOn);

// The chance (percent-like, against Random(nMacRate)) of an upgrade of a
// kind with the points the materials brought, at the weapon level.
std::int32_t UpgradeChance(std::uint8_t nType, std::uint8_t btDc, std::uint8_t btSc, std::uint8_t btMc,
                           std::int32_t nNewDura, std::uint16_t nQuality, std::int32_t nLevel);

}  // namespace quarn
