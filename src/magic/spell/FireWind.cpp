// The fire wind: the caster pushes away the creatures next to it and
// strikes them; players pushing players follow the push rule set.
#include <vector>

#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/SpellArea.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn {

using namespace spell;

namespace firewind {

// Pushes and strikes the creatures within one cell of the caster. MagFireWind takes power, chance
// and distance from the skill settings when setting (9, 0) is 1, and from built-in formulas
// otherwise. It then walks a copy of the caster's view list, and each creature must pass a filter,
// a chance test, the target check and the push callback before it is moved. The damage is queued
// after the move, so it is aimed at the landing cell. PlayerPush and its helpers serve only the
// configured mode, with a player on both sides.
constexpr std::int32_t kSkill = SKILL_FIREWIND;
constexpr std::int32_t kReach = 1;
constexpr std::uint32_t kHitDelayMs = 400;
constexpr std::int64_t kCellShow = 270;

// The level test of the player rules: the caster above, else the gap's cut.
bool LevelTest(TBaseObject* C, TBaseObject* B, std::int64_t c) {
  if (Level(C) > Level(B)) return GameRandom(100) < c;
  // The gap counts in whole steps of d levels. With d = 5, 10 points per step and a gap of 12, 12
  // / 5 gives 2 steps and the chance drops by 20. Equal levels cut nothing.
  if (const std::int32_t d = S(kSkill, 9, 3); d > 0) {
    c -= static_cast<std::int64_t>(S(kSkill, 9, 4)) * ((Level(B) - Level(C)) / d);
    return GameRandom(100) < c;
  }
  return false;
}

// The rebirth cut of rules 2 and 5 (a divisor of 0 cuts nothing and is not used).
std::int64_t ReLevelCut(TBaseObject* C, TBaseObject* B, std::int64_t c) {
  return c - static_cast<std::int64_t>(S(kSkill, 9, 2)) * ((ReLevel(B) - ReLevel(C)) / S(kSkill, 9, 1));
}

bool PlayerPush(TBaseObject* C, TBaseObject* B, std::int64_t chance) {
  switch (C->GetRePushRule(kSkill, C, B)) {
    case 1: return GameRandom(100) < chance;
    case 2:
      // Without a positive divisor, rule 2 falls back to the level test, while rule 5 refuses the
      // push.
      if (S(kSkill, 9, 1) > 0) return GameRandom(100) < ReLevelCut(C, B, chance);
      return LevelTest(C, B, chance);
    case 3: return Level(C) > Level(B) && GameRandom(100) < chance;
    case 4: return LevelTest(C, B, chance);
    case 5:
      if (ReLevel(B) > ReLevel(C) && S(kSkill, 9, 1) > 0) return GameRandom(100) < ReLevelCut(C, B, chance);
      return false;
    default: return false;
  }
}

}  // namespace firewind

using namespace firewind;

std::int32_t TMagicManager::MagFireWind(TBaseObject* PlayObject, TUserMagic* UserMagic, std::int32_t /*n*/) {
  if (!CastReady(PlayObject, UserMagic)) return 0;
  return Guard("MagFireWind", 0, [&] {
    TBaseObject* C = PlayObject;
    const std::int32_t L = UserMagic->btLevel;
    const bool configured = S(kSkill, 9, 0) == 1;
    std::int64_t power = 0, chance = 0;
    std::int32_t distance = 0;
    if (configured) {
      power = S(kSkill, 1, L);
      chance = S(kSkill, 2, L);
      distance = S(kSkill, 3, L);
    } else {
      // The max makes levels 0 and 1 push equally far.
      distance = std::max(L - 1, 0) + GameRandom(2) + 1;
      power = L + 1;
      if (L > 3) {
        const TAbility& base = C->Abil().m_Abil;
        const auto spread = static_cast<std::int32_t>(base.MC2 - base.MC1);
        // At level 4 with MC1 50 and a roll of 30, this adds 50 + 30 * 0.1 * 4 = 62 to the 5
        // already there.
        power += combat::Round(static_cast<double>(base.MC1) + GameRandom(spread) * 0.1 * L);
      }
    }
    TRingPool pool(*this, C, UserMagic);
    const bool sameLv = combat::Cfg().bMagPushSamelv;
    // the pushes change the view list: walk a copy, last to first
    const std::vector<TBaseObject*> seen(C->m_VisibleActors.Values(),
                                         C->m_VisibleActors.Values() + C->m_VisibleActors.Count());
    std::int32_t count = 0;
    for (std::size_t i = seen.size(); i-- > 0;) {
      TBaseObject* B = seen[i];
      if (!Live(B) || std::abs(B->m_nCurrX - C->m_nCurrX) > kReach || std::abs(B->m_nCurrY - C->m_nCurrY) > kReach ||
          B->m_boDeath || B == C || B->CheckBoss() || B->m_boStickMode)
        continue;
      bool push = false;
      // At level 3 and two levels above the target the bar is 9 + 2 + 6 = 17; twenty levels below,
      // it is -5 and the push fails.
      if (!configured)
        push = GameRandom(20) < 3 * L + (Level(C) - Level(B)) + 6;
      else if (C->CheckPlayer() && B->CheckPlayer())
        push = PlayerPush(C, B, chance);
      else
        push = C->GetCanPushMonByRule(kSkill, static_cast<std::int32_t>(chance), C, B);
      if (!push || !C->IsProperTarget(B)) continue;
      // The configured mode skips the level check, since its chance rules have already decided.
      const bool allowed = configured || C->HighLevelForMagic(B, sameLv, true);
      if (!MagPushFuncCall(B, C, UserMagic->wMagIdx, allowed, 1)) continue;
      if (B->m_MagicState.boSteelBody || B->CheckStall("")) continue;
      const auto dir = static_cast<std::uint8_t>(GetNextDirection(C->m_nCurrX, C->m_nCurrY, B->m_nCurrX, B->m_nCurrY));
      // The direction must be taken before this call moves B. The result is not tested, so a
      // creature that moved 0 cells is still struck and counted.
      const std::int32_t moved = B->CharPushed(dir, distance, 1);
      B->Msg().SendRefMsg(RM_PUSH, TBaseObject::GetBackDir(dir), B->m_nCurrX, B->m_nCurrY,
                          static_cast<std::int64_t>(moved) * kCellShow, "", UserMagic->wMagIdx);
      C->Msg().SendDelayMsg(C, RM_DELAYMAGIC, power, CellOf(B), distance + 1, CretArg(B), "", kHitDelayMs, kSkill);
      ++count;
      pool.Add(B, power);
    }
    pool.Finish();
    return count;
  });
}

}  // namespace quarn
