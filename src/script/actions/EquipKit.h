#pragma once
// What the equipment actions share: the item address ("where": -1 the
// linked item with the action's own test, 0 and above a slot of the shown
// page within the action's range), the two client update paths, the
// immediate recalculation and the personal-variable store.
#include <cstdint>
#include <string>

namespace quarn {

class TPlayObject;
class TUserItem;

// How -1 names the linked item.
enum class TEquipLink : std::uint8_t {
  Plain,    // GetLinkItem, no further test
  Set,      // only while the linked instance is set
  Defined,  // only while the linked instance has a definition index above 0
};
// Which slots a number may name.
enum class TEquipSlots : std::uint8_t {
  To149,     // 0 .. 149
  To150,     // 0 .. 150
  Narrow,    // 0 .. 41, 55, 60, 61
  Weapon,    // every number other than -1 names U_WEAPON
};
struct TEquipAddr {
  TEquipLink link = TEquipLink::Plain;
  TEquipSlots slots = TEquipSlots::To149;
  bool slotNeedsDef = true;  // a slot item must have a definition index above 0
};
// An addressed item; linked tells which update path it takes.
struct TEquipTarget {
  TUserItem* item = nullptr;
  bool linked = false;
  explicit operator bool() const { return item != nullptr; }
};
// The item a number names (compared in full 64 bits); no item for any
// number outside the action's range.
TEquipTarget EquipTarget(TPlayObject& p, std::int64_t where, const TEquipAddr& addr);

// SM_ADDBOXITEM with the recog and the item's client text.
void EquipSendLinked(TPlayObject& p, const TUserItem& item, std::int64_t recog);
// RecalcAbilitys followed by SM_ABILITY.
void EquipRecalcNow(TPlayObject& p);
// A worn item: SendUpdateItem and the immediate recalculation; the linked
// item: SM_ADDBOXITEM with recog m_btCurrBoxItemIndex.
void EquipSendChanged(TPlayObject& p, const TEquipTarget& t);
// SendUpdateItem and the deferred recalculation.
void EquipSendDeferred(TPlayObject& p, TUserItem& item);

// The personal-variable store: a personal integer variable takes the
// number, a personal text variable its decimal text; numbers 0 and below
// and server-wide variables take nothing.
void EquipStorePersonal(TPlayObject& p, const std::string& name, std::int64_t value);

// The first character of a text, '\0' for an empty one.
inline char EquipOp(const std::string& s) { return s.empty() ? '\0' : s[0]; }

}  // namespace quarn
