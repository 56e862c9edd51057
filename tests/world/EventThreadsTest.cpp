// A ground fire keeps burning on its map's world thread after its caster
// went to a map of another world thread (when leaving the map does not put
// it out). That thread never reads the caster meanwhile: the fire strikes
// nobody for it until it comes back, and walking into the fire finds no
// owner to blame.
#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "CreatureMotionKit.h"
#include "config/ConfigStore.h"
#include "world/creature/CreatureWorld.h"
#include "world/creature/StrikeEvents.h"
#include "world/maps/Event.h"

namespace quarn::test {
namespace {

class EventThreads : public TwoThreadWorldTest {
 protected:
  void SetUp() override {
    TwoThreadWorldTest::SetUp();
    g_DataConfig.Modify([](TGameConfig& c) { c.boCloseFireCrossOnLeaveMap = false; });
  }
  TestCreatureWorld world;
};

TEST_F(EventThreads, AFireWhoseCasterWentToAnotherThreadStrikesNothingForItThere) {
  struct Case {
    const char* what;
    bool remote;
  } cases[] = {{"caster on the fire's thread", false}, {"caster on another thread", true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string tag = std::to_string(n++);
    Mover* caster = Spawn("caster" + tag, home, 14 + n, 10, CRET_PLAYER);
    Mover* victim = Spawn("victim" + tag, home, 10 + n, 20);
    TFireBurnEvent* fire = nullptr;
    On(home, [&] {
      auto made = TFireBurnEvent::Make(caster, 10 + n, 20, ET_FIRE, 600000, 30, 5, 0);
      fire = made.get();
      if (made) home->EventManage->AddEvent(std::move(made));
    });
    ASSERT_NE(fire, nullptr);
    if (c.remote) {
      On(home, [&] { caster->SpaceMove("9", 20, 20, SPACEMOVE_DEFAULT); });
      On(far, [&] { caster->Run(); });  // its own message places it there
      ASSERT_EQ(caster->m_PEnvir, far);
    }
    TEnvirnoment* casterMap = c.remote ? far : home;
    // The caster's own thread keeps changing it while the fire burns.
    std::atomic<bool> done{false};
    std::thread own([&] {
      for (int i = 0; !done.load() || i < 10; ++i)
        On(casterMap, [&] {
          caster->m_nCurrY = 20 + i % 2;
          caster->m_PEnvir = casterMap;
        });
    });
    int struck = 0;
    bool closed = false;
    TBaseObject* blamed = nullptr;
    for (int round = 0; round < 3; ++round) {
      clock.Advance(TFireBurnEvent::kStrikeMs + 1);
      On(home, [&] {
        const int before = victim->Msg().Count();
        fire->Run();
        struck += victim->Msg().Count() - before;
        closed = fire->m_boClosed;
        std::int32_t damage = 0, skill = 0;
        blamed = CreatureWorld().FireBurnOwner(fire, damage, skill);
      });
    }
    done = true;
    own.join();
    EXPECT_FALSE(closed);  // it burns on
    EXPECT_EQ(struck, c.remote ? 0 : 3);
    EXPECT_EQ(blamed, c.remote ? nullptr : caster);
    On(home, [&] {
      fire->m_boClosed = true;
      fire->Close();
    });
  }
}

}  // namespace
}  // namespace quarn::test
