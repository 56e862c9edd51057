// The main window's menu entries as commands of the console.
#include "config/ConfigStore.h"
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

const std::vector<TMenuCommand>& MenuCommands() {
  static const std::vector<TMenuCommand> list = {
      {"start", "启动服务", false},
      {"stop", "关闭服务", true},
      {"clearlog", "清除日志", true},
      {"reload-itemdb", "物品数据", false},
      {"reload-magicdb", "技能数据", false},
      {"reload-custommagic", "自定义技能数据", false},
      {"reload-monsterdb", "怪物数据", false},
      {"reload-mondropitems", "重载爆率", false},
      {"reload-suit", "重载套装", false},
      {"reload-conf", "参数设置", false},
      {"reload-notice", "公告信息", false},
      {"reload-castle", "科瓦斯配置", false},
      {"reload-buff", "Buff", false},
      {"reload-shop", "商城数据", false},
      {"reload-weaponlv", "科瓦斯武器升级", false},
      {"reload-antirobot", "答题系统", false},
      {"reload-qfunction", "QFunction", false},
      {"reload-qmanage", "QManage", false},
      {"reload-robot", "重载机器人", false},
      {"reload-allnpc", "所有NPC", false},
      {"reload-droplimit", "重载掉落限制", false},
      {"reload-addpoint", "重载加点配置", false},
      {"reload-luafunc", "Lua函数库", false},
      {"reload-luacond", "Lua条件函数库", false},
      {"exit", "退出程序", true},
  };
  return list;
}

void TFrmMain::PostToWorldThreads(std::uint32_t n, std::uint64_t lParam) {
  for (IWorldThreadView* w : m_parts.World->WorldThreads()) w->PostMsg(n, lParam, nullptr);
}

void TFrmMain::ReloadNotice() {
  AppendView("正在重新加载游戏公告提示信息...");
  bool ok = m_sideLists &&
            m_sideLists->LoadLineNotice(ProgramPath(g_DataConfig->sNoticeDir).string() + "LineNotice.txt");
  AppendView(ok ? "成功加载游戏公告提示信息..." : "重新加载游戏公告提示信息时出错.");
  AppendView("正在重新加载欢迎公告提示信息...");
  ok = m_notices && m_notices->ReloadNotice();
  AppendView(ok ? "成功加载欢迎公告提示信息..." : "重新加载欢迎公告提示信息时出错.");
}

void TFrmMain::ReloadLuaList(bool cond) {
  std::vector<std::string> list;
  int code = m_parts.Loader->LoadLuaList(cond, list);
  if (code < 0) {
    // The old list stays in use; the new one is dropped.
    AppendView(std::string(cond ? "LuaCond条件函数列表信息加载失败.Code= " : "LuaFunc函数列表信息加载失败.Code= ") +
               std::to_string(code));
    return;
  }
  m_parts.Loader->SwapLuaList(cond, std::move(list));
  AppendView(cond ? "成功加载LuaCond条件函数列表信息.." : "成功加载LuaFunc函数列表信息..");
  PostToWorldThreads(TM_RELOADNPC, cond ? 20 : 19);
}

TCommandResult TFrmMain::RunCommand(const std::string& id, bool confirm, const std::string& who, bool force) {
  const TMenuCommand* cmd = nullptr;
  for (auto& c : MenuCommands())
    if (id == c.id) cmd = &c;
  if (!cmd) return {false, 400, "unknown command"};
  if (id == "stop" || id == "exit") return CloseRequest(confirm, false, who, force);
  if (cmd->confirm && !confirm) return {false, 409, "是否确定清除日志信息?"};
  bool running = m_boServiceStarted && !m_boServiceStopped && !g_boExitServer.load();
  if (id == "start") {
    if (m_boServiceStarted) return {false, 409, "the service is already started"};
    return {StartService(), 200, "StartService"};
  }
  if (id == "clearlog") {
    std::lock_guard<std::mutex> lk(m_viewMu);
    m_view.clear();
    return {true, 200, "log view cleared"};
  }
  if (!running) return {false, 409, "the service is not running"};
  auto reload = [&](int n, const char* done, bool view) {
    m_parts.Loader->ReloadExcle(n);
    if (view)
      AppendView(done);
    else
      MainOutMessage(done);
    return TCommandResult{true, 200, done};
  };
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
    try {
      int code = m_parts.Loader->RunLoad(TLoadId::LoadCustomMagicDB);
      AppendView(StrFormat("加载自定义技能数据成功...[%d]", code));
    } catch (const std::exception&) {
      AppendView("加载自定义技能数据列表异常..");
    }
    return {true, 200, "LoadCustomMagicDB"};
  }
  if (id == "reload-conf") return {LoadGrobalConfig(), 200, "LoadGrobalConfig"};
  if (id == "reload-notice") {
    ReloadNotice();
    return {true, 200, "notices reloaded"};
  }
  if (id == "reload-castle") {
    if (m_mainRun) m_mainRun->PostMsg(TM_RELOADCASTLE);
    return {true, 202, "castle reload posted to the main loop"};
  }
  if (id == "reload-antirobot") {
    m_parts.Loader->RunLoad(TLoadId::LoadAntiRobotQuestion);
    MainOutMessage("信息：重新加载答题系统完成...");
    return {true, 200, "LoadAntiRobotQuestion"};
  }
  if (id == "reload-qfunction" || id == "reload-qmanage") {
    PostToWorldThreads(TM_RELOADNPC, id == "reload-qfunction" ? 0 : 1);
    return {true, 202, "posted to every world thread"};
  }
  if (id == "reload-robot") {
    for (IWorldThreadView* w : m_parts.World->WorldThreads())
      if (w->Tid() == 0) {
        w->PostMsg(TM_RELOADNPC, 15, nullptr);
        w->PostMsg(TM_RELOADNPC, 18, nullptr);
        return {true, 202, "posted to world thread 0"};
      }
    return {true, 200, "no world thread numbered 0"};
  }
  if (id == "reload-luafunc" || id == "reload-luacond") {
    ReloadLuaList(id == "reload-luacond");
    return {true, 200, "Lua list reload"};
  }
  return {false, 400, "unknown command"};
}

}  // namespace quarn
