// The skill settings form of the built server, over the web console on
// loopback: its menu entry and page, the lease of the form (a second
// opening refused, a take-over voiding the first lease), a live change and
// its save reaching !Setup.txt, bad requests refused, and the settings
// reload of the menu voiding the lease.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/SampleWorldAdminKit.h"
#include "engine/SampleWorldKit.h"
#include "foundation/TextCoding.h"
#include "support/LoopbackHttp.h"

namespace quarn::test {
namespace {

using json = nlohmann::json;

TEST_F(SampleWorldAdminForm, SkillFormIsServedLeasedSavedAndRefusesBadRequests) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(ReadToken()) << world.Logs();

  // The menu lists the form; its page is the generic form page.
  auto [menuStatus, menu] = LoopbackHttp(consolePort, "GET", "/api/menu", token);
  ASSERT_EQ(menuStatus, 200);
  const json entries = json::parse(menu);
  bool listed = false;
  for (const json& e : entries)
    if (e.value("id", "") == "form:skill") {
      listed = true;
      EXPECT_EQ(e.value("caption", ""), "技能设置");
      EXPECT_EQ(e.value("menu", ""), "选项");
      EXPECT_EQ(e.value("page", ""), "/form?form=skill");
    }
  EXPECT_TRUE(listed) << menu;
  auto [pageStatus, page] = LoopbackHttp(consolePort, "GET", "/form?form=skill&token=" + token, "");
  EXPECT_EQ(pageStatus, 200);
  EXPECT_NE(page.find("/api/form/"), std::string::npos);
  // The heartbeat worker's script: a worker's load carries no token, and
  // the script holds nothing but its ticks.
  auto [beatStatus, beat] = LoopbackHttp(consolePort, "GET", "/form/beat.js", "");
  EXPECT_EQ(beatStatus, 200);
  EXPECT_NE(beat.find("postMessage"), std::string::npos);
  // The form's endpoints need the token.
  EXPECT_EQ(LoopbackHttp(consolePort, "POST", "/api/form/open", "", R"({"form":"skill"})").first, 401);

  int st = 0;
  const json first = Post("open", {{"form", "skill"}}, st);
  ASSERT_EQ(st, 200) << first.dump();
  const std::string a = first["lease"];
  // The heartbeat keeps the lease it names.
  EXPECT_EQ(Post("alive", {{"form", "skill"}, {"lease", a}}, st).value("ok", false), true);
  EXPECT_EQ(st, 200);
  EXPECT_EQ(first["caption"], "技能设置");
  EXPECT_EQ(Post("open", {{"form", "skill"}}, st)["holder"].is_string(), true);
  EXPECT_EQ(st, 409);

  // The first holder marks the page; a take-over voids its lease: its save
  // is refused and the file stays as it was.
  Post("change", {{"form", "skill"}, {"lease", a}, {"control", "EditFenshen"}, {"value", 5}}, st);
  EXPECT_EQ(st, 200);
  const std::string before = world.dir.Read("!Setup.txt");
  const json taken = Post("open", {{"form", "skill"}, {"takeOver", true}}, st);
  ASSERT_EQ(st, 200) << taken.dump();
  const std::string b = taken["lease"];
  const json late = Post("press", {{"form", "skill"}, {"lease", a}, {"control", "ButtonSkillSave"}}, st);
  EXPECT_EQ(st, 409) << late.dump();
  EXPECT_EQ(world.dir.Read("!Setup.txt"), before);

  // Bad requests: refused, nothing changed.
  const struct {
    const char* what;
    const char* op;
    std::string body;
    int status;
  } bad[] = {
      {"not JSON", "change", "{", 400},
      {"unknown form", "open", R"({"form":"nope"})", 400},
      {"unknown control", "change", json{{"form", "skill"}, {"lease", b}, {"control", "nope"}, {"value", 1}}.dump(), 400},
      {"disabled button", "press", json{{"form", "skill"}, {"lease", b}, {"control", "ButtonSkillSave"}}.dump(), 409},
      {"hidden control", "change", json{{"form", "skill"}, {"lease", b}, {"control", "YJSHighLevel"}, {"value", 1}}.dump(), 409},
  };
  for (const auto& c : bad) {
    auto [status, text] = LoopbackHttp(consolePort, "POST", std::string("/api/form/") + c.op, token, c.body);
    EXPECT_EQ(status, c.status) << c.what << ": " << text;
  }

