// Creatures that another world thread owns, named to a script on A's
// thread: a merchant found by its index, a player of B. The look-up that
// turns their identities into objects never hands them to A's code: the
// call is refused, B's thread writes the refusal line, and B's creature
// is only ever touched by B.
#include <atomic>
#include <thread>

#include "foundation/wire/ObjIdentRegistries.h"
#include "lua/LuaMapKit.h"
#include "monsters/NpcManage.h"
#include "monsters/npc/NormNpc.h"

namespace quarn::test {
namespace {

class LuaOtherThreadCreatures : public LuaMapTest {
 protected:
  void SetUp() override {
    LuaMapTest::SetUp();
    Stand("Ann", 10, 10);
    Run(R"(createnpc('B', 15, 15, '{"npcname":"Trader","appr":"1","script":"x"}'))");
    Drain();
    OnB([&] { trader = NpcManageOf(b)->FindMerchantByName("Trader"); });
    ASSERT_NE(trader, nullptr);
    SetGlobal("nidx", std::to_string(trader->m_nIdx));
    bea = MakePlayer("Bea");
    OnB([&] {
      bea->m_PEnvir = b;
      bea->m_sMapName = "B";
      bea->m_nCurrX = 5;
      bea->m_nCurrY = 5;
      b->AddToMap(5, 5, OS_MOVINGOBJECT, bea);
      bea->m_boReadyRun = true;
    });
    SetGlobal("Bea", LuaIdentText(bea->FStru));
  }
  void TearDown() override {
    OnB([&] {
      b->DeleteFromMap(bea->m_nCurrX, bea->m_nCurrY, OS_MOVINGOBJECT, bea);
      bea->m_PEnvir = nullptr;
    });
    LuaMapTest::TearDown();
  }

  TMerchant* trader = nullptr;
  TPlayObject* bea = nullptr;
};

TEST_F(LuaOtherThreadCreatures, CallsNamingThemAreRefusedAndTheirOwnThreadLogsIt) {
  struct Case {
    const char* what;
    const char* chunk;
    const char* result;  // the global r afterwards
    const char* line;    // the refusal line, as B's thread writes it
  };
  const Case cases[] = {
      {"a function without the NPC check (a player of B)", "r = tostring(playdice(Bea, 1, '@dice'))", "false",
       "Thread-Protect ChrName:Bea NpcName: ChrTid:"},
      {"a creature named in a later argument (a merchant found by index)",
       "r = select('#', changemobability(Ann, getnpcbyindex(tonumber(nidx)), 1, '=', 5, 60))", "0",
       "Thread-Protect ChrName:Trader NpcName: ChrTid:"},
      {"the first argument (a merchant found by index)",
       "r = tostring(getnpcindex(getnpcbyindex(tonumber(nidx))))", "0",
       "Thread-Protect ChrName:Trader NpcName:Host ChrTid:"},
  };
  for (const Case& c : cases) {
    kit.log.Clear();
    Run(c.chunk);
    Drain();  // B writes the line
    EXPECT_EQ(G("r"), c.result) << c.what;
    EXPECT_TRUE(LogHas(c.line)) << c.what;
  }
  // B's creatures were left alone.
  OnB([&] {
    EXPECT_TRUE(bea->m_sPlayDiceLabel.empty());
    EXPECT_EQ(trader->m_wStatusArrValue2[0], 0);
  });
}

// B walks its merchant to and fro while A's script keeps naming it: the
// look-up asks only what the merchant publishes of its owner.
TEST_F(LuaOtherThreadCreatures, AWalkingMerchantOfAnotherThreadIsRefusedWithoutReadingItsMap) {
  std::atomic<bool> done{false};
  std::atomic<int> steps{0};
  TMerchant* m = trader;
  std::thread walker([&] {
    for (int i = 0; !done.load(); ++i) {
      OnB([&] { m->SpaceMoveNpc("B", 15 + i % 2, 15, 1); });
      steps.fetch_add(1);
    }
  });
  // The script names it while it walks (a bounded number of rounds).
  for (int i = 0; i < 2000 && (i < 30 || steps.load() < 30); ++i)
    Run("r = getbaseinfo(getnpcbyindex(tonumber(nidx)), 1)");
  done = true;
  walker.join();
  Drain();
  EXPECT_EQ(G("r"), "<nil>");
  EXPECT_TRUE(LogHas("Thread-Protect ChrName:Trader NpcName:Host ChrTid:"));
}

}  // namespace
}  // namespace quarn::test
