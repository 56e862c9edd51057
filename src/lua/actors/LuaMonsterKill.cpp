// Killing monsters by name, by area or one by identity, pointing a
// player's automatic fight at monsters, moving creatures between cells and
// removing players who play offline. Work on a map another world thread
// runs is handed to that thread.
#include <charconv>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/user/EngineRegistries.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "lua/actors/MonsterFunctions.h"
#include "lua/world/ItemFunctions.h"
#include "lua/world/LuaHostWorld.h"
#include "monsters/MapMonsters.h"
#include "monsters/MonManage.h"
#include "player/PlayObject.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"
#include "world/maps/MapManager.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldMsgRecords.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn::luahost {

namespace {

// The target kind of the automatic fight's point.
constexpr std::int32_t kKillMissActTarget = 50;
// The type code of monsters that drop even when the caller asked for none.
constexpr std::int32_t kKillAlwaysDropType = 300;
// Why an offline player was removed.
constexpr std::uint8_t kKillDummyKickFlag = 21;

TEnvirnoment* KillMapNamed(const std::string& sMap) {
  TMapManager* maps = EnvirMapManager();
  return maps ? maps->FindMap(sMap) : nullptr;
}

// Null when there is no map, the map has no thread, or that thread has no pool. KillOnMapThread
// treats all three as permission to work directly.
TThreadPool* KillPoolOf(TEnvirnoment* e) {
  IEnvirThread* t = e ? e->m_ehr : nullptr;
  return t ? t->WorkerPool() : nullptr;
}

// True when the map's creatures may be changed from here.
bool KillOnMapThread(TEnvirnoment* e) { return !e || !e->m_ehr || e->m_ehr->IsCurrentThread() || !KillPoolOf(e); }

// Runs work now on the map's own thread, else posts it there.
void KillRunOnMap(TEnvirnoment* e, std::function<void()> work) {
  if (KillOnMapThread(e)) {
    work();
    return;
  }
  // The work must outlive this call, so it moves into a heap record. release() gives up ownership
  // with the post, and the receiver of the message has to free it. The pool cannot be null here,
  // because KillOnMapThread would have answered true.
  auto call = std::make_unique<TWorldCall>();
  call->proc = std::move(work);
  KillPoolOf(e)->PostMsg(TM_WORLDCALL, 0, call.release());
}

// A decimal integer, the whole text; throws for anything else.
std::int32_t KillStrictInt(const std::string& s) {
  std::int32_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // All three tests are needed: empty text, a failed or out-of-range number, and leftover
  // characters. "12a" parses as 12 but stops before the end, so it throws; leading blanks and a
  // plus sign fail as well.
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
    throw std::invalid_argument("'" + s + "' is not a valid integer value");
  return v;
}

// Must run on the map's thread; KillMapMon sees to that through KillRunOnMap. The monsters are
// collected first and changed afterwards, so the search is finished before any of them dies.
void KillMapMonHere(TEnvirnoment* e, std::int32_t x, std::int32_t y, std::int32_t range, const std::string& name,
                    std::int64_t dropFlag, std::int64_t ghostFlag) {
  TMonManage* mm = MonManageOf(e);
  if (!mm) return;
  std::vector<TBaseObject*> list;
  mm->GetMapMonster(x, y, range, name, list);
  for (TBaseObject* m : list) {
    // Monsters with a living master, such as a player's slaves, are spared.
    if (!ValidCret(m) || ValidCret(m->m_Master)) continue;
    // A dropFlag of 0 suppresses drops for every type, kKillAlwaysDropType included. With any
    // other value only that type has its m_boNoItem cleared; the rest keep what they had.
    if (dropFlag == 0)
      m->m_boNoItem = true;
    else if (m->m_nType == kKillAlwaysDropType)
      m->m_boNoItem = false;
    // Both hitters are cleared so that an earlier attacker is not left recorded for this kill.
    m->m_LastHiter = nullptr;
    m->m_ExpHitter = nullptr;
    // A ghostFlag of 1 turns the monster into a ghost directly; any other value sets its HP to 0.
    // Both ways end with AddRunMon.
    if (ghostFlag == 1)
      m->MakeGhost();
    else
      m->Abil().SetHp(0);
    mm->AddRunMon(m);
  }
}

// Gathers the cell's creatures into a separate list, because SpaceMove takes them out of the cell
// while the loop runs. The name must match exactly, and every living match moves within the same
// map. Nothing limits the match to monsters.
void KillMoveHere(TEnvirnoment* e, const std::string& name, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                  std::int32_t y2) {
  std::vector<TCellCreature*> list;
  e->GeTBaseObjects(x1, y1, true, list);
  for (TCellCreature* c : list) {
    auto* o = dynamic_cast<TBaseObject*>(c);
    if (!o || !ValidCret(o) || o->m_boDeath || o->m_sCharName != name) continue;
    o->SpaceMove(e->sMapName, x2, y2, 0, false, 0);
  }
}

void KillRemoveDummy(TPlayObject& p) {
  p.m_boKickFlag = kKillDummyKickFlag;
  // Two base classes each hold a field of this name, so both must be cleared by qualified name; an
  // unqualified one would be ambiguous.
  p.IEnginePlayer::m_boOffLinePlay = false;
  p.TCellCreature::m_boOffLinePlay = false;
  p.SearchViewRange();
  p.MakeGhost();
}

}  // namespace

