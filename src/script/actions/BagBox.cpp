// The player's item box (100 slots of copies that mirror bag entries), the
// publisher box switch, the bag refresh and the equipment hints.
//
// A bag entry is in at most one box slot, and a slot's copy mirrors the
// bag entry whose position is that slot: filling a slot first returns its
// old entry to the plain bag; taking from a slot lowers both stacks
// together or removes both.
#include <memory>
#include <string>

#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/defs/Item.h"
#include "monsters/npc/NormNpc.h"
#include "player/PlayObject.h"
#include "player/items/PlayItemUtil.h"
#include "script/actions/BagActions.h"
#include "script/actions/BagKit.h"
#include "script/actions/ItemActionKit.h"
#include "script/npc/LabelRunner.h"
#include "script/npc/NpcScripts.h"
#include "script/npc/NpcCommands.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

namespace {

constexpr std::int32_t kBagBoxCodeDel = 36, kBagBoxCodeByIndex = 38, kBagBoxCodeByName = 39;
constexpr std::int32_t kBagBoxCodeQuav = 479, kBagBoxCodeRefresh = 23, kBagBoxCodeBetter = 826;

// Accepts 0 to 99; on failure slot is left as it was.
bool BagBoxSlotOf(std::int64_t n, std::size_t& slot) {
  if (n < 0 || n >= kBagBoxSlots) return false;
  slot = static_cast<std::size_t>(n);
  return true;
}

// Puts the bag item into the box slot (both keywords).
void BagBoxPlace(TNormNpc& npc, IScriptPlayer* player, TPlayObject& p, TUserItem& item, std::size_t slot) {
  // Slots end at 99, so the position fits a signed byte.
  const auto where = static_cast<std::int8_t>(slot);
  std::unique_ptr<TUserItem>& copy = p.m_BoxItemArr[slot];
  // An occupied slot gives its entry back to the plain bag first.
  if (copy && copy->GetwIndex() > 0)
    if (TUserItem* old = p.Bagt().GetOkBoxItems(copy->GetsMakeIndex(), where)) {
      // The old entry is found by make index and position together, and its position is reset
      // before the client is told of it.
      old->btWhere = kBagWherePlain;
      p.SendAddItem(*old, kBagWherePlain, 0);
    }
  // The client drops the item from its bag view first; the box message further down shows it again
  // in the slot.
  p.SendDelItems(item, 0);
  p.m_btAddBoxItemIndex = static_cast<std::uint8_t>(slot);
  item.btWhere = where;
  auto made = std::make_unique<TUserItem>();
  // Cloned after btWhere is set, so the copy carries the slot number. ActionOfDelBoxItem relies on
  // that to find the bag entry again.
  made->CloneFrom(&item);
  copy = std::move(made);
  p.SendDefMessage(SM_ADDBOXITEM, static_cast<std::int64_t>(slot), 0, 0, 0, UserItemToClient(item, p.m_sUserID));
  // Runs last, when entry, copy and client already agree, because the label's script may act on
  // the box or bag itself. Slot 7 runs "@ItemIntoBox7".
  GotoLable(npc, player, "@ItemIntoBox" + std::to_string(slot));
}

}  // namespace

