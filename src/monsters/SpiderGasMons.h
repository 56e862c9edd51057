#pragma once
// Spider, gas, poison and magic-strike monsters: two gas monsters (the moth
// uncovers invisible players), two spitting spiders that are no animals, the
// double blow on the two cells ahead, the lightning scorpion, the fire
// gecko, the poisoner that keeps its distance and the ice guard.
#include <cstdint>

#include "monsters/ActiveMons.h"

namespace quarn {

class TGasMothMonster : public TGasAttackMonster {
 public:
  explicit TGasMothMonster(std::int32_t nRace = 0);
  void Run() override;
  TBaseObject* sub_4A9C78(std::uint8_t btDir) override;
};

class TGasDungMonster : public TGasAttackMonster {
 public:
  explicit TGasDungMonster(std::int32_t nRace = 0);
};

class THighRiskSpider : public TSpitSpider {
 public:
  explicit THighRiskSpider(std::int32_t nRace = 0);
};

class TBigPoisionSpider : public TSpitSpider {
 public:
  explicit TBigPoisionSpider(std::int32_t nRace = 0);
};

class TDoubleCriticalMonster : public TATMonster {
 public:
  explicit TDoubleCriticalMonster(std::int32_t nRace = 0);
  bool AttackTarget() override;
  void DoubleAttack(std::uint8_t btDir);
};

class TElectronicScolpionMon : public TMonster {
 public:
  explicit TElectronicScolpionMon(std::int32_t nRace = 0);
  void Run() override;
  void LightingAttack(std::uint8_t btDir);
  bool m_boUseMagic = false;  // HP below half
};

class TFireGeckoMonster : public TATMonster {
 public:
  explicit TFireGeckoMonster(std::int32_t nRace = 0);
  bool AttackTarget() override;
  // Magic 22 shown, and fires on its own cell and the four next to it.
  void FireBurst();
  std::int32_t m_nPosionRate = 5;  // one melee blow in this many poisons
  std::int32_t m_nMagicRate = 10;  // one attack in this many is a fire burst
};

class TPoisonMonster : public TATMonster {
 public:
  explicit TPoisonMonster(std::int32_t nRace = 0);
  bool AttackTarget() override;
  void MagicAttack();
};

class TIceGuard : public TATMonster {
 public:
  explicit TIceGuard(std::int32_t nRace = 0);
  bool AttackTarget() override;
  void MagicAttack();
  std::int32_t m_nMagicRate = 8;  // one attack in this many is a magic strike
};

// The hit record (TMsgHitRcd) of a strike by `mon` on sTargetID, in the
// client's 6-bit coding.
std::string EncodedHitRcd(TBaseObject& mon, const std::string& sTargetID);

}  // namespace quarn
