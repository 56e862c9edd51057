#pragma once
// The trading worker's character, item and player requests: the character
// lock, transfer and order checks with their password text (3500, 3501,
// 3512, 4413), the item sales (4411, 4415 and the start's load), and the
// two player requests that need the game database (3506 the offline
// character view, 3507 the login visit check; 4414 a listed item's view).
//
// Everything runs on the worker thread. What reaches outside the worker
// goes through the hooks: the database server's account notice, the
// online seller's account, the platform's mails, and the answers to the
// asking player (the installer carries them to the player's own thread;
// the player travels as the message's 64-bit value).
//
// Counting rules: a lock, unlock or transfer counts only when it changed
// one row; an unlock gives back the account kept at the lock (none kept:
// refused). A withdrawal mails only the item's own seller; a purchase,
// withdrawal or return settles only an item on sale (the same purchase
// again is answered as done); a row update comes before its mail, and an
// item whose mail cannot be stored is put back on sale.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/sql/SqlConnection.h"

namespace quarn {

class TWendrixSellDbThread;
class TSqlDialect;

// An item listing as one move of the game database's ledger (the seller's
// item out its side): its transaction writes the listing row (on sale)
// and, with a request id, that id's status done, in one go. `declined`
// (nothing written): the request id has a status already (a repeat: its
// outcome stands) or the order is on sale already. `exec` runs one
// statement (`onRow` for the reads).
using TWendrixListingExec =
    std::function<TSqlStatus(std::string_view sql, std::span<const TSqlValue> params, const TSqlRowFn& onRow)>;
TSqlStatus WendrixListingWrite(const TSqlDialect& d, const TWendrixListingExec& exec, const std::string& sOrder,
                               const std::string& sUserID, const std::string& sItemJson, std::int64_t nQuestID,
                               bool& declined);
// 4411's sale type of a listing its move wrote: the worker keeps it and
// tells the platform (the request id travels in sParam5, its status
// written already).
inline constexpr std::int32_t kWendrixListedByMove = 5;

// How many characters the offline view keeps (least recently used go).
inline constexpr std::size_t kWendrixViewCacheSize = 10000;
// FLD_UVAR: 255 little-endian 32-bit values.
inline constexpr std::size_t kWendrixUvarBytes = 1020;

// The shown currencies of the offline view, as the data loader read them:
// the entry names in order and the names that live in TBL_VAR.
struct TWendrixShowMoney {
  std::vector<std::string> keys;
  std::vector<std::string> varKeys;
};

// A character row as the login visit check reads it.
struct TWendrixVisitRow {
  bool found = false;
  std::int64_t lockHum = 0;
  std::string account;
};
// 0 may play, 1 locked for sale, 2 owned by another account (letter case
// ignored).
std::int32_t WendrixVisitResult(const TWendrixVisitRow& row, const std::string& playerAccount);

// The stored item JSON as a bare object: a text that starts with "[" and
// ends with "]" loses both; any other text is kept.
std::string GetsItemJson(const std::string& sItemJson);
// Sets the resale lock (added value 15) of the stored one-element item
// array to `lockUnix`; false (text kept) when it is not such an array.
bool WendrixSetResaleLock(std::string& sItemJson, std::int64_t lockUnix);

struct TWendrixSaleHooks {
  // DB_CHANGEACCOUNT to the database server with "<user id>&<account>".
  std::function<void(const std::string& text)> tellDbServer;
  // The online character's new account (and no offline play), on its thread.
  std::function<void(const std::string& sUserID, const std::string& sAccount)> setOnlineAccount;
  // SendMailForWendrixSell; false when the mail could not be made.
  std::function<bool(const std::string& sUserID, const std::string& sMailText, const std::string& sItemJson)> sendMail;
  // A delivery's mail was written with its row: the online recipient is
  // told (SM_NEWMAIL).
  std::function<void(const std::string& sUserID)> mailWritten;
  // The login visit check's row for the player (it compares its account).
  std::function<void(std::uint64_t player, const TWendrixVisitRow& row)> visitRow;
  // The offline character view for the asking player.
  std::function<void(std::uint64_t player, const std::string& text)> offlineView;
  // SM_QUERYWENDRIXSELLITEM (order, echoed value, the item object or empty).
  std::function<void(std::uint64_t player, std::int32_t nOrderID, std::int32_t nParam, const std::string& text)>
      sellItemView;
  // The shown currencies (the data loader's latest list).
  std::function<std::shared_ptr<const TWendrixShowMoney>()> showMoney;
  // The offline view's guild part: name, rank number, rank name of a
  // member (false: none).
  std::function<bool(const std::string& sUserID, std::string& guild, std::int32_t& rank, std::string& rankName)>
      guildOf;
  // The configuration's boQuavItemBoxOpened.
  std::function<bool()> quavBoxShown;
};

class TWendrixSaleOps;

// Registers the requests on the worker (before StartRun); the operations
// object lives as long as the worker's handlers.
std::shared_ptr<TWendrixSaleOps> InstallWendrixSaleOps(TWendrixSellDbThread& w, TWendrixSaleHooks hooks);

}  // namespace quarn
