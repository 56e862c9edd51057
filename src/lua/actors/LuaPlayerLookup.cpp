// Player lookup, script answers, kicks, the anti-cheat reports, map entry
// and player variables by name.
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/globals/SysVars.h"
#include "lua/actors/ActorFunctions.h"
#include "lua/world/LuaHostWorld.h"
#include "player/PlayObject.h"
#include "player/PlayTimedScript.h"
#include "player/PlayVar.h"
#include "script/actions/EnvSocial.h"
#include "script/actions/SkillActions.h"
#include "script/npc/MyLua.h"

namespace quarn::luahost {

namespace {

// m_boSoftClose of a script's kick: the client may not reconnect.
constexpr std::uint8_t kLuaKickCloseReason = 11;

// A player variable's kind by its number.
enum class TPlayDefKind { None, Int, Text };

// Sorts a variable number into the store that holds it, with both ends of each range included. The
// ranges leave gaps: 250 is Int and 650 is Text, while 700 and 1255 fall through to None, which
// the set and get functions below handle as no variable. A new range must not overlap one of the
// other kind, because the Int test runs first and would win.
TPlayDefKind PlayDefKind(int n) {
  if ((n >= 0 && n <= 99) || (n >= 200 && n <= 399) || (n >= 500 && n <= 599) || (n >= 1000 && n <= 1254) ||
      (n >= 2400 && n <= 2999) || n == 100001)
    return TPlayDefKind::Int;
  if ((n >= 600 && n <= 699) || (n >= 1300 && n <= 1554) || (n >= 3000 && n <= 3499) || n == 100000)
    return TPlayDefKind::Text;
  return TPlayDefKind::None;
}

// A player or a hero; any other creature counts as none.
TPlayObject* PlayDefOwner(TMyLua& lua, lua_State* L, const char* sFunc) {
  TBaseObject* c = GetBaseObj(lua, L, sFunc);
  // A null creature stops here, before the kind checks are called on it.
  if (!c || !(c->CheckPlayer() || c->CheckHero())) return nullptr;
  return dynamic_cast<TPlayObject*>(c);
}

// Queues one account check for the role named in argument 1; the player object itself is not
// looked up. An empty name ends the call before the worker is even tested, so it logs nothing.
void PostLoginCheck(lua_State* L, bool boJson) {
  const std::string sRole = LuaArgText(L, 1);
  if (sRole.empty()) return;
  ILuaAccountCheck* worker = LuaHostWorld()->AccountCheck;
  if (!worker) {
    LuaHostWorldMissing("account-check worker (no anti-cheat check is sent)");
    return;
  }
  auto msg = std::make_unique<TLuaPostMsg>();
  msg->boJson = boJson;
  msg->sParam1 = sRole;
  msg->nParam1 = g_DataConfig.Get()->nPlateFormid;
  // Ownership of the message moves to the worker, so msg must not be touched after this. No result
  // is read back here.
  worker->Post(std::move(msg));
}

int PushPlayerIdent(lua_State* L, TPlayObject* p) {
  if (!p) return 0;
  return LuaResult(L, {TLuaValue::Creature(p)});
}

}  // namespace

int GetPlayerById(TMyLua&, lua_State* L) {
  auto w = LuaHostWorld();
  // The lookup is a replaceable callable that may be unset, and calling an empty one would fail.
  // The gap is logged and the script receives no value, just as for an id that finds nobody.
  if (!w->PlayerByUserID) {
    LuaHostWorldMissing("online player table");
    return 0;
  }
  return PushPlayerIdent(L, w->PlayerByUserID(LuaArgText(L, 1)));
}

int GetPlayerByName(TMyLua&, lua_State* L) {
  auto w = LuaHostWorld();
  if (!w->PlayerByName) {
    LuaHostWorldMissing("online player table");
    return 0;
  }
  return PushPlayerIdent(L, w->PlayerByName(LuaArgText(L, 1)));
}

int GetPlayerLst(TMyLua&, lua_State* L) {
  std::vector<TPlayObject*> list;
  auto w = LuaHostWorld();
  if (w->OnlinePlayers)
    w->OnlinePlayers(list);
  else
    LuaHostWorldMissing("online player table");
  // The arguments are dropped, so the new table is the only value on the stack and the one
  // returned. Without an online table the list stays empty and the script gets an empty table, not
  // nil.
  lua_settop(L, 0);
  lua_createtable(L, static_cast<int>(list.size()), 0);
  lua_Integer key = 1;
  for (TPlayObject* p : list) {
    const std::string id = LuaObjIdent(p);
    lua_pushlstring(L, id.data(), id.size());
    // The identifier just pushed sits at -1, so the table is at -2. The call pops the identifier,
    // which keeps that index right for the next round. Keys run from 1, so three players fill 1, 2
    // and 3.
    lua_rawseti(L, -2, key++);
  }
  return 1;
}

int ViewPlayer(TMyLua& lua, lua_State* L) {
  TPlayObject* viewer = GetPlayObj(lua, L, "ViewPlayer");
  if (!viewer) return 0;
  ClientQueryUserState(*viewer, LuaArgText(L, 2), static_cast<std::int32_t>(LuaArgInt(L, 3)));
  return 0;
}

int Kick(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "Kick");
  if (!p) return 0;
  // Only marks the player; nothing is closed within this call. The close field carries a reason
  // code, not a plain true or false.
  p->m_boReconnection = false;
  p->m_boSoftClose = kLuaKickCloseReason;
  return 0;
}

