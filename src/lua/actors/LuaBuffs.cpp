// Buffs from Lua: giving (with an owner and extra abilities), removing,
// testing and listing a creature's buffs, reading a definition and a
// running buff, and re-announcing a change.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/records/BuffRecords.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "lua/actors/FightFunctions.h"
#include "magic/buff/Buff.h"
#include "script/npc/MyLua.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CreatureConsts.h"

namespace quarn::luahost {

namespace {

// Seconds in a day of the buff clock's date-times.
constexpr double kBuffSecondsPerDay = 86400.0;
// Buff ids below this are read as the creature's timed states when no buff
// of that id runs.
constexpr std::int64_t kBuffStateIds = 50;

TBuff* BuffsOf(TBaseObject* c) { return c ? dynamic_cast<TBuff*>(c->Buff()) : nullptr; }

// A Lua value as a whole number: an integer, a number cut toward zero, or a
// text that reads as one; anything else 0.
std::int64_t BuffLuaInt(lua_State* L, int idx) {
  if (lua_type(L, idx) == LUA_TNUMBER) {
    if (lua_isinteger(L, idx)) return lua_tointeger(L, idx);
    return static_cast<std::int64_t>(lua_tonumber(L, idx));
  }
  if (lua_type(L, idx) == LUA_TSTRING) {
    int ok = 0;
    lua_pushvalue(L, idx);
    const lua_Integer v = lua_tointegerx(L, -1, &ok);
    lua_pop(L, 1);
    if (ok) return v;
    lua_pushvalue(L, idx);
    const lua_Number d = lua_tonumberx(L, -1, &ok);
    lua_pop(L, 1);
    return ok ? static_cast<std::int64_t>(d) : 0;
  }
  return 0;
}

}  // namespace

int AddBuff(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "AddBuff");
  if (!c) return 0;
  TBuff* b = BuffsOf(c);
  const std::string sOwner = LuaValueText(L, 5);
  TBaseObject* owner = LuaCretHere(sOwner, "AddBuff");
  std::vector<TAddExInfo> extra;
  if (lua_type(L, 6) == LUA_TTABLE) {
    lua_pushnil(L);
    while (lua_next(L, 6) != 0) {
      TAddExInfo e;
      e.nParam1 = BuffLuaInt(L, -2);
      e.nParam2 = BuffLuaInt(L, -1);
      extra.push_back(e);
      lua_pop(L, 1);
    }
  }
  TBuffState* st = nullptr;
  if (b)
    st = b->AddBuff1(static_cast<std::int32_t>(LuaArgInt(L, 2)), static_cast<std::uint32_t>(LuaArgInt(L, 3)),
                     static_cast<std::uint16_t>(LuaArgInt(L, 4)), owner, extra.empty() ? nullptr : &extra, nullptr);
  return LuaResult(L, {TLuaValue::Bool(st != nullptr)});
}

int DelBuff(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "DelBuff");
  if (TBuff* b = BuffsOf(c)) b->DelBuff(static_cast<std::int32_t>(LuaArgInt(L, 2)));
  return 0;
}

int HasBuff(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "HasBuff");
  if (!c) return 0;
  TBuff* b = BuffsOf(c);
  return LuaResult(L, {TLuaValue::Bool(b && b->FindBuffState(static_cast<std::int32_t>(LuaArgInt(L, 2))))});
}

int GetAllBuffId(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "GetAllBuffId");
  if (!c) return 0;
  std::vector<std::int32_t> ids;
  if (TBuff* b = BuffsOf(c)) b->GetAllBuff(ids);
  lua_settop(L, 0);
  lua_createtable(L, static_cast<int>(ids.size()), 0);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    lua_pushinteger(L, ids[i]);
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  return 1;
}

int GetStdBuffInfo(TMyLua&, lua_State* L) {
  const std::int64_t id = BuffLuaInt(L, 1);
  const auto info = FindBuffInfo(static_cast<std::int32_t>(id));
  if (info) {
    switch (LuaArgInt(L, 2)) {
      case 0: return LuaResult(L, {TLuaValue::Int(info->iBuffId)});
      case 1: return LuaResult(L, {TLuaValue::Text(info->sName)});
      case 2: return LuaResult(L, {TLuaValue::Int(info->iGroup)});
      case 3: return LuaResult(L, {TLuaValue::Int64(info->ttBuffTimeType.iTime)});
      case 4: {
        std::string s;
        for (const TAddAbilInfo& a : info->AttList) {
          if (!s.empty()) s += '|';
          s += std::to_string(a.btID) + "#" + std::to_string(a.nValue);
        }
        return LuaResult(L, {TLuaValue::Text(s)});
      }
      default: break;
    }
  }
  return LuaResult(L, {TLuaValue::Text("0")});
}

int GetBuffInfo(TMyLua& lua, lua_State* L) {
  // A creature of another world thread is refused like everywhere else:
  // its buff table is that thread's.
  TBaseObject* c = GetBaseObj(lua, L, "GetBuffInfo");
  if (!c) return 0;
  const std::int64_t id = LuaArgInt(L, 2);
  std::int64_t layers = 0, left = 0;
  std::string owner;
  TBuff* b = BuffsOf(c);
  const TBuffState* st = b ? b->FindBuffState(static_cast<std::int32_t>(id)) : nullptr;
  if (st) {
    layers = st->iOverLap;
    if (st->tOverTime != 0) {
      const double secs = std::floor((st->tOverTime - BuffNow()) * kBuffSecondsPerDay + 0.5);
      left = secs > 0 ? static_cast<std::int64_t>(secs) : 0;
    }
    owner = st->objOwner.IsZero() ? std::string() : LuaIdentText(st->objOwner);
  } else if (id >= 0 && id < kBuffStateIds) {
    const auto k = static_cast<std::size_t>(id);
    layers = 1;
    const std::int64_t v = c->m_dwStatusArrTick[k] + c->m_wStatusTimeArr[k] - static_cast<std::int64_t>(GetTickCount64());
    left = v > 0 ? v : 0;
    owner = LuaObjIdent(c);
  } else {
    return 0;
  }
  switch (LuaArgInt(L, 3)) {
    case 1: return LuaResult(L, {TLuaValue::Int64(layers)});
    case 2: return LuaResult(L, {TLuaValue::Int64(left)});
    case 3: return LuaResult(L, {TLuaValue::Text(owner)});
    default: return 0;
  }
}

int BuffChange(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "BuffChange");
  TBuff* b = BuffsOf(c);
  if (!b) return 0;
  TBuffState* st = b->FindBuffState(static_cast<std::int32_t>(LuaArgInt(L, 2)));
  if (!st) return 0;
  (void)LuaArgInt(L, 3);  // the group is read and not used
  b->LuaBuffChange(st, static_cast<std::int32_t>(LuaArgInt(L, 4)));
  return 0;
}

}  // namespace quarn::luahost
