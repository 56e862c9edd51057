/*
 * Holds a monotonic and a wall-clock time in atomics that move only when a test calls Advance or
 * SetUnixMs, and serves both to code that reads the installed clock source.
 */
#pragma once
#include <atomic>

#include "foundation/Clock.h"

namespace quarn::test {

// A clock the test moves by hand; installed for the object's lifetime.
class FakeClock final : public TClockSource {
 public:
  explicit FakeClock(Tick startMs = 1'000'000, std::int64_t unixMs = 1'700'000'000'000LL)
      : m_ms(startMs), m_unixMs(unixMs) {
    SetClockSource(this);
  }
  ~FakeClock() override { SetClockSource(nullptr); }

  void Advance(Tick ms) {
    m_ms += ms;
    m_unixMs += static_cast<std::int64_t>(ms);
  }
  // Moves the wall clock alone, so it can jump either way while monotonic time stays put.
  void SetUnixMs(std::int64_t v) { m_unixMs = v; }

  Tick MonotonicMs() override { return m_ms.load(); }
  std::int64_t MonotonicNs() override { return static_cast<std::int64_t>(m_ms.load()) * 1000000; }
  std::int64_t UnixMs() override { return m_unixMs.load(); }

 private:
  std::atomic<Tick> m_ms;
  std::atomic<std::int64_t> m_unixMs;
};

}  // namespace quarn::test
