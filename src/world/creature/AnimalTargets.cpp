// Target choice of TAnimalObject among the creatures in view, the active
// attack of pets and the combined physical and magic hit.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "engine/MsgManage.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/creature/CombatCommon.h"
#include "world/abil/MyAbil.h"
#include "world/creature/AnimalObject.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// These bits of m_dwActionType can be set together. SearchTarget reads the first two only for a
// pet whose master is in mode 3; the third also counts for creatures without a master.
constexpr std::uint32_t kActTakeMasterTarget = 0x04;
constexpr std::uint32_t kActTakeMasterHiter = 0x08;
constexpr std::uint32_t kActPreferPlayers = 0x10;
constexpr std::uint8_t kPetFightMode = 3;
// Start value of the nearest distance in SearchTarget: a candidate has to be closer than the best
// so far, so one 999 cells away would not be taken.
constexpr std::int32_t kNoCandidate = 999;
constexpr std::uint32_t kHitShowDelayMs = 200;

// Owned by a player: its top owner is another live creature that is a player.
bool TargetsOwnedByPlayer(const TBaseObject* b) {
  // A creature without an owner is its own m_rootOwner (the constructor sets it so), hence the
  // test against b: a player standing alone is not owned by a player.
  const TBaseObject* top = b->m_rootOwner;
  return top != nullptr && top != b && combat::Live(top) && top->CheckPlayer();
}


}  // namespace

void TAnimalObject::SearchTarget() {
  const TGameConfig& cfg = combat::Cfg();
  const bool owned = TargetsOwnedByPlayer(this);
  TBaseObject* master = MasterHere();  // one on another world thread gives no orders
  // In mode 3 the master's orders come before the pet's own choice. His target is read last, so
  // with both bits set it replaces his last hitter.
  if (owned && master && master->m_btSlaveRelax == kPetFightMode) {
    TBaseObject* pick = nullptr;
    if ((m_dwActionType & kActTakeMasterHiter) != 0) pick = master->m_LastHiter;
    if ((m_dwActionType & kActTakeMasterTarget) != 0) pick = master->Getm_TargetCret();
    if (combat::Live(pick) && SameThreadAs(pick)) {
      SetTargetCreat(pick);
      return;
    }
    // Without a usable order this option ends the search here; with it off the pet goes on to
    // choose for itself below.
    if (cfg.bPetSuodingOpt) {
      DelTargetCreat(nullptr);
      return;
    }
  }
  std::int32_t best = kNoCandidate;
  TBaseObject* choice = nullptr;
  TBaseObject* playerChoice = nullptr;
  // From the last slot to the first; after a removal the walk goes on
  // below the current slot, as the dictionary's own walk does.
  m_VisibleActors.PrefetchValues();
  // Slot 5 is normally followed by slot 4; if the list shrank to 3 entries meanwhile, min(5, 3) -
  // 1 goes on at slot 2, so the index stays inside the list.
  for (int i = m_VisibleActors.Count() - 1; i >= 0; i = std::min(i, m_VisibleActors.Count()) - 1) {
    try {
      TBaseObject* c = m_VisibleActors.Values()[i];
      if (!combat::Live(c) || c->m_boDeath) continue;
      if (owned && TargetsOwnedByPlayer(c)) continue;
      if (!IsAttackTarget(c)) continue;
      // m_boHideModeEX hides from every searcher, m_boHideMode only from one without m_boCoolEye.
      if (c->m_boHideModeEX || (c->m_boHideMode && !m_boCoolEye)) continue;
      const std::int32_t dx = std::abs(c->m_nCurrX - m_nCurrX), dy = std::abs(c->m_nCurrY - m_nCurrY);
      if (dx > m_nViewRange || dy > m_nViewRange) continue;
      // The larger axis counts, so a diagonal step costs as much as a straight one: dx 3 and dy 5
      // give 5.
      const std::int32_t d = std::max(dx, dy);
      if (d >= best) continue;
      best = d;
      if (m_boSlaveCar) {
        if (!master) continue;
        TBaseObject* ct = c->Getm_TargetCret();
        if (master->Getm_TargetCret() != c && ct != master && ct != this) continue;
        if (c->CheckPlayer() || combat::Live(c->m_Master)) continue;
        choice = c;
      } else {
        choice = c;
        // A player noted here is kept even when a nearer monster follows: a player at 6, then a
        // monster at 4, still ends with the player.
        if ((m_dwActionType & kActPreferPlayers) != 0 && c->CheckPlayer()) playerChoice = c;
        if (d <= 1) break;
      }
    } catch (const std::exception& e) {
      // Taking the failing entry out keeps it from throwing again on the next search. The index is
      // tested first because the failed step may have shortened the list.
      if (i < m_VisibleActors.Count()) {
        const std::string key = m_VisibleActors.GetK(i);
        m_VisibleActors.Remove(key);
      }
      OutErrorLog(StrFormat("TAnimalObject.SearchTarget Error %s(%s, %d, %d)", m_sCharName.c_str(), m_sMapName.c_str(),
                            m_nCurrX.Get(), m_nCurrY.Get()),
                  e);
    }
  }
  // When nothing was chosen neither call is made, and the present target stays.
  if (combat::Live(playerChoice))
    SetTargetCreat(playerChoice);
  else if (combat::Live(choice))
    SetTargetCreat(choice);
}

