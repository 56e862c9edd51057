// Poison values: the on-hit poison of a player's worn poison chances
// (MakePosionVal), the strength a poison message carries (GetPoint_Green,
// GetPoint_Red), the resist check, and the area poison skill 135
// (GroupPoison). Poisons are queued to the target as a delayed RM_POISON;
// the target applies them when the message arrives.
#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/MsgManage.h"
#include "foundation/JsonDump.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/AddAbility.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/power/PowerRolls.h"
#include "magic/skillcfg/SkillCfgManager.h"
#include "magic/spell/MagicManager.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CombatCommon.h"
#include "world/creature/CreatureServices.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

constexpr std::int32_t kAmyounsulSkill = 6;   // SKILL_AMYOUNSUL
constexpr std::int32_t kGroupPoisonSkill = 135;  // SKILL_GROUPPOISON
constexpr std::uint32_t kPoisonDelayMs = 300;
// Both the worn poison chances and PoisonParry are counted out of this scale, so 2500 stands for
// 25 percent and the two can be compared directly.
constexpr std::int32_t kPoisonRateScale = 10000;
constexpr std::int32_t kPoisonResistBase = 70000;
constexpr std::int32_t kTaoistJob = 2;
constexpr const char* kNoPowderText = "需要佩带《药粉》才能使用";

// For n from 1 to 4 the second argument is the skill level (range, duration, green strength, red
// strength). For n 5 it is the index of a single option, so a level must not be passed there.
std::int32_t Cfg135(std::uint16_t n, std::int32_t l) { return SkillCfg(kGroupPoisonSkill, n, l); }

// The delayed poison message to the target's queue.
void QueuePoison(TBaseObject* attacker, TBaseObject* target, std::int32_t kind, std::int64_t duration,
                 std::int64_t point, std::int32_t nMagicId) {
  // The attacker travels as a message argument as well as the sender, between duration and point.
  // The order of kind, duration, attacker, point has to match what the RM_POISON handler reads.
  target->Msg().SendDelayMsg(attacker, RM_POISON, kind, duration, combat::CretArg(attacker), point, "",
                             kPoisonDelayMs, nMagicId);
}

// The running poison of that kind came from a magic the caller does not own.
bool ForeignPoison(TBaseObject* target, std::int32_t kind, std::initializer_list<std::int32_t> own) {
  const std::int32_t spell = target->GetNewPosionSpell(kind);
  // A negative spell means there is no poison to protect, so the caller may go on. With own {135,
  // 6}, a running spell 6 also gives false, while a running spell 50 gives true.
  if (spell < 0) return false;
  return std::find(own.begin(), own.end(), spell) == own.end();
}

// a div b for a term that is dropped when its divisor is 0 or less.
std::int64_t DivOrZero(std::int64_t a, std::int32_t b) { return b > 0 ? a / b : 0; }

}  // namespace

bool TMagicManager::PoisonGetsThrough(TBaseObject* target) {
  const std::int32_t r = GameRandom(100);
  // A null target counts as having no parry.
  const double parry = target != nullptr ? target->Abil().PoisonParry(kPoisonRateScale) : 0;
  const double den = parry + kPoisonResistBase;
  // A parry of -70000 or lower would make the divisor zero or negative, so it is answered here,
  // before the division.
  if (den <= 0) return true;
  return r <= 100 * RoundHalfEven(kPoisonResistBase / den);
}

