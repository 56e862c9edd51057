#pragma once
// The ability record of an offline player as JSON for the companion
// platform ("UserState").
#include <string>
#include <string_view>

namespace quarn {

struct TAbilNet;

// Decodes the 6-bit coded ability record (missing bytes stay zero, extra
// bytes are ignored) and returns its compact JSON view.
std::string ConverAbil(std::string_view sData);
// The JSON view of a record.
std::string AbilNetToJson(const TAbilNet& net);

}  // namespace quarn
