// Monster generation and spawn queries from Lua: monsters made at a place
// (on the calling world thread's own maps), the respawn and boss reports of
// a map's spawn entries, counts around a cell, a monster by its key and
// the two global monster rates (the settings' runtime values).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/records/ItemViews.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "lua/world/MapFunctions.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonGenInfo.h"
#include "monsters/MonManage.h"
#include "player/PlayObject.h"
#include "script/actions/MapSummary.h"
#include "script/npc/MyLua.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"
#include "world/maps/MapManager.h"
#include "world/thread/WorldContext.h"

namespace quarn::luahost {

namespace {

// Null stands for three cases alike: no map manager, an empty id, or an id the manager does not
// find.
TEnvirnoment* MonFindMap(const std::string& id) {
  TMapManager* maps = EnvirMapManager();
  return maps && !id.empty() ? maps->FindMap(id) : nullptr;
}

// Changes only the bytes a to z, so "d02a" becomes "D02A" and other bytes stay. GetMonRefresh and
// MapBossInfo put their map key through it before comparing names.
std::string MonUpper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// ValidCret stands before the two flags, so nothing of a creature that fails it is read.
bool MonLive(const TBaseObject* o) { return o && ValidCret(o) && !o->m_boDeath && !o->m_boGhost; }

// Seconds until an entry's next regeneration, halves to even; 0 once due.
std::int64_t MonRespawnSec(const TMonGenInfo& e, Tick now) {
  // Unsigned ticks: the test below must come before the subtraction, or an overdue entry would
  // wrap to a huge wait. With 2500 ms left the answer is 2, with 3500 ms 4, and with 400 ms
  // already 0.
  const std::uint64_t due = e.dwStartTick + e.dwZenTime;
  if (due <= now) return 0;
  return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(due - now) / 1000.0));
}

// Arguments 1 to 6, shared by GenMon and GenMonEx. The numbers stay 64-bit until MonGenerate has
// capped them, so that a large script value cannot wrap on the way.
struct TGenArgs {
  std::string map, name;
  std::int64_t x = 0, y = 0, range = 0, count = 0;
};

// Must run before MonGenerate, which empties the Lua stack these values are read from.
TGenArgs MonGenArgs(lua_State* L) {
  TGenArgs g;
  g.map = LuaArgText(L, 1);
  g.x = LuaArgInt(L, 2);
  g.y = LuaArgInt(L, 3);
  g.name = LuaArgText(L, 4);
  g.range = LuaArgInt(L, 5);
  g.count = LuaArgInt(L, 6);
  return g;
}

// A range of 0 is accepted and means the given cell as centre without spread; a count of 0 is
// refused. With negatives ruled out here, MonGenerate needs only upper caps.
bool MonGenArgsOk(const TGenArgs& g) {
  return !g.map.empty() && !g.name.empty() && g.x >= 0 && g.y >= 0 && g.range >= 0 && g.count > 0;
}

// Makes the monsters and pushes the table of their identities (the stack
// emptied first). The map must run on the calling thread: a map of another
// world thread gives an empty table (its monster manager is not ours).
template <class Each>
int MonGenerate(lua_State* L, TEnvirnoment* e, const TGenArgs& g, Each each) {
  // From here on no argument can be read, so callers collect whatever their callback needs
  // beforehand. The table goes on first, which lets each early return below hand back an empty
  // one.
  lua_settop(L, 0);
  lua_newtable(L);
  TMonManage* mm = MonManageOf(e);
  if (!mm) return 1;
  if (!e->OnOwnerThread()) {
    OutScriptLogF("[Lua] genmon on map %s: the map runs on another world thread; no monster is made", g.map.c_str());
    return 1;
  }
  std::int64_t count = g.count;
  if (count > kLuaGenMonMost) {
    OutScriptLogF("[Lua] genmon %s x%lld on %s: at most %lld are made", g.name.c_str(), static_cast<long long>(count),
                  g.map.c_str(), static_cast<long long>(kLuaGenMonMost));
    count = kLuaGenMonMost;
  }
  // Narrowed only after capping: on a 200 by 300 map a range of 5000 becomes 300, and a coordinate
  // beyond 32 bits becomes INT32_MAX instead of turning negative.
  const auto range = static_cast<std::int32_t>(std::min<std::int64_t>(g.range, std::max(e->Width(), e->Height())));
  const auto x = static_cast<std::int32_t>(std::min<std::int64_t>(g.x, INT32_MAX));
  const auto y = static_cast<std::int32_t>(std::min<std::int64_t>(g.y, INT32_MAX));
  lua_Integer n = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    // Each round starts again from the requested centre, so the monsters scatter around it rather
    // than drift from one drawn cell to the next.
    std::int32_t nx = x, ny = y;
    e->GetRandXY(x, y, range, nx, ny);
    TBaseObject* m = mm->RegenMonsterByName(nx, ny, g.name, false, 0, nullptr);
    // The first monster that cannot be made ends the loop. Those already made stay on the map and
    // in the table, so a script may get fewer identities than it asked for.
    if (!MonLive(m)) break;
    // The callback must leave the Lua stack alone: the store below expects the table directly
    // under the pushed identity.
    each(*m);
    const std::string id = LuaObjIdent(m);
    lua_pushlstring(L, id.data(), id.size());
    lua_rawseti(L, -2, ++n);
  }
  return 1;
}

