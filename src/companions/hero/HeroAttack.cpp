// The hero's attack dispatch and the joint attacks it makes with its
// master, with the seams through which every routine casts and runs
// script labels. Everything here runs on the world thread of the hero's map.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "companions/hero/HeroAttackParts.h"
#include "companions/hero/HeroObject.h"
#include "config/ConfigStore.h"
#include "engine/MsgManage.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/MagicManager.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

inline constexpr Tick kHeroJointGapMs = 200;
inline constexpr std::int32_t kHeroJointLineFrom = 1, kHeroJointLineTo = 6;
inline constexpr std::int64_t kHeroJointDcCap = 65535;
inline constexpr std::int32_t kHeroJointWarrReach = 3, kHeroJointFar = 9, kHeroJointTaoWarr = 4;

// The joint skills and their effect numbers.
inline constexpr std::int32_t kJointSkill60 = 60, kJointSkill61 = 61, kJointSkill62 = 62, kJointSkill63 = 63,
                              kJointSkill64 = 64, kJointSkill65 = 65;

// How a joint row is released.
enum class THeroJointCast {
  Mag60Both,        // the hero's blow, then the owner's, each along its facing
  HeroRaisedDc2,    // Mag62 by the hero, its DC2 raised by the owner's MC2
  HeroMag61,        // Mag61 by the hero
  OwnerThenHero,    // MagN by the owner, then by the hero; the hero's result
  OwnerRaisedDc1,   // Mag62 by the owner, its DC1 raised by the hero's MC1
  OwnerMag61,       // Mag61 by the owner
};

struct THeroJointRow {
  std::int32_t nSkill = 0;
  THeroJointCast cast = THeroJointCast::Mag60Both;
  std::int32_t nEffHero = 0, nEffOwner = 0;
  bool boOwnerFirst = false;  // the owner's message goes first
  bool boHeroTurns = false, boOwnerTurns = false;
};

// The row of a hero job and an owner job; nSkill 0 when the pair has none.
THeroJointRow HeroJointRowOf(std::int32_t nHeroJob, std::int32_t nOwnerJob) {
  using C = THeroJointCast;
  switch (nHeroJob * 3 + nOwnerJob) {
    case 0: return {kJointSkill60, C::Mag60Both, 6010, 6010, false, false, false};
    case 1: return {kJointSkill62, C::HeroRaisedDc2, 6211, 6210, false, true, false};
    case 2: return {kJointSkill61, C::HeroMag61, 6112, 6110, true, true, false};
    case 4: return {kJointSkill65, C::OwnerThenHero, 6511, 6511, false, false, false};
    case 5: return {kJointSkill64, C::OwnerThenHero, 6411, 6412, false, false, false};
    case 3: return {kJointSkill62, C::OwnerRaisedDc1, 6211, 6210, false, false, true};
    case 7: return {kJointSkill64, C::OwnerThenHero, 6411, 6412, false, false, false};
    case 8: return {kJointSkill63, C::OwnerThenHero, 6312, 6312, true, false, false};
    case 6: return {kJointSkill61, C::OwnerMag61, 6112, 6110, true, false, true};
    default: return {};
  }
}

// A DC raised for one cast and put back however the cast ends.
class THeroDcRaise {
 public:
  THeroDcRaise(std::int64_t& dc, std::int64_t add) : m_dc(dc), m_old(dc) {
    m_dc = std::min<std::int64_t>(kHeroJointDcCap, m_dc + add);
  }
  ~THeroDcRaise() { m_dc = m_old; }
  THeroDcRaise(const THeroDcRaise&) = delete;
  THeroDcRaise& operator=(const THeroDcRaise&) = delete;

 private:
  std::int64_t& m_dc;
  std::int64_t m_old;
};

// The creatures a blow of skill 60 reaches along the caster's facing.
std::int32_t HeroJointLine(TBaseObject& caster) {
  if (!caster.m_PEnvir) return 0;
  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!caster.m_PEnvir->GetNextPosition(caster.m_nCurrX, caster.m_nCurrY, caster.m_btDirection, kHeroJointLineFrom,
                                        x1, y1))
    return 0;
  caster.m_PEnvir->GetNextPosition(caster.m_nCurrX, caster.m_nCurrY, caster.m_btDirection, kHeroJointLineTo, x2, y2);
  return caster.CheckMagPassThrough(x1, y1, x2, y2, caster.m_btDirection);
}

bool HeroJointFaces(const TBaseObject& o, const TBaseObject& t) {
  return o.m_btDirection == GetNextDirection(o.m_nCurrX, o.m_nCurrY, t.m_nCurrX, t.m_nCurrY);
}

void HeroJointTurn(TBaseObject& o, const TBaseObject& t) {
  o.TurnTo(static_cast<std::uint8_t>(GetNextDirection(o.m_nCurrX, o.m_nCurrY, t.m_nCurrX, t.m_nCurrY)));
}

}  // namespace

