// The dummy player form: its opening (Save disabled, the name list and its
// caption, the auto flag shown), "开始登陆" against a real dummy service
// (too few names, an unknown map, twice, online and queued names skipped,
// the automatic flag, a seeded draw reaching the last name) and "停止登陆";
// edits reaching the service's own settings copy.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "admin/paramform/ParamForm.h"
#include "admin/paramform/ParamForms.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "engine/user/UserDummies.h"
#include "foundation/globals/ProcessGlobals.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using G = TGameConfig;

class DummyFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_DataConfig.Create(dir.path().string());
    ASSERT_TRUE(g_DataConfig.Modify([](G& c) {
      c.sDummyMapName = "0";
      c.nDummyLoginCount = 1;
    }));
    g_DummyAutoLogOn = false;
  }
  void TearDown() override { g_DummyAutoLogOn = false; }
  std::unique_ptr<TParamForm> Open() {
    TDummyFormSeams s;
    s.service = [this] { return &service; };
    s.online = [this](std::string_view n) { return online.count(std::string(n)) != 0; };
    s.mapExists = [](std::string_view n) { return n == "0"; };
    s.names = [this] { return names; };
    s.databaseUp = [this] { return databaseUp; };
    s.random = [this](std::int32_t n) {
      draws.push_back(n);
      return pick < 0 ? n - 1 : pick;
    };
    std::unique_ptr<IAdminForm> f = MakeDummyForm(std::move(s));
    std::unique_ptr<TParamForm> form(dynamic_cast<TParamForm*>(f.release()));
    form->Open();
    return form;
  }
  // The names queued, in order (the service hands them out one by one).
  std::vector<std::string> Queued() {
    std::vector<std::string> out;
    for (const char* n : {"A", "B", "C", "D"})
      if (service.FindDummyLogon(n)) out.push_back(n);
    return out;
  }

  test::TempDir dir;
  TDummyService service{nullptr, {}, {}};
  // The settings as the service's next pass takes them over (the form posts
  // them: the service runs on the main run thread).
  const TDummySettings& Taken() {
    service.HasWork();
    return service.Settings();
  }
  std::vector<std::string> names = {"A", "B", "C"};
  std::set<std::string> online;
  bool databaseUp = true;
  std::int32_t pick = 0;  // < 0: the last index
  std::vector<std::int32_t> draws;
};

TEST_F(DummyFormTest, OpensCleanWithTheNameList) {
  g_DummyAutoLogOn = true;
  auto form = Open();
  TForm& f = form->Form();
  EXPECT_FALSE(f.At("ButtonSave").enabled);
  EXPECT_EQ(f.At("ListBoxDummyName").items, names);
  EXPECT_EQ(f.At("GroupBoxDummyNames").caption, "名称列表 3");
  EXPECT_EQ(f.At("CheckBox1").value, 1);
  names.clear();
  auto empty = Open();
  EXPECT_EQ(empty->Form().At("GroupBoxDummyNames").caption, "名称列表 0");
  empty->Form().At("Button1").onClick();
  EXPECT_TRUE(empty->Form().Dialogs().empty());
  EXPECT_EQ(service.PendingCount(), 0u);
}

