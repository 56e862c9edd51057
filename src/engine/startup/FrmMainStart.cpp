// The main window's creation, the start timer, the engine start and the
// gate listener.
#include <unistd.h>

#include <chrono>
#include <exception>
#include <random>
#include <stdexcept>
#include <thread>

#include "config/ConfigStore.h"
#include "engine/drops/DropSets.h"
#include "engine/startup/DataLoads.h"
#include "engine/startup/DenySayList.h"
#include "engine/startup/FrmMain.h"
#include "engine/startup/MainRunThread.h"
#include "engine/startup/SideListLoader.h"
#include "foundation/ThreadMonitor.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/files/IniFileItem.h"
#include "foundation/files/NoticeManager.h"
#include "foundation/files/SideLists.h"
#include "foundation/globals/LauncherLink.h"
#include "foundation/globals/ParentConfig.h"
#include "foundation/globals/ProcessFacts.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/globals/GameHelpers.h"
#include "foundation/globals/GlobalVals.h"
#include "foundation/globals/GameHelpers.h"

namespace quarn {

const char* StageName(TServerStage s) {
  switch (s) {
    case TServerStage::Created: return "created";
    case TServerStage::Loading: return "loading";
    case TServerStage::Started: return "started";
    case TServerStage::Serving: return "serving";
    case TServerStage::EndedEarly: return "ended-early";
    case TServerStage::Closing: return "closing";
    case TServerStage::Stopped: return "stopped";
  }
  return "?";
}

TFrmMain::TFrmMain(TServiceParts& parts, TMainWindowLoop& loop) : m_parts(parts), m_loop(loop) {
  m_parts.MainWindow = &loop;
  FillMissingParts(m_parts);
  if (!m_parts.World) throw std::invalid_argument("TFrmMain: the world parts are not wired");
}

TFrmMain::~TFrmMain() {
  // A window destroyed without the ordered stop (an early end, a test):
  // the main loop's thread reads the globals and members below, so it is
  // unwatched and ended before any of them goes.
  if (m_watch >= 0) UnregisterThreadWatch(m_watch);
  m_watch = -1;
  if (m_mainRun) m_mainRun->Stop();
  if (MainRunThread == m_mainRun.get()) MainRunThread = nullptr;
  m_mainRun.reset();
  if (IniFileItem == m_iniFiles.get()) IniFileItem = nullptr;
}

bool TFrmMain::HomeServer() const { return !IsKuaFu(); }

void TFrmMain::Log(const std::string& s) {
  m_lastViewLine = s;
  MainOutMessage(s);
}

void TFrmMain::FormCreate() {
  // The per-thread buffers and the spreadsheet reader belong to their own
  // modules and are made on first use; the exception handler is the loop's.
  std::srand(static_cast<unsigned>(GetTickCount64()));
  LoadParentConfig();
  g_MainThreadID = static_cast<std::uint64_t>(::gettid());
  // Where a window handle went: the socket the launcher's commands reach.
  SendGameCenterMsg(SG_FORMHANDLE, GameCenterOwnPath());
  m_loop.SetTimer("StartTimer", kStartTimerMs, [this] { StartTimerTimer(); });
  m_loop.SetTimer("Timer1", kStatusTimerMs, [this] { Timer1Timer(); });
  m_loop.SetTimer("SaveVariableTimer", kSaveVariableMs, [this] { SaveVariableTimerTimer(); });
  m_loop.SetTimer("CloseTimer", kCloseTimerMs, [this] { CloseTimerTimer(); });
  m_loop.Enable("StartTimer", true);
  static std::atomic<bool> serverRun{false};
  serverRun = IsServerRun();
  SetMainLogHooks({&g_boExitServer, &serverRun, [] {
                     const TGameConfig* c = g_DataConfig.Get();
                     return c == nullptr || c->boShowExceptionMsg;
                   }});
}

void TFrmMain::StartTimerTimer() {
  m_loop.Enable("StartTimer", false);
  m_stage = TServerStage::Loading;
  m_FLoadTick = GetTickCount64();
  SendGameCenterMsg(SG_STARTNOW, "正在启动游戏主程序...");
  auto report = [this](bool ok, std::string why) {
    if (!m_startOutcome) return;
    TStartOutcome o;
    o.ok = ok;
    o.why = std::move(why);
    o.gateAddr = m_gateAddr;
    o.peerAddrs = m_parts.Links->LinkAddrs();
    m_startOutcome(o);
  };
  // `why` empty: the start's last line says it.
  auto endEarly = [this, report](std::string why = {}) {
    m_stage = TServerStage::EndedEarly;
    report(false, "the start ended early: " + (why.empty() ? m_lastViewLine : why));
  };

  g_DataConfig.Create(GetProgramDir().string());
  g_boKuafuServer = g_DataConfig->nKuafuServer == 1;
  Log("初始化完成......");
  if (!g_DataConfig.Load()) {
    Log("加载配置文件出错......");
    return endEarly();
  }
  if (g_DataConfig->nKuafuServer != 0 && g_DataConfig->nKuafuServer != 1) {
    // Only the two roles exist; anything else would start half of each.
    Log("nKuafuServer must be 0 or 1, got " + std::to_string(g_DataConfig->nKuafuServer));
    return endEarly();
  }
  g_boKuafuServer = g_DataConfig->nKuafuServer == 1;
  LoadGrobalConfig();
  Log("加载配置文件完成......");
  m_parts.Other->Create("g_TongClient");
  Log("已启用新版地图雷达功能......");
  m_parts.Other->Create("g_SkillCfgManager");
  Log("NewSkillConfig加载完成......");
  if (HomeServer()) {
    if (!m_parts.Db->StartMain()) {
      // What the failed step made goes now, while the links its hooks reach
      // still exist (no ordered stop follows a start ended before the service).
      m_parts.Db->FreeMain();
      Log("连接Quarn数据库出错......");
      return endEarly();
    }
    Log("连接Quarn数据库成功......");
  }
  if (!StartService()) return endEarly("StartService refused (see Log/)");
  if (!IsKuaFu()) m_parts.Db->PostRefreshKfTime();
  Log("StartService完成......");

  Tick t = GetTickCount64();
  m_parts.Other->InitTxtLuaFunc();
  Log("InitLuaFunc毫秒：" + std::to_string(GetTickCount64() - t));
  t = GetTickCount64();
  m_parts.Other->CreateNonePlayObject();
  if (HomeServer()) {
    if (!m_parts.Db->StartTrade()) {
      Log("交易行连接Quarn数据库出错......");
      return endEarly();
    }
    Log("连接Quarn数据毫秒：" + std::to_string(GetTickCount64() - t));
    try {
      m_parts.Db->LoadBlackList();
    } catch (const std::exception&) {
    }
    m_parts.Db->LoadSysvar();
    m_parts.Db->LoadPaimaiItem();
    // The configured mails are a sheet of the data loader.
    m_parts.Loader->RunLoad(TLoadId::LoadMailInfo);
    m_parts.Other->Create("GiftHttpThread");
  }

  m_mainRun = std::make_unique<TMainRunThread>(m_parts);
  MainRunThread = m_mainRun.get();
  m_mainRun->StartRun();
  while (!m_mainRun->Finit()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  m_watch = RegisterThreadWatch(
      {TWatchKind::MainRun, "MainRunThread", &m_mainRun->RunTimeField(), &m_mainRun->m_nGrobalFlag, 0, 0});
  m_parts.Other->StartWorkers();

  m_sideLoader = MakeSideListLoader(*m_parts.Loader, *m_sideLists);
  TDataLoadContext ctx;
  ctx.Loader = m_sideLoader.get();
  ctx.World = m_parts.World.get();
  ctx.boHomeServer = HomeServer();
  ctx.boVentureServer = g_DataConfig->boVentureServer;
  ctx.LoadingNotice = [this] { m_notices->LoadingNotice(); };
  ctx.LoadLineNotice = [this] {
    return m_sideLists->LoadLineNotice(ProgramPath(g_DataConfig->sNoticeDir).string() + "LineNotice.txt");
  };
  if (!RunDataLoads(ctx))
    return endEarly("a table the world needs did not load (the last lines of Log/script_*.txt name it)");
  Log("游戏基础数据加载完成，用时" + std::to_string((GetTickCount64() - m_FLoadTick) / 1000) + "秒");

  StartEngine();
  boStartReady = true;
  m_stage = TServerStage::Started;
  if (HomeServer()) m_parts.Other->RequestGiftList();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  SendGameCenterMsg(SG_STARTOK, "游戏主程序启动完成...");
  // Without its gate listener the server serves nobody: the start fails.
  std::string gateWhy;
  if (!OpenGateListener(&gateWhy)) {
    m_stage = TServerStage::EndedEarly;
    return report(false, gateWhy);
  }
  if (g_DataConfig->boAllowTongqu) m_parts.Other->GetGateInfo();
  m_parts.Other->ConsoleServerBegin();
  m_loop.Enable("SaveVariableTimer", true);
  OutDataLog(">>>Qrn3Ver：最新");
  m_stage = TServerStage::Serving;
  report(true, {});
}

void TFrmMain::StartEngine() {
  int code = m_parts.Loader->RunLoad(TLoadId::LoadStartPoint);
  if (code < 0)
    Log("加载回城点配置文件时出错.Code= " + std::to_string(code));
  else
    Log("成功加载了回城点配置文件信息...");
  // The client's image library list: the list form shows and saves it.
  LoadWilImage(ProgramPath(g_DataConfig->sEnvirDir));
  if (HomeServer()) {
    Log("拉取Wendrix称号信息...");
    m_parts.Other->FetchTitles();
  }
  m_parts.Links->SessionInitialize();
  Log("登陆器服务器连接初始化完成..");
  try {
    code = m_parts.Loader->RunLoad(TLoadId::LoadKuaFuVal);
    Log(StrFormat("读取跨服变量列表成功...[%d]", code));
  } catch (const std::exception&) {
    Log("读取跨服变量列表异常..");
  }
  if (HomeServer()) {
    m_parts.Links->SessionInitialize();
    Log("登陆器服务器连接初始化完成..");
  }
  try {
    code = m_parts.Loader->RunLoad(TLoadId::LoadCustomMagicDB);
    // The loader answers a load that threw (logged there) with a negative
    // code; a missing sheet gives 0.
    Log(code < 0 ? std::string("加载自定义技能数据列表异常..") : StrFormat("加载自定义技能数据成功...[%d]", code));
  } catch (const std::exception&) {
    Log("加载自定义技能数据列表异常..");
  }
  m_parts.Links->StartFrontEngine();
  Log("人物数据引擎启动成功..");
  m_parts.World->InitializeMaps();
  m_parts.World->BuildSafeZone();
  m_parts.Links->StartMsgThreads();
  m_parts.World->RunStartupLabel();
}

bool TFrmMain::OpenGateListener(std::string* whyOut) {
  std::string addr = g_DataConfig->sGateAddr.empty() ? "127.0.0.1" : g_DataConfig->sGateAddr;
  auto port = static_cast<std::uint16_t>(g_DataConfig->nGatePort);
  m_gateAddr = addr + ":" + std::to_string(port);
  std::string why;
  if (m_parts.Links->OpenGateListener(addr, port, why)) {
    m_gateListening = true;
    MainOutMessage(StrFormat("监听RunGate成功, ip = %s, port = %d", addr.c_str(), port));
    return true;
  }
  std::string line = StrFormat("[严重错误]:FSocket监听(端口:%d)失败, 请在GameCenter关服再重开！", port);
  MainOutMessage(line);
  OutErrorLog(line + " " + why);
  MainOutMessage(StrFormat("监听RunGate失败, ip = %s, port = %d", addr.c_str(), port));
  if (whyOut)
    *whyOut = "the gate listener cannot listen on " + m_gateAddr + " (" + why +
              "; is another server using the port? IOCPPort in Setup.json sets it)";
  return false;
}

}  // namespace quarn
