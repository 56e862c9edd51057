#pragma once
// The player's side of a recharge list (RM_PAYLIST): each claimed order of
// the list is granted once, recorded, and handed back to the worker to be
// marked drawn; the console's request to reload the recharge settings.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
  // TPlayObject::Charge(order id, product id, gold, extra id, order
  // number); false when it credited nothing (no settings for the currency).
  virtual bool Charge(std::int64_t nOrderId, std::int32_t nProductId, std::int32_t nGold, std::int32_t nExtId,
                      const std::string& sOrderNo) = 0;
  // The orders granted are noted in the player's own saved record, so the
  // note is saved with the credit or not at all: an order claimed before a
  // crash and offered again is only marked drawn when the record has it.
  virtual bool GrantedBefore(std::int32_t nType, std::int64_t nOrderId) = 0;
  virtual void NoteGranted(std::int32_t nType, std::int64_t nOrderId) = 0;
  // Hands the record (with the notes of the grants) to the save at once.
  // `onStored` runs, with the recharge worker of that time, once the
  // database server has stored it: the orders are marked drawn only then.
  // A save that is lost or refused for good runs nothing: the orders stay
  // claimed, are offered again after a restart, and the stored record
  // decides (noted: only marked; not noted: granted, the credit was lost).
  virtual void SaveNow(std::function<void(TChargeThread&)> onStored) = 0;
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

// The note of granted orders inside a record's attribute JSON (an
// object; key kPayJournalKey, orders as "table:id": the latest
// kPayJournalKept, and beyond them those `stillOpen` names, whose mark is
// not written yet). Has: whether it holds the order. Add: false (text
// kept) when the text is neither empty nor a JSON object. Entries: every
// order noted.
inline constexpr const char* kPayJournalKey = "_payDrawn";
inline constexpr std::size_t kPayJournalKept = 64;
bool PayJournalHas(const std::string& sAttrJson, std::int32_t nType, std::int64_t nOrderId);
bool PayJournalAdd(std::string& sAttrJson, std::int32_t nType, std::int64_t nOrderId,
                   const std::function<bool(std::int32_t, std::int64_t)>& stillOpen = {});
std::string PayJournalEntry(std::int32_t nType, std::int64_t nOrderId);
std::vector<std::string> PayJournalEntries(const std::string& sAttrJson);

// Console request 2006: the worker reloads the settings and broadcasts them.
void OnReChargeConfig(TChargeThread& charge);

}  // namespace quarn
