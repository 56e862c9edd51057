// The attack-mode switch: which requests change the mode, what the client
// is told (SM_CHANGEATTACKMODE and the notice naming the mode) and the
// refusals (settings mask, the map's ban, a running forced mode).
#include <algorithm>
#include <functional>

#include "PlayerTestKit.h"
#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayOperate.h"
#include "player/PlayerParts.h"
#include "world/MapTestKit.h"
#include "world/creature/CreatureRelations.h"

namespace quarn::test {
namespace {

// Drives ClientChangeAttackMode on a player standing on an open 8 by 8 map and compares the mode
// afterwards with the messages the gate recorded. A table covers the accepted and refused
// switches, a second test counts runs of the script label, and a third goes through the client
// operation table. The settings are global, so the fixture copies them before a test edits them
// and writes the copy back at the end. Tests that look at messages clear the gate first, because
// ToldMode reads everything recorded since then.
class PlayAttackMode : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    InstallPlayerCore();
    saved = *g_DataConfig.Get();
    map = MakeMap(OpenMapRows(8, 8), "AM");
    p = MakePlayer("Switcher");
    p->m_PEnvir = map.get();
    p->m_nCurrX = p->m_nCurrY = 3;
    clock.Advance(100000);
  }
  void TearDown() override {
    g_DataConfig.Modify([this](TGameConfig& c) { c = saved; });
    PlayerTest::TearDown();
  }
  // The mode told to the client, -1 when none was; the notices sent.
  int ToldMode(std::string& texts) {
    // The last mode message wins, while notices are joined into one string. The caller passes in
    // an empty string, or older text would count as a notice.
    int mode = -1;
    for (const TSentMsg& s : gate.Sent()) {
      if (s.head.Ident == SM_CHANGEATTACKMODE) mode = s.head.Recog;
      if (s.head.Ident == SM_SYSMESSAGE) texts += s.body;
    }
    return mode;
  }
  TGameConfig saved;
  std::unique_ptr<TEnvirnoment> map;
  TPlayObject* p = nullptr;
};

struct ModeCase {
  const char* name;
  std::function<void(PlayAttackMode&, TPlayObject&, TEnvirnoment&)> setup;
  std::uint8_t from;
  int ask;
  std::uint8_t want;  // the mode afterwards
  int told;           // SM_CHANGEATTACKMODE's mode, -1 for none
  const char* text;   // a notice the player must get, "" for none
};

TEST_F(PlayAttackMode, SwitchTable) {
  auto none = [](PlayAttackMode&, TPlayObject&, TEnvirnoment&) {};
  // Builds a row's setup. Bit n of nAttackMode permits mode n, so 1 << HAM_SLAUGHTER leaves
  // slaughter as the one mode that can be chosen.
  auto mask = [](std::int32_t bits) {
    return [bits](PlayAttackMode&, TPlayObject&, TEnvirnoment&) {
      g_DataConfig.Modify([bits](TGameConfig& c) { c.ClientConf.nAttackMode = bits; });
    };
  };
  // m_OldAttackModeTick holds the tick at which a forced mode ends. The sum is taken when the row
  // runs, not when the table is built. With 5500 ms left the notice says 5, since the seconds are
  // cut and not rounded; with 0 left the end is already reached and the switch goes through.
  auto forced = [](Tick left) {
    return [left](PlayAttackMode&, TPlayObject& pl, TEnvirnoment&) {
      pl.m_OldAttackModeTick = GetTickCount64() + left;
    };
  };
  // Refusals come in two kinds: a repeated, unknown or masked mode is dropped silently, while the
  // map's ban and a running forced mode answer with a notice. In neither kind is a mode message
  // sent.
  const ModeCase cases[] = {
      {"peace", none, HAM_ALL, HAM_PEACE, HAM_PEACE, HAM_PEACE, "[和平攻击模式]"},
      {"all", none, HAM_PEACE, HAM_ALL, HAM_ALL, HAM_ALL, "[所有人攻击模式]"},
      {"red name", none, HAM_ALL, HAM_PKATTACK, HAM_PKATTACK, HAM_PKATTACK, "[善恶攻击模式]"},
      {"war declaration", none, HAM_ALL, HAM_GUILDEX, HAM_GUILDEX, HAM_GUILDEX, "[宣战攻击模式]"},
      {"slaughter", none, HAM_ALL, HAM_SLAUGHTER, HAM_SLAUGHTER, HAM_SLAUGHTER, "[杀戮攻击模式]"},
      {"same mode", none, HAM_GROUP, HAM_GROUP, HAM_GROUP, -1, ""},
      {"out of range", none, HAM_ALL, 12, HAM_ALL, -1, ""},
      {"negative", none, HAM_PEACE, -1, HAM_PEACE, -1, ""},
      {"camp mode is never switched to", none, HAM_ALL, HAM_CAMPPK, HAM_ALL, -1, ""},
      {"mode not in the mask", mask(1 << HAM_SLAUGHTER), HAM_ALL, HAM_PEACE, HAM_ALL, -1, ""},
      {"mode in a narrow mask", mask(1 << HAM_SLAUGHTER), HAM_ALL, HAM_SLAUGHTER, HAM_SLAUGHTER, HAM_SLAUGHTER,
       "[杀戮攻击模式]"},
      {"map forbids switching",
       [](PlayAttackMode&, TPlayObject&, TEnvirnoment& m) { m.Flag.boChangeAttackMode = true; }, HAM_ALL,
       HAM_PEACE, HAM_ALL, -1, "当前地图禁止切换攻击模式!"},
      {"forced mode running", forced(5500), HAM_ALL, HAM_PEACE, HAM_ALL, -1, "5秒内，禁止切换攻击模式!"},
      {"forced slaughter may be left", forced(5500), HAM_SLAUGHTER, HAM_PEACE, HAM_PEACE, HAM_PEACE,
       "[和平攻击模式]"},
      {"forced mode over", forced(0), HAM_ALL, HAM_GUILD, HAM_GUILD, HAM_GUILD, "[行会攻击模式]"},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from the saved settings, no ban and no forced mode, so an earlier row's
    // setup cannot leak into it. The row's own setup has to come after these resets, and the gate
    // is cleared last so that only the switch's messages are counted.
    g_DataConfig.Modify([this](TGameConfig& g) { g = saved; });
    map->Flag.boChangeAttackMode = false;
    p->m_OldAttackModeTick = 0;
    p->m_btAttatckMode = c.from;
    c.setup(*this, *p, *map);
    gate.Clear();
    p->ClientChangeAttackMode(c.ask);
    EXPECT_EQ(p->m_btAttatckMode, c.want);
    std::string texts;
    EXPECT_EQ(ToldMode(texts), c.told);
    // An empty text demands that no notice was sent at all; it does not mean that the notice is
    // ignored.
    if (*c.text) EXPECT_NE(texts.find(c.text), std::string::npos) << texts;
    else EXPECT_TRUE(texts.empty()) << texts;
  }
}