  // A live change and the save: the file holds the new range.
  const json changed =
      Post("change", {{"form", "skill"}, {"lease", b}, {"control", "seEditMagicAttackRage"}, {"value", 13}}, st);
  ASSERT_EQ(st, 200) << changed.dump();
  const json saved = Post("press", {{"form", "skill"}, {"lease", b}, {"control", "ButtonSkillSave"}}, st);
  ASSERT_EQ(st, 200) << saved.dump();
  EXPECT_NE(world.dir.Read("!Setup.txt").find("MagicAttackRage=13"), std::string::npos);

  // The settings reload of the menu voids the lease.
  auto [reloadStatus, reload] =
      LoopbackHttp(consolePort, "POST", "/api/command", token, R"({"command":"reload-conf"})");
  const json told = Post("state", {{"form", "skill"}, {"lease", b}}, st);
  EXPECT_EQ(st, 409) << told.dump() << "\nreload: " << reloadStatus << " " << reload;
  EXPECT_TRUE(WaitUntil([&] { return world.Logs().find("seEditMagicAttackRage") != std::string::npos; }))
      << world.Logs();
}

// A summon table edited over the console: the page "召唤骷髅" reached by its
// tabs, a row naming the sample's chicken saved to !Setup.txt; a row naming
// no monster answers with the error box and its cell, the file unchanged.
TEST_F(SampleWorldAdminForm, SkeletonTableIsCheckedAgainstTheWorldsMonstersAndSaved) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(ReadToken()) << world.Logs();
  int st = 0;
  const json opened = Post("open", {{"form", "skill"}}, st);
  ASSERT_EQ(st, 200) << opened.dump();
  const std::string lease = opened["lease"];
  const json base = {{"form", "skill"}, {"lease", lease}};
  auto with = [&](json extra) {
    json b = base;
    b.update(extra);
    return b;
  };
  for (auto [pc, index] : {std::pair{"MagicPageControl", 3}, std::pair{"TaoVerPageControl", 2}, std::pair{"pgcHyx", 0}}) {
    const json shown = Post("page", with({{"control", pc}, {"index", index}}), st);
    ASSERT_EQ(st, 200) << pc << ": " << shown.dump();
  }
  auto setRow = [&](const std::vector<std::string>& cells) {
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const json set = Post("change", with({{"control", "GridBoneFamm"}, {"row", 1}, {"col", k}, {"value", cells[k]}}), st);
      ASSERT_EQ(st, 200) << set.dump();
    }
  };
  setRow({"10", "鸡", "2", "0"});
  const json saved = Post("press", with({{"control", "btnZhklSave"}}), st);
  ASSERT_EQ(st, 200) << saved.dump();
  EXPECT_TRUE(saved["dialogs"].empty()) << saved.dump();
  const std::string setup = GbkToUtf8(world.dir.Read("!Setup.txt"));
  EXPECT_NE(setup.find("SkeletonHumLevel0=10"), std::string::npos) << setup;
  EXPECT_NE(setup.find("Skeleton0=鸡"), std::string::npos);
  EXPECT_NE(setup.find("SkeletonCount0=2"), std::string::npos);

  setRow({"10", "无此怪物", "2", "0"});
  const std::string before = world.dir.Read("!Setup.txt");
  const json refused = Post("press", with({{"control", "btnZhklSave"}}), st);
  EXPECT_EQ(st, 200) << refused.dump();
  ASSERT_EQ(refused["dialogs"].size(), 1u) << refused.dump();
  EXPECT_EQ(refused["dialogs"][0]["caption"], "错误信息");
  EXPECT_EQ(refused["dialogs"][0]["text"], "怪物名称设置错误！！！");
  EXPECT_EQ(refused["dialogs"][0]["focus"], "GridBoneFamm:1:1");
  EXPECT_EQ(world.dir.Read("!Setup.txt"), before);
  Post("close", base, st);
}

