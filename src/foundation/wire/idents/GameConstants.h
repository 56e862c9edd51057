#pragma once
// Single named constants of the protocol and the records.
// The values are part of the wire protocol and must never change.
#include <cstdint>

#include "foundation/wire/idents/GameCodes.h"

namespace quarn {

inline constexpr std::uint32_t RUNGATECODE = 0xAA55AA55u;   // gate and database-server frames
inline constexpr std::uint32_t TONGSVRECODE = 0xAA55AA55u;  // zone-interconnect service
inline constexpr std::uint32_t GATECODE = 0xBB55BB55u;      // zone-interconnect frames
inline constexpr std::int32_t RUNGATEMAX = 32;              // gate threads
inline constexpr std::int32_t MAXREFMSGTHREAD = 16;         // area-refresh threads
inline constexpr std::int32_t MAXHUMCOUNT = 3000;
inline constexpr std::int32_t MAXBAGITEM = 224;             // bag slots
inline constexpr std::int32_t MAXSTORAGEITEM = 224;         // storage slots
inline constexpr std::int32_t MAXSTORAGECOUNT = 224;
inline constexpr std::int32_t MAXMAGIC = 54;
inline constexpr std::int32_t HOWMANYMAGICS = 40;
inline constexpr std::int32_t MAXLEVEL = 65535;             // highest level
// MAX_CUSTABIL (100) and MAX_ATTSCORE (500) live with the limits in GameCodes.h.
inline constexpr std::int32_t START_CUSTABIL = 200;         // attribute number of the first custom ability
inline constexpr std::int32_t QRN2SKILL_ADDID = 1000;       // offset of skill ids of the second range
inline constexpr std::int32_t RELEASEMAGICADDCODE = 1000;
inline constexpr std::int32_t CCMAX_VirtualItemIndex = 2000000;  // make indexes up to this are virtual
inline constexpr std::int32_t STALLITEM_WHERE = 100;        // item place: a stall
inline constexpr std::int32_t DEALTRYITEM_WHERE = 101;      // item place: the trade window
inline constexpr std::int32_t AccountLen = 128;
inline constexpr std::int32_t UserIDLen = 50;
inline constexpr std::int32_t PlayerNameLen = 50;
inline constexpr std::int32_t MapNameLen = 50;
inline constexpr std::int32_t GuildNameLen = 50;
inline constexpr std::int32_t ActorNameLen = 14;
inline constexpr std::int32_t RankNameLen = 10;
inline constexpr std::int32_t CastleNameLen = 10;
inline constexpr std::int32_t MaxLen_Name = 7;
inline constexpr std::int32_t GROUPMAX = 11;                // group members
inline constexpr std::int32_t SLAVEMAXLEVEL = 50;
inline constexpr std::int32_t PETSMAXCOUNT = 6;
inline constexpr std::int32_t HumIconCount = 11;
inline constexpr std::int32_t DEFHIT = 5;                   // default accuracy
inline constexpr std::int32_t DEFSPEED = 15;                // default agility
inline constexpr std::int32_t UNKNOWMSG = 199;
inline constexpr std::int32_t jWarr = 0;                    // jobs
inline constexpr std::int32_t jWizard = 1;
inline constexpr std::int32_t jTaos = 2;
inline constexpr std::int32_t gMan = 0;                     // sexes
inline constexpr std::int32_t gWoMan = 1;
inline constexpr std::int32_t AEType_GeDang = 5;
inline constexpr std::int32_t DATA_BUFSIZE = 8192;
inline constexpr std::int32_t BUFFERSIZE = 262144;
inline constexpr std::int32_t DEFBLOCKSIZE = 48;
inline constexpr std::int32_t TONGVARVALUESIZE = 8000;
inline constexpr std::int32_t PUSH_INTERVALTIME = 270;
inline constexpr std::int32_t CCFieldSize = 131072;
inline constexpr std::int32_t CCMaxUint64InField = 10;
inline constexpr std::int32_t sizeTHumDataHeadInfo = 273;   // size of the character-record head block
inline constexpr std::int32_t sizeTMemFlagFieldGrid = 86;
inline constexpr std::int32_t CCReleaseNeedTickDec = 1200000;  // ms (20 minutes)
inline constexpr std::int32_t CCAutoSaveNeedTickDec = 300000;  // ms (5 minutes)
inline constexpr std::int32_t g_shareID = 2;

// First line of an encoded Lua script file.
inline constexpr const char* LUA_ENCRYPT_HEADSIGN = "585845515015";

// Texts of this server's own choosing.
inline constexpr const char* sSTRING_GOLDNAME = "金币";
inline constexpr const char* sSTATUS_FAIL = "+FAIL/";
inline constexpr const char* sSTATUS_GOOD = "+GOOD/";
inline constexpr const char* TT_THROUGHHUM = "THROUGHHUM";
inline constexpr const char* TT_ACTORLOCK = "ACTORLOCK";

}  // namespace quarn
