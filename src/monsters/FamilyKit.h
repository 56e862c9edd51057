#pragma once
// Small rules the monster families share: the due tests, the power roll,
// the struck notice, whether a candidate in view is seen, the target search
// rule and the distance tests. World thread of the monster's map only.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/globals/CombatHelpers.h"
#include "world/abil/MyAbil.h"
#include "world/creature/AnimalObject.h"

namespace quarn::monfam {

// Delay of the struck notice of a direct blow (ms).
inline constexpr std::uint32_t kStruckNoticeMs = 300;
// The debuff mask that holds a monster in place (move, attack and cast).
inline constexpr std::int32_t kHeldMask = 7;

// A search interval of 1.5 to 3 s.
inline std::int32_t SearchTimeFrom1500() { return 1500 + GameRandom(1500); }

inline std::int64_t NowMs() { return static_cast<std::int64_t>(GetTickCount64()); }
inline std::int64_t Since(std::int64_t now, std::int64_t tick) { return now - tick; }

inline bool HitDue(const TBaseObject& m, std::int64_t now) { return now - m.m_dwHitTick > m.m_nNextHitTime; }
inline bool WalkDue(const TBaseObject& m, std::int64_t now) { return now - m.m_dwWalkTick > m.m_nWalkSpeed; }

// Larger of the x and y distances.
inline std::int32_t Reach(const TBaseObject& a, const TBaseObject& b) {
  return std::max(std::abs(a.m_nCurrX - b.m_nCurrX), std::abs(a.m_nCurrY - b.m_nCurrY));
}
inline bool Within(const TBaseObject& a, const TBaseObject& b, std::int32_t n) { return Reach(a, b) <= n; }

// A valid, live creature (not dead, not a ghost).
inline bool Alive(const TBaseObject* t) { return t && ValidCret(t) && !t->m_boDeath && !t->m_boGhost; }

// The monster's power roll: DC low + Random(high - low + 1), or DC low when
// the high value lies below the low one.
inline std::int64_t PowerRoll(TBaseObject& m) {
  const std::int64_t lo = m.Abil().m_WAbil.DC1, hi = m.Abil().m_WAbil.DC2;
  if (hi < lo) return lo;
  return lo + GameRandom(static_cast<std::int32_t>(hi - lo + 1));
}

// The creature core's power roll with luck over the DC range.
inline std::int64_t LuckPower(TBaseObject& m) {
  const std::int64_t lo = m.Abil().m_WAbil.DC1, hi = m.Abil().m_WAbil.DC2;
  return hi >= lo ? m.GetAttackPower(lo, hi - lo, 1.0, 0) : lo;
}

// GetAttackPower over the DC (or MC) range with rate 1 and flag 0; the low
// value alone when the high one lies below it.
inline std::int64_t DcPower(TBaseObject& m) { return LuckPower(m); }
inline std::int64_t McPower(TBaseObject& m) {
  const std::int64_t lo = m.Abil().m_WAbil.MC1, hi = m.Abil().m_WAbil.MC2;
  return hi >= lo ? m.GetAttackPower(lo, hi - lo, 1.0, 0) : lo;
}
// The MC roll without luck: MC low + Random(high - low + 1), or MC low.
inline std::int64_t McRoll(TBaseObject& m) {
  const std::int64_t lo = m.Abil().m_WAbil.MC1, hi = m.Abil().m_WAbil.MC2;
  if (hi < lo) return lo;
  return lo + GameRandom(static_cast<std::int32_t>(hi - lo + 1));
}

// Cell packed as x in the low 16 bits and y in the high 16 bits.
inline std::int64_t PackCell(std::int32_t x, std::int32_t y) {
  return static_cast<std::int64_t>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) | (static_cast<std::uint32_t>(x) & 0xFFFFu));
}

// The reach rule of the attack operations: without a target false; a
// target that isTarget refuses is dropped (false); in reach (inRange gives
// the direction) act(target, dir) answers; out of reach the target's cell
// becomes the walk goal on the same map, else the target is dropped (false).
template <class IsTarget, class Range, class Act>
bool InReachAttack(TAnimalObject& m, IsTarget isTarget, Range inRange, Act act) {
  TBaseObject* t = m.Getm_TargetCret();
  if (!t) return false;
  if (!isTarget(t)) {
    m.DelTargetCreat(nullptr);
    return false;
  }
  std::uint8_t dir = 0;
  if (inRange(t, dir)) return act(t, dir);
  if (t->m_PEnvir == m.m_PEnvir)
    m.SetTargetXY(t->m_nCurrX, t->m_nCurrY);
  else
    m.DelTargetCreat(nullptr);
  return false;
}

// A due hit stores the hit and focus ticks and strikes; true when it was due.
template <class Strike>
bool DueHit(TAnimalObject& m, Strike strike) {
  const std::int64_t now = NowMs();
  if (!HitDue(m, now)) return false;
  m.m_dwHitTick = now;
  m.m_dwTargetFocusTick = now;
  strike();
  return true;
}

// The attack operation of a family that strikes when inRange(target, dir)
// holds: in range a due hit strikes and ends holy seize (true either way).
template <class Range, class Strike>
bool RangedAttackTarget(TAnimalObject& m, Range inRange, Strike strike) {
  return InReachAttack(
      m, [&m](TBaseObject* t) { return m.IsAttackTarget(t); }, inRange,
      [&](TBaseObject*, std::uint8_t dir) {
        if (DueHit(m, [&] { strike(dir); })) m.BreakHolySeizeMode();
        return true;
      });
}

// The struck notice a monster queues on a creature it damaged directly.
void SendStruckNotice(TBaseObject& victim, TBaseObject& attacker, std::int64_t damage, std::uint32_t delayMs);

// A candidate in view counts when it is not hidden (or the monster has cool
// eye) and not in the stronger hide mode.
inline bool Seen(const TBaseObject& mon, const TBaseObject& c) {
  return (!c.m_boHideMode || mon.m_boCoolEye) && !c.m_boHideModeEX;
}

// Walks the creatures in view from the last to the first, dropping entries
// whose creature no longer lives; stops when f returns true.
void ForEachInView(TBaseObject& mon, const std::function<bool(TBaseObject&)>& f);

// The search rule of the active families: after 8 s, or after 1 s without
// a valid target, the animal's search picks a target.
void SearchRule(TAnimalObject& mon, std::int64_t now);

// The search of a monster without a target: after 1 s without a valid one.
inline void SearchWithoutTarget(TAnimalObject& m, std::int64_t now) {
  if (now - m.m_dwSearchEnemyTick > 1000 && !m.Getm_TargetCret()) {
    m.m_dwSearchEnemyTick = now;
    m.SearchTarget();
  }
}

// A monster that does nothing of its own this step: dead, a ghost, held by
// the debuff mask or actor-locked.
inline bool Idle(TBaseObject& m) { return m.m_boDeath || m.m_boGhost || m.HaveDebuff(kHeldMask) || m.FActorLock; }

// Removes the entries that are no longer valid, dead or ghosts (from the end).
void DropGone(std::vector<TBaseObject*>& list);

// The summoning kings' search: after a search that ran, a danger level above
// the HP fraction x full (and above 0) falls by one and calls a wave; full HP
// restores it. Without a maximum HP the king counts as unhurt.
void DangerSearch(TAnimalObject& king, std::int64_t now, std::int32_t& level, std::int32_t full,
                  const std::function<void()>& callWave);

}  // namespace quarn::monfam
