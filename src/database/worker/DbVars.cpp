/*
 * Keeps script variables and extended item abilities flowing between memory and the database.
 * Saves land in two queues in memory, one row per key with the latest value winning, and the
 * worker's tick drains them in batches; rows caught by a lost connection go back to the front of
 * their queue. Rankings are answered from lists kept per variable name, read from the database at
 * the first query and then updated by saves and clears. Install ties this to the worker's
 * requests, tick steps and end, so it has to run before the worker starts. The queues share one
 * lock, the map of lists has a second and each list its own; none of them is taken while another
 * is held.
 */
#include "database/worker/DbVars.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <exception>
#include <filesystem>
#include <thread>

#include "database/worker/DbThread.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/records/TimeType.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {
namespace {

// Changes only A to Z; bytes of other alphabets pass unchanged, so names in those compare byte by
// byte.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The value read as a whole number; 0 when it is none.
std::int64_t VarIntValue(const std::string& v) {
  std::int64_t out = 0;
  const char* b = v.data();
  const char* e = b + v.size();
  // The whole text must be a number in range: "-7" gives -7, while "12a", " 12", "+5", an empty
  // text and a value too big for 64 bits give 0.
  auto r = std::from_chars(b, e, out);
  return (r.ec == std::errc() && r.ptr == e) ? out : 0;
}

// A time of zero or below means that none is set and is stored as NULL.
TSqlValue VarTime(double t) { return t > 0 ? SqlText(DateTimeToText(t)) : SqlNull(); }


// Keeps a field free of raw tabs and line breaks, so a recovery file record stays one line with
// tab-separated fields. The backslash is doubled too, otherwise a value holding a backslash
// followed by t could not be told from an escaped tab.
std::string EscapeField(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

// Writes a batch in one transaction; a batch the database refuses goes row
// by row, so that one row it will not take costs only itself (`dropped`
// logs it). Answers the rows still to write: empty unless the connection
// failed, then the rows not written, in their order.
template <class Row, class Write, class Dropped>
std::vector<Row> WriteBatchRows(TDbThread& db, std::vector<Row> rows, const Write& write, const Dropped& dropped) {
  // The first refused or lost row ends the body with its status, so nothing of the batch is
  // committed.
  const TSqlStatus st = db.InTransaction([&](TDbThread& t) {
    for (const Row& r : rows) {
      const TSqlStatus s = write(t, r);
      if (s != TSqlStatus::Ok) return s;
    }
    return TSqlStatus::Ok;
  });
  if (st == TSqlStatus::Ok) return {};
  // The whole batch is handed back, which relies on `write` being repeatable; both callers pass an
  // upsert.
  if (st == TSqlStatus::Lost) return rows;
  // Example with five rows where index 2 is refused: 0 and 1 are written, 2 goes to `dropped`, 3
  // and 4 follow. Were the connection lost at index 3, rows 3 and 4 would be returned and the
  // first three not tried again.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TSqlStatus s = write(db, rows[i]);
    if (s == TSqlStatus::Lost)
      return std::vector<Row>(std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(i)),
                              std::make_move_iterator(rows.end()));
    if (s == TSqlStatus::Refused) dropped(rows[i]);
  }
  return {};
}

// The request records of the variable requests.
struct TLoadVarRequest {
  std::string sUserID;
  std::string sUserName;
  // Called on the worker thread, once for each variable read.
  std::function<void(const TVarInfo&)> deliver;
  // Called after the last `deliver` of a successful load, also when the player has no variables;
  // may be empty.
  std::function<void()> done;
};

}  // namespace

// Tries the first 19 characters as date and time, then the first 10 as a date alone: "2024-05-01
// 12:30:45.123" is read as "2024-05-01 12:30:45". Cutting from position 0 is valid for short and
// empty texts as well.
double DbRowTime(const TSqlRow& r, std::size_t i) {
  TDateTime t = 0;
  const std::string s = r.Text(i);
  // SQL Server answers "yyyy-mm-dd hh:nn:ss.zzz": the fraction is not kept.
  if (!TextToDateTime(s.substr(0, 19), t)) TextToDateTime(s.substr(0, 10), t);
  return t;
}

