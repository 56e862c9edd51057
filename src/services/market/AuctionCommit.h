#pragma once
// One step of the auction list (AuctionList.h: TPaimaiCommit) as a step of
// the game database: the listing's row changes, the mails the step pays
// out and the mails of the items it hands over, in one transaction, keyed
// by the move of the record that paid for the step (a listing, a bid) so
// that a step asked again writes nothing. Once committed: the recipients
// are told of their mails, an item's mail is taken into its recipient's
// bag (a take of the recipient's record, which marks the mail taken only
// once that record is stored), the answers go, and the paying record's
// note is dropped.
#include <cstdint>
#include <functional>
#include <memory>

#include "database/worker/DbMoves.h"
#include "foundation/records/SharedRecords.h"
#include "services/market/AuctionList.h"

namespace quarn {

struct TAuctionCommitLinks {
  // The mail of a template mail of the list (nullptr: nothing to send).
  std::function<std::unique_ptr<TMailInfo>(const TPaimaiMail&)> mailOf;
  // An answer to an online player.
  std::function<void(const TPaimaiCommit::TAnswer&)> answer;
  // A request to the SQL worker (the take of an item's mail); false: none.
  std::function<bool(std::uint32_t ident, void* record)> post;
};
std::unique_ptr<TMoveStep> AuctionCommitStep(TPaimaiCommit commit, TAuctionCommitLinks links);

// The title of the mail that hands an item over.
inline constexpr const char* kAuctionItemMailTitle = "拍卖物品";

}  // namespace quarn