int KillMonsters(TMyLua&, lua_State* L) {
  TEnvirnoment* e = KillMapNamed(LuaArgText(L, 1));
  if (!e) return 0;
  const std::string name = LuaArgText(L, 2);
  const auto count = static_cast<std::int32_t>(LuaArgInt(L, 3));
  // The script says whether items may drop, while clearMon wants the opposite, hence the negation.
  const bool noItem = !LuaArgBool(L, 4);
  if (KillOnMapThread(e)) {
    if (TMonManage* mm = MonManageOf(e)) mm->clearMon(name, count, noItem);
    return 0;
  }
  // TAddAbilInfo serves here merely as a parcel for the message: btID carries the count, btJob the
  // no-item flag and sParam the name. A handler of TM_CLEARMON has to read them the same way.
  auto info = std::make_unique<TAddAbilInfo>();
  info->btID = count;
  info->btJob = noItem ? 1 : 0;
  info->sParam = name;
  KillPoolOf(e)->PostMsg(TM_CLEARMON, reinterpret_cast<std::uint64_t>(e), info.release());
  return 0;
}

int KillMonByObj(TMyLua& lua, lua_State* L) {
  TBaseObject* killer = GetBaseObj(lua, L, "KillMonByObj");
  // The monster may be another thread's: only its identity is used here,
  // and its own thread kills it.
  TBaseObject* mon = LuaCretAnyThread(LuaArgText(L, 2));
  if (!mon) return 0;
  // Bit 0 set means the third argument was true; the direct call below passes the inverse of that
  // bit.
  const std::uint64_t flags = LuaArgBool(L, 3) ? 1 : 0;
  TBaseObject* credit = LuaArgBool(L, 4) ? killer : nullptr;
  (void)LuaArgBool(L, 5);
  // The credit is set on the monster's thread just before the kill (the
  // same queue keeps the order).
  auto setCredit = [mon, credit] {
    if (!ValidCret(mon)) return;
    TBaseObject* who = credit && ValidCret(credit) ? credit : nullptr;
    mon->m_ExpHitter = who;
    mon->m_LastHiter = who;
  };
  // Its thread as it publishes it: its map is read only there.
  TThreadPool* home = mon->MsgEnvirThread();
  // Without a home thread there is no queue, so credit and kill happen right here, provided the
  // monster is on a map.
  if (!home) {
    if (!mon->m_PEnvir) return 0;
    setCredit();
    WorldSubsystems().ClearMonByObj(mon, (flags & 1) == 0);
    return 0;
  }
  // On the home thread the credit can be set immediately, but the kill itself is still posted and
  // happens after this function returns.
  if (TThreadPool::CurrentPool() == home) {
    setCredit();
  } else {
    auto call = std::make_unique<TWorldCall>();
    call->proc = setCredit;
    home->PostMsg(TM_WORLDCALL, 0, call.release());
  }
  // The cast settles which base the posted address refers to. A base part can lie at another
  // address than the whole object, so the handler must read it back as TCellCreature.
  home->PostMsg(TM_CLEARMONBYOBJ, flags, static_cast<TCellCreature*>(mon));
  return 0;
}

int KillMapMon(TMyLua&, lua_State* L) {
  const auto x = static_cast<std::int32_t>(LuaArgInt(L, 2)), y = static_cast<std::int32_t>(LuaArgInt(L, 3));
  // Coordinates of 0 or less are refused before the map is even looked up.
  if (x <= 0 || y <= 0) return 0;
  TEnvirnoment* e = KillMapNamed(LuaArgText(L, 1));
  if (!e) return 0;
  const auto range = static_cast<std::int32_t>(LuaArgInt(L, 4));
  const std::string name = LuaArgText(L, 5);
  const std::int64_t dropFlag = LuaArgInt(L, 6), ghostFlag = LuaArgInt(L, 7);
  // All Lua arguments are read beforehand and captured by value, since the work may run on another
  // thread after this call has returned and its Lua stack has changed.
  KillRunOnMap(e, [e, x, y, range, name, dropFlag, ghostFlag] { KillMapMonHere(e, x, y, range, name, dropFlag, ghostFlag); });
  return 0;
}