// The zero character keeps the two parts apart: without it owner "ab" with name "c" would share a
// key with owner "a" and name "bc". The name ignores ASCII case, the owner does not.
TDbVars::TKey TDbVars::KeyOf(const std::string& owner, const std::string& name) {
  return owner + '\0' + LowerAscii(name);
}

// Kind 0 queues a save and updates a loaded ranking; kind 1 empties the values of queued system
// rows; other kinds do nothing. Only memory is touched, the database write comes with a later
// batch.
void TDbVars::UpdateVar(int kind, const TVarInfo& info) {
  if (kind == 1) {
    std::lock_guard<std::mutex> g(m_mu);
    // The rows stay queued, so the next batch writes the empty values to the database.
    for (TVarInfo& v : m_save)
      if (v.sUserID == kSystemOwner) v.sValue.clear();
    return;
  }
  if (kind != 0) return;
  // Only rows of the system owner carry a join type; for players it is forced to 0.
  const std::uint8_t join = info.sUserID == kSystemOwner ? info.nJoinType : 0;
  {
    std::lock_guard<std::mutex> g(m_mu);
    const TKey key = KeyOf(info.sUserID, info.sName);
    auto it = m_saveIndex.find(key);
    if (it != m_saveIndex.end()) {
      // A queued row is overwritten where it stands: saves of 5, 6 and 7 for one variable before
      // the next batch leave one row with 7, at the place the first one took.
      TVarInfo& v = *it->second;
      v.sValue = info.sValue;
      v.tUpdateTime = info.tUpdateTime;
      v.sUserName = info.sUserName;
      v.btType = info.btType;
      v.nJoinType = join;
    } else {
      m_save.push_back(info);
      m_save.back().nJoinType = join;
      // The index holds iterators into the queue, so a row and its index entry must be added and
      // removed together under m_mu.
      m_saveIndex.emplace(key, std::prev(m_save.end()));
    }
  }
  if (info.sName == kSystemOwner) return;
  // Only a list that is already loaded is updated. Creating one here would make LoadVarFormDB take
  // the name as read, and the other holders would be missing from the ranking.
  if (TRankList* list = FindRankList(info.sName, false)) {
    std::lock_guard<std::mutex> g(list->mu);
    for (TVarInfo& v : list->rows)
      if (v.sUserID == info.sUserID) {
        v.sValue = info.sValue;
        v.tUpdateTime = info.tUpdateTime;
        v.sUserName = info.sUserName;
        v.btType = info.btType;
        v.nJoinType = 0;
        return;
      }
    // A new holder goes to the end; its position is the last tie-breaker in the ranking order.
    list->rows.push_back(info);
    list->rows.back().nJoinType = 0;
  }
}

// Rows that a running batch has taken out are not counted until they are put back.
std::size_t TDbVars::PendingCount() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_save.size();
}

// Walks backwards because each row is pushed to the front: for A, B, C it pushes C, then B, then
// A, and the queue starts A, B, C again. A row whose key was queued anew is discarded, or the
// older value would replace the newer one.
void TDbVars::PutBack(std::vector<TVarInfo>& rows) {
  std::lock_guard<std::mutex> g(m_mu);
  // Back to the front in their order; a save made meanwhile is newer.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    // The key must be built before the row is moved from.
    const TKey key = KeyOf(it->sUserID, it->sName);
    if (m_saveIndex.count(key)) continue;
    m_save.push_front(std::move(*it));
    m_saveIndex.emplace(key, m_save.begin());
  }
}

