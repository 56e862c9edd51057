#pragma once
// The companion platform's trading requests of the back-office console
// (character lock and unlock, transfer, sale check, gold lock, unlock and
// delivery, the four item requests, the account change), and the gold
// settlement of an online player that the player's map thread (4416)
// carries out once the trading worker has recorded the sale's step.
//
// The console answers at once: {"state":1|2,"msg":"执行成功！"} once the
// request is queued, {"state":0,...} when it is refused; the outcome goes
// to the platform later through the trading worker's reports.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quarn {

class TPlayObject;
class TWendrix_SellList;
struct TThreadWendrixMsg;
struct TThreadMsgEx;

// Capacities of the record's short texts (GBK bytes): a value over its
// field's capacity is refused, never cut.
inline constexpr std::size_t kWendrixLongField = 128;   // sParam, sParam1
inline constexpr std::size_t kWendrixShortField = 50;   // sParam2 .. sParam5

// Money kind 6 is the experience, never a stored balance: the player's
// money takes nothing from it (a deduction adds experience), so it is never
// put on sale.
inline constexpr std::int32_t kWendrixExpMoneyId = 6;

// The trading worker and the sale list, as the steps reach them.
struct TWendrixLinks {
  // Posts a request to the trading worker; false (the record dropped and
  // logged) when there is none.
  std::function<bool(std::uint32_t ident, std::unique_ptr<TThreadWendrixMsg>)> postWorker;
  TWendrix_SellList* sellList = nullptr;
  // True when the trading worker has seen the platform request id (a
  // repeat); empty: none is known.
  std::function<bool(std::int64_t questId)> knownQuest;
};

// The sale list's settlement for an online player on the thread that may
// change its money (its map's world thread, 4416): the trading worker asks
// for it once it has recorded a gold lock, withdrawal or delivery.
// `ready` false (the log-on has not completed): nothing; the log-on settles.
void WendrixSettleStep(TPlayObject* player, bool ready, const TWendrixLinks& links);

// What the console's requests reach of the game (console thread).
class IWendrixConsoleWorld {
 public:
  virtual ~IWendrixConsoleWorld() = default;
  // The online player of a user id that is not a ghost; nullptr: none.
  virtual TPlayObject* OnlinePlayer(const std::string& sUserID) = 0;
  // Posts a message with the record to the world thread of the player's
  // map; false (the record kept) when the player has no map.
  virtual bool PostToMap(TPlayObject& player, std::uint32_t ident, std::uint64_t lParam,
                         std::unique_ptr<TThreadWendrixMsg>& rec) = 0;
  // KickPlayObjectEx(user id, type).
  virtual void KickPlayer(const std::string& sUserID, int nType) = 0;
  // SM_RUNERROR (recog 2) and the forced exit, on the player's own thread.
  virtual void SendOff(TPlayObject& player) = 0;
  // TM_CHANGEACCOUNT to the game database worker; false: none runs.
  virtual bool PostChangeAccount(std::unique_ptr<TThreadMsgEx> rec) = 0;
};

// One console request (msgid, its JSON text) to its answer.
std::string WendrixConsoleRequest(std::int32_t msgid, const std::string& text, IWendrixConsoleWorld& world,
                                  const TWendrixLinks& links);

}  // namespace quarn
