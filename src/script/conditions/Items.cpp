// Tests on the player's items: worn and linked items (durability, levels,
// flags, values, elements, sockets, bars), the bag, the boxes and item
// lists.
#include <cmath>
#include <string>

#include "foundation/TextCoding.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/HUtil32.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "items/exabil/ItemExAbil.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/use/PlayUseTexts.h"
#include "script/conditions/CondKit.h"
#include "script/conditions/CondReads.h"
#include "script/conditions/Conditions.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "foundation/globals/SysVars.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace item_tests {

using Info = TQuestConditionInfo;

constexpr std::int64_t kLastWornSlot = 150;  // U_MAXITEMCOUNT
constexpr std::int64_t kWeaponSlot = 1;      // U_WEAPON
constexpr std::int32_t kValueEquipLevel = 36, kValueInsurance = 45, kValueElement = 17;
// These numbers go to GetAddValue, while the kValue ones above go to GetValue. The two calls
// number their values separately, so the constants must not be swapped.
constexpr std::int32_t kAddState = 1, kAddColor = 2, kAddUpgrade = 3, kAddFlags = 19;
constexpr std::int64_t kBoxEntries = 100;

// Turns an item without a definition index into null, so callers need one check for both an empty
// slot and an empty item.
TUserItem* Filled(TUserItem* i) { return i && i->GetwIndex() > 0 ? i : nullptr; }

// The range is checked before the slot is narrowed to int. Without that, 4294967297 would be cut
// down to slot 1. Callers that stop at slot 149 pass it as last.
TUserItem* Worn(TPlayObject& po, std::int64_t slot, std::int64_t last = kLastWornSlot) {
  return slot >= 0 && slot <= last ? Filled(po.Bodyt().UseItem(static_cast<int>(slot))) : nullptr;
}

// The item scripts point at for the player (its linked pick item).
TUserItem* Linked(TPlayObject& po) { return po.Getm_LinkPickItem(); }

// Selector A: -1 the linked item, 0..149 a filled slot.
TUserItem* SelA(TPlayObject& po, std::int64_t slot) { return slot == -1 ? Linked(po) : Worn(po, slot, 149); }
// A+: the linked item only when it has a definition.
TUserItem* SelAPlus(TPlayObject& po, std::int64_t slot) {
  // SelA hands out the linked item even when its index is 0, and Filled turns that one into null
  // here. For worn slots both selectors give the same result.
  return slot == -1 ? Filled(Linked(po)) : Worn(po, slot, 149);
}
// B: -1 the linked item; 0..41, 55, 60 and 61.
TUserItem* SelB(TPlayObject& po, std::int64_t slot) {
  if (slot == -1) return Linked(po);
  // A slot outside the list, such as 50, gives null even if something is worn there. The linked
  // item above is returned without the index check, as in SelA.
  return (slot >= 0 && slot <= 41) || slot == 55 || slot == 60 || slot == 61 ? Worn(po, slot) : nullptr;
}

// Accepts null and also gives null while there is no item manager, so callers can chain it onto a
// selector and test only the result.
const TItem* DefOf(const TUserItem* i) { return i && ItemManager() ? ItemManager()->GetItem(i->GetwIndex()) : nullptr; }

// An element value packs two numbers: the element in the low 16 bits and its amount in the high
// 16. 0x00050003 is element 3 with amount 5.
std::int32_t Element(std::int32_t v) { return v & 0xFFFF; }
// Shifted as unsigned, so a set top bit gives a large amount and not a negative one: 0xFFFF0001
// yields 65535.
std::int32_t Amount(std::int32_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) >> 16); }

// ---- worn and linked items ----

bool ItemFlag(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  TUserItem* i = po ? SelA(*po, c.nParam1) : nullptr;
  if (!i || c.nParam2 < 1 || c.nParam2 > 32) return false;
  // Scripts count flags from 1, bits count from 0: flag 1 is mask 1 and flag 32 is 0x80000000. The
  // range check above keeps the shift below 32, beyond which it would be undefined.
  const std::uint32_t mask = 1u << (c.nParam2 - 1);
  return (static_cast<std::uint32_t>(i->GetAddValue(kAddFlags)) & mask) == mask;
}

