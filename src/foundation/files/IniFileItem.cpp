#include "foundation/files/IniFileItem.h"

#include <filesystem>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/files/TextLines.h"

namespace quarn {

TIniFileItemConfig* IniFileItem = nullptr;

bool IsValidFileName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    switch (c) {
      case '"': case '*': case '/': case ':': case '<': case '>': case '?': case '\\': case '|':
        return false;
      default:
        break;
    }
  }
  return true;
}

bool IsStorableIniItem(std::string_view section, std::string_view ident, std::string_view value) {
  auto hasBreak = [](std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; };
  if (hasBreak(section) || hasBreak(ident) || hasBreak(value)) return false;
  if (section.find(']') != std::string_view::npos) return false;
  if (ident.find('=') != std::string_view::npos) return false;
  size_t b = ident.find_first_not_of(" \t");
  if (b != std::string_view::npos && (ident[b] == '[' || ident[b] == ';')) return false;
  return true;
}

namespace {

// Script texts (often typed by players) must not add lines, sections or keys
// of their own to a file.
bool CheckStorable(std::string_view file, std::string_view section, std::string_view ident,
                   std::string_view value) {
  if (IsStorableIniItem(section, ident, value)) return true;
  OutErrorLog("refused INI write with a line break or marker in its section, key or value: " +
              std::string(file) + " [" + std::string(section) + "] " + std::string(ident));
  return false;
}

// Reads an INI file; a file that cannot be read is logged (false). A missing
// file gives an empty document: true when `missingOk`, else logged too.
bool ReadIniFile(TIniDoc& doc, const std::string& path, bool missingOk = false) {
  std::string err;
  if (doc.LoadFile(path, &err) || (missingOk && err.empty())) return true;
  OutErrorLog("cannot read INI file " + path + ": " + err);
  return false;
}

// Writes an INI file atomically; false (logged) when it cannot be written.
bool WriteIniFile(const TIniDoc& doc, const std::string& path) {
  std::string err;
  if (doc.SaveFile(path, 0644, &err)) return true;
  OutErrorLog("cannot write INI file: " + err);
  return false;
}

}  // namespace

TIniFileItemConfig::TIniFileItemConfig(std::string root, Tick flushIntervalMs)
    : m_root(FolderPath(root)), m_flushIntervalMs(flushIntervalMs), m_lastFlushTick(GetTickCount64()) {}

TIniFileItemConfig::~TIniFileItemConfig() { Stop(); }

bool TIniFileItemConfig::Normalise(std::string_view file, TName& out, const char* op) const {
  if (!NormaliseRelativeName(file, out.norm)) {
    if (!file.empty())
      OutErrorLog(std::string("refused INI file name outside its folder (") + op + "): " + std::string(file));
    return false;
  }
  out.key = UpperAscii(out.norm);
  return true;
}

bool TIniFileItemConfig::CheckWrite(std::string_view file, std::string_view section, std::string_view ident,
                                    std::string_view value, TName& n, const char* op) const {
  if (!Normalise(file, n, op)) return false;
  if (!IsValidFileName(std::filesystem::path(n.norm).filename().string())) return false;
  if (section.empty() || ident.empty()) return false;
  return CheckStorable(file, section, ident, value);
}

std::string TIniFileItemConfig::ResolvePath(const TName& n) const {
  std::string path;
  ResolveUnderRoot(m_root, n.norm, path, "INI file");  // cannot fail: already normalised
  return path;
}

TFileData* TIniFileItemConfig::FindLocked(const TName& n) const {
  auto it = m_index.find(n.key);
  return it == m_index.end() ? nullptr : DataList[it->second].get();
}

bool TIniFileItemConfig::EnsureFolder(const std::string& path) {
  std::filesystem::path p(path);
  if (!p.has_parent_path()) return true;
  std::error_code ec;
  if (std::filesystem::is_directory(p.parent_path(), ec)) return true;
  std::filesystem::create_directories(p.parent_path(), ec);
  if (ec) {
    OutErrorLog("cannot create the folder of INI file " + path + ": " + ec.message());
    return false;
  }
  return true;
}

TFileData* TIniFileItemConfig::LoadFromStreamLocked(const TName& n, bool forRead) {
  if (TFileData* d = FindLocked(n)) return d;
  std::string path = ResolvePath(n);
  bool exists = FileExists(path);
  if (forRead && !exists) return nullptr;
  auto d = std::make_unique<TFileData>();
  d->sName = n.norm;
  d->sPath = path;
  // Never cache an empty copy over a file we could not read: the next write
  // of the cache would destroy it.
  if (exists && !ReadIniFile(d->mIniFile, path)) return nullptr;
  m_index.emplace(n.key, DataList.size());
  DataList.push_back(std::move(d));
  return DataList.back().get();
}

bool TIniFileItemConfig::SaveDataLocked(TFileData& d) {
  if (!WriteIniFile(d.mIniFile, d.sPath)) return false;
  d.mIniFile.ClearDirty();
  return true;
}

// ---- direct mode ----

std::string TIniFileItemConfig::ReadConfigFileItem(std::string_view file, std::string_view section,
                                                   std::string_view ident, std::string_view /*def*/) {
  TName n;
  if (section.empty() || ident.empty() || !Normalise(file, n, "read")) return {};
  std::lock_guard<std::mutex> g(m_lock);
  if (TFileData* d = FindLocked(n)) return d->mIniFile.Get(section, ident).value_or(std::string());
  std::string path = ResolvePath(n);
  if (!FileExists(path)) return {};
  TIniDoc doc;
  if (!ReadIniFile(doc, path)) return {};
  return doc.Get(section, ident).value_or(std::string());
}

