#include "foundation/records/TimeType.h"

#include <cstdlib>

namespace quarn {

namespace {
constexpr double kMsPerDay = 86400000.0;
}

TDateTime TTimeType::GetOverTime(TDateTime start, std::int64_t& runTime,
                                 std::int64_t override) const {
  std::int64_t t = iTime;
  if (override > 0) t = override;
  if (iTime == 0 && override == 0) return 0;
  switch (iTimeUnit) {
    case 0:
      runTime = t * 1000;
      return start + static_cast<double>(t) * 1000.0 / kMsPerDay;
    case 1:
      runTime = t;
      return start + static_cast<double>(t) / kMsPerDay;
    case 2: {
      // hours counted in 32 bits, as the stored day counts always were
      auto h = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(t)) *
                                         24u);
      TDateTime end = start + static_cast<double>(h) / 24.0;
      std::int64_t seconds = std::llabs(static_cast<std::int64_t>(h)) * 3600;
      runTime = seconds * 1000;
      return end;
    }
    default:
      return 0;
  }
}

}  // namespace quarn
