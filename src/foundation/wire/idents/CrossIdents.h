/*
 * Numbers the messages of two sets, MG_ and MS_, that draw on a single range from 50000 to 50200.
 * The sets interleave: 50000 and 50001 are MG_, 50002 and 50003 are MS_, and 50004 is MG_ again.
 * No value occurs twice, so a number identifies its message without the prefix, and a new number
 * has to be checked against both sets, not just the one it joins.
 */
#pragma once
// Messages of the cross-server link between a home server and the cross server.
// The values are part of the wire protocol and must never change.
#include <cstdint>

namespace quarn {

inline constexpr std::int32_t MG_KUAFU_PICKUPGOLD = 50000;
inline constexpr std::int32_t MG_KUAFU_PICKUP = 50001;
// This name is spelt with KAUFU, as is MG_KAUFU_MOVE, and two MS_ names are spelt with KUAUF, so a
// text search for KUAFU finds none of the four.
inline constexpr std::int32_t MG_KAUFU_PKPOINT = 50004;
inline constexpr std::int32_t MG_KUAFU_CHANGEMODE = 50005;
inline constexpr std::int32_t MG_KUAFU_HPMP = 50007;
inline constexpr std::int32_t MG_KUAFU_MAGICTRAIN = 50009;
inline constexpr std::int32_t MG_KAUFU_MOVE = 50013;
inline constexpr std::int32_t MG_KUAFU_NPCDLGSELECT = 50018;
inline constexpr std::int32_t MG_KUAFU_FLAG = 50029;
inline constexpr std::int32_t MG_KUAFU_DIYVAL = 50030;
inline constexpr std::int32_t MG_KUAFU_DROPITEM = 50031;
inline constexpr std::int32_t MG_KUAFU_DROPITEMHINT = 50032;
inline constexpr std::int32_t MG_KUAFU_MONEYTOSERVER = 50033;
inline constexpr std::int32_t MG_KUAFU_GUILDMSG = 50034;
inline constexpr std::int32_t MG_KUAFU_SAYMSG = 50035;
inline constexpr std::int32_t MG_KUAFU_CHECK_PICKUP = 50036;
inline constexpr std::int32_t MG_KUAFU_MONEYTOSERVEREX = 50051;
inline constexpr std::int32_t MG_KUAFU_ACTRECALLPET = 50052;
inline constexpr std::int32_t MG_KUAFU_UACTRECALLPET = 50053;
inline constexpr std::int32_t MG_KUAFU_PET_DIE = 50054;
inline constexpr std::int32_t MG_KUAFU_PET_RLIVE = 50055;
inline constexpr std::int32_t MG_KUAFU_HORSE = 50056;
inline constexpr std::int32_t MG_KUAFU_INSURE = 50057;
// The highest value of both sets; 50058 to 50199 carry no name here. Like the rest of the range it
// is above 32767: an unsigned 16-bit field holds it, but a signed one would read it as -15336.
inline constexpr std::int32_t MG_KUAFU_END = 50200;
inline constexpr std::int32_t MS_KUAFU_MAGICHEAL = 50002;
inline constexpr std::int32_t MS_KUAFU_WINEXP = 50003;
inline constexpr std::int32_t MS_KUAFU_FIGHTFLAG = 50006;
inline constexpr std::int32_t MS_KUAFU_DECMP = 50008;
inline constexpr std::int32_t MS_KUAFU_POSITION = 50010;
inline constexpr std::int32_t MS_KUAFU_POWERUP = 50011;
inline constexpr std::int32_t MS_KUAFU_DEFENCEUP = 50012;
inline constexpr std::int32_t MS_KUAFU_REALIVE = 50014;
inline constexpr std::int32_t MS_KUAFU_VALSAVE = 50015;
inline constexpr std::int32_t MS_KUAFU_CLICKNPC = 50016;
inline constexpr std::int32_t MS_KUAFU_QFUNC = 50017;
inline constexpr std::int32_t MS_KUAFU_BUFFCHANGE = 50019;
inline constexpr std::int32_t MS_KUAFU_KILLER = 50020;
inline constexpr std::int32_t MS_KUAUF_REFMSG = 50021;
inline constexpr std::int32_t MS_KUAUF_SHIZHUANG = 50022;
inline constexpr std::int32_t MS_KUAFU_HUDUN = 50023;
inline constexpr std::int32_t MS_KUAFU_REALIVETIME = 50025;
inline constexpr std::int32_t MS_KUAFU_SHIELDTIME = 50026;
inline constexpr std::int32_t MS_KUAFU_UVAL = 50028;

}  // namespace quarn
