/*
 * Numbers the messages exchanged with the database server, as two lists whose values overlap. A
 * number therefore has a meaning only together with its direction: 1121 names one request and two
 * replies, and 1132 is both DB_SENDREFIP and DBR_SENDREFIP. No fixed offset leads from a request
 * to its reply: 100 pairs with 1100, 101 with 1102 and 1128 with 1130.
 */
#pragma once
// Requests to (DB_) and replies from (DBR_) the database server (TDBMsgHeader.nIdent).
// The values are part of the wire protocol and must never change.
#include <cstdint>

namespace quarn {

inline constexpr std::int32_t DB_LOADHUMANRCD = 100;
inline constexpr std::int32_t DB_SAVEHUMANRCD = 101;
inline constexpr std::int32_t DB_SAVEHUMANRCDEX = 102;
inline constexpr std::int32_t DB_QUERYNEWNAMECFG = 103;
inline constexpr std::int32_t DB_LIMITLOGIN = 110;
inline constexpr std::int32_t DB_DISABLEPLAYER = 111;
inline constexpr std::int32_t DB_QUERYCHRNAME = 1104;
inline constexpr std::int32_t DB_NEWHERORCD = 1106;
inline constexpr std::int32_t DB_DELHERORCD = 1108;
inline constexpr std::int32_t DB_LOADHERORCD = 1120;
inline constexpr std::int32_t DB_SAVEHERORCD = 1121;
inline constexpr std::int32_t DB_SAVEHUMANRCD2 = 1124;
inline constexpr std::int32_t DB_WHITEIPLIST = 1126;
inline constexpr std::int32_t DB_CHANGEACCOUNT = 1127;
inline constexpr std::int32_t DB_LOADPETRCD = 1128;
inline constexpr std::int32_t DB_SAVEPETRCD = 1129;
inline constexpr std::int32_t DB_SENDREFIP = 1132;
inline constexpr std::int32_t DB_REFRESHBLACKINFO = 1133;
inline constexpr std::int32_t DBR_LOADHUMANRCD = 1100;
inline constexpr std::int32_t DBR_SAVEHUMANRCD = 1102;
inline constexpr std::int32_t DBR_QUERYNEWNAMECFG = 1103;
inline constexpr std::int32_t DBR_QUERYCHRNAME = 1105;
inline constexpr std::int32_t DBR_NEWHERORCD = 1107;
inline constexpr std::int32_t DBR_DELHERORCD = 1109;
// Equal to DBR_SAVEHERORCD, so the number alone does not tell these two replies apart, and a
// switch that has both as case labels does not compile.
inline constexpr std::int32_t DBR_LOADHERORCD = 1121;
inline constexpr std::int32_t DBR_SAVEHERORCD = 1121;
inline constexpr std::int32_t DBR_LOADHUMANRCD2 = 1123;
inline constexpr std::int32_t DBR_SAVEHUMANRCD2 = 1125;
inline constexpr std::int32_t DBR_LOADPETRCD = 1130;
inline constexpr std::int32_t DBR_SAVEPETRCD = 1131;
inline constexpr std::int32_t DBR_SENDREFIP = 1132;
inline constexpr std::int32_t DBR_FAIL = 2000;

}  // namespace quarn
