// The player's walk, run, horse run and turn as the client asks for them.
// The server keeps the intervals: a request that comes before the
// player's interval has passed is refused with SM_MOVEFAIL (x, y and
// direction of where the player really stands), as is a step to a cell
// that is not the next one, a blocked run, or a run under too much weight.
// A refusal never kicks; bad input gets one debug line.
#include <cmath>
#include <cstdlib>
#include <exception>

#include "config/ConfigStore.h"
#include "world/maps/MapSideTables.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "player/PlayScriptHost.h"
#include "world/abil/MyAbil.h"
#include "world/creature/Directions.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

// Buff action bit that forbids walking.
constexpr std::uint64_t kMvDisWalk = 1;
// A script may not make an interval shorter than this.
constexpr std::int64_t kMvLeastInterval = 100;
// Cells a horse covers in one run.
constexpr std::int32_t kHorseRunCells = 3;

// The through-flags a player walks with (the same rules as one step).
std::int32_t PlayerThroughFlags(TBaseObject& p, bool& bRun) {
  const TGameConfig* cfg = g_DataConfig.Get();
  const bool bSafe = cfg && cfg->boSafeZoneRunAll && p.InSafeZone();
  bRun = cfg && (cfg->boDiableHumanRun || (p.m_btPermission >= 6 && cfg->boGMRunAll) ||
                 (bSafe && !cfg->boDisRunSafeZoneNpc && !cfg->boDisRunSafeZoneStall && !cfg->boDisRunSafeZoneOffline));
  if (p.m_btThroughHumStatus != 0) return -1;
  std::int32_t f = 0;
  if (cfg && cfg->boRunHuman) f |= 1;
  if (cfg && cfg->boRunMon) f |= 2;
  if (cfg && cfg->boHumRunCort) f |= 4;
  if (bSafe) f |= 7;
  return f;
}

bool PlayerCanStepOn(TBaseObject& p, std::int32_t x, std::int32_t y) {
  if (p.m_PEnvir == nullptr || !p.m_PEnvir->InMap(x, y)) return false;
  bool bRun = false;
  const std::int32_t f = PlayerThroughFlags(p, bRun);
  if (f < 0) return p.m_PEnvir->CanWalkEx(x, y, bRun, p.m_btThroughHumStatus);
  return p.m_PEnvir->CanWalkWithFlag(x, y, bRun, f);
}

}  // namespace

std::int64_t TPlayObject::ApplySpeedRate(int nKind, std::int64_t nInterval) const {
  if (nKind < 0 || nKind > 2) return nInterval;
  const std::int32_t r = m_SpeedRate[nKind];
  if (r == 0) return nInterval;
  const Tick end = m_SpeedRateTick[nKind];
  if (end != 0 && GetTickCount64() > end) return nInterval;
  std::int64_t v = nInterval;
  if (m_SpeedRateTag[nKind] == 0)
    v = nInterval - std::llround(static_cast<double>(nInterval) * r / 10.0);
  else if (r > 0)
    v = std::llround(static_cast<double>(nInterval) * 100.0 / r);
  return v < kMvLeastInterval ? kMvLeastInterval : v;
}

std::int64_t TPlayObject::WalkInterval() const { return ApplySpeedRate(kSpeedMove, m_nWalkSpeed); }

bool TPlayObject::MoveTooEarly(Tick now) const {
  return m_boMoveTicked && static_cast<std::int64_t>(TickSince(now, m_dwMoveTick)) < WalkInterval();
}

void TPlayObject::SendMoveFail() {
  SendDefMessage(SM_MOVEFAIL, 0, m_nCurrX, m_nCurrY, m_btDirection, "");
}

TMoveRefusal TPlayObject::MoveRefusal(std::int32_t nX, std::int32_t nY, std::int32_t nCells, Tick now) {
  if (m_boDeath || m_boGhost || Abil().GetHP() <= 0) return TMoveRefusal::Dead;
  if (m_boStallFlag) return TMoveRefusal::Stall;
  if (m_PEnvir == nullptr || !m_PEnvir->InMap(nX, nY)) return TMoveRefusal::BadCell;
  const std::int32_t dx = nX - m_nCurrX, dy = nY - m_nCurrY;
  const std::int32_t adx = std::abs(dx), ady = std::abs(dy);
  const std::int32_t n = std::max(adx, ady);
  // One of the eight lines, as far as the request may go.
  if (n == 0 || n > nCells || (adx != 0 && ady != 0 && adx != ady) || (adx != 0 && adx != n) ||
      (ady != 0 && ady != n))
    return TMoveRefusal::NotNext;
  if (MoveTooEarly(now)) return TMoveRefusal::TooEarly;
  if (m_boHolySeize || (m_Buff && (m_Buff->m_nDisAction & kMvDisWalk) != 0)) return TMoveRefusal::Held;
  return TMoveRefusal::None;
}

bool TPlayObject::Overweight() {
  const TAbility& w = Abil().m_WAbil;
  return w.MaxWeight > 0 && w.Weight > w.MaxWeight;
}

void TPlayObject::AfterMoveLabel(bool boRun) {
  // The per-step labels run only when the function script defines them.
  const char* label = boRun ? "@Run" : "@Walk";
  if (PlayerScriptHost().ProbeFuncLable(boRun ? "@RUN" : "@WALK") == 2) FuncNpcCall(label);
  // The map events of walking (4) and running (5).
  const std::int32_t kind = boRun ? 5 : 4;
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg && cfg->boMapEvent && MapSideTables().MapEventOn(static_cast<std::size_t>(kind))) CheckMapEvent(kind);
}

