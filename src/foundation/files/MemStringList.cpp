/*
 * Keeps the encoded bytes of registered files in memory and moves them to disk later. A list's
 * load and save try the store first and go to the file itself when the name is not registered. In
 * the store, a load fills the copy, a save replaces its bytes and marks it changed, and one write
 * routine serves every kind of save pass. m_lock guards the copies and the index; m_runLock spans
 * a whole write pass and is taken first.
 */
#include "foundation/files/MemStringList.h"

#include <filesystem>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/files/TextLines.h"

namespace quarn {

TMemBufStore& MemStringBufs() {
  static TMemBufStore store;
  return store;
}

// Different spellings of a path meet in one key: "Envir\x\..\list.txt" and "Envir/LIST.TXT" give
// the same text. The path is normalised as text only, so the file need not exist.
std::string TMemBufStore::Key(const std::string& fileName) {
  std::string s = fileName;
  for (char& c : s)
    if (c == '\\') c = '/';
  return UpperAscii(std::filesystem::path(s).lexically_normal().string());
}

// The caller holds m_lock. The new path must give the same key, because the index is left alone
// and Write finds the copy again through the key of its path.
void TMemBufStore::RenameLocked(const std::string& key, const std::string& path) {
  auto it = m_index.find(key);
  if (it != m_index.end()) m_bufs[it->second].first = path;
}

TBufStringList* TMemBufStore::FindLocked(const std::string& key) {
  auto it = m_index.find(key);
  return it == m_index.end() ? nullptr : m_bufs[it->second].second.get();
}

bool TMemBufStore::AddBuf(const std::string& fileName, bool autoSave) {
  std::string key = Key(fileName);
  std::lock_guard<std::mutex> g(m_lock);
  if (m_index.count(key)) return false;
  auto b = std::make_unique<TBufStringList>();
  b->AutoSave = autoSave;
  // The index holds positions, so size() is taken before the append. Positions stay valid because
  // entries are only appended, or all dropped together by Clear.
  m_index.emplace(key, m_bufs.size());
  m_bufs.emplace_back(fileName, std::move(b));
  return true;
}

bool TMemBufStore::Snapshot(const std::string& fileName, TBufStringList& out) const {
  std::string key = Key(fileName);
  std::lock_guard<std::mutex> g(m_lock);
  auto it = m_index.find(key);
  if (it == m_index.end()) return false;
  out = *m_bufs[it->second].second;
  return true;
}

TMemBufStore::TLoad TMemBufStore::Load(const std::string& fileName, std::string& utf8, TTextEncoding& encoding) {
  std::string key = Key(fileName);
  std::lock_guard<std::mutex> g(m_lock);
  TBufStringList* b = FindLocked(key);
  if (!b) return TLoad::NotRegistered;
  // The first read happens under m_lock, so a Store from another thread cannot slip in and be
  // overwritten. On Missing or Failed the copy stays unloaded and the next Load goes to disk
  // again.
  if (!b->boLoaded) {
    // Read once from disk; later loads are served from memory.
    std::string text;
    TTextEncoding enc = TTextEncoding::Gbk;
    TTextLoad r = LoadTextFile(fileName, text, &enc);
    if (r == TTextLoad::Missing) return TLoad::Missing;
    if (r == TTextLoad::Failed) return TLoad::Failed;
    b->Encoding = enc;
    b->Text = EncodeFileText(text, enc);
    // Write back to the file that was read, whatever spelling registered it.
    RenameLocked(key, fileName);
    b->boLoaded = true;
    utf8 = std::move(text);
    encoding = enc;
    return TLoad::Ok;
  }
  utf8 = DecodeTextBytes(b->Text);
  encoding = b->Encoding;
  return TLoad::Ok;
}

bool TMemBufStore::Store(const std::string& fileName, const std::string& utf8, TTextEncoding listEncoding) {
  std::string key = Key(fileName);
  std::lock_guard<std::mutex> g(m_lock);
  TBufStringList* b = FindLocked(key);
  if (!b) return false;
  if (!b->boLoaded) b->Encoding = listEncoding;
  b->Text = EncodeFileText(utf8, b->Encoding);
  b->boModified = true;
  // Counts as loaded from here on, so a later Load returns this text instead of reading the older
  // file over it.
  b->boLoaded = true;
  return true;
}

bool TMemBufStore::NextSave(Tick& due) const {
  std::lock_guard<std::mutex> g(m_lock);
  bool any = false;
  for (auto& [path, b] : m_bufs) {
    if (!b->boLoaded || !b->AutoSave || !b->boModified) continue;
    // Write skips a copy until more than the interval has passed, hence the 1: last written at
    // tick 5000, it is due at 15001, not 15000.
    const Tick at = b->dwModifiedTick + kSaveIntervalMs + 1;
    if (!any || at < due) due = at;
    any = true;
  }
  return any;
}

int TMemBufStore::Run(bool saveAll) { return Write(saveAll ? TPick::All : TPick::Due); }

int TMemBufStore::SaveModified() { return Write(TPick::Modified); }

std::vector<std::string> TMemBufStore::ModifiedFiles() const {
  std::vector<std::string> out;
  std::lock_guard<std::mutex> g(m_lock);
  for (auto& [path, b] : m_bufs)
    if (b->boLoaded && b->AutoSave && b->boModified) out.push_back(path);
  return out;
}

void TMemBufStore::Clear() {
  std::lock_guard<std::mutex> run(m_runLock);
  std::lock_guard<std::mutex> g(m_lock);
  m_bufs.clear();
  m_index.clear();
}

int TMemBufStore::Write(TPick pick) {
  std::lock_guard<std::mutex> run(m_runLock);
  struct Job {
    std::string path;
    std::string bytes;
  };
  std::vector<Job> jobs;
  {
    Tick now = GetTickCount64();
    std::lock_guard<std::mutex> g(m_lock);
    for (auto& [path, b] : m_bufs) {
      if (!b->boLoaded || !b->AutoSave) continue;
      if (pick == TPick::Modified && !b->boModified) continue;
      if (pick == TPick::Due && (!b->boModified || TickSince(now, b->dwModifiedTick) <= kSaveIntervalMs)) continue;
      // Cleared before the disk write, not after: a Store that arrives during the write sets it
      // again, and that change goes out in a later pass.
      b->boModified = false;
      b->dwModifiedTick = now;
      jobs.push_back({path, b->Text});
    }
  }
  int written = 0;
  for (auto& j : jobs) {
    std::string err;
    if (WriteFileAtomic(j.path, j.bytes, 0644, &err)) {
      ++written;
      continue;
    }
    OutErrorLog("cannot write buffered text file " + j.path + " (" + err + "); its changes are kept for another try");
    std::lock_guard<std::mutex> g(m_lock);
    // The tick keeps the time of this attempt, so a Due pass retries only after the interval,
    // while SaveModified retries at once.
    if (TBufStringList* b = FindLocked(Key(j.path))) b->boModified = true;
  }
  return written;
}

std::string TMemStringList::Text() const { return JoinTextLines(Strings); }

void TMemStringList::SetText(std::string_view text) { Strings = SplitTextLines(text); }

bool TMemStringList::LoadFromFile(const std::string& fileName) {
  std::string text;
  TTextEncoding enc = TTextEncoding::Gbk;
  TTextLoad r;
  switch (m_store ? m_store->Load(fileName, text, enc) : TMemBufStore::TLoad::NotRegistered) {
    case TMemBufStore::TLoad::Ok: r = TTextLoad::Ok; break;
    case TMemBufStore::TLoad::Missing: r = TTextLoad::Missing; break;
    case TMemBufStore::TLoad::Failed: r = TTextLoad::Failed; break;
    default: r = LoadTextFile(fileName, text, &enc); break;
  }
  if (r == TTextLoad::Failed) return false;
  if (r == TTextLoad::Missing) {
    Strings.clear();
    return false;
  }
  Encoding = enc;
  SetText(text);
  return true;
}

bool TMemStringList::SaveToFile(const std::string& fileName) {
  // True here means the copy took the lines; the disk has not been touched yet.
  if (m_store && m_store->Store(fileName, Text(), Encoding)) return true;
  return SaveTextLines(fileName, Strings, Encoding);
}

}  // namespace quarn
