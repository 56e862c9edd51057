// The skill form's break-defence and warrior "维2" pages on the built
// server, over the web console on loopback: a magic added to the
// break-defence rules, its rate stepped and saved into
// Envir/SkillDecACDun.txt, and a box of "十步一杀" saved into !Setup.txt.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/SampleWorldAdminKit.h"
#include "foundation/TextCoding.h"
#include "support/LoopbackHttp.h"

namespace quarn::test {
namespace {

using json = nlohmann::json;

class SampleWorldSkillPages : public SampleWorldAdminForm {
 protected:
  // One request of the form; its answer with "status".
  json Post(const std::string& op, json body) {
    body["form"] = "skill";
    body["lease"] = lease;
    int st = 0;
    json j = SampleWorldAdminForm::Post(op, body, st);
    j["status"] = st;
    return j;
  }
  // A tab click; a leave question is answered Yes.
  bool Page(const char* control, int index) {
    json j = Post("page", {{"control", control}, {"index", index}});
    if (j["status"] != 200) return false;
    const json dialogs = j["dialogs"];
    for (const json& d : dialogs)
      if (d.value("question", false)) j = Post("answer", {{"dialog", d["id"]}, {"yes", true}});
    return j["status"] == 200;
  }
  static const json* Control(const json& state, const std::string& name) {
    for (const json& c : state["controls"])
      if (c.value("name", "") == name) return &c;
    return nullptr;
  }
  // A file of the program directory as UTF-8 (it is written in GBK).
  std::string ReadGbk(const std::string& name) { return GbkToUtf8(world.dir.Read(name)); }

  std::string lease;
};

TEST_F(SampleWorldSkillPages, BreakRuleAndTenStepBoxReachTheirFiles) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(ReadToken()) << world.Logs();
  auto [st, text] = LoopbackHttp(consolePort, "POST", "/api/form/open", token, R"({"form":"skill"})");
  ASSERT_EQ(st, 200) << text;
  lease = json::parse(text)["lease"];

  // "技能破防/魔法盾": the sample's second magic added, its player rate one
  // step down, saved.
  ASSERT_TRUE(Page("PageControlMag_Common", 2));
  json state = Post("state", json::object());
  const json* all = Control(state, "lstAllSkillList");
  ASSERT_NE(all, nullptr);
  ASSERT_GE((*all)["items"].size(), 2u) << state.dump();
  const std::string magic = (*all)["items"][1];
  ASSERT_EQ(Post("dblclick", {{"control", "lstAllSkillList"}, {"index", 1}})["status"], 200);
  const json stepped = Post("change", {{"control", "seEditHumBreakMac"}, {"value", 99}});
  ASSERT_EQ(stepped["status"], 200) << stepped.dump();
  const json saved = Post("press", {{"control", "btnSaveBreakMacShield"}});
  ASSERT_EQ(saved["status"], 200) << saved.dump();
  EXPECT_NE(ReadGbk("Envir/SkillDecACDun.txt").find(magic + ",0,99,100,0,100,100,0\r\n"), std::string::npos)
      << ReadGbk("Envir/SkillDecACDun.txt");
  state = Post("state", json::object());
  EXPECT_EQ((*Control(state, "lstCurrSkillList"))["items"], json::array({magic}));
  EXPECT_EQ((*Control(state, "seEditHumBreakMac"))["value"], 99);

  // "十步一杀": a box ticked (written at once) and the page saved.
  ASSERT_TRUE(Page("MagicPageControl", 1));
  ASSERT_TRUE(Page("WarrVerPageControl", 1));
  ASSERT_TRUE(Page("PageControlMag_Warr2", 4));
  state = Post("state", json::object());
  const json* box = Control(state, "chkKillInTenStepUnThroughNPC");
  ASSERT_NE(box, nullptr);
  const bool on = !(*box)["value"].get<bool>();
  ASSERT_EQ(Post("change", {{"control", "chkKillInTenStepUnThroughNPC"}, {"value", on}})["status"], 200);
  const json tenStep = Post("press", {{"control", "btnSaveSbYs"}});
  ASSERT_EQ(tenStep["status"], 200) << tenStep.dump();
  const std::string setup = ReadGbk("!Setup.txt");
  EXPECT_NE(setup.find(std::string("KillInTenStepUnThroughNPC=") + (on ? "1" : "0")), std::string::npos) << setup;
  Post("close", json::object());
  EXPECT_TRUE(WaitUntil([&] { return world.Logs().find("chkKillInTenStepUnThroughNPC") != std::string::npos; }))
      << world.Logs();
}

}  // namespace
}  // namespace quarn::test