bool ItemState(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  TUserItem* i = po ? SelB(*po, c.nParam1) : nullptr;
  if (!i || c.nParam2 < 0 || c.nParam2 > 11) return false;
  // State bits are counted from 0, unlike those of ItemFlag: with a stored 8, bit 3 gives 8 >> 3 =
  // 1 and passes, while bit 2 gives 2, whose lowest bit is 0.
  return (i->GetAddValue(kAddState) >> c.nParam2) & 1;
}

bool ItemBind(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  TUserItem* i = po ? SelB(*po, c.nParam1) : nullptr;
  return i && !i->FsBindName.empty();
}

bool ItemNameColor(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  if (c.nParam1 == -1) {
    TUserItem* i = Linked(*po);
    return i && i->GetAddValue(kAddColor) == c.nParam2;
  }
  // Needed because a null item means colour 255 further down: without this line, slot 200 would
  // pass a test for 255. It also shuts out slot 150, which Worn alone would accept.
  if (c.nParam1 < 0 || c.nParam1 > 149) return false;
  TUserItem* i = Worn(*po, c.nParam1);
  // An empty slot reads as colour 255, so a test for 255 passes on it. A missing linked item, by
  // contrast, is false whatever colour is asked for.
  return (i ? i->GetAddValue(kAddColor) : 255) == c.nParam2;
}

bool UpgradeCount(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  TUserItem* i = po ? SelAPlus(*po, c.nParam2) : nullptr;
  // The wanted number is capped at 255, so a line asking for 300 is compared as 255. The slot
  // stands in nParam2 here, not in nParam1.
  return i && CmpS(CondOp(c.sParam3), i->GetAddValue(kAddUpgrade), std::min<std::int64_t>(c.nParam4, 255));
}

bool UseItem(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  // A slot out of range is a mistake in the script and is reported, while an empty slot is an
  // ordinary false.
  if (c.nParam1 < 0 || c.nParam1 > kLastWornSlot) {
    ScriptConditionError(npc, p, c, "CHECKUSEITEM");
    return false;
  }
  return Worn(*po, c.nParam1) != nullptr;
}

bool ItemType(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  // With -1 as the default, a text that is no number falls into the error below and is not taken
  // for slot 0.
  const std::int64_t slot = Str_ToInt(c.sParam1, -1);
  if (slot < 0 || slot > kLastWornSlot) {
    ScriptConditionError(npc, p, c, "CHECKITEMTYPE");
    return false;
  }
  std::int64_t type = 0;
  CondNumberOrVar(p, c.sParam2, type);
  const TItem* d = DefOf(Worn(*po, slot));
  return d && d->StdMode == type;
}

bool ItemDura(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  TUserItem* i = po ? Worn(*po, c.nParam1) : nullptr;
  // nParam4 picks the side that is compared: 0 the present durability, any other number the
  // maximum.
  return i && CmpG(CondOp(c.sParam2), c.nParam4 == 0 ? i->GetDura() : i->DuraMax, c.nParam3);
}

bool EquipLv(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  TUserItem* i = po ? (c.nParam1 == -1 ? Linked(*po) : Worn(*po, c.nParam1)) : nullptr;
  return i && CmpS(CondOp(c.sParam2), i->GetValue(kValueEquipLevel), c.nParam3);
}

bool CheEquipLevel(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  TUserItem* i = po ? SelA(*po, c.nParam1) : nullptr;
  // Reads the same value as EquipLv under tighter rules: the slot ends at 149, the operator must
  // be written and the item must have a definition. It also compares through CmpQ, not CmpS.
  return i && !c.sParam2.empty() && DefOf(i) && CmpQ(CondOp(c.sParam2), i->GetValue(kValueEquipLevel), c.nParam3);
}

bool WeaponLevel(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  TUserItem* i = po ? Worn(*po, kWeaponSlot) : nullptr;
  // The slot is fixed, so the line holds one parameter less: the operator is the first and the
  // level the second.
  return i && !c.sParam1.empty() && CmpQ(CondOp(c.sParam1), i->GetValue(kValueEquipLevel), c.nParam2);
}

bool RefineWeapon(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  // Only the definition is looked at, not the values of the single item, so two weapons with the
  // same definition answer alike.
  const TItem* d = po ? DefOf(Worn(*po, kWeaponSlot)) : nullptr;
  if (!d) return false;
  switch (c.nParam1) {
    case 0: return d->bAbilGroup;
    case 1: return d->GetItemAddValue(6) > 0;
    case 2: return d->GetItemAddValue(8) > 0;
    default: return false;
  }
}