TEST_F(DummyFormTest, StartQueuesDrawnNamesOnceAndRefusesBadRequests) {
  auto form = Open();
  TForm& f = form->Form();
  form->BeginRequest("test");
  f.At("Button1").onClick();
  EXPECT_EQ(Queued(), std::vector<std::string>{"A"});
  EXPECT_EQ(form->Said(), "已排队 1 个假人登录");
  form->BeginRequest("test");
  f.At("Button1").onClick();  // twice: none queued twice
  EXPECT_EQ(service.PendingCount(), 1u);
  EXPECT_EQ(form->Said(), "没有假人登录: 名称已在线或已在登录队列中");

  // Too few names, then an unknown map: refused, nothing queued.
  f.SetValue("SpinLoginCount", 4);
  f.At("Button1").onClick();
  ASSERT_FALSE(f.Dialogs().empty());
  EXPECT_EQ(f.Dialogs().back().text, "角色名称不足！");
  EXPECT_EQ(service.PendingCount(), 1u);
  f.SetValue("SpinLoginCount", 3);
  f.SetText("EditMapName", "nowhere");
  f.At("Button1").onClick();
  EXPECT_EQ(f.Dialogs().back().text, "出生地设置错误！");
  EXPECT_EQ(f.Dialogs().back().focus, "EditMapName");
  EXPECT_EQ(service.PendingCount(), 1u);

  // A map name with a line break changes nothing.
  f.SetText("EditMapName", "0");
  form->BeginRequest("test");
  f.SetText("EditMapName", "0\n1");
  EXPECT_EQ(form->FailStatus(), 400);
  EXPECT_EQ(g_DataConfig->sDummyMapName, "0");
  EXPECT_EQ(Taken().sDummyMapName, "0");

  // Online and queued names are skipped; the draw covers the last name.
  online = {"B"};
  pick = -1;
  draws.clear();
  f.At("Button1").onClick();
  EXPECT_EQ(Queued(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(draws, (std::vector<std::int32_t>{3, 3, 3}));
  pick = 1;
  f.At("Button1").onClick();
  EXPECT_EQ(service.PendingCount(), 2u);
}

// Without the database server the log-ons are queued, and the page says
// that none can come in before the server is linked.
TEST_F(DummyFormTest, StartWithoutTheDatabaseServerSaysWhyNobodyComes) {
  databaseUp = false;
  auto form = Open();
  form->BeginRequest("test");
  form->Form().At("Button1").onClick();
  EXPECT_EQ(service.PendingCount(), 1u);
  EXPECT_EQ(form->Said(), "已排队 1 个假人登录, 但数据库服务器未连接: 连接之前假人无法登录");
}

TEST_F(DummyFormTest, AutomaticFlagQueuesNothingAndStopClearsOnlyTheFlag) {
  auto form = Open();
  TForm& f = form->Form();
  f.SetValue("SpinLoginCount", 2);
  f.SetChecked("CheckBox1", true);
  f.At("Button1").onClick();
  EXPECT_TRUE(g_DummyAutoLogOn.load());
  EXPECT_EQ(g_DataConfig->nDummyLoginCount, 2);
  EXPECT_EQ(Taken().nDummyLoginCount, 2);
  EXPECT_EQ(service.PendingCount(), 0u);
  f.SetChecked("CheckBox1", false);
  f.At("Button1").onClick();
  EXPECT_EQ(service.PendingCount(), 1u);  // "A" twice: queued once
  f.At("Button2").onClick();
  EXPECT_FALSE(g_DummyAutoLogOn.load());
  EXPECT_EQ(service.PendingCount(), 1u);
}

TEST_F(DummyFormTest, EditsReachTheServiceAndTheSaveWritesTheGroup) {
  TDummySettings posted = service.Settings();
  posted.nDummyLoginRand = 7;  // a script's spread, kept
  service.SetSettings(posted);
  auto form = Open();
  TForm& f = form->Form();
  f.SetText("EditMapName", "0");
  f.SetText("EditMapName", "3");
  EXPECT_EQ(Taken().sDummyMapName, "3");
  f.SetValue("SpinMapX", 120);
  f.UserSelect("RadioDummyJob", 1);
  EXPECT_EQ(Taken().nDummyMapX, 120);
  EXPECT_EQ(Taken().nDummyJob, 1);
  EXPECT_EQ(Taken().nDummyLoginRand, 7);
  f.SetChecked("CheckBoxDummyRecallHero", true);
  EXPECT_TRUE(g_DataConfig->boDummyRecallHero);
  EXPECT_TRUE(f.At("ButtonSave").enabled);
  f.At("ButtonSave").onClick();
  EXPECT_EQ(form->FailStatus(), 0) << form->FailText();
  const std::string setup = dir.Read("!Setup.txt");
  EXPECT_NE(setup.find("=120"), std::string::npos) << setup;
  EXPECT_EQ(setup.find("DummyRecallHero"), std::string::npos) << setup;
  EXPECT_FALSE(f.At("ButtonSave").enabled);
}

}  // namespace
}  // namespace quarn
