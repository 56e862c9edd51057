#pragma once
// The warrior's skills: charged swords, element shares, thrusting sword,
// heaven-splitting slash, lion's roar, kill-in-ten-steps, dragon-seizing
// hand and the dashes.
#include <cstdint>

namespace quarn {

struct TCfgWarriorSkillFields {
  bool boDisableFirehitShowInfo = false;
  bool boDisableDoubleLYhit = true;
  bool boDisableDoubleXKhit = true;
  bool boDisableDoubleZRhit = true;
  // Element shares in percent of the weapon's element value.
  std::int32_t nElementPHLY = 100;
  // Heaven-splitting slash, sun-chasing sword, earth-piercing nail, kill-in-ten-steps.
  std::int32_t nElementQrn2[4] = {100, 100, 100, 100};
  std::int32_t nElementPHLH = 100;
  std::int32_t nElementPHXK = 100;
  std::int32_t nElementPHBY = 100;
  std::int32_t nElementPHGS = 100;
  std::int32_t nElementPHCS = 100;
  std::int32_t nElementPHKD = 100;
  std::int32_t nKaiTianAct = 130;
  std::int32_t nKaiTianThumpRate = 10;
  std::int32_t nKaiTianThumpAct = 130;
  std::int32_t nLionsRoarRange = 2;
  std::int32_t nLionsRoarTime = 5;
  bool bLionsRoarNoCanLevel = true;
  std::int32_t nCrossMoonAct = 100;
  bool bMotaeboStone = false;
  std::int32_t nMotaeboStoneRate = 5;
  std::int32_t nMotaeboStoneTime = 5;
  std::int32_t nDecACRate = 5;
  bool bDeDingAllowPK = false;
  bool boGroupMbAttackPlayObject = false;
  bool boGroupMbAttackBaoBao = true;
  bool bKillInTenStepStone = true;
  std::int32_t nKillInTenStepStoneRate = 5;
  std::int32_t nKillInTenStepStoneTime = 5;
  bool bKillInTenStepStoneLowLevel = false;
  std::int32_t nKillInTenStepPowerRate = 130;
  std::int32_t nKillInTenStepMoveRange = 15;
  std::int32_t nKillInTenStepActRange = 3;
  bool bKillInTenStepUnThroughBarrier = true;
  bool bKillInTenStepUnThroughNPC = true;
  bool bKillInTenStepUnThroughGuard = true;
  bool bKillInTenStepUnThroughPlay = true;
  bool bKillInTenStepSlient = true;
  bool bSeizeDragonSeizePlayer = true;
  bool bSeizeDragonForbidInSafe = true;
  bool bSeizeDragonLowLevel = true;
  bool bSeizeDragonLowReLevel = true;
  bool bSeizeDragonSlient = true;
  bool boLimitSwordLong = false;
  std::uint8_t btSwordLongPowerRange = 0;
  bool boDisableDoubleFirehit = true;
  bool bocbSwordNoAC = false;
  bool bocbSwordNoACEx = false;
  std::int32_t nActorLockTime = 750;  // milliseconds
  bool bDisableMotaeboSameLv = false;
  bool bDisableMotaeboSameZs = false;
  bool bDisableMotaeboHint = false;
  bool bDisableMotaeboSameLvEX = false;
  bool bDisableMotaeboSameZsEX = false;
  bool bDisableMotaeboHintEX = false;
};

}  // namespace quarn