bool InsuranceCount(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  if (c.sParam1.empty() || c.sParam2.empty()) {
    ScriptConditionError(npc, p, c, "CHECKINSURANCECOUNT");
    return false;
  }
  // The default is -2 because -1 has a meaning of its own here. Worn refuses -2, so a text that is
  // no number ends as false.
  const std::int64_t slot = Str_ToInt(c.sParam1, -2);
  TUserItem* i = nullptr;
  if (slot == -1) {
    // Here -1 stands for the box entry that the player's index points at, not for the linked item
    // as in the selectors above. The index is held below 100 before it reaches the array.
    const std::size_t at = po->m_btAddBoxItemIndex;
    if (at >= static_cast<std::size_t>(kBoxEntries)) return false;
    i = Filled(po->m_BoxItemArr[at].get());
  } else {
    i = Worn(*po, slot);
  }
  return i && CmpS(CondOp(c.sParam2), i->GetValue(kValueInsurance), Str_ToInt(c.sParam3, 0));
}

bool NewItemValue(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  TUserItem* i = po ? SelAPlus(*po, c.nParam1) : nullptr;
  if (!i) return false;
  // Translates the script's attribute into a value index: 0 reads value 30, 2 reads 20 and 11
  // reads 31. The order is part of the script format, so entries must not be moved.
  static const std::int32_t kSlots[] = {30, 32, 20, 21, 22, 23, 26, 24, 25, 51, 51, 31};
  // Numbers outside 0 to 11 are not refused. They read value 51, the same as attributes 9 and 10.
  const std::int32_t k = c.nParam2 >= 0 && c.nParam2 <= 11 ? kSlots[c.nParam2] : 51;
  return CmpS(CondOp(c.sParam3), i->GetValue(k), c.nParam4);
}

// The item of the keyed-value tests: negative the linked item, else a worn
// slot; it must have a definition index.
TUserItem* KeyedItem(TPlayObject& po, std::int64_t slot) {
  // Any negative slot means the linked item, so -5 works like -1, whereas SelA gives null for -5.
  TUserItem* i = slot < 0 ? Linked(po) : (slot <= kLastWornSlot ? po.Bodyt().UseItem(static_cast<int>(slot)) : nullptr);
  return i && i->GetwIndex() != 0 ? i : nullptr;
}

bool NewItemAddValue(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  TUserItem* i = po ? KeyedItem(*po, c.nParam1) : nullptr;
  if (!i || c.nParam2 < 0) return false;
  // The key goes to IntVal as it stands, without the translation that KeyedValue makes for
  // ItemAddValue.
  return CmpG(CondOp(c.sParam3), i->IntVal(static_cast<std::int32_t>(c.nParam2)), c.nParam4);
}

// Handles three ranges of keys: 14 to 20 add up one element over three packed values, 21 to 27
// take one byte out of a packed value, and any other key is the value index itself.
std::int64_t KeyedValue(const TUserItem& i, std::int64_t key) {
  if (key >= 14 && key <= 20) {
    // Key 14 is element 1 and key 20 is element 7. For key 16, element 3, the values 0x00050003,
    // 0x00020003 and 0x00040001 add up to 5 + 2 = 7, as the last one holds element 1.
    const std::int32_t element = static_cast<std::int32_t>(key - 13);
    std::int64_t sum = 0;
    for (std::int32_t k : {kValueElement, 34, 35}) {
      const std::int32_t v = i.GetValue(k);
      if (Element(v) == element) sum += Amount(v);
    }
    return sum;
  }
  if (key >= 21 && key <= 27) {
    const std::int32_t v = i.GetValue(key <= 24 ? 38 : 39);
    // Keys 21 to 24 are the four bytes of value 38, lowest first, and 25 to 27 the lower three of
    // value 39. Key 23 shifts by 16, key 26 by 8.
    const int shift = static_cast<int>(key <= 24 ? key - 21 : key - 25) * 8;
    return (static_cast<std::uint32_t>(v) >> shift) & 0xFF;
  }
  return i.GetValue(static_cast<std::int32_t>(key));
}

bool ItemAddValue(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  TUserItem* i = po ? KeyedItem(*po, c.nParam1) : nullptr;
  return i && CmpG(CondOp(c.sParam3), KeyedValue(*i, c.nParam2), c.nParam4);
}

