// A creature's melee attack and what surrounds it: the plain attack, the
// attack in a direction, the reach tests, the spell path, the attack
// interval and the three messages that show attacks to the players around.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/MsgManage.h"
#include "foundation/Log.h"
#include "foundation/globals/Formula.h"
#include "foundation/records/ScriptHelpers.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/creature/CombatCommon.h"
#include "world/creature/Directions.h"
#include "world/maps/Envir.h"

namespace quarn {


namespace {

// Resolves one creature's melee hit on another and tells the players around about it. AttackDir
// picks the victim and calls _Attack, which checks, draws and applies the damage, queues delayed
// struck messages and then tries stone, silence and settle-down. AttackDir sends the swing message
// whether or not the hit landed. The reach tests work from cell offsets and hand back a direction
// code. Outcomes stay on the creatures in m_nAttackFlag and m_nLastHitDamage, which _Attack clears
// before anything can stop the attack.
constexpr std::uint64_t kNoAttackAction = 4;   // buffs forbid attacking
constexpr std::uint32_t kStruckDelayMs = 200;
constexpr std::uint8_t kMissEffect = 3;
// These status numbers go to MakePoison, while the two modes below index m_wStatusArrValue3. The
// two numberings are separate and must not be swapped.
constexpr std::int32_t kSilenceStatus = 47, kSettleStatus = 48;
constexpr std::size_t kSilenceMode = 27, kSettleMode = 10;
constexpr std::int32_t kMaxSpellSteps = 13;
constexpr std::int32_t kHitSpeedSlot = 21;      // m_wStatusArrValue2 entry of the attack-speed bonus
constexpr std::int32_t kLeastHitTime = 100;
constexpr std::uint8_t kPetAttackMode = 3;

// The refresh ident the struck family carries in its sender slot.
TBaseObject* RefreshIdent(std::int32_t ident) {
  // The pointer only carries a number and must never be dereferenced.
  return reinterpret_cast<TBaseObject*>(static_cast<std::intptr_t>(ident));
}
// The attacker travels as a plain integer, which does not keep the creature alive while the
// delayed message waits.
std::int64_t CretArg(const TBaseObject* b) { return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(b)); }

// The direction code of a step (dx, dy) of at most one cell; 0 for none.
std::uint8_t DirOf(std::int32_t dx, std::int32_t dy) { return static_cast<std::uint8_t>(GetNextDirection(0, 0, dx, dy)); }

// A silence or settle-down the hit puts on the target: the attacker's gear
// rate or its change mode, shortened by the target's resistance.
std::int64_t ControlDuration(TBaseObject& att, TBaseObject& tgt, bool gear, std::int32_t gearRate,
                             std::int32_t gearLast, std::size_t mode, std::size_t resist) {
  // Zero means no effect, and callers apply the status only for a result above zero.
  std::int64_t dur = 0;
  // Rates count in ten-thousandths. The test for a positive rate comes first because a draw of 0
  // would otherwise satisfy a rate of 0.
  auto drawAtMost = [](std::int64_t rate) { return rate > 0 && GameRandom(10000) <= rate; };
  const TChangeMode& cm = att.m_wStatusArrValue3[mode];
  // Gear is tried first, and the change mode gets its draw only when gear is absent or its draw
  // fails, so the two durations never add up. The mode's rate is in percent: an nRate of 5 becomes
  // 500 out of 10000.
  if (gear && drawAtMost(gearRate))
    dur = gearLast;
  else if (cm.nTime > 0 && drawAtMost(std::max<std::int64_t>(0, static_cast<std::int64_t>(cm.nRate) * 100)))
    dur = cm.nParam;
  const MyAbil& ta = tgt.Abil();
  // Resistance shortens the effect only when its own draw succeeds. A duration of 10 with a ratio
  // of 30 becomes 7; a ratio above 100 would go negative and is held at 0.
  if (drawAtMost(ta.nResistenceRate[resist]))
    dur = std::max<std::int64_t>(0, RoundEx(static_cast<double>(dur) * (100 - ta.nResistenceLastDecRatio[resist]) / 100));
  return dur;
}

}  // namespace

