// Equipment level, experience and attributes: EQUIPADD's position lists
// and element levels, experience against the weapon-level rows, levels and
// added levels, good-attribute sets, top-grade attributes and the
// player's named attribute lists.
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/HUtil32.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayScriptAtts.h"
#include "player/items/PlayItemUtil.h"
#include "script/actions/EquipActions.h"
#include "script/actions/EquipKit.h"
#include "script/actions/ItemActionKit.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace equip_level {

// Reads and changes the numbered values of an item that hold its level, experience, added levels
// and attributes. Most actions follow one path: find the player, resolve the item, work out the
// new value in 64 bits, store it, then tell the client. EQUIPADD differs by working through
// parallel lists and sending an immediate update for each entry, while most other changes only
// flag the recalculation. Reading actions put their result in a script variable and leave that
// variable alone when no item is found.
constexpr std::int32_t kElValueElement = 17;
constexpr std::int32_t kElValueLevel = 36;
constexpr std::int32_t kElValueExp = 37;
constexpr std::int32_t kElValueFailCount = 139;
constexpr std::int32_t kElValueAddLvBase = 200;  // 201..203: added levels 1..3
constexpr std::int32_t kElGoodAttLast = 49;      // values 0..49: attribute values
constexpr std::int32_t kElTopGradeLast = 111;    // values 0..111 less the kept ones
constexpr std::int32_t kElTopGradeAddFirst = 3, kElTopGradeAddLast = 6;
constexpr const char kElEquipAddParamsError[] = "NormNpc.ActionOfEquipAdd Params Error!";

constexpr TEquipAddr kElLevelAddr{TEquipLink::Plain, TEquipSlots::To149, true};
// Here the definition test sits on the linked item instead of the slot item, so a worn item
// without a definition gets through and users needing one must look it up themselves.
constexpr TEquipAddr kElAddLvAddr{TEquipLink::Defined, TEquipSlots::To149, false};

// EQUIPADD's value key of a position; -1 stops the action.
std::int32_t EquipAddKey(std::int64_t type, std::int64_t pos) {
  // Types 1 to 3 map positions into separate key blocks and leave gaps. Type 1 position 13 gives
  // 63, position 17 gives 64, and 14 to 16 give -1. Type 2 position 13 gives 75. Any other type
  // uses the position itself as the key.
  if (pos < 0 || pos > 18) return -1;
  const auto p = static_cast<std::int32_t>(pos);
  switch (type) {
    case 1:
      if (p <= 13) return 50 + p;
      return p >= 17 ? 64 + (p - 17) : -1;
    case 2:
      if (p <= 4) return 70 + p;
      if (p == 13) return 75;
      return p >= 17 ? 76 + (p - 17) : -1;
    case 3: return 85 + p;
    default: return p;
  }
}

// These are position 13 of types 1, 2 and 3. Their value packs two 16-bit halves, so plain
// addition on it would mix level and element number.
bool IsElementKey(std::int32_t key) { return key == 63 || key == 75 || key == 98; }

// The partner of a key written together under bAbilGroup, or -1.
std::int32_t AbilGroupPartner(std::int32_t key) {
  // The pairs are positions 3 and 4 of types 1, 2 and 3.
  switch (key) {
    case 53: return 54;
    case 54: return 53;
    case 73: return 74;
    case 74: return 73;
    case 88: return 89;
    case 89: return 88;
    default: return -1;
  }
}

// Element level and number: "element=amount", 16-bit level arithmetic.
std::int32_t CalcElement(std::uint16_t oldLevel, char op, const std::string& text) {
  const std::size_t eq = text.find('=');
  // Without "=" the whole text is the element number and the amount is 0.
  const std::int32_t element = Str_ToInt(text.substr(0, eq), 0);
  const std::int32_t amount = eq == std::string::npos ? 0 : Str_ToInt(text.substr(eq + 1), 0);
  std::uint16_t level = static_cast<std::uint16_t>(amount);
  if (op == '+') {
    // The sum wraps at 16 bits: 65535 plus 1 gives 0. Subtraction below stops at 0 instead.
    level = static_cast<std::uint16_t>(oldLevel + static_cast<std::uint16_t>(amount));
  } else if (op == '-') {
    const std::int32_t d = static_cast<std::int32_t>(oldLevel) - static_cast<std::uint16_t>(amount);
    level = d > 0 ? static_cast<std::uint16_t>(d) : 0;
  }
  // The level goes in the high half and the element in the low half. Old level 2, "+" and "3=5"
  // give level 7 and element 3, that is 7 * 65536 + 3 = 458755. The former element number is
  // always replaced.
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(level) << 16) |
                                   (static_cast<std::uint32_t>(element) & 0xFFFFu));
}

}  // namespace equip_level

