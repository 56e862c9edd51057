#pragma once
// Where the gate link hands what it receives for client connections: the
// login handshake and the user engine implement it. Every call runs on the
// gate slot's thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/wire/FrameHeaders.h"

namespace quarn {

class TPlayObject;
struct TGateUserInfo;

class IGateUserSink {
 public:
  virtual ~IGateUserSink() = default;

  // A data frame of a connection without a player: the login text (the
  // body up to its first zero byte).
  virtual void DoClientCertification(int nGateIdx, TGateUserInfo& user, std::int32_t nSocket,
                                     std::string_view text) = 0;
  // A client message of an entered player: its head and the bytes after it
  // (hasRest false when the body was exactly the head).
  virtual void ProcessUserMessage(TPlayObject* player, const TDefaultMessage& head, std::string_view rest,
                                  bool hasRest) = 0;
  // Cross server: a visiting player's message relayed by its home server
  // (the trip's own messages come only this way).
  virtual void ProcessKuafuUserMessage(TPlayObject* player, const TDefaultMessage& head, std::string_view rest) {
    ProcessUserMessage(player, head, rest, true);
  }
  // The player is on the cross server: true when the message belongs there
  // (it is then forwarded, or dropped while the move is under way).
  virtual bool ForwardToKuafu(TPlayObject* /*player*/, const TDefaultMessage& /*head*/, std::string_view /*body*/) {
    return false;
  }
  // Cross server: a visiting player's record, packed as its home server
  // sent it.
  virtual void AddKuafuData(std::int32_t /*nSocket*/, std::int32_t /*nGateIdx*/, std::int32_t /*nCheckCode*/,
                            std::string_view /*packed*/) {}
  // Cross server: a server-to-server message of a home server's link.
  virtual void SysKuafuMsg(int /*nGateIdx*/, const TDefaultMessage& /*head*/, std::string_view /*rest*/) {}
  // The account the player logged in with; empty when unknown.
  virtual std::string PlayerAccount(TPlayObject* /*player*/) { return {}; }
  // The gate closed the player's connection (m_boReconnection := false,
  // m_boSoftClose := 31).
  virtual void UserConnectionClosed(TPlayObject* /*player*/) {}
  // The whole gate was lost (m_boEmergencyClose := 41).
  virtual void GateConnectionLost(TPlayObject* /*player*/) {}
};

}  // namespace quarn
