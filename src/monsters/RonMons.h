#pragma once
// Axe, clone, summoner and teleport monsters: the thrower of axes and curses
// (TRonObject), the master-bound magic monster, the bone king that calls
// bone soldiers as its HP falls, the clone that spends its master's mana
// when hit and the monster that jumps onto its prey.
#include <cstdint>
#include <vector>

#include "monsters/AxeMons.h"
#include "monsters/Monster.h"

namespace quarn {

class TRonObject : public TDualAxeMonster {
 public:
  explicit TRonObject(std::int32_t nRace = 0);
  bool FlyAxeAttack(TBaseObject* Target) override;
};

class TMagicMonObject : public TMonster {
 public:
  explicit TMagicMonObject(std::int32_t nRace = 0);
  void Run() override;
  bool m_boUseMagic = false;  // HP below half
};

class TBoneKingMonster : public TMonster {
 public:
  static constexpr std::int32_t kMaxSoldiers = 30;
  static constexpr std::int32_t kFullDanger = 5;
  explicit TBoneKingMonster(std::int32_t nRace = 0);
  void Run() override;
  void Attack(TBaseObject* target, std::uint8_t nDir) override;
  // One wave: 6 + Random(6) tries at the cell in front while fewer than
  // kMaxSoldiers are kept.
  void CallSlave();

  std::int32_t m_nDangerLevel = kFullDanger;
  std::vector<TBaseObject*> m_SlaveObjectList;  // not owning its members
};

class TClone : public TMonster {
 public:
  explicit TClone(std::int32_t nRace = 0);
  void Run() override;
  // Only the struck, magic-struck and spell messages, each spending the
  // master's mana; everything else is ignored.
  bool Operate(TProcessMessage& msg) override;
};

class TTeleMonster : public TMonster {
 public:
  static constexpr std::int32_t kJumpCells = 5;
  explicit TTeleMonster(std::int32_t nRace = 0);
  void Run() override;
};

// The bone soldiers a bone king calls, drawn uniformly.
extern const char* const kBoneSoldiers[3];

}  // namespace quarn
