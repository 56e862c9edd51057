/*
 * Turns a magic definition and a skill level into rolled power numbers. MPow and MPowEx draw a
 * base between wPower and wMaxPower, while GetPower, GetPowerEx and GetPower13 scale a number
 * passed in to the skill level and add a draw from the definition's second range. The Ex forms
 * test the caster's luck first and take the top of the range when it succeeds. Without a
 * definition these five return 0.
 */
#include "magic/power/PowerRolls.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/globals/CombatHelpers.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
std::int64_t Round(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }

// Random(n) over a 64-bit span: 0 when n <= 0.
std::int64_t Random64(std::int64_t n) {
  if (n <= 0) return 0;
  // GameRandom takes a 32-bit bound, so a wider span is cut to 2147483647 instead of wrapping.
  return GameRandom(static_cast<std::int32_t>(std::min<std::int64_t>(n, std::numeric_limits<std::int32_t>::max())));
}

std::int32_t LuckOf(TBaseObject* obj) { return obj && obj->uAbil ? obj->uAbil->m_nLuck : 0; }

// Which luck rules apply and the old rules' top luck are game settings,
// read live (the luck table is optional, and the settings change without
// it); the built-in defaults before the first load.
const TGameConfig& LuckRules() {
  static const TGameConfig kDefaults{};
  const TGameConfig* g = g_DataConfig.Get();
  return g ? *g : kDefaults;
}

// The luck test of the rolls; addRate is the new rules' extra percent.
// The rules come from the settings (a missing luck table must not make
// every roll lucky); the new rules' table is the luck table's.
bool Lucky(TBaseObject* obj, std::int32_t& addRate) {
  addRate = 0;
  if (!ValidCret(obj)) return false;
  const std::int32_t luck = LuckOf(obj);
  const TGameConfig& cfg = LuckRules();
  if (cfg.bNewLuckConfig) return CheckNewLucky(luck, addRate);
  if (luck >= cfg.nMaxLuckValue) return true;
  // With a top luck of 9, luck 7 wins 1 time in 3 and luck 0 1 time in 10. Luck at the top has
  // already returned, so the span is at least 2.
  return Random64(static_cast<std::int64_t>(cfg.nMaxLuckValue) - luck + 1) == 0;
}

// With p 40 and btTrainLv 3, level 1 gives 40 / 4 * 2 = 20 and level 3 the full 40; a higher level
// goes beyond p.
std::int64_t Scaled(std::int64_t p, const TMagic& m, std::int32_t L) {
  return Round(static_cast<double>(p) / (m.btTrainLv + 1) * (L + 1));
}

// Type 1 is a percentage of p (200 at 15 gives 30), type 2 a flat amount whatever p is.
std::int64_t RateBonus(std::int64_t p, const TMagic& m) {
  if (m.btRateType == 1) return Round(static_cast<double>(p) / 100.0 * m.nRatePower);
  if (m.btRateType == 2) return m.nRatePower;
  return 0;
}

std::int64_t Spread(const TMagic& m) { return std::max(0, m.btDefMaxPower - m.btDefPower); }

const TMagic* MagicOf(const TUserMagic* um) { return um ? um->MagicInfo : nullptr; }

}  // namespace

std::int64_t LuckyPower(std::int64_t nBasePower, std::int64_t nPower, std::int32_t nLuck) {
  const TGameConfig& cfg = LuckRules();
  return GetLuckyPower(nBasePower, nPower, nLuck, cfg.bNewLuckConfig, cfg.nMaxLuckValue);
}

std::int64_t MPow(const TUserMagic* UserMagic, std::int32_t nLuck) {
  const TMagic* m = MagicOf(UserMagic);
  if (!m) return 0;
  // LuckyPower gets the low end and the width, not the top: a range of 10 to 25 is passed as 10
  // and 15.
  if (nLuck != 0) return LuckyPower(m->wPower, std::max(0, m->wMaxPower - m->wPower), nLuck);
  return m->wPower + Random64(m->wMaxPower - m->wPower);
}

