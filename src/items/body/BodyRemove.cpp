// Removing worn items of the shown page. A removal tells the client, writes
// the item log, frees the item, recomputes suits, extended attributes and
// abilities, then refreshes the looks of the emptied slot.
#include <mutex>

#include "foundation/Log.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/GameCodes.h"
#include "items/bag/BagOwner.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/exabil/ExAbil.h"
#include "items/suit/Suit.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {
// Takes worn items off the shown page, found by slot or by make-index text, under m_Lock. The
// removals by make index pass through the same helpers: CountRemoval and LogRemoval need the item
// alive, AfterRemoval needs its slot emptied, and RefreshLooksOf comes last. DelPosItem is the
// bare form that only logs and disposes. Two of the methods can also run without disposing, in
// which case the item stays worn.
inline constexpr const char* kDelItemLabel = "23唯一ID删除";

// The first shown slot whose item has this make-index text; -1 when none.
int FindByMakeIndex(TBody::TPageView page, const std::string& sMakeIndex) {
  // The upper bound is inclusive, so the page has U_MAXITEMCOUNT + 1 slots. Should two items share
  // the text, only the lower slot is found.
  for (int s = 0; s <= U_MAXITEMCOUNT; ++s) {
    const TUserItem* it = page[s].get();
    if (it && it->MakeIndexEx() == sMakeIndex) return s;
  }
  return -1;
}
}  // namespace

// Copies what it needs out of the item, so it has to be called before the item is disposed of.
void TBody::LogRemoval(std::int32_t nIdent, const TUserItem& item, const std::string& sLabel) {
  TItemLogRec r;
  r.nIdent = nIdent;
  r.Actor = m_baseObj ? m_baseObj->OwnerObject() : nullptr;
  r.nMakeIndex = static_cast<std::int32_t>(item.GetMakeIndex());
  r.nItemIdx = item.GetwIndex();
  // An item that does not stack may hold 0 here and is logged as one piece; a stack of 5 is logged
  // as 5.
  r.nCount = item.GetnOverLap() < 1 ? 1 : item.GetnOverLap();
  r.nTotal = 0;
  r.sReason = sLabel;
  r.sMakeIndex = item.MakeIndexEx();
  r.sItemText = UserItemAsString(&item, true);
  WriteItemLog(r);
}

// Adds 1 to a script variable kept as text, so "4" becomes "5"; text that is no number counts as
// 0. It does nothing without a variable name or when the item's kAddFlags value is not above 0.
// The owner must already have been checked.
void TBody::CountRemoval(const TUserItem& item, const std::string& sSaveVar) {
  if (sSaveVar.empty() || item.GetAddValue(kAddFlags) <= 0) return;
  m_baseObj->SetValueOfName(sSaveVar, std::to_string(Str_ToInt(m_baseObj->GetValueOfName(sSaveVar), 0) + 1));
}

// Suits and extended attributes are recomputed before the owner's abilities, so that the
// recalculation finds them up to date. The caller reads std and hadExAbil from the item while it
// still exists.
void TBody::AfterRemoval(const TItem* std, bool hadExAbil) {
  if (std && ItemBelongsToSuit(*std)) m_Suit->CalAbil();
  if (hadExAbil) m_ExAbil->CalAbil();
  if (!OwnerValid()) return;
  m_baseObj->RecalcAbilitys();
  m_baseObj->SendAbility();
}

// The getters read the page as it is now, so the slot must be empty before this call or the
// removed item would be shown again. capKind is the feature number used for the helmet only;
// U_DOULI uses 13 in either case. Slots without a case change nothing in the looks.
void TBody::RefreshLooksOf(int slot, std::int32_t capKind, bool refName) {
  if (!OwnerValid()) return;
  IBodyOwner* o = m_baseObj;
  switch (slot) {
    case U_DRESS:
    case U_FDRESS:
      o->FeatureChanged(0, GetClodthID());
      o->FeatureChanged(FC_DRESSEFF, 0);
      break;
    case U_WEAPON:
    case U_FWEAPON:
      o->FeatureChanged(1, GetWeaponID());
      o->FeatureChanged(FC_WEAPONEFF, 0);
      break;
    case U_HELMET: o->FeatureChanged(capKind, GetCapIndex()); break;
    case U_DOULI:
      o->FeatureChanged(13, GetCapIndex());
      if (refName) o->RefShowName();
      break;
    case U_SHIELD:
    case U_FSHIELD:
      o->FeatureChanged(16, GetShieldID());
      o->FeatureChanged(FC_SHIELDEFF, 0);
      break;
    default: break;
  }
}

