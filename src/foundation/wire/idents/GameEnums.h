#pragma once
// Enumerations declared with the protocol constants. Unscoped on purpose:
// their members are used by name everywhere, as the constants are.
// The values travel in records and on the wire and must never change.

namespace quarn {

enum TMacElement : int { meNone = 0, meFire = 1, meIce = 2, meLightning = 3, meWind = 4, meHoly = 5, meDark = 6, mePhantom = 7 };
enum TGuildAuth : int { gaInternalAffairs = 0, gaRank = 1, gaDiplomac = 2, gaGoods = 3 };
enum TWeatherEnum : int { weSand = 0, wePetal = 1, weSnow = 2, wedark = 3 };
enum TIntType : int { nNone = 0, nHorseState = 1 };
enum TStrType : int { sNone = 0 };
enum TAIOperation : int { aoNone = 0, aoFight = 1, aoAutoMove = 2 };
enum TVarType : int { vNone = 0, VInteger = 1, VString = 2 };
enum TMsgColor : int { c_Red = 0, c_Green = 1, c_Blue = 2, c_White = 3 };
enum TMsgType : int {
  t_System = 0, t_Notice = 1, t_Hint = 2, t_Say = 3, t_Castle = 4, t_Cust = 5, t_GM = 6,
  t_Mon = 7, t_Group = 8, t_World = 9, t_SysHyper = 12, t_None = 13
};
enum TMonStatus : int { s_KillHuman = 0, s_UnderFire = 1, s_Die = 2, s_MonGen = 3 };
// Where an item came from.
enum TDropItemType : int {
  ditNone = 0, ditGM = 1, ditNpc = 2, ditMall = 3, ditNpcMall = 4, ditMon = 5, ditSys = 6,
  ditMining = 7, ditButch = 8, ditBox = 9, dixRecl = 10
};
// Character-record control.
enum THumDataOpeFlag : int { HDOF_None = 0, HDOF_Complete = 1, HDOF_Write = 2 };
enum THumCtrlW : int { HCW_None = 0, HCW_Save = 1, HCW_Quit = 2, HCW_KickOut = 3 };
// Kinds of peer processes.
enum TProgamType : int {
  tDBServer = 0, tLoginSrv = 1, tLogServer = 2, tQuarnServer = 3, tLoginGate = 4, tLoginGate1 = 5,
  tSelGate = 6, tSelGate1 = 7, tRunGate = 8,
  tRunGate1, tRunGate2, tRunGate3, tRunGate4, tRunGate5, tRunGate6, tRunGate7, tRunGate8, tRunGate9,
  tRunGate10, tRunGate11, tRunGate12, tRunGate13, tRunGate14, tRunGate15, tRunGate16, tRunGate17,
  tRunGate18, tRunGate19, tRunGate20, tRunGate21, tRunGate22, tRunGate23, tRunGate24, tRunGate25,
  tRunGate26, tRunGate27
};
static_assert(tRunGate27 == 35);

}  // namespace quarn
