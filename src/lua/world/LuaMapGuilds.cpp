// The guilds present on a map: how many distinct guilds its live players
// belong to, and their names joined by "#". The players' guild links belong
// to the map's world thread, so a map of another world thread is not read:
// the call is refused with a script-log line and gives no value.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "lua/world/DataFunctions.h"
#include "script/npc/MyLua.h"
#include "world/maps/Envir.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldContext.h"

namespace quarn::luahost {

namespace lua_mapguilds {

// The guild names of argument 2's map; nothing for an unknown map or one
// the calling thread does not run.
std::optional<std::vector<std::string>> MapGuilds(lua_State* L, const char* sFunc) {
  const std::string sMap = LuaArgText(L, 2);
  TMapManager* maps = EnvirMapManager();
  TEnvirnoment* e = maps && !sMap.empty() ? maps->FindMap(sMap) : nullptr;
  if (!e) return std::nullopt;
  if (!e->OnOwnerThread()) {
    OutScriptLogF("[Lua] %s of map %s: the map runs on another world thread; nothing is read", sFunc, sMap.c_str());
    return std::nullopt;
  }
  TPlayManager* pm = PlayManageOf(e);
  if (!pm) return std::vector<std::string>{};
  return pm->MapGuildNames();
}

}  // namespace lua_mapguilds

using namespace lua_mapguilds;

int GetMapGuildNumber(TMyLua&, lua_State* L) {
  const auto names = MapGuilds(L, "getmapguildnumber");
  if (!names) return 0;
  return LuaResult(L, {TLuaValue::Int(static_cast<std::int32_t>(names->size()))});
}

int GetMapGuildName(TMyLua&, lua_State* L) {
  const auto names = MapGuilds(L, "getmapguildname");
  if (!names) return 0;
  std::string joined;
  for (std::size_t i = 0; i < names->size(); ++i) {
    if (i > 0) joined += '#';
    joined += (*names)[i];
  }
  return LuaResult(L, {TLuaValue::Text(std::move(joined))});
}

}  // namespace quarn::luahost
