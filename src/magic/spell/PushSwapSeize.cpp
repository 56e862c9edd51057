// Spells that move creatures by force: the sweep that hits and pushes
// everything around the caster, the fire ball that may push its target,
// the nether swap that moves the caster to the aimed cell and the dragon
// seize that pulls a creature next to the caster.
#include <nlohmann/json.hpp>

#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "magic/spell/SpellArea.h"
#include "world/maps/Envir.h"

namespace quarn {

using namespace spell;

namespace {

constexpr std::int32_t kSweepRange = 2;
constexpr std::int32_t kSweepAimRange = 2;
constexpr std::int32_t kFireBallDelayMs = 600;
constexpr std::int32_t kSwapDelayMs = 500;
constexpr std::int32_t kSeizeDelayMs = 500;
// One bit of m_wDelayMagicMove. It is combined with OR so that other pending moves recorded there
// are kept.
constexpr std::uint16_t kPendingSeize = 2;
constexpr char kSweepPushHint[] = "横扫千军，周围目标 需击退！";

std::string TargetsText(const nlohmann::ordered_json& list) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["Targets"] = list;
  // The replace handler swaps invalid UTF-8 in a user id for a replacement character. The default
  // handler would throw and lose the whole list.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The sweep's push flag of a creature other than the one in front.
bool SweepPushes(TBaseObject* C, TBaseObject* o, bool custom, bool noSameLv, bool noSameZs) {
  const std::int32_t lc = Level(C), lo = Level(o);
  if (IsPlayerRace(o)) {
    const std::int32_t rc = ReLevel(C), ro = ReLevel(o);
    if (!custom && ro > rc) return false;
    if (ro == rc && noSameZs) return false;
    if (lo == lc && noSameLv) return false;
    return true;
  }
  if (custom) return true;
  if (IsMonsterRace(o) && (lo > lc || (lo == lc && noSameLv))) return false;
  return true;
}

}  // namespace

// Nothing is damaged or moved here. For each creature hit, a message with its damage and push flag
// goes to the caster's own queue, and the result is true when at least one creature was hit.
bool TMagicManager::TotalAnnihilation(TBaseObject* C, TUserMagic* um, std::int32_t nTargetX, std::int32_t nTargetY,
                                      std::string& sTargetList, double leup) {
  sTargetList.clear();
  if (!CastReady(C, um)) return false;
  return Guard("TotalAnnihilation", false, [&] {
    const std::int32_t L = um->btLevel;
    std::int64_t extra = 0;
    const bool noSameLv = S(SKILL_TOTALANNIHILATION, 9, 1) == 1;
    const bool noSameZs = S(SKILL_TOTALANNIHILATION, 9, 2) == 1;
    const bool showPush = S(SKILL_TOTALANNIHILATION, 9, 3) == 0;
    const bool custom = S(SKILL_TOTALANNIHILATION, 9, 0) > 0;
    const std::int64_t base = custom ? S(SKILL_TOTALANNIHILATION, 1, L) : 0;
    const std::int64_t loss = custom ? S(SKILL_TOTALANNIHILATION, 2, L) : 0;

    std::int64_t power = 0;
    // When GetFMPower supplies no power, it is rolled from the SC range; the + 1 makes the upper
    // end count, so 10 to 20 spans 11 values. This happens once before the loop, so all targets
    // share the same roll.
    if (!GetFMPower(C, um, power, leup)) {
      const MyAbil& a = C->Abil();
      power = C->GetAttackPower(GetPowerEx(C, MPowEx(um, C), um) + a.GetSc1(), a.GetSc2() - a.GetSc1() + 1, leup,
                                McType(um));
    }
    TBaseObject* front = C->GetPoseCreate(true);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    bool result = false;
    for (TBaseObject* o : ListAround(C, C->m_nCurrX, C->m_nCurrY, kSweepRange)) {
      if (!Live(o) || o->m_boGhost || o->m_boDeath) continue;
      if (custom) {
        std::int64_t chance = base;
        if (Level(o) > Level(C)) {
          // Each level the target is above the caster costs loss points: base 60, loss 5 and 3
          // levels give 45. Below 1 the target is skipped without a roll.
          chance = base - combat::SatMul(Level(o) - Level(C), loss);
          if (chance < 1) continue;
        }
        if (chance < GameRandom(100)) continue;
        extra = S(SKILL_TOTALANNIHILATION, 9, 4);
      }
      if (!C->IsProperTarget(o)) continue;
      std::int64_t damage = 0, push = 0;
      // The creature in front keeps push 0, so it is hit but stays in place. In custom mode it
      // takes the configured damage rather than the rolled power.
      if (o == front) {
        damage = custom ? S(SKILL_TOTALANNIHILATION, 4, L) : power;
      } else {
        push = SweepPushes(C, o, custom, noSameLv, noSameZs) ? 1 : 0;
        if (showPush && push == 1)
          if (IPlayerCore* p = C->PlayerCore()) p->SysMsg(kSweepPushHint, c_Red, t_None);
        // Side targets take 60 percent of the power, or the full power plus extra percent in
        // custom mode: a power of 200 gives 120, or 240 with extra 20.
        damage = custom ? combat::SatAdd(power, combat::SatMul(extra, power) / 100) : combat::SatMul(power, 60) / 100;
      }
      damage = std::max<std::int64_t>(damage, 1);
      // A player whose CanPushHorse says no still takes the damage; only the push is cancelled.
      if (IsPlayerRace(o) && o->PlayerCore() && !o->PlayerCore()->CanPushHorse()) push = 0;
      TOtherParamObj prm;
      // The four values travel as text inside the message, so their order must match the reader of
      // RM_HSQJ: push, damage, aimed cell, aim range.
      prm.Param1 = push;
      prm.Param2 = damage;
      prm.Param3 = Cell(nTargetX, nTargetY);
      prm.Param4 = kSweepAimRange;
      const std::string text = prm.asstring(true);
      if (!text.empty())
        C->Msg().SendDelayMsg(C, RM_HSQJ, 0, 0, 0, CretArg(o), text, 0, SKILL_TOTALANNIHILATION);
      list.push_back({{"TargetId", o->m_sUserID}, {"TargetX", o->m_nCurrX.Get()}, {"TargetY", o->m_nCurrY.Get()}});
      result = true;
    }
    sTargetList = TargetsText(list);
    return result;
  });
}

// T is both input and output. Each failure sets it to null, while a ball that is on its way leaves
// it set. The caller has to look at T to learn whether the ball was launched, because the return
// value answers a different question.
bool TMagicManager::MagHbFireBall(TBaseObject* C, TUserMagic* um, std::int32_t nTargetX, std::int32_t nTargetY,
                                  TBaseObject*& T, double leup) {
  if (!CastReady(C, um) || !Live(T)) {
    T = nullptr;
    return false;
  }
  return Guard("MagHbFireBall", false, [&] {
    if (!C->MagCanHitTarget(C->m_nCurrX, C->m_nCurrY, T)) {
      // The target's user id is needed for the message, so T may be cleared only afterwards. The
      // same holds for the parry branch below.
      C->Msg().SendDefMessage(static_cast<std::uint16_t>(SM_MAGICFAIL), 0, 0, 0, 0, T->m_sUserID);
      T = nullptr;
      return false;
    }
    if (!C->IsProperTarget(T)) {
      T = nullptr;
      return false;
    }
    // The parry is counted in tenths: 3 makes the ball fail on rolls 0, 1 and 2. It also fails
    // when the target has moved more than one cell from the aim, for example to x 52 when x 50 was
    // aimed at.
    if (GameRandom(10) < T->Abil().MagicParry(10) || std::abs(T->m_nCurrX - nTargetX) > 1 ||
        std::abs(T->m_nCurrY - nTargetY) > 1) {
      C->SendAttackEff(3, T->m_sUserID, 0);
      T = nullptr;
      return false;
    }
    const std::int64_t power = MagicAttackRoll(C, um, leup);
    C->Msg().SendDelayMsg(C, RM_DELAYMAGIC, power, Cell(nTargetX, nTargetY), 2, CretArg(T), "", kFireBallDelayMs,
                          C->m_btCurrSkillId);
    // Reports whether the target is a monster. A ball launched at a player therefore returns false
    // with T still set.
    const bool result = IsMonsterRace(T);
    const std::int32_t L = um->btLevel, lc = Level(C), lt = Level(T);
    // Only a lower-level target that is not in stick mode can be pushed. The chance is out of 20:
    // skill level 1 and one level of difference give 3 + 1 + 6 = 10, or half.
    if (lt < lc && !T->m_boStickMode && GameRandom(20) < L * 3 + (lc - lt) + 6) {
      // Skill level 3 rolls -1, 0 or 1, so one roll in three moves the target a cell. Levels 1 and
      // 2 never get above 0.
      const std::int32_t dist = GameRandom(L) - 1;
      if (dist > 0)
        C->Msg().SendDelayMsg(C, RM_DELAYPUSHED, GetNextDirection(C->m_nCurrX, C->m_nCurrY, T->m_nCurrX, T->m_nCurrY),
                              Cell(nTargetX, nTargetY), dist, CretArg(T), "", kFireBallDelayMs, C->m_btCurrSkillId);
    }
    return result;
  });
}

// A percentage to compare with a roll from 0 to 99. The custom rule adds b for each a points of
// the ability and is capped by its own setting: base 40, ability 20, a 10 and b 3 give 46.
std::int64_t spell::NetherSwapChance(TBaseObject* C, std::int32_t L) {
  if (S(SKILL_NETHERSWAP, 9, 0) == 1) {
    std::int64_t chance = S(SKILL_NETHERSWAP, 1, L);
    const std::int32_t a = S(SKILL_NETHERSWAP, 9, 1), b = S(SKILL_NETHERSWAP, 9, 2);
    if (a > 0 && b > 0) chance = combat::SatAdd(chance, combat::SatMul(b, C->Abil().m_MacAckAbil[6] / a));
    return std::min<std::int64_t>(chance, S(SKILL_NETHERSWAP, 9, 3));
  }
  // Level 0 gives 3 / 11, or 27 percent, and level 3 gives 9 / 11, or 82. From level 4 the result
  // is above 100 (12 / 11 gives 109), so the swap roll cannot fail.
  const double steps = L > 3 ? L * 3.0 : L * 2.0 + 3.0;
  return combat::Round(steps / 11.0 * 100.0);
}

bool TMagicManager::MagNetherSwap(TBaseObject* C, TUserMagic* um, std::int32_t nTargetX, std::int32_t nTargetY,
                                  double /*leup*/) {
  if (!CastReady(C, um)) return false;
  return Guard("MagNetherSwap", false, [&] {
    const std::int64_t chance = NetherSwapChance(C, um->btLevel);
    if (GameRandom(100) >= chance) return false;
    TEnvirnoment* e = C->m_PEnvir;
    if (e->CheckInDurancePoint(C->m_nCurrX, C->m_nCurrY)) return false;
    C->Msg().SendRefMsg(RM_SPACEMOVE_FIRE, 0, SKILL_NETHERSWAP, 0, 0, "");
    // The map pointer travels as a plain integer, so the message neither owns the map nor keeps it
    // alive during the 500 ms delay.
    C->Msg().SendDelayMsg(C, RM_MAGNETHERSWAP, 0, nTargetX, nTargetY,
                          static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(e)), "", kSwapDelayMs,
                          um->wMagIdx);
    // Tells the caller whether the aimed cell can be walked on at this moment. The move is already
    // queued by then, whatever the answer.
    return e->CanWalkEx(nTargetX, nTargetY, false, C->m_btThroughHumStatus);
  });
}

