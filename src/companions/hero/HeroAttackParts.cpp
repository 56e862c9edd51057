/*
 * Gives the hero's attack routines their shared measurements and steps: range, threat and line
 * tests, casting, retreat and the cost of amulets. HeroMeasure takes a snapshot that
 * HeroCloseQuarters and HeroEvade read, so it has to be taken again once either side has moved.
 * HeroEvade and HeroIdleWait steer through the hero's target point or drop its target. HeroCastOn
 * stamps the hit tick against which HeroEvade later measures whether a cornered hero may attack.
 * Where a routine takes boWizard, it selects the wizard's limits over the taoist's.
 */
#include "companions/hero/HeroAttackParts.h"

#include <algorithm>
#include <string>

#include "companions/hero/HeroObject.h"
#include "config/ConfigStore.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameCodes.h"
#include "items/bag/Bagt.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

inline constexpr std::int32_t kPartsSkillThrust = 12;
inline constexpr std::int64_t kPartsWizardLimit = 9, kPartsTaoistLimit = 15;
inline constexpr std::int64_t kPartsHumanDivisor = 120, kPartsOtherDivisor = 100;
inline constexpr std::int32_t kPartsOwnerReach = 13;  // c must be closer than this to the master
inline constexpr std::int32_t kPartsWizardTurns = 8, kPartsTaoistTurns = 9, kPartsEvadeTurns = 8;
inline constexpr std::int32_t kPartsAmuletUnit = 100;  // durability of one use

std::uint8_t PartsClockwise(std::uint8_t d, int n) { return static_cast<std::uint8_t>((d + n) % 8); }

bool PartsCanWalk(THeroObject& h, std::int32_t x, std::int32_t y) {
  return h.m_PEnvir && h.m_PEnvir->CanWalk(x, y, false);
}

}  // namespace

// The range is a square and includes its edge: with n 9 a distance of 9 passes here but fails in
// HeroAtkCloser, which stops at 8.
bool HeroAtkWithin(const TBaseObject& a, const TBaseObject& b, std::int32_t n) {
  return std::abs(a.m_nCurrX - b.m_nCurrX) <= n && std::abs(a.m_nCurrY - b.m_nCurrY) <= n;
}

bool HeroAtkCloser(const TBaseObject& a, const TBaseObject& b, std::int32_t n) {
  return std::abs(a.m_nCurrX - b.m_nCurrX) < n && std::abs(a.m_nCurrY - b.m_nCurrY) < n;
}

bool HeroTargetIsHuman(const TBaseObject& t) { return t.m_wRaceServer == 0 || t.m_wRaceServer == 1; }

THeroSight HeroMeasure(THeroObject& h, TBaseObject& t) {
  THeroSight s;
  s.nAbsX = std::abs(h.m_nCurrX - t.m_nCurrX);
  s.nAbsY = std::abs(h.m_nCurrY - t.m_nCurrY);
  // The flag needs a human of job 0 that has also learned skill 12; others leave it false. The
  // reach test after it is then skipped, so bola is never set without boWarr.
  if (HeroTargetIsHuman(t) && t.m_btJob == 0) {
    auto* tp = dynamic_cast<TPlayObject*>(&t);
    s.boWarr = tp && tp->FindLearnedMagic(kPartsSkillThrust) != nullptr;
  }
  std::uint8_t dir = 0;
  s.bola = s.boWarr && t.GetLongAttackDir(&h, dir);
  return s;
}

bool HeroCloseQuarters(THeroObject& h, const THeroSight& s) {
  const bool noMp = h.uAbil->m_WAbil.MP <= 0;
  TPlayObject* owner = h.MasterPlayer();
  const bool ownerEvade = owner && owner->m_boHeroEvade;
  // Empty MP satisfies both halves by itself. With MP left, the target must be adjacent or have
  // the hero in its long reach, and the master's m_boHeroEvade must be on.
  return (noMp || (s.nAbsX <= 1 && s.nAbsY <= 1) || (s.boWarr && s.bola)) && (ownerEvade || noMp);
}

