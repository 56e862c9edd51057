#pragma once
// The player's body and his hero's bag: wearing an item out of the hero's
// bag and taking a worn item off into it. Both do nothing unless the
// player's hero lives and items may move between the player's body and the
// hero's bag (boHumToHeroBag).
#include <cstdint>
#include <string>

namespace quarn {

class TPlayObject;

bool ClientHeroBagTakeOnItems(TPlayObject& p, std::int32_t btWhere, const std::string& avMakeIndex);
bool ClientTakeOffItemsToHeroBag(TPlayObject& p, std::int32_t btWhere, const std::string& avMakeIndex);

}  // namespace quarn
