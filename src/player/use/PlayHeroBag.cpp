// Wearing from the hero's bag and taking off into it (CM_HEROBAGTOHUMBODYITEMS,
// CM_HUMBODYITEMSTOHEROBAG): the player's wear rules without the owner,
// weight and ring checks and without the before-hooks. An item leaves its
// source only once its target holds it.
#include "player/use/PlayHeroBag.h"

#include <memory>
#include <string>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/GameHelpers.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/body/BodySlots.h"
#include "items/defs/Item.h"
#include "items/exabil/ExAbil.h"
#include "items/suit/Suit.h"
#include "player/PlayObject.h"
#include "player/use/PlayUseTexts.h"
#include "player/use/PlayUseUtil.h"

namespace quarn {

namespace {

// A replaced item whose place in the player's bag is not sure refuses the swap.
constexpr std::int32_t kHeroBagSwapNoRoom = -5;

// Gives the hero only when he can be worked on right now, else null, and both entry points then
// return false without sending the client an answer. The tests run in a fixed order: ValidCret
// passes on the pointer before a member is read through it, and the thread test comes before the
// ghost and death flags.
TPlayObject* HeroBagLiveHero(TPlayObject& p) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg || !cfg->boHumToHeroBag) return nullptr;
  TPlayObject* h = p.m_HeroObject;
  if (!h || !ValidCret(h)) return nullptr;
  // A hero that a map change left on another world thread for a moment:
  // its bag and body are not touched from here.
  if (!h->IsOnOwnerThread()) {
    OutDebugLog(">>HeroBag: the hero of " + p.m_sUserID + " is on another world thread; dropped");
    return nullptr;
  }
  if (h->m_boGhost || h->m_boDeath || !h->CheckHero()) return nullptr;
  return h;
}

// Must run after the body has changed, because the ids it announces are read from the slots as
// they stand now. shieldChanged counts only in the last branch, for a slot that is none of the
// dress, weapon or U_DOULI ones.
void HeroBagLooks(TPlayObject& p, std::int32_t slot, bool takeOff, bool shieldChanged) {
  TBody& b = p.Bodyt();
  if (slot == U_DRESS || slot == U_FDRESS) {
    p.FeatureChanged(0, b.GetClodthID(), 0, false);
    if (!takeOff && slot == U_FDRESS) p.FeatureChanged(1, b.GetWeaponID(), 0, false);
    p.FeatureChanged(FC_DRESSEFF, 0, 0, false);
  } else if (slot == U_WEAPON || slot == U_FWEAPON) {
    p.FeatureChanged(1, b.GetWeaponID(), 0, false);
    p.FeatureChanged(FC_WEAPONEFF, 0, 0, false);
  } else if (slot == U_DOULI) {
    // Taking off announces 0 outright instead of asking the body for an index.
    p.FeatureChanged(13, takeOff ? 0 : b.GetCapIndex(), 0, false);
    p.RefShowName();
  } else if (shieldChanged) {
    p.FeatureChanged(0, b.GetClodthID(), 0, false);
  }
}

// Fills the player fields that describe the item before a pair of script calls. Each use must come
// directly before its calls, since a swap makes two rounds, first for the old item and then for
// the new one. The callers clear m_TakeItemName afterwards; the other fields keep their last
// values.
void HeroBagHook(TPlayObject& p, const std::string& sName, std::int32_t slot, const std::string& sMakeIndex,
                 std::int32_t nColor) {
  p.m_TakeItemName = sName;
  p.m_CurrItemPos = slot;
  p.m_sPickDropItemName = sName;
  p.m_nPickDropItemMakeIndex = sMakeIndex;
  p.m_nPickDropItemColor = nColor;
}

}  // namespace

