#pragma once
// The active families: monsters that look for targets on their own
// (TATMonster) and seven classes with one twist each: the spitting spider,
// the scorpion, the gas monster that may paralyse, the magic cow, the cow
// king that changes pace as it is hurt, the zombie that rises again and the
// plain cow.
#include <cstdint>
#include <functional>

#include "monsters/Monster.h"

namespace quarn {

// For each direction a 5 x 5 grid centred on the spider (row = dy + 2,
// column = dx + 2): the two cells one and two steps that way hold 1.
extern const std::int32_t g_SpitMap[8][5][5];

// Calls f for each live creature other than m on the two cells ahead of m
// in direction btDir (the spit pattern).
void ForSpitCells(TBaseObject& m, std::uint8_t btDir, const std::function<void(TBaseObject&)>& f);

class TATMonster : public TMonster {
 public:
  explicit TATMonster(std::int32_t nRace = 0);
  void Run() override;
};

class TSpitSpider : public TATMonster {
 public:
  explicit TSpitSpider(std::int32_t nRace = 0);
  bool AttackTarget() override;
  void SpitAttack(std::uint8_t btDir);
  bool m_boUsePoison = true;
};

class TScorpion : public TATMonster {
 public:
  explicit TScorpion(std::int32_t nRace = 0);
};

class TGasAttackMonster : public TATMonster {
 public:
  explicit TGasAttackMonster(std::int32_t nRace = 0);
  bool AttackTarget() override;
  // The gas attack; the creature it damaged, or nullptr.
  virtual TBaseObject* sub_4A9C78(std::uint8_t btDir);
};

class TMagCowMonster : public TATMonster {
 public:
  explicit TMagCowMonster(std::int32_t nRace = 0);
  bool AttackTarget() override;
  void sub_4A9F6C(std::uint8_t btDir);
};

class TCowKingMonster : public TATMonster {
 public:
  explicit TCowKingMonster(std::int32_t nRace = 0);
  void Run() override;
  void Initialize() override;
  void Attack(TBaseObject* target, std::uint8_t nDir) override;
  // The hurt stage 0..7 of its HP (0 below a maximum HP of 7).
  std::int32_t HurtStage();

  std::int64_t dw558 = 0;  // last 30-s check
  bool bo55C = false;      // slow phase
  bool bo55D = false;      // frenzy
  std::int32_t n560 = 0;   // hurt stage
  std::int64_t dw564 = 0;  // slow phase start
  std::int64_t dw568 = 0;  // frenzy start
  std::int32_t dw56C = 0;  // own hit interval
  std::int32_t dw570 = 0;  // own walk interval
};

class TZilKinZombi : public TATMonster {
 public:
  explicit TZilKinZombi(std::int32_t nRace = 0);
  void Run() override;
  void Die() override;

  std::int64_t dw558 = 0;           // time of the last death
  std::int32_t nZilKillCount = 0;   // revivals left (negative: none)
  std::uint32_t dw560 = 0;          // delay before it rises (ms)
};

class TCowMonster : public TATMonster {
 public:
  explicit TCowMonster(std::int32_t nRace = 0);
};

// The gas and magic-cow blow on the creature in front: power roll, hit
// message, magic damage, struck notice. checkHit: agility against accuracy;
// without it the blow lands only while the monster's magic resistance is
// not negative.
// The creature damaged, or nullptr.
TBaseObject* FrontMagicBlow(TMonster& mon, std::uint8_t btDir, bool checkHit);

}  // namespace quarn
