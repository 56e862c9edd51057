#pragma once
// Monsters that change when and how they engage: the timid deer that runs
// from people, the lightning zombie that keeps its distance, the buried
// zombie, the stone statues and their king, who calls guards as it is hurt.
#include <cstdint>
#include <vector>

#include "monsters/Monster.h"

namespace quarn {

class TChickenDeer : public TMonster {
 public:
  explicit TChickenDeer(std::int32_t nRace = 0);
  void Run() override;
};

class TLightingZombi : public TMonster {
 public:
  explicit TLightingZombi(std::int32_t nRace = 0);
  void Run() override;
  void LightingAttack(std::uint8_t nDir);
};

class TDigOutZombi : public TMonster {
 public:
  explicit TDigOutZombi(std::int32_t nRace = 0);
  void Run() override;
  // Comes out of the ground, leaving a heap of earth on its cell.
  void sub_4AA8DC();
};

class TScultureMonster : public TMonster {
 public:
  explicit TScultureMonster(std::int32_t nRace = 0);
  void Run() override;
  void MeltStone();
  // Itself and every plain statue of stone within 7 cells.
  void MeltStoneAll();
};

class TScultureKingMonster : public TMonster {
 public:
  static constexpr std::int32_t kMaxGuards = 30;
  static constexpr std::int32_t kFullDanger = 5;
  explicit TScultureKingMonster(std::int32_t nRace = 0);
  void Run() override;
  void Attack(TBaseObject* target, std::uint8_t nDir) override;
  void MeltStone();
  void CallSlave();

  std::int32_t m_nDangerLevel = kFullDanger;
  std::vector<TBaseObject*> m_SlaveObjectList;  // not owning its members
};

}  // namespace quarn
