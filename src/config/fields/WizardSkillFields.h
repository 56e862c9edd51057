#pragma once
// The wizard's spells: turning undead, luring, fire-ice paralysis, meteor
// shower, repelling, fire and ice walls, ice sickle, frost rain, the
// bursts and storms, and the clone.
#include <cstdint>

namespace quarn {

struct TCfgWizardSkillFields {
  std::int32_t nMagTurnUndeadLevel = 50;
  std::int32_t nMagTammingLevel = 50;
  std::int32_t nMagTammingTargetLevel = 10;
  std::int32_t nMagTammingHPRate = 100;
  std::int32_t nMagTammingCount = 5;
  std::int32_t nYouhuoRoyaltyRateEX = 120;
  std::int32_t nMabMabeHitRandRate = 100;
  std::int32_t nMabMabeHitMinLvLimit = 10;
  std::int32_t nMabMabeHitSucessRate = 21;
  std::int32_t nMabMabeHitMabeTimeRate = 20;
  std::int32_t nLxhyAct = 100;
  std::int32_t nLxhyRange = 2;
  bool bMagPushSamelv = false;
  std::int32_t nFireCrossTime = 2;
  std::int32_t nFireCrossRate = 100;
  bool boDisableInSafeZoneFireCross = false;
  bool boCloseFireCrossOnLeaveMap = false;
  std::int32_t nIceCrossRate = 100;  // percent of the spell's damage
  bool bYJSCheced = true;
  std::int32_t nIceSicklePower = 100;
  std::int32_t nIceSickleRange = 3;
  std::int32_t nIceSickleFrozenRate = 5;
  std::int32_t nIceSickleFrozenTime = 10;
  bool bIceSickleFrozenLowLevel = true;
  bool bIceSickleSlient = true;
  std::int32_t nFrostRainAttackRange = 5;
  std::int32_t nFrostRainCoolRate = 5;
  std::int32_t nFrostRainCoolTime = 10;
  std::int32_t nFrostRainDamageRate = 100;
  bool boFrostRainLevelLimit = true;
  bool bFrostRainSlient = true;
  std::int32_t nFireBoomRage = 1;
  std::int32_t nSnowWindRange = 1;
  std::int32_t nSnowWindPower = 100;
  std::int32_t nElecBlizzardRange = 2;
  bool boEBQrn2Mode = false;
  bool boFullMF = true;
  bool boShowHZ = false;
  std::int32_t nFenshenCnt = 1;
  std::int32_t nFenshenTime = 65535;  // minutes
};

}  // namespace quarn
