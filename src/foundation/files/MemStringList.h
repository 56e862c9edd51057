#pragma once
// Line lists whose file loads and saves can be served from an in-memory copy
// of the file. A file registered with AddBuf is read from disk once; saves
// only change the copy; Run writes changed copies that are marked for
// automatic saving, at most once per file every ten seconds (all of them,
// changed or not, with save-all, as the stop sequence does). Copies without
// automatic saving live only in memory.
//
// The registered copies are shared by the script actions (world threads),
// the main loop (Run) and the stop sequence; they are guarded by a lock, and
// disk writes happen outside it. Names are full paths built by the caller
// (already resolved under their root); they are compared without regard to
// letter case.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/TextCoding.h"

namespace quarn {

struct TBufStringList {
  Tick dwModifiedTick = 0;   // tick of the last write to disk, 0 before the first
  bool boLoaded = false;     // the copy holds the file's text
  bool boModified = false;   // changed since the last write to disk
  std::string Text;          // the file's bytes, in its own encoding
  TTextEncoding Encoding = TTextEncoding::Gbk;
  bool AutoSave = false;     // Run may write it
};

// The registered copies ("Bufs").
class TMemBufStore {
 public:
  static constexpr Tick kSaveIntervalMs = 10'000;

  TMemBufStore() = default;
  TMemBufStore(const TMemBufStore&) = delete;
  TMemBufStore& operator=(const TMemBufStore&) = delete;

  // Registers a file (not loaded, not modified, tick 0). A name that is
  // registered already keeps its first registration; returns false then.
  bool AddBuf(const std::string& fileName, bool autoSave);
  // Writes registered copies to disk (see above); returns how many files
  // were written. A copy that cannot be written is logged with its file
  // name and stays modified, so a later run tries again.
  int Run(bool saveAll);
  // The tick at which Run next has a copy to write; false when none is
  // waiting (for the main loop's rest).
  bool NextSave(Tick& due) const;
  // Writes every changed auto-save copy now, due or not (the stop's second
  // try for copies whose write failed); returns how many were written.
  int SaveModified();
  // Full names of the auto-save copies with changes not yet on disk.
  std::vector<std::string> ModifiedFiles() const;
  // Drops every registration (tests; nothing is written).
  void Clear();
  // A copy of one registered buffer's state (for inspection).
  bool Snapshot(const std::string& fileName, TBufStringList& out) const;

  // Used by TMemStringList. Load: false when the name is not registered;
  // otherwise `result` is set: Ok with the decoded text, Missing or Failed.
  enum class TLoad { NotRegistered, Ok, Missing, Failed };
  TLoad Load(const std::string& fileName, std::string& utf8, TTextEncoding& encoding);
  // Store: false when the name is not registered.
  bool Store(const std::string& fileName, const std::string& utf8, TTextEncoding listEncoding);

 private:
  static std::string Key(const std::string& fileName);
  TBufStringList* FindLocked(const std::string& key);
  void RenameLocked(const std::string& key, const std::string& path);
  enum class TPick { Due, All, Modified };
  int Write(TPick pick);

  mutable std::mutex m_lock;
  std::mutex m_runLock;  // one Run at a time, so writes keep their order
  std::vector<std::pair<std::string, std::unique_ptr<TBufStringList>>> m_bufs;  // path, copy
  std::unordered_map<std::string, std::size_t> m_index;
};

// The process-wide registered copies.
TMemBufStore& MemStringBufs();

class TMemStringList {
 public:
  explicit TMemStringList(TMemBufStore* store = &MemStringBufs()) : m_store(store) {}

  std::vector<std::string> Strings;
  // Encoding used when the list is saved to a file it was not read from.
  TTextEncoding Encoding = TTextEncoding::Gbk;

  std::string Text() const;
  void SetText(std::string_view text);

  // Loads the file's lines (a registered file from its copy). False, with
  // the list emptied, when the file is missing; false, list unchanged and
  // logged, when it cannot be read.
  bool LoadFromFile(const std::string& fileName);
  // Saves the lines (a registered file into its copy only). False (logged)
  // when the file cannot be written.
  bool SaveToFile(const std::string& fileName);

  // Class-wide operations on the process-wide copies.
  static bool AddBuf(const std::string& fileName, bool autoSave) {
    return MemStringBufs().AddBuf(fileName, autoSave);
  }
  static int Run(bool saveAll) { return MemStringBufs().Run(saveAll); }

 private:
  TMemBufStore* m_store;
};

}  // namespace quarn
