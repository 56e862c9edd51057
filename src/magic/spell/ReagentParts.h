#pragma once
// What the reagent checks share: the worn slots searched, the kind of
// reagent items and the durability one use costs.
#include <cstdint>
#include <limits>

#include "magic/spell/SpellPlayerSide.h"

namespace quarn::reagent {

inline constexpr std::int32_t kSlotArmRingL = 6;  // U_ARMRINGL
inline constexpr std::int32_t kSlotBujuk = 9;     // U_BUJUK
inline constexpr std::int32_t kReagentStdMode = 25;
inline constexpr std::int32_t kDuraPerUse = 100;

// The durability of nCount uses; a count below 0 reads as 0 (a negative
// spend would mend the item), a huge one saturates.
inline std::int32_t UsePoints(std::int32_t nCount) {
  if (nCount <= 0) return 0;
  if (nCount > std::numeric_limits<std::int32_t>::max() / kDuraPerUse) return std::numeric_limits<std::int32_t>::max();
  return nCount * kDuraPerUse;
}

// The worn item of a slot when it is a reagent with a definition.
inline bool WornReagent(ISpellPlayerSide& side, class TBaseObject* who, std::int32_t nSlot, TReagentItem& out) {
  return side.WornItem(who, nSlot, out) && out.wIndex > 0 && out.boHasStd && out.StdMode == kReagentStdMode;
}

}  // namespace quarn::reagent
