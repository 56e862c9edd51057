#include "foundation/records/HumDataVersion.h"

#include <algorithm>

#include "foundation/records/HumData.h"
#include "foundation/wire/ExtMsgObjs.h"

namespace quarn {

std::int64_t HumDataVersion(const THumData& d, const THumanDBExtObj& ext) {
  return std::max<std::int64_t>(ext.Version, d.DataVer);
}

std::int64_t HumDataVersion(const THumData& d) {
  THumanDBExtObj ext;
  ext.Initiailize();
  // Read as the log-on reads it: of a damaged extension, what was read
  // before the damage counts.
  if (!d.AppendString.empty()) ext.ReadString(d.AppendString, true);
  return HumDataVersion(d, ext);
}

}  // namespace quarn
