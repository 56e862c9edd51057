// Skills that act when something happens to a player who knows them: the
// thunder thorns strike back at an attacker, the flower transfer returns a
// share of the damage taken, and the recuperation adds to potion healing.
#include <string>

#include "foundation/Clock.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/records/MagicRegistry.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/SpellArea.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn {

using namespace spell;

namespace reactive {

// All three skills pass through KnownSkill, then take their numbers from the settings or, with the
// switch off, from built-in formulas on the skill level. The thorns queue their own strike and
// keep their last strike time in the player's magic state. The other two only work out a number
// for the caller to apply.
constexpr std::int32_t kThornsDelayBase = 500;
constexpr std::int64_t kThornsCdScale = 10, kThornsCdExtraMs = 1200;
constexpr std::int32_t kThornsSize = 2;

// The definition of a skill and the player's level in it; false when the
// creature is no player, the skill is not defined or not learned.
bool KnownSkill(TBaseObject* p, std::int32_t id, const TMagic*& def, std::uint8_t& L) {
  // On false, def may be null and L unset by the lookup, so callers must leave before reading
  // either.
  if (p == nullptr || !p->CheckPlayer()) return false;
  IPlayerCore* core = p->PlayerCore();
  const TMagicRegistry* reg = ProcessMagicRegistry();
  def = reg ? reg->FindMagic(id) : nullptr;
  return core && def && core->LearnedMagicLevel(def->wMagicID, L);
}

}  // namespace reactive

using namespace reactive;

// Answers the power of the strike it queued, or 0 when a test, the draw or the interval stops it.
std::int64_t TMagicManager::ClacThrunderThornsDmg(TBaseObject* aPlayer, TBaseObject* aTarget) {
  const TMagic* def = nullptr;
  std::uint8_t L = 0;
  if (!Live(aTarget) || aPlayer == nullptr || aPlayer->IsFriendlyTo(aTarget)) return 0;
  if (!KnownSkill(aPlayer, SKILL_THRUNDERTHORNS, def, L)) return 0;
  return Guard("ClacThrunderThornsDmg", std::int64_t{0}, [&]() -> std::int64_t {
    const std::int32_t id = SKILL_THRUNDERTHORNS;
    const std::int64_t parry = aTarget->Abil().MagicParry(100);
    std::int64_t trigger = 0, interval = 0, rate = 100;
    if (S(id, 5, 0) == 1) {
      // The target's parry is taken off the chance in both branches: a setting of 40 against a
      // parry of 15 leaves 25.
      trigger = S(id, 2, L) - parry;
      interval = static_cast<std::int64_t>(S(id, 3, L)) * 1000;
      rate = S(id, 5, 3) == 1 ? S(id, 4, L) : 100;
      if (!IsPlayerRace(aTarget)) rate += aTarget->m_btLifeAttrib == 1 ? S(id, 5, 2) : S(id, 5, 1);
    } else {
      trigger = 10 * (L + 1) - parry;
      // A skill cooldown of 300 gives 300 * 10 + 1200 = 4200 ms between strikes.
      interval = static_cast<std::int64_t>(def->iSkillCD) * kThornsCdScale + kThornsCdExtraMs;
    }
    // Drawn before the interval is checked, so a failed draw leaves the stored tick as it was.
    if (GameRandom(100) > trigger) return 0;
    TMagicState& st = aPlayer->m_MagicState;
    const std::int64_t now = static_cast<std::int64_t>(GetTickCount64());
    // 0: no thunderbolt since the status started, the first may strike at once
    if (st.dwThrunderThonsTick != 0 && now - st.dwThrunderThonsTick < interval) return 0;
    // Stamped before the power is known, so a strike that ends with no power still starts the
    // interval.
    st.dwThrunderThonsTick = now;
    // A temporary skill record built from the definition and learned level, because the power
    // helpers expect one.
    TUserMagic um;
    um.MagicInfo = def;
    um.wMagIdx = static_cast<std::uint16_t>(def->wMagicID);
    um.btLevel = L;
    IPlayerCore* core = aPlayer->PlayerCore();
    const MyAbil& a = aPlayer->Abil();
    std::int64_t power = 0;
    if (!GetFMPower(aPlayer, &um, power, core->GetMagicLevelUpValue(&um)))
      power = aPlayer->GetAttackPower(GetPower(aPlayer, MPow(&um, 0), &um) + a.GetMc1(), a.GetMc2() - a.GetMc1() + 1,
                                      static_cast<double>(rate) / 100.0, def->btMcType);
    if (power <= 0) return power;
    const std::int32_t delay = HitDelayOf(aPlayer, aTarget, def, kThornsDelayBase);
    // The strike is queued on the player, with the attacker's present cell and reference as its
    // aim; a negative delay is raised to 0 before the unsigned cast.
    aPlayer->Msg().SendDelayMsg(aPlayer, RM_DELAYMAGIC, power, CellOf(aTarget), kThornsSize, CretArg(aTarget), "",
                                static_cast<std::uint32_t>(std::max(0, delay)), um.wMagIdx);
    TMsgMagicFireObj fire;
    fire.GetMsgMagicFire(aPlayer->m_sUserID, false, true, aPlayer->m_btDirection, core->GetMagicEffect(def->wMagicID),
                         aTarget->m_sUserID, def->btEffect, def->btEffectType, aTarget->m_nCurrX, aTarget->m_nCurrY, 0,
                         0);
    aPlayer->Msg().SendRefMsg(RM_MAGICFIRE, 0, 0, 0, 0, fire.asstring(true));
    return power;
  });
}

