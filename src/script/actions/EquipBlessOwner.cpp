// Item blessing (the blessing group 11 with records 197 to 199: value,
// fragment item and drop count) and item ownership (owner texts, owner
// value 120 and owner counter 121).
#include <algorithm>
#include <string>

#include "config/ConfigStore.h"
#include "foundation/globals/SysVars.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/GameMsgObjs.h"
#include "items/defs/ItemManager.h"
#include "items/exabil/ItemExAbil.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "player/items/PlayItemUtil.h"
#include "script/actions/EquipActions.h"
#include "script/actions/EquipKit.h"
#include "script/actions/ItemActionKit.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"

namespace quarn {

namespace equip_bless {

// Lets scripts bless items and mark their owner, and enters the whole family of equipment actions
// in the dispatch table. A blessing lives in the item's ability group as three records, and an
// item counts as blessed only while all three exist. The blessing actions share BlessItem and
// Blessing as their gate, and the changing ones stop on the cross server and finish with a
// deferred update. Ownership is kept on the item itself as two texts and two values, without any
// client update.
constexpr std::int32_t kEbBlessValueMax = 100;
constexpr std::int32_t kEbBlessRecValue = 0, kEbBlessRecFragment = 1, kEbBlessRecDrops = 2;
constexpr std::int32_t kEbValueOwner = 120, kEbValueOwnerCount = 121;

// The definition test applies to the linked item only; a slot item without a definition index can
// still be given an owner.
constexpr TEquipAddr kEbOwnerAddr{TEquipLink::Defined, TEquipSlots::To149, false};

// Blessing changes belong to the home server; the cross server only reads.
bool BlessOnCrossServer() {
  const TGameConfig* cfg = g_DataConfig.Get();
  // With no configuration the answer is false, so blessing changes are allowed.
  return cfg && cfg->nKuafuServer == 1;
}

// The item of the blessing actions: it needs a make index, its text and a
// definition index above 0.
TUserItem* BlessItem(TPlayObject& p, std::int64_t where) {
  TUserItem* it = EquipTarget(p, where, {TEquipLink::Defined, TEquipSlots::To150, true}).item;
  // EquipTarget tests the definition index of the picked instance, not of the item GetLinkItem
  // returned, so the index is tested again here on the item itself.
  if (!it || it->GetMakeIndex() == 0 || it->GetsMakeIndex().empty() || it->GetwIndex() <= 0) return nullptr;
  return it;
}

// The blessing group when the item is blessed (more than two records); read only.
TItemExtAbilObj* Blessing(TUserItem& item) {
  TItemExtAbilObj* g = g_ItemExAbil().GetItemExtAbilByID(&item, kExAbilBlessGroup);
  // More than two records guarantees that indexes 0 to 2 (value, fragment, drops) exist. Two or
  // fewer give null, and callers treat that as not blessed.
  return g && g->Attrs.Count() > 2 ? g : nullptr;
}

std::int32_t BlessValue(TItemExtAbilObj& g) {
  const auto* rec = g.Attrs.At<TExAbilRecObj>(kEbBlessRecValue);
  // A record that cannot be had as TExAbilRecObj reads as value 0.
  return rec ? rec->nValue : 0;
}

// Repeats the text ranges of EquipStorePersonal; a change to one must be made in the other, or
// names and numbers would accept different variables.
bool PersonalTextNo(int n) {
  return (n >= 600 && n <= 699) || (n >= 1300 && n <= 1554) || (n >= 3000 && n <= 3499) || n == 100000;
}

}  // namespace equip_bless

using namespace equip_bless;

void ActionofGetItemBlessed(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // The 0 is stored first, so a missing item or blessing leaves a defined answer instead of the
  // variable's former content.
  SetScriptVarRet(player, info.sParam2, 0, "0");
  if (TUserItem* it = BlessItem(*p, info.nParam1); it && Blessing(*it)) SetScriptVarRet(player, info.sParam2, 1, "1");
}

void ActionofGetItemBlessNum(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  SetScriptVarRet(player, info.sParam2, 0, "0");
  TUserItem* it = BlessItem(*p, info.nParam1);
  if (TItemExtAbilObj* g = it ? Blessing(*it) : nullptr) {
    const std::int32_t v = BlessValue(*g);
    SetScriptVarRet(player, info.sParam2, v, std::to_string(v));
  }
}

void ActionofSetItemBlessed(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || BlessOnCrossServer() || info.sParam2.empty()) return;
  const TItemMagange* mgr = ItemManager();
  // Without an item manager the index is 0, which the test below refuses before the item is
  // touched.
  const std::int32_t fragment = mgr ? mgr->GetStdItemIdx(info.sParam2) : 0;
  std::int64_t drops = info.nParam3;
  // A fourth parameter greater than the third is packed in as hundreds: third 5 and fourth 20 give
  // 20 * 100 + 5 = 2005. With third 5 and fourth 3 the count is just 5.
  if (info.nParam4 > info.nParam3) drops = info.nParam4 * 100 + info.nParam3;
  if (fragment < 1 || drops < 1) return;
  TUserItem* it = BlessItem(*p, info.nParam1);
  if (!it) return;
  TItemExAbil& ex = g_ItemExAbil();
  TItemExtAbilObj* g = ex.GetItemFragment(*it, true);
  g->sTitle = kExAbilBlessTitle;
  // A new blessing starts at the full value of 100. Blessing an item again overwrites all three
  // records, so a worn-down value goes back to 100 as well.
  ex.ChangeFragmentValue(*it, '=', kEbBlessRecValue, kEbBlessValueMax);
  ex.ChangeFragmentValue(*it, '=', kEbBlessRecFragment, fragment);
  ex.ChangeFragmentValue(*it, '=', kEbBlessRecDrops, SatInt32(drops));
  EquipSendDeferred(*p, *it);
}

