// The side effects a player's spell adds to a creature it has damaged: the
// slowing of the ice spells and the push-back of the wind and fist spells,
// from the skill's settings when it has them, else by built-in rules.
#include <algorithm>
#include <cstdint>

#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "engine/MsgManage.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/AddAbility.h"
#include "foundation/records/MagicRegistry.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CombatCommon.h"
#include "world/creature/CreatureWorld.h"

namespace quarn {

namespace {

// Decides whether a player's damaging spell also slows or pushes the creature it struck.
// AttachMagEffect checks the caster and the learned skill, packs the facts into a TAttachCtx and
// picks a family by nMcType; each family then acts only on the skill ids it lists. Both have a
// path for configured skills and a built-in one. A slow is applied at once as a poison, while a
// push is queued as a delayed message. The damage is returned unchanged.
constexpr std::int32_t kSkillFistFight = 36;           // SKILL_FISTFIGHT
constexpr std::int32_t kSkillSnowWind = 33;            // SKILL_SNOWWIND
constexpr std::int32_t kSkillIcePalm = 39;             // SKILL_ICEPALM
constexpr std::int32_t kSkillIceShakeSky = 40;         // SKILL_ICESHAKESKY
constexpr std::int32_t kSkillLineIcePalm = 53;         // SKILL_LINEICEPALM
constexpr std::int32_t kSkillWind = 67;                // SKILL_WIND
constexpr std::int32_t kSkillTornado = 72;             // SKILL_TORNADO
constexpr std::int32_t kSkillWindShakeSky = 73;        // SKILL_WINDSHAKESKY
constexpr std::int32_t kSkillBlowWind = 74;            // SKILL_BLOWWIND
constexpr std::int32_t kSkillIceSting = 110;           // SKILL_ICESTING
constexpr std::int32_t kSkillTotalAnnihilation = 125;  // SKILL_TOTALANNIHILATION
constexpr std::int32_t kMaxMagicId = 2999;
constexpr std::uint8_t kMcSlow = 2;
constexpr std::uint16_t kRaceTrainer = 55;
constexpr std::uint32_t kPushDelayMs = 400, kFistPushDelayMs = 200;
constexpr std::int32_t kBuiltInPushCells = 2;
constexpr double kBuiltInSlowFactor = 1.5;

// S is the struck creature and H the caster. Both are references, so the context must not outlive
// the call that made it.
struct TAttachCtx {
  TBaseObject& S;
  TBaseObject& H;
  std::int32_t id;
  std::int32_t L;     // the skill's level
  std::int32_t roll;  // the one draw of 0..99 both families compare with
  bool configured;
  std::int32_t Set(std::int32_t k) const { return CreatureWorld().SkillCfgValue(id, k, L); }
  // In group 9 the last argument picks an entry, where Set passes the skill level in that place.
  // Entry 0 above zero is what makes a skill configured.
  std::int32_t Set9(std::int32_t j) const { return CreatureWorld().SkillCfgValue(id, 9, j); }
};

std::int32_t LevelOf(TBaseObject& b) { return b.Abil().GetLevel(); }

// The built-in slow time of the skill's own power and the caster's magic.
std::int64_t MagicFormulaTime(const TAttachCtx& c) {
  const TMagicRegistry* reg = ProcessMagicRegistry();
  const TMagic* m = reg ? reg->FindMagic(c.id) : nullptr;
  const std::int32_t defPower = m ? m->btDefPower : 0, defMax = m ? m->btDefMaxPower : 0;
  const TAbility& w = c.H.Abil().m_WAbil;
  const double mcSpan = static_cast<double>(w.MC2 - w.MC1 + 1);
  // Adds a level part, a draw from the skill's power and a draw from the caster's magic, then
  // takes off the magic span. At L = 3 the level part is about 5.17; with power 10 plus a draw of
  // 4, MC 20 to 29 and a draw of 5, that is 5.17 + 14 + 25 - 10, rounded to 34.
  const double t = c.L * 5.0 / 6.0 + 1.0 + 5.0 / 3.0 + (defPower + GameRandom(defMax - defPower)) +
                   (static_cast<double>(w.MC1) + GameRandom(static_cast<std::int32_t>(w.MC2 - w.MC1 + 1))) - mcSpan;
  return RoundHalfEven(t);
}

void SlowFamily(const TAttachCtx& c, std::int64_t nDamage) {
  if (c.S.CheckBoss()) return;
  std::int32_t chanceSet = 0, timeSet = 0, builtInChance = 0;
  bool thirdOfDamage = false;
  switch (c.id) {
    case kSkillSnowWind: chanceSet = 3, timeSet = 4, builtInChance = 33; break;
    case kSkillIcePalm:
    case kSkillIceShakeSky: chanceSet = 2, timeSet = 3, builtInChance = 50; break;
    case kSkillLineIcePalm:
    case kSkillIceSting: chanceSet = 3, timeSet = 4, builtInChance = 33, thirdOfDamage = true; break;
    default: return;
  }
  std::int64_t t = 0;
  double f = kBuiltInSlowFactor;
  if (c.configured) {
    std::int64_t chance = c.Set(chanceSet);
    t = c.Set(timeSet);
    const std::int32_t perLevels = c.Set9(1);
    // Adds entry 2 once for each full step of caster levels: level 45 with a step of 10 and a
    // value of 2 adds 8. A step of 0 turns this off and avoids a division by zero.
    if (perLevels > 0) t += static_cast<std::int64_t>(LevelOf(c.H) / perLevels) * c.Set9(2);
    t += GameRandom(2) == 0 ? c.Set9(3) : -static_cast<std::int64_t>(c.Set9(3));
    // Entry 4 is a percentage on top of 100, and the factor is rounded to a whole number with
    // halves to even: 20 gives 1 and 50 gives 2.
    f = static_cast<double>(RoundHalfEven((c.Set9(4) + 100) / 100.0));
    const std::int32_t levelStep = c.Set9(5);
    // A monster above the caster's level is harder to slow. At level 60 against 45, with a step of
    // 5 and entry 6 at 4, the chance falls by 3 * 4 = 12.
    if (c.S.CheckMon() && levelStep > 0 && LevelOf(c.S) > LevelOf(c.H))
      chance -= static_cast<std::int64_t>(c.Set9(6)) * ((LevelOf(c.S) - LevelOf(c.H)) / levelStep);
    // This path makes its own draw; the shared roll serves only the built-in chance.
    if (!(GameRandom(100) < chance)) return;
  } else {
    if (!(c.roll < builtInChance)) return;
    t = thirdOfDamage ? nDamage / 3 : MagicFormulaTime(c);
  }
  // The random part subtracted above, or a third of a very small hit, can leave no time at all.
  if (t <= 0) return;
  if (c.S.CheckPlayer() && !combat::Cfg().boPlayerBDBuff) return;
  // The factor is applied to m_nWalkSpeedOld and not to m_nWalkSpeed: 600 at 1.5 gives 900.
  c.S.MakePoison(POISON_LOWMOVE, t, RoundHalfEven(static_cast<double>(c.S.m_nWalkSpeedOld) * f), true, nullptr, 0);
}

bool PushByRule(const TAttachCtx& c, std::int32_t rate) {
  // The resistance from GetRePushRule counts only between two players; every other pairing uses
  // the monster rule.
  if (c.H.CheckPlayer() && c.S.CheckPlayer())
    return c.S.GetCanPushHumByRule(c.id, rate, c.S.GetRePushRule(c.id, &c.H, &c.S), &c.H, &c.S);
  return c.S.GetCanPushMonByRule(c.id, rate, &c.H, &c.S);
}

// A riding player that may not be pushed resists the built-in roll rows.
bool RidingUnpushable(TBaseObject& S) {
  return S.CheckPlayer() && S.PlayerCore() && !S.PlayerCore()->CanPushHorse();
}

void PushFamily(const TAttachCtx& c, std::int32_t avPush) {
  if (c.S.CheckBoss() || c.S.m_boStickMode) return;
  bool allowed = false;
  std::int64_t cells = 0;
  std::uint32_t delay = kPushDelayMs;
  switch (c.id) {
    case kSkillWind:
    case kSkillBlowWind:
    case kSkillWindShakeSky:
    case kSkillTornado: {
      const bool tornado = c.id == kSkillTornado;
      if (c.configured) {
        // This skill keeps its push rate and distance one setting number higher than the other
        // three.
        allowed = PushByRule(c, c.Set(tornado ? 3 : 2));
        cells = c.Set(tornado ? 4 : 3);
      } else {
        allowed = c.roll < (c.id == kSkillWindShakeSky ? 33 : 50) && !RidingUnpushable(c.S);
        cells = kBuiltInPushCells;
      }
      break;
    }
    case kSkillFistFight: {
      delay = kFistPushDelayMs;
      if (c.configured) {
        // Only a caster of higher level gets a gap, capped at 10: 50 against 43 gives 7, and a
        // stronger target gives 0. The gap picks an extra chance, so 30 plus 14 allows the push on
        // rolls 0 to 43.
        const std::int32_t gap = std::clamp(LevelOf(c.H) - LevelOf(c.S), 0, 10);
        allowed = c.H.HighLevelForMagic(&c.S, c.Set9(1) == 0, c.Set9(3) == 0) &&
                  static_cast<std::int64_t>(c.Set(1)) + CreatureWorld().SkillCfgValue(kSkillFistFight, 2, gap) > c.roll;
        cells = c.Set(3);
      } else {
        const std::int32_t r = c.H.SameLevelForMagic(&c.S, c.Set9(1) != 1, c.Set9(3) != 1, false);
        // A result of 1 leaves it to chance, 0 refuses and anything else allows the push outright.
        // At L = 3 with level 50 against 48, need is (9 + 2 + 6) / 20 * 100 = 85, which passes
        // rolls 0 to 85.
        if (r == 1) {
          const double need = (3.0 * c.L + c.H.Abil().m_WAbil.Level - c.S.Abil().m_WAbil.Level + 6) / 20.0 * 100.0;
          allowed = need >= c.roll;
        } else {
          allowed = r != 0;
        }
        // Gives 3 or 4 cells at skill level 3, and 1 or 2 at levels 0 and 1.
        cells = std::max(c.L - 1, 0) + GameRandom(2) + 1;
      }
      break;
    }
    case kSkillTotalAnnihilation: {
      // Zero turns the push off even for a configured skill. The other skills do not look at
      // avPush.
      if (avPush == 0) return;
      delay = kFistPushDelayMs;
      if (c.configured) {
        allowed = true;
        cells = c.Set(3);
      } else {
        // Comparing two draws of 0 to 99 passes slightly more than half the time, since ties count
        // as a success.
        allowed = c.roll <= GameRandom(100) && !RidingUnpushable(c.S);
        cells = avPush;
      }
      break;
    }
    default: return;
  }
  if (!allowed || cells <= 0 || !c.H.IsProperTarget(&c.S) || c.S.m_wRaceServer == kRaceTrainer) return;
  // Asked last, so the call is made only for a push that has passed every other test; a false
  // result cancels it.
  if (!CreatureWorld().MagPushFuncCall(&c.S, &c.H, c.id, true, 1)) return;
  c.S.Msg().SendDelayMsg(&c.H, RM_BEGIN_PUSH, cells, 0, 0, 0, "", delay);
}

}  // namespace

std::int64_t TBaseObject::AttachMagEffect(std::int64_t nDamage, TBaseObject* Hiter, std::int32_t nMagicId,
                                          std::uint8_t nMcType, std::int32_t avPush) {
  // Live must come first because the next test reads the caster. Every refusal returns the damage
  // as it came in.
  if (!combat::Live(Hiter) || !Hiter->CheckPlayer() || nMagicId <= 0 || nMagicId > kMaxMagicId) return nDamage;
  IPlayerCore* p = Hiter->PlayerCore();
  std::uint8_t level = 0;
  if (!p || !p->LearnedMagicLevel(nMagicId, level)) return nDamage;
  // The roll is drawn once here, before the family is known, and the level is the one
  // LearnedMagicLevel filled in.
  TAttachCtx c{*this, *Hiter, nMagicId, level, GameRandom(100), false};
  c.configured = CreatureWorld().SkillCfgValue(nMagicId, 9, 0) > 0;
  // Type 2 slows and types 0 and 4 push; any other type adds nothing.
  if (nMcType == kMcSlow)
    SlowFamily(c, nDamage);
  else if (nMcType == 0 || nMcType == 4)
    PushFamily(c, avPush);
  return nDamage;
}

}  // namespace quarn
