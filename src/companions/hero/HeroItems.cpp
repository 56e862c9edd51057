// The hero's bag and worn items as its master's client manages them: the
// bag add with its overflow to the master, the item messages, putting on
// and taking off from either bag and the moves between the two bags.
//
// A move takes an item out of its source only once the target holds it:
// a refused move leaves everything where it was.
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "companions/hero/HeroItemsUtil.h"
#include "companions/hero/HeroObject.h"
#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/files/SideLists.h"
#include "foundation/globals/GameHelpers.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/ItemViews.h"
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
#include "player/items/PlayItemUtil.h"
#include "player/use/PlayUseTexts.h"
#include "player/use/PlayUseUtil.h"

namespace quarn {

namespace {

constexpr std::int32_t kHeroPropNoHero = 8;          // forbidden to heroes
constexpr std::int32_t kHeroPropNoHeroBagWear = 19;  // may not be put on from the hero's bag
constexpr std::int32_t kHeroWearSlotLast = 149;      // slots a request may fill
// A template whose Need lies in this range is a timed item; HeroStoreInBag sets its time value
// when it enters the bag.
constexpr std::int32_t kHeroTimedFirst = 100, kHeroTimedLast = 104;

// Either of these two bits of Reserved locks the item in its slot once worn.
bool HeroSlotLocked(const TItem& std) { return (std.Reserved & 2) != 0 || (std.Reserved & 4) != 0; }

bool HeroNoTakeOffListed(std::int32_t idx) {
  // Without loaded side lists no item counts as listed.
  const TSideLists* l = ServiceSideLists();
  return l && l->InDisableTakeOffList(idx);
}

// The candle kind a client shows: 1 or 2, else 0.
std::int32_t HeroCandleKind(const TItem* std) {
  // Other light kinds fold to 0, so changing between two of them causes no candle message.
  const std::int32_t k = LightKind(std);
  return k == 1 || k == 2 ? k : 0;
}

bool HeroHasExAbil(const TUserItem& item) { return item.GetAddValue(kAddHasExAbil) > 0; }

}  // namespace

// ---- the bag add and the item messages ------------------------------------------------------------

bool HeroStoreInBag(THeroObject& h, std::unique_ptr<TUserItem>& item) {
  // Puts an item into the hero's own bag and tells the client, with no overflow to the master. On
  // false nothing was announced, and callers go on with the same pointer.
  if (!item) return false;
  const TItem* std = UseStdOf(item.get());
  if (!std) return false;
  // The bag may empty the pointer, so the index is noted first; it is compared further down to
  // tell a new entry from a merged one.
  const std::string before = item->MakeIndexEx();
  if (!h.Bagt().AddItem(item, 0)) return false;
  TUserItem* entry = nullptr;
  {
    // The list is locked just long enough to pick out the entry.
    std::lock_guard<std::recursive_mutex> g(h.Bagt().ListLock());
    const auto& list = h.Bagt().BagItemList();
    if (!list.empty()) entry = list.back().get();
  }
  if (!entry) return true;
  // The mark matters later: the use, wear and move handlers refuse entries that do not carry it.
  entry->btWhere = kBagWherePlain;
  h.m_nAddItemIdx = entry->GetwIndex();
  h.m_sAddItemName = std->Name;
  // A time value already set is left alone, so moving the item between bags does not restart its
  // time.
  if (std->Need >= kHeroTimedFirst && std->Need <= kHeroTimedLast && entry->GetAddValue(0) == 0) {
    // NeedLevel times 60, computed in 64 bits and then limited to the int range: a NeedLevel of 24
    // stores 1440.
    entry->SetAddValue(0, SatInt32(static_cast<std::int64_t>(std->NeedLevel) * 60));
    // From Need 103 upward the kind is also noted in value 46, unless something already stands
    // there.
    if (std->Need >= 103 && entry->GetValue(46) == 0) entry->SetValue(46, static_cast<std::int32_t>(std->Need));
  }
  // A stack that took the pieces keeps its identity: the client updates it.
  if (entry->MakeIndexEx() != before)
    h.SendHeroUpdateItem(entry);
  else
    h.SendHeroAddItem(*entry, -1);
  h.WeightChanged();
  // The label runs last, when the bag, the weight and the client already agree about the new item.
  h.FuncNpcCallEx("@AddHeroBag", {});
  return true;
}

// Tries the hero's bag, then the master's, then forces the item in. True means the hero's bag took
// it in the normal way; false does not mean lost, since the master may hold it or it may have been
// forced in.
bool THeroObject::AddItemToHeroBag(std::unique_ptr<TUserItem>& item, bool boCanMail) {
  if (!item) return false;
  if (HeroStoreInBag(*this, item)) return true;
  TPlayObject* master = MasterPlayer();
  SysMsg(std::string(kHeroBagFullLine), c_Green, t_Hint);
  // The master's bag took it, so the hero's bag is unchanged and the result is false.
  if (master && master->AddItemToBag(item, boCanMail, 0, false)) return false;
  // Neither bag took it: it stays with the hero all the same.
  if (item) {
    OutErrorLog("hero " + m_sCharName + ": " + item->MakeIndexEx() + " found no place; kept in the hero's bag");
    // The last resort goes past HeroStoreInBag, so none of its messages or labels follow.
    Bagt().AddItemEx(item);
    if (item) OutErrorLog("hero " + m_sCharName + ": " + item->MakeIndexEx() + " could not be kept");
  }
  return false;
}

// Player code that adds to the bag through this override gets the hero's overflow rule; the last
// two arguments are ignored.
bool THeroObject::AddItemToBag(std::unique_ptr<TUserItem>& item, bool boCanMail, std::int32_t, bool) {
  return AddItemToHeroBag(item, boCanMail);
}

void THeroObject::SendAddItem(const TUserItem& item, std::int32_t nParam, std::int32_t) {
  // Any negative position is sent as -1, the value the bag add uses; worn items are sent with
  // their slot number.
  SendHeroAddItem(item, nParam < 0 ? -1 : nParam);
}
void THeroObject::SendUpdateItem(const TUserItem& item, std::int32_t) { SendHeroUpdateItem(&item); }
void THeroObject::SendDelItems(const TUserItem& item, std::int32_t, std::int32_t) { SendHeroDelItems(item); }

void THeroObject::SendHeroAddItem(const TUserItem& item, std::int32_t nPos) {
  // Messages about the hero's items need a living hero and a present master; otherwise they are
  // dropped silently.
  if (m_boDeath || !MasterPlayer()) return;
  SendHeroDefMessage(SM_HEROADDITEM, nPos, 0, 0, 1, UserItemToClient(item, m_sUserID));
}

void THeroObject::SendHeroDelItems(const TUserItem& item) {
  if (m_boDeath || !MasterPlayer()) return;
  SendHeroDefMessage(SM_HERODELITEM, 0, 0, 0, 0, UserItemToClient(item, m_sUserID));
}

// ---- shared steps of the handlers -----------------------------------------------------------------

bool HeroAnswers(THeroObject& h) { return !h.m_boDeath && !h.m_boGhost && h.MasterPlayer() != nullptr; }

// Fills the fields that describe the item being put on or taken off for the script labels. The
// handlers set them just before the labels run and clear them right after, so a later label does
// not find an old item.
void HeroSetTake(TPlayObject& p, const std::string& sName, std::int32_t slot, const std::string& sMakeIndex,
                 std::int32_t nColor) {
  p.m_TakeItemName = sName;
  p.m_CurrItemPos = slot;
  p.m_nPickDropItemMakeIndex = sMakeIndex;
  p.m_sPickDropItemName = sName;
  p.m_nPickDropItemColor = nColor;
}

void HeroClearTake(TPlayObject& p) {
  // The slot in m_CurrItemPos is not reset here, so it is meaningful only between a set and its
  // clear.
  p.m_TakeItemName.clear();
  p.m_nPickDropItemMakeIndex.clear();
  p.m_sPickDropItemName.clear();
  p.m_nPickDropItemColor = 0;
}

void HeroWearLooks(THeroObject& h, std::int32_t slot, bool boTakeOff, bool shieldChanged) {
  // With boTakeOff false the look is read from the body, so the body must be changed before this
  // call. One branch runs: a shield change matters by itself only when the slot is not clothes,
  // weapon or U_DOULI.
  TBody& b = h.Bodyt();
  const bool dress = slot == U_DRESS || slot == U_FDRESS;
  const bool weapon = slot == U_WEAPON || slot == U_FWEAPON;
  if (dress) {
    h.FeatureChanged(0, boTakeOff ? 0 : b.GetClodthID(), 0, false);
    h.FeatureChanged(FC_DRESSEFF, 0, 0, false);
  } else if (weapon) {
    h.FeatureChanged(1, boTakeOff ? 0 : b.GetWeaponID(), 0, false);
    h.FeatureChanged(FC_WEAPONEFF, 0, 0, false);
  } else if (slot == U_DOULI) {
    h.FeatureChanged(13, boTakeOff ? 0 : b.GetCapIndex(), 0, false);
    h.RefShowName();
  } else if (shieldChanged) {
    // Sending the clothes again makes others redraw the hero with the new shield state.
    h.FeatureChanged(0, b.GetClodthID(), 0, false);
  }
}

void HeroLogItem(THeroObject& h, std::int32_t nIdent, const TUserItem& item, const TItem& std,
                 const std::string& sLabel) {
  // Templates without the record flag are not logged.
  if (std.btRecordLog) ItemLog(h, nIdent, item, item.GetMakeIndex(), 1, 1, sLabel);
}

namespace {

// The checks of putting on (property, slot, box slots, wear rules): 1, 0 or -1.
std::int32_t HeroWearChecks(THeroObject& h, std::int32_t slot, const TItem& std, TUserItem& item, bool initAttrs) {
  const TGameConfig* cfg = g_DataConfig.Get();
  // Without a configuration the slot has no custom rule and the built-in ones decide alone.
  bool fits = CheckUserItems(slot, std.StdMode, cfg ? cfg->CustomUserItem(slot) : std::string_view{});
  // The god-bless slots also need their box open, both in the configuration and on this hero.
  if (fits && slot >= U_GODBLESS1 && slot <= U_GODBLESS12)
    fits = cfg && cfg->boQuavItemBoxOpened && h.m_boQuavItemBoxOpened;
  if (!fits || !h.CheckTakeOnItems(slot, std)) return kHeroCodeBad;
  // Asked for by the move from the master's bag; an item from the hero's own bag keeps its
  // attributes as they are.
  if (initAttrs) std.InitSpItemAttr(&item);
  // The last wearable slot is 149, so a higher slot that passed a handler's range test is refused
  // here.
  return slot <= kHeroWearSlotLast ? kHeroCodeOk : kHeroCodeRefused;
}

// What the worn item of a slot allows: 1 (empty or removable), -4 or 0.
std::int32_t HeroWornAllows(THeroObject& h, std::int32_t slot, bool consultList) {
  TUserItem* worn = h.Bodyt().UseItem(slot);
  // An entry with index 0 or less counts as an empty slot, so nothing stands in the way.
  if (!worn || worn->GetwIndex() <= 0) return kHeroCodeOk;
  const TItem* std = UseStdOf(worn);
  // The template's lock holds for all four handlers that change a slot.
  if (std && HeroSlotLocked(*std)) {
    h.SysMsg(std::string(g_sCanotTakeOffItem), c_Red, t_Hint);
    return kHeroCodeLocked;
  }
  // The no-take-off list is consulted for moves with the hero's own bag; the two handlers that
  // deal with the master's bag pass false and skip it.
  if (consultList && HeroNoTakeOffListed(worn->GetwIndex())) {
    h.SysMsg(std::string(g_sCanotTakeOffItem), c_Red, t_Hint);
    return kHeroCodeRefused;
  }
  return kHeroCodeOk;
}

// After a change of the worn items: suit, extended abilities, abilities.
void HeroRecalcWorn(THeroObject& h, bool suit, bool exAbil) {
  // The suit and extended parts are refreshed before the total, and the client gets the result
  // last. The body must already hold its final items.
  if (suit) h.Bodyt().Suit().CalAbil();
  if (exAbil) h.Bodyt().ExAbil().CalAbil();
  h.RecalcAbilitys(false);
  h.SendHeroAbility();
}

}  // namespace

// ---- putting on from the hero's bag ---------------------------------------------------------------

bool THeroObject::ClientTakeOnItems(std::int32_t btWhere, std::string avMakeIndex) {
  // Cleared before any check, so after a refusal the field does not name an item from an earlier
  // request.
  m_sLastTakeOnItemName.clear();
  if (!HeroAnswers(*this)) return false;
  auto fail = [&](std::int32_t code) {
    SendHeroDefMessage(SM_HEROTAKEON_FAIL, code, 0, 0, 0, {});
    return false;
  };
  if (btWhere < 0 || btWhere > kHeroSlotMax) return fail(kHeroCodeBad);
  TUserItem* item = Bagt().GetItems(avMakeIndex);
  const TItem* std = UseStdOf(item);
  // Covers an unknown make index, an item without a template and an entry without the plain bag
  // mark.
  if (!item || !std || item->btWhere != kBagWherePlain) return fail(kHeroCodeRefused);
  if (std->IsContainProp(kHeroPropNoHeroBagWear)) return fail(kHeroCodeRefused);
  // Colour and candle kind are read now, because the bag entry no longer exists when they are
  // used.
  const std::int32_t color = item->GetAddValue(2);
  const std::int32_t newCandle = HeroCandleKind(std);
  // The new item is checked before the worn one, so a misfit is reported as such even when the
  // slot is locked.
  if (std::int32_t code = HeroWearChecks(*this, btWhere, *std, *item, false); code != kHeroCodeOk) return fail(code);
  if (std::int32_t code = HeroWornAllows(*this, btWhere, true); code != kHeroCodeOk) return fail(code);

  std::unique_ptr<TUserItem> old;
  const TItem* oldStd = nullptr;
  if (TUserItem* worn = Bodyt().UseItem(btWhere); worn && worn->GetwIndex() > 0) {
    // The worn item is cloned before InitBody fills the slot; afterwards its data could not be
    // recovered.
    worn->CloneTo(old);
    oldStd = UseStdOf(old.get());
  }
  // The suit part is recalculated when either the new or the old item belongs to a suit, since
  // losing a piece changes it as much as gaining one.
  const bool suit = ItemBelongsToSuit(*std) || (oldStd && ItemBelongsToSuit(*oldStd));
  const bool exAbil = HeroHasExAbil(*item) || (old && HeroHasExAbil(*old));
  const std::int32_t oldCandle = HeroCandleKind(oldStd);
  // The recalculation may switch the magic shield, so its state is kept for comparison later.
  const bool shieldBefore = m_boMagicShield;
  std::string name = GetItemName(*item);
  if (name.empty()) name = std->Name;

  Bodyt().InitBody(btWhere, *item);
  TUserItem* now = Bodyt().UseItem(btWhere);
  // The slot is read back before anything leaves the bag. If it does not hold the wanted item, the
  // bag entry is still there and the request ends as refused.
  if (!now || now->MakeIndexEx() != avMakeIndex) return fail(kHeroCodeRefused);
  // From here on the item pointer is dead; later steps use the body's entry or the values saved
  // above.
  Bagt().DelItem1(avMakeIndex, 1, false, std::string(), 0, false, 0, kUseDelLog, nullptr);
  SendHeroAddItem(*now, btWhere);
  const std::string slotText = std::to_string(btWhere);
  if (old) {
    // The old item becomes an ordinary bag entry; without this mark later requests would refuse
    // it.
    old->btWhere = kBagWherePlain;
    const std::string oldIndex = old->MakeIndexEx();
    const std::string oldName = oldStd ? oldStd->Name : std::string();
    const std::int32_t oldColor = old->GetAddValue(2);
    // A second copy for the labels and the log, because the bag add takes over the first.
    TUserItem shown;
    shown.CloneFrom(old.get());
    AddItemToHeroBag(old, true);
    HeroSetTake(*this, oldName, btWhere, oldIndex, oldColor);
    FuncNpcCallEx("@HeroTakeOff" + slotText, {ItemScriptArg(shown)});
    FuncNpcCallEx("@HeroTakeOffEx", {ItemScriptArg(shown), slotText, oldName, oldIndex});
    HeroClearTake(*this);
    if (oldStd) HeroLogItem(*this, LOG_TakeOffItem, shown, *oldStd, StrFormat("%s|%d|%d", "英雄脱下", btWhere, std->nIdx));
  }
  // Done after the old item's labels, so the abilities are computed from what the body holds after
  // they ran.
  HeroRecalcWorn(*this, suit, exAbil);
  SendHeroDefMessage(SM_HEROTAKEON_OK, btWhere, 0, 0, 0, {});
  // Players nearby are told only when the light changes, for example when a torch kind replaces
  // none.
  if (newCandle != oldCandle) SendRefMsg(RM_CHANGECANDLE, 0, newCandle, 0, 0, "");
  const bool shieldChanged = shieldBefore != m_boMagicShield;
  if (btWhere == U_DRESS || btWhere == U_WEAPON || btWhere == U_DOULI || btWhere == U_FDRESS || shieldChanged)
    HeroWearLooks(*this, btWhere, false, shieldChanged);
  m_sLastTakeOnItemName = name;
  // The take-off labels may have changed the slot, so it is read again and the put-on labels are
  // skipped if it is empty.
  now = Bodyt().UseItem(btWhere);
  if (now) {
    const std::string arg = ItemScriptArg(*now);
    HeroSetTake(*this, std->Name, btWhere, avMakeIndex, color);
    FuncNpcCallEx("@HeroTakeOn" + slotText, {arg});
    FuncNpcCallEx("@HeroTakeOnEx", {arg, slotText, std->Name, avMakeIndex});
    HeroClearTake(*this);
  }
  if (btWhere == kHeroSlotBujuk) CheckDrangonHeart();
  // Read once more, because the put-on labels ran since the last look.
  if ((now = Bodyt().UseItem(btWhere)) != nullptr)
    HeroLogItem(*this, LOG_TakeOnItem, *now, *std, StrFormat("%s|%d", "英雄穿带", btWhere));
  return true;
}

// ---- taking off into the hero's bag ---------------------------------------------------------------

bool THeroObject::ClientTakeOffItems(std::int32_t btWhere, std::string avMakeIndex) {
  m_sLastTakeOffItemName.clear();
  if (!HeroAnswers(*this)) return false;
  auto fail = [&](std::int32_t code) {
    SendHeroDefMessage(SM_HEROTAKEOFF_FAIL_NEW, 0, code, 0, 0, MakeIndexJson(avMakeIndex));
    return false;
  };
  // Nothing may be taken off during a deal.
  if (m_boDealing || btWhere < 0 || btWhere > kHeroSlotMax) return fail(kHeroCodeBad);
  TUserItem* worn = Bodyt().UseItem(btWhere);
  if (!worn || worn->GetwIndex() <= 0) return fail(kHeroCodeEmpty);
  // The slot may have changed since the client sent its request; the make index keeps a late
  // request from removing a different item.
  if (worn->MakeIndexEx() != avMakeIndex) return fail(kHeroCodeRefused);
  const TItem* std = UseStdOf(worn);
  if (!std) return fail(kHeroCodeRefused);
  if (std::int32_t code = HeroWornAllows(*this, btWhere, true); code != kHeroCodeOk) return fail(code);
  // Room is checked before the body is touched, so the item can normally land in the hero's own
  // bag.
  if (!IsEnoughBag(1)) return fail(kHeroCodeBagFull);

  std::string name = GetItemName(*worn);
  if (name.empty()) name = std->Name;
  const bool candle = HeroCandleKind(std) != 0;
  const bool shieldBefore = m_boMagicShield;
  std::unique_ptr<TUserItem> copy;
  // The copy lives on after the slot is emptied. It goes into the bag, while the one called shown
  // stays behind for the labels and the log.
  worn->CloneTo(copy);
  copy->btWhere = kBagWherePlain;
  const std::int32_t color = copy->GetAddValue(2);
  const bool exAbil = HeroHasExAbil(*copy);
  TUserItem shown;
  shown.CloneFrom(copy.get());
  // Sent before the bag add announces the same make index, so the client sees the item leave the
  // slot first and appear in the bag second.
  SendHeroDelItems(*copy);
  Bodyt().DelPosItem(btWhere, false, std::string());
  AddItemToHeroBag(copy, true);

  HeroRecalcWorn(*this, ItemBelongsToSuit(*std), exAbil);
  SendHeroDefMessage(SM_HEROTAKEOFF_OK, btWhere, 0, 0, 0, {});
  // An item that gave a shown light has gone, so the candle kind falls to 0.
  if (candle) SendRefMsg(RM_CHANGECANDLE, 0, 0, 0, 0, "");
  const bool shieldChanged = shieldBefore != m_boMagicShield;
  if (btWhere == U_DRESS || btWhere == U_WEAPON || btWhere == U_DOULI || shieldChanged)
    HeroWearLooks(*this, btWhere, true, shieldChanged);
  m_sLastTakeOffItemName = name;
  const std::string slotText = std::to_string(btWhere);
  // The labels run with the body, bag and abilities already changed, and see the move as complete.
  HeroSetTake(*this, std->Name, btWhere, avMakeIndex, color);
  FuncNpcCallEx("@HeroTakeOff" + slotText, {ItemScriptArg(shown)});
  FuncNpcCallEx("@HeroTakeOffEx", {ItemScriptArg(shown), slotText, std->Name, avMakeIndex});
  HeroClearTake(*this);
  if (btWhere == kHeroSlotBujuk) CheckDrangonHeart();
  HeroLogItem(*this, LOG_TakeOffItem, shown, *std, StrFormat("%s|%d", "英雄脱下", btWhere));
  return true;
}

// ---- between the two bags ---------------------------------------------------------------------------

void THeroObject::Client_HumBagItemToHeroBag(const std::string& sMakeIndex) {
  if (!HeroAnswers(*this)) return;
  TPlayObject* master = MasterPlayer();
  auto fail = [&] { SendHeroDefMessage(SM_HUMBAGITEMTOHEROBAG_FAIL_NEW, 0, 0, 0, 0, MakeIndexJson(sMakeIndex)); };
  try {
    TUserItem* item = master->Bagt().GetItems(sMakeIndex);
    const TItem* std = UseStdOf(item);
    if (!item || !std || item->btWhere != kBagWherePlain) return fail();
    // The hero's free room is tested first, so a full bag gets its own line besides the failure
    // message.
    if (!IsEnoughBag(1)) {
      SysMsg(std::string(kHeroBagFullLine), c_Green, t_Hint);
      return fail();
    }
    std::unique_ptr<TUserItem> copy;
    item->CloneTo(copy);
    TUserItem shown;
    shown.CloneFrom(item);
    // HeroStoreInBag is called directly on purpose: AddItemToHeroBag would pass an overflow back
    // to the master, who still holds the original, and the item would exist twice.
    if (!HeroStoreInBag(*this, copy)) return fail();
    // The original goes after the hero holds the copy; a refused store therefore leaves the
    // master's bag untouched.
    master->Bagt().DelItem1(sMakeIndex, 1, false, std::string(), 0, false, 0, kUseDelLog, nullptr);
    master->SendDelItems(shown, 0);
    master->WeightChanged();
    HeroLogItem(*this, LOG_HUMTOHERO, shown, *std, "玩家背包到英雄背包");
  } catch (const std::exception&) {
    OutDebugLog(StrFormat("THeroObject.Client_HumBagItemToHeroBag %s %s %d", master->m_sCharName.c_str(),
                          sMakeIndex.c_str(), 0));
  }
}

void THeroObject::Client_HeroBagItemToHumBag(const std::string& sMakeIndex) {
  if (!HeroAnswers(*this)) return;
  TPlayObject* master = MasterPlayer();
  try {
    TUserItem* item = Bagt().GetItems(sMakeIndex);
    const TItem* std = UseStdOf(item);
    if (!item || !std || item->btWhere != kBagWherePlain) {
      SendHeroDefMessage(SM_HEROBAGTOHUMBAGITEM_FAIL, 0, 0, 0, 0, MakeIndexJson(sMakeIndex));
      return;
    }
    // This time the room that counts is the master's, though the notice is sent through the hero.
    if (!master->IsEnoughBag(1)) {
      SysMsg(std::string(kHeroBagFullLine), c_Green, t_Hint);
      return;
    }
    std::unique_ptr<TUserItem> copy;
    item->CloneTo(copy);
    TUserItem shown;
    shown.CloneFrom(item);
    // The copy is offered first. If the master's bag refuses it, the hero's entry has not been
    // touched.
    if (!master->AddItemToBag(copy, true, 0, false)) {
      SendHeroDefMessage(SM_HEROBAGTOHUMBAGITEM_FAIL, 0, 0, 0, 0, MakeIndexJson(sMakeIndex));
      return;
    }
    Bagt().DelItem1(sMakeIndex, 1, false, std::string(), 0, false, 0, kUseDelLog, nullptr);
    // Uses the copy, because the entry was deleted one line earlier.
    SendHeroDelItems(shown);
    WeightChanged();
    HeroLogItem(*this, LOG_HEROTOHUM, shown, *std, "英雄背包到玩家背包");
  } catch (const std::exception&) {
    OutDebugLog(StrFormat("THeroObject.Client_HeroBagItemToHumBag %s %s %d", master->m_sCharName.c_str(),
                          sMakeIndex.c_str(), 0));
  }
}

// ---- the master's bag and the hero's body ---------------------------------------------------------

void THeroObject::Client_HumBagToHeroBody(std::int32_t btWhere, const std::string& sMakeIndex,
                                          const std::string& sItemName) {
  const TGameConfig* cfg = g_DataConfig.Get();
  // With the configuration switch off the request is ignored without an answer.
  if (!cfg || !cfg->boHumToHeroBag || !HeroAnswers(*this)) return;
  TPlayObject* master = MasterPlayer();
  if (sMakeIndex.empty() || sItemName.empty() || btWhere < 0 || btWhere > kHeroSlotMax) {
    OutDebugLog(StrFormat("Client_HumBagToHeroBody Error：ChrName %s Items %s MakeIndex %s Pos %d", m_sCharName.c_str(),
                          sItemName.c_str(), sMakeIndex.c_str(), btWhere));
    return;
  }
  TUserItem* item = master->Bagt().GetItems(sMakeIndex);
  const TItem* std = UseStdOf(item);
  // A missing item or template is written to the debug log and the client gets no failure code,
  // unlike the checks further down.
  if (!item || !std || item->btWhere != kBagWherePlain) {
    OutDebugLog(StrFormat("ClientHeroTakeOnItems StdItem = nil %s, %s, %s", m_sCharName.c_str(), sItemName.c_str(),
                          sMakeIndex.c_str()));
    return;
  }
  auto fail = [&](std::int32_t code) { SendHeroDefMessage(SM_HEROTAKEON_FAIL, code, 0, 0, 0, {}); };
  // This route tests property 8, while putting on from the hero's own bag tests property 19.
  if (std->IsContainProp(kHeroPropNoHero)) {
    SysMsg(StrFormat("“%s”禁止英雄使用！！！", std->Name.c_str()), c_Red, t_World);
    return fail(kHeroCodeRefused);
  }
  // True asks for the item's special attributes to be initialised before it is worn.
  if (std::int32_t code = HeroWearChecks(*this, btWhere, *std, *item, true); code != kHeroCodeOk) return fail(code);
  if (std::int32_t code = HeroWornAllows(*this, btWhere, false); code != kHeroCodeOk) return fail(code);
  const std::int32_t color = item->GetAddValue(2);
  const std::int32_t newCandle = HeroCandleKind(std);
  std::unique_ptr<TUserItem> old;
  const TItem* oldStd = nullptr;
  if (TUserItem* worn = Bodyt().UseItem(btWhere); worn && worn->GetwIndex() > 0) {
    // Saved before InitBody replaces it, as in ClientTakeOnItems.
    worn->CloneTo(old);
    oldStd = UseStdOf(old.get());
  }
  const bool exAbil = HeroHasExAbil(*item) || (old && HeroHasExAbil(*old));
  const std::int32_t oldCandle = HeroCandleKind(oldStd);
  const bool shieldBefore = m_boMagicShield;
  // The master's client must be told which item left, and by then the entry is gone.
  TUserItem moved;
  moved.CloneFrom(item);

  Bodyt().InitBody(btWhere, *item);
  TUserItem* now = Bodyt().UseItem(btWhere);
  // The same proof as on the other route: the master loses the item only after the slot really
  // shows it.
  if (!now || now->MakeIndexEx() != sMakeIndex) return fail(kHeroCodeRefused);
  master->Bagt().DelItem1(sMakeIndex, 1, false, std::string(), 0, false, 0, kUseDelLog, nullptr);
  master->SendDelItems(moved, 0);
  master->WeightChanged();
  SendHeroAddItem(*now, btWhere);
  const std::string slotText = std::to_string(btWhere);
  if (old) {
    old->btWhere = kBagWherePlain;
    const std::string oldIndex = old->MakeIndexEx();
    const std::string oldName = oldStd ? oldStd->Name : std::string();
    const std::int32_t oldColor = old->GetAddValue(2);
    TUserItem shown;
    shown.CloneFrom(old.get());
    // The fields are filled on hero and master alike, and both are cleared again once the take-off
    // labels are done.
    HeroSetTake(*this, oldName, btWhere, oldIndex, oldColor);
    HeroSetTake(*master, oldName, btWhere, oldIndex, oldColor);
    // This label runs while the old item is in neither bag nor on the body; only the local pointer
    // holds it.
    FuncNpcCallEx("@HeroTakeOffExchange", {ItemScriptArg(shown), slotText, oldIndex});
    // Measured after the label, which may have filled or freed cells.
    const bool toHeroBag = IsEnoughBag(1);
    if (toHeroBag)
      AddItemToHeroBag(old, true);
    else if (!master->AddItemToBag(old, true, 0, false) && old)
      AddItemToHeroBag(old, true);  // kept all the same
    // Records on both players where the old item was headed, true for the hero's bag, before the
    // remaining take-off labels run.
    m_TakeOffToBag = master->m_TakeOffToBag = toHeroBag;
    FuncNpcCallEx("@HeroTakeOff" + slotText, {ItemScriptArg(shown)});
    FuncNpcCallEx("@HeroTakeOffEx", {ItemScriptArg(shown), slotText, oldName, oldIndex});
    HeroClearTake(*this);
    HeroClearTake(*master);
    if (oldStd) HeroLogItem(*this, LOG_TakeOffItem, shown, *oldStd, StrFormat("%s|%d|%d", "英雄脱下", btWhere, std->nIdx));
  }
  // The suit part is always recalculated on this route, so suit membership is not tested here.
  HeroRecalcWorn(*this, true, exAbil);
  SendHeroDefMessage(SM_HEROTAKEON_OK, btWhere, 0, 0, 0, {});
  if (newCandle != oldCandle) SendRefMsg(RM_CHANGECANDLE, 0, newCandle, 0, 0, "");
  // The name stored, and passed to the put-on label below, is the one from the request rather than
  // the template's.
  m_sLastTakeOnItemName = sItemName;
  const bool shieldChanged = shieldBefore != m_boMagicShield;
  if (btWhere == U_DRESS || btWhere == U_WEAPON || btWhere == U_DOULI || btWhere == U_FDRESS ||
      btWhere == U_FWEAPON || shieldChanged)
    HeroWearLooks(*this, btWhere, false, shieldChanged);
  if ((now = Bodyt().UseItem(btWhere)) != nullptr) {
    const std::string arg = ItemScriptArg(*now);
    HeroSetTake(*this, std->Name, btWhere, sMakeIndex, color);
    FuncNpcCallEx("@HeroTakeOn" + slotText, {arg});
    FuncNpcCallEx("@HeroTakeOnEx", {arg, slotText, sItemName, sMakeIndex});
    HeroClearTake(*this);
  }
  if (btWhere == kHeroSlotBujuk) CheckDrangonHeart();
  if ((now = Bodyt().UseItem(btWhere)) != nullptr)
    HeroLogItem(*this, LOG_TakeOnItem, *now, *std, StrFormat("%s|%d", "英雄穿带", btWhere));
}

void THeroObject::Client_HeroBodyToHumBag(std::int32_t btWhere, const std::string& sMakeIndex) {
  const TGameConfig* cfg = g_DataConfig.Get();
  // Bound to the same configuration switch as the move in the other direction.
  if (!cfg || !cfg->boHumToHeroBag || !HeroAnswers(*this)) return;
  TPlayObject* master = MasterPlayer();
  auto fail = [&](std::int32_t code) {
    SendHeroDefMessage(SM_HEROTAKEOFF_FAIL_NEW, 0, code, 0, 0, MakeIndexJson(sMakeIndex));
  };
  if (btWhere < 0 || btWhere > kHeroSlotMax) return fail(kHeroCodeBad);
  TUserItem* worn = Bodyt().UseItem(btWhere);
  if (!worn || worn->GetwIndex() <= 0) return fail(kHeroCodeEmpty);
  if (worn->MakeIndexEx() != sMakeIndex) return fail(kHeroCodeRefused);
  const TItem* std = UseStdOf(worn);
  if (!std) return fail(kHeroCodeRefused);
  if (std::int32_t code = HeroWornAllows(*this, btWhere, false); code != kHeroCodeOk) return fail(code);
  // The item goes to the master, so the master's room decides and the hero's own bag may be full.
  if (!master->IsEnoughBag(1)) return fail(kHeroCodeBagFull);

  const bool candle = HeroCandleKind(std) != 0;
  const bool shieldBefore = m_boMagicShield;
  std::unique_ptr<TUserItem> copy;
  worn->CloneTo(copy);
  copy->btWhere = kBagWherePlain;
  const std::int32_t color = copy->GetAddValue(2);
  TUserItem shown;
  shown.CloneFrom(copy.get());
  const std::string slotText = std::to_string(btWhere);
  HeroSetTake(*this, std->Name, btWhere, sMakeIndex, color);
  // The exchange label runs before anything has moved, while the item is still worn.
  FuncNpcCallEx("@HeroTakeOffExchange", {ItemScriptArg(shown), slotText, sMakeIndex});
  // The master gets the copy before the body is touched. If the add fails, the item stays worn,
  // and clearing the fields is all there is to undo.
  if (!master->AddItemToBag(copy, true, 0, false)) {
    HeroClearTake(*this);
    return fail(kHeroCodeBagFull);
  }
  SendHeroDelItems(shown);
  Bodyt().DelPosItem(btWhere, false, std::string());
  // False tells that the item went to the master's bag instead of the hero's.
  m_TakeOffToBag = false;
  // Reads the kept copy, since the other one now belongs to the master's bag.
  HeroRecalcWorn(*this, ItemBelongsToSuit(*std), HeroHasExAbil(shown));
  SendHeroDefMessage(SM_HEROTAKEOFF_OK, btWhere, 0, 0, 0, {});
  if (candle) SendRefMsg(RM_CHANGECANDLE, 0, 0, 0, 0, "");
  const bool shieldChanged = shieldBefore != m_boMagicShield;
  if (btWhere == U_DRESS || btWhere == U_WEAPON || btWhere == U_DOULI || btWhere == U_FDRESS ||
      btWhere == U_FWEAPON || shieldChanged)
    HeroWearLooks(*this, btWhere, false, shieldChanged);
  // The second set of labels runs with the move finished; the fields set before the exchange label
  // still describe the item.
  FuncNpcCallEx("@HeroTakeOff" + slotText, {ItemScriptArg(shown)});
  FuncNpcCallEx("@HeroTakeOffEx", {ItemScriptArg(shown), slotText, std->Name, sMakeIndex});
  HeroClearTake(*this);
  if (btWhere == kHeroSlotBujuk) CheckDrangonHeart();
  HeroLogItem(*this, LOG_TakeOffItem, shown, *std, StrFormat("%s|%d", "英雄脱下进玩家背包", btWhere));
}

}  // namespace quarn
