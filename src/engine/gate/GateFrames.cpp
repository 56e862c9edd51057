// Handling of one frame from a gate, by kind.
#include <cstring>

#include "config/ConfigStore.h"
#include "engine/EngineSettings.h"
#include "engine/gate/GateUserSink.h"
#include "engine/gate/RunSocket.h"
#include "engine/gate/SocketThread.h"
#include "foundation/Log.h"
#include "foundation/LogThrottle.h"
#include "foundation/wire/idents/GateIdents.h"

namespace quarn {
namespace {

// The body up to its first zero byte.
std::string_view ZeroText(const std::uint8_t* body, std::size_t len) {
  const auto* p = reinterpret_cast<const char*>(body);
  const void* z = len ? std::memchr(p, 0, len) : nullptr;
  return std::string_view(p, z ? static_cast<std::size_t>(static_cast<const char*>(z) - p) : len);
}

// On the cross server the gate port serves the home servers' links: a user
// is opened and a character taken in only for a home server among the
// partners of its settings (sKuafuServerID), named by the frame.
bool GateKuafuHomeAllowed(std::int32_t nServerId) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg == nullptr || nServerId < 0) return false;
  for (const auto& id : cfg->Runtime().sKuafuServerID)
    if (id.load() == nServerId) return true;
  return false;
}

}  // namespace

void TSocketThread::ExecGateMsg(const TMsgHeader& head, const std::uint8_t* body, std::size_t len) {
  switch (head.wIdent) {
    case GM_OPEN: {
      if (EngineLinkSettings().nKuafuServer == 1 && !GateKuafuHomeAllowed(head.wUserListIndex)) {
        OutErrorLogF("gate[%d]: GM_OPEN of socket %d refused: server %d is not a home server of this cross server",
                     nIndex, head.nSocket, head.wUserListIndex);
        return;
      }
      const std::string addr(ZeroText(body, len));
      const int u = OpenNewUser(head.nSocket, head.wGSocketIdx, addr);
      if (u < 0) {
        OutErrorLogF("gate[%d]: user list full, GM_OPEN of socket %d dropped", nIndex, head.nSocket);
        return;
      }
      m_nUserCount.fetch_add(1, std::memory_order_relaxed);
      SendNewUserMsg(head.nSocket, head.wGSocketIdx, u + 1);
      return;
    }
    case GM_CLOSE:
      CloseUser(head.nSocket);
      return;
    case GM_CHECKCLIENT:
      boSendKeepAlive = true;
      return;
    case GM_DATA:
      HandleData(head, body, len);
      return;
    case GM_RECEIVE_OK:
      return;
    case GM_DATA_KUAFU:
      HandleKuafuData(head, body, len);
      return;
    case GM_DATA_SYS_KUAFU: {
      if (EngineLinkSettings().nKuafuServer != 1) {
        OutErrorLogF("gate[%d]: GM_DATA_SYS_KUAFU on a home server dropped", nIndex);
        return;
      }
      if (len < sizeof(TDefaultMessage)) return;
      IGateUserSink* sink = m_Owner->UserSink();
      if (sink == nullptr) return;
      const TDefaultMessage dm = LoadHead<TDefaultMessage>(body);
      sink->SysKuafuMsg(nIndex, dm,
                        std::string_view(reinterpret_cast<const char*>(body) + sizeof(TDefaultMessage),
                                         len - sizeof(TDefaultMessage)));
      return;
    }
    default:
      return;
  }
}

void TSocketThread::HandleData(const TMsgHeader& head, const std::uint8_t* body, std::size_t len) {
  TGateUserInfo* u = FindUser(head.nSocket, head.wUserListIndex);
  if (u == nullptr) return;
  // The client's, by its address as the gate gave it (the entry may go
  // while the frame is handled).
  const std::string client = u->sIPaddr;
  TLogSourceScope source(client, kLogHandedOn);
  if (!u->Entered()) {
    OutDebugLogF(">>Login: 1 %s", u->sAccount.c_str());
    IGateUserSink* sink = m_Owner->UserSink();
    if (sink == nullptr) {
      OutErrorLogF("gate[%d]: no login handler, data of socket %d dropped", nIndex, head.nSocket);
      return;
    }
    sink->DoClientCertification(nIndex, *u, head.nSocket, ZeroText(body, len));
    return;
  }
  IGateUserSink* sink = u->UserEngine;
  // The cross-server family of the player's queue comes from the
  // cross-server link only; a client's copy would act as one of them.
  if (len >= sizeof(TDefaultMessage)) {
    const std::int32_t ident = LoadHead<TDefaultMessage>(body).Ident;
    if (IsKuafuQueueIdent(ident)) {
      if (!u->boKuafuIdentLogged) {
        u->boKuafuIdentLogged = true;
        OutErrorLogF("gate[%d]: client message %d of socket %d (%s) dropped: an ident of the cross-server messages "
                     "(further ones of this connection are dropped unlogged)",
                     nIndex, ident, head.nSocket, u->sAccount.c_str());
      }
      return;
    }
  }
  const std::string_view all(reinterpret_cast<const char*>(body), len);
  if (sink->ForwardToKuafu(u->PlayObject, len >= sizeof(TDefaultMessage) ? LoadHead<TDefaultMessage>(body)
                                                                          : TDefaultMessage{},
                           all))
    return;
  if (len < sizeof(TDefaultMessage)) return;
  const TDefaultMessage dm = LoadHead<TDefaultMessage>(body);
  const bool hasRest = len > sizeof(TDefaultMessage);
  sink->ProcessUserMessage(u->PlayObject, dm, all.substr(sizeof(TDefaultMessage)), hasRest);
}

void TSocketThread::HandleKuafuData(const TMsgHeader& head, const std::uint8_t* body, std::size_t len) {
  // Only the cross server takes players' messages relayed by home servers;
  // on a home server such a frame could carry a player in past the login.
  if (EngineLinkSettings().nKuafuServer != 1) {
    OutErrorLogF("gate[%d]: GM_DATA_KUAFU on a home server dropped", nIndex);
    return;
  }
  if (!GateKuafuHomeAllowed(head.wGSocketIdx)) {
    OutErrorLogF("gate[%d]: GM_DATA_KUAFU of socket %d refused: server %d is not a home server of this cross server",
                 nIndex, head.nSocket, head.wGSocketIdx);
    return;
  }
  TGateUserInfo* u = FindUser(head.nSocket, head.wUserListIndex);
  if (u == nullptr) return;
  const std::string client = u->sIPaddr;
  TLogSourceScope source(client, kLogHandedOn);
  IGateUserSink* sink = u->UserEngine ? u->UserEngine : m_Owner->UserSink();
  if (sink == nullptr) return;
  if (u->PlayObject == nullptr) {
    u->boCertification = true;
    OutDebugLogF(">>Login_Kuafu: 1 %s, %d", u->sAccount.c_str(), head.wUserListIndex);
    // The arrival's record, packed as the home server sent it.
    sink->AddKuafuData(head.nSocket, u->nGSocketIdx, head.wGSocketIdx,
                       std::string_view(reinterpret_cast<const char*>(body), len));
    return;
  }
  u->boCertification = true;
  if (len < sizeof(TDefaultMessage)) return;
  const TDefaultMessage dm = LoadHead<TDefaultMessage>(body);
  sink->ProcessKuafuUserMessage(u->PlayObject, dm,
                                std::string_view(reinterpret_cast<const char*>(body) + sizeof(TDefaultMessage),
                                                 len - sizeof(TDefaultMessage)));
}

}  // namespace quarn
