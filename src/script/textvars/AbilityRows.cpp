// Text variables of the player's abilities and rates, currencies, worn
// items by slot, the item combination, the dialog item and the item records.
#include "config/ConfigStore.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/UserItem.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/PlayObject.h"
#include "player/items/PlayAim.h"
#include "script/textvars/TextVarRows.h"
#include "world/abil/MyAbil.h"

namespace quarn {

namespace {

// Texts for a player without an item combination: this one for the two name variables, kNoIndex
// for the four index variables.
constexpr char kAimNone[] = "无";
constexpr char kNoIndex[] = "-1";
// Position in m_SysVal, not an amount; row 197 adds the value found there to the configured
// storage size.
constexpr std::size_t kSysValStorage = 25;  // extra storage slots
// Currency ids of the variables.
constexpr std::int32_t kMoneyGamePoint = 10, kMoneyGird = 7, kMoneyDiamond = 5, kMoneyGlory = 9,
                       kMoneyCredit = 15;

// Base and Work dereference uAbil unchecked, so a caller has to test it first, as Ab does.
const TAbility& Base(const TPlayObject& p) { return p.uAbil->m_Abil; }
const TAbility& Work(const TPlayObject& p) { return p.uAbil->m_WAbil; }

// The member pointer picks the field, and T lets one helper serve fields of different integer
// types. The value is widened to 64 bits before it becomes text. Without uAbil the helper returns
// before Splice and leaves the context untouched, whereas the level and PK rows give 0.
template <class T>
void Ab(TVarCtx& c, T TAbility::*field, bool base = false) {
  if (!c.play.uAbil) return;
  Splice(c, Dec(static_cast<std::int64_t>((base ? Base(c.play) : Work(c.play)).*field)));
}

// Works like Ab but reads the TAbilExtra part of the ability object itself, so there is no choice
// between base and working values.
template <class T>
void Extra(TVarCtx& c, T TAbilExtra::*field) {
  if (!c.play.uAbil) return;
  Splice(c, Dec(static_cast<std::int64_t>(static_cast<const TAbilExtra&>(*c.play.uAbil).*field)));
}

// The amount is looked up by currency id on each expansion and formatted as unsigned.
void Money(TVarCtx& c, std::int32_t id) { Splice(c, DecU(c.play.GetMoneyList(id))); }

// Worn items: the definition name, or the make-index text.
const TUserItem* Worn(TPlayObject& p, int slot) { return p.Bodyt().UseItem(slot); }

// An empty slot and an absent item manager both end in an empty text, so the variable disappears
// from the line instead of showing a placeholder.
std::string WornName(TPlayObject& p, int slot) {
  const TUserItem* it = Worn(p, slot);
  const TItemMagange* m = ItemManager();
  return it && m ? m->GetStdItemName(it->GetwIndex()) : std::string();
}

// The make index is held by the item itself, so this needs no definition and works without the
// item manager.
std::string WornId(TPlayObject& p, int slot) {
  const TUserItem* it = Worn(p, slot);
  return it ? it->MakeIndexEx() : std::string();
}

// The rows of one slot are made from the slot number at compile time.
template <int kSlot>
void NameRow(TVarCtx& c) {
  Splice(c, WornName(c.play, kSlot));
}
template <int kSlot>
void IdRow(TVarCtx& c) {
  Splice(c, WornId(c.play, kSlot));
}
// Since the slot is a template argument, each row is a plain function with nothing to capture. An
// idCode of 0 registers the name row alone.
template <int kSlot>
void AddSlot(TVarRowTable& t, int nameCode, int idCode) {
  t.Add(nameCode, NameRow<kSlot>);
  if (idCode) t.Add(idCode, IdRow<kSlot>);
}
// Slots 30 to 41: "<$GODBLESSITEM1>" .. "<$GODBLESSITEM12>" and their IDs.
template <int... kN>
void AddGodBless(TVarRowTable& t, std::integer_sequence<int, kN...>) {
  (AddSlot<29 + 1 + kN>(t, 54 + kN, 66 + kN), ...);
}

// GetOkItemValue: the bag item last chosen in an item dialog.
void DialogItem(TVarCtx& c, int what) {
  TPlayObject& p = c.play;
  std::int32_t pos = 0;
  // The dialog leaves only a make index on the player, so the item is searched for anew on each
  // expansion. If it can no longer be found, all six variables become empty. The position is
  // required by the call but not used here.
  const TUserItem* it = p.m_OkItemIndex.empty() ? nullptr : p.GetItemByMakeIndex(p.m_OkItemIndex, pos);
  if (!it) {
    Splice(c, {});
    return;
  }
  const TItemMagange* m = ItemManager();
  // Only the name and StdMode need the definition. When it is missing those two become empty,
  // while index, make index and durability still come from the item.
  const TItem* def = m ? m->GetItem(it->GetwIndex()) : nullptr;
  switch (what) {
    case 1: Splice(c, Dec(it->GetwIndex())); break;
    case 2: Splice(c, it->MakeIndexEx()); break;
    case 3: Splice(c, def ? def->Name : std::string()); break;
    case 4: Splice(c, def ? Dec(def->StdMode) : std::string()); break;
    case 5: Splice(c, Dec(it->GetDura())); break;
    default: Splice(c, Dec(it->DuraMax)); break;
  }
}

// The item combination: its field, or the whole text when there is none.
template <class F>
void Aim(TVarCtx& c, std::string_view whole, F field) {
  if (const TUserCollimator* a = c.play.m_UserCollimator.get())
    Splice(c, field(*a));
  else
    SetWhole(c, whole);
}

}  // namespace

// Each row ties a numeric variable code to a function that runs when the variable is expanded, so
// it shows the player's state at that moment and not at registration. The codes follow no order
// here, but none of them appears twice in this function.
void AddAbilityRows(TVarRowTable& t) {
  // ---- abilities and rates ----
  t.Add(196, [](TVarCtx& c) { Splice(c, Dec(c.play.uAbil ? c.play.uAbil->GetLevel() : 0)); });
  t.Add(200, [](TVarCtx& c) { Ab(c, &TAbility::HP); });
  t.Add(201, [](TVarCtx& c) { Ab(c, &TAbility::MaxHP); });
  t.Add(202, [](TVarCtx& c) { Ab(c, &TAbility::MP); });
  t.Add(203, [](TVarCtx& c) { Ab(c, &TAbility::MaxMP); });
  t.Add(204, [](TVarCtx& c) { Ab(c, &TAbility::AC1); });
  t.Add(205, [](TVarCtx& c) { Ab(c, &TAbility::AC2); });
  t.Add(206, [](TVarCtx& c) { Ab(c, &TAbility::MAC1); });
  t.Add(207, [](TVarCtx& c) { Ab(c, &TAbility::MAC2); });
  t.Add(208, [](TVarCtx& c) { Ab(c, &TAbility::DC1); });
  t.Add(209, [](TVarCtx& c) { Ab(c, &TAbility::DC2); });
  t.Add(210, [](TVarCtx& c) { Ab(c, &TAbility::MC1); });
  t.Add(211, [](TVarCtx& c) { Ab(c, &TAbility::MC2); });
  t.Add(212, [](TVarCtx& c) { Ab(c, &TAbility::SC1); });
  t.Add(213, [](TVarCtx& c) { Ab(c, &TAbility::SC2); });
  // Experience and its maximum come from the base ability through the true argument; the other Ab
  // rows read the working one.
  t.Add(214, [](TVarCtx& c) { Ab(c, &TAbility::Exp, true); });
  t.Add(215, [](TVarCtx& c) { Ab(c, &TAbility::MaxExp, true); });
  t.Add(220, [](TVarCtx& c) { Ab(c, &TAbility::Weight); });
  t.Add(221, [](TVarCtx& c) { Ab(c, &TAbility::MaxWeight); });
  t.Add(222, [](TVarCtx& c) { Ab(c, &TAbility::WearWeight); });
  t.Add(223, [](TVarCtx& c) { Ab(c, &TAbility::MaxWearWeight); });
  t.Add(218, [](TVarCtx& c) { Ab(c, &TAbility::HandWeight); });
  t.Add(219, [](TVarCtx& c) { Ab(c, &TAbility::MaxHandWeight); });
  // PK points sit directly on the ability object, outside both TAbility records, so neither Ab nor
  // Extra is used.
  t.Add(216, [](TVarCtx& c) { Splice(c, Dec(c.play.uAbil ? c.play.uAbil->m_nPkPoint : 0)); });
  t.Add(193, [](TVarCtx& c) { Extra(c, &TAbilExtra::m_btHitPoint); });
  t.Add(194, [](TVarCtx& c) { Extra(c, &TAbilExtra::m_btSpeedPoint); });
  t.Add(217, [](TVarCtx& c) { Splice(c, Dec(c.play.m_btReLevel)); });
  t.Add(181, [](TVarCtx& c) { Extra(c, &TAbilExtra::m_nBjPowerRate); });
  t.Add(182, [](TVarCtx& c) { Extra(c, &TAbilExtra::m_nAttAddRate); });
  t.Add(183, [](TVarCtx& c) { Extra(c, &TAbilExtra::m_nDecHitRate); });
  t.Add(184, [](TVarCtx& c) { Extra(c, &TAbilExtra::m_nDecMagRate); });
  t.Add(185, [](TVarCtx& c) { Extra(c, &TAbilExtra::m_nIgnoreDef); });
  t.Add(186, [](TVarCtx& c) { Extra(c, &TAbilExtra::m_nReboundHurt); });
  t.Add(187, [](TVarCtx& c) { Extra(c, &TAbilExtra::m_nBZRate); });
  t.Add(188, [](TVarCtx& c) { Extra(c, &TAbilExtra::m_nHPPercent); });
  t.Add(189, [](TVarCtx& c) { Extra(c, &TAbilExtra::m_nMPPercent); });
  t.Add(190, [](TVarCtx& c) { Extra(c, &TAbilExtra::m_nBjPowerPoint); });
  // The rate is stored in hundredths, so 150 is shown as 1.5. Dividing by 100.0 and not by 100
  // keeps the fraction.
  t.Add(37, [](TVarCtx& c) { Splice(c, Real(c.play.m_nKillMonExpRate / 100.0)); });
  t.Add(38, [](TVarCtx& c) { Splice(c, DecU(c.play.m_dwKillMonExpRateTime)); });
  t.Add(255, [](TVarCtx& c) { Splice(c, Real(c.play.m_nPowerRate / 100.0)); });
  t.Add(256, [](TVarCtx& c) { Splice(c, DecU(c.play.m_dwPowerRateTime)); });
  // Joins two rates of different scale: the player's in hundredths, the ability's in
  // ten-thousandths. With 150 and 2500 the sum is 15000 + 2500 = 17500, which gives 1.75.
  t.Add(257, [](TVarCtx& c) {
    const std::int32_t mon = c.play.uAbil ? c.play.uAbil->m_nMonDropRate : 0;
    // The arithmetic is unsigned so that very large rates wrap around, where a signed overflow
    // would be undefined behaviour.
    const auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(c.play.m_nKillMonDropRate) * 100u +
                                               static_cast<std::uint32_t>(mon));
    Splice(c, Real(sum / 10000.0));
  });
  t.Add(117, [](TVarCtx& c) { Splice(c, Dec(c.play.Bodyt().getAllStartCount())); });
  t.Add(197, [](TVarCtx& c) {
    const TGameConfig* cfg = g_DataConfig.Get();
    // Without a configuration nothing is spliced, because the extra slots alone would be a
    // misleading total.
    if (!cfg) return;
    // Widening the first operand makes the addition 64-bit, so the two counts can't overflow it.
    Splice(c, Dec(static_cast<std::int64_t>(c.play.m_SysVal[kSysValStorage]) + cfg->nStorageOrgSize));
  });

