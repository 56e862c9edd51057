// Equipment abilities: the body's part of the owner's recalculation, the
// item's own attributes, the weapon's element and the star counts.
#include <mutex>

#include "config/ConfigStore.h"
#include "foundation/records/AddAbility.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/HUtil32.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "items/exabil/ItemExAbil.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {

// Turns the items on the shown page into abilities and powers of their owner. RecalcAbilitys
// clears the old powers, then has ApplySlot gather each item's attributes into a fresh record,
// scales that record by the item's blessing and adds it to the owner's total. Powers chosen by a
// definition's Shape or AniCount bypass the record and go straight to the owner through TBodyPass,
// which also collects the set pieces judged after the last slot. GetAccessory serves the same pass
// by mapping an item's numbered values to attributes through a table built once. The weapon
// element and the star counts are separate questions asked of the worn items.
inline constexpr int kHideStatus = 8;
inline constexpr std::int32_t kHideMs = 60000000;
inline constexpr int kChangeModeUnParalysis = 13;
inline constexpr int kChangeModeUnSilence = 27;
inline constexpr int kChangeModeUnSettle = 10;

// Pieces of the item sets marked during one pass.
enum TBodySet : int { kSetMoXie, kSetRecall, kSetSpirit, kSetHongMo, kSetSmash, kSetHwan, kSetPurity, kSetFive,
                      kSetMundane, kSetNokChi, kSetTaoBu, kSetCount };
// Listed in the order of TBodySet, so a new set needs its entry at the same place. The marks have
// eight bits, which limits a set to eight pieces.
constexpr int kSetPieces[kSetCount] = {3, 4, 5, 3, 3, 3, 3, 3, 2, 2, 2};

// Context of one recalculation, handed to the tables so that they can set powers directly. It
// holds references and must not outlive the call; its marks start at zero each time.
struct TBodyPass {
  TBaseObject& o;
  TBodyPowers& p;
  MyAbil& ab;
  std::uint8_t marks[kSetCount] = {};  // bit n-1: piece n
  // Pieces are numbered from 1. Wearing the same piece twice sets the same bit again, so
  // duplicates cannot complete a set.
  void Mark(int set, int piece) { marks[set] |= static_cast<std::uint8_t>(1u << (piece - 1)); }
  // A set of 4 is complete at 15, one of 5 at 31. The comparison is exact, so a piece number above
  // the set's count would keep it from ever completing.
  bool Complete(int set) const { return marks[set] == (1u << kSetPieces[set]) - 1; }
};

// A rate of 0 or less adds nothing, which also avoids the division by zero. The fraction is kept:
// a value of 1500 at rate 1000 adds 1.5.
void AddRate(double& acc, std::int64_t v, std::int32_t rate) {
  if (rate > 0) acc += static_cast<double>(v) / rate;
}

// The flag is set even when the configured rate makes the added amount zero. Several such items
// add up.
void ExpItem(TBodyPass& ps, std::int64_t v) {
  ps.p.m_boExpItem = true;
  AddRate(ps.ab.m_rExpItem, v, g_DataConfig->nItemExpRate);
}

void PowerItem(TBodyPass& ps, std::int64_t v) {
  ps.o.m_boPowerItem = true;
  AddRate(ps.ab.m_rPowerItem, v, g_DataConfig->nItemPowerRate);
}

// Powers shared by the first (AniCount) and second (Shape) tables; true
// when the number was one of them.
bool CommonPower(TBodyPass& ps, std::uint32_t n, const TUserItem& it) {
  // 141 and 142 are measured by the current durability and so change as the item wears, while 182
  // and 183 use the maximum. Returning true tells the calling table that the number is dealt with.
  switch (n) {
    case 112: ps.p.m_boTeleport = true; return true;
    case 113: ps.o.m_boParalysis = true; return true;
    case 114: ps.o.m_boRevival = true; return true;
    case 118: ps.o.m_boMagicShield = true; return true;
    case 120: ps.p.m_boFastTrain = true; return true;
    case 121: ps.p.m_boProbeNecklace = true; return true;
    case 139: ps.o.m_boUnParalysis = true; return true;
    case 140: ps.p.m_boSupermanItem = true; return true;
    case 141: ExpItem(ps, it.GetDura()); return true;
    case 142: PowerItem(ps, it.GetDura()); return true;
    case 143: ps.o.m_boUnMagicShield = true; return true;
    case 144: ps.o.m_boUnRevival = true; return true;
    case 170: ps.p.m_boAngryRing = true; return true;
    case 171: ps.p.m_boNoDropItem = true; return true;
    case 172: ps.p.m_boNoDropUseItem = true; return true;
    case 182: ExpItem(ps, it.DuraMax); return true;
    case 183: PowerItem(ps, it.DuraMax); return true;
    default: return false;
  }
}

