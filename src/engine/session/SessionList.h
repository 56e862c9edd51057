#pragma once
// The admissions the session server sent: which account may enter with
// which session id from which address. The login handshake checks every
// client login against them (GetAdmission); a player leaving closes its
// session, which is then announced back to the session server.
//
// An admission is checked whole: the account and the session id must match,
// the session must not be in use by a player still in the game (once that
// player has left, the session admits a login again), and the client's address must be the one the session server
// reported, unless the address check is turned off.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Clock.h"

namespace quarn {

struct TSessInfo {
  std::int32_t nSessionID = 0;
  std::string sAccount;  // at most 128 bytes
  std::string sIPaddr;
  std::int32_t nPayMent = 0;
  std::int32_t nPayMode = 0;
  std::int32_t nSessionStatus = 0;
  Tick dwStartTick = 0;
  Tick dwActiveTick = 0;
  std::int32_t nRefCount = 1;
  Tick dwCloseTick = 0;
  bool boClosed = false;
  bool boUsed = false;  // a login has been admitted with it
};

enum class TAdmitFail { None, NoSession, Reused, WrongAddress, BadPayment };
const char* AdmitFailText(TAdmitFail f);

struct TAdmission {
  bool boOK = false;
  TAdmitFail Fail = TAdmitFail::NoSession;
  std::int32_t nPayMode = 0;
  std::int32_t nPayMent = 0;  // the session's payment state + 1, 0 when out of 0..2
};

// A closed session due for announcement (code 102).
struct TSessClosed {
  std::string sAccount;
  std::int32_t nSessionID = 0;
};

class TSessionList {
 public:
  explicit TSessionList(bool checkAddress = true) : m_CheckAddress(checkAddress) {}

  void NewSession(std::string_view sAccount, std::string_view sIPaddr, std::int32_t nSessionID,
                  std::int32_t nPayMent, std::int32_t nPayMode);
  // Removes the first session with this id; false when there is none.
  bool DelSession(std::int32_t nSessionID);
  void ClearSession();
  // The login check; marks the session used on success.
  TAdmission GetAdmission(std::string_view sAccount, std::string_view sIPaddr, std::int32_t nSessionID);
  // The player of this session left: the session waits to be ended.
  void SendHumanLogOutMsg(std::string_view sAccount, std::int32_t nID);
  // Closed sessions whose player left more than graceMs ago, last first.
  std::vector<TSessClosed> DueClosed(Tick now, Tick graceMs) const;

  int Count() const;
  bool Has(std::int32_t nSessionID) const;
  // The entries as they stand, copied under the list's lock.
  std::vector<TSessInfo> Copy() const;

 private:
  mutable std::mutex m_Lock;
  std::vector<TSessInfo> m_SessionList;
  bool m_CheckAddress;
};

}  // namespace quarn
