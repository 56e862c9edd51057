// The console's live views of the built server, over the web console on
// loopback: "Hero" enters and the online monitor lists it; its info form
// sets level 5 and the client gets the new ability record; the kick logs it
// out with its quitting save; the castle form's home X reaches the castle's
// settings file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/SampleWorldKit.h"
#include "foundation/records/AbilNetRecord.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/LoopbackHttp.h"
#include "support/ServerProcess.h"

namespace quarn::test {
namespace {

using json = nlohmann::json;

class SampleWorldLiveViews : public SampleWorldE2E {
 protected:
  void SetUp() override {
    std::string text = world.dir.Read("Setup.json");
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    json setup = json::parse(text);
    setup["Web-Console"]["WebConsolePort"] = consolePort;
    world.dir.Write("Setup.json", "\xEF\xBB\xBF" + setup.dump(2));
    ::chmod((world.dir / "Setup.json").c_str(), 0600);  // it holds the peers' secrets
  }
  bool ReadToken() {
    return WaitUntil([&] {
      token = world.dir.Read("ConsoleToken.txt");
      while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
      return token.size() == 64;
    });
  }
  json Post(const std::string& op, json body, int& status) {
    auto [st, text] = LoopbackHttp(consolePort, "POST", "/api/form/" + op, token, body.dump());
    status = st;
    json j = json::parse(text, nullptr, false);
    return j.is_discarded() ? json::object() : j;
  }
  // The control of that name in a whole-form answer or a change list.
  static json Control(const json& answer, const std::string& name) {
    for (const char* list : {"controls", "changed"})
      if (answer.contains(list))
        for (const json& c : answer[list])
          if (c.value("name", "") == name) return c;
    return json::object();
  }
  static bool SaidSaved(const json& answer) {
    for (const json& d : answer.value("dialogs", json::array()))
      if (d.value("text", "") == "人物数据已保存。") return true;
    return false;
  }
  // The level of the last ability record from position `from` on (-1: none).
  std::int64_t LastLevel(std::size_t from) const {
    std::int64_t level = -1;
    for (std::size_t i = from; i < got.size(); ++i) {
      if (got[i].head.Ident != SM_ABILITY) continue;
      TAbilNet a{};
      const std::string bytes = got[i].raw.size() == sizeof a ? got[i].raw : DecodeBytes(got[i].raw);
      if (bytes.size() != sizeof a) continue;
      std::memcpy(&a, bytes.data(), sizeof a);
      level = a.level;
    }
    return level;
  }
  int consolePort = FreeLoopbackPort();
  std::string token;
};

TEST_F(SampleWorldLiveViews, MonitorInfoKickAndCastleOverTheConsole) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(ReadToken()) << world.Logs();
  ASSERT_TRUE(Enter(20, 20, [](THumData& r) { r.Abil.Level = 2; })) << world.Logs();

  // The menu lists the four views; the info form has no entry of its own.
  auto [menuStatus, menu] = LoopbackHttp(consolePort, "GET", "/api/menu", token);
  ASSERT_EQ(menuStatus, 200);
  int views = 0;
  for (const json& e : json::parse(menu)) {
    const std::string id = e.value("id", "");
    if (id == "form:castle" || id == "form:players" || id == "form:sessions" || id == "form:levels") ++views;
    EXPECT_NE(id, "form:playerinfo");
  }
  EXPECT_EQ(views, 4) << menu;

  // The monitor lists Hero.
  int st = 0;
  json open = Post("open", {{"form", "players"}}, st);
  ASSERT_EQ(st, 200) << open.dump();
  const std::string lease = open["lease"];
  EXPECT_EQ(open.value("timerMs", 0), 1000);
  std::size_t row = 0;
  json grid = Control(open, "GridHuman");
  ASSERT_TRUE(grid.contains("cells")) << open.dump();
  for (std::size_t r = 1; r < grid["cells"].size(); ++r)
    if (grid["cells"][r][1] == "Hero") row = r;
  ASSERT_GT(row, 0u) << grid.dump();
  EXPECT_EQ(grid["cells"][row][15], "Player");

