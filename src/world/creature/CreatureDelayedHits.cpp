// Spell hits that land some time after the cast and the moves a spell
// forces: the special effects marked on a victim (paralysis, silence,
// settle-down), the delayed spell, the stone strike around a warrior, being
// pushed, being pulled next to the caster and swapping cells with it.
#include <cstdlib>
#include <vector>

#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "engine/MsgManage.h"
#include "foundation/Clock.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/globals/Formula.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/Log.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/creature/CombatCommon.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// Indexes into the caster's m_wStatusArrValue3, where a timed mode gives silence or settle-down a
// second chance to land.
constexpr std::size_t kSilenceModeSlot = 27, kSettleModeSlot = 10;
constexpr std::uint32_t kKillInTenStepDelayMs = 100;
constexpr std::int64_t kKillInTenStepRange = 2;
constexpr std::int32_t kSeizeShowParam = 1071, kSwapShowParam = 107;
// Separate bits of m_wDelayMagicMove, so a swap and a pull can be pending together and each
// handler clears its own.
constexpr std::uint16_t kPendingSwap = 1, kPendingPull = 2;
// Date-times count in days, so seconds are divided by this before being added: 60 seconds add 60 /
// 86400, about 0.00069.
constexpr double kSecondsPerDay = 86400.0;
constexpr std::int32_t kRelayedHitSkill = 125;  // SKILL_TOTALANNIHILATION


// Tells whether a landed effect also stamps the caster's m_NextTime. The two sets share no id, so
// the flag matters: 33 passes for a direct hit and fails for a delayed one.
bool InSpellSet(std::int32_t id, bool delayed) {
  if (delayed) return id == 1 || id == 5 || id == 39 || id == 40 || id == 67 || id == 74;
  return id == 23 || id == 24 || id == 33 || id == 47 || id == 72;
}

// The special effects the cast marked on the victim, tried in order.
// `delayed`: the RM_DELAYMAGIC rules (resistance on any duration, the
// reduced duration applied even when 0).
void LandSpecialEffects(TBaseObject& victim, TBaseObject& caster, bool delayed) {
  const TGameConfig& cfg = combat::Cfg();
  MyAbil& a = caster.Abil();
  MyAbil& v = victim.Abil();
  // Slot 0 is paralysis, 1 silence, 2 settle-down. The order must match m_SPEffectValues,
  // m_NextTime and the resistance arrays, which use the same index.
  for (std::size_t k = 0; k < 3; ++k) {
    if (victim.m_SPEffectValues[k] <= 0) continue;
    const bool able = k == 0   ? cfg.boParalysisForMagic && (caster.m_boParalysis || a.m_btParalysis > 0)
                      : k == 1 ? a.m_btSilence > 0
                               : a.m_btSettleDown > 0;
    // Leaving here keeps the mark, whereas a failed roll further down still uses one up.
    if (!able) continue;
    std::int64_t dur = 0;
    bool fromRate = false;
    if (k == 0) {
      dur = caster.TryStonePoison(&victim, 0);
    } else {
      const std::int32_t rate = k == 1 ? a.m_nSileRate : a.m_nSettleRate;
      const std::int32_t last = k == 1 ? a.m_nSileLast : a.m_nSettleLast;
      const TChangeMode& mode = caster.m_wStatusArrValue3[k == 1 ? kSilenceModeSlot : kSettleModeSlot];
      // Rates are in ten-thousandths, so 2500 is about one chance in four. The timed mode is
      // rolled only when this roll fails, and it brings its own duration.
      if (GameRandom(10000) <= rate) {
        dur = last;
        fromRate = true;
      } else if (mode.nTime > 0 && GameRandom(mode.nRate) == 0) {
        dur = mode.nParam;
      }
    }
    std::int64_t applied = dur;
    // Paralysis skips this resistance. On a direct hit only a duration won by the rate roll can be
    // shortened; one from the timed mode stays whole. With a duration of 10 and a ratio of 30 the
    // result is 10 * 70 / 100 = 7. A ratio above 100 would go negative, hence the clamp to 0.
    if (k > 0 && dur > 0 && (delayed || fromRate) && GameRandom(10000) <= v.nResistenceRate[k]) {
      applied = RoundEx(static_cast<double>(dur) * (100 - v.nResistenceLastDecRatio[k]) / 100.0);
      if (applied < 0) applied = 0;
    }
    // With a duration of 10 and a ratio of 100, applied is 0: the delayed path still calls
    // MakePoison and may stamp m_NextTime, while the direct path does neither.
    if (delayed ? dur > 0 : applied > 0) {
      const std::int32_t type = k == 0 ? POISON_STONE : k == 1 ? BUFF_SILENCE : BUFF_STETTLEDOWN;
      victim.MakePoison(type, applied, 0, true, nullptr, 0);
      if (InSpellSet(caster.m_btCurrSkillId, delayed))
        caster.m_NextTime[k] = UnixToLocalDateTime(GetUnixTime()) + static_cast<double>(applied) / kSecondsPerDay;
    }
    --victim.m_SPEffectValues[k];
  }
}

