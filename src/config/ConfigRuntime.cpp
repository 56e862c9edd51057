#include "config/ConfigRuntime.h"

#include <cmath>
#include <ctime>

#include "foundation/Clock.h"

namespace quarn {

std::string TConfigRuntime::GetGlobalAVal(int index) const {
  if (index < 0 || index >= kGlobalAValCount) return {};
  std::lock_guard<std::mutex> g(m_mu);
  return m_globalAVal[static_cast<size_t>(index)];
}

bool TConfigRuntime::SetGlobalAVal(int index, std::string value) {
  if (index < 0 || index >= kGlobalAValCount) return false;
  std::lock_guard<std::mutex> g(m_mu);
  m_globalAVal[static_cast<size_t>(index)] = std::move(value);
  return true;
}

TWendrixAdv TConfigRuntime::GetWendrixAdv() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_wendrixAdv;
}

void TConfigRuntime::SetWendrixAdv(const TWendrixAdv& v) {
  std::lock_guard<std::mutex> g(m_mu);
  m_wendrixAdv = v;
}

namespace {
constexpr double kUnixEpochDateTime = 25569.0;  // 1970-01-01 as days since 1899-12-30
}

double UnixToLocalDateTimeCfg(std::int64_t unixSec) {
  std::tm t = LocalTime(unixSec);
  double frac = static_cast<double>(t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec) / 86400.0;
  return kUnixEpochDateTime + static_cast<double>(LocalDayNumber(unixSec)) + frac;
}

std::int64_t DateTimeToUnix(double dt) {
  double whole = std::floor(dt);
  std::int64_t secOfDay = std::llround((dt - whole) * 86400.0);
  std::int64_t z = static_cast<std::int64_t>(whole - kUnixEpochDateTime) + 719468;
  // Civil date of a day number (proleptic Gregorian).
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
  return LocalToUnix(y, m, d) + secOfDay;
}

}  // namespace quarn
