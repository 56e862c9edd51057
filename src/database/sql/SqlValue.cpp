/*
 * Reads the columns of a result row as whole numbers, reals or texts, converting between the
 * stored kinds where it can. An index past the last column reads like NULL, giving the default or
 * an empty text.
 */
#include "database/sql/SqlValue.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace quarn {

bool TSqlRow::IsNull(std::size_t i) const {
  return i >= cols.size() || std::holds_alternative<std::monostate>(cols[i]);
}

std::int64_t TSqlRow::Int(std::size_t i, std::int64_t def) const {
  if (i >= cols.size()) return def;
  const TSqlValue& v = cols[i];
  if (const auto* n = std::get_if<std::int64_t>(&v)) return *n;
  if (const auto* d = std::get_if<double>(&v)) {
    if (!std::isfinite(*d)) return def;
    // The bounds lie just inside the 64-bit range (about 9.223e18), because casting a double
    // outside that range is undefined; 9.21e18 already gives the maximum.
    if (*d >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (*d <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(*d);
  }
  if (const auto* s = std::get_if<std::string>(&v)) {
    std::string_view t = *s;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    // from_chars accepts a minus sign but no plus: "+12" reads as 12 only because the sign is
    // dropped here.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    std::int64_t out = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    // The whole text must be used up: "12abc" stops at the 'a' and gives the default, as does a
    // number too large for 64 bits.
    if (r.ec == std::errc() && r.ptr == t.data() + t.size() && !t.empty()) return out;
  }
  return def;
}

double TSqlRow::Real(std::size_t i, double def) const {
  if (i >= cols.size()) return def;
  const TSqlValue& v = cols[i];
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* n = std::get_if<std::int64_t>(&v)) return static_cast<double>(*n);
  if (const auto* s = std::get_if<std::string>(&v)) {
    double out = 0;
    // No blanks are trimmed here, unlike in Int: " 1.5" gives the default.
    const auto r = std::from_chars(s->data(), s->data() + s->size(), out);
    if (r.ec == std::errc() && r.ptr == s->data() + s->size() && !s->empty()) return out;
  }
  return def;
}

std::string TSqlRow::Text(std::size_t i) const {
  if (i >= cols.size()) return {};
  const TSqlValue& v = cols[i];
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
  if (const auto* d = std::get_if<double>(&v)) {
    char buf[64];
    // Fifteen digits hide rounding noise: 0.1 + 0.2 is written as 0.3.
    std::snprintf(buf, sizeof buf, "%.15g", *d);
    return buf;
  }
  return {};
}

}  // namespace quarn