void FirstTable(TBodyPass& ps, const TItem& std, const TUserItem& it) {
  // The number is AniCount here, not Shape. The cast lets it share CommonPower with the Shape
  // table; a negative value would become a huge number that matches no case.
  const std::uint32_t n = static_cast<std::uint32_t>(std.AniCount);
  if (CommonPower(ps, n, it)) return;
  switch (n) {
    case 111: BodyHide(ps.o); break;
    case 117: ps.p.m_boAngryRing = true; break;
    case 119: ps.p.m_boMuscleRing = true; break;
    case 135:
      ps.Mark(kSetMoXie, 1);
      ps.p.m_nMoXieSuite += std.Weight / 10;
      break;
    case 138: ps.o.m_nHongMoSuite += std.Weight; break;
    default: break;
  }
}

void SecondTable(TBodyPass& ps, const TItem& std, const TUserItem& it) {
  // The same numbers as in the first table, now read from Shape.
  if (CommonPower(ps, std.Shape, it)) return;
  if (std.Shape == 119) {
    ps.p.m_boMuscleRing = true;
    // With this Shape, AniCount is an amount for three ability ids. It goes directly into the
    // owner's working ability and not into the slot's record, so the blessing does not scale it.
    for (std::int32_t id : {95, 97, 99}) ps.ab.AddAbilFromID(id, std.AniCount, false, ps.ab.m_WAbil, std.Source > 0);
  }
}

// Runs after SecondTable on the same Shape, so 120 and 121 are set twice, which is harmless for
// flags. Necklaces supply piece 1 of the sets named here; the other pieces come from ThirdTable
// or, for one set, also from a weapon.
void NecklaceTable(TBodyPass& ps, const TItem& std) {
  switch (std.Shape) {
    case 120: ps.p.m_boFastTrain = true; break;
    case 121: ps.p.m_boProbeNecklace = true; break;
    case 123: ps.Mark(kSetRecall, 1); break;
    case 127: ps.Mark(kSetSpirit, 1); break;
    case 135:
      ps.Mark(kSetMoXie, 1);
      ps.p.m_nMoXieSuite += std.AniCount;
      break;
    case 138:
      ps.Mark(kSetHongMo, 1);
      ps.o.m_nHongMoSuite += std.AniCount;
      break;
    case 200: ps.Mark(kSetSmash, 1); break;
    case 203: ps.Mark(kSetHwan, 1); break;
    case 206: ps.Mark(kSetPurity, 1); break;
    case 216: ps.Mark(kSetFive, 1); break;
    default: break;
  }
}

// For slots above the necklace, after SecondTable. These Shapes give the set pieces a necklace
// does not, plus both pieces of the two-piece sets.
void ThirdTable(TBodyPass& ps, const TItem& std) {
  switch (std.Shape) {
    case 111: BodyHide(ps.o); break;
    case 112: ps.p.m_boTeleport = true; break;
    case 113: ps.o.m_boParalysis = true; break;
    case 114: ps.o.m_boRevival = true; break;
    case 117: ps.p.m_boAngryRing = true; break;
    case 118: ps.o.m_boMagicShield = true; break;
    case 119: ps.p.m_boMuscleRing = true; break;
    case 122: ps.Mark(kSetRecall, 2); break;
    case 124: ps.Mark(kSetRecall, 3); break;
    case 125: ps.Mark(kSetRecall, 4); break;
    case 126: ps.Mark(kSetSpirit, 3); break;
    case 128: ps.Mark(kSetSpirit, 2); break;
    case 129: ps.Mark(kSetSpirit, 4); break;
    case 133:
    case 134:
      // The subtraction turns neighbouring Shapes into piece numbers: 133 gives 2 and 134 gives 3,
      // joining the necklace's piece 1. The cases below follow the same pattern with their own
      // offsets.
      ps.Mark(kSetMoXie, static_cast<int>(std.Shape) - 131);
      ps.p.m_nMoXieSuite += std.AniCount;
      break;
    case 136:
    case 137:
      ps.Mark(kSetHongMo, static_cast<int>(std.Shape) - 134);
      ps.o.m_nHongMoSuite += std.AniCount;
      break;
    case 201: case 202: ps.Mark(kSetSmash, static_cast<int>(std.Shape) - 199); break;
    case 204: case 205: ps.Mark(kSetHwan, static_cast<int>(std.Shape) - 202); break;
    case 207: case 208: ps.Mark(kSetPurity, static_cast<int>(std.Shape) - 205); break;
    case 210: case 211: ps.Mark(kSetMundane, static_cast<int>(std.Shape) - 209); break;
    case 212: case 213: ps.Mark(kSetNokChi, static_cast<int>(std.Shape) - 211); break;
    case 214: case 215: ps.Mark(kSetTaoBu, static_cast<int>(std.Shape) - 213); break;
    case 217: case 218: ps.Mark(kSetFive, static_cast<int>(std.Shape) - 215); break;
    default: break;
  }
}

