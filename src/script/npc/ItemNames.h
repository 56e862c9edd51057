#pragma once
// Custom names of worn items given by scripts (the item-rename action, the
// wedding rings).
#include <string>

namespace quarn {

class IScriptPlayer;
class TNormNpc;
class TUserItem;

// ChangeUseItemName: only while the player's m_boChangeItemNameFlag is set,
// which it clears; renames the item of worn slot btWhere (0..150).
void ChangeUseItemName(TNormNpc& npc, IScriptPlayer* player, int btWhere, const std::string& sItemName);
// ChangeUseItemNameEx: a non-empty name becomes the item's custom name
// (value 19 set to 1), an empty one removes it (value 19 to 0); then the
// item goes to the client. Nothing on the cross server, for no item or an
// item without a definition index.
void ChangeUseItemNameEx(TNormNpc& npc, IScriptPlayer* player, TUserItem* UserItem, const std::string& sItemName);

// Item value 19: 1 while the item shows its custom name.
inline constexpr int kItemValueCustomName = 19;

}  // namespace quarn
