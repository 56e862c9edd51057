#pragma once
// The auction listings in TBL_ITEM_PAIMAI, on the SQL worker: the start-up
// load (old rows keyed by make index, a missing end time repaired and
// written back once), insert, update and delete of one listing (request
// 1021) and the players' search (request 1022), whose hits are looked up
// in the auction list.
//
// Every value reaches the statements bound: the search's filters are read
// as whole numbers, and a filter that is not one ends the search with an
// empty answer.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "database/sql/SqlConnection.h"
#include "social/market/PaimaiList.h"

namespace quarn {

class TDbThread;
class TPaimai;

// A listing's end time repaired at load: this many seconds after listing.
inline constexpr std::int32_t kPaimaiRepairRunSecs = 14400;
// Hits per search page.
inline constexpr std::int64_t kPaimaiPageHits = 20;
// A search reads at most this many rows.
inline constexpr std::int64_t kPaimaiMaxWindow = 4'000'000;
// A definition-index filter longer than this is ignored.
inline constexpr std::size_t kPaimaiIndexFilterMax = 300;
// The item's extended data as written (the whole block).
inline constexpr std::size_t kPaimaiExtendBytes = 256;

struct TPaimaiStoreHooks {
  std::function<std::int32_t()> serverId;     // nServerId
  std::function<std::int32_t()> showTime;     // nPaimaiShowTime (seconds)
  std::function<std::int32_t()> protectTime;  // nPaiMaiProtectTime (seconds)
  // The auction list's copy of a listing (none: not listed).
  std::function<std::optional<TPaimaiView>(const std::string& key)> find;
  // A client message to the online player of that user id.
  std::function<void(const std::string& sUserID, std::int32_t wIdent, std::int64_t nRecog, std::int64_t nParam,
                     const std::string& sBody)>
      send;
};

// A search (request 1022; the worker frees it): the asker's ids are read
// on the asker's thread.
struct TPaimaiQuery {
  std::string sUserID;
  std::string sGuildID;
  std::string sBody;  // the search as JSON
};

// The list key of a row: its key column, or server id "_" make index for
// rows written before that column existed.
std::string PaimaiRowKey(const std::string& sMakeIndex, std::int32_t serverId, std::int64_t makeIndex);

// Start-up load: every row becomes a listing handed to `add` (false: the
// key is taken, logged and the listing dropped). Rows without a stored end
// time are repaired and an update (1021, 3) is posted for each once the
// load is done. Answers the number of listings taken, or -1 when the table
// could not be read.
std::int64_t PaimaiStoreLoad(TDbThread& db, const TPaimaiStoreHooks& h,
                             const std::function<bool(std::unique_ptr<TPaimai>)>& add);
// Inserts the listing's row. A key whose row is there already, or an item
// without a definition, writes nothing (logged): `written` (when given)
// tells the caller, whose listing then has no row.
TSqlStatus PaimaiStoreAdd(TDbThread& db, const TPaimai& p, bool* written = nullptr);
TSqlStatus PaimaiStoreUpdate(TDbThread& db, const TPaimai& p);
TSqlStatus PaimaiStoreDel(TDbThread& db, const TPaimai& p);
TSqlStatus PaimaiStoreQuery(TDbThread& db, const TPaimaiStoreHooks& h, const TPaimaiQuery& q);

// Registers 1021 (operation 1 add, 2 delete, 3 update; the record is a
// copy the worker frees) and 1022.
void InstallPaimaiStore(TDbThread& db, TPaimaiStoreHooks hooks);

}  // namespace quarn