int KillMobAppoint(TMyLua& lua, lua_State* L) {
  auto* p = dynamic_cast<TPlayObject*>(GetBaseObj(lua, L, "KillMobAppoint"));
  if (!p) return 0;
  nlohmann::ordered_json j;
  j["mapID"] = LuaArgText(L, 2);
  j["x"] = LuaArgInt(L, 3);
  j["y"] = LuaArgInt(L, 4);
  j["targetType"] = kKillMissActTarget;
  const std::string names = LuaArgText(L, 5);
  // Without names the targetIndex key is left out altogether, whereas names that are all unknown
  // give an empty array.
  if (!names.empty()) {
    nlohmann::json ids = nlohmann::json::array();
    TEngineRegistries* reg = MonsterRegistries();
    std::size_t from = 0;
    // The last piece ends at the text's length, which moves from one past it and ends the loop.
    // "A|B" has length 3: the pieces start at 0 and 2, then from is 4. Empty pieces, as in "A||B",
    // are skipped.
    while (from <= names.size()) {
      std::size_t bar = names.find('|', from);
      if (bar == std::string::npos) bar = names.size();
      const std::string piece = names.substr(from, bar - from);
      if (!piece.empty()) {
        // Without registries the id is -1, which the test for a positive id drops just like an
        // unknown name.
        const std::int32_t id = reg ? reg->GetMonID(piece) : -1;
        if (id > 0) ids.push_back(id);
      }
      from = bar + 1;
    }
    j["targetIndex"] = std::move(ids);
  }
  // The replace handler substitutes invalid UTF-8 in the map name; the default handler would make
  // dump throw.
  p->uMsg->SendMsg(p, RM_MISSACT, 0, 0, 0, 0, j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return 0;
}

// Its error line carries a blank after the semicolon.
int MoveMonToPos(TMyLua& lua, lua_State* L) {
  return ItemGuarded(lua, "MoveMonToPos", [&] {
    const std::string name = LuaArgText(L, 1);
    TEnvirnoment* e = KillMapNamed(LuaArgText(L, 2));
    if (!e) return 0;
    const auto x1 = static_cast<std::int32_t>(LuaArgInt(L, 3)), y1 = static_cast<std::int32_t>(LuaArgInt(L, 4));
    const auto x2 = static_cast<std::int32_t>(LuaArgInt(L, 5)), y2 = static_cast<std::int32_t>(LuaArgInt(L, 6));
    // The lambda owns a copy of the name, so it stays valid if the move is posted and runs later.
    KillRunOnMap(e, [e, name, x1, y1, x2, y2] { KillMoveHere(e, name, x1, y1, x2, y2); });
    return 0;
  });
}

int TDummy(TMyLua&, lua_State* L) {
  const std::string sMap = LuaArgText(L, 1), sLevel = LuaArgText(L, 2), sCount = LuaArgText(L, 3);
  const bool anyMap = sMap.empty() || sMap == "*";
  // A star is stored as -1 and means any level. Anything else must be a whole integer or
  // KillStrictInt throws, before any player is touched.
  const std::int32_t level = sLevel == "*" ? -1 : KillStrictInt(sLevel);
  std::int32_t limit = sCount == "*" ? -1 : KillStrictInt(sCount);
  // The shared pointer keeps the host world alive while the list is fetched and walked.
  const std::shared_ptr<const TLuaHostWorld> world = LuaHostWorld();
  if (!world || !world->OnlinePlayers) {
    LuaHostWorldMissing("the online player list");
    return 0;
  }
  std::vector<TPlayObject*> players;
  world->OnlinePlayers(players);
  for (TPlayObject* p : players) {
    if (!p || !ValidCret(p) || !p->OffLine()) continue;
    TEnvirnoment* e = p->m_PEnvir;
    if (!anyMap && (!e || e->sMapName != sMap)) continue;
    // A level of 20 removes offline players up to and including level 20; a level of 0 removes
    // nobody.
    if (level != -1 && (level <= 0 || p->Abil().GetLevel() > level)) continue;
    // Players can stand on maps of different threads, so each removal goes to that player's own
    // map. The player is checked again there, since time may pass before the work runs.
    KillRunOnMap(e, [p] {
      if (ValidCret(p)) KillRemoveDummy(*p);
    });
    // Counts removals handed over, not completed ones. With a limit of 3 it falls to 2, 1 and 0,
    // and the loop ends after the third; -1 is never counted down.
    if (limit != -1 && --limit <= 0) break;
  }
  return 0;
}

}  // namespace quarn::luahost
