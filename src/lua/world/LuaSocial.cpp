// Groups, marriage and the cross-server state from Lua: forming and
// changing a player's group, the group's members, marrying and divorcing,
// whether this server or a player is on the cross server, the link's state
// and sending players home from the cross server.
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/TextCoding.h"
#include "foundation/files/TextLines.h"
#include "lua/world/DataFunctions.h"
#include "lua/world/LuaHostWorld.h"
#include "player/PlayObject.h"
#include "script/npc/MyLua.h"
#include "social/Group.h"
#include "social/GroupHandlers.h"
#include "social/marriage/DivorceMgr.h"
#include "social/marriage/MarrayMgr.h"
#include "world/creature/CreatureWorld.h"

namespace quarn::luahost {

namespace lua_social {

std::int32_t KuafuSetting() {
  const TGameConfig* c = g_DataConfig.Get();
  return c ? c->nKuafuServer : 0;
}

// Argument 1 as a player; any other creature names nothing here.
TPlayObject* PlayerArg(TMyLua& lua, lua_State* L, const char* fn) {
  TBaseObject* o = GetBaseObj(lua, L, fn);
  return o ? dynamic_cast<TPlayObject*>(o) : nullptr;
}

}  // namespace lua_social

using namespace lua_social;

int CreateGroupLua(TMyLua& lua, lua_State* L) {
  if (TPlayObject* p = PlayerArg(lua, L, "CreateGroup")) ClientCreateGroup(*p);
  return 0;
}

int AddGroupMemberLua(TMyLua& lua, lua_State* L) {
  if (TPlayObject* p = PlayerArg(lua, L, "AddGroupMember")) ClientAddGroupMember(*p, LuaArgText(L, 2), false);
  return 0;
}

int DelGroupMemberLua(TMyLua& lua, lua_State* L) {
  if (TPlayObject* p = PlayerArg(lua, L, "DelGroupMember")) ClientDelGroupMember(*p, LuaArgText(L, 2));
  return 0;
}

int GetGroupMember(TMyLua& lua, lua_State* L) {
  TPlayObject* p = PlayerArg(lua, L, "GetGroupMember");
  TGroup* g = p ? GroupOf(*p) : nullptr;
  if (!g) return 0;
  const std::vector<std::string> members = g->GetMemberList();
  if (members.empty()) return 0;
  std::shared_ptr<const TLuaHostWorld> w = LuaHostWorld();
  lua_settop(L, 0);
  lua_newtable(L);
  // Members not online leave their key empty: the table can have gaps.
  for (std::size_t i = 0; i < members.size(); ++i) {
    TPlayObject* m = w && w->PlayerByUserID ? w->PlayerByUserID(members[i]) : nullptr;
    if (!m) continue;
    const std::string id = LuaObjIdent(m);
    lua_pushlstring(L, id.data(), id.size());
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  return 1;
}

int GoMarriage(TMyLua& lua, lua_State* L) {
  TPlayObject* p = PlayerArg(lua, L, "GoMarriage");
  if (!p) return LuaResult(L, {TLuaValue::Bool(false)});
  const std::string name = LuaArgText(L, 2);
  if (TrimBlanks(name).empty()) return LuaResult(L, {TLuaValue::Bool(false)});
  std::shared_ptr<const TLuaHostWorld> w = LuaHostWorld();
  TPlayObject* other = w && w->PlayerByName ? w->PlayerByName(name) : nullptr;
  if (!other || !G_MarrayMgr) return LuaResult(L, {TLuaValue::Bool(false)});
  return LuaResult(L, {TLuaValue::Bool(G_MarrayMgr->ReqMarrayEX(p, other))});
}

int GoDivorce(TMyLua& lua, lua_State* L) {
  TPlayObject* p = PlayerArg(lua, L, "GoDivorce");
  if (!p || !G_DivorceMgr) return LuaResult(L, {TLuaValue::Bool(false)});
  return LuaResult(L, {TLuaValue::Bool(G_DivorceMgr->ReqDivorceEx(*p))});
}

int CanMarry(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "CanMarry");
  if (!p) return 0;
  return LuaResult(L, {TLuaValue::Bool(TMarrayMgr::CheckReqMarray(p))});
}

int CheckKuaFuServer(TMyLua&, lua_State* L) { return LuaResult(L, {TLuaValue::Bool(KuafuSetting() == 1)}); }

int CheckKuaFu(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "CheckKuaFu");
  if (!p) return 0;
  const std::int32_t k = KuafuSetting();
  return LuaResult(L, {TLuaValue::Bool(k == 1 || (k == 0 && p->m_boKuafu))});
}

int CheckKuaFuConnect(TMyLua&, lua_State* L) {
  if (KuafuSetting() != 0) return LuaResult(L, {TLuaValue::Bool(true)});
  return LuaResult(L, {TLuaValue::Bool(CreatureWorld().KuafuConnected())});
}

int KuaFuUserGoHome(TMyLua&, lua_State* L) {
  const bool cross = KuafuSetting() == 1;
  const std::string uid = LuaArgText(L, 1);
  std::shared_ptr<const TLuaHostWorld> w = LuaHostWorld();
  std::vector<TPlayObject*> players;
  if (w && w->OnlinePlayers) w->OnlinePlayers(players);
  // On a home server only the players that are on the cross server.
  for (TPlayObject* p : players) {
    if (!p || (!cross && !p->m_boKuafu)) continue;
    if (!uid.empty() && p->m_sUserID != uid) continue;
    p->m_boGoHome = true;
    if (!uid.empty()) break;
  }
  return 0;
}

}  // namespace quarn::luahost
