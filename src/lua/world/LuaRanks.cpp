// Rankings from Lua: players or guilds ranked by the integer value of a
// saved variable (the game database's list of every character, the players
// online now, the guilds), the prepared rankings of the ranking settings,
// the request to rebuild them, and a name's place in one of them.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "foundation/FileUtil.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/NpcTextScan.h"
#include "lua/world/DataFunctions.h"
#include "lua/world/ItemFunctions.h"
#include "lua/world/LuaHostWorld.h"
#include "lua/world/LuaRankSource.h"
#include "player/PlayObject.h"
#include "player/PlayVar.h"
#include "script/actions/VarActions.h"
#include "script/actions/VarKit.h"
#include "script/loaders/LoaderTables.h"
#include "script/npc/MyLua.h"
#include "script/npc/ScriptPlayer.h"
#include "script/npc/ScriptVars.h"
#include "script/textvars/ParamSources.h"

namespace quarn {

namespace lua_rank_source {
std::mutex g_sortDataLock;
TLuaSortDataFn g_sortData;
}  // namespace lua_rank_source

void SetLuaSortData(TLuaSortDataFn fn) {
  std::lock_guard<std::mutex> g(lua_rank_source::g_sortDataLock);
  lua_rank_source::g_sortData = std::move(fn);
}

namespace luahost {

namespace lua_ranks {

std::int32_t VarInt(const std::optional<TVarInfo>& v) {
  return v ? static_cast<std::int32_t>(StrToInt32Def(v->sValue, 0)) : 0;
}

// The players online with their values, in the engine's list order.
std::vector<THumVar> OnlineEntries(const std::string& name) {
  std::vector<THumVar> out;
  std::shared_ptr<const TLuaHostWorld> w = LuaHostWorld();
  std::vector<TPlayObject*> players;
  if (w && w->OnlinePlayers) w->OnlinePlayers(players);
  for (TPlayObject* p : players)
    if (p) out.push_back({p->m_sCharName, VarInt(p->Vart().GetSaveVar(name))});
  return out;
}

// The guilds that have the variable, in guild-list order; nullopt when the
// server has no guilds.
std::optional<std::vector<THumVar>> GuildEntries(const std::string& name) {
  TVarGuildLink link = VarGuilds();
  std::vector<IScriptGuildVars*> guilds;
  if (link.All) link.All(guilds);
  if (guilds.empty()) return std::nullopt;
  std::vector<THumVar> out;
  for (IScriptGuildVars* g : guilds)
    if (std::optional<TVarInfo> v = g ? g->Getvar(name) : std::nullopt) out.push_back({g->GuildName(), VarInt(v)});
  return out;
}

// The game database's list of every character holding the variable,
// already in order; nullopt when the database could not give it.
std::optional<std::vector<THumVar>> DbEntries(const std::string& name, bool bDesc) {
  TVarDbLink db = VarDb();
  std::vector<std::pair<std::string, std::string>> rows;
  if (!db.Ranked || !db.Ranked(name, bDesc, rows)) return std::nullopt;
  std::vector<THumVar> out;
  out.reserve(rows.size());
  for (const auto& [n, v] : rows) out.push_back({n, static_cast<std::int32_t>(StrToInt32Def(v, 0))});
  return out;
}

void SortEntries(std::vector<THumVar>& e, bool bDesc) {
  if (bDesc)
    ShellSortDesc(e);
  else
    ShellSortAsc(e);
}

std::int32_t PositionOf(const std::vector<THumVar>& e, const std::string& name) {
  for (std::size_t i = 0; i < e.size(); ++i)
    if (e[i].sUserName == name) return static_cast<std::int32_t>(i + 1);
  return 0;
}

bool SortConfigured(std::int32_t id) {
  std::shared_ptr<const TSortConfigList> list = LoaderTables().SortConfig.Get();
  if (!list) return false;
  for (const TSortConfig& c : *list)
    if (c.iId == id) return true;
  return false;
}

}  // namespace lua_ranks

using namespace lua_ranks;

int HumVarRank(TMyLua& lua, lua_State* L) {
  if (IsKuaFu()) return 0;
  TPlayObject* p = GetPlayObj(lua, L, "HumVarRank");
  if (!p) return 0;
  const std::string name = UpperAscii(LuaArgText(L, 2));
  const std::int64_t source = LuaArgInt(L, 3), order = LuaArgInt(L, 4);
  switch (source) {
    case 0: {
      // The database list names characters; the player is found by name.
      std::optional<std::vector<THumVar>> e = DbEntries(name, order == 1);
      return LuaResult(L, {TLuaValue::Int(e ? PositionOf(*e, p->m_sCharName) : 0)});
    }
    case 1: {
      std::vector<THumVar> e = OnlineEntries(name);
      if (e.empty()) return 0;
      SortEntries(e, order != 0);
      return LuaResult(L, {TLuaValue::Int(PositionOf(e, p->m_sCharName))});
    }
    case 2: {
      TScriptPlayerRef ref(p);
      IScriptGuildVars* own = VarGuildOf(ref.get());
      const std::string guild = own ? own->GuildName() : std::string();
      if (guild.empty()) return LuaResult(L, {TLuaValue::Int(0)});
      std::vector<THumVar> e = GuildEntries(name).value_or(std::vector<THumVar>{});
      SortEntries(e, order != 0);
      return LuaResult(L, {TLuaValue::Int(PositionOf(e, guild))});
    }
    default: return LuaResult(L, {TLuaValue::Int(0)});
  }
}

int SortHumVar(TMyLua&, lua_State* L) {
  if (IsKuaFu()) return 0;
  const std::string name = UpperAscii(LuaArgText(L, 1));
  const std::int64_t source = LuaArgInt(L, 2), order = LuaArgInt(L, 3), limit = LuaArgInt(L, 4);
  std::vector<THumVar> e;
  if (source == 0) {
    std::optional<std::vector<THumVar>> db = DbEntries(name, order == 1);
    if (!db || db->empty()) return 0;
    e = std::move(*db);
  } else if (source == 1) {
    e = OnlineEntries(name);
    if (e.empty()) return 0;
    SortEntries(e, order != 0);
  } else if (source == 2) {
    std::optional<std::vector<THumVar>> g = GuildEntries(name);
    if (!g) return 0;
    e = std::move(*g);
    SortEntries(e, order != 0);
  } else {
    return 0;
  }
  std::size_t n = e.size();
  if (limit >= 1 && static_cast<std::uint64_t>(limit) < n) n = static_cast<std::size_t>(limit);
  lua_settop(L, 0);
  lua_createtable(L, static_cast<int>(n * 2), 0);
  for (std::size_t k = 0; k < n; ++k) {
    const std::string g = Utf8ToGbk(e[k].sUserName);
    lua_pushlstring(L, g.data(), g.size());
    lua_rawseti(L, -2, static_cast<lua_Integer>(2 * k + 1));
    lua_pushinteger(L, e[k].iVal);
    lua_rawseti(L, -2, static_cast<lua_Integer>(2 * k + 2));
  }
  return 1;
}

// The error lines of getsortdata and getrankorder carry a blank after the
// semicolon.
int GetSortData(TMyLua& lua, lua_State* L) {
  return ItemGuarded(lua, "Getsortdata", [&] {
    const auto id = static_cast<std::int32_t>(LuaArgInt(L, 1));
    if (!SortConfigured(id)) return 0;
    TLuaSortDataFn fn;
    {
      std::lock_guard<std::mutex> g(lua_rank_source::g_sortDataLock);
      fn = lua_rank_source::g_sortData;
    }
    std::optional<std::string> data = fn ? fn(id) : std::nullopt;
    return LuaResult(L, {TLuaValue::Text(data.value_or(std::string()))});
  });
}

int RefreshRank(TMyLua&, lua_State*) {
  std::int32_t zero = 0;
  if (const TGameConfig* c = g_DataConfig.Get()) c->Runtime().iSortNow.compare_exchange_strong(zero, 1);
  return 0;
}

namespace {
int RankOrderOf(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "GetRankOrder", false);
  if (!p) return 0;
  const auto id = static_cast<std::int32_t>(LuaArgInt(L, 2));
  const std::string name = LuaArgText(L, 3), var = LuaArgText(L, 4);
  if (name.empty() || var.empty() || (id >= -4 && id <= -1) || !SortConfigured(id))
    return LuaResult(L, {TLuaValue::Text("0")});
  // The name's 1-based place in the ranking's prepared rows, 0 when absent.
  std::int32_t pos = 0;
  if (std::shared_ptr<const TSortRankSnapshot> s = SortRanks()) {
    auto it = s->rows.find(id);
    if (it != s->rows.end())
      for (std::size_t i = 0; i < it->second.size() && pos == 0; ++i)
        if (it->second[i].substr(0, it->second[i].find('#')) == name) pos = static_cast<std::int32_t>(i + 1);
  }
  return LuaResult(L, {TLuaValue::Int(pos)});
}
}  // namespace

int GetRankOrder(TMyLua& lua, lua_State* L) {
  return ItemGuarded(lua, "GetRankOrder", [&] { return RankOrderOf(lua, L); });
}

}  // namespace luahost
}  // namespace quarn
