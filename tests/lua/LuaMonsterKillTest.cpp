// Killing monsters by name, by area and by identity from Lua on the map's
// own thread and on another one, the automatic fight's point, moving
// creatures between cells and removing offline players.
#include <nlohmann/json.hpp>

#include "foundation/wire/idents/ObjectIdents.h"
#include "lua/LuaMonsterKit.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {
namespace {

using LuaMonsterKill = LuaMonsterTest;

int Hit(const std::vector<TBaseObject*>& list) {
  int n = 0;
  for (TBaseObject* o : list) n += o->Abil().m_WAbil.HP == 0;
  return n;
}

TEST_F(LuaMonsterKill, KillMonstersByNameAndCountHereAndOnAnotherThread) {
  const auto hens = Spawn(a, "Hen", 5);
  const auto deer = Spawn(a, "Deer", 2);
  Lua("killmonsters('A', 'Hen', 3, false)");
  OnWorld([&] {
    EXPECT_EQ(Hit(hens), 3);
    EXPECT_EQ(Hit(deer), 0);
    for (TBaseObject* o : hens)
      if (o->Abil().m_WAbil.HP == 0) {
        EXPECT_TRUE(o->m_boNoItem);
        EXPECT_TRUE(MonManageOf(a)->InRunList(o));
      }
  });
  Lua("killmonsters('A', '*', 0, true)");
  OnWorld([&] {
    EXPECT_EQ(Hit(hens) + Hit(deer), 7);
    EXPECT_FALSE(deer[0]->m_boNoItem);  // the drop flag lets them drop
  });
  Lua("killmonsters('Nowhere', '*', 0, true)");  // no such map: nothing

  // B's monsters are killed by B's thread (the call is handed over).
  const auto bHens = Spawn(b, "Hen", 4);
  Hold();
  Lua("killmonsters('B', '', 2, false)");
  int before = -1;
  before = Hit(bHens);  // B is held inside a task: nothing ran there yet
  Release();
  EXPECT_EQ(before, 0);
  OnB([&] { EXPECT_EQ(Hit(bHens), 2); });
}

TEST_F(LuaMonsterKill, KillMonByObjCreditsTheKillerOnTheMonstersThread) {
  const auto hens = Spawn(b, "Hen", 2);
  Set("me", Id(player.get()));
  Set("h1", Id(hens[0]));
  Set("h2", Id(hens[1]));
  Hold();
  Lua("killmonbyobj(me, h1, true, true, false); killmonbyobj(me, h2, false, false, true)");
  Release();
  OnB([&] {
    EXPECT_EQ(hens[0]->Abil().m_WAbil.HP, 0);
    EXPECT_FALSE(hens[0]->m_boNoItem);
    EXPECT_EQ(hens[0]->m_ExpHitter, player.get());
    EXPECT_EQ(hens[0]->m_LastHiter, player.get());
    EXPECT_EQ(hens[1]->Abil().m_WAbil.HP, 0);
    EXPECT_TRUE(hens[1]->m_boNoItem);
    EXPECT_EQ(hens[1]->m_ExpHitter, nullptr);
  });
  Lua("killmonbyobj(me, 'nobody', true, true, false)");  // no monster: nothing
}

TEST_F(LuaMonsterKill, KillMapMonNeedsACellAndMakesGhostsOnRequest) {
  const auto near = Spawn(a, "Hen", 3, 10, 10, 1);
  const auto far = Spawn(a, "Hen", 2, 35, 35, 1);
  Lua("killmapmon('A', 0, 10, 5, '*', 0, 0)");
  OnWorld([&] { EXPECT_EQ(Hit(near), 0); });
  Lua("killmapmon('A', 10, 10, 3, 'Hen', 1, 1)");
  OnWorld([&] {
    for (TBaseObject* o : near) EXPECT_TRUE(o->m_boGhost);
    for (TBaseObject* o : far) EXPECT_FALSE(o->m_boGhost);
  });
  // On B the work is done by B's thread.
  const auto bHens = Spawn(b, "Hen", 2, 10, 10, 1);
  Lua("killmapmon('B', 10, 10, 3, '*', 0, 0)");
  OnB([&] {
    EXPECT_EQ(Hit(bHens), 2);
    EXPECT_TRUE(bHens[0]->m_boNoItem);
  });
}

TEST_F(LuaMonsterKill, KillMobAppointQueuesThePointWithTheMonsterIds) {
  Set("me", Id(player.get()));
  struct Case {
    const char* names;
    const char* json;
  } const cases[] = {
      {"", R"({"mapID":"A","x":7,"y":8,"targetType":50})"},
      {"Nobody|Else", R"({"mapID":"A","x":7,"y":8,"targetType":50,"targetIndex":[]})"},
      {"Deer||Hen|x", R"({"mapID":"A","x":7,"y":8,"targetType":50,"targetIndex":[2,1]})"},
  };
  for (const Case& c : cases) {
    Set("names", c.names);
    Lua("killmobappoint(me, 'A', 7, 8, names)");
    OnWorld([&] {
      TProcessMessage m;
      bool other = false;
      bool found = false;
      while (player->uMsg->GetMessage(m, 1, other))
        if (m.wIdent == RM_MISSACT) {
          found = true;
          EXPECT_EQ(m.sMsg, c.json) << c.names;
        }
      EXPECT_TRUE(found) << c.names;
      EXPECT_EQ(player->m_nToPointX, 0);  // the Lua form stores no point
    });
  }
}

TEST_F(LuaMonsterKill, MoveMonToPosMovesCreaturesOfThatNameOnTheCell) {
  TBaseObject* hen = nullptr;
  TBaseObject* deer = nullptr;
  OnWorld([&] {
    hen = MonManageOf(a)->RegenMonsterByName(12, 12, "Hen", false, 0, nullptr);
    deer = MonManageOf(a)->RegenMonsterByName(12, 12, "Deer", false, 0, nullptr);
  });
  ASSERT_TRUE(hen && deer);
  Lua("movemontopos('Hen', 'A', 5, 5, 30, 30)");  // nobody of that name there
  OnWorld([&] { EXPECT_EQ(hen->m_nCurrX, 12); });
  Lua("movemontopos('Hen', 'A', 12, 12, 30, 30)");
  OnWorld([&] {
    EXPECT_EQ(hen->m_nCurrX, 30);
    EXPECT_EQ(hen->m_nCurrY, 30);
    EXPECT_EQ(deer->m_nCurrX, 12);
  });
}

TEST_F(LuaMonsterKill, TDummyRemovesOfflinePlayersByMapLevelAndCount) {
  std::vector<std::unique_ptr<TPlayObject>> dummies;
  OnWorld([&] {
    const int levels[] = {30, 40, 50, 20};
    for (int i = 0; i < 4; ++i) {
      auto d = PlayerOn(a, "D" + std::to_string(i), 6, 6);
      d->Abil().m_Abil.Level = static_cast<std::uint16_t>(levels[i]);
      d->IEnginePlayer::m_boOffLinePlay = true;
      online.push_back(d.get());
      dummies.push_back(std::move(d));
    }
    online.push_back(player.get());  // online, not offline: never removed
  });
  auto gone = [&] {
    std::string s;
    OnWorld([&] {
      for (auto& d : dummies) s += d->m_boGhost ? "x" : ".";
      s += player->m_boGhost ? "x" : ".";
    });
    return s;
  };
  Lua("tdummy('A', '12a', '*')");  // not a number: the error line, nothing removed
  EXPECT_EQ(gone(), ".....");
  EXPECT_TRUE(LogHas("lua.TDummy;"));
  Lua("tdummy('B', '*', '*')");
  EXPECT_EQ(gone(), ".....");
  Lua("tdummy('A', '40', '*')");
  EXPECT_EQ(gone(), "xx.x.");
  OnWorld([&] { EXPECT_EQ(dummies[0]->m_boKickFlag.load(), 21); });
  Lua("tdummy('*', '*', '2')");
  EXPECT_EQ(gone(), "xxxx.");
}

}  // namespace
}  // namespace quarn::test
