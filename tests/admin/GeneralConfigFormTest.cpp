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
    Reopen();
  }
  // A new form over the settings in force.
  void Reopen() {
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
  F().SetText("EditServerNumber", "7");
  EXPECT_EQ(g_DataConfig.Get(), before);
  for (const char* b : {"ButtonServerInfoSave", "ButtonShareDirSave"}) EXPECT_TRUE(F().At(b).enabled) << b;
  EXPECT_FALSE(F().At("ButtonNetWorkSave").enabled);  // nothing of its page can be edited
  // The hint colour marks nothing, and the note beside it says no Save
  // keeps it.
  form->uModValue();
  F().UserSelect("ColorBoxHint", 3);
  EXPECT_FALSE(form->boModValued());
  EXPECT_EQ(F().At("LabelHintNotSaved").parent, F().At("ColorBoxHint").parent);
  EXPECT_NE(F().At("LabelHintNotSaved").caption.find("不会保存"), std::string::npos);
}

// Every endpoint of the network page is shown read-only with where it
// comes from (the files' real paths): the gate, login and database servers
// from Setup.json, the game-log link from its "Logger-Service" (the boxes
// show that link, the one the server opens), the main game server from
// !Setup.txt, which nothing reads. So the page has nothing to check: host
// names and IPv6 addresses in force block no save.
TEST_F(GeneralConfigFormTest, NetworkPageShowsEveryEndpointReadOnlyWithItsSource) {
  ASSERT_TRUE(g_DataConfig.Modify([](G& c) {
    c.sIDSAddr = "login.example";
    c.sDBAddr = "::1";
    c.sLogDBIpAddr = "10.0.0.9";
    c.nLogDBPort = 7001;
    c.sLogServerAddr = "127.0.0.1";  // what an old !Setup.txt holds: unused
    c.nLogServerPort = 10000;
  }));
  Reopen();
  for (const char* e : {"EditGateAddr", "EditGatePort", "EditIDSAddr", "EditIDSPort", "EditDBAddr", "EditDBPort",
                        "EditLogServerAddr", "EditLogServerPort", "EditMsgSrvAddr", "EditMsgSrvPort"}) {
    EXPECT_FALSE(F().Usable(e)) << e;
    EXPECT_TRUE(F().Showing(e)) << e;
  }
  EXPECT_EQ(F().At("EditLogServerAddr").text, "10.0.0.9");
  EXPECT_EQ(F().At("EditLogServerPort").text, "7001");
  const std::string json = ProgramPath("Setup.json").string();
  const struct {
    const char* label;
    const char* group;
    std::string says;
  } labels[] = {
      {"LabelGateStartUp", "GroupBoxGate", json + " 的 \"Iocp-Service\""},
      {"LabelIDSStartUp", "GroupBoxIDS", json + " 的 \"Ssid-Service\""},
      {"LabelDBStartUp", "GroupBoxDB", json + " 的 \"DGate-Service\""},
      {"LabelLogStartUp", "GroupBoxLog", json + " 的 \"Logger-Service\""},
      {"LabelMsgSrvUnused", "GroupBoxMsgSrv", ProgramPath("!Setup.txt").string() + " 的 [Server] MsgSrvAddr"},
      {"LabelGameNameSaved", "GroupBoxGameBase", json + " 的 ServerName"},
  };
  for (const auto& l : labels) {
    EXPECT_EQ(F().At(l.label).parent, l.group) << l.label;
    EXPECT_NE(F().At(l.label).caption.find(l.says), std::string::npos) << F().At(l.label).caption;
    EXPECT_EQ(F().At(l.label).caption.find(".\\"), std::string::npos) << F().At(l.label).caption;
  }
  // A change anywhere else leaves the network page's Save as it was: the
  // other pages save while host names are in force.
  F().SetText("EditServerNumber", "3");
  F().At("ButtonServerInfoSave").onClick();
  EXPECT_TRUE(F().Dialogs().empty()) << LastError().first;
  EXPECT_EQ(g_DataConfig->nServerNumber, 3);
  EXPECT_FALSE(F().At("ButtonNetWorkSave").enabled);
  // Its Save stays off for good; run anyway, it refuses nothing: its group
  // is written from the values in force, never from a box.
  F().At("ButtonNetWorkSave").onClick();
  EXPECT_TRUE(F().Dialogs().empty()) << LastError().first;
  EXPECT_EQ(g_DataConfig->sIDSAddr, "login.example");
  EXPECT_EQ(g_DataConfig->nLogServerPort, 10000);
  EXPECT_EQ(dir.Read("!Setup.txt").find("GatePort"), std::string::npos);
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
  F().SetText("EditServerNumber", "7");
  EXPECT_FALSE(F().UserSelectPage("PageControl", 2));
  ASSERT_FALSE(F().Dialogs().empty());
  EXPECT_TRUE(F().Dialogs().back().question);
  F().Answer(F().Dialogs().back().id, true);
  EXPECT_FALSE(form->boModValued());
  EXPECT_EQ(F().At("EditServerNumber").text, "7");
  EXPECT_NE(g_DataConfig->nServerNumber, 7);
}

}  // namespace
}  // namespace quarn
