// Map modes and effects from Lua: a map's mode flags (changed on the map's
// own world thread, whose players then learn them), effect events on cells
// and effects on creatures.
#include <algorithm>
#include <cstdint>
#include <vector>
#include <memory>
#include <string>

#include "foundation/Log.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "lua/world/MapFunctions.h"
#include "monsters/npc/NormNpc.h"
#include "script/actions/MapActions.h"
#include "script/npc/MyLua.h"
#include "script/npc/ScriptHandOff.h"
#include "world/creature/BaseObject.h"
#include "world/maps/Envir.h"
#include "world/maps/Event.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"

namespace quarn::luahost {

namespace {

constexpr std::uint32_t kModeEffectForever = 2147483647u;

TEnvirnoment* ModeFindMap(const std::string& id) { return ActionMap(id); }

// On the map's own thread: the change, then its players learn the modes.
void ModeSetOnThread(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& a) {
  SetMapModeOnMapThread(a, TMapModeCaller::Lua);
}

void ModeEffectOnThread(TNormNpc&, IScriptPlayer*, const TQuestActionInfo& a) {
  TEnvirnoment* e = ModeFindMap(a.sParam1);
  if (!e || !e->EventManage) return;
  const std::int64_t ms = a.nParam4 * 1000;
  const std::uint32_t life =
      ms == 0 ? kModeEffectForever : static_cast<std::uint32_t>(std::clamp<std::int64_t>(ms, 0, kModeEffectForever));
  auto ev = std::make_unique<TEffectEvent>(e, static_cast<std::int32_t>(a.nParam1), static_cast<std::int32_t>(a.nParam2),
                                           static_cast<std::int32_t>(a.nParam3), a.sParam5, life);
  ev->m_btShowType = static_cast<std::uint8_t>(a.nParam5 & 0xFF);
  e->EventManage->AddEvent(std::move(ev));
}

// Runs at once on the map's thread, else hands a copy of the record
// there (a map of another world thread is never written from here).
void ModeOnMapThread(TMyLua& lua, TEnvirnoment* e, const TQuestActionInfo& a, TNpcProc proc) {
  if (!lua.NpcIdx) return;  // a state whose NPC is gone changes nothing
  SyncProcByEnvir(*lua.NpcIdx, e, nullptr, a, proc);
}

}  // namespace

int SetMapMode(TMyLua& lua, lua_State* L) {
  TQuestActionInfo a;
  a.sParam1 = LuaArgText(L, 1);
  a.sParam2 = LuaArgText(L, 2);
  a.sParam3 = LuaArgText(L, 3);
  a.sParam4 = LuaArgText(L, 4);
  TEnvirnoment* e = ModeFindMap(a.sParam1);
  if (!e || a.sParam2.empty()) return 0;
  ModeOnMapThread(lua, e, a, &ModeSetOnThread);
  return 0;
}

int MapEffect(TMyLua& lua, lua_State* L) {
  TQuestActionInfo a;
  a.nParam1 = LuaArgInt(L, 1);
  a.sParam1 = LuaArgText(L, 2);
  a.nParam2 = LuaArgInt(L, 3);
  a.nParam3 = LuaArgInt(L, 4);
  a.sParam5 = LuaArgText(L, 5);
  a.nParam4 = LuaArgInt(L, 6);
  a.nParam5 = LuaArgInt(L, 7);
  TEnvirnoment* e = ModeFindMap(a.sParam1);
  if (!e) return 0;
  ModeOnMapThread(lua, e, a, &ModeEffectOnThread);
  return 0;
}

// Every world thread that runs a map closes its own events.
int DelMapEffect(TMyLua&, lua_State* L) {
  const auto id = static_cast<std::int32_t>(LuaArgInt(L, 1));
  TMapManager* maps = EnvirMapManager();
  if (!maps) return 0;
  std::vector<IEnvirThread*> threads;
  for (TEnvirnoment* e : maps->Maps())
    if (e && e->m_ehr && std::find(threads.begin(), threads.end(), e->m_ehr) == threads.end())
      threads.push_back(e->m_ehr);
  for (IEnvirThread* t : threads)
    if (t->WorkerPool())
      t->WorkerPool()->PostMsg(TM_DELEFFEVENT, static_cast<std::uint64_t>(static_cast<std::uint32_t>(id)), nullptr);
  return 0;
}

int PlayEffect(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "PlayEffect");
  if (!c) return 0;
  c->AddPeopleEffect(LuaArgText(L, 2), static_cast<std::int32_t>(LuaArgInt(L, 3)),
                     static_cast<std::int32_t>(LuaArgInt(L, 4)), static_cast<std::int32_t>(LuaArgInt(L, 5)),
                     static_cast<std::int32_t>(LuaArgInt(L, 6)), LuaArgInt(L, 7) > 0);
  return 0;
}

int ClearPlayEffect(TMyLua& lua, lua_State* L) {
  TBaseObject* c = GetBaseObj(lua, L, "ClearPlayEffect");
  if (!c) return 0;
  c->DelPeopleEffect(LuaArgText(L, 2));
  return 0;
}

}  // namespace quarn::luahost
