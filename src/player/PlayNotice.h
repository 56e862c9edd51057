#pragma once
// How the system line is built.
#include <cstdint>
#include <string>
#include <string_view>

namespace quarn {

struct TGameConfig;

// The JSON body of SM_SYSMESSAGE: "Msg" (after the kind's prefix when
// prefixes are on), "mt" when above 0, "FColor" and "BColor".
std::string BuildSysMsgJson(std::string_view sMsg, int color, int type, std::int32_t mt, const TGameConfig& cfg);

}  // namespace quarn
