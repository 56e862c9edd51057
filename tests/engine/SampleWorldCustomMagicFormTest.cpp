// The custom magic editor of the built server over the web console: the
// sample's magic 1201 renamed with the delay "#20" and saved to the
// sample's cfg_magic.xls (a backup made first); a fresh opening reads it
// back; the menu's two magic reloads then read the sheets without a row
// error.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <string>

#include "engine/SampleWorldAdminKit.h"
#include "engine/SampleWorldKit.h"
#include "support/LoopbackHttp.h"

namespace quarn::test {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

json Control(const json& reply, const std::string& name) {
  for (const char* key : {"controls", "changed"})
    if (reply.contains(key))
      for (const json& c : reply[key])
        if (c.value("name", "") == name) return c;
  return json::object();
}

// The row index of a magic id in a skill list grid (0 when absent).
std::size_t RowOf(const json& grid, const std::string& id) {
  const json& cells = grid["cells"];
  for (std::size_t r = 1; r < cells.size(); ++r)
    if (cells[r][0] == id) return r;
  return 0;
}

TEST_F(SampleWorldAdminForm, CustomMagicEditorSavesARenamedMagicTheServerReloads) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(ReadToken()) << world.Logs();
  int st = 0;
  const json opened = Post("open", {{"form", "custommagic"}}, st);
  ASSERT_EQ(st, 200) << opened.dump();
  EXPECT_EQ(opened.value("caption", ""), "自定义技能配置");
  const std::string lease = opened["lease"];
  auto with = [&](json extra) {
    extra["form"] = "custommagic";
    extra["lease"] = lease;
    return extra;
  };
  const std::size_t row = RowOf(Control(opened, "gridMagicC"), "1201");
  ASSERT_GT(row, 0u) << opened.dump();
  // Showing a magic of the sample is no unsaved edit (the page would warn
  // before it goes), whichever the editor shows.
  EXPECT_EQ(opened.value("unsaved", true), false);
  for (const auto& [index, list] : {std::pair{0, "selMagicC"}, std::pair{1, "selMagicS"}}) {
    ASSERT_EQ((Post("page", with({{"control", "pgcMagic"}, {"index", index}}), st), st), 200);
    const std::size_t n = Control(opened, list)["items"].size();
    ASSERT_GT(n, 0u) << list;
    for (std::size_t i = 0; i < n; ++i) {
      const json one = Post("change", with({{"control", list}, {"value", i}}), st);
      ASSERT_EQ(st, 200) << one.dump();
      EXPECT_EQ(one.value("unsaved", true), false) << list << " " << i;
    }
  }
  // The sample's 1201 is a custom magic: its list is on the first page,
  // where it may stand selected already; another row is chosen first so
  // that choosing it shows it.
  ASSERT_EQ((Post("page", with({{"control", "pgcMagic"}, {"index", 0}}), st), st), 200);
  ASSERT_EQ((Post("change", with({{"control", "selMagicC"}, {"value", row == 1 ? 1 : 0}}), st), st), 200);
  const json shown = Post("change", with({{"control", "selMagicC"}, {"value", row - 1}}), st);
  ASSERT_EQ(st, 200) << shown.dump();
  EXPECT_EQ(Control(shown, "edtMagID").value("text", ""), "1201") << shown.dump();
  const json renamed = Post("change", with({{"control", "edtMagName"}, {"value", "毒云"}}), st);
  ASSERT_EQ(st, 200);
  EXPECT_EQ(renamed.value("unsaved", false), true);
  ASSERT_EQ((Post("change", with({{"control", "edtDelayShowHP"}, {"value", ""}}), st), st), 200);
  ASSERT_EQ((Post("change", with({{"control", "edtDelayShowHPCell"}, {"value", "20"}}), st), st), 200);
  // The box takes digits only: typed letters are dropped.
  const json typed = Post("change", with({{"control", "edtEffect"}, {"value", "12a"}}), st);
  ASSERT_EQ(st, 200);
  EXPECT_EQ(Control(typed, "edtEffect").value("text", ""), "12") << typed.dump();
  // A number too large for its field is refused and nothing is written.
  const fs::path sheet = world.dir.path() / "Envir" / "Data" / "cfg_magic.xls";
  ASSERT_EQ((Post("change", with({{"control", "edtEffect"}, {"value", "99999999999"}}), st), st), 200);
  const json refused = Post("press", with({{"control", "btnSave"}}), st);
  ASSERT_EQ(st, 200) << refused.dump();
  ASSERT_GE(refused["dialogs"].size(), 2u) << refused.dump();
  EXPECT_EQ(refused["dialogs"].back().value("text", ""), "magic表数据出错！");
  EXPECT_FALSE(fs::exists(sheet.string() + ".bak"));
  EXPECT_EQ(refused.value("unsaved", false), true);
  for (const json& d : refused["dialogs"])
    Post("answer", with({{"dialog", d["id"]}, {"yes", false}}), st);
  ASSERT_EQ((Post("change", with({{"control", "edtEffect"}, {"value", "0"}}), st), st), 200);
  const json saved = Post("press", with({{"control", "btnSave"}}), st);
  ASSERT_EQ(st, 200) << saved.dump();
  EXPECT_TRUE(saved["dialogs"].empty()) << saved.dump();
  EXPECT_EQ(saved.value("unsaved", true), false);
  EXPECT_EQ(Control(saved, "gridMagicC")["cells"][row][1], "毒云") << saved.dump();
  EXPECT_TRUE(fs::exists(sheet.string() + ".bak"));
  EXPECT_EQ(Post("close", with({}), st).value("closed", false), true);

