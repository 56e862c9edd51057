// The function settings form's variable lists over the built server's
// console: a pushed variable and a key name added on their sub-pages of
// "其它设置", that page's Save writing both lists' files; a voided lease
// changes nothing, and its holder's unsaved edit stays marked for the tab
// that took the form over.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/SampleWorldAdminKit.h"
#include "engine/SampleWorldKit.h"
#include "support/LoopbackHttp.h"

namespace quarn::test {
namespace {

using json = nlohmann::json;

TEST_F(SampleWorldAdminForm, FunctionFormVariableListsReachTheirFiles) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(ReadToken()) << world.Logs();
  int st = 0;

  const json opened = Post("open", {{"form", "function"}}, st);
  ASSERT_EQ(st, 200) << opened.dump();
  const std::string lease = opened["lease"];
  const json base = {{"form", "function"}, {"lease", lease}};
  auto with = [&](json extra) {
    json b = base;
    b.update(extra);
    return b;
  };
  auto ok = [&](const char* op, json extra) {
    const json r = Post(op, with(std::move(extra)), st);
    EXPECT_EQ(st, 200) << op << " " << r.dump();
    return r;
  };

  ok("page", {{"control", "FunctionConfigControl"}, {"index", 15}});  // 其它设置
  ok("page", {{"control", "PageControl2"}, {"index", 4}});            // 前端变量推送
  ok("change", {{"control", "edtNewRedVar"}, {"value", "[801]"}});
  ok("press", {{"control", "btnAddRedVar"}});  // refused silently
  ok("change", {{"control", "edtNewRedVar"}, {"value", "[12]"}});
  ok("press", {{"control", "btnAddRedVar"}});
  ok("page", {{"control", "PageControl2"}, {"index", 7}});  // 个人键值对申明
  ok("change", {{"control", "edtHumCacheVar"}, {"value", "player_key"}});
  ok("press", {{"control", "btnHumVarAdd"}});

  // A taken-over lease: its Save is refused and writes nothing.
  const json taken = Post("open", {{"form", "function"}, {"takeOver", true}}, st);
  ASSERT_EQ(st, 200) << taken.dump();
  Post("press", with({{"control", "btnSaveOtherOpt"}}), st);
  EXPECT_EQ(st, 409);
  EXPECT_EQ(world.dir.Read("Envir/HumCacheVar.txt").find("PLAYER_KEY"), std::string::npos);

  // The new holder's lists come from the settings: the pushed variable is
  // in force, the key name was never saved. Add it again and save.
  const std::string lease2 = taken["lease"];
  auto ok2 = [&](const char* op, json extra) {
    json b = {{"form", "function"}, {"lease", lease2}};
    b.update(extra);
    const json r = Post(op, b, st);
    EXPECT_EQ(st, 200) << op << " " << r.dump();
    return r;
  };
  // The pushed variable is in force and not saved: the new holder sees the
  // form marked, and its page guard asks before the page changes.
  EXPECT_EQ(taken["unsaved"], true);
  const json asked = ok2("page", {{"control", "FunctionConfigControl"}, {"index", 15}});
  ASSERT_EQ(asked["dialogs"].size(), 1u) << asked.dump();
  ok2("answer", {{"dialog", asked["dialogs"][0]["id"]}, {"yes", true}});
  ok2("page", {{"control", "PageControl2"}, {"index", 7}});
  ok2("change", {{"control", "edtHumCacheVar"}, {"value", "player_key"}});
  ok2("press", {{"control", "btnHumVarAdd"}});
  ok2("press", {{"control", "btnSaveOtherOpt"}});
  const std::string redVar = world.dir.Read("Envir/RedVar.txt");
  EXPECT_NE(redVar.find("[12]"), std::string::npos) << redVar;
  EXPECT_EQ(redVar.find("[801]"), std::string::npos) << redVar;
  const std::string keys = world.dir.Read("Envir/HumCacheVar.txt");
  EXPECT_NE(keys.find("PLAYER_KEY"), std::string::npos) << keys;
  Post("close", {{"form", "function"}, {"lease", lease2}}, st);
  EXPECT_EQ(st, 200);
}

}  // namespace
}  // namespace quarn::test
