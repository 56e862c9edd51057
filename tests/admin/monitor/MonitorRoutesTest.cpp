// The live views behind the console's form endpoints: their menu entries,
// the monitor's timer and row choice, the hand-over to the info form, a
// void lease and a world thread that never answers.
#include <nlohmann/json.hpp>

#include "MonitorKit.h"
#include "admin/console/AdminConsole.h"
#include "engine/console/ConsoleRoutes.h"

namespace quarn::test {
namespace {

using json = nlohmann::json;

class MonitorRoutes : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    ann = Stand(one, mapA.get(), "Ann", 9);
    RegisterMonitorForms([this] { return seams; });
  }
  void TearDown() override {
    // The registry outlives the fixture: its forms forget these threads.
    RegisterMonitorForms([] { return TMonitorSeams{}; });
    MonitorTest::TearDown();
  }
  json Ask(const std::string& op, const json& body, int& status) {
    TAdminReply r = AdminFormRequest(op, body.dump(), "tester");
    status = r.status;
    return json::parse(r.body, nullptr, false);
  }
  TPlayObject* ann = nullptr;
};

TEST_F(MonitorRoutes, MenusTimerRowChoiceAndTheHandOverToTheInfoForm) {
  std::map<std::string, std::string> menus;
  for (const TConsoleMenuEntry& e : ConsoleMenuEntries()) menus[e.id] = e.menu + "/" + e.caption;
  EXPECT_EQ(menus["form:castle"], "管理/城堡管理");
  EXPECT_EQ(menus["form:players"], "查看/在线人数");
  EXPECT_EQ(menus["form:sessions"], "查看/全局会话");
  EXPECT_EQ(menus["form:levels"], "查看/等级属性");
  EXPECT_EQ(menus.count("form:playerinfo"), 0u);

  int st = 0;
  const json open = Ask("open", {{"form", "players"}}, st);
  ASSERT_EQ(st, 200) << open.dump();
  EXPECT_EQ(open["timerMs"], 1000);
  const std::string lease = open["lease"];
  // A row under the header only.
  Ask("change", {{"form", "players"}, {"lease", lease}, {"control", "GridHuman"}, {"row", 0}, {"select", true}}, st);
  EXPECT_EQ(st, 400);
  Ask("change", {{"form", "players"}, {"lease", lease}, {"control", "GridHuman"}, {"row", 9}, {"select", true}}, st);
  EXPECT_EQ(st, 400);
  const json chose =
      Ask("change", {{"form", "players"}, {"lease", lease}, {"control", "GridHuman"}, {"row", 1}, {"select", true}}, st);
  ASSERT_EQ(st, 200) << chose.dump();
  EXPECT_EQ(chose["changed"][0]["row"], 1);
  const json view = Ask("press", {{"form", "players"}, {"lease", lease}, {"control", "ButtonView"}}, st);
  ASSERT_EQ(st, 200) << view.dump();
  EXPECT_EQ(view["openForm"], "playerinfo");
  // A double click on a row opens it the same way; the header row is refused.
  const json dbl =
      Ask("dblclick", {{"form", "players"}, {"lease", lease}, {"control", "GridHuman"}, {"row", 1}}, st);
  ASSERT_EQ(st, 200) << dbl.dump();
  EXPECT_EQ(dbl["openForm"], "playerinfo");
  Ask("dblclick", {{"form", "players"}, {"lease", lease}, {"control", "GridHuman"}, {"row", 0}}, st);
  EXPECT_EQ(st, 400);

  const json info = Ask("open", {{"form", "playerinfo"}}, st);
  ASSERT_EQ(st, 200) << info.dump();
  const std::string infoLease = info["lease"];
  // A void lease: refused, nothing written.
  Ask("change", {{"form", "playerinfo"}, {"lease", "void"}, {"control", "EditLevel"}, {"value", "30"}}, st);
  EXPECT_EQ(st, 409);
  Ask("press", {{"form", "playerinfo"}, {"lease", "void"}, {"control", "ButtonSave"}}, st);
  EXPECT_EQ(st, 409);
  std::int32_t level = 0;
  OnOwn(ann, [&] { level = ann->Abil().GetLevel(); });
  EXPECT_EQ(level, 9);

  // The timer's state request: a thread that never answers gives 503.
  waitMs = 20;
  viewOne.hold = true;
  Ask("state", {{"form", "playerinfo"}, {"lease", infoLease}}, st);
  EXPECT_EQ(st, 503);
  viewOne.hold = false;
  viewOne.RunHeld();
  waitMs = kWorldAskWaitMs;
  Ask("close", {{"form", "playerinfo"}, {"lease", infoLease}}, st);
  EXPECT_EQ(st, 200);
  Ask("close", {{"form", "players"}, {"lease", lease}}, st);
  EXPECT_EQ(st, 200);
}

}  // namespace
}  // namespace quarn::test