// The parameter forms of the built server: the monster form's gold pile
// saved into !Setup.txt; the performance form's OK saving a data block of
// 5 as 10, closing the form and ending its lease; the game form's button
// on its speed page naming the combined action speed form, which opens.
TEST_F(SampleWorldAdminForm, ParameterFormsEditSaveCloseAndOpenTheActionSpeedForm) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(ReadToken()) << world.Logs();
  int st = 0;

  const json monster = Post("open", {{"form", "monster"}}, st);
  ASSERT_EQ(st, 200) << monster.dump();
  const std::string m = monster["lease"];
  const json gold =
      Post("change", {{"form", "monster"}, {"lease", m}, {"control", "EditMonOneDropGoldCount"}, {"value", "4321"}}, st);
  ASSERT_EQ(st, 200) << gold.dump();
  const json saved = Post("press", {{"form", "monster"}, {"lease", m}, {"control", "ButtonGeneralSave"}}, st);
  ASSERT_EQ(st, 200) << saved.dump();
  EXPECT_NE(world.dir.Read("!Setup.txt").find("MonOneDropGoldCount=4321"), std::string::npos);
  Post("close", {{"form", "monster"}, {"lease", m}}, st);

  const json srv = Post("open", {{"form", "srvvalue"}}, st);
  ASSERT_EQ(st, 200) << srv.dump();
  const std::string s = srv["lease"];
  Post("change", {{"form", "srvvalue"}, {"lease", s}, {"control", "ESendBlock"}, {"value", "5"}}, st);
  ASSERT_EQ(st, 200);
  const json ok = Post("press", {{"form", "srvvalue"}, {"lease", s}, {"control", "BitBtn1"}}, st);
  ASSERT_EQ(st, 200) << ok.dump();
  EXPECT_EQ(ok.value("closed", false), true) << ok.dump();
  Post("state", {{"form", "srvvalue"}, {"lease", s}}, st);
  EXPECT_EQ(st, 409);
  const std::string setup = world.dir.Read("!Setup.txt");
  EXPECT_NE(setup.find("SendBlock=10"), std::string::npos) << setup;

  const json game = Post("open", {{"form", "game"}}, st);
  ASSERT_EQ(st, 200) << game.dump();
  const std::string g = game["lease"];
  Post("page", {{"form", "game"}, {"lease", g}, {"control", "GameConfigControl"}, {"index", 5}}, st);
  ASSERT_EQ(st, 200);
  const json pressed = Post("press", {{"form", "game"}, {"lease", g}, {"control", "ButtonActionSpeedConfig"}}, st);
  ASSERT_EQ(st, 200) << pressed.dump();
  ASSERT_EQ(pressed.value("openForm", ""), "actionspeed");
  const json speed = Post("open", {{"form", "actionspeed"}}, st);
  EXPECT_EQ(st, 200) << speed.dump();
  EXPECT_EQ(speed.value("caption", ""), "组合操作速度设置");
  auto [pageStatus, page] = LoopbackHttp(consolePort, "GET", "/form?form=actionspeed&token=" + token, "");
  EXPECT_EQ(pageStatus, 200);
  EXPECT_NE(page.find("openForm"), std::string::npos);  // the page opens a form an answer names
}


// The custom magic editor's power formula tester over the console: a
// formula built with its buttons, parsed, and a trial run.
TEST_F(SampleWorldAdminForm, PowerFormulaTesterParsesAndComputesATrial) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(ReadToken()) << world.Logs();
  int st = 0;
  const json opened = Post("open", {{"form", "formula"}}, st);
  ASSERT_EQ(st, 200) << opened.dump();
  EXPECT_EQ(opened.value("caption", ""), "威力公式配置");
  const std::string l = opened["lease"];
  auto with = [&](json extra) {
    extra["form"] = "formula";
    extra["lease"] = l;
    return extra;
  };
  ASSERT_EQ((Post("press", with({{"control", "btnSkillLevel"}}), st), st), 200);
  const json parsed = Post("press", with({{"control", "btnExact"}}), st);
  ASSERT_EQ(st, 200) << parsed.dump();
  json grid;
  for (const json& c : parsed["changed"])
    if (c.value("name", "") == "vlValue") grid = c["cells"];
  ASSERT_EQ(grid.size(), 2u) << parsed.dump();
  EXPECT_EQ(grid[1][0], "SKILLLV");
  ASSERT_EQ((Post("change", with({{"control", "vlValue"}, {"row", 1}, {"col", 1}, {"value", "3"}}), st), st), 200);
  const json computed = Post("press", with({{"control", "btnCompute"}}), st);
  ASSERT_EQ(st, 200) << computed.dump();
  std::string result;
  for (const json& c : computed["changed"])
    if (c.value("name", "") == "lblResult") result = c.value("caption", "");
  EXPECT_EQ(result, "试算结果：3") << computed.dump();
  EXPECT_EQ(Post("close", with({}), st).value("closed", false), true);
}


}  // namespace
}  // namespace quarn::test
