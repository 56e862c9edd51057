// Maps, mirror maps and movement from Lua: moving creatures and whole maps
// of players, the cell test, mirror maps and their lifetimes, the escort
// cart, the navigation panel, the objects of an area and server-wide facts.
#include <cmath>
#include <memory>
#include <string>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/ParentConfig.h"
#include "foundation/globals/ProcessFacts.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/records/UserItem.h"
#include "foundation/files/TextLines.h"
#include "foundation/records/SharedRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "items/hints/MsgHintMgr.h"
#include "lua/world/LuaHostWorld.h"
#include "lua/world/MapFunctions.h"
#include "monsters/CarMonster.h"
#include "player/PlayObject.h"
#include "script/actions/MapSummary.h"
#include "script/npc/MyLua.h"
#include "script/npc/ScriptHandOff.h"
#include "monsters/npc/NormNpc.h"
#include "world/creature/BaseObject.h"
#include "world/maps/CellObject.h"
#include "world/maps/Envir.h"
#include "world/maps/Event.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"

namespace quarn::luahost {

namespace {

constexpr std::int32_t kMoveHintBlocked = 93;   // the hint of a blocked target cell
constexpr std::int32_t kMoveThroughBits = 7;    // CanWalkWithFlag's pass-through bits
constexpr std::int32_t kMoveFireParam = 1000;   // RM_SPACEMOVE_FIRE's parameter
constexpr const char* kMoveWaitText = "请稍后再使用此功能";
constexpr std::int32_t kMoveNpcType = 50;       // an NPC's type code
constexpr std::int64_t kMoveMirrorEndMs = 1000;
constexpr std::int32_t kGrobalConst7 = 224;

// Null for an empty id, an unknown map or an absent map manager; callers rely on that one test.
TEnvirnoment* MoveFindMap(const std::string& id) {
  TMapManager* maps = EnvirMapManager();
  return maps && !id.empty() ? maps->FindMap(id) : nullptr;
}

// A draw of -r .. +r around v (a range of 0 or less keeps v).
std::int32_t MoveSpread(std::int64_t v, std::int64_t r) {
  if (r <= 0) return static_cast<std::int32_t>(v);
  // There are 2r+1 possible values: r = 3 gives 7, so a draw of 0 to 6 lands on v-3 to v+3. The
  // cap keeps the span within the 32-bit argument when r exceeds 1073741823.
  const std::int64_t span = std::min<std::int64_t>(2 * r + 1, INT32_MAX);
  return static_cast<std::int32_t>(v - r + GameRandom(static_cast<std::int32_t>(span)));
}

// Seconds from milliseconds, rounded to the nearest with halves to even.
std::int64_t MoveRoundSec(std::int64_t ms) {
  // 1500 ms gives 2 and 2500 ms also gives 2.
  return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(ms) / 1000.0));
}

}  // namespace

// Checks whether the creature may leave and then sends it a move message. Only players are held to
// the wait after a revival; the CheckInDurancePoint test applies to every creature.
int Map(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "Map");
  if (!c) return 0;
  const std::string map = LuaArgText(L, 2);
  if (c->CheckPlayer()) {
    const TGameConfig* cfg = g_DataConfig.Get();
    // Without a configuration the wait is 0, which no elapsed time can be below, so nobody is held
    // back.
    const std::int64_t wait = cfg ? cfg->nRevivalMoveTime : 0;
    const Tick now = GetTickCount64();
    // The unsigned elapsed time is capped before the cast, or a huge one would turn negative and
    // look like a fresh revival. With a wait of 5000, a player revived 3200 ms ago is refused and
    // one at exactly 5000 passes.
    if (static_cast<std::int64_t>(std::min<Tick>(TickSince(now, c->m_dwRevivalTick), INT64_MAX)) < wait) {
      if (auto* p = dynamic_cast<TPlayObject*>(c)) p->SysMsg(kMoveWaitText, c_Red, t_Hint);
      MainOutMessage("QuestActionProcess.nMAP " + std::to_string(now) + "," + std::to_string(c->m_dwRevivalTick) +
                     "," + std::to_string(wait));
      return 0;
    }
  }
  if (c->m_PEnvir && c->m_PEnvir->CheckInDurancePoint(c->m_nCurrX, c->m_nCurrY)) return 0;
  OutDebugLog(">>22>>" + c->m_sCharName + " " + map + " 0 0");
  // The map name is passed on unchecked; this function does not look the map up or report whether
  // it exists.
  c->uMsg->SendMsg(c, RM_CDM_MAPMOVE, 0, 0, 0, 0, map);
  return 0;
}