// Writes up to kVarBatchRows of the oldest saves; what is left waits for the next call. False
// means that the connection was lost and the unwritten rows are queued again; refused rows are
// logged and dropped, and still give true.
bool TDbVars::UpdateBatchVar(TDbThread& db) {
  // Set before rows leave the queue and cleared after they are written or put back, so it covers
  // the time when they are in neither place.
  m_saving.store(true);
  std::vector<TVarInfo> rows;
  {
    std::lock_guard<std::mutex> g(m_mu);
    while (!m_save.empty() && rows.size() < kVarBatchRows) {
      rows.push_back(std::move(m_save.front()));
      // The queue's front has been moved from, so the key is read from the row's new place.
      m_saveIndex.erase(KeyOf(rows.back().sUserID, rows.back().sName));
      m_save.pop_front();
    }
  }
  if (rows.empty()) {
    m_saving.store(false);
    return true;
  }
  // Owner, name and type identify the stored row, so writing a row a second time after a
  // connection loss ends in the same state.
  const std::string upsert = db.Dialect().Upsert("TBL_VAR", {"FLD_USERID", "FLD_VAR_NAME", "FLD_TYPE"},
                                                 {"FLD_VAR_VALUE", "tUpdateTime", "FLD_JOINTYPE"});
  auto write = [&](TDbThread& t, const TVarInfo& v) {
    return t.Exec(upsert, {SqlText(v.sUserID), SqlText(v.sName), SqlInt(v.btType), SqlText(v.sValue),
                           VarTime(v.tUpdateTime), SqlInt(v.nJoinType)});
  };
  std::vector<TVarInfo> back = WriteBatchRows(db, std::move(rows), write, [](const TVarInfo& v) {
    OutErrorLog("TDbThread.UpdateBatchVar refused and dropped: owner " + v.sUserID + " name " + v.sName);
  });
  const bool lost = !back.empty();
  if (lost) PutBack(back);
  m_saving.store(false);
  return !lost;
}

// Keeps one queued text per make index; a later text replaces it without changing its place in the
// queue.
void TDbVars::WriteExAbilInfo(std::int32_t makeIndex, const std::string& text) {
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_abilIndex.find(makeIndex);
  if (it != m_abilIndex.end()) {
    it->second->sParam = text;
    return;
  }
  TAddAbilInfo a;
  a.btID = makeIndex;
  a.sParam = text;
  m_abil.push_back(std::move(a));
  m_abilIndex.emplace(makeIndex, std::prev(m_abil.end()));
}

std::size_t TDbVars::PendingAbilCount() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_abil.size();
}

// Works as UpdateBatchVar does, for the ability queue: up to kAbilBatchRows rows, and false only
// when the connection was lost.
bool TDbVars::UpdateBatchAbli(TDbThread& db) {
  std::vector<TAddAbilInfo> rows;
  {
    std::lock_guard<std::mutex> g(m_mu);
    while (!m_abil.empty() && rows.size() < kAbilBatchRows) {
      rows.push_back(std::move(m_abil.front()));
      m_abilIndex.erase(rows.back().btID);
      m_abil.pop_front();
    }
  }
  if (rows.empty()) return true;
  const std::string upsert = db.Dialect().Upsert("TBL_ITEM_EX_ABIL", {"FLD_MAKEINDEX"}, {"FLD_EX_ABIL"});
  auto write = [&](TDbThread& t, const TAddAbilInfo& a) {
    return t.Exec(upsert, {SqlInt(a.btID), SqlText(a.sParam)});
  };
  std::vector<TAddAbilInfo> back = WriteBatchRows(db, std::move(rows), write, [](const TAddAbilInfo& a) {
    OutErrorLog("TDbThread.UpdateBatchAbli refused and dropped: make index " + std::to_string(a.btID));
  });
  if (!back.empty()) {
    std::lock_guard<std::mutex> g(m_mu);
    // Backwards for the same reason as in PutBack; a text queued during the write is newer and
    // stays.
    for (auto it = back.rbegin(); it != back.rend(); ++it) {
      if (m_abilIndex.count(it->btID)) continue;
      m_abil.push_front(std::move(*it));
      m_abilIndex.emplace(m_abil.front().btID, m_abil.begin());
    }
    return false;
  }
  return true;
}

