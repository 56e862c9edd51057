#include "foundation/files/ScriptFiles.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/files/CsvReader.h"
#include "foundation/files/TextLines.h"

namespace quarn {

std::string ScriptTableKey(std::string_view fileName) {
  size_t slash = fileName.find_last_of("/\\");
  std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  size_t dot = base.rfind('.');
  if (dot != std::string_view::npos) base = base.substr(0, dot);
  return UpperAscii(base);
}

TScriptFileStore::TScriptFileStore(std::string root) : m_root(FolderPath(root)) {}
TScriptFileStore::~TScriptFileStore() = default;

std::shared_ptr<TNpcIoList> TScriptFileStore::GetNpcIoList(std::string_view sFileName) {
  std::uint64_t generation = 0;
  return GetNpcIoList(sFileName, generation);
}

std::shared_ptr<TNpcIoList> TScriptFileStore::GetNpcIoList(std::string_view sFileName, std::uint64_t& generation) {
  std::string path;
  if (!ResolveUnderRoot(m_root, sFileName, path, "script list file")) return nullptr;
  TListEntry entry;
  {
    std::lock_guard<std::mutex> g(m_ioLock);
    auto& slot = m_GroBalNpcIoList[std::string(sFileName)];
    if (!slot.list) {
      slot.list = std::make_shared<TNpcIoList>();
      slot.stamp = std::make_shared<TListStamp>();
    }
    entry = slot;
  }
  // The file is looked at and read under the list's lock: a change saved by
  // another thread between the read and the lock would otherwise be lost.
  std::lock_guard<TNpcIoList> g(*entry.list);
  TListStamp now;
  now.read = true;
  std::error_code ec;
  const auto st = std::filesystem::status(path, ec);
  now.exists = !ec && std::filesystem::is_regular_file(st);
  if (now.exists) {
    now.size = std::filesystem::file_size(path, ec);
    const auto mt = std::filesystem::last_write_time(path, ec);
    now.mtimeNs = ec ? 0 : std::chrono::duration_cast<std::chrono::nanoseconds>(mt.time_since_epoch()).count();
  }
  TListStamp& was = *entry.stamp;
  if (was.read && was.exists == now.exists && was.size == now.size && was.mtimeNs == now.mtimeNs) {
    generation = was.generation;
    return entry.list;
  }
  now.generation = was.generation + 1;
  std::vector<std::string> lines;
  TTextLoad r = LoadTextLines(path, lines);
  // An unreadable file keeps the lines already held (and is tried again);
  // a missing one empties.
  if (r == TTextLoad::Ok) {
    static_cast<std::vector<std::string>&>(*entry.list) = std::move(lines);
    was = now;
  } else if (r == TTextLoad::Missing) {
    entry.list->clear();
    was = now;
    was.exists = false;
  }
  generation = was.generation;
  return entry.list;
}

bool TScriptFileStore::SaveNpcIoList(std::string_view sFileName, const std::vector<std::string>& lines) {
  std::string path;
  if (!ResolveUnderRoot(m_root, sFileName, path, "script list file")) return false;
  return SaveTextLines(path, lines);
}

bool TScriptFileStore::LoadCsvFileToHash(std::string_view pathFileName) {
  std::string path;
  if (!ResolveUnderRoot(m_root, pathFileName, path, "CSV file")) return false;
  if (!FileExists(path)) return false;
  auto reader = std::make_shared<TCsvReader>();
  reader->Filename = path;
  if (!reader->Read()) return false;
  std::string key = ScriptTableKey(pathFileName);
  reader->sKey = key;
  std::lock_guard<std::mutex> g(m_csvLock);
  // A reload also replaces the table kept under the file's path.
  m_csvByPath[path] = reader;
  m_AllCsvHash[key] = std::move(reader);
  return true;
}

std::shared_ptr<TCsvReader> TScriptFileStore::FindCsv(std::string_view key) const {
  std::lock_guard<std::mutex> g(m_csvLock);
  auto it = m_AllCsvHash.find(UpperAscii(key));
  return it == m_AllCsvHash.end() ? nullptr : it->second;
}

std::shared_ptr<TCsvReader> TScriptFileStore::CsvByPath(const std::string& path) {
  {
    std::lock_guard<std::mutex> g(m_csvLock);
    auto it = m_csvByPath.find(path);
    if (it != m_csvByPath.end()) return it->second;
  }
  if (!FileExists(path)) return nullptr;
  auto reader = std::make_shared<TCsvReader>();
  reader->Filename = path;
  if (!reader->Read()) return nullptr;
  reader->sKey = ScriptTableKey(path);
  std::lock_guard<std::mutex> g(m_csvLock);
  // A reader another thread stored meanwhile wins: one table per path. A
  // table loaded here is published under its key as well, as a reload
  // publishes it, so that the readers by key find it.
  auto [it, made] = m_csvByPath.emplace(path, std::move(reader));
  if (made) m_AllCsvHash[it->second->sKey] = it->second;
  return it->second;
}

std::size_t TScriptFileStore::CsvCount() const {
  std::lock_guard<std::mutex> g(m_csvLock);
  return m_AllCsvHash.size();
}

}  // namespace quarn