void ActionofFixItemBlessed(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || BlessOnCrossServer()) return;
  TUserItem* it = BlessItem(*p, info.nParam1);
  TItemExtAbilObj* g = it ? Blessing(*it) : nullptr;
  if (!g) return;
  // The sum is formed in 64 bits and then held to 0..100. The parameter is signed: 90 with 20
  // gives 100, and 10 with -30 gives 0. At 0 the item still counts as blessed, because its records
  // remain.
  const std::int64_t now = static_cast<std::int64_t>(BlessValue(*g)) + static_cast<std::int32_t>(info.nParam2);
  g_ItemExAbil().ChangeFragmentValue(*it, '=', kEbBlessRecValue,
                                     static_cast<std::int32_t>(std::clamp<std::int64_t>(now, 0, kEbBlessValueMax)));
  EquipSendDeferred(*p, *it);
}

// Does not ask Blessing first, so an item that was never blessed also goes through the clearing
// and the client update.
void ActionofDelItemBlessed(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p || BlessOnCrossServer() || info.sParam1.empty()) return;
  TUserItem* it = BlessItem(*p, info.nParam1);
  if (!it) return;
  // An empty group 11 stays behind; it reads as not blessed.
  TItemExtAbilObj* g = g_ItemExAbil().AccessItemFragment(*it);
  g->sTitle.clear();
  g->Attrs.Clear();
  EquipSendDeferred(*p, *it);
}

void ActionOfSetItemOwner(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const TEquipTarget t = EquipTarget(*p, info.nParam1, kEbOwnerAddr);
  if (!t) return;
  // Owner texts and owner value are written before the operator is looked at. An unknown operator
  // therefore still changes the owner and leaves only the counter as it was.
  t.item->FsOwnerId = p->m_sUserID;
  t.item->FsOwnerName = p->m_sCharName;
  t.item->SetValue(kEbValueOwner, static_cast<std::int32_t>(info.nParam2));
  const char op = info.sParam4.empty() ? '=' : info.sParam4[0];
  const std::int64_t cur = t.item->GetValue(kEbValueOwnerCount);
  const std::int32_t count = static_cast<std::int32_t>(info.nParam3);
  // With a counter of 3, "+" and 5 give 8, "-" and 5 give 0 rather than -2, and "=" or an empty
  // operator gives 5.
  if (op == '+') t.item->SetValue(kEbValueOwnerCount, SatInt32(cur + count));
  else if (op == '-') t.item->SetValue(kEbValueOwnerCount, SatInt32(std::max<std::int64_t>(0, cur - count)));
  else if (op == '=') t.item->SetValue(kEbValueOwnerCount, count);
}