// Draws one target cell, tests it if the script asks for that, and moves the creature there.
int MapMove(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "MapMove");
  if (!c) return 0;
  const std::string map = LuaArgText(L, 2);
  const std::int64_t range = LuaArgInt(L, 5);
  // Both axes are drawn separately, so range 2 around 100,50 covers x 98 to 102 and y 48 to 52.
  // The draw comes before the test, so that the tested cell is the very one used for the move.
  const std::int32_t x = MoveSpread(LuaArgInt(L, 3), range);
  const std::int32_t y = MoveSpread(LuaArgInt(L, 4), range);
  TEnvirnoment* e = MoveFindMap(map);
  std::int32_t kind = SPACEMOVE_DEFAULT;
  // Argument 6 turns on the cell test and the script kind of move. When IsKuaFu holds the argument
  // is ignored, and the default kind goes ahead without a test here.
  if (LuaArgInt(L, 6) > 0 && !IsKuaFu()) {
    // An unknown map counts as a blocked cell. There is no second draw: one blocked cell ends the
    // call.
    if (!e || !e->CanWalkWithFlag(x, y, false, kMoveThroughBits)) {
      // Only a player is told; without a hint manager the message is empty.
      if (auto* p = dynamic_cast<TPlayObject*>(c)) {
        TMsgHintMgr* hints = MsgHint();
        p->SysMsg(hints ? hints->GetMsgHint(kMoveHintBlocked) : std::string(), c_Red, t_Hint);
      }
      return 0;
    }
    kind = SPACEMOVE_SCRIPT;
  }
  // Must precede SpaceMove, so that it goes out while the creature still stands at its old place.
  c->uMsg->SendRefMsg(RM_SPACEMOVE_FIRE, 0, kMoveFireParam, 0, 0, "");
  c->SpaceMove(map, x, y, kind, false, 0);
  return 0;
}

// Asks the world thread of a map to move the map's players by posting it a message. The player in
// argument 1 only admits the call and is not part of what is posted.
int MoveMapPlay(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "MoveMapPlay");
  if (!c) return LuaResult(L, {TLuaValue::Text("0")});
  // A creature of another kind ends the call with an exception, whereas a missing creature gave
  // the text "0" above.
  if (!dynamic_cast<TPlayObject*>(c)) throw std::runtime_error("not a player");
  TEnvirnoment* e = MoveFindMap(LuaArgText(L, 2));
  IEnvirThread* t = e ? e->m_ehr : nullptr;
  // Tested before the record is allocated; a map with no running pool gives no value.
  if (!t || !t->WorkerPool()) return 0;
  auto info = std::make_unique<TAddAbilInfo>();
  info->btID = static_cast<std::int32_t>(LuaArgInt(L, 4));
  info->btJob = static_cast<std::int32_t>(LuaArgInt(L, 5));
  info->sParam = LuaArgText(L, 3);
  info->nParam1 = static_cast<std::int32_t>(LuaArgInt(L, 6));
  // Ownership of the record passes to the receiver with release(). The map travels as a pointer
  // held in the integer parameter.
  t->WorkerPool()->PostMsg(TM_MAPMOVE, reinterpret_cast<std::uint64_t>(e), info.release());
  return 0;
}

// Returns the descriptive name, not the id the map was looked up by.
int GetMapName(TMyLua&, lua_State* L) {
  TEnvirnoment* e = MoveFindMap(LuaArgText(L, 1));
  if (!e) return 0;
  return LuaResult(L, {TLuaValue::Text(e->sMapDesc)});
}

