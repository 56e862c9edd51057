#pragma once
// What a custom magic cast reads and changes of a player-class creature
// that the creature core does not carry: worn and bag items (what a cast
// needs and spends), the skill power of worn items, the MP a cast costs,
// the warrior magic switches and the summon count. The player implements
// it; the start-up installs it. Every call answers neutrally (empty, false,
// 0, nullptr) for a creature without that side.
//
// Threads: called on the world thread of the creature's map.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/records/WarriorMagic.h"

namespace quarn {

class TBaseObject;
struct TUserMagic;

struct TCMWornItem {
  std::int32_t nSlot = 0;
  std::int32_t wIndex = 0;  // item definition index
  std::int32_t nDura = 0;
};

struct TCMBagItem {
  std::string sMakeIndex;
  std::int32_t wIndex = 0;
  std::int32_t nDura = 0;
  std::int32_t nCount = 1;  // the stack size of a stacking item
  bool boStack = false;     // the item stacks
};

class ICustomMagicSide {
 public:
  virtual ~ICustomMagicSide() = default;
  // Players, heroes and player-like monsters carry items.
  virtual bool CarriesItems(TBaseObject* who) = 0;
  // Worn slots 0..150 that hold an item, in slot order.
  virtual std::vector<TCMWornItem> WornItems(TBaseObject* who) = 0;
  virtual std::vector<TCMBagItem> BagItems(TBaseObject* who) = 0;
  // Empties a worn slot (TBody.DelPosItem); false when it was empty.
  virtual bool DelWornItem(TBaseObject* who, std::int32_t nSlot) = 0;
  // A worn item loses durability and is re-sent; at 0 it vanishes as the
  // settings say, its "@ItemDamage" label runs and the wearer recalculates.
  virtual bool WornDuraDec(TBaseObject* who, std::int32_t nSlot, std::int32_t nDec) = 0;
  // TBagt.TakeItem(count, definition index); false when short.
  virtual bool BagTake(TBaseObject* who, std::int32_t nCount, std::int32_t wIndex) = 0;
  virtual bool BagDuraDec(TBaseObject* who, const std::string& sMakeIndex, std::int32_t nDec) = 0;
  // Sum of the worn items' skill power for a magic (attack side, or the
  // defence side with boDef).
  virtual std::int32_t ItemSkillPower(TBaseObject* who, std::int32_t nMagicId, bool boDef) = 0;
  // The MP a cast of the learned magic costs.
  virtual std::int32_t SpellPoint(TBaseObject* who, const TUserMagic& um) = 0;
  // The player's switch of a warrior magic (GetWarrorMagicData); with
  // boCreate a missing one is appended (off, not auto, tick 0).
  virtual TWarriorMagicInfo* WarriorMagic(TBaseObject* who, std::int32_t nMagicId, bool boCreate) = 0;
};

ICustomMagicSide* CustomMagicSide();
void SetCustomMagicSide(ICustomMagicSide* side);  // nullptr: none

}  // namespace quarn