void ActionOfGetItemOwner(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const TEquipTarget t = EquipTarget(*p, info.nParam1, kEbOwnerAddr);
  if (!t) return;
  // Each result is stored on its own, so one unusable variable name does not stop the others. When
  // no item is found, all three variables keep their former content.
  EquipStorePersonal(*p, info.sParam2, t.item->GetValue(kEbValueOwner));
  EquipStorePersonal(*p, info.sParam3, t.item->GetValue(kEbValueOwnerCount));
  const int n = GetValNameNo(info.sParam4);
  // The owner name goes to text variables only; an integer variable named here is left alone.
  if (n > 0 && PersonalTextNo(n)) p->Vart().SetStringVal(n, t.item->FsOwnerName, info.sParam4);
}

void ActionOfDelItemOwner(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  const TEquipTarget t = EquipTarget(*p, info.nParam1, kEbOwnerAddr);
  if (!t) return;
  t.item->SetValue(kEbValueOwner, 0);
  t.item->SetValue(kEbValueOwnerCount, 0);
  t.item->FsOwnerId.clear();
  t.item->FsOwnerName.clear();
}

// Must run before scripts can reach these actions by number. It covers the actions of all the
// equipment families, not just blessing and ownership.
void RegisterEquipActions() {
  const std::pair<std::int32_t, TNpcProc> table[] = {
      {17, &ActionOfSetItemState},
      {437, &ActionOfSetItemFlag},
      {22, &ActionOfSetItemBind},
      {550, &ActionOfSetItemLooks},
      {564, &ActionOfSetItemEffect},
      {367, &ActionOfSetNewItemValue},
      {456, &ActtionOfGetItemSpecialPro},
      {457, &ActtionOfSetItemSpecialPro},
      {836, &ActtionOfCHANGEINSURANCECOUNT},
      {890, &ActionofCLEARCUSTOMITEMABIL},
      {972, &ActionofGetItemAttValue},
      {855, &ActionOfGETITEMMAINPROTYPE},
      {484, &ActtionOfDRILLHOLE},
      {485, &ActtionOfSOCKETABLEITEM},
      {482, &ActtionOfCHANGECUSTOMITEMPROGRESSBAR},
      {483, &ActtionOfCHANGECUSTOMITEMPROGRESSBARVALUE},
      {883, &ActtionOfGETCUSTOMITEMPROGRESSBARVALUE},
      {812, &ActionOfEquipAdd},
      {902, &ActionOfGETEQUIPEXP},
      {782, &ActionOfSETEQUIPEXP},
      {948, &ActionOfGETEQUIPFAILCOUNT},
      {765, &ActionOfSETEQUIPLV},
      {761, &ActionOfSetWeaponLv},
      {858, &ActionOfSetEquipAddLv},
      {859, &ActionOfGetEquipAddLv},
      {856, &ActionOfSetItemGoodAtt},
      {857, &ActionOfDelItemGoodAtt},
      {960, &ActionOfAddEquipJpAtt},
      {943, &ActtionOfGETATTLIST},
      {981, &ActionofGetItemBlessed},
      {984, &ActionofGetItemBlessNum},
      {982, &ActionofSetItemBlessed},
      {985, &ActionofFixItemBlessed},
      {983, &ActionofDelItemBlessed},
      {852, &ActionOfSetItemOwner},
      {853, &ActionOfGetItemOwner},
      {854, &ActionOfDelItemOwner},
  };
  // Adding or removing a row needs this count changed too, otherwise the build stops. It guards
  // against a row lost by accident.
  static_assert(sizeof(table) / sizeof(table[0]) == 37);
  for (const auto& [code, fn] : table) RegisterNpcAction(code, fn);
}

}  // namespace quarn
