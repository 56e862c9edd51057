#pragma once
// One step of the auction list (AuctionList.h: TPaimaiCommit) as a move of
// the game database's ledger (database/worker/DbMoves.h): the listing's row
// changes, the mails the step pays out and the mails of the items it hands
// over, in one transaction with the paying record's ledger row (a listing's
// item, a bid's money), keyed by that record's move; a step of the list's
// own (its pass, a collection, a withdrawal) is keyed by a new id of its
// own, so that a replay after a lost reply writes nothing again. Once
// committed: the recipients are told of their mails, an item's mail is
// taken into its recipient's bag (the recipient's own mail take), and the
// answers go.
//
// The list holds its listings in memory ahead of the table. A listing the
// table did not take (a row of its key was there already, or its step did
// not commit) leaves the list (`unstored`) and, for the rest of the run,
// every later step of it writes nothing: the row it would change is not
// the listing's own. A listing the table refused at its insert goes back
// to its seller by mail in the same step.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "database/worker/DbMoves.h"
#include "foundation/records/SharedRecords.h"
#include "services/market/AuctionList.h"

namespace quarn {

// The keys of the listings without a row of their own this run (one set
// per game database worker; used on that worker).
struct TAuctionRowless;
std::shared_ptr<TAuctionRowless> MakeAuctionRowless();
bool AuctionRowlessHas(const TAuctionRowless& r, const std::string& key);

struct TAuctionCommitLinks {
  // The mail of a template mail of the list (nullptr: nothing to send).
  std::function<std::unique_ptr<TMailInfo>(const TPaimaiMail&)> mailOf;
  // An answer to an online player.
  std::function<void(const TPaimaiCommit::TAnswer&)> answer;
  // A request to the SQL worker (the take of an item's mail); false: none.
  std::function<bool(std::uint32_t ident, void* record)> post;
  // The listing under that key has no row: it leaves the list (on the
  // list's own thread; no row is written for it).
  std::function<void(const std::string& key)> unstored;
  // The worker's listings without a row (nullptr: none are kept apart).
  std::shared_ptr<TAuctionRowless> rowless;
};
std::unique_ptr<TMoveStep> AuctionCommitStep(TPaimaiCommit commit, TAuctionCommitLinks links);

// A step that reaches no transaction (no game database worker took it):
// its done runs as declined and the paying record's move is declined, so
// that the payer gets back what it held.
void AuctionStepDropped(TMoveStep& step);

// The title of the mail that hands an item over.
inline constexpr const char* kAuctionItemMailTitle = "拍卖物品";

}  // namespace quarn
