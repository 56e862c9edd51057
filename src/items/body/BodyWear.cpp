// Durability: wear from blows and hits, repairs, amulets and rings, the
// HP/MP stone. Durability counts in thousandths of the shown value.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/GameEnums.h"
#include "items/bag/BagOwner.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/exabil/ExAbil.h"
#include "items/suit/Suit.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {
inline constexpr const char* kZeroDuraLabel = "耐久为0消失";
inline constexpr const char* kStoneGoneLabel = "血石持久消失";
inline constexpr const char* kPickName = "鹤嘴锄";
inline constexpr int kPropNoRepair = 4;

// Rounds to the nearest whole number; in the default rounding mode a tie goes to the even one, so
// 2500 / 1000 gives 2 and 3500 / 1000 gives 4.
std::int32_t RoundDiv(std::int32_t v, double d) { return static_cast<std::int32_t>(std::nearbyint(v / d)); }

bool NeverWears(const TUserItem& it) { return (it.GetAddValue(kAddFlags) & kFlagNeverWears) != 0; }
bool NoRepair(const TUserItem& it) { return (it.GetAddValue(kAddFlags) & kFlagNoRepair) != 0; }

// Case-insensitive comparison of ASCII letters; other bytes compare as they are.
bool SameTextIgnoreCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lo = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
           return lo(x) == lo(y);
         });
}
}  // namespace

// Strength is taken off the damage first, then the rate is applied as a percentage: damage 12,
// strength 2 and rate 250 cost 25. Strength at or above the damage costs nothing. The subtraction
// is done in 64 bits so that extreme values cannot overflow.
std::int32_t WearLoss(std::int32_t nDamage, std::int32_t nStrength, std::int32_t nRate) {
  const std::int64_t eff = std::max<std::int64_t>(0, static_cast<std::int64_t>(nDamage) - nStrength);
  return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(eff) / 100.0 * nRate));
}

// An item that wore down to 0 on the shown page: the client is told, the log
// written, the item freed and the slot's looks refreshed.
void TBody::BreakWornItem(int slot, bool dressPass, bool& broke) {
  TSlotRef& ref = Getpm_UseItems()[slot];
  broke = true;
  // With disposal switched off the item stays in its slot at 0, but broke is still set, so the
  // caller recalculates in both cases.
  if (!g_DataConfig->bDisposeItemFrmChiJiu) {
    ref->SetDura(0);
    return;
  }
  // Ownership leaves the slot first, so the slot is already empty when the looks are refreshed.
  // The item itself lives on until the log and the client message have read it.
  std::unique_ptr<TUserItem> gone = std::move(ref);
  const TItem* std = StdOf(gone.get());
  if (std && std->btRecordLog) LogRemoval(LOG_ZeroDura, *gone, kZeroDuraLabel);
  m_baseObj->SendDelItems(*gone, 0, true, 0);
  gone.reset();
  if (dressPass) {
    m_baseObj->FeatureChanged(0, 0);
    m_baseObj->FeatureChanged(FC_DRESSEFF, 0);
  } else {
    m_baseObj->FeatureChanged(slot, 0);
  }
}

// The slot must be occupied, since the item is used without a check; DoDamageItems makes sure of
// that before each call.
void TBody::WearSlot(int slot, std::int32_t damage, bool dressPass, bool& broke) {
  TUserItem* it = Getpm_UseItems()[slot].get();
  const std::int32_t before = it->GetDura();
  const std::int32_t dura = before - WearLoss(damage, it->GetValue(kValStrength), g_DataConfig->nDescChiJiuAdd);
  const std::string suffix = std::to_string(slot);
  bool gone = false;
  if (dura > 0) {
    it->SetDura(dura);
  } else {
    BreakWornItem(slot, dressPass, broke);
    // BreakWornItem may have freed the item, so the old pointer must not be used again and the
    // slot is read anew.
    it = Getpm_UseItems()[slot].get();
    gone = it == nullptr;
    if (it) it->SetDura(0);
    m_baseObj->FuncNpcCall("@ItemDamage" + suffix, {});
  }
  const std::int32_t after = std::max(dura, 0);
  // Compares the rounded thousands the player sees. Going from 2510 to 2490 turns 3 into 2, which
  // sends the item and calls the label with "2"; going from 2490 to 2470 stays silent.
  if (RoundDiv(before, 1000) != RoundDiv(after, 1000)) {
    if (!gone) {
      // The @ItemDamage script may have emptied or refilled the slot, so the item is fetched once
      // more before it is sent.
      if (TUserItem* still = Getpm_UseItems()[slot].get()) m_baseObj->SendUpdateItem(*still);
    }
    m_baseObj->FuncNpcCall("@durachange" + suffix, {std::to_string(RoundDiv(after, 1000))});
  }
}

