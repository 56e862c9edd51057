#pragma once
// The eidolon: a player's spell-casting companion. It rises on its first
// step, casts bolts at targets up to 7 cells away, closes in on farther
// ones, steps away from enemies within 3 cells, follows its master and
// jumps to the master when left behind. Its DC grows with the master's SC.
#include <cstdint>
#include <string>

#include "monsters/ActiveMons.h"

namespace quarn {

class TEidolonMonster : public TATMonster {
 public:
  // Magic id of the normal bolt; the power bolt's is 12000 + the look.
  static constexpr std::int32_t kBoltMagicId = 109956;
  static constexpr std::int32_t kPowerBoltBase = 12000;
  static constexpr std::int32_t kLook = 172;

  explicit TEidolonMonster(std::int32_t nRace = 0);
  void Run() override;
  void RecalcAbilitys(bool boFlag = false) override;
  bool AttackTarget() override;
  void MagicAttack(TBaseObject* Target);

  // One bolt: effect 100 and the bolt's id, or (one in nAngelDamageRate)
  // the power bolt: effect 101, id 12000 + look, damage scaled.
  struct TBolt {
    std::uint8_t effect = 100;
    std::int32_t magicId = kBoltMagicId;
    std::int64_t damage = 0;
  };
  TBolt ChooseBolt(TBaseObject* Target);
  // Flight of a bolt: 20 ms per cell of the summed distances, plus 600.
  static std::uint32_t BoltDelay(const TBaseObject& from, const TBaseObject& to);
  // The coded spell record and the magic-fire text shown to viewers.
  std::string SpellText(const TBaseObject& Target, std::int32_t magicId) const;
  std::string FireText(TBaseObject* Target, std::int32_t magicId);

  bool IsNeedGotoXY();
  bool IsNeedAvoid();
  std::int32_t CheckTargetXYCount(std::int32_t nX, std::int32_t nY, std::int32_t nRange);
  std::int32_t CheckTargetXYCountOfDirection(std::int32_t nX, std::int32_t nY, std::int32_t nDir,
                                             std::int32_t nRange);
  bool WalkToTargetXY(std::int32_t nTargetX, std::int32_t nTargetY);
  bool AutoAvoid();
  // Direction towards a cell by the eidolon's own rule (x first, then y).
  std::int32_t GetDirXY(std::int32_t nTargX, std::int32_t nTargY) const;
  bool GetGotoXY(std::int32_t nDir, std::int32_t& x, std::int32_t& y);
  bool GotoMasterXY(std::int32_t& x, std::int32_t& y);

  bool m_boIsFirst = true;

 private:
  // True when the step ends here (walked, struck or avoided).
  bool MainStep(std::int64_t now);
  bool Candidate(TBaseObject& c);
};

}  // namespace quarn
