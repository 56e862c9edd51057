#pragma once
// The host functions this server has, by family (internal to the Lua host).
#include "lua/host/LuaHost.h"

namespace quarn::luahost {

// Loading and the main log.
int Include(TMyLua& lua, lua_State* L);
int Require(TMyLua& lua, lua_State* L);
int Release_Print(TMyLua& lua, lua_State* L);

// Script control.
int CallScript(TMyLua& lua, lua_State* L);
int CallScriptEx(TMyLua& lua, lua_State* L);
int CallCheckScriptEx(TMyLua& lua, lua_State* L);
int GotoLabel(TMyLua& lua, lua_State* L);
int DelayGoto(TMyLua& lua, lua_State* L);
int ClearDelayGoto(TMyLua& lua, lua_State* L);
int DelayMsgGoto(TMyLua& lua, lua_State* L);
int GotoNow(TMyLua& lua, lua_State* L);
int Stop(TMyLua& lua, lua_State* L);
int Close(TMyLua& lua, lua_State* L);
int ParseText(TMyLua& lua, lua_State* L);
int GmExecute(TMyLua& lua, lua_State* L);
int GetTCount64(TMyLua& lua, lua_State* L);
int GetLuaStack2(TMyLua& lua, lua_State* L);

// Tables and JSON.
int Json2Tbl(TMyLua& lua, lua_State* L);
int Tbl2Json(TMyLua& lua, lua_State* L);
int Tbl2JsonEx(TMyLua& lua, lua_State* L);

}  // namespace quarn::luahost
