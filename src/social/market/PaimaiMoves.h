#pragma once
// The auction's moves of a record (player/PlayMoves.h): an item listed and
// a bid or buy-out paid. The record holds what it pays at once (the item,
// the money) and notes the move; the list takes the job at once on its
// thread, and its decision's changes (the listing's row, the mails and
// items it pays out, a refused offer's refund) go to the game database in
// one transaction with the record's ledger row, keyed by the move. The
// answer (SM_ADDPAIMAIITEM, SM_JOINPAIMAI) comes once that transaction is
// committed. A job that comes to no transaction (no list, nothing the list
// takes) declines the move: what the record held goes back. A load waits
// for the character's moves in flight and takes their rows; it asks the
// list nothing again.
#include <cstdint>
#include <memory>
#include <string>

#include "social/market/PaimaiList.h"

namespace quarn {

class TPaimai;

// Registers the kind (start-up).
void InstallPaimaiMoves();
// A record's move whose job comes to no step of the list: declined (the
// payer gets back what it held; a key of no move does nothing).
void PaimaiMoveDeclined(const TPaimaiMoveKey& key);

// The move's body of a listing (with the seller's answer to send once it
// is stored) and of a paid offer.
std::string PaimaiListingMoveBody(const TPaimai& listing, const std::string& sAnswer);
std::string PaimaiJoinMoveBody(const TPaimaiAsker& asker, const std::string& sKey, std::int32_t nPrice,
                               std::int32_t nPaid, std::uint8_t btCurrency);
// The listing a body carries (nullptr when it carries none).
std::unique_ptr<TPaimai> PaimaiFromMoveBody(const std::string& sBody);

}  // namespace quarn
