#pragma once
// Hidden and breeding monsters: the stick monster that lies in the ground
// until a target comes near and its centipede king, the bee queen and the
// spider nest that breed children against their target, the big heart that
// strikes everything in view at once and the spider that blows itself up.
#include <cstdint>
#include <vector>

#include "monsters/Monster.h"
#include "world/creature/AnimalObject.h"

namespace quarn {

class TStickMonster : public TAnimalObject {
 public:
  explicit TStickMonster(std::int32_t nRace = 0);
  void Run() override;
  bool Operate(TProcessMessage& msg) override;
  bool IsAttackTarget(TBaseObject* target) override;
  virtual bool AttackTarget();
  bool CheckComeOut();
  virtual void ComeOut();
  void ComeDown();

  std::int32_t nComeOutValue = 4;  // comes out for a target closer than this (both axes)
  std::int32_t nAttackRange = 4;   // while out, attacks a target within this (both axes)
};

class TCentipedeKingMonster : public TStickMonster {
 public:
  explicit TCentipedeKingMonster(std::int32_t nRace = 0);
  void Run() override;
  bool AttackTarget() override;
  void ComeOut() override;
  // A live proper target within the view range (both axes).
  bool sub_4A5B0C();

  std::int64_t m_dwAttickTick = 0;  // last come-out or go-down
};

// Children a nest keeps at most.
inline constexpr std::size_t kMaxNestChildren = 15;

class TBeeQueen : public TAnimalObject {
 public:
  explicit TBeeQueen(std::int32_t nRace = 0);
  void Run() override;
  bool Operate(TProcessMessage& msg) override;
  bool IsAttackTarget(TBaseObject* target) override;
  void MakeChildBee();
  std::vector<TBaseObject*> BBList;  // not owning its members
};

class TSpiderHouseMonster : public TAnimalObject {
 public:
  explicit TSpiderHouseMonster(std::int32_t nRace = 0);
  void Run() override;
  bool Operate(TProcessMessage& msg) override;
  void GenBB();
  std::vector<TBaseObject*> BBList;  // not owning its members
};

class TBigHeartMonster : public TAnimalObject {
 public:
  explicit TBigHeartMonster(std::int32_t nRace = 0);
  void Run() override;
  virtual bool AttackTarget();
};

class TExplosionSpider : public TMonster {
 public:
  static constexpr std::int64_t kFuseMs = 60000;
  explicit TExplosionSpider(std::int32_t nRace = 0);
  void Run() override;
  bool AttackTarget() override;
  // The blast: its own HP to 0 and a hit on every proper target within 1 cell.
  void sub_4A65C4();
  std::int64_t dw558 = 0;  // creation, later the last blast
};

}  // namespace quarn