bool TBaseObject::_Attack(std::int32_t& wHitMode, TBaseObject* target, std::int32_t nSkillID) {
  (void)wHitMode;
  // Cleared ahead of the buff check, so a forbidden attack leaves no flag or damage from an
  // earlier hit.
  m_nAttackFlag = 0;
  m_nLastHitDamage = 0;
  if (combat::Live(target)) target->m_nAttackFlag = 0;
  std::int64_t blocked = 0;
  if (m_Buff && (m_Buff->m_nDisAction & kNoAttackAction) != 0) return false;
  try {
    MyAbil& a = Abil();
    std::int64_t power = GetAttackPower(a.GetDc1(), a.GetDc2() - a.GetDc1(), 1.0, 0);
    if (!combat::Live(target)) return false;
    const bool proper = IsProperTarget(target);
    // An improper target and a miss both carry on with zero power, so they reach the damage test
    // below, where a pet may still react to a miss. Only the miss shows an effect.
    if (!proper) {
      // A speed point of 0 skips the draw and cannot be missed. Otherwise a hit point of 5 against
      // a draw of 7 misses, while a draw of 5 hits.
      power = 0;
    } else if (target->Abil().m_btSpeedPoint > 0 && a.m_btHitPoint < GameRandom(target->Abil().m_btSpeedPoint)) {
      power = 0;
      SendAttackEff(kMissEffect, target->m_sUserID, 0);
    }
    std::int64_t damage = 0, kind = 0;
    // Fills kind and blocked along with the returned damage. Both stay 0 when there was no power,
    // so no block or special hit is reported then.
    if (power > 0) damage = target->GetHitStruckDamage(this, power, kind, blocked, nSkillID);
    MyAbil& ta = target->Abil();
    // A block is reported on its own, even when no damage is left. It is queued before
    // StruckDamage runs, so it carries the health from before this hit.
    if (blocked > 0) {
      m_nAttackFlag = 2;
      target->m_nAttackFlag = 2;
      target->Msg().SendDelayMsg(RefreshIdent(RM_STRUCK), RM_GEDANG, blocked, ta.GetHP(), ta.GetMaxHP(),
                                 CretArg(this), "", kStruckDelayMs, m_btCurrSkillId);
    }
    if (damage < 1) {
      // A hit without damage can still provoke a pet. It turns on the attacker only if it has no
      // target yet, its root owner is a live player in pet mode 3, and the configuration does not
      // switch this off.
      TBaseObject* top = target->m_rootOwner;
      if (proper && target->Getm_TargetCret() == nullptr && target->CheckPet() && top != nullptr && top != target &&
          combat::Live(top) && top->IsPlayerCharacter() && top->m_btSlaveRelax == kPetAttackMode && !combat::Cfg().bPetSuodingOpt)
        target->SetTargetCreat(this);
      return false;
    }
    damage = AddPoserFrmMon(damage, target);  // a player's slave hits at its power rate
    // Must precede the struck message below, which reads health through the reference ta and so
    // reports the values after this call.
    target->StruckDamage(damage, this, true, nSkillID);
    m_nLastHitDamage = damage;
    // Kinds 1 to 3 choose a special message and set both flags to 1, replacing the 2 a partial
    // block may have left. Any other kind keeps the plain ident.
    std::int32_t ident = RM_10101;
    if (kind == 1) ident = RM_10100;
    if (kind == 2) ident = RM_Huixin;
    if (kind == 3) ident = RM_HolyHit;
    if (kind >= 1 && kind <= 3) {
      m_nAttackFlag = 1;
      target->m_nAttackFlag = 1;
    }
    target->Msg().SendDelayMsg(RefreshIdent(RM_STRUCK), ident, damage, ta.GetHP(), ta.GetMaxHP(), CretArg(this), "",
                               kStruckDelayMs, m_btCurrSkillId);
    const std::int32_t stone = TryStonePoison(target, 0);
    if (stone > 0) target->MakePoison(POISON_STONE, stone, 0, true, nullptr, 0);
    // A target with this flag skips the silence draws altogether; m_boUnSettle does the same for
    // settle-down.
    if (!target->m_boUnSilence) {
      const std::int64_t d = ControlDuration(*this, *target, a.m_btSilence != 0, a.m_nSileRate, a.m_nSileLast,
                                             kSilenceMode, 1);
      if (d > 0) target->MakePoison(kSilenceStatus, d, 0, true, nullptr, 0);
    }
    if (!target->m_boUnSettle) {
      const std::int64_t d = ControlDuration(*this, *target, a.m_btSettleDown != 0, a.m_nSettleRate, a.m_nSettleLast,
                                             kSettleMode, 2);
      if (d > 0) target->MakePoison(kSettleStatus, d, 0, true, nullptr, 0);
    }
    return true;
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("[Exception] TBaseObject::_Attack Name:= %s ", m_sCharName.c_str()), e);
  }
  return false;
}

