/*
 * Loads a key/value table at start: long-expired rows are deleted first, then the live ones are
 * read and moved one by one into the caller's callback. Both statements judge expiry by the single
 * day number the caller passes in. A failed statement ends the load with false, and rows already
 * handed over are not taken back.
 */
#include "database/kv/KvTable.h"

#include "foundation/Clock.h"
#include "foundation/Log.h"

namespace quarn {

namespace {
// Day 0 of the day numbers (30 December 1899) lies this many days before
// 1 January 1970.
constexpr std::int64_t kKvUnixEpochDay = 25569;
}  // namespace

// Steps back over UTF-8 continuation bytes. Two ASCII letters and a 3-byte character cut at 4
// bytes: s[4] and s[3] are continuation bytes, so n falls to 2 and only the letters remain.
std::string KvCutText(const std::string& s, std::size_t n) {
  if (s.size() <= n) return s;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

std::int32_t KvCurrDay() { return static_cast<std::int32_t>(LocalDayNumber(GetUnixTime()) + kKvUnixEpochDay); }

bool LoadKvTable(ISqlConnection& c, const std::string& table, const std::string& storeName, bool textKey,
                 std::int32_t today, const std::function<void(TKvRow&&)>& add) {
  const TSqlDialect& d = c.Dialect();
  // With today = 45000, rows up to 44990 are deleted, while 44991 to 44999 stay in the table but
  // are not loaded below.
  if (c.Exec("DELETE FROM " + d.Table(table) + " WHERE DayTimeTo <= ? AND DayTimeTo <> 0",
             {SqlInt(today - kKvKeepDays)}) != TSqlStatus::Ok) {
    OutErrorLog("[" + storeName + "] the old rows cannot be deleted: " + c.LastError());
    return false;
  }
  const std::string sql = "SELECT id, Appid, Objid, ObjStatus, Objparam, DayTimeTo, SKey, SValue, P1, P2, P3, P4, P5, "
                          "PS FROM " +
                          d.ReadTable(table) + " WHERE DayTimeTo = 0 OR DayTimeTo >= ?";
  const TSqlStatus st = c.Exec(sql, {SqlInt(today)}, [&](const TSqlRow& r) {
    if (r.Size() < 14 || r.IsNull(0)) {
      OutErrorLog("[" + storeName + "] a row without an id is skipped");
      return true;
    }
    TKvRow row;
    row.id = static_cast<std::int32_t>(r.Int(0));
    row.Appid = static_cast<std::int32_t>(r.Int(1));
    row.Objid = r.Int(2);
    row.ObjStatus = static_cast<std::int32_t>(r.Int(3));
    row.Objparam = static_cast<std::int32_t>(r.Int(4));
    row.DayTimeTo = static_cast<std::int32_t>(r.Int(5));
    row.textKey = textKey;
    // Only the key member that textKey selects is filled; the other keeps its default.
    if (textKey)
      row.sKey = r.Text(6);
    else
      row.nKey = r.Int(6);
    row.Value = r.Int(7);
    for (int i = 0; i < 5; ++i) row.P[i] = static_cast<std::int32_t>(r.Int(8 + i));
    row.PS = r.Text(13);
    row.SaveDB = true;
    add(std::move(row));
    return true;
  });
  if (st != TSqlStatus::Ok) {
    OutErrorLog("[" + storeName + "] the table cannot be read: " + c.LastError());
    return false;
  }
  return true;
}

}  // namespace quarn
