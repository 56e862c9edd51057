// The gate-move tags read from a real player's fields, which a gate
// monster sets before it hands the player to its script.
#include <gtest/gtest.h>

#include <memory>

#include "player/PlayObject.h"
#include "script/npc/ScriptPlayer.h"

namespace quarn {
namespace {

TEST(GateMoveTags, ReadTheFieldsTheGateSet) {
  auto p = std::make_unique<TPlayObject>(false);
  p->SetGateMove("3", 30, 31);
  TScriptPlayerRef ref(p.get());
  ASSERT_NE(ref.get(), nullptr);
  ASSERT_TRUE(LiveScriptPlayer(ref.get()));
  struct Case {
    const char* name;
    bool known;
    const char* want;
  } cases[] = {
      {"$GATEMOVE_MAP", true, "3"},
      {"$gatemove_x", true, "30"},
      {"$GATEMOVE_Y", true, "31"},
      {"$GATEMOVE_Z", false, "untouched"},
      {"GATEMOVE_MAP", false, "untouched"},
  };
  for (const Case& c : cases) {
    std::string out = "untouched";
    EXPECT_EQ(GateMoveTagText(ref.get(), c.name, out), c.known) << c.name;
    EXPECT_EQ(out, c.want) << c.name;
  }
  // Without a player: empty and 0.
  std::string out = "x";
  EXPECT_TRUE(GateMoveTagText(nullptr, "$GATEMOVE_MAP", out));
  EXPECT_EQ(out, "");
  EXPECT_TRUE(GateMoveTagText(nullptr, "$GATEMOVE_X", out));
  EXPECT_EQ(out, "0");
}

}  // namespace
}  // namespace quarn
