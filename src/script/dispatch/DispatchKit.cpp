// The dispatch families' registration and the links they reach through.
#include "script/dispatch/DispatchKit.h"

#include <mutex>
#include <set>

#include "engine/startup/Placeholders.h"
#include "player/PlayObject.h"
#include "script/actions/EnvSocial.h"
#include "script/npc/ScriptPlayer.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

// One installed link: replaced whole by the start-up, copied by readers.
template <class T>
class TDispatchLink {
 public:
  void Set(T v) {
    std::lock_guard<std::mutex> g(m_mu);
    m_value = std::move(v);
  }
  // Returns a copy, so the caller runs the installed functions after the lock is released. A
  // callback may then take its time, or install a link itself, without blocking on this mutex.
  T Get() {
    std::lock_guard<std::mutex> g(m_mu);
    return m_value;
  }
  // The edit runs in place under the lock, so two owners setting different fields cannot lose each
  // other's change. The functor must not call Set, Get or Edit on the same link, because the mutex
  // is not recursive.
  template <class F>
  void Edit(F&& f) {
    std::lock_guard<std::mutex> g(m_mu);
    f(m_value);
  }

 private:
  std::mutex m_mu;
  T m_value;
};

// Each link has its own mutex, so work on one never waits for another.
TDispatchLink<TDispatchWorld> g_dispatchWorld;
TDispatchLink<TNameQuery> g_dispatchNameQuery;
TDispatchLink<TDummyControl> g_dispatchDummies;
TDispatchLink<TScriptActLog> g_dispatchActLog;

}  // namespace

void SetDispatchWorld(TDispatchWorld world) { g_dispatchWorld.Set(std::move(world)); }
void EditDispatchWorld(const std::function<void(TDispatchWorld&)>& edit) { g_dispatchWorld.Edit(edit); }
TDispatchWorld DispatchWorld() { return g_dispatchWorld.Get(); }
void SetScriptNameQuery(TNameQuery query) { g_dispatchNameQuery.Set(std::move(query)); }
TNameQuery DispatchNameQuery() { return g_dispatchNameQuery.Get(); }
void SetScriptDummyControl(TDummyControl control) { g_dispatchDummies.Set(std::move(control)); }
TDummyControl DispatchDummies() { return g_dispatchDummies.Get(); }
void SetScriptActLog(TScriptActLog log) { g_dispatchActLog.Set(std::move(log)); }
TScriptActLog DispatchActLog() { return g_dispatchActLog.Get(); }

void DispatchMissing(const char* subsystem, const std::string& what) { NotPresent(subsystem, what); }

// The live check comes before the first use of the pointer. The result is null at whichever step
// fails, and handlers take that as "do nothing".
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
  // Cleared before any check, so a null player, an unknown scope or a link that is not installed
  // leaves the caller an empty list and no old entries.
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
        // Scope 3 is the online list cut down to one map. If the asking player has no map, every
        // entry is removed, so players without a map do not match each other.
        std::erase_if(out, [here](TPlayObject* p) { return !p || !here || p->m_PEnvir != here; });
      }
      return;
    }
    case 2:
    case 4: EnvScopeMembers(*player, nScope, out); return;
    default: return;
  }
}

// A new family's register function has to be called here as well as declared in the header, or its
// commands stay unbound.
void RegisterDispatchActions() {
  RegisterMoveActions();
  RegisterNoticeActions();
  RegisterLabelCallActions();
  RegisterClientActions();
  RegisterItemFieldActions();
  RegisterDispatchItemActions();
}

}  // namespace quarn
