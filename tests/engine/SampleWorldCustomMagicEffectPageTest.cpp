// The custom magic editor's effect group page over the built server's web
// console: the sample's magic 1201 gets a new effect group (a bad id is
// refused first, the group sheet unchanged), a fresh opening shows it with
// its values, and a deleted group is gone from the sheet after 保存.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/SampleWorldAdminKit.h"
#include "engine/SampleWorldKit.h"
#include "support/LoopbackHttp.h"

namespace quarn::test {
namespace {

using json = nlohmann::json;

// Keeps the controls as the page would draw them: the opening's whole
// form, then what each answer says changed.
class SampleWorldEffectPage : public SampleWorldAdminForm {
 protected:
  void Merge(const json& reply) {
    for (const char* key : {"controls", "changed"})
      if (reply.contains(key))
        for (const json& c : reply[key]) shown[c.value("name", "")] = c;
  }
  json Ctl(const std::string& name) const {
    const auto it = shown.find(name);
    return it != shown.end() ? *it : json::object();
  }
  std::vector<std::string> Items(const std::string& name) {
    return Ctl(name).value("items", std::vector<std::string>{});
  }
  std::string Text(const std::string& name) { return Ctl(name).value("text", ""); }
  json Do(const std::string& op, json body) {
    body["form"] = "custommagic";
    body["lease"] = lease;
    int st = 0;
    json reply = Post(op, body, st);
    EXPECT_EQ(st, 200) << op << " " << body.dump() << ": " << reply.dump();
    Merge(reply);
    return reply;
  }
  // Opens the editor, shows magic 1201 and the effect page.
  void OpenOn1201() {
    int st = 0;
    const json opened = Post("open", {{"form", "custommagic"}}, st);
    ASSERT_EQ(st, 200) << opened.dump();
    shown = json::object();
    Merge(opened);
    lease = opened.value("lease", "");
    // The sample's 1201 is a custom magic: its list is on the first page,
    // where it may stand selected already; another row is chosen first so
    // that choosing it shows it.
    const json cells = Ctl("gridMagicC").value("cells", json::array());
    std::size_t row = 0;
    for (std::size_t r = 1; r < cells.size() && row == 0; ++r)
      if (cells[r][0] == "1201") row = r;
    ASSERT_GT(row, 0u) << "no 1201 among the custom magics";
    ASSERT_GT(cells.size(), 2u) << "the sample has a second custom magic";
    Do("page", {{"control", "pgcMagic"}, {"index", 0}});
    Do("change", {{"control", "selMagicC"}, {"value", row == 1 ? 1 : 0}});
    Do("change", {{"control", "selMagicC"}, {"value", row - 1}});
    Do("page", {{"control", "pgcCM"}, {"index", 3}});
    ASSERT_EQ(Text("edtMagID4"), "1201");
  }
  void Close() { Do("close", json::object()); }

  std::string lease;
  json shown = json::object();
};

TEST_F(SampleWorldEffectPage, AGroupAddedToMagic1201IsSavedShownAgainAndDeleted) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(ReadToken()) << world.Logs();
  const char* sheet = "Envir/Data/cfg_skill_present.xls";

  ASSERT_NO_FATAL_FAILURE(OpenOn1201());
  EXPECT_NE(Ctl("lblSoundIdDesc").value("caption", "").find("施法: 22010"), std::string::npos);
  const std::vector<std::string> before = Items("cbbGroupID");
  Do("press", {{"control", "btnAddGroup"}});
  const std::vector<std::string> items = Items("cbbGroupID");
  ASSERT_EQ(items.size(), before.size() + 1);
  const std::string id = items.back();
  if (before.empty())
    EXPECT_EQ(id, "1201");
  else
    EXPECT_TRUE(id.size() == 6 && id.rfind("1201", 0) == 0) << id;
  EXPECT_EQ(Text("edtHitId"), "0");

  // A bad id is refused; the group sheet stays byte for byte.
  const std::string bytes = world.dir.Read(sheet);
  Do("change", {{"control", "edtHitId"}, {"value", "12a"}});
  const json refused = Do("press", {{"control", "btnSave"}});
  ASSERT_GE(refused["dialogs"].size(), 2u) << refused.dump();
  EXPECT_EQ(refused["dialogs"].back().value("text", ""), "skillpresent表数据出错！");
  EXPECT_EQ(world.dir.Read(sheet), bytes);
  for (const json& d : refused["dialogs"]) Do("answer", {{"dialog", d["id"]}, {"yes", false}});
  Do("change", {{"control", "edtHitId"}, {"value", "4321"}});
  Do("change", {{"control", "cbbHitDir"}, {"value", 1}});
  EXPECT_TRUE(Do("press", {{"control", "btnSave"}})["dialogs"].empty());
  Close();

  // A fresh opening reads it back; then it is deleted and saved.
  ASSERT_NO_FATAL_FAILURE(OpenOn1201());
  ASSERT_EQ(Items("cbbGroupID"), items);
  if (items.size() > 1) Do("change", {{"control", "cbbGroupID"}, {"value", items.size() - 1}});
  EXPECT_EQ(Text("edtHitId"), "4321");
  EXPECT_EQ(Ctl("cbbHitDir").value("value", -1), 1);
  const json deleted = Do("press", {{"control", "btnDelGroup"}});
  EXPECT_TRUE(deleted["dialogs"].empty()) << deleted.dump();
  EXPECT_EQ(Items("cbbGroupID"), before);
  EXPECT_TRUE(Do("press", {{"control", "btnSave"}})["dialogs"].empty());
  Close();
  ASSERT_NO_FATAL_FAILURE(OpenOn1201());
  EXPECT_EQ(Items("cbbGroupID"), before);
  Close();
}

}  // namespace
}  // namespace quarn::test
