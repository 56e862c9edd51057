// The cast branches of the healing, self-enhancement, curse and taming
// spells: each calls its effect routine and turns its answer into the
// cast's training or failure.
#include "magic/spell/SupportBranches.h"

#include "foundation/records/MagicRecords.h"
#include "magic/spell/MagicManager.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CombatCommon.h"

namespace quarn {

namespace {

TMagicManager* BrMgr(const TSpellCast& c) { return c.Manager ? c.Manager : MagicManager.load(); }

// A heal that took: the caster's extra heal, when learned, trains too.
void BrTrainExtraHeal(TSpellCast& c) {
  std::uint8_t lv = 0;
  if (IPlayerCore* p = c.PlayObject->PlayerCore(); p && p->LearnedMagicLevel(SKILL_EXTRAHEAL, lv))
    p->TrainSkillById(SKILL_EXTRAHEAL);
  c.boTrain = true;
}

// A routine whose false fails the cast and whose true trains it.
void BrFailOrTrain(TSpellCast& c, bool ok) {
  if (ok)
    c.boTrain = true;
  else
    c.boSpellFail = true;
}

// A heal that is no friend's (a monster, an enemy, empty ground) lands on
// the caster: the cast's target and cell become the caster's, so its fire
// message shows it there.
void BrHeal(TSpellCast& c) {
  TMagicManager* m = BrMgr(c);
  if (!m) return;
  if (!combat::Live(c.TargeTBaseObject) || !c.PlayObject->IsProperFriend(c.TargeTBaseObject)) {
    c.TargeTBaseObject = c.PlayObject;
    c.nTargetX = c.PlayObject->m_nCurrX;
    c.nTargetY = c.PlayObject->m_nCurrY;
  }
  TBaseObject* t = c.TargeTBaseObject;
  if (m->MagHealing(c.PlayObject, t, c.UserMagic, c.leup) && t->Abil().GetHP() < t->Abil().GetMaxHP())
    BrTrainExtraHeal(c);
}
void BrBigHeal(TSpellCast& c) {
  if (TMagicManager* m = BrMgr(c); m && m->MagBigHealing(c.PlayObject, c.UserMagic, c.nTargetX, c.nTargetY))
    BrTrainExtraHeal(c);
}
void BrShield(TSpellCast& c) {
  if (TMagicManager* m = BrMgr(c); m && m->MagBubbleDefenceUp(c.PlayObject, c.UserMagic)) c.boTrain = true;
}
void BrPXKill(TSpellCast& c) {
  if (TMagicManager* m = BrMgr(c)) BrFailOrTrain(c, m->MagPXKill(c.PlayObject, c.UserMagic));
}
void BrSteelBody(TSpellCast& c) {
  if (TMagicManager* m = BrMgr(c)) BrFailOrTrain(c, m->SteelBody(c.PlayObject, c.UserMagic));
}
void BrThorns(TSpellCast& c) {
  if (TMagicManager* m = BrMgr(c); m && m->ThrunderThorns(c.PlayObject, c.UserMagic->btLevel)) c.boTrain = true;
}
void BrPowder(TSpellCast& c) {
  if (TMagicManager* m = BrMgr(c))
    BrFailOrTrain(c, m->AMYOUNSUL(c.PlayObject, c.TargeTBaseObject, c.UserMagic, c.lvParam1));
}
void BrTaming(TSpellCast& c) {
  TMagicManager* m = BrMgr(c);
  if (m && combat::Live(c.TargeTBaseObject) && c.PlayObject->IsProperTarget(c.TargeTBaseObject) &&
      m->MagTamming(c.PlayObject, c.TargeTBaseObject, c.nTargetX, c.nTargetY, c.UserMagic))
    c.boTrain = true;
}
void BrHolyWord(TSpellCast& c) {
  TMagicManager* m = BrMgr(c);
  if (m && combat::Live(c.TargeTBaseObject) && c.PlayObject->IsProperTarget(c.TargeTBaseObject) &&
      m->MagTurnUndead(c.PlayObject, c.TargeTBaseObject, c.nTargetX, c.nTargetY, c.UserMagic->btLevel))
    c.boTrain = true;
}

}  // namespace

void InstallSupportBranches(TMagicManager& mm) {
  mm.SetBranch(2, &BrHeal);
  mm.SetBranch(6, &BrPowder);
  mm.SetBranch(20, &BrTaming);
  mm.SetBranch(29, &BrBigHeal);
  mm.SetBranch(31, &BrShield);
  mm.SetBranch(32, &BrHolyWord);
  mm.SetBranch(102, &BrPXKill);
  mm.SetBranch(106, &BrPXKill);
  mm.SetBranch(128, &BrSteelBody);
  mm.SetBranch(133, &BrThorns);
}

}  // namespace quarn