bool ItemAddValueEx(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  TUserItem* i = c.nParam1 < 0 ? Linked(*po) : Worn(*po, c.nParam1);
  if (!i) return false;
  std::int64_t sum = 0;
  // Entries of another type come out of the cast as null and add nothing to the sum.
  for (int k = 0; k < i->FExIntValueList.Count(); ++k)
    if (auto* v = dynamic_cast<TExIntValObj*>(i->FExIntValueList.Items(k))) sum += v->Value;
  return CmpG(CondOp(c.sParam2), sum, c.nParam3);
}

// CompareElement: "element=amount" against an element value.
bool CompareElement(std::int32_t value, char op, const std::string& text) {
  // "3=5" is element 3 with amount 5. Without an equals sign the whole text is the element and the
  // amount is 0.
  const std::size_t eq = text.find('=');
  const std::string a = eq == std::string::npos ? text : text.substr(0, eq);
  const std::string b = eq == std::string::npos ? std::string() : text.substr(eq + 1);
  const auto element = static_cast<std::uint16_t>(Str_ToInt(a, 0));
  const auto amount = static_cast<std::uint16_t>(Str_ToInt(b, 0));
  // The elements must be the same whatever the operator, which applies to the amount only. Against
  // "3=5" with '>', the value 0x00080003 passes as 8 > 5, and 0x00080002 fails.
  return Element(value) == element && CmpS(op, Amount(value), amount);
}

bool EquipAdd(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  // fam picks a block of value indexes and d the attribute within it. A family other than 1, 2 or
  // 3 uses d itself as the index.
  const std::int64_t fam = c.nParam1, d = c.nParam3;
  if (d < 0 || d > 18) return false;
  std::int64_t k = d;
  if (fam == 1) {
    // Family 1 closes the gap between 13 and 17: d 13 gives 63 and d 17 gives 47 + 17 = 64, right
    // after it. 14 to 16 do not exist and fail.
    if (d <= 13) k = 50 + d;
    else if (d == 17 || d == 18) k = 47 + d;
    else return false;
  } else if (fam == 2) {
    // Family 2 packs its attributes into 70 to 77: 0 to 4 come first, 13 is 75, and 17 gives 59 +
    // 17 = 76.
    if (d <= 4) k = 70 + d;
    else if (d == 13) k = 75;
    else if (d == 17 || d == 18) k = 59 + d;
    else return false;
  } else if (fam == 3) {
    // Family 3 has no gaps and runs from 85 to 103.
    k = 85 + d;
  }
  TUserItem* i = c.nParam2 == -1 ? Filled(Linked(*po)) : Worn(*po, c.nParam2, 149);
  if (!i) return false;
  const char op = CondOp(c.sParam4);
  // These are attribute 13 of families 1, 2 and 3. They hold a packed element and amount, so
  // sParam5 is read as "element=amount" and nParam5 is not used.
  if (k == 63 || k == 75 || k == 98) {
    const TItem* def = DefOf(i);
    // For a weapon the element is read from value 17 whichever of the three families was asked
    // for. A linked item has no slot to tell it by, so it counts as a weapon when its definition
    // has ItemType 0.
    const bool useWeaponValue = c.nParam2 == kWeaponSlot || (c.nParam2 == -1 && def && def->ItemType == 0);
    return CompareElement(i->GetValue(useWeaponValue ? kValueElement : static_cast<std::int32_t>(k)), op, c.sParam5);
  }
  return CmpS(op, i->GetValue(static_cast<std::int32_t>(k)), c.nParam5);
}

// The custom attributes: the test kind from the operator.
bool CustomItem(IScriptPlayer* p, const Info& c, bool byType) {
  TPlayObject* po = CondPlayer(p);
  TUserItem* i = po ? SelA(*po, c.nParam1) : nullptr;
  // SelA may return a linked item without a definition index, so the index is checked here along
  // with both forms of the make index.
  if (!i || i->GetMakeIndex() == 0 || i->GetsMakeIndex().empty() || i->GetwIndex() <= 0) return false;
  std::int32_t mode = -1;
  // The mode numbers do not follow the order of the operators: '<' is 1, '=' is 2 and '>' is 0.
  // Any other operator fails before the attribute lookup.
  switch (CondOp(c.sParam3)) {
    case '<': mode = 1; break;
    case '=': mode = 2; break;
    case '>': mode = 0; break;
    default: return false;
  }
  const auto attr = static_cast<std::int32_t>(c.nParam2), operand = static_cast<std::int32_t>(c.nParam4),
             group = static_cast<std::int32_t>(c.nParam5);
  return byType ? g_ItemExAbil().CheckValueType(i, attr, mode, operand, group)
                : g_ItemExAbil().CheckValue(i, attr, mode, operand, group);
}