// Itself sends no SendDelItems and recomputes no suits, abilities or looks; a caller that needs
// these has to do them.
bool TBody::DelPosItem(int slot, bool avNeedMakeIndex, const std::string& sLog) {
  if (!OwnerValid()) return false;
  if (!SlotOk(slot, "DelPosItem")) return false;
  std::lock_guard g(m_Lock);
  TSlotRef& ref = Getpm_UseItems()[slot];
  if (!ref) return false;
  // Moving the item out empties the slot at once, so the page no longer holds it while it is
  // logged and disposed of.
  std::unique_ptr<TUserItem> gone = std::move(ref);
  const TItem* std = StdOf(gone.get());
  if (!sLog.empty() && std && std->btRecordLog) LogRemoval(LOG_Npc_HuiShou, *gone, sLog);
  DisPoseUserItem(gone, avNeedMakeIndex);
  return true;
}

bool TBody::DelItem(const std::string& sMakeIndex, const std::string& sName, bool boDispose, bool boSendToClient,
                    const std::string& sSaveVar, bool avNeedMakeIndex) {
  if (!OwnerValid()) return false;
  std::lock_guard g(m_Lock);
  TPageView page = Getpm_UseItems();
  int slot = -1;
  const TItem* std = nullptr;
  for (int s = 0; s <= U_MAXITEMCOUNT; ++s) {
    const TUserItem* it = page[s].get();
    // Both the make index and the definition's name must match; on a wrong name the search goes
    // on. An item without a definition cannot match, which is why std can be used unchecked after
    // the loop.
    if (!it || it->MakeIndexEx() != sMakeIndex) continue;
    std = StdOf(it);
    if (std && std->Name == sName) {
      slot = s;
      break;
    }
  }
  if (slot < 0) return false;
  TUserItem& item = *page[slot];
  CountRemoval(item, sSaveVar);
  if (boSendToClient) m_baseObj->SendDelItems(item, 0, false, 0);
  if (std->btRecordLog) LogRemoval(LOG_Npc_HuiShou, item, kDelItemLabel);
  // Without boDispose the removal has been counted, logged and, if asked, sent to the client, but
  // the item stays in its slot and no ability is recomputed.
  if (!boDispose) return true;
  // item refers to the object that is about to be disposed of, so this is the last point where it
  // may be read.
  const bool hadEx = item.GetAddValue(kAddHasExAbil) > 0;
  std::unique_ptr<TUserItem> gone = std::move(page[slot]);
  DisPoseUserItem(gone, avNeedMakeIndex);
  AfterRemoval(std, hadEx);
  if (boSendToClient) RefreshLooksOf(slot, 4, true);
  return true;
}

// The short form always disposes, tells the client and refreshes the looks; boSend has no
// influence. A helmet is reported with kind 13 here, where the other two removals use 4.
bool TBody::Delitem(const std::string& sMakeIndex, bool /*boSend*/, const std::string& sLog) {
  if (!OwnerValid()) return false;
  std::lock_guard g(m_Lock);
  TPageView page = Getpm_UseItems();
  const int slot = FindByMakeIndex(page, sMakeIndex);
  if (slot < 0) return false;
  std::unique_ptr<TUserItem> gone = std::move(page[slot]);
  const TItem* std = StdOf(gone.get());
  m_baseObj->SendDelItems(*gone, 0, false, 0);
  if (std && std->btRecordLog) LogRemoval(LOG_Npc_HuiShou, *gone, sLog);
  const bool hadEx = gone->GetAddValue(kAddHasExAbil) > 0;
  gone.reset();
  AfterRemoval(std, hadEx);
  RefreshLooksOf(slot, 13, false);
  return true;
}

bool TBody::Delitem(const std::string& sMakeIndex, bool boDispose, bool boSendToClient, const std::string& sSaveVar,
                    std::int32_t nType, bool avNeedMakeIndex, const std::string& sLog) {
  if (!OwnerValid()) return false;
  std::lock_guard g(m_Lock);
  TPageView page = Getpm_UseItems();
  const int slot = FindByMakeIndex(page, sMakeIndex);
  if (slot < 0) return false;
  TUserItem& item = *page[slot];
  const TItem* std = StdOf(&item);
  // Disposal needs the definition for the log below, so an item without one is refused before
  // anything is counted or sent. Without boDispose such an item is still counted and reported.
  if (!std && boDispose) return false;
  CountRemoval(item, sSaveVar);
  if (boSendToClient) m_baseObj->SendDelItems(item, nType, false, 0);
  if (!boDispose) return true;
  // Unlike in DelItem, the log is written only when the item is really disposed of.
  if (std->btRecordLog) LogRemoval(LOG_Npc_HuiShou, item, sLog);
  const bool hadEx = item.GetAddValue(kAddHasExAbil) > 0;
  std::unique_ptr<TUserItem> gone = std::move(page[slot]);
  DisPoseUserItem(gone, avNeedMakeIndex);
  AfterRemoval(std, hadEx);
  if (boSendToClient) RefreshLooksOf(slot, 4, true);
  return true;
}

}  // namespace quarn
