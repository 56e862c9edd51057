#pragma once
// The steps the built-in cast branches share: the standard power of a cast
// over MC or SC, the configured mode, the level and kind bonuses, the
// dodge, the line of fire, the delayed hit, the hit delay, race training
// and the special effects of bolts. Each reads and writes the cast.
//
// Threads: the caster's world thread.
#include <cstdint>
#include <string>

#include "foundation/wire/idents/GameEnums.h"
#include "magic/spell/MagicManager.h"
#include "magic/spell/SpellArea.h"

namespace quarn::spell {

// The skill level of the cast (L).
inline std::int32_t CastLevel(const TSpellCast& c) { return c.UserMagic->btLevel; }
inline std::int32_t CastId(const TSpellCast& c) { return c.UserMagic->MagicInfo->wMagicID; }

// Standard power over MC (sc false) or SC (sc true): the formula's value,
// else the attack roll over the cast's own luck-aware power rolls.
std::int64_t StdPower(TSpellCast& c, bool sc);
// GetAttackPower(caster; base; spread; leup; btMcType), or the formula's
// value when the definition has one.
std::int64_t FormulaOrRoll(TSpellCast& c, std::int64_t base, std::int64_t spread);

// Setting (id, 9, 0) equal to 1; ConfiguredAbove0: above 0.
inline bool Configured(std::int32_t id) { return S(id, 9, 0) == 1; }
inline bool ConfiguredAbove0(std::int32_t id) { return S(id, 9, 0) > 0; }

// power + trunc(power × setting (id, 1, L) / 100).
std::int64_t LevelBonus(std::int64_t power, std::int32_t id, std::int32_t L);
// The kind bonus against a non-player target (integer division).
std::int64_t KindBonus(std::int64_t power, std::int32_t id, const TBaseObject* T);

// The dodge: Random(10) below the target's magic parry on 10; shows the
// caster's dodge effect when it succeeds.
bool Dodged(TSpellCast& c, TBaseObject* T);
void ShowDodge(TSpellCast& c, TBaseObject* T);

// The line of fire; when it fails and the target is live the caster's
// client gets SM_MAGICFAIL and the target is dropped. True when clear.
bool LineOfFire(TSpellCast& c);

// Within one cell of the aimed cell in x and y.
inline bool NearAimed(const TSpellCast& c, const TBaseObject* T) {
  return std::abs(T->m_nCurrX - c.nTargetX) <= 1 && std::abs(T->m_nCurrY - c.nTargetY) <= 1;
}

// The hit delay of the cast's definition towards T, base b.
inline std::int32_t CastHitDelay(const TSpellCast& c, const TBaseObject* T, std::int32_t b) {
  return HitDelayOf(c.PlayObject, T, c.UserMagic->MagicInfo.get(), b);
}

// RM_DELAYMAGIC to the caster's queue with the cast's power and aimed cell.
void DelayedHit(TSpellCast& c, std::int32_t nDelay);

// Race training: the target is a monster.
inline void RaceTrain(TSpellCast& c) {
  if (Live(c.TargeTBaseObject) && c.TargeTBaseObject->m_wRaceServer >= 50) c.boTrain = true;
}

// Bolts only: the caster's paralysis, silence and settle-down marks on the target.
void SpecialEffects(TSpellCast& c);

// "技能释放失败！" to the caster.
void TellSpellFailed(TBaseObject* caster);
void TellCaster(TBaseObject* caster, const std::string& s, TMsgColor color = c_Red);

// A routine whose false fails the cast and whose true trains it.
inline void FailOrTrain(TSpellCast& c, bool ok) {
  if (ok)
    c.boTrain = true;
  else
    c.boSpellFail = true;
}

// The manager that casts (the branches are plain functions).
inline TMagicManager* Mgr(const TSpellCast& c) { return c.Manager ? c.Manager : MagicManager.load(); }

}  // namespace quarn::spell