// False only when the connection was lost, in which case nothing in memory has changed and the
// request can simply run again. An empty name or an unknown kind answers true, so such a request
// is finished instead of being retried forever.
bool TDbVars::ClearVar(TDbThread& db, int kind, const std::string& name) {
  if (name.empty()) {
    OutScriptLog(">>>不允许 空变量 来清理,已经终止此操作");
    return true;
  }
  const char* cond = nullptr;
  // Kind 1 takes variables whose owner has a character row, kind 2 those of the system owner, kind
  // 3 those of other owners without a character row. The IS NULL tests need a join that keeps
  // variables with no matching character.
  switch (kind) {
    case 1: cond = "s.FLD_USERID IS NOT NULL"; break;
    case 2: cond = "t.FLD_USERID = 'system' AND s.FLD_USERID IS NULL"; break;
    case 3: cond = "t.FLD_USERID <> 'system' AND s.FLD_USERID IS NULL"; break;
    default: return true;
  }
  // Which owners a kind reaches, for the cache and the pending saves.
  auto reaches = [kind](const TVarInfo& v) {
    const bool system = v.sUserID == kSystemOwner;
    if (kind == 1) return !v.sUserName.empty();
    if (kind == 2) return system;
    return !system && v.sUserName.empty();
  };
  const std::string sql = db.Dialect().DeleteJoin("TBL_VAR", "TBL_CHARACTER", "s.FLD_USERID = t.FLD_USERID",
                                                  std::string("(") + cond + ") AND t.FLD_VAR_NAME = ?", true);
  const TSqlStatus st = db.Exec(sql, {SqlText(name)});
  if (st == TSqlStatus::Lost) return false;
  if (TRankList* list = FindRankList(name, false)) {
    std::lock_guard<std::mutex> g(list->mu);
    // The rows stay in the list with an empty value, which reads as 0 and so drops out of the
    // rankings.
    for (TVarInfo& v : list->rows)
      if (reaches(v)) v.sValue.clear();
  }
  {
    // A save queued before the clear must not bring the value back.
    std::lock_guard<std::mutex> g(m_mu);
    const std::string lower = LowerAscii(name);
    // The index is keyed by owner and name together, so finding one name across all owners takes a
    // pass over the queue.
    for (auto it = m_save.begin(); it != m_save.end();) {
      if (LowerAscii(it->sName) == lower && reaches(*it)) {
        // Goes before the erase, since the key is built from the row itself.
        m_saveIndex.erase(KeyOf(it->sUserID, it->sName));
        it = m_save.erase(it);
      } else {
        ++it;
      }
    }
  }
  OutScriptLog(">>清理变量:" + std::to_string(kind) + " name:" + name);
  return true;
}

// `add` is called row by row while the statement runs, so under the worker's lock, and some rows
// may already have been added when the answer is false.
bool TDbVars::LoadSysvar(TDbThread& db, const std::function<void(const TVarInfo&)>& add) {
  const std::string sql = "SELECT FLD_VAR_NAME, FLD_VAR_VALUE, FLD_TYPE, tUpdateTime, FLD_JOINTYPE FROM " +
                          db.Dialect().ReadTable("TBL_VAR") + " WHERE FLD_USERID = ?";
  return db.Exec(sql, {SqlText(kSystemOwner)}, [&](const TSqlRow& r) {
    TVarInfo v;
    v.sUserID = kSystemOwner;
    v.sName = r.Text(0);
    v.sValue = r.Text(1);
    v.btType = static_cast<std::uint8_t>(r.Int(2));
    v.tUpdateTime = DbRowTime(r, 3);
    v.nJoinType = static_cast<std::uint8_t>(r.Int(4));
    add(v);
    return true;
  }) == TSqlStatus::Ok;
}

