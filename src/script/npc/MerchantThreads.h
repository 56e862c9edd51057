#pragma once
// Merchants reached by the scripts from another thread than their own. A
// merchant belongs to the world thread of its map (it never changes thread).
// Other threads read of it only what the merchant list keeps under its lock
// (its index, name and identity); whatever else a script action needs (its
// map, its cell, its ghost state) is read on the merchant's own thread.
#include <cstdint>
#include <functional>
#include <string>

namespace quarn {

class TMerchant;
class TPlayObject;

// DELNPC: every merchant of that name (on the map of that exact name when
// sMap is not empty) leaves the merchant list at once and is removed by its
// own world thread. A merchant of a map without a world thread is logged and
// stays on its map.
void DelMerchantsNamed(const std::string& sName, const std::string& sMap);

// The live merchant of that index on the player's own map (his thread) whose
// cell is within `range` cells of his on both axes; nullptr when none is.
TMerchant* MerchantNearPlayer(TPlayObject& p, std::int64_t nIdx, std::int64_t range);

// Where a merchant stands, taken on its own thread.
struct TMerchantPlace {
  const void* envir = nullptr;  // its map: compared, never read
  std::string sMapName;
  std::string sUserID;
  std::int32_t nIdx = 0;
  std::int32_t nX = 0, nY = 0;
  // `ahead` cells before it (in the direction it faces) when that cell is
  // walkable, else its own cell.
  std::int32_t nAheadX = 0, nAheadY = 0;
};

// The merchant's place (nothing when it stands on no map or has left the
// world), taken on the merchant's thread and handed to `then` on the
// player's thread, the player found again there. At once when the caller is
// on the merchant's thread, as the player is. `m` is a merchant the caller
// found live in the merchant list just now.
void WithMerchantPlace(TMerchant& m, std::int32_t ahead, TPlayObject& player,
                       std::function<void(TPlayObject&, const TMerchantPlace&)> then);

}  // namespace quarn
