#pragma once
// Joins the gate link to the login handshake and the user engine: data of
// connections without a player goes to the handshake, whose outcome is
// applied to the connection's entry; client messages of players go to the
// user engine's routing; connection losses become the players' close codes.
// TRunSocketUserGate gives the user engine the gate table's two calls.
#include "engine/gate/GateUserSink.h"
#include "engine/user/EnginePlayer.h"

namespace quarn {

class TRunSocket;
class TLoginHandshake;
class TUserEngine;
class TKuafuServices;

class TUserGateSink : public IGateUserSink {
 public:
  TUserGateSink(TRunSocket& gates, TLoginHandshake& handshake, TUserEngine& users, IPlayObjectFactory& factory)
      : m_Gates(gates), m_Handshake(handshake), m_Users(users), m_Factory(factory) {}

  void DoClientCertification(int nGateIdx, TGateUserInfo& user, std::int32_t nSocket,
                             std::string_view text) override;
  void ProcessUserMessage(TPlayObject* player, const TDefaultMessage& head, std::string_view rest,
                          bool hasRest) override;
  void ProcessKuafuUserMessage(TPlayObject* player, const TDefaultMessage& head, std::string_view rest) override;
  std::string PlayerAccount(TPlayObject* player) override;
  void UserConnectionClosed(TPlayObject* player) override;
  void GateConnectionLost(TPlayObject* player) override;
  // A travelling player's message that belongs to the cross server goes
  // there through the link (dropped while the trip is still starting).
  bool ForwardToKuafu(TPlayObject* player, const TDefaultMessage& head, std::string_view body) override;
  // Cross server: arrivals and system messages of the home servers' links
  // go to the user engine's cross-server services (set before gates connect).
  void SetKuafu(TKuafuServices* kuafu) { m_Kuafu = kuafu; }
  void AddKuafuData(std::int32_t nSocket, std::int32_t nGateIdx, std::int32_t nCheckCode,
                    std::string_view packed) override;
  void SysKuafuMsg(int nGateIdx, const TDefaultMessage& head, std::string_view rest) override;

 private:
  TRunSocket& m_Gates;
  TLoginHandshake& m_Handshake;
  TUserEngine& m_Users;
  IPlayObjectFactory& m_Factory;
  TKuafuServices* m_Kuafu = nullptr;
};

// The gate handling of a travelling player's client message: true when it
// belongs to the cross server (forwarded through the link, or dropped while
// the trip is still starting); false: the home server handles it.
bool ForwardKuafuClientMsg(IEnginePlayer* p, const TDefaultMessage& head, std::string_view body);

class TRunSocketUserGate : public IUserGate {
 public:
  explicit TRunSocketUserGate(TRunSocket& gates) : m_Gates(gates) {}
  void SetGateUserList(int nGateIdx, std::int32_t nSocket, TPlayObject* PlayObject) override;
  void CloseUser(int nGateIdx, std::int32_t nSocket) override;
  void SendWorldMsg(const TDefaultMessage& defMsg, std::string_view sMsg) override;

 private:
  TRunSocket& m_Gates;
};

}  // namespace quarn
