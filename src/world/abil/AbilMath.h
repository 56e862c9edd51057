#pragma once
// Small arithmetic of the ability block: sums that saturate at a field's
// width instead of wrapping, and the game's rounding (halves to even).
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace quarn {

// How an attribute id changes its field (the attribute tables of
// AddAbilityAttr.cpp and MyAbilAttr.cpp).
enum class TAttrMode { Add, Set, AddFirst };

// Clamps a 64-bit value into the range of T.
template <class T>
constexpr T SatCast(std::int64_t v) {
  static_assert(std::is_integral_v<T>);
  if constexpr (std::is_same_v<T, std::int64_t>) {
    return v;
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    return v < 0 ? 0 : static_cast<T>(v);
  } else {
    constexpr std::int64_t lo = static_cast<std::int64_t>(std::numeric_limits<T>::min());
    constexpr std::int64_t hi = static_cast<std::int64_t>(std::numeric_limits<T>::max());
    return static_cast<T>(v < lo ? lo : (v > hi ? hi : v));
  }
}

// a + b in 64 bits, saturating.
constexpr std::int64_t SatAdd64(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r))
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
  return r;
}

// field + v, saturating at the width of T.
template <class T>
constexpr T SatAdd(T field, std::int64_t v) {
  if constexpr (std::is_same_v<T, std::uint64_t>) {
    if (v >= 0) {
      std::uint64_t r = 0;
      return __builtin_add_overflow(field, static_cast<std::uint64_t>(v), &r)
                 ? std::numeric_limits<std::uint64_t>::max()
                 : r;
    }
    const std::uint64_t d = static_cast<std::uint64_t>(-(v + 1)) + 1;
    return field < d ? 0 : field - d;
  } else {
    return SatCast<T>(SatAdd64(static_cast<std::int64_t>(field), v));
  }
}

// Nearest integer, halves to the even neighbour, clamped to 64 bits.
inline std::int64_t RoundEven(double x) {
  if (std::isnan(x)) return 0;
  double r = std::floor(x);
  const double frac = x - r;
  if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  if (r >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

}  // namespace quarn
