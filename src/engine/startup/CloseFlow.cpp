// The close request, the close timer and the counter saves.
#include "config/ConfigStore.h"
#include "engine/startup/FrmMain.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/Counters.h"
#include "foundation/globals/GlobalVals.h"
#include "foundation/globals/NeverRepeat.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/SysVarList.h"

namespace quarn {

TCommandResult TFrmMain::CloseRequest(bool confirmed, bool launcher, const std::string& who, bool force) {
  // Asked again while the close waits: the operator forces the stop.
  if (g_boExitServer.load()) return ForcedStop(who);
  if (!confirmed && !launcher) return {false, 409, "是否确认关闭游戏服务器？"};
  OutErrorLog(std::string("close of the server confirmed by ") + who);
  // The launcher's stop goes the same way as the operator's: players are
  // kicked (and so saved) and the counters are saved.
  if (HomeServer() && m_boServiceStarted) {
    m_parts.Links->KickOffAll();
    m_parts.Links->SavesDrainForStop();
  }
  m_loop.Enable("SaveVariableTimer", false);
  SaveItemNumber();
  m_parts.Other->SaveDummyUidNum();
  g_boExitServer = true;
  m_stage = TServerStage::Closing;
  m_closeStartTick = GetTickCount64();
  m_closeProgressTick = 0;
  if (force) return ForcedStop(who);
  m_loop.Enable("CloseTimer", true);
  return {true, 202, "正在关闭服务器: 等待玩家下线, 数据保存完成后停止"};
}

TCommandResult TFrmMain::ForcedStop(const std::string& who) {
  // The wait ends here, but still through the ordered stop: whatever the
  // database-server link cannot save goes to a recovery file.
  if (m_boServiceStarted && !m_boServiceStopped && HomeServer())
    OutErrorLog(StrFormat("close forced by %s: %d players online, %d character saves left; unsaved records go to a "
                          "recovery file",
                          who.c_str(), m_parts.Links->GetUserCount(), m_parts.Links->GetSaveRcdCnt()));
  else
    OutErrorLog("close forced by " + who + ": the ordered stop runs now");
  boStartReady = false;
  if (!m_boServiceStopped && m_boServiceStarted) StopService();
  m_loop.Enable("CloseTimer", false);
  m_stage = TServerStage::Stopped;
  m_loop.Quit(0);
  return {true, 200, "正在停止服务器"};
}

void TFrmMain::CloseTimerTimer() {
  const TGameConfig* cfg = g_DataConfig.Get();
  std::string name = cfg ? cfg->sServerName : std::string();
  bool drained = true;
  if (m_boServiceStarted && HomeServer()) {
    int users = m_parts.Links->GetUserCount();
    int vars = m_parts.Db->GetVarListCount();
    int saves = m_parts.Links->GetSaveRcdCnt();
    SetCaption(StrFormat("%s [正在保存人物数据(%d)变量数量(%d)...]", name.c_str(), users, vars));
    drained = users == 0 && vars == 0 && !m_parts.Db->VarSaveState() && saves == 0;
    const std::uint64_t now = GetTickCount64();
    // The players of a world thread stuck in one call never leave: past the
    // stop grace the close goes on as a forced stop (the others are saved,
    // what cannot be sent goes to the recovery file).
    if (!drained && TickSince(now, m_closeStartTick) > kWorldStopGraceMs) {
      if (const int stuck = m_parts.World->StalledWorldThreads(kWorldStopGraceMs); stuck > 0) {
        OutErrorLog(StrFormat("close: %d world thread(s) have not run for more than %llu ms; the stop goes on "
                              "without waiting for their players",
                              stuck, static_cast<unsigned long long>(kWorldStopGraceMs)));
        ForcedStop("a stuck world thread");
        return;
      }
    }
    if (!drained && (m_closeProgressTick == 0 || TickSince(now, m_closeProgressTick) >= kCloseProgressMs)) {
      m_closeProgressTick = now;
      std::string line = StrFormat("close: waiting %llu s; players online: %d, variable saves: %d, saves left: %d, "
                                   "database link: %s",
                                   static_cast<unsigned long long>(TickSince(now, m_closeStartTick) / 1000), users,
                                   vars, saves, m_parts.Links->DbConnected() ? "up" : "down");
      OutErrorLog(line);
      AppendView(line);
      if (m_closeProgress) m_closeProgress(line);
    }
  }
  if (!drained) return;
  m_parts.Other->SaveDummyUidNum();
  m_loop.Enable("CloseTimer", false);
  SetCaption(StrFormat("%s [服务器已关闭]", name.c_str()));
  boStartReady = false;
  if (m_boServiceStarted && !m_boServiceStopped) StopService();
  m_stage = TServerStage::Stopped;
  m_loop.Quit(0);
}

void TFrmMain::SaveVariableTimerTimer() {
  if (!g_boExitServer.load()) SaveItemNumber();
}

void TFrmMain::SaveItemNumber() {
  if (IsKuaFu()) return;
  SaveSysVarList("ItemNumber", std::to_string(ItemNumberCounter().Current()), true);
  SaveSysVarList("TokenNumber", std::to_string(TokenNumberCounter().Current()), true);
  SaveNumberMarks();
  SaveGrobalConfig();  // a failure is logged there, once while it lasts
}

}  // namespace quarn
