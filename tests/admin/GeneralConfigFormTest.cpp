// The basic settings form: nothing in force while typing; each page's Save
// checks its values in order, and the first failure names its value,
// writes nothing and keeps the form marked; a passing Save writes its group
// (never the gate pair) and leaves the whole form clean.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "admin/paramform/ParamForm.h"
#include "admin/paramform/ParamForms.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/globals/ProgramDir.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using G = TGameConfig;

class GeneralConfigFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramDir(dir.path());
    g_DataConfig.Create(dir.path().string());
    for (const char* d : {"GuildBase/Guilds", "ShareV", "ConLog", "Envir/Castle", "Map", "Notice", "Plug"})
      std::filesystem::create_directories(dir / d);
    dir.Write("GuildBase/GuildList.txt", "");
    ASSERT_TRUE(g_DataConfig.Modify([](G& c) {
      c.sPlugDir = ".\\Plug\\";
      c.sGateAddr = "127.0.0.1";
      c.nGatePort = 5000;
    }));
    std::unique_ptr<IAdminForm> f = MakeGeneralConfigForm();
    form.reset(dynamic_cast<TParamForm*>(f.release()));
    form->Open();
  }
  void TearDown() override { SetProgramDir({}); }
  TForm& F() { return form->Form(); }
  // The last error box: its text and focus ("" when none).
  std::pair<std::string, std::string> LastError() {
    if (F().Dialogs().empty()) return {};
    const TFormDialog& d = F().Dialogs().back();
    return {d.text, d.focus};
  }
  bool SetupExists() { return std::filesystem::exists(dir / "!Setup.txt"); }

  test::TempDir dir;
  std::unique_ptr<TParamForm> form;
};

TEST_F(GeneralConfigFormTest, OpensCleanOnTheNetworkPageAndTypingStoresNothing) {
  EXPECT_EQ(F().ActivePage("PageControl"), "NetWorkSheet");
  for (const char* b : {"ButtonNetWorkSave", "ButtonServerInfoSave", "ButtonShareDirSave"})
    EXPECT_FALSE(F().At(b).enabled) << b;
  EXPECT_EQ(F().At("EditServerIndex").text, "0");
  EXPECT_EQ(F().At("EditGatePort").text, "5000");
  const TGameConfig* before = g_DataConfig.Get();
  F().SetText("EditIDSPort", "7000");
  EXPECT_EQ(g_DataConfig.Get(), before);
  for (const char* b : {"ButtonNetWorkSave", "ButtonServerInfoSave", "ButtonShareDirSave"})
    EXPECT_TRUE(F().At(b).enabled) << b;
  // The hint colour marks nothing.
  form->uModValue();
  F().UserSelect("ColorBoxHint", 3);
  EXPECT_FALSE(form->boModValued());
}

// Ports and addresses: each bad value refused with its message and focus,
// nothing in force or written, the form still marked.
TEST_F(GeneralConfigFormTest, NetworkChecksRefuseBadPortsAndAddresses) {
  const struct {
    const char* edit;
    const char* text;
    const char* error;  // nullptr: passes
  } cases[] = {
      {"EditIDSPort", "0", nullptr},
      {"EditIDSPort", "65535", nullptr},
      {"EditIDSPort", "65536", "管理服务器端口设置错误！！！"},
      {"EditIDSPort", "-1", "管理服务器端口设置错误！！！"},
      {"EditIDSPort", "abc", "管理服务器端口设置错误！！！"},
      {"EditIDSPort", "6e4", "管理服务器端口设置错误！！！"},
      {"EditDBAddr", "0.0.0.0", nullptr},
      {"EditDBAddr", "1.2.3", "数据库服务器地址设置错误！！！"},
      {"EditDBAddr", "1.2.3.4.5", "数据库服务器地址设置错误！！！"},
      {"EditDBAddr", "1.2.3.256", "数据库服务器地址设置错误！！！"},
      {"EditGatePort", "70000", nullptr},  // read-only, never written: not checked
      {"EditMsgSrvPort", "", "游戏主服务器端口设置错误！！！"},
      {"EditMsgSrvAddr", "1.2.3", "游戏主服务器地址设置错误！！！"},
      {"EditMsgSrvAddr", "", nullptr},  // no main game server
      {"EditIDSAddr", "", "管理服务器地址设置错误！！！"},
  };
  for (const auto& c : cases) {
    SetUp();
    F().SetText("EditMsgSrvAddr", "127.0.0.1");
    F().SetText("EditMsgSrvPort", "7100");
    F().SetText(c.edit, c.text);
    const G before = *g_DataConfig;
    const std::string file = SetupExists() ? dir.Read("!Setup.txt") : std::string();
    F().At("ButtonNetWorkSave").onClick();
    if (!c.error) {
      EXPECT_TRUE(F().Dialogs().empty()) << c.edit << " " << c.text;
      EXPECT_TRUE(SetupExists());
      EXPECT_FALSE(form->boModValued());
      if (std::string(c.edit) == "EditMsgSrvAddr") EXPECT_EQ(g_DataConfig->sMsgSrvAddr, "");
      continue;
    }
    // A read-only box (the gate pair, set at start) takes no focus.
    const std::string focus = F().Usable(c.edit) ? c.edit : "";
    EXPECT_EQ(LastError(), std::make_pair(std::string(c.error), focus)) << c.text;
    EXPECT_EQ(SetupExists() ? dir.Read("!Setup.txt") : std::string(), file) << c.text;
    EXPECT_TRUE(form->boModValued());
    EXPECT_EQ(g_DataConfig->nIDSPort, before.nIDSPort);
    EXPECT_EQ(g_DataConfig->sDBAddr, before.sDBAddr);
  }
}

