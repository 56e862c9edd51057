#pragma once
// Ranged monsters that throw axes, thorns or arrows at targets up to 7
// cells away, in bursts followed by a pause, and back away from targets
// that come too close.
#include <cstdint>

#include "monsters/Monster.h"

namespace quarn {

class TDualAxeMonster : public TMonster {
 public:
  static constexpr std::int32_t kThrowCells = 7;
  static constexpr std::int32_t kChaseCells = 11;
  explicit TDualAxeMonster(std::int32_t nRace = 0);
  void Run() override;
  bool AttackTarget() override;
  virtual bool FlyAxeAttack(TBaseObject* Target);

  std::int32_t m_nBackRange = 4;
  std::int32_t m_nAttackCount = 0;
  std::int32_t m_nAttackMax = 2;
};

class TThornDarkMonster : public TDualAxeMonster {
 public:
  explicit TThornDarkMonster(std::int32_t nRace = 0);
};

class TArcherMonster : public TDualAxeMonster {
 public:
  explicit TArcherMonster(std::int32_t nRace = 0);
};

}  // namespace quarn