// Rows are collected first and delivered only after the statement succeeded. A request that lost
// the connection runs again later, and delivering during the read could hand the same variables
// over twice. A player without variables is a success.
bool TDbVars::LoadPlayerVarList(TDbThread& db, const std::string& userId, const std::string& userName,
                                const std::function<void(const TVarInfo&)>& deliver) {
  std::vector<TVarInfo> rows;
  const std::string sql = "SELECT FLD_VAR_NAME, FLD_VAR_VALUE, FLD_TYPE, tUpdateTime FROM " +
                          db.Dialect().ReadTable("TBL_VAR") + " WHERE FLD_USERID = ?";
  const TSqlStatus st = db.Exec(sql, {SqlText(userId)}, [&](const TSqlRow& r) {
    TVarInfo v;
    v.sUserID = userId;
    v.sUserName = userName;
    v.sName = r.Text(0);
    v.sValue = r.Text(1);
    v.btType = static_cast<std::uint8_t>(r.Int(2));
    v.tUpdateTime = DbRowTime(r, 3);
    rows.push_back(std::move(v));
    return true;
  });
  if (st != TSqlStatus::Ok) return false;
  for (const TVarInfo& v : rows) deliver(v);
  return true;
}

// The map owns each list through a unique_ptr, so the returned pointer stays valid when the map
// grows. m_rankMu covers only the lookup; the caller takes the list's own lock before touching its
// rows.
TDbVars::TRankList* TDbVars::FindRankList(const std::string& name, bool create) {
  std::lock_guard<std::mutex> g(m_rankMu);
  const std::string key = LowerAscii(name);
  auto it = m_rank.find(key);
  if (it != m_rank.end()) return it->second.get();
  if (!create) return nullptr;
  return m_rank.emplace(key, std::make_unique<TRankList>()).first->second.get();
}

// Reads a name from the database once; later calls find the list and return at once, and from then
// on UpdateVar and ClearVar keep it current.
void TDbVars::LoadVarFormDB(TDbThread& db, const std::string& name) {
  if (FindRankList(name, false)) return;
  std::vector<TVarInfo> rows;
  const TSqlDialect& d = db.Dialect();
  // Leaves out the system owner and owners without a character name, as neither can hold a rank.
  const std::string sql = "SELECT t.FLD_TYPE, t.FLD_USERID, t.FLD_VAR_NAME, t.FLD_VAR_VALUE, t.tUpdateTime, "
                          "s.FLD_CHARACTER FROM " + d.ReadTable("TBL_VAR", "t") + " LEFT JOIN " +
                          d.ReadTable("TBL_CHARACTER", "s") +
                          " ON s.FLD_USERID = t.FLD_USERID WHERE t.FLD_USERID <> ? AND " +
                          d.IsNull("s.FLD_CHARACTER", "''") + " <> '' AND t.FLD_VAR_NAME = ?";
  const TSqlStatus st = db.Exec(sql, {SqlText(kSystemOwner), SqlText(name)}, [&](const TSqlRow& r) {
    TVarInfo v;
    v.btType = static_cast<std::uint8_t>(r.Int(0));
    v.sUserID = r.Text(1);
    v.sName = r.Text(2);
    v.sValue = r.Text(3);
    v.tUpdateTime = DbRowTime(r, 4);
    v.sUserName = r.Text(5);
    rows.push_back(std::move(v));
    return true;
  });
  // A failed read leaves no list, so the next query reads again.
  if (st != TSqlStatus::Ok) return;
  // Taken only after the read, so a slow statement does not block lookups of other names. The rows
  // are filled in before it is released, so no thread can find a half-built list.
  std::lock_guard<std::mutex> cg(m_rankMu);
  auto& slot = m_rank[LowerAscii(name)];
  if (slot) return;  // another thread built it meanwhile
  slot = std::make_unique<TRankList>();
  slot->rows = std::move(rows);
}

