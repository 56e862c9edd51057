// The player's closes and its leave: kicks, emergency and soft closes as
// other threads flag them, the exit label, the log-out steps, the ghost.
// The leaving save (with the quit mark) is queued by the map's player
// manager on the pass after the player became a ghost.
#include "engine/GateOutput.h"
#include "foundation/Log.h"
#include "foundation/wire/Frames.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"

namespace quarn {

namespace {

// A soft close that keeps the way open waits this long for the gate to
// report the connection closed; then the player leaves all the same.
constexpr Tick kSoftClosePendingMs = 10000;

}  // namespace

// True when the player is leaving (or has left): the caller does no more.
bool TPlayObject::RunCloses() {
  if (m_boGhost) return true;
  if (const std::uint8_t code = m_boKickFlag.load()) {
    if (!m_boSendKick.exchange(true)) SendDefMessage(SM_KICK, code, 0, 0, 0, {});
    if (HoldLeaveForKuafu()) return true;
    Leave(StrFormat("kick %d", code).c_str());
    return true;
  }
  if (const std::uint8_t code = m_boEmergencyClose.load()) {
    if (HoldLeaveForKuafu()) return true;
    Leave(StrFormat("emergency close %d", code).c_str());
    return true;
  }
  if (const std::uint8_t code = m_boSoftClose.load()) {
    if (!m_boReconnection.load()) {
      if (HoldLeaveForKuafu()) return true;
      Leave(StrFormat("soft close %d", code).c_str());
      return true;
    }
    // The way back stays open: the client is told, its connection closed;
    // the player waits for the gate's report of the close.
    OutDebugLogF(">>SoftClose %s (%s): %d, reconnection kept", m_sCharName.c_str(), m_sUserID.c_str(), code);
    SendDefMessage(SM_SOFTCLOSE, code, 0, 0, 0, {});
    CloseConnection();
    m_boSoftClose = 0;
    m_dwSoftCloseTick = GetTickCount64();
    if (m_dwSoftCloseTick == 0) m_dwSoftCloseTick = 1;
    return false;
  }
  if (m_dwSoftCloseTick != 0 && TickSince(GetTickCount64(), m_dwSoftCloseTick) >= kSoftClosePendingMs) {
    if (HoldLeaveForKuafu()) return true;
    Leave("close pending");
    return true;
  }
  return false;
}

// Tells the gate to close the client's connection (GM_CLOSE).
void TPlayObject::CloseConnection() {
  const std::int32_t nSocket = uMsg->m_nSocket.load();
  if (nSocket < 0) return;
  if (IGateOutput* out = GateOutput())
    out->AddGateBuffer(uMsg->m_nGateIdx.load(), MakeGateFrame(static_cast<std::uint16_t>(GM_CLOSE), nSocket,
                                                              uMsg->m_nGSocketIdx.load(), 0));
}

void TPlayObject::Leave(const char* why) {
  if (m_boGhost) return;
  OutDebugLogF(">>Logout %s (%s): %s", m_sCharName.c_str(), m_sUserID.c_str(), why);
  m_boReconnection = false;
  SetExitServer(0);
  UserLogonOut();
  if (m_PEnvir) DisappearA();  // off its cell before the sweep may free it
  MakeGhost();
}

// Runs once per leave, whichever way the player leaves.
void TPlayObject::SetExitServer(int reason) {
  if (m_boExitServer) return;
  m_boExitServer = true;
  OutDebugLogF(">>SetExitServer %s reason %d", m_sUserID.c_str(), reason);
  if (!m_boNonePlay) FuncNpcCallEx("@PlayOffLine", {});
}

void TPlayObject::UserLogonOut() {
  if (m_boLogonOutDone) return;
  m_boLogonOutDone = true;
  RetractAllPets();
  RunPlaySteps(TPlayStepKind::LogonOut, *this);
}

void TPlayObject::MakeGhost() {
  if (m_boGhost) return;
  if (!OnOwnerThread()) {
    PostToOwner([](TBaseObject* o) { o->MakeGhost(); });
    return;
  }
  TBaseObject::MakeGhost();
  IEnginePlayer::m_dwGhostTick = TBaseObject::m_dwGhostTick;
}

void TPlayObject::LeftWorld() {
  if (m_boLeftWorld.exchange(true, std::memory_order_acq_rel)) return;
  NotePlayerReleasable();  // the engine's sweep takes it now
}

bool TPlayObject::ReadyToRelease() const { return m_boLeftWorld.load(std::memory_order_acquire); }

// The engine's sweep comes after the map's player manager queued the
// leaving save (ReadyToRelease); the saved variables went to their worker
// as each was set, so nothing waits here.
void TPlayObject::DoSaveSelf() {
  if (!m_boGhostSave && !m_boNonePlay && !m_boDummyObject)
    OutErrorLog(">>DoSaveSelf: " + m_sUserID + " leaves without its map's leaving save");
}

}  // namespace quarn
