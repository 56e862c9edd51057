/*
 * Holds the record that ParseMapFlags fills and that TMapManager copies into a map. Many rules
 * come as a switch plus values: the switch tells that the keyword was present, because the value
 * alone may be 0 or -1 in either case. A plain TMapFlag{} is not the same as the result of
 * MakeDefaultMapFlag, which a parse starts from. The capacities noted beside the texts are not
 * enforced here; the parser cuts a text before storing it.
 */
#pragma once
// The flags of one map, as the map list builds them from a map line. Every
// subsystem that honours a map rule reads its field; the record is copied
// whole into each map and from a source map into its mirrors.
#include <array>
#include <cstdint>
#include <string>

namespace quarn {

struct TMapPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct TMapFlag {
  bool boSAFE = false;
  std::int32_t nL = 0;
  // NEEDSET_ON and NEEDSET_OFF both write this field, so the later one on a line replaces the
  // earlier.
  std::int32_t nNEEDSETONFlag = 0;
  // 1 after NEEDSET_ON, 0 after NEEDSET_OFF, -1 when a parse met neither. The plain initialiser 0
  // therefore reads like the OFF case.
  std::int32_t nNeedONOFF = 0;
  std::string sMUSICID;  // short string[200]
  std::int32_t nMusicID = 0;
  bool boDarkness = false;
  bool boDayLight = false;
  bool boKiller = false;
  bool boFightZone = false;
  bool boFight2Zone = false;
  bool boFight3Zone = false;
  bool boFight4Zone = false;
  // Set only when the parameter is exactly "1"; "FIGHT3" and "FIGHT3(2)" leave it false.
  bool boFight3ZoneDropItem = false;
  bool boNODROPITEMFILENAME = false;
  std::string sNODROPITEMFILENAME;  // short string[200]
  bool boNOUSESTORAGE = false;
  bool boNOUSEQUAVSHOP = false;
  bool boDELDROPITEM = false;
  bool boMISSION = false;
  bool boREVIVAL = false;
  bool boDECEXPRATETIME = false;
  bool boNoProtect = false;
  std::int32_t nDECEXPRATETIME = 0;
  // Stored without its sign: "REVIVAL(-5:2)" gives 5 here and 2 below.
  std::int32_t nREVIVALXVALUE = 0;
  std::int32_t nREVIVALNVALUE = 0;
  bool boSAYLEVEL = false;
  std::int32_t nSAYLEVEL = 0;
  bool boWEATHER1 = false;
  bool boWEATHER2 = false;
  bool boWEATHER3 = false;
  bool boQUIZ = false;
  std::int32_t nTHUNDER = 0;
  std::int32_t nGreatThunder = 0;
  std::int32_t nLAVA = 0;
  std::int32_t nSPURT = 0;
  bool boNORECONNECT = false;
  std::int32_t nATTACKMODE = 0;
  std::string sNoReConnectMap;  // short string[200]
  // After NORECONNECT a missing coordinate is -1, not 0.
  TMapPoint NoReConnectMapPos{};
  bool boMUSIC = false;
  bool boEXPRATE = false;
  // -1 when EXPRATE comes without a number, so test boEXPRATE first.
  std::int32_t nEXPRATE = 0;
  bool boPKWINLEVEL = false;
  std::int32_t nPKWINLEVEL = 0;
  bool boPKWINEXP = false;
  std::int32_t nPKWINEXP = 0;
  bool boPKLOSTLEVEL = false;
  std::int32_t nPKLOSTLEVEL = 0;
  bool boPKLOSTEXP = false;
  std::int32_t nPKLOSTEXP = 0;
  bool boDECHP = false;
  std::int32_t nDECHPPOINT = 0;
  // The keyword gives the time before the points: "DECHP(10/5)" means time 10 and points 5.
  std::int32_t nDECHPTIME = 0;
  bool boINCHP = false;
  std::int32_t nINCHPPOINT = 0;
  std::int32_t nINCHPTIME = 0;
  bool boDECGAMEGOLD = false;
  std::int32_t nDECGAMEGOLD = 0;
  std::int32_t nDECGAMEGOLDTIME = 0;
  bool boDECGAMEPOINT = false;
  std::int32_t nDECGAMEPOINT = 0;
  std::int32_t nDECGAMEPOINTTIME = 0;
  bool boINCGAMEGOLD = false;
  std::int32_t nINCGAMEGOLD = 0;
  std::int32_t nINCGAMEGOLDTIME = 0;
  bool boINCGAMEPOINT = false;
  std::int32_t nINCGAMEPOINT = 0;
  std::int32_t nINCGAMEPOINTTIME = 0;
  bool boRUNHUMAN = false;
  bool boRUNMON = false;
  bool boNORUNHUMAN = false;
  bool boNORUNMON = false;
  bool boNEEDHOLE = false;
  bool boNORECALL = false;
  bool boNOGUILDRECALL = false;
  bool boNODEARRECALL = false;
  bool boNOMASTERRECALL = false;
  bool boNORANDOMMOVE = false;
  bool boNODRUG = false;
  bool boMINE = false;
  bool boMINE2 = false;
  bool boMINE3 = false;
  bool boNOPOSITIONMOVE = false;
  bool boNODROPUSEITEMS = false;
  bool boNOSAFEPOSITIONMOVE = false;
  bool boNODROPITEM = false;
  bool boNOTHROWITEM = false;
  bool boHORSE = false;
  bool boALLOWUSEMYSHOP = false;
  bool boNOCHAT = false;
  bool boCarMon = false;
  bool boChangeAttackMode = false;
  bool boNoDeal = false;
  std::uint8_t btAutoFight = 0;
  std::uint8_t btUseBack = 0;
  std::uint8_t btUseRandom = 0;
  // Repeated HITMON keywords are joined with "|" and the joined text is cut to the capacity.
  std::string sHitMonQf;  // short string[200]
  // The whole SECRET parameter; the four fields below hold its single parts.
  std::string sSecretConfig;  // short string[200]
  // Narrowed to 8 bits by the parser, so 257 is stored as 1.
  std::uint8_t nSecretConfig = 0;
  std::string sSecretName;  // short string[50]
  std::int32_t nSecretWeaponID = 0;
  std::int32_t nSecretClothID = 0;
  bool boOnKillMob = false;
  std::string sNOTALLOWUSEMAGIC;  // short string[200]
  std::string sNOALLOWUSEITEMS;  // short string[200]
  bool boFLAME = false;
  bool boNEEDLEVELTIME = false;
  std::int32_t nNEEDLEVELTIME = 0;
  std::string sNEEDLEVELTIMECall;  // short string[200]
  bool bDECMONEY = false;
  // A positive number is taken as it is, other text is looked up as an item name; 0 means nothing
  // was found.
  std::int32_t nDECMONEYID = 0;
  std::int32_t nDECMONEYTime = 0;
  std::int32_t nDECMONEYCount = 0;
  std::string sDECMONEYQFUN;  // short string[200]
  bool bINCMONEY = false;
  std::int32_t nINCMONEYID = 0;
  std::int32_t nINCMONEYTime = 0;
  std::int32_t nINCMONEYCount = 0;
  std::string sIncMONEYQFUN;  // short string[200]
  // FindMapToLimit reuses a copy only while its human count is below this number.
  std::int32_t nMaxPlayerCount = 0;
  std::int32_t nANTIROBOT = 0;
  bool boWalkMON = false;
  bool boWalkHum = false;
  bool boKuafu = false;
  bool boKuafuPK = false;
  bool boKuafuHD = false;
  bool boKuafuDZ = false;
  bool boFIGHT5Zone = false;
  // NOMANNOMON without a number stores 60; without the keyword this stays 0.
  std::int32_t nNoManNoMonClearTime = 0;
  std::string sMapGroup;  // short string[20]
  std::string sNOCANMOVEPOINT;  // short string[200]
  bool boNoClearMon = false;
  std::uint8_t nMyShopRange = 0;
  std::int32_t nMyShopX = 0;
  std::int32_t nMyShopY = 0;
  bool boCarStopEnter = false;
  std::int32_t nWalkOnlyX = 0;
  std::int32_t nWalkOnlyY = 0;
  std::int32_t nWalkOnlyR = 0;
  std::int32_t nNoFireX = 0;
  std::int32_t nNoFireY = 0;
  std::int32_t nNoFireR = 0;
  std::int32_t nNoReviveX = 0;
  std::int32_t nNoReviveY = 0;
  std::int32_t nNoReviveR = 0;
  // The braces give zeros; the 100 per slot comes from MakeDefaultMapFlag.
  std::array<std::int32_t, 6> AddValueRate{};
};

// A zeroed record with the loader's starting values (nL 1; the need-set
// pair and the music id -1; the six item add-value rates 100).
TMapFlag MakeDefaultMapFlag();

}  // namespace quarn
