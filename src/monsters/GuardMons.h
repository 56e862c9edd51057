#pragma once
// Guards: script NPCs that stand at their posts and strike players with a
// PK level of 2 or more and monsters within 8 cells, appearing for the blow
// on the cell behind the target. TSuperGuard also strikes pets;
// TPetSuperGuard leaves pets alone unless they target it.
#include <cstdint>

#include "monsters/npc/NormNpc.h"

namespace quarn {

class TSuperGuard : public TNormNpc {
 public:
  // Cells on either axis from which a target is out of reach.
  static constexpr std::int32_t kReach = 9;
  explicit TSuperGuard(std::int32_t nRace = 11);
  void Run() override;
  bool Operate(TProcessMessage& msg) override { return TAnimalObject::Operate(msg); }
  bool AttackTarget();

  bool m_boAttackPet = true;

 private:
  void ScanView();
};

class TPetSuperGuard : public TSuperGuard {
 public:
  explicit TPetSuperGuard(std::int32_t nRace = 12);
};

}  // namespace quarn