// ---- the seams ----------------------------------------------------------------------------------

bool THeroObject::HeroCast(std::int32_t nMagicId, TBaseObject* target) {
  TUserMagic um;
  if (!target || !MakeUserMagic(nMagicId, um)) return false;
  return HeroDoSpell(&um, target);
}

bool THeroObject::HeroCastAt(std::int32_t nMagicId, std::int32_t nX, std::int32_t nY) {
  TUserMagic um;
  if (!MakeUserMagic(nMagicId, um)) return false;
  m_btCurrSkillId = um.wMagIdx;
  m_nLastSkillId = um.wMagIdx;
  return DoSpell(um, nX, nY, this, 0);
}

bool THeroObject::JointCast(std::int32_t nMagicId, TBaseObject* caster, TUserMagic& um, TBaseObject* target) {
  TMagicManager* mm = MagicManager.load();
  if (!mm || !caster) return false;
  switch (nMagicId) {
    case kJointSkill60: return mm->DoMag60(caster, &um, caster->m_btDirection);
    case kJointSkill61: return target && mm->Mag61(caster, &um, target->m_nCurrX, target->m_nCurrY, target);
    case kJointSkill62: return target && mm->Mag62(caster, &um, target->m_nCurrX, target->m_nCurrY, target);
    case kJointSkill63: return target && mm->Mag63(caster, &um, target->m_nCurrX, target->m_nCurrY, target);
    case kJointSkill64: return target && mm->Mag64(caster, &um, target->m_nCurrX, target->m_nCurrY, target);
    case kJointSkill65: return target && mm->Mag65(caster, &um, target->m_nCurrX, target->m_nCurrY, target);
    default: return false;
  }
}

bool THeroObject::HeroScriptCall(TPlayObject& on, const std::string& sLabel, bool boByStop) {
  if (boByStop) return on.FuncNpcCallByStop(sLabel, {});
  on.FuncNpcCall(sLabel);
  return false;
}

void THeroObject::JointShow(TBaseObject& from, std::int32_t nEffect, const std::string& sText) {
  from.uMsg->SendRefMsg(RM_JOINTATTACK, nEffect, from.m_nCurrX, from.m_nCurrY, from.m_btDirection, sText);
}

// ---- targets ------------------------------------------------------------------------------------

namespace {

// The master itself or one of its followers (its slaves, pets, this hero).
bool HeroOwnSide(THeroObject& h, TBaseObject* target) {
  if (!target || target == &h) return true;
  TBaseObject* m = h.m_Master;
  if (!m || !ValidCret(m)) return false;
  if (target == m) return true;
  TBaseObject* top = target->RoleCret();
  return top == m;
}

}  // namespace

// A hero whose master is on another world thread takes no target (the
// master's answer is his thread's), as a pet does.
bool THeroObject::IsProperTarget(TBaseObject* target) {
  if (!target || !ValidCret(target) || HeroOwnSide(*this, target) || MasterElsewhere()) return false;
  if (TPlayObject* m = MasterPlayer(); m && ValidCret(m) && !m->IsProperTarget(target)) return false;
  return TPlayObject::IsProperTarget(target);
}

bool THeroObject::IsAttackTarget(TBaseObject* target) {
  if (!target || !ValidCret(target) || HeroOwnSide(*this, target) || MasterElsewhere()) return false;
  if (TPlayObject* m = MasterPlayer(); m && ValidCret(m) && !m->IsAttackTarget(target)) return false;
  return TPlayObject::IsAttackTarget(target);
}

// ---- the dispatch -------------------------------------------------------------------------------

bool THeroObject::AttackTarget() {
  bool acted = false;
  switch (m_btJob) {
    case 0: acted = __Warr__HeroAttackTarget(); break;
    case 1: acted = __Wiza__HeroAttackTarget(); break;
    case 2: acted = __Taos__HeroAttackTarget(); break;
    default: return false;
  }
  if (!acted) return false;
  m_nTargetX = -1;
  m_nTargetY = -1;
  return true;
}

// ---- joint attacks ------------------------------------------------------------------------------

