/*
 * Names the 32-bit numbers that tell a receiver what kind of gate or cross-server frame it holds,
 * plus one range test for the cross-server link. The constants are plain integers, so the compiler
 * cannot notice an ident of one family used in place of another. Several numbers are left
 * unassigned, so a value between two idents need not be an ident itself. IsKuafuQueueIdent relies
 * on the GM_KUAFU_START and GM_KUAFU_END bounds, and a new cross-server player message has to be
 * numbered between them to pass it.
 */
#pragma once
// Gate frame kinds (TMsgHeader.wIdent) and cross-server frame idents.
// 1..25 gate frames, 1000..1011 gate-user messages, 40000..40100 cross-server
// link, 50000/50001 speed and magic reports.
// The values are part of the wire protocol and must never change.
#include <cstdint>

namespace quarn {

inline constexpr std::int32_t GM_OPEN = 1;
inline constexpr std::int32_t GM_CLOSE = 2;
inline constexpr std::int32_t GM_CHECKSERVER = 3;
inline constexpr std::int32_t GM_CHECKCLIENT = 4;
inline constexpr std::int32_t GM_DATA = 5;
inline constexpr std::int32_t GM_SERVERUSERINDEX = 6;
inline constexpr std::int32_t GM_RECEIVE_OK = 7;
// Idents 8, 9 and 10 carry KUAFU in their names but lie outside 40000..40100, so IsKuafuQueueIdent
// answers false for them.
inline constexpr std::int32_t GM_DATA_KUAFU = 8;
inline constexpr std::int32_t GM_DATA_SYS_KUAFU = 9;
inline constexpr std::int32_t GM_DATA_KUAFUIDX = 10;
inline constexpr std::int32_t GM_DATA_GUILDCLOSE = 13;
inline constexpr std::int32_t GM_DATA_GROBAL = 14;
inline constexpr std::int32_t GM_TEST = 20;
inline constexpr std::int32_t GM_SENDMSG = 22;
inline constexpr std::int32_t GM_SENDREFMSG = 23;
inline constexpr std::int32_t GM_SENDMAGICINFO = 24;
inline constexpr std::int32_t GM_SENDMAGICCDGROUP = 25;
inline constexpr std::int32_t GM_KEEPALIVE = 1000;
inline constexpr std::int32_t GM_USER_OPEN = 1001;
inline constexpr std::int32_t GM_USER_CLOSE = 1002;
// SG_RUNGATE in LauncherIdents.h is 1003 too. A number has a meaning only together with the link
// it arrived on.
inline constexpr std::int32_t GM_USER_DATA = 1003;
inline constexpr std::int32_t GM_USER_H5OPEN = 1011;
inline constexpr std::int32_t GM_KUAFU_START = 40000;
inline constexpr std::int32_t GM_KUAFU_MAPMOVE = 40001;
inline constexpr std::int32_t GM_KUAFU_CLIENTPICKUP = 40002;
inline constexpr std::int32_t GM_KUAFU_PICKUPGOLD = 40003;
inline constexpr std::int32_t GM_KUAFU_PICKUP = 40004;
inline constexpr std::int32_t GM_KUAFU_WINEXP = 40005;
// Spelled KUAUF, and a different ident from GM_KUAFU_HPMP (40050). Swapping the two still compiles
// but sends another frame kind.
inline constexpr std::int32_t GM_KUAUF_HPMP = 40006;
inline constexpr std::int32_t GM_KUAFU_DECMP = 40007;
inline constexpr std::int32_t GM_KUAFU_REALIVE = 40008;
inline constexpr std::int32_t GM_KUAFU_POWERUP = 40009;
inline constexpr std::int32_t GM_KUAFU_ABIL = 40010;
inline constexpr std::int32_t GM_KUAFU_MOVE = 40011;
inline constexpr std::int32_t GM_KUAFU_CLOSEUSER = 40012;
inline constexpr std::int32_t GM_KUAFU_TAKEON = 40013;
inline constexpr std::int32_t GM_KUAFU_TAKEOFF = 40014;
inline constexpr std::int32_t GM_KUAFU_ADVABIL = 40015;
inline constexpr std::int32_t GM_KUAFU_CLICKNPC = 40016;
inline constexpr std::int32_t GM_KUAFU_QFUNC = 40017;
inline constexpr std::int32_t GM_KUAFU_NPCDLGSELECT = 40018;
inline constexpr std::int32_t GM_KUAFU_VALSAVE = 40019;
// Differs from GM_KUAFU_REFMSG (40054) in two swapped letters of the name, so check the number
// when using either.
inline constexpr std::int32_t GM_KUAUF_REFMSG = 40021;
inline constexpr std::int32_t GM_KUAUF_SHIZHUANG = 40022;
inline constexpr std::int32_t GM_KUAFU_MAGICTRAIN = 40023;
inline constexpr std::int32_t GM_KUAFU_ADDMAGIC = 40024;
inline constexpr std::int32_t GM_KUAFU_HUDUN = 40025;
inline constexpr std::int32_t GM_KUAFU_CAIJI = 40027;
inline constexpr std::int32_t GM_KUAFU_SENDMSG = 40028;
inline constexpr std::int32_t GM_KUAFU_SAY = 40029;
inline constexpr std::int32_t GM_KUAFU_GUILDMSG = 40030;
inline constexpr std::int32_t GM_KUAFU_BUFFCHANGE = 40031;
inline constexpr std::int32_t GM_KUAFU_REALIVETIME = 40032;
inline constexpr std::int32_t GM_KUAFU_POSITION = 40033;
inline constexpr std::int32_t GM_KUAFU_UVAL = 40034;
inline constexpr std::int32_t GM_KUAFU_FLAG = 40035;
inline constexpr std::int32_t GM_KUAFU_DIYVAL = 40036;
inline constexpr std::int32_t GM_KUAFU_DIE = 40037;
inline constexpr std::int32_t GM_KUAFU_ITEMADVABIL = 40038;
inline constexpr std::int32_t GM_KUAFU_ADDITEMADVABIL = 40039;
inline constexpr std::int32_t GM_KUAFU_DROPITEM = 40040;
inline constexpr std::int32_t GM_KUAFU_DROPITEMHINT = 40041;
inline constexpr std::int32_t GM_KUAUF_TOMONEY = 40042;
inline constexpr std::int32_t GM_KUAFU_MONEYTOSERVER = 40043;
inline constexpr std::int32_t GM_KUAFU_SAYMSG = 40044;
inline constexpr std::int32_t GM_KUAFU_RANDOMMAPMOVE = 40045;
inline constexpr std::int32_t GM_KUAFU_GETKFVAL = 40046;
inline constexpr std::int32_t GM_KUAFU_SYNKFVAL = 40047;
inline constexpr std::int32_t GM_KUAFU_CHECK_PICKUP = 40048;
inline constexpr std::int32_t GM_KUAFU_CHECK_PICKUP_OK = 40049;
inline constexpr std::int32_t GM_KUAFU_HPMP = 40050;
inline constexpr std::int32_t GM_KUAFU_BHEART = 40051;
inline constexpr std::int32_t GM_KUAFU_KHEART = 40052;
inline constexpr std::int32_t GM_KUAFU_REFMSG = 40054;
inline constexpr std::int32_t GM_KUAFU_BFBACKCALL = 40055;
inline constexpr std::int32_t GM_KUAFU_BFTOVARHUMAN = 40061;
inline constexpr std::int32_t GM_KUAFU_BFTOVARU = 40062;
inline constexpr std::int32_t GM_KUAFU_BFTOVARFLAG = 40063;
// A separate ident from GM_KUAFU_MONEYTOSERVER (40043); a receiver has to tell the two apart by
// number.
inline constexpr std::int32_t GM_KUAFU_MONEYTOSERVEREX = 40082;
// The two OBJ idents sit just below the end marker, so the range test accepts them like the other
// cross-server messages.
inline constexpr std::int32_t GM_TO_KUAFU_OBJ = 40098;
inline constexpr std::int32_t GM_TO_LOCAL_OBJ = 40099;
inline constexpr std::int32_t GM_KUAFU_END = 40100;
// The player messages of the cross-server trip: queued by the link only.
inline constexpr bool IsKuafuQueueIdent(std::int32_t ident) {
  // Both ends count: 40000 and 40100 pass, 39999 and 40101 do not. The test looks at the range
  // alone, so an unassigned number such as 40020 passes as well, and a true result does not prove
  // that the ident has a name here.
  return ident >= GM_KUAFU_START && ident <= GM_KUAFU_END;
}
// 50000 and 50001 lie above GM_KUAFU_END, so the range test rejects both.
inline constexpr std::int32_t GM_SPEED = 50000;
inline constexpr std::int32_t GM_MAGIC = 50001;

}  // namespace quarn
