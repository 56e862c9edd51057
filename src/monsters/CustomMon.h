#pragma once
// TCustomMon: the configurable monster (race 999). Its attacks come from the
// attack table (cfg_monattack.xls) by id; the definition's configuration
// text chooses the attacks, a walk type, a back-off range and two buffs.
// Attack definitions are looked up by id at each use and never kept past a
// step (a reload of the table frees the old one). Summons, the followed
// target and followers are held by identity and checked before use.
// Everything runs on the world thread of the monster's map.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/user/CustomMonAttack.h"
#include "foundation/Clock.h"
#include "foundation/wire/ObjIdent.h"
#include "monsters/Monster.h"

namespace quarn {

class TEvent;
class TMsgMagicFireObj;

class TCustomMon : public TMonster {
 public:
  // Milliseconds without a usable attack after which another target is sought.
  static constexpr std::int64_t C_CanNotAttack_TimeOut = 3000;
  // Cells from its master beyond which a monster does not blink.
  static constexpr std::int32_t C_MasterDistance = 12;
  // Attacks at list places from here on are never chosen.
  static constexpr std::size_t kMaxAttackSlots = 256;

  explicit TCustomMon(std::int32_t nRace = 999);
  ~TCustomMon() override;

  bool CanRun() override;
  void Run() override;
  void Die() override;
  bool AttackTarget() override;

  // ---- configuration and the attack list ----
  void SetCustomData(const std::string& sAttackList);
  virtual bool AddCMAttack(std::int32_t nAttackID);
  virtual bool DelCMAttack(std::int32_t nAttackID);
  bool ClrCMAttack();

  bool IsInAttackRange(TBaseObject* TargetObject);
  void SearchTarget();  // hides the animal's search
  bool HealthMonster();

  // ---- execution ----
  using TMonster::Attack;
  void Attack(TBaseObject* TargetObject, const TCustomMonAttack& d);
  void AttackSingle(TBaseObject* TargetObject, const TCustomMonAttack& d, std::int64_t avPower,
                    std::int32_t avMagicID);
  void AttackSingleEx(TBaseObject* TargetObject, std::int32_t avID, std::int64_t avPower, std::int32_t avMagicID);
  // The physical hit with a given damage (0: rolled); true when damage was dealt.
  using TMonster::_Attack;
  bool _Attack(std::int32_t wHitMode, TBaseObject* target, std::int32_t nSkillID, std::int64_t nDamage);
  void RealHarm(TBaseObject* TargetObject, std::int64_t nPower, std::int32_t iMagic);
  void DoNoDamSkill(TBaseObject* TargetObject, const TCustomMonAttack& d);
  // The spell record of an attack (target cell, spell type) or of a heal (own cell, 0).
  std::string SpellRecord(std::int32_t nEffGroupID, std::int32_t x, std::int32_t y, std::int32_t nSpellType) const;
  // The "Targets" text of the magic-fire message (kept in FJson).
  std::string TargetsText(const std::string& sArrayJson);

  // ---- walk types, statues, hiding, blinks and summons ----
  void SetWalkType(std::int32_t nWalkType);
  bool CheckComeOut();
  void ComeOut();
  void ComeDown();
  TEvent* MakeDrillOut();
  TEvent* DrillOutEventAt(std::int32_t avX, std::int32_t avY, std::int32_t avDir);
  void MakeDelayDrillOut(std::int64_t avX, std::int64_t avY, std::int64_t avDir) override;
  void MeltStone();
  bool FlashMove() override;
  bool RecallMonster(const TCustomMonAttack& d);
  void RefreshRecallSum();
  std::int32_t CustomWalkType() const override { return m_nWalkType; }
  void ResetWalkState() override { m_nWalkState = 0; }

  // ---- data ----
  std::vector<std::int32_t> lstAttack;
  std::vector<std::int32_t> aAttackUseTimes;
  std::vector<std::int64_t> aAttackTick;
  std::uint8_t m_nWalkType = 0;
  std::uint8_t m_nBackRange = 0;
  bool m_boHealthOther = false;
  std::unique_ptr<std::map<std::int32_t, TCustomMonRecall>> m_Recall;
  std::int32_t m_nRecallSum = 0;
  std::int32_t m_nOldX = 0, m_nOldY = 0;
  std::int64_t m_nCanNotAttackWalkTick = 0;
  TObjNodeInfor m_OldTarget;  // the creature whose follower list holds this monster
  bool m_ForceAttack = false;

 protected:
  // The definition of an id in the current attack table (nullptr: none);
  // an id missing from the table is logged once per monster definition.
  const TCustomMonAttack* Def(std::int32_t nID) const;
  std::int32_t HpPercent() const;

 private:
  void StoneCheck(std::int64_t now);
  void MovementStep(std::int64_t now);
  void FollowerBookkeeping();
  void LeaveFollowLists();
  void WaitOrBackOff();
  bool SummonAllowed(const TCustomMonAttack& d, bool createEntry);
  void RecordUse(std::size_t i, const TCustomMonAttack& d, std::int64_t now);
  void SendFire(const std::string& targets, std::int32_t nEffGroupID, std::int32_t x, std::int32_t y, bool haveDir);
  bool Usable(TBaseObject* c);
  void StrikeCreature(TBaseObject* c, const TCustomMonAttack& d, Tick now);
  // AttackSingle with the tick its caller read for the whole attack.
  void AttackSingleAt(TBaseObject* t, const TCustomMonAttack& d, std::int64_t avPower, std::int32_t avMagicID,
                      Tick now);
  void AddedEffects(TBaseObject* t, const TCustomMonAttack& d, std::int64_t& drained, Tick now);
  void SetAtomCallback();
  TBaseObject* OldTarget() const;
};

// Text of a creature's identity (its FStru), as follower lists and summon
// lists keep it.
std::string CretIdentText(const TBaseObject* c);
TBaseObject* CretByIdentText(const std::string& s);
// More than ms passed since tick, counted unsigned: a tick in the future
// counts as long past (the hit-interval tests of the configurable monster).
inline bool CMTickPassed(std::int64_t now, std::int64_t tick, std::int64_t ms) {
  return static_cast<std::uint64_t>(now - tick) > static_cast<std::uint64_t>(ms);
}
// A uniform draw in 0..n-1 of a 64-bit span (spans from 2^31-1 up drawn as a
// uniform real times the span).
std::int64_t CMDraw64(std::int64_t n);
// The "Targets" array text naming one creature: [{"TargetId": id}].
std::string CMTargetIds(const std::string& sUserID);

}  // namespace quarn
