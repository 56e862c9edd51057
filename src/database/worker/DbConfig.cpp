/*
 * Reads the single settings row of TBL_CONFIG and copies its columns into the TConfigRuntime that
 * the caller supplies. ReadConfigRow first asks the table which of the known columns it has, then
 * selects just those, and the Apply functions store whatever the row holds. InstallDbConfig hangs
 * this on the SQL worker: on connect, on TM_REFRESHKFTIME and in the KuaFuCheck tick step. TKuaDB
 * does similar work over a connection of its own, with OnBegin before the first CheckKuaFuState
 * and OnEnd last. In both periodic paths the openKuafu hook, called after the row is applied, has
 * the last word on nKuafuState.
 */
#include "database/worker/DbConfig.h"

#include <atomic>
#include <strings.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "config/ConfigRuntime.h"
#include "database/GameSchema.h"
#include "database/worker/DbThread.h"
#include "foundation/Log.h"
#include "foundation/records/TimeType.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {
namespace {

// Every column this server reads, in the order of the connection read.
constexpr const char* kConfigColumns[] = {
    "StartTime", "sRegionServerName", "HfCount", "HfTime", "TongServerIP", "TongServerPort", "KuafuIP",
    "KuafuPort", "kuafustate", "kuafuinfo", "FLD_SERCONFIG", "FLD_SVRSTATE",
};
// A limit in bytes, not characters, so a name in a multi-byte script is cut after fewer
// characters.
constexpr std::size_t kKuafuNameBytes = 100;
// Lower bounds for the options of FLD_SERCONFIG; a smaller or absent value is raised to them.
constexpr std::int64_t kMinMaxItemLog = 1000;
constexpr std::int64_t kMinMaxDummy = 50;

// Non-owning: whoever installs the link keeps it alive while it is set, and sets null before
// destroying it. Atomic, so it can be swapped while a tick reads it.
std::atomic<IKuafuHeartLink*> g_kuafuHeart{nullptr};

std::string ConfigTrim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// A DATETIME column as a date-time; SQL Server's text may carry ".fff".
bool ConfigDateTime(const TSqlValue& v, TDateTime& out) {
  // A driver may hand the column over as a number, which is taken as it is; anything but a number
  // or text leaves `out` untouched.
  if (const auto* d = std::get_if<double>(&v)) {
    out = *d;
    return true;
  }
  const auto* s = std::get_if<std::string>(&v);
  if (!s) return false;
  std::string t = ConfigTrim(*s);
  // Dropping the fraction turns "hh:nn:ss.fff" into "hh:nn:ss" before parsing.
  if (const std::size_t dot = t.find('.'); dot != std::string::npos) t.resize(dot);
  if (t.size() == 16) t += ":00";  // "yyyy-mm-dd hh:nn"
  return TextToDateTime(t, out);
}

// Cut to `room` bytes without splitting a UTF-8 character.
std::string ConfigCutUtf8(std::string s, std::size_t room) {
  if (s.size() <= room) return s;
  // s[n] is the first byte to be dropped. While it is a continuation byte the cut lies inside a
  // character, so n moves back to that character's lead byte. With room 100 and a three-byte
  // character at bytes 98 to 100, n goes 100, 99, 98 and the whole character is left out.
  std::size_t n = room;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
  return s;
}

// Strict, unlike std::stoi alone: "+5" gives 5, while "12a", "-" and blank text are rejected. A
// number too large for int makes stoi throw, which also counts as no number, and `out` keeps its
// value.
bool ConfigToInt(const std::string& s, std::int32_t& out) {
  const std::string t = ConfigTrim(s);
  if (t.empty()) return false;
  std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i == t.size()) return false;
  for (std::size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  try {
    out = std::stoi(t);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// Lenient on purpose of the callers' defaults: a missing key, a null, a boolean or unreadable text
// gives 0, 3.9 gives 3, and the text "12abc" gives 12 because stoll stops at the first non-digit.
std::int64_t ConfigJsonInt(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return 0;
  if (it->is_number_integer() || it->is_number_unsigned()) return it->get<std::int64_t>();
  if (it->is_number_float()) return static_cast<std::int64_t>(it->get<double>());
  if (it->is_string()) {
    try {
      return std::stoll(it->get<std::string>());
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

// A value that is not text comes back as its JSON form, so the number 7 gives "7"; a missing key
// or null gives empty text.
std::string ConfigJsonText(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

// Wraps the value in a one-column row to reuse TSqlRow's own conversion. A column that was not
// read gives empty text, so callers that must tell the two apart ask Has first.
std::string TConfigRow::Text(const std::string& name) const {
  auto it = cols.find(name);
  if (it == cols.end()) return {};
  TSqlRow r;
  r.cols.push_back(it->second);
  return r.Text(0);
}

// Same route as Text; 0 stands for a column that was not read.
std::int64_t TConfigRow::Int(const std::string& name) const {
  auto it = cols.find(name);
  if (it == cols.end()) return 0;
  TSqlRow r;
  r.cols.push_back(it->second);
  return r.Int(0);
}

// Works in two statements, so a table lacking some columns can still be read. `row` is emptied
// first and filled only when a row arrives, so a caller has to check both the status and the row.
TSqlStatus ReadConfigRow(const TSqlDialect& d, const TSqlRunFn& run, std::optional<TConfigRow>& row) {
  row.reset();
  std::vector<std::string> present;
  const std::string colsSql = d.Kind() == TSqlKind::SqlServer
                                  ? "SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = ?"
                                  : "SELECT name FROM pragma_table_info(?)";
  const TSqlValue table = SqlText("TBL_CONFIG");
  TSqlStatus st = run(colsSql, std::span<const TSqlValue>(&table, 1), [&](const TSqlRow& r) {
    // Names are compared without regard to case, but the list's own spelling is kept, since the
    // map lookups in the Apply functions are case-sensitive.
    const std::string name = r.Text(0);
    for (const char* known : kConfigColumns)
      if (strcasecmp(known, name.c_str()) == 0) present.emplace_back(known);
    return true;
  });
  // With no known column there is nothing to select, and the result is Ok with an empty row.
  if (st != TSqlStatus::Ok || present.empty()) return st;
  std::string list;
  for (const std::string& c : present) list += (list.empty() ? "" : ", ") + c;
  st = run("SELECT " + d.Top(1) + list + " FROM " + d.ReadTable("TBL_CONFIG") + d.Limit(1), {},
           [&](const TSqlRow& r) {
             TConfigRow out;
             // `present` supplied the select list, so index i means the same column in both.
             for (std::size_t i = 0; i < present.size() && i < r.Size(); ++i) out.cols[present[i]] = r.cols[i];
             row = std::move(out);
             return false;
           });
  return st;
}

// Region name and merge count are cleared first and so fall back to empty and 0 when their columns
// are missing. The other settings keep their present value if a column is missing or a date cannot
// be parsed.
void ApplyQueryConfig(const TConfigRow& row, TConfigRuntime& rt) {
  TDateTime dt = 0;
  if (auto it = row.cols.find("StartTime"); it != row.cols.end() && ConfigDateTime(it->second, dt))
    rt.dtServiceTime1.store(dt);
  rt.sRegionServerName.Set({});
  rt.iHfCount.store(0);
  if (row.Has("sRegionServerName")) rt.sRegionServerName.Set(row.Text("sRegionServerName"));
  if (row.Has("HfCount")) rt.iHfCount.store(static_cast<std::int32_t>(row.Int("HfCount")));
  if (auto it = row.cols.find("HfTime"); it != row.cols.end() && ConfigDateTime(it->second, dt)) rt.tHfTime.store(dt);
  // The port is taken only together with the address column; a table with TongServerPort alone
  // changes nothing.
  if (row.Has("TongServerIP")) {
    const std::string addr = row.Text("TongServerIP");
    rt.sTongAddr.Set(addr);
    if (row.Has("TongServerPort")) rt.nTongPort.store(static_cast<std::int32_t>(row.Int("TongServerPort")));
    if (!addr.empty()) rt.boTongDatabaseExists.store(true);  // only ever set
  }
  if (row.Has("KuafuIP")) rt.sKuafuIP.Set(row.Text("KuafuIP"));
  if (row.Has("KuafuPort")) rt.nKuafuPort.store(static_cast<std::int32_t>(row.Int("KuafuPort")));
}

// Parses what rt.sKuafuInfo holds, so the text must be stored before the call. For "A,1|B|C,x"
// slot 0 gets A with 1, B is passed over for want of a comma, and slot 1 gets C with -1.
void InitKuafuConfig(TConfigRuntime& rt) {
  const std::string info = rt.sKuafuInfo.Get();
  if (info.empty()) return;
  std::size_t n = 0, pos = 0;
  while (pos < info.size() && n < TConfigRuntime::kKuafuSlots) {
    std::size_t bar = info.find('|', pos);
    if (bar == std::string::npos) bar = info.size();
    const std::string part = info.substr(pos, bar - pos);
    pos = bar + 1;
    // An empty part ends the list: in "A,1||B,2" B is never reached.
    if (part.empty()) break;
    const std::size_t comma = part.find(',');
    if (comma == std::string::npos) continue;
    // Split at the first comma, so the id of "A,1,2" is "1,2", which is no number and is stored as
    // -1.
    const std::string name = part.substr(0, comma), id = part.substr(comma + 1);
    if (name.empty() || id.empty()) continue;
    std::int32_t v = -1;
    if (!ConfigToInt(id, v)) v = -1;
    rt.sKuafuSetverName[n].Set(ConfigCutUtf8(name, kKuafuNameBytes));
    rt.sKuafuServerID[n].store(v);
    ++n;
  }
}

void ApplyKuaFuServer(const TConfigRow& row, TConfigRuntime& rt) {
  if (!row.Has("kuafuinfo")) return;
  const std::string info = row.Text("kuafuinfo");
  // Comparing with the stored text keeps the periodic reload from refilling the slots and logging
  // the same list every time.
  if (info == rt.sKuafuInfo.Get()) return;
  rt.sKuafuInfo.Set(info);
  InitKuafuConfig(rt);
  // A cross server takes players only from the servers listed here: the
  // operator (and the two-server tests) see when a new list holds.
  OutDataLog("cross-server partner list: " + info);
}

// The state stored from the row is provisional: both periodic callers overwrite it right after
// this returns. The line logged here therefore shows the column's value when the column exists,
// not the final state.
void ApplyKuaFuConfig(const TConfigRow& row, TConfigRuntime& rt, bool crossServer) {
  if (row.Has("KuafuIP")) rt.sKuafuIP.Set(ConfigTrim(row.Text("KuafuIP")));
  if (row.Has("KuafuPort")) rt.nKuafuPort.store(static_cast<std::int32_t>(row.Int("KuafuPort")));
  if (row.Has("kuafustate")) rt.nKuafuState.store(static_cast<std::int32_t>(row.Int("kuafustate")));
  ApplyKuaFuServer(row, rt);
  if (!crossServer)
    OutDataLogF("跨服 数据库获得信息 %s:%d - %d", rt.sKuafuIP.Get().c_str(), rt.nKuafuPort.load(),
                rt.nKuafuState.load());
}

void ApplyRefreshKfTime(const TConfigRow& row, TConfigRuntime& rt, const TRefreshKfHooks& hooks) {
  TDateTime dt = 0;
  if (auto it = row.cols.find("StartTime"); it != row.cols.end() && ConfigDateTime(it->second, dt)) {
    // The whole part of a TDateTime is the day, so 45000.75 becomes 45000 and the opening time
    // counts from midnight. ApplyQueryConfig keeps the time of day.
    rt.dtServiceTime1.store(std::floor(dt));
    OutDebugLog("刷新开服时间成功 " + DateTimeToText(std::floor(dt)) + "!");
  }
  if (row.Has("FLD_SERCONFIG")) {
    const std::string text = row.Text("FLD_SERCONFIG");
    // Parsing without exceptions returns a discarded value for bad text. Empty text becomes a null
    // value, which is no object either, so the options are kept without an error line.
    const nlohmann::json j = text.empty() ? nlohmann::json() : nlohmann::json::parse(text, nullptr, false);
    if (!j.is_discarded() && j.is_object()) {
      // An object replaces the whole set of options: a key it lacks counts as 0. For this one 0 or
      // 200 becomes 1000, while 5000 stays.
      rt.nMaxItemLog.store(std::max(ConfigJsonInt(j, "maxitemlog"), kMinMaxItemLog));
      rt.nMaxDummy.store(std::max(ConfigJsonInt(j, "maxdummy"), kMinMaxDummy));
      rt.nCreateServerTime.store(ConfigJsonInt(j, "createservertime"));
      rt.nTestServerTime.store(ConfigJsonInt(j, "testservertime"));
      rt.nStartServerTime.store(ConfigJsonInt(j, "startservertime"));
      rt.boLimitChat.store(ConfigJsonInt(j, "limitchat") == 1);
      rt.sLogAppid.Set(ConfigJsonText(j, "logappid"));
      rt.nLogCustBury.store(static_cast<std::int32_t>(ConfigJsonInt(j, "logcusbury")));
      rt.sLogIgnoreId.Set(ConfigJsonText(j, "logignoreid"));
    } else if (!text.empty()) {
      OutErrorLog("TBL_CONFIG: FLD_SERCONFIG is not a JSON object; the server options are kept");
    }
  }
  if (row.Has("FLD_SVRSTATE")) {
    const std::int64_t state = row.Int("FLD_SVRSTATE");
    if ((state == 4 || state == 5) && hooks.kickAll) hooks.kickAll();
  }
  if (hooks.refreshWhiteList) hooks.refreshWhiteList();
}

// Server ids 1 and 3 give "1,3,", trailing comma included.
TSqlStatus LoadMergeServeID(const TSqlDialect& d, const TSqlRunFn& run, TConfigRuntime& rt) {
  std::string ids;
  const TSqlStatus st = run("SELECT DISTINCT FLD_SERVERID AS MergeServeID FROM " + d.Table("TBL_CHARACTER"), {},
                            [&](const TSqlRow& r) {
                              ids += r.Text(0) + ",";
                              return true;
                            });
  // A failed read clears the list instead of leaving ids from an earlier load or a half-read
  // result.
  rt.sMergeServeID.Set(st == TSqlStatus::Ok ? ids : std::string());
  return st;
}

void SetKuafuHeartLink(IKuafuHeartLink* link) { g_kuafuHeart.store(link); }
IKuafuHeartLink* KuafuHeartLink() { return g_kuafuHeart.load(); }

// The hooks live in a shared pointer because three callbacks, which outlast this call, use the
// same set.
void InstallDbConfig(TDbThread& db, TDbConfigHooks hooks) {
  auto h = std::make_shared<TDbConfigHooks>(std::move(hooks));
  auto runOf = [](TDbThread& t) -> TSqlRunFn {
    return [&t](std::string_view sql, std::span<const TSqlValue> p, const TSqlRowFn& f) { return t.Exec(sql, p, f); };
  };
  db.AddOnConnected([h, runOf](TDbThread& t) {
    TConfigRuntime* rt = h->runtime ? h->runtime() : nullptr;
    if (!rt) return;
    std::lock_guard<TMyLock> g(t.Lock());
    std::optional<TConfigRow> row;
    if (ReadConfigRow(t.Dialect(), runOf(t), row) == TSqlStatus::Ok && row) ApplyQueryConfig(*row, *rt);
    LoadMergeServeID(t.Dialect(), runOf(t), *rt);
  });
  db.Register(static_cast<std::uint32_t>(TM_REFRESHKFTIME), {[h, runOf](TDbThread& t, std::uint64_t, void*) {
                                                                TConfigRuntime* rt = h->runtime ? h->runtime() : nullptr;
                                                                if (!rt) return TDbResult::Done;
                                                                std::optional<TConfigRow> row;
                                                                const TSqlStatus st = ReadConfigRow(t.Dialect(), runOf(t), row);
                                                                // Only a lost connection is passed on; a refused
                                                                // statement leaves `row` empty and the request ends
                                                                // as done with nothing applied.
                                                                if (st == TSqlStatus::Lost) return TDbResult::Lost;
                                                                if (row) ApplyRefreshKfTime(*row, *rt, h->refresh);
                                                                return TDbResult::Done;
                                                              },
                                                              TDbRecord::None, nullptr});
  // Kept between ticks by the callback. Starting at 0 lets the first heartbeat go out as soon as
  // the tick count has reached kKuafuHeartMs.
  auto heartTime = std::make_shared<Tick>(0);
  db.SetTickWork(TDbThread::TTickStep::KuaFuCheck, [h, runOf, heartTime](TDbThread& t) {
    if (h->exiting && h->exiting()) return;
    TConfigRuntime* rt = h->runtime ? h->runtime() : nullptr;
    if (!rt) return;
    {
      std::lock_guard<TMyLock> g(t.Lock());
      std::optional<TConfigRow> row;
      if (ReadConfigRow(t.Dialect(), runOf(t), row) == TSqlStatus::Ok && row) ApplyKuaFuConfig(*row, *rt, false);
    }
    // The switch, not the column, decides the state.
    rt->nKuafuState.store(h->openKuafu && h->openKuafu() ? 1 : 0);
    IKuafuHeartLink* link = KuafuHeartLink();
    const Tick now = GetTickCount64();
    if (link && link->Connected() && TickSince(now, *heartTime) >= kKuafuHeartMs) {
      *heartTime = now;
      if (link->SendHeart()) OutDataLog("跨服 发送心跳！");
    }
  });
}

// ---- TKuaDB ----------------------------------------------------------------

TSqlRunFn TKuaDB::Runner() {
  // Captures `this` and looks at the connection at call time, so a dropped connection yields Lost
  // instead of a null dereference.
  return [this](std::string_view sql, std::span<const TSqlValue> p, const TSqlRowFn& f) {
    if (!FDConnection1 || !FConnected) return TSqlStatus::Lost;
    return FDConnection1->Exec(sql, p, f);
  };
}

void TKuaDB::OnBegin() {
  FConnected = false;
  // Starting the clock here puts the first reload a full kReloadMs after the start.
  m_dwKuaFuTime = GetTickCount64();
  DBConnect();
}

void TKuaDB::OnEnd() {
  std::lock_guard<TMyLock> g(m_Lock);
  if (FDConnection1) FDConnection1->Close();
  FDConnection1.reset();
  FConnected = false;
}

// Connects when needed and then reads the settings, so a call on a live connection just reads them
// again. True means connected; a failed settings read does not change that.
bool TKuaDB::DBConnect() {
  std::lock_guard<TMyLock> g(m_Lock);
  if (!FConnected) {
    FDConnection1 = m_opt.connect ? m_opt.connect() : nullptr;
    // Evaluated left to right: the database is prepared only after a successful open, and
    // FConnected needs both.
    FConnected = FDConnection1 && FDConnection1->Open() && PrepareGameDb(*FDConnection1);
    if (!FConnected) {
      // The connection's own line says why (without any connection detail).
      OutErrorLog("DBConnect 加载Quarn数据库异常 ");
      return false;
    }
  }
  TConfigRuntime* rt = m_opt.runtime ? m_opt.runtime() : nullptr;
  std::optional<TConfigRow> row;
  if (rt && ReadConfigRow(FDConnection1->Dialect(), Runner(), row) == TSqlStatus::Ok && row) {
    ApplyQueryConfig(*row, *rt);
    // The partners at once: a cross server takes players only from the
    // servers listed, and the first reload is 10 s away.
    ApplyKuaFuServer(*row, *rt);
  }
  return true;
}

void TKuaDB::CheckKuaFuState() {
  if (m_opt.exiting && m_opt.exiting()) return;
  const Tick now = GetTickCount64();
  if (TickSince(now, m_dwKuaFuTime) < kReloadMs) return;
  // Stamped before the work, so a failed attempt also waits the full interval before the next one.
  m_dwKuaFuTime = now;
  TConfigRuntime* rt = m_opt.runtime ? m_opt.runtime() : nullptr;
  if (!rt) return;
  // DBConnect takes m_Lock again while it is held here, so the lock has to admit the same thread
  // twice.
  std::lock_guard<TMyLock> g(m_Lock);
  // A connection that failed is tried again at each reload.
  if (!FConnected && !DBConnect()) return;
  const TSqlDialect& d = FDConnection1->Dialect();
  std::optional<TConfigRow> row;
  const TSqlStatus st = ReadConfigRow(d, Runner(), row);
  if (st != TSqlStatus::Ok) {
    OutErrorLog("TKuaDB.LoadKuaFuConfig: " + FDConnection1->LastError());
    // Only a lost connection is reopened at the next reload; after a refused statement the present
    // one stays in use.
    if (st == TSqlStatus::Lost) FConnected = false;
  } else if (row) {
    ApplyKuaFuConfig(*row, *rt, true);
  }
  // (The reload has also taken the partners of a changed kuafuinfo.)
  rt->nKuafuState.store(m_opt.openKuafu && m_opt.openKuafu() ? 1 : 0);
}

}  // namespace quarn
