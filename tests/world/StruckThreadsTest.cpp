// A hit lands on its victim's world thread some time after it was dealt;
// meanwhile its caster may have gone to a map of another world thread. The
// victim's thread then never reads or changes the caster (its stats, its
// forced display type and the count of hits that display it): a spell hit
// is dropped, a blow is shown without its attacker. On the same thread
// both work as before.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CreatureMotionKit.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"

namespace quarn::test {
namespace {

std::int64_t StruckThreadsArg(const void* p) { return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(p)); }

constexpr std::int64_t kStruckThreadsNoHook = 999996;
constexpr std::int32_t kForcedType = 7, kHitsLeft = 5;

class StruckThreads : public TwoThreadWorldTest {
 protected:
  TestCreatureWorld world;
};

TEST_F(StruckThreads, AHitWhoseCasterWentToAnotherThreadLeavesTheCasterAlone) {
  struct Case {
    const char* what;
    bool spell;   // RM_MAGSTRUCK, else the blow's display
    bool remote;  // the caster went to the other thread's map before it landed
  } cases[] = {{"spell, caster still here", true, false},
               {"spell, caster on another thread", true, true},
               {"blow, attacker still here", false, false},
               {"blow, attacker on another thread", false, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string tag = std::to_string(n++);
    Mover* victim = Spawn("victim" + tag, home, 10, 10);
    Mover* caster = Spawn("caster" + tag, home, 12, 10);
    victim->m_RealboFixedHideMode = true;  // its area messages come back to its own queue
    if (c.remote) {
      On(home, [&] { caster->SpaceMove("9", 20, 20, SPACEMOVE_DEFAULT); });
      On(far, [&] { caster->Run(); });  // its own message places it there
      ASSERT_EQ(caster->m_PEnvir, far);
    }
    TEnvirnoment* casterMap = c.remote ? far : home;
    auto hit = [&] {
      TProcessMessage m;
      if (c.spell) {
        m.wIdent = RM_MAGSTRUCK;
        m.BaseObject = caster;
        m.nParam1 = 50;  // power
      } else {
        m.wIdent = RM_GEDANG;
        m.BaseObject = reinterpret_cast<TBaseObject*>(static_cast<std::intptr_t>(RM_STRUCK_MAG));
        m.wParam = 10;  // the damage, already dealt
        m.nParam1 = 90;
        m.nParam2 = 100;
        m.nParam3 = StruckThreadsArg(caster);
        m.nParam4 = kStruckThreadsNoHook;
      }
      victim->Abil().m_WAbil.HP = 100;
      victim->Operate(m);
    };
    auto arm = [&] {
      caster->m_nAttackEff = kForcedType;
      caster->m_nAttackEffNum = kHitsLeft;
    };
    // The caster's own thread keeps working with its counter while the
    // victim's thread lands hits.
    std::atomic<bool> done{false};
    std::thread own([&] {
      for (int i = 0; !done.load() || i < 10; ++i)
        On(casterMap, [&] {
          arm();
          caster->Abil().m_WAbil.MaxHP = 100 + i % 2;
        });
    });
    for (int i = 0; i < 10; ++i) On(home, hit);
    done = true;
    own.join();

    // Then one hit more, counted.
    On(casterMap, arm);
    On(home, [&] {
      TProcessMessage drop;
      bool other = false;
      while (victim->Msg().GetMessage(drop, 1, other)) {
      }
    });
    On(home, hit);
    std::int32_t left = 0;
    On(casterMap, [&] { left = caster->m_nAttackEffNum; });
    std::vector<TProcessMessage> shown;
    std::int64_t hp = 0;
    On(home, [&] {
      hp = victim->Abil().m_WAbil.HP;
      TProcessMessage m;
      bool other = false;
      while (victim->Msg().GetMessage(m, 1, other)) shown.push_back(m);
    });
    if (c.remote) {
      EXPECT_EQ(left, kHitsLeft) << "the caster's count is its own thread's";
    } else {
      EXPECT_EQ(left, kHitsLeft - 1);
    }
    if (c.spell) {
      if (c.remote) {
        EXPECT_EQ(hp, 100) << "dropped, as for a caster out of view";
        EXPECT_TRUE(shown.empty());
      } else {
        EXPECT_LT(hp, 100);
      }
    } else {
      ASSERT_FALSE(shown.empty());
      EXPECT_EQ(shown[0].wIdent, RM_STRUCK_MAG);
      EXPECT_EQ(shown[0].nParam1, c.remote ? 5 : kForcedType) << "the blow's own type without its attacker";
    }
  }
}

}  // namespace
}  // namespace quarn::test
