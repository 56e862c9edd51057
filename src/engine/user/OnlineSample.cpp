/*
 * Tells when a five-minute sample is due and passes samples to one process-wide sink, with a mutex
 * guarding both its replacement and its use.
 */
#include "engine/user/OnlineSample.h"

#include <mutex>

namespace quarn {
namespace {

constexpr Tick kOnlineSampleGapMs = 1000;

std::mutex& SampleSinkMu() {
  static std::mutex mu;
  return mu;
}
TOnlineSampleSink& SampleSink() {
  static TOnlineSampleSink sink;
  return sink;
}

}  // namespace

bool TOnlineSampleClock::Due(std::int64_t unixSec, Tick now) {
  const std::tm t = LocalTime(unixSec);
  if (t.tm_min % 5 != 0 || t.tm_sec != 0) {
    m_boRecordNum = false;
    return false;
  }
  // At 12:05:00 the first call returns true and sets the flag, which refuses further calls until
  // 12:05:01 clears it.
  if (m_boRecordNum || TickSince(now, m_dwSaveOnlineTick) < kOnlineSampleGapMs) return false;
  m_boRecordNum = true;
  m_dwSaveOnlineTick = now;
  return true;
}

void SetOnlineSampleSink(TOnlineSampleSink sink) {
  std::lock_guard<std::mutex> g(SampleSinkMu());
  SampleSink() = std::move(sink);
}

void SendOnlineSample(std::int64_t unixSec, std::int32_t count) {
  std::lock_guard<std::mutex> g(SampleSinkMu());
  // The sink runs under the mutex, so it must not call either of these functions itself:
  // std::mutex is not re-entrant.
  if (SampleSink()) SampleSink()(unixSec, count);
}

}  // namespace quarn
