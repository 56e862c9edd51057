#pragma once
// Attribute ids applied to bonus blocks (TAddAbility), through the same
// attribute-id table as the ability block. Used where item definitions,
// titles and pets sum up their attribute lists.
#include <cstdint>

namespace quarn {

struct TAddAbility;

// Applies one attribute to `first` and, unless the id changes only the
// first record, to `second` (may be nullptr). A field takes the value at
// its own width (low bits), and sums wrap at that width. nWeaponMacId is
// the element (1..7) of the worn weapon or 0; with an element, ids 101..107
// all add to that element. Returns false for an id that names nothing.
bool AddAbilityFromID(TAddAbility& first, TAddAbility* second, std::int32_t nID,
                      std::int64_t nValue, std::uint8_t nWeaponMacId = 0);

}  // namespace quarn
