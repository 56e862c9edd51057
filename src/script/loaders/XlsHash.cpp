/*
 * Keeps workbooks in a map and hands them out as shared pointers. A load reads the file into a new
 * reader without the lock, then swaps it in under the mutex that look-ups also take, so they wait
 * only for the swap. One instance serves the process through an atomic pointer.
 */
#include "script/loaders/XlsHash.h"

#include <atomic>
#include <filesystem>

#include "items/sheet/KRExcel.h"
#include "script/loaders/LoaderTables.h"

namespace quarn {

// For example, Data\cfg.item.xls becomes CFG.ITEM. The folder goes first so that a dot in its name
// is not taken for the extension. Bytes outside a to z stay unchanged.
std::string XlsHashKey(std::string_view pathFileName) {
  std::string n(pathFileName);
  for (char& c : n)
    if (c == '\\') c = '/';
  std::size_t slash = n.rfind('/');
  if (slash != std::string::npos) n.erase(0, slash + 1);
  std::size_t dot = n.rfind('.');
  if (dot != std::string::npos) n.resize(dot);
  for (char& c : n)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return n;
}

bool TXlsHash::LoadXlsFileAt(const std::string& path, const std::string& key) {
  std::error_code ec;
  // With ec, a failing file query returns false instead of throwing.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  auto book = std::make_shared<TKRExcel>();
  book->Clear(1);
  book->Filename = path;
  if (!book->Read()) return false;
  std::shared_ptr<TKRExcel> old;
  {
    std::lock_guard<std::mutex> g(m_mu);
    auto& slot = m_map[key];
    old = std::move(slot);
    slot = std::move(book);
  }
  // Handed over after the lock is released.
  if (old) DelayReleaseTable(std::move(old));
  return true;
}

std::shared_ptr<TKRExcel> TXlsHash::Find(std::string_view key) const {
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_map.find(std::string(key));
  return it == m_map.end() ? nullptr : it->second;
}

std::size_t TXlsHash::Count() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_map.size();
}

namespace {
std::unique_ptr<TXlsHash> g_ownXlsHash;
std::atomic<TXlsHash*> g_ALLXlsHash{nullptr};
}  // namespace

TXlsHash* AllXlsHash() { return g_ALLXlsHash.load(); }

void CreateAllXlsHash() {
  if (g_ownXlsHash) return;
  g_ownXlsHash = std::make_unique<TXlsHash>();
  g_ALLXlsHash.store(g_ownXlsHash.get());
}

void FreeAllXlsHash() {
  // Cleared before the object is destroyed, so AllXlsHash no longer returns it.
  g_ALLXlsHash.store(nullptr);
  g_ownXlsHash.reset();
}

}  // namespace quarn
