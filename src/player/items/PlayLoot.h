#pragma once
// What butchering asks of a player-like monster's corpse: its worn items of
// the current page. The player-like monster class implements it.
#include <cstdint>
#include <memory>
#include <vector>

namespace quarn {

class TUserItem;

class IButchWornItems {
 public:
  virtual ~IButchWornItems() = default;
  // The slots 0..150 of the current page that hold an item.
  virtual std::vector<std::int32_t> ButchFilledSlots() = 0;
  // Takes the item out of a slot (null when the slot is empty).
  virtual std::unique_ptr<TUserItem> ButchTakeSlot(std::int32_t nSlot) = 0;
  // Puts an item back into its slot.
  virtual void ButchPutSlot(std::int32_t nSlot, std::unique_ptr<TUserItem> item) = 0;
};

// A butchering stroke is accepted only on a corpse this close (cells, both axes).
inline constexpr std::int32_t kButchRange = 2;
// The hide a corpse gets back after each butchering.
inline constexpr std::int32_t kButchHide = 50;
// MONITEMS drops the loot at most this many times per call.
inline constexpr std::int32_t kMonItemsMax = 20;

}  // namespace quarn