bool CustomValueType(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) { return CustomItem(p, c, true); }
bool CustomValue(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) { return CustomItem(p, c, false); }

bool BarOf(IScriptPlayer* p, const Info& c, TItemBar& bar) {
  TPlayObject* po = CondPlayer(p);
  TUserItem* i = po ? SelAPlus(*po, c.nParam1) : nullptr;
  // The bar number is checked before the cast to an unsigned index, where -1 would become huge. On
  // false, bar is left as it was, so callers test the result before they read it.
  if (!i || c.nParam2 < 0 || c.nParam2 > 2) return false;
  bar = i->extdt.Bar(static_cast<std::size_t>(c.nParam2));
  return true;
}

bool BarOpen(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TItemBar b;
  return BarOf(p, c, b) && b.Open();
}

bool BarValue(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TItemBar b;
  if (!BarOf(p, c, b) || c.sParam4.empty()) return false;
  std::int64_t v = 0;
  // Picks the bar's field by number. An unknown number fails and is not compared as 0.
  switch (c.nParam3) {
    case 0: v = b.wCur; break;
    case 1: v = b.wMax; break;
    case 2: v = b.wLv; break;
    default: return false;
  }
  return CmpS(CondOp(c.sParam4), v, c.nParam5);
}

bool BarPercent(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TItemBar b;
  // A bar with a maximum of 0 is refused here, which also keeps the division below from dividing
  // by zero.
  if (!BarOf(p, c, b) || c.sParam3.empty() || b.wMax == 0) return false;
  // Rounds to the nearest whole percent and, in the default rounding mode, a half to the even
  // side: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38.
  const auto pct = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(b.wCur) / b.wMax * 100.0));
  return CmpS(CondOp(c.sParam3), pct, c.nParam4);
}

// The sockets counted above `floor` on the item of a hole-count line.
bool SocketCount(IScriptPlayer* p, const Info& c, std::int32_t floor) {
  TPlayObject* po = CondPlayer(p);
  // For -1 the stricter selector is used, because SelB would hand out a linked item without a
  // definition index.
  TUserItem* i = po ? (c.nParam1 == -1 ? SelAPlus(*po, -1) : SelB(*po, c.nParam1)) : nullptr;
  if (!i || c.sParam2.empty()) return false;
  std::int64_t n = 0;
  // Each comparison adds 1 or 0, so n ends as the number of sockets whose value lies above floor.
  for (std::size_t s = 0; s < TUserItemExtData::kSocketCount; ++s) n += i->extdt.Socket(s) > floor;
  return CmpS(CondOp(c.sParam2), n, c.nParam3);
}

// A socket holds 0 without a hole, 1 for an open hole, and from 2 up the index of the stone in it.
// Sockets of 0, 1 and 250 therefore count as two holes here and as one stone in StoneSetCount.
bool DrillHoleCount(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) { return SocketCount(p, c, 0); }
bool StoneSetCount(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) { return SocketCount(p, c, 1); }

bool DrillHole(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  TUserItem* i = po ? SelAPlus(*po, c.nParam1) : nullptr;
  return i && c.nParam2 >= 0 && c.nParam2 <= 9 && i->extdt.Socket(static_cast<std::size_t>(c.nParam2)) > 0;
}

// A player variable of a name (number above 0), for the socket's results.
void SetPlayerVar(IScriptPlayer* p, const std::string& name, std::int64_t n, const std::string& text,
                  bool textOnly) {
  const int no = ScriptVarNo(name);
  // A name that is no variable is passed over silently, and so are variables of other kinds below.
  // The socket test's own result does not depend on the write.
  if (no <= 0) return;
  const TVarKind k = VarKindOf(no);
  // textOnly is set for the stone's name: its number is a mere 0, which must not end up in an
  // integer variable.
  if (k == TVarKind::PlayerInt && !textOnly) ScriptVarWriteInt(p, no, name, n);
  else if (k == TVarKind::PlayerText) ScriptVarWriteText(p, no, name, text);
}