// False covers both a cell that cannot be walked on and an unknown map.
int IsEmptyInMap(TMyLua&, lua_State* L) {
  TEnvirnoment* e = MoveFindMap(LuaArgText(L, 1));
  const auto x = static_cast<std::int32_t>(LuaArgInt(L, 2)), y = static_cast<std::int32_t>(LuaArgInt(L, 3));
  return LuaResult(L, {TLuaValue::Bool(e && e->CanWalk(x, y, false, nullptr))});
}

// Creates a timed copy of a map. Refused arguments give no value at all, while an attempted copy
// gives true or false.
int AddMirrorMap(TMyLua&, lua_State* L) {
  const std::string src = LuaArgText(L, 1), id = LuaArgText(L, 2), title = LuaArgText(L, 3);
  const std::int64_t secs = LuaArgInt(L, 4);
  std::string back = LuaArgText(L, 5);
  // The id may be empty, but source, title and a positive lifetime in seconds are required.
  if (src.empty() || title.empty() || secs <= 0) return 0;
  // A return map that cannot be found is replaced by the configured home map, so a mistyped id
  // does not stop the mirror from being made.
  if (!MoveFindMap(back)) {
    const TGameConfig* cfg = g_DataConfig.Get();
    back = cfg ? cfg->sHomeMap : std::string();
  }
  TMapManager* maps = EnvirMapManager();
  // Capped to 32 bits; the publication below multiplies by 1000 in 64 bits, so long lifetimes do
  // not overflow there.
  const auto lifetime = static_cast<std::int32_t>(std::min<std::int64_t>(secs, INT32_MAX));
  const bool ok = maps && maps->AddCopyEnvir(src, id, title, lifetime, back);
  // Run by another thread, the mirror's clock is read from what that
  // thread publishes: published now, so that the script's next call sees it.
  if (ok && !id.empty())
    if (TEnvirnoment* m = MoveFindMap(id); m && m->m_boMirror && !m->OnOwnerThread())
      PublishNewMirror(m, static_cast<std::int64_t>(lifetime) * 1000);
  return LuaResult(L, {TLuaValue::Bool(ok)});
}

namespace {

// On the mirror's own thread: the lifetime cut to a second, then the map
// is renamed out of the way (its id was freed at the call).
void MoveMirrorEndOnThread(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& a) {
  // The map comes as a pointer because DelMirrorMap has already taken its id out of the manager,
  // so a lookup by name would no longer find it.
  auto* e = reinterpret_cast<TEnvirnoment*>(static_cast<std::uintptr_t>(a.nParam1));
  if (!e) return;
  e->m_nEndTime = kMoveMirrorEndMs;
  if (auto* t = dynamic_cast<TEnvirThread*>(e->m_ehr)) t->FreeMirrorMap(e);
}

// Looks the map up again by id, since it may have ended or been removed between the script call
// and this run; then nothing changes.
void MoveMirrorTimeOnThread(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& a) {
  TEnvirnoment* e = MoveFindMap(a.sParam1);
  if (!e || !e->m_boMirror || e->m_boEnd) return;
  // The end is start plus lifetime, so both are set: changing the lifetime alone would count it
  // from the old start.
  e->m_nEndTime = a.nParam2;
  e->m_StartTick.nTime = static_cast<std::int64_t>(GetTickCount64());
  // Lets MoveMirrorClock on other threads see the new end.
  PublishMapSummary(e);
}

// The defaults describe "no mirror", which is what callers get for a null map or one without a
// summary. nEndTick is an absolute tick in milliseconds, not a remaining time.
struct TMoveMirrorClock {
  bool bMirror = false;
  bool bEnded = false;
  std::int64_t nEndTick = 0;
};

// The mirror's clock belongs to its world thread: read there from the map,
// elsewhere from the summary that thread last published.
TMoveMirrorClock MoveMirrorClock(TEnvirnoment* e) {
  TMoveMirrorClock c;
  if (!e) return c;
  if (e->OnOwnerThread()) {
    c.bMirror = e->m_boMirror;
    c.bEnded = e->m_boEnd;
    // A start at tick 1000000 with a lifetime of 60000 ends at tick 1060000.
    c.nEndTick = e->m_StartTick.nTime + e->m_nEndTime;
  } else if (const auto facts = MapFacts(e)) {
    c.bMirror = facts->bMirror;
    c.bEnded = facts->bEnded;
    c.nEndTick = facts->nEndTick;
  }
  return c;
}

}  // namespace