std::int64_t MPowEx(const TUserMagic* UserMagic, TBaseObject* PlayObject) {
  const TMagic* m = MagicOf(UserMagic);
  if (!m) return 0;
  std::int32_t addRate = 0;
  if (Lucky(PlayObject, addRate)) {
    std::int64_t r = m->wMaxPower;
    if (addRate > 0) r += Round(addRate * static_cast<double>(m->wMaxPower) / 100.0);
    return r;
  }
  return m->wPower + Random64(m->wMaxPower - m->wPower);
}

std::int64_t GetPower(TBaseObject*, std::int64_t nPower, const TUserMagic* UserMagic) {
  const TMagic* m = MagicOf(UserMagic);
  if (!m) return 0;
  return Scaled(nPower, *m, UserMagic->btLevel) + m->btDefPower + Random64(Spread(*m)) + RateBonus(nPower, *m);
}

std::int64_t GetPowerEx(TBaseObject* PlayObject, std::int64_t nPower, const TUserMagic* UserMagic) {
  const TMagic* m = MagicOf(UserMagic);
  if (!m) return 0;
  std::int32_t addRate = 0;
  std::int64_t r;
  if (Lucky(PlayObject, addRate)) {
    r = Scaled(nPower, *m, UserMagic->btLevel) + m->btDefMaxPower;
    // The luck percent is applied before the rate bonus is added, so luck does not raise that
    // bonus.
    if (addRate > 0) r += Round(addRate * static_cast<double>(r) / 100.0);
  } else {
    r = Scaled(nPower, *m, UserMagic->btLevel) + m->btDefPower + Random64(Spread(*m));
  }
  return r + RateBonus(nPower, *m);
}

// One third of nInt is fixed and two thirds scale: 30 with btTrainLv 3 at level 1 gives 10 + 20 /
// 4 * 2 = 20, before the btDefPower part.
std::int64_t GetPower13(std::int64_t nInt, const TUserMagic* UserMagic) {
  const TMagic* m = MagicOf(UserMagic);
  if (!m) return 0;
  const double t = static_cast<double>(nInt) / 3.0;
  return Round((static_cast<double>(nInt) - t) / (m->btTrainLv + 1) * (UserMagic->btLevel + 1) + t + m->btDefPower +
               static_cast<double>(Random64(m->btDefMaxPower - m->btDefPower)));
}

std::int64_t GetRPow(std::int64_t wInt1, std::int64_t wInt2) {
  return wInt2 > wInt1 ? wInt1 + Random64(wInt2 - wInt1 + 1) : wInt1;
}

std::int64_t TCastRolls::GetRPow(std::int64_t a, std::int64_t b) const {
  const TMagic* m = MagicOf(UserMagic);
  return quarn::GetRPow(a, b) + (m ? RateBonus(nPower, *m) : 0);
}

void RandRangeShuffle(std::int32_t nMaxCount, std::int32_t nRange, std::vector<std::int32_t>& ret) {
  if (nMaxCount == 0 || nRange == 0) return;
  // The process's generator serves here as everywhere; it is not reseeded.
  const std::int32_t k = (GameRandom(nMaxCount) % (nMaxCount > 0 ? nMaxCount : 1)) + 1;
  if (nRange < 0) return;  // no entries to fill
  const auto range = static_cast<std::size_t>(nRange);
  if (ret.size() < range) {
    ret.resize(range);
  } else if (ret.size() > range) {
    ret[range] = -1;
  }
  for (std::size_t i = 0; i < range; ++i) ret[i] = static_cast<std::int32_t>(i);
  if (k >= nRange) return;
  // Only the first k places are settled, each by a swap with itself or a later place, so no index
  // appears twice. For nRange 5 and k 2, place 0 picks from places 0 to 4 and place 1 from 1 to 4.
  for (std::int32_t i = 0; i < k; ++i) {
    const std::int32_t span = nRange - i;
    const std::int32_t j = i + (GameRandom(span) % span);
    std::swap(ret[i], ret[j]);
  }
  if (static_cast<std::size_t>(k) >= ret.size()) ret.resize(k + 1);
  ret[k] = -1;
}

}  // namespace quarn
