#pragma once
// The login handshake of a client connection that has no player yet: its
// data frames carry a login text, which is parsed, checked whole against
// the session server's admissions, and turned into a load request to the
// database-server link. The gate link applies the outcome to its entry for
// the connection (certified, or disabled and closed).
//
// Neither the login text nor its session id is written to the logs.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/login/LoginText.h"

namespace quarn {

class TSessionList;
class TFrontEngine;

// The connection as the handshake sees it.
struct TLoginConn {
  std::string_view sAccount;  // empty until a login was accepted or refused
  std::string_view sIPaddr;   // the client's address as the gate reported it
  std::int32_t nGSocketIdx = 0;
  int nGateIdx = 0;           // the gate slot
  std::int32_t nSocket = 0;
};

enum class TCertOutcome {
  Ignored,    // no "!" in the text, or the connection already has an account
  Refused,    // give the entry the account "*disable*" and close it
  Certified,  // set the entry's account, session and version; the load is queued
};

struct TCertResult {
  TCertOutcome Outcome = TCertOutcome::Ignored;
  std::string sAccount;  // Certified: the account; Refused: "*disable*"
  std::int32_t nSessionID = 0;
  std::int32_t nClientVersion = 0;
};

inline constexpr char sDisable[] = "*disable*";

class TLoginHandshake {
 public:
  TLoginHandshake(TSessionList& sessions, TFrontEngine& front) : m_Sessions(sessions), m_Front(front) {}
  // text: the data frame's body up to its first zero byte (GBK).
  TCertResult DoClientCertification(const TLoginConn& conn, std::string_view text);

 private:
  TSessionList& m_Sessions;
  TFrontEngine& m_Front;
};

}  // namespace quarn
