#pragma once
// The taoist's spells: stealth, yin-yang ring, blood sucking, boundless
// energy, charm power, eye of death, splitting charm, ghost shadow.
#include <cstdint>

namespace quarn {

struct TCfgTaoistSkillFields {
  std::int32_t nCloakBaseTime = 15;
  std::int32_t nCloaklevelAddTime = 15;
  std::int32_t nAttPowerCloakUp = 1;
  std::int32_t nAttPowerUp = 5;
  bool bYYbreakProc = false;
  std::int32_t nMagSuckHpRate = 50;  // percent
  std::uint16_t wMagWjBaseTime = 5;  // seconds
  std::uint16_t wMagWjAddTime = 2;   // seconds per skill level
  std::uint16_t wMagWjPowerRate = 50;
  std::uint16_t wMagWjAddPower = 0;
  std::int32_t nAmuletPower = 100;
  std::int32_t nDeathEyePower = 120;
  std::int32_t nDeathEyeFirePower = 80;
  std::int32_t nDeathEyeFireTime = 30;
  std::int32_t nDeathEyePowder = 0;  // 0 none, 1 worn, 2 from the bag
  std::int32_t nDeathEyePoisonPower = 150;
  std::int32_t nDeathEyePoisonTime = 60;
  bool bDeathEyeSlient = true;
  std::int32_t nSplitAmuletPower = 100;
  std::int32_t nSplitAmuletSet = 0;  // 0 none, 1 worn, 2 from the bag
  std::int32_t nSplitAmuletDecay = 10;
  std::int32_t nSplitAmuletReboundCount = 10;
  bool bSplitAmuletSlient = true;
  bool bSkill121NoThrough = false;
};

}  // namespace quarn
