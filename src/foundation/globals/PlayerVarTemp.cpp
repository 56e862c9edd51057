/*
 * Put builds a complete new entry and swaps it in under the cache's lock, so Find sees either the
 * old set of variables or the new one. Put and Find both upper-case variable names, while player
 * keys are compared exactly.
 */
#include "foundation/globals/PlayerVarTemp.h"

#include "foundation/FileUtil.h"

namespace quarn {

void TAllPlayerVarTemp::Put(const std::string& key, const std::map<std::string, TVarInfo, std::less<>>& vars) {
  auto e = std::make_shared<TPlayerVarTempEntry>();
  // emplace keeps the first of two names that differ only in case; in map order "Hp" comes before
  // "hp", so the row of "Hp" stays.
  for (const auto& [name, row] : vars) e->vars.emplace(UpperAscii(name), row);
  std::lock_guard<std::mutex> g(m_mu);
  m_entries[key] = std::move(e);
}

bool TAllPlayerVarTemp::Find(std::string_view key, std::string_view sName, TVarInfo& out) {
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_entries.find(key);
  if (it == m_entries.end()) return false;
  std::lock_guard<std::mutex> ge(it->second->mu);
  auto v = it->second->vars.find(UpperAscii(sName));
  if (v == it->second->vars.end()) return false;
  out = v->second;
  return true;
}

void TAllPlayerVarTemp::Clear() {
  std::lock_guard<std::mutex> g(m_mu);
  m_entries.clear();
}

// fn may change the entry but must not call back into the cache: m_mu is held throughout and is
// not recursive.
void TAllPlayerVarTemp::ForEachEntry(const std::function<void(TPlayerVarTempEntry&)>& fn) {
  std::lock_guard<std::mutex> g(m_mu);
  for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
    std::lock_guard<std::mutex> ge(it->second->mu);
    fn(*it->second);
  }
}

TAllPlayerVarTemp& AllPlayerVarTemp() {
  static TAllPlayerVarTemp g_AllPlayerVarTemp;
  return g_AllPlayerVarTemp;
}

}  // namespace quarn
