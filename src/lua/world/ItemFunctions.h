#pragma once
// The host functions on items, bags, item boxes, storage, ground items and
// item values (internal to the Lua host).
#include <cstdint>
#include <exception>

#include "foundation/Log.h"
#include "lua/host/LuaHost.h"
#include "script/npc/MyLua.h"

namespace quarn::luahost {

// A giving call makes at most this many stacks (stacking items) or pieces;
// a larger count is cut, logged.
inline constexpr std::int32_t kLuaGiveMostUnits = 1000;

// Runs a body whose error line is "lua.<sLine>; <label>" (a blank after
// the semicolon) instead of the table's own form.
template <class F>
int ItemGuarded(TMyLua& lua, const char* sLine, F body) {
  try {
    return body();
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("lua.%s; %s", sLine, lua.GetCurLabel().c_str()), e);
    return 0;
  }
}

// Giving.
int GiveItem(TMyLua& lua, lua_State* L);
int GiveOnItem(TMyLua& lua, lua_State* L);

// Taking, using and wearing.
int TakeItem(TMyLua& lua, lua_State* L);
int TakeItemEx(TMyLua& lua, lua_State* L);
int TakeW(TMyLua& lua, lua_State* L);
int CheckItemW(TMyLua& lua, lua_State* L);
int DelItemByMakeIndex(TMyLua& lua, lua_State* L);
int EatItem(TMyLua& lua, lua_State* L);
int TakeOnItem(TMyLua& lua, lua_State* L);
int TakeOffItem(TMyLua& lua, lua_State* L);
int ReclaimItem(TMyLua& lua, lua_State* L);
int AutoRecycling(TMyLua& lua, lua_State* L);
int SellBagItem(TMyLua& lua, lua_State* L);

// Bag and item queries.
int GetBagItems(TMyLua& lua, lua_State* L);
int GetBagItemCount(TMyLua& lua, lua_State* L);
int GetBagBlank(TMyLua& lua, lua_State* L);
int SetBagCount(TMyLua& lua, lua_State* L);
int GetItemByMakeIndex(TMyLua& lua, lua_State* L);
int GetItemInfoByIndex(TMyLua& lua, lua_State* L);
int GetItemInfo(TMyLua& lua, lua_State* L);
int RefreshItem(TMyLua& lua, lua_State* L);
int RefreshBag(TMyLua& lua, lua_State* L);
int SelectBagItems(TMyLua& lua, lua_State* L);
int GetStdItemInfo(TMyLua& lua, lua_State* L);
int GetStdItemAtt(TMyLua& lua, lua_State* L);
int GetDbItemFieldValue(TMyLua& lua, lua_State* L);

// Item boxes.
int GetBoxItem(TMyLua& lua, lua_State* L);
int BagItemIntoBox(TMyLua& lua, lua_State* L);
int ReturnBoxItem(TMyLua& lua, lua_State* L);
int UpdateBoxItem(TMyLua& lua, lua_State* L);
int SetQuavItemBox(TMyLua& lua, lua_State* L);

// Ground items, origins and drops.
int ThrowItem(TMyLua& lua, lua_State* L);
int ClearItemMap(TMyLua& lua, lua_State* L);
int SetThrowItemLy(TMyLua& lua, lua_State* L);
int SetThrowItemLy2(TMyLua& lua, lua_State* L);
int MonItems(TMyLua& lua, lua_State* L);
int MonItemsEx(TMyLua& lua, lua_State* L);
int AddItemToDropList(TMyLua& lua, lua_State* L);
int LinkBodyItem(TMyLua& lua, lua_State* L);
int LinkPickupItem(TMyLua& lua, lua_State* L);

// Storage and shop limits.
int GetStorageItems(TMyLua& lua, lua_State* L);
int OpenStorage(TMyLua& lua, lua_State* L);
int ChangeStorage(TMyLua& lua, lua_State* L);
int DelStorageItemByIdx(TMyLua& lua, lua_State* L);
int DelStorageItem(TMyLua& lua, lua_State* L);
int StoreLimitCls(TMyLua& lua, lua_State* L);

// Item values and custom abilities.
int SetItemAddValue(TMyLua& lua, lua_State* L);
int GetItemAddValue(TMyLua& lua, lua_State* L);
int ChangeItemAddValue(TMyLua& lua, lua_State* L);
int SetNewItemValue(TMyLua& lua, lua_State* L);
int CheckNewItemValue(TMyLua& lua, lua_State* L);
int GetItemAttIdValue(TMyLua& lua, lua_State* L);
int AddEquipJpAtt(TMyLua& lua, lua_State* L);
int GetItemCustomAbil(TMyLua& lua, lua_State* L);
int SetItemCustomAbil(TMyLua& lua, lua_State* L);
int ClearItemCustomAbil(TMyLua& lua, lua_State* L);
int ChangeCustomItemText(TMyLua& lua, lua_State* L);
int ChangeCustomItemTextColor(TMyLua& lua, lua_State* L);
int GetCustomItemText(TMyLua& lua, lua_State* L);
int GetCustomItemTextColor(TMyLua& lua, lua_State* L);
int ChangeCustomItemAbil(TMyLua& lua, lua_State* L);
int ChangeCustomItemValue(TMyLua& lua, lua_State* L);
// getcustompropertypos, setitembyjson, getitemjson, giveitembyjson: they
// do nothing and return nothing.
int ItemNothing(TMyLua& lua, lua_State* L);

// Blessing, sockets, state, looks and bars.
int SetItemBlessed(TMyLua& lua, lua_State* L);
int GetItemBlessed(TMyLua& lua, lua_State* L);
int GetItemBlessNum(TMyLua& lua, lua_State* L);
int FixItemBlessed(TMyLua& lua, lua_State* L);
int DelItemBlessed(TMyLua& lua, lua_State* L);
int DrillHole(TMyLua& lua, lua_State* L);
int GetDrillHole(TMyLua& lua, lua_State* L);
int SocketAbleItem(TMyLua& lua, lua_State* L);
int GetSocketAbleItem(TMyLua& lua, lua_State* L);
int SetItemState(TMyLua& lua, lua_State* L);
int CheckItemState(TMyLua& lua, lua_State* L);
int SetItemLooks(TMyLua& lua, lua_State* L);
int ChangeItemShape(TMyLua& lua, lua_State* L);
int GetCustomItemProgressBar(TMyLua& lua, lua_State* L);
int SetCustomItemProgressBar(TMyLua& lua, lua_State* L);

}  // namespace quarn::luahost
