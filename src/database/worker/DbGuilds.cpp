/*
 * Writes and reads guilds, their members and their variables in the game database. TDbGuilds turns
 * changes into records posted to the SQL worker, whose handlers, set up by Install, run the SQL
 * helpers at the top. Saves waiting in the queue are merged per guild through m_queued, which m_mu
 * guards. Leader changes and loads skip the queue and return their answer directly.
 * TDbGuildRowsNow offers the same posting calls but writes at once, inside a transaction its
 * caller runs, and keeps the first failure as its status.
 */
#include "database/worker/DbGuilds.h"

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "database/worker/DbThread.h"
#include "database/worker/DbVars.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/records/TimeType.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {
namespace {

constexpr const char* kGuildInfo = "TBL_GUILD_INFO";
constexpr const char* kGuildMember = "TBL_GUILD_MEMBER";
constexpr std::int32_t kGuildFirstMemberLimit = 100;  // nMemberCount of a new row
// Rank given to a leader who is replaced; see DbGuildSetLeader.
constexpr std::uint8_t kDeposedRank = 4;
// Binary 1111: the four lowest authority bits set.
constexpr std::uint8_t kLeaderAuth = 15;

// 0 while no configuration is loaded; the value lands in FLD_SERVERID of a new guild row.
std::int64_t DbGuildServerId() {
  const TGameConfig* c = g_DataConfig.Get();
  return c ? c->nServerId : 0;
}

// A refused statement also counts as Done, so a handler that wants it noticed must look at the
// status before this conversion, as the save handler does.
TDbResult DbGuildResult(TSqlStatus st) { return st == TSqlStatus::Lost ? TDbResult::Lost : TDbResult::Done; }


// The update of a live row; the values in column order, the id last.
TSqlStatus DbGuildUpdate(TDbThread& t, const TGuildInfo& g, std::int64_t& changed) {
  // The guild name is not among the columns, so a save never undoes a rename. The btDeleted
  // condition keeps a late save from touching a guild marked as deleted; `changed` is then 0, just
  // as for a guild without a row.
  const std::string sql =
      "UPDATE " + t.Dialect().Table(kGuildInfo) +
      " SET sNotice = ?, Level = ?, nGold = ?, nExp = ?, btAutoJoin = ?, btDeleted = ?, nJoinLevel = ?, "
      "btContriLvl = ?, nMemberCount = ?, sRank1 = ?, sRank2 = ?, sRank3 = ?, sRank4 = ?, sRank5 = ?, "
      "nBuildPoint = ?, nAurae = ?, nStability = ?, nFlourishing = ?, MaxExp = ?, sFocusGuildConfig = ?, "
      "sRankList = ?, sAllianceGuildConfig = ?, sGuildJoinConfig = ?, nStorageMaxCount = ?, sStorageItemJson = ?, "
      "sStorageItemAppendString = ?, sStorageInOutLog = ?, nMasterOffTime = ?, nRevoltTime = ?, sRevoltList = ? "
      "WHERE sGuildID = ? AND btDeleted = 0";
  // Values are bound by position: their order must follow the SET list exactly, and a new column
  // needs its place in both.
  const TSqlValue v[] = {SqlText(g.sNotice), SqlInt(g.Level), SqlInt(g.nGold), SqlInt(g.nExp), SqlInt(g.btAutoJoin),
                         SqlInt(0), SqlInt(g.nJoinlevel), SqlInt(g.btContrLvl), SqlInt(g.nMemberCount),
                         SqlText(g.sRanks[0]), SqlText(g.sRanks[1]), SqlText(g.sRanks[2]), SqlText(g.sRanks[3]),
                         SqlText(g.sRanks[4]), SqlInt(g.nBuildPoint), SqlInt(g.nAurae), SqlInt(g.nStability),
                         SqlInt(g.nFlourishing), SqlInt(g.MaxExp), SqlText(g.m_FocusGuildListJson),
                         SqlText(g.sRankList), SqlText(g.sAllianceGuildConfig), SqlText(g.sGuildJoinConfig),
                         SqlInt(g.nStorageMaxCount), SqlText(g.sStorageItemJson), SqlText(g.sStorageItemAppendString),
                         SqlText(g.sStorageInOutLog), SqlInt(g.nMasterOffTime), SqlInt(g.nRevoltTime),
                         SqlText(g.sRevoltList), SqlText(g.sGuildID)};
  return t.Exec(sql, std::span<const TSqlValue>(v), {}, &changed);
}

// The first row of a guild: level, gold, experience, the flags and the
// contribution level start at 0 and the member limit at 100; the focus and
// alliance lists come with the next save. Only when the guild has no row.
TSqlStatus DbGuildInsert(TDbThread& t, const TGuildInfo& g, std::int64_t serverId) {
  // The existence test ignores btDeleted, so the marked row of a deleted guild blocks the insert
  // as well. A save arriving after the deletion thus writes nothing and still ends Ok.
  const std::string sql =
      "INSERT INTO " + t.Dialect().Table(kGuildInfo) +
      "(sGuildID, sGuildName, sNotice, Level, nGold, nExp, btAutoJoin, dCreateTime, btDeleted, nJoinLevel, "
      "btContriLvl, nMemberCount, sRank1, sRank2, sRank3, sRank4, sRank5, nBuildPoint, nAurae, nStability, "
      "nFlourishing, FLD_SERVERID, MaxExp, sRankList, sGuildJoinConfig, nStorageMaxCount, sStorageItemJson, "
      "sStorageItemAppendString, sStorageInOutLog, nMasterOffTime, nRevoltTime, sRevoltList) "
      "SELECT ?, ?, ?, 0, 0, 0, 0, ?, 0, 0, 0, " +
      std::to_string(kGuildFirstMemberLimit) +
      ", ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? WHERE NOT EXISTS(SELECT 1 FROM " +
      t.Dialect().Table(kGuildInfo) + " WHERE sGuildID = ?)";
  // The guild id is bound twice, first as a column value and last for the existence test. The
  // fixed start values in the SELECT take no parameter, so they have no entry here.
  const TSqlValue v[] = {SqlText(g.sGuildID), SqlText(g.sGuildName), SqlText(g.sNotice),
                         SqlText(SqlDateTime(GetUnixTime())), SqlText(g.sRanks[0]), SqlText(g.sRanks[1]),
                         SqlText(g.sRanks[2]), SqlText(g.sRanks[3]), SqlText(g.sRanks[4]), SqlInt(g.nBuildPoint),
                         SqlInt(g.nAurae), SqlInt(g.nStability), SqlInt(g.nFlourishing), SqlInt(serverId),
                         SqlInt(g.MaxExp), SqlText(g.sRankList), SqlText(g.sGuildJoinConfig),
                         SqlInt(g.nStorageMaxCount), SqlText(g.sStorageItemJson), SqlText(g.sStorageItemAppendString),
                         SqlText(g.sStorageInOutLog), SqlInt(g.nMasterOffTime), SqlInt(g.nRevoltTime),
                         SqlText(g.sRevoltList), SqlText(g.sGuildID)};
  return t.Exec(sql, std::span<const TSqlValue>(v));
}

// Plain insert without a look for an existing row; kGuildMemAdd tries an update first for that
// reason.
TSqlStatus DbGuildMemberInsert(TDbThread& t, const TGuildNewMem& m) {
  return t.Exec("INSERT INTO " + t.Dialect().Table(kGuildMember) +
                    "(sGuildID, sGuildName, sUserID, btRank, btJob, btJoin, nLevel, nAuth) VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
                {SqlText(m.sGuildID), SqlText(m.sGuildName), SqlText(m.sUserID), SqlInt(m.btRank), SqlInt(m.btjob),
                 SqlInt(m.btJoin), SqlInt(m.nLevel), SqlInt(m.nAuth)});
}

// `column` becomes part of the statement text, so it must be a literal from this code and never
// outside data. The value and both ids are bound.
TSqlStatus DbGuildMemberSet(TDbThread& t, const char* column, std::int64_t value, const TGuildNewMem& m) {
  return t.Exec("UPDATE " + t.Dialect().Table(kGuildMember) + " SET " + column +
                    " = ? WHERE sGuildID = ? AND sUserID = ?",
                {SqlInt(value), SqlText(m.sGuildID), SqlText(m.sUserID)});
}

// Shared by the queued handler and by TDbGuildRowsNow, so both write a member operation alike. An
// unknown operation is logged and reported as Ok, which ends the record.
TSqlStatus DbGuildRunMember(TDbThread& t, std::uint64_t op, const TGuildNewMem& m) {
  const std::string mem = t.Dialect().Table(kGuildMember);
  switch (op) {
    case kGuildMemApply: return DbGuildMemberInsert(t, m);
    case kGuildMemAdd: {
      // An existing row (the application) only becomes a member row.
      std::int64_t changed = 0;
      // Only btJoin changes: a row from the application keeps its rank, job, level and authority.
      // The insert below runs only if no row was there to update.
      const TSqlStatus st = t.Exec("UPDATE " + mem + " SET btJoin = ? WHERE sGuildID = ? AND sUserID = ?",
                                   {SqlInt(m.btJoin), SqlText(m.sGuildID), SqlText(m.sUserID)}, {}, &changed);
      if (st != TSqlStatus::Ok || changed > 0) return st;
      return DbGuildMemberInsert(t, m);
    }
    // Rows with btJoin 0 are applications. This removes those of the whole guild, the next case
    // that of one user, and both leave joined members alone.
    case kGuildMemClearJoin:
      return t.Exec("DELETE FROM " + mem + " WHERE sGuildID = ? AND btJoin = 0", {SqlText(m.sGuildID)});
    case kGuildMemDelJoin:
      return t.Exec("DELETE FROM " + mem + " WHERE sGuildID = ? AND sUserID = ? AND btJoin = 0",
                    {SqlText(m.sGuildID), SqlText(m.sUserID)});
    // Without the btJoin condition, so it removes a member and an application alike.
    case kGuildMemDel:
      return t.Exec("DELETE FROM " + mem + " WHERE sGuildID = ? AND sUserID = ?",
                    {SqlText(m.sGuildID), SqlText(m.sUserID)});
    case kGuildMemRank: return DbGuildMemberSet(t, "btRank", m.btRank, m);
    case kGuildMemLevel: return DbGuildMemberSet(t, "nLevel", m.nLevel, m);
    case kGuildMemAuth: return DbGuildMemberSet(t, "nAuth", m.nAuth, m);
    default:
      OutErrorLog("TDbThread.AddGuildMem: unknown member operation " + std::to_string(op) + " dropped");
      return TSqlStatus::Ok;
  }
}

// The stored leader of a guild ("" when none).
TSqlStatus DbGuildLeader(TDbThread& t, const std::string& sGuildID, std::string& out) {
  // Cleared first, so Ok with empty text means that the guild has no leader row.
  out.clear();
  const TSqlDialect& d = t.Dialect();
  return t.Exec("SELECT " + d.Top(1) + "sUserID FROM " + d.Table(kGuildMember) +
                    " WHERE sGuildID = ? AND btRank = 1" + d.Limit(1),
                {SqlText(sGuildID)}, [&](const TSqlRow& r) {
                  out = r.Text(0);
                  return false;
                });
}

// Rank 1 passes to the member: the stored leaders drop to rank 4 without
// authority, the member gets rank 1 with the full mask.
TSqlStatus DbGuildSetLeader(TDbThread& t, const std::string& sGuildID, const std::string& sUserID) {
  const std::string mem = t.Dialect().Table(kGuildMember);
  // The old leaders must drop first. In the reverse order this statement would also catch the new
  // leader, who has just received rank 1. If the member already leads, the row goes to rank 4 and
  // straight back to 1.
  TSqlStatus st = t.Exec("UPDATE " + mem + " SET btRank = ?, nAuth = 0 WHERE sGuildID = ? AND btRank = 1",
                         {SqlInt(kDeposedRank), SqlText(sGuildID)});
  if (st != TSqlStatus::Ok) return st;
  // Does nothing if the user has no row in the guild, which would leave it without a leader;
  // callers therefore check membership first and run both statements in one transaction.
  return t.Exec("UPDATE " + mem + " SET btRank = 1, nAuth = ? WHERE sGuildID = ? AND sUserID = ?",
                {SqlInt(kLeaderAuth), SqlText(sGuildID), SqlText(sUserID)});
}

// The guild row as a save writes it: an update of the live row, else the
// first insert (start values), followed by the update a save merged into
// this one would have made.
TSqlStatus DbGuildWriteRow(TDbThread& t, const TGuildInfo& g, bool merged) {
  std::int64_t changed = 0;
  TSqlStatus st = DbGuildUpdate(t, g, changed);
  // No live row was changed, so the guild is either new or marked as deleted; in the second case
  // the insert declines too.
  if (st == TSqlStatus::Ok && changed == 0) {
    st = DbGuildInsert(t, g, DbGuildServerId());
    // Example: a new guild at Level 3 is stored with Level 0 by the insert alone and gets its 3
    // from a later save. If that later save was merged into this record, no other will follow for
    // it, so the update runs here.
    if (st == TSqlStatus::Ok && merged) st = DbGuildUpdate(t, g, changed);
  }
  return st;
}

// The deletion: the guild row stays, marked; its member rows go.
TSqlStatus DbGuildDeleteRows(TDbThread& t, const std::string& sGuildID) {
  TSqlStatus st = t.Exec("UPDATE " + t.Dialect().Table(kGuildInfo) + " SET btDeleted = 1 WHERE sGuildID = ?",
                         {SqlText(sGuildID)});
  if (st != TSqlStatus::Ok) return st;
  return t.Exec("DELETE FROM " + t.Dialect().Table(kGuildMember) + " WHERE sGuildID = ?", {SqlText(sGuildID)});
}

// The name is stored in the guild row and again in each member row, so both tables have to change
// together; callers wrap this in a transaction.
TSqlStatus DbGuildRenameRows(TDbThread& t, const std::string& sGuildID, const std::string& sNewName) {
  TSqlStatus st = t.Exec("UPDATE " + t.Dialect().Table(kGuildInfo) + " SET sGuildName = ? WHERE sGuildID = ?",
                         {SqlText(sNewName), SqlText(sGuildID)});
  if (st != TSqlStatus::Ok) return st;
  return t.Exec("UPDATE " + t.Dialect().Table(kGuildMember) + " SET sGuildName = ? WHERE sGuildID = ?",
                {SqlText(sNewName), SqlText(sGuildID)});
}

}  // namespace

