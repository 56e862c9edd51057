// Wearing a bag item (CM_TAKEONITEM): the ordered checks, the swap with the
// worn item, the script hooks, recalculation, looks and the item log.
#include <memory>
#include <string>

#include "foundation/Log.h"
#include "foundation/globals/GameHelpers.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "config/ConfigStore.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/exabil/ExAbil.h"
#include "items/suit/Suit.h"
#include "player/PlayObject.h"
#include "player/use/PlayUseBag.h"
#include "player/use/PlayUseTexts.h"
#include "player/use/PlayUseUtil.h"
#include "world/abil/MyAbil.h"

namespace quarn {

namespace {

// Decides whether a bag item may go into a slot, then exchanges it with what is worn there. The
// swap starts only after the last hook that can stop it, and the bag item is looked up again just
// before, as scripts may have moved it. InitBody fills the slot, the bag entry is removed, and a
// clone of the former item goes back through UseBagAdd or UseBagForceAdd. The take-off scripts for
// the old item run before the recalculation, the take-on scripts for the new one after it. Both
// pairs share m_TakeItemName, m_CurrItemPos and the hook item, which are therefore set again for
// each.
bool RingGuard(TPlayObject& p, std::int32_t slot) {
  const TPlayUseSocial& s = PlayUseSocial();
  return s.CheckRingL && s.CheckRingL(p, slot);
}

void TakeOnLooks(TPlayObject& p, std::int32_t slot) {
  TBody& b = p.Bodyt();
  switch (slot) {
    case U_DRESS:
      p.FeatureChanged(0, b.GetClodthID(), 0, false);
      p.FeatureChanged(FC_DRESSEFF, 0, 0, false);
      break;
    case U_WEAPON:
    case U_FWEAPON:
      p.FeatureChanged(1, b.GetWeaponID(), 0, false);
      p.FeatureChanged(FC_WEAPONEFF, 0, 0, false);
      break;
    case U_HELMET: p.FeatureChanged(4, b.GetCapIndex(), 0, false); break;
    case U_DOULI:
      p.FeatureChanged(13, b.GetCapIndex(), 0, false);
      p.RefShowName();
      break;
    case U_SHIELD:
    case U_FSHIELD:
      p.FeatureChanged(16, b.GetShieldID(), 0, false);
      p.FeatureChanged(FC_SHIELDEFF, 0, 0, false);
      break;
    // This slot refreshes the weapon look as well as the dress, which the U_DRESS case does not
    // do.
    case U_FDRESS:
      p.FeatureChanged(0, b.GetClodthID(), 0, false);
      p.FeatureChanged(1, b.GetWeaponID(), 0, false);
      p.FeatureChanged(FC_DRESSEFF, 0, 0, false);
      break;
    default: break;
  }
}

}  // namespace

bool TPlayObject::ClientTakeOnItems(std::int32_t btWhere, std::string avMakeIndex) {
  // Stays empty unless the item ends up worn, so a refusal leaves no earlier name behind.
  m_sLastTakeOnItemName.clear();
  auto fail = [&](std::int32_t code, const std::string& body) {
    SendDefMessage(SM_TAKEON_FAIL, code, 0, 0, 0, body);
    return false;
  };
  // A slot the body does not have is refused before anything reads it.
  if (btWhere < 0 || btWhere > kTakeSlotMax) {
    OutDebugLog(StrFormat("TPlayObject.ClientTakeOnItems: %s names slot %d", m_sCharName.c_str(), btWhere));
    return fail(kTakeOnRefused, avMakeIndex);
  }
  TUserItem* item = UseBagFind(*this, avMakeIndex);
  const TItem* std = UseStdOf(item);
  // An item that is not in the bag is answered with an empty body; one that is there but has no
  // definition is answered with its make index.
  if (!item || !std) return fail(kTakeOnRefused, item ? avMakeIndex : std::string());
  const std::int32_t newLight = LightKind(std);
  if (std->StdMode == 30) BodyPowers().m_LastCandleDura = item->GetDura() / 1000;
  const std::int32_t color = item->GetAddValue(2);
  const TGameConfig* cfg = g_DataConfig.Get();

  if (std->IsContainProp(kPropNoPlayerUse)) {
    SysMsgEx(StrFormat("“%s”禁止人物使用！！！", std->Name.c_str()), c_Red, t_World, 0);
    return fail(kTakeOnRefused, avMakeIndex);
  }
  // An empty owner id means the item is bound to nobody; otherwise only the player with that user
  // id may wear it.
  if (!item->FsOwnerId.empty() && item->FsOwnerId != m_sUserID) {
    SysMsgEx(StrFormat("归属人为[%s],你无法使用！！！", item->FsOwnerName.c_str()), c_Red, t_Hint, 0);
    return fail(kTakeOnRefused, avMakeIndex);
  }
  TAbility& w = Abil().m_WAbil;
  // Hand weight is compared for the item alone, since the weapon slot holds one item and there is
  // no sum to form.
  if (btWhere == U_WEAPON && std->Weight > w.MaxHandWeight) {
    SysMsgEx(StrFormat("“%s”腕力超重，禁止使用！！！", std->Name.c_str()), c_Red, t_Hint, 0);
    return fail(kTakeOnRefused, avMakeIndex);
  }
  TBody& body = Bodyt();
  if (btWhere == U_DRESS || (btWhere >= 2 && btWhere <= 61)) {
    const TUserItem* worn = body.UseItem(btWhere);
    const TItem* wornStd = UseStdOf(worn);
    const std::int32_t wornWeight = wornStd ? wornStd->Weight : 0;
    // The worn item's weight is taken out first because the swap frees it. With 50 carried, 10
    // worn in this slot, a new item of 15 and a limit of 55, the sum is 50 - 10 + 15 = 55, which
    // still passes; a new item of 16 is refused.
    if (static_cast<std::int32_t>(w.WearWeight) - wornWeight + std->Weight > w.MaxWearWeight) {
      SysMsgEx(StrFormat("“%s”肩力超重，禁止使用！！！", std->Name.c_str()), c_Red, t_Hint, 0);
      return fail(kTakeOnRefused, avMakeIndex);
    }
  }
  // Slots 71..150 take the kinds their settings entry lists.
  bool fits = CheckUserItems(btWhere, std->StdMode, cfg ? cfg->CustomUserItem(btWhere) : std::string_view{});
  // The blessing slots need two switches at once: the one in the settings and the player's own.
  // Without loaded settings they stay shut.
  if (fits && btWhere >= U_GODBLESS1 && btWhere <= U_GODBLESS12)
    fits = cfg && cfg->boQuavItemBoxOpened && m_boQuavItemBoxOpened;
  if (!fits) return fail(kTakeOnNotFit, avMakeIndex);
  if (RingGuard(*this, btWhere)) return fail(kTakeOnLocked, avMakeIndex);
  std->InitSpItemAttr(item);
  if (!CheckTakeOnItems(btWhere, *std)) return fail(kTakeOnNotFit, avMakeIndex);

  // The worn item must be able to come off; the scripts see a copy of it.
  std::unique_ptr<TUserItem> old;
  const TItem* oldStd = nullptr;
  bool suit = false, exAbil = false;
  std::int32_t oldLight = 0;
  // A slot entry with index 0 or below counts as empty, so old stays null and the whole
  // return-to-bag part is skipped.
  if (TUserItem* worn = body.UseItem(btWhere); worn && worn->GetwIndex() > 0) {
    oldStd = UseStdOf(worn);
    if (oldStd && KeptOnByDefinition(*oldStd)) {
      SysMsgEx(g_sCanotTakeOffItem, c_Red, t_Hint, 0);
      return fail(kTakeOnLocked, avMakeIndex);
    }
    // Two further bars to removal: the list of items that may not come off, and a flag bit carried
    // by this single item in its add value 1.
    if (InDisableTakeOff(worn->GetwIndex()) || (worn->GetAddValue(1) & kFlagNeverWears) != 0) {
      SysMsgEx(g_sCanotTakeOffItem, c_Red, t_Hint, 0);
      return fail(kTakeOnRefused, avMakeIndex);
    }
    worn->CloneTo(old);
    UseSetCurPickItem(*this, item);
    const std::string slotText = std::to_string(btWhere);
    const std::string arg = ItemScriptArg(*old);
    // A script that stops the removal ends the whole exchange here, with the old item still worn
    // and the new one still in the bag.
    if (TakeOffHooksStop(*this, arg, slotText, old->GetsMakeIndex())) return false;
    suit = oldStd && ItemBelongsToSuit(*oldStd);
    exAbil = old->GetAddValue(kAddHasExAbil) > 0;
    oldLight = LightKind(oldStd);
  }

  // The take-off hooks above were about the old item; from here the shared fields describe the new
  // one for the hooks that follow.
  m_TakeItemName = std->Name;
  m_CurrItemPos = btWhere;
  UseSetHookItem(*this, std->Name, avMakeIndex, color);
  suit = suit || ItemBelongsToSuit(*std);
  // Either item is reason enough to recalculate: the old one takes its extra abilities away, the
  // new one brings its own.
  exAbil = exAbil || item->GetAddValue(kAddHasExAbil) > 0;
  const std::string slotText = std::to_string(btWhere);
  if (suit && FuncNpcCallStop("@groupitemonex", {std->GetSuitID()})) return false;
  if (FuncNpcCallStop("@takeonbefore" + slotText, {ItemScriptArg(*item)})) return false;
  if (FuncNpcCallStop("@takeonbeforeex", {ItemScriptArg(*item), slotText, avMakeIndex})) return false;
  // A hook may have moved the item: it must still be in the bag.
  item = UseBagFind(*this, avMakeIndex);
  if (!item) return false;

  // The slot is filled while the bag entry still exists, because item points into the bag and may
  // not be read after the removal.
  body.InitBody(btWhere, *item);
  std::string displayName = GetItemName(*item);
  if (displayName.empty()) displayName = std->Name;
  std::unique_ptr<TUserItem> gone = UseBagRemove(*this, item, 2, false, kUseDelLog);
  // The bag removal was told not to send anything, so this message, with the body slot as its
  // place, is what reports the move to the client.
  if (TUserItem* now = body.UseItem(btWhere)) UseSendAddItem(*this, *now, btWhere, 2);
  if (m_boKuafu)
    if (const TUserItem* worn = body.UseItem(btWhere)) m_kuafuManager.SendKuafuTakeOnItem(*worn);
  // The former bag instance ends here. Code below must use body.UseItem and not item.
  gone.reset();

  if (old) {
    old->btWhere = -1;
    // Identity, colour and script text are copied out first, as old is null once the bag has taken
    // it.
    const std::string oldIndex = old->GetsMakeIndex();
    const std::int32_t oldColor = old->GetValue(2);
    const TItem* logStd = oldStd;
    const std::string oldArg = ItemScriptArg(*old);
    // The log names the item that came off (the bag may merge it away).
    TUserItem logItem;
    if (logStd && logStd->btRecordLog) logItem.CloneFrom(old.get());
    // The new item left the bag, so its cell is free for the old one; should
    // the add still fail the item is kept all the same.
    if (!UseBagAdd(*this, old)) UseBagForceAdd(*this, std::move(old));
    m_TakeItemName = logStd ? logStd->Name : std::string();
    m_CurrItemPos = btWhere;
    UseSetHookItem(*this, m_TakeItemName, oldIndex, oldColor);
    FuncNpcCallEx("@TakeOff" + slotText, {oldArg});
    FuncNpcCallEx("@TakeOffEx", {oldArg, slotText, m_TakeItemName, oldIndex});
    m_TakeItemName.clear();
    // The entry's text ends with the definition index of the item that replaced this one, which
    // ties the two halves of a swap together.
    if (logStd && logStd->btRecordLog)
      UseItemLog(*this, LOG_TakeOffItem, logItem, *logStd, 1, 1, StrFormat("%s|%d|%d", "脱下", btWhere, std->nIdx));
  }

  // Suit and extra abilities are redone before the totals, and the totals before they are sent, so
  // the client sees the figures after the swap.
  body.Suit().CalAbil();
  if (exAbil) body.ExAbil().CalAbil();
  RecalcAbilitys(false);
  SendAbility(false);
  SendDefMessage(SM_TAKEON_OK, btWhere, 0, 0, 0, {});
  // Sent only when the light kind changes. Kind 2 over kind 1 sends 2, an item without light over
  // kind 1 sends 0, and kind 1 over kind 1 sends nothing.
  if (newLight != oldLight) SendRefMsg(RM_CHANGECANDLE, 0, newLight == 1 || newLight == 2 ? newLight : 0, 0, 0, "");
  m_sLastTakeOnItemName = displayName;
  TakeOnLooks(*this, btWhere);

  // Read again because the take-off scripts have run since the swap. If the slot is empty by now,
  // the scripts get an empty text and no log entry is written.
  TUserItem* now = body.UseItem(btWhere);
  m_TakeItemName = std->Name;
  m_CurrItemPos = btWhere;
  UseSetHookItem(*this, std->Name, avMakeIndex, color);
  const std::string nowArg = now ? ItemScriptArg(*now) : std::string();
  FuncNpcCallEx("@TakeOn" + slotText, {nowArg});
  FuncNpcCallEx("@TakeOnEx", {nowArg, slotText, m_TakeItemName, avMakeIndex});
  m_TakeItemName.clear();
  if (now && std->btRecordLog) UseItemLog(*this, LOG_TakeOnItem, *now, *std, 1, 1, StrFormat("%s|%d", "穿带", btWhere));
  // Only the main weapon slot reports this; when nothing was worn before, the old item's two
  // numbers are 0.
  if (btWhere == U_WEAPON)
    DiyMsgTakeOn(std->StdMode, std->nIdx, oldStd ? oldStd->StdMode : 0, oldStd ? oldStd->nIdx : 0);
  body.m_BoNeedCheckBody = true;
  return true;
}

}  // namespace quarn
