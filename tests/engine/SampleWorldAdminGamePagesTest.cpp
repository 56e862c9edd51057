// The game parameter form's colour and chat pages on the built server, over
// the web console: a colour change answered with its swatch and saved as
// its palette index; the chat page's mute time saved in milliseconds; a
// disabled colour box refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/SampleWorldAdminKit.h"
#include "engine/SampleWorldKit.h"
#include "foundation/globals/GameHelpers.h"

namespace quarn::test {
namespace {

using json = nlohmann::json;

// The control of that name in an answer's changed list (null when absent).
json ChangedControl(const json& answer, const std::string& name) {
  for (const json& c : answer.value("changed", json::array()))
    if (c.value("name", "") == name) return c;
  return nullptr;
}

TEST_F(SampleWorldAdminForm, GameFormColourAndChatPagesSaveThroughTheConsole) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(ReadToken()) << world.Logs();
  int st = 0;
  const json opened = Post("open", {{"form", "game"}}, st);
  ASSERT_EQ(st, 200) << opened.dump();
  const json base = {{"form", "game"}, {"lease", opened["lease"]}};
  auto with = [&](json extra) {
    json b = base;
    b.update(extra);
    return b;
  };

  // "文字颜色": the colour's swatch comes with the answer; the Save writes the index.
  Post("page", with({{"control", "GameConfigControl"}, {"index", 10}}), st);
  ASSERT_EQ(st, 200);
  const json colour = Post("change", with({{"control", "EditCryMsgFColor"}, {"value", 56}}), st);
  ASSERT_EQ(st, 200) << colour.dump();
  const json swatch = ChangedControl(colour, "LabelCryMsgFColor");
  ASSERT_FALSE(swatch.is_null()) << colour.dump();
  char want[8];
  std::snprintf(want, sizeof want, "#%02x%02x%02x", ColorTable[56].rgbRed, ColorTable[56].rgbGreen,
                ColorTable[56].rgbBlue);
  EXPECT_EQ(swatch.value("caption", ""), want);
  const json disabled = Post("change", with({{"control", "seEditShowItemBColor"}, {"value", 3}}), st);
  EXPECT_EQ(st, 409) << disabled.dump();
  const json colourSaved = Post("press", with({{"control", "ButtonMsgColorSave"}}), st);
  ASSERT_EQ(st, 200) << colourSaved.dump();
  EXPECT_TRUE(colourSaved["dialogs"].empty()) << colourSaved.dump();
  EXPECT_NE(world.dir.Read("!Setup.txt").find("CryMsgFColor=56"), std::string::npos);

  // "信息控制": the mute time in seconds, saved in milliseconds.
  Post("page", with({{"control", "GameConfigControl"}, {"index", 9}}), st);
  ASSERT_EQ(st, 200);
  const json mute = Post("change", with({{"control", "EditDisableSayMsgTime"}, {"value", "5"}}), st);
  ASSERT_EQ(st, 200) << mute.dump();
  const json chatSaved = Post("press", with({{"control", "ButtonMsgSave"}}), st);
  ASSERT_EQ(st, 200) << chatSaved.dump();
  EXPECT_NE(world.dir.Read("!Setup.txt").find("DisableSayMsgTime=5000"), std::string::npos)
      << world.dir.Read("!Setup.txt");
  Post("close", base, st);
}

}  // namespace
}  // namespace quarn::test
