/*
 * Sets or removes the custom name of an item, keeping the name store and the item's own marker
 * value in step before the client is told. The slot version checks a one-time permission and hands
 * over to the version that takes the item.
 */
#include "script/npc/ItemNames.h"

#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/UserItem.h"
#include "items/exabil/ItemExAbil.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {

void ChangeUseItemName(TNormNpc& npc, IScriptPlayer* player, int btWhere, const std::string& sItemName) {
  if (!player || !player->IsValid()) return;
  bool& flag = player->ChangeItemNameFlag();
  if (!flag) return;
  // Spent before the slot is checked, so a call with slot 151 uses up the permission as well.
  flag = false;
  if (btWhere < 0 || btWhere > 150) return;
  ChangeUseItemNameEx(npc, player, player->UseItem(btWhere), sItemName);
}

void ChangeUseItemNameEx(TNormNpc& /*npc*/, IScriptPlayer* player, TUserItem* UserItem, const std::string& sItemName) {
  if (IsKuaFu() || !player || !UserItem) return;
  const std::int32_t wIndex = UserItem->GetwIndex();
  if (wIndex == 0) return;
  if (!sItemName.empty()) {
    g_ItemExAbil().AddCustomItemName(*UserItem, wIndex, sItemName);
    UserItem->SetValue(kItemValueCustomName, 1);
  } else {
    g_ItemExAbil().DelCustomItemName(*UserItem, wIndex);
    UserItem->SetValue(kItemValueCustomName, 0);
  }
  player->SendUpdateItem(*UserItem);
}

}  // namespace quarn
