// The dispatch families' registration and the links they reach through.
#include "script/dispatch/DispatchKit.h"

#include <mutex>
#include <set>

#include "engine/startup/Placeholders.h"
#include "player/PlayObject.h"
#include "script/npc/ScriptPlayer.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

std::mutex g_dispatchLinksMu;
TDispatchWorld g_dispatchWorld;
TNameQuery g_dispatchNameQuery;
TDummyControl g_dispatchDummies;
TScriptActLog g_dispatchActLog;

}  // namespace

void SetDispatchWorld(TDispatchWorld world) {
  std::lock_guard<std::mutex> g(g_dispatchLinksMu);
  g_dispatchWorld = std::move(world);
}
TDispatchWorld DispatchWorld() {
  std::lock_guard<std::mutex> g(g_dispatchLinksMu);
  return g_dispatchWorld;
}
void SetScriptNameQuery(TNameQuery query) {
  std::lock_guard<std::mutex> g(g_dispatchLinksMu);
  g_dispatchNameQuery = std::move(query);
}
TNameQuery DispatchNameQuery() {
  std::lock_guard<std::mutex> g(g_dispatchLinksMu);
  return g_dispatchNameQuery;
}
void SetScriptDummyControl(TDummyControl control) {
  std::lock_guard<std::mutex> g(g_dispatchLinksMu);
  g_dispatchDummies = std::move(control);
}
TDummyControl DispatchDummies() {
  std::lock_guard<std::mutex> g(g_dispatchLinksMu);
  return g_dispatchDummies;
}
void SetScriptActLog(TScriptActLog log) {
  std::lock_guard<std::mutex> g(g_dispatchLinksMu);
  g_dispatchActLog = std::move(log);
}
TScriptActLog DispatchActLog() {
  std::lock_guard<std::mutex> g(g_dispatchLinksMu);
  return g_dispatchActLog;
}

void DispatchMissing(const char* subsystem, const std::string& what) { NotPresent(subsystem, what); }

TPlayObject* DispatchPlayOf(IScriptPlayer* p) {
  if (!LiveScriptPlayer(p)) return nullptr;
  IWorldPlayer* w = p->WorldPlayer();
  return w ? w->AsPlayObject() : nullptr;
}

TBaseObject* DispatchSubject(const TNpcActionCtx& ctx) {
  if (ctx.monster && ValidCret(ctx.monster)) return ctx.monster;
  return DispatchPlayOf(ctx.target);
}

void GetPlayObjectList(TPlayObject* player, std::int32_t nScope, std::vector<TPlayObject*>& out) {
  out.clear();
  if (!player) return;
  switch (nScope) {
    case 0: out.push_back(player); return;
    case 1:
    case 3: {
      TDispatchWorld w = DispatchWorld();
      if (!w.OnlinePlayers) {
        DispatchMissing("online players", "GetPlayObjectList");
        return;
      }
      w.OnlinePlayers(out);
      if (nScope == 3) {
        TEnvirnoment* here = player->m_PEnvir;
        std::erase_if(out, [here](TPlayObject* p) { return !p || !here || p->m_PEnvir != here; });
      }
      return;
    }
    case 2: DispatchMissing("guild members", "GetPlayObjectList 2"); return;
    case 4: DispatchMissing("group members", "GetPlayObjectList 4"); return;
    default: return;
  }
}

void RegisterDispatchActions() {
  RegisterMoveActions();
  RegisterNoticeActions();
  RegisterLabelCallActions();
  RegisterClientActions();
  RegisterItemFieldActions();
  RegisterItemActions();
}

}  // namespace quarn
