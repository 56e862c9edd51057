#pragma once
// The host functions on a player's abilities, level, money, looks, names,
// rights, titles and script attribute lists (internal to the Lua host).
#include <string>

#include "lua/host/LuaHost.h"

namespace quarn::luahost {

// Timed abilities and custom values (LuaActorTimed.cpp).
int GetHumAbility(TMyLua& lua, lua_State* L);
int ChangeHumAbility(TMyLua& lua, lua_State* L);
int ChangeHumAbilityByID(TMyLua& lua, lua_State* L);
int GetHumNewValue(TMyLua& lua, lua_State* L);
int ChangeHumNewValue(TMyLua& lua, lua_State* L);
int SetAddNewAbil(TMyLua& lua, lua_State* L);
int SetCurrent(TMyLua& lua, lua_State* L);
int GetCurrent(TMyLua& lua, lua_State* L);
int RecalcAbilitys(TMyLua& lua, lua_State* L);
int RefreshLooks(TMyLua& lua, lua_State* L);

// Level, experience, money and bonus points (LuaActorLevel.cpp).
int ChangeExp(TMyLua& lua, lua_State* L);
int ChangeLevel(TMyLua& lua, lua_State* L);
int RenewLevel(TMyLua& lua, lua_State* L);
int ChangeMoney(TMyLua& lua, lua_State* L);
int QueryMoney(TMyLua& lua, lua_State* L);
int GetBindMoney(TMyLua& lua, lua_State* L);
int ConsumeBindMoney(TMyLua& lua, lua_State* L);
int GetUseBonusPoint(TMyLua& lua, lua_State* L);
int SetUseBonusPoint(TMyLua& lua, lua_State* L);

// Looks, names and rights (LuaActorLooks.cpp).
int ChangeDressEffect(TMyLua& lua, lua_State* L);
int ChangeNameColor(TMyLua& lua, lua_State* L);
int CheckColorMask(TMyLua& lua, lua_State* L);
int GetColorMask(TMyLua& lua, lua_State* L);
int SetColorMask(TMyLua& lua, lua_State* L);
int GetHairColor(TMyLua& lua, lua_State* L);
int SetBodyColor(TMyLua& lua, lua_State* L);
int GetGmLevel(TMyLua& lua, lua_State* L);
int SetGmLevel(TMyLua& lua, lua_State* L);
int ChangeHumName(TMyLua& lua, lua_State* L);
int SetChatPrefix(TMyLua& lua, lua_State* L);
int SetRankLevelName(TMyLua& lua, lua_State* L);
int SetLockLevel(TMyLua& lua, lua_State* L);

// Titles and script attribute lists (LuaActorTitles.cpp).
int ConferTitle(TMyLua& lua, lua_State* L);
int DepriveTitle(TMyLua& lua, lua_State* L);
int CheckTitle(TMyLua& lua, lua_State* L);
int GetTitleList(TMyLua& lua, lua_State* L);
int GetTitleListInfo(TMyLua& lua, lua_State* L);
int AddAttList(TMyLua& lua, lua_State* L);
int DelAttList(TMyLua& lua, lua_State* L);
int GetAttList(TMyLua& lua, lua_State* L);

// Argument 1 as a player or hero; nullptr (quietly) for any other creature.
TPlayObject* ActorPlayerOrNone(TMyLua& lua, lua_State* L, const char* sFunc);

}  // namespace quarn::luahost