// Runs the write immediately and keeps its status. After the first failure later writes are
// skipped, so the caller sees the original error. m_rows counts the writes tried, the failing one
// included.
void TDbGuildRowsNow::Run(const std::function<TSqlStatus()>& write) {
  if (m_status != TSqlStatus::Ok) return;  // the transaction fails already
  m_status = write();
  ++m_rows;
}

// Writes before returning and then frees the record. The row is written as not merged, so a newly
// inserted guild holds the start values until its next save.
void TDbGuildRowsNow::PostSave(std::unique_ptr<TGuildInfo> info) {
  if (!info || info->sGuildID.empty()) return;
  if (!info->moves.empty()) {
    // Moves go with a save of the guild's own; back to the guild's next.
    OutErrorLog("guild " + info->sGuildID + ": a save written with its founding carries moves; they go with the next");
    // False tells the guild that its moves were not written; it gets them back for a later save.
    if (info->onMoves) info->onMoves(false, std::move(info->moves));
  }
  Run([&] { return DbGuildWriteRow(m_db, *info, false); });
}

void TDbGuildRowsNow::PostMember(TGuildMemOp op, std::unique_ptr<TGuildNewMem> mem) {
  if (!mem) return;
  Run([&] { return DbGuildRunMember(m_db, op, *mem); });
}

