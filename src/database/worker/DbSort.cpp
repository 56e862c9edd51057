/*
 * Builds one SQL statement per ranking definition, runs it on the database worker and stores the
 * rows as JSON text together with the leading names. IniSort drives this from the worker's tick:
 * it asks the hooks for definitions, level bounds and filter path, and lets IniSortStatement make
 * the text and its bound values. TSortResults is the state shared with readers on other threads
 * and is guarded by its own mutex. A result is replaced only after its statement has succeeded.
 */
#include "database/worker/DbSort.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "database/sql/SqlDialect.h"
#include "database/worker/DbThread.h"
#include "foundation/Log.h"
#include "foundation/files/TextLines.h"

namespace quarn {

std::optional<TSortResult> TSortResults::Get(std::int32_t id) const {
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_rows.find(id);
  if (it == m_rows.end()) return std::nullopt;
  return it->second;
}

// List and names are swapped in together under the lock, so a reader never gets them from two
// different refreshes.
void TSortResults::Set(std::int32_t id, TSortResult r) {
  std::lock_guard<std::mutex> g(m_mu);
  m_rows[id] = std::move(r);
}

namespace {

// An empty path or a file that cannot be loaded gives an empty list, which means nobody is
// excluded.
std::vector<std::string> SortFilterLines(const std::string& path) {
  std::vector<std::string> lines, out;
  if (path.empty() || LoadTextLines(path, lines) != TTextLoad::Ok) return out;
  for (const std::string& l : lines) {
    const std::string_view t = TrimBlanks(l);
    if (t.empty()) continue;
    // Tested before adding and after blank lines are skipped: 1000 filled lines pass silently, the
    // 1001st is logged and ends the reading.
    if (out.size() == kSortFilterMax) {
      OutErrorLog("SortFilter.txt: more than " + std::to_string(kSortFilterMax) + " lines; the rest are not used");
      break;
    }
    out.emplace_back(t);
  }
  return out;
}

}  // namespace

// On false `params` is empty and `sql` is unchanged.
bool IniSortStatement(const TSqlDialect& d, const TSortDef& def, const std::vector<std::string>& filter,
                      std::int32_t lowLevel, std::int32_t highLevel, std::string& sql, std::vector<TSqlValue>& params) {
  params.clear();
  std::string value, lead, join;
  std::vector<TSqlValue> joinParams;
  switch (def.iType) {
    case 1:
      // The rebirth level already leads the common order; SQL Server
      // refuses a column named twice in ORDER BY.
      value = "A.FLD_RELEVEL";
      break;
    case 2:
      value = "A.FLD_LEVEL";
      break;
    case 3:
      value = d.TryCastInt("B.FLD_VAR_VALUE");
      // The same cast expression is the shown value and the first sort key. The join is an inner
      // one, so characters without this variable are not listed at all.
      lead = value + " DESC, ";
      join = " JOIN " + d.ReadTable("TBL_VAR", "B") + " ON B.FLD_USERID = A.FLD_USERID AND B.FLD_VAR_NAME = ?";
      joinParams.push_back(SqlText(def.sFieldName));
      break;
    default:
      return false;
  }
  bool hero = false;
  std::string cond;
  const int job = def.iJob;
  // -1 means no condition on the job. 12 becomes heroes of job 2, 20 becomes characters of job 5
  // and 30 those of job 15; 13 takes all heroes, and 3 or a number outside these groups takes all
  // characters.
  std::int64_t jobValue = -1;
  if (job == 0 || job == 1 || job == 2 || job == 4) {
    jobValue = job;
  } else if (job == 10 || job == 11 || job == 12 || job == 14) {
    hero = true;
    jobValue = job - 10;
  } else if (job == 13) {
    hero = true;
  } else if (job >= 20 && job <= 30) {
    jobValue = job - 15;
  }
  std::vector<TSqlValue> condParams;
  if (jobValue >= 0) {
    cond += " AND A.FLD_JOB = ?";
    condParams.push_back(SqlInt(jobValue));
  }
  if (lowLevel > 0) {
    cond += " AND A.FLD_LEVEL >= ?";
    condParams.push_back(SqlInt(lowLevel));
  }
  if (highLevel > 0) {
    cond += " AND A.FLD_LEVEL <= ?";
    condParams.push_back(SqlInt(highLevel));
  }
  if (!filter.empty()) {
    // For heroes the master's id is compared, so one line of the filter excludes a player and the
    // player's heroes alike.
    cond += std::string(hero ? " AND A.FLD_HEROMASTERUSERID" : " AND A.FLD_USERID") + " NOT IN (" +
            SqlPlaceholders(filter.size()) + ")";
    for (const std::string& f : filter) condParams.push_back(SqlText(f));
  }
  // IniSort reads these columns by position, so their order must change in both places. The user
  // id closes the sort order to settle ties the same way each time.
  sql = "SELECT " + d.Top(100) +
        "A.FLD_USERID, A.FLD_CHARACTER, A.FLD_SEX, A.FLD_JOB, A.FLD_LEVEL AS iLevel, A.FLD_RELEVEL AS iReValue, " +
        value + " AS iValue FROM " + d.ReadTable(hero ? "TBL_HERO" : "TBL_CHARACTER", "A") + join +
        " WHERE A.FLD_DELETED = 0" + cond + " ORDER BY " + lead +
        "A.FLD_RELEVEL DESC, A.FLD_LEVEL DESC, A.FLD_EXP DESC, A.FLD_USERID DESC" + d.Limit(100);
  // Values are bound in the order of the question marks: the join stands before WHERE in the text,
  // so its value goes first.
  params = std::move(joinParams);
  params.insert(params.end(), condParams.begin(), condParams.end());
  return true;
}

// Without definitions this is a success that changes nothing and calls no refreshed hook. After a
// failed statement the lists already stored in this pass stay new and the others keep their old
// data.
bool IniSort(TDbThread& db, const TIniSortHooks& hooks, TSortResults& results) {
  const std::optional<std::vector<TSortDef>> defs = hooks.defs ? hooks.defs() : std::nullopt;
  if (!defs) return true;
  const std::int32_t low = hooks.lowLevel ? hooks.lowLevel() : 0;
  const std::int32_t high = hooks.highLevel ? hooks.highLevel() : 0;
  // If two definitions share an id, the one listed first wins, because it is stored last.
  for (auto it = defs->rbegin(); it != defs->rend(); ++it) {
    const TSortDef& def = *it;
    std::string sql;
    std::vector<TSqlValue> params;
    // The filter is read again for every definition, so an edit counts at once.
    if (!IniSortStatement(db.Dialect(), def, SortFilterLines(hooks.filterFile ? hooks.filterFile() : std::string()),
                          low, high, sql, params))
      continue;
    TSortResult r;
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    std::size_t n = 0;
    const TSqlStatus st = db.Exec(sql, params, [&](const TSqlRow& row) {
      const std::string userId = row.Text(0), name = row.Text(1);
      nlohmann::ordered_json o;
      o["UserID"] = userId;
      o["Name"] = name;
      o["Sex"] = row.Int(2);
      o["ReLevel"] = row.Int(5);
      o["Level"] = row.Int(4);
      o["VarValue"] = row.Int(6);
      // Called from inside Exec, with the worker's connection lock held: the hook must not wait
      // for a thread that needs the database.
      o["GuildName"] = hooks.guildName ? hooks.guildName(userId) : std::string();
      o["Job"] = row.Int(3);
      rows.push_back(std::move(o));
      // With fewer than ten rows the remaining names stay empty.
      if (n < r.arrSortName.size()) r.arrSortName[n] = name;
      ++n;
      return true;
    });
    if (st != TSqlStatus::Ok) {
      OutErrorLog(">>TDbThread.IniSort " + SqlStatementHead(sql));
      return false;
    }
    r.sSortData = rows.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    results.Set(def.iId, std::move(r));
  }
  if (hooks.refreshed) hooks.refreshed();
  return true;
}

// Only the address of `results` is kept, so it must outlive the worker. The hooks move into shared
// ownership, which copies of the stored function share.
void InstallIniSort(TDbThread& db, TIniSortHooks hooks, TSortResults& results) {
  auto h = std::make_shared<TIniSortHooks>(std::move(hooks));
  TSortResults* out = &results;
  db.SetTickWork(TDbThread::TTickStep::IniSort, [h, out](TDbThread& t) { IniSort(t, *h, *out); });
}

}  // namespace quarn
