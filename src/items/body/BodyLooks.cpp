// The looks of the owner's feature: dress, weapon, helmet, shield, effects
// and the feature text.
#include <cstdint>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/records/UserItem.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {
// Works out the shape and effect numbers that the owner's figure is drawn with, part by part. For
// dress, weapon and shield the getters try a temporary show shape from the owner's TBodyPowers
// first, through ShapeInForce, and then fall back to the item in the slot that GetWhere picks. The
// item's shape or AniCount comes from its definition, and a per-item feature change can replace
// some of those shapes. GetDescLooks gives the dress, weapon and cap results in one pass over the
// page, repeating the getters' rules inline, so a rule changed in a getter has to be changed there
// as well.
enum : int { kShowDress = 0, kShowWeapon = 1, kShowDressEff = 2, kShowWeaponEff = 3, kShowShield = 4, kShowShieldEff = 5 };
// Property numbers looked up with IsContainProp. 103 and 101 are tested on the dress and hide
// another part, the weapon and the cap; 105 is tested on the shield itself.
inline constexpr int kPropHidesWeapon = 103;
inline constexpr int kPropHidesHelmet = 101;
inline constexpr int kPropHidesShield = 105;
}  // namespace

// A show shape counts only while both its shape and its tick are above 0. Mode 0 then applies
// without further conditions, mode 1 makes a dress shape yield to a shown fashion dress, and other
// modes never apply. With shape 40, tick 10 and mode 1, a weapon shape is in force, but a dress
// shape is not while GetWhere(U_DRESS) leads to the fashion slot.
bool TBody::ShapeInForce(int i) {
  if (!OwnerValid()) return false;
  const TBodyPowers& p = m_baseObj->BodyPowers();
  const std::size_t k = static_cast<std::size_t>(i);
  if (p.m_nShowShape[k] <= 0 || p.m_nShowTick[k] <= 0) return false;
  const std::int32_t mode = p.m_nShowFirst[k];
  if (mode == 0) return true;
  if (mode != 1) return false;
  return i != kShowDress || !ShowsFashion() || GetWhere(U_DRESS) == U_DRESS;
}

// The feature change stored for this very item, keyed by its make-index text, wins over the Shape
// that its definition gives.
std::int32_t TBody::ItemShape(const TUserItem* item, const TItem& std) {
  std::int32_t shape = 0;
  if (item && m_baseObj && m_baseObj->GetPlayerItemFearture(item->MakeIndexEx(), shape)) return shape;
  return static_cast<std::int32_t>(std.Shape);
}

std::int32_t TBody::GetClodthID() {
  if (ShapeInForce(kShowDress)) return m_baseObj->BodyPowers().m_nShowShape[kShowDress];
  const TUserItem* it = UseItem(GetWhere(U_DRESS));
  const TItem* std = StdOf(it);
  return std ? ItemShape(it, *std) : 0;
}

std::int32_t TBody::GetClodthEff() {
  if (ShapeInForce(kShowDressEff)) return m_baseObj->BodyPowers().m_nShowShape[kShowDressEff];
  const TItem* std = StdOf(UseItem(GetWhere(U_DRESS)));
  return std ? std->AniCount : 0;
}

// The order decides what is seen: show shape, then the item's own feature change, then the dress
// property that hides the weapon, then the definition's Shape. ItemShape is not used because the
// hiding test has to sit between its two steps; a weapon with a feature change therefore stays
// visible under a hiding dress.
std::int32_t TBody::GetWeaponID() {
  if (ShapeInForce(kShowWeapon)) return m_baseObj->BodyPowers().m_nShowShape[kShowWeapon];
  const TUserItem* it = UseItem(GetWhere(U_WEAPON));
  const TItem* std = StdOf(it);
  if (!std) return 0;
  std::int32_t shape = 0;
  if (m_baseObj && m_baseObj->GetPlayerItemFearture(it->MakeIndexEx(), shape)) return shape;
  const TItem* dress = StdOf(UseItem(GetWhere(U_DRESS)));
  if (dress && dress->IsContainProp(kPropHidesWeapon)) return 0;
  return static_cast<std::int32_t>(std->Shape);
}

std::int32_t TBody::GetWeaponEff() {
  if (ShapeInForce(kShowWeaponEff)) return m_baseObj->BodyPowers().m_nShowShape[kShowWeaponEff];
  const TItem* std = StdOf(UseItem(GetWhere(U_WEAPON)));
  return std ? std->AniCount : 0;
}

