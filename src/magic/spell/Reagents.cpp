// CheckAmulet: the amulet or poison powder a spell takes, found among the
// caster's worn slots 6 and 9 or in his bag (by the reagent setting
// UseAmuletType) and spent. The answer is true only when the reagent was
// spent, or when the setting needs none: where the bag refuses to spend
// (the cross server) the spell fails with nothing spent.
#include <exception>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "magic/spell/MagicManager.h"
#include "magic/spell/ReagentParts.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {

using namespace reagent;

// Amulet shapes: 5 to 13; 6 is the soul amulet that only a request for it takes.
constexpr std::int32_t kAmuletFirst = 5, kAmuletLast = 13, kSoulAmulet = 6;
constexpr std::int32_t kPowderLast = 2;

enum : std::int32_t { kReqAmulet = 1, kReqPowder = 2, kReqPowderEx = 3, kReqSpecialAmulet = 4 };

// The worn test of one slot (InnerAmulet). The uses left play no part: a
// worn stack with fewer uses than the spell takes is used up and the spell
// goes off.
bool InnerAmulet(ISpellPlayerSide& side, TBaseObject* caster, std::int32_t nSlot, bool boPowder,
                 std::int32_t nSpType, std::uint8_t& iDuShape) {
  TReagentItem it;
  if (!WornReagent(side, caster, nSlot, it)) return false;
  if (boPowder) {
    if (it.Shape < 0 || it.Shape > kPowderLast) return false;
  } else {
    if (it.Shape < kAmuletFirst || it.Shape > kAmuletLast) return false;
    if (nSpType > 0 ? it.Shape != nSpType : it.Shape == kSoulAmulet) return false;
  }
  iDuShape = static_cast<std::uint8_t>(it.Shape);
  return true;
}

// Slot 6, else slot 9: spent from the slot that passed.
bool SpendWorn(ISpellPlayerSide& side, TBaseObject* caster, std::int32_t nPoints, bool boPowder, std::int32_t nSpType,
               std::int32_t& Idx, std::uint8_t& iDuShape) {
  for (const std::int32_t slot : {kSlotArmRingL, kSlotBujuk}) {
    if (!InnerAmulet(side, caster, slot, boPowder, nSpType, iDuShape)) continue;
    side.BodyUseAmulet(caster, nPoints, slot);
    Idx = slot;
    return true;
  }
  return false;
}

bool CheckAmuletKind(ISpellPlayerSide& side, TBaseObject* caster, std::int32_t nCount, std::int32_t nType,
                     std::int32_t nMode, std::int32_t& Idx, std::uint8_t& iDuShape, std::int32_t nSpType) {
  const std::int32_t points = UsePoints(nCount);
  if (nType == kReqAmulet || nType == kReqSpecialAmulet) {
    // The special amulet knows the worn search and the bag, not the free mode.
    if (nType == kReqSpecialAmulet && nMode != 1) nMode = 0;
    if (nMode == 2) {
      InnerAmulet(side, caster, kSlotBujuk, false, nSpType, iDuShape);
      return true;
    }
    if (SpendWorn(side, caster, points, false, nSpType, Idx, iDuShape)) return true;
    if (nMode != 1) return false;
    const std::int32_t shape = nSpType == 0 ? kAmuletFirst : nSpType;
    TReagentItem it;
    if (!side.BagFind(caster, kReagentStdMode, shape, points, it)) return false;
    iDuShape = static_cast<std::uint8_t>(it.Shape);
    return it.Shape == shape && side.BagUseAmulet(caster, points, it.sMakeIndex);
  }
  if (nType != kReqPowder && nType != kReqPowderEx) return false;
  if (nMode == 0) return SpendWorn(side, caster, points, true, 0, Idx, iDuShape);
  if (nMode != 1 && nMode != 2) return false;
  // The powder choice: 1 alternates, 2 always kind 2, 3 always kind 1.
  const std::int32_t ex = nType == kReqPowderEx ? side.ClientUseYaofenEx(caster) : 0;
  const std::int32_t choice = ex != 0 ? ex : side.ClientUseYaofen(caster);
  std::int32_t kind = side.DuShape(caster);
  if (choice == 1)
    kind = kind == 1 ? 2 : 1;
  else if (choice == 2)
    kind = 2;
  else if (choice == 3)
    kind = 1;
  TReagentItem it;
  bool found = false;
  if (nMode == 1 && nCount > 0) {
    found = side.BagFind(caster, kReagentStdMode, kind, points, it);
    if (!found) kind = 0;
  }
  // A hero or another player-shaped caster takes the other kind.
  if (!caster->CheckPlayer()) kind = kind == 1 ? 2 : 1;
  side.SetDuShape(caster, kind);
  iDuShape = static_cast<std::uint8_t>(kind);
  if (nMode == 2) return true;
  return kind != 0 && found && side.BagUseAmulet(caster, points, it.sMakeIndex);
}

}  // namespace

bool TMagicManager::CheckAmulet(TBaseObject* PlayObject, std::int32_t nCount, std::int32_t nType, std::int32_t& Idx,
                                std::uint8_t& iDuShape, TBaseObject* /*TargetBaseObject*/, std::int32_t nSpType) {
  Idx = 0;
  ISpellPlayerSide* side = SpellPlayerSide();
  if (side == nullptr || PlayObject == nullptr || !ValidCret(PlayObject)) return false;
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int32_t mode = cfg ? cfg->nUseAmuletType : 0;
  try {
    return CheckAmuletKind(*side, PlayObject, nCount, nType, mode, Idx, iDuShape, nSpType);
  } catch (const std::exception& e) {
    OutErrorLog("[Exception] TMagicManager.CheckAmulet", e);
    return false;
  }
}

}  // namespace quarn
