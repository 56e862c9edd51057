// The start-up's entry to the administrator's forms: the endpoints, the
// generic page and the forms of the program.
#include "admin/console/AdminConsole.h"

#include "admin/lists/ListForms.h"
#include "admin/magic/PowerFormulaForm.h"
#include "admin/magic/editor/CustomMagicForm.h"
#include "admin/paramform/ParamForms.h"
#include "admin/skill/SkillConfigForm.h"
#include "engine/startup/ServiceParts.h"
#include "admin/monitor/MonitorForms.h"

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
  RegisterParamForms();
  RegisterListForms(parts);
  RegisterPowerFormulaForm();
  RegisterCustomMagicForm();
}

}  // namespace quarn
