#pragma once
// The records of the gate link: a client connection of a gate and a gate slot.
#include <cstdint>
#include <string>

namespace quarn {

class TPlayObject;
struct TSessInfo;
class IGateUserSink;

// One client connection of a gate; lives from GM_OPEN to GM_CLOSE, a failed
// login or the loss of the gate. Touched only on its slot's thread.
struct TGateUserInfo {
  TPlayObject* PlayObject = nullptr;  // once the player has entered the world
  std::string sAccount;               // short text(128); "*disable*" after a failed login
  std::string sIPaddr;                // short text(15)
  std::int32_t nSessionID = 0;
  std::int32_t nGSocketIdx = 0;       // the gate's index (cross server: the slot number)
  std::int32_t nClientVersion = 0;
  bool boCertification = false;
  TSessInfo* SessInfo = nullptr;
  std::int32_t nSocket = 0;           // the gate's number of the connection
  void* FrontEngine = nullptr;
  IGateUserSink* UserEngine = nullptr;
  bool boKuafuIdentLogged = false;    // the client sent a cross-server ident (logged once)

  bool Entered() const { return PlayObject != nullptr && UserEngine != nullptr; }
};

}  // namespace quarn
