#pragma once
// Save order of group nMagicSkill, which the summon, common magic and the
// three jobs' skill tables share: first the four summon row tables (row by
// row), then the keys below in this order. A key of the group takes its
// order with MagicSkill(); a key missing from the list does not compile.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "config/ConfigKey.h"

namespace quarn::cfgkeys {

// Row tables: skeleton, super skeleton, divine beast, angel.
inline constexpr std::uint16_t kMagicSkillSkeletonRows = 10;
inline constexpr std::uint16_t kMagicSkillSuperSkeletonRows = 20;
inline constexpr std::uint16_t kMagicSkillDragonRows = 30;
inline constexpr std::uint16_t kMagicSkillAngleRows = 40;

// Keys after the row tables ("ElementQrn" stands for ElementQrn0..3).
inline constexpr const char* kMagicSkillSaveList[] = {
    "YYBreakProc", "LimitSwordLong", "SwordLongPowerRange", "cbSwordNoAC", "cbSwordNoACEx",
    "SuperSkeletonCount", "SuperSkeleton", "SkeletonCount", "Skeleton", "DragonCount", "Dragon", "AngleCount",
    "Angel", "AngelDamageRate", "AngelPowermultiple", "AngleUseTime", "DisableAngleHint",
    "AngleTogetherAttack", "AngleReaptCallBack", "AmuletPower", "FireBoomRage", "SnowWindRange",
    "SnowWindPower", "EBQrn2Mode", "ElecBlizzardRange", "MagicAttackRage", "FenshenView", "boMagNoCheckxy",
    "SkillAutoLevelUp", "SkillAutoLevelUpMax", "boMagNoCanHitTarget", "boMagAddAccuracy", "PushHorse",
    "BBRecallRange", "BBkindNum", "cdReturnTime", "MagicAddRate", "MagTurnUndeadLevel", "MagTammingLevel",
    "MagTammingTargetLevel", "MagTammingTargetHPRate", "MagTammingCount", "YouhuoRoyaltyRateEX",
    "MabMabeHitRandRate", "MabMabeHitMinLvLimit", "MabMabeHitSucessRate", "MabMabeHitMabeTimeRate",
    "DisableInSafeZoneFireCross", "CloseFireCrossOnLeaveMap", "GroupMbAttackPlayObject",
    "GroupMbAttackBaoBao", "UseAmuletType", "nFireCrossTime", "nFireCrossRate", "KaiTianAct",
    "KaiTianThumpRate", "KaiTianThumpAct", "LxhyAct", "LxhyRange", "CrossMoonAct", "LionsRoarRange",
    "LionsRoarTime", "LionsRoarNoCanLevel", "LionsRoarCanHum", "LionsRoarCanSlave", "MagSuckHpRate",
    "MagWjAddTime", "MagWjBaseTime", "MagWjPowerRate", "MagWjAddPower", "ShieldTime", "ShieldCD",
    "ShieldDecAct", "ShieldBrokenRate", "ShieldUseRate", "bCSBrokenShield", "bLHBrokenShield",
    "bKTBrokenShield", "bZRBrokenShield", "StopMessageSend", "bMotaeboStone", "nMotaeboStoneRate",
    "nMotaeboStoneTime", "nDecACRate", "bMagPushSamelv", "bDeDingAllowPK", "SkillReadyTips",
    "ForBidMonsterSafeAreaPk", "Skill121NoThrough", "CloakBaseTime", "CloaklevelAddTime", "AttPowerUp",
    "AttPowerCloakUp", "DisableFirehitShowInfo", "DisableDoubleFirehit", "DisableDoubleLYhit",
    "DisableDoubleXKhit", "DisableDoubleZRhit", "ElementPHLY", "ElementPHLH", "ElementPHXK", "ElementPHBY",
    "ElementPHGS", "ElementPHCS", "ElementPHKD", "ElementQrn", "BoneFammDcEx", "SuperBoneFammDcEx",
    "bKillInTenStepStone", "nKillInTenStepStoneRate", "nKillInTenStepStoneTime",
    "bKillInTenStepStoneLowLevel", "nKillInTenStepPowerRate", "nKillInTenStepMoveRange",
    "nKillInTenStepActRange", "bKillInTenStepUnThroughBarrier", "bKillInTenStepUnThroughNPC",
    "bKillInTenStepUnThroughGuard", "bKillInTenStepUnThroughPlay", "bKillInTenStepSlient", "nDeathEyePower",
    "nDeathEyeFirePower", "nDeathEyeFireTime", "nDeathEyePowder", "nDeathEyePoisonPower",
    "nDeathEyePoisonTime", "bDeathEyeSlient", "nSplitAmuletPower", "nSplitAmuletSet", "nSplitAmuletDecay",
    "nSplitAmuletReboundCount", "bSplitAmuletSlient", "bSeizeDragonSeizePlayer", "bSeizeDragonForbidInSafe",
    "bSeizeDragonLowLevel", "bSeizeDragonLowReLevel", "bSeizeDragonSlient", "nIceSicklePower",
    "nIceSickleRange", "nIceSickleFrozenRate", "nIceSickleFrozenTime", "bIceSickleFrozenLowLevel",
    "bIceSickleSlient", "FrostRainAttackRange", "FrostRainCoolRate", "FrostRainCoolTime",
    "FrostRainDamageRate", "FrostRainLevelLimit", "FrostRainSlient", "DisableMotaeboSameLv",
    "DisableMotaeboSameZs", "DisableMotaeboHint", "DisableMotaeboSameLvEX", "DisableMotaeboSameZsEX",
    "DisableMotaeboHintEX", "ActorLockTime", "FullMF", "ShowHZ", "FenshenCnt", "FenshenTime", "bYJSCheced",
};

constexpr std::uint16_t MagicSkillOrder(std::string_view key) {
  for (std::size_t i = 0; i < std::size(kMagicSkillSaveList); ++i)
    if (key == kMagicSkillSaveList[i]) return static_cast<std::uint16_t>(100 + 10 * i);
  throw "key not in the save list of nMagicSkill";
}

// The key, saved by nMagicSkill at its place in the list.
constexpr TCfgKey MagicSkill(const TCfgKey& k) { return k.Save(nMagicSkill, MagicSkillOrder(k.key)); }

}  // namespace quarn::cfgkeys
