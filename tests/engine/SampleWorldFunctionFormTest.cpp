// The function settings form of the built server, over the web console on
// loopback: a move of a mining chain bar answers with its neighbours' new
// ranges and boxes, a position outside the range is refused, the page's
// Save writes the chain's bounds, and the pet page's Save writes the
// mutation speed under its own key.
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

// The control of that name in a list of controls (an open or change answer).
json ControlIn(const json& list, const std::string& name) {
  for (const json& c : list)
    if (c.value("name", "") == name) return c;
  return json::object();
}

// True when the settings file holds the line key=value.
bool HasKey(const std::string& file, const std::string& key, int value) {
  const std::string line = key + "=" + std::to_string(value);
  for (std::size_t at = file.find(line); at != std::string::npos; at = file.find(line, at + 1)) {
    const std::size_t end = at + line.size();
    if ((at == 0 || file[at - 1] == '\n') && (end == file.size() || file[end] == '\r' || file[end] == '\n'))
      return true;
  }
  return false;
}

TEST_F(SampleWorldAdminForm, FunctionFormMovesTheOreChainAndSavesItsPages) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(ReadToken()) << world.Logs();
  int st = 0;

  const json opened = Post("open", {{"form", "function"}}, st);
  ASSERT_EQ(st, 200) << opened.dump();
  EXPECT_EQ(opened.value("caption", ""), "功能设置");
  const std::string lease = opened["lease"];
  const json silver = ControlIn(opened["controls"], "ScrollBarSilverStoneMax");
  ASSERT_EQ(silver.value("kind", ""), "scrollbar") << silver.dump();
  const int lo = silver["min"], hi = silver["max"];
  ASSERT_LT(lo + 1, hi) << silver.dump();
  const json base = {{"form", "function"}, {"lease", lease}};
  auto with = [&](json extra) {
    json b = base;
    b.update(extra);
    return b;
  };

  // Hidden until its page shows.
  Post("change", with({{"control", "ScrollBarSilverStoneMax"}, {"value", lo + 1}}), st);
  EXPECT_EQ(st, 409);
  Post("page", with({{"control", "FunctionConfigControl"}, {"index", 7}}), st);
  ASSERT_EQ(st, 200);

  const int p = (lo + hi) / 2;
  const json moved = Post("change", with({{"control", "ScrollBarSilverStoneMax"}, {"value", p}}), st);
  ASSERT_EQ(st, 200) << moved.dump();
  const json& changed = moved["changed"];
  EXPECT_EQ(ControlIn(changed, "ScrollBarGoldStoneMax").value("max", -1), p - 1) << changed.dump();
  EXPECT_EQ(ControlIn(changed, "ScrollBarSteelStoneMax").value("min", -1), p + 1) << changed.dump();
  const std::string silverBox = ControlIn(changed, "EditSilverStoneMax").value("text", "");
  const std::string steelBox = ControlIn(changed, "EditSteelStoneMax").value("text", "");
  EXPECT_TRUE(silverBox.ends_with("-" + std::to_string(p))) << silverBox;
  EXPECT_TRUE(steelBox.starts_with(std::to_string(p + 1) + "-")) << steelBox;
  EXPECT_TRUE(ControlIn(changed, "ButtonMakeMineSave").value("enabled", false));

  // A position outside the bar's range: refused with the range.
  const json outside = Post("change", with({{"control", "ScrollBarGoldStoneMax"}, {"value", p + 5}}), st);
  EXPECT_EQ(st, 400) << outside.dump();
  EXPECT_EQ(outside.value("max", -1), p - 1) << outside.dump();

  const json saved = Post("press", with({{"control", "ButtonMakeMineSave"}}), st);
  ASSERT_EQ(st, 200) << saved.dump();
  const std::string setup = world.dir.Read("!Setup.txt");
  EXPECT_TRUE(HasKey(setup, "SilverStoneMax", p)) << setup;
  EXPECT_TRUE(HasKey(setup, "SteelStoneMin", p + 1)) << setup;
  EXPECT_NE(setup.find("SilverStoneMin="), std::string::npos);
  EXPECT_NE(setup.find("StoneTypeRateMin="), std::string::npos);

  // The pet page: the mutation switch enables the speed, whose Save writes
  // its own key.
  Post("page", with({{"control", "FunctionConfigControl"}, {"index", 5}}), st);
  ASSERT_EQ(st, 200);
  Post("change", with({{"control", "CheckBoxMasterDieMutiny"}, {"value", true}}), st);
  ASSERT_EQ(st, 200);
  Post("change", with({{"control", "EditMasterDieMutinySpeed"}, {"value", 37}}), st);
  ASSERT_EQ(st, 200);
  Post("press", with({{"control", "ButtonMonUpgradeSave"}}), st);
  ASSERT_EQ(st, 200);
  const std::string after = world.dir.Read("!Setup.txt");
  EXPECT_TRUE(HasKey(after, "MasterDieMutinySpeed", 37)) << after;
  Post("close", base, st);
  EXPECT_EQ(st, 200);
}

}  // namespace
}  // namespace quarn::test