bool TIniFileItemConfig::WriteConfigFileItem(std::string_view file, std::string_view section,
                                             std::string_view ident, std::string_view value) {
  TName n;
  if (!CheckWrite(file, section, ident, value, n, "write")) return false;
  std::lock_guard<std::mutex> g(m_lock);
  if (TFileData* d = FindLocked(n)) {
    if (!EnsureFolder(d->sPath)) return false;
    d->mIniFile.Set(section, ident, value);
    return SaveDataLocked(*d);
  }
  std::string path = ResolvePath(n);
  if (!EnsureFolder(path)) return false;
  TIniDoc doc;
  if (!ReadIniFile(doc, path, true)) return false;
  doc.Set(section, ident, value);
  return WriteIniFile(doc, path);
}

bool TIniFileItemConfig::DeleteKeyConfigFileItem(std::string_view file, std::string_view section,
                                                 std::string_view ident) {
  TName n;
  if (section.empty() || ident.empty() || !Normalise(file, n, "delete key")) return false;
  std::lock_guard<std::mutex> g(m_lock);
  if (TFileData* d = FindLocked(n)) {
    if (!d->mIniFile.HasSection(section)) return false;
    if (d->mIniFile.DeleteKey(section, ident)) return SaveDataLocked(*d);
    return true;
  }
  std::string path = ResolvePath(n);
  if (!FileExists(path)) return false;
  TIniDoc doc;
  if (!ReadIniFile(doc, path) || !doc.HasSection(section)) return false;
  return !doc.DeleteKey(section, ident) || WriteIniFile(doc, path);
}

bool TIniFileItemConfig::EraseSectionConfigFileItem(std::string_view file, std::string_view section) {
  TName n;
  if (section.empty() || !Normalise(file, n, "erase section")) return false;
  std::lock_guard<std::mutex> g(m_lock);
  if (TFileData* d = FindLocked(n)) {
    if (d->mIniFile.EraseSection(section)) return SaveDataLocked(*d);
    return true;
  }
  std::string path = ResolvePath(n);
  if (!FileExists(path)) return false;
  TIniDoc doc;
  if (!ReadIniFile(doc, path)) return false;
  return !doc.EraseSection(section) || WriteIniFile(doc, path);
}

// ---- cache mode ----

std::string TIniFileItemConfig::ReadCacheConfigFileItem(std::string_view file, std::string_view section,
                                                        std::string_view ident, std::string_view /*def*/) {
  TName n;
  if (section.empty() || ident.empty() || !Normalise(file, n, "cached read")) return {};
  std::lock_guard<std::mutex> g(m_lock);
  TFileData* d = LoadFromStreamLocked(n, true);
  if (!d) return {};
  return d->mIniFile.Get(section, ident).value_or(std::string());
}

bool TIniFileItemConfig::WriteCacheConfigFileItem(std::string_view file, std::string_view section,
                                                  std::string_view ident, std::string_view value) {
  TName n;
  if (!CheckWrite(file, section, ident, value, n, "cached write")) return false;
  std::lock_guard<std::mutex> g(m_lock);
  TFileData* d = LoadFromStreamLocked(n, false);
  if (!d || !EnsureFolder(d->sPath)) return false;
  d->mIniFile.Set(section, ident, value);
  return true;
}

bool TIniFileItemConfig::DeleteKeyCacheConfigFileItem(std::string_view file, std::string_view section,
                                                      std::string_view ident) {
  TName n;
  if (section.empty() || ident.empty() || !Normalise(file, n, "cached delete key")) return false;
  std::lock_guard<std::mutex> g(m_lock);
  TFileData* d = LoadFromStreamLocked(n, false);
  if (!d || !d->mIniFile.HasSection(section)) return false;
  d->mIniFile.DeleteKey(section, ident);
  return true;
}

bool TIniFileItemConfig::EraseSectionCacheConfigFileItem(std::string_view file, std::string_view section) {
  TName n;
  if (!Normalise(file, n, "cached erase section")) return false;
  std::lock_guard<std::mutex> g(m_lock);
  TFileData* d = LoadFromStreamLocked(n, false);
  if (!d) return false;
  d->mIniFile.EraseSection(section);
  return true;
}

int TIniFileItemConfig::GetIniFileName(std::string_view file) const {
  std::string norm;
  if (!NormaliseRelativeName(file, norm)) return -1;
  std::lock_guard<std::mutex> g(m_lock);
  auto it = m_index.find(UpperAscii(norm));
  return it == m_index.end() ? -1 : static_cast<int>(it->second);
}

std::size_t TIniFileItemConfig::CachedCount() const {
  std::lock_guard<std::mutex> g(m_lock);
  return DataList.size();
}

// ---- writing back ----

int TIniFileItemConfig::FlushLocked() {
  int written = 0;
  for (auto& d : DataList)
    if (d->mIniFile.Dirty() && SaveDataLocked(*d)) ++written;
  return written;
}

int TIniFileItemConfig::Flush() {
  Tick now = GetTickCount64();
  std::lock_guard<std::mutex> g(m_lock);
  if (TickSince(now, m_lastFlushTick) < m_flushIntervalMs) return 0;
  m_lastFlushTick = now;
  return FlushLocked();
}

int TIniFileItemConfig::FlushAll() {
  std::lock_guard<std::mutex> g(m_lock);
  m_lastFlushTick = GetTickCount64();
  return FlushLocked();
}

void TIniFileItemConfig::Stop() {
  std::lock_guard<std::mutex> g(m_lock);
  FlushLocked();
  DataList.clear();
  m_index.clear();
}

}  // namespace quarn