void TDbGuildRowsNow::PostDelete(const std::string& sGuildID) {
  Run([&] { return DbGuildDeleteRows(m_db, sGuildID); });
}

void TDbGuildRowsNow::PostRename(const std::string& sGuildID, const std::string& sNewName) {
  if (sGuildID.empty() || sNewName.empty()) return;
  Run([&] { return DbGuildRenameRows(m_db, sGuildID, sNewName); });
}

// Variables are not written here but collected for the caller, who fetches them with TakeVars.
void TDbGuildRowsNow::PostVar(std::unique_ptr<TVarInfo> info) {
  if (info) m_vars.push_back(std::move(info));
}

// Answers as a failed revolt would, so the caller takes nothing as changed.
std::optional<std::string> TDbGuildRowsNow::RevoltGuild(const std::string& sGuildID, const std::vector<std::string>&) {
  OutErrorLog("guild " + sGuildID + ": no revolt is written with a founding");
  return std::nullopt;
}

bool TDbGuildRowsNow::ChangeGuildLeader(const std::string& sGuildID, const std::string&) {
  OutErrorLog("guild " + sGuildID + ": no leader change is written with a founding");
  return false;
}

// Hands the collected records over with their ownership; a second call returns an empty list
// unless more were posted.
std::vector<std::unique_ptr<TVarInfo>> TDbGuildRowsNow::TakeVars() { return std::move(m_vars); }

