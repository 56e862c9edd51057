// A definition's attribute list applied to two bonus records, through the
// attribute-id table.
#include "foundation/records/AddAbility.h"
#include "items/defs/Item.h"
#include "world/abil/AddAbilityAttr.h"

namespace quarn {

void TItem::ApplyItemParameters(std::uint8_t btJobOf, TAddAbility& AddAbility, TAddAbility& temAbil,
                                std::uint8_t nWeaponMacId) const {
  for (const auto& e : ValueList) {
    if (e.btJob != 3 && e.btJob != btJobOf) continue;
    AddAbilityFromID(AddAbility, &temAbil, e.btID, e.nValue, nWeaponMacId);
  }
}

}  // namespace quarn