// Only skills 6 and 135 compute a strength, and that result is at least 1. For other skills the
// strength is the item count of avHiter, which can be 0. avPower and avBtLevel matter only when
// both flags are false; MakePosionVal and GroupPoison pass avIgnoreBtLevel as true and so take the
// capped branch.
std::int64_t TMagicManager::GetPoint_Green(std::int64_t avPower, bool avBoGreenPosPer, std::int64_t avGreenPos,
                                           std::uint8_t avBtLevel, TBaseObject* /*avBase*/, TBaseObject* avHiter,
                                           std::int32_t avAmyOunsulPoint, bool avIgnoreBtLevel, std::int32_t skillId) {
  const bool hiterLive = avHiter != nullptr && ValidCret(avHiter);
  if (skillId != kAmyounsulSkill && skillId != kGroupPoisonSkill) {
    const std::int32_t items = hiterLive ? avHiter->Abil().m_nDechealthCount : 0;
    return items > 0 ? items : 0;
  }
  // A divisor of 0 or less reads as 1.
  const double div = avAmyOunsulPoint > 0 ? avAmyOunsulPoint : 1;
  std::int64_t v;
  if (avBoGreenPosPer || avIgnoreBtLevel) {
    const std::int64_t cap = skillId == kAmyounsulSkill ? SkillCfg(kAmyounsulSkill, 5, 5) : Cfg135(5, 7);
    // Halves round to the even number: 25 with divisor 2 gives 12.5 and then 12. A cap of 10 would
    // cut that to 10.
    v = std::min(cap, RoundHalfEven(static_cast<double>(avGreenPos) / div));
    // The caster's own magic power is added after the cap, so the final strength may exceed the
    // configured limit.
    if (hiterLive && avHiter->CheckPlayer())
      if (IPlayerCore* core = avHiter->PlayerCore()) v = combat::SatAdd(v, core->GetUserMagicPower(skillId, 0, v));
  } else {
    // Level 2 with power 30 and divisor 1 gives 2 / 3 * 30 = 20, and an avGreenPos of 15 limits it
    // to 15. Level 0 gives 0, which the floor below raises to 1.
    v = std::min(avGreenPos, RoundHalfEven(avBtLevel / 3.0 * (static_cast<double>(avPower) / div)));
  }
  return std::max<std::int64_t>(v, 1);
}

std::int64_t TMagicManager::GetPoint_Red(std::int64_t /*avPower*/, bool /*boFlag*/, std::int64_t avRedPos,
                                         std::uint8_t /*btLevel*/, TBaseObject* /*avBase*/) {
  // Integer division drops the remainder: 2500 gives 2, and values from 0 to 999 give 0.
  return avRedPos / 1000;
}

