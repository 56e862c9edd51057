#pragma once
// The host functions on skills and cool-downs, magic release and combat
// power, buffs, health, mana and revival, attack modes, states and speed
// (internal to the Lua host).
#include "lua/host/LuaHost.h"

namespace quarn::luahost {

// Skills and cool-downs (LuaSkills.cpp).
int AddSkill(TMyLua& lua, lua_State* L);
int DelSkill(TMyLua& lua, lua_State* L);
int DelNoJobSkill(TMyLua& lua, lua_State* L);
int ClearSkill(TMyLua& lua, lua_State* L);
int SkillLevel(TMyLua& lua, lua_State* L);
int GetSkillLevel(TMyLua& lua, lua_State* L);
int GetSkillInfo(TMyLua& lua, lua_State* L);
int SetSkillInfo(TMyLua& lua, lua_State* L);
int GetSkillName(TMyLua& lua, lua_State* L);
int GetSkillIndex(TMyLua& lua, lua_State* L);
int SetMagicSkillEfft(TMyLua& lua, lua_State* L);
int GetSkillCSCD(TMyLua& lua, lua_State* L);
int GetSkillDQCD(TMyLua& lua, lua_State* L);
int SetSkillDecCD(TMyLua& lua, lua_State* L);
int SkillRestCD(TMyLua& lua, lua_State* L);

// Magic release and combat power (LuaCombat.cpp).
int ReleaseMagic(TMyLua& lua, lua_State* L);
int ReleaseMagicPos(TMyLua& lua, lua_State* L);
int ReleaseMagicTarget(TMyLua& lua, lua_State* L);
int SetMagicPower(TMyLua& lua, lua_State* L);
int SetMagicDefPower(TMyLua& lua, lua_State* L);
int PowerRate(TMyLua& lua, lua_State* L);
int SetSuckDamage(TMyLua& lua, lua_State* L);
int SetMaxSuckDamage(TMyLua& lua, lua_State* L);
int RangeHarm(TMyLua& lua, lua_State* L);
int MakePosion(TMyLua& lua, lua_State* L);
int SendAttackEff(TMyLua& lua, lua_State* L);
int SetAttackEffType(TMyLua& lua, lua_State* L);

// Buffs (LuaBuffs.cpp).
int AddBuff(TMyLua& lua, lua_State* L);
int DelBuff(TMyLua& lua, lua_State* L);
int HasBuff(TMyLua& lua, lua_State* L);
int GetAllBuffId(TMyLua& lua, lua_State* L);
int GetStdBuffInfo(TMyLua& lua, lua_State* L);
int GetBuffInfo(TMyLua& lua, lua_State* L);
int BuffChange(TMyLua& lua, lua_State* L);

// Health, mana and revival (LuaHealth.cpp).
int HumanHP(TMyLua& lua, lua_State* L);
int HuManMp(TMyLua& lua, lua_State* L);
int HumanHPEx(TMyLua& lua, lua_State* L);
int HumanMPEx(TMyLua& lua, lua_State* L);
int HealthSpellChanged(TMyLua& lua, lua_State* L);
int ReAlive(TMyLua& lua, lua_State* L);
int KilledProtect(TMyLua& lua, lua_State* L);

// Attack modes, states and speed (LuaModes.cpp).
int GetPKLevel(TMyLua& lua, lua_State* L);
int GetAttackMode(TMyLua& lua, lua_State* L);
int SetAttackMode(TMyLua& lua, lua_State* L);
int ChangeAttackMode(TMyLua& lua, lua_State* L);
int ChangeMode(TMyLua& lua, lua_State* L);
int ChangeSpeed(TMyLua& lua, lua_State* L);
int ChangeSpeedEx(TMyLua& lua, lua_State* L);
int CheckHumanState(TMyLua& lua, lua_State* L);
int GridAttr(TMyLua& lua, lua_State* L);
int IsProperTarget(TMyLua& lua, lua_State* L);

}  // namespace quarn::luahost
