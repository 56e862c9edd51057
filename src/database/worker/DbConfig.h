#pragma once
// Server-wide settings kept in the game database's TBL_CONFIG row: the
// opening time, region name, merge count and time, zone-interconnect and
// cross-server addresses, the cross-server partners, server options and a
// server state that clears the server of players. On a home server the SQL
// worker reads them (at connection, on request 1109, every 10 s); on the
// cross server TKuaDB does the periodic part on the main-loop thread.
//
// The row is read by the columns the table has (a missing one is skipped),
// named from a fixed list: no outside text reaches a statement.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "database/sql/SqlConnection.h"
#include "foundation/Clock.h"
#include "foundation/Locks.h"

namespace quarn {

class TDbThread;
struct TConfigRuntime;

// The first row of TBL_CONFIG by column name (names as the list spells them).
struct TConfigRow {
  std::map<std::string, TSqlValue> cols;
  bool Has(const std::string& name) const { return cols.count(name) != 0; }
  std::string Text(const std::string& name) const;
  std::int64_t Int(const std::string& name) const;
};

// One statement with its rows (a connection's Exec or the worker's).
using TSqlRunFn = std::function<TSqlStatus(std::string_view sql, std::span<const TSqlValue> params,
                                           const TSqlRowFn& onRow)>;
// Reads the row; Ok with `row` empty when the table has no row.
TSqlStatus ReadConfigRow(const TSqlDialect& d, const TSqlRunFn& run, std::optional<TConfigRow>& row);

// The connection read: opening time, region, merge count and time,
// zone-interconnect address, cross-server address.
void ApplyQueryConfig(const TConfigRow& row, TConfigRuntime& rt);
// The settings reload: cross-server address, state and partners; logs the
// data-log line unless on the cross server.
void ApplyKuaFuConfig(const TConfigRow& row, TConfigRuntime& rt, bool crossServer);
// The partner reload (cross server).
void ApplyKuaFuServer(const TConfigRow& row, TConfigRuntime& rt);
// Splits sKuafuInfo into the partner slots (up to five "name,id" parts
// separated by "|"; a part lacking either uses no slot; an id that is not
// a number gives -1; later slots keep their values).
void InitKuafuConfig(TConfigRuntime& rt);

struct TRefreshKfHooks {
  std::function<void()> kickAll;           // the user engine's kick-all
  std::function<void()> refreshWhiteList;  // the user engine's IP white list
};
// Request 1109 on a read row: the opening date, the server options of
// FLD_SERCONFIG, FLD_SVRSTATE 4 or 5 clears the server, then the white list.
void ApplyRefreshKfTime(const TConfigRow& row, TConfigRuntime& rt, const TRefreshKfHooks& hooks);
// sMergeServeID: every distinct FLD_SERVERID of TBL_CHARACTER, each followed by ",".
TSqlStatus LoadMergeServeID(const TSqlDialect& d, const TSqlRunFn& run, TConfigRuntime& rt);

// The cross-server link as the heartbeat sees it (the link is installed by
// its own subsystem; none: no heartbeat).
class IKuafuHeartLink {
 public:
  virtual ~IKuafuHeartLink() = default;
  virtual bool Connected() = 0;
  // GM_KUAFU_BHEART (40051, numbers 0, empty text) through the placeholder
  // player's cross-server manager; false when that player is not valid.
  virtual bool SendHeart() = 0;
};
void SetKuafuHeartLink(IKuafuHeartLink* link);
IKuafuHeartLink* KuafuHeartLink();

struct TDbConfigHooks {
  std::function<TConfigRuntime*()> runtime;
  std::function<bool()> openKuafu;    // the settings' boOpenKuafu
  std::function<bool()> exiting;      // g_boExitServer
  TRefreshKfHooks refresh;
};
// The worker's part: the connection read and the merged ids on connect,
// request 1109, and the 10 s check with the cross-server heartbeat.
void InstallDbConfig(TDbThread& db, TDbConfigHooks hooks);

// The heartbeat's own spacing: at most one every kHeartMs.
inline constexpr Tick kKuafuHeartMs = 2000;

// TKuaDB: the cross server's settings reader, owned by the main-loop
// thread. It connects once in OnBegin (a failure is logged; every reload
// then fails and is logged) and reloads at most every kReloadMs.
class TKuaDB {
 public:
  static constexpr Tick kReloadMs = 10000;
  struct TOptions {
    std::function<std::unique_ptr<ISqlConnection>()> connect;
    std::function<TConfigRuntime*()> runtime;
    std::function<bool()> openKuafu;
    std::function<bool()> exiting;
  };
  explicit TKuaDB(TOptions o) : m_opt(std::move(o)) {}
  void OnBegin();
  void OnEnd();
  bool DBConnect();
  // Once per main-loop tick.
  void CheckKuaFuState();
  bool Connected() const { return FConnected; }

 private:
  TSqlRunFn Runner();
  TOptions m_opt;
  std::unique_ptr<ISqlConnection> FDConnection1;
  bool FConnected = false;
  TMyLock m_Lock{"KuaDB"};
  Tick m_dwKuaFuTime = 0;
};

}  // namespace quarn
