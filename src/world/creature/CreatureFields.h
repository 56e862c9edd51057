#pragma once
// The fields of a creature, grouped by concern. TBaseObject derives from
// these groups, so every field is a plain member of the creature
// (`m_nIdx`, `m_dwCheckTick`, ...). Fields the maps read (position, map,
// name, kind, ghost and death flags, pass-through modes) live in
// TCellCreature. Text fields are UTF-8; ticks are 64-bit milliseconds.
//
// The run-loop group comes first: an idle tick touches only it.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/MirroredValue.h"
#include "foundation/records/AbilityRecords.h"
#include "foundation/records/AddAbility.h"
#include "foundation/wire/ObjIdent.h"
#include "world/creature/CharDescRcd.h"
#include "world/creature/CreatureRecords.h"

namespace quarn {

class TBaseObject;
class TEnvirnoment;
class ICreatureGuild;
class TUserCastle;
class TMonGenInfo;

struct TCretRunFields;

// The run-record hook: a write to a mirrored run field refills the
// creature's run record (CretRunRec.h) from its fields.
void CretRunFieldsChanged(TCretRunFields* holder);

enum class TRunField : std::uint8_t { RunTime, RunTick, Master };

template <TRunField F>
struct TCretRunHook {
  template <class T>
  static void Changed(TMirroredValue<T, TCretRunHook>* field, T v);
};

template <TRunField F, class T>
using TCretRunValue = TMirroredValue<T, TCretRunHook<F>>;

// What every tick reads.
struct TCretRunFields {
  std::int64_t m_dwCheckTick = 0;     // last 1000 ms check
  std::int64_t m_dwCheckTickEX = 0;   // last 500 ms check
  Tick m_dwCheckHomeTick = 0;
  std::int64_t Flastcanrun = 0;       // last tick CanRun was true
  TCretRunValue<TRunField::RunTime, std::int32_t> m_nRunTime{250};
  TCretRunValue<TRunField::RunTick, Tick> m_dwRunTick{0};
  Tick m_dwSearchTime = 250;
  Tick m_dwSearchTick = 0;
  TCretRunValue<TRunField::Master, TBaseObject*> m_Master{nullptr};
  TBaseObject* m_rootOwner = nullptr;
  TObjNodeInfor m_TargetCretStru;
  std::int64_t m_ChgHPValue = 0;
  std::int64_t m_ChgMPValue = 0;
  Tick m_FullBodyColorTick = 0;
  std::int16_t m_FullBodyColor = 255;
  bool m_FullBodyColorEnable = false;
  bool m_FullBodyColorAutoEnable = false;
  bool m_UpdateHPMP = false;
  bool m_boUpdateIcons = false;
  bool m_boSuperMan = false;
  bool m_boChangeMobNameColor = false;
  bool m_boGoMonHome = false;
  bool m_boMission = false;
  bool m_boStickMode = false;
  bool m_boHideMode = false;
  bool m_boHideModeEX = false;
  bool m_boKill = false;
  std::uint8_t m_btCarType = 0;
  std::uint8_t m_btHomeRate = 0;
  std::uint8_t m_btEnvirState = 0;
  // The monster stage put its last late step off (its next step runs).
  bool m_boStepPutOff = false;
  std::int32_t m_nGoMonHomeX = 0, m_nGoMonHomeY = 0;
  std::int32_t m_nMissionX = 0, m_nMissionY = 0;
  Tick m_dwChangeMobNameTick = 0;
  std::int32_t m_dwChangeMobNameTime = 0;
  std::int32_t m_nChangeColorvalue = 0;
  ICreatureGuild* m_MyGuild = nullptr;

