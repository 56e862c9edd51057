#pragma once
// The variables of players, guilds and the server in TBL_VAR, and the
// items' extended-ability texts in TBL_ITEM_EX_ABIL, kept by the SQL
// worker: saves are merged in memory per owner and name and written in
// batches (one transaction each); a player's rows are loaded at log-in, the
// server's at start; a variable can be cleared; a ranking cache answers the
// scripts' variable ranks.
//
// A batch whose connection failed puts its rows back (a save made
// meanwhile wins); a batch the database refuses is written row by row, and
// only the refused rows are logged and dropped. At the stop what is still
// pending is written (bounded); the rest goes to a recovery file under Log/.
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/records/SharedRecords.h"

namespace quarn {

class TDbThread;
class TSqlRow;

// A date-time column of a row (SQL Server's fraction of a second dropped;
// 0 when it holds none).
double DbRowTime(const TSqlRow& r, std::size_t i);

class TDbVars {
 public:
  static constexpr std::size_t kVarBatchRows = 100;
  static constexpr std::size_t kAbilBatchRows = 50;
  static constexpr const char* kSystemOwner = "system";

  TDbVars() = default;
  TDbVars(const TDbVars&) = delete;
  TDbVars& operator=(const TDbVars&) = delete;

  // Registers requests 1003, 1004, 1007, 1048 and the tick's batches.
  void Install(TDbThread& db);

  // Request 1003: kind 0 saves, kind 1 blanks the pending server values.
  void UpdateVar(int kind, const TVarInfo& info);
  std::size_t PendingCount() const;
  bool SaveState() const { return m_saving.load(); }
  // Writes one batch of at most kVarBatchRows; false when the connection
  // failed (the rows are pending again).
  bool UpdateBatchVar(TDbThread& db);

  void WriteExAbilInfo(std::int32_t makeIndex, const std::string& text);
  std::size_t PendingAbilCount() const;
  bool UpdateBatchAbli(TDbThread& db);

  // Request 1048: kinds 1 (every character), 2 (the server), 3 (guilds).
  // False when the connection failed (the request stays queued).
  bool ClearVar(TDbThread& db, int kind, const std::string& name);

  // The start-up's load of the server variables; each row goes to `add`.
  // False when the statement failed.
  bool LoadSysvar(TDbThread& db, const std::function<void(const TVarInfo&)>& add);
  // A player's rows; false when the statement failed.
  bool LoadPlayerVarList(TDbThread& db, const std::string& userId, const std::string& userName,
                         const std::function<void(const TVarInfo&)>& deliver);

  // Ranking cache.
  void LoadVarFormDB(TDbThread& db, const std::string& name);
  // 1-based position of the owner among the ranked holders (value above
  // 0, a character's variable); 0 when not ranked. iSort 1: larger first.
  int HumVarRank(TDbThread& db, const std::string& userId, const std::string& name, int iSort);
  // The ranked holders in order, as copies.
  std::vector<TVarInfo> GetSortHumVarList(TDbThread& db, const std::string& name, int iSort);

  // The player variables SORTHUMVAR over every character sets, in order: for
  // positions 1 to the larger of topCount and the ranked holders,
  // keyName<i> = the holder's name and valueName<i> = the value (an empty
  // name and "0" past the last holder). Empty when nobody is ranked.
  std::vector<std::pair<std::string, std::string>> SortHumVar(TDbThread& db, const std::string& name,
                                                              const std::string& keyName, const std::string& valueName,
                                                              int topCount, int iSort);

  // At the stop, on the worker: writes what is pending within waitMs and
  // puts the rest into a recovery file; returns the rows put there.
  int FlushAtEnd(TDbThread& db, std::uint64_t waitMs);

 private:
  using TKey = std::string;  // owner + '\0' + name (name case kept)
  static TKey KeyOf(const std::string& owner, const std::string& name);
  struct TRankList {
    std::mutex mu;
    std::vector<TVarInfo> rows;
  };
  TRankList* FindRankList(const std::string& name, bool create);
  void PutBack(std::vector<TVarInfo>& rows);
  std::vector<TVarInfo> Ranked(TDbThread& db, const std::string& name, int iSort);

  // Pending saves in arrival order, one per (owner, name).
  mutable std::mutex m_mu;
  std::list<TVarInfo> m_save;
  std::unordered_map<TKey, std::list<TVarInfo>::iterator> m_saveIndex;
  std::atomic<bool> m_saving{false};
  std::list<TAddAbilInfo> m_abil;
  std::unordered_map<std::int32_t, std::list<TAddAbilInfo>::iterator> m_abilIndex;

  std::mutex m_rankMu;
  std::map<std::string, std::unique_ptr<TRankList>> m_rank;  // by lower-case name
};

// Writes rows to a new "Log/unsaved-vars-<yyyymmdd-hhnnss>.txt" under the
// program directory, one tab-separated row a line (owner, name, type, join
// type, value; tab, line break and backslash escaped). False (logged) when
// it cannot be written.
bool WriteUnsavedVars(const std::vector<TVarInfo>& rows, std::string& path);

}  // namespace quarn

namespace quarn {
// Posts request 1007 for a player's rows: `deliver` gets each row on the
// worker, then `done` once all were read (not after a refused statement).
void PostLoadPlayerVar(TDbThread& db, const std::string& userId, const std::string& userName,
                       std::function<void(const TVarInfo&)> deliver, std::function<void()> done);
}  // namespace quarn
