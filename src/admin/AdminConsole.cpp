// The start-up's entry to the administrator's forms: the endpoints, the
// generic page and the forms of the program.
#include "admin/console/AdminConsole.h"

#include "admin/lists/ListForms.h"
#include "admin/magic/PowerFormulaForm.h"
#include "admin/magic/editor/CustomMagicForm.h"
#include "admin/paramform/ParamForms.h"
#include "admin/paramform/game/SpeedRefresh.h"
#include "admin/skill/SkillConfigForm.h"
#include "engine/startup/ServiceParts.h"
#include "admin/monitor/MonitorForms.h"
#include "engine/user/UserEngine.h"
#include "engine/user/UserEngineServices.h"
#include "foundation/files/SideLists.h"
#include "foundation/globals/ProcessGlobals.h"
#include "world/maps/MapManager.h"
#include "world/thread/WorldContext.h"

namespace quarn {

void RegisterAdminFormRoutes();  // console/AdminRoutes.cpp

void RegisterAdminConsole(TServiceParts& parts) {
  RegisterAdminFormRoutes();
  // The live views reach the world, the links and the castle when they
  // are used.
  RegisterMonitorForms([&parts] { return MonitorSeamsOf(parts); });
  // The world's threads are read when a refresh is posted: the parts
  // outlive the console.
  TServiceParts* p = &parts;
  RegisterAdminForm({"skill", "技能设置", "选项",
                     [p] {
                       TAmuletRefreshSeams seams = WorldAmuletRefresh(nullptr);
                       seams.threads = [p] {
                         return p->World ? p->World->WorldThreads() : std::vector<IWorldThreadView*>{};
                       };
                       return MakeSkillConfigForm(std::move(seams));
                     },
                     true});
  TSpeedRefreshSeams speed = WorldSpeedRefresh(nullptr);
  speed.threads = [p] { return p->World ? p->World->WorldThreads() : std::vector<IWorldThreadView*>{}; };
  RegisterParamForms(std::move(speed));
  RegisterListForms(parts);
  RegisterPowerFormulaForm();
  RegisterCustomMagicForm();
  TDummyFormSeams dummies;
  dummies.service = [p]() -> TDummyService* {
    TUserEngineServices* s = p->Links ? p->Links->Services() : nullptr;
    return s ? &s->Dummies : nullptr;
  };
  dummies.online = [p](std::string_view name) {
    TUserEngine* users = p->Links ? p->Links->Users() : nullptr;
    return users && users->GetPlayObjectFromName(name) != nullptr;
  };
  dummies.mapExists = [](std::string_view name) {
    TMapManager* maps = EnvirMapManager();
    return maps && maps->FindMap(std::string(name)) != nullptr;
  };
  dummies.names = [] {
    const TSideLists* lists = ServiceSideLists();
    return lists ? lists->DummyNameList() : std::vector<std::string>{};
  };
  dummies.databaseUp = [p] { return IsKuaFu() || (p->Links && p->Links->DbConnected()); };
  RegisterAdminForm({"other", "假人设置", "选项", [dummies] { return MakeDummyForm(dummies); }, false});
}

}  // namespace quarn
