#pragma once
// Small helpers the map, merchant and NPC list loaders share.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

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

// One line of an NPC's or a monster's icon file: slot, type, source, x, y,
// drop. The first three end at a blank, "/" or tab, the rest at a blank or
// tab; lines that are empty or begin with ";" and slots outside the file's
// range are skipped.
struct TIconFileLine {
  std::int32_t nSlot = 0;
  std::int8_t iEffType = -1;
  std::int16_t iX = 0, iY = 0;
  std::string sEffSrc;  // cut to 50 GBK bytes
  std::uint8_t iDrop = 0;
};
// Icon slots a file may fill (slot 10 is the game's own).
constexpr int kIconFileSlots = 10;
constexpr std::size_t kIconSourceBytes = 50;
// Reads the icon file named under the environment directory. A missing
// file gives no lines; a name that leaves the directory is logged with
// `sWho` and gives none.
std::vector<TIconFileLine> ReadIconFile(const std::string& sFileName, const char* sWho);

}  // namespace quarn
