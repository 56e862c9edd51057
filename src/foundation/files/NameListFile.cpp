/*
 * Holds a name list in memory and exchanges it with its file as a whole. Load and Save do their
 * file work without the lock and take it only to swap or copy the entries, so searches do not wait
 * for the disk. Additions and deletions reach the file only when Save is called.
 */
#include "foundation/files/NameListFile.h"

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/files/TextLines.h"

namespace quarn {

bool CreateEmptyFileIfMissing(const std::string& path) {
  if (FileExists(path)) return true;
  std::string err;
  if (!WriteFileAtomic(path, "", 0644, &err)) {
    OutErrorLog("cannot create list file: " + err);
    return false;
  }
  return true;
}

std::string TNameListFile::Path() const { return FileInFolder(m_dir, m_name); }

bool LoadListLines(const std::string& path, std::vector<std::string>& lines, TTextEncoding& enc) {
  const TTextLoad r = LoadTextLines(path, lines, &enc);
  // The result stays false even when the empty file was created, which is why TNameListFile::Load
  // leaves its entries alone then.
  if (r == TTextLoad::Missing) CreateEmptyFileIfMissing(path);
  return r == TTextLoad::Ok;
}

bool TNameListFile::Load() {
  std::vector<std::string> lines;
  TTextEncoding enc = TTextEncoding::Gbk;
  if (!LoadListLines(Path(), lines, enc)) return false;
  std::vector<std::pair<std::string, int>> fresh;
  fresh.reserve(lines.size());
  for (auto& l : lines) fresh.emplace_back(std::string(TrimBlanks(l)), 1);
  std::lock_guard<std::mutex> g(m_lock);
  // The whole list is replaced, so temporary entries and unsaved additions are gone after a
  // successful load.
  m_list = std::move(fresh);
  m_encoding = enc;
  return true;
}

bool TNameListFile::Save() const {
  std::vector<std::string> lines;
  TTextEncoding enc;
  {
    std::lock_guard<std::mutex> g(m_lock);
    for (auto& [name, mark] : m_list)
      if (mark != 0) lines.push_back(name);
    enc = m_encoding;
  }
  return SaveTextLines(Path(), lines, enc);
}

void TNameListFile::Add(std::string_view name, int mark) {
  std::lock_guard<std::mutex> g(m_lock);
  m_list.emplace_back(std::string(name), mark);
}

bool TNameListFile::Delete(std::string_view name) {
  std::lock_guard<std::mutex> g(m_lock);
  bool any = false;
  // Runs backwards so that an erase moves only entries already checked. The comparison uses i
  // before the decrement: with 3 entries the body sees 2, 1, 0, and with none it does not run.
  for (size_t i = m_list.size(); i-- > 0;) {
    if (SameTextAscii(m_list[i].first, name)) {
      m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(i));
      any = true;
    }
  }
  return any;
}

bool TNameListFile::DeleteFirst(std::string_view name) {
  std::lock_guard<std::mutex> g(m_lock);
  for (std::size_t i = 0; i < m_list.size(); ++i) {
    if (SameTextAscii(m_list[i].first, name)) {
      m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

bool TNameListFile::Contains(std::string_view name) const {
  std::lock_guard<std::mutex> g(m_lock);
  for (auto& e : m_list)
    if (SameTextAscii(e.first, name)) return true;
  return false;
}

std::size_t TNameListFile::Count() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_list.size();
}

std::vector<std::pair<std::string, int>> TNameListFile::Entries() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_list;
}

}  // namespace quarn
