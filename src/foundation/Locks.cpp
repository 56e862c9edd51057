/*
 * Reads the clocks for both interval records, storing a start time and measuring the distance to
 * it.
 */
#include "foundation/Locks.h"

#include <ctime>

#include "foundation/Clock.h"

namespace quarn {

void TTimeDef::Update(int) { nTime = static_cast<std::int64_t>(GetTickCount64()); }

std::int64_t TTimeDef::CurrDiff() const {
  auto now = static_cast<std::int64_t>(GetTickCount64());
  return now >= nTime ? now - nTime : 0;
}

std::int64_t TTimeSec::Now() {
  // timegm takes the local fields as UTC, so a daylight saving change shifts this count.
  std::tm tm = LocalTime(GetUnixTime());
  return static_cast<std::int64_t>(timegm(&tm));
}

void TTimeSec::Update() { nTime = static_cast<std::int32_t>(Now()); }

std::int32_t TTimeSec::CurrDiff() const {
  std::int64_t now = Now();
  if (now < nTime) return -1;
  return static_cast<std::int32_t>(now - nTime);
}

}  // namespace quarn
