// The pet and hero settings forms of the built server over the web console:
// listed under "选项", a pet count changed live and saved to !Setup.txt,
// the hero's name-colour swatch in the form's answer, a bad name and a
// void lease changing nothing; the dummy player form's "开始登陆" bringing a
// dummy of the sample's name list to the scarecrow, seen by the client.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "support/ServerProcess.h"  // before the kits, which use FreeTcpPort
#include "engine/SampleWorldAdminKit.h"
#include "engine/SampleWorldKit.h"
#include "support/LoopbackHttp.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

using json = nlohmann::json;

const json* FindControl(const json& answer, const std::string& name) {
  if (!answer.contains("controls")) return nullptr;
  for (const json& c : answer["controls"])
    if (c.value("name", "") == name) return &c;
  return nullptr;
}

TEST_F(SampleWorldAdminForm, PetAndHeroFormsAreServedAndSaved) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(ReadToken()) << world.Logs();

  auto [menuStatus, menu] = LoopbackHttp(consolePort, "GET", "/api/menu", token);
  ASSERT_EQ(menuStatus, 200);
  int listed = 0;
  for (const json& e : json::parse(menu))
    if (e.value("id", "") == "form:pets" || e.value("id", "") == "form:hero") {
      EXPECT_EQ(e.value("menu", ""), "选项");
      ++listed;
    }
  EXPECT_EQ(listed, 2) << menu;

  int st = 0;
  const json pets = Post("open", {{"form", "pets"}}, st);
  ASSERT_EQ(st, 200) << pets.dump();
  const std::string lease = pets["lease"];
  const json base = {{"form", "pets"}, {"lease", lease}};
  auto with = [&](json extra) {
    json b = base;
    b.update(extra);
    return b;
  };
  // A name with a line break and a void lease change nothing.
  const std::string before = world.dir.Read("!Setup.txt");
  Post("change", with({{"control", "EditPetsName"}, {"value", "a\nb"}}), st);
  EXPECT_EQ(st, 400);
  Post("change", {{"form", "pets"}, {"lease", "void"}, {"control", "sePetMaxCount"}, {"value", 5}}, st);
  EXPECT_NE(st, 200);
  const json state = Post("state", base, st);
  ASSERT_EQ(st, 200) << state.dump();
  const json* save = FindControl(state, "ButtonBase1");
  ASSERT_NE(save, nullptr) << state.dump();
  EXPECT_FALSE((*save)["enabled"].get<bool>());

  const json changed = Post("change", with({{"control", "sePetMaxCount"}, {"value", 4}}), st);
  ASSERT_EQ(st, 200) << changed.dump();
  const json saved = Post("press", with({{"control", "ButtonBase1"}}), st);
  ASSERT_EQ(st, 200) << saved.dump();
  const std::string after = world.dir.Read("!Setup.txt");
  EXPECT_NE(after.find("PetMaxCount=4"), std::string::npos) << after;
  EXPECT_NE(after, before);
  Post("close", base, st);

  const json hero = Post("open", {{"form", "hero"}}, st);
  ASSERT_EQ(st, 200) << hero.dump();
  const json* swatch = FindControl(hero, "LabelHeroNameColor");
  ASSERT_NE(swatch, nullptr) << hero.dump();
  EXPECT_EQ(swatch->value("text", "").size(), 7u) << swatch->dump();
}

TEST_F(SampleWorldAdminForm, DummyFormStartsALogonSeenByTheClient) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(ReadToken()) << world.Logs();
  ASSERT_TRUE(Enter(22, 20)) << world.Logs();
  int st = 0;
  const json opened = Post("open", {{"form", "other"}}, st);
  ASSERT_EQ(st, 200) << opened.dump();
  const json* list = FindControl(opened, "ListBoxDummyName");
  ASSERT_NE(list, nullptr) << opened.dump();
  EXPECT_EQ((*list)["items"].size(), 2u) << list->dump();
  const json base = {{"form", "other"}, {"lease", opened["lease"]}};
  auto with = [&](json extra) {
    json b = base;
    b.update(extra);
    return b;
  };
  // The dummies' place is the sample's own (!Setup.txt): map 0 beside the
  // client, a cell the sample world has.
  for (auto [control, value] : {std::pair<const char*, json>{"EditMapName", "0"}, {"SpinMapX", 25}, {"SpinMapY", 21}}) {
    const json* shown = FindControl(opened, control);
    ASSERT_NE(shown, nullptr) << control;
    EXPECT_EQ(shown->contains("text") ? (*shown)["text"] : (*shown)["value"], value) << shown->dump();
  }
  const json changed = Post("change", with({{"control", "SpinLoginCount"}, {"value", 1}}), st);
  ASSERT_EQ(st, 200) << changed.dump();
  const json started = Post("press", with({{"control", "Button1"}}), st);
  ASSERT_EQ(st, 200) << started.dump();
  EXPECT_TRUE(Await([&](const std::vector<WorldMsg>& v) {
    for (const WorldMsg& m : v)
      if (m.head.Ident == SM_TURN && m.raw.size() == kDescBytes &&
          (DescName(m).find("SampleDummyA") != std::string::npos || DescName(m).find("SampleDummyB") != std::string::npos))
        return true;
    return false;
  })) << Dump() << world.Logs();
}

}  // namespace
}  // namespace quarn::test