// The hiding property is checked after the show shape, so a temporary shield shape is still shown
// over a shield that carries it.
std::int32_t TBody::GetShieldID() {
  if (ShapeInForce(kShowShield)) return m_baseObj->BodyPowers().m_nShowShape[kShowShield];
  const TItem* std = StdOf(UseItem(GetWhere(U_SHIELD)));
  if (!std || std->IsContainProp(kPropHidesShield)) return 0;
  return static_cast<std::int32_t>(std->Shape);
}

std::int32_t TBody::GetShieldIDEff() {
  if (ShapeInForce(kShowShieldEff)) return m_baseObj->BodyPowers().m_nShowShape[kShowShieldEff];
  const TItem* std = StdOf(UseItem(GetWhere(U_SHIELD)));
  return std ? std->AniCount : 0;
}

// A dress show shape with m_boDressHideHat set hides the cap; only the shape number is tested
// here, not its tick or mode.
std::int32_t TBody::GetCapIndex() {
  if (OwnerValid() && m_baseObj->BodyPowers().m_boDressHideHat && m_baseObj->BodyPowers().m_nShowShape[kShowDress] > 0)
    return 0;
  // The U_DOULI item covers the helmet; the helmet is used only when no definition is found for
  // the first slot.
  const TItem* cap = StdOf(UseItem(U_DOULI));
  if (!cap) cap = StdOf(UseItem(U_HELMET));
  std::int32_t shape = cap ? static_cast<std::int32_t>(cap->Shape) : 0;
  // The ordinary dress is read from its own slot, not through GetWhere, so it hides the cap even
  // when a fashion dress is shown over it. The fashion dress hides it only while fashion is shown.
  const TItem* dress = StdOf(UseItem(U_DRESS));
  if (dress && dress->IsContainProp(kPropHidesHelmet)) return 0;
  const TItem* fdress = StdOf(UseItem(U_FDRESS));
  if (fdress && fdress->IsContainProp(kPropHidesHelmet) && ShowsFashion()) return 0;
  return shape;
}

// Reads U_SHIELD directly, and gives 0 as soon as a shield show shape is set, whatever its tick or
// mode.
std::int32_t TBody::GetDPIndex() {
  if (OwnerValid() && m_baseObj->BodyPowers().m_nShowShape[kShowShield] > 0) return 0;
  const TItem* std = StdOf(UseItem(U_SHIELD));
  return std ? static_cast<std::int32_t>(std->Shape) : 0;
}

std::int32_t TBody::GetTempID(int position) {
  const TUserItem* it = UseItem(GetWhere(position));
  const TItem* std = StdOf(it);
  return std ? ItemShape(it, *std) : 0;
}

namespace {
// Starts from the definition's AniCount and lets the list replace it, but only while the switch is
// open. With AniCount 5 and a list entry of 12, the result is 12 when open and 5 when closed; an
// entry of 0 also replaces it.
std::int32_t TempEffOf(const TUserItem* it, bool open, const std::map<std::string, std::int32_t>& list) {
  const TItem* std = TBody::StdOf(it);
  std::int32_t eff = std ? std->AniCount : 0;
  if (it && open) {
    auto f = list.find(it->MakeIndexEx());
    if (f != list.end()) eff = f->second;
  }
  return eff;
}
}  // namespace

std::int32_t TBody::GetTempClodthEff() {
  if (!OwnerValid()) return 0;
  const TBodyPowers& p = m_baseObj->BodyPowers();
  return TempEffOf(UseItem(GetWhere(U_DRESS)), p.m_boOpenDressTempEff, p.m_ChangeDressEffect);
}

std::int32_t TBody::GetTempWeaponEff() {
  if (!OwnerValid()) return 0;
  const TBodyPowers& p = m_baseObj->BodyPowers();
  return TempEffOf(UseItem(GetWhere(U_WEAPON)), p.m_boOpenWeaponTempEff, p.m_ChangeWeaponEffect);
}

