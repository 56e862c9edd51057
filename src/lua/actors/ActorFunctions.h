#pragma once
// The host functions on creatures: base information, player lookup, script
// answers and map entry, player variables by name (internal to the Lua host).
#include "lua/host/LuaHost.h"

namespace quarn::luahost {

// Creature base information.
int GetBaseInfo(TMyLua& lua, lua_State* L);
int SetBaseInfo(TMyLua& lua, lua_State* L);

// Player lookup, script answers and map entry.
int GetPlayerById(TMyLua& lua, lua_State* L);
int GetPlayerByName(TMyLua& lua, lua_State* L);
int GetPlayerLst(TMyLua& lua, lua_State* L);
int ViewPlayer(TMyLua& lua, lua_State* L);
int Kick(TMyLua& lua, lua_State* L);
int AllowPaimai(TMyLua& lua, lua_State* L);
int NotAllowShow(TMyLua& lua, lua_State* L);
int ForbidMyShop(TMyLua& lua, lua_State* L);
int AntiRobot(TMyLua& lua, lua_State* L);
int LoginCheckEnt(TMyLua& lua, lua_State* L);
int SendLoginMsg(TMyLua& lua, lua_State* L);
int Enter_OK(TMyLua& lua, lua_State* L);
int Enter_Fail(TMyLua& lua, lua_State* L);
int ClientTransToSpouse(TMyLua& lua, lua_State* L);

// Player variables by name.
int SetPlayDef(TMyLua& lua, lua_State* L);
int GetPlayDef(TMyLua& lua, lua_State* L);

}  // namespace quarn::luahost
