#pragma once
// The companions of the world: script-driven dummy players, the hero a
// player owns and pets; and the day-light table, which the dummy-player
// group saves with them.
#include <cstdint>
#include <string>

namespace quarn {

// Light of an hour (DayLightOfHour).
enum TDayLight : std::uint8_t { dlDay = 0, dlNight = 1, dlDawn = 2, dlDusk = 3 };

struct TCfgCompanionFields {
  // Dummy players.
  std::int32_t nWarrWalkTime = 600;
  std::int32_t nWizardWalkTime = 600;
  std::int32_t nTaosWalkTime = 600;
  std::int32_t nWarrHitTime = 600;
  std::int32_t nWizardHitTime = 1200;
  std::int32_t nTaosHitTime = 1200;
  std::string sDummyMapName = "3";
  std::int32_t nDummyMapX = 333;
  std::int32_t nDummyMapY = 333;
  std::int32_t nDummyLoginTime = 5;
  std::int32_t nDummyLoginCount = 200;
  std::uint8_t nDummyJob = 3;
  bool boCheckDummyName = false;
  bool boDummyRecallHero = false;
  // Day light.
  bool boDayLight = false;
  // Light by hour of the server clock: 0 day, 1 night, 2 dawn, 3 dusk.
  std::uint8_t DayLightOfHour[24] = {1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0, 3, 1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 0, 3};
  // Heroes.
  std::int32_t nHeroNextHitTime_Warr = 830;
  std::int32_t nHeroNextHitTime_Wizard = 1150;
  std::int32_t nHeroNextHitTime_Taos = 1150;
  std::int32_t nHeroWalkSpeed_Warr = 565;
  std::int32_t nHeroWalkSpeed_Wizard = 565;
  std::int32_t nHeroWalkSpeed_Taos = 565;
  std::int32_t nRecallHeroIntervalTime = 60;
  std::uint8_t nHeroNameColor = 147;
  bool boPShowMasterName = false;
  std::string sHeroName = "英雄";
  std::string sHeroSlaveName = "的英雄";
  bool boGetFullRateExp = false;
  std::int32_t nHeroGetExpRate = 30;
  std::int32_t nHeroGainExpRate = 33;
  bool boHeroLockTarget = true;
  bool boHeroEvade = true;
  std::int32_t nHeroHitSpeedMax = 30;
  std::int32_t nHeroNeedAmulet = 0;
  std::int32_t nHeroFireSwordTime = 10;
  std::int32_t nHeroKaiTianTime = 15;
  std::int32_t nHeroZhuriTime = 20;
  bool boHeroDoMotaebo = true;
  bool boHeroMaxHealthType = false;
  bool boHeroHitCmp = true;
  std::int32_t nWarrCmpInvTime = 180;
  std::int32_t nWizaCmpInvTime = 80;
  std::int32_t nTaosCmpInvTime = 80;
  bool boHeroRecalcWalkTick = false;
  bool boHeroAutoLockTarget = false;
  bool boHeroDieDeductionExp = false;
  std::int32_t nHeroPKPoInt = 0;
  std::int32_t nEnergyMaxPower = 200;
  std::int32_t nEnergyAdvPower = 10;
  std::int32_t nEnergyPowerTime = 2000;
  std::int32_t nEnergyItemDec = 10;
  bool boAllowJointAttack = false;
  std::int32_t nSkillWWPowerRate = 100;
  std::int32_t nSkillTWPowerRate = 100;
  std::int32_t nSkillZWPowerRate = 100;
  std::int32_t nSkillTTPowerRate = 100;
  std::int32_t nSkillZTPowerRate = 100;
  std::int32_t nSkillZZPowerRate = 100;
  bool boTaosHeroAutoChangePoison = true;
  std::int32_t nHeroDiDingTime = 10;
  std::int32_t nHeroUenhancerTime = 20;
  std::int32_t nHeroShiziHTime = 15;
  bool boAllowHeroPickUpItem = false;
  std::int32_t nHeroMaxHealthRate = 100;
  std::int32_t nHeroMaxHealthRate1 = 100;
  std::int32_t nHeroMaxHealthRate2 = 100;
  bool boSuperHero = false;
  bool boHumToHeroBag = false;
  bool boLinkHeroPK = false;
  // Pets (read at start only).
  bool boPetsOpen = false;
  std::int32_t nPetsReCallTime = 10;
  std::int32_t nPetsNextHitTime = 600;
  std::int32_t nPetsWalkSpeed = 600;
  std::uint8_t nPetsPKPoInt = 0;
  bool boPetsGetRateExp = true;
  std::int32_t nPetsGainExpRate = 30;
  bool boPetsGetMasterExp = true;
  std::int32_t nPetsGainExpRate2 = 30;
  bool boPetsDieDeductionExp = false;
  bool boPetsFollowAttAck = false;
  std::string sPetsShowName;
  bool boPetNoHurtFromMaster = false;
  bool boPetDisableStruck = true;
  bool boPetMode3NoHurt = false;
  bool boPetAssistNoCD = false;
  std::int32_t nPetThrough = 0;
  std::int32_t nPetMaxCount = 1;
  bool boPetPKAddDec = false;
  bool boPetMagicSpeedPoint = false;
  bool boPetExpOnlyForRecall = false;
  bool boPetAutoSearchTarget = true;

  // The light of hour `hour` of the server clock (taken modulo 24).
  std::uint8_t DayLightOf(int hour) const {
    int h = hour % 24;
    return DayLightOfHour[h < 0 ? h + 24 : h];
  }
};

}  // namespace quarn