// Returns the kind of poison that was queued, or -1 when nothing was. At most one kind is queued
// per call, and the blood suck at the end is reached only after a poison has been queued.
std::int32_t TMagicManager::MakePosionVal(TBaseObject* avBase, TBaseObject* avTarg, std::int64_t avDam,
                                          std::int32_t avMagID) {
  if (!combat::Live(avBase) || !combat::Live(avTarg) || !avBase->CheckPlayer()) return -1;
  MyAbil& a = avBase->Abil();
  if (a.m_nDechealth <= 0 && a.m_nDamagearmor <= 0) return -1;
  const std::int32_t parry = avTarg->Abil().PoisonParry(kPoisonRateScale);
  std::int32_t kind;
  // Green is tried first. Red gets its turn when the green chance does not beat the parry or a
  // green poison is still running. With green 3000, red 4000 and parry 2000, green is chosen on a
  // clean target and red on one already poisoned green.
  if (a.m_nDechealth > parry && avTarg->GetNewPosionTime(POISON_DECHEALTH) <= 0)
    kind = POISON_DECHEALTH;
  else if (a.m_nDamagearmor > parry && avTarg->GetNewPosionTime(POISON_DAMAGEARMOR) <= 0)
    kind = POISON_DAMAGEARMOR;
  else
    return -1;
  if (!PoisonGetsThrough(avTarg)) return -1;
  // The parry decided only whether the chance qualifies; it is not subtracted here. A chance of
  // 3000 therefore succeeds on 30 percent of rolls.
  if (GameRandom(kPoisonRateScale) >= (kind == POISON_DECHEALTH ? a.m_nDechealth : a.m_nDamagearmor)) return -1;
  // A poison of this kind recorded under another magic is left alone, while one from the same
  // magic may be renewed.
  const std::int32_t running = avTarg->GetNewPosionSpell(kind);
  if (running >= 0 && running != avMagID) return -1;
  const bool bGreenCustom = SkillCfg(kAmyounsulSkill, 4, 1) == 1;
  std::uint8_t l = 0;
  if (avTarg->m_btJob == kTaoistJob)
    if (const IPlayerCore* core = avTarg->PlayerCore(); core && !core->LearnedMagicLevel(kAmyounsulSkill, l)) l = 0;
  const std::int64_t green = SkillCfg(kAmyounsulSkill, 2, l);
  std::int64_t red = SkillCfg(kAmyounsulSkill, 3, l);
  // With a worn red count, the strength goes through the target's field instead of the message, so
  // red is zeroed to make GetPoint_Red return 0. A count of 45 stores 4. The field changes at
  // once, ahead of the delayed message.
  if (kind == POISON_DAMAGEARMOR && a.m_nDamagearmorCount > 0) {
    red = 0;
    avTarg->m_nRedPoisonAddDam = a.m_nDamagearmorCount / 10;
  }
  // The longer of the two worn durations applies to both kinds. It is also handed over as avPower,
  // but does not affect the strength there.
  const std::int64_t secs = std::max(a.m_nPoisoningSec, a.m_nPoisoningSec2);
  if (kind == POISON_DECHEALTH)
    QueuePoison(avBase, avTarg, kind, secs,
                GetPoint_Green(secs, bGreenCustom, green, l, avTarg, avBase, 1, true, avMagID), avMagID);
  else
    QueuePoison(avBase, avTarg, kind, secs, GetPoint_Red(secs, true, red, l, avTarg), avMagID);
  if (GameRandom(kPoisonRateScale) < a.m_nPoisoning_BloodSuckProb) {
    // The share is counted out of 10000: 500 on 2000 damage heals 100. A negative gain becomes 0
    // and the sum stops at maximum HP, so a player at full health gets neither a change nor a
    // message.
    const std::int64_t gain = combat::SatMul(a.m_nPoisoning_BloodSuckPer, avDam) / kPoisonRateScale;
    const std::int64_t hp = a.GetHP();
    const std::int64_t now = std::min(combat::SatAdd(hp, std::max<std::int64_t>(gain, 0)), a.GetMaxHP());
    if (now > hp) {
      a.SetHp(now);
      avBase->HealthSpellChanged(4, now - hp, 1);
    }
  }
  return kind;
}

