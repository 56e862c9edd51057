// The global settings editor "表修改工具" as a console form: its menu entry,
// its grid of the flagged rows, an edit and its save into the running
// table and the sheet, with the editor's messages, over the form endpoints.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "admin/MagicSheetEnv.h"
#include "admin/console/AdminConsole.h"
#include "admin/lists/ListForms.h"
#include "engine/console/ConsoleRoutes.h"
#include "foundation/globals/DelayFree.h"
#include "items/globalset/GlobalSetEditor.h"
#include "items/globalset/GlobalSetMgr.h"

namespace quarn {
namespace {

using json = nlohmann::json;
using magicedit::MagicEnv;

json Ask(const std::string& op, const json& body) {
  TAdminReply r = AdminFormRequest(op, body.dump(), "tester@127.0.0.1:1");
  json j = json::parse(r.body, nullptr, false);
  j["status"] = r.status;
  return j;
}

const json* Control(const json& answer, const char* key, const std::string& name) {
  for (const json& c : answer[key])
    if (c["name"] == name) return &c;
  return nullptr;
}

TEST(GlobalSetForm, TheMenuOpensTheGridAndSaveWritesTheRunningTableAndTheSheet) {
  MagicEnv env;
  CreateDelayFreeList();
  // Row 2 is flagged for editing, row 3 is not.
  env.Write("cfg_globalset.xls", {{{1, std::string("//id")}},
                                  {{1, 1.0}, {2, 7.0}, {3, 40.0}, {7, std::string("等级")}, {8, 1.0}},
                                  {{1, 2.0}, {2, 8.0}, {3, 5.0}, {7, std::string("隐藏")}, {8, 0.0}}});
  TGlobalSetMgr gs;
  ASSERT_EQ(gs.LoadConfig(), 3);  // rows scanned, the comment row among them
  TGlobalSetEditor editor(gs);
  RegisterAdminForm({"chgtable-test", "表格数据更改", "选项", [&] { return MakeGlobalSetForm([&] { return &editor; }); },
                     false});
  bool listed = false;
  for (const TConsoleMenuEntry& e : ConsoleMenuEntries())
    listed = listed || (e.id == "form:chgtable-test" && e.caption == "表格数据更改" && e.menu == "选项");
  EXPECT_TRUE(listed);

  json open = Ask("open", {{"form", "chgtable-test"}});
  ASSERT_EQ(open["status"], 200) << open.dump();
  EXPECT_EQ(open["caption"], "表修改工具");
  const json* grid = Control(open, "controls", "strngrd1");
  ASSERT_NE(grid, nullptr);
  const json cells = json::parse(
      R"j([["参数标号","参数描述","参数值(Value)","参数值(P1)","参数值(P2)","参数值(PS)"],["7","等级","40","0","0",""]])j");
  EXPECT_EQ((*grid)["cells"], cells);
  EXPECT_EQ((*Control(open, "controls", "ts1"))["caption"], "GlobalSet表格");
  EXPECT_EQ(open["unsaved"], false);
  const json lease = open["lease"];

  // A save without an edit writes nothing and shows no message.
  json none = Ask("press", {{"form", "chgtable-test"}, {"lease", lease}, {"control", "btn1"}});
  EXPECT_EQ(none["status"], 200);
  EXPECT_TRUE(none["dialogs"].empty());
  EXPECT_EQ(none["said"], "没有修改, 没有写入文件");
  // A value that is no whole number: refused, nothing applied.
  Ask("change", {{"form", "chgtable-test"}, {"lease", lease}, {"control", "strngrd1"}, {"row", 1}, {"col", 2},
                 {"value", "4x"}});
  json bad = Ask("press", {{"form", "chgtable-test"}, {"lease", lease}, {"control", "btn1"}});
  ASSERT_EQ(bad["dialogs"].size(), 1u) << bad.dump();
  EXPECT_NE(bad["dialogs"][0]["text"].get<std::string>().find("不是整数"), std::string::npos);
  EXPECT_EQ(gs.GetValueFromKey(7, 0), 40);
  Ask("answer", {{"form", "chgtable-test"}, {"lease", lease}, {"dialog", bad["dialogs"][0]["id"]}, {"yes", true}});
  // An edit is unsaved until 保存, which puts it in force and writes it.
  json typed = Ask("change", {{"form", "chgtable-test"}, {"lease", lease}, {"control", "strngrd1"}, {"row", 1},
                              {"col", 2}, {"value", "45"}});
  EXPECT_EQ(typed["unsaved"], true);
  json saved = Ask("press", {{"form", "chgtable-test"}, {"lease", lease}, {"control", "btn1"}});
  EXPECT_EQ(saved["status"], 200) << saved.dump();
  EXPECT_EQ(saved["said"], "已保存到 cfg_globalset.xls");
  ASSERT_EQ(saved["dialogs"].size(), 1u);
  EXPECT_EQ(saved["dialogs"][0]["text"].get<std::string>().rfind(kGlobalSetSaved, 0), 0u);
  EXPECT_EQ(saved["unsaved"], false);
  EXPECT_EQ(gs.GetValueFromKey(7, 0), 45);
  TGlobalSetMgr reread;
  ASSERT_EQ(reread.LoadConfig(), 3);
  EXPECT_EQ(reread.GetValueFromKey(7, 0), 45);
  EXPECT_EQ(reread.GetValueFromKey(8, 0), 5);  // the row not flagged is left alone
  Ask("close", {{"form", "chgtable-test"}, {"lease", lease}});
  DestroyDelayFreeList();
}

}  // namespace
}  // namespace quarn
