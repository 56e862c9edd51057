#pragma once
// The auction's moves of a record (player/PlayMoves.h): an item listed and
// a bid or buy-out paid. The record notes the move with the listing or the
// offer, in the save that holds the item or money gone, and that save is
// queued at once; once it is stored the auction list takes the job, and its
// decision's changes (the listing's row, the mails and items it pays out)
// go to the game database in one transaction keyed by the move. A record's
// load that still notes the move asks the key first: held, the note goes;
// not held, the list takes the job then (against the listings as they are
// by then: an offer on a listing gone is refunded by mail).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "database/worker/DbMoves.h"
#include "social/market/PaimaiList.h"

namespace quarn {

class TPaimai;

// Registers the kind (start-up): `post` hands a step to the SQL worker.
void InstallPaimaiMoves(std::function<bool(std::unique_ptr<TMoveStep>)> post);

// The move's body of a listing (with the seller's answer to send once it
// is stored) and of a paid offer.
std::string PaimaiListingMoveBody(const TPaimai& listing, const std::string& sAnswer);
std::string PaimaiJoinMoveBody(const TPaimaiAsker& asker, const std::string& sKey, std::int32_t nPrice,
                               std::int32_t nPaid, std::uint8_t btCurrency);
// The listing a body carries (nullptr when it carries none).
std::unique_ptr<TPaimai> PaimaiFromMoveBody(const std::string& sBody);

}  // namespace quarn
