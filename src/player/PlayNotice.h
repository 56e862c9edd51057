#pragma once
// Where the login notice comes from and how the system line is built.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

struct TGameConfig;

// Fills the lines of a named notice; false when there is none. Installed
// by the start-up (the notice manager); called on the player's thread.
using TPlayNoticeSource = std::function<bool(std::string_view sName, std::vector<std::string>& lines)>;
void SetPlayNoticeSource(TPlayNoticeSource src);

// The JSON body of SM_SYSMESSAGE: "Msg" (after the kind's prefix when
// prefixes are on), "mt" when above 0, "FColor" and "BColor".
std::string BuildSysMsgJson(std::string_view sMsg, int color, int type, std::int32_t mt, const TGameConfig& cfg);

}  // namespace quarn