using namespace equip_level;

void ActionOfEquipAdd(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const std::vector<std::string> positions = SplitDelimitedText(info.sParam3, '#');
  const std::vector<std::string> ops = SplitDelimitedText(info.sParam4, '#');
  const std::vector<std::string> values = SplitDelimitedText(info.sParam5, '#');
  // One operator may serve every position: positions "3#4", values "10#20" and the single operator
  // "+" are accepted.
  if (values.size() != positions.size() || (ops.size() != positions.size() && ops.size() != 1)) {
    OutErrorLog(kElEquipAddParamsError);
    return;
  }
  const std::int64_t where = info.nParam2;
  // Checked once up front, so a bad slot ends the action; a valid slot without a usable item only
  // skips the entry in the loop.
  if (where != -1 && (where < 0 || where > 149)) return;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const std::int32_t key0 = EquipAddKey(info.nParam1, Str_ToInt64(positions[i], 0));
    if (key0 < 0) return;  // entries changed before the stop stay changed
    // The count test leaves either one operator per position or a single one, so the index falls
    // back to the last operator and cannot run past the list.
    const char op = EquipOp(ops[std::min(i, ops.size() - 1)]);
    const std::int64_t amount = Str_ToInt64(values[i], 0);
    // The lookup and the client update are done per entry. Three positions on a worn item mean
    // three recalculations.
    const TEquipTarget t = EquipTarget(*p, where, kElLevelAddr);
    if (!t) continue;
    const TItem* std = StdItemOf(t.item->GetwIndex());
    std::int32_t key = key0;
    if (IsElementKey(key)) {
      // A linked item has no slot to judge by, so its definition's ItemType decides; a worn item
      // is judged by its slot. Weapons keep all their element keys in the one value 17.
      const bool weapon = t.linked ? (std && std->ItemType == 0) : where == U_WEAPON;
      if (weapon) key = kElValueElement;
      const auto oldLevel = static_cast<std::uint16_t>(static_cast<std::uint32_t>(t.item->GetValue(key)) >> 16);
      t.item->SetValue(key, CalcElement(oldLevel, op, values[i]));
    } else {
      const std::int64_t cur = t.item->GetValue(key);
      std::int64_t now = cur;
      // Subtraction ends at 0, so 3 less 5 stores 0. An unknown operator writes the current value
      // back and still sends the update.
      if (op == '+') now = cur + amount;
      else if (op == '-') now = cur - amount < 1 ? 0 : cur - amount;
      else if (op == '=') now = amount;
      const std::int32_t v = SatInt32(now);
      t.item->SetValue(key, v);
      const std::int32_t partner = std && std->bAbilGroup ? AbilGroupPartner(key) : -1;
      // The partner receives the finished value, not its own sum. With 53 at 5 and 54 at 9, adding
      // 2 to 53 leaves both at 7.
      if (partner >= 0) t.item->SetValue(partner, v);
    }
    EquipSendChanged(*p, t);
  }
}

