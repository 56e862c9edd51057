// The player's change modes and the script's power rate: what modes 3 to 8
// add to the abilities, the run step that ends expired modes (undoing the
// flag each one set) and counts the power rate down, and the due tick of
// the next end.
#include "player/move/PlayModes.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "engine/MsgManage.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObjectOwned.h"
#include "world/creature/CreatureServices.h"

namespace quarn {

namespace {

// Each mode id, counted from 1, owns the slot at id - 1 of an array on the creature, and the mode
// runs while that slot's nTime is above 0. Starting a mode fills its slot or sets its flag; the
// run step compares end times with the Unix clock, undoes what has expired and then has the
// abilities recalculated. The power rate keeps its own countdown in whole seconds on the tick
// clock. RegisterPlayModeSteps must have run for the step to be hooked in.
TChangeMode& PlayModeEntry(TBaseObject& o, int id) { return o.m_wStatusArrValue3[static_cast<std::size_t>(id - 1)]; }

bool PlayModeRuns(const TChangeMode& m) { return m.nTime > 0; }

void PlayModeStep(TPlayObject& p) {
  const Tick now = GetTickCount64();
  if (EndExpiredChangeModes(p, GetUnixTime())) {
    p.RecalcAbilitys(true);
    p.StatusChanged();
  }
  RunPowerRate(p, now);
}

}  // namespace

// Only modes 9 and 10 get their end time written here; for the others nTime is left untouched. The
// slot is fetched before the switch can refuse an id, so the id must already be in range. False
// means the id has no start here, as with 11 or 22.
bool StartSharedChangeMode(TBaseObject& o, int id, std::int64_t secs, std::int32_t until, std::int32_t value,
                           std::int32_t param) {
  constexpr std::int32_t kLockBuff = 71, kNpcLockBuff = 69;
  TChangeMode& m = PlayModeEntry(o, id);
  ICreatureBuff* buff = o.Buff();
  switch (id) {
    case 1: o.m_boSuperMan = true; return true;
    case 2:
      o.m_boObMode = true;
      o.Msg().SendRefMsg(RM_DISAPPEAR, 1, 1, 1, 1, "");
      return true;
    case 3: case 4: case 5: case 6: case 7: case 8: case 23: case 24: m.nValue = value; return true;
    case 9:
      // A duration below one second leaves hitting and casting allowed; from 1 up both are
      // blocked.
      o.m_boCanHit = o.m_boCanSpell = secs < 1;
      m.nTime = until;
      if (buff) buff->AddBuff(kLockBuff, secs);
      return true;
    case 10:
      o.m_boNpcLock = true;
      m.nTime = until;
      if (buff) buff->AddBuff(kNpcLockBuff, secs);
      return true;
    case 12: case 13: case 18: case 20: case 21:
      m.nRate = value;
      m.nParam = param;
      return true;
    case 14: o.m_boUnParalysis = true; return true;
    default: return false;
  }
}

// Adds on top of the current working abilities, so calling it twice without rebuilding them would
// count each mode twice. Values may be negative: MaxHP 500 with a mode 3 value of -800 ends at 0.
void AddChangeModeAbil(TBaseObject& o) {
  MyAbil& a = o.Abil();
  TAbility& w = a.m_WAbil;
  auto value = [&o](int id) -> std::int64_t {
    const TChangeMode& m = PlayModeEntry(o, id);
    // Ending a mode clears only nTime and leaves nValue behind, so a stopped mode has to be read
    // as 0 here.
    return PlayModeRuns(m) ? m.nValue : 0;
  };
  w.MaxHP = std::max<std::int64_t>(w.MaxHP + value(3), 0);
  w.MaxMP = std::max<std::int64_t>(w.MaxMP + value(4), 0);
  w.DC2 = std::max<std::int64_t>(w.DC2 + value(5), 0);
  w.MC2 = std::max<std::int64_t>(w.MC2 + value(6), 0);
  w.SC2 = std::max<std::int64_t>(w.SC2 + value(7), 0);
  a.m_nHitSpeed = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(static_cast<std::int64_t>(a.m_nHitSpeed) + value(8), INT32_MIN, INT32_MAX));
}

