// StopService: the ordered release of the service objects. Every worker
// that produces work is stopped and joined, and the queues it feeds are
// drained (bounded, logged), before the objects it uses are freed.
#include "config/ConfigStore.h"
#include "engine/console/ConsoleRoutes.h"
#include "engine/drops/DropSets.h"
#include "engine/startup/DenySayList.h"
#include "engine/startup/FrmMain.h"
#include "engine/startup/MainRunThread.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/ThreadMonitor.h"
#include "foundation/files/IniFileItem.h"
#include "foundation/files/MemStringList.h"
#include "foundation/files/NoticeManager.h"
#include "foundation/files/SideLists.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/StopAsked.h"
#include "foundation/globals/ProgramDir.h"

namespace quarn {

void TFrmMain::StopLogLine(const std::string& s) {
  m_stopLog.push_back(StampLogLine(s));
  OutDebugLog("[Stop] " + s);
}

void TFrmMain::StopStepNote(const std::string& s) { OutDebugLog("[Stop] " + s); }

std::string TFrmMain::StopLogPath() const { return ProgramPath("out.txt").string(); }

void TFrmMain::SaveBufferedFiles(bool retry) {
  TMemBufStore& bufs = MemStringBufs();
  if (!retry) {
    // Every buffered file the scripts changed, due or not.
    int n = bufs.Run(true);
    StopStepNote(StrFormat("TMemStringList %d", n));
    return;
  }
  if (bufs.ModifiedFiles().empty()) return;
  bufs.SaveModified();
  for (const std::string& f : bufs.ModifiedFiles())
    OutErrorLog("stop: buffered text file " + f + " could not be written; its last changes are lost");
  StopStepNote("TMemStringList again");
}

void TFrmMain::StopService() {
  if (!m_boServiceStarted || m_boServiceStopped) return;
  m_boServiceStopped = true;
  IOtherServices& o = *m_parts.Other;
  m_stopLog.clear();
  o.Free("g_TongClient");
  StopLogLine("begin");
  // The console's open forms end first: the log names those that held
  // edits no Save wrote, and nothing is edited while the objects go.
  VoidConsoleLeases("服务器正在停止");

  // Producers first: the gate listener, the main loop and the world threads
  // end and are joined before anything they use goes.
  m_parts.Links->CloseGateListener();
  m_gateListening = false;
  StopStepNote("FSocket");
  if (m_watch >= 0) UnregisterThreadWatch(m_watch);
  m_watch = -1;
  // The one-shot web requests hand their results to the main loop and the
  // players: they are cancelled and joined before it stops.
  o.Free("web requests");
  if (m_mainRun) m_mainRun->Stop();
  StopStepNote("MainRunThread");
  o.Free("g_163Thread");
  // The area and delayed-message workers post into the world threads'
  // queues: they end first (a message sent or delayed from now on is
  // dropped and freed), so none posts into a world thread being freed.
  m_parts.Links->FreeMsgThreads();
  StopStepNote("g_MsgThread");
  m_parts.World->StopWorldThreads();
  StopStepNote("g_EnvirThreadList stopped");
  // The scripts have stopped writing: the cached INI copies go to disk,
  // then the buffered files,
  // and once more, for those that failed, before the user engine goes.
  if (m_iniFiles) {
    IniFileItem = nullptr;
    m_iniFiles->Stop();
    m_iniFiles.reset();
    StopStepNote("IniFileItem");
  }
  SaveBufferedFiles(false);
  // Nobody runs the players any more: those a forced stop left online are
  // saved here, before the database-server link stops.
  if (HomeServer()) m_parts.Links->SaveOnlinePlayers();
  // The SQL workers finish what their users queued, then go.
  if (HomeServer()) {
    m_parts.Db->FreeTrade();
    StopStepNote("FWendrixSellDbThread");
    m_parts.Db->FreeMain();
    StopStepNote("FDbThread");
  }
  o.Free("g_AllCsvHash");
  StopLogLine("g_AllCsvHash");
  o.Free("g_ALLXlsHash");
  StopLogLine("g_ALLXlsHash");
  if (HomeServer()) o.UnInitMemShared();
  o.Free("GiftHttpThread");
  StopLogLine("GiftHttpThread");
  o.Free("g_AccountCheckThread");
  o.Free("g_AssistThread");
  o.Free("FrmDB");
  StopLogLine("FrmDB");
  // A world thread let go unjoined may still send through the gate table:
  // it stays, as the maps do (the process ends without freeing either).
  if (!g_boWorkerAbandoned.load()) m_parts.Links->FreeGateTable();
  StopLogLine("g_RuntSocket");
  m_parts.Links->SessionClose();
  m_parts.Links->StopFrontEngine();
  StopLogLine("FrontEngine");
  try {
    o.Free("RobotManage");
  } catch (const std::exception&) {
  }
  StopLogLine("RobotManage");
  // A world thread let go unjoined may still be inside its maps.
  if (!g_boWorkerAbandoned.load()) m_parts.World->FreeMaps();
  StopLogLine("g_MapManager");
  SetServiceNoticeManager(nullptr);
  m_notices.reset();
  StopLogLine("NoticeManager");
  for (const char* name : {"g_VariablesList", "g_FuncLableList", "g_lstRegistFunc", "MagicManager", "g_GuildManager",
                           "g_ClientConfigValue", "g_DisableTakeOffList", "g_Castle", "g_StartPointMgr",
                           "g_PaimaiList", "g_PickUpItemList", "g_SkillPowerItem", "g_MailConfig",
                           "g_NonePlayObject", "g_RobotNPC", "g_SysMoneyList"}) {
    o.Free(name);
    StopLogLine(name);
  }
  o.Free("g_TTimerArr");  // the NPC timer records, then their array
  StopLogLine("NpcTimer");
  StopLogLine("g_TTimerArr");
  o.Free("custom rates");
  for (const char* name : {"g_CustMacStrong", "g_CustMacWeak", "g_CustMacStrongMon", "g_CustMacWeakMon",
                           "g_CustMacStrongPlay", "g_CustMacWeakPlay"})
    StopLogLine(name);
  SetDropSetMgr(nullptr);
  m_dropSets.reset();
  o.Free("managers");
  o.Free("g_PetLevel");
  o.Free("G_O2O");
  StopLogLine("Free2");
  o.Free("g_BuffConfigList");
  StopLogLine("g_BuffConfigList");
  o.Free("G_GlobalSet");
  o.Free("g_SkillCfgManager");
  g_DataConfig.Stop();
  StopLogLine("g_DataConfig");
  o.Free("loader tables");
  for (const char* name : {"g_UpSkillLvList", "g_BoxList", "g_NewTaskInfoList", "g_MapEventList", "g_Shoplist"})
    StopLogLine(name);
  m_parts.World->FreeWorldThreads();
  StopLogLine("g_EnvirThreadList");
  StopLogLine("g_GroBalNpcIoList");
  StopLogLine("g_FLAMEList");
  o.StopWorkers();
  StopLogLine("g_HttpPost");
  o.Free("g_ItemExAbil");
  StopLogLine("g_ItemExAbil");
  m_sideLoader.reset();
  SetServiceSideLists(nullptr);
  m_sideLists.reset();
  m_loop.Enable("Timer1", false);
  o.ConsoleStop();
  o.Free("g_QuarnConsole");
  g_DenySayMsgList = nullptr;
  m_denySay.reset();
  StopLogLine("g_DenySayMsgList");
  o.Free("g_Quarnlog");
  o.Free("g_ItemManager");
  o.Free("g_Kuafu");
  StopLogLine("g_ItemManager");
  SaveBufferedFiles(true);
  m_parts.Links->FreeUserEngine();
  StopLogLine("UserEngine");
  FreeDelayObject(true);
  StopLogLine("FreeDelayObject");
  DestroyDelayFreeList();
  StopLogLine("g_DelayFreeObject");
  o.Free("G_StrO2O");
  o.Free("G_SPDMgr");
  StopLogLine("G_SPDMgr");
  m_parts.World->FreeIdentRegistries();
  for (const char* name : {"G_CretIdent", "G_EventIdent", "G_GroupIdent", "G_ItemIdent", "G_GuildIdent"})
    StopLogLine(name);
  o.Free("g_WendrixServerMsg");
  StopLogLine("g_WendrixServerMsg");
  StopLogLine("g_PetLevel");
  o.Free("script tables");
  for (const char* name : {"g_SortConfig", "g_PullPayDict", "g_ScripKeyValue"}) StopLogLine(name);
  StopLogLine("LoadDataThread");
  m_parts.Links->FreeFrontEngine();
  StopLogLine("FrontEngine");
  // The log writer is the process's: it stops after this, at the very end.
  StopLogLine("g_Logger");
  std::string text;
  for (auto& l : m_stopLog) text += l + "\r\n";
  std::string err;
  if (!WriteFileAtomic(StopLogPath(), text, 0644, &err)) OutErrorLog("stop log not written: " + err);
  if (MainRunThread == m_mainRun.get()) MainRunThread = nullptr;
  m_mainRun.reset();
}

}  // namespace quarn