int AllowPaimai(TMyLua& lua, lua_State* L) {
  // The flag means refusal, so the test is inverted: 1 clears it, and another number sets it.
  // NotAllowShow and ForbidMyShop write the same field, so the last of the three calls decides.
  if (TPlayObject* p = GetPlayObj(lua, L, "AllowPaimai")) p->m_qfTempBoolean = LuaArgInt(L, 2) != 1;
  return 0;
}

int NotAllowShow(TMyLua& lua, lua_State* L) {
  if (TPlayObject* p = GetPlayObj(lua, L, "NotAllowShow")) p->m_qfTempBoolean = LuaArgInt(L, 2) == 1;
  return 0;
}

int ForbidMyShop(TMyLua& lua, lua_State* L) {
  if (TPlayObject* p = GetPlayObj(lua, L, "ForbidMyShop")) p->m_qfTempBoolean = true;
  return 0;
}

int AntiRobot(TMyLua& lua, lua_State* L) {
  return HostGuardedSpaced(lua, "AntiRobot", [&] {
    TBaseObject* c = GetBaseObj(lua, L, "AntiRobot");
    // Heroes are passed over, since only CheckPlayer is accepted here.
    if (c && c->CheckPlayer())
      if (auto* p = dynamic_cast<TPlayObject*>(c)) SendAntiRobotQuestion(*p);
    return 0;
  });
}

int LoginCheckEnt(TMyLua& lua, lua_State* L) {
  return HostGuardedSpaced(lua, "LOGINCHECKENT", [&] {
    PostLoginCheck(L, true);
    return 0;
  });
}

int SendLoginMsg(TMyLua& lua, lua_State* L) {
  return HostGuardedSpaced(lua, "SENDLOGINMSG", [&] {
    PostLoginCheck(L, false);
    return 0;
  });
}

int Enter_OK(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "Enter_OK");
  if (!c) return 0;
  c->Enter_OK();
  // True tells the script that the object was found and called, not how the entry turned out.
  return LuaResult(L, {TLuaValue::Bool(true)});
}

int Enter_Fail(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "Enter_Fail");
  if (!c) return 0;
  c->Enter_Fail();
  return LuaResult(L, {TLuaValue::Bool(true)});
}

int ClientTransToSpouse(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "ClientTransToSpouse");
  if (!p) return 0;
  auto links = EnvSocial();
  // Both the link table and its handler can be absent, and either case is logged instead of
  // called.
  if (!links || !links->TransToSpouse) {
    EnvSocialMissing("wedding manager", "clienttranstospouse");
    return 0;
  }
  links->TransToSpouse(*p);
  return 0;
}

int SetPlayDef(TMyLua& lua, lua_State* L) {
  TPlayObject* p = PlayDefOwner(lua, L, "SetPlayDef");
  if (!p) return 0;
  const std::string sName = LuaArgText(L, 2);
  const int n = GetValNameNo(sName);
  if (n <= 0) return 0;
  switch (PlayDefKind(n)) {
    // The kind of the variable, not the type the script passed, decides how argument 3 is read.
    case TPlayDefKind::Int: p->Vart().SetVar(n, LuaArgInt(L, 3), sName); break;
    case TPlayDefKind::Text: p->Vart().SetStringVal(n, LuaArgText(L, 3), sName); break;
    case TPlayDefKind::None: break;
  }
  return 0;
}

int GetPlayDef(TMyLua& lua, lua_State* L) {
  const std::string sName = LuaArgText(L, 2);
  // Name and number are worked out before the try block so that the handler can still put them in
  // its log line.
  const int n = GetValNameNo(sName);
  try {
    TPlayObject* p = PlayDefOwner(lua, L, "GetPlayDef");
    // No player answers 0, while a name that belongs to no variable answers nil, so a script can
    // tell the two apart.
    if (!p) return LuaResult(L, {TLuaValue::Int(0)});
    switch (PlayDefKind(n)) {
      case TPlayDefKind::Int: return LuaResult(L, {TLuaValue::Int64(p->Vart().GetVar(n, sName))});
      case TPlayDefKind::Text: return LuaResult(L, {TLuaValue::Text(p->Vart().GetStringVal(n, sName))});
      // No player variable of that name: nil.
      case TPlayDefKind::None: return LuaResult(L, {TLuaValue::Nil()});
    }
  } catch (const std::exception& e) {
    OutErrorLog(StrFormat("lua.GetPlayDef;%d %s %s", n, sName.c_str(), lua.GetCurLabel().c_str()), e);
  }
  return 0;
}

}  // namespace quarn::luahost
