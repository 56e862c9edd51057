#pragma once
// Per-skill settings: small integer values per (skill, setting, level) with
// built-in defaults, kept in the JSON file SkillConfig.conf. Readers on the
// map threads take no lock: every change publishes a new whole table, and
// the old one is released later through the delayed-release list.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quarn {

inline constexpr int kSkillCfgLevels = 11;  // entries 0 to 10 of a record
inline constexpr std::size_t kSkillCfgPsBytes = 30;

struct TSkillCfgRecordRec {
  std::int32_t Value = 0;
  std::string Ps;  // UTF-8, at most 30 bytes in the legacy code page
};

struct TSkillCfgRecord {
  std::uint16_t SkillId = 0;
  std::uint16_t SCId = 0;
  std::array<TSkillCfgRecordRec, kSkillCfgLevels> Values{};
};

// One published table: records in insertion order and their index.
struct TSkillCfgTable {
  std::vector<TSkillCfgRecord> records;
  std::unordered_map<std::uint32_t, std::uint32_t> index;  // (SCId << 16) | SkillId -> record
  const TSkillCfgRecord* Find(std::uint16_t aSkillId, std::uint16_t aSCId) const;
  TSkillCfgRecord& Get(std::uint16_t aSkillId, std::uint16_t aSCId);  // creates when absent
};

// One write of a batch: the value of a level, its text, or both.
struct TSkillCfgWrite {
  std::uint16_t SkillId = 0;
  std::uint16_t SCId = 0;
  std::int32_t Level = 0;
  bool bValue = true;
  std::int32_t Value = 0;
  bool bPs = false;
  std::string Ps;
};

class TSkillCfgManager {
 public:
  // Reads the file at once. `path` defaults to SkillConfig.conf in the
  // working directory.
  explicit TSkillCfgManager(std::string path = "SkillConfig.conf");
  ~TSkillCfgManager();
  TSkillCfgManager(const TSkillCfgManager&) = delete;
  TSkillCfgManager& operator=(const TSkillCfgManager&) = delete;

  // The stored value when the pair has a record (0 at a level outside 0 to
  // 10), else the built-in default. `aDefault` true always gives the default.
  std::int32_t GetValue(std::uint16_t aSkillId, std::uint16_t aSCId, std::int32_t aLevel, bool aDefault) const;
  // The text variant: 1 and the stored text when the pair has a record;
  // otherwise the default text of skills 140 and 160 with their default value.
  std::int32_t GetValue(std::uint16_t aSkillId, std::uint16_t aSCId, std::int32_t aLevel, std::string& avps,
                        bool aDefault) const;
  // One write of SetValues (levels outside 0 to 10 are ignored, logged).
  void SetValue(std::uint16_t aSkillId, std::uint16_t aSCId, std::int32_t aLevel, std::int32_t aValue);
  void SetValuePs(std::uint16_t aSkillId, std::uint16_t aSCId, std::int32_t aLevel, std::string_view avPs);
  // Stores every write of the batch (values and texts) and publishes one
  // table: readers see all of it or none. Writes with a level outside 0
  // to 10 are skipped (logged); the number stored is returned.
  std::size_t SetValues(const std::vector<TSkillCfgWrite>& writes);
  // Writes the whole table (compact UTF-8 JSON, atomically). False on a write error (logged).
  bool SaveConfig() const;
  // Reads the file again. A missing or malformed file keeps the table in
  // use and logs why; false then.
  bool ReLoadConfig();

  const std::string& Path() const { return m_path; }
  std::size_t RecordCount() const { return m_table.load(std::memory_order_acquire)->records.size(); }

  // Parses a settings text into a fresh table. False (and `err`) on bad JSON.
  static bool ParseConfig(std::string_view text, TSkillCfgTable& out, std::string& err);
  static std::string FormatConfig(const TSkillCfgTable& t);

 private:
  bool LoadConfig();
  void Publish(TSkillCfgTable* t);  // caller holds m_writeMu

  std::string m_path;
  std::atomic<const TSkillCfgTable*> m_table;
  mutable std::mutex m_writeMu;  // serialises writers; readers take no lock
};

// The built-in default of a setting; 0 for a skill without defaults.
std::int32_t SkillCfgDefValue(std::uint16_t aSkillId, std::uint16_t aSCId, std::int32_t aLevel);
// The default text (skills 140 and 160); the value is the default value.
std::int32_t SkillCfgDefValuePs(std::uint16_t aSkillId, std::uint16_t aSCId, std::int32_t aLevel, std::string& avps);

// The process's store (`g_SkillCfgManager`), made by the start-up timer.
extern std::atomic<TSkillCfgManager*> g_SkillCfgManager;
// (s, n, l) with the default flag false; the defaults when no store exists.
std::int32_t SkillCfg(std::uint16_t aSkillId, std::uint16_t aSCId, std::int32_t aLevel);

}  // namespace quarn
