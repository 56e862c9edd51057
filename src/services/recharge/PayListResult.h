#pragma once
// The player's side of a recharge list (RM_PAYLIST): each claimed order of
// the list is granted once, as one move of the game database's ledger, and
// the console's request to reload the recharge settings.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quarn {

class TChargeThread;
class TPayList;

// One order of a list as the grant takes it.
struct TPayGrant {
  std::int32_t nType = 0;  // 0 pay, 1 diypay
  std::int64_t nOrderId = 0;
  std::int32_t nProductId = 0, nGold = 0, nExtId = 0;
  std::string sOrderNo;
  std::int32_t nRoleFlag = 0;  // 1: found by account, its role written with the mark
  bool bAccountWide = false;   // an order of the whole account (given back, it goes back to the account)
};

// What the grant needs of the player; runs on the player's own thread.
class IPayPlayer {
 public:
  virtual ~IPayPlayer() = default;
  // Valid and not a ghost.
  virtual bool Alive() const = 0;
  virtual std::string CharName() const = 0;
  virtual std::string UserID() const = 0;
  virtual std::int32_t Level() const = 0;
  // The grant (TPlayObject::Charge) as one move of the game database's
  // ledger keyed by the order ("pay.<table>.<id>"): its transaction marks
  // the order drawn with the role's level (PayGrantMarkSql) and writes the
  // role's credit, which comes when it commits; the move's end takes the
  // order out of g_payList, and gives back a claim whose mark the database
  // refused. False when nothing was begun (nothing credited: no usable
  // settings, or no record here to note it in): the order goes back.
  virtual bool Grant(const TPayGrant& g) = 0;
  // The game-log activity record (LogAct3, activity 4).
  virtual void LogAct3(std::int32_t nActId, std::int32_t n1, std::int32_t n2, std::int32_t n3, std::int32_t n4,
                       std::int32_t n5, std::int32_t n6, const std::string& s) = 0;
};

// Grants the orders of list `sMessage` (table `nType`: 0 pay, 1 diypay)
// whose claims ticket `nTicket` holds, each once (g_payList holds it until
// its move ends); the claims not granted go back. Returns the orders whose
// grant was begun.
int OnPayListResult(IPayPlayer& player, const std::string& sMessage, std::int32_t nType, std::uint64_t nTicket,
                    TChargeThread& charge, TPayList& payList);

// The note of granted orders an earlier version of this server kept in a
// record's attribute JSON (an object; key kPayJournalKey, orders as
// "table:id"); read at a log-on for the claims it left. Has: whether it
// holds the order. Entries: every order noted.
inline constexpr const char* kPayJournalKey = "_payDrawn";
bool PayJournalHas(const std::string& sAttrJson, std::int32_t nType, std::int64_t nOrderId);
std::string PayJournalEntry(std::int32_t nType, std::int64_t nOrderId);
std::vector<std::string> PayJournalEntries(const std::string& sAttrJson);

// Console request 2006: the worker reloads the settings and broadcasts them.
void OnReChargeConfig(TChargeThread& charge);

}  // namespace quarn
