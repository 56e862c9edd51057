#pragma once
// The packed records a client draws a creature from: the status icon
// (TIcon), the people effect (TPeopleEffect) and the character description
// (TCharDescRcd, 1,818 bytes) that follows SM_LOGON, SM_TURN, SM_DEATH and
// SM_SKELETON. Little-endian, packed; text fields are a length byte and GBK
// bytes (TShortText).
//
// TCharDescPlayerInfo carries what the description needs of the player side
// (intervals, body looks, guild rank, castle, stall, lights); the player
// subsystem fills it through IPlayerCore::GetCharDescInfo.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/records/ShortText.h"

namespace quarn {

#pragma pack(push, 1)

struct TIcon {
  std::uint8_t nID;
  std::int8_t iEffType;  // below 0: empty slot
  std::int16_t iX;
  std::int16_t iY;
  TShortText<50> sEffSrc;
  std::uint8_t iDrop;
  std::uint8_t iSelfSee;  // not 0: only the owner sees it
  std::uint8_t iFrontOrBack;
};
static_assert(sizeof(TIcon) == 60);
static_assert(offsetof(TIcon, sEffSrc) == 6 && offsetof(TIcon, iDrop) == 57 && offsetof(TIcon, iFrontOrBack) == 59);

struct TPeopleEffect {
  TShortText<10> sEffId;
  std::int32_t iFrameCount;
  std::int32_t iSpeed;
  std::int32_t iCount;  // 0: endless
  std::int32_t iStartTime;
  std::int64_t iOverTime;
  std::int32_t iBehind;
  std::int32_t ioffsetX;
  std::int32_t ioffsetY;
  bool boSelfShow;
};
static_assert(sizeof(TPeopleEffect) == 48);
static_assert(offsetof(TPeopleEffect, iOverTime) == 27 && offsetof(TPeopleEffect, boSelfShow) == 47);

struct TEffectInfo {
  TShortText<30> sUserID;
  TPeopleEffect EffectList[10];
};
static_assert(sizeof(TEffectInfo) == 511);

struct TCharDescRcd {
  TShortText<50> m_sUserID;
  std::uint16_t m_wRaceServer;
  bool boIsPlayer;
  bool boIsPlayMon;
  std::int32_t GuildRelation;
  bool boIsMon;
  bool boIsGuild;
  std::int32_t WalkCurrSpeed;
  std::int32_t RunCurrSpeed;
  std::int32_t AttackCurrSpeed;
  std::int32_t MagicCurrSpeed;
  std::int32_t sex;
  std::uint8_t RangeCanFindMe;
  std::uint8_t Hair;
  std::uint8_t Job;
  bool OffLine;
  bool boPEnvir;
  std::uint32_t HairColor;
  std::int32_t weaponID;
  std::int32_t clothID;
  std::int32_t clothEff;
  std::int32_t weaponEff;
  std::int32_t CapID;
  std::int32_t Group;
  bool boHaveGuild;
  bool boHaveCastle;
  bool boShenMiRen;
  TShortText<40> GuildID;
  TShortText<50> GuildName;
  std::int32_t Rank;
  TShortText<10> RankName;
  TShortText<10> CastleName;
  bool boHaveMaster;
  TShortText<50> MasterId;
  std::int32_t nLevel;
  std::uint32_t Hp;
  std::uint32_t MaxHp;
  TShortText<100> Name;
  std::int32_t Color;
  std::int32_t nIsBoss;
  std::int32_t StoneMode;
  std::int32_t title;
  std::int32_t pklv;
  TIcon icons[11];
  TEffectInfo Effect;
  TShortText<50> OwnerID;
  TShortText<50> OwnerName;
  std::int32_t Through;
  TShortText<50> StallName;
  bool boIsHero;
  std::uint32_t ActionType;
  std::uint8_t Candle;
  std::uint32_t HorseAppr;
  std::int32_t nFootID;
  std::int32_t nTotleTime;
  std::int32_t nPerTime;
  std::int32_t nTransparent;
  std::int32_t nColor;
  std::int32_t RevivalTick;
  std::int32_t Times;
  std::uint32_t Mp;
  std::uint32_t MaxMp;
  bool BoShowLevel;
  bool BoShowLevelFlag;
  bool bShowNPCNumber;
  std::int32_t nsetloading;
  std::int32_t nupdataloading;
  std::uint8_t CurState;
  std::uint32_t HelmetColorMask;
  std::uint32_t WeaponColorMask;
  std::uint32_t DressColorMask;
};

#pragma pack(pop)

static_assert(sizeof(TCharDescRcd) == 1818);
static_assert(offsetof(TCharDescRcd, m_wRaceServer) == 51 && offsetof(TCharDescRcd, GuildRelation) == 55 &&
              offsetof(TCharDescRcd, WalkCurrSpeed) == 61 && offsetof(TCharDescRcd, sex) == 77 &&
              offsetof(TCharDescRcd, HairColor) == 86 && offsetof(TCharDescRcd, Group) == 110 &&
              offsetof(TCharDescRcd, GuildID) == 117 && offsetof(TCharDescRcd, GuildName) == 158 &&
              offsetof(TCharDescRcd, Rank) == 209 && offsetof(TCharDescRcd, RankName) == 213 &&
              offsetof(TCharDescRcd, CastleName) == 224 && offsetof(TCharDescRcd, boHaveMaster) == 235 &&
              offsetof(TCharDescRcd, MasterId) == 236 && offsetof(TCharDescRcd, nLevel) == 287 &&
              offsetof(TCharDescRcd, Name) == 299 && offsetof(TCharDescRcd, Color) == 400 &&
              offsetof(TCharDescRcd, icons) == 420 && offsetof(TCharDescRcd, Effect) == 1080 &&
              offsetof(TCharDescRcd, OwnerID) == 1591 && offsetof(TCharDescRcd, OwnerName) == 1642 &&
              offsetof(TCharDescRcd, Through) == 1693 && offsetof(TCharDescRcd, StallName) == 1697 &&
              offsetof(TCharDescRcd, boIsHero) == 1748 && offsetof(TCharDescRcd, Candle) == 1753 &&
              offsetof(TCharDescRcd, nFootID) == 1758 && offsetof(TCharDescRcd, RevivalTick) == 1778 &&
              offsetof(TCharDescRcd, Mp) == 1786 && offsetof(TCharDescRcd, BoShowLevel) == 1794 &&
              offsetof(TCharDescRcd, nsetloading) == 1797 && offsetof(TCharDescRcd, CurState) == 1805 &&
              offsetof(TCharDescRcd, HelmetColorMask) == 1806 && offsetof(TCharDescRcd, DressColorMask) == 1814);

// Weapon, dress and helmet looks as worn (after look changes).
struct TCharDescLooks {
  std::int32_t weaponID = 0, clothID = 0, clothEff = 0, weaponEff = 0, CapID = 0;
};

// What the description needs of a player, hero or player-shaped monster
// beyond the creature's own fields.
struct TCharDescPlayerInfo {
  std::int32_t nWalkInterval = 0, nRunInterval = 0, nHitInterval = 0, nMagicHitInterval = 0;
  bool boHatShowName = false;  // m_boHatShowName: identity hidden
  TCharDescLooks looks;        // body looks with item look changes and temporary effects
  bool boShowEffSelf = false;  // PlayerShowEff.bSelf
  std::int32_t nFootID = 0, nTotleTime = 0, nPerTime = 0, nTransparent = 0, nColor = 0;
  bool boCastleMember = false;  // the castle's guild is the player's
  std::string sCastleName;
  std::string sLocalServer;     // home server name on the cross server
  std::int32_t nPKLevelEx = 0;
  std::string sStallName;
  std::uint32_t dwHorseAppr = 0;
  std::int32_t nSetLoading = 0, nUpdataLoading = 0;
  std::int32_t nLightStdMode = 0, nLightShape = 0;  // item of worn slot 2 (0: none)
};

}  // namespace quarn