// The save handler captures `this`, so this object must outlive the worker's use of it. The other
// handlers work from the record alone.
void TDbGuilds::Install() {
  TDbThread& db = m_db;
  db.Register(static_cast<std::uint32_t>(TM_SAVEGUILD),
              {[this](TDbThread& t, std::uint64_t, void* p) {
                 auto* g = static_cast<TGuildInfo*>(p);
                 if (!g) return TDbResult::Done;
                 // Has to come before the record is read: until its entry is gone, PostSave may
                 // still overwrite it from another thread. Afterwards a newer save gets a record
                 // of its own.
                 const bool merged = TakeQueued(g);
                 auto row = [&](TDbThread& x) { return DbGuildWriteRow(x, *g, merged); };
                 TSqlStatus st = TSqlStatus::Ok;
                 TMoveStep step;
                 // Without moves, or without a hook to write them, one row write is enough and no
                 // transaction is opened.
                 if (g->moves.empty() || !m_saveMoves.write) {
                   st = row(t);
                 } else {
                   // The row and what its moves write, in one transaction.
                   st = t.InTransaction([&](TDbThread& x) {
                     // Emptied at the start of the body, so a repeated run would not add the same
                     // mails twice.
                     step.mails.clear();
                     TSqlStatus s = row(x);
                     return s == TSqlStatus::Ok ? m_saveMoves.write(x, *g, step) : s;
                   });
                   // Called only after the transaction has succeeded, so its effects never precede
                   // stored rows.
                   if (st == TSqlStatus::Ok && m_saveMoves.done) m_saveMoves.done(t, *g, step);
                   // The guild learns whether its moves were stored and gets them back. After a
                   // lost connection the outcome is not reported, and the moves stay in the
                   // record.
                   if (g->onMoves && st != TSqlStatus::Lost) g->onMoves(st == TSqlStatus::Ok, std::move(g->moves));
                 }
                 // Logged here because the conversion below reports a refusal as Done.
                 if (st == TSqlStatus::Refused)
                   OutErrorLog(">>>TDbThread.SaveGuild sGuildID=" + g->sGuildID + ", err=refused; the next save writes again");
                 return DbGuildResult(st);
               },
               TDbRecord::Worker, &DbFreeRecord<TGuildInfo>});
  db.Register(static_cast<std::uint32_t>(TM_ADDGUILDMEM),
              {[](TDbThread& t, std::uint64_t op, void* p) {
                 auto* m = static_cast<TGuildNewMem*>(p);
                 if (!m) return TDbResult::Done;
                 return DbGuildResult(DbGuildRunMember(t, op, *m));
               },
               TDbRecord::Worker, &DbFreeRecord<TGuildNewMem>});
  db.Register(static_cast<std::uint32_t>(TM_DELETEGUILD),
              {[](TDbThread& t, std::uint64_t, void* p) {
                 auto* g = static_cast<TGuildInfo*>(p);
                 // Only the guild id of the record is used. The transaction keeps the mark on the
                 // guild and the removal of its members together.
                 if (!g) return TDbResult::Done;
                 return DbGuildResult(
                     t.InTransaction([&](TDbThread& x) { return DbGuildDeleteRows(x, g->sGuildID); }));
               },
               TDbRecord::Worker, &DbFreeRecord<TGuildInfo>});
  db.Register(static_cast<std::uint32_t>(TM_CHANGEGUILDNAME),
              {[](TDbThread& t, std::uint64_t, void* p) {
                 // The record carries the guild id and the new name.
                 auto* g = static_cast<TGuildInfo*>(p);
                 // A blank id or name ends the request without a statement, so a guild cannot be
                 // renamed to nothing.
                 if (!g || g->sGuildID.empty() || g->sGuildName.empty()) return TDbResult::Done;
                 return DbGuildResult(t.InTransaction(
                     [&](TDbThread& x) { return DbGuildRenameRows(x, g->sGuildID, g->sGuildName); }));
               },
               TDbRecord::Worker, &DbFreeRecord<TGuildInfo>});
}

