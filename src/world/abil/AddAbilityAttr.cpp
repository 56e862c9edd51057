// Attribute ids applied to bonus blocks.
#include "world/abil/AddAbilityAttr.h"

#include <type_traits>

#include "foundation/records/AddAbility.h"
#include "world/abil/AbilMath.h"

namespace quarn {
namespace {

// The value at the field's width; sums wrap there as the block's own
// arithmetic does.
template <class T>
void Put(T& field, TAttrMode mode, std::int64_t v) {
  using U = std::make_unsigned_t<T>;
  // Going through the unsigned type keeps the low bits and makes the sum modular: in an 8-bit
  // field 300 becomes 44, and adding -1 lowers the field by 1.
  const U low = static_cast<U>(static_cast<std::uint64_t>(v));
  if (mode == TAttrMode::Set)
    field = static_cast<T>(low);
  else
    field = static_cast<T>(static_cast<U>(static_cast<U>(field) + low));
}

bool Apply(TAddAbility& b, std::int32_t nID, std::int64_t v, std::uint8_t weaponMac,
           bool first) {
  // These ids are handled before the table because the weapon's element can redirect them: id 106
  // lands at index 5 with no element, but at index 2 with weapon element 3.
  if (nID >= 101 && nID <= 107) {
    const int pos = (weaponMac >= 1 && weaponMac <= 7) ? weaponMac - 1 : nID - 101;
    Put(b.m_MacAckAbil[pos], TAttrMode::Add, v);
    return true;
  }
#define ABIL_REC(id, mode, field, add) \
  case id:                             \
    Put(b.add, TAttrMode::mode, v);    \
    return true;
// An AddFirst id still returns true for the second block; it just leaves that block unchanged.
#define ABIL_OWN(id, mode, field, add)                                \
  case id:                                                            \
    if (TAttrMode::mode != TAttrMode::AddFirst || first) Put(b.add, TAttrMode::mode, v); \
    return true;
// The word field is only a filler here; ABIL_OWN does not use that parameter.
#define ABIL_OWN_AT(id, mode, arr, idx, add) ABIL_OWN(id, mode, field, add)
#define ABIL_RANGE(first_, last, mode, arr, add)         \
  case first_ ... last:                                  \
    Put(b.add[nID - (first_)], TAttrMode::mode, v);      \
    return true;
  switch (nID) {
#include "world/abil/AbilAttrIds.def"
    default:
      return false;
  }
#undef ABIL_REC
#undef ABIL_OWN
#undef ABIL_OWN_AT
#undef ABIL_RANGE
}

}  // namespace

bool AddAbilityFromID(TAddAbility& first, TAddAbility* second, std::int32_t nID,
                      std::int64_t nValue, std::uint8_t nWeaponMacId) {
  // An unknown id changes neither block, so the second is tried only after the first has accepted
  // the id.
  const bool known = Apply(first, nID, nValue, nWeaponMacId, true);
  if (known && second) Apply(*second, nID, nValue, nWeaponMacId, false);
  return known;
}

}  // namespace quarn
