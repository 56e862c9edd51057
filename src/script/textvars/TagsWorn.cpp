// Text variables of the worn items: the name in each worn slot, the two
// special slots, the worn weapon's level, experience and refining, and the
// mount.
#include <iterator>
#include <utility>

#include "foundation/records/ItemHelpers.h"
#include "foundation/records/UserItem.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/PlayObject.h"
#include "script/textvars/TextVarRows.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace tags_worn {

constexpr int kWornWeaponSlot = 1;
constexpr int kSpEquipSlot = 60, kHorseEffSlot = 61;
// Values stored in the weapon: its level, its experience, refining points.
constexpr std::int32_t kValWeaponLv = 36, kValWeaponExp = 37, kValRefineSaved = 84;
// m_SysVal entry of the player's own mount appearance.
constexpr std::size_t kSysValOwnHorse = 90;

// Worn slot of each name row (codes 422 to 470; 421 and 430 have none).
struct SlotRow {
  int code;
  int slot;
};
constexpr SlotRow kSlotRows[] = {
    {422, 0},  {423, 1},  {424, 2},  {425, 3},  {426, 4},  {427, 5},  {428, 6},  {429, 7},  {431, 8},
    {432, 9},  {433, 10}, {434, 11}, {435, 12}, {436, 13}, {437, 14}, {438, 15}, {439, 16}, {440, 55},
    {441, 17}, {442, 18}, {443, 19}, {444, 26}, {445, 21}, {446, 23}, {447, 22}, {448, 25}, {449, 24},
    {450, 20}, {451, 28}, {452, 29}, {453, 27}, {466, 42}, {467, 43}, {468, 44}, {469, 45}, {470, 46},
};
// The twelve blessing slots: codes 454 to 465 read slots 30 to 41.
constexpr int kBlessFirstCode = 454, kBlessLastCode = 465, kBlessSlotOffset = 424;

std::string WornStdName(std::int32_t wIndex) {
  const TItemMagange* m = ItemManager();
  return m ? m->GetStdItemName(wIndex) : std::string();
}

// The custom name of the slot's item, else the name of its definition
// (definition 0 for an empty slot).
std::string WornName(TPlayObject& p, int slot) {
  const TUserItem* it = p.Bodyt().UseItem(slot);
  const std::int32_t wIndex = it ? it->GetwIndex() : 0;
  std::string name = it ? it->GetSGName() : std::string();
  return name.empty() ? WornStdName(wIndex) : name;
}

template <int kSlot>
void WornRow(TVarCtx& c) {
  Splice(c, WornName(c.play, kSlot));
}

template <std::size_t... I>
void AddSlotRows(TVarRowTable& t, std::index_sequence<I...>) {
  (t.Add(kSlotRows[I].code, &WornRow<kSlotRows[I].slot>), ...);
}
template <std::size_t... I>
void AddBlessRows(TVarRowTable& t, std::index_sequence<I...>) {
  (t.Add(kBlessFirstCode + static_cast<int>(I), &WornRow<kBlessFirstCode + static_cast<int>(I) - kBlessSlotOffset>),
   ...);
}

std::int32_t WornSlotIndex(TPlayObject& p, int slot) {
  const TUserItem* it = p.Bodyt().UseItem(slot);
  return it ? it->GetwIndex() : 0;
}

std::string WornSlotMakeIndex(TPlayObject& p, int slot) {
  const TUserItem* it = p.Bodyt().UseItem(slot);
  return it ? it->GetsMakeIndex() : std::string();
}

// The worn weapon: a slot item with a definition index.
const TUserItem* WornWeapon(TPlayObject& p) {
  const TUserItem* it = p.Bodyt().UseItem(kWornWeaponSlot);
  return it && it->GetwIndex() > 0 ? it : nullptr;
}

const TItem* WornDef(std::int32_t wIndex) {
  const TItemMagange* m = ItemManager();
  return m ? m->GetItem(wIndex) : nullptr;
}

}  // namespace tags_worn

void AddWornTags(TVarRowTable& t) {
  using namespace tags_worn;
  AddSlotRows(t, std::make_index_sequence<std::size(kSlotRows)>{});
  AddBlessRows(t, std::make_index_sequence<kBlessLastCode - kBlessFirstCode + 1>{});

  // ---- special slots ----
  t.Add(411, [](TVarCtx& c) { Splice(c, WornStdName(WornSlotIndex(c.play, kSpEquipSlot))); });
  t.Add(647, [](TVarCtx& c) { Splice(c, WornSlotMakeIndex(c.play, kSpEquipSlot)); });
  t.Add(412, [](TVarCtx& c) { Splice(c, WornStdName(WornSlotIndex(c.play, kHorseEffSlot))); });
  t.Add(648, [](TVarCtx& c) { Splice(c, WornSlotMakeIndex(c.play, kHorseEffSlot)); });

  // ---- the weapon ----
  t.Add(406, [](TVarCtx& c) {
    const TUserItem* w = WornWeapon(c.play);
    const TItem* def = w ? WornDef(w->GetwIndex()) : nullptr;
    Splice(c, Dec(def ? def->nUpgradeLv : 0));
  });
  t.Add(413, [](TVarCtx& c) {
    const TUserItem* w = WornWeapon(c.play);
    Splice(c, Dec(w ? w->GetValue(kValWeaponLv) : 0));
  });
  t.Add(414, [](TVarCtx& c) {
    const TUserItem* w = WornWeapon(c.play);
    Splice(c, Dec(w ? w->GetValue(kValWeaponExp) : 0));
  });
  t.Add(420, [](TVarCtx& c) {
    const TUserItem* w = WornWeapon(c.play);
    TWeaponLv row;
    const bool found =
        w && GetWeaponLv(w->GetwIndex(), static_cast<std::int32_t>(static_cast<std::uint32_t>(w->GetValue(kValWeaponLv)) + 1u), row);
    Splice(c, Dec(found ? row.nExp : 0));
  });
  t.Add(730, [](TVarCtx& c) {
    const TItem* def = WornDef(WornSlotIndex(c.play, kWornWeaponSlot));
    Splice(c, Dec(def ? def->nWeaponLZCnt : 0));
  });
  t.Add(731, [](TVarCtx& c) {
    const TUserItem* it = c.play.Bodyt().UseItem(kWornWeaponSlot);
    Splice(c, Dec(it ? it->GetValue(kValRefineSaved) : 0));
  });

  // ---- the mount ----
  t.Add(407, [](TVarCtx& c) { Splice(c, DecU(c.play.m_dwHorseAppr)); });
  t.Add(408, [](TVarCtx& c) { Splice(c, DecU(static_cast<std::uint32_t>(c.play.m_SysVal[kSysValOwnHorse]))); });
  t.Add(419, [](TVarCtx& c) { Splice(c, Flag10(c.play.m_PEnvir && c.play.m_PEnvir->Flag.boHORSE)); });
}

}  // namespace quarn
