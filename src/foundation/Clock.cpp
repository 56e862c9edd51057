/*
 * Answers time queries through one replaceable source held in an atomic pointer, and converts Unix
 * seconds to and from local calendar fields. The tick and Unix-time functions load the pointer on
 * every call, so a newly installed source takes effect at the next query. CycleStamp and the
 * calendar functions bypass it; the latter depend only on their arguments and the process time
 * zone.
 */
#include "foundation/Clock.h"
#include "foundation/Stretch.h"

#include <atomic>
#include <time.h>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace quarn {
namespace {

struct SystemClock final : TClockSource {
  Tick MonotonicMs() override {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<Tick>(ts.tv_sec) * 1000u + static_cast<Tick>(ts.tv_nsec / 1000000);
  }
  std::int64_t MonotonicNs() override {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
  }
  std::int64_t UnixMs() override {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000LL + ts.tv_nsec / 1000000;
  }
};

SystemClock g_systemClock;
// Borrowed, not owned: an installed source must outlive its use. Never null, because
// SetClockSource maps null to g_systemClock, so readers dereference it unchecked.
std::atomic<TClockSource*> g_clock{&g_systemClock};

}  // namespace

// The unit is processor cycles on x86 and nanoseconds elsewhere, so stamps cannot be mixed with
// ticks.
std::uint64_t CycleStamp() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
#endif
}

void SetClockSource(TClockSource* src) { g_clock.store(src ? src : &g_systemClock); }
bool ClockInjected() { return g_clock.load(std::memory_order_relaxed) != &g_systemClock; }

Tick GetTickCount64() { return g_clock.load(std::memory_order_relaxed)->MonotonicMs(); }
std::int64_t GetTickNs() { return g_clock.load(std::memory_order_relaxed)->MonotonicNs(); }
std::int64_t GetUnixTimeMs() { return g_clock.load(std::memory_order_relaxed)->UnixMs(); }
std::int64_t GetUnixTime() {
  std::int64_t ms = GetUnixTimeMs();
  // Rounds down, where plain division would round towards zero: -1 ms gives -(1000 / 1000) = -1,
  // not 0.
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

std::tm LocalTime(std::int64_t unixSec) {
  std::tm tm{};
  time_t t = static_cast<time_t>(unixSec);
  localtime_r(&t, &tm);
  return tm;
}

std::int64_t LocalDayStart(std::int64_t unixSec) {
  std::tm tm = LocalTime(unixSec);
  tm.tm_hour = 0;
  tm.tm_min = 0;
  tm.tm_sec = 0;
  // Lets mktime decide whether DST applies at midnight, which can differ from unixSec's own flag
  // on a changeover day.
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(mktime(&tm));
}

std::int64_t LocalDayNumber(std::int64_t unixSec) {
  std::tm tm = LocalTime(unixSec);
  // Days from civil (proleptic Gregorian), independent of DST shifts.
  int y = tm.tm_year + 1900;
  unsigned m = static_cast<unsigned>(tm.tm_mon + 1);
  unsigned d = static_cast<unsigned>(tm.tm_mday);
  // January and February count towards the previous year, which puts the leap day last.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01: y = 1969, era = 4, yoe = 369, doy = 306, doe = 135080, and 584388 + 135080 -
  // 719468 = 0.
  return static_cast<std::int64_t>(era) * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::int64_t LocalToUnix(int year, int month, int day, int hour, int minute, int second) {
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 60)
    return -1;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  time_t t = mktime(&tm);
  if (tm.tm_mday != day) return -1;  // e.g. 31 February rolled over
  return static_cast<std::int64_t>(t);
}

}  // namespace quarn
