#pragma once
// The interval arithmetic of CalcSpeed, kept apart so that it can be
// checked and measured on its own.
#include <array>
#include <cstdint>

namespace quarn {

class TPlayObject;

struct TSpeedSettings {
  std::int64_t walk = 0, run = 0, hit = 0, spell = 0;
  std::int64_t hitDec = 0, spellDec = 0;  // per attack-speed point
  std::int64_t attackCD = 0, magicCD = 0, globalHitDec = 0, globalHitDec1 = 0, magicCDLimit = 0;
};

struct TSpeedSet {
  std::int64_t walk = 0, run = 0, hit = 0, spell = 0;
  std::int64_t attackCD = 0, magicCD = 0;
};

// One interval from its setting and a script rate: tag 0 a grade in tenths,
// tag 1 a percentage of normal speed (0 or below keeps `previous`); at
// least 100.
std::int64_t SpeedInterval(std::int64_t base, std::int32_t rate, std::int32_t tag, std::int64_t previous);
// All intervals and the global cool-downs; rate and tag by kind (0 moving,
// 1 hitting, 2 casting).
TSpeedSet ComputeSpeeds(const TSpeedSettings& s, const std::array<std::int32_t, 3>& rate,
                        const std::array<std::int32_t, 3>& tag, std::int64_t hitSpeed, const TSpeedSet& prev);

// The intervals a player's (or hero's) speeds are recomputed from: those
// in force, or, while a slowing curse holds, those its end puts back.
TSpeedSet UnslowedIntervals(const TPlayObject& p);
// Puts recomputed walk, run, hit and spell intervals in force, or, while a
// slowing curse holds, where its end takes them back from (the slowed ones
// stay in force). True when an interval in force changed.
bool PutIntervals(TPlayObject& p, const TSpeedSet& now);

// The speed rates scripts set on the player (m_SpeedRate, m_SpeedRateTag).
void PlaySpeedRates(const TPlayObject& p, std::array<std::int32_t, 3>& rate, std::array<std::int32_t, 3>& tag);

}  // namespace quarn
