#pragma once
// The player's side of a recharge list (RM_PAYLIST): each claimed order of
// the list is granted once, recorded, and handed back to the worker to be
// marked drawn; the console's request to reload the recharge settings.
#include <cstdint>
#include <string>

namespace quarn {

class TChargeThread;
class TPayList;

// What the grant needs of the player; runs on the player's own thread.
class IPayPlayer {
 public:
  virtual ~IPayPlayer() = default;
  // Valid and not a ghost.
  virtual bool Alive() const = 0;
  virtual std::string CharName() const = 0;
  virtual std::string UserID() const = 0;
  virtual std::int32_t Level() const = 0;
  // TPlayObject::Charge(order id, product id, gold, extra id, order number).
  virtual void Charge(std::int64_t nOrderId, std::int32_t nProductId, std::int32_t nGold, std::int32_t nExtId,
                      const std::string& sOrderNo) = 0;
  // The game-log activity record (LogAct3, activity 4).
  virtual void LogAct3(std::int32_t nActId, std::int32_t n1, std::int32_t n2, std::int32_t n3, std::int32_t n4,
                       std::int32_t n5, std::int32_t n6, const std::string& s) = 0;
  // SM_PAYRESULT (1523) to the client.
  virtual void SendPayResult() = 0;
};

// Grants the orders of list `sMessage` (table `nType`: 0 pay, 1 diypay)
// whose claims ticket `nTicket` holds; posts TM_PAYUPDATE_ID or
// TM_DIYPAYUPDATE_ID per granted order. Returns the orders granted.
int OnPayListResult(IPayPlayer& player, const std::string& sMessage, std::int32_t nType, std::uint64_t nTicket,
                    TChargeThread& charge, TPayList& payList);

// Console request 2006: the worker reloads the settings and broadcasts them.
void OnReChargeConfig(TChargeThread& charge);

}  // namespace quarn