// Wears the dress on each call and then gives the other slots, except the weapon, a random chance
// to wear. A rate of zero or less turns wear off altogether.
void TBody::DoDamageItems() {
  if (g_DataConfig->nDescChiJiuAdd <= 0 || !OwnerValid()) return;
  TBaseObject& o = *m_baseObj->OwnerObject();
  std::int64_t damage = GameRandom(10) + 5;
  if (o.GetNewPosionTime(1) > 0) damage *= o.GetNewPosionVal(1);
  // The poison value can multiply the damage beyond 32 bits or below zero, so it is clamped before
  // it is narrowed.
  const auto dmg = static_cast<std::int32_t>(std::clamp<std::int64_t>(damage, 0, INT32_MAX));
  bool broke = false;
  {
    std::lock_guard g(m_Lock);
    const TUserItem* dress = Getpm_UseItems()[U_DRESS].get();
    if (dress && dress->GetwIndex() > 0 && dress->GetDura() > 0 && !NeverWears(*dress)) WearSlot(U_DRESS, dmg, true, broke);
    const bool boxes = g_DataConfig->boQuavItemBoxDecDura;
    for (int s = 0; s <= U_MAXITEMCOUNT; ++s) {
      // The weapon wears through DoDamageWeapon instead. The slots from U_GODBLESS1 to
      // U_GODBLESS12 wear only when the configuration allows it.
      if (s == U_WEAPON || (!boxes && s >= U_GODBLESS1 && s <= U_GODBLESS12)) continue;
      // The slot is read again on each turn, because scripts called from WearSlot for an earlier
      // slot may have changed what is worn.
      const TUserItem* it = Getpm_UseItems()[s].get();
      if (!it || it->GetwIndex() < 1 || GameRandom(8) != 0) continue;
      if (it->GetDura() < 1 || NeverWears(*it)) continue;
      if (const TItem* std = StdOf(it)) {
        if ((std->StdMode == 7 && std->Shape == 0) || std->StdMode == 25 || std->StdMode == 96) continue;
      }
      if (m_baseObj->CheckRingL(s)) continue;
      WearSlot(s, dmg, false, broke);
    }
  }
  // One request after the loop covers however many items broke in this call.
  if (broke) m_baseObj->SetRecal();
}

void TBody::DoDamageWeapon(std::int32_t nDamage, bool boMining) {
  if (g_DataConfig->nDescChiJiuAdd <= 0 || !OwnerValid()) return;
  std::int32_t before = 0, after = 0;
  {
    std::lock_guard g(m_Lock);
    TSlotRef& ref = Getpm_UseItems()[U_WEAPON];
    if (!ref || ref->GetwIndex() < 1 || NeverWears(*ref)) return;
    const TItem* std = StdOf(ref.get());
    // The pick wears only while mining; ordinary blows with it cost no durability.
    if (!boMining && std && SameTextIgnoreCase(std->Name, kPickName)) return;
    before = ref->GetDura();
    const std::int32_t dura =
        before - WearLoss(nDamage, ref->GetValue(kValStrength), g_DataConfig->nDescChiJiuAdd);
    if (dura > 0) {
      ref->SetDura(dura);
      after = dura;
    } else {
      ref->SetDura(0);
      if (g_DataConfig->bDisposeItemFrmChiJiu) {
        std::unique_ptr<TUserItem> gone = std::move(ref);
        if (std && std->btRecordLog == 1) LogRemoval(LOG_ZeroDura, *gone, kZeroDuraLabel);
        m_baseObj->SendDelItems(*gone, 0, true, 0);
        // The flag has to be read before the item is freed. The suit and extra abilities are
        // worked out afterwards, so they no longer count the weapon, and the general recalculation
        // follows them.
        const bool hadEx = gone->GetAddValue(kAddHasExAbil) > 0;
        gone.reset();
        if (std && ItemBelongsToSuit(*std)) m_Suit->CalAbil();
        if (hadEx) m_ExAbil->CalAbil();
        m_baseObj->FeatureChanged(1, 0);
        m_baseObj->FeatureChanged(FC_WEAPONEFF, 0);
        m_baseObj->RecalcAbilitys();
        m_baseObj->SendAbility();
      }
    }
  }
  // Steps of 300 make weapon updates finer than the steps of 1000 used for other items: 1960 to
  // 1940 turns 7 into 6 and is sent. When the weapon broke, after is still 0.
  if (RoundDiv(before, 300) != RoundDiv(after, 300)) {
    if (const TUserItem* w = UseItem(U_WEAPON)) m_baseObj->SendUpdateItem(*w);
  }
}