  // A new opening reads the sheet back.
  const json again = Post("open", {{"form", "custommagic"}}, st);
  ASSERT_EQ(st, 200) << again.dump();
  EXPECT_EQ(Control(again, "gridMagicC")["cells"][row][1], "毒云") << again.dump();
  const std::string lease2 = again["lease"];
  ASSERT_EQ((Post("page", {{"form", "custommagic"}, {"lease", lease2}, {"control", "pgcMagic"}, {"index", 0}}, st), st),
            200);
  ASSERT_EQ((Post("change",
                  {{"form", "custommagic"}, {"lease", lease2}, {"control", "selMagicC"}, {"value", row == 1 ? 1 : 0}},
                  st),
             st),
            200);
  ASSERT_EQ(
      (Post("change", {{"form", "custommagic"}, {"lease", lease2}, {"control", "selMagicC"}, {"value", row - 1}}, st),
       st),
      200);
  // The whole form as it stands (a box the two magics share unchanged is
  // in no change list).
  const json shown2 = Post("state", {{"form", "custommagic"}, {"lease", lease2}}, st);
  ASSERT_EQ(st, 200) << shown2.dump();
  EXPECT_EQ(Control(shown2, "edtDelayShowHP").value("text", "?"), "") << shown2.dump();
  EXPECT_EQ(Control(shown2, "edtDelayShowHPCell").value("text", ""), "20") << shown2.dump();
  // A take-over voids the first lease: its save is refused, the sheet
  // stays byte for byte.
  ASSERT_EQ((Post("change", {{"form", "custommagic"}, {"lease", lease2}, {"control", "edtMagName"}, {"value", "x"}}, st),
             st), 200);
  const std::string bytes = world.dir.Read("Envir/Data/cfg_magic.xls");
  const json taken = Post("open", {{"form", "custommagic"}, {"takeOver", true}}, st);
  ASSERT_EQ(st, 200) << taken.dump();
  Post("press", {{"form", "custommagic"}, {"lease", lease2}, {"control", "btnSave"}}, st);
  EXPECT_EQ(st, 409);
  EXPECT_EQ(world.dir.Read("Envir/Data/cfg_magic.xls"), bytes);
  Post("close", {{"form", "custommagic"}, {"lease", taken["lease"]}}, st);

  // The menu's reloads answer once they ran; neither refused a row.
  const std::pair<const char*, const char*> reloads[] = {{"reload-custommagic", "加载自定义技能数据成功"},
                                                         {"reload-magicdb", "重新加载技能数据完成"}};
  for (const auto& [cmd, done] : reloads) {
    auto [cmdStatus, cmdText] =
        LoopbackHttp(consolePort, "POST", "/api/command", token, json{{"command", cmd}}.dump());
    EXPECT_EQ(cmdStatus, 200) << cmd << ": " << cmdText;
    EXPECT_NE(cmdText.find(done), std::string::npos) << cmd << ": " << cmdText;
  }
  auto count = [&](const std::string& what) {
    const std::string logs = world.Logs();
    int n = 0;
    for (auto p = logs.find(what); p != std::string::npos; p = logs.find(what, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(".xls row "), 0) << world.Logs();
}

}  // namespace
}  // namespace quarn::test
