#pragma once
// The writer the two key/value stores share: copies of changed values wait
// in a queue, and the writer's own thread runs them against the store's
// table (O2OTb, O2OStrTb) on its own connection, every bound, a batch per
// wake-up in one transaction.
//
// - A statement the database refuses is tried four times, kRetryMs apart,
//   then given up (logged; the store's give-up hook runs).
// - An update that finds no row inserts it (a value first kept unsaved and
//   later saved has no row yet); a delete that finds no row is done.
// - A lost connection keeps the whole batch queued, in order, and the
//   writer connects again every kRetryMs; nothing counts as a try.
// - Stop drains the queue for at most kDrainMs (progress logged); what is
//   still queued then goes to the dump file (below), written atomically.
//
// Dump file: the queued copies in order, each a 152-byte little-endian
// block (id @0, Appid @8, Objid @16, ObjStatus @24, Objparam @28,
// DayTimeTo @32, SaveDB @36, key @40 as a length byte and up to 50 bytes,
// Value @96, P1..P5 @104, PS length @128 (8 bytes), DbOpeType @136,
// DBRes @140, TryCnt @144) followed directly by its PS text (GBK).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "database/sql/SqlConnection.h"

namespace quarn {

inline constexpr std::int64_t kKvRetryMs = 1500;
inline constexpr std::int64_t kKvDrainMs = 10000;
inline constexpr int kKvMaxTries = 4;
inline constexpr std::size_t kKvDumpBlock = 152;
// The writer keeps the room of its last batch for the next one (no
// allocation per queued copy) up to this many copies; a larger batch's
// room is given back.
inline constexpr std::size_t kKvKeepRoom = 4096;

// The columns both tables share, in their order.
struct TKvRow {
  std::int32_t id = 0;
  std::int32_t Appid = 0;
  std::int64_t Objid = 0;
  std::int32_t ObjStatus = 0;
  std::int32_t Objparam = 0;
  std::int32_t DayTimeTo = 0;
  bool SaveDB = false;
  bool textKey = false;      // O2OStrTb: the key is sKey
  std::int64_t nKey = 0;
  std::string sKey;
  std::int64_t Value = 0;
  std::int32_t P[5] = {0, 0, 0, 0, 0};
  std::string PS;
};

// One queued copy: 1 insert, 2 update, 3 delete.
struct TKvOp {
  std::int32_t DbOpeType = 0;
  TKvRow row;
  std::int32_t DBRes = -1;
  std::int32_t TryCnt = 0;
};

class TKvWriter {
 public:
  struct TOptions {
    std::string table;   // "O2OTb" / "O2OStrTb"
    std::string name;    // the store's name for logs and the dump file
    // Makes a new connection for a reconnect (may be empty: no reconnect).
    std::function<std::unique_ptr<ISqlConnection>()> connect;
    std::int64_t retryMs = kKvRetryMs;
    std::int64_t drainMs = kKvDrainMs;
    // Where the dump file goes; its name is <name>.Dat<yymmddhhnnss>.
    std::filesystem::path dumpDir;
    // After a copy's last failed try, with the statement's text.
    std::function<void(const TKvOp&, const std::string& sql)> onGiveUp;
  };
  // `conn` is the connection the store loaded its table with (may be
  // closed or null: the writer then connects on its first batch).
  TKvWriter(TOptions o, std::unique_ptr<ISqlConnection> conn);
  ~TKvWriter();
  TKvWriter(const TKvWriter&) = delete;
  TKvWriter& operator=(const TKvWriter&) = delete;

  void Start();
  // Drains (bounded) and ends the thread; the rest goes to the dump file.
  void Stop();
  void Queue(TKvOp op);
  // The same with the row copied straight into the queue.
  void Queue(std::int32_t type, const TKvRow& row);
  // Copies queued or in a batch not yet finished.
  std::size_t Pending() const;
  // The dump file Stop wrote ("" when none).
  std::filesystem::path DumpFile() const;
  // The statement one copy runs on a dialect (the golden tests read it).
  static std::string StatementText(const TSqlDialect& d, const std::string& table, std::int32_t type);
  // The dump of some copies, as Stop writes it.
  static std::string DumpBytes(const std::vector<TKvOp>& ops);

 private:
  enum class TRunRes { Done, Failed, Lost };
  void Execute();
  bool Connected();
  TRunRes RunOne(TKvOp& op, std::string& sql);
  // Runs one batch; false when the connection was lost (batch put back).
  bool RunBatch(std::vector<TKvOp>& batch);
  // After a copy was queued: wakes the writer if it sleeps (once per sleep).
  void Woken(bool wake);
  bool WaitFor(std::int64_t ms);  // false when told to end early
  bool Draining() const;

  TOptions m_o;
  std::unique_ptr<ISqlConnection> m_conn;
  mutable std::mutex m_mu;
  std::condition_variable m_cv;
  std::vector<TKvOp> m_queue;
  std::size_t m_inFlight = 0;
  bool m_idle = false;  // the writer sleeps until a copy is queued
  // The statement texts of the connection's dialect (built once), and the
  // values bound to one (reused).
  std::string m_sql[4];
  const TSqlDialect* m_sqlDialect = nullptr;
  std::vector<TSqlValue> m_params;
  bool m_stop = false;
  std::chrono::steady_clock::time_point m_drainEnd{};
  std::thread m_thread;
  std::filesystem::path m_dump;
};

}  // namespace quarn
