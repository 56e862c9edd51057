#pragma once
// Zone-interconnect link idents (TQMsgHeader.wIdent).
// The values are part of the wire protocol and must never change.
#include <cstdint>

namespace quarn {

inline constexpr std::int32_t TCM_CHECKSERVER = 1100;
inline constexpr std::int32_t TCM_CLIENTREG = 1101;
inline constexpr std::int32_t TCM_DATA = 2000;
inline constexpr std::int32_t TQCM_READKEY = 3002;
inline constexpr std::int32_t TQSM_READKEY = 3003;
inline constexpr std::int32_t TQCM_WRITEKEY = 3004;
inline constexpr std::int32_t TQSM_WRITEKEY = 3005;
inline constexpr std::int32_t TQCM_SETKEY = 3006;
inline constexpr std::int32_t TQSM_SETKEY = 3007;
inline constexpr std::int32_t TQCM_QUERYKEYCOUNT = 3008;
inline constexpr std::int32_t TQSM_QUERYKEYCOUNT = 3009;
inline constexpr std::int32_t TQCM_CLEARKEY = 3010;
inline constexpr std::int32_t TQSM_CLEARKEY = 3011;
inline constexpr std::int32_t TQCM_GETKEYLIST = 3012;
inline constexpr std::int32_t TQSM_GETKEYLIST = 3014;

}  // namespace quarn