bool TPlayObject::ClientWalkXY(std::int32_t /*wIdent*/, std::int32_t nX, std::int32_t nY, bool /*boHorse*/,
                               std::int32_t& dwDelayTime) {
  dwDelayTime = 0;
  const Tick now = GetTickCount64();
  TMoveRefusal why = MoveRefusal(nX, nY, 1, now);
  if (why == TMoveRefusal::None) {
    const std::uint8_t dir = static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, nX, nY));
    if (WalkTo(dir, false) && m_nCurrX == nX && m_nCurrY == nY) {
      m_dwMoveTick = now;
      m_boMoveTicked = true;
      AfterMoveLabel(false);
      return true;
    }
    why = TMoveRefusal::Blocked;
  }
  m_LastMoveRefusal = why;
  return false;
}

bool TPlayObject::RunSteps(std::int32_t nX, std::int32_t nY, std::int32_t nIdent) {
  const std::uint8_t dir = static_cast<std::uint8_t>(GetNextDirection(m_nCurrX, m_nCurrY, nX, nY));
  std::int32_t sx = 0, sy = 0;
  if (!DirStep(dir, sx, sy)) return false;
  // Every cell on the way has to be free, the last one too.
  for (std::int32_t x = m_nCurrX + sx, y = m_nCurrY + sy;; x += sx, y += sy) {
    if (!PlayerCanStepOn(*this, x, y)) return false;
    if (x == nX && y == nY) break;
  }
  m_btDirection = dir;
  const std::int32_t oldX = m_nCurrX, oldY = m_nCurrY;
  if (m_PEnvir->MoveToMovingObject(oldX, oldY, this, nX, nY, false, true) <= 0) return false;
  m_nCurrX = nX;
  m_nCurrY = nY;
  if (!Walk(nIdent)) {
    // A gate refused the player: back to where the run started.
    if (m_PEnvir) {
      m_PEnvir->DeleteFromMap(m_nCurrX, m_nCurrY, OS_MOVINGOBJECT, this);
      m_nCurrX = oldX;
      m_nCurrY = oldY;
      m_PEnvir->AddToMap(m_nCurrX, m_nCurrY, OS_MOVINGOBJECT, this);
    }
    return false;
  }
  if (m_boMoveClearHide && m_wStatusTimeArr[STATE_TRANSPARENT] > 0) m_wStatusTimeArr[STATE_TRANSPARENT] = 1;
  OnPosChange(2, dir);
  return true;
}

bool TPlayObject::RunTo(std::int32_t nX, std::int32_t nY, std::int32_t nCells, std::int32_t nIdent, bool boHorse) {
  const Tick now = GetTickCount64();
  TMoveRefusal why = MoveRefusal(nX, nY, nCells, now);
  if (why == TMoveRefusal::None && boHorse && m_dwHorseAppr == 0) why = TMoveRefusal::OnFoot;
  if (why == TMoveRefusal::None && Overweight()) why = TMoveRefusal::Overweight;
  if (why == TMoveRefusal::None) {
    if (RunSteps(nX, nY, nIdent)) {
      m_dwMoveTick = now;
      m_boMoveTicked = true;
      AfterMoveLabel(true);
      return true;
    }
    why = TMoveRefusal::Blocked;
  }
  m_LastMoveRefusal = why;
  return false;
}

bool TPlayObject::ClientRunXY(std::int32_t /*wIdent*/, std::int32_t nX, std::int32_t nY, std::int32_t /*nFlag*/,
                              std::int32_t& dwDelayTime) {
  dwDelayTime = 0;
  return RunTo(nX, nY, 2, RM_RUN, false);
}

bool TPlayObject::ClientHorseRunXY(std::int32_t /*wIdent*/, std::int32_t nX, std::int32_t nY,
                                   std::int32_t& dwDelayTime) {
  dwDelayTime = 0;
  return RunTo(nX, nY, kHorseRunCells, RM_HORSERUN, true);
}

bool TPlayObject::ClientTurn(std::int32_t nDir) {
  if (nDir < 0 || nDir > 7) {
    OutDebugLogF("[Player] %s: turn to a bad direction %d dropped", m_sCharName.c_str(), nDir);
    return false;
  }
  if (m_boDeath || m_boGhost || m_boStallFlag || m_PEnvir == nullptr) return false;
  const Tick now = GetTickCount64();
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int64_t interval = cfg ? cfg->dwTurnIntervalTime : 0;
  if (m_dwTurnTick != 0 && static_cast<std::int64_t>(TickSince(now, m_dwTurnTick)) < interval) return false;
  m_dwTurnTick = now;
  TurnTo(static_cast<std::uint8_t>(nDir));
  return true;
}

void TPlayObject::BaseObjectMove(const std::string& sMap, std::int32_t nX, std::int32_t nY, std::int32_t nKind) {
  const std::string map = sMap.empty() ? m_sMapName : sMap;
  if (nX <= 0 && nY <= 0) {
    TBaseObject::MapRandomMove(map, nKind);
    return;
  }
  TBaseObject::SpaceMove(map, nX, nY, nKind);
}

}  // namespace quarn
