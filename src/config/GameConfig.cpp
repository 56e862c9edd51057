#include "config/GameConfig.h"

#include <cmath>
#include <cstdlib>

#include "foundation/Clock.h"
#include "foundation/globals/TimeHelpers.h"

namespace quarn {

TGameConfig::TGameConfig() : m_runtime(std::make_shared<TConfigRuntime>()) {}

std::int32_t TGameConfig::Getkfday() const {
  double now = UnixToLocalDateTime(GetUnixTime());
  double open = m_runtime->dtServiceTime1.load();
  double a = now, b = open;
  if (boNewKfDay) {
    a = std::floor(a);
    b = std::floor(b);
  }
  // Whole periods of 24 hours (milliseconds, rounded toward zero).
  std::int64_t ms = std::llround(std::fabs(a - b) * 86400000.0);
  std::int32_t days = static_cast<std::int32_t>(ms / 86400000) + 1;
  return open > now ? -days : days;
}

std::int32_t TGameConfig::Gethfday() const {
  if (m_runtime->iHfCount.load() <= 0) return 0;
  double today = std::floor(UnixToLocalDateTime(GetUnixTime()));
  double merge = std::floor(m_runtime->tHfTime.load());
  return static_cast<std::int32_t>(std::fabs(today - merge)) + 1;
}

std::vector<std::string> TGameConfig::GateAllowList() const {
  std::vector<std::string> out;
  std::string cur;
  for (char ch : sGateAllowAddrs + ",") {
    if (ch == ',' || ch == ' ' || ch == ';') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += ch;
    }
  }
  return out;
}

}  // namespace quarn
