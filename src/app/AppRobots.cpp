// The script robots in the running process: RobotManage is made at the
// service start (it loads Robot.txt and the timetables) and freed at its
// stop; the first world thread runs it and its reload message reloads it.
#include <atomic>
#include <memory>

#include "config/ConfigStore.h"
#include "engine/startup/OtherServicesRelay.h"
#include "foundation/Log.h"
#include "foundation/globals/ProgramDir.h"
#include "monsters/npc/NormNpc.h"
#include "script/npc/SystemNpcs.h"
#include "script/robots/RobotManage.h"
#include "world/thread/EnvirThread.h"

namespace quarn {

namespace {

std::unique_ptr<TRobotManage> g_RobotManageOwner;
std::atomic<TRobotManage*> g_RobotManage{nullptr};

class TRobotServices final : public TOtherServicesRelay {
 public:
  using TOtherServicesRelay::TOtherServicesRelay;
  void Create(std::string_view o) override {
    if (o != "RobotManage") return TOtherServicesRelay::Create(o);
    TRobotLinks links;
    links.RobotNpc = []() -> IWorldNpc* { return RobotNpc(); };
    links.EnvirDir = [] { return ProgramPath(g_DataConfig->sEnvirDir).string(); };
    g_RobotManageOwner = std::make_unique<TRobotManage>(links);
    g_RobotManage.store(g_RobotManageOwner.get());
  }
  void Free(std::string_view o) override {
    if (o != "RobotManage") return TOtherServicesRelay::Free(o);
    g_RobotManage.store(nullptr);
    g_RobotManageOwner.reset();
  }
};

}  // namespace

// The first world thread's run stage.
void AppRobotRun() {
  TRobotManage* m = g_RobotManage.load();
  if (!m) return;
  auto* thread = dynamic_cast<TEnvirThread*>(TThreadPool::CurrentPool());
  m->Run(thread ? thread->GetFirstMap() : nullptr);
}

void AppReloadRobot() {
  if (TRobotManage* m = g_RobotManage.load()) m->RELOADROBOT();
}

std::unique_ptr<IOtherServices> MakeRobotServices(std::unique_ptr<IOtherServices> inner) {
  return std::make_unique<TRobotServices>(std::move(inner));
}

}  // namespace quarn