// All refusals that depend on the item, the slot or the bag room come before InitBody. After that
// the order is: new item on the body, hero's copy deleted, old item into the player's bag,
// abilities, answer to the client, looks, take-on scripts.
bool ClientHeroBagTakeOnItems(TPlayObject& p, std::int32_t btWhere, const std::string& avMakeIndex) {
  TPlayObject* hero = HeroBagLiveHero(p);
  if (!hero) return false;
  // Cleared before the tests, so the name stays empty after a refusal and is set again only once
  // the item is worn.
  p.m_sLastTakeOnItemName.clear();
  auto fail = [&](std::int32_t code, const std::string& body) {
    p.SendDefMessage(SM_TAKEON_FAIL, code, 0, 0, 0, body);
    return false;
  };
  if (btWhere < 0 || btWhere > kTakeSlotMax) return fail(kTakeOnRefused, avMakeIndex);
  // This points into the hero's bag and is not read after DelItem1 below; whatever is needed later
  // (color, displayName, shown) is copied out first.
  TUserItem* item = hero->Bagt().GetItems(avMakeIndex);
  const TItem* std = UseStdOf(item);
  if (!item || !std || item->btWhere != kBagWherePlain) return fail(kTakeOnRefused, std::string());
  if (std->IsContainProp(kPropNoPlayerUse)) {
    p.SysMsgEx(StrFormat("“%s”禁止人物使用！！！", std->Name.c_str()), c_Red, t_World, 0);
    return fail(kTakeOnRefused, avMakeIndex);
  }
  const TGameConfig* cfg = g_DataConfig.Get();
  bool fits = CheckUserItems(btWhere, std->StdMode, cfg ? cfg->CustomUserItem(btWhere) : std::string_view{});
  // These slots need two switches, one in the configuration and one on the player.
  if (fits && btWhere >= U_GODBLESS1 && btWhere <= U_GODBLESS12)
    fits = cfg && cfg->boQuavItemBoxOpened && p.m_boQuavItemBoxOpened;
  if (!fits) return fail(kTakeOnNotFit, avMakeIndex);
  // The first wear rolls the unknown piece's special attributes (once).
  std->InitSpItemAttr(item);
  if (!p.CheckTakeOnItems(btWhere, *std)) return fail(kTakeOnNotFit, avMakeIndex);
  TBody& body = p.Bodyt();
  std::unique_ptr<TUserItem> old;
  const TItem* oldStd = nullptr;
  if (TUserItem* worn = body.UseItem(btWhere); worn && worn->GetwIndex() > 0) {
    oldStd = UseStdOf(worn);
    // Either bit locks the worn piece: Reserved 2, 4 or 6 refuses the swap, while 1 or 8 lets it
    // pass.
    if (oldStd && ((oldStd->Reserved & 2) != 0 || (oldStd->Reserved & 4) != 0)) {
      p.SysMsgEx(g_sCanotTakeOffItem, c_Red, t_Hint, 0);
      return fail(kTakeOnLocked, avMakeIndex);
    }
    // Asked while the body is still untouched, so a full bag costs the player nothing.
    if (!p.IsEnoughBag(1)) return fail(kHeroBagSwapNoRoom, avMakeIndex);
    // InitBody is about to fill this slot, so the old piece lives on in this copy until it goes
    // into the bag.
    worn->CloneTo(old);
  }
  const std::int32_t color = item->GetAddValue(2);
  const std::int32_t newLight = LightKind(std);
  const std::int32_t oldLight = LightKind(oldStd);
  // The old piece counts as well as the new one, because losing such attributes changes the totals
  // just as gaining them does.
  const bool exAbil = item->GetAddValue(kAddHasExAbil) > 0 || (old && old->GetAddValue(kAddHasExAbil) > 0);
  // Kept from before the recalculation, to be compared with the flag afterwards.
  const bool shieldBefore = p.m_boMagicShield;
  std::string displayName = GetItemName(*item);
  if (displayName.empty()) displayName = std->Name;

  body.InitBody(btWhere, *item);
  TUserItem* now = body.UseItem(btWhere);
  // The slot is read back and must show the same make index before the hero's item is deleted.
  if (!now || now->GetsMakeIndex() != item->GetsMakeIndex()) return fail(kTakeOnRefused, avMakeIndex);
  TUserItem shown;
  shown.CloneFrom(item);
  hero->Bagt().DelItem1(avMakeIndex, 1, false, std::string(), 0, false, 0, kUseDelLog, nullptr);
  hero->SendDelItems(shown, 0);
  p.SendAddItem(*now, btWhere, 0);
  const std::string slotText = std::to_string(btWhere);
  if (old) {
    // A piece in a bag carries this value; the test at the top of this function refuses one that
    // does not.
    old->btWhere = kBagWherePlain;
    const std::string oldIndex = old->GetsMakeIndex();
    const std::string oldArg = ItemScriptArg(*old);
    TUserItem oldShown;
    oldShown.CloneFrom(old.get());
    // If the first call fails and the pointer still holds the piece, AddItemEx takes it instead.
    // Index, script argument and record were copied above because old may be empty from here on.
    if (!p.AddItemToBag(old, true, 0, false) && old) p.Bagt().AddItemEx(old);
    HeroBagHook(p, oldStd ? oldStd->Name : std::string(), btWhere, oldIndex, oldShown.GetValue(2));
    p.FuncNpcCallEx("@TakeOff" + slotText, {oldArg});
    p.FuncNpcCallEx("@TakeOffEx", {oldArg, slotText, p.m_TakeItemName, oldIndex});
    p.m_TakeItemName.clear();
    if (oldStd && oldStd->btRecordLog)
      UseItemLog(p, LOG_TakeOffItem, oldShown, *oldStd, 1, 1, StrFormat("%s|%d|%d", "脱下", btWhere, std->nIdx));
  }
  // Suit and extra attributes are worked out before RecalcAbilitys, and SendAbility follows with
  // the finished values.
  body.Suit().CalAbil();
  if (exAbil) body.ExAbil().CalAbil();
  p.RecalcAbilitys(false);
  p.SendAbility(false);
  p.SendDefMessage(SM_TAKEON_OK, btWhere, 0, 0, 0, {});
  // Sent only when the kind differs: going from kind 1 to none sends 0, from 1 to 2 sends 2.
  if (newLight != oldLight) p.SendRefMsg(RM_CHANGECANDLE, 0, newLight == 1 || newLight == 2 ? newLight : 0, 0, 0, "");
  p.m_sLastTakeOnItemName = displayName;
  const bool shieldChanged = shieldBefore && !p.m_boMagicShield;
  if (btWhere == U_DRESS || btWhere == U_WEAPON || btWhere == U_DOULI || btWhere == U_FDRESS ||
      btWhere == U_FWEAPON || shieldChanged)
    HeroBagLooks(p, btWhere, false, shieldChanged);
  // Scripts may have run since the slot was last read, so it is read again; an empty slot skips
  // the hooks and the log, but the wear still counts as done.
  if ((now = body.UseItem(btWhere)) != nullptr) {
    const std::string arg = ItemScriptArg(*now);
    HeroBagHook(p, std->Name, btWhere, avMakeIndex, color);
    p.FuncNpcCallEx("@TakeOn" + slotText, {arg});
    p.FuncNpcCallEx("@TakeOnEx", {arg, slotText, p.m_TakeItemName, avMakeIndex});
    p.m_TakeItemName.clear();
    if (std->btRecordLog) UseItemLog(p, LOG_TakeOnItem, *now, *std, 1, 1, StrFormat("%s|%d", "穿带", btWhere));
  }
  return true;
}

