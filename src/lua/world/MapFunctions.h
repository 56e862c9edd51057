#pragma once
// The host functions on maps, mirror maps and movement, map modes and
// effects, monster generation and spawn queries, NPCs on maps and the
// script timers (internal to the Lua host).
#include <cstdint>

#include "lua/host/LuaHost.h"

namespace quarn::luahost {

// A genmon/genmonex call makes at most this many monsters (logged): each
// one may draw up to 10,000 cells.
inline constexpr std::int64_t kLuaGenMonMost = 1000;

// Maps, mirror maps and movement.
int Map(TMyLua& lua, lua_State* L);
int MapMove(TMyLua& lua, lua_State* L);
int MoveMapPlay(TMyLua& lua, lua_State* L);
int GetMapName(TMyLua& lua, lua_State* L);
int IsEmptyInMap(TMyLua& lua, lua_State* L);
int AddMirrorMap(TMyLua& lua, lua_State* L);
int DelMirrorMap(TMyLua& lua, lua_State* L);
int CheckMirrorMap(TMyLua& lua, lua_State* L);
int MirrorMapTime(TMyLua& lua, lua_State* L);
int DartMap(TMyLua& lua, lua_State* L);
int DartTime(TMyLua& lua, lua_State* L);
int Navigation(TMyLua& lua, lua_State* L);
int NavigationEx(TMyLua& lua, lua_State* L);
int GetObjectInMap(TMyLua& lua, lua_State* L);
int GrobalInfo(TMyLua& lua, lua_State* L);

// Map modes and effects.
int SetMapMode(TMyLua& lua, lua_State* L);
int MapEffect(TMyLua& lua, lua_State* L);
int DelMapEffect(TMyLua& lua, lua_State* L);
int PlayEffect(TMyLua& lua, lua_State* L);
int ClearPlayEffect(TMyLua& lua, lua_State* L);

// Monster generation and spawn queries.
int GenMon(TMyLua& lua, lua_State* L);
int GenMonEx(TMyLua& lua, lua_State* L);
int GetMonRefresh(TMyLua& lua, lua_State* L);
int MapBossInfo(TMyLua& lua, lua_State* L);
int CheckRangeMonCount(TMyLua& lua, lua_State* L);
int GetMonByUserId(TMyLua& lua, lua_State* L);
int GetGlobalMonGenRate(TMyLua& lua, lua_State* L);
int GetGlobalMonDropRate(TMyLua& lua, lua_State* L);
int SetGlobalMonGenRate(TMyLua& lua, lua_State* L);
int SetGlobalMonDropRate(TMyLua& lua, lua_State* L);

// NPCs on maps.
int CreateNPC(TMyLua& lua, lua_State* L);
int DelNPC(TMyLua& lua, lua_State* L);
int MoveNpc(TMyLua& lua, lua_State* L);
int GetCurrNPC(TMyLua& lua, lua_State* L);
int GetNPCByIndex(TMyLua& lua, lua_State* L);
int GetNPCIndex(TMyLua& lua, lua_State* L);
int SetNPCEffect(TMyLua& lua, lua_State* L);
int DelNPCEffect(TMyLua& lua, lua_State* L);

// Script timers.
int SetOnTimer(TMyLua& lua, lua_State* L);
int SetOffTimer(TMyLua& lua, lua_State* L);
int SetOnTimerEx(TMyLua& lua, lua_State* L);
int SetOfftimerEx(TMyLua& lua, lua_State* L);
int SetEnvirOnTimer(TMyLua& lua, lua_State* L);
int SetEnvirOffTimer(TMyLua& lua, lua_State* L);

}  // namespace quarn::luahost
