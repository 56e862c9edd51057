/*
 * Answers name checks, carries out character and hero renames, stores line samples and serves the
 * console's queries on saved characters. Both renames first call QueryHumName, then change the
 * main row and the rows that repeat the name in one transaction. The two console queries build one
 * text answer each and hand it over with PutMoneyMsg, with "-1" standing for every failure.
 * InstallCharQueries connects them to their request numbers.
 */
#include "database/worker/DbChars.h"

#include <cstring>
#include <optional>
#include <variant>

#include "database/worker/DbThread.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {
namespace {

constexpr std::size_t kSysVarBytes = 400;     // 100 unsigned 32-bit values
constexpr std::size_t kMoneyBytes = 800;      // 100 signed 64-bit values
constexpr std::size_t kOnlineTimeIndex = 45;  // of the system values

// Blanks inside the text stay: "  Ann B " becomes "Ann B". Text made only of blanks becomes empty.
std::string TrimBlanks(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const std::size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// The bytes of a binary column (a text column's bytes as they stand).
std::optional<std::string> ColumnBytes(const TSqlRow& r, std::size_t i) {
  // No value is also the result for a NULL or numeric column, so callers can tell it from an empty
  // binary value.
  if (i >= r.Size()) return std::nullopt;
  if (auto* b = std::get_if<TSqlBytes>(&r.cols[i])) return b->data;
  if (auto* s = std::get_if<std::string>(&r.cols[i])) return *s;
  return std::nullopt;
}

// Does not check bounds: the caller must have compared the size of the column first. The copy
// avoids reading a T through a pointer that may not be aligned for it.
template <class T>
T LittleEndianAt(const std::string& bytes, std::size_t index) {
  T v{};
  std::memcpy(&v, bytes.data() + index * sizeof(T), sizeof(T));  // the host is little-endian
  return v;
}

}  // namespace

// Characters and heroes share one set of names, so a name found in either table is taken. The
// result is kNameFree, kNameTaken or kNameBadLength, and both renames pass on whatever is not
// kNameFree.
std::uint8_t QueryHumName(TDbThread& db, const std::string& name) {
  // The limits count the name's GBK bytes, as the clients and peers store it.
  const std::size_t bytes = GbkLength(name);
  if (bytes < kNameMinBytes || bytes > kNameMaxBytes) return kNameBadLength;
  const TSqlDialect& d = db.Dialect();
  // The outer SELECT has no table and gives one row or none, so the arrival of a row is itself the
  // answer.
  const std::string sql = "SELECT 1 WHERE EXISTS(SELECT 1 FROM " + d.ReadTable("TBL_CHARACTER") +
                          " WHERE FLD_CHARACTER = ?) OR EXISTS(SELECT 1 FROM " + d.ReadTable("TBL_HERO") +
                          " WHERE FLD_CHARACTER = ?)";
  const std::string trimmed = TrimBlanks(name);
  bool found = false;
  const TSqlStatus st = db.Exec(sql, {SqlText(trimmed), SqlText(trimmed)}, [&](const TSqlRow&) {
    found = true;
    return false;
  });
  // A database that cannot answer gives no name away.
  if (st != TSqlStatus::Ok) return kNameTaken;
  return found ? kNameTaken : kNameFree;
}

// kNameFree means here that the rename was carried out. kNameTaken stands for each failure after
// the length check, also for a database error or an old name that no longer fits the user id.
std::uint8_t ChangeHumname(TDbThread& db, const std::string& oldName, const std::string& newName,
                           const std::string& userId, bool renameSpouseRows) {
  const std::uint8_t check = QueryHumName(db, newName);
  if (check != kNameFree) return check;
  // QueryHumName looked for the trimmed form, so that same form has to be written.
  const std::string name = TrimBlanks(newName);
  const TSqlDialect& d = db.Dialect();
  bool renamed = false;
  const TSqlStatus st = db.InTransaction([&](TDbThread& t) {
    std::int64_t changed = 0;
    // The old name and the user id must both match, so an outdated request changes nothing. NOT
    // EXISTS looks for the new name again inside the statement, because the check above ran before
    // the transaction. `changed` is the only sign that one of these conditions failed, as an
    // update of no rows is still Ok.
    TSqlStatus s = t.Exec("UPDATE " + d.Table("TBL_CHARACTER") +
                              " SET FLD_CHARACTER = ? WHERE FLD_CHARACTER = ? AND FLD_USERID = ? AND NOT EXISTS("
                              "SELECT 1 FROM " + d.Table("TBL_CHARACTER") + " A1 WHERE A1.FLD_CHARACTER = ?)",
                          {SqlText(name), SqlText(oldName), SqlText(userId), SqlText(name)}, {}, &changed);
    if (s != TSqlStatus::Ok) return s;
    // Another rename took the name between the check and here.
    if (changed == 0) return TSqlStatus::Refused;
    // Spouse rows are found by name alone: each character whose FLD_DEARNAME holds the old name is
    // changed.
    if (renameSpouseRows) {
      s = t.Exec("UPDATE " + d.Table("TBL_CHARACTER") + " SET FLD_DEARNAME = ? WHERE FLD_DEARNAME = ?",
                 {SqlText(name), SqlText(oldName)});
      if (s != TSqlStatus::Ok) return s;
    }
    // The master's user id is part of the condition, so only this character's heroes get the new
    // master name.
    s = t.Exec("UPDATE " + d.Table("TBL_HERO") +
                   " SET FLD_MASTERNAME = ? WHERE FLD_MASTERNAME = ? AND FLD_HEROMASTERUSERID = ?",
               {SqlText(name), SqlText(oldName), SqlText(userId)});
    if (s != TSqlStatus::Ok) return s;
    renamed = true;
    return TSqlStatus::Ok;
  });
  return st == TSqlStatus::Ok && renamed ? kNameFree : kNameTaken;
}

// Works like ChangeHumname with the tables swapped: the hero's own row first, then the hero name
// kept in its owner's character row.
std::uint8_t ChangeHeroName(TDbThread& db, const std::string& oldName, const std::string& newName,
                            const std::string& heroUserId) {
  const std::uint8_t check = QueryHumName(db, newName);
  if (check != kNameFree) return check;
  const std::string name = TrimBlanks(newName);
  const TSqlDialect& d = db.Dialect();
  const TSqlStatus st = db.InTransaction([&](TDbThread& t) {
    std::int64_t changed = 0;
    TSqlStatus s = t.Exec("UPDATE " + d.Table("TBL_HERO") +
                              " SET FLD_CHARACTER = ? WHERE FLD_CHARACTER = ? AND FLD_USERID = ? AND NOT EXISTS("
                              "SELECT 1 FROM " + d.Table("TBL_HERO") + " B1 WHERE B1.FLD_CHARACTER = ?)",
                          {SqlText(name), SqlText(oldName), SqlText(heroUserId), SqlText(name)}, {}, &changed);
    if (s != TSqlStatus::Ok) return s;
    // Refused ends the rename before the owner's row is touched, so that row cannot name a hero
    // that kept its old name.
    if (changed == 0) return TSqlStatus::Refused;
    // The number of changed rows is not asked for, so the rename stands even when no character row
    // lists this hero.
    return t.Exec("UPDATE " + d.Table("TBL_CHARACTER") +
                      " SET FLD_HERONAME = ? WHERE FLD_HERONAME = ? AND FLD_HEROUSERID = ?",
                  {SqlText(name), SqlText(oldName), SqlText(heroUserId)});
  });
  return st == TSqlStatus::Ok ? kNameFree : kNameTaken;
}

// A sample is dropped silently while there is no connection; one whose insert fails is logged.
// Neither is tried again.
void AddLineNum(TDbThread& db, std::int64_t unixTime, std::int32_t count) {
  if (!db.Connected()) return;
  if (db.Exec("INSERT INTO " + db.Dialect().Table("TBL_LINE") + "(Time, Num) VALUES(?, ?)",
              {SqlInt(unixTime), SqlInt(count)}) != TSqlStatus::Ok)
    OutErrorLog("AddLineNum: the sample of " + std::to_string(unixTime) + " was not stored");
}

// Puts exactly one answer on every path. A good one has the form request number;user id;value,
// where kind 1 gives the level and kind 2 the online time.
void QueryUserState(TDbThread& db, const std::string& userId, std::int64_t kind) {
  if (userId.empty() || (kind != 1 && kind != 2)) {
    db.PutMoneyMsg("-1");
    return;
  }
  // A column name cannot be a bound parameter, so it is chosen from two literals; the user id is
  // bound.
  const char* column = kind == 1 ? "FLD_LEVEL" : "FLD_SYSVAR";
  std::string answer = "-1";
  // The status is not needed: after a failed statement or without a row, `answer` is still "-1".
  db.Exec(std::string("SELECT ") + column + " FROM " + db.Dialect().ReadTable("TBL_CHARACTER") +
              " WHERE FLD_USERID = ?",
          {SqlText(userId)}, [&](const TSqlRow& r) {
            const std::string head = std::to_string(TM_QuerUserLevel) + ";" + userId + ";";
            if (kind == 1) {
              answer = head + std::to_string(r.Int(0));
            } else if (auto b = ColumnBytes(r, 0); b && b->size() == kSysVarBytes) {
              // The size test before this makes the read valid: index 45 of 4-byte values covers
              // bytes 180 to 183 of the 400.
              answer = head + std::to_string(LittleEndianAt<std::uint32_t>(*b, kOnlineTimeIndex));
            }
            return false;
          });
  db.PutMoneyMsg(answer);
}

// Money types count from 1 and the stored balances from 0: type 1 reads bytes 0 to 7, type 99
// bytes 784 to 791. Other types, an empty user id or a column that is not 800 bytes long give
// "-1".
void QueryUserMoneyCnt(TDbThread& db, const std::string& userId, std::int64_t moneyType) {
  std::string answer = "-1";
  if (!userId.empty() && moneyType >= 1 && moneyType <= 99) {
    db.Exec("SELECT FLD_MONEY FROM " + db.Dialect().ReadTable("TBL_CHARACTER") + " WHERE FLD_USERID = ?",
            {SqlText(userId)}, [&](const TSqlRow& r) {
              if (auto b = ColumnBytes(r, 0); b && b->size() == kMoneyBytes)
                answer = std::to_string(TM_QuerUserMoney) + ";" + userId + ";" +
                         std::to_string(LittleEndianAt<std::int64_t>(*b, static_cast<std::size_t>(moneyType - 1)));
              return false;
            });
  }
  db.PutMoneyMsg(answer);
}

void InstallCharQueries(TDbThread& db) {
  // A query the database cannot answer answers "-1" at once: the console
  // waits for nothing, and no stale answer is left for a later query.
  db.Register(static_cast<std::uint32_t>(TM_QuerUserLevel),
              {[](TDbThread& t, std::uint64_t l, void* p) {
                 // The request's number carries the kind and the record's sParam the user id.
                 if (auto* m = static_cast<TThreadMsg*>(p)) QueryUserState(t, m->sParam, static_cast<std::int64_t>(l));
                 return TDbResult::Done;
               },
               TDbRecord::Worker, &DbFreeRecord<TThreadMsg>});
  db.Register(static_cast<std::uint32_t>(TM_QuerUserMoney),
              {[](TDbThread& t, std::uint64_t l, void* p) {
                 // Here the same number carries the money type; QueryUserMoneyCnt checks its
                 // range.
                 if (auto* m = static_cast<TThreadMsg*>(p))
                   QueryUserMoneyCnt(t, m->sParam, static_cast<std::int64_t>(l));
                 return TDbResult::Done;
               },
               TDbRecord::Worker, &DbFreeRecord<TThreadMsg>});
}

}  // namespace quarn