// Takes the record out of the merge table and tells whether a later save was folded into it.
bool TDbGuilds::TakeQueued(TGuildInfo* p) {
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_queued.find(p->sGuildID);
  // The pointer is compared, not just the id. Suppose save A is queued, PostDelete drops its
  // entry, and save B is queued for the same guild: when A runs, the entry belongs to B and must
  // stay, or later saves could no longer merge into B.
  if (it == m_queued.end() || it->second.rec != p) return false;
  const bool merged = it->second.merged;
  m_queued.erase(it);
  return merged;
}

// Counts guilds with a save still open to merging, at most one per guild. Saves already started,
// and those whose entry PostDelete removed, are not included.
std::size_t TDbGuilds::PendingSaves() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_queued.size();
}

// Keeps at most one mergeable save per guild in the queue. The lock is held for the entire merge,
// so the worker, which must pass through TakeQueued first, cannot start on a half-replaced record.
void TDbGuilds::PostSave(std::unique_ptr<TGuildInfo> info) {
  if (!info || info->sGuildID.empty()) return;
  {
    std::lock_guard<std::mutex> g(m_mu);
    auto it = m_queued.find(info->sGuildID);
    if (it != m_queued.end()) {
      // The queued save has not started: it writes this newer state, with
      // the moves of both.
      std::vector<TGuildSaveMove> moves = std::move(it->second.rec->moves);
      for (TGuildSaveMove& m : info->moves) moves.push_back(std::move(m));
      auto onMoves = std::move(it->second.rec->onMoves);
      *it->second.rec = std::move(*info);
      it->second.rec->moves = std::move(moves);
      // The newer save's callback wins; the older one is kept only when the newer save brings
      // none, so the moves still have someone to report to.
      if (!it->second.rec->onMoves) it->second.rec->onMoves = std::move(onMoves);
      // Tells DbGuildWriteRow that one record stands for two saves, which matters when the guild
      // has no row yet.
      it->second.merged = true;
      return;
    }
    // Entered before the message is posted. The other way round the worker could finish and free
    // the record first, and the table would then point at freed memory. The table does not own the
    // record.
    m_queued[info->sGuildID] = TQueued{info.get(), false};
  }
  // Ownership passes to the queue here; the record is freed through the function registered with
  // its handler.
  m_db.PostMsg(static_cast<std::uint32_t>(TM_SAVEGUILD), 0, info.release());
}

