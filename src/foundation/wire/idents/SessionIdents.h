#pragma once
// Session-server link messages.
// The values are part of the wire protocol and must never change.
#include <cstdint>

namespace quarn {

inline constexpr std::int32_t SS_OPENSESSION = 100;
inline constexpr std::int32_t SS_CLOSESESSION = 101;
inline constexpr std::int32_t SS_SOFTOUTSESSION = 102;
inline constexpr std::int32_t SS_SERVERINFO = 103;
inline constexpr std::int32_t SS_KEEPALIVE = 104;
inline constexpr std::int32_t SS_KICKUSER = 111;
inline constexpr std::int32_t SS_SERVERLOAD = 113;

}  // namespace quarn