std::vector<TVarInfo> TDbVars::Ranked(TDbThread& db, const std::string& name, int iSort) {
  LoadVarFormDB(db, name);
  std::vector<TVarInfo> out;
  TRankList* list = FindRankList(name, false);
  // There is no list when its read failed; the ranking is then empty.
  if (!list) return out;
  // The order comes from small keys, each value parsed once; the rows are
  // copied only then, in that order (sorting the rows themselves moved
  // every row many times and parsed values in each comparison).
  struct TRankKey {
    std::int64_t value;
    double time;
    std::size_t at;
  };
  // 1 sorts from the highest value down, any other number from the lowest up.
  const bool desc = iSort == 1;
  // Held until the rows are copied, because the keys refer to them by index.
  std::lock_guard<std::mutex> g(list->mu);
  std::vector<TRankKey> keys;
  keys.reserve(list->rows.size());
  for (std::size_t i = 0; i < list->rows.size(); ++i) {
    const TVarInfo& v = list->rows[i];
    // UpdateVar can add such rows to a loaded list, so the filter of the query alone is not
    // enough.
    if (v.sUserID == kSystemOwner || v.sUserName.empty()) continue;
    const std::int64_t x = VarIntValue(v.sValue);
    if (x > 0) keys.push_back({x, v.tUpdateTime, i});
  }
  // With A at 50 since time 2, B at 50 since time 1 and C at 80, descending gives C, B, A and
  // ascending B, A, C. The final comparison by index makes the order the same at every call.
  std::sort(keys.begin(), keys.end(), [desc](const TRankKey& a, const TRankKey& b) {
    if (a.value != b.value) return desc ? a.value > b.value : a.value < b.value;
    if (a.time != b.time) return a.time < b.time;  // the earlier holder first
    return a.at < b.at;                            // then the list's order
  });
  out.reserve(keys.size());
  for (const TRankKey& k : keys) out.push_back(list->rows[k.at]);
  return out;
}

// Answers a position counted from 1, or 0 when the user has no ranked value or the list could not
// be read. The filter and order must stay equal to those in Ranked, or a player's own rank would
// disagree with the list shown.
int TDbVars::HumVarRank(TDbThread& db, const std::string& userId, const std::string& name, int iSort) {
  LoadVarFormDB(db, name);
  TRankList* list = FindRankList(name, false);
  if (!list) return 0;
  // The position without sorting: one pass finds the holder, one counts
  // those ranked before it (same order as GetSortHumVarList).
  const bool desc = iSort == 1;
  std::lock_guard<std::mutex> g(list->mu);
  auto ranked = [](const TVarInfo& v) {
    return v.sUserID != kSystemOwner && !v.sUserName.empty() && VarIntValue(v.sValue) > 0;
  };
  const TVarInfo* mine = nullptr;
  std::size_t mineAt = 0;
  for (std::size_t i = 0; i < list->rows.size(); ++i)
    if (list->rows[i].sUserID == userId) {
      mine = &list->rows[i];
      mineAt = i;
      break;
    }
  if (!mine || !ranked(*mine)) return 0;
  const std::int64_t x = VarIntValue(mine->sValue);
  // Example: 50 since time 2 among 80, 70, 50 since time 1, and 30. Descending, three are ahead
  // and the rank is 4; ascending, 30 and the earlier 50 are ahead and the rank is 3.
  int before = 0;
  for (std::size_t i = 0; i < list->rows.size(); ++i) {
    const TVarInfo& v = list->rows[i];
    const std::int64_t y = VarIntValue(v.sValue);
    if (y <= 0 || i == mineAt) continue;
    // The earlier holder first; equal times keep the list's order.
    const bool ahead = y != x ? (desc ? y > x : y < x)
                              : v.tUpdateTime < mine->tUpdateTime || (v.tUpdateTime == mine->tUpdateTime && i < mineAt);
    if (ahead && !v.sUserName.empty() && v.sUserID != kSystemOwner) ++before;
  }
  return before + 1;
}

// The rows are copies, so the caller may keep them without a lock.
std::vector<TVarInfo> TDbVars::GetSortHumVarList(TDbThread& db, const std::string& name, int iSort) {
  std::vector<TVarInfo> rows = Ranked(db, name, iSort);
  OutDebugLog("GetSortHumVarList:" + name + " " + std::to_string(rows.size()));
  return rows;
}