// Fills the item to its maximum at no loss of that maximum. False means nothing changed, which
// includes an item that is already full.
bool TBody::Repair(TUserItem* item) {
  if (!item || !OwnerValid()) return false;
  std::lock_guard g(m_Lock);
  const TItem* std = StdOf(item);
  if (item->GetwIndex() <= 0 || item->GetDura() >= item->DuraMax || !std || std->IsContainProp(kPropNoRepair) ||
      NoRepair(*item))
    return false;
  item->SetDura(item->DuraMax);
  m_baseObj->SendUpdateItem(*item);
  return true;
}

bool TBody::RepairAll() {
  if (!OwnerValid()) return false;
  std::lock_guard g(m_Lock);
  TPageView page = Getpm_UseItems();
  bool any = false, wasBroken = false;
  for (int s = 0; s <= U_MAXITEMCOUNT; ++s) {
    TUserItem* it = page[s].get();
    if (!it || it->GetwIndex() <= 0 || it->GetDura() >= it->DuraMax || NoRepair(*it)) continue;
    const TItem* std = StdOf(it);
    if (!std || std->StdMode == 96 || std->StdMode == 25 || std->IsContainProp(kPropNoRepair)) continue;
    // Abilities are recalculated only if some item stood at zero; topping up an item that still
    // had durability needs just its own update.
    if (it->GetDura() <= 0) wasBroken = true;
    it->SetDura(it->DuraMax);
    m_baseObj->SendUpdateItem(*it);
    any = true;
  }
  if (wasBroken) {
    m_baseObj->RecalcAbilitys();
    m_baseObj->SendAbility();
  }
  return any;
}

bool TBody::RepairWeaponDecDura() {
  if (!OwnerValid()) return false;
  std::lock_guard g(m_Lock);
  TUserItem* w = Occupied(U_WEAPON);
  // At least 500 must be missing, half a shown point: 9600 of 10000 lacks only 400 and is refused.
  if (!w || w->DuraMax - w->GetDura() < 500) return false;
  if (w->DuraMax > 4500) w->DuraMax = std::max(w->DuraMax - 1000, 5000);
  if (w->DuraMax < 0) w->DuraMax = 0;
  w->SetDura(w->DuraMax);
  m_baseObj->SendUpdateItem(*w);
  return true;
}

// Leaves the maximum untouched and does not look at the no-repair marks. It succeeds for a full
// weapon too, so false means there was no owner or no weapon.
bool TBody::SuperRepairWeapon() {
  if (!OwnerValid()) return false;
  std::lock_guard g(m_Lock);
  TUserItem* w = Occupied(U_WEAPON);
  if (!w) return false;
  w->SetDura(w->DuraMax);
  m_baseObj->SendUpdateItem(*w);
  m_baseObj->SysMsg(g_DataConfig->g_sWeaponRepairSuccess, c_Green, t_Hint);
  return true;
}

// Returns the slot only when the item is used up, and leaves it there at 0 for the caller to
// remove or keep. Null means either that the request was refused or that durability remains and
// the client has been told. Both callers hold m_Lock around the call and while they use the
// reference.
TBody::TSlotRef* TBody::SpendDura(std::int32_t nCount, int slot, const char* sWhere) {
  if (!OwnerValid() || !SlotOk(slot, sWhere)) return nullptr;
  TSlotRef& ref = Getpm_UseItems()[slot];
  if (!ref || ref->GetwIndex() < 1) return nullptr;
  // Spending exactly what is left counts as used up: 300 out of 300 goes on to the lines below.
  if (nCount < ref->GetDura()) {
    ref->DecDura(nCount);
    m_baseObj->SendUpdateItem(*ref);
    return nullptr;
  }
  ref->SetDura(0);
  return &ref;
}

void TBody::UseAmulet(std::int32_t nCount, int slot) {
  std::lock_guard g(m_Lock);
  TSlotRef* ref = SpendDura(nCount, slot, "UseAmulet");
  if (!ref) return;
  // The message reads the item, so it must go out before the slot is reset.
  m_baseObj->SendDelItems(**ref, 0, false, 0);
  ref->reset();
}