bool HeroLowThreat(THeroObject& h, TBaseObject& t, bool boWizard) {
  const bool human = HeroTargetIsHuman(t);
  // Must stay ahead of the power estimate: other human jobs are never reported as a low threat.
  if (human && t.m_btJob != 0) return false;  // not estimated
  const TAbility& w = t.uAbil->m_WAbil;
  std::int64_t p = t.GetAttackPower(w.DC1, w.DC2 - w.DC1, 1.0, 0);
  if (boWizard) {
    std::int64_t attack = 0, parried = 0;
    p = h.GetHitStruckDamage(&t, p, attack, parried, 0);
  }
  if (p == 0) return true;
  const std::int64_t limit = boWizard ? kPartsWizardLimit : kPartsTaoistLimit;
  const std::int64_t divisor = human ? kPartsHumanDivisor : kPartsOtherDivisor;
  // Both bounds are strict. For a wizard facing a human, a power of 8 is below 9 but also needs HP
  // / 120 above 8, so at least 1080 HP. Zero power has already passed, whatever the HP.
  return p < limit && p < h.uAbil->m_WAbil.HP / divisor;
}

bool HeroCastOn(THeroObject& h, std::int32_t nMagicId, TBaseObject* x) {
  const std::int64_t now = static_cast<std::int64_t>(GetTickCount64());
  if (x && x == h.Getm_TargetCret()) h.m_dwTargetFocusTick = now;
  const bool ok = h.HeroCast(nMagicId, x);
  // Stamped whether or not the cast worked, so a failed one also restarts the wait. The focus tick
  // is renewed only when x is the current target.
  h.m_dwHitTick = static_cast<std::int64_t>(GetTickCount64());
  return ok;
}

std::int32_t HeroLineTest(THeroObject& h, TBaseObject& t, std::int32_t k) {
  // -1 means that no line could be drawn, which callers can tell from a line that reaches nobody.
  if (!h.m_PEnvir) return -1;
  const std::int32_t dir = GetNextDirection(h.m_nCurrX, h.m_nCurrY, t.m_nCurrX, t.m_nCurrY);
  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!h.m_PEnvir->GetNextPosition(h.m_nCurrX, h.m_nCurrY, dir, 1, x1, y1)) return -1;
  h.m_PEnvir->GetNextPosition(h.m_nCurrX, h.m_nCurrY, dir, k, x2, y2);
  return h.CheckMagPassThrough(x1, y1, x2, y2, dir);
}

void HeroWalkToward(THeroObject& h, TBaseObject& t) {
  // Coordinates on another map mean nothing here, so such a target is dropped instead of followed.
  if (t.m_PEnvir == h.m_PEnvir)
    h.SetTargetXY(t.m_nCurrX, t.m_nCurrY);
  else
    h.DelTargetCreat(&t);
}