// Builds name and value pairs for each place, numbered from 1. With two holders, topCount 3,
// keyName "N" and valueName "V" the result is N1, V1, N2, V2, then N3 empty and V3 "0". With no
// holders it is empty, without such filler places.
std::vector<std::pair<std::string, std::string>> TDbVars::SortHumVar(TDbThread& db, const std::string& name,
                                                                      const std::string& keyName,
                                                                      const std::string& valueName, int topCount,
                                                                      int iSort) {
  std::vector<std::pair<std::string, std::string>> out;
  try {
    const std::vector<TVarInfo> rows = Ranked(db, name, iSort);
    if (rows.empty()) return out;
    // A negative topCount must be caught before the cast, which would turn it into a huge count.
    const std::size_t n = std::max<std::size_t>(rows.size(), topCount > 0 ? static_cast<std::size_t>(topCount) : 0);
    std::string line = "SortHumVar:";
    for (std::size_t i = 1; i <= n; ++i) {
      const std::string who = i <= rows.size() ? rows[i - 1].sUserName : std::string();
      const std::int64_t value = i <= rows.size() ? VarIntValue(rows[i - 1].sValue) : 0;
      out.emplace_back(keyName + std::to_string(i), who);
      out.emplace_back(valueName + std::to_string(i), std::to_string(value));
      line += " " + who + "=" + std::to_string(value) + " ";
    }
    OutDebugLog(line);
  } catch (const std::exception& e) {
    OutErrorLog("加载Quarn数据库异常 SortHumVar ", e);
    out.clear();  // nothing is written then
  }
  return out;
}