// Takes nParam2 pieces from the slot nParam1. An empty slot, or a copy with no matching bag entry,
// ends the action with nothing changed.
void ActionOfDelBoxItem(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  std::size_t slot = 0;
  if (!p || !BagBoxSlotOf(info.nParam1, slot)) return;
  std::unique_ptr<TUserItem>& copy = p->m_BoxItemArr[slot];
  if (!copy || copy->GetwIndex() == 0) return;
  TUserItem* entry = p->Bagt().GetOkBoxItems(copy->GetsMakeIndex(), copy->btWhere);
  if (!entry) return;
  const TItem* std = StdItemOf(entry->GetwIndex());
  const std::int64_t count = info.nParam2;
  const std::int32_t stack = entry->GetnOverLap();
  // Only a count inside the stack splits it: 3 of 10 leaves 7 in both entry and copy. A count of 0
  // or less, or one that reaches the stack size, removes the item whole.
  if (count > 0 && count < stack) {
    entry->SetnOverLap(static_cast<std::int32_t>(stack - count));
    copy->SetnOverLap(entry->GetnOverLap());
    p->SendDefMessage(SM_ADDBOXITEM, static_cast<std::int64_t>(slot), 0, 0, 0,
                      UserItemToClient(*entry, p->m_sUserID));
    // The entry is already lowered here, so the size before the cut is passed separately in stack.
    LogScriptItem(LOG_Npc_HuiShou, *p, *entry, std, count, stack, BagNpcText(npc, "DELBOXITEM[更新]|"),
               entry->GetsMakeIndex(), &npc);
    return;
  }
  // Kept as a string of its own, because the copy is disposed of before DelBoxItem needs the make
  // index.
  const std::string makeIndex = copy->GetsMakeIndex();
  // Logged while the entry still exists; DelBoxItem below removes it.
  LogScriptItem(LOG_Npc_HuiShou, *p, *entry, std, count, 0, BagNpcText(npc, "DELBOXITEM[删除]|"), makeIndex, &npc);
  TUserItem::DisItem(copy);
  p->Bagt().DelBoxItem(makeIndex, 1, false, "", false);
  p->SendDefMessage(SM_BOXITEMTOBAG, static_cast<std::int64_t>(slot), 0, 0, 0, "");
}

// The slot comes from nParam2 here, not nParam1 as in ActionOfDelBoxItem. If the bag has no item
// with that make index, the slot keeps what it holds.
void ActionOfBagItemMakeIndex(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  std::size_t slot = 0;
  if (!p || !BagBoxSlotOf(info.nParam2, slot)) return;
  if (TUserItem* item = p->Bagt().GetItems(info.sParam1)) BagBoxPlace(npc, player, *p, *item, slot);
}

// Same as ActionOfBagItemMakeIndex, but the item is looked up by its definition's name.
void ActionOfBagItemIntoBox(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  std::size_t slot = 0;
  if (!p || !BagBoxSlotOf(info.nParam2, slot)) return;
  if (TUserItem* item = p->Bagt().GetItemsByStdName(info.sParam1)) BagBoxPlace(npc, player, *p, *item, slot);
}

// Only 1 opens the box; any other value closes it. The client gets the stored state, not the raw
// parameter.
void ActionOfSetQuavItemBox(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo& info) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  p->m_boQuavItemBoxOpened = info.nParam1 == 1;
  p->SendDefMessage(SM_OPENQUAVITEMBOX, p->m_boQuavItemBoxOpened ? 1 : 0, 0, 0, 0, "");
}

void ActionOfREFRESHBAG(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo&) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // Sorted before the message, so the refresh follows the new order.
  p->Bagt().DoSort();
  p->SendDefMessage(SM_REFRESHBAG, 0, 0, 0, 0, "");
}

void ActionOfBetterEquip(TNormNpc&, IScriptPlayer* player, const TQuestActionInfo&) {
  TPlayObject* p = ActPlayer(player);
  if (!p) return;
  // Both hint lists are emptied together before the client is notified.
  p->FBetterEquip.clear();
  p->m_BetterEquipList.clear();
  p->SendDefMessage(SM_BetterEquip, 0, 0, 0, 0, "");
}

void RegisterBagBoxActions() {
  RegisterNpcAction(kBagBoxCodeDel, &ActionOfDelBoxItem);
  RegisterNpcAction(kBagBoxCodeByIndex, &ActionOfBagItemMakeIndex);
  RegisterNpcAction(kBagBoxCodeByName, &ActionOfBagItemIntoBox);
  RegisterNpcAction(kBagBoxCodeQuav, &ActionOfSetQuavItemBox);
  RegisterNpcAction(kBagBoxCodeRefresh, &ActionOfREFRESHBAG);
  RegisterNpcAction(kBagBoxCodeBetter, &ActionOfBetterEquip);
}

std::string BagNpcText(TNormNpc& npc, const std::string& sText) {
  const TNpcScriptState* st = FindNpcScripts(npc);
  return npc.m_sCharName + "|" + sText + (st ? st->m_sMemo : std::string());
}

// Each family enters its own codes; one left out of this list would not be registered from here.
void RegisterBagLookActions() {
  RegisterBagBoxActions();
  RegisterBagWalkActions();
  RegisterBagSaleActions();
  RegisterLookShapeActions();
  RegisterLookColourActions();
}

}  // namespace quarn
