// StartService: the service objects in their fixed order.
#include "config/ConfigStore.h"
#include "engine/drops/DropSets.h"
#include "engine/startup/DenySayList.h"
#include "engine/startup/FrmMain.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/files/IniFileItem.h"
#include "foundation/files/NoticeManager.h"
#include "foundation/files/SideLists.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/ProgramDir.h"

namespace quarn {

bool TFrmMain::StartService() {
  if (m_boServiceStarted) {
    // The service objects exist; building them again would orphan the first.
    OutErrorLog("StartService refused: the service is already started");
    return false;
  }
  m_boServiceStarted = true;
  m_boServiceStopped = false;
  IOtherServices& o = *m_parts.Other;

  o.Create("G_SPDMgr");
  m_parts.World->CreateIdentRegistries();
  m_loop.Enable("Timer1", true);
  o.Create("g_AllCsvHash");
  o.Create("g_ALLXlsHash");
  // The INI files the scripts read and write, under the environment folder;
  // the main loop flushes its cached copies, the stop writes them last.
  m_iniFiles = std::make_unique<TIniFileItemConfig>(ProgramPath(g_DataConfig->sEnvirDir).string());
  IniFileItem = m_iniFiles.get();
  g_boExitServer = false;
  boStartReady = false;
  o.Create("g_ItemManager");
  m_parts.Links->CreateGateTable();
  // The log writer runs from process start, so nothing of the start is lost.
  m_parts.Links->CreateFrontEngine();
  m_parts.Links->CreateUserEngine();
  o.Create("RobotManage");
  m_parts.World->CreateMaps();
  m_notices = std::make_unique<TNoticeManager>(ProgramPath(g_DataConfig->sNoticeDir).string());
  m_sideLists = std::make_unique<TSideLists>(ProgramPath(g_DataConfig->sEnvirDir).string(),
                                             ProgramPath(g_DataConfig->sNoticeDir).string());
  // The players' login notice and line notices come from these.
  SetServiceNoticeManager(m_notices.get());
  SetServiceSideLists(m_sideLists.get());
  for (const char* name : {"g_AssistThread", "g_ItemExAbil", "MagicManager", "g_GuildManager", "g_SysVarLock",
                           "g_Castle", "g_PaimaiList", "g_MailConfig", "g_PickUpItemList", "g_SkillPowerItem",
                           "g_KeyFuns"})
    o.Create(name);
  CreateDelayFreeList();
  o.Create("g_WendrixServerMsg");
  o.Create("g_AccountCheckThread");
  m_parts.World->CreateFirstWorldThread();
  o.Create("loader tables");
  o.Create("g_QuarnConsole");
  o.InitVariablesList();
  o.Create("script tables");
  g_dwStartTick = GetTickCount64();
  m_denySay = std::make_unique<TDenySayMsgList>();
  g_DenySayMsgList = m_denySay.get();
  o.Create("g_Quarnlog");
  boFilterWord = true;
  if (HomeServer()) {
    if (!o.InitMemShared()) throw std::runtime_error("！！！映射MAP共享失败！");
    sCaption = g_DataConfig->sServerName;
    SetCaption(StrFormat("%s - %s - %s", "Quarn引擎", sCaption.c_str(), "最新"));
    o.Create("g_Kuafu");
    int port = g_DataConfig->nConsolePort;
    if (port <= 0)  // a console nobody asked for is not a failure
      AppendView("后台服务未开启 (Setup.json, Console-Service: ConsolePort 0)");
    else if (o.ConsoleStart(port))
      AppendView("后台服务启动成功！");
    else
      AppendView(StrFormat("后台服务启动失败，[localhost:%d] Code：%d", port, errno));
  }
  o.Create("G_GlobalSet");
  o.Create("g_PetLevel");  // empty; the data loads fill it
  // G_DropSetMgr, empty until the data loads fill it; then the others.
  m_dropSets = std::make_unique<TDropSetMgr>();
  SetDropSetMgr(m_dropSets.get());
  o.Create("managers");
  return true;
}

}  // namespace quarn