bool WithinAim(const TBaseObject& t, std::int64_t aimed, std::int64_t range) {
  // The cell is packed with x in the low 16 bits and y in the next 16: 13107500 is 200 * 65536 +
  // 300, so x 300 and y 200. The range is a square and includes its edge.
  const std::int64_t ax = aimed & 0xFFFF, ay = (aimed >> 16) & 0xFFFF;
  return std::llabs(ax - t.m_nCurrX) <= range && std::llabs(ay - t.m_nCurrY) <= range;
}

}  // namespace

// Runs on the victim. The caster is checked first because both calls below read it, and the
// effects are tried whatever the damage call did.
void TBaseObject::MagStruckHit(TProcessMessage& m) {
  TBaseObject* caster = m.BaseObject;
  if (!combat::Live(caster) || !CasterOnThisThread(caster, m.nParam4)) return;
  OpeMAGSTRUCK(m.wIdent, m.wParam, m.nParam1, m.nParam2, combat::ParamCret(m.nParam3), m.nParam4, caster, {});
  LandSpecialEffects(*this, *caster, false);
}

// Runs on the caster. Targeting and special effects come before the aim test, so a target that has
// walked out of range avoids the damage message but not the effects.
void TBaseObject::DelayMagicLand(TProcessMessage& m) {
  TBaseObject* target = combat::ParamCret(m.nParam3);
  const std::int64_t power = m.wParam;
  if (!combat::Live(target) || power < 1) return;
  SetTargetCreat(target);
  if (CheckPlayer()) LandSpecialEffects(*target, *this, true);
  if (!combat::Cfg().boMagNoCheckxy && !WithinAim(*target, m.nParam1, m.nParam2)) return;
  target->Msg().SendMsg(this, RM_MAGSTRUCK, 0, power, 0, 0, "", 0, static_cast<std::int32_t>(m.nParam4));
}

// Runs on the caster like DelayMagicLand, but lands no special effects and sends a fixed skill id
// instead of the one in the message.
void TBaseObject::RelayedSpellHit(TProcessMessage& m) {
  // Param1 push flag, Param2 power, Param3 aimed cell, Param4 range; only
  // the push flag travels on to the struck creature.
  TOtherParamObj in;
  // The second format is tried only when the first fails. Nothing has touched the target yet, so
  // returning drops the whole hit.
  if (!m.sMsg.empty() && !in.ReadString(m.sMsg, true).Ok() && !in.ReadString(m.sMsg, false).Ok()) {
    OutErrorLog("[TBaseObject.RelayedSpellHit] unreadable parameters from " + m_sCharName);
    return;
  }
  TBaseObject* target = combat::ParamCret(m.nParam3);
  const std::int64_t power = in.Param2;
  if (!combat::Live(target) || power <= 0) return;
  SetTargetCreat(target);
  if (!combat::Cfg().boMagNoCheckxy && !WithinAim(*target, in.Param3, in.Param4)) return;
  TOtherParamObj out;
  out.Param1 = in.Param1;
  target->Msg().SendMsg(this, RM_OtherMAGSTRUCK, 0, power, 0, 0, out.asstring(true), 0, kRelayedHitSkill);
}

