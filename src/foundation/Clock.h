#pragma once
// The one clock of the process.
//
// Ticks are 64-bit milliseconds from a monotonic clock: they never go back,
// and a tick in the future means "not yet due". Wall-clock values are true
// Unix times; day and hour counts use the process's local time zone (TZ).
// Tests replace the source with SetClockSource and restore it afterwards.
#include <cstdint>
#include <ctime>

namespace quarn {

using Tick = std::uint64_t;

struct TClockSource {
  virtual ~TClockSource() = default;
  virtual Tick MonotonicMs() = 0;           // milliseconds, monotonic
  virtual std::int64_t MonotonicNs() = 0;   // nanoseconds, monotonic
  virtual std::int64_t UnixMs() = 0;        // wall clock, ms since 1970 UTC
};

// Installs a clock source (nullptr restores the system clock). Not thread
// safe against concurrent readers: tests swap it before starting threads.
void SetClockSource(TClockSource* src);
// True while a test's clock source is installed: real time then says
// nothing about when a tick becomes due.
bool ClockInjected();

// Milliseconds of the monotonic clock (the "tick" every timer compares).
Tick GetTickCount64();
// Nanoseconds of the monotonic clock, for profiling.
std::int64_t GetTickNs();
// True Unix time in seconds / milliseconds.
std::int64_t GetUnixTime();
std::int64_t GetUnixTimeMs();

// True when `now` has reached `due` (a due tick in the future is not yet due).
inline bool TickReached(Tick now, Tick due) { return now >= due; }
// Milliseconds elapsed from `since` to `now`; 0 when `since` lies in the future.
inline Tick TickSince(Tick now, Tick since) { return now >= since ? now - since : 0; }

// Broken-down local time of a Unix time (process time zone).
std::tm LocalTime(std::int64_t unixSec);
// Local-time day number: days since 1970-01-01 in the process time zone.
std::int64_t LocalDayNumber(std::int64_t unixSec);
// Unix time of local midnight starting the day that holds unixSec.
std::int64_t LocalDayStart(std::int64_t unixSec);
// Unix time from local calendar fields (month 1..12); -1 when invalid.
std::int64_t LocalToUnix(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace quarn
