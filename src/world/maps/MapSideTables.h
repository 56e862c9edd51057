#pragma once
// The map side tables the start-up fills once: mini-map numbers by map
// file name (MiniMapList), background music by map name (g_MapMusicList),
// the scripted map events (g_MapEventList, g_MapEventArr) and the flame
// cells of "FLAME" maps (g_FLAMEList). Each is filled by its loader before
// the gate opens and read by the world threads afterwards; every access
// takes the table's lock, so a late reader never meets a half-made entry.
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quarn {

// One flame cell: the damage dealt and its chance in percent.
struct TFLAMERec {
  std::int64_t hurt = 0;
  std::int64_t rate = 0;
};

// One scripted map event ("MapEvent.txt").
struct TMapEventInfo {
  std::string sMapName;
  std::int32_t nX = 0;       // -1: anywhere on the map
  std::int32_t nY = 0;
  std::int32_t nRange = 0;
  std::int32_t nFlagID = 0;  // -1: no quest-flag test
  std::uint8_t btFlag = 0;
  std::uint8_t btEventID = 0;
  std::string sEventItem;    // "*": no item test
  std::uint8_t btGroup = 0;
  std::int32_t nRate = 0;
  std::uint8_t btNpcFlag = 0;  // 1: call the label
  std::string sNpcLable;
};

constexpr std::size_t kMapEventIds = 10;

class TMapSideTables {
 public:
  // ---- MiniMapList ----
  void SetMiniMaps(std::vector<std::pair<std::string, std::int32_t>> list);
  // The number of the first entry named fileName (letter case ignored); 0: none.
  std::int32_t MiniMapNumber(const std::string& fileName) const;

  // ---- g_MapMusicList (keys upper case) ----
  void SetMapMusic(std::unordered_map<std::string, std::int32_t> list);
  std::optional<std::int32_t> MapMusic(const std::string& sMapName) const;
  std::size_t MapMusicCount() const;

  // ---- g_MapEventList / g_MapEventArr ----
  void ClearMapEventIds();
  void AddMapEvent(TMapEventInfo info);
  bool MapEventOn(std::size_t id) const;
  std::vector<TMapEventInfo> MapEvents() const;

  // ---- g_FLAMEList ----
  // Throws std::runtime_error("Key重复") for a key that is present.
  void AddFlame(const std::string& key, TFLAMERec rec);
  std::optional<TFLAMERec> FindFlame(const std::string& key) const;
  std::size_t FlameCount() const;

  // Empties every table (the service stop; tests).
  void Clear();

 private:
  mutable std::mutex m_mu;
  std::vector<std::pair<std::string, std::int32_t>> m_MiniMapList;
  std::unordered_map<std::string, std::int32_t> m_MapMusicList;
  std::vector<TMapEventInfo> m_MapEventList;
  std::array<bool, kMapEventIds> m_MapEventArr{};
  std::unordered_map<std::string, TFLAMERec> m_FLAMEList;
};

// The process's tables.
TMapSideTables& MapSideTables();

}  // namespace quarn
