#pragma once
// One monster definition from the monster table.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/records/SharedRecords.h"  // TAddAbilInfo
#include "foundation/wire/idents/GameConstants.h"

namespace quarn {

struct TMonItemList;    // the definition's drop list (monster subsystem)

// The attributes of a definition that have no field of their own.
struct TMonAddAttList {
  std::vector<TAddAbilInfo> Items;
};

// One head or body effect slot of the definition (slot 0: the sheet's head
// effect; the others from the monster's icon file).
struct TMonIconEntry {
  std::int32_t nIconID = 0;
  std::int32_t nParam = 0;
  std::int8_t iEffType = 0;  // below 0: empty slot
  std::int16_t iX = 0, iY = 0;
  std::string sEffSrc;  // up to 50 GBK bytes
  std::uint8_t iDrop = 0;
};

struct TMonInfo {
  std::int32_t Idx = 0;
  std::shared_ptr<TMonItemList> ItemList;  // owned
  std::string sName;      // up to 255 GBK bytes
  std::string sShowName;  // up to 255 GBK bytes
  std::int32_t wRace = 0, wRaceImg = 0, wAppr = 0, wLevel = 0;
  std::uint8_t btLifeAttrib = 0;
  std::uint16_t wCoolEye = 0;
  std::int64_t dwExp = 0, nHP = 0, nMP = 0;
  std::int64_t wAC1 = 0, wAC2 = 0, wMAC1 = 0, wMAC2 = 0, wDC1 = 0, wDC2 = 0;
  std::int64_t wMC1 = 0, wMC2 = 0, wSC1 = 0, wSC2 = 0;
  std::uint16_t wSpeed = 0, wHitPoint = 0, wWalkSpeed = 0, wWalkStep = 0, wWalkWait = 0,
                wAttackSpeed = 0;
  std::int32_t wAntiPoison = 0, wAntiMagic = 0, wPoisonRecover = 0, wBjPowerRate = 0,
               wBjPowerPoint = 0, wIgnoreDefDec = 0, wDecHitRate = 0, wDecMagRate = 0,
               wIgnoreDef = 0, wReboundHurt = 0, wSuckHpRate = 0, wGeDangRate = 0,
               wGeDangPower = 0, wPerSecRecoveryHP = 0, wMonDamage = 0, wMonDamagePercent = 0,
               wMobSuckHpRate = 0, wDecMonDamage = 0, wSuckHpDecRate = 0, wBjDecRate = 0,
               wBjDecPoint = 0, wAttAddRate = 0, wPlayerDmg = 0, wDeathHitPercent = 0,
               wDeathHitValue = 0, wDeathHitDecPercent = 0;
  std::uint16_t wAntiPush = 0;
  bool boAggro = false;
  bool boTame = false;
  std::uint8_t btTimes = 0, btActime = 0, btType = 0;
  std::array<TMonIconEntry, HumIconCount> Icons{};
  std::int32_t boIsBoss = 0;
  std::int32_t nColor = 0, HighLevelColor = 0, HighLevel = 0;
  std::uint32_t iAttribute = 0;
  std::int32_t nRehealthCd = 0;
  std::uint8_t iViewRange = 0, iDropType = 0, iThrough = 0;
  bool boGoMonHome = false;
  std::uint8_t nHomeRate = 0;
  std::int64_t MacDefAbil[7] = {};
  std::uint8_t nMcType = 0;
  std::uint32_t wActionType = 0;
  std::string sAttackList;
  std::uint8_t wHitType = 0, nDropSet = 0, nActiveAttack = 0;
  std::int32_t nDrillOut = 0, nDrillOutEffID = 0, nDrillOutDir = 0, nDrillOutDelay = 0,
               nDrillOuttype = 0, nDrillOutRange = 0, nRehealthHP = 0, nHeadEffectId = 0,
               nDieEffID = 0, nDieEffTime = 0, nDieEffNum = 0;
  std::string m_sMonParam1;
  std::shared_ptr<TMonAddAttList> AddAttList;  // owned

  bool IsBoss() const { return boIsBoss >= 1 && boIsBoss <= 999; }
};

}  // namespace quarn
