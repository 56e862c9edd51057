#pragma once
// TO2OMgr (G_O2O): integers under (Appid, Objid, Key) that outlive a stay
// or a restart (drop-set group times, gate monster states). The whole table
// lives in memory; a write changes memory at once and, for a value marked
// for saving, queues its copy for the writer (O2OTb). The map takes its own
// lock, so world threads and the loaders may share it.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "database/kv/KvTable.h"
#include "database/kv/KvWriter.h"
#include "engine/kv/KeyValueStore.h"

namespace quarn {

// A stored value: the row (the key in nKey) and its address.
using TO2ORec = TKvRow;

// The longest PS kept (bytes).
inline constexpr std::size_t kO2OMaxPs = 255;

class TO2OMgr final : public IKeyValueStore {
 public:
  struct TOptions {
    std::function<std::unique_ptr<ISqlConnection>()> connect;
    std::filesystem::path dumpDir;
    std::int64_t retryMs = kKvRetryMs;
    std::int64_t drainMs = kKvDrainMs;
  };
  // Connects and loads the table (`LoadOk` tells how that went); the
  // writer starts with Start.
  explicit TO2OMgr(TOptions o);
  ~TO2OMgr() override;
  bool LoadOk() const { return m_loadOk; }
  void Start() { m_writer->Start(); }
  void Stop() { m_writer->Stop(); }
  TKvWriter& Writer() { return *m_writer; }

  // --- reading (memory only) ---
  std::optional<TO2ORec> GetKvRec(std::int32_t app, std::int64_t obj, std::int64_t key) const;
  bool GetKValue(std::int32_t app, std::int64_t obj, std::int64_t key, std::int64_t& value, std::int32_t& p1) const;
  bool GetKValue(std::int32_t app, std::int64_t obj, std::int64_t key, std::int64_t& value) const;
  bool GetKValuePs(std::int32_t app, std::int64_t obj, std::int64_t key, std::int64_t& value,
                   std::string& ps) const;
  // --- writing ---
  void SetKValue(std::int32_t app, std::int64_t obj, std::int64_t key, std::int64_t value, std::int32_t p1,
                 bool save);
  void SetKValue(std::int32_t app, std::int64_t obj, std::int64_t key, std::int64_t value, bool save);
  void SetKValuePS(std::int32_t app, std::int64_t obj, std::int64_t key, std::int64_t value, const std::string& ps,
                   bool save);
  void SetStaticKValuePS(std::int32_t app, std::int64_t obj, std::int64_t key, std::int64_t value,
                         const std::string& ps) {
    SetKValuePS(app, obj, key, value, ps, true);
  }
  // 0, or -1 when the address is taken (nothing changes).
  int AddKv(const TO2ORec& rec);
  // 0, or -1 when the address is not stored.
  int DeleteKv(const TO2ORec& rec);
  std::int32_t MaxId() const;
  std::size_t Count() const;

  // --- IKeyValueStore ---
  std::optional<std::int64_t> GetKv(std::int32_t nApp, std::int32_t nObj, std::int64_t nKey) override;
  void SetKValue(std::int32_t nApp, std::int32_t nObj, std::int64_t nKey, std::int64_t nValue, bool boSave) override;
  void SetKValuePS(std::int32_t nApp, std::int32_t nObj, std::int64_t nKey, std::int64_t nValue,
                   const std::string& sValue, bool boSave) override;
  void DeleteKv(std::int32_t nApp, std::int32_t nObj, std::int64_t nKey) override;
  bool GetKValuePs(std::int32_t nApp, std::int32_t nObj, std::int64_t nKey, std::int64_t& nValue,
                   std::string& sValue) override;

 private:
  struct TAddr {
    std::int32_t app;
    std::int64_t obj;
    std::int64_t key;
    bool operator==(const TAddr&) const = default;
  };
  struct TAddrHash {
    std::size_t operator()(const TAddr& a) const {
      std::uint64_t h = static_cast<std::uint64_t>(a.key) * 0x9E3779B97F4A7C15ULL;
      h ^= (static_cast<std::uint64_t>(a.obj) + 0x632BE59BD9B4E019ULL + (h << 6) + (h >> 2));
      h ^= (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a.app)) + (h << 6) + (h >> 2));
      return static_cast<std::size_t>(h);
    }
  };
  static TAddr AddrOf(const TO2ORec& r) { return {r.Appid, r.Objid, r.nKey}; }
  // A stored value and where its latest saved copy waits for the writer
  // (repeated saves before the writer comes carry the latest values).
  struct TEntry : TO2ORec {
    TEntry() = default;
    explicit TEntry(TO2ORec r) : TO2ORec(std::move(r)) {}
    TKvWriter::TSlot queued;
    // The table holds (or will hold) a row for it: a delete must reach the
    // table even when the value was set unsaved since.
    bool inDb = false;
  };
  // Callers hold m_mu.
  int AddLocked(const TO2ORec& rec);
  void Set(std::int32_t app, std::int64_t obj, std::int64_t key, std::int64_t value, const std::int32_t* p1,
           const std::string* ps, bool save);
  void QueueCopy(const TO2ORec& rec, std::int32_t type);
  // An insert or update of a stored value (replacing its waiting copy).
  void QueueLatest(TEntry& e, std::int32_t type);

  mutable std::mutex m_mu;
  std::unordered_map<TAddr, TEntry, TAddrHash> m_map;
  std::int32_t m_maxId = 0;
  bool m_loadOk = false;
  std::unique_ptr<TKvWriter> m_writer;
};

}  // namespace quarn