void TDbGuilds::PostMember(TGuildMemOp op, std::unique_ptr<TGuildNewMem> mem) {
  if (!mem) return;
  m_db.PostMsg(static_cast<std::uint32_t>(TM_ADDGUILDMEM), static_cast<std::uint64_t>(op), mem.release());
}

// A save queued earlier still runs; it merely stops accepting newer states. One posted after this
// call gets its own message.
void TDbGuilds::PostDelete(const std::string& sGuildID) {
  {
    // A later save never merges into one queued before the deletion.
    std::lock_guard<std::mutex> l(m_mu);
    m_queued.erase(sGuildID);
  }
  // A record with nothing but the id is enough, as the handler reads no other field.
  auto g = std::make_unique<TGuildInfo>();
  g->sGuildID = sGuildID;
  m_db.PostMsg(static_cast<std::uint32_t>(TM_DELETEGUILD), 0, g.release());
}

void TDbGuilds::PostVar(std::unique_ptr<TVarInfo> info) {
  if (!info) return;
  m_db.PostMsg(static_cast<std::uint32_t>(TM_UPDATEVAR), 0, info.release());
}

void TDbGuilds::PostLoadOk() { m_db.PostMsg(static_cast<std::uint32_t>(TM_LOADGUILDOK), 0, nullptr); }

// Reuses TGuildInfo as the carrier of two texts. Blank ones are not filtered here but dropped by
// the handler.
void TDbGuilds::PostRename(const std::string& sGuildID, const std::string& sNewName) {
  auto g = std::make_unique<TGuildInfo>();
  g->sGuildID = sGuildID;
  g->sGuildName = sNewName;
  m_db.PostMsg(static_cast<std::uint32_t>(TM_CHANGEGUILDNAME), 0, g.release());
}