// Ends a mirror map in two steps: its id is removed here, and the map itself is closed by
// MoveMirrorEndOnThread.
int DelMirrorMap(TMyLua& lua, lua_State* L) {
  TEnvirnoment* e = MoveFindMap(LuaArgText(L, 1));
  const TMoveMirrorClock clock = MoveMirrorClock(e);
  // The NPC is needed for the hand-off, so it is tested before the id is removed; otherwise the
  // map would lose its id and never be told to end.
  if (!clock.bMirror || clock.bEnded || !lua.NpcIdx) return 0;
  // The id is free at once; the map ends on its own thread.
  EnvirMapManager()->DelMap(e->sMapName);
  TQuestActionInfo a;
  a.nParam1 = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(e));
  // The last use of e: on the map's own thread the hand-off may already have run the closing step
  // when it returns.
  SyncProcByEnvir(*lua.NpcIdx, e, nullptr, a, &MoveMirrorEndOnThread);
  return 0;
}

// Tests only the mirror flag of a map found by this id, not whether its lifetime has ended.
int CheckMirrorMap(TMyLua&, lua_State* L) {
  TEnvirnoment* e = MoveFindMap(LuaArgText(L, 1));
  return LuaResult(L, {TLuaValue::Bool(e && e->m_boMirror)});
}

// Returns the seconds a mirror has left and, given a positive second argument, first sets a new
// lifetime counted from now.
int MirrorMapTime(TMyLua& lua, lua_State* L) {
  const std::int64_t ms = lua_gettop(L) > 1 ? LuaArgInt(L, 2) * 1000 : 0;
  TEnvirnoment* e = MoveFindMap(LuaArgText(L, 1));
  TMoveMirrorClock clock = MoveMirrorClock(e);
  // -1 answers for an unknown map, an ordinary map and an ended mirror alike.
  if (!clock.bMirror || clock.bEnded) return LuaResult(L, {TLuaValue::Int64(-1)});
  const auto now = static_cast<std::int64_t>(GetTickCount64());
  if (ms > 0) {
    TQuestActionInfo a;
    a.sParam1 = e->sMapName;
    a.nParam2 = ms;
    if (lua.NpcIdx) SyncProcByEnvir(*lua.NpcIdx, e, nullptr, a, &MoveMirrorTimeOnThread);
    // The hand-off may be carried out later on another thread, so the answer is worked out from
    // the new end instead of reading the clock again. Setting 90 seconds thus returns 90 at once.
    clock.nEndTick = now + ms;
  }
  return LuaResult(L, {TLuaValue::Int64(MoveRoundSec(clock.nEndTick - now))});
}

namespace {
// Null when argument 1 is no player, has no cart of this type, or the cart is dead or gone. The
// casts pass a null pointer through, so a single test of each result is enough.
TCarMonster* MoveLiveCart(TMyLua& lua, lua_State* L, const char* fn) {
  auto* p = dynamic_cast<TPlayObject*>(GetBaseObj(lua, L, fn));
  if (!p) return nullptr;
  auto* cart = dynamic_cast<TCarMonster*>(p->m_ObjCar);
  return cart && ValidCret(cart) && !cart->m_boDeath && !cart->m_boGhost ? cart : nullptr;
}
}  // namespace

// Sends the player's cart to a cell of argument 2 and 3 and sets its m_nLostRange; without a live
// cart nothing happens.
int DartMap(TMyLua& lua, lua_State* L) {
  TCarMonster* cart = MoveLiveCart(lua, L, "DartMap");
  if (!cart) return 0;
  cart->SetPathGoal(static_cast<std::int32_t>(LuaArgInt(L, 2)), static_cast<std::int32_t>(LuaArgInt(L, 3)), true);
  cart->m_nLostRange = static_cast<std::int32_t>(LuaArgInt(L, 4));
  return 0;
}

