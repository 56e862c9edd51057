#pragma once
// Small helpers shared by the units of the damage pipeline (health, hooks,
// hit and spell damage, struck damage, attacks, poisons, experience).
#include <cstdint>
#include <limits>
#include <string_view>

#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/Formula.h"
#include "foundation/records/AddAbility.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn::combat {

// The settings in use (the built-in defaults before the first load).
inline const TGameConfig& Cfg() {
  static const TGameConfig kDefaults{};
  const TGameConfig* c = g_DataConfig.Get();
  return c ? *c : kDefaults;
}

inline bool Live(const TBaseObject* b) { return b != nullptr && ValidCret(b); }
inline bool PlayerOrHero(const TBaseObject* b) { return b->CheckPlayer() || b->CheckHero(); }
inline bool IsPlayerRace(const TBaseObject* b) { return b->m_wRaceServer == 0; }

// Rounds a real to the nearest integer, halves to even, saturating at the
// 64-bit range (damage sums never wrap).
inline std::int64_t Round(double x) { return RoundHalfEven(x); }

// a + b saturating at the 64-bit range.
inline std::int64_t SatAdd(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_add_overflow(a, b, &r))
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return r;
}
inline std::int64_t SatMul(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_mul_overflow(a, b, &r))
    return ((a < 0) != (b < 0)) ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  return r;
}

// A draw against Random(10000) (rates in hundredths of a percent).
inline std::int32_t Draw10000() { return GameRandom(10000); }

// Spell id of a hit that runs no script hooks.
inline constexpr std::int32_t kNoHookSkill = 999996;

// Creatures carried in the 64-bit parameters of queued messages, and the
// refresh ident the struck family carries in its sender slot.
inline std::int64_t CretArg(const TBaseObject* b) { return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(b)); }
inline TBaseObject* ParamCret(std::int64_t v) { return reinterpret_cast<TBaseObject*>(static_cast<std::intptr_t>(v)); }
inline TBaseObject* IdentSender(std::int32_t ident) {
  return reinterpret_cast<TBaseObject*>(static_cast<std::intptr_t>(ident));
}

// On the cross server, tells a player its buff change (MS_KUAFU_BUFFCHANGE
// with {"buff": nBuff, "dura": nDura, "values": sValues}, sValues the JSON
// text of the values array); nothing elsewhere or for any other creature.
void SendCrossBuffChange(TBaseObject& b, std::int32_t nBuff, std::int64_t nDura, std::string_view sValues);

// The creature's player side when it is a player object, else nullptr.
inline IPlayerCore* PlayerOf(TBaseObject* b) { return b ? b->PlayerCore() : nullptr; }

}  // namespace quarn::combat
