#pragma once
// Magic settings of every job: reach and bonus of magic attacks, hit
// checks, automatic skill level-up, charms, the protective shield.
#include <cstdint>

namespace quarn {

struct TCfgMagicCommonFields {
  std::int32_t nMagicAttackRage = 8;
  std::int32_t nShieldTime = 30;  // seconds
  std::int32_t nShieldCD = 30;    // seconds
  std::int32_t nShieldDecAct = 20;
  std::int32_t nFenshenView = 12;
  bool boMagNoCheckxy = false;
  bool bSkillAutoLevelUp = true;
  std::uint8_t nSkillAutoLevelUpMax = 3;
  bool boMagNoCanHitTarget = false;
  bool boMagAddAccuracy = false;
  bool bPushHorse = false;
  std::int32_t necdReturnTime = 2;  // seconds
  std::int32_t nMagicAddRate = 13;  // percent
  std::int32_t nShieldBrokenRate = 5;
  std::int32_t nShieldUseRate = 5;
  bool bCSBrokenShield = false;
  bool bLHBrokenShield = false;
  bool bKTBrokenShield = false;
  bool bZRBrokenShield = false;
  bool boStopMessageSend = false;
  bool boSkillReadyTips = true;
  // 0 worn charm slots only, 1 worn slots then the bag, 2 nothing needed.
  std::int32_t nUseAmuletType = 0;
  bool boForBidMonsterSafeAreaPk = true;
};

}  // namespace quarn
