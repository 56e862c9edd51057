#pragma once
// Settings that no file key covers: values the data loader fills from the
// global settings table, values only an editor or a console command
// changes, and built-in constants. They travel with every published copy;
// writers change them through TConfigStore::Modify.
#include <cstdint>
#include <string>
#include <vector>

namespace quarn {

struct TCfgBuiltinFields {
  // From the global settings table (data loader, at start and on reload).
  std::int32_t nPickEffectColor = 0;
  std::int32_t nSuitCalType = 0;
  std::int32_t nNoAttactBB = 0;
  std::int32_t nShowOwnerName = 0;
  std::uint8_t nMonDropType = 0;
  std::int32_t nRy = 0;
  std::int32_t nDayMaxGuildGold = 0;
  std::string sAllianceCost[5];  // short text(100) each
  bool bIntegratedFashionShowCap = false;
  bool bIntegratedFashionShowHair = false;
  std::string sAbilInfoEx;
  bool boFashionexplicit = false;
  bool boNewKfDay = false;
  bool boCanModifyGuildNotice = true;
  std::string sGuildannounce;
  std::string sNoBJSkillID;
  bool boNewCustMagValue = false;
  std::int32_t nRyGold = 0;
  std::int32_t nGuildExpGold = 0;
  std::int32_t nGuildExp = 0;
  std::uint8_t arrAllianceTime[7] = {};
  std::vector<std::string> sDeclarecCost;
  bool boCanModifyGuildRecruit = true;

  // Built-in values that no file sets.
  std::string sLogPath = ".\\Log\\";
  std::int32_t nReboundHurtRate = 1;
  std::int32_t WideAttack[7] = {7, 1, 2, 3, 4, 5, 6};
  std::uint64_t dwZenLimit = 5;
  std::int32_t nDeathEyeFireHitWait = 3000;
  std::int32_t nDeathEyeFireEffect = 800202;
  std::int32_t nSplitAmuletReboundRange = 3;
  std::int32_t nSplitAmuletReboundWait = 300;
  std::int32_t nSeizeDragonSiteRange = 1;
  bool boParalysisForMagic = true;
  bool boNewMagicMissType = false;
  std::int32_t nStoneDura0 = 0;
  bool boCanCallBoneDog = false;

  // Changed in memory only, by an editor or a console command.
  bool bGruopFashion = false;
  std::int32_t nRankCount3 = 999;
  std::int32_t nRankCount4 = 999;
  std::int32_t nRedVarCheckTime = 0;
  std::uint32_t nLogNpcGiveLow = 100;
  std::uint32_t nLogNpcGiveHigh = 4294967295u;
  bool boCalcHeroHitSpeed = true;
  bool boDummyAddHPMP = false;
  std::int32_t nDummyAddHPMP = 60;
};

}  // namespace quarn