THeroEvade HeroEvade(THeroObject& h, TBaseObject& t, const THeroSight& s, bool boWizard) {
  if (t.m_PEnvir != h.m_PEnvir) {
    h.DelTargetCreat(&t);
    return THeroEvade::Done;
  }
  h.TurnTo(static_cast<std::uint8_t>(GetNextDirection(h.m_nCurrX, h.m_nCurrY, t.m_nCurrX, t.m_nCurrY)));
  TPlayObject* owner = h.MasterPlayer();
  if (boWizard && !(owner && owner->m_boHeroEvade)) return THeroEvade::Done;
  const TGameConfig* c = g_DataConfig.Get();
  const bool evade = c && c->boHeroEvade;
  std::int32_t cx = 0, cy = 0;
  if (evade) {
    // The facing decides which cell lies behind, so turning it first makes the retreat slant
    // sideways. After a two-step turn m_boNextDir makes the next call turn by one, until the
    // search below has to turn and clears it.
    if (h.m_boNextDir || (!s.boWarr && s.nAbsX != 0 && s.nAbsY != 0)) {
      h.m_btDirection = PartsClockwise(h.m_btDirection, 1);
    } else {
      h.m_btDirection = PartsClockwise(h.m_btDirection, 2);
      h.m_boNextDir = true;
    }
  }
  h.GetBackPosition(cx, cy);
  const std::int32_t maxTurns = evade ? kPartsEvadeTurns : (boWizard ? kPartsWizardTurns : kPartsTaoistTurns);
  for (std::int32_t i = 0; i < maxTurns && !PartsCanWalk(h, cx, cy); ++i) {
    h.m_btDirection = PartsClockwise(h.m_btDirection, 1);
    // The cell behind moves with every turn, so it must be fetched again before the loop tests it.
    h.GetBackPosition(cx, cy);
    if (evade) h.m_boNextDir = false;
  }
  bool walkable = PartsCanWalk(h, cx, cy);
  if (walkable) {
    std::int32_t x2 = 0, y2 = 0;
    // Two cells back is preferred when that cell is open too; otherwise the single cell stands.
    if (h.GetBackPosition2(x2, y2) && PartsCanWalk(h, x2, y2)) {
      cx = x2;
      cy = y2;
      if (evade) h.m_btDirection2 = static_cast<std::int8_t>((h.m_btDirection + 4) % 8);
    }
  } else {
    const Tick now = GetTickCount64();
    const std::int64_t since = HeroAtkSince(now, h.m_dwHitTick);
    if (boWizard) {
      // Cornered, the hero may attack once its interval has passed. The wizard's branch stamps the
      // hit tick itself; the taoist's leaves it alone.
      if (since > static_cast<std::int64_t>(h.m_dwMagicHitIntervalTime)) {
        h.m_dwHitTick = static_cast<std::int64_t>(now);
        return THeroEvade::SpellChoice;
      }
    } else if (evade ? since > static_cast<std::int64_t>(h.m_dwMagicHitIntervalTime) : since > h.m_nNextHitTime) {
      return THeroEvade::AttackSpells;
    }
  }
  // The retreat may end at most 12 cells from the master on either axis; beyond that the hero
  // gives up the target.
  if (!owner || (std::abs(cx - owner->m_nCurrX) < kPartsOwnerReach && std::abs(cy - owner->m_nCurrY) < kPartsOwnerReach))
    h.SetTargetXY(cx, cy);
  else
    h.DelTargetCreat(&t);
  return THeroEvade::Done;
}

bool HeroIdleWait(THeroObject& h, TBaseObject& t) {
  const TGameConfig* c = g_DataConfig.Get();
  if (h.m_btDirection3 >= 0 && c && c->boHeroEvade &&
      HeroAtkSince(GetTickCount64(), h.m_dwWalkTick) > static_cast<std::int64_t>(h.m_nWalkSpeed)) {
    // A point already set is kept, so a retreat under way is not overwritten.
    if (h.m_nTargetX < 0) h.SetTargetXY(t.m_nCurrX, t.m_nCurrY);
    return false;
  }
  h.m_nTargetX = -1;
  h.OnCancelTarget();
  return false;
}

void HeroSpendAmulet(THeroObject& h, std::int32_t nSlot) {
  const TGameConfig* c = g_DataConfig.Get();
  // A missing config counts as worn mode.
  const std::int32_t kind = c ? c->nUseAmuletType : 0;
  if (kind == 0) {
    // Worn mode: the slot the check named (it holds an amulet of use).
    if (nSlot == kHeroSlotBujuk || nSlot == kHeroSlotArmRingL) h.UseAmulet(1, nSlot, 0);
    return;
  }
  if (kind != 1) return;  // none needed: nothing is spent
  // Bag mode: one use of the bag amulet that passed the check.
  TUserItem* it = h.Bagt().GetItems(kAmuletStdMode, static_cast<std::uint8_t>(kAmuletShape), 1);
  if (!it) return;
  // Exactly 100 left is the last use: 250 goes to 150, then 50, and the third use removes the
  // item.
  if (it->GetDura() > kPartsAmuletUnit) {
    it->SetDura(it->GetDura() - kPartsAmuletUnit);
    h.SendHeroUpdateItem(it);
    return;
  }
  // The index is copied out before the bag gives the item up, and gone then keeps the record alive
  // until the client has been told.
  const std::string mk = it->GetsMakeIndex();
  std::unique_ptr<TUserItem> gone = h.Bagt().DelItem1(mk, std::string("UseAmulet"));
  if (gone) h.SendDelItems(*gone, 0);
}

}  // namespace quarn