bool EndChangeMode(TBaseObject& o, int id) {
  if (id < 1 || id > kChangeModeLast) return false;
  TChangeMode& m = PlayModeEntry(o, id);
  // A mode that is not running returns before the switch, so a flag it shares with other code is
  // not reset.
  if (!PlayModeRuns(m)) return false;
  m.nTime = 0;
  switch (id) {
    case 1: o.m_boSuperMan = false; break;
    case 2:
      o.m_boObMode = false;
      o.Msg().SendRefMsg(RM_TURN, o.m_btDirection, o.m_nCurrX, o.m_nCurrY, 0, "");
      break;
    case 9:
      o.m_boCanHit = true;
      o.m_boCanSpell = true;
      break;
    case 10: o.m_boNpcLock = false; break;
    case 14: o.m_boUnParalysis = false; break;
    case 15: o.m_boUnSettle = false; break;
    case 16: o.m_boUnMode12 = false; break;
    case 17: o.m_boUnMode13 = false; break;
    case 22:
      o.m_boHideMode = false;
      o.m_boTransparent = false;
      break;
    default: break;
  }
  return true;
}

bool EndExpiredChangeModes(TBaseObject& o, std::int64_t nowUnix) {
  bool ended = false;
  for (int id = 1; id <= kChangeModeLast; ++id) {
    const TChangeMode& m = PlayModeEntry(o, id);
    // The end second itself still counts: nTime 100 runs at 100 and ends at 101. EndChangeMode
    // stands left of the || so that it is called even after an earlier mode has ended.
    if (PlayModeRuns(m) && m.nTime != kChangeModeForever && m.nTime < nowUnix) ended = EndChangeMode(o, id) || ended;
  }
  return ended;
}

void RunPowerRate(TPlayObject& p, Tick now) {
  if (p.m_dwPowerRateTime == 0) {
    // While idle the tick follows the clock, so idle time is not charged to a rate started later.
    p.m_dwPowerRateTick = now;
    return;
  }
  if (TickSince(now, p.m_dwPowerRateTick) < 1000) return;
  const std::uint64_t secs = TickSince(now, p.m_dwPowerRateTick) / 1000;
  // Advancing by whole seconds keeps the remainder: after 2500 ms, 2 seconds are taken and 500 ms
  // carry over.
  p.m_dwPowerRateTick += secs * 1000;
  p.m_dwPowerRateTime = p.m_dwPowerRateTime > secs ? static_cast<std::uint32_t>(p.m_dwPowerRateTime - secs) : 0;
  if (p.m_dwPowerRateTime == 0) {
    p.m_nPowerRate = TPlayObject::kNormalPowerRate;
    p.SysMsg("攻击力倍数恢复正常...", c_Green, t_Hint);
  }
}

// With nTime 100 at Unix second 98 the result is now + 3000; an overdue mode gives now, and the
// largest Tick means no end is pending.
Tick ChangeModeDue(const TBaseObject& o, Tick now) {
  Tick due = std::numeric_limits<Tick>::max();
  const std::int64_t unix = GetUnixTime();
  for (int id = 1; id <= kChangeModeLast; ++id) {
    const TChangeMode& m = o.m_wStatusArrValue3[static_cast<std::size_t>(id - 1)];
    if (!PlayModeRuns(m) || m.nTime == kChangeModeForever) continue;
    // The second after the end time, when the run sees it passed.
    const std::int64_t left = std::max<std::int64_t>(static_cast<std::int64_t>(m.nTime) + 1 - unix, 0);
    due = std::min(due, now + static_cast<Tick>(left) * 1000);
  }
  return due;
}

// ---- the boosts the recalculation reads -----------------------------------------

void TPlayObject::ForEachTempAbil(const TAbilPairSink& sink) const {
  // Expired boosts are skipped, not removed. The sink runs inside the loop over m_TempAbils, so it
  // must not add or remove entries there.
  const TCretOwned* owned = OwnedIfAny();
  if (!owned) return;
  const Tick now = GetTickCount64();
  for (const auto& [id, boost] : owned->m_TempAbils)
    if (boost.nLast > now && boost.nValue != 0) sink(boost.nID, boost.nValue);
}

bool TPlayObject::GetTimedAbil(std::int64_t (&values)[TIMED_ABIL_SLOTS]) const {
  for (int i = 0; i < TIMED_ABIL_SLOTS; ++i) values[i] = m_wStatusArrValue2[static_cast<std::size_t>(i)];
  return true;
}

// Here 0 means that nothing is pending, unlike ChangeModeDue, so the two results can't go into one
// minimum unchecked.
Tick TPlayObject::NextTempAbilEnd() const {
  const TCretOwned* owned = OwnedIfAny();
  if (!owned) return 0;
  const Tick now = GetTickCount64();
  Tick next = 0;
  for (const auto& [id, boost] : owned->m_TempAbils)
    if (boost.nLast > now && (next == 0 || boost.nLast < next)) next = boost.nLast;
  return next;
}

void RegisterPlayModeSteps() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterPlayStep(TPlayStepKind::Run, "change modes and power rate", &PlayModeStep); });
}

}  // namespace quarn
