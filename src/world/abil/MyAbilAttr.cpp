// Attribute ids applied to the ability block, read back by id.
#include "world/abil/AbilMath.h"
#include "world/abil/MyAbil.h"

namespace quarn {
namespace {

// Applies one value to one field of type T.
template <class T>
T ApplyValue(T field, TAttrMode mode, std::int64_t nValue, bool bEqual, bool bPercent) {
  // Example without flags: a field of 250 with nValue 10 in add mode becomes 260, and in set mode
  // it becomes 10.
  std::int64_t amount = nValue;
  // The percentage is taken of the field's present value: 250 with nValue 10 gives 25, and add
  // mode then yields 275. Together with bEqual or set mode the field becomes the 25 itself.
  if (bPercent) amount = RoundEven(static_cast<double>(field) * static_cast<double>(nValue) / 100.0);
  if (bEqual || mode == TAttrMode::Set) return SatCast<T>(amount);
  return SatAdd<T>(field, amount);
}

}  // namespace

// Returns false when the table has no such id, and nothing is changed then. Entries of the record
// kind write to the ability passed in, but the other three kinds write to this object whichever
// ability the caller hands over.
bool MyAbil::AddAbilFromID(std::int32_t nID, std::int64_t nValue, bool bEqual, TAbility& ability,
                           bool bPercent) {
  // Record fields are copied out and back: the record is packed.
#define ABIL_REC(id, mode, field, add)                                                   \
  case id: {                                                                             \
    auto v = ability.field;                                                              \
    ability.field = ApplyValue(v, TAttrMode::mode, nValue, bEqual, bPercent);            \
    return true;                                                                         \
  }
#define ABIL_OWN(id, mode, field, add)                                                   \
  case id:                                                                               \
    field = ApplyValue(field, TAttrMode::mode, nValue, bEqual, bPercent);                \
    return true;
#define ABIL_OWN_AT(id, mode, arr, idx, add)                                             \
  case id:                                                                               \
    arr[idx] = ApplyValue(arr[idx], TAttrMode::mode, nValue, bEqual, bPercent);          \
    return true;
// Both ends belong to the range, and the id's distance from first is the index: with first 100, id
// 103 reaches arr[3]. The array therefore needs at least last - first + 1 elements.
#define ABIL_RANGE(first, last, mode, arr, add)                                          \
  case first ... last:                                                                   \
    arr[nID - (first)] = ApplyValue(arr[nID - (first)], TAttrMode::mode, nValue, bEqual, \
                                    bPercent);                                           \
    return true;
  // The table expands to case labels here, so an id listed twice, or inside another entry's range,
  // does not compile.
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

// Reads through the same table as AddAbilFromID, with record fields taken from m_WAbil. An unknown
// id gives 0, which a caller cannot tell from a field that holds 0.
std::int64_t MyAbil::GetAbilValue(std::int32_t nID) const {
#define ABIL_REC(id, mode, field, add) \
  case id:                             \
    return static_cast<std::int64_t>(m_WAbil.field);
#define ABIL_OWN(id, mode, field, add) \
  case id:                             \
    return static_cast<std::int64_t>(field);
#define ABIL_OWN_AT(id, mode, arr, idx, add) \
  case id:                                   \
    return static_cast<std::int64_t>(arr[idx]);
#define ABIL_RANGE(first, last, mode, arr, add) \
  case first ... last:                          \
    return static_cast<std::int64_t>(arr[nID - (first)]);
  switch (nID) {
#include "world/abil/AbilAttrIds.def"
    default:
      return 0;
  }
#undef ABIL_REC
#undef ABIL_OWN
#undef ABIL_OWN_AT
#undef ABIL_RANGE
}

}  // namespace quarn
