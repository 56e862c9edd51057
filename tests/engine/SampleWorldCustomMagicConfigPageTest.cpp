// The custom magic editor's page 自定义配置 of the built server over the web
// console: a new custom skill given a damage mode, a poison chance, a hint
// and a single target; a bad number refused with nothing written; the save
// puts the custom row in the sample's cfg_magiccustom.xls, and the menu's
// custom magic reload reads it without a row error.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/SampleWorldAdminKit.h"
#include "engine/SampleWorldKit.h"
#include "support/LoopbackHttp.h"

namespace quarn::test {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

json CfgPageControl(const json& reply, const std::string& name) {
  for (const char* key : {"controls", "changed"})
    if (reply.contains(key))
      for (const json& c : reply[key])
        if (c.value("name", "") == name) return c;
  return json::object();
}

TEST_F(SampleWorldAdminForm, CustomConfigPageOfANewSkillIsSavedAndReloaded) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(ReadToken()) << world.Logs();
  int st = 0;
  const json opened = Post("open", {{"form", "custommagic"}}, st);
  ASSERT_EQ(st, 200) << opened.dump();
  const std::string lease = opened["lease"];
  // The skill's description is a memo: the page shows it with its lines.
  EXPECT_TRUE(CfgPageControl(opened, "mmoDesc").value("multiLine", false)) << CfgPageControl(opened, "mmoDesc").dump();
  EXPECT_FALSE(CfgPageControl(opened, "edtHeroMagicName").value("multiLine", false));
  auto with = [&](json extra) {
    extra["form"] = "custommagic";
    extra["lease"] = lease;
    return extra;
  };
  auto change = [&](const char* control, json value) {
    const json r = Post("change", with({{"control", control}, {"value", value}}), st);
    EXPECT_EQ(st, 200) << control << ": " << r.dump();
    return r;
  };
  auto page = [&](const char* control, int index) {
    const json r = Post("page", with({{"control", control}, {"index", index}}), st);
    EXPECT_EQ(st, 200) << control << ": " << r.dump();
    return r;
  };

  const json made = Post("press", with({{"control", "btnNew"}}), st);
  ASSERT_EQ(st, 200) << made.dump();
  const std::string id = CfgPageControl(made, "edtMagID3").value("text", "");
  ASSERT_FALSE(id.empty()) << made.dump();
  EXPECT_EQ(CfgPageControl(made, "tsCustom").value("visible", false), true) << made.dump();
  page("pgcCM", 2);
  const json mode = change("cbbCMType", 0);  // 1. 伤害型模式
  EXPECT_EQ(CfgPageControl(mode, "tsGreenPoison").value("visible", false), true) << mode.dump();
  page("pgcAttr", 1);  // 绿毒
  change("edtParam12", "10");
  change("edtFailHint", "fail");
  change("chkFailHint", true);
  change("cbbTargetMode", 0);
  change("edtDis", "3");
  change("edtNum", "2");

  // The box takes digits only: typed letters are dropped.
  EXPECT_EQ(CfgPageControl(change("edtParam13", "1x"), "edtParam13").value("text", ""), "1");
  // A number too large for its field: refused, nothing written.
  const fs::path sheet = world.dir.path() / "Envir" / "Data" / "cfg_magiccustom.xls";
  const std::string before = world.dir.Read("Envir/Data/cfg_magiccustom.xls");
  change("edtParam13", "99999999999999999999");
  const json refused = Post("press", with({{"control", "btnSave"}}), st);
  ASSERT_EQ(st, 200) << refused.dump();
  ASSERT_EQ(refused["dialogs"].size(), 2u) << refused.dump();
  EXPECT_EQ(refused["dialogs"][0].value("text", ""), "自定义配置（cfg_magiccustom.xls）：绿毒-等级增加几率：          % 不是有效的数值");
  EXPECT_EQ(refused["dialogs"][1].value("text", ""), "magiccustom表数据出错！");
  EXPECT_EQ(world.dir.Read("Envir/Data/cfg_magiccustom.xls"), before);
  EXPECT_FALSE(fs::exists(sheet.string() + ".bak"));
  for (const json& d : refused["dialogs"]) Post("answer", with({{"dialog", d["id"]}, {"yes", false}}), st);

  change("edtParam13", "");
  const json saved = Post("press", with({{"control", "btnSave"}}), st);
  ASSERT_EQ(st, 200) << saved.dump();
  EXPECT_TRUE(saved["dialogs"].empty()) << saved.dump();
  EXPECT_TRUE(fs::exists(sheet.string() + ".bak"));
  Post("close", with({}), st);

  // The sheet holds the page's texts (its cells are UTF-16LE).
  const std::string written = world.dir.Read("Envir/Data/cfg_magiccustom.xls");
  for (const std::string text : {"1#10######", "#0|fail#1|#0", "3#2"}) {
    std::string units;
    for (char c : text) units += std::string{c, '\0'};
    EXPECT_EQ(before.find(units), std::string::npos) << text;
    EXPECT_NE(written.find(units), std::string::npos) << text;
  }

  auto [cmdStatus, cmdText] =
      LoopbackHttp(consolePort, "POST", "/api/command", token, json{{"command", "reload-custommagic"}}.dump());
  EXPECT_EQ(cmdStatus, 200) << cmdText;
  EXPECT_NE(cmdText.find("加载自定义技能数据成功"), std::string::npos) << cmdText;
  EXPECT_EQ(world.Logs().find(".xls row "), std::string::npos) << world.Logs();
}

}  // namespace
}  // namespace quarn::test
