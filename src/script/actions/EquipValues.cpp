// Item value actions: state and flag bits, binding, looks and effects,
// the selected values of SETNEWITEMVALUE, the 16-bit special-property
// halves, the insurance count, clearing custom attributes and reading
// attribute values.
#include <exception>
#include <string>

#include "foundation/globals/SysVars.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/HUtil32.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/exabil/ExAbil.h"
#include "items/exabil/ItemExAbil.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"
#include "script/actions/EquipActions.h"
#include "script/actions/EquipKit.h"
#include "script/actions/ItemActionKit.h"
#include "script/npc/ActionErrors.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"

namespace quarn {

namespace equip_values {

constexpr std::int32_t kEvAddState = 1;         // add-value 1: state bits
constexpr std::int32_t kEvAddSpecialFirst = 4;  // add-values 4..6: special halves
constexpr std::int32_t kEvAddCustomMark = 18;   // add-value 18: custom attributes present
constexpr std::int32_t kEvAddFlags = 19;        // add-value 19: flag bits
constexpr std::int32_t kEvValueInsurance = 45;
constexpr std::int32_t kEvInsuranceMax = 65535;

// The bit of a state number, 0 for a state that selects none.
std::uint32_t StateBit(std::int64_t state) {
  // States 0 to 11 map straight to their bit, so state 11 gives 0x800, while state 21 maps to bit
  // 17 and not to bit 21. No accepted state yields 0, which lets callers use 0 as the refusal.
  if (state >= 0 && state <= 11) return 1u << state;
  if (state == 21) return 0x20000u;
  return 0;
}

// The address of the special-property actions.
constexpr TEquipAddr kEvSpecialAddr{TEquipLink::Set, TEquipSlots::To149, true};

// Add-value key and half of n (1..6); false outside.
bool SpecialHalf(std::int64_t n, std::int32_t& key, bool& high) {
  // Two numbers share one add-value, the odd one taking the low half: 1 is key 4 low, 2 is key 4
  // high, 3 is key 5 low and 6 is key 6 high. On false, key and high are left untouched.
  if (n < 1 || n > 6) return false;
  key = kEvAddSpecialFirst + static_cast<std::int32_t>((n - 1) / 2);
  high = (n % 2) == 0;
  return true;
}

// The insurance count after op, or false for an operator that changes nothing.
bool InsuranceOp(char op, std::int32_t cur, std::int32_t count, std::int32_t& out) {
  switch (op) {
    case '+': {
      // Added in 64 bits so that a large count cannot overflow before the cap is applied: 65000 +
      // 1000 ends at 65535.
      const std::int64_t sum = static_cast<std::int64_t>(cur) + count;
      out = count > kEvInsuranceMax || sum > kEvInsuranceMax ? kEvInsuranceMax : static_cast<std::int32_t>(sum);
      return true;
    }
    // Taking away more than there is ends at 0: a count of 3 less 5 gives 0, not -2.
    case '-': out = count > cur ? 0 : cur - count; return true;
    case '=': out = count; return true;
    default: return false;
  }
}

}  // namespace equip_values

using namespace equip_values;

void ActionOfSetItemState(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const TEquipTarget t = EquipTarget(*p, info.nParam1, {TEquipLink::Set, TEquipSlots::Narrow, true});
  const std::uint32_t bit = StateBit(info.nParam2);
  if (!t || bit == 0) return;
  const std::uint32_t old = static_cast<std::uint32_t>(t.item->GetAddValue(kEvAddState));
  // Only an nParam3 of exactly 1 sets the bit; every other value clears it.
  const std::uint32_t now = info.nParam3 == 1 ? (old | bit) : (old & ~bit);
  // The write is skipped when the bit already has the wanted state, but the client update below is
  // sent either way.
  if (now != old) t.item->SetAddValue(kEvAddState, static_cast<std::int32_t>(now));
  p->SendUpdateItem(*t.item, 0);
}

void ActionOfSetItemFlag(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const TEquipTarget t = EquipTarget(*p, info.nParam1, {TEquipLink::Plain, TEquipSlots::To149, true});
  if (!t) return;
  const std::int64_t flag = info.nParam2;
  // A flag number outside 1..32 is not ignored: it clears all 32 flags at once. The same test
  // keeps the shift below within 0..31.
  if (flag < 1 || flag > 32) {
    t.item->SetAddValue(kEvAddFlags, 0);
    return;
  }
  // Flag 1 is bit 0 and flag 32 is 0x80000000, which is why the work is done unsigned and cast
  // back only for storing.
  const std::uint32_t bit = 1u << (flag - 1);
  const std::uint32_t old = static_cast<std::uint32_t>(t.item->GetAddValue(kEvAddFlags));
  t.item->SetAddValue(kEvAddFlags, static_cast<std::int32_t>(info.nParam3 == 1 ? (old | bit) : (old & ~bit)));
}

void ActionOfSetItemBind(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const TEquipTarget t = EquipTarget(*p, info.nParam1, {TEquipLink::Set, TEquipSlots::Narrow, true});
  if (!t) return;
  const bool bind = info.nParam2 == 1;
  // The bind name decides what may happen. A player can unbind only an item bound to their own
  // name, while binding replaces whatever other name is there. When nothing would change, the
  // action returns without sending anything.
  const bool same = t.item->FsBindName == p->m_sCharName;
  if (same && !bind)
    t.item->FsBindName.clear();
  else if (!same && bind)
    t.item->FsBindName = p->m_sCharName;
  else
    return;
  // An item reached through the link goes out by its own send routine, not by the normal item
  // update.
  if (t.linked)
    EquipSendLinked(*p, *t.item, 0);
  else
    p->SendUpdateItem(*t.item, 0);
}

void ActionOfSetItemLooks(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  if (TPlayObject* p = ActPlayer(player)) p->SetUserItemLooks(info.nParam1, info.sParam2, info.nParam3, nullptr);
}

void ActionOfSetItemEffect(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  // A number beyond the slots names no item (it must not wrap onto one).
  if (!p || info.nParam1 < -1 || info.nParam1 > U_MAXITEMCOUNT) return;
  p->SetUserItemEffect(static_cast<std::int32_t>(info.nParam1), info.sParam2, info.sParam3, info.sParam4);
}

void ActionOfSetNewItemValue(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const TEquipTarget t = EquipTarget(*p, info.nParam1, {TEquipLink::Plain, TEquipSlots::To149, true});
  if (!t) return;
  // The key is derived from nParam2. The new value is then worked out from the old value under
  // that key, the operator in sParam3 and the amount in nParam4.
  const std::int32_t key = NewItemValueKey(info.nParam2, kNewItemValueOtherScript);
  t.item->SetValue(key, NewItemValueOp(EquipOp(info.sParam3), t.item->GetValue(key), info.nParam4));
  EquipSendChanged(*p, t);
}

void ActtionOfGetItemSpecialPro(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  std::int32_t key = 0;
  bool high = false;
  // SpecialHalf fills key and high here, so neither may be used before this test has passed.
  if (!p || info.sParam3.empty() || !SpecialHalf(info.nParam2, key, high)) return;
  const TEquipTarget t = EquipTarget(*p, info.nParam1, kEvSpecialAddr);
  if (!t) return;
  const std::uint32_t v = static_cast<std::uint32_t>(t.item->GetAddValue(key));
  // With 0x00050003 stored, the high half reads 5 and the low half 3. The value is unsigned, so
  // the shift brings in zeros even when the top bit is set.
  SetValueOfName(info.sParam3, std::to_string(high ? v >> 16 : v & 0xFFFFu), p->VarActor());
}

void ActtionOfSetItemSpecialPro(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  std::int32_t key = 0;
  bool high = false;
  if (!p || !SpecialHalf(info.nParam2, key, high)) return;
  const TEquipTarget t = EquipTarget(*p, info.nParam1, kEvSpecialAddr);
  if (!t) return;
  // sParam3 is resolved through GetValueOfName before it is parsed, and text that is no number
  // counts as 0. Only 16 bits are kept: 65537 becomes 1 and -1 becomes 65535.
  const std::uint32_t value =
      static_cast<std::uint32_t>(Str_ToInt(GetValueOfName(info.sParam3, p->VarActor()), 0)) & 0xFFFFu;
  const std::uint32_t old = static_cast<std::uint32_t>(t.item->GetAddValue(key));
  // The other half must survive the write: putting 9 into the high half of 0x00050003 gives
  // 0x00090003.
  const std::uint32_t now = high ? (value << 16) | (old & 0xFFFFu) : (old & 0xFFFF0000u) | value;
  t.item->SetAddValue(key, static_cast<std::int32_t>(now));
  p->SendUpdateItem(*t.item, 0);
}

void ActtionOfCHANGEINSURANCECOUNT(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  if (info.sParam1.empty() || info.sParam2.empty()) {
    ScriptActionError(npc, player, "", info, "CHANGEINSURANCECOUNT");
    return;
  }
  // Text that is no number reads as -2, which fits neither branch below, so no item is found and
  // the action ends quietly.
  const std::int32_t where = Str_ToInt(info.sParam1, -2);
  // A missing or unreadable count is 0, so '=' without a count resets the insurance to 0.
  const std::int32_t count = Str_ToInt(info.sParam3, 0);
  TUserItem* it = nullptr;
  TUserItem* boxCopy = nullptr;
  // Place -1 means the item in the player's box, while 0 to U_MAXITEMCOUNT are worn slots.
  if (where == -1) {
    // The box has 100 slots: a larger index names no item.
    const std::size_t slot = p->m_btAddBoxItemIndex;
    if (slot >= p->m_BoxItemArr.size()) return;
    // A borrowed pointer: the box array keeps ownership of the entry.
    boxCopy = p->m_BoxItemArr[slot].get();
    if (!boxCopy) return;
    // The box entry serves as the key here: its make index string and btWhere are used to look up
    // the item itself.
    it = p->Bagt().GetOkBoxItems(boxCopy->GetsMakeIndex(), boxCopy->btWhere);
  } else if (where >= 0 && where <= U_MAXITEMCOUNT) {
    it = p->Bodyt().UseItem(where);
  }
  if (!it || it->GetwIndex() <= 0) return;
  std::int32_t now = 0;
  // An unknown operator leaves now unset, so the action has to stop before either write.
  if (!InsuranceOp(EquipOp(info.sParam2), it->GetValue(kEvValueInsurance), count, now)) return;
  it->SetValue(kEvValueInsurance, now);
  // The box entry gets the same count as the item found through it, so the two do not drift apart.
  if (boxCopy && boxCopy->GetMakeIndex() != 0) boxCopy->SetValue(kEvValueInsurance, now);
  p->SendUpdateItem(*it, 0);
}

void ActionofCLEARCUSTOMITEMABIL(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const TEquipTarget t = EquipTarget(*p, info.nParam1, {TEquipLink::Defined, TEquipSlots::To149, true});
  // The mark says whether there is anything to clear; without it there is no recalculation and no
  // send.
  if (!t || t.item->GetAddValue(kEvAddCustomMark) <= 0) return;
  // An exception from ClearExAbil is held back so that the mark is still reset, the abilities
  // recalculated and the item sent. It is thrown on only after that, and the caller still sees the
  // failure.
  std::exception_ptr failed;
  try {
    g_ItemExAbil().ClearExAbil(*t.item);
  } catch (...) {
    failed = std::current_exception();
  }
  t.item->SetAddValue(kEvAddCustomMark, 0);
  // Runs after the mark is reset and before the send, so the recalculation works on the item's
  // final state.
  p->Bodyt().ExAbil().CalAbil();
  EquipSendDeferred(*p, *t.item);
  if (failed) std::rethrow_exception(failed);
}

void ActionofGetItemAttValue(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // The result is preset to 0, so each early return below leaves the script a 0 and not the value
  // of an earlier call.
  SetScriptVarRet(player, info.sParam4, 0, "0");
  const TEquipTarget t = EquipTarget(*p, info.nParam3, {TEquipLink::Defined, TEquipSlots::To150, true});
  if (!t || t.item->GetMakeIndex() == 0 || t.item->GetsMakeIndex().empty()) return;
  std::int64_t result = 0;
  // Source 1 reads the item's standard definition and adds up every entry with the wanted ID, so
  // entries of 3 and 4 give 7. An item without a definition gives 0. Any other source reads the
  // extended attributes on the item itself.
  if (info.nParam1 == 1) {
    if (const TItem* std = StdItemOf(t.item->GetwIndex()))
      for (const TAddAbilInfo& a : std->ValueList)
        if (a.btID == info.nParam2) result += a.nValue;
  } else {
    // The job is passed raised by one, the same shift that ActionofSetAddNewAbil applies to the
    // class number of an entry.
    const TExAbilRecObj* rec = g_ItemExAbil().GetItemExtAttrAbilByAttID(
        *t.item, static_cast<std::int32_t>(info.nParam2), false, static_cast<std::int32_t>(p->m_btJob) + 1);
    if (!rec) return;
    result = rec->nValue;
  }
  SetScriptVarRet(player, info.sParam4, result, std::to_string(result));
}

void ActionOfGETITEMMAINPROTYPE(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const TEquipTarget t = EquipTarget(*p, info.nParam1, {TEquipLink::Defined, TEquipSlots::To149, false});
  if (!t) return;
  // Without a standard definition nothing is stored, so the target named by sParam2 is not reset
  // to 0 here.
  if (const TItem* std = StdItemOf(t.item->GetwIndex())) EquipStorePersonal(*p, info.sParam2, std->iMainProType);
}

}  // namespace quarn
