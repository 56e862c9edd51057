// Taking a worn item off into the bag (CM_TAKEOFFITEM).
#include <memory>
#include <string>

#include "foundation/Log.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/exabil/ExAbil.h"
#include "items/suit/Suit.h"
#include "player/PlayObject.h"
#include "player/use/PlayUseBag.h"
#include "player/use/PlayUseTexts.h"
#include "player/use/PlayUseUtil.h"

namespace quarn {

namespace {

// Runs the refusals first, then the script hooks, and only after both clears the slot, so a stop
// at an earlier point leaves the item worn. The bag receives a clone made before the hooks, while
// DelPosItem empties the slot itself. Ability recalculation, the client's answer and the looks
// follow the removal, because TakeOffLooks asks the body which ids are left. The closing hooks and
// the item log work from strings and a log copy saved before the clone is handed to the bag.
void TakeOffLooks(TPlayObject& p, std::int32_t slot) {
  TBody& b = p.Bodyt();
  switch (slot) {
    case U_DRESS:
    case U_FDRESS:
      // Two slots share this look, so the body is asked which id remains after the removal instead
      // of 0 being sent.
      p.FeatureChanged(0, b.GetClodthID(), 0, false);
      p.FeatureChanged(FC_DRESSEFF, 0, 0, false);
      break;
    case U_WEAPON:
    case U_FWEAPON:
      p.FeatureChanged(1, b.GetWeaponID(), 0, false);
      p.FeatureChanged(FC_WEAPONEFF, 0, 0, false);
      break;
    case U_HELMET: p.FeatureChanged(4, 0, 0, false); break;
    case U_DOULI:
      p.FeatureChanged(13, 0, 0, false);
      p.RefShowName();
      break;
    case U_SHIELD:
    case U_FSHIELD:
      p.FeatureChanged(16, b.GetShieldID(), 0, false);
      p.FeatureChanged(FC_SHIELDEFF, 0, 0, false);
      break;
    default: break;
  }
}

}  // namespace

bool TPlayObject::ClientTakeOffItems(std::int32_t btWhere, std::string avMakeIndex) {
  // Cleared on entry and set again only once the item is off, so after a refused request the name
  // is empty.
  m_sLastTakeOffItemName.clear();
  std::int32_t code = 0;
  auto fail = [&](std::int32_t why) {
    code = why;
    SendJsonMessage(SM_TAKEOFF_FAIL_NEW, 0, 0, 0, 0, MakeIndexJson(avMakeIndex));
    return false;
  };
  if (btWhere < 0 || btWhere > kTakeSlotMax) {
    OutDebugLog(StrFormat("TPlayObject.ClientTakeOffItems: %s names slot %d", m_sCharName.c_str(), btWhere));
    return fail(kTakeOffBadSlot);
  }
  if (UseDealing(*this)) return fail(kTakeOffBadSlot);
  TBody& body = Bodyt();
  TUserItem* worn = body.UseItem(btWhere);
  if (!worn || worn->GetwIndex() <= 0) return fail(kTakeOffEmpty);
  // The request names both slot and item; if the slot now holds another item, the request is stale
  // and nothing is taken off.
  if (worn->GetsMakeIndex() != avMakeIndex) return fail(kTakeOnRefused);
  const TItem* std = UseStdOf(worn);
  if (!std) return false;
  if (KeptOnByDefinition(*std)) {
    SysMsgEx(g_sCanotTakeOffItem, c_Red, t_Hint, 0);
    return fail(kTakeOffLocked);
  }
  if (InDisableTakeOff(worn->GetwIndex())) {
    SysMsgEx(g_sCanotTakeOffItem, c_Red, t_Hint, 0);
    return fail(kTakeOnRefused);
  }
  if ((worn->GetAddValue(1) & kFlagNeverWears) != 0) {
    SysMsgEx(g_sCanotTakeOffItem, c_Red, t_Hint, 0);
    return fail(kTakeOffLocked);
  }
  if (!UseBagHasRoom(*this, 1)) return fail(kTakeOffBagFull);
  if (const TPlayUseSocial& s = PlayUseSocial(); s.CheckRingL && s.CheckRingL(*this, btWhere))
    return fail(kTakeOffRing);

  std::string displayName = GetItemName(*worn);
  if (displayName.empty()) displayName = std->Name;
  // The light and suit facts are read now because the slot is empty by the time they are used.
  const bool light = std->StdMode == 30 && (std->Shape == 1 || std->Shape == 2);
  const bool suit = ItemBelongsToSuit(*std);
  const std::string slotText = std::to_string(btWhere);
  if (suit && FuncNpcCallStop("@groupitemoffex", {std->GetSuitID()})) return false;
  std::unique_ptr<TUserItem> copy;
  worn->CloneTo(copy);
  // Scripts see the clone, not the worn instance, while the hooks decide.
  UseSetCurPickItem(*this, copy.get());
  const std::string arg = ItemScriptArg(*copy);
  if (TakeOffHooksStop(*this, arg, slotText, avMakeIndex)) return false;
  // The hooks may have changed the bag or the slot: check both again, or
  // leave the item where it is.
  worn = body.UseItem(btWhere);
  if (!worn || worn->GetsMakeIndex() != avMakeIndex) return false;
  if (!UseBagHasRoom(*this, 1)) return fail(kTakeOffBagFull);

  // Position -1 marks a plain bag entry; UseBagFind ignores an item with any other btWhere.
  copy->btWhere = -1;
  UseSendDelItems(*this, *copy, 2);
  const bool exAbil = copy->GetAddValue(kAddHasExAbil) > 0;
  const std::int32_t color = copy->GetValue(2);
  // The script text is built before the handover, as UseBagAdd leaves the pointer null when it
  // takes the item.
  const std::string copyArg = ItemScriptArg(*copy);
  // The log names the item that came off (the bag may merge it away).
  TUserItem logItem;
  if (std->btRecordLog) logItem.CloneFrom(copy.get());
  body.DelPosItem(btWhere, false, std::string());
  if (!UseBagAdd(*this, copy)) UseBagForceAdd(*this, std::move(copy));

  // The partial sums are redone before RecalcAbilitys, and SendAbility comes last so that the
  // client gets the figures without this item.
  if (suit) body.Suit().CalAbil();
  if (exAbil) body.ExAbil().CalAbil();
  RecalcAbilitys(false);
  SendAbility(false);
  SendDefMessage(SM_TAKEOFF_OK, btWhere, 0, 0, 0, {});
  if (light) SendRefMsg(RM_CHANGECANDLE, 0, 0, 0, 0, "");
  m_sLastTakeOffItemName = displayName;
  TakeOffLooks(*this, btWhere);

  // These fields tell the @TakeOff scripts which slot and item they are about; m_TakeItemName is
  // cleared again once they have run.
  m_CurrItemPos = btWhere;
  m_TakeItemName = std->Name;
  UseSetHookItem(*this, std->Name, avMakeIndex, color);
  FuncNpcCallEx("@TakeOff" + slotText, {copyArg});
  FuncNpcCallEx("@TakeOffEx", {copyArg, slotText, m_TakeItemName, avMakeIndex});
  if (m_boKuafu) m_kuafuManager.SendKuafuTakeOffItem(btWhere);
  m_TakeItemName.clear();
  if (std->btRecordLog) UseItemLog(*this, LOG_TakeOffItem, logItem, *std, 1, 1, StrFormat("%s|%d", "脱下", btWhere));
  body.m_BoNeedCheckBody = true;
  (void)code;
  return true;
}

}  // namespace quarn
