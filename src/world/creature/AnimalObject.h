#pragma once
// TAnimalObject: the child of TBaseObject every concrete creature class
// derives from; it adds the building blocks of behaviour: target choice
// among the creatures in view, walking and running to a target cell,
// wandering, following and jumping back to the master, the reaction to
// being struck, the active attack of pets and a combined hit. Its own
// operations follow the base's in slot order.
//
// Units: AnimalObject.cpp (creation, user id, tick, messages, struck),
// AnimalTargets.cpp (target searches, pets' active attack, combined hit),
// AnimalMoves.cpp (walks, runs, wandering, the master).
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
  void NoTargRun();
  void GotoTargetXY() { WalkToTargetXY(false); }
  void Wondering();
  // The base directional attack (AttackDir with hit mode 0).
  virtual void Attack(TBaseObject* target, std::uint8_t nDir) { AttackDir(target, 0, nDir); }
  virtual void Struck(TBaseObject* hitter);
  void SetTargetXY(std::int32_t nX, std::int32_t nY) override {
    m_nTargetX = nX;
    m_nTargetY = nY;
  }
  bool CanActiveAttack(TBaseObject* avTarg);
  void SetGotoMasterTick();
  bool SpacetoMaster();
  virtual bool CondGotoMaster();
  virtual std::int64_t GetBBGoMasterTime();
  // Which of the master's pet modes a jump to a master elsewhere waits on.
  enum class TMasterFollow : std::uint8_t {
    AnyMode,        // follows in every mode
    UnlessStaying,  // not while he keeps his pets where they are (mode 4)
    FollowModes,    // only in modes 1 to 3
  };
  // A master on another world thread: asks its thread where it stands (its
  // map and the cell behind it; nothing while his pet mode is one `rule`
  // leaves out) and jumps there on this creature's own thread with the move
  // kind given. At most one question a second. False when the master is
  // not elsewhere (or the creature is stuck).
  bool FollowMasterElsewhere(std::int32_t kind, TMasterFollow rule);
  // Called on this creature's thread right before that jump.
  virtual void BeforeJumpToMaster() {}

  // The race number given at construction (for RaceUserID).
  std::int32_t RaceAtCreate() const { return m_nCreateRace; }
  // m_sUserID becomes the index followed by the race in three digits.
  void RaceUserID(std::int32_t nRace);

  // ---- targets (AnimalTargets.cpp) ---------------------------------------------
  void SearchTarget();
  void SearchTargetFenshen();
  void SearchNearTarget();
  void HitMagAttackTarget(TBaseObject* TargeTBaseObject, std::int64_t nHitPower, std::int64_t nMagPower,
                          bool boFlag = false);

  // ---- movement (AnimalMoves.cpp) --------------------------------------------------
  // One step towards (m_nTargetX, m_nTargetY); boRunMon forces the cell move.
  void WalkToTargetXY(bool boRunMon);
  bool RuntoTargetXY(std::uint8_t btDir, bool boFlag = false);

  bool m_boNoAttackMode = false;
  bool m_boRunAwayMode = false;
  std::int32_t m_nTargetX = 0, m_nTargetY = 0;
  std::int32_t m_nTargetOldX = 0, m_nTargetOldY = 0;
  std::int64_t m_dwRunAwayStart = 0, m_dwRunAwayTime = 0;
  Tick m_CheckMonTick = 0;

 private:
  // A hero target catches up after this creature moved (boHeroRecalcWalkTick).
  void HeroTargetWalkTick();

  std::int32_t m_nCreateRace = 0;
  Tick m_MasterAskTick = 0;  // the last FollowMasterElsewhere question
};

}  // namespace quarn