// Runs at once instead of through a message, because the caller needs the answer. No value means
// that the transaction failed; empty text means that no leader is stored; otherwise it is the
// leader's id, which is still the old one when no backer qualified.
std::optional<std::string> TDbGuilds::RevoltGuild(const std::string& sGuildID,
                                                  const std::vector<std::string>& backers) {
  std::string leader;
  const TSqlStatus st = m_db.InTransaction([&](TDbThread& t) {
    const TSqlDialect& d = t.Dialect();
    // The strongest backer that still has a member row and a character.
    std::string successor;
    // Skipped for an empty list, since IN() without a value is not valid SQL.
    if (!backers.empty()) {
      // The guild id comes first because its placeholder precedes the IN list; three backers make
      // four bound values.
      std::vector<TSqlValue> v{SqlText(sGuildID)};
      for (const std::string& b : backers) v.push_back(SqlText(b));
      // FLD_RELEVEL decides first, then level, then experience: a backer with 2 and level 50 goes
      // ahead of one with 1 and level 90. The join drops backers without a character, and btJoin =
      // 1 drops mere applicants.
      const std::string sql = "SELECT " + d.Top(1) + "a.sUserID FROM " + d.Table(kGuildMember) + " a JOIN " +
                              d.Table("TBL_CHARACTER") +
                              " b ON a.sUserID = b.FLD_USERID WHERE a.sGuildID = ? AND a.btJoin = 1 AND a.sUserID IN(" +
                              SqlPlaceholders(backers.size()) +
                              ") ORDER BY b.FLD_RELEVEL DESC, b.FLD_LEVEL DESC, b.FLD_EXP DESC" + d.Limit(1);
      const TSqlStatus s = t.Exec(sql, std::span<const TSqlValue>(v), [&](const TSqlRow& r) {
        successor = r.Text(0);
        return false;
      });
      if (s != TSqlStatus::Ok) return s;
    }
    if (!successor.empty()) {
      const TSqlStatus s = DbGuildSetLeader(t, sGuildID, successor);
      if (s != TSqlStatus::Ok) return s;
    }
    // Read back from the table, so the answer is what is stored, whether or not a successor was
    // set.
    return DbGuildLeader(t, sGuildID, leader);
  });
  if (st != TSqlStatus::Ok) return std::nullopt;
  return leader;
}

// Like RevoltGuild this runs at once. True requires that the user was a joined member and is the
// stored leader afterwards.
bool TDbGuilds::ChangeGuildLeader(const std::string& sGuildID, const std::string& sNewLeaderID) {
  bool done = false;
  const TSqlStatus st = m_db.InTransaction([&](TDbThread& t) {
    bool member = false;
    TSqlStatus s = t.Exec("SELECT 1 FROM " + t.Dialect().Table(kGuildMember) +
                              " WHERE sGuildID = ? AND sUserID = ? AND btJoin = 1",
                          {SqlText(sGuildID), SqlText(sNewLeaderID)}, [&](const TSqlRow&) {
                            member = true;
                            return false;
                          });
    // A user who is no member ends the transaction with Ok and nothing written; `done` is still
    // false, so the caller gets false.
    if (s != TSqlStatus::Ok || !member) return s;
    s = DbGuildSetLeader(t, sGuildID, sNewLeaderID);
    if (s != TSqlStatus::Ok) return s;
    std::string leader;
    s = DbGuildLeader(t, sGuildID, leader);
    done = s == TSqlStatus::Ok && leader == sNewLeaderID;
    return s;
  });
  // Both are needed: `done` is set inside the body, before the outcome of the transaction is
  // known, while st also covers that outcome.
  return st == TSqlStatus::Ok && done;
}

// Returns the live guilds as a JSON array. Without guilds that is "[]" and true; on a failed read
// sJsonArray is left as it was.
bool TDbGuilds::LoadGuildInfo(std::string& sJsonArray) {
  // Pairs of JSON key and column name. The same table builds the select list and addresses the
  // result by index, so a new entry needs no other change here.
  static constexpr const char* kCols[][2] = {
      {"GuildID", "sGuildID"}, {"GuildName", "sGuildName"}, {"Notice", "sNotice"}, {"Level", "Level"},
      {"Gold", "nGold"}, {"Exp", "nExp"}, {"AutoJoin", "btAutoJoin"}, {"JoinLevel", "nJoinLevel"},
      {"ContriLvl", "btContriLvl"}, {"MemberCount", "nMemberCount"}, {"nBuildPoint", "nBuildPoint"},
      {"nAurae", "nAurae"}, {"nStability", "nStability"}, {"nFlourishing", "nFlourishing"}, {"MaxExp", "MaxExp"},
      {"rank1", "sRank1"}, {"rank2", "sRank2"}, {"rank3", "sRank3"}, {"rank4", "sRank4"}, {"rank5", "sRank5"},
      {"sFocusGuildConfig", "sFocusGuildConfig"}, {"sRankList", "sRankList"},
      {"sAllianceGuildConfig", "sAllianceGuildConfig"}, {"sGuildJoinConfig", "sGuildJoinConfig"},
      {"nStorageMaxCount", "nStorageMaxCount"}, {"sStorageItemJson", "sStorageItemJson"},
      {"sStorageItemAppendString", "sStorageItemAppendString"}, {"sStorageInOutLog", "sStorageInOutLog"},
      {"nMasterOffTime", "nMasterOffTime"}, {"nRevoltTime", "nRevoltTime"}, {"sRevoltList", "sRevoltList"}};
  // Text columns carry text; the others numbers (experience whole, 64-bit).
  auto isText = [](const char* col) { return col[0] == 's' && col[1] >= 'A' && col[1] <= 'Z'; };
  std::string sql = "SELECT ";
  bool first = true;
  for (const auto& c : kCols) {
    if (!first) sql += ", ";
    sql += c[1];
    first = false;
  }
  sql += " FROM " + m_db.Dialect().ReadTable(kGuildInfo) + " WHERE btDeleted = 0";
  nlohmann::ordered_json arr = nlohmann::ordered_json::array();
  const TSqlStatus st = m_db.Exec(sql, {}, [&](const TSqlRow& r) {
    nlohmann::ordered_json o;
    for (std::size_t i = 0; i < std::size(kCols); ++i) {
      if (isText(kCols[i][1]))
        o[kCols[i][0]] = r.Text(i);
      else
        o[kCols[i][0]] = r.Int(i);
    }
    arr.push_back(std::move(o));
    return true;
  });
  if (st != TSqlStatus::Ok) {
    OutErrorLog("TDbThread.LoadGuildInfo: the guild rows cannot be read");
    return false;
  }
  // Bytes that are not valid UTF-8 are replaced; with the default handler dump would throw on
  // them.
  sJsonArray = arr.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return true;
}