bool TBaseObject::AttackDir(TBaseObject* target, std::int32_t wHitMode, std::uint8_t nDir) {
  // Returns before turning, so a creature held by this debuff neither changes direction nor sends
  // a swing.
  if (HaveDebuff(1)) return false;
  m_btDirection = nDir;
  TBaseObject* t = combat::Live(target) ? target : nullptr;
  // Without a live target, the creature in the front cell is taken instead. A live target passed
  // in is used as it is: reach is not tested here, so the caller has to settle it first.
  if (t == nullptr && m_PEnvir != nullptr) {
    std::int32_t x = 0, y = 0;
    if (GetFrontPosition(x, y)) {
      TCellCreature* c = m_PEnvir->GetMovingObject(x, y, true);
      if (c != nullptr && ValidCret(static_cast<TBaseObject*>(c))) t = static_cast<TBaseObject*>(c);
    }
  }
  std::int32_t hitMode = wHitMode;
  const bool landed = t != nullptr && _Attack(hitMode, t, 0);
  // The victim becomes the attacker's target only after a hit that did damage.
  if (landed) SetTargetCreat(t);
  SendAttackMsg(RM_HIT, m_btDirection, m_nCurrX, m_nCurrY, 0, 0, 0);
  return landed;
}

bool TBaseObject::GetAttackDir(TBaseObject* b, std::uint8_t& btDir) {
  if (!combat::Live(b)) return false;
  const std::int32_t dx = b->m_nCurrX - m_nCurrX, dy = b->m_nCurrY - m_nCurrY;
  // Accepts the eight neighbouring cells and leaves btDir untouched on failure.
  if ((dx == 0 && dy == 0) || std::abs(dx) > 1 || std::abs(dy) > 1) return false;
  btDir = DirOf(dx, dy);
  return true;
}

bool TBaseObject::GetLongAttackDir(TBaseObject* b, std::uint8_t& btDir) {
  btDir = 0;
  if (!combat::Live(b)) return false;
  const std::int32_t dx = b->m_nCurrX - m_nCurrX, dy = b->m_nCurrY - m_nCurrY;
  // Exactly two cells away on a straight or diagonal line: offsets (2,0) and (2,-2) pass, (1,1)
  // and (2,1) do not.
  const bool onLine = (std::abs(dx) == 2 || dx == 0) && (std::abs(dy) == 2 || dy == 0) && !(dx == 0 && dy == 0);
  if (!onLine) return false;
  btDir = DirOf(dx, dy);
  return true;
}

bool TBaseObject::GetLongAttackDirEx(TBaseObject* b, std::int32_t iCell, std::uint8_t& btDir) {
  if (!combat::Live(b)) return false;
  // Written before the range test, so btDir can change even when the result is false.
  btDir = static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, b->m_nCurrX, b->m_nCurrY));
  const std::int32_t dx = b->m_nCurrX - m_nCurrX, dy = b->m_nCurrY - m_nCurrY;
  if (dx == 0 && dy == 0) return false;
  // With iCell 3, offsets (3,3) and (0,2) pass, (3,1) is off the line and (4,0) is too far.
  return std::abs(dx) <= iCell && std::abs(dy) <= iCell && (dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy));
}

bool TBaseObject::TargetInSpitRange(TBaseObject* b, std::uint8_t& btDir) {
  if (!combat::Live(b)) return false;
  const std::int32_t dx = b->m_nCurrX - m_nCurrX, dy = b->m_nCurrY - m_nCurrY;
  if (std::abs(dx) > 2 || std::abs(dy) > 2) return false;
  // Adjacent cells take the plain melee test; from here on at least one offset is 2.
  if (std::abs(dx) <= 1 && std::abs(dy) <= 1) return GetAttackDir(b, btDir);
  btDir = static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, b->m_nCurrX, b->m_nCurrY));
  // The spit area: the two cells ahead along the direction.
  std::int32_t ux = 0, uy = 0;
  if (!DirStep(btDir, ux, uy)) return false;
  // Offset (2,0) matches a step of (1,0) doubled, whereas (2,1) is no multiple of a unit step and
  // fails, with btDir already written.
  return (dx == ux && dy == uy) || (dx == 2 * ux && dy == 2 * uy);
}