int DartTime(TMyLua& lua, lua_State* L) {
  TCarMonster* cart = MoveLiveCart(lua, L, "DartTime");
  if (!cart) return 0;
  // The cart takes an absolute Unix time, so an argument of 600 lets it live until ten minutes
  // from now.
  cart->SetAliveTime(static_cast<std::int32_t>(GetUnixTime() + LuaArgInt(L, 2)));
  // Any value other than 1 switches this off, even if an earlier call had set it.
  cart->m_boCarLiveAtMasterOffLine = LuaArgInt(L, 3) == 1;
  return 0;
}

int Navigation(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "Navigation");
  if (!c) return 0;
  // Joined by commas without escaping, so a comma inside a text argument adds a field for the
  // receiver.
  const std::string body = std::to_string(LuaArgInt(L, 2)) + "," + LuaArgText(L, 3) + "," + LuaArgText(L, 4);
  c->uMsg->SendDefMessage(SM_NAVIGATION, 0, 0, 0, 0, body);
  return 0;
}

int NavigationEx(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "NavigationEx");
  if (!c) return 0;
  // Sized so that a[i] holds argument i; slots 0 and 1 stay empty.
  std::string a[10];
  for (int i = 2; i <= 9; ++i) a[i] = LuaArgText(L, i);
  // These four default to "0" when blank. Argument 4 is sent as given, and 5 and 6 get their
  // default in the conversion below.
  for (int i : {3, 7, 8, 9})
    if (TrimBlanks(a[i]).empty()) a[i] = "0";
  // Argument 2 is the only required one; the call is reported and nothing is sent without it.
  if (a[2].empty()) {
    ScriptActionError(L, "NavigationEx");
    return 0;
  }
  // Eight fields in argument order. Arguments "7", "", "m", "12" and four empty ones give
  // "7,0,m,12,0,0,0,0".
  const std::string body = a[2] + "," + a[3] + "," + a[4] + "," + std::to_string(Str_ToInt(a[5], 0)) + "," +
                           std::to_string(Str_ToInt(a[6], 0)) + "," + a[7] + "," + a[8] + "," + a[9];
  c->uMsg->SendDefMessage(SM_NAVIGATIONEX, 0, 0, 0, 0, body);
  return 0;
}

// Lists the identities of the objects in a square around a cell. The mask adds up the wanted
// kinds: 1 players, 2 monsters, 4 NPCs, 8 items, 16 events; so 3 asks for players and monsters.
int GetObjectInMap(TMyLua&, lua_State* L) {
  TEnvirnoment* e = MoveFindMap(LuaArgText(L, 1));
  if (!e) return 0;
  const std::int64_t x = LuaArgInt(L, 2), y = LuaArgInt(L, 3), range = LuaArgInt(L, 4), mask = LuaArgInt(L, 5);
  // The square is cut to the map: x = 5 with range 10 runs from 0 to 15. The upper bound is
  // inclusive, so the loop relies on the null test of each cell.
  std::int64_t x1 = x - range, x2 = std::min<std::int64_t>(x + range, e->Width());
  std::int64_t y1 = y - range, y2 = std::min<std::int64_t>(y + range, e->Height());
  if (x1 < 1) x1 = 0;
  if (y1 < 1) y1 = 0;
  // The arguments have all been read by now; the table becomes the only value on the stack.
  lua_settop(L, 0);
  lua_newtable(L);
  lua_Integer n = 0;
  auto add = [&](const std::string& id) {
    lua_pushlstring(L, id.data(), id.size());
    lua_rawseti(L, -2, ++n);
  };
  // 31 is the sum of the five kinds. A mask with none of them skips the scan and returns the empty
  // table.
  if (mask & 31) {
    for (std::int64_t cx = x1; cx <= x2; ++cx)
      for (std::int64_t cy = y1; cy <= y2; ++cy) {
        TMapCellinfo* cell = e->GetMapCellInfo(static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy));
        if (!cell || !cell->ObjList) continue;
        for (TOSObject* o : *cell->ObjList) {
          if (!o) continue;
          if (o->btType == OS_MOVINGOBJECT) {
            auto* b = dynamic_cast<TBaseObject*>(o->CellObj);
            if (!b || !ValidCret(b)) continue;
            bool take = false;
            // The kinds are tested in turn, so a player is judged by bit 1 alone. Dead players are
            // listed, but dead monsters are not, nor are monsters whose valid master is a player.
            if (b->CheckPlayer())
              take = (mask & 1) != 0;
            else if (b->CheckMon())
              take = (mask & 2) != 0 && !b->m_boDeath && !b->m_boGhost &&
                     !(b->m_Master && ValidCret(b->m_Master) && b->m_Master->CheckPlayer());
            else if (b->m_nType == kMoveNpcType)
              take = (mask & 4) != 0;
            if (take) add(LuaObjIdent(b));
          } else if (o->btType == OS_ITEMOBJECT && (mask & 8)) {
            if (auto* it = dynamic_cast<TCellItem*>(o->CellObj); it && it->ItemObj) add(LuaIdentText(it->ItemObj->FStru));
          } else if (o->btType == OS_EVENTOBJECT && (mask & 16)) {
            if (auto* ev = dynamic_cast<TEvent*>(o->CellObj)) add(LuaIdentText(ev->FStru));
          }
        }
      }
  }
  return 1;
}

