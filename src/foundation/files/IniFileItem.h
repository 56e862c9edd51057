#pragma once
// The INI access that scripts use for INI files of their own.
//
// Every operation exists in two modes. Direct mode goes to the file for each
// call. Cache mode keeps one in-memory copy of each file, loaded on first
// use, and works on that copy; changed copies are written back by Flush
// (called from the world thread's tick, at most once per flush interval of
// the process clock) and by Stop (the stop sequence), not only at the end.
//
// Names are relative to the root folder given at construction (the
// environment folder): "\" and "/" both separate folders, letter case is
// ignored when an existing file is looked up, and a name that would leave
// the root (".." past the root, an absolute or drive name) is refused with a
// logged error. Two spellings of one name share one cached copy.
//
// A file that is cached is kept coherent: direct reads see the cached copy
// and direct writes, deletes and erasures change the cached copy and write it
// to disk at once, so the cached copy never overwrites a direct change.
//
// Sections, keys and values of a write may not hold line breaks or the
// markers that would start a section or comment (IsStorableIniItem).
//
// Callers are the script actions on the world threads and the stop step; an
// internal lock makes concurrent use safe. Refused requests give false or
// the empty text; nothing raises.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/IniDoc.h"

namespace quarn {

// One cached file.
struct TFileData {
  std::string sName;     // the name as first given (normalised)
  std::string sPath;     // the resolved file path
  TIniDoc mIniFile;      // the in-memory copy
  bool boLoadFailed = false;
};

// A file name part is valid when it is not empty and holds none of
// " * / : < > ? \ |.
bool IsValidFileName(std::string_view name);

// True when a write cannot change the file's structure: no line break
// anywhere, no "]" in the section, no "=" in the key, and a key that does
// not start with "[" or ";". Writes that fail it are refused and logged.
bool IsStorableIniItem(std::string_view section, std::string_view ident, std::string_view value);

class TIniFileItemConfig {
 public:
  static constexpr Tick kDefaultFlushIntervalMs = 10'000;

  explicit TIniFileItemConfig(std::string root, Tick flushIntervalMs = kDefaultFlushIntervalMs);
  ~TIniFileItemConfig();  // runs Stop
  TIniFileItemConfig(const TIniFileItemConfig&) = delete;
  TIniFileItemConfig& operator=(const TIniFileItemConfig&) = delete;

  const std::string& Root() const { return m_root; }

  // Direct mode. The default argument of the reads is not used: an absent
  // value reads as the empty text.
  std::string ReadConfigFileItem(std::string_view file, std::string_view section, std::string_view ident,
                                 std::string_view def = {});
  bool WriteConfigFileItem(std::string_view file, std::string_view section, std::string_view ident,
                           std::string_view value);
  bool DeleteKeyConfigFileItem(std::string_view file, std::string_view section, std::string_view ident);
  bool EraseSectionConfigFileItem(std::string_view file, std::string_view section);

  // Cache mode.
  std::string ReadCacheConfigFileItem(std::string_view file, std::string_view section, std::string_view ident,
                                      std::string_view def = {});
  bool WriteCacheConfigFileItem(std::string_view file, std::string_view section, std::string_view ident,
                                std::string_view value);
  bool DeleteKeyCacheConfigFileItem(std::string_view file, std::string_view section, std::string_view ident);
  bool EraseSectionCacheConfigFileItem(std::string_view file, std::string_view section);

  // Position of the cached copy of a name in order of first use, or -1.
  int GetIniFileName(std::string_view file) const;
  std::size_t CachedCount() const;

  // Writes the changed cached copies when the flush interval has passed since
  // the last flush; returns how many were written. Cheap when not due.
  int Flush();
  // Writes every changed cached copy now.
  int FlushAll();
  // The stop step: writes every changed copy and empties the cache. A copy
  // that cannot be written is logged; it is not silently dropped before
  // that attempt.
  void Stop();

 private:
  struct TName {
    std::string key;   // upper-cased normalised name: the cache key
    std::string norm;  // normalised name
  };
  bool Normalise(std::string_view file, TName& out, const char* op) const;
  // Normalise plus what every write needs: a valid file name, a section and
  // a key, and texts that cannot change the file's structure.
  bool CheckWrite(std::string_view file, std::string_view section, std::string_view ident, std::string_view value,
                  TName& n, const char* op) const;
  std::string ResolvePath(const TName& n) const;
  TFileData* FindLocked(const TName& n) const;
  TFileData* LoadFromStreamLocked(const TName& n, bool forRead);
  bool SaveDataLocked(TFileData& d);
  int FlushLocked();
  static bool EnsureFolder(const std::string& path);

  std::string m_root;
  Tick m_flushIntervalMs;
  Tick m_lastFlushTick;
  mutable std::mutex m_lock;
  std::vector<std::unique_ptr<TFileData>> DataList;
  std::unordered_map<std::string, std::size_t> m_index;
};

// The process-wide instance the scripts use; created by the service start
// with the environment folder and stopped by the stop sequence.
extern TIniFileItemConfig* IniFileItem;

}  // namespace quarn
