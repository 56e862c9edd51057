#pragma once
// Guilds in the game database: one row per guild in TBL_GUILD_INFO, one
// row per member or applicant in TBL_GUILD_MEMBER, the guild's variables
// as TBL_VAR rows owned by the guild id (written through request 1003).
//
// Queued requests (the worker frees the record on every path): 1005 saves
// a whole guild, 1006 runs one member operation (codes below), 1033 marks
// a guild deleted and drops its member rows, 4422 renames it. Direct calls
// run on the caller's thread under the worker's lock: the start-up loaders
// and the two leader changes.
//
// Saves: while a guild's save waits in the worker queue, a newer save of
// that guild replaces its contents instead of queueing another (the rows
// end the same, with fewer statements). A save updates a live row only and
// inserts only when the guild has no row at all, so a save that arrives
// after the deletion never brings the guild back.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/sql/SqlConnection.h"
#include "database/worker/DbMoves.h"
#include "foundation/records/SharedRecords.h"

namespace quarn {

class TDbThread;

// A move a guild's save carries, written with its row in one transaction
// (TDbGuilds::SetSaveMoves): a member's storage deposit or take, as that
// member's side in the move ledger.
struct TGuildSaveMove {
  std::string sMoveId, sUserID;    // the member's move
  std::string sKind, sSide;        // its kind and the member's side (a ledger row's text)
  std::shared_ptr<void> inflight;  // the member's move is in flight until the row that holds it is written
};

// One guild as the save writes it.
struct TGuildInfo {
  std::string sGuildID, sGuildName, sNotice;
  std::uint8_t Level = 0;
  std::int32_t nGold = 0;
  std::int64_t nExp = 0, MaxExp = 0;
  std::uint8_t btAutoJoin = 0;
  std::int32_t nJoinlevel = 0;
  std::uint8_t btDeleted = 0;
  std::uint16_t btContrLvl = 0;  // contribution level low byte, auto-destroy level high byte
  std::int32_t nMemberCount = 0;  // the member limit
  std::int32_t nBuildPoint = 0, nAurae = 0, nStability = 0, nFlourishing = 0;
  std::string sRanks[5];
  std::string m_FocusGuildListJson, sServerID, sRankList, sAllianceGuildConfig, sGuildJoinConfig;
  std::int32_t nStorageMaxCount = 0;
  std::string sStorageItemJson;
  std::string sStorageItemAppendString;  // hexadecimal text
  std::string sStorageInOutLog;
  std::int32_t nMasterOffTime = 0, nRevoltTime = 0;
  std::string sRevoltList;
  std::vector<TGuildSaveMove> moves;  // written with the row
  // Told, on the worker, with the moves once they are written (true) or
  // refused with the row (false: the guild's next save carries them).
  std::function<void(bool bWritten, std::vector<TGuildSaveMove> moves)> onMoves;
};

// One member operation.
struct TGuildNewMem {
  std::string sGuildID, sGuildName, sUserID;
  std::uint8_t btRank = 0, btjob = 0, btJoin = 0;
  std::int32_t nLevel = 0;
  std::uint8_t nAuth = 0;
};

// The operation codes of request 1006.
enum TGuildMemOp : std::uint64_t {
  kGuildMemApply = 0,      // AddGuildJoinMem
  kGuildMemAdd = 1,        // AddGuildMem
  kGuildMemClearJoin = 2,  // ClearGuildJoinMem
  kGuildMemDelJoin = 3,    // DelGuildJoinMem
  kGuildMemDel = 4,        // DelGuildMem
  kGuildMemRank = 5,       // ChangeRank
  kGuildMemLevel = 6,      // UpdateGuildLevel
  kGuildMemAuth = 7,       // ChangeAuth
};

// One member or application row of the start-up load.
struct TGuildMemRow {
  std::string sUserID, sName;
  std::uint8_t btJob = 0, btRank = 0, btJoin = 0, nAuth = 0;
  std::int32_t nLevel = 0;
  double dtLastTime = 0;
};

// What the guild objects ask of the guild rows (the worker below, a
// recording double in tests).
class IGuildStore {
 public:
  virtual ~IGuildStore() = default;
  virtual void PostSave(std::unique_ptr<TGuildInfo> info) = 0;
  virtual void PostMember(TGuildMemOp op, std::unique_ptr<TGuildNewMem> mem) = 0;
  virtual void PostDelete(const std::string& sGuildID) = 0;
  virtual void PostRename(const std::string& sGuildID, const std::string& sNewName) = 0;
  // The revolt: the strongest backer with a member row becomes leader and
  // the former leader drops to rank 4, in one transaction; the answer is
  // the stored leader afterwards (empty: none); nullopt when it failed.
  virtual std::optional<std::string> RevoltGuild(const std::string& sGuildID,
                                                 const std::vector<std::string>& backers) = 0;
  // The leader change: only when the new leader's member row exists; true
  // when it was committed.
  virtual bool ChangeGuildLeader(const std::string& sGuildID, const std::string& sNewLeaderID) = 0;
  // Request 1003 for a guild variable (the worker owns the copy).
  virtual void PostVar(std::unique_ptr<TVarInfo> /*info*/) {}
  // Request 1009: the guilds are loaded (the first ranking refresh may run).
  virtual void PostLoadOk() {}
};

// The rows of a guild written at once on the worker's connection, inside
// the caller's transaction (a founding's rows with its founder's ledger
// row): the first statement that fails keeps its status and every later
// row is skipped. Variables are not written here: they wait (TakeVars)
// until the caller's transaction has committed. A save's moves go with a
// save of the guild's own: handed back (onMoves, not written).
class TDbGuildRowsNow final : public IGuildStore {
 public:
  explicit TDbGuildRowsNow(TDbThread& db) : m_db(db) {}
  void PostSave(std::unique_ptr<TGuildInfo> info) override;
  void PostMember(TGuildMemOp op, std::unique_ptr<TGuildNewMem> mem) override;
  void PostDelete(const std::string& sGuildID) override;
  void PostRename(const std::string& sGuildID, const std::string& sNewName) override;
  std::optional<std::string> RevoltGuild(const std::string& sGuildID,
                                         const std::vector<std::string>& backers) override;
  bool ChangeGuildLeader(const std::string& sGuildID, const std::string& sNewLeaderID) override;
  void PostVar(std::unique_ptr<TVarInfo> info) override;
  TSqlStatus Status() const { return m_status; }
  std::size_t Rows() const { return m_rows; }  // statements' rows run
  std::vector<std::unique_ptr<TVarInfo>> TakeVars();

