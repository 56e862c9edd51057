// The main window's menu entries as commands of the console.
#include "config/ConfigStore.h"
#include "engine/console/ConsoleRoutes.h"
#include "engine/startup/FrmMain.h"
#include "engine/startup/MainRunThread.h"
#include "foundation/Log.h"
#include "foundation/files/NoticeManager.h"
#include "foundation/files/SideLists.h"
#include "foundation/globals/GlobalVals.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {

namespace {
constexpr const char* kReloadMenu = "控制 › 重新加载";
// The answers the menu's commands give the operator.
constexpr const char* kUnknownCommand = "没有这个命令";
constexpr const char* kNotRunning = "服务没有在运行, 命令没有执行";
constexpr const char* kPostedToWorlds = "已交给每个世界线程重新加载, 结果见日志";
}  // namespace

// Built on the first call and never changed, so the pointer RunCommand keeps into it stays valid.
// An id added here also needs a branch in RunCommand, or it is answered as unknown.
const std::vector<TMenuCommand>& MenuCommands() {
  static const std::vector<TMenuCommand> list = {
      {"start", "启动服务", false},
      {"stop", "关闭服务", true},
      {"clearlog", "清除日志", true},
      {"reload-itemdb", "物品数据", false, kReloadMenu},
      {"reload-magicdb", "技能数据", false, kReloadMenu},
      {"reload-custommagic", "自定义技能数据", false, kReloadMenu},
      {"reload-monsterdb", "怪物数据", false, kReloadMenu},
      {"reload-mondropitems", "重载爆率", false, kReloadMenu},
      {"reload-suit", "重载套装", false, kReloadMenu},
      {"reload-conf", "参数设置", false, kReloadMenu},
      {"reload-notice", "公告信息", false, kReloadMenu},
      {"reload-castle", "科瓦斯配置", false, kReloadMenu},
      {"reload-buff", "Buff", false, kReloadMenu},
      {"reload-shop", "商城数据", false, kReloadMenu},
      {"reload-weaponlv", "科瓦斯武器升级", false, kReloadMenu},
      {"reload-antirobot", "答题系统", false, kReloadMenu},
      {"reload-qfunction", "QFunction", false, kReloadMenu},
      {"reload-qmanage", "QManage", false, kReloadMenu},
      {"reload-robot", "重载机器人", false, kReloadMenu},
      {"reload-allnpc", "所有NPC", false, kReloadMenu},
      {"reload-droplimit", "重载掉落限制", false, kReloadMenu},
      {"reload-addpoint", "重载加点配置", false, kReloadMenu},
      {"reload-luafunc", "Lua函数库", false, kReloadMenu},
      {"reload-luacond", "Lua条件函数库", false, kReloadMenu},
      {"exit", "退出程序", true},
  };
  return list;
}

// Only queues the message for each world thread; nothing here waits for the reload or learns how
// it went.
void TFrmMain::PostToWorldThreads(std::uint32_t n, std::uint64_t lParam) {
  for (IWorldThreadView* w : m_parts.World->WorldThreads()) w->PostMsg(n, lParam, nullptr);
}

// Both notices are tried even when the first fails, and a loader that is not set counts as a
// failure. If the line notice loads and the welcome notice does not, the answer is 500 with both
// texts, and the line notice just loaded stays in use.
TCommandResult TFrmMain::ReloadNotice() {
  AppendView("正在重新加载游戏公告提示信息...");
  bool line = m_sideLists &&
              m_sideLists->LoadLineNotice(ProgramPath(g_DataConfig->sNoticeDir).string() + "LineNotice.txt");
  std::string lineText = line ? "成功加载游戏公告提示信息..." : "重新加载游戏公告提示信息时出错.";
  AppendView(lineText);
  AppendView("正在重新加载欢迎公告提示信息...");
  bool welcome = m_notices && m_notices->ReloadNotice();
  std::string welcomeText = welcome ? "成功加载欢迎公告提示信息..." : "重新加载欢迎公告提示信息时出错.";
  AppendView(welcomeText);
  return {line && welcome, line && welcome ? 200 : 500, lineText + " " + welcomeText};
}

