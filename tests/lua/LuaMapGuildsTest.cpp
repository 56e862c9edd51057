// The guilds present on a map from Lua, on two real world threads: the
// distinct names of the live players' guilds (letter case ignored, the list
// walked from its last player), names holding a blank or "?", unknown maps,
// and a map of the other world thread, which is refused while that thread
// changes its players.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/TextCoding.h"
#include "lua/LuaMapKit.h"
#include "player/PlayObject.h"
#include "world/creature/CreatureServices.h"

namespace quarn::test {
namespace {

class LmgGuild final : public ICreatureGuild {
 public:
  explicit LmgGuild(std::string name) : m_name(std::move(name)) {}
  bool IsClosed() const override { return false; }
  std::string GuildName() const override { return m_name; }

 private:
  std::string m_name;
};

class LuaMapGuilds : public LuaMapTest {
 protected:
  void TearDown() override {
    OnA([&] {
      for (TPlayObject* p : placed) p->m_MyGuild = nullptr;  // the tests' guilds are gone
    });
    LuaMapTest::TearDown();
  }
  std::string Eval(const std::string& expr) {
    Run("r = tostring((" + expr + "))");
    return GbkToUtf8(G("r"));
  }
  TPlayObject* Member(const std::string& name, int x, LmgGuild* guild) {
    TPlayObject* p = Stand(name, x, 5);
    OnA([&] { p->m_MyGuild = guild; });
    return p;
  }
};

TEST_F(LuaMapGuilds, DistinctGuildsOfTheLivePlayersOnTheCallersMap) {
  EXPECT_EQ(Eval("getmapguildname(0, 'A')"), "");  // nobody there
  EXPECT_EQ(Eval("getmapguildnumber(0, 'A')"), "0");

  LmgGuild sun("Red Sun"), who("Who?"), sunLower("red sun"), dead("Dead"), ghost("Ghost"), other("龙门");
  Member("P1", 1, &sun);
  Member("P2", 2, &who);
  Member("P3", 3, nullptr);
  Member("P4", 4, &sunLower);
  TPlayObject* p5 = Member("P5", 5, &dead);
  TPlayObject* p6 = Member("P6", 6, &ghost);
  Member("P7", 7, &other);
  OnA([&] {
    p5->m_boDeath = true;
    p6->m_boGhost = true;
  });
  // From the last player to the first: P7, P4 ("red sun" stands for
  // "Red Sun" too), P2; the dead, the ghost and P3 without a guild count not.
  EXPECT_EQ(Eval("getmapguildname(0, 'A')"), "龙门#red sun#Who?");
  EXPECT_EQ(Eval("getmapguildnumber(0, 'A')"), "3");
  EXPECT_EQ(Eval("getmapguildnumber(nil, 'a')"), "3");  // the map's name in any case

  for (const char* expr : {"getmapguildname(0, 'Nowhere')", "getmapguildnumber(0, 'Nowhere')",
                           "getmapguildname(0, '')", "getmapguildnumber(0)"})
    EXPECT_EQ(Eval(expr), "nil") << expr;
  OnA([&] {
    p5->m_boDeath = false;
    p6->m_boGhost = false;
  });
}

// Map B runs on the other world thread: its players are not read from A's
// thread, however busy B is with them; A's own map still answers.
TEST_F(LuaMapGuilds, AMapOfAnotherWorldThreadIsRefusedWhileItsThreadChangesIt) {
  LmgGuild red("Red"), blue("Blue");
  Member("P1", 1, &red);
  std::vector<TPlayObject*> onB;
  for (int i = 0; i < 4; ++i) {
    TPlayObject* p = MakePlayer("B" + std::to_string(i));
    p->m_MyGuild = i % 2 ? &red : &blue;
    onB.push_back(p);
  }
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    // B's thread fills its player list and empties it again, over and over
    // (within one task each time, so that no pass runs these players).
    while (!stop) {
      OnB([&] {
        for (TPlayObject* p : onB) {
          p->m_PEnvir = b;
          tb.PlayManageOf(b)->AddPlayer(p);
        }
        for (TPlayObject* p : onB) tb.PlayManageOf(b)->DelPlayer(p);
      });
    }
  });
  kit.log.Clear();
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(Eval("getmapguildname(0, 'B')"), "nil");
    ASSERT_EQ(Eval("getmapguildnumber(0, 'B')"), "nil");
    ASSERT_EQ(Eval("getmapguildname(0, 'A')"), "Red");
  }
  stop = true;
  churn.join();
  EXPECT_TRUE(LogHas("getmapguildname of map B: the map runs on another world thread"));

  // On its own thread B's list is read: both guilds, last player first.
  std::vector<std::string> names;
  OnB([&] {
    for (TPlayObject* p : onB) tb.PlayManageOf(b)->AddPlayer(p);
    names = tb.PlayManageOf(b)->MapGuildNames();
    for (TPlayObject* p : onB) {
      tb.PlayManageOf(b)->DelPlayer(p);
      p->m_PEnvir = nullptr;
      p->m_MyGuild = nullptr;
    }
  });
  EXPECT_EQ(names, (std::vector<std::string>{"Red", "Blue"}));
}

}  // namespace
}  // namespace quarn::test
