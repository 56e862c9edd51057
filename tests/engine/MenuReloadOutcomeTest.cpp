// The console's reload buttons answer with the outcome of their reload: a
// load that fails is reported as failed, with its code, and the log view
// says the same.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/ConfigStore.h"
#include "engine/StartupPartsDouble.h"
#include "engine/startup/FrmMain.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/globals/ProgramDir.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

class MenuReloadOutcome : public ::testing::Test {
 protected:
  void SetUp() override {
    test::PrepareMainWindowDir(dir);
    frm = std::make_unique<TFrmMain>(p.parts, loop);
    frm->FormCreate();
    frm->StartTimerTimer();
    ASSERT_EQ(frm->Stage(), TServerStage::Serving);
  }
  void TearDown() override {
    // The ordered stop ends the main loop's thread before the window goes.
    if (frm) EXPECT_EQ(frm->RunCommand("stop", true, "t", true).status, 200);
    frm.reset();
    SetProgramDir({});
    g_boExitServer = false;
    boStartReady = false;
  }
  std::string View() {
    std::uint64_t next = 0;
    std::string all;
    for (auto& l : frm->LogView(0, next)) all += l + "\n";
    return all;
  }
  test::TempDir dir;
  test::PartsDouble p;
  TMainWindowLoop loop;
  std::unique_ptr<TFrmMain> frm;
};

TEST_F(MenuReloadOutcome, EachTableReloadAnswersWithItsCode) {
  struct Case {
    const char* command;
    int group;         // ReloadExcle's group number
    const char* done;  // the text of a reload that worked
  };
  const Case cases[] = {
      {"reload-itemdb", 1, "信息：重新加载物品数据完成..."},
      {"reload-magicdb", 16, "信息：重新加载技能数据完成..."},
      {"reload-monsterdb", 2, "信息: 重新加载怪物数据库成功..."},
      {"reload-mondropitems", 3, "信息：重新加载爆率信息完成..."},
      {"reload-suit", 20, "信息: 重新加载套装数据库成功..."},
      {"reload-buff", 21, "Buff重新加载成功.."},
      {"reload-shop", 5, "信息：重新加载商城道具完成..."},
      {"reload-weaponlv", 25, "科瓦斯武器升级重新加载完成.."},
      {"reload-allnpc", 99, "所有NPC重新加载成功.."},
      {"reload-droplimit", 17, "信息: 重新加载掉落配置成功..."},
      {"reload-addpoint", 18, "信息: 重新加载加点配置成功..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    p.loader->reloadCodes[c.group] = 3;
    TCommandResult ok = frm->RunCommand(c.command, false, "t");
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.message, c.done);

    p.loader->reloadCodes[c.group] = -2;
    TCommandResult failed = frm->RunCommand(c.command, false, "t");
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.status, 500);
    EXPECT_NE(failed.message.find("重新加载失败.Code= -2"), std::string::npos) << failed.message;
    EXPECT_EQ(failed.message.find(c.done), std::string::npos);
  }
}

TEST_F(MenuReloadOutcome, LoadsOutsideTheTableGroupsAnswerWithTheirOutcome) {
  // The anti-robot questions and the custom magic: their load's code.
  p.loader->codes[TLoadId::LoadAntiRobotQuestion] = -1;
  TCommandResult r = frm->RunCommand("reload-antirobot", false, "t");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("Code= -1"), std::string::npos);
  p.loader->codes[TLoadId::LoadAntiRobotQuestion] = 4;
  EXPECT_TRUE(frm->RunCommand("reload-antirobot", false, "t").ok);

  p.loader->codes[TLoadId::LoadCustomMagicDB] = -3;
  r = frm->RunCommand("reload-custommagic", false, "t");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("Code= -3"), std::string::npos) << r.message;
  p.loader->codes[TLoadId::LoadCustomMagicDB] = 7;
  r = frm->RunCommand("reload-custommagic", false, "t");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.message, "加载自定义技能数据成功...[7]");

  // The Lua lists: a failed load keeps the old list and says so.
  p.loader->luaCode = -2;
  r = frm->RunCommand("reload-luacond", false, "t");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "LuaCond条件函数列表信息加载失败.Code= -2");
  p.loader->luaCode = 1;
  r = frm->RunCommand("reload-luacond", false, "t");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.message, "成功加载LuaCond条件函数列表信息..");

  // The notices: without the rolling notice file the reload fails.
  std::filesystem::remove(dir / "Notice/LineNotice.txt");
  r = frm->RunCommand("reload-notice", false, "t");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("重新加载游戏公告提示信息时出错."), std::string::npos) << r.message;
  dir.Write("Notice/LineNotice.txt", "");
  r = frm->RunCommand("reload-notice", false, "t");
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_NE(View().find("成功加载游戏公告提示信息..."), std::string::npos);
}

// The status line's addresses are in the console's language, made while
// the settings are there: the page shows them through the stop too.
TEST_F(MenuReloadOutcome, TheStatusLineNamesThePeersInTheConsolesLanguage) {
  frm->Timer1Timer();
  const TFrmMain::TLinkStatus ls = frm->LinkStatus();
  ASSERT_TRUE(ls.bKnown);
  EXPECT_EQ(ls.sPeerText, StrFormat("数据库服务器 %s:%d, 登录服务器 %s:%d", g_DataConfig->sDBAddr.c_str(),
                                    g_DataConfig->nDBPort, g_DataConfig->sIDSAddr.c_str(), g_DataConfig->nIDSPort));
}

// Every answer the main page shows is in the console's language.
TEST_F(MenuReloadOutcome, EveryAnswerIsInTheConsolesLanguage) {
  const struct {
    const char* command;
    bool confirm;
    int status;
    const char* said;
  } cases[] = {
      {"start", false, 409, "服务已经启动"},
      {"no-such-command", false, 400, "没有这个命令"},
      {"clearlog", false, 409, "是否确定清除日志信息?"},
      {"clearlog", true, 200, "日志已清除"},
      {"reload-qfunction", false, 202, "已交给每个世界线程重新加载, 结果见日志"},
      {"reload-qmanage", false, 202, "已交给每个世界线程重新加载, 结果见日志"},
      {"reload-castle", false, 202, "已交给主循环重新加载城堡配置, 结果见日志"},
      {"reload-robot", false, 200, "没有 0 号世界线程, 没有重新加载"},  // the double has none
      {"stop", false, 409, "是否确认关闭游戏服务器？"},
  };
  for (const auto& c : cases) {
    const TCommandResult r = frm->RunCommand(c.command, c.confirm, "t");
    EXPECT_EQ(r.status, c.status) << c.command;
    EXPECT_EQ(r.message, c.said) << c.command;
  }
  p.loader->reloadCodes[1] = -4;
  EXPECT_EQ(frm->RunCommand("reload-itemdb", false, "t").message,
            "物品数据重新加载失败.Code= -4 (继续使用原有数据, 见 Log/ 中的日志)");
  EXPECT_EQ(frm->RunCommand("stop", true, "t", true).message, "正在停止服务器");
  EXPECT_EQ(frm->RunCommand("reload-itemdb", false, "t").message, "服务没有在运行, 命令没有执行");
  frm.reset();
}

}  // namespace
}  // namespace quarn