  static constexpr std::size_t OffsetOf(TRunField f);
};
static_assert(std::is_standard_layout_v<TCretRunFields>);

constexpr std::size_t TCretRunFields::OffsetOf(TRunField f) {
  switch (f) {
    case TRunField::RunTime: return offsetof(TCretRunFields, m_nRunTime);
    case TRunField::RunTick: return offsetof(TCretRunFields, m_dwRunTick);
    case TRunField::Master: return offsetof(TCretRunFields, m_Master);
  }
  return 0;
}

template <TRunField F>
template <class T>
void TCretRunHook<F>::Changed(TMirroredValue<T, TCretRunHook>* field, T /*v*/) {
  // The field is a member of a TCretRunFields (the only holder of this
  // type, and it cannot be copied out): step back to the holder.
  CretRunFieldsChanged(
      reinterpret_cast<TCretRunFields*>(reinterpret_cast<char*>(field) - TCretRunFields::OffsetOf(F)));
}

// Identity, liveness and registry.
struct TCretIdentFields {
  std::uint64_t m_BaseObjectFlag = 0;
  std::uint64_t m_nObjMask = 0;
  TObjNodeInfor FStru;
  std::int32_t m_BaseObjectGhostFlag = 0;
  std::int32_t m_nIdx = 0;
  std::int8_t m_AddtoEnvirFlag = 0;
  bool m_bForceExit = false;
  std::uint8_t m_btRefIndex = 0;    // area-refresh worker 0..15
  std::uint8_t m_btDelayIndex = 0;  // delayed-message worker 0..4
  std::string m_sToken;
  std::string m_formatId;
  std::string m_EnformatId;
};

// Position, map and movement.
struct TCretPosFields {
  std::int32_t m_nOldCurrX = 0, m_nOldCurrY = 0;
  std::int32_t m_nLastX = 0, m_nLastY = 0;
  std::int32_t m_nHomeX = 0, m_nHomeY = 0;
  std::int32_t m_nWalkStep = 0;
  std::int32_t m_naimX = 0, m_naimY = 0;
  std::int32_t m_nDMapX = 0, m_nDMapY = 0;
  std::int32_t m_Distance1 = 1, m_Distance2 = 2;
  std::int32_t m_RecallCretX = 0, m_RecallCretY = 0;
  bool m_boLastSafeZone = false;
  bool m_boNeedCheckWalk = false;
  bool m_CanTransfer = false;
  std::string m_sLastMapName;
  std::string m_sOldMapName;
  std::string m_sHomeMap;
  TEnvirnoment* m_OldEnvir = nullptr;
  TEnvirnoment* m_DEnvir = nullptr;
  Tick m_dwCheckXYTick = 0;
  TObjNodeInfor m_TransferCret;
  TObjNodeInfor m_RecallCret;
};

// Names, kind and appearance.
struct TCretLookFields {
  std::string m_sShowName;
  std::string m_sTempHumName;
  // Ten free text slots of the scripts, made on first use.
  std::vector<std::string> m_SetCurrTargeFlag;
  std::uint16_t m_wRace = 0;
  std::uint16_t m_wRaceImg = 0;
  std::uint16_t m_wRaceInner = 0;
  std::uint16_t m_btCoolEye = 0;
  std::int32_t m_wAppr = 0;
  std::uint32_t m_btHairColor = 0;
  std::uint8_t m_btDirection = 0;
  std::uint8_t m_btHair = 0;
  std::uint8_t m_btJob = 0;
  std::uint8_t m_btGender = 0;
  std::uint8_t m_btType = 0;
  std::uint8_t m_btLifeAttrib = 0;
  bool m_bNoFilterShowName = false;
  bool m_boAutoChangeColor = false;
  bool m_boFixColor = false;
  bool m_BoHideMaster = false;
  std::int32_t m_nNameColor = 255;
  std::int32_t m_nNamelevel = 0, m_nNameHighlevelColor = 0;
  std::int32_t m_nFixColorIdx = 0;
  std::int32_t m_nAutoChangeIdx = 0;
  Tick m_dwAutoChangeColorTick = 0;
  std::int32_t m_nHeadEffectId = 0;
  std::int32_t m_nDieEffID = 0, m_nDieEffTime = 0, m_nDieEffNum = 0;
  std::array<TIcon, kIconSlots> m_Icons{};
  std::vector<TPeopleEffect> m_PeopleEffect;  // only the first ten reach the description
};

// Abilities, health and recovery.
struct TCretHealthFields {
  TAddAbility m_AddAbil{};
  TNakedAbility m_BonusAbil{};
  std::int32_t m_nBonusPoint = 0;
  std::int32_t m_nViewRange = 0;
  std::int32_t m_nWalkSpeed = 1400, m_nWalkSpeedOld = 0;
  std::int32_t m_nNextHitTime = 0, m_nNextHitTimeOld = 0;
  std::int32_t m_nHitTime = 3000;
  std::int32_t m_nMoveTime = 1200;
  Tick m_dwRecalTick = 0;
  std::int32_t m_nIncHealth = 0, m_nIncSpell = 0, m_nIncHealing = 0;
  std::int32_t m_nPerHealth = 5, m_nPerSpell = 5, m_nPerHealing = 5;
  TTimeDef m_dwIncHealthSpellTick;
  std::int32_t m_nHealthRecover = 0, m_nSpellRecover = 0;
  std::int64_t m_nRehealthTime = 0;
  std::int32_t m_nRehealthHP = 0;
  bool m_boNoRetBlood = false;
  std::int64_t m_dwHPMPTick = 0;
  std::int64_t m_nHealthTick = 0, m_nSpellTick = 0;
  std::int64_t m_nComfortHealthTick = 0;
  TCreatureHpMpEx m_CreatureHpEx, m_CreatureMpEx;
  std::int32_t m_nMonMP = 0;
  std::int32_t m_nHungerStatus = 0;
  Tick m_dwDecHungerPointTick = 0;
  std::int32_t m_SlaveAttackHumPowerRate = 100;
  std::int32_t m_nMeatQuality = 0, m_nBodyLeathery = 0;
  std::int32_t m_nHongMoSuite = 0;
  TMagicState m_MagicState;
  std::int32_t m_nMagDefenceType = 0, m_nMagDefenceValue = 0, m_nMagHitType = 0;
  std::uint8_t m_btMagBubbleDefenceLevel = 0;
  bool m_btMagBubbleCustom = false;
  std::uint8_t m_nAttackFlag = 0;
  // The damage the last plain attack (_Attack) landed; 0 when it landed none.
  std::int64_t m_nLastHitDamage = 0;
  std::uint8_t m_nMcType = 0;
  std::uint8_t m_HitType = 0;
  std::int64_t m_nRedPoisonAddDam = 0;
  std::int64_t nPowerBuff = 0;
  std::int32_t m_nLastSkillId = 0, m_btCurrSkillId = 0;
  std::int32_t m_MonSkillID = 0;
  std::uint32_t m_MonSkillIDGroup = 0;
  std::int32_t m_nAttackEff = 0, m_nAttackEffNum = 0;
  std::int32_t m_bSpSelected = 0;
  std::array<std::int32_t, kSpEffectCount> m_SPEffectValues{};
  std::array<double, kSpEffectCount> m_NextTime{};
  std::int32_t m_hitErrorcount = 0;
  std::int64_t m_dwFightExp = 0;
  double m_db3B0 = 0;
  std::uint64_t m_nGold = 0;
  std::int64_t m_nNpcdamage = 0;
  std::int64_t m_ExpHitterTick = 0, m_LastHiterTick = 0;
};

// Timed states, counted down by the tick.
struct TCretTimedFields {
  std::array<std::int64_t, kStatusArrCount> m_wStatusArrValue{};
  std::array<std::int64_t, kStatusArrCount> m_dwStatusArrTimeOutTick{};
  std::array<std::int64_t, kStatusArr2Count> m_wStatusArrValue2{};
  std::array<std::int32_t, kStatusArr2Count> m_dwStatusArrTimeOutTick2{};  // Unix seconds
  std::array<std::int32_t, kStatusTimeCount> m_wStatusTimeArr{};           // ms left
  std::array<std::int64_t, kStatusTimeCount> m_dwStatusArrTick{};
  std::array<TStatusTempInfo, kStatusTempCount> m_wStatusTempTimeArr{};
  std::array<TChangeMode, kChangeModeCount> m_wStatusArrValue3{};
  std::int32_t m_nCharStatus = 0, m_nCharStatusEx = 0;
  // Read by the area-refresh workers too (a viewer's shield on the health
  // messages they build for it).
  std::atomic<std::int64_t> m_nBlueBloodTick{0};
  std::string m_sBuff;
  Tick m_nSpiritCDTick = 0;
  Tick m_nReliveTickByResistence = 0;
  Tick FCheckSkillAddHPTick = 0, FLastSkillAddHPTick = 0;
  Tick FLastOnDamageTick = 0;
};

// State flags (those the maps read are in TCellCreature).
struct TCretFlagFields {
  std::int32_t m_boIsBoss = 0;  // boss level; 1..999 make CheckBoss true
  bool m_boIsHide = false;
  bool m_boAddtoMapSuccess = false;
  bool bo2BA = false;
  bool m_boUnParalysis = false, m_boUnSilence = false, m_boUnSettle = false, m_boUnMode12 = false,
       m_boUnMode13 = false, m_boUnPosion = false, m_boUnBaoJi = false, m_boUnSuckHp = false;
  bool m_boForceHitDamage = false;
  bool m_boUnTAMMING = false;
  bool m_boCoolEye = false;
  bool m_boUserUnLockDurg = false;
  bool m_boCrazyMode = false, m_boNastyMode = false;
  bool m_boWantRefMsg = false;
  bool m_boSkeleton = false;
  bool m_boAnimal = false;
  bool m_boSuperManEx = false;
  bool m_boMoveClearHide = false;
  bool m_boTransparent = false;
  bool m_boParalysis = false;
  bool m_boMagicShield = false;
  bool m_boPowerItem = false;
  bool m_boRevival = false;
  bool m_boNoAC = false, m_boNoMAC = false;
  bool m_boBreakShield = false;
  bool m_boHolySeize = false;
  // m_boAdminMode and m_boStoneMode: TCellScanFields.
  bool m_boSlaveCar = false;
  bool m_boAbilMagBubbleDefence = false;
  bool m_boInFreePKArea = false;
  bool m_boPKFlag = false;
  bool m_boUnRevival = false;
  bool m_boNpcLock = false;
  bool m_boNoItem = false;
  bool bo2BF = false;
  bool m_boMaster = false;
  bool m_boAbilSeeHealGauge = false;
  bool m_boUnMagicShield = false;
  bool m_boDragonFireSkill = false;
  bool m_boNoTame = false;
  bool m_boShowHP = false;
  bool m_boFightFlag = false;
  bool m_boAllowDeal = true;
  bool bo2B0 = false;
  bool bo2F0 = false;
  bool m_boGuildWarArea = false;
  bool m_boCanHit = true, m_boCanSpell = true;
  bool m_bo316 = false;
  bool m_boFastParalysis = false;
  bool m_bButchUseItem = false;
  bool m_boNoRelive = false;
  bool m_NoStruck = false;
  bool FActorLock = false;
  bool m_CallMon = false;
  bool m_GuildWarDie = false;
  std::uint16_t m_wDelayTransparent = 0, m_wDelayMagicMove = 0;
};

// Ticks and intervals of the walk, the fight, death, the search and the
// timed modes.
struct TCretTickFields {
  Tick m_dwBroadCastOnlineMsgTick = 0;
  Tick m_dwActionTick = 0;
  std::int64_t m_dwWalkTick = 0;
  std::int64_t m_dwDeathTick = 0;
  Tick m_dwRevivalTick = 0;
  Tick m_dwGhostTick = 0;
  std::int64_t m_dwCrazyModeTick = 0, m_dwCrazyModeInterval = 0;
  std::int64_t m_dwSearchEnemyTick = 0;
  std::int64_t m_dwTargetFocusTick = 0;
  std::int64_t m_dwNoTargetTick = 0;
  std::int64_t m_dwHitTick = 0;
  Tick m_dwStruckTick = 0;
  Tick m_nKilledTikc = 0;
  Tick m_dwPKTick = 0;
  Tick m_dwHolySeizeTick = 0;
  std::int64_t m_dwHolySeizeInterval = 0;
  Tick m_dwMasterTick = 0;
  Tick m_dwShowHPTick = 0;
  std::int64_t m_dwShowHPInterval = 0;
  Tick m_dw2B4Tick = 0;
  Tick m_dwCheckRoyaltyTick = 0;
  Tick m_dwCheckDupObjTick = 0, m_dwDupObjTick = 0;
  Tick m_dwPoisoningTick = 0;
  std::int64_t m_dwWalkWait = 0, m_dwWalkWaitTick = 0;
  std::int64_t m_dwCheckViewTick = 0;
  TTimeDef m_FightTick;
  std::int64_t m_dwTeleportTick = 0, m_dwProbeTick = 0;
  std::int32_t m_nAliveTime = 0;
  std::uint64_t m_DisappearTime = 0;  // Unix second; 0 never
  Tick m_GotoMasterTick = 0;
  bool m_CanGotoMaster = false;
};

// Targets, hitters, masters and slaves.
struct TCretRelationFields {
  TBaseObject* m_LastHiter = nullptr;
  TBaseObject* m_ExpHitter = nullptr;
  TBaseObject* m_LastCaster = nullptr;
  TBaseObject* m_Otherbject = nullptr;
  TBaseObject* m_LastPosionHiter = nullptr;
  TBaseObject* m_poisonDecHealthObj = nullptr;
  std::string m_sTargetFullName, m_sByKillName;
  std::string m_sDieMonMasterName;
  std::int8_t m_btByKillRate = 0;
  std::uint8_t m_btTimes = 0, m_btActime = 0;
  std::uint8_t m_btAttatckMode = 0;
  std::uint8_t m_btKilledProtect = 0;
  bool m_bAddPKPoint = false;
  std::int32_t m_nActiveAttack = 0;
  std::int32_t m_btKillerNum = 0;
  std::int32_t m_btRedPoisoningPoint = 0;
  std::int32_t m_nFightZoneDieCount = 0;
  std::vector<TBaseObject*> m_SlaveList;
  std::string m_sMasterName, m_MasterUserID;
  std::int32_t m_nMasterRoyaltyTime = 0;
  std::uint8_t m_btSlaveRelax = 0, m_btOldSlaveRelax = 0;
  std::uint8_t m_btSlaveMakeLevel = 0, m_btSlaveExpLevel = 0;
  std::int32_t m_nSlaveCurLvKills = 0;
  std::vector<TBaseObject*> m_MiHunMonList;
  std::string m_TempMonUserid;
  std::int32_t m_TempMonidx = 0;
};

// View, drops, guild and script data.
struct TCretMiscFields {
  std::uint16_t FSearchX = 0, FSearchY = 0, FSearchViewRange = 0;
  bool m_UpdateView = false;
  TEnvirnoment* FSearchMap = nullptr;
  std::int64_t SearchActiveTick = 0;
  std::shared_ptr<const std::vector<TBaseObject*>> m_arrViews;  // GetViews cache
  std::uint8_t m_nDropType = 0;
  std::string m_sDropItemOwner;
  std::int32_t m_nDropUseItemRate = 0;
  std::int32_t m_nButchUserItemRate = 0, m_nButchItemCount = 0, m_nButchChargeClass = 0, m_nButchChargeCount = 0;
  TCretPoint m_NoDropItemPoint;
  std::int32_t m_nDropSet = 0;
  std::int32_t m_nPreviewMonDropItemCount = 0;
  std::int32_t m_nBronBuffID = 0, m_nDieBuffID = 0;
  TMonGenInfo* m_MonGen = nullptr;
  std::string m_sGuildName, m_sGuildID, m_sGuildRankName;
  std::int32_t m_nGuildRankNo = 0;
  TUserCastle* m_Castle = nullptr;
  std::string m_sMonParam1;
  std::int32_t m_nDrillOut = 0, m_nDrillOutEffID = 0, m_nDrillOutDir = 0, m_nDrillOutDelay = 0,
               m_nDrillOutType = 0, m_nDrillOutRange = 0;
  std::uint32_t m_dwActionType = 0;
  std::int32_t m_nGroup3JobCnt = 0, m_nGroup3Jobbufftype = 0;
  std::shared_ptr<const std::vector<struct TMonSayMsg>> m_SayMsgList;  // speech lines, shared with the table
};

}  // namespace quarn