// Appends to `rows` without clearing it, and a read that fails midway may already have added some,
// so the result counts only when true is returned.
bool TDbGuilds::LoadGuildMember(const std::string& sGuildID, std::vector<TGuildMemRow>& rows) {
  const TSqlDialect& d = m_db.Dialect();
  // The character name comes from TBL_CHARACTER, not from the member row. The join leaves out
  // members without a character, while applicants are included, to be told apart by btJoin.
  const std::string sql = "SELECT a.sUserID, b.FLD_CHARACTER, a.btJob, a.btRank, a.nLevel, a.btJoin, a.nAuth, "
                          "b.FLD_UPDATEDATETIME FROM " +
                          d.ReadTable(kGuildMember, "a") + ", " + d.ReadTable("TBL_CHARACTER", "b") +
                          " WHERE a.sGuildID = ? AND a.sUserID = b.FLD_USERID";
  const TSqlStatus st = m_db.Exec(sql, {SqlText(sGuildID)}, [&](const TSqlRow& r) {
    TGuildMemRow m;
    m.sUserID = r.Text(0);
    m.sName = r.Text(1);
    m.btJob = static_cast<std::uint8_t>(r.Int(2));
    m.btRank = static_cast<std::uint8_t>(r.Int(3));
    m.nLevel = static_cast<std::int32_t>(r.Int(4));
    m.btJoin = static_cast<std::uint8_t>(r.Int(5));
    m.nAuth = static_cast<std::uint8_t>(r.Int(6));
    m.dtLastTime = DbRowTime(r, 7);
    rows.push_back(std::move(m));
    return true;
  });
  if (st != TSqlStatus::Ok) OutErrorLog("TDbThread.LoadGuildMember: the member rows of " + sGuildID + " cannot be read");
  return st == TSqlStatus::Ok;
}

// Guild variables share TBL_VAR with other owners: the guild id stands in FLD_USERID. Rows are
// appended as in LoadGuildMember, so they count only when true is returned.
bool TDbGuilds::LoadGuildVar(const std::string& sGuildID, std::vector<TVarInfo>& rows) {
  const std::string sql = "SELECT FLD_USERID, FLD_VAR_NAME, FLD_VAR_VALUE, FLD_TYPE, tUpdateTime FROM " +
                          m_db.Dialect().ReadTable("TBL_VAR") + " WHERE FLD_USERID = ?";
  const TSqlStatus st = m_db.Exec(sql, {SqlText(sGuildID)}, [&](const TSqlRow& r) {
    TVarInfo v;
    v.sUserID = r.Text(0);
    v.sName = r.Text(1);
    v.sValue = r.Text(2);
    v.btType = static_cast<std::uint8_t>(r.Int(3));
    v.tUpdateTime = DbRowTime(r, 4);
    rows.push_back(std::move(v));
    return true;
  });
  if (st != TSqlStatus::Ok) OutErrorLog("TDbThread.LoadGuildVar: the variables of " + sGuildID + " cannot be read");
  return st == TSqlStatus::Ok;
}

}  // namespace quarn