bool ClientTakeOffItemsToHeroBag(TPlayObject& p, std::int32_t btWhere, const std::string& avMakeIndex) {
  TPlayObject* hero = HeroBagLiveHero(p);
  if (!hero) return false;
  p.m_sLastTakeOffItemName.clear();
  // The code is not sent: every refusal gives the client the same message with the make index.
  auto fail = [&](std::int32_t) {
    p.SendJsonMessage(SM_TAKEOFF_FAIL_NEW, 0, 0, 0, 0, MakeIndexJson(avMakeIndex));
    return false;
  };
  if (p.m_boDealing || btWhere < 0 || btWhere > kTakeSlotMax) return fail(kTakeOffBadSlot);
  TBody& body = p.Bodyt();
  TUserItem* worn = body.UseItem(btWhere);
  if (!worn || worn->GetwIndex() <= 0) return fail(kTakeOffEmpty);
  // The client names both slot and item, so a request for a piece that has since been replaced is
  // refused.
  if (worn->GetsMakeIndex() != avMakeIndex) return fail(kTakeOnRefused);
  const TItem* std = UseStdOf(worn);
  if (!std) return fail(kTakeOnRefused);
  if ((std->Reserved & 2) != 0 || (std->Reserved & 4) != 0) {
    p.SysMsgEx(g_sCanotTakeOffItem, c_Red, t_Hint, 0);
    return fail(kTakeOffLocked);
  }
  if (!hero->IsEnoughBag(1)) return fail(kTakeOffBagFull);

  std::string displayName = GetItemName(*worn);
  if (displayName.empty()) displayName = std->Name;
  const bool light = std->StdMode == 30 && (std->Shape == 1 || std->Shape == 2);
  std::unique_ptr<TUserItem> copy;
  worn->CloneTo(copy);
  copy->btWhere = kBagWherePlain;
  TUserItem shown;
  shown.CloneFrom(copy.get());
  const std::string arg = ItemScriptArg(shown);
  // The worn original is still in its slot here, so a bag that refuses the copy leaves the body as
  // it was.
  if (!hero->AddItemToBag(copy, false, 0, false) && copy) return fail(kTakeOffBagFull);
  p.SendDelItems(shown, 0);
  // Ends the use of worn; the steps below work from shown, arg, displayName and the definition.
  body.DelPosItem(btWhere, false, std::string());
  if (ItemBelongsToSuit(*std)) body.Suit().CalAbil();
  if (shown.GetAddValue(kAddHasExAbil) > 0) body.ExAbil().CalAbil();
  p.RecalcAbilitys(false);
  p.SendAbility(false);
  p.SendDefMessage(SM_TAKEOFF_OK, btWhere, 0, 0, 0, {});
  if (light) p.SendRefMsg(RM_CHANGECANDLE, 0, 0, 0, 0, "");
  p.m_sLastTakeOffItemName = displayName;
  // Called with the slot already empty, so the dress and weapon ids are those of the bare body.
  HeroBagLooks(p, btWhere, true, false);
  const std::string slotText = std::to_string(btWhere);
  HeroBagHook(p, std->Name, btWhere, avMakeIndex, shown.GetValue(2));
  p.FuncNpcCallEx("@TakeOff" + slotText, {arg});
  p.FuncNpcCallEx("@TakeOffEx", {arg, slotText, p.m_TakeItemName, avMakeIndex});
  p.m_TakeItemName.clear();
  if (std->btRecordLog) UseItemLog(p, LOG_TakeOffItem, shown, *std, 1, 1, StrFormat("%s|%d", "脱下", btWhere));
  return true;
}

}  // namespace quarn