bool TBaseObject::MagCanHitTarget(std::int32_t nX, std::int32_t nY, TBaseObject* t) {
  if (!combat::Live(t)) return false;
  // This setting skips the path walk and accepts any live target, even when the caster has no map.
  if (combat::Cfg().boMagNoCanHitTarget) return true;
  if (m_PEnvir == nullptr) return false;
  std::int32_t x = nX, y = nY;
  // Walks from the given cell towards the target, choosing the direction anew at each step, and
  // fails at the first cell that cannot be entered. The cap ends the walk: 13 cells in a straight
  // line are reached, 14 are not.
  for (std::int32_t i = 0; i < kMaxSpellSteps; ++i) {
    if (x == t->m_nCurrX && y == t->m_nCurrY) return true;
    const std::int32_t dir = GetNextDirection(x, y, t->m_nCurrX, t->m_nCurrY);
    std::int32_t nx = x, ny = y;
    if (!m_PEnvir->GetNextPosition(x, y, dir, 1, nx, ny) || !m_PEnvir->IsValidCell(nx, ny)) return false;
    x = nx;
    y = ny;
    if (x == t->m_nCurrX && y == t->m_nCurrY) return true;
  }
  return false;
}

void TBaseObject::SetNextHitTime(std::int32_t nTime) {
  // The old value keeps the interval without the bonus.
  m_nNextHitTime = m_nNextHitTimeOld = nTime;
  const std::int64_t bonus = m_wStatusArrValue2[kHitSpeedSlot];
  if (bonus > 0) {
    // A time of 1000 with a bonus of 20 gives 800; a bonus of 95 would give 50 and is raised to
    // 100. Without a bonus that floor is not applied.
    const std::int64_t t = nTime - combat::Round(static_cast<double>(nTime) * static_cast<double>(bonus) / 100);
    m_nNextHitTime = t <= kLeastHitTime ? kLeastHitTime : static_cast<std::int32_t>(t);
  }
}

namespace {

std::int32_t WeaponElement(TBaseObject& s) {
  // Must come before PlayerCore is used; other creatures report element 0.
  if (!s.IsPlayerCharacter()) return 0;
  std::int64_t id = 0;
  std::int32_t type = 0, value = 0;
  s.PlayerCore()->GetWeaponLook(id, type, value);
  return type;
}

std::string CodedHitRcd(const std::string& sUserID, std::uint8_t btDir, std::int32_t nX, std::int32_t nY,
                        std::int32_t nSkillID, const std::string& sTargetID) {
  TMsgHitRcd rcd;
  // The skill number is cut to 16 bits here, so 65537 would be sent as 1.
  GetMsgHitRcd(rcd, sUserID, btDir, nX, nY, static_cast<std::uint16_t>(nSkillID), sTargetID);
  const std::string bytes = rcd.ToBytes();
  return EncodeBuffer(bytes.data(), bytes.size());
}

}  // namespace

void TBaseObject::SendHitMsg(std::int32_t nSkillID, const std::string& sTargetID) {
  // Uses the creature's present direction and cell, and names the target, which SendAttackMsg
  // leaves empty.
  uMsg->SendRefMsg(RM_HIT, 0, 0, 0, WeaponElement(*this),
                   CodedHitRcd(m_sUserID, m_btDirection, m_nCurrX, m_nCurrY, nSkillID, sTargetID));
}

void TBaseObject::SendAttackMsg(std::int32_t wIdent, std::uint8_t btDir, std::int32_t nX, std::int32_t nY,
                                std::int32_t nSkillID, std::uint8_t btReleaseMagic, std::int32_t nHitType) {
  uMsg->SendRefMsg(wIdent, 0, nHitType, btReleaseMagic, WeaponElement(*this),
                   CodedHitRcd(m_sUserID, btDir, nX, nY, nSkillID, {}));
}

void TBaseObject::SendAttackEff(std::uint8_t btType, const std::string& sUserID, std::int64_t nPower) {
  // sUserID names the creature the effect belongs to; for a miss, _Attack passes the target's ID
  // with power 0.
  TAttackEff eff;
  GetAttackEff(eff, btType, sUserID, nPower);
  const std::string bytes = eff.ToBytes();
  uMsg->SendRefMsg(RM_DAMAGE, 0, 0, 0, 0, EncodeBuffer(bytes.data(), bytes.size()));
}

}  // namespace quarn