// Two bad values: the first in the page's order is named; once mended, the
// second; then the page is written, the gate pair is not.
TEST_F(GeneralConfigFormTest, FailuresComeOneByOneInOrderAndTheGatePairIsNeverWritten) {
  F().SetText("EditGatePort", "5001");
  F().SetText("EditLogServerPort", "x");
  F().SetText("EditIDSAddr", "300.1.1.1");
  F().SetText("EditMsgSrvAddr", "127.0.0.1");
  F().SetText("EditMsgSrvPort", "7100");
  F().At("ButtonNetWorkSave").onClick();
  EXPECT_EQ(LastError().first, "管理服务器地址设置错误！！！");
  F().SetText("EditIDSAddr", " 10.0.0.2 ");
  F().At("ButtonNetWorkSave").onClick();
  EXPECT_EQ(LastError().first, "日志服务器端口设置错误！！！");
  EXPECT_FALSE(SetupExists());
  F().SetText("EditLogServerPort", "10001");
  F().ClearDialogs();
  F().At("ButtonNetWorkSave").onClick();
  EXPECT_TRUE(F().Dialogs().empty());
  EXPECT_EQ(g_DataConfig->sIDSAddr, "10.0.0.2");
  EXPECT_EQ(g_DataConfig->nLogServerPort, 10001);
  EXPECT_EQ(g_DataConfig->nGatePort, 5000);
  const std::string setup = dir.Read("!Setup.txt");
  EXPECT_NE(setup.find("LogServerPort=10001"), std::string::npos) << setup;
  EXPECT_EQ(setup.find("GatePort"), std::string::npos) << setup;
  for (const char* b : {"ButtonNetWorkSave", "ButtonServerInfoSave", "ButtonShareDirSave"})
    EXPECT_FALSE(F().At(b).enabled) << b;
}

// The gate pair, which no Save writes, and the login and database servers,
// which the start takes from Setup.json only, are shown read-only with where
// they come from; the game name, which !Setup.txt gives at the start, says
// so; a page with no main game server (an empty address) saves.
TEST_F(GeneralConfigFormTest, GatePairIsReadOnlyAndThePageSavesWithoutAMainGameServer) {
  for (const char* e : {"EditGateAddr", "EditGatePort", "EditIDSAddr", "EditIDSPort", "EditDBAddr", "EditDBPort"}) {
    EXPECT_FALSE(F().Usable(e)) << e;
    EXPECT_TRUE(F().Showing(e)) << e;
  }
  EXPECT_EQ(F().At("LabelGateStartUp").parent, "GroupBoxGate");
  EXPECT_EQ(F().At("LabelIDSStartUp").parent, "GroupBoxIDS");
  EXPECT_EQ(F().At("LabelDBStartUp").parent, "GroupBoxDB");
  EXPECT_EQ(F().At("LabelGameNameSaved").parent, "GroupBoxGameBase");
  ASSERT_TRUE(g_DataConfig.Modify([](G& c) {
    c.sMsgSrvAddr.clear();
    c.nMsgSrvPort = 0;
  }));
  SetUp();
  EXPECT_EQ(F().At("EditMsgSrvAddr").text, "");
  F().SetText("EditLogServerPort", "10002");
  F().At("ButtonNetWorkSave").onClick();
  EXPECT_TRUE(F().Dialogs().empty()) << LastError().first;
  EXPECT_EQ(g_DataConfig->nLogServerPort, 10002);
  EXPECT_NE(dir.Read("!Setup.txt").find("LogServerPort=10002"), std::string::npos);
  EXPECT_FALSE(form->boModValued());
  // A start-up gate address the page's address rule would refuse (a name)
  // does not block the save: the read-only pair is not checked, nor written.
  SetUp();
  const std::string gate = g_DataConfig->sGateAddr;
  F().SetText("EditGateAddr", "localhost");
  F().SetText("EditLogServerPort", "10003");
  F().At("ButtonNetWorkSave").onClick();
  EXPECT_TRUE(F().Dialogs().empty()) << LastError().first;
  EXPECT_EQ(g_DataConfig->nLogServerPort, 10003);
  EXPECT_EQ(g_DataConfig->sGateAddr, gate);
}

