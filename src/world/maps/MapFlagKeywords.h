#pragma once
// The flag keywords of a map line ("SAFE", "FIGHT3(1)", "DECHP(10/5)" ...):
// an ordered table matched token by token into a TMapFlag. The keywords
// that reach beyond the record ("FLAME" cells, the "CHECKQUEST" NPC, the
// "NORECONNECT" without a map) are handed back for the map list loader.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "world/maps/MapFlag.h"

namespace quarn {

// One flame cell of a "FLAME" keyword.
struct TFlameCell {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int64_t hurt = 0;
  std::int64_t rate = 0;
};

struct TMapFlagParse {
  TMapFlag flag = MakeDefaultMapFlag();
  // "CHECKQUEST": the quest NPC's name (the last keyword wins).
  bool boQuestNpc = false;
  std::string sQuestNpc;
  // "FLAME" cells in line order.
  std::vector<TFlameCell> flames;
  // A "NORECONNECT" whose map part is empty (the map list reports -11).
  bool boNoReconnectWithoutMap = false;
  // Tokens that no keyword took (ignored; the loader notes them).
  std::vector<std::string> unknown;
};

// The item definition index of an item name (0: unknown); used for the
// currency of "DECMONEY" and "INCMONEY".
using TItemIndexByName = std::function<std::int32_t(const std::string& sItemName)>;

// Reads the flag text that follows a map line's closing bracket. Unknown
// keywords and unreadable parameters are ignored (the defaults apply).
TMapFlagParse ParseMapFlags(std::string_view flagText, const TItemIndexByName& itemIndex = {});

// The key of a flame cell in g_FLAMEList: the signed 32-bit value with y in
// the high and x in the low 16 bits, in decimal, "#", the map name.
std::string FlameKey(std::int32_t x, std::int32_t y, const std::string& sMapName);

}  // namespace quarn
