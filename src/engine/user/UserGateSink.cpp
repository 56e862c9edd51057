/*
 * Carries gate events into the user engine and engine sends back out to the gates. A login text
 * goes through the handshake, whose result is written into the gate's user entry. Later client
 * messages go to m_Users, or over the cross-server link while a player is travelling. Lost
 * connections are only recorded on the player as close codes. The gates know players as
 * TPlayObject, so m_Factory converts them first, and a null result is tolerated.
 */
#include "engine/user/UserGateSink.h"

#include "engine/gate/GateInfo.h"
#include "engine/gate/RunSocket.h"
#include "engine/login/LoginHandshake.h"
#include "engine/user/KuafuLink.h"
#include "engine/user/KuafuServices.h"
#include "engine/user/UserEngine.h"
#include "foundation/Log.h"
#include "foundation/globals/GameHelpers.h"

namespace quarn {

void TUserGateSink::DoClientCertification(int nGateIdx, TGateUserInfo& user, std::int32_t nSocket,
                                          std::string_view text) {
  TLoginConn conn;
  conn.sAccount = user.sAccount;
  conn.sIPaddr = user.sIPaddr;
  conn.nGSocketIdx = user.nGSocketIdx;
  conn.nGateIdx = nGateIdx;
  conn.nSocket = nSocket;
  TCertResult r = m_Handshake.DoClientCertification(conn, text);
  switch (r.Outcome) {
    // Leaves the user entry exactly as it was.
    case TCertOutcome::Ignored:
      return;
    case TCertOutcome::Certified:
      user.boCertification = true;
      user.sAccount = r.sAccount;
      user.nSessionID = r.nSessionID;
      user.nClientVersion = r.nClientVersion;
      return;
    case TCertOutcome::Refused:
      // Further frames of the socket find the entry disabled until the
      // slot releases it.
      user.sAccount = r.sAccount;
      // Cleared before CloseUser, so the entry is already uncertified when the close is requested.
      user.boCertification = false;
      m_Gates.CloseUser(nGateIdx, nSocket);
      return;
  }
}

void TUserGateSink::AddKuafuData(std::int32_t nSocket, std::int32_t nGateIdx, std::int32_t nCheckCode,
                                 std::string_view packed) {
  if (!m_Kuafu) {
    OutErrorLogF("gate[%d]: cross-server arrival of socket %d dropped: no cross-server services", nGateIdx, nSocket);
    return;
  }
  // Passed as pointer and size, so zero bytes inside the packed data do not cut it short.
  m_Kuafu->AddKuafuData(nSocket, nGateIdx, nCheckCode, packed.data(), packed.size());
}

void TUserGateSink::SysKuafuMsg(int nGateIdx, const TDefaultMessage& head, std::string_view rest) {
  if (!m_Kuafu) {
    OutErrorLogF("gate[%d]: cross-server message %d dropped: no cross-server services", nGateIdx, head.Ident);
    return;
  }
  m_Kuafu->SysKuafuMsg(nGateIdx, head, rest);
}

void TUserGateSink::ProcessUserMessage(TPlayObject* player, const TDefaultMessage& head, std::string_view rest,
                                       bool) {
  m_Users.ProcessUserMessage(player, head, rest);
}

// Same path as ProcessUserMessage, with the extra true marking the message as one from the
// cross-server side.
void TUserGateSink::ProcessKuafuUserMessage(TPlayObject* player, const TDefaultMessage& head, std::string_view rest) {
  m_Users.ProcessUserMessage(player, head, rest, true);
}

// True means the message has been dealt with, even if it was dropped; false means it is not one
// for the link. A null player gives false, because dynamic_cast of null yields null.
bool ForwardKuafuClientMsg(IEnginePlayer* p, const TDefaultMessage& head, std::string_view body) {
  auto* kp = dynamic_cast<IKuafuPlayer*>(p);
  if (kp == nullptr || !kp->IsKuafu()) return false;
  // The body must be long enough for a whole message header; anything shorter is declined rather
  // than forwarded.
  if (body.size() < sizeof(TDefaultMessage)) return false;
  if (!IsKuafumsg(static_cast<std::uint16_t>(head.Ident), dynamic_cast<IKuafuMsgPlayer*>(p))) return false;
  if (kp->IsWaitKuafu()) return true;  // the move is under way: dropped
  IKuafuLink* link = KuafuLink();
  // A missing link and a refused forward end alike: the loss is logged and the message still
  // counts as handled.
  if (link == nullptr || !link->ForwardClientMsg(p->AsPlayObject(), body))
    OutErrorLogF("[TUserGateSink] message %d of travelling %s dropped: the cross-server link does not carry it",
                 head.Ident, p->CharName().c_str());
  return true;
}

bool TUserGateSink::ForwardToKuafu(TPlayObject* player, const TDefaultMessage& head, std::string_view body) {
  return ForwardKuafuClientMsg(m_Factory.FromPlayObject(player), head, body);
}

std::string TUserGateSink::PlayerAccount(TPlayObject* player) {
  IEnginePlayer* p = m_Factory.FromPlayObject(player);
  // An unknown player gives an empty account.
  return p ? p->Account() : std::string();
}

void TUserGateSink::UserConnectionClosed(TPlayObject* player) {
  if (IEnginePlayer* p = m_Factory.FromPlayObject(player)) {
    if (p->m_boOffLinePlay.load()) return;  // offline play keeps it without its connection
    // The reverse of KickWhere, which sets this flag together with its soft close code.
    p->m_boReconnection = false;
    p->m_boSoftClose = 31;
  }
}

// Losing the gate sets an emergency close, where a single closed connection sets a soft one.
// Players in offline play are kept in both cases.
void TUserGateSink::GateConnectionLost(TPlayObject* player) {
  if (IEnginePlayer* p = m_Factory.FromPlayObject(player); p && !p->m_boOffLinePlay.load()) p->m_boEmergencyClose = 41;
}

void TRunSocketUserGate::SetGateUserList(int nGateIdx, std::int32_t nSocket, TPlayObject* PlayObject) {
  m_Gates.SetGateUserList(nGateIdx, nSocket, PlayObject);
}

void TRunSocketUserGate::SendWorldMsg(const TDefaultMessage& defMsg, std::string_view sMsg) {
  m_Gates.SendWorldMsg(defMsg, sMsg);
}

void TRunSocketUserGate::CloseUser(int nGateIdx, std::int32_t nSocket) { m_Gates.CloseUser(nGateIdx, nSocket); }

}  // namespace quarn
