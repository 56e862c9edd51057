#pragma once
// The power rolls every spell uses when its definition has no formula:
// base power from the definition's range and the caster's luck, scaled to
// the skill level, with the definition's bonus range and rate bonus.
#include <cstdint>
#include <vector>

#include "foundation/records/MagicRecords.h"

namespace quarn {

class TBaseObject;

// GetLuckyPower under the luck settings in use (the built-in values before
// the first load).
std::int64_t LuckyPower(std::int64_t nBasePower, std::int64_t nPower, std::int32_t nLuck);
std::int64_t MPow(const TUserMagic* UserMagic, std::int32_t nLuck);
std::int64_t MPowEx(const TUserMagic* UserMagic, TBaseObject* PlayObject);
std::int64_t GetPower(TBaseObject* PlayObject, std::int64_t nPower, const TUserMagic* UserMagic);
std::int64_t GetPowerEx(TBaseObject* PlayObject, std::int64_t nPower, const TUserMagic* UserMagic);
std::int64_t GetPower13(std::int64_t nInt, const TUserMagic* UserMagic);
std::int64_t GetRPow(std::int64_t wInt1, std::int64_t wInt2);
// Up to nMaxCount (at least 1) distinct indexes below nRange in random
// order, closed by -1 (see the routine for the exact layout of `ret`).
void RandRangeShuffle(std::int32_t nMaxCount, std::int32_t nRange, std::vector<std::int32_t>& ret);
inline std::int32_t GetCallMobSetGroupID(std::int32_t) { return -1; }

// The rolls of one cast: they read the cast's caster, skill and current power.
struct TCastRolls {
  TBaseObject* caster = nullptr;
  const TUserMagic* UserMagic = nullptr;
  std::int64_t nPower = 0;  // the cast's current power

  std::int64_t MPow() const { return MPowEx(UserMagic, caster); }
  std::int64_t GetPower(std::int64_t p) const { return GetPowerEx(caster, p, UserMagic); }
  std::int64_t GetPower13(std::int64_t n) const { return quarn::GetPower13(n, UserMagic); }
  // GetRPow plus the rate bonus of the cast's current power.
  std::int64_t GetRPow(std::int64_t a, std::int64_t b) const;
};

}  // namespace quarn