namespace {

// Distance here is dx + dy, unlike in SearchTarget: a creature at (3, 3) counts 6 and loses to one
// at (5, 0), while SearchTarget would rank them 3 and 5. View range and hiding are not tested
// here.
TBaseObject* NearestProper(TAnimalObject& self, bool skipGhosts) {
  TBaseObject* pick = nullptr;
  std::int32_t best = 0;
  self.m_VisibleActors.PrefetchValues();
  for (int i = self.m_VisibleActors.Count() - 1; i >= 0; i = std::min(i, self.m_VisibleActors.Count()) - 1) {
    TBaseObject* c = self.m_VisibleActors.Values()[i];
    if (!combat::Live(c) || c->m_boDeath || (skipGhosts && c->m_boGhost) || !self.IsProperTarget(c)) continue;
    const std::int32_t d = std::abs(c->m_nCurrX - self.m_nCurrX) + std::abs(c->m_nCurrY - self.m_nCurrY);
    // The null test admits the first candidate, so the start value 0 of best is never compared.
    if (!pick || d < best) {
      pick = c;
      best = d;
    }
  }
  return pick;
}

}  // namespace

void TAnimalObject::SearchNearTarget() {
  if (TBaseObject* t = NearestProper(*this, false)) SetTargetCreat(t);
}

void TAnimalObject::SearchTargetFenshen() {
  if (TBaseObject* t = NearestProper(*this, true)) SetTargetCreat(t);
}

// Answers whether a pet may attack avTarg unprompted; it changes nothing and leaves setting the
// target to the caller.
bool TAnimalObject::CanActiveAttack(TBaseObject* avTarg) {
  if (!combat::Cfg().bBaoBaoActiveAttack) return false;
  TBaseObject* top = m_rootOwner;
  // An unowned creature is its own top owner and stops here. The owner must be on this thread
  // because his fields and relations are read below.
  if (top == this || !combat::Live(top) || !top->CheckPlayer() || !SameThreadAs(top)) return false;
  if (top->PlayerCore() && top->PlayerCore()->BBAttackMasterHit()) return false;
  if (!combat::Live(avTarg) || avTarg->m_boDeath || avTarg->m_boGhost) return false;
  // Race 0 is decided here alone: it needs the prefer-players bit and an owner who is not friendly
  // to it.
  if (avTarg->m_wRaceServer == 0) return (m_dwActionType & kActPreferPlayers) != 0 && !top->IsFriendlyTo(avTarg);
  if (avTarg->m_wRaceServer < 50 || avTarg->m_nActiveAttack != 1) return false;
  // Another player's pet is judged by its owner's relation to this pet's owner, not by its own.
  if (TargetsOwnedByPlayer(avTarg)) return !avTarg->m_rootOwner->IsFriendlyTo(top);
  return true;
}

void TAnimalObject::HitMagAttackTarget(TBaseObject* TargeTBaseObject, std::int64_t nHitPower, std::int64_t nMagPower,
                                       bool /*boFlag*/) {
  if (!combat::Live(TargeTBaseObject) || !m_PEnvir) return;
  m_btDirection = static_cast<std::uint8_t>(
      GetNextDirection(m_nCurrX, m_nCurrY, TargeTBaseObject->m_nCurrX, TargeTBaseObject->m_nCurrY));
  std::vector<TCellCreature*> cell;
  m_PEnvir->GeTBaseObjects(TargeTBaseObject->m_nCurrX, TargeTBaseObject->m_nCurrY, false, cell);
  // The list is a local copy of the cell's creatures, and each is tested for life on its turn,
  // since an earlier blow may have changed things.
  for (TCellCreature* cc : cell) {
    auto* v = dynamic_cast<TBaseObject*>(cc);
    if (!combat::Live(v) || !IsProperTarget(v)) continue;
    std::int64_t kindHit = 0, parHit = 0, kindMag = 0, parMag = 0;
    std::int64_t dmg = v->GetHitStruckDamage(this, nHitPower, kindHit, parHit, 0);
    dmg += v->GetMagStruckDamage(this, nMagPower, kindMag, parMag, 0, 1, 100);
    const std::int64_t parried = parHit + parMag;
    // Sent before StruckDamage, so it carries the HP from before this blow.
    if (parried > 0)
      v->Msg().SendDelayMsg(combat::IdentSender(RM_STRUCK), RM_GEDANG, parried, v->Abil().GetHP(), v->Abil().GetMaxHP(),
                            combat::CretArg(this), "", kHitShowDelayMs);
    if (dmg > 0) {
      // StruckDamage takes dmg by reference, so the message below reports the amount it leaves
      // there, with the HP after the blow.
      v->StruckDamage(dmg, this, true, 0);
      std::int32_t ident = RM_10101;
      // The lowest kind wins, whichever half of the hit has it: a physical kind 3 with a magic
      // kind 1 is shown as RM_10100.
      if (kindHit == 1 || kindMag == 1)
        ident = RM_10100;
      else if (kindHit == 2 || kindMag == 2)
        ident = RM_Huixin;
      else if (kindHit == 3 || kindMag == 3)
        ident = RM_HolyHit;
      v->Msg().SendDelayMsg(combat::IdentSender(RM_STRUCK), ident, dmg, v->Abil().GetHP(), v->Abil().GetMaxHP(),
                            combat::CretArg(this), "", kHitShowDelayMs);
    }
  }
  // Sent once per attack, also when no creature on the cell was hurt.
  SendHitMsg(0, "");
}

}  // namespace quarn