std::int32_t THeroObject::HeroJointAttack(bool boWarrior) {
  const TGameConfig* c = g_DataConfig.Get();
  if (!c || !m_boJointAttackReady || !m_boEnergyMax || !c->boAllowJointAttack) return kHeroJointNone;
  TPlayObject* owner = MasterPlayer();
  if (!owner || !ValidCret(owner) || owner->m_boGhost || owner->m_boDeath || owner->MsgFixedHideMode() ||
      owner->m_boStoneMode || owner->m_wStatusTimeArr[POISON_STONE] != 0)
    return kHeroJointNone;
  if (boWarrior && owner->m_wStatusTimeArr[STATE_STONE] != 0) return kHeroJointNone;
  TBaseObject* t = Getm_TargetCret();
  if (!t || !ValidCret(t) || owner->Getm_TargetCret() != t) return kHeroJointNone;
  if (!boWarrior && (!HeroAtkWithin(*this, *t, c->nMagicAttackRage) || !HeroAtkWithin(*owner, *t, c->nMagicAttackRage)))
    return kHeroJointNone;
  const Tick now = GetTickCount64();
  if (HeroAtkSince(now, m_dwJointHitTick) <= static_cast<std::int64_t>(kHeroJointGapMs)) return kHeroJointNone;
  m_dwJointHitTick = now;

  const THeroJointRow row = HeroJointRowOf(m_btJob, owner->m_btJob);
  if (row.nSkill == 0) return kHeroJointNone;
  TSaveUserMagic* learned = FindLearnedMagic(row.nSkill);
  TUserMagic um;
  if (!learned || !MakeUserMagic(row.nSkill, um)) return kHeroJointNone;

  // The distance rule of the row.
  bool holds = false;
  switch (row.cast) {
    case THeroJointCast::Mag60Both:
      holds = HeroJointFaces(*this, *t) && HeroJointLine(*this) >= 1 && HeroJointFaces(*owner, *t) &&
              HeroJointLine(*owner) >= 1;
      break;
    case THeroJointCast::HeroRaisedDc2:
    case THeroJointCast::HeroMag61:
      holds = HeroAtkWithin(*this, *t, kHeroJointWarrReach) && HeroAtkWithin(*owner, *t, kHeroJointFar);
      break;
    case THeroJointCast::OwnerRaisedDc1: holds = HeroAtkWithin(*owner, *t, kHeroJointWarrReach); break;
    case THeroJointCast::OwnerThenHero:
      holds = m_btJob == 1 ? HeroAtkWithin(*owner, *t, kHeroJointFar) : HeroAtkCloser(*owner, *t, kHeroJointFar);
      break;
    case THeroJointCast::OwnerMag61: holds = HeroAtkCloser(*owner, *t, kHeroJointTaoWarr); break;
  }
  if (!holds) return kHeroJointNone;

  // The master's script may stop it.
  if (HeroScriptCall(*owner, StrFormat("@MagSelfFunc%d", static_cast<int>(um.wMagIdx)), true)) return kHeroJointNone;
  InitEnergy();

  auto send = [&](TBaseObject& from, std::int32_t nEff) { JointShow(from, nEff, from.m_sUserID + "#" + t->m_sUserID); };
  if (row.boHeroTurns) HeroJointTurn(*this, *t);
  if (row.boOwnerTurns) HeroJointTurn(*owner, *t);
  if (row.boOwnerFirst) {
    send(*owner, row.nEffOwner);
    send(*this, row.nEffHero);
  } else {
    send(*this, row.nEffHero);
    send(*owner, row.nEffOwner);
  }

  bool result = true;
  const std::int64_t lvlFactor = std::min<std::int64_t>(1, um.btLevel);
  switch (row.cast) {
    case THeroJointCast::Mag60Both:
      JointCast(row.nSkill, this, um, t);
      JointCast(row.nSkill, owner, um, t);
      break;
    case THeroJointCast::HeroRaisedDc2: {
      THeroDcRaise raise(uAbil->m_Abil.DC2, owner->uAbil->m_Abil.MC2 * lvlFactor);
      JointCast(row.nSkill, this, um, t);
      break;
    }
    case THeroJointCast::HeroMag61: JointCast(row.nSkill, this, um, t); break;
    case THeroJointCast::OwnerRaisedDc1: {
      THeroDcRaise raise(owner->uAbil->m_Abil.DC1, uAbil->m_Abil.MC1 * lvlFactor);
      JointCast(row.nSkill, owner, um, t);
      break;
    }
    case THeroJointCast::OwnerMag61: JointCast(row.nSkill, owner, um, t); break;
    case THeroJointCast::OwnerThenHero:
      JointCast(row.nSkill, owner, um, t);
      result = JointCast(row.nSkill, this, um, t);
      break;
  }

  // The hooks and the training; after a hero's cast only when it worked.
  if (result) {
    const int idx = static_cast<int>(um.wMagIdx);
    HeroScriptCall(*owner, StrFormat("@MagTagFunc%d", idx), false);
    auto* tp = t->IsPlayerCharacter() ? dynamic_cast<TPlayObject*>(t) : nullptr;
    if (tp && ValidCret(tp))
      HeroScriptCall(*tp, StrFormat("@MagTagFuncEx%d", idx), false);
    else
      HeroScriptCall(*owner, StrFormat("@MagMonFunc%d", idx), false);
    TrainingSkill(um);
  }
  const std::int64_t n = static_cast<std::int64_t>(GetTickCount64());
  m_dwTargetFocusTick = n;
  m_dwHitTick = n;
  return result ? 1 : 0;
}

}  // namespace quarn