void Holiness(TAddAbility& rec, std::int8_t source) {
  // Source from -1 to -50 raises the value by its size, so -20 adds 20. From -51 to -100 it lowers
  // it by the part beyond 50, so -70 takes off 20. Other values leave it alone.
  if (source >= -50 && source <= -1) rec.btUndead = static_cast<std::uint8_t>(rec.btUndead - source);
  else if (source >= -100 && source <= -51) rec.btUndead = static_cast<std::uint8_t>(rec.btUndead + source + 50);
}

// a1#a2#a3|b1#b2#b3 of an HP/MP regeneration item.
void HpMpItem(TBodyPass& ps, const TItem& std) {
  std::string a, b, part;
  b = GetValidStr3(std.effectParam, a, "|");
  std::string hp[3], mp[3];
  for (int i = 0; i < 3; ++i) {
    a = GetValidStr3(a, hp[i], "#");
    b = GetValidStr3(b, mp[i], "#");
  }
  // Only the third number of each half and the second of the MP half are used: 1#2#50|1#2000#30
  // gives 50 HP, 30 MP and a time of 2000. Fields that are not numbers become 100, 100 and 1000.
  ps.p.m_boHpMp = true;
  // Assigned, not added: it replaces the base value set at the start of the pass, and with several
  // such items the last slot wins.
  ps.ab.m_nIncHp = IsStringNumber(hp[2]) ? Str_ToInt(hp[2], 100) : 100;
  ps.ab.m_nIncMp = IsStringNumber(mp[2]) ? Str_ToInt(mp[2], 100) : 100;
  ps.p.m_nHpMpTime = IsStringNumber(mp[1]) ? Str_ToInt(mp[1], 1000) : 1000;
  // Stamped by every recalculation, not just when the item is put on.
  ps.p.m_HpMpTick = GetTickCount64();
}

