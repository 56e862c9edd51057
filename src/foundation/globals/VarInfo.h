#pragma once
// The named variable row (TVarInfo, shared records) and the kinds its
// btType holds.
#include <cstdint>

#include "foundation/records/SharedRecords.h"
#include "foundation/wire/idents/GameEnums.h"

namespace quarn {

inline std::uint8_t VarTypeByte(TVarType t) { return static_cast<std::uint8_t>(t); }

}  // namespace quarn