bool TMagicManager::GroupPoison(TBaseObject* PlayObject, TBaseObject* avTarg, TUserMagic* UserMagic,
                                std::int32_t nTargetX, std::int32_t nTargetY, std::string& sTargetList,
                                std::int32_t& avParam1) {
  // Cleared before the first check, so that a refused cast leaves no targets from an earlier one.
  sTargetList.clear();
  if (!combat::Live(PlayObject) || UserMagic == nullptr) return false;
  std::int32_t idx = 0;
  std::uint8_t shape = 0;
  // The shape found here decides the poison for the whole cast: 1 queues green and 2 queues red.
  if (!CheckAmulet(PlayObject, Cfg135(5, 3), 3, idx, shape, avTarg, 0)) {
    if (IPlayerCore* core = PlayObject->PlayerCore()) core->SysMsg(kNoPowderText, c_Red, t_Hint);
    return false;
  }
  const std::int32_t L = UserMagic->btLevel;
  const std::int64_t sc1 = PlayObject->Abil().m_WAbil.SC1, sc2 = PlayObject->Abil().m_WAbil.SC2;
  // A range past the map's extent reaches nothing more (and a huge one
  // would walk cells for ever); below 0 it is the aimed cell alone.
  std::int32_t range = std::max(Cfg135(1, L), 0);
  if (const TEnvirnoment* e = PlayObject->m_PEnvir; e && std::max(e->Width(), e->Height()) > 0)
    range = std::min(range, std::max(e->Width(), e->Height()));
  std::int64_t D = Cfg135(2, L);
  // The bonus counts whole steps of SC2: with SC2 at 57, a step of 10 and 2 per step it adds 10. A
  // step of 0 or less adds nothing.
  if (const std::int32_t per = Cfg135(5, 2); per > 0) D += per * DivOrZero(sc2, Cfg135(5, 1));
  // Spreads the duration by a random percentage from -p to p - 1. For D 20 and p 10, a roll of -10
  // gives 18. Limiting p to 1000000 keeps the doubled value within 32 bits.
  if (const std::int32_t p = Cfg135(5, 10); p > 0) {
    const std::int64_t x = GameRandom(2 * std::min(p, 1000000)) - std::min(p, 1000000);
    D += RoundHalfEven(static_cast<double>(D) * x / 100.0);
  }
  // Option 7 limits the bonus here, and GetPoint_Green applies it again to the total: base 10 plus
  // bonus 8 with a limit of 15 gives 18 here and 15 there, before magic power is added.
  std::int64_t G = Cfg135(3, L);
  if (const std::int32_t div = Cfg135(5, 5); div > 0)
    G += std::min<std::int64_t>(Cfg135(5, 7), combat::SatMul(sc2 / div, Cfg135(5, 6)));
  std::int64_t R = Cfg135(4, L);
  if (const std::int32_t div = Cfg135(5, 8); div > 0) R += combat::SatMul(Cfg135(5, 9), sc2 / div);
  const bool bGreenPer = Cfg135(5, 1) == 1;
  const std::int64_t rpow = 2 * GetRPow(sc1, sc2);
  // The configured duration can only shorten the one from skill and SC. With D 60 and a computed
  // 45 the poison lasts 45, and a D of 0 or less ends up as 1.
  const std::int64_t greenDur = std::max<std::int64_t>(std::min(D, GetPower13(30, UserMagic) + rpow), 1);
  const std::int64_t redDur = std::max<std::int64_t>(std::min(D, GetPower13(40, UserMagic) + rpow), 1);

  std::vector<TBaseObject*> list;
  TBaseObject::GetMapBaseObjects(PlayObject->m_PEnvir, nTargetX, nTargetY, range, &list);
  nlohmann::json targets = nlohmann::json::array();
  for (TBaseObject* o : list) {
    if (!combat::Live(o) || o->m_boGhost || o->m_boDeath || !PlayObject->IsProperTarget(o)) continue;
    // Each target gets its own resist roll, so one cast can poison some creatures and miss others.
    if (!PoisonGetsThrough(o)) continue;
    // Written only once a target passes the resist check; otherwise the caller's value stays as it
    // was. A target skipped below for a foreign poison has already set it.
    avParam1 = shape;
    if (shape == 1) {
      const std::int64_t point =
          GetPoint_Green(greenDur, bGreenPer, G, static_cast<std::uint8_t>(L), o, PlayObject, 1, true, kGroupPoisonSkill);
      // Poisons from skills 135 and 6 may replace each other. A target carrying one from any other
      // magic is skipped and does not appear in the list.
      if (ForeignPoison(o, POISON_DECHEALTH, {kGroupPoisonSkill, kAmyounsulSkill})) continue;
      QueuePoison(PlayObject, o, POISON_DECHEALTH, greenDur, point, kGroupPoisonSkill);
    } else if (shape == 2) {
      if (ForeignPoison(o, POISON_DAMAGEARMOR, {kGroupPoisonSkill, kAmyounsulSkill})) continue;
      // Red strength is stored on the target right away and the message carries point 0, unlike
      // green, whose strength travels in the message.
      o->m_nRedPoisonAddDam = R;
      QueuePoison(PlayObject, o, POISON_DAMAGEARMOR, redDur, 0, kGroupPoisonSkill);
    }
    targets.push_back({{"TargetId", o->m_sUserID}, {"TargetX", o->m_nCurrX.Get()}, {"TargetY", o->m_nCurrY.Get()}});
  }
  nlohmann::json FJson;
  FJson["Targets"] = std::move(targets);
  sTargetList = JsonDump(FJson);
  // True even when no creature was poisoned; the JSON then holds an empty Targets array.
  return true;
}

}  // namespace quarn