// Fills rec, which the caller has cleared, with the definition's attributes, the item's own values
// and its gems, then applies what depends on the slot. Anything written to ps instead of rec
// escapes the blessing.
void ApplySlot(TBodyPass& ps, int slot, const TUserItem& it, const TItem& std, TAddAbility& rec) {
  // The low byte of the value names the element, and only the real weapon slot passes it on; a
  // fashion weapon passes 0.
  const std::uint8_t element = slot == U_WEAPON ? static_cast<std::uint8_t>(it.GetValue(kValElement) & 0xFF) : 0;
  std.ApplyItemParameters(ps.o.m_btJob, rec, ps.p.m_TemAbil, element);
  TBody::GetAccessory(it, rec);
  if (const TItemMagange* m = ItemManager()) {
    for (std::size_t k = 0; k < TUserItemExtData::kSocketCount; ++k) {
      const std::int32_t gem = it.extdt.Socket(k);
      // Socket values of 1 or less name no gem to look up. A gem adds its definition's attributes
      // only, and only when its Reserved is 0.
      if (gem <= 1) continue;
      const TItem* g = m->GetItem(gem);
      if (g && g->Reserved == 0) g->ApplyItemParameters(ps.o.m_btJob, rec, ps.p.m_TemAbil, 0);
    }
  }
  if (std.StdMode == 63 && std.Shape == 1) HpMpItem(ps, std);

  // Sorts the load: weapons and the right hand count towards the hand weight, everything else
  // towards the wear weight. The same split decides who reads FirstTable; the remaining slots read
  // their Shape further down.
  const bool weapon = slot == U_WEAPON || slot == U_FWEAPON;
  if (slot == U_DRESS || slot == U_FDRESS) {
    ps.ab.m_WAbil.WearWeight = static_cast<std::uint16_t>(ps.ab.m_WAbil.WearWeight + std.Weight);
    FirstTable(ps, std, it);
  } else if (weapon || slot == U_RIGHTHAND) {
    ps.ab.m_WAbil.HandWeight = static_cast<std::uint16_t>(ps.ab.m_WAbil.HandWeight + std.Weight);
    FirstTable(ps, std, it);
  } else {
    ps.ab.m_WAbil.WearWeight = static_cast<std::uint16_t>(ps.ab.m_WAbil.WearWeight + std.Weight);
  }

  if (weapon) {
    // A Source of 11 or more adds nothing to the weapon's strength.
    if (std.Source < 11) rec.btWeaponStrong += std.Source;
    Holiness(rec, std.Source);
    // The fifth piece of this set is a weapon, so it has to be marked here: weapons return before
    // the Shape tables are reached.
    if (std.Shape == 31) ps.Mark(kSetSpirit, 5);
    return;
  }
  if (slot == U_BELT || slot == U_BOOTS || slot == U_FCHARM || slot == U_FBELT) {
    // These go into the slot's record and are driven by AniCount; they are separate from the
    // item's own Weight, which was added to m_WAbil above.
    rec.WearWeight += std.AniCount;
    rec.HandWeight += std.AniCount;
  }
  if (slot == U_RIGHTHAND) {
    // Right hand and dress write the same field, the one from Shape 1 to 50, the other from a
    // positive AniCount. Slots are walked upwards, so the last one that qualifies decides.
    if (std.Shape >= 1 && std.Shape <= 50) ps.p.m_btDressEffType = static_cast<std::uint8_t>(std.Shape);
  } else if (slot == U_DRESS || slot == U_FDRESS) {
    if (std.AniCount > 0) ps.p.m_btDressEffType = static_cast<std::uint8_t>(std.AniCount);
  } else {
    SecondTable(ps, std, it);
    if (slot == U_NECKLACE) NecklaceTable(ps, std);
    // The necklace has its own table, so it skips both the third table and the holiness rule.
    if (slot > U_NECKLACE) {
      ThirdTable(ps, std);
      Holiness(rec, std.Source);
    }
  }
}

}  // namespace

// Writes length and start tick of the hide status together, so each recalculation with the item
// worn starts it afresh. RecalcAbilitys clears m_boHideMode beforehand, which is how the mode ends
// once the item is gone.
void BodyHide(TBaseObject& o) {
  o.m_wStatusTimeArr[kHideStatus] = kHideMs;
  o.m_dwStatusArrTick[kHideStatus] = static_cast<std::int64_t>(GetTickCount64());
  o.m_boHideMode = true;
  o.m_boMoveClearHide = false;
  o.m_boTransparent = false;
}