// Keeps writing batches until both queues are empty or waitMs has passed; the time is checked
// between passes, so a pass under way is finished. Variables left over go to a recovery file,
// abilities are only counted in the log. Returns the number of variables left over.
int TDbVars::FlushAtEnd(TDbThread& db, std::uint64_t waitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while ((PendingCount() || PendingAbilCount()) && std::chrono::steady_clock::now() < end) {
    const bool a = UpdateBatchVar(db);
    const bool b = UpdateBatchAbli(db);
    // A pause after a lost connection, so that the loop does not spin until the deadline.
    if (!a || !b) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::vector<TVarInfo> rest;
  {
    std::lock_guard<std::mutex> g(m_mu);
    // Copied out under the lock so that the file is written without holding it.
    rest.assign(m_save.begin(), m_save.end());
    m_save.clear();
    m_saveIndex.clear();
    if (!m_abil.empty())
      OutErrorLog("TDbThread: " + std::to_string(m_abil.size()) + " extended-ability rows not written at the stop");
    m_abil.clear();
    m_abilIndex.clear();
  }
  if (rest.empty()) return 0;
  std::string path;
  if (WriteUnsavedVars(rest, path))
    OutErrorLog("TDbThread: " + std::to_string(rest.size()) + " variable saves not written; kept in " + path);
  return static_cast<int>(rest.size());
}

// Writes one line per row with owner, name, type, join type and value, and sets `path` to the file
// chosen. False means that the file could not be written; the owner and name of each row are then
// logged, without the value.
bool WriteUnsavedVars(const std::vector<TVarInfo>& rows, std::string& path) {
  const std::tm t = LocalTime(GetUnixTime());
  const std::string stem = StrFormat("Log/unsaved-vars-%04d%02d%02d-%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1,
                                     t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  path = ProgramPath(stem + ".txt").string();
  // An earlier file of the same second is not overwritten: the next ones end in -2, -3 and so on.
  for (int i = 2; std::filesystem::exists(path); ++i) path = ProgramPath(stem + "-" + std::to_string(i) + ".txt").string();
  std::error_code ec;
  // The error is not looked at here; without the directory the write below fails and is logged.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::string text;
  for (const TVarInfo& v : rows)
    text += EscapeField(v.sUserID) + "\t" + EscapeField(v.sName) + "\t" + std::to_string(v.btType) + "\t" +
            std::to_string(v.nJoinType) + "\t" + EscapeField(v.sValue) + "\n";
  std::string err;
  // Mode 0600 lets only the account of the server read the file.
  if (!WriteFileAtomic(path, text, 0600, &err)) {
    OutErrorLog("TDbThread: the recovery file of unsaved variables cannot be written: " + err);
    for (const TVarInfo& v : rows) OutErrorLog("TDbThread: unsaved and lost: owner " + v.sUserID + " name " + v.sName);
    return false;
  }
  return true;
}

// The handlers and tick steps capture this object, so it must outlive the worker's run.
void TDbVars::Install(TDbThread& db) {
  db.Register(static_cast<std::uint32_t>(TM_UPDATEVAR),
              {[this](TDbThread&, std::uint64_t l, void* p) {
                 // The request's number is the kind. UpdateVar copies the row, so the worker can
                 // free the record afterwards.
                 if (p) UpdateVar(static_cast<int>(l), *static_cast<TVarInfo*>(p));
                 return TDbResult::Done;
               },
               TDbRecord::Worker, &DbFreeRecord<TVarInfo>});
  db.Register(static_cast<std::uint32_t>(TM_WRITEEXABIL),
              {[this](TDbThread&, std::uint64_t, void* p) {
                 if (auto* a = static_cast<TAddAbilInfo*>(p)) WriteExAbilInfo(a->btID, a->sParam);
                 return TDbResult::Done;
               },
               TDbRecord::Worker, &DbFreeRecord<TAddAbilInfo>});
  db.Register(static_cast<std::uint32_t>(TM_CLEARVAR),
              {[this](TDbThread& t, std::uint64_t l, void* p) {
                 auto* m = static_cast<TThreadMsg*>(p);
                 if (!m) return TDbResult::Done;
                 // Lost keeps the request and its record queued until the connection is back.
                 return ClearVar(t, static_cast<int>(l), m->sParam) ? TDbResult::Done : TDbResult::Lost;
               },
               TDbRecord::Worker, &DbFreeRecord<TThreadMsg>});
  db.Register(static_cast<std::uint32_t>(TM_DB_LOADPLAYERVAR),
              {[this](TDbThread& t, std::uint64_t, void* p) {
                 auto* r = static_cast<TLoadVarRequest*>(p);
                 if (!r) return TDbResult::Done;
                 if (LoadPlayerVarList(t, r->sUserID, r->sUserName, r->deliver)) {
                   if (r->done) r->done();
                   return TDbResult::Done;
                 }
                 // A false load does not say why it failed, so the connection state decides: when
                 // lost, the request waits for a retry; otherwise the statement was refused and
                 // the request is logged and dropped.
                 if (!t.Connected()) return TDbResult::Lost;
                 OutErrorLog("加载Quarn数据库异常 LoadPlayerVarList " + r->sUserID);
                 return TDbResult::Done;
               },
               TDbRecord::Worker, &DbFreeRecord<TLoadVarRequest>});
  // The result can be ignored, as rows not written are back in the queue and count as pending for
  // a later tick.
  db.SetTickWork(TDbThread::TTickStep::VarBatch, [this](TDbThread& t) { UpdateBatchVar(t); },
                 [this] { return static_cast<int>(PendingCount()); });
  db.SetTickWork(TDbThread::TTickStep::AbilBatch, [this](TDbThread& t) { UpdateBatchAbli(t); },
                 [this] { return static_cast<int>(PendingAbilCount()); });
  db.AddOnEnd([this](TDbThread& t) { FlushAtEnd(t, TDbThread::kEndWriteMs); });
}

// The worker frees the record once the request is done, so it must not be used after the post.
// Both callbacks run on the worker thread, possibly much later if the connection is down, so
// whatever they capture must still be alive then.
void PostLoadPlayerVar(TDbThread& db, const std::string& userId, const std::string& userName,
                       std::function<void(const TVarInfo&)> deliver, std::function<void()> done) {
  auto* r = new TLoadVarRequest{userId, userName, std::move(deliver), std::move(done)};
  db.PostMsg(static_cast<std::uint32_t>(TM_DB_LOADPLAYERVAR), 0, r);
}

}  // namespace quarn