  // ---- currencies ----
  t.Add(224, [](TVarCtx& c) { Splice(c, DecU(c.play.m_nGold)); });
  // This currency id is a global read on each expansion, unlike the fixed ids of the rows below.
  t.Add(225, [](TVarCtx& c) { Money(c, g_YBIndex); });
  t.Add(226, [](TVarCtx& c) { Money(c, kMoneyGamePoint); });
  t.Add(227, [](TVarCtx& c) { Money(c, kMoneyGird); });
  t.Add(228, [](TVarCtx& c) { Money(c, kMoneyDiamond); });
  t.Add(229, [](TVarCtx& c) { Money(c, kMoneyGlory); });
  t.Add(230, [](TVarCtx& c) { Money(c, kMoneyCredit); });
  t.Add(262, [](TVarCtx& c) { Splice(c, DecU(c.play.m_CurrMoney)); });
  t.Add(263, [](TVarCtx& c) { Splice(c, DecU(c.play.m_OldMoney)); });
  t.Add(231, EmptyRow);

  // ---- worn items by slot ----
  AddSlot<0>(t, 235, 279);
  // Up to slot 16 the ID code is the name code plus 44, as with 236 and 280. The codes don't
  // follow the slot order, though: slot 3 has 239 and slot 4 has 238.
  AddSlot<1>(t, 236, 280);
  AddSlot<2>(t, 237, 281);
  AddSlot<3>(t, 239, 283);
  AddSlot<4>(t, 238, 282);
  AddSlot<5>(t, 242, 286);
  AddSlot<6>(t, 243, 287);
  AddSlot<7>(t, 240, 284);
  AddSlot<8>(t, 241, 285);
  AddSlot<9>(t, 244, 288);
  AddSlot<10>(t, 246, 290);
  AddSlot<11>(t, 247, 291);
  AddSlot<12>(t, 248, 292);
  AddSlot<13>(t, 251, 295);
  AddSlot<14>(t, 252, 296);
  AddSlot<15>(t, 249, 293);
  AddSlot<16>(t, 250, 294);
  // Slot 16 is registered a second time, so codes 245 and 250 name the same worn item, and 289 and
  // 294 give the same ID.
  AddSlot<16>(t, 245, 289);
  // From here the fixed distance of 44 no longer holds, so both codes of a pair have to be read
  // from the line.
  AddSlot<17>(t, 81, 79);
  AddSlot<18>(t, 82, 80);
  AddSlot<19>(t, 83, 84);
  AddSlot<20>(t, 85, 86);
  AddSlot<21>(t, 87, 88);
  AddSlot<22>(t, 91, 92);
  AddSlot<23>(t, 89, 90);
  AddSlot<24>(t, 95, 96);
  AddSlot<25>(t, 93, 94);
  AddSlot<26>(t, 97, 98);
  AddSlot<27>(t, 99, 100);
  AddSlot<28>(t, 101, 102);
  AddSlot<29>(t, 103, 104);
  // The sequence of 12 stands for slots 30 to 41, which is why the list goes on with slot 42.
  AddGodBless(t, std::make_integer_sequence<int, 12>{});
  AddSlot<42>(t, 105, 106);
  // From this slot on the ID code is the lower of the two, one below the name code; swapping them
  // would exchange name and ID in the text.
  AddSlot<43>(t, 108, 107);
  AddSlot<44>(t, 110, 109);
  AddSlot<45>(t, 112, 111);
  AddSlot<46>(t, 114, 113);
  AddSlot<55>(t, 116, 115);