// Reads the shown page only. The worn weights and the owner's m_AddAbil are added to and not
// cleared here, so they must hold their starting values before the call; otherwise repeated calls
// pile up.
void TBody::RecalcAbilitys() {
  if (!OwnerValid()) return;
  TBaseObject& o = *m_baseObj->OwnerObject();
  TBodyPowers& p = m_baseObj->BodyPowers();
  TBodyPass ps{o, p, o.Abil()};
  // The tables only ever switch these powers on. Each one they can set has to be cleared first, or
  // the power of an item taken off would stay.
  p.m_boHpMp = p.m_boFastTrain = p.m_boProbeNecklace = p.m_boTeleport = false;
  o.m_boParalysis = o.m_boRevival = o.m_boNoAC = o.m_boNoMAC = false;
  p.m_boAngryRing = false;
  o.m_boMagicShield = false;
  p.m_boMuscleRing = false;
  // These three can also come from a timed mode. While its time is above 0 the flag is left as it
  // stands, so a change of equipment does not end the mode early.
  if (o.m_wStatusArrValue3[kChangeModeUnParalysis].nTime <= 0) o.m_boUnParalysis = false;
  if (o.m_wStatusArrValue3[kChangeModeUnSilence].nTime <= 0) o.m_boUnSilence = false;
  if (o.m_wStatusArrValue3[kChangeModeUnSettle].nTime <= 0) o.m_boUnSettle = false;
  p.m_boSupermanItem = p.m_boExpItem = false;
  o.m_boPowerItem = o.m_boUnMagicShield = o.m_boUnRevival = false;
  p.m_boNoDropItem = p.m_boNoDropUseItem = false;
  o.m_boHideMode = false;
  p.m_boRecallSuite = p.m_bospirit = p.m_boSmashSet = p.m_boHwanDevilSet = p.m_boPuritySet = false;
  p.m_boFiveStringSet = p.m_boMundaneSet = p.m_boNokChiSet = p.m_boTaoBuSet = false;
  p.m_nMoXieSuite = 0;
  o.m_nHongMoSuite = 0;
  // The base values must be in place before the slots are walked, because a regeneration item
  // overwrites them.
  ps.ab.m_nIncHp = p.m_nBaseIncHp;
  ps.ab.m_nIncMp = p.m_nBaseIncMp;
  // The exp and power items are summed afresh by every pass.
  ps.ab.m_rExpItem = 0;
  ps.ab.m_rPowerItem = 0;
  p.m_TemAbil = TAddAbility{};
  p.m_boHatShowName = false;

  // Held to the end of the method, so the slots cannot change between the walk, the hat test and
  // the set results for those who take the lock.
  std::lock_guard g(m_Lock);
  TPageView page = Getpm_UseItems();
  // The worn items and their value objects are spread over the heap: ask
  // for them in bulk before the pass reads them one by one.
  for (int s = 0; s <= U_MAXITEMCOUNT; ++s) {
    if (!page[s]) continue;
    __builtin_prefetch(page[s].get());
    __builtin_prefetch(&page[s]->extdt);
  }
  // An empty list has no first element to take the address of, hence the test. The three loops are
  // kept apart so that each has its data requested by the one before; they are hints and do not
  // affect the result.
  for (int s = 0; s <= U_MAXITEMCOUNT; ++s)
    if (page[s] && !page[s]->FExIntValueList.Empty()) __builtin_prefetch(&*page[s]->FExIntValueList.begin());
  for (int s = 0; s <= U_MAXITEMCOUNT; ++s)
    if (page[s])
      for (const auto& o : page[s]->FExIntValueList) __builtin_prefetch(o.get());
  TAddAbility rec;
  const TItemExAbil& exAbil = g_ItemExAbil();
  for (int s = 0; s <= U_MAXITEMCOUNT; ++s) {
    TUserItem* it = page[s].get();
    if (!it) continue;
    // An item with no durability left is treated as having no definition: it gives no attributes,
    // weight, power or set piece.
    const TItem* std = it->GetDura() > 0 ? StdOf(it) : nullptr;
    if (std) {
      // Emptied for each slot, so that the blessing below scales this item alone and not what
      // earlier slots gave.
      rec = TAddAbility{};
      ApplySlot(ps, s, *it, *std, rec);
    }
    // Reading the blessing leaves an empty group 11 on an item without one.
    TItemExtAbilObj* bless = exAbil.GetItemFragment(*it, false);
    if (!std) continue;
    if (bless) {
      auto* first = bless->Attrs.At<TExAbilRecObj>(0);
      // A first attribute of 30 passes 70 to MULFrag; a blessing without attributes passes 100.
      // This has to come before ADDOper, after which the item's share can no longer be told apart.
      rec.MULFrag(100 - (first ? first->nValue : 0));
    }
    o.m_AddAbil.ADDOper(rec);
  }
  const TUserItem* hat = page[U_DOULI].get();
  const TItem* hatStd = StdOf(hat);
  // Testing hatStd first also covers an empty slot, since StdOf gives null for a null item and hat
  // is then not read.
  if (hatStd && hat->GetwIndex() > 0 && hat->GetDura() > 0 && hatStd->Source == 0) p.m_boHatShowName = true;

  // Judged after the whole walk because the pieces may lie in any slots. The 50 comes on top of
  // what the single pieces have already added.
  if (ps.Complete(kSetMoXie)) p.m_nMoXieSuite += 50;
  if (ps.Complete(kSetRecall)) p.m_boRecallSuite = true;
  if (ps.Complete(kSetSpirit)) p.m_bospirit = true;
  // This set raises the owner's total directly, after the slots, so no blessing touches it.
  if (ps.Complete(kSetHongMo)) o.m_AddAbil.wHitPoint += 2;
  if (ps.Complete(kSetSmash)) p.m_boSmashSet = true;
  if (ps.Complete(kSetHwan)) p.m_boHwanDevilSet = true;
  if (ps.Complete(kSetPurity)) p.m_boPuritySet = true;
  if (ps.Complete(kSetFive)) p.m_boFiveStringSet = true;
  if (ps.Complete(kSetMundane)) p.m_boMundaneSet = true;
  if (ps.Complete(kSetNokChi)) p.m_boNokChiSet = true;
  if (ps.Complete(kSetTaoBu)) p.m_boTaoBuSet = true;
}