TEST_F(PlayAttackMode, TheMapsLabelRunsOnlyWhereTheMapAsksForIt) {
  FakeScriptHost host;
  FakeNpc function{"function"};
  host.function = &function;
  // Counts over the whole list of script jumps, so the number adds up across the switches below.
  auto labels = [&] { return std::count(host.gotos.begin(), host.gotos.end(), "@AttackMode"); };
  p->ClientChangeAttackMode(HAM_PEACE);
  EXPECT_EQ(labels(), 0);
  map->Flag.nATTACKMODE = 1;
  p->ClientChangeAttackMode(HAM_GROUP);
  EXPECT_EQ(labels(), 1);
  // A refused switch runs nothing.
  map->Flag.boChangeAttackMode = true;
  // The count staying at 1 shows that the ban is checked before the label is run.
  p->ClientChangeAttackMode(HAM_ALL);
  EXPECT_EQ(labels(), 1);
  EXPECT_EQ(p->m_btAttatckMode, HAM_GROUP);
}

TEST_F(PlayAttackMode, TheClientRowSwitchesByTheRecog) {
  const TPlayOperateEntry* row = FindPlayOperate(CM_CHANGEATTACKMODE);
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->fn, nullptr);
  TProcessMessage m;
  m.wIdent = CM_CHANGEATTACKMODE;
  m.nParam1 = HAM_GROUP;
  // Operate returns false even though the switch succeeds, so its result does not tell whether the
  // mode changed.
  EXPECT_FALSE(p->Operate(m));
  EXPECT_EQ(p->m_btAttatckMode, HAM_GROUP);
  // A forged mode far out of a byte changes nothing.
  m.nParam1 = 256 + HAM_PEACE;
  // Cut to a byte, 256 + HAM_PEACE would become HAM_PEACE and pass as a valid mode. The range
  // check must therefore see the full integer.
  p->Operate(m);
  EXPECT_EQ(p->m_btAttatckMode, HAM_GROUP);
  // The bonus allocation request has a row and changes nothing.
  const TPlayOperateEntry* bonus = FindPlayOperate(CM_ADJUST_BONUS);
  ASSERT_NE(bonus, nullptr);
  ASSERT_NE(bonus->fn, nullptr);
  p->m_nBonusPoint = 7;
  TProcessMessage b;
  b.wIdent = CM_ADJUST_BONUS;
  b.nParam1 = 3;
  p->Operate(b);
  EXPECT_EQ(p->m_nBonusPoint, 7);
}

}  // namespace
}  // namespace quarn::test