bool SocketStone(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  TUserItem* i = po ? (c.nParam1 == -1 ? SelAPlus(*po, -1) : SelB(*po, c.nParam1)) : nullptr;
  if (!i || c.nParam1 < -1 || c.nParam2 < 0 || c.nParam2 > 9) return false;
  const std::int32_t v = i->extdt.Socket(static_cast<std::size_t>(c.nParam2));
  // Without a stone both results are cleared before the test fails, so the script does not go on
  // with those of an earlier stone. A bad slot or socket number returns above this and leaves the
  // variables untouched.
  if (v < 2) {
    SetPlayerVar(p, c.sParam3, 0, "", false);
    SetPlayerVar(p, c.sParam4, 0, "", true);
    return false;
  }
  // The index is given both as number and as text, so sParam3 may name either kind of variable.
  // The name in the next call reaches text variables only.
  SetPlayerVar(p, c.sParam3, v, std::to_string(v), false);
  SetPlayerVar(p, c.sParam4, 0, ItemManager() ? ItemManager()->GetStdItemName(v) : std::string(), true);
  return true;
}

// Every stone set in the worn items counts, whatever its kind.
bool StoneCount(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po || c.sParam2.empty() || !ItemManager() || ItemManager()->GetStdItemIdx(c.sParam1) <= 0) return false;
  std::int64_t n = 0;
  // Slots 0 to 150 are walked, both ends included. Two worn items with sockets 5, 1 and 7, 9 give
  // 3, since the 1 is an open hole.
  for (std::int64_t slot = 0; slot <= kLastWornSlot; ++slot)
    if (TUserItem* i = Worn(*po, slot))
      for (std::size_t s = 0; s < TUserItemExtData::kSocketCount; ++s) n += i->extdt.Socket(s) > 1;
  return CmpS(CondOp(c.sParam2), n, c.nParam3);
}

// Characters of a text as UTF-16 counts them (four-byte ones take two).
std::size_t ItemNameUtf16Len(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    // The lead byte tells how far to step, so the loop needs a length of at least 1 to end. A
    // letter and a three-byte character count one each, a four-byte one counts two.
    const std::size_t len = Utf8CharLen(static_cast<unsigned char>(s[i]));
    n += len == 4 ? 2 : 1;
    i += len;
  }
  return n;
}

bool ChangeItemName(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  // The table behind this reference is kept alive, so the check and the later call use the same
  // read even if another thread installs new ones in between.
  const TCondReads& r = CondReads();
  if (!r.MarrayRingName) return CondReadMissing("the wedding ring's name");
  // An empty name (the custom name cleared) lies inside no ring's name.
  if (!c.sParam2.empty() && r.MarrayRingName().find(c.sParam2) != std::string::npos) return false;
  // The limit is 8 UTF-16 units, not bytes: eight three-byte characters take 24 bytes and still
  // pass.
  if (ItemNameUtf16Len(c.sParam2) > 8) return false;
  auto ring = PlayUseSocial().CheckRingL;
  // While the ring check is not installed, the item counts as no ring and the change is allowed.
  // The missing ring name above works the other way and refuses it.
  return !(ring && ring(*po, static_cast<std::int32_t>(c.nParam1 & 0xFF)));
}

bool IdxAndCount(TNormNpc& npc, IScriptPlayer* p, const Info& c, const char* word, std::int64_t& idx,
                 std::int64_t& count) {
  if (c.sParam1.empty() || c.sParam2.empty()) {
    ScriptConditionError(npc, p, c, word);
    return false;
  }
  // Only an absent parameter is reported above. One that is written but yields no number just
  // makes the test false. Callers use idx and count only after a true result.
  return CondNumberOrVar(p, c.sParam1, idx) && CondNumberOrVar(p, c.sParam2, count);
}

bool BodyItemIdx(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  std::int64_t idx = -1, count = -1;
  return po && IdxAndCount(npc, p, c, "CHECKITEMIDX", idx, count) &&
         po->Bodyt().CheckItemIdx(static_cast<std::int32_t>(idx), static_cast<std::int32_t>(count));
}

