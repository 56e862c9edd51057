#pragma once
// Status codes sent to the launcher (SG_) and the launcher's quit command (GS_QUIT).
// The values are part of the wire protocol and must never change.
#include <cstdint>

namespace quarn {

inline constexpr std::int32_t SG_RUNGATE = 1003;
inline constexpr std::int32_t SG_QuarnHEART = 1004;
inline constexpr std::int32_t SG_QuarnERRLOG = 1005;
inline constexpr std::int32_t SG_FORMHANDLE = 32001;
inline constexpr std::int32_t SG_STARTNOW = 32002;
inline constexpr std::int32_t SG_STARTOK = 32003;
inline constexpr std::int32_t SG_CHECKCODEADDR = 32004;
inline constexpr std::int32_t GS_QUIT = 32101;

}  // namespace quarn
