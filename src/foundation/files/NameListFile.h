#pragma once
// A hand-edited list of names, one a line ("UnMaster.txt",
// "UnForceMaster.txt", "DenyChrNameList.txt"). Every line is trimmed and
// kept as it is, empty lines included. Each entry carries a mark: entries
// with mark 0 are temporary and are not written to the file. Every access
// takes the list's lock, so any thread may search it.
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/TextCoding.h"

namespace quarn {

class TNameListFile {
 public:
  // The file `name` in folder `dir` (found ignoring letter case).
  TNameListFile(std::string dir, std::string name) : m_dir(std::move(dir)), m_name(std::move(name)) {}

  std::string Path() const;

  // Refills the list from the file; true when the file existed. A missing
  // file is created empty and the list keeps its content; a file that cannot
  // be read is logged and the list keeps its content (false).
  bool Load();
  // Writes the entries whose mark is not 0, one a line, atomically. False
  // (logged) when the file cannot be written.
  bool Save() const;

  // Appends a name (mark 1 permanent, 0 temporary).
  void Add(std::string_view name, int mark = 1);
  // Removes every entry equal to the name ignoring letter case; true when
  // one was removed.
  bool Delete(std::string_view name);
  // Removes the first entry equal to the name ignoring letter case; true
  // when there was one.
  bool DeleteFirst(std::string_view name);
  // True when an entry equals the name ignoring letter case.
  bool Contains(std::string_view name) const;
  std::size_t Count() const;
  std::vector<std::pair<std::string, int>> Entries() const;

 private:
  std::string m_dir;
  std::string m_name;
  mutable std::mutex m_lock;
  std::vector<std::pair<std::string, int>> m_list;
  TTextEncoding m_encoding = TTextEncoding::Gbk;
};

// Creates an empty file when none exists (the side-list loaders do this for
// a missing file). False (logged) when it cannot be created.
bool CreateEmptyFileIfMissing(const std::string& path);

// Reads a side list's lines and their encoding. True when the file was read;
// a missing file is created empty, an unreadable one is logged (false).
bool LoadListLines(const std::string& path, std::vector<std::string>& lines, TTextEncoding& enc);

}  // namespace quarn
