/*
 * Keeps the monster tables and the source of monster definitions behind process-wide accessors. A
 * loader fills a table through Add and hands it to the setter, which swaps the shared pointer
 * atomically, so a reader still holding the old pointer keeps a complete old table. Nothing locks
 * Add against Find, so filling must end before publishing.
 */
#include "world/creature/MonsterTables.h"

#include <atomic>
#include <cctype>
#include <mutex>

#include "engine/user/EngineRegistries.h"

namespace quarn {

namespace {

std::string MonTablesLower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

std::shared_ptr<const TMonSayMsgTable> s_monSayMsgTable;
std::shared_ptr<const TSlaveUpLvAtts> s_slaveUpLvAttsTable;
std::mutex s_monTablesRegistriesMu;
std::function<const TEngineRegistries*()> s_monTablesRegistries;

}  // namespace

// The key is made before sName is moved from. emplace leaves an existing key alone: after "Orc"
// and "ORC", both spellings find entry 0 while Count gives 2.
void TMonSayMsgTable::Add(std::string sName, TMonSayMsgList lines) {
  std::string key = MonTablesLower(sName);
  m_ByLower.emplace(std::move(key), m_Names.size());
  m_Names.emplace_back(std::move(sName), std::make_shared<const TMonSayMsgList>(std::move(lines)));
}

std::shared_ptr<const TMonSayMsgList> TMonSayMsgTable::Find(std::string_view sName) const {
  auto it = m_ByLower.find(MonTablesLower(sName));
  return it == m_ByLower.end() ? nullptr : m_Names[it->second].second;
}

// A repeated key replaces the earlier row, and letter case counts here.
void TSlaveUpLvAtts::Add(std::string sKey, std::vector<TAddAbilInfo> list) {
  m_Rows[std::move(sKey)] = std::move(list);
}

// The result points into the table, so the caller must hold the table's shared pointer while using
// it.
const std::vector<TAddAbilInfo>* TSlaveUpLvAtts::Find(std::string_view sKey) const {
  auto it = m_Rows.find(std::string(sKey));
  return it == m_Rows.end() ? nullptr : &it->second;
}

void SetCreatureRegistriesSource(std::function<const TEngineRegistries*()> source) {
  std::lock_guard<std::mutex> g(s_monTablesRegistriesMu);
  s_monTablesRegistries = std::move(source);
}

const TMonInfo* CreatureMonInfo(std::string_view sName) {
  std::function<const TEngineRegistries*()> src;
  {
    // Only the copy is made under the lock; the source runs after its release and so may take its
    // time or lock elsewhere.
    std::lock_guard<std::mutex> g(s_monTablesRegistriesMu);
    src = s_monTablesRegistries;
  }
  const TEngineRegistries* r = src ? src() : nullptr;
  return r ? r->GetMonInfo(sName) : nullptr;
}

void SetMonSayMsgTable(std::shared_ptr<const TMonSayMsgTable> table) {
  std::atomic_store(&s_monSayMsgTable, std::move(table));
}
std::shared_ptr<const TMonSayMsgTable> GetMonSayMsgTable() { return std::atomic_load(&s_monSayMsgTable); }
void SetSlaveUpLvAtts(std::shared_ptr<const TSlaveUpLvAtts> table) {
  std::atomic_store(&s_slaveUpLvAttsTable, std::move(table));
}
std::shared_ptr<const TSlaveUpLvAtts> GetSlaveUpLvAtts() { return std::atomic_load(&s_slaveUpLvAttsTable); }

}  // namespace quarn
