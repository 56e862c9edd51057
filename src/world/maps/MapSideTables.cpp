/*
 * Holds several lookup tables behind a single mutex. Loaders replace or extend a table under the
 * lock, and queries copy their answer out under the same lock, so no caller keeps a reference into
 * a table. The methods do not call each other, which matters because the mutex is not recursive.
 */
#include "world/maps/MapSideTables.h"

#include <stdexcept>
#include <strings.h>

namespace quarn {

void TMapSideTables::SetMiniMaps(std::vector<std::pair<std::string, std::int32_t>> list) {
  std::lock_guard<std::mutex> g(m_mu);
  m_MiniMapList = std::move(list);
}

std::int32_t TMapSideTables::MiniMapNumber(const std::string& fileName) const {
  std::lock_guard<std::mutex> g(m_mu);
  // A linear scan, so the earlier of two equal names wins. An entry listed with number 0 reads the
  // same as a missing one.
  for (const auto& [name, n] : m_MiniMapList)
    if (strcasecmp(name.c_str(), fileName.c_str()) == 0) return n;
  return 0;
}

void TMapSideTables::SetMapMusic(std::unordered_map<std::string, std::int32_t> list) {
  std::lock_guard<std::mutex> g(m_mu);
  m_MapMusicList = std::move(list);
}

std::optional<std::int32_t> TMapSideTables::MapMusic(const std::string& sMapName) const {
  std::string key = sMapName;
  // Only ASCII letters are folded, and only in the query: SetMapMusic stores keys as given, so a
  // key with a lower-case letter would not be found.
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_MapMusicList.find(key);
  if (it == m_MapMusicList.end()) return std::nullopt;
  return it->second;
}

std::size_t TMapSideTables::MapMusicCount() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_MapMusicList.size();
}

// Resets the id switches only; the event list keeps its entries.
void TMapSideTables::ClearMapEventIds() {
  std::lock_guard<std::mutex> g(m_mu);
  m_MapEventArr.fill(false);
}

void TMapSideTables::AddMapEvent(TMapEventInfo info) {
  std::lock_guard<std::mutex> g(m_mu);
  // An id of 10 or more gets no switch, but its event is still listed. The id is read before info
  // is moved from.
  if (info.btEventID < kMapEventIds) m_MapEventArr[info.btEventID] = true;
  m_MapEventList.push_back(std::move(info));
}

bool TMapSideTables::MapEventOn(std::size_t id) const {
  std::lock_guard<std::mutex> g(m_mu);
  return id < kMapEventIds && m_MapEventArr[id];
}

std::vector<TMapEventInfo> TMapSideTables::MapEvents() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_MapEventList;
}

void TMapSideTables::AddFlame(const std::string& key, TFLAMERec rec) {
  std::lock_guard<std::mutex> g(m_mu);
  // emplace leaves the present entry untouched on a duplicate key, so the first record survives
  // the throw.
  if (!m_FLAMEList.emplace(key, rec).second) throw std::runtime_error("Key重复");
}

std::optional<TFLAMERec> TMapSideTables::FindFlame(const std::string& key) const {
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_FLAMEList.find(key);
  if (it == m_FLAMEList.end()) return std::nullopt;
  return it->second;
}

std::size_t TMapSideTables::FlameCount() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_FLAMEList.size();
}

void TMapSideTables::Clear() {
  std::lock_guard<std::mutex> g(m_mu);
  m_MiniMapList.clear();
  m_MapMusicList.clear();
  m_MapEventList.clear();
  m_MapEventArr.fill(false);
  m_FLAMEList.clear();
}

TMapSideTables& MapSideTables() {
  static TMapSideTables t;
  return t;
}

}  // namespace quarn
