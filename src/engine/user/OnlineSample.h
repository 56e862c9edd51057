#pragma once
// The online-count sample of a home server: once at minute 0, 5, 10 ...
// second 0 (local time), however often the user engine runs in that
// second, the real online count goes to the game database.
#include <cstdint>
#include <functional>

#include "foundation/Clock.h"

namespace quarn {

class TOnlineSampleClock {
 public:
  // True when a sample is to be taken now.
  bool Due(std::int64_t unixSec, Tick now);

 private:
  bool m_boRecordNum = false;
  Tick m_dwSaveOnlineTick = 0;
};

// Where samples go (the game database; none: nowhere). Any thread.
using TOnlineSampleSink = std::function<void(std::int64_t unixSec, std::int32_t count)>;
void SetOnlineSampleSink(TOnlineSampleSink sink);
void SendOnlineSample(std::int64_t unixSec, std::int32_t count);

}  // namespace quarn