// Deals no damage itself: for each proper target it queues a delayed spell back to the caster,
// aimed at the cell the target stands on now. A target more than 2 cells from there when it lands
// is missed, unless boMagNoCheckxy is set.
bool TBaseObject::KillInTenStepStrike(TProcessMessage& m) {
  TBaseObject* caster = m.BaseObject;
  if (!combat::Live(caster)) return false;
  const TGameConfig& cfg = combat::Cfg();
  std::vector<TBaseObject*> list;
  GetMapBaseObjects(caster->m_PEnvir, caster->m_nCurrX, caster->m_nCurrY, static_cast<std::int32_t>(m.nParam2), &list);
  bool found = false;
  for (TBaseObject* o : list) {
    if (!combat::Live(o)) continue;
    // Set before the target filter, so the result is true for any live creature in the area, even
    // the caster alone.
    found = true;
    if (o == caster || !caster->IsProperTarget(o)) continue;
    o->SetTargetCreat(caster);
    // Same packing as WithinAim reads; the masks keep x from spilling into y.
    const std::int64_t cell = (static_cast<std::int64_t>(o->m_nCurrX) & 0xFFFF) |
                              ((static_cast<std::int64_t>(o->m_nCurrY) & 0xFFFF) << 16);
    caster->Msg().SendDelayMsg(caster, RM_DELAYMAGIC, m.wParam, cell, kKillInTenStepRange, combat::CretArg(o), "",
                               kKillInTenStepDelayMs, caster->m_btCurrSkillId);
    // The roll is made only after the cheaper conditions pass. If PoisonParry gives 10, the
    // configured rate is 20 and m_nDecStone is 500, the threshold is 30 * 100 - 500 = 2500, about
    // one in four.
    if (cfg.bKillInTenStepStone && !o->m_boUnParalysis &&
        caster->HighLevelForMagic(o, !cfg.bKillInTenStepStoneLowLevel, true) &&
        GameRandom(10000) <= (o->Abil().PoisonParry(100) + cfg.nKillInTenStepStoneRate) * 100 - o->Abil().m_nDecStone) {
      o->SetLastHiter(caster);
      o->Msg().SendMsg(caster, RM_POISON, POISON_STONE, cfg.nKillInTenStepStoneTime, combat::CretArg(o), 0, "",
                       caster->m_btCurrSkillId, caster->m_btCurrSkillId);
    }
  }
  return found;
}

void TBaseObject::BeginPushed(TProcessMessage& m) {
  TBaseObject* pusher = m.BaseObject;
  if (m_boGhost || m_boDeath || uAbil->GetHP() < 1 || CheckBoss() || !combat::Live(pusher)) return;
  const std::int32_t range = combat::Cfg().HUMVIEWRANGE;
  if (std::abs(pusher->m_nCurrX - m_nCurrX) > range || std::abs(pusher->m_nCurrY - m_nCurrY) > range) return;
  // The pushed creature's own steel body and stall keep it in place.
  if (m_MagicState.boSteelBody || CheckStall("")) return;
  // Taken from the pusher towards this creature, so the push leads away from the pusher.
  const auto dir = static_cast<std::uint8_t>(GetNextDirection(pusher->m_nCurrX, pusher->m_nCurrY, m_nCurrX, m_nCurrY));
  const std::int32_t moved = CharPushed(dir, static_cast<std::int32_t>(m.wParam), 1);
  // A push blocked at once moves 0 cells and tells viewers nothing. The last number grows with the
  // distance: 3 cells give 810.
  if (moved > 0) uMsg->SendRefMsg(RM_PUSH, GetBackDir(dir), m_nCurrX, m_nCurrY, std::int64_t(moved) * 270, "");
}