  // ---- item combination and dialog item ----
  t.Add(144, [](TVarCtx& c) { Aim(c, kAimNone, [](const TUserCollimator& a) { return a.UseItemName; }); });
  t.Add(145, [](TVarCtx& c) { Aim(c, kNoIndex, [](const TUserCollimator& a) { return a.UsesMakeIndex; }); });
  t.Add(146, [](TVarCtx& c) { Aim(c, kNoIndex, [](const TUserCollimator& a) { return Dec(a.UseItemIdx); }); });
  t.Add(147, [](TVarCtx& c) { Aim(c, kAimNone, [](const TUserCollimator& a) { return a.BagItemName; }); });
  t.Add(148, [](TVarCtx& c) { Aim(c, kNoIndex, [](const TUserCollimator& a) { return a.BagItemsMakeIndex; }); });
  t.Add(149, [](TVarCtx& c) { Aim(c, kNoIndex, [](const TUserCollimator& a) { return Dec(a.BagItemstidx); }); });
  // The second argument selects the case in DialogItem. Codes 150 to 153 map to 3 to 6, and 6 is
  // handled by its default branch.
  t.Add(154, [](TVarCtx& c) { DialogItem(c, 1); });
  t.Add(155, [](TVarCtx& c) { DialogItem(c, 2); });
  t.Add(150, [](TVarCtx& c) { DialogItem(c, 3); });
  t.Add(151, [](TVarCtx& c) { DialogItem(c, 4); });
  t.Add(152, [](TVarCtx& c) { DialogItem(c, 5); });
  t.Add(153, [](TVarCtx& c) { DialogItem(c, 6); });