namespace equip_level {

// The item of the reading and level actions, with its definition.
TEquipTarget DefinedTarget(TPlayObject& p, std::int64_t where, const TEquipAddr& addr) {
  TEquipTarget t = EquipTarget(p, where, addr);
  // Emptying the target here lets callers cover a missing item and a missing definition with a
  // single test.
  if (t && !StdItemOf(t.item->GetwIndex())) t = {};
  return t;
}

void StoreValueText(TPlayObject& p, const std::string& var, std::int64_t v) {
  SetValueOfName(var, std::to_string(v), p.VarActor());
}

// Level arithmetic: "+" adds, "-" gives 0 at 0 or below, "=" sets.
std::int32_t LevelOp(char op, std::int32_t cur, std::int32_t amount) {
  switch (op) {
    case '+': return SatInt32(static_cast<std::int64_t>(cur) + amount);
    case '-': {
      // A negative amount raises the level: 4 less -3 gives 7.
      const std::int64_t d = static_cast<std::int64_t>(cur) - amount;
      return d <= 0 ? 0 : SatInt32(d);
    }
    case '=': return amount;
    default: return cur;
  }
}

void SetLevel(IScriptPlayer* player, const TQuestActionInfo& info, const TEquipAddr& addr) {
  TPlayObject* p = ActPlayer(player);
  // The operator is required here; empty text changes nothing, whereas ActionOfSetEquipAddLv takes
  // it as "=".
  if (!p || info.sParam2.empty()) return;
  const TEquipTarget t = DefinedTarget(*p, info.nParam1, addr);
  if (!t) return;
  t.item->SetValue(kElValueLevel, LevelOp(info.sParam2[0], t.item->GetValue(kElValueLevel),
                                        static_cast<std::int32_t>(info.nParam3)));
  EquipSendDeferred(*p, *t.item);
}

}  // namespace equip_level

void ActionOfGETEQUIPEXP(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.sParam2.empty()) return;
  if (const TEquipTarget t = DefinedTarget(*p, info.nParam1, kElLevelAddr))
    StoreValueText(*p, info.sParam2, t.item->GetValue(kElValueExp));
}

void ActionOfSETEQUIPEXP(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.sParam2.empty()) return;
  const TEquipTarget t = DefinedTarget(*p, info.nParam1, kElLevelAddr);
  if (!t) return;
  TWeaponLv row;
  // The row is that of the next level: an item at level 4 uses row 5. Without such a row nothing
  // changes, not even for "-" or "=".
  if (!GetWeaponLv(t.item->GetwIndex(), t.item->GetValue(kElValueLevel) + 1, row)) return;
  // A negative row value becomes 0, because std::clamp needs its upper bound to be no lower than
  // its lower one.
  const std::int64_t cap = std::max<std::int64_t>(0, row.nExp);
  const std::int64_t cur = t.item->GetValue(kElValueExp);
  std::int64_t now = cur;
  switch (info.sParam2[0]) {
    // With a cap of 1000, 950 plus 100 stores 1000.
    case '+': now = std::clamp<std::int64_t>(cur + info.nParam3, 0, cap); break;
    case '-': {
      // No upper cap: lowering never raises the value to the row.
      const std::int64_t d = cur - static_cast<std::int32_t>(info.nParam3);
      now = d <= 0 ? 0 : d;
      break;
    }
    case '=': now = std::clamp<std::int64_t>(info.nParam3, 0, cap); break;
    default: break;
  }
  t.item->SetValue(kElValueExp, SatInt32(now));
  EquipSendDeferred(*p, *t.item);
}

void ActionOfGETEQUIPFAILCOUNT(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.sParam2.empty()) return;
  // Only the low 16 bits are the count: a stored 131077 reads as 5.
  if (const TEquipTarget t = DefinedTarget(*p, info.nParam1, kElLevelAddr))
    StoreValueText(*p, info.sParam2, static_cast<std::uint32_t>(t.item->GetValue(kElValueFailCount)) & 0xFFFFu);
}

void ActionOfSETEQUIPLV(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  SetLevel(player, info, kElLevelAddr);
}

void ActionOfSetWeaponLv(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  // The script's number matters only when it is -1; any other number means the worn weapon.
  SetLevel(player, info, {TEquipLink::Plain, TEquipSlots::Weapon, true});
}

