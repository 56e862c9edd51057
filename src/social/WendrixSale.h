#pragma once
// On the way to outside trading: the client's pre-order request handed to
// the SQL worker, the check whether a bag item may go on the companion
// platform's trading house, and its removal from the bag when the
// platform's sale asks for it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/Clock.h"

namespace quarn {

class TPlayObject;
struct TPreOrderMsg;
struct TThreadMsg;

// One check per player and this many milliseconds.
inline constexpr Tick kWendrixCheckMs = 1000;

// The poster of pre-orders to the SQL worker (TM_PREORDER); false when
// there is none. The start-up installs it.
void SetPreOrderPost(std::function<bool(std::unique_ptr<TPreOrderMsg>)> post);

void ClientPreOrder(TPlayObject& p, const std::string& sText);
// Answers SM_CHECKWENDRIXSELLITEM: 1 may be sold, -1 no such bag item, -3
// the script refused; nothing for a check within kWendrixCheckMs, a
// missing definition, a forbidden item (told) or one not sellable yet.
void ClientCheckWendrixSellItem(TPlayObject& p, const std::string& sMakeIndex);
// Takes the item out of the bag for the platform: its client text, or
// empty when it is not there (or cannot be taken); the record without it
// is queued for the save.
std::string CheckWendrixSellItem(TPlayObject& p, const std::string& sMakeIndex);
// The same without the save (the caller's move of the ledger saves it):
// `pRecordText` gets the item's record text (MoveItemText).
std::string TakeWendrixSellItem(TPlayObject& p, const std::string& sMakeIndex, std::string* pRecordText);

// The player's requests to the trading worker (3506 the view of a
// character, 3507 the login visit check, 4414 a listed item): ident, the
// player as the message value, the record. False when there is no worker.
using TWendrixPlayerPost = std::function<bool(std::uint32_t ident, std::uint64_t player, std::unique_ptr<TThreadMsg>)>;
void SetWendrixPlayerPost(TWendrixPlayerPost post);
bool HasWendrixPlayerPost();

// A refused character's wait for its own data before it is sent away.
inline constexpr Tick kWendrixVisitKickWaitMs = 5000;

// The log-on's visit check (3507 for the character itself; not on the
// cross server, not for dummies).
void WendrixVisitLogon(TPlayObject& p);
// Posts 3506 for a character's view (queryType 1: the player's own, after
// a refused visit).
void ClientQueryUserAllState(TPlayObject& p, const std::string& sUserID, std::int32_t queryType);
// The visit check's answer (SM_CHECKCANVISIT): 0 plays, 1 or 2 is sent away.
void PlayCheckCanVisit(TPlayObject& p, std::int32_t result);
// The view's answer: three SM_SENDAllUSERSTATE messages (bag, storage,
// the rest); a player that is being sent away keeps it instead.
void QueryOffLineAllInfoReturn(TPlayObject& p, const std::string& sText, bool mustSend);
// The run step that sends a refused player away.
void WendrixVisitRun(TPlayObject& p);

void InstallWendrixSaleRows();

}  // namespace quarn
