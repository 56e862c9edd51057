#pragma once
// The files that scripts open by name: line lists (reread on every request)
// and CSV tables (kept until the same base name is loaded again).
//
// Script-given names are relative to the store's root folder (the
// environment folder); "\" and "/" both separate folders, letter case is
// ignored when an existing file is looked up, and a name that would leave
// the root is refused with a logged error.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/Locks.h"

namespace quarn {

class TCsvReader;

// A shared script list: callers lock it (Lock/UnLock or a lock_guard) while
// they read or change it.
using TNpcIoList = TGStringList;

// The key of a CSV or spreadsheet file: the base name without folder and
// extension, upper-cased ("Data\Items.csv" -> "ITEMS").
std::string ScriptTableKey(std::string_view fileName);

class TScriptFileStore {
 public:
  explicit TScriptFileStore(std::string root);
  ~TScriptFileStore();
  TScriptFileStore(const TScriptFileStore&) = delete;
  TScriptFileStore& operator=(const TScriptFileStore&) = delete;

  const std::string& Root() const { return m_root; }

  // The shared list of a script list file, as the file now stands (empty
  // when the file is missing). The file is reread only when its size or
  // modification time changed since the list was read. The list is keyed by
  // the name exactly as given. nullptr when the name is refused.
  std::shared_ptr<TNpcIoList> GetNpcIoList(std::string_view sFileName);
  // The same; `generation` gets the number of the list's last read from the
  // file (it grows with every reread), for callers that keep an index of a
  // list's lines.
  std::shared_ptr<TNpcIoList> GetNpcIoList(std::string_view sFileName, std::uint64_t& generation);
  // Writes a list to its file atomically (the old file stays whole when the
  // write fails); false (logged) when the name is refused or the write fails.
  bool SaveNpcIoList(std::string_view sFileName, const std::vector<std::string>& lines);

  // (Re)loads a CSV file into the table dictionary; false when the name is
  // refused or the file is missing or unreadable (nothing changes then).
  bool LoadCsvFileToHash(std::string_view pathFileName);
  // The reader stored under a key (see ScriptTableKey), or nullptr. A reload
  // replaces the dictionary entry; a reader already handed out stays valid.
  std::shared_ptr<TCsvReader> FindCsv(std::string_view key) const;
  std::size_t CsvCount() const;
  // The table of a file given by its resolved path (under the root), read
  // on first use and kept by that path, so one base name in two folders
  // gives two tables; nullptr when the file is missing or unreadable.
  std::shared_ptr<TCsvReader> CsvByPath(const std::string& path);

 private:
  std::string m_root;
  mutable std::mutex m_ioLock;
  // What a list was read from: the file's size and modification time (ns);
  // read and written under the list's own lock.
  struct TListStamp {
    bool read = false;
    bool exists = false;
    std::uintmax_t size = 0;
    std::int64_t mtimeNs = 0;
    std::uint64_t generation = 0;
  };
  struct TListEntry {
    std::shared_ptr<TNpcIoList> list;
    std::shared_ptr<TListStamp> stamp;
  };
  std::unordered_map<std::string, TListEntry> m_GroBalNpcIoList;
  mutable std::mutex m_csvLock;
  std::unordered_map<std::string, std::shared_ptr<TCsvReader>> m_AllCsvHash;
  std::unordered_map<std::string, std::shared_ptr<TCsvReader>> m_csvByPath;
};

}  // namespace quarn