void TBody::UseRing(std::int32_t nCount, int slot) {
  std::lock_guard g(m_Lock);
  TSlotRef* ref = SpendDura(nCount, slot, "UseRing");
  if (!ref) return;
  // A spent ring is either removed or kept at 0. SpendDura sent no update for the zero, so each
  // branch has to tell the client itself.
  if (g_DataConfig->bDelReliveRingNoDura) {
    m_baseObj->SendDelItems(**ref, 0, false, 0);
    ref->reset();
    m_baseObj->FeatureChanged(slot, 0);
  } else {
    m_baseObj->SendUpdateItem(**ref);
  }
  m_baseObj->RecalcAbilitys();
}

// Shape picks the settings: 1 restores HP, 2 restores MP and 3 both. The flag changed is only ever
// set to true, so the caller must initialise it.
void TBody::DoPlayerHMPFrmStone(bool& changed) {
  if (!OwnerValid()) return;
  TBaseObject& o = *m_baseObj->OwnerObject();
  if (o.m_boDeath) return;
  std::lock_guard g(m_Lock);
  TUserItem* stone = Occupied(U_CHARM);
  const TItem* std = StdOf(stone);
  if (!std || (std->StdMode != 7 && std->StdMode != 63) || std->Shape < 1 || std->Shape > 3) return;
  const TGameConfig& c = *g_DataConfig;
  struct TStoneSet {
    std::int32_t low, delay;
    bool addInt, addRate;
    std::int32_t add, cost;
  };
  const TStoneSet set = std->Shape == 1   ? TStoneSet{c.nQxHPLowValue, c.nQxHPAddDelay, c.bQxHpAddInt, c.bQxHpAddRade,
                                                    c.nQxHpAddValue, c.nQxChiJiuDesc}
                        : std->Shape == 2 ? TStoneSet{c.nHMMPLowValue, c.nHMMPAddDelay, c.bHMMPAddInt, c.bHMMPAddRade,
                                                      c.nHMMPAddValue, c.nHMChiJiuDesc}
                                          : TStoneSet{c.nMXHMPLowValue, c.nMXHMPAddDelay, c.bMXHMPAddInt,
                                                      c.bMXHMPAddRade, c.nMXHMPAddValue, c.nMXChiJiuDesc};
  const Tick now = GetTickCount64();
  if (TickSince(now, m_ItemDoHpOrMpDelay) < static_cast<Tick>(std::max(set.delay, 0))) return;
  // The delay starts again even when neither value turns out to be low, so the levels are looked
  // at no more than once per delay.
  m_ItemDoHpOrMpDelay = now;
  std::int64_t amount = set.addInt ? set.add : 0;
  // The percentage replaces the fixed amount when both are switched on. It is taken from the
  // stone's maximum durability: 5 percent of 20000 restores 1000.
  if (set.addRate) amount = static_cast<std::int64_t>(std::nearbyint(stone->DuraMax / 100.0 * set.add));
  MyAbil& ab = o.Abil();
  bool done = false;
  if (std->Shape == 1 || std->Shape == 3) {
    // The low value is a percentage of the maximum: with 1000 HP and a setting of 50, healing
    // starts below 500. The sum is capped at the maximum.
    if (ab.GetHP() < static_cast<std::int64_t>(std::nearbyint(ab.GetMaxHP() / 100.0 * set.low))) {
      ab.SetHp(std::min(ab.GetHP() + amount, ab.GetMaxHP()));
      done = true;
    }
  }
  if (std->Shape == 2 || std->Shape == 3) {
    if (ab.GetMP() < static_cast<std::int64_t>(std::nearbyint(ab.GetMaxMP() / 100.0 * set.low))) {
      ab.SetMp(std::min(ab.GetMP() + amount, ab.GetMaxMP()));
      done = true;
    }
  }
  if (!done) return;
  changed = true;
  // A stone of StdMode 63 restores without losing durability. The other kind pays once per use,
  // even when shape 3 filled both HP and MP.
  if (std->StdMode == 63) return;
  stone->DecDura(set.cost);
  m_baseObj->SendUpdateItem(*stone);
  if (stone->GetDura() > 0) return;
  m_baseObj->SendDelItems(*stone, 0, false, 0);
  DelPosItem(U_CHARM, false, kStoneGoneLabel);
  m_baseObj->RecalcAbilitys();
  m_baseObj->SendAbility();
}

}  // namespace quarn
