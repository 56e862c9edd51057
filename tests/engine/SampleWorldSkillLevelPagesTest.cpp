// A per-level page of the skill settings form over the built server's web
// console: "火球术" shows SkillConfig.conf, its "恢复默认" shows the built-in
// values without writing the file, and its save writes the page's keys,
// which the next opening shows.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/SampleWorldAdminKit.h"

namespace quarn::test {
namespace {

using json = nlohmann::json;

// Values no built-in default of skill 1 takes.
constexpr std::int64_t kOffDefault = 987654;
constexpr std::int64_t kTyped = 4321;

class SampleWorldSkillLevelPages : public SampleWorldAdminForm {
 protected:
  // The value of every control of the answer's list.
  static std::map<std::string, json> Values(const json& answer) {
    std::map<std::string, json> out;
    for (const json& c : answer.value("controls", json::array()))
      out[c.value("name", "")] = c.contains("value") ? c["value"] : json(c.value("enabled", false));
    return out;
  }
  static std::map<std::string, bool> Enabled(const json& answer) {
    std::map<std::string, bool> out;
    for (const json& c : answer.value("controls", json::array())) out[c.value("name", "")] = c.value("enabled", false);
    return out;
  }
  // Opens the form and shows the wizard's class page (its first school
  // and first page, "火球术", reset by the opening); the whole state.
  json OpenFireBall(std::string& lease) {
    int st = 0;
    const json opened = Post("open", {{"form", "skill"}}, st);
    if (st != 200) return json{{"error", opened}};
    lease = opened.value("lease", "");
    Post("page", {{"form", "skill"}, {"lease", lease}, {"control", "MagicPageControl"}, {"index", 2}}, st);
    if (st != 200) return json{{"error", "page " + std::to_string(st)}};
    return Post("state", {{"form", "skill"}, {"lease", lease}}, st);
  }
};

TEST_F(SampleWorldSkillLevelPages, FireBallPageRestoresSavesAndShowsTheFile) {
  // Skill 1, setting 1: level 1 off its default (the file's other levels
  // of that setting read 0).
  const json file = {{"SkillConfig",
                      json::array({{{"SkillId", 1},
                                    {"SCId", 1},
                                    {"LvValues", json::array({{{"Level", 1}, {"Value", kOffDefault}, {"Ps", ""}}})}}})}};
  world.dir.Write("SkillConfig.conf", file.dump());
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(ReadToken()) << world.Logs();

  std::string lease;
  json state = OpenFireBall(lease);
  auto shown = Values(state);
  bool showing = false;
  for (const json& c : state.value("controls", json::array()))
    if (c.value("name", "") == "tsSkill1") showing = c.value("showing", false);
  ASSERT_TRUE(showing) << state.dump().substr(0, 400);
  ASSERT_EQ(shown["seSkill1_1_1"], kOffDefault) << state.dump().substr(0, 400);
  EXPECT_EQ(shown["seSkill1_1_0"], 0);
  EXPECT_FALSE(Enabled(state)["btnSkill1Save"]);

  // "恢复默认": the built-in values shown, the page marked, the file as it was.
  const std::string before = world.dir.Read("SkillConfig.conf");
  int st = 0;
  const json restored = Post("press", {{"form", "skill"}, {"lease", lease}, {"control", "btnDefault_tsSkill1"}}, st);
  ASSERT_EQ(st, 200) << restored.dump();
  state = Post("state", {{"form", "skill"}, {"lease", lease}}, st);
  const auto defaults = Values(state);
  EXPECT_NE(defaults.at("seSkill1_1_1"), kOffDefault);
  EXPECT_TRUE(Enabled(state)["btnSkill1Save"]);
  EXPECT_EQ(world.dir.Read("SkillConfig.conf"), before);

  // Level 0 typed, then the save.
  const json changed = Post("change",
                            {{"form", "skill"}, {"lease", lease}, {"control", "seSkill1_1_0"}, {"value", std::to_string(kTyped)}},
                            st);
  ASSERT_EQ(st, 200) << changed.dump();
  const json saved = Post("press", {{"form", "skill"}, {"lease", lease}, {"control", "btnSkill1Save"}}, st);
  ASSERT_EQ(st, 200) << saved.dump();

  // The file holds the typed value and the page's defaults.
  const json written = json::parse(world.dir.Read("SkillConfig.conf"), nullptr, false);
  ASSERT_TRUE(written.is_object()) << world.dir.Read("SkillConfig.conf");
  std::map<std::pair<int, int>, std::map<int, std::int64_t>> records;
  for (const json& r : written.value("SkillConfig", json::array()))
    for (const json& e : r.value("LvValues", json::array()))
      records[{r.value("SkillId", 0), r.value("SCId", 0)}][e.value("Level", -1)] = e.value("Value", 0);
  std::map<int, std::int64_t>& damage = records[std::make_pair(1, 1)];
  std::map<int, std::int64_t>& singles = records[std::make_pair(1, 9)];
  EXPECT_EQ(damage[0], kTyped);
  for (int l = 1; l <= 10; ++l)
    EXPECT_EQ(json(damage[l]), defaults.at("seSkill1_1_" + std::to_string(l))) << "level " << l;
  EXPECT_EQ(json(singles[0] != 0), defaults.at("chkSkill1_9_0"));
  EXPECT_EQ(json(singles[1]), defaults.at("seSkill1_9_1"));
  EXPECT_EQ(json(singles[2]), defaults.at("seSkill1_9_2"));

  // A new opening shows them.
  Post("close", {{"form", "skill"}, {"lease", lease}}, st);
  EXPECT_EQ(st, 200);
  state = OpenFireBall(lease);
  shown = Values(state);
  EXPECT_EQ(shown["seSkill1_1_0"], kTyped) << state.dump().substr(0, 400);
  EXPECT_EQ(shown["seSkill1_1_1"], defaults.at("seSkill1_1_1"));
  EXPECT_FALSE(Enabled(state)["btnSkill1Save"]);
  EXPECT_TRUE(WaitUntil([&] { return world.Logs().find("btnSkill1Save") != std::string::npos; })) << world.Logs();
}

}  // namespace
}  // namespace quarn::test
