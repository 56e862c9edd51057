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
  if (exists) {
    std::string err;
    if (!d->mIniFile.LoadFile(path, &err)) {
      // Never cache an empty copy over a file we could not read: the next
      // write of the cache would destroy it.
      OutErrorLog("cannot read INI file " + path + ": " + err);
      return nullptr;
    }
  }
  m_index.emplace(n.key, DataList.size());
  DataList.push_back(std::move(d));
  return DataList.back().get();
}

bool TIniFileItemConfig::SaveDataLocked(TFileData& d) {
  std::string err;
  if (!d.mIniFile.SaveFile(d.sPath, 0644, &err)) {
    OutErrorLog("cannot write INI file: " + err);
    return false;
  }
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
  std::string err;
  if (!doc.LoadFile(path, &err)) {
    OutErrorLog("cannot read INI file " + path + ": " + err);
    return {};
  }
  return doc.Get(section, ident).value_or(std::string());
}

bool TIniFileItemConfig::WriteConfigFileItem(std::string_view file, std::string_view section,
                                             std::string_view ident, std::string_view value) {
  TName n;
  if (!Normalise(file, n, "write")) return false;
  if (!IsValidFileName(std::filesystem::path(n.norm).filename().string())) return false;
  if (section.empty() || ident.empty()) return false;
  if (!CheckStorable(file, section, ident, value)) return false;
  std::lock_guard<std::mutex> g(m_lock);
  if (TFileData* d = FindLocked(n)) {
    if (!EnsureFolder(d->sPath)) return false;
    d->mIniFile.Set(section, ident, value);
    return SaveDataLocked(*d);
  }
  std::string path = ResolvePath(n);
  if (!EnsureFolder(path)) return false;
  TIniDoc doc;
  std::string err;
  if (!doc.LoadFile(path, &err) && !err.empty()) {
    OutErrorLog("cannot read INI file " + path + ": " + err);
    return false;
  }
  doc.Set(section, ident, value);
  if (!doc.SaveFile(path, 0644, &err)) {
    OutErrorLog("cannot write INI file: " + err);
    return false;
  }
  return true;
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
  std::string err;
  if (!doc.LoadFile(path, &err)) {
    OutErrorLog("cannot read INI file " + path + ": " + err);
    return false;
  }
  if (!doc.HasSection(section)) return false;
  if (doc.DeleteKey(section, ident) && !doc.SaveFile(path, 0644, &err)) {
    OutErrorLog("cannot write INI file: " + err);
    return false;
  }
  return true;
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
  std::string err;
  if (!doc.LoadFile(path, &err)) {
    OutErrorLog("cannot read INI file " + path + ": " + err);
    return false;
  }
  if (doc.EraseSection(section) && !doc.SaveFile(path, 0644, &err)) {
    OutErrorLog("cannot write INI file: " + err);
    return false;
  }
  return true;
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
  if (!Normalise(file, n, "cached write")) return false;
  if (!IsValidFileName(std::filesystem::path(n.norm).filename().string())) return false;
  if (section.empty() || ident.empty()) return false;
  if (!CheckStorable(file, section, ident, value)) return false;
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
