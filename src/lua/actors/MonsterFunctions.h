#pragma once
// The host functions on monsters, slaves, sprites and automatic play:
// killing and moving monsters, monster queries and changes, slaves and
// sprites, automatic play and pick-up, timed experience and horses
// (internal to the Lua host).
#include "lua/host/LuaHost.h"

namespace quarn::luahost {

// Killing and moving monsters; removing offline players.
int KillMonsters(TMyLua& lua, lua_State* L);
int KillMonByObj(TMyLua& lua, lua_State* L);
int KillMapMon(TMyLua& lua, lua_State* L);
int KillMobAppoint(TMyLua& lua, lua_State* L);
int MoveMonToPos(TMyLua& lua, lua_State* L);
int TDummy(TMyLua& lua, lua_State* L);

// Monster queries and changes.
int GetMonBaseInfo(TMyLua& lua, lua_State* L);
int ChangeMobAbility(TMyLua& lua, lua_State* L);
int ChangeMonName(TMyLua& lua, lua_State* L);
int IsMoN(TMyLua& lua, lua_State* L);
int IsMob(TMyLua& lua, lua_State* L);
int IsPlayer(TMyLua& lua, lua_State* L);
int IsNotNull(TMyLua& lua, lua_State* L);

// Automatic play, pick-up, timed experience and horses.
int StartAutoPlayGame(TMyLua& lua, lua_State* L);
int StopAutoAttack(TMyLua& lua, lua_State* L);
int PickupItems(TMyLua& lua, lua_State* L);
int StopPickUpItems(TMyLua& lua, lua_State* L);
int SetAutoGetExp(TMyLua& lua, lua_State* L);
int SetHorseAppr(TMyLua& lua, lua_State* L);
int RideHorse(TMyLua& lua, lua_State* L);
int DismountHorse(TMyLua& lua, lua_State* L);

// Slaves and sprites.
int RecallMob(TMyLua& lua, lua_State* L);
int CreateSprite(TMyLua& lua, lua_State* L);
int ReleaseSprite(TMyLua& lua, lua_State* L);
int CheckSpriteLevel(TMyLua& lua, lua_State* L);
int SetSpriteUnpickItem(TMyLua& lua, lua_State* L);
int GetSlaveByIndex(TMyLua& lua, lua_State* L);
int GetSlaveLevel(TMyLua& lua, lua_State* L);
int ChangeSlaveLevel(TMyLua& lua, lua_State* L);
int SetSlaveState(TMyLua& lua, lua_State* L);
int Setslaveappr(TMyLua& lua, lua_State* L);
int SetMonMaster(TMyLua& lua, lua_State* L);

}  // namespace quarn::luahost
