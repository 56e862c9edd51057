#pragma once
// The character record. On the database-server link it is a packed
// little-endian block of 3,728 bytes followed by the character's extension
// text; in memory it is an ordinary aligned record, and asstring/fromstring
// convert between the two (the layout is checked at compile time in the
// codec). Heroes use the same record. Texts keep their GBK bytes; the
// TShortText accessors give UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/records/AbilityRecords.h"
#include "foundation/records/ShortText.h"

namespace quarn {

inline constexpr std::size_t kHumDataSize = 3728;

struct THumData {
  std::uint8_t btCanUse = 0;
  std::uint8_t btWRState = 0;
  std::int32_t FormatVer = 0;
  std::int64_t DataVer = 0;  // every save increments it
  TShortText<50> sUserID{};
  TShortText<50> sChrName{};
  TShortText<50> sDearName{};
  TShortText<50> sAccount{};
  TShortText<50> sCurMap{};
  std::uint16_t wCurX = 0;
  std::uint16_t wCurY = 0;
  std::uint8_t btDir = 0;
  std::uint8_t btHair = 0;
  std::uint8_t btSex = 0;
  std::uint8_t btJob = 0;
  std::uint32_t btHairColor = 0;
  TAbility Abil;
  std::uint16_t wStatusTimeArr[50] = {};  // seconds
  TShortText<50> sHomeMap{};
  std::uint16_t wHomeX = 0;
  std::uint16_t wHomeY = 0;
  TNakedAbility BonusAbil;
  std::int32_t nBonusPoint = 0;
  std::uint8_t btReLevel = 0;
  TShortText<50> sMasterName{};
  std::uint8_t btMaster = 0;
  TShortText<10> sStoragePwd{};  // never logged
  std::uint64_t MoneyArr[100] = {};
  std::int32_t nPayMentPoint = 0;
  std::int32_t nPKPoint = 0;
  std::uint8_t btAllowGroup = 0;
  std::uint8_t btF9 = 0;
  std::uint8_t btAttatckMode = 0;
  std::uint8_t btIncHealth = 0;
  std::uint8_t btIncSpell = 0;
  std::uint8_t btIncHealing = 0;
  std::uint8_t btFightZoneDieCount = 0;
  std::uint8_t btEE = 0;
  std::uint8_t btEF = 0;
  bool boLockLogon = false;
  std::int32_t nHungerStatus = 0;
  bool boAllowGuildReCall = false;
  std::uint16_t wGroupRcallTime = 0;
  double dBodyLuck = 0;
  bool boAllowGroupReCall = false;
  std::uint8_t QuestUnitOpen[128] = {};
  std::uint8_t QuestUnit[128] = {};
  std::uint8_t QuestFlag[128] = {};
  std::uint8_t btMarryCount = 0;
  std::uint32_t SysVar[100] = {};
  std::int32_t Uval[255] = {};  // U variables, script numbers 1000 to 1254
  TShortText<200> sFeathure{};
  std::uint32_t UpdateTick = 0;
  double dLastLogOut = 0;
  TSuckDamageRec SuckDamageRec;
  bool boQuavItemBoxOpened = false;
  TShortText<50> sSdkid{};
  bool boIsHero = false;
  TShortText<50> sHeroChrName{};
  TShortText<50> sHeroUid{};
  std::uint16_t CanUseUpgPoint = 0;
  std::int32_t MaxUpgPointLevel = 0;
  std::uint16_t UsedUpgPoint = 0;
  std::uint16_t UpgradeMaxDC = 0, UpgradeMaxMC = 0, UpgradeMaxSC = 0, UpgradeMaxHP = 0,
                UpgradeMaxMP = 0, UpgradeMaxAC = 0, UpgradeMaxMAC = 0;
  std::uint16_t UpgradeFire = 0, UpgradeICE = 0, UpgradeThun = 0, UpgradeWind = 0,
                UpgradeHOLY = 0, UpgradeDark = 0, UpgradePhan = 0;
  // The extension text (the text form of the character's extension
  // object); on the wire it follows the record, whose 8 bytes at 3720
  // carry no value.
  std::string AppendString;

  // The record's 3,728 bytes (those at 3720 as zeros) and the extension.
  std::string asstring() const;
  // Reads a record and its extension. A text shorter than the record, or a
  // record whose text lengths overrun their room, is refused with a logged
  // error and leaves this record untouched.
  bool fromstring(std::string_view bytes);

  // Quest flag n (1 to 1024), bit (n-1) mod 8 counted from the top bit of
  // byte (n-1) div 8. Out-of-range numbers read false and are not stored.
  bool GetQuestFlag(int n) const;
  void SetQuestFlag(int n, bool on);

  // A one-line summary for log lines (the storage password is never in it).
  std::string DescribeForLog() const;

  // Every short text within its room.
  bool TextsValid(const char** badField = nullptr) const;
};

// The unit that load and save requests carry.
struct THumDataInfo {
  THumData Data;
};

}  // namespace quarn