// Returns a percentage that may exceed 100 or fall below 0. In custom mode a boss gives -1, which
// CanDouZhuan treats as a refusal.
std::int64_t spell::DouZhuanChance(TBaseObject* C, TBaseObject* T, std::int32_t L) {
  const bool noLevelRule = S(SKILL_DZXY, 6, 0) == 1;
  const bool custom = S(SKILL_DZXY, 6, 2) == 1;
  const std::int32_t lc = Level(C), lt = Level(T);
  const bool playerRule = TakesPlayerRule(T);
  std::int64_t chance = 0;
  if (custom) {
    if (playerRule) {
      chance = S(SKILL_DZXY, 1, L);
      std::int64_t step = S(SKILL_DZXY, 2, L);
      std::int32_t cv = lc, tv = lt;
      // ReLevel decides when the two differ, with its own step per point; otherwise the ordinary
      // levels are compared.
      if (ReLevel(C) != ReLevel(T)) {
        step = S(SKILL_DZXY, 3, L);
        cv = ReLevel(C);
        tv = ReLevel(T);
      }
      // By default the level term only lowers the chance of a weaker caster: 50 with step 5 at 40
      // against 43 gives 35. With option 3 set to 1, a stronger caster gains from it too.
      if (!noLevelRule && (cv < tv || S(SKILL_DZXY, 6, 3) == 1))
        chance = std::max<std::int64_t>(0, combat::SatAdd(chance, combat::SatMul(step, cv - tv)));
    } else {
      if (T->CheckBoss()) return -1;
      chance = S(SKILL_DZXY, 4, L);
      if (!noLevelRule && !(lc >= lt && S(SKILL_DZXY, 6, 3) != 1))
        chance = std::max<std::int64_t>(0, combat::SatAdd(chance, combat::SatMul(S(SKILL_DZXY, 5, L), lc - lt)));
    }
  } else {
    // A lead counts for at most 10 levels, but a deficit has no limit and can make the chance
    // negative. Skill level 2 and a lead of 1 give 14 / 40, or 35 percent, under the player rule
    // and 14 / 30, or 47, otherwise.
    const std::int32_t m = std::min(lc - lt, 10);
    chance = combat::Round((m * 2.0 + L * 3.0 + 6.0) / (playerRule ? 40.0 : 30.0) * 100.0);
  }
  return chance;
}