  // ---- item records ----
  t.Add(143, [](TVarCtx& c) { Splice(c, Dec(c.play.m_CurrItemPos)); });
  t.Add(169, [](TVarCtx& c) { Splice(c, c.play.m_TakeItemName); });
  t.Add(174, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nAddItemIdx)); });
  // Despite its prefix this make index is already text, so it goes to Splice without Dec, like the
  // item name.
  t.Add(175, [](TVarCtx& c) { Splice(c, c.play.m_nAddItemMakeIndex); });
  t.Add(176, [](TVarCtx& c) { Splice(c, c.play.m_sAddItemName); });
  // The pick/drop and scatter rows print fields stored on the player and look up no item, so they
  // show what was last recorded even if that item is gone.
  t.Add(258, [](TVarCtx& c) { Splice(c, c.play.m_sPickDropItemName); });
  t.Add(259, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nPickDropItemStdMode)); });
  t.Add(260, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nPickDropItemShape)); });
  t.Add(261, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nPickDropItemAniCount)); });
  t.Add(264, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nPickDropItemLooks)); });
  t.Add(265, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nPickDropItemDura)); });
  t.Add(266, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nPickDropItemDuraMax)); });
  t.Add(267, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nPickDropItemIndex)); });
  t.Add(268, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nPickDropItemColor)); });
  t.Add(269, [](TVarCtx& c) { Splice(c, c.play.m_nPickDropItemMakeIndex); });
  t.Add(270, [](TVarCtx& c) { Splice(c, c.play.m_sScatterItemName); });
  t.Add(271, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nScatterItemX)); });
  t.Add(272, [](TVarCtx& c) { Splice(c, Dec(c.play.m_nScatterItemY)); });
}

}  // namespace quarn
