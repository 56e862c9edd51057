/*
 * Reads the integer at the start of a text and replaces a skill definition's contents behind a
 * fixed record. A reference to a definition that has a record keeps the record, so it follows
 * later Publish calls; otherwise it keeps the definition itself. Replaced contents go to the
 * delayed release instead of being deleted at once.
 */
#include "foundation/records/MagicRecords.h"

#include <limits>

#include "foundation/globals/DelayFree.h"

namespace quarn {

std::int64_t LeadingInteger(const std::string& text) {
  std::size_t i = 0, n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool neg = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
  int base = 10;
  if (i < n && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  std::uint64_t v = 0;
  // Tested before each digit: v is then at most 2^60 - 1, so v * 16 + 15 still fits 64 bits.
  constexpr std::uint64_t kLimit = std::numeric_limits<std::uint64_t>::max() / 16;
  for (; i < n; ++i) {
    char c = text[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      break;
    if (v > kLimit) break;  // stop before the value overflows
    v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
  }
  // Negation wraps in unsigned arithmetic: "-5" gives 2^64 - 5, which converts to -5.
  return static_cast<std::int64_t>(neg ? 0 - v : v);
}

TMagicRef& TMagicRef::operator=(const TMagic* m) {
  m_rec = m ? m->pRecord : nullptr;
  m_fixed = m_rec ? nullptr : m;
  return *this;
}

TMagicRecord::~TMagicRecord() { delete m_cur.exchange(nullptr); }

void TMagicRecord::Publish(std::unique_ptr<TMagic> next) {
  if (!next) return;
  // Both fields are set before the exchange, because readers may use the contents as soon as they
  // are visible.
  next->wMagicID = m_wMagicID;
  next->pRecord = this;
  const TMagic* old = m_cur.exchange(next.release(), std::memory_order_acq_rel);
  // Readers may still hold the old contents for their step.
  if (old) AddDelayFreeObject(std::unique_ptr<TMagic>(const_cast<TMagic*>(old)));
}

std::int32_t TMagic::GetActRange(std::int32_t defaultRange) const {
  if (sActRange.empty()) return defaultRange;
  return static_cast<std::int32_t>(LeadingInteger(sActRange));
}

}  // namespace quarn