bool TakeOffItem(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  // Exact match, case included. The empty check matters, because an empty parameter would
  // otherwise match a player whose last item name is still empty. TakeOnItem keeps the same rule.
  return po && !c.sParam1.empty() && c.sParam1 == po->m_sLastTakeOffItemName;
}

bool TakeOnItem(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  return po && !c.sParam1.empty() && c.sParam1 == po->m_sLastTakeOnItemName;
}

// ---- bag, boxes and item lists ----

bool BagSize(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  std::int64_t room = c.nParam1;
  std::int32_t v = 0;
  // A variable named in the parameter takes the place of the line's own number.
  if (ConditionOfGetValValue(p, c.sParam1, v)) room = v;
  const std::int64_t capacity = po->BagSize();
  // A request that could never be met, for no room or for more than the whole bag, is reported as
  // a script error and not treated as a full bag.
  if (room <= 0 || room > capacity) {
    ScriptConditionError(npc, p, c, "CHECKBAGSIZE");
    return false;
  }
  // With a capacity of 40 and 35 items, a request for 5 passes as 40 <= 40, and one for 6 fails.
  return po->Bagt().Count() + room <= capacity;
}

// The named player's free room: the bag's count is read under the bag's
// own lock, the bag itself is not walked.
bool HumBag(TNormNpc&, IScriptPlayer*, TBaseObject*, const Info& c) {
  TCondWorld w = CondWorld();
  IWorldPlayer* other = w.PlayerByName ? w.PlayerByName(c.sParam1) : nullptr;
  TPlayObject* po = other ? other->AsPlayObject() : nullptr;
  // This player was looked up by name and is not the one the script runs for, so validity is
  // checked here and not through CondPlayer.
  if (!po || !ValidCret(po)) return false;
  // Held at 0 so that an overfull bag reads as no room: a size of 40 with 42 items gives 0, not
  // -2.
  const std::int64_t room = std::max<std::int64_t>(0, po->BagSize() - po->Bagt().Count());
  return CmpG(CondOp(c.sParam2), room, c.nParam3);
}

bool BagItemCountEx(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  return po && po->Bagt().GetItemCount(c.sParam1, 1, 0) >= c.nParam2;
}

bool BoxItemCount(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po || c.nParam1 < 0 || c.nParam1 >= kBoxEntries) return false;
  TUserItem* i = Filled(po->m_BoxItemArr[static_cast<std::size_t>(c.nParam1)].get());
  // The box entry alone is not enough: the bag must also confirm the item by its make index and
  // place.
  if (!i || !po->Bagt().GetOkBoxItems(i->GetsMakeIndex(), i->btWhere)) return false;
  // Counts below 2 need only the item itself, and the stack size matters from 2 up.
  return c.nParam2 < 2 || i->GetnOverLap() >= c.nParam2;
}

