#pragma once
// The fighting furniture of castles and guarded towns: castle gates that
// open, close, block the cells of the gateway and show their damage, wall
// sections that block their cell while they stand, archers that shoot the
// nearest proper target from a fixed spot, and the town archer. Their base
// TGuardUnit decides whom they may attack and marks who struck a castle
// unit. The castle sets m_Castle, HP and the archers' facing, and opens or
// closes its gates through the request flags, applied on the gate's step.
#include <cstdint>
#include <string>

#include "world/creature/AnimalObject.h"

namespace quarn {

// How long a creature that struck a castle unit stays a target (ms).
inline constexpr std::int64_t kCastleStrikeMarkMs = 120000;

class TGuardUnit : public TAnimalObject {
 public:
  explicit TGuardUnit(std::int32_t nRace = 0);
  bool IsProperTarget(TBaseObject* target) override;
  void Struck(TBaseObject* hitter) override;
  std::int32_t m_nDirection = 0;  // the facing of an idle archer

 protected:
  // IsProperTarget of a target that has passed the validity test.
  bool ProperLiveTarget(TBaseObject* target);
  // The same answer for a live target whose scan record rec mirrors it.
  bool ProperTargetByRecord(TBaseObject* target, const TCretScanRec& rec);
};

class TCastleDoor : public TGuardUnit {
 public:
  explicit TCastleDoor(std::int32_t nRace = 0);
  void Run() override;
  void Die() override;
  void Initialize() override;
  std::string GetShowName(bool AShowMasterName = true) override;
  // n = 1 blocks the gateway's cells, any other n frees them.
  void SetMapXYFlag(std::int32_t n);
  void Open();
  void Close();
  void RefStatus();
  // 3 - Round(3 x HP / MaxHP); 3 without a maximum HP.
  std::int32_t DamageState() const;

  bool m_boOpened = false;
  bool boOpenChange = false;  // a request waits for the next step
  bool boState = false;       // the requested state: true closed
};

class TWallStructure : public TGuardUnit {
 public:
  explicit TWallStructure(std::int32_t nRace = 0);
  void Run() override;
  void Die() override;
  void Initialize() override;
  std::string GetShowName(bool AShowMasterName = true) override;
  void RefStatus();
  // As the gate's, but 4 while HP is 0 or less (or without a maximum HP).
  std::int32_t DamageState() const;

  bool boSetMapFlaged = false;  // its cell is marked blocked by it
};

class TArcherGuard : public TGuardUnit {
 public:
  explicit TArcherGuard(std::int32_t nRace = 0);
  void Run() override;
  // The shot at target.
  void sub_4A6B30(TBaseObject* target);
};

class TArcherPolice : public TArcherGuard {
 public:
  explicit TArcherPolice(std::int32_t nRace = 0);
};

}  // namespace quarn