namespace {

// Where each numbered value of an item goes in GetAccessory. A value counts
// for one attribute: the attribute's own key or one of its alternative keys
// (the keys TUserItem::IntVal sums).
enum TAccField : std::uint8_t {
  // The order is part of the logic: TAccTable reaches many of these by adding an offset to the
  // first of a run, so inserting or moving a name inside a run sends values to the wrong
  // attribute. kAccNone must stay 0, the table's initial content.
  kAccNone, kAccAC2, kAccMAC2, kAccDC2, kAccMC2, kAccSC2, kAccLuck, kAccHit, kAccSpeed, kAccHitSpeed,
  kAccAntiMagic, kAccAntiPoison, kAccHealthRec, kAccSpellRec, kAccPoisonRec, kAccDecHit, kAccDecMag,
  kAccIgnoreDef, kAccRebound, kAccHPPct, kAccMPPct, kAccBZ, kAccUndead, kAccStrong, kAccUnLuck, kAccBjRate,
  kAccBjPoint, kAccAttAdd, kAccHP, kAccMP, kAccComfort, kAccNewWear, kAccNewHand, kAccAC1, kAccMAC1, kAccDC1,
  kAccMC1, kAccSC1, kAccElement, kAccDef1, kAccDef2
};
// Keys run from 0 to 127; the largest in use is 111. The seen bits in GetAccessory are kept in
// words of 64, so this should stay a multiple of 64.
inline constexpr int kAccKeys = 128;

// Maps an item value's key to its attribute; keys not put here stay kAccNone and are ignored. No
// key is put twice, so each has one meaning. Keys 2, 52, 72 and 87, for example, all lead to
// kAccDC2.
struct TAccTable {
  std::uint8_t field[kAccKeys] = {};
  TAccTable() {
    auto put = [this](int key, TAccField f) { field[key] = f; };
    for (int i = 0; i <= 4; ++i)
      for (int k : {i, i + 50, i + 70, i + 85}) put(k, static_cast<TAccField>(kAccAC2 + i));
    put(5, kAccLuck);
    // Key 8 and its alternatives 57 and 92 all land on kAccHit + 2, which is kAccHitSpeed.
    for (int i = 6; i <= 13; ++i)
      for (int k : {i, i + 49, i + 84}) put(k, static_cast<TAccField>(kAccHit + (i - 6)));
    // These keys have no alternatives: 25 gives kAccDecHit + 5, which is kAccMPPct.
    for (int i = 20; i <= 29; ++i) put(i, static_cast<TAccField>(kAccDecHit + (i - 20)));
    for (int i = 30; i <= 32; ++i)
      for (int k : {i, i + 69}) put(k, static_cast<TAccField>(kAccBjRate + (i - 30)));
    for (int k : {40, 64, 76, 102}) put(k, kAccHP);
    for (int k : {41, 65, 77, 103}) put(k, kAccMP);
    put(104, kAccComfort);
    put(105, kAccNewWear);
    put(106, kAccNewHand);
    for (int i = 107; i <= 111; ++i) put(i, static_cast<TAccField>(kAccAC1 + (i - 107)));
    // The value under these keys is packed, an element and its amount in one number, and is taken
    // apart in AddAccValue.
    for (int k : {17, 34, 35, 63, 75, 98}) put(k, kAccElement);
    put(38, kAccDef1);
    put(39, kAccDef2);
  }
};

void AddAccValue(TAddAbility& r, TAccField f, std::int32_t value) {
  // Widened before adding for the plain attributes. The packed kinds at the end work on the bits
  // of the original value instead.
  const std::int64_t v = value;
  switch (f) {
    case kAccAC2: r.wAC2 += v; break;
    case kAccMAC2: r.wMAC2 += v; break;
    case kAccDC2: r.wDC2 += v; break;
    case kAccMC2: r.wMC2 += v; break;
    case kAccSC2: r.wSC2 += v; break;
    case kAccLuck: r.btLuck = static_cast<std::int8_t>(r.btLuck + v); break;
    case kAccHit: r.wHitPoint += v; break;
    case kAccSpeed: r.wSpeedPoint += v; break;
    case kAccHitSpeed: r.nHitSpeed += static_cast<std::int32_t>(v); break;
    case kAccAntiMagic: r.wAntiMagic += v; break;
    case kAccAntiPoison: r.wAntiPoison += v; break;
    case kAccHealthRec: r.wHealthRecover += v; break;
    case kAccSpellRec: r.wSpellRecover += v; break;
    case kAccPoisonRec: r.wPoisonRecover += v; break;
    case kAccDecHit: r.nDecHitRate += v; break;
    case kAccDecMag: r.nDecMagRate += v; break;
    case kAccIgnoreDef: r.nIgnoreDef += v; break;
    case kAccRebound: r.nReboundHurt += v; break;
    case kAccHPPct: r.nHPPercent += v; break;
    case kAccMPPct: r.nMPPercent += v; break;
    case kAccBZ: r.nBZRate += v; break;
    case kAccUndead: r.btUndead = static_cast<std::uint8_t>(r.btUndead + v); break;
    case kAccStrong: r.btWeaponStrong += v; break;
    case kAccUnLuck: r.btUnLuck = static_cast<std::int8_t>(r.btUnLuck + v); break;
    case kAccBjRate: r.nBjPowerRate += v; break;
    case kAccBjPoint: r.nBjPowerPoint += v; break;
    case kAccAttAdd: r.nAttAddRate += v; break;
    case kAccHP: r.wHP += v; break;
    case kAccMP: r.wMP += v; break;
    case kAccComfort: r.nComfort = static_cast<std::uint8_t>(r.nComfort + v); break;
    case kAccNewWear: r.nNewMaxWearWeight += static_cast<std::int32_t>(v); break;
    case kAccNewHand: r.nNewMaxHandWeight += static_cast<std::int32_t>(v); break;
    case kAccAC1: r.wAC1 += v; break;
    case kAccMAC1: r.wMAC1 += v; break;
    case kAccDC1: r.wDC1 += v; break;
    case kAccMC1: r.wMC1 += v; break;
    case kAccSC1: r.wSC1 += v; break;
    // The low 16 bits name the element 1 to 7 and the high 16 bits the amount: 3276803 is 50 *
    // 65536 + 3 and adds 50 to element 3, at index 2. Other element numbers are ignored, which
    // keeps the index in range.
    case kAccElement: {
      const auto u = static_cast<std::uint32_t>(value);
      const std::uint32_t e = u & 0xFFFF;
      if (e >= 1 && e <= 7) r.m_MacAckAbil[e - 1] += (u >> 16) & 0xFFFF;
      break;
    }
    case kAccDef1:
    // Each byte is a signed amount: the first kind fills entries 0 to 3, the second 4 to 6 and
    // ignores its top byte. A value of 0xFF05 under the first kind adds 5 to entry 0 and -1 to
    // entry 1.
    case kAccDef2: {
      const auto u = static_cast<std::uint32_t>(value);
      const int first = f == kAccDef1 ? 0 : 4, count = f == kAccDef1 ? 4 : 3;
      for (int b = 0; b < count; ++b) r.m_MacDefAbil[first + b] += static_cast<std::int8_t>((u >> (8 * b)) & 0xFF);
      break;
    }
    case kAccNone: break;
  }
}

}  // namespace