bool BagItem(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  // Collects the keys of the entries that pass. An entry looks like "key:count|id=value|id=value",
  // entries are parted by commas, and one that passes is enough for the test to be true.
  std::string joined;
  std::string rest = c.sParam1, entry;
  while (!rest.empty()) {
    rest = GetValidStr3(rest, entry, ",");
    if (entry.empty()) continue;
    std::vector<std::string> parts;
    // Splits the entry at each bar. At least one part is always pushed, so parts[0] exists even
    // for an entry without a bar.
    for (std::size_t at = 0;;) {
      const std::size_t bar = entry.find('|', at);
      parts.push_back(entry.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
      if (bar == std::string::npos) break;
      at = bar + 1;
    }
    const std::size_t div = parts[0].find_first_of(":=");
    const std::string key = parts[0].substr(0, div);
    // "ring:3" gives the key "ring" and the count 3. Without a divider the count is 0, and then
    // any stack size will do.
    const std::int64_t count = div == std::string::npos ? 0 : Str_ToInt(parts[0].substr(div + 1), 0);
    if (key.empty()) continue;
    // With nParam3 at 1 the key is an item index, otherwise a name. A key that is no number
    // becomes index -1.
    TUserItem* i = c.nParam3 == 1 ? po->Bagt().GetItemsByIdx(Str_ToInt(key, -1)) : po->Bagt().GetItems(key);
    if (!i) continue;
    const bool enough = i->GetnOverLap() >= count;
    // Without id parts the count alone decides. With them one matching part is enough, since the
    // loop stops at the first that fits, but the count must hold as well.
    bool ok = parts.size() == 1 && enough;
    for (std::size_t k = 1; k < parts.size() && !ok; ++k) {
      const std::size_t eq = parts[k].find('=');
      const std::int64_t id = Str_ToInt(parts[k].substr(0, eq), -1);
      const std::int64_t value = eq == std::string::npos ? 0 : Str_ToInt(parts[k].substr(eq + 1), 0);
      // Ids are written one above the value index: "5=10" asks for GetValue(4) >= 10. A value of
      // 0, or none at all, never matches.
      ok = enough && value > 0 && i->GetValue(static_cast<std::int32_t>(id - 1)) >= value;
    }
    // If only the second entry of "a,b,c" fails, joined ends as "a,c".
    if (ok) joined += (joined.empty() ? "" : ",") + key;
  }
  // Leaves before the write, so the variable in sParam2 keeps its old content when nothing
  // matched.
  if (joined.empty()) return false;
  SetValueOfName(c.sParam2, joined, LiveScriptPlayer(p) ? p->VarActor() : nullptr, false);
  return true;
}

bool BagItemIdx(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  std::int64_t idx = -1, count = -1;
  return po && IdxAndCount(npc, p, c, "CHECKBAGITEMIDX", idx, count) &&
         po->Bagt().CheckItemIdx(static_cast<std::int32_t>(idx), static_cast<std::int32_t>(count));
}

bool ItemsCanTake(TNormNpc& npc, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  std::int32_t type = Str_ToInt(c.sParam2, 0);
  // nParam3 is handed on reversed: 0 becomes true and any other number false.
  return po->CheckItemsCanTake(c.sParam1, type, false, c.nParam3 == 0, false, '&', '#', npc.m_sCharName + "|");
}

bool ItemDuraCount(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po || c.sParam3.empty()) return false;
  // Only the low byte of nParam2 is used, so 256 acts like 0.
  return CmpS(CondOp(c.sParam3), po->Bagt().GetItemDuraCount(c.sParam1, static_cast<std::int32_t>(c.nParam2 & 0xFF)),
              c.nParam4);
}

// CHECKITEMOWNER: the item has an owner account.
bool ItemOwner(TNormNpc&, IScriptPlayer* p, TBaseObject*, const Info& c) {
  TPlayObject* po = CondPlayer(p);
  if (!po) return false;
  TUserItem* it = nullptr;
  if (c.nParam1 == -1)
    it = Filled(Linked(*po)) ? po->GetLinkItem() : nullptr;
  else
    it = Worn(*po, c.nParam1, 149);
  // An item without an owner account and a missing item both give false, so a script cannot tell
  // the two apart with this test.
  return it && !it->FsOwnerId.empty();
}

}  // namespace item_tests

void RegisterItemConditions() {
  using namespace item_tests;
  // The rows run in rising order of code and share no code with the table of the inline tests.
  // Keep both so when adding a row.
  const std::pair<std::int32_t, TNpcConditionFn> table[] = {
      {14, &UpgradeCount},    {20, &NewItemValue},     {33, &BagSize},         {37, &UseItem},
      {47, &BoxItemCount},    {68, &WeaponLevel},      {70, &RefineWeapon},    {142, &ItemType},
      {153, &ItemAddValue},   {175, &ItemDura},        {186, &TakeOffItem},    {187, &TakeOnItem},
      {188, &HumBag},         {193, &BagItemCountEx},  {195, &ItemAddValueEx}, {197, &CustomValueType},
      {198, &CustomValue},    {205, &BarOpen},         {206, &BarValue},       {207, &BarPercent},
      {208, &DrillHoleCount}, {209, &SocketStone},     {210, &DrillHole},      {211, &StoneSetCount},
      {214, &ItemNameColor},  {216, &StoneCount},      {300, &BagItem},        {314, &ItemDuraCount},
      {315, &BodyItemIdx},    {316, &BagItemIdx},      {319, &ItemsCanTake},   {324, &CheEquipLevel},
      {327, &ChangeItemName}, {328, &EquipLv},         {331, &InsuranceCount}, {332, &ItemOwner}, {390, &ItemState},
      {391, &ItemBind},       {436, &ItemFlag},        {789, &NewItemAddValue}, {813, &EquipAdd},
  };
  for (const auto& [code, fn] : table) RegisterNpcCondition(code, fn);
}

}  // namespace quarn
