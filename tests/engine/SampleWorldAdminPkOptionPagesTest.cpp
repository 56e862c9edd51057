// The game parameter form's pages "Pk控制" and "游戏选项(1)/(2)" on the built
// server, over the web console, with a client in the world: the PK times
// edited in seconds and saved in milliseconds; a page change with an edit
// pending asks, and No keeps the page and the edit; the gold cap saved in
// hundreds of millions; the walk-through mask packed at save; hidden
// controls refused.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/SampleWorldAdminKit.h"
#include "engine/SampleWorldKit.h"
#include "support/ServerProcess.h"

namespace quarn::test {
namespace {

using json = nlohmann::json;

// Page indexes of the game form's page control.
constexpr int kOption1Page = 1;
constexpr int kPkPage = 3;
constexpr int kOption2Page = 4;

// The page control's active page in a form's whole state.
int ActivePageOf(const json& state) {
  for (const json& c : state.value("controls", json::array()))
    if (c.value("name", "") == "GameConfigControl") return c.value("value", -1);
  return -1;
}

bool SetupHasLine(const std::string& setup, const std::string& line) {
  const std::string text = "\n" + setup;
  return text.find("\n" + line + "\r\n") != std::string::npos || text.find("\n" + line + "\n") != std::string::npos;
}

TEST_F(SampleWorldAdminForm, PkAndOptionPagesSaveThroughTheConsoleAndThePageGuardAsks) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  ASSERT_TRUE(ReadToken()) << world.Logs();
  int st = 0;
  const json opened = Post("open", {{"form", "game"}}, st);
  ASSERT_EQ(st, 200) << opened.dump();
  const json base = {{"form", "game"}, {"lease", opened["lease"]}};
  auto with = [&](json extra) {
    json b = base;
    b.update(extra);
    return b;
  };

  // "Pk控制": "间隔时间" and the colour time in seconds (their arrows only).
  Post("page", with({{"control", "GameConfigControl"}, {"index", kPkPage}}), st);
  ASSERT_EQ(st, 200);
  for (const char* box : {"EditDecPkPointTime", "EditPKFlagTime"}) {
    const json typed = Post("change", with({{"control", box}, {"value", "30"}}), st);
    EXPECT_EQ(st, 409) << box << typed.dump();  // not typable
    const json set = Post("change", with({{"control", box}, {"value", 30}}), st);
    ASSERT_EQ(st, 200) << box << set.dump();
  }

  // The edit is pending: leaving the page asks; No keeps the page.
  const json leave = Post("page", with({{"control", "GameConfigControl"}, {"index", kOption1Page}}), st);
  ASSERT_EQ(st, 200) << leave.dump();
  ASSERT_EQ(leave["dialogs"].size(), 1u) << leave.dump();
  const json& question = leave["dialogs"][0];
  EXPECT_TRUE(question.value("question", false));
  EXPECT_EQ(question.value("text", ""), "参数设置已经被修改，是否确认不保存修改的设置？");
  const json no = Post("answer", with({{"dialog", question["id"]}, {"yes", false}}), st);
  ASSERT_EQ(st, 200) << no.dump();
  const json stayed = Post("state", base, st);
  ASSERT_EQ(st, 200);
  EXPECT_EQ(ActivePageOf(stayed), kPkPage);
  EXPECT_FALSE(SetupHasLine(world.dir.Read("!Setup.txt"), "PKFlagTime=30000"));

  const json pkSaved = Post("press", with({{"control", "ButtonOptionSave2"}}), st);
  ASSERT_EQ(st, 200) << pkSaved.dump();
  EXPECT_TRUE(pkSaved["dialogs"].empty()) << pkSaved.dump();
  std::string setup = world.dir.Read("!Setup.txt");
  EXPECT_TRUE(SetupHasLine(setup, "PKFlagTime=30000")) << setup;
  EXPECT_TRUE(SetupHasLine(setup, "DecPkPointTime=30000")) << setup;

  // Nothing pending: the page changes without a question.
  const json free = Post("page", with({{"control", "GameConfigControl"}, {"index", kOption1Page}}), st);
  ASSERT_EQ(st, 200) << free.dump();
  EXPECT_TRUE(free["dialogs"].empty()) << free.dump();

  // "游戏选项(1)": the gold cap in hundreds of millions.
  const json gold = Post("change", with({{"control", "seGoldNumMax"}, {"value", 65535}}), st);
  ASSERT_EQ(st, 200) << gold.dump();
  Post("press", with({{"control", "ButtonOptionSave0"}}), st);
  ASSERT_EQ(st, 200);
  setup = world.dir.Read("!Setup.txt");
  EXPECT_TRUE(SetupHasLine(setup, "GoldNumMax=65535")) << setup;

  // "游戏选项(2)": ticks reach the file's mask only through the page's Save;
  // its hidden settings take no request.
  Post("page", with({{"control", "GameConfigControl"}, {"index", kOption2Page}}), st);
  ASSERT_EQ(st, 200);
  for (const char* hidden : {"seMpMonSpeed", "EditPosionDecHealthTime", "sePhyBjPower", "seReboundHurtRate"}) {
    const json refused = Post("change", with({{"control", hidden}, {"value", 5}}), st);
    EXPECT_EQ(st, 409) << hidden << refused.dump();
  }
  const json state = Post("state", base, st);
  ASSERT_EQ(st, 200);
  for (const json& c : state["controls"]) {
    const std::string name = c.value("name", "");
    if (c.value("parent", "") != "GroupBoxRunControl" || c.value("kind", "") != "check") continue;
    const bool want = name == "CheckBoxRunHum" || name == "chkDisRunSafeZoneOffline";
    if (c.value("value", false) == want) continue;
    const json ticked = Post("change", with({{"control", name}, {"value", want}}), st);
    ASSERT_EQ(st, 200) << name << ticked.dump();
  }
  const json optSaved = Post("press", with({{"control", "ButtonOptionSave3"}}), st);
  ASSERT_EQ(st, 200) << optSaved.dump();
  setup = world.dir.Read("!Setup.txt");
  EXPECT_TRUE(SetupHasLine(setup, "ThroughValue=4098")) << setup;
  Post("close", base, st);
  EXPECT_EQ(st, 200);
}

}  // namespace
}  // namespace quarn::test
