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
#include <array>
#include <atomic>
#include <deque>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "database/sql/SqlConnection.h"

namespace quarn {

inline constexpr std::int64_t kKvRetryMs = 1500;
inline constexpr std::int64_t kKvDrainMs = 10000;
inline constexpr int kKvMaxTries = 4;
inline constexpr std::size_t kKvDumpBlock = 152;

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

// The writer's queue of copies: blocks of kKvBlockOps copies in order.
// Blocks emptied by the writer are kept (up to kKvKeptBlocks) and filled
// again, so queueing a copy neither allocates nor moves the copies queued
// before it, however long the queue grows. Not locked: the writer guards
// it with its own lock.
inline constexpr std::size_t kKvBlockOps = 256;
inline constexpr std::size_t kKvKeptBlocks = 16;

class TKvOpQueue {
  struct TBlock {
    std::array<TKvOp, kKvBlockOps> ops;
    std::size_t first = 0, end = 0;  // the used slots
  };

 public:
  using TSpare = std::vector<std::unique_ptr<TBlock>>;

  bool empty() const { return m_count == 0; }
  std::size_t size() const { return m_count; }

  // A slot at the end (its old contents are to be overwritten whole).
  TKvOp& Append(TSpare& spare) {
    if (m_blocks.empty() || m_blocks.back()->end == kKvBlockOps) {
      if (spare.empty()) {
        m_blocks.push_back(std::make_unique<TBlock>());
      } else {
        m_blocks.push_back(std::move(spare.back()));
        spare.pop_back();
      }
      m_blocks.back()->first = m_blocks.back()->end = 0;
    }
    ++m_count;
    TBlock& b = *m_blocks.back();
    return b.ops[b.end++];
  }
  // One copy before all others (a copy to run again).
  void PushFront(const TKvOp& op) {
    if (m_blocks.empty() || m_blocks.front()->first == 0) {
      auto b = std::make_unique<TBlock>();
      b->first = b->end = kKvBlockOps;
      m_blocks.push_front(std::move(b));
    }
    TBlock& b = *m_blocks.front();
    b.ops[--b.first] = op;
    ++m_count;
  }
  // All of `front`'s copies before these, in their order; `front` ends empty.
  void Prepend(TKvOpQueue& front) {
    while (!front.m_blocks.empty()) {
      m_blocks.push_front(std::move(front.m_blocks.back()));
      front.m_blocks.pop_back();
    }
    m_count += std::exchange(front.m_count, 0);
  }
  void Swap(TKvOpQueue& o) {
    m_blocks.swap(o.m_blocks);
    std::swap(m_count, o.m_count);
  }
  template <class Fn>
  void ForEach(Fn&& fn) {
    for (auto& b : m_blocks)
      for (std::size_t i = b->first; i < b->end; ++i) fn(b->ops[i]);
  }
  // Empties the queue: up to kKvKeptBlocks blocks go to `spare` for
  // reuse, the others to `drop` (to be freed outside the writer's lock).
  void Clear(TSpare& spare, TSpare& drop) {
    for (auto& b : m_blocks) (spare.size() < kKvKeptBlocks ? spare : drop).push_back(std::move(b));
    m_blocks.clear();
    m_count = 0;
  }
  // The copies, moved out in order; the queue ends empty.
  std::vector<TKvOp> Take() {
    std::vector<TKvOp> out;
    out.reserve(m_count);
    ForEach([&](TKvOp& op) { out.push_back(std::move(op)); });
    m_blocks.clear();
    m_count = 0;
    return out;
  }

 private:
  std::deque<std::unique_ptr<TBlock>> m_blocks;
  std::size_t m_count = 0;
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
  // Queues one operation, the row copied straight into the queue.
  void Queue(std::int32_t type, const TKvRow& row);
  // Where a queued copy waits: valid while the writer has not taken the
  // queue since (the epoch counts the takings).
  struct TSlot {
    TKvOp* op = nullptr;
    std::uint64_t epoch = 0;
  };
  // An insert (1) or update (2) of a row whose earlier insert or update
  // still waits in `slot` replaces that copy's values (the database gets
  // the latest values once); else the copy is queued. The slot now
  // holding the row comes back.
  TSlot QueueLatest(std::int32_t type, const TKvRow& row, TSlot slot);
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
  bool RunBatch(TKvOpQueue& batch);
  // After a copy was queued: wakes the writer if it sleeps (once per sleep).
  void Woken(bool wake);
  bool WaitFor(std::int64_t ms);  // false when told to end early

  TOptions m_o;
  std::unique_ptr<ISqlConnection> m_conn;
  mutable std::mutex m_mu;
  std::condition_variable m_cv;
  TKvOpQueue m_queue;
  TKvOpQueue::TSpare m_spare;  // emptied blocks, for the queue to fill again
  std::size_t m_inFlight = 0;
  bool m_idle = false;  // the writer sleeps until a copy is queued
  std::uint64_t m_epoch = 1;  // counts the times the writer took the queue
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
