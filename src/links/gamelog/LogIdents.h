#pragma once
// The idents of the game-log entries (TQuarnLoggerIdentDefine): the five
// digits every entry starts with. The reasons that callers pass to the item
// and death records run up by one from the first of each group.
#include <cstdint>

namespace quarn {

inline constexpr std::int32_t LOGMSG_NONE = 0;
inline constexpr std::int32_t LOGMSG_KEEP_LIVE = 10;
inline constexpr std::int32_t LOGMSG_OPENCHATPOST = 735;
inline constexpr std::int32_t LOGMSG_CLOSECHATPOST = 736;
inline constexpr std::int32_t LOGMSG_DINGDING = 1000;
inline constexpr std::int32_t LOGMSG_CHAT = 1103;
inline constexpr std::int32_t LOGMSG_LOGIN_IN = 2000;
inline constexpr std::int32_t LOGMSG_LOGIN_OUT = 2001;
inline constexpr std::int32_t LOGMSG_Money_USE = 2002;
inline constexpr std::int32_t LOGMSG_VAR = 2003;
inline constexpr std::int32_t LOGMSG_Act = 2004;
inline constexpr std::int32_t LOG_DUANCAO = 2100;
inline constexpr std::int32_t LOG_PAIMAI = 2110;
inline constexpr std::int32_t LOG_MINGWEN = 2120;
inline constexpr std::int32_t LOG_STALL = 2130;
inline constexpr std::int32_t LOG_Npc_HuiShouIdent = 3100;
inline constexpr std::int32_t LOG_Hum_Die = 3135;
inline constexpr std::int32_t LOG_Boss_Die = 3136;
inline constexpr std::int32_t LOG_SellToNpc = 3144;
// LOG_GOLDn is 4000 + n, n from 1 to 131.
inline constexpr std::int32_t LOG_GOLD_BASE = 4000;
inline constexpr std::int32_t LOG_ERROR = 4132;
inline constexpr std::int32_t LOG_DIYMSG = 4133;
inline constexpr std::int32_t LOG_MAX = 4134;

// The worker's record kinds (the serialiser each selects).
enum TLogKind : std::uint32_t {
  tlog_login = 1,
  tlog_chat = 2,
  tlog_item = 3,
  tlog_gold = 4,
  tlog_var = 5,
  tlog_hum_die = 6,
  tlog_act = 7,
  tlog_treasure = 8,
  tlog_guild = 9,
  tlog_boss_die = 10,
  tlog_error = 11,
  tlog_diymsg = 12,
};
// The worker message that carries a finished entry to the connection.
inline constexpr std::uint32_t kLogMsgEntry = 1047;

}  // namespace quarn
