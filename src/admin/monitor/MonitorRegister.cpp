// The live views' seams in the running server and their registration.
#include "admin/console/AdminConsole.h"
#include "admin/monitor/MonitorForms.h"
#include "engine/session/SessionList.h"
#include "engine/startup/ServiceParts.h"
#include "engine/user/UserEngineServices.h"
#include "social/castle/CastleParts.h"
#include "world/maps/MapManager.h"
#include "world/thread/WorldContext.h"

namespace quarn {

// Connects the monitor forms to the running server. The seams are lambdas that look up the
// server's objects at each call, so they can be built before those objects exist; a missing world
// or link gives an empty list. They keep a plain pointer to parts, which must outlive every copy
// of them. Registration stores factories that fetch the seams when a form is made.
TMonitorSeams MonitorSeamsOf(TServiceParts& parts) {
  TServiceParts* p = &parts;
  TMonitorSeams s;
  s.world.threads = [p] { return p->World ? p->World->WorldThreads() : std::vector<IWorldThreadView*>{}; };
  s.kickDummies = [p] {
    if (TUserEngineServices* services = p->Links ? p->Links->Services() : nullptr) services->Dummies.KickDummyObject();
  };
  s.sessions = [p] { return p->Links ? p->Links->SessionListCopy() : std::vector<TSessInfo>{}; };
  s.castle = [] { return Castle(); };
  s.findMap = [](const std::string& name) -> TEnvirnoment* {
    // Without a map manager the preview gets the same nullptr as for no map.
    TMapManager* m = EnvirMapManager();
    return m ? m->FindMap(name) : nullptr;
  };
  return s;
}

// The menu entries carry the main window's captions; each form keeps its own.
void RegisterMonitorForms(std::function<TMonitorSeams()> seams) {
  // Each factory holds its own copy of seams.
  RegisterAdminForm({"castle", "城堡管理", "管理", [seams] { return MakeCastleManageForm(seams()); }, true});
  RegisterAdminForm({"players", "在线人数", "查看", [seams] { return MakeOnlineHumanForm(seams()); }, true});
  RegisterAdminForm({"playerinfo", "人物属性", "", [seams] { return MakeHumanInfoForm(seams()); }, true});
  RegisterAdminForm({"sessions", "全局会话", "查看", [seams] { return MakeSessionViewForm(seams()); }, true});
  RegisterAdminForm({"levels", "等级属性", "查看", [seams] { return MakeLevelViewForm(seams()); }, true});
}

}  // namespace quarn
