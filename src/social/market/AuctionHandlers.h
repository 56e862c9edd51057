#pragma once
// The auction house from the player's side: listing an item of the bag,
// searching, bidding and buying out, collecting, taking back, re-listing and
// the player's own lists. The handlers run on the player's world thread,
// take the item or the money and hand every change to the auction list on
// the main-loop thread (jobs 1115 to 1119 and 1126), which checks again;
// the search goes to the SQL worker. While no auction list is installed
// every request is refused before anything is taken (said once).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/startup/MainRunThread.h"
#include "foundation/Clock.h"
#include "foundation/records/Paimai.h"
#include "social/market/PaimaiList.h"

namespace quarn {

class TPlayObject;
class TUserItem;
struct TPaimaiQuery;

// One auction job for the main loop (the record of 1115 to 1119, 1126).
struct TPaimaiMainMsg final : TMainLoopRecord {
  TPaimaiAsker asker;
  std::string sKey;                  // 1116, 1117, 1126
  std::string sBody;                 // 1118
  std::int32_t nPrice = 0;           // 1126: the offer
  std::int32_t nPaid = 0;            // 1126: what was taken from the bidder
  std::uint8_t btCurrency = 0;       // 1126
  std::unique_ptr<TPaimai> listing;  // 1119
  // The move of the asker's record that paid for the job (1119, 1126; empty:
  // a job the list keys by nothing) and the listing's answer (1119).
  std::string sMoveId;
  std::string sAnswer;
  std::string sSide;               // the record's side of the move
  std::shared_ptr<void> inflight;  // in flight until its step is answered
};

// 1119's parameter when the job is no listing but the word that the
// listing under sKey has no row of its own (IPaimaiList::DropUnstored).
inline constexpr std::uint64_t kPaimaiDropUnstored = 1;

// Where the handlers hand their work: the main loop (the start-up's
// main-loop thread) and the SQL worker (the game database installs it).
// False: nobody took it (the caller undoes what it took).
using TAuctionMainLoopPost =
    std::function<bool(std::uint32_t ident, std::uint64_t lParam, std::unique_ptr<TPaimaiMainMsg> rec)>;
using TAuctionSearchPost = std::function<bool(std::unique_ptr<TPaimaiQuery> q)>;
void SetAuctionMainLoopPost(TAuctionMainLoopPost post);
// Hands a job to the main loop; false (logged) when nobody took it.
bool PostAuctionJob(std::uint32_t ident, std::uint64_t lParam, std::unique_ptr<TPaimaiMainMsg> m);
void SetAuctionSearchPost(TAuctionSearchPost post);

// Listing: the time between two listings of a player.
inline constexpr Tick kPaimaiListSpacingMs = 3000;
// Bodies longer than this are refused.
inline constexpr std::size_t kPaimaiMaxBody = 4096;

void ClientAddPaimai(TPlayObject& p, const std::string& body);
void ClientQueryPaimai(TPlayObject& p, const std::string& body);
void ClientJoinPaimai(TPlayObject& p, const std::string& body);
void ClientGetPaimaiItem(TPlayObject& p, const std::string& body);
void ClientBackPaimaiItem(TPlayObject& p, const std::string& body);
void ClientReAddpaimai(TPlayObject& p, const std::string& body);
void ClientQuerySelfPaimai(TPlayObject& p, std::int32_t kind);

// What the main-loop side needs of the process (any of them may be empty).
struct TAuctionJobHooks {
  // A client message to the online player of that user id.
  std::function<void(const std::string& sUserID, std::int32_t wIdent, std::int64_t nRecog, const std::string& sBody)>
      send;
  // Money taken for a bid that was not settled goes back (by mail).
  std::function<void(const std::string& sUserID, std::uint8_t btCurrency, std::int32_t nAmount)> refund;
  // A listed item that no list took goes back to its seller (by mail).
  std::function<void(const std::string& sUserID, std::unique_ptr<TUserItem> item)> returnItem;
  // The online player's own-listing count: set (bSet) or changed by n.
  std::function<void(const std::string& sUserID, std::int32_t n, bool bSet)> ownCount;
};
// One job against the list (nullptr: no list; money and items taken are
// given back: a record's move is declined, a job of a player without a
// record to note moves in refunds by mail). A record's move that comes to
// no step of the list is declined, so that nothing it paid stays held.
void RunAuctionJob(IPaimaiList* list, const TAuctionJobHooks& h, std::uint32_t ident, std::uint64_t lParam,
                   TPaimaiMainMsg& m);
// Installs the jobs on the main loop.
void InstallAuctionJobs(TAuctionJobHooks hooks);
// The process's hooks: answers through the online players, money and items
// back by system mail (the bag's mail sender), counts on the online player.
TAuctionJobHooks MakeAuctionJobHooks();

// The rows of the auction requests.
void InstallAuctionRows();

// The player as the auction list sees an asker (read on the player's thread).
TPaimaiAsker PaimaiAskerOf(const TPlayObject& p);

}  // namespace quarn
