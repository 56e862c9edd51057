#pragma once
// TStrO2OMgr (G_StrO2O): the text-keyed twin of TO2OMgr (O2OStrTb). Keys
// are cut to 50 characters and compared without letter case, on writes and
// look-ups alike. A copy given up after its last try leaves an operation
// log file (dbopeTStrO2OMgr/ under the program directory, one line: the
// statement's first words, written atomically). On the cross server
// (`isCross`) nothing is queued: memory only.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/kv/KvTable.h"
#include "database/kv/KvWriter.h"
#include "engine/kv/StrKeyValueStore.h"

namespace quarn {

using TStrO2ORec = TKvRow;

inline constexpr std::size_t kStrO2OMaxKey = 50;

class TStrO2OMgr final : public IStrKeyValueStore {
 public:
  struct TOptions {
    std::function<std::unique_ptr<ISqlConnection>()> connect;
    std::filesystem::path programDir;  // operation log files and the dump
    std::function<bool()> isCross;
    std::int64_t retryMs = kKvRetryMs;
    std::int64_t drainMs = kKvDrainMs;
  };
  explicit TStrO2OMgr(TOptions o);
  ~TStrO2OMgr() override;
  bool LoadOk() const { return m_loadOk; }
  void Start() { m_writer->Start(); }
  void Stop() { m_writer->Stop(); }
  TKvWriter& Writer() { return *m_writer; }
  // The key as stored: cut to 50 bytes (at a character's start).
  static std::string StoredKey(const std::string& key);

  std::optional<TStrO2ORec> GetKvRec(std::int32_t app, std::int64_t obj, const std::string& key) const;
  bool GetKValue(std::int32_t app, std::int64_t obj, const std::string& key, std::int64_t& value,
                 std::int32_t& p1) const;
  bool GetKValue(std::int32_t app, std::int64_t obj, const std::string& key, std::int64_t& value) const;
  bool GetKValuePs(std::int32_t nApp, std::int64_t nObj, const std::string& sKey, std::int64_t& nValue,
                   std::string& sPs) override;
  // Every value of one object in the order of insertion; false when none.
  bool GetKValueList(std::int32_t app, std::int64_t obj, std::vector<TStrO2ORec>& out) const;
  void SetKValue(std::int32_t app, std::int64_t obj, const std::string& key, std::int64_t value, std::int32_t p1,
                 bool save);
  void SetKValuePS(std::int32_t nApp, std::int64_t nObj, const std::string& sKey, std::int64_t nValue,
                   const std::string& sPs, bool boSave) override;
  int AddKv(const TStrO2ORec& rec);
  int DeleteKv(const TStrO2ORec& rec);
  std::int32_t MaxId() const;
  // The operation log files written so far.
  std::vector<std::filesystem::path> OpLogFiles() const;

 private:
  struct TAddr {
    std::int32_t app;
    std::int64_t obj;
    std::string key;  // folded to upper case
    bool operator==(const TAddr&) const = default;
  };
  struct TAddrHash {
    std::size_t operator()(const TAddr& a) const {
      return std::hash<std::string>()(a.key) ^ (static_cast<std::size_t>(a.obj) * 0x9E3779B97F4A7C15ULL) ^
             static_cast<std::size_t>(static_cast<std::uint32_t>(a.app));
    }
  };
  struct TSlot {
    TStrO2ORec rec;
    std::uint64_t seq = 0;
    // The table holds (or will hold) a row for it: a delete must reach the
    // table even when the value was set unsaved since.
    bool inDb = false;
  };
  static TAddr AddrOf(std::int32_t app, std::int64_t obj, const std::string& key);
  int AddLocked(TStrO2ORec rec);
  int EditLocked(const TStrO2ORec& rec);
  void QueueCopy(const TStrO2ORec& rec, std::int32_t type);
  void Set(std::int32_t app, std::int64_t obj, const std::string& key, std::int64_t value, const std::int32_t* p1,
           const std::string* ps, bool save);
  void WriteOpLog(const std::string& sql);

  TOptions m_o;
  mutable std::mutex m_mu;
  std::unordered_map<TAddr, TSlot, TAddrHash> m_map;
  std::int32_t m_maxId = 0;
  std::uint64_t m_seq = 0;
  bool m_loadOk = false;
  std::vector<std::filesystem::path> m_opLogs;  // under m_mu
  std::unique_ptr<TKvWriter> m_writer;
};

}  // namespace quarn
