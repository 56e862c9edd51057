// Calls across the cross-server link from Lua: a label call for the home
// servers (from the cross server) or for the cross server (from a home
// server), and the request that copies a variable's value from the cross
// server into a local variable. They leave through the script actions'
// cross-server links, as the text scripts' KFBACKCALL, BFBACKCALL and
// SYNZVAR do.
#include <cstdint>
#include <string>

#include "config/ConfigStore.h"
#include "foundation/globals/KuaFuSynVal.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GateIdents.h"
#include "lua/world/DataFunctions.h"
#include "script/actions/SocialActs.h"
#include "script/npc/MyLua.h"

namespace quarn::luahost {

namespace lua_cross {

// nKuafuServer: 0 a home server, 1 the cross server.
std::int32_t CrossRole() {
  const TGameConfig* c = g_DataConfig.Get();
  return c ? c->nKuafuServer : 0;
}

std::int32_t CrossServerId() {
  const TGameConfig* c = g_DataConfig.Get();
  return c ? c->nServerId : 0;
}

// Arguments 1 to 4: label number, user id, first and second text.
void BackCall(lua_State* L, bool boToHomes, const char* sWhat) {
  if (CrossRole() != (boToHomes ? 1 : 0)) return;
  const auto nLabel = static_cast<std::int32_t>(LuaArgInt(L, 1));
  if (nLabel < 0) return;
  const std::string body = ScriptKuafuCallBody(LuaArgText(L, 2), nLabel, LuaArgText(L, 3), LuaArgText(L, 4));
  SendScriptKuafuCall(boToHomes, nLabel, body, sWhat);
}

}  // namespace lua_cross

using namespace lua_cross;

int KFBackCall(TMyLua&, lua_State* L) {
  BackCall(L, true, "kfbackcall");
  return 0;
}

int BFBackCall(TMyLua&, lua_State* L) {
  BackCall(L, false, "bfbackcall");
  return 0;
}

int Synzvar(TMyLua&, lua_State* L) {
  const std::int64_t kind = LuaArgInt(L, 1);
  const std::string sKfVar = LuaArgText(L, 2);
  const std::string sVar = LuaArgText(L, 3);
  const auto nIdx = static_cast<std::int32_t>(LuaArgInt(L, 4));
  if (kind < 1 || kind > 4 || sKfVar.empty() || sVar.empty() || nIdx <= 0) return 0;
  TKfSynVar v{};
  v.nServerId = CrossServerId();
  v.nType = static_cast<std::uint8_t>(kind);
  v.sKfVar.Set(sKfVar);  // cut to 255 GBK bytes on a whole character
  v.sVar.Set(sVar);
  v.nIdx = nIdx;
  // The answer names the request by its index only: the pending entry of
  // that index says where the value goes.
  AddKuaFuSynVal(v);
  const std::string bytes = v.ToBytes();
  SendScriptKuafuEx2(static_cast<std::uint16_t>(GM_KUAFU_GETKFVAL), 0, EncodeBuffer(bytes.data(), bytes.size()),
                     "synzvar");
  return 0;
}

}  // namespace quarn::luahost