  // Its info form: level 5, saved; the client hears it.
  Post("change", {{"form", "players"}, {"lease", lease}, {"control", "GridHuman"}, {"row", row}, {"select", true}}, st);
  ASSERT_EQ(st, 200);
  const json view = Post("press", {{"form", "players"}, {"lease", lease}, {"control", "ButtonView"}}, st);
  ASSERT_EQ(st, 200) << view.dump();
  EXPECT_EQ(view.value("openForm", ""), "playerinfo") << view.dump();
  const json info = Post("open", {{"form", "playerinfo"}}, st);
  ASSERT_EQ(st, 200) << info.dump();
  const std::string infoLease = info["lease"];
  EXPECT_EQ(Control(info, "EditName").value("text", ""), "Hero");
  EXPECT_EQ(Control(info, "EditLevel").value("text", ""), "2");
  const std::size_t mark = got.size();
  Post("change", {{"form", "playerinfo"}, {"lease", infoLease}, {"control", "EditLevel"}, {"value", "5"}}, st);
  ASSERT_EQ(st, 200);
  const json saved = Post("press", {{"form", "playerinfo"}, {"lease", infoLease}, {"control", "ButtonSave"}}, st);
  ASSERT_EQ(st, 200) << saved.dump();
  EXPECT_TRUE(SaidSaved(saved)) << saved.dump();
  ASSERT_TRUE(Await([&](const std::vector<WorldMsg>&) { return LastLevel(mark) == 5; })) << Dump();

  // The kick logs Hero out with its quitting save; the form then says so.
  const json kicked = Post("press", {{"form", "playerinfo"}, {"lease", infoLease}, {"control", "ButtonKick"}}, st);
  ASSERT_EQ(st, 200) << kicked.dump();
  EXPECT_TRUE(WaitUntil([&] { return world.db.QuitSaveCount("u1") >= 1; })) << world.Logs();
  EXPECT_TRUE(WaitUntil([&] {
    const json s = Post("state", {{"form", "playerinfo"}, {"lease", infoLease}}, st);
    return Control(s, "EditHumanStatus").value("text", "") == "下线";
  })) << world.Logs();
  EXPECT_TRUE(WaitUntil([&] { return world.Logs().find("ButtonKick") != std::string::npos; }))
      << "the kick is logged with its asker\n" << world.Logs();

  // The castle form: home X 41 saved into the castle's settings file.
  const json castle = Post("open", {{"form", "castle"}}, st);
  ASSERT_EQ(st, 200) << castle.dump();
  const std::string castleLease = castle["lease"];
  Post("change", {{"form", "castle"}, {"lease", castleLease}, {"control", "ListViewCastle"}, {"row", 1}, {"select", true}},
       st);
  ASSERT_EQ(st, 200);
  Post("page", {{"form", "castle"}, {"lease", castleLease}, {"control", "PageControlCastle"}, {"index", 2}}, st);
  ASSERT_EQ(st, 200);
  Post("change", {{"form", "castle"}, {"lease", castleLease}, {"control", "seNomeX"}, {"value", 41}}, st);
  ASSERT_EQ(st, 200);
  const json castleSaved = Post("press", {{"form", "castle"}, {"lease", castleLease}, {"control", "Button1"}}, st);
  ASSERT_EQ(st, 200) << castleSaved.dump();
  EXPECT_NE(world.dir.Read("Envir/Castle/0/KorvathW.txt").find("CastleHomeX=41"), std::string::npos)
      << world.dir.Read("Envir/Castle/0/KorvathW.txt");
  EXPECT_FALSE(Control(castleSaved, "Button1").value("enabled", true));

  // A void lease changes nothing.
  const json late =
      Post("change", {{"form", "castle"}, {"lease", "nope"}, {"control", "seNomeX"}, {"value", 42}}, st);
  EXPECT_EQ(st, 409) << late.dump();

  // The session view and the level view answer.
  EXPECT_EQ(Post("open", {{"form", "sessions"}}, st).value("ok", false), true);
  EXPECT_EQ(st, 200);
  EXPECT_EQ(Post("open", {{"form", "levels"}}, st).value("ok", false), true);
  EXPECT_EQ(st, 200);
}

}  // namespace
}  // namespace quarn::test