TEST_F(GeneralConfigFormTest, GamePageChecksNameNumbersAndHiddenValues) {
  const struct {
    const char* edit;
    const char* text;
    const char* error;
    const char* focus;
  } cases[] = {
      {"EditGameName", "   ", "游戏名称设置错误！！！", "EditGameName"},
      {"EditGameName", "a\nb", "游戏名称设置错误！！！", "EditGameName"},
      {"EditServerIndex", "256", "服务器号设置错误！！！", "EditServerIndex"},
      {"EditServerNumber", "256", "服务器数设置错误！！！", "EditServerNumber"},
      {"EditTestGold", "1073741824", "开始金币设置错误！！！", ""},  // hidden: the focus stays
      {"EditUserFull", "10001", "上限人数设置错误！！！", ""},
  };
  for (const auto& c : cases) {
    SetUp();
    F().SetText(c.edit, c.text);
    F().At("ButtonServerInfoSave").onClick();
    EXPECT_EQ(LastError(), std::make_pair(std::string(c.error), std::string(c.focus))) << c.edit;
    EXPECT_FALSE(SetupExists());
  }
  SetUp();
  F().SetText("EditGameName", "  New World ");
  F().SetText("EditTestGold", "1073741823");
  F().SetChecked("CheckBoxServiceMode", true);
  F().At("ButtonServerInfoSave").onClick();
  EXPECT_TRUE(F().Dialogs().empty());
  EXPECT_EQ(g_DataConfig->sServerName, "New World");
  EXPECT_EQ(g_DataConfig->nTestGold, 1073741823);
  EXPECT_TRUE(g_DataConfig->boServiceMode);  // in force, not written by this group
  const std::string setup = dir.Read("!Setup.txt");
  EXPECT_EQ(setup.find("ServiceMode"), std::string::npos) << setup;
}

TEST_F(GeneralConfigFormTest, TestModeBoxEnablesItsEdits) {
  for (bool on : {false, true}) {
    F().SetChecked("CheckBoxTestServer", on);
    for (const char* e : {"EditTestLevel", "EditTestGold", "EditTestUserLimit"}) EXPECT_EQ(F().At(e).enabled, on);
  }
}

TEST_F(GeneralConfigFormTest, DirectoriesMustExistAndEndWithASeparator) {
  const struct {
    const char* edit;
    const char* text;
    const char* error;
  } cases[] = {
      {"EditGuildDir", ".\\GuildBase\\Guilds", "行会目录设置错误！！！"},
      {"EditGuildFile", ".\\GuildBase\\None.txt", "行会文件设置错误！！！"},
      {"EditVentureDir", ".\\Nowhere\\", "Venture目录设置错误！！！"},
      {"EditPlugDir", "", "插件目录设置错误！！！"},
  };
  for (const auto& c : cases) {
    SetUp();
    F().SetText(c.edit, c.text);
    F().At("ButtonShareDirSave").onClick();
    EXPECT_EQ(LastError(), std::make_pair(std::string(c.error), std::string(c.edit))) << c.text;
    EXPECT_FALSE(SetupExists());
  }
  SetUp();
  F().SetText("EditMapDir", "./Map/");
  F().At("ButtonShareDirSave").onClick();
  EXPECT_TRUE(F().Dialogs().empty()) << LastError().first;
  EXPECT_EQ(g_DataConfig->sMapDir, "./Map/");
  EXPECT_TRUE(SetupExists());
}

TEST_F(GeneralConfigFormTest, PageChangeAfterAnEditAsks) {
  F().SetText("EditIDSPort", "7001");
  EXPECT_FALSE(F().UserSelectPage("PageControl", 1));
  ASSERT_FALSE(F().Dialogs().empty());
  EXPECT_TRUE(F().Dialogs().back().question);
  F().Answer(F().Dialogs().back().id, true);
  EXPECT_FALSE(form->boModValued());
  EXPECT_EQ(F().At("EditIDSPort").text, "7001");
  EXPECT_NE(g_DataConfig->nIDSPort, 7001);
}

}  // namespace
}  // namespace quarn