// Null without a loaded configuration. Each caller picks its own fallback: GetMonRefresh
// multiplies by 1, the getters answer 0 and the setters do nothing.
TConfigRuntime* MonRuntime() {
  const TGameConfig* c = g_DataConfig.Get();
  return c ? &c->Runtime() : nullptr;
}

// Saturates instead of wrapping: 3000000000 is stored as 2147483647, not as a negative rate.
std::int32_t MonRate32(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// Refused arguments are reported through ScriptActionError, while an unknown map gives no value
// quietly. A known map gives a table, even if it is empty.
int GenMon(TMyLua&, lua_State* L) {
  const TGenArgs g = MonGenArgs(L);
  if (!MonGenArgsOk(g)) {
    ScriptActionError(L, "GenMon");
    return 0;
  }
  TEnvirnoment* e = MonFindMap(g.map);
  if (!e) return 0;
  // An absent colour leaves the monsters' own.
  const std::int64_t c = lua_gettop(L) < 7 ? -1 : LuaArgInt(L, 7);
  return MonGenerate(L, e, g, [c](TBaseObject& m) {
    // Only 0 to 255 is taken as a colour; the -1 of an absent argument falls outside and changes
    // nothing.
    if (c >= 0 && c <= 255) m.m_nNameColor = static_cast<std::int32_t>(c);
  });
}

// Same generation as GenMon with a drop owner, colour, shown name and filter flag on top; refused
// arguments give no value and no report.
int GenMonEx(TMyLua&, lua_State* L) {
  const TGenArgs g = MonGenArgs(L);
  if (!MonGenArgsOk(g)) return 0;
  TEnvirnoment* e = MonFindMap(g.map);
  if (!e) return 0;
  const std::string owner = LuaArgText(L, 7);
  const std::int64_t colour = LuaArgInt(L, 8);
  const std::string shown = LuaArgText(L, 9);
  const bool unfiltered = LuaArgInt(L, 10) == 1;
  std::string ownerId;
  bool haveOwner = false;
  // "0" asks for no owner. The separate flag keeps an owner that was not found from overwriting
  // the monsters' drop owner with an empty id.
  if (owner != "0") {
    // Its identity only (set when it was made).
    if (TBaseObject* o = LuaCretAnyThread(owner)) {
      ownerId = o->m_sUserID;
      haveOwner = true;
    }
  }
  // Capturing by reference holds because MonGenerate calls this only before it returns.
  return MonGenerate(L, e, g, [&](TBaseObject& m) {
    if (haveOwner) m.m_sDropItemOwner = ownerId;
    if (colour >= 0 && colour <= 255) m.m_nNameColor = static_cast<std::int32_t>(colour);
    // Empty text and "-1" both keep the monster's own shown name.
    if (!shown.empty() && shown != "-1") m.m_sShowName = shown;
    m.m_bNoFilterShowName = unfiltered;
  });
}

// Gives JSON text with one object per displayed spawn entry of the map and their count.
int GetMonRefresh(TMyLua&, lua_State* L) {
  const std::string key = MonUpper(LuaArgText(L, 1));
  TEnvirnoment* e = MonFindMap(key);
  TMonManage* mm = MonManageOf(e);
  if (!mm) return 0;
  const TConfigRuntime* rt = MonRuntime();
  const std::int64_t genRate = rt ? rt->nGlobalMonGenRate.load() : 1;
  // Read once, so that all entries are measured against the same moment.
  const Tick now = GetTickCount64();
  nlohmann::ordered_json mon = nlohmann::ordered_json::array();
  {
    // Covers the entries and their CertList pointers; the block ends before the result is pushed
    // to Lua.
    std::lock_guard<TMyLock> g(mm->MonGenLock());
    for (std::int32_t i = 0; i < mm->MonGenCount(); ++i) {
      const TMonGenInfo* en = mm->MonGenAt(i);
      // Skips entries not meant for display, those without a monster name and those of other maps.
      if (!en || en->bShowRefreshTime <= 0 || en->sMonName.empty() || MonUpper(en->sMapName) != key) continue;
      // Entries with bDieModeRefresh keep their plain count; the global rate multiplies the
      // others.
      const std::int64_t rate = en->bDieModeRefresh ? 1 : genRate;
      std::int64_t live = 0;
      for (const TBaseObject* o : en->CertList) live += MonLive(o);
      // With nCount 5 and rate 3 the entry is full at 15. The floor of 1 keeps a rate of 0 from
      // making an entry with no live monster count as full.
      const std::int64_t full = std::max<std::int64_t>(1, en->nCount * rate);
      std::int64_t time = MonRespawnSec(*en, now);
      // A countdown is shown only while monsters are lacking: 14 live of 15 keeps the seconds, 15
      // of 15 gives 0. Mode 2 reports 0 whatever is alive.
      if (live >= full || en->bShowRefreshTime == 2) time = 0;
      nlohmann::ordered_json o;
      o["name"] = FilterShowName(en->sMonName);
      o["x"] = en->nX;
      o["y"] = en->nY;
      o["time"] = time;
      o["color"] = en->MapnColor;
      mon.push_back(std::move(o));
    }
  }
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  // The list is left out when empty, so a map without such entries answers {"count":0}.
  if (!mon.empty()) out["mon"] = mon;
  out["count"] = mon.size();
  return LuaResult(L, {TLuaValue::Text(out.dump())});
}

// Gives an array of text lines: the boss lines of the map's published summary, then on request one
// line on the scripted monsters of the given name.
int MapBossInfo(TMyLua&, lua_State* L) {
  const std::string key = MonUpper(LuaArgText(L, 1));
  std::string name = LuaArgText(L, 2);
  if (name == "*") name.clear();
  // Forced to 0 or 1 because it indexes sText below.
  const int mode = LuaArgInt(L, 3) == 1 ? 1 : 0;
  const bool withLive = LuaArgInt(L, 4) == 1;
  TEnvirnoment* e = MonFindMap(key);
  if (!e) return 0;
  const auto facts = MapFacts(e);
  // The lines are made first; the spawn lock is let go before anything is
  // pushed, so that a Lua error of a push leaves nothing held.
  std::vector<std::string> lines;
  auto add = [&](const std::string& s) { lines.push_back(s); };
  if (facts && MonUpper(facts->sMapName) == key)
    for (const TMapSummary::TBossLine& b : facts->Bosses)
      if (name.empty() || b.sMonName == name) add(b.sText[mode]);
  // The scripted monsters of that name (the map's first entry).
  TMonManage* mm = MonManageOf(e);
  const TEngineRegistries* reg = MonsterRegistries();
  // Without a name there is no definition, so "*" lists the summary's bosses but never adds the
  // live line.
  const TMonInfo* def = reg && !name.empty() ? reg->GetMonInfo(name) : nullptr;
  // The live monsters are read only on the map's own thread; elsewhere the summary lines are the
  // whole answer.
  if (withLive && def && def->IsBoss() && mm && e->OnOwnerThread()) {
    std::lock_guard<TMyLock> g(mm->MonGenLock());
    const TMonGenInfo* first = mm->MonGenCount() > 0 ? mm->MonGenAt(0) : nullptr;
    if (first && first->sMonName.empty()) {
      // One wait serves all dead monsters in the line, since they share this entry.
      const std::int64_t secs = MonRespawnSec(*first, GetTickCount64());
      std::string text;
      for (TBaseObject* o : first->CertList) {
        if (!ValidCret(o) || o->m_sCharName != name || !o->m_PEnvir || o->m_PEnvir->sMapName != key) continue;
        const std::string shown = mode == 1 ? o->m_sCharName : FilterShowName(o->m_sCharName);
        if (!text.empty()) text += '&';
        if (o->m_boDeath || o->m_boGhost) {
          // Four fields parted by #: name, health percent, last hitter, seconds to wait. A dead
          // monster has 0 percent, an empty hitter and the wait.
          text += shown + "#0##" + std::to_string(secs);
          continue;
        }
        const auto& w = o->Abil().m_WAbil;
        // The 100.0 makes the division a floating one: 150 of 400 HP is 37.5 and rounds to 38. A
        // MaxHP of 0 gives 0 instead of dividing by it.
        const auto pct = w.MaxHP > 0 ? static_cast<std::int64_t>(std::nearbyint(100.0 * w.HP / w.MaxHP)) : 0;
        text += shown + "#" + std::to_string(pct) + "#" +
                (o->HereOrNull(o->m_ExpHitter) ? o->m_ExpHitter->m_sCharName : std::string()) + "#0";
      }
      // Added even if no monster matched, in which case the line is empty.
      add(text);
    }
  }
  lua_settop(L, 0);
  lua_createtable(L, static_cast<int>(lines.size()), 0);
  lua_Integer n = 0;
  for (const std::string& line : lines) {
    lua_pushlstring(L, line.data(), line.size());
    lua_rawseti(L, -2, ++n);
  }
  return 1;
}

// "*" and an empty name reach the count as the same empty filter. A map without a monster manager
// gives no value, which differs from a count of 0.
int CheckRangeMonCount(TMyLua&, lua_State* L) {
  TMonManage* mm = MonManageOf(MonFindMap(LuaArgText(L, 1)));
  if (!mm) return 0;
  std::string name = LuaArgText(L, 2);
  if (name == "*") name.clear();
  return LuaResult(L, {TLuaValue::Int(mm->GetMapRangeMonster(static_cast<std::int32_t>(LuaArgInt(L, 3)),
                                                               static_cast<std::int32_t>(LuaArgInt(L, 4)),
                                                               static_cast<std::int32_t>(LuaArgInt(L, 5)), name))});
}

// An unknown key and a creature that fails ValidCret both give no value.
int GetMonByUserId(TMyLua&, lua_State* L) {
  TMonManage* mm = MonManageOf(MonFindMap(LuaArgText(L, 1)));
  if (!mm) return 0;
  TBaseObject* m = mm->FindMonster(LuaArgText(L, 2));
  if (!m || !ValidCret(m)) return 0;
  return LuaResult(L, {TLuaValue::Creature(m)});
}

// Argument 1 must resolve to a player although the rate is global; otherwise no value is returned.
int GetGlobalMonGenRate(TMyLua& lua, lua_State* L) {
  if (!GetPlayObj(lua, L, "GetGlobalMonGenRate")) return 0;
  const TConfigRuntime* rt = MonRuntime();
  return LuaResult(L, {TLuaValue::Int(rt ? rt->nGlobalMonGenRate.load() : 0)});
}

int GetGlobalMonDropRate(TMyLua& lua, lua_State* L) {
  if (!GetPlayObj(lua, L, "GlobalMonDropRate")) return 0;
  const TConfigRuntime* rt = MonRuntime();
  return LuaResult(L, {TLuaValue::Int(rt ? rt->nGlobalMonDropRate.load() : 0)});
}

// The new rate is argument 2 (argument 1 is the player, as for the getters).
int SetGlobalMonGenRate(TMyLua&, lua_State* L) {
  // Takes effect on the shared runtime value, so GetMonRefresh uses the new rate from its next
  // call.
  if (TConfigRuntime* rt = MonRuntime()) rt->nGlobalMonGenRate.store(MonRate32(LuaArgInt(L, 2)));
  return 0;
}

int SetGlobalMonDropRate(TMyLua&, lua_State* L) {
  if (TConfigRuntime* rt = MonRuntime()) rt->nGlobalMonDropRate.store(MonRate32(LuaArgInt(L, 2)));
  return 0;
}

}  // namespace quarn::luahost