// Loads into a local list and swaps it in only on success, so a failed load never touches the list
// in use.
TCommandResult TFrmMain::ReloadLuaList(bool cond) {
  std::vector<std::string> list;
  int code = m_parts.Loader->LoadLuaList(cond, list);
  if (code < 0) {
    // The old list stays in use; the new one is dropped.
    std::string text =
        std::string(cond ? "LuaCond条件函数列表信息加载失败.Code= " : "LuaFunc函数列表信息加载失败.Code= ") +
        std::to_string(code);
    AppendView(text);
    return {false, 500, text};
  }
  m_parts.Loader->SwapLuaList(cond, std::move(list));
  std::string text = cond ? "成功加载LuaCond条件函数列表信息.." : "成功加载LuaFunc函数列表信息..";
  AppendView(text);
  // Posted after the swap, so that a world thread handling the message cannot run ahead of the new
  // list.
  PostToWorldThreads(TM_RELOADNPC, cond ? 20 : 19);
  return {true, 200, text};
}

// The order of the checks matters: the id is looked up first, then come the commands that work
// without a running service, and only then the reloads, which need one.
TCommandResult TFrmMain::RunCommand(const std::string& id, bool confirm, const std::string& who, bool force) {
  const TMenuCommand* cmd = nullptr;
  for (auto& c : MenuCommands())
    if (id == c.id) cmd = &c;
  if (!cmd) return {false, 400, kUnknownCommand};
  // Sent on before the confirm test below, because CloseRequest receives the confirm flag and
  // decides for itself.
  if (id == "stop" || id == "exit") return CloseRequest(confirm, false, who, force);
  // Of the entries that need a confirmation only clearlog gets this far, which is why the question
  // can speak of the log.
  if (cmd->confirm && !confirm) return {false, 409, "是否确定清除日志信息?"};
  bool running = m_boServiceStarted && !m_boServiceStopped && !g_boExitServer.load();
  if (id == "start") {
    if (m_boServiceStarted) return {false, 409, "服务已经启动"};
    const bool started = StartService();
    return {started, 200, started ? "服务已启动" : "服务没有启动 (见日志)"};
  }
  if (id == "clearlog") {
    ClearView();
    return {true, 200, "日志已清除"};
  }
  if (!running) return {false, 409, kNotRunning};
  // A table reload answers with its outcome: a negative code means the
  // load failed and the tables in use stay.
  auto reload = [&](int n, const char* done, bool view) {
    // The load runs on the calling thread, so the answer carries its real outcome: a code of -3
    // gives status 500 and a text with the caption and the code, while 0 or more gives 200 and the
    // done text.
    const int code = m_parts.Loader->ReloadExcle(n);
    std::string text = done;
    if (code < 0) text = StrFormat("%s重新加载失败.Code= %d (继续使用原有数据, 见 Log/ 中的日志)", cmd->caption, code);
    // The view flag picks the way out: AppendView for some commands, MainOutMessage for the
    // others.
    if (view)
      AppendView(text);
    else
      MainOutMessage(text);
    return TCommandResult{code >= 0, code >= 0 ? 200 : 500, text};
  };
  // The number selects what ReloadExcle loads and has to match the loader's own numbering.
  if (id == "reload-itemdb") return reload(1, "信息：重新加载物品数据完成...", false);
  if (id == "reload-magicdb") return reload(16, "信息：重新加载技能数据完成...", false);
  if (id == "reload-monsterdb") return reload(2, "信息: 重新加载怪物数据库成功...", false);
  if (id == "reload-mondropitems") return reload(3, "信息：重新加载爆率信息完成...", false);
  if (id == "reload-suit") return reload(20, "信息: 重新加载套装数据库成功...", false);
  if (id == "reload-buff") return reload(21, "Buff重新加载成功..", true);
  if (id == "reload-shop") return reload(5, "信息：重新加载商城道具完成...", false);
  if (id == "reload-weaponlv") return reload(25, "科瓦斯武器升级重新加载完成..", true);
  if (id == "reload-allnpc") return reload(99, "所有NPC重新加载成功..", true);
  if (id == "reload-droplimit") return reload(17, "信息: 重新加载掉落配置成功...", false);
  if (id == "reload-addpoint") return reload(18, "信息: 重新加载加点配置成功...", false);
  if (id == "reload-custommagic") {
    std::string text;
    // Starts negative, so that a load that throws before giving a code is answered as a failure.
    int code = -1;
    try {
      code = m_parts.Loader->RunLoad(TLoadId::LoadCustomMagicDB);
      text = StrFormat("加载自定义技能数据成功...[%d]", code);
    } catch (const std::exception&) {
      text = "加载自定义技能数据列表异常..";
    }
    // The prefix test separates the two failures. A returned -2 has left the success text in
    // place, which is replaced here; after an exception the text already names the error and is
    // kept.
    if (code < 0 && text.rfind("加载自定义技能数据成功", 0) == 0)
      text = StrFormat("%s重新加载失败.Code= %d (见 Log/ 中的日志)", cmd->caption, code);
    AppendView(text);
    return {code >= 0, code >= 0 ? 200 : 500, text};
  }
  if (id == "reload-conf") {
    // A form still open in a browser holds values read before the reload:
    // its lease ends first, so that its next save is refused.
    VoidConsoleLeases(std::string("已执行 ") + kReloadMenu + " › " + cmd->caption + " (重新读取 GlobalVal.ini)");
    const bool ok = LoadGrobalConfig();
    return {ok, ok ? 200 : 500,
            ok ? "信息：重新加载 GlobalVal.ini 完成..." : "重新加载 GlobalVal.ini 时出错 (见 Log/ 中的错误日志)"};
  }
  if (id == "reload-notice") return ReloadNotice();
  // The reloads below run on other threads: the answer says where it went;
  // their outcome shows in the log view.
  if (id == "reload-castle") {
    // The main loop exists only from a later step of StartTimerTimer than StartService, so the
    // service can count as running while this is still null.
    if (!m_mainRun) return {false, 409, "主循环没有在运行, 没有重新加载"};
    // OnMsg does the reload on the main loop's own thread, hence the 202: accepted, not yet done.
    m_mainRun->PostMsg(TM_RELOADCASTLE);
    return {true, 202, "已交给主循环重新加载城堡配置, 结果见日志"};
  }
  if (id == "reload-antirobot") {
    // Unlike its neighbours this load runs right here, so the answer is its outcome, 200 or 500.
    const int code = m_parts.Loader->RunLoad(TLoadId::LoadAntiRobotQuestion);
    std::string text = code >= 0 ? std::string("信息：重新加载答题系统完成...")
                                 : StrFormat("%s重新加载失败.Code= %d (见 Log/ 中的日志)", cmd->caption, code);
    MainOutMessage(text);
    return {code >= 0, code >= 0 ? 200 : 500, text};
  }
  if (id == "reload-qfunction" || id == "reload-qmanage") {
    // The second argument tells the world threads which of the two scripts is meant: 0 for
    // reload-qfunction, 1 for reload-qmanage.
    PostToWorldThreads(TM_RELOADNPC, id == "reload-qfunction" ? 0 : 1);
    return {true, 202, kPostedToWorlds};
  }
  if (id == "reload-robot") {
    for (IWorldThreadView* w : m_parts.World->WorldThreads())
      if (w->Tid() == 0) {
        // Only the world thread numbered 0 gets these two messages, and the search ends with it.
        // Without such a thread the command still answers 200, with a text saying that nothing was
        // reloaded.
        w->PostMsg(TM_RELOADNPC, 15, nullptr);
        w->PostMsg(TM_RELOADNPC, 18, nullptr);
        return {true, 202, "已交给 0 号世界线程重新加载, 结果见日志"};
      }
    return {true, 200, "没有 0 号世界线程, 没有重新加载"};
  }
  if (id == "reload-luafunc" || id == "reload-luacond") return ReloadLuaList(id == "reload-luacond");
  // Reached only by an id that is listed in MenuCommands but has no branch above.
  return {false, 400, kUnknownCommand};
}

}  // namespace quarn