void TBaseObject::DelaySeizeDragon(TProcessMessage& m) {
  if ((m_wDelayMagicMove & kPendingPull) == 0) return;
  // Cleared before the checks, so a refused pull is used up and a repeated message does nothing.
  m_wDelayMagicMove &= static_cast<std::uint16_t>(~kPendingPull);
  TBaseObject* t = m.BaseObject;
  if (!combat::Live(t) || t->m_boGhost || t->m_PEnvir != m_PEnvir || !m_PEnvir) return;
  auto dir = static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, t->m_nCurrX, t->m_nCurrY));
  std::int32_t x = 0, y = 0;
  // Without a free position near the caster, the target stays where it is.
  if (!GetNearPosition(dir, x, y, true)) return;
  const std::int32_t oldX = t->m_nCurrX, oldY = t->m_nCurrY;
  t->Msg().SendRefMsg(RM_SPACEMOVE_FIRE, t->m_btDirection, kSeizeShowParam, oldX, oldY, "");
  t->Msg().SendRefMsg(RM_SPACEMOVE_SHOW, t->m_btDirection, x, y, kSeizeShowParam, "");
  // The map entry is removed under the old cell and added under the new one, with the coordinates
  // changed in between. Keep this order, or the map and the creature disagree about where it
  // stands.
  m_PEnvir->DeleteFromMap(oldX, oldY, OS_MOVINGOBJECT, t);
  t->m_nCurrX = x;
  t->m_nCurrY = y;
  if (t->m_sUserID != m_sUserID) t->OnPosChange(1, -1);
  m_PEnvir->AddToMap(x, y, OS_MOVINGOBJECT, t);
  t->Msg().SendRefMsg(RM_SeizeDragonMove, 0, 0, x, y, "", t->m_btDirection);
}

void TBaseObject::DelayMakeSkyMove(TProcessMessage& m) {
  if ((m_wDelayMagicMove & kPendingSwap) == 0) return;
  m_wDelayMagicMove &= static_cast<std::uint16_t>(~kPendingSwap);
  TBaseObject* p = m.BaseObject;
  if (!combat::Live(p) || p->m_boGhost || p->m_PEnvir != m_PEnvir || !m_PEnvir) return;
  // All four coordinates are saved first, since each creature's new cell is the other's old one
  // and the assignments below overwrite them.
  const std::int32_t sx = m_nCurrX, sy = m_nCurrY, px = p->m_nCurrX, py = p->m_nCurrY;
  // Both creatures leave the map before either is added again, so they are never entered on the
  // same cell.
  m_PEnvir->DeleteFromMap(sx, sy, OS_MOVINGOBJECT, this);
  m_PEnvir->DeleteFromMap(px, py, OS_MOVINGOBJECT, p);
  m_nCurrX = px;
  m_nCurrY = py;
  OnPosChange(1, -1);
  m_PEnvir->AddToMap(px, py, OS_MOVINGOBJECT, this);
  p->m_nCurrX = sx;
  p->m_nCurrY = sy;
  p->OnPosChange(1, -1);
  p->m_PEnvir->AddToMap(sx, sy, OS_MOVINGOBJECT, p);
  // Views are refreshed only once both stand on their new cells, so neither search finds the other
  // half-way through the swap.
  SearchViewRange();
  uMsg->SendRefMsg(RM_SPACEMOVE_SHOW, m_btDirection, m_nCurrX, m_nCurrY, kSwapShowParam, "");
  p->SearchViewRange();
  p->Msg().SendRefMsg(RM_SPACEMOVE_SHOW, p->m_btDirection, p->m_nCurrX, p->m_nCurrY, kSwapShowParam, "");
}

}  // namespace quarn