// Works out the share and sends nothing, so dealing it is up to the caller.
std::int64_t TMagicManager::ClacFlowerTranWoodDmg(TBaseObject* aPlayer, TBaseObject* aTarget, std::int64_t aDamage) {
  if (aPlayer == nullptr || !aPlayer->CheckPlayer() || !Live(aTarget)) return 0;
  const std::int32_t id = SKILL_FLOWERTRANWOOD;
  if (aTarget->CheckBoss() && S(id, 5, 1) == 0) return 0;
  const TMagic* def = nullptr;
  std::uint8_t L = 0;
  if (!KnownSkill(aPlayer, id, def, L)) return 0;
  std::int64_t chance = 0, rate = 0;
  const bool player = IsPlayerRace(aTarget);
  if (S(id, 5, 0) == 1) {
    chance = S(id, 2, L);
    // The rate is in thousandths, so a setting of 15 becomes 150, and 1000 damage returns 150.
    rate = 10 * static_cast<std::int64_t>(player ? S(id, 3, L) : S(id, 4, L));
  } else {
    // Level 3 gives 100 / 5 = 20 percent. The floor of 1 keeps the divisor positive from level 6
    // on.
    chance = combat::Round(100.0 / std::max(1, 11 - 2 * L));
    // At level 3 the draw runs from 0 to 15: players return 8 to 128 thousandths, other creatures
    // 150 to 300.
    rate = player ? (GameRandom(4 * L + 4) + 1) * 8 : (GameRandom(4 * L + 4) + 15) * 10;
  }
  if (GameRandom(100) > chance) return 0;
  return combat::Round(static_cast<double>(aDamage) * static_cast<double>(rate) / 1000.0);
}

std::int32_t TMagicManager::RecuperateQi(TBaseObject* aPlayer) {
  const TMagic* def = nullptr;
  std::uint8_t L = 0;
  if (!KnownSkill(aPlayer, SKILL_RECUPERATEQI, def, L)) return 0;
  // Without settings, level 2 gives 3 / 15, or 20 percent.
  const std::int32_t rate = S(SKILL_RECUPERATEQI, 2, 0) == 1
                                ? S(SKILL_RECUPERATEQI, 1, L)
                                : static_cast<std::int32_t>(combat::Round((L + 1) / 15.0 * 100.0));
  // Every successful call trains the skill, so call this once per potion and not merely to look up
  // the rate.
  aPlayer->PlayerCore()->TrainSkillById(def->wMagicID);
  return rate;
}

}  // namespace quarn
