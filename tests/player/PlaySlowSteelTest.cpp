// What the player's ability and speed upkeep does with two spells: the
// steel body's defence bonuses while it runs, and the intervals a slowing
// curse saved coming back when its status ends.
#include <gtest/gtest.h>

#include "PlayUseKit.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "magic/spell/MagicManager.h"
#include "world/creature/CreatureDeathServices.h"

namespace quarn::test {
namespace {

class PlaySlowSteel : public PlayUseFixture {};

TEST_F(PlaySlowSteel, SteelBodyAddsItsDefenceWhileItRuns) {
  TPlayObject* p = Player();
  TAbility& base = p->Abil().m_Abil;
  base.AC1 = 5;
  base.AC2 = 10;
  base.MAC1 = 3;
  base.MAC2 = 6;
  TMagic magic;
  magic.wMagicID = 128;
  TUserMagic um;
  um.MagicInfo = &magic;
  um.wMagIdx = 128;
  um.btLevel = 1;
  TMagicManager mm;
  ASSERT_TRUE(mm.SteelBody(p, &um));  // built-in mode: +100 AC, +100 MAC
  p->RecalcAbilitys(false);
  const TAbility& w = p->Abil().m_WAbil;
  EXPECT_EQ(w.AC1, 105);
  EXPECT_EQ(w.AC2, 110);
  EXPECT_EQ(w.MAC1, 103);
  EXPECT_EQ(w.MAC2, 106);
  // Its status over: the next recalculation drops the bonuses.
  p->m_MagicState.boSteelBody = false;
  p->RecalcAbilitys(false);
  EXPECT_EQ(w.AC2, 10);
  EXPECT_EQ(w.MAC2, 6);
}

TEST_F(PlaySlowSteel, SlowedIntervalsComeBackWhenTheSlowEnds) {
  TPlayObject* p = Player();
  struct Case {
    const char* what;
    std::int32_t hitStillSlowed;  // POISON_LOWATTACK time left
    std::uint32_t walk, run, hit;  // after the move slow ends
  };
  const Case cases[] = {
      {"both end together", 0, 600, 500, 900},
      {"the hit slow runs on", 5000, 600, 500, 1800},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    p->m_dwWalkIntervalTime = p->m_dwRunIntervalTime = 1500;
    p->m_dwHitIntervalTime = 1800;
    p->m_dwWalkIntervalTimeold = 600;
    p->m_dwRunIntervalTimeold = 500;
    p->m_dwHitIntervalTimeold = 900;
    p->m_wStatusTimeArr[POISON_LOWATTACK] = k.hitStillSlowed;
    p->DeathSide()->RestoreSlowedIntervals();
    EXPECT_EQ(p->m_dwWalkIntervalTime, k.walk);
    EXPECT_EQ(p->m_dwRunIntervalTime, k.run);
    EXPECT_EQ(p->m_dwHitIntervalTime, k.hit);
    EXPECT_EQ(p->m_dwRunIntervalTimeold, 0u);
  }
  // The hit slow's own end gives the hit back; with nothing saved nothing moves.
  p->DeathSide()->RestoreSlowedHitInterval();
  EXPECT_EQ(p->m_dwHitIntervalTime, 900u);
  p->DeathSide()->RestoreSlowedIntervals();
  p->DeathSide()->RestoreSlowedHitInterval();
  EXPECT_EQ(p->m_dwWalkIntervalTime, 600u);
  EXPECT_EQ(p->m_dwHitIntervalTime, 900u);
}

// New interval settings reach a player at once unless a slowing curse
// holds: then the slowed intervals stay and the new ones are what the
// curse's end puts back.
TEST_F(PlaySlowSteel, NewIntervalsWaitForTheSlowToEnd) {
  TPlayObject* p = Player();
  // The program's settings outlive the test: they are put back.
  struct Restore {
    TGameConfig saved = *g_DataConfig.Get();
    ~Restore() {
      g_DataConfig.Modify([this](TGameConfig& c) {
        c.dwWalkIntervalTime = saved.dwWalkIntervalTime;
        c.dwRunIntervalTime = saved.dwRunIntervalTime;
        c.dwHitIntervalTime = saved.dwHitIntervalTime;
        c.dwMagicHitIntervalTime = saved.dwMagicHitIntervalTime;
        c.iSpeedDecTime = saved.iSpeedDecTime;
        c.iSpeedDecTime1 = saved.iSpeedDecTime1;
      });
    }
  } restore;
  ASSERT_TRUE(g_DataConfig.Modify([](TGameConfig& c) {
    c.dwWalkIntervalTime = 610;
    c.dwRunIntervalTime = 620;
    c.dwHitIntervalTime = 730;
    c.dwMagicHitIntervalTime = 740;
    c.iSpeedDecTime = c.iSpeedDecTime1 = 0;
  }));
  struct Case {
    const char* what;
    bool slowed;
    std::uint32_t walk, run, hit;  // right after the recalculation
    std::int32_t nextHit;
  };
  const Case cases[] = {
      {"not slowed", false, 610, 620, 730, 730},
      {"slowed", true, 1500, 1600, 1800, 1900},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    p->m_dwWalkIntervalTime = 1500;
    p->m_dwRunIntervalTime = 1600;
    p->m_dwHitIntervalTime = 1800;
    p->m_nNextHitTime = 1900;
    p->m_dwWalkIntervalTimeold = p->m_dwRunIntervalTimeold = p->m_dwHitIntervalTimeold = 0;
    p->m_wStatusTimeArr[POISON_LOWMOVE] = p->m_wStatusTimeArr[POISON_LOWATTACK] = 0;
    if (k.slowed) {
      p->m_dwWalkIntervalTimeold = 500;
      p->m_dwRunIntervalTimeold = 500;
      p->m_dwHitIntervalTimeold = 900;
      p->m_wStatusTimeArr[POISON_LOWMOVE] = p->m_wStatusTimeArr[POISON_LOWATTACK] = 5000;
    }
    p->CalcSpeed(true);
    EXPECT_EQ(p->m_dwWalkIntervalTime, k.walk);
    EXPECT_EQ(p->m_dwRunIntervalTime, k.run);
    EXPECT_EQ(p->m_dwHitIntervalTime, k.hit);
    EXPECT_EQ(p->m_dwMagicHitIntervalTime, 740u);  // no curse slows spells
    EXPECT_EQ(p->m_nNextHitTime, k.nextHit);
    // The slow ends: the new intervals come into force.
    p->m_wStatusTimeArr[POISON_LOWMOVE] = p->m_wStatusTimeArr[POISON_LOWATTACK] = 0;
    p->DeathSide()->RestoreSlowedIntervals();
    p->m_nNextHitTime = p->m_nNextHitTimeOld;  // what the hit slow's end does
    EXPECT_EQ(p->m_dwWalkIntervalTime, 610u);
    EXPECT_EQ(p->m_dwRunIntervalTime, 620u);
    EXPECT_EQ(p->m_dwHitIntervalTime, 730u);
    EXPECT_EQ(p->m_nNextHitTime, 730);
    EXPECT_EQ(p->m_dwRunIntervalTimeold, 0u);
    EXPECT_EQ(p->m_dwHitIntervalTimeold, 0u);
  }
}

}  // namespace
}  // namespace quarn::test
