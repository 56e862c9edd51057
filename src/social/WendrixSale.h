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
// empty when it is not there (or cannot be taken).
std::string CheckWendrixSellItem(TPlayObject& p, const std::string& sMakeIndex);

void InstallWendrixSaleRows();

}  // namespace quarn