 private:
  void Run(const std::function<TSqlStatus()>& write);
  TDbThread& m_db;
  TSqlStatus m_status = TSqlStatus::Ok;
  std::size_t m_rows = 0;
  std::vector<std::unique_ptr<TVarInfo>> m_vars;
};

class TDbGuilds final : public IGuildStore {
 public:
  explicit TDbGuilds(TDbThread& db) : m_db(db) {}
  // Before StartRun: registers 1005, 1006, 1033 and 4422.
  void Install();

  void PostSave(std::unique_ptr<TGuildInfo> info) override;
  void PostMember(TGuildMemOp op, std::unique_ptr<TGuildNewMem> mem) override;
  void PostDelete(const std::string& sGuildID) override;
  void PostRename(const std::string& sGuildID, const std::string& sNewName) override;
  std::optional<std::string> RevoltGuild(const std::string& sGuildID,
                                         const std::vector<std::string>& backers) override;
  bool ChangeGuildLeader(const std::string& sGuildID, const std::string& sNewLeaderID) override;
  void PostVar(std::unique_ptr<TVarInfo> info) override;
  void PostLoadOk() override;

  // The start-up loaders (false: a statement failed, logged).
  // Live guild rows as a JSON array of objects (the start-up row keys).
  bool LoadGuildInfo(std::string& sJsonArray);
  bool LoadGuildMember(const std::string& sGuildID, std::vector<TGuildMemRow>& rows);
  bool LoadGuildVar(const std::string& sGuildID, std::vector<TVarInfo>& rows);

  // Saves waiting in the queue (test and benchmark access).
  std::size_t PendingSaves() const;
  // Before StartRun: what writes a save's moves in its row's transaction
  // (`write`) and what follows its commit (`done`, on the worker).
  struct TSaveMoves {
    std::function<TSqlStatus(TDbThread&, const TGuildInfo&, TMoveStep&)> write;
    std::function<void(TDbThread&, const TGuildInfo&, TMoveStep&)> done;
  };
  void SetSaveMoves(TSaveMoves moves) { m_saveMoves = std::move(moves); }

 private:
  // The save handler's record leaves the table; true when a newer save
  // was merged into it (a first insert is then followed by the update the
  // merged save would have made).
  bool TakeQueued(TGuildInfo* p);
  TDbThread& m_db;
  TSaveMoves m_saveMoves;
  mutable std::mutex m_mu;
  struct TQueued {
    TGuildInfo* rec = nullptr;
    bool merged = false;
  };
  std::unordered_map<std::string, TQueued> m_queued;  // guild id -> queued record
};

}  // namespace quarn
