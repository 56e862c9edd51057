#pragma once
// The per-user resource store (G_ResourceMgr): small client texts kept per
// user id and numbered slot (table userresource). The two client messages
// reach TResourceMgr straight from the gate threads; TResourceThread holds
// every text in memory and writes changes on its own thread in 100 ms
// batches, every value bound.
//
// - The text table and the loaded-user table share one lock.
// - No connection, or a lost one: the thread tries again every
//   kResourceReconnectMs; writes stay queued, and reads that wait for a
//   user's rows are answered once they are loaded.
// - A text over kResourceMaxText bytes, or a user's slot beyond
//   kResourceMaxSlots, is refused and logged; a stored row without a user
//   id is logged and skipped at load.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "database/sql/SqlConnection.h"
#include "engine/user/UserEngine.h"

namespace quarn {

inline constexpr std::int64_t kResourceReconnectMs = 5000;
inline constexpr std::int64_t kResourceBatchMs = 100;
inline constexpr std::int64_t kResourceUpdateGapMs = 500;
inline constexpr std::size_t kResourceMaxText = 64 * 1024;
inline constexpr std::size_t kResourceMaxSlots = 256;

// One queued operation: 1 insert, 2 update, 4 load one user's rows.
struct TNOpeRec {
  std::int32_t Opcode = 0;
  std::string UserID;
  std::int32_t DataID = 0;
  std::string Text;     // the text written (1, 2)
  std::int32_t Res = -1;
};

class TResourceThread {
 public:
  struct TOptions {
    std::function<std::unique_ptr<ISqlConnection>()> connect;
    // The online player of a user id (the answer after a load), or nullptr.
    std::function<IEnginePlayer*(const std::string&)> findPlayer;
    std::int64_t reconnectMs = kResourceReconnectMs;
    std::int64_t batchMs = kResourceBatchMs;
  };
  explicit TResourceThread(TOptions o);
  ~TResourceThread();
  TResourceThread(const TResourceThread&) = delete;
  TResourceThread& operator=(const TResourceThread&) = delete;
  void Start();
  // Ends the thread, then writes what is queued once more.
  void Stop();

  bool Inited() const { return m_init.load(); }
  bool GetUserResObj(const std::string& userId, std::int32_t dataId, std::string* text = nullptr) const;
  std::string GetUserRes(const std::string& userId, std::int32_t dataId) const;
  // ret: 1 in memory, 2 loaded user without the slot, 3 a load was queued.
  std::string GetUserRes(const std::string& userId, std::int32_t dataId, std::int32_t& ret);
  bool GetUserLoadObj(const std::string& userId) const;
  // Stores and queues a write; false (logged) when refused.
  bool AddUserRes(const std::string& userId, std::int32_t dataId, const std::string& text);
  void SendUser(const std::string& userId, std::int32_t dataId);
  std::size_t Pending() const;

 private:
  static std::string Key(const std::string& userId, std::int32_t dataId);
  static std::string Fold(const std::string& s);
  void Execute();
  bool DBConnect();
  bool Init();
  void DoExecSql();
  TSqlStatus NOpeDb(TNOpeRec& op);
  void NOpeRes(const TNOpeRec& op);
  // Adds a loaded row unless its slot is in memory (callers hold m_mu).
  void AddLoadedRow(const std::string& userId, std::int32_t dataId, std::string text);

  TOptions m_o;
  mutable std::mutex m_mu;  // both tables and the slot counts
  std::unordered_map<std::string, std::string> m_userRes;  // folded "user_slot" -> text
  std::unordered_map<std::string, std::size_t> m_slots;     // folded user -> slots held
  std::unordered_set<std::string> m_userLoad;              // folded users loaded on demand
  mutable std::mutex m_opeMu;
  std::deque<TNOpeRec> m_ope;
  std::size_t m_inFlight = 0;
  std::condition_variable m_cv;
  bool m_stop = false;
  std::atomic<bool> m_init{false};
  std::unique_ptr<ISqlConnection> m_conn;  // the thread's
  std::thread m_thread;
};

class TResourceMgr final : public IUserResourceStore {
 public:
  explicit TResourceMgr(TResourceThread::TOptions o);
  ~TResourceMgr() override;
  TResourceThread& Thread() { return *m_thread; }
  void ClientGetResource(IEnginePlayer* player, std::int32_t nDataId) override;
  void ClientUpdateResource(IEnginePlayer* player, std::int32_t nDataId, bool boForce,
                            std::string_view data) override;

 private:
  std::unique_ptr<TResourceThread> m_thread;
  std::mutex m_tickMu;
  std::unordered_map<std::string, std::uint64_t> m_checkUpdate;  // m_CheckUpdateResource by user
};

}  // namespace quarn
