// Ground events a custom magic lays (renewed when the cell already holds
// the magic's event), their tick's effects, and the summons of mode 4.
#include "foundation/wire/idents/ServerIdents.h"
#include "magic/custom/CustomCastParts.h"
#include "magic/custom/CustomMagicSide.h"
#include "magic/power/PowerRolls.h"
#include "magic/spell/SpellPlayerSide.h"
#include "world/creature/StrikeEvents.h"
#include "world/maps/Event.h"

namespace quarn {

namespace {

// Creates and renews ground events, runs their side effects on a creature, and summons monsters.
// AddMapEffect hands each new event to the map's event manager, keyed by magic id so that a later
// cast on the cell finds it. MapEventEffect looks the caster's skill and the magic's record up
// again from the id, then passes both to DoAddEffect. RecallMonster stands apart from the events
// and works on the caster's slaves.
constexpr std::int32_t kHostileGround = TCustomMagicEvent::kHostile;
constexpr std::int32_t kFriendlyGround = TCustomMagicEvent::kFriendly;
constexpr std::int64_t kSummonRoyaltySec = 864000;
constexpr std::int32_t kSlavesBeforeRecall = 2;

}  // namespace

void TCustomMagicManager::AddMapEffect(TBaseObject* A, const TUserMagic* /*U*/, const TCustomMagic& C,
                                       std::int32_t x, std::int32_t y, std::int64_t nPower, std::int32_t nTime,
                                       std::int32_t nInterval, bool boShow) {
  // A caster that fails the test gives a null map, so the next line covers both cases.
  TEnvirnoment* envir = custom::Live(A) ? A->m_PEnvir : nullptr;
  if (!envir || !envir->InMap(x, y) || !envir->EventManage) return;
  if (!C.cmMapEffect) {
    BadDataOnce(C.nMagicID, "ground magic without its ground event");
    return;
  }
  const TCMagicMapEffect& m = *C.cmMapEffect;
  if (!m.bCreateInSafe && TBaseObject::InSafeZone(envir, x, y)) return;
  if (!m.bCreateInCityWar)
    if (ICreatureCastle* castle = CreatureCastle(); castle && castle->InWarArea(envir, x, y)) return;
  // Renewal comes after the safe-zone and war-area tests, so a forbidden cell does not refresh an
  // old event either. The event takes on the new caster, time, power and interval instead of a
  // second one being stacked on the cell.
  if (TEvent* old = envir->GetCustomMagicEvent(x, y, C.nMagicID)) {
    if (auto* ev = dynamic_cast<TCustomMagicEvent*>(old)) {
      ev->RefreshData(A, nTime, nPower, nInterval, C.nMagicID);
      return;
    }
  }
  std::int32_t type = 0;
  if (C.nMode == 5) type = kHostileGround;
  else if (C.nMode == 6) type = kFriendlyGround;
  else return;
  // The manager takes ownership of the event. With boShow false the event is still created, only
  // with effect id 0.
  envir->EventManage->AddEvent(std::make_unique<TCustomMagicEvent>(A, x, y, nTime, nPower, nInterval,
                                                                   boShow ? m.nEffectId : 0, true, C.nMagicID, type));
}

// The level is the one the caster has at this moment, not the one at casting. If the magic can no
// longer be found on the caster, nothing happens.
void TCustomMagicManager::MapEventEffect(TBaseObject* A, std::int32_t nMagicID, TBaseObject* T) {
  if (!custom::Live(A) || !(A->CheckPlayer() || A->CheckHero() || A->CheckPlayMon())) return;
  if (nMagicID <= CUSTOMMAGIC_BASEID || !custom::Live(T)) return;
  ISpellPlayerSide* side = SpellPlayerSide();
  TUserMagic um;
  if (!side || !side->FindUserMagic(A, nMagicID, um)) return;
  // Holding the shared pointer keeps this table alive until the end of the call, so the record
  // passed on stays valid.
  const std::shared_ptr<const TCustomMagicTable> table = CustomMagicList();
  auto it = table->find(nMagicID);
  if (it == table->end()) return;
  DoAddEffect(it->second, A, T, um.btLevel, true, 0, 0, 0);
}

// Returns true once a summon was attempted, even if no monster came of it, and false when existing
// slaves were only called back.
bool TCustomMagicManager::RecallMonster(TBaseObject* A, const TUserMagic* U, const TCustomMagic& C) {
  if (!C.cmRecall || !U) return false;
  const TCMagicRecall& r = *C.cmRecall;
  const TGameConfig& cfg = combat::Cfg();
  const std::int32_t n = cfg.nDragonCount;
  const std::int32_t id = U->wMagIdx;
  // Counts only slaves of this skill: with two or more, the cast calls them back and makes no new
  // one.
  if (A->GetRealSlaveCountBySkillID(id) >= kSlavesBeforeRecall) {
    A->RecallSlave(r.sMonName);
    return false;
  }
  // With base 1 and step 2, a level 3 skill summons at level 7.
  const std::int32_t level = r.nLevelBase + r.nLevelExt * U->btLevel;
  TBaseObject* slave = A->MakeSlave(r.sMonName, level, level, 1, kSummonRoyaltySec, false, id);
  if (custom::Live(slave)) {
    if (A->CheckPlayer())
      if (ISpellPlayerSide* side = SpellPlayerSide()) side->SetMakeSlaveCount(A, n - 1);
    // The skill id is written on the slave only after MakeSlave has returned a live one.
    slave->m_MonSkillID = id;
    slave->m_MonSkillIDGroup = static_cast<std::uint32_t>(GetCallMobSetGroupID(id));
    A->Msg().SendDefMessage(SM_DOGDIE, 1, n, id, cfg.boCanCallBoneDog ? 1 : 0, r.sMonName);
  } else {
    A->RecallSlave(r.sMonName);
  }
  return true;
}

}  // namespace quarn
