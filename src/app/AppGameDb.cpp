// The game database behind the start-up's IGameDb: the SQL worker
// (TDbThread) on the connection the settings choose. The topics that are
// not built yet say so once.
#include <memory>

#include "config/ConfigStore.h"
#include "database/GameSchema.h"
#include "database/worker/DbThread.h"
#include "engine/startup/Placeholders.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/Log.h"
#include "foundation/globals/ProgramDir.h"

namespace quarn {
namespace {

constexpr Tick kDbInitWaitMs = 30000;

class TGameDb final : public IGameDb {
 public:
  bool StartMain() override {
    TDbThread::TOptions o;
    o.connect = [] {
      auto cfg = g_DataConfig.Pin();
      return MakeGameDbConnection(*cfg, GetProgramDir());
    };
    o.sortSchedule = [] {
      const TGameConfig* c = g_DataConfig.Get();
      return TDbSortSchedule{c->iRefreshSortType, c->iSortEveryDayHour, c->iSortEveryDayMinute, c->iSortHour};
    };
    o.sortNow = &g_DataConfig->Runtime().iSortNow;
    m_main = std::make_unique<TDbThread>(std::move(o));
    m_main->StartRun();
    if (!m_main->WaitInit(kDbInitWaitMs)) {
      OutErrorLog("TDbThread did not start");
      return false;
    }
    return m_main->DBConnect();
  }
  bool StartTrade() override { return Say("TWendrixSellDbThread"); }
  void PostRefreshKfTime() override { Say("TM_REFRESHKFTIME"); }
  void LoadBlackList() override { Say("LoadBlackList"); }
  void LoadSysvar() override { Say("LoadSysvar"); }
  void LoadPaimaiItem() override { Say("LoadPaimaiItem"); }
  int GetVarListCount() override { return 0; }
  bool VarSaveState() override { return false; }
  void FreeTrade() override {}
  void FreeMain() override {
    if (!m_main) return;
    m_main->Stop();
    m_main.reset();
  }

 private:
  static bool Say(const char* what) {
    NotPresent("game database workers", what);
    return true;
  }
  std::unique_ptr<TDbThread> m_main;
};

}  // namespace

std::unique_ptr<IGameDb> MakeGameDb() { return std::make_unique<TGameDb>(); }

}  // namespace quarn
