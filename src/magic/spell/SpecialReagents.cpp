// The reagents of three special skills: the death eye's poison powder, the
// split amulet's amulet and the clone's magic stone. A missing reagent (or
// a bag that refuses to spend) answers false with nothing spent.
#include <cmath>
#include <initializer_list>

#include "foundation/records/AddAbility.h"
#include "magic/spell/MagicManager.h"
#include "magic/spell/ReagentParts.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {

using namespace reagent;

constexpr std::int32_t kGreenPowder = 1, kRedPowder = 2, kPlainAmulet = 5;
constexpr std::int32_t kStoneFirst = 15, kStoneLast = 30;

enum : std::int32_t { kTagNone = 0, kTagWorn = 1, kTagBag = 2 };

// A worn reagent of one of the shapes with enough uses left: round(Dura / 100)
// (halves to even: 150 is 2 uses, 149 is 1).
bool WornUses(ISpellPlayerSide& side, TBaseObject* who, std::int32_t nSlot, std::initializer_list<std::int32_t> shapes,
              std::int32_t nCount) {
  TReagentItem it;
  if (!WornReagent(side, who, nSlot, it)) return false;
  bool shapeOk = false;
  for (const std::int32_t s : shapes) shapeOk = shapeOk || it.Shape == s;
  return shapeOk && RoundHalfEven(it.nDura / static_cast<double>(kDuraPerUse)) >= nCount;
}

bool CheckSpecial(TBaseObject* who, std::int32_t nTag, std::int32_t nCount, std::initializer_list<std::int32_t> shapes) {
  if (nTag == kTagNone) return true;
  ISpellPlayerSide* side = SpellPlayerSide();
  if (side == nullptr || who == nullptr || !ValidCret(who)) return false;
  const std::int32_t points = UsePoints(nCount);
  if (nTag == kTagWorn) {
    for (const std::int32_t slot : {kSlotArmRingL, kSlotBujuk}) {
      if (!WornUses(*side, who, slot, shapes, nCount)) continue;
      side->BodyUseAmulet(who, points, slot);
      return true;
    }
    return false;
  }
  if (nTag != kTagBag) return false;
  for (const std::int32_t shape : shapes) {
    TReagentItem it;
    if (side->BagFind(who, kReagentStdMode, shape, points, it)) return side->BagUseAmulet(who, points, it.sMakeIndex);
  }
  return false;
}

}  // namespace

bool TMagicManager::CheckDeathEyePowder(TBaseObject* PlayObject, std::int32_t nTag, std::int32_t nCount) {
  return CheckSpecial(PlayObject, nTag, nCount, {kGreenPowder, kRedPowder});
}

bool TMagicManager::CheckSplitAmulet(TBaseObject* PlayObject, std::int32_t nTag, std::int32_t nCount) {
  return CheckSpecial(PlayObject, nTag, nCount, {kPlainAmulet});
}

bool TMagicManager::CheckMagicStone(TBaseObject* PlayObject, std::uint8_t& aStoneType) {
  ISpellPlayerSide* side = SpellPlayerSide();
  if (side == nullptr || PlayObject == nullptr || !ValidCret(PlayObject)) return false;
  for (const std::int32_t slot : {kSlotArmRingL, kSlotBujuk}) {
    TReagentItem it;
    if (!WornReagent(*side, PlayObject, slot, it) || it.Shape < kStoneFirst || it.Shape > kStoneLast || it.nDura <= 0)
      continue;
    aStoneType = static_cast<std::uint8_t>(it.Shape);
    side->BodyUseAmulet(PlayObject, kDuraPerUse, slot);
    return true;
  }
  return false;
}

}  // namespace quarn