// Answers one server-wide fact chosen by number. Without a configuration, the cases that read it
// give 0 or an empty text, so a script always gets a value of the usual type.
int GrobalInfo(TMyLua&, lua_State* L) {
  const TGameConfig* cfg = g_DataConfig.Get();
  switch (LuaArgInt(L, 1)) {
    case 1: return LuaResult(L, {TLuaValue::Int(cfg ? cfg->Getkfday() : 0)});
    // Converted to Unix time, as in case 4, unlike the times of cases 12 to 14.
    case 2: return LuaResult(L, {TLuaValue::Int64(cfg ? GetUnixTime(cfg->Runtime().dtServiceTime1.load()) : 0)});
    case 3: return LuaResult(L, {TLuaValue::Int(cfg ? cfg->Runtime().iHfCount.load() : 0)});
    case 4: return LuaResult(L, {TLuaValue::Int64(cfg ? GetUnixTime(cfg->Runtime().tHfTime.load()) : 0)});
    case 5: return LuaResult(L, {TLuaValue::Text(cfg ? cfg->sServerIPaddr : std::string())});
    case 6: {
      std::vector<TPlayObject*> online;
      // Without a world or its player list the vector stays empty and the count is 0.
      if (auto w = LuaHostWorld(); w && w->OnlinePlayers) w->OnlinePlayers(online);
      return LuaResult(L, {TLuaValue::Int(static_cast<std::int32_t>(online.size()))});
    }
    case 7: return LuaResult(L, {TLuaValue::Int(kGrobalConst7)});
    case 8: return LuaResult(L, {TLuaValue::Text(GetFileVersion())});
    case 9: return LuaResult(L, {TLuaValue::Int(g_GameId.load())});
    case 10: return LuaResult(L, {TLuaValue::Text(GetParentServerName())});
    case 11: return LuaResult(L, {TLuaValue::Int(cfg ? cfg->nServerId : 0)});
    // The three server times the text variables show, as stored.
    case 12: return LuaResult(L, {TLuaValue::Int64(cfg ? cfg->Runtime().nCreateServerTime.load() : 0)});
    case 13: return LuaResult(L, {TLuaValue::Int64(cfg ? cfg->Runtime().nTestServerTime.load() : 0)});
    case 14: return LuaResult(L, {TLuaValue::Int64(cfg ? cfg->Runtime().nStartServerTime.load() : 0)});
    // An unknown number gives 0, which a script cannot tell from a fact whose value is 0.
    default: return LuaResult(L, {TLuaValue::Int(0)});
  }
}

}  // namespace quarn::luahost