// Walks the item's numbered values once; each distinct key adds its value
// (the value GetValue reads) to the attribute it belongs to.
void TBody::GetAccessory(const TUserItem& it, TAddAbility& r) {
  // Built on the first call and shared by all later ones; it is never changed afterwards.
  static const TAccTable table;
  static const TMsgClass* const intValClass = &TExIntValObj::StaticClass();
  constexpr std::size_t kDirect = 64;
  std::pair<std::int32_t, std::int32_t> vals[kDirect];
  std::size_t n = 0;
  std::uint64_t seen[kAccKeys / 64] = {};
  bool slow = false;
  // The values live in separate objects: ask for all of them at once.
  for (const auto& o : it.FExIntValueList) __builtin_prefetch(o.get());
  for (const auto& o : it.FExIntValueList) {
    const TMsgObj* m = o.get();
    // The exact class is recognised by comparing pointers, which spares the costlier dynamic_cast
    // for the usual entry. The cast still accepts derived classes and gives null for anything
    // else.
    const auto* v = &m->GetClass() == intValClass ? static_cast<const TExIntValObj*>(m)
                                                   : dynamic_cast<const TExIntValObj*>(m);
    // The range test must come before the table lookup, since the ID is used as its index.
    if (!v || v->ID < 0 || v->ID >= kAccKeys || table.field[v->ID] == kAccNone) continue;
    std::uint64_t& word = seen[v->ID / 64];
    const std::uint64_t bit = 1ull << (v->ID % 64);
    // A repeated key or a 65th value rules out the quick way. The bit is set in either case, so
    // the second way still learns of every key present.
    if ((word & bit) || n == kDirect) slow = true;
    word |= bit;
    if (n < kDirect) vals[n++] = {v->ID, v->Value};
  }
  // Nothing has been added up to here, so turning to the other way needs no undoing.
  if (!slow) {
    for (std::size_t i = 0; i < n; ++i) AddAccValue(r, static_cast<TAccField>(table.field[vals[i].first]), vals[i].second);
    return;
  }
  // A form that repeats a key: the value in use is the one GetValue reads.
  for (int key = 0; key < kAccKeys; ++key) {
    if (seen[key / 64] & (1ull << (key % 64)))
      AddAccValue(r, static_cast<TAccField>(table.field[key]), it.GetValue(key));
  }
}