bool TMagicManager::CanDouZhuan(TBaseObject* C, TBaseObject* T, const TUserMagic* um) {
  const bool noLevelRule = S(SKILL_DZXY, 6, 0) == 1;
  const bool custom = S(SKILL_DZXY, 6, 2) == 1;
  if (C->SameLevelForMagic(T, !noLevelRule, false, custom) == 0) return false;
  const std::int64_t chance = DouZhuanChance(C, T, um->btLevel);
  if (chance < 0) return false;
  return GameRandom(100) < chance;
}

bool TMagicManager::MagicDzxy(TBaseObject* C, TBaseObject* T, TUserMagic* um, std::int32_t nTargetX,
                              std::int32_t nTargetY, double /*leup*/) {
  if (!CastReady(C, um)) return false;
  return Guard("MagicDzxy", false, [&] {
    const bool noSafe = S(SKILL_DZXY, 6, 1) == 1;
    if (Live(T)) {
      if (IsPlayerRace(T) && noSafe && T->InSafeZone()) return false;
    } else {
      const std::int32_t r = ClampRange(combat::Cfg().nSeizeDragonSiteRange);
      // Distances are compared as squares, so no root is needed. With r 3 the start value is 10,
      // and a creature 3 and 2 cells away, at 13, is passed over.
      std::int64_t best = static_cast<std::int64_t>(r) * r + 1;
      std::vector<TBaseObject*> nearest;
      for (TBaseObject* o : ListAround(C, nTargetX, nTargetY, r)) {
        // the caster never seizes itself
        if (!Live(o) || o == C || o->m_boDeath || o->m_boGhost || o->CheckNpc()) continue;
        if (IsPlayerRace(o) && noSafe && o->InSafeZone()) continue;
        const std::int64_t dx = o->m_nCurrX - nTargetX, dy = o->m_nCurrY - nTargetY;
        const std::int64_t d = dx * dx + dy * dy;
        if (d < best) {
          best = d;
          nearest.clear();
        }
        // Runs after the reset above, so a new nearest creature is added to the emptied list and
        // equally near ones join it. One of them is then picked at random.
        if (d == best) nearest.push_back(o);
      }
      if (nearest.empty()) return false;
      T = nearest[static_cast<std::size_t>(GameRandom(static_cast<std::int32_t>(nearest.size())))];
    }
    if (!CanDouZhuan(C, T, um)) return false;
    C->m_wDelayMagicMove |= kPendingSeize;
    // Goes to the caster's queue with T in the sender's place, which is how the message names the
    // creature to pull. The pending bit is set before it is queued.
    C->Msg().SendDelayMsg(T, RM_DELAYSEIZEDRAGON, 0, 0, 0, 0, "", kSeizeDelayMs, 0);
    return true;
  });
}

}  // namespace quarn
