#pragma once
// Small helpers the map, merchant and NPC list loaders share.
#include <cstdint>
#include <filesystem>
#include <string>

namespace quarn {

// Column base of the sheets whose data columns start after the row marker
// (the route sheet "cfg_mapinfo.xls" and "cfg_weaponlv.xls").
constexpr int kColindex = 1;
// The number of the hidden NPCs of map quests and "CHECKQUEST" maps.
constexpr std::int32_t kMapQuestNpcIdx = 999999997;

// The environment directory (settings' sEnvirDir under the program directory).
std::filesystem::path EnvirRootPath();
// The definition index of an item name; 0 when the item table does not hold it.
std::int32_t ItemIndexByName(const std::string& sItemName);

}  // namespace quarn