// Reads the validity, the fashion switch and the page once and derives every part from them. It
// differs from the getters when the "effect for all" switches are on: then the show shapes are
// bypassed.
TBody::TDescLooks TBody::GetDescLooks() {
  TDescLooks out;
  const bool ownerValid = OwnerValid();
  // The switches are read as the description reads them (also of an owner
  // no longer valid); the show shapes and effects count only for a valid one.
  TBodyPowers* powers = m_baseObj ? &m_baseObj->BodyPowers() : nullptr;
  // The validity test comes first so that m_baseObj is not touched for an owner that fails it.
  const bool fashion =
      ownerValid && (static_cast<std::uint64_t>(m_baseObj->BodySysVal(kSysValFashionFlags)) & kShowFashionBit) != 0;
  TPageView page = Getpm_UseItems();
  auto at = [page](int slot) -> TUserItem* { return BodySlotInRange(slot) ? page[slot].get() : nullptr; };
  auto occupied = [&](int slot) -> bool {
    const TUserItem* it = at(slot);
    return it && it->GetwIndex() > 0;
  };
  // GetWhere for the dress and the weapon, with the fashion switch read once.
  const int dressAt = fashion && occupied(U_FDRESS) ? U_FDRESS : U_DRESS;
  // With bGruopFashion set, a shown fashion dress decides the weapon too: -1 is no slot, so the
  // range check in at() yields null and no worn weapon is used.
  int weaponAt = U_WEAPON;
  if (g_DataConfig->bGruopFashion && dressAt != U_DRESS)
    weaponAt = -1;
  else if (fashion && occupied(U_FWEAPON))
    weaponAt = U_FWEAPON;
  const TUserItem* dressIt = at(dressAt);
  const TUserItem* weaponIt = at(weaponAt);
  const TItem* dressStd = StdOf(dressIt);
  const TItem* weaponStd = StdOf(weaponIt);
  // ShapeInForce with the owner's state above.
  auto shapeInForce = [&](int i) -> bool {
    if (!ownerValid) return false;
    const std::size_t k = static_cast<std::size_t>(i);
    if (powers->m_nShowShape[k] <= 0 || powers->m_nShowTick[k] <= 0) return false;
    const std::int32_t mode = powers->m_nShowFirst[k];
    if (mode == 0) return true;
    if (mode != 1) return false;
    return i != kShowDress || !fashion || dressAt == U_DRESS;
  };
  auto shown = [&](int i) { return powers->m_nShowShape[static_cast<std::size_t>(i)]; };
  const std::int32_t dressShape = dressStd ? ItemShape(dressIt, *dressStd) : 0;  // GetTempID(U_DRESS)

  // Both switches are needed, the one that opens the temporary effects and the one that extends
  // them to every dress or weapon. If either is off, the show shapes are considered as usual.
  const bool dressTemp = powers && powers->m_boOpenDressTempEff && powers->m_boClothEffectAll;
  const bool weaponTemp = powers && powers->m_boOpenWeaponTempEff && powers->m_boWeaponEffectAll;
  if (dressTemp) {
    out.clothID = dressShape;
    out.clothEff = ownerValid ? TempEffOf(dressIt, powers->m_boOpenDressTempEff, powers->m_ChangeDressEffect) : 0;
  } else {
    out.clothID = shapeInForce(kShowDress) ? shown(kShowDress) : dressShape;
    out.clothEff = shapeInForce(kShowDressEff) ? shown(kShowDressEff) : dressStd ? dressStd->AniCount : 0;
  }
  if (weaponTemp) {
    // This branch goes through ItemShape, so the dress property that hides the weapon is not
    // consulted here, unlike in the branch below.
    out.weaponID = weaponStd ? ItemShape(weaponIt, *weaponStd) : 0;
    out.weaponEff = ownerValid ? TempEffOf(weaponIt, powers->m_boOpenWeaponTempEff, powers->m_ChangeWeaponEffect) : 0;
  } else {
    if (shapeInForce(kShowWeapon)) {
      out.weaponID = shown(kShowWeapon);
    } else if (weaponStd) {
      std::int32_t shape = 0;
      if (m_baseObj && m_baseObj->GetPlayerItemFearture(weaponIt->MakeIndexEx(), shape))
        out.weaponID = shape;
      else if (dressStd && dressStd->IsContainProp(kPropHidesWeapon))
        out.weaponID = 0;
      else
        out.weaponID = static_cast<std::int32_t>(weaponStd->Shape);
    }
    out.weaponEff = shapeInForce(kShowWeaponEff) ? shown(kShowWeaponEff) : weaponStd ? weaponStd->AniCount : 0;
  }
  // GetCapIndex.
  if (ownerValid && powers->m_boDressHideHat && powers->m_nShowShape[kShowDress] > 0) return out;
  const TItem* cap = StdOf(at(U_DOULI));
  if (!cap) cap = StdOf(at(U_HELMET));
  const TItem* dress = StdOf(at(U_DRESS));
  if (dress && dress->IsContainProp(kPropHidesHelmet)) return out;
  const TItem* fdress = StdOf(at(U_FDRESS));
  if (fdress && fdress->IsContainProp(kPropHidesHelmet) && fashion) return out;
  out.capID = cap ? static_cast<std::int32_t>(cap->Shape) : 0;
  return out;
}

}  // namespace quarn
