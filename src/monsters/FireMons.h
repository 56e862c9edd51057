#pragma once
// Fireball, fire, poison-touch and pulling monsters: the pet-like magic
// walker and its fireball caster with a delayed second hit, the walking
// bonfire, the green poisoner and the Khazard that pulls its prey.
#include <cstdint>

#include "monsters/Monster.h"

namespace quarn {

class TMagicMonster : public TMonster {
 public:
  // Tags the walker's own attack operation, which stands beside (and does
  // not replace) the monster base's AttackTarget.
  struct TOwnAttack {};
  explicit TMagicMonster(std::int32_t nRace = 0);
  void Run() override;
  bool Operate(TProcessMessage& msg) override;
  using TMonster::AttackTarget;
  virtual bool AttackTarget(TOwnAttack);
  // Every 3 s: notes a shared cell and drops a target that is no proper
  // one; while the cell is shared, one random step; true when it moved.
  bool Think();

  std::int32_t n54C = 0;
  std::int64_t m_dwThinkTick = 0;  // its own, beside the base's
  std::int64_t m_dwSpellTick = 0;
  bool m_boDupMode = false;        // its own, beside the base's
};

class TFireBallMonster : public TMagicMonster {
 public:
  explicit TFireBallMonster(std::int32_t nRace = 0);
  void Run() override;
};

class TFireMonster : public TMonster {
 public:
  explicit TFireMonster(std::int32_t nRace = 0);
  void Run() override;
};

class TGreenMonster : public TMonster {
 public:
  explicit TGreenMonster(std::int32_t nRace = 0);
  void Run() override;
};

class TKhazard : public TMonster {
 public:
  explicit TKhazard(std::int32_t nRace = 0);
  void Run() override;
};

}  // namespace quarn
