// The item address of the equipment actions, their two client update
// paths, the immediate recalculation and the personal-variable store.
#include "foundation/globals/SysVars.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/body/Body.h"
#include "items/body/BodySlots.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "script/actions/EquipKit.h"

namespace quarn {

namespace {

// Resolves the item number of a script action to an item and reports changes of that item to the
// client. EquipTarget reads -1 as the linked item and holds other numbers to the caller's slot
// range. The linked flag it sets later makes EquipSendChanged choose between the box message and
// the worn-item update. A failed test gives an empty target, which callers check before use.
bool EquipSlotAllowed(std::int64_t where, TEquipSlots slots) {
  switch (slots) {
    case TEquipSlots::To149: return where >= 0 && where <= 149;
    case TEquipSlots::To150: return where >= 0 && where <= U_MAXITEMCOUNT;
    case TEquipSlots::Narrow: return (where >= 0 && where <= 41) || where == 55 || where == 60 || where == 61;
    case TEquipSlots::Weapon: return true;
  }
  return false;
}

}  // namespace

TEquipTarget EquipTarget(TPlayObject& p, std::int64_t where, const TEquipAddr& addr) {
  TEquipTarget t;
  if (where == -1) {
    TUserItem* picked = p.Getm_LinkPickItem();
    // The picked instance only gates the lookup. The item comes from GetLinkItem, so the target
    // can still end up empty.
    if (addr.link == TEquipLink::Set && !picked) return t;
    if (addr.link == TEquipLink::Defined && (!picked || picked->GetwIndex() <= 0)) return t;
    t.item = p.GetLinkItem();
    t.linked = t.item != nullptr;
    return t;
  }
  if (!EquipSlotAllowed(where, addr.slots)) return t;
  // Weapon ignores the number itself: 0 and 77 both reach U_WEAPON.
  const int slot = addr.slots == TEquipSlots::Weapon ? U_WEAPON : static_cast<int>(where);
  TUserItem* it = p.Bodyt().UseItem(slot);
  if (!it || (addr.slotNeedsDef && it->GetwIndex() <= 0)) return t;
  t.item = it;
  return t;
}

// The item's client text is keyed by its owner's user id: on the cross
// server that key finds the item's extras kept for the visitor.
void EquipSendLinked(TPlayObject& p, const TUserItem& item, std::int64_t recog) {
  p.SendDefMessage(SM_ADDBOXITEM, recog, 0, 0, 0, UserItemToClient(item, p.m_sUserID));
}

void EquipRecalcNow(TPlayObject& p) {
  p.RecalcAbilitys();
  p.SendAbility(true);
}

void EquipSendChanged(TPlayObject& p, const TEquipTarget& t) {
  if (!t.item) return;
  if (t.linked) {
    EquipSendLinked(p, *t.item, p.m_btCurrBoxItemIndex);
    return;
  }
  p.SendUpdateItem(*t.item, 0);
  EquipRecalcNow(p);
}

void EquipSendDeferred(TPlayObject& p, TUserItem& item) {
  p.SendUpdateItem(item, 0);
  // Only sets the flag, so the abilities are still the old ones on return, unlike after
  // EquipRecalcNow.
  p.m_boRecal = true;
}

void EquipStorePersonal(TPlayObject& p, const std::string& name, std::int64_t value) {
  const int n = GetValNameNo(name);
  if (n <= 0) return;
  // The integer and text ranges do not overlap. A number in neither, such as 450, stores nothing;
  // number 650 with value 12 stores the text "12".
  const bool isInt = (n >= 1 && n <= 99) || (n >= 200 && n <= 399) || (n >= 500 && n <= 599) ||
                     (n >= 1000 && n <= 1254) || (n >= 2400 && n <= 2999) || n == 100001;
  const bool isText = (n >= 600 && n <= 699) || (n >= 1300 && n <= 1554) || (n >= 3000 && n <= 3499) || n == 100000;
  if (isInt)
    p.Vart().SetVar(n, value, name);
  else if (isText)
    p.Vart().SetStringVal(n, std::to_string(value), name);
}

}  // namespace quarn
