// The game parameter form's page "游戏速度" on the built server, over the
// web console: a client logged in through the gate hears the new
// cool-downs once the page is saved.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/SampleWorldAdminKit.h"
#include "engine/SampleWorldKit.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

using json = nlohmann::json;

constexpr int kGameSpeedPage = 5;
constexpr int kAttackCD = 1500, kMagicCD = 1600;

// A speed record of the client's (SM_NewSPEED) with these cool-downs.
bool HeardCoolDowns(const std::vector<WorldMsg>& v, int attack, int magic) {
  for (const WorldMsg& m : v) {
    if (m.head.Ident != SM_NewSPEED) continue;
    TSpeedTime t;
    if (!t.ReadString(m.text, true).Ok()) continue;
    if (t.AttackglobalCD == attack && t.MagicglobalCD == magic) return true;
  }
  return false;
}

TEST_F(SampleWorldAdminForm, GameSpeedSaveSendsTheNewCoolDownsToTheClient) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(ReadToken()) << world.Logs();
  ASSERT_TRUE(Enter(22, 20)) << world.Logs();
  int st = 0;
  const json opened = Post("open", {{"form", "game"}}, st);
  ASSERT_EQ(st, 200) << opened.dump();
  const json base = {{"form", "game"}, {"lease", opened["lease"]}};
  auto with = [&](json extra) {
    json b = base;
    b.update(extra);
    return b;
  };
  Post("page", with({{"control", "GameConfigControl"}, {"index", kGameSpeedPage}}), st);
  ASSERT_EQ(st, 200);
  // The attack interval, and the cool-downs with no reduction by attack
  // speed, so the client's values are the settings themselves.
  for (auto [control, value] : {std::pair<const char*, int>{"EditHitIntervalTime", 1200}, {"seGlobalHitDecTime", 0},
                                {"seGlobalHitDecTime1", 0}, {"seGlobalHitCD", kAttackCD},
                                {"seGlobalMagicCD", kMagicCD}}) {
    const json changed = Post("change", with({{"control", control}, {"value", value}}), st);
    ASSERT_EQ(st, 200) << control << ": " << changed.dump();
  }
  EXPECT_FALSE(HeardCoolDowns(got, kAttackCD, kMagicCD));
  const json saved = Post("press", with({{"control", "ButtonGameSpeedSave"}}), st);
  ASSERT_EQ(st, 200) << saved.dump();
  EXPECT_TRUE(saved["dialogs"].empty()) << saved.dump();
  const std::string setup = world.dir.Read("!Setup.txt");
  EXPECT_NE(setup.find("HitIntervalTime=1200"), std::string::npos) << setup;
  EXPECT_NE(setup.find("AttackglobalCD=1500"), std::string::npos) << setup;
  EXPECT_TRUE(Await([](const std::vector<WorldMsg>& v) { return HeardCoolDowns(v, kAttackCD, kMagicCD); }))
      << Dump() << world.Logs();
  Post("close", base, st);
}

}  // namespace
}  // namespace quarn::test