void ActionOfSetEquipAddLv(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  // The level number selects the key, so this range keeps the write within values 201 to 203.
  if (!p || info.nParam1 < 1 || info.nParam1 > 3) return;
  const TEquipTarget t = EquipTarget(*p, info.nParam2, kElAddLvAddr);
  if (!t) return;
  const std::int32_t key = kElValueAddLvBase + static_cast<std::int32_t>(info.nParam1);
  const char op = info.sParam3.empty() ? '=' : info.sParam3[0];
  const std::int32_t amount = static_cast<std::int32_t>(info.nParam4);
  const std::int32_t cur = t.item->GetValue(key);
  std::int32_t now = cur;
  if (op == '+') now = SatInt32(static_cast<std::int64_t>(cur) + amount);
  else if (op == '-') now = SatInt32(std::max<std::int64_t>(0, static_cast<std::int64_t>(cur) - amount));
  else if (op == '=') now = amount;
  t.item->SetValue(key, now);
  // Sends the item only; neither an immediate nor a deferred recalculation is requested.
  p->SendUpdateItem(*t.item, 0);
}

void ActionOfGetEquipAddLv(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.nParam1 < 1 || info.nParam1 > 3) return;
  if (const TEquipTarget t = EquipTarget(*p, info.nParam2, kElAddLvAddr))
    EquipStorePersonal(*p, info.sParam3, t.item->GetValue(kElValueAddLvBase + static_cast<std::int32_t>(info.nParam1)));
}

void ActionOfSetItemGoodAtt(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const TEquipTarget t = EquipTarget(*p, info.nParam1, kElAddLvAddr);
  if (!t) return;
  const TItem* std = StdItemOf(t.item->GetwIndex());
  // The address rule allows a slot item without a definition, and the upgrade is a method of the
  // definition, so this test must come first.
  if (!std) return;
  std->RandomUpgradeItem(t.item, static_cast<std::int32_t>(info.nParam2));
  EquipSendDeferred(*p, *t.item);
}

void ActionOfDelItemGoodAtt(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const TEquipTarget t = EquipTarget(*p, info.nParam1, kElAddLvAddr);
  if (!t) return;
  // The range includes 17, 36 and 37, so a weapon's element, the level and the experience are
  // reset along with the attributes.
  for (std::int32_t key = 0; key <= kElGoodAttLast; ++key) t.item->SetValue(key, 0);
  EquipSendDeferred(*p, *t.item);
}

void ActionOfAddEquipJpAtt(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const TEquipTarget t = EquipTarget(*p, info.nParam1, {TEquipLink::Plain, TEquipSlots::To150, true});
  if (!t || t.item->GetMakeIndex() == 0 || t.item->GetwIndex() <= 0) return;
  const TItem* std = StdItemOf(t.item->GetwIndex());
  if (!std) return;
  // The second parameter picks one of two jobs: nonzero clears the attributes, zero upgrades the
  // item. One call never does both.
  if (info.nParam2 != 0) {
    for (std::int32_t key = 0; key <= kElTopGradeLast; ++key) {
      // Level and experience survive, as do 15, 19, 33 and 39. The sweep covers the EQUIPADD
      // blocks from 50 to 103, while owner values, fail count and added levels lie above 111 and
      // stay.
      if (key == 15 || key == 19 || key == 33 || key == kElValueLevel || key == kElValueExp || key == 39) continue;
      if (t.item->GetValue(key) != 0) t.item->SetValue(key, 0);
    }
    // Added values are reached through their own accessors, so the sweep above does not clear
    // them.
    for (std::int32_t key = kElTopGradeAddFirst; key <= kElTopGradeAddLast; ++key)
      if (t.item->GetAddValue(key) != 0) t.item->SetAddValue(key, 0);
  } else {
    std->RandomUpgradeItem(t.item, static_cast<std::int32_t>(info.nParam3));
  }
  EquipSendDeferred(*p, *t.item);
}

void ActtionOfGETATTLIST(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || info.sParam1.empty()) return;
  std::string text;
  // An unknown list still stores empty text, which wipes an earlier result. Every entry ends with
  // a bar, the last one too: name A with value 5 gives "3#A#5|".
  if (const TAddAttsList* list = p->m_ScriptAttList.Find(info.sParam1))
    for (const auto& [name, value] : list->ValueList) text += "3#" + name + "#" + value + "|";
  SetValueOfName(info.sParam2, text, p->VarActor());
}

}  // namespace quarn
