/*
 * Does the arithmetic on bonus blocks, visiting their fields through the templates in the header.
 * Sums wrap at the field's width, while rounding saturates.
 */
#include "foundation/records/AddAbility.h"

#include <cmath>
#include <type_traits>

#include "foundation/records/AttScore.h"

namespace quarn {

namespace {

template <class T>
void WrapAdd(T& field, std::int64_t d) {
  using U = std::make_unsigned_t<T>;
  // Unsigned arithmetic avoids signed overflow: an 8-bit 127 plus 1 becomes -128.
  field = static_cast<T>(static_cast<U>(static_cast<U>(field) + static_cast<U>(d)));
}

}  // namespace

std::int64_t RoundHalfEven(double x) {
  if (std::isnan(x)) return 0;
  // Casting an out-of-range double is undefined, so the limits come first.
  if (x >= 9.2233720368547758e18) return INT64_MAX;
  if (x <= -9.2233720368547758e18) return INT64_MIN;
  double f = std::floor(x);
  double diff = x - f;
  if (diff > 0.5) f += 1.0;
  else if (diff == 0.5 && std::fmod(f, 2.0) != 0.0) f += 1.0;
  return static_cast<std::int64_t>(f);
}

void TAddAbility::ADDOper(const TAddAbility& other) {
  ForEachFieldPair(*this, other, [](auto& a, const auto& b) {
    WrapAdd(a, static_cast<std::int64_t>(b));
  });
}

void TAddAbility::MULFrag(std::int32_t rate) {
  auto table = cfg_AttScore();
  MULFrag(rate, *table);
}

void TAddAbility::MULFrag(std::int32_t rate, const TAttScoreTable& table) {
  ForEachField([&](int attr, auto& field) {
    if (attr <= 0 || attr > MAX_ATTSCORE || field == 0) return;
    double factor = table[static_cast<std::size_t>(attr)].nFragType;
    if (factor == 0) return;  // adds nothing
    double x = static_cast<double>(field);
    x = x / 100;
    x = x * rate;
    x = x * factor;
    // The share is added to the field: 200 at rate 50 and factor 1 becomes 300.
    WrapAdd(field, RoundHalfEven(x));
  });
}

}  // namespace quarn
