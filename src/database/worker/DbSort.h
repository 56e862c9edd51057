#pragma once
// The server's ranking lists (levels, rebirth levels, variables), rebuilt
// by the SQL worker's tick from the ranking definitions: the first 100
// characters or heroes of each, as a JSON array, and the first ten names.
// A definition keeps its last result until a refresh succeeds; after a
// refresh the world thread is told (request 4421).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "database/sql/SqlValue.h"

namespace quarn {

class TDbThread;
class TSqlDialect;

// One ranking definition (the ranking settings of the game data sheet).
struct TSortDef {
  std::int32_t iId = 0;
  std::uint8_t iJob = 0;   // who: 0-4 characters, 10-14 heroes, 20-30 characters by job
  std::uint8_t iType = 0;  // by what: 1 rebirth level, 2 level, 3 a variable
  std::string sFieldName;  // the variable of type 3
};

struct TSortResult {
  std::string sSortData;                  // JSON array of the rows
  std::array<std::string, 10> arrSortName;  // the first ten names
};

// The last results by definition id; readers get copies.
class TSortResults {
 public:
  std::optional<TSortResult> Get(std::int32_t id) const;
  void Set(std::int32_t id, TSortResult r);

 private:
  mutable std::mutex m_mu;
  std::map<std::int32_t, TSortResult> m_rows;
};

struct TIniSortHooks {
  // The definitions; none (no list loaded): no refresh.
  std::function<std::optional<std::vector<TSortDef>>()> defs;
  std::function<std::string()> filterFile;  // the path of SortFilter.txt
  std::function<std::int32_t()> lowLevel;   // iSortLowLv (0: none)
  std::function<std::int32_t()> highLevel;  // iSortHighLv (0: none)
  std::function<std::string(const std::string& userId)> guildName;
  std::function<void()> refreshed;          // posts 4421 to the world thread
};

// Most user ids a filter file may exclude (each is a bound value).
inline constexpr std::size_t kSortFilterMax = 1000;

// The statement of one definition with its bound values; false for a
// type outside 1..3 (the definition keeps its data).
bool IniSortStatement(const TSqlDialect& d, const TSortDef& def, const std::vector<std::string>& filter,
                      std::int32_t lowLevel, std::int32_t highLevel, std::string& sql, std::vector<TSqlValue>& params);
// One refresh of every definition (last to first); false when a statement
// failed (logged; nothing is posted).
bool IniSort(TDbThread& db, const TIniSortHooks& hooks, TSortResults& results);
// The tick's ranking step.
void InstallIniSort(TDbThread& db, TIniSortHooks hooks, TSortResults& results);

}  // namespace quarn