// Starts from the weapon's own element and amount when the setting allows it, then answers with
// the owner's summed attack for that element, or searches for the strongest one when no element is
// named.
void TBody::GetWeaponMag(std::int32_t& nElement, std::int64_t& nValue) {
  nElement = 0;
  nValue = 0;
  if (!OwnerValid()) return;
  if (g_DataConfig->boUseWeaponMac) {
    if (const TUserItem* w = Occupied(U_WEAPON)) {
      // Element in the low byte, amount in the high 16 bits. The definition supplies the element
      // only if the item names none, but its amount is added in both cases.
      const auto v = static_cast<std::uint32_t>(w->GetValue(kValElement));
      nElement = static_cast<std::int32_t>(v & 0xFF);
      nValue = (v >> 16) & 0xFFFF;
      if (const TItem* std = StdOf(w)) {
        if (nElement == 0) nElement = std->nMcType;
        nValue += std->nMacValue;
      }
    }
  }
  const std::int64_t* total = m_baseObj->OwnerObject()->Abil().m_MacAckAbil;
  if (nElement >= 1 && nElement <= 7) {
    // The owner's total replaces the weapon's amount instead of being added to it.
    nValue = total[nElement - 1];
  } else if (nElement == 0) {
    for (int e = 1; e <= 7; ++e) {
      // The weapon's amount is the mark to beat. With 10 on the weapon and totals of 12 for
      // element 3 and 15 for element 4, the answer is element 4 with 15. On a tie the lower
      // element stays, and if no total is higher the element remains 0.
      if (total[e - 1] > nValue) {
        nElement = e;
        nValue = total[e - 1];
      }
    }
  }
}

std::int64_t TBody::getAllStartCount() {
  if (!OwnerValid()) return 0;
  std::lock_guard g(m_Lock);
  TPageView page = Getpm_UseItems();
  std::int64_t n = 0;
  for (int s = 0; s <= U_MAXITEMCOUNT; ++s) {
    const TUserItem* it = page[s].get();
    // An item whose durability stands above its maximum adds no stars; a worn-out one still does.
    if (it && it->GetwIndex() > 0 && it->GetDura() <= it->DuraMax) n += it->GetAddValue(kAddStars);
  }
  return n;
}

std::int32_t TBody::GetStarCountFrmPos(int slot) {
  if (!BodySlotInRange(slot)) return 0;
  std::lock_guard g(m_Lock);
  const TUserItem* it = UseItem(slot);
  // Asks for a complete identity, number and text, before it reads the stars; unlike the sum over
  // the page it does not look at durability.
  if (!it || it->GetwIndex() == 0 || it->GetMakeIndex() == 0 || it->GetsMakeIndex().empty()) return 0;
  return it->GetAddValue(kAddStars);
}

}  // namespace quarn
