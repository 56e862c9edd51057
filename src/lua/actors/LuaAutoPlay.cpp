// Automatic play and attack, the automatic pick-up, timed experience
// while standing, and the player's horse.
#include <string>

#include "engine/user/EngineRegistries.h"
#include "foundation/Clock.h"
#include "foundation/records/MonInfo.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "lua/actors/MonsterFunctions.h"
#include "monsters/MonManage.h"
#include "player/PlayObject.h"
#include "world/maps/Envir.h"
#include "world/maps/MapManager.h"
#include "world/thread/WorldContext.h"

namespace quarn::luahost {

namespace {

// The pick-up radius and the least delay between two rounds.
constexpr std::int32_t kAutoPickMostArea = 4;
constexpr std::int32_t kAutoPickLeastDelay = 500;
// The system values of the horse's look and its monster index.
constexpr std::size_t kAutoHorseLookVal = 90, kAutoHorseMonVal = 95;
constexpr std::int64_t kAutoMsPerSecond = 1000;

// A player of type code 0 (not a hero); nullptr otherwise.
TPlayObject* AutoPlayer(TBaseObject* o) { return o && o->CheckPlayer() ? dynamic_cast<TPlayObject*>(o) : nullptr; }

// Any creature that carries the player's fields (players and heroes).
TPlayObject* AutoPlayFields(TBaseObject* o) { return dynamic_cast<TPlayObject*>(o); }

}  // namespace

// Takes heroes as well as players; for any other creature the call does nothing.
int StartAutoPlayGame(TMyLua& lua, lua_State* L) {
  if (TPlayObject* p = AutoPlayFields(GetBaseObj(lua, L, "StartAutoPlayGame"))) p->StartAutoPlayGame();
  return 0;
}

// Only sends the client a message; no field of the player is changed here.
int StopAutoAttack(TMyLua& lua, lua_State* L) {
  if (TPlayObject* p = AutoPlayFields(GetBaseObj(lua, L, "StopAutoAttack")))
    p->SendDefMessage(SM_STOPAUTOATTACT, 0, 0, 0, 0, {});
  return 0;
}

// Turns the pick-up on and replaces all its settings. SendPickUpMod comes last, after the area and
// delay have been limited, so it runs with the final values.
int PickupItems(TMyLua& lua, lua_State* L) {
  TPlayObject* p = AutoPlayFields(GetBaseObj(lua, L, "PickupItems"));
  if (!p) return 0;
  p->m_AutoPickItemsFlag = 1;
  p->m_AutoPickMode = static_cast<std::int32_t>(LuaArgInt(L, 2));
  const auto area = static_cast<std::int32_t>(LuaArgInt(L, 3));
  // Limits the radius from above only: 9 becomes 4, while 2 stays 2.
  p->m_AutoPickMapArea = area >= kAutoPickMostArea ? kAutoPickMostArea : area;
  p->m_AutoPickRunDelay = static_cast<std::int32_t>(LuaArgInt(L, 4));
  p->m_MonAutoPickMode = static_cast<std::int32_t>(LuaArgInt(L, 5));
  // Raises a delay that is too short: 100 becomes 500, while 800 is kept.
  if (p->m_AutoPickRunDelay < kAutoPickLeastDelay) p->m_AutoPickRunDelay = kAutoPickLeastDelay;
  p->SendPickUpMod();
  return 0;
}

int StopPickUpItems(TMyLua& lua, lua_State* L) {
  TPlayObject* p = AutoPlayFields(GetBaseObj(lua, L, "StopPickUpItems"));
  if (!p) return 0;
  // Clears the flag alone. Mode, area and delay keep their values until the next PickupItems
  // writes them again.
  p->m_AutoPickItemsFlag = 0;
  p->SendPickUpMod();
  return 0;
}

// Sets up the timed experience from arguments 2 to 8. A map argument of "*" or an empty one leaves
// mapName empty, which means any map; a named map must exist.
int SetAutoGetExp(TMyLua& lua, lua_State* L) {
  TPlayObject* p = GetPlayObj(lua, L, "SetAutoGetExp");
  if (!p) return 0;
  const std::int64_t secs = LuaArgInt(L, 2), points = LuaArgInt(L, 3);
  const std::string sMap = LuaArgText(L, 5);
  std::string mapName;  // "" any map
  if (sMap != "*") {
    TMapManager* maps = EnvirMapManager();
    TEnvirnoment* e = maps && !sMap.empty() ? maps->FindMap(sMap) : nullptr;
    // Ends before any field is written, so a rejected call leaves the earlier settings running.
    if (secs < 1 || points < 1 || (!sMap.empty() && !e)) {
      ScriptActionError(L, "SetAutoGetExp");
      return 0;
    }
    // Stores the map's own name rather than the text the script used to find it.
    if (e) mapName = e->sMapName;
  }
  // One reading of the clock serves both ticks, so the two start from the same moment. Each
  // accepted call starts them again.
  const Tick now = GetTickCount64();
  p->m_boAutoGetExpInSafeZone = LuaArgInt(L, 4) == 1;
  p->m_sAutoGetExpMap = mapName;
  // Scripts give seconds and the field holds milliseconds: 5 is stored as 5000. The delay from
  // argument 7 is converted the same way.
  p->m_nAutoGetExpTime = secs * kAutoMsPerSecond;
  p->m_nAutoGetExpPoint = points;
  p->m_JuLinZhuAddExpFlag = static_cast<std::int32_t>(LuaArgInt(L, 6));
  p->m_nAutoGetExpTimeDelay = LuaArgInt(L, 7) * kAutoMsPerSecond;
  p->m_nAutoGetExpLevel = LuaArgInt(L, 8);
  p->m_nAutoGetExpTick = now;
  p->m_dwAutoGetExpAwardTick = now;
  return 0;
}

// Argument 2 is the look itself or, when argument 3 is 1, the index of a monster whose look is
// used. In the second case the monster's index is stored as well.
int SetHorseAppr(TMyLua& lua, lua_State* L) {
  TPlayObject* p = AutoPlayer(GetBaseObj(lua, L, "sethorseappr"));
  if (!p) return 0;
  auto look = static_cast<std::uint32_t>(LuaArgInt(L, 2));
  if (LuaArgInt(L, 3) == 1) {
    TEngineRegistries* reg = MonsterRegistries();
    if (const TMonInfo* def = reg ? reg->GetMonInfo(static_cast<std::int32_t>(LuaArgInt(L, 2))) : nullptr) {
      p->m_SysVal[kAutoHorseMonVal] = static_cast<std::uint32_t>(def->Idx);
      p->m_boRecal = true;
      look = static_cast<std::uint32_t>(def->wAppr);
    }
  }
  p->m_SysVal[kAutoHorseLookVal] = look;
  p->m_dwHorseAppr = 0;
  p->HorseStateChanged();
  // A look of 0 also clears the monster index, including one stored just above from a definition
  // whose look is 0.
  if (look == 0) p->m_SysVal[kAutoHorseMonVal] = 0;
  p->m_boRecal = true;
  return 0;
}

// Uses AutoPlayer, so unlike the automatic play functions above it ignores heroes. DismountHorse
// keeps to the same rule.
int RideHorse(TMyLua& lua, lua_State* L) {
  if (TPlayObject* p = AutoPlayer(GetBaseObj(lua, L, "RideHorse"))) p->SetHorseState(true);
  return 0;
}

int DismountHorse(TMyLua& lua, lua_State* L) {
  if (TPlayObject* p = AutoPlayer(GetBaseObj(lua, L, "DismountHorse"))) p->SetHorseState(false);
  return 0;
}

}  // namespace quarn::luahost
