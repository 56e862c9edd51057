#pragma once
// TAnimalObject: the child of TBaseObject every concrete creature class
// derives from; it adds movement towards targets and masters. Its own
// operations follow the base's in slot order.
#include <cstdint>

#include "world/creature/BaseObject.h"

namespace quarn {

class TAnimalObject : public TBaseObject {
 public:
  explicit TAnimalObject(std::int32_t nRace = 0);
  ~TAnimalObject() override = default;

  void Run() override;
  bool Operate(TProcessMessage& msg) override;

  // ---- its own operations, in slot order -----------------------------------
  virtual void NoTargRun() {}
  virtual void GotoTargetXY() {}
  virtual void Wondering() {}
  // The base directional attack (AttackDir with hit mode 0).
  virtual void Attack(TBaseObject* target, std::uint8_t nDir) { AttackDir(target, 0, nDir); }
  virtual void Struck(TBaseObject* /*hitter*/) {}
  void SetTargetXY(std::int32_t nX, std::int32_t nY) override {
    m_nTargetX = nX;
    m_nTargetY = nY;
  }
  virtual bool CanActiveAttack() { return true; }
  virtual void SetGotoMasterTick() {}
  virtual void SpacetoMaster() {}
  virtual void CondGotoMaster() {}
  virtual std::int64_t GetBBGoMasterTime() { return 0; }

  // The race number given at construction (for RaceUserID).
  std::int32_t RaceAtCreate() const { return m_nCreateRace; }

  bool m_boNoAttackMode = false;
  bool m_boRunAwayMode = false;
  std::int32_t m_nTargetX = 0, m_nTargetY = 0;
  std::int32_t m_nTargetOldX = 0, m_nTargetOldY = 0;
  std::int64_t m_dwRunAwayStart = 0, m_dwRunAwayTime = 0;
  Tick m_CheckMonTick = 0;

 private:
  std::int32_t m_nCreateRace = 0;
};

}  // namespace quarn
