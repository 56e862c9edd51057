// The map, monster and NPC actions of the scripts between two real world
// threads: a script run on the first thread names a map of the second.
// While the second thread is held, nothing of its map changes (the action
// was handed to it, not done by the caller); once it runs, the change is
// there. Also CREATENPC's hidden merchant and DELNPC over both threads.
#include "MapThreadKit.h"

namespace quarn::test {
namespace map_thread_handoff {

using map_thread_kit::GatesAt;
using MapThreadHandOff = map_thread_kit::MapThreads;

// Each action naming B runs on B's thread: held, B is unchanged; released,
// the change is made.
TEST_F(MapThreadHandOff, ActionsOnAnotherThreadsMapRunThere) {
  TBaseObject* hen = nullptr;
  TMerchant* grocer = nullptr;
  std::int32_t eventsBefore = 0;
  OnB([&] {
    hen = MonManageOf(b)->RegenMonsterByName(10, 10, "Hen", false, 0, nullptr);
    grocer = MerchantOn(b, "Grocer", 901, 20, 20);
    eventsBefore = b->EventManage->EventCount();
  });
  ASSERT_TRUE(hen && grocer);
  struct Case {
    const char* name;
    std::int32_t code;
    std::vector<std::string> params;
    std::function<bool()> done;  // read on B (or while B is held)
  };
  const std::vector<Case> cases = {
      {"SETMAPMODE", 285, {"B", "SAFE", "1"}, [&] { return b->Flag.boSAFE; }},
      {"SETWEATHEREFFECT", 870, {"B", "2", "60"}, [&] { return b->m_WeatherTick[1] != 0; }},
      {"MOVEMONTOPOS", 971, {"Hen", "B", "10", "10", "30", "30"},
       [&] { return hen->m_nCurrX == 30 && hen->m_nCurrY == 30; }},
      {"MONGENEX", 13, {"B", "15", "15", "Deer", "1", "2"},
       [&] { return MonManageOf(b)->GetMapMonster("Deer", false) == 2; }},
      {"MOBFIREBURN", 298, {"B", "12", "12", "1", "10", "5"},
       [&] { return b->EventManage->EventCount() == eventsBefore + 1; }},
      {"ADDMAPGATE", 420, {"g1", "B", "6", "6", "1", "A", "5", "5", "0"}, [&] { return GatesAt(b, 6, 6) == 1; }},
      {"DELMAPGATE", 421, {"g1", "B"}, [&] { return GatesAt(b, 6, 6) == 0; }},
      {"MOVENPC", 171, {"B", "901", "B", "25", "26"}, [&] { return grocer->m_nCurrX == 25 && grocer->m_nCurrY == 26; }},
      {"CHANGENPCNAME", 885, {"B", "901", "Trader"}, [&] { return grocer->m_sShowName == "Trader"; }},
      {"KILLMAPMON", 899, {"B", "30", "30", "1", "Hen", "0", "0"}, [&] { return hen->Abil().m_WAbil.HP == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hold();
    ActOnA(c.code, c.params);
    EXPECT_FALSE(c.done()) << "changed by the caller's thread";
    Release();
    bool done = false;
    OnB([&] { done = c.done(); });
    EXPECT_TRUE(done);
  }
  // The fire was made on B for the player, whose own map stays A.
  EXPECT_EQ(player->m_PEnvir, a);
  g_TemMapRoteLst().DelTemRoteItem("g1", "B");
}

// CREATENPC from A for B: the merchant is made by B's thread, hidden at
// (-10, -10) when the script gives no point.
TEST_F(MapThreadHandOff, CreateNpcFromAnotherThreadMakesAHiddenMerchantThere) {
  Hold();
  ActOnA(194, {"Ghostly", "B", "-1", "-1", "0", "", "0", "905"});
  EXPECT_EQ(NpcManageOf(b)->FindMerchant(905), nullptr);
  Release();
  OnB([&] {
    auto* m = dynamic_cast<TMerchant*>(NpcManageOf(b)->FindMerchant(905));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_sCharName, "Ghostly");
    EXPECT_EQ(m->m_nCurrX, -10);
    EXPECT_EQ(m->m_nCurrY, -10);
    EXPECT_EQ(reg.FindMerchant(905), dynamic_cast<IEngineMerchant*>(m));
  });
}

// DELNPC with no map: every merchant of the name goes, each removed by its
// own map's thread; others stay.
TEST_F(MapThreadHandOff, DelNpcRemovesTheNamedMerchantsOfBothThreads) {
  OnWorld([&] {
    ASSERT_NE(MerchantOn(a, "Twin", 911, 8, 8), nullptr);
    ASSERT_NE(MerchantOn(a, "Other", 913, 9, 9), nullptr);
  });
  OnB([&] { ASSERT_NE(MerchantOn(b, "Twin", 912, 8, 8), nullptr); });
  Hold();
  ActOnA(349, {"Twin", ""});
  OnWorld([] {});  // A's own removal was queued behind the line
  EXPECT_EQ(NpcManageOf(a)->FindMerchant(911), nullptr);
  EXPECT_NE(NpcManageOf(b)->FindMerchant(912), nullptr) << "removed by the caller's thread";
  EXPECT_EQ(reg.FindMerchant(911), nullptr);
  EXPECT_EQ(reg.FindMerchant(912), nullptr) << "the merchant list drops both at once";
  Release();
  OnB([&] { EXPECT_EQ(NpcManageOf(b)->FindMerchant(912), nullptr); });
  OnWorld([&] { EXPECT_NE(NpcManageOf(a)->FindMerchant(913), nullptr); });
}

}  // namespace map_thread_handoff
}  // namespace quarn::test
