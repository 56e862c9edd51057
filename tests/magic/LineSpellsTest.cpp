// Line spells: the main and side lines of the ice sting, the doubled
// first cells and the one critical hit of the extended lines, the fan of
// up to eight lines, and lines that start off the map.
#include <gtest/gtest.h>

#include "SpellGoldenKit.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"

namespace quarn::test {
namespace {

// The caster "hum" (a player of level 40, MC 100) at (20, 20) facing right
// (direction 2): its side lines run up-right (1) and down-right (3).
class LineSpellTest : public SpellGoldenTest {
 protected:
  void SetUp() override {
    SpellGoldenTest::SetUp();
    hum = Cret("hum", 20, 20, CRET_PLAYER, &side, 40);
    hum->m_btDirection = 2;
    hum->Abil().m_WAbil.MC1 = hum->Abil().m_WAbil.MC2 = 100;
  }
  struct Hit {
    std::string who;
    std::int64_t power;
    bool operator==(const Hit& o) const { return who == o.who && power == o.power; }
  };
  TMagicManager::TLineHitEvent Recorder() {
    return [this](TBaseObject* t, std::int32_t, std::int64_t p, std::int32_t) { hits.push_back({t->m_sUserID, p}); };
  }
  SpellPlayer side;
  SpellMover* hum = nullptr;
  std::vector<Hit> hits;
};

TEST_F(LineSpellTest, IceStingLinesStrikeAlongTheDirectionWithSidesAtThreeTenths) {
  SpellMover* main = Cret("main", 23, 20);
  SpellMover* up = Cret("up", 22, 19);
  SpellMover* down = Cret("down", 24, 21);
  SpellMover* behind = Cret("behind", 19, 20);
  TUserMagic& um = Skill(SKILL_ICESTING, 2);
  EXPECT_TRUE(mm.InnerLineMagic(hum, 101, 2, 4, &um, 0));  // sides: trunc(101 * 0.3) = 30
  const std::vector<Queued> golden = {
      {"main", RM_MAGSTRUCK, 100, 101, 0, 0, SKILL_ICESTING, "hum", 600},
      {"up", RM_MAGSTRUCK, 100, 30, 0, 0, SKILL_ICESTING, "hum", 600},
      {"down", RM_MAGSTRUCK, 100, 30, 0, 0, SKILL_ICESTING, "hum", 600},
  };
  ExpectGolden(Collect(golden), golden, "InnerLineMagic");
  (void)main, (void)up, (void)down, (void)behind;
}

TEST_F(LineSpellTest, ALineStartingOffTheMapCastsNothingAndTheOthersStillGo) {
  SpellPlayer edgeSide;
  SpellMover* edge = Cret("edge", 0, 5, CRET_PLAYER, &edgeSide, 40);
  Cret("above", 0, 3);
  Cret("right", 1, 2);
  TUserMagic& um = Skill(SKILL_ICESTING, 2);
  // facing up: the up-left side line starts off the map
  EXPECT_TRUE(mm.InnerLineMagic(edge, 50, 0, 4, &um, 20));
  const std::vector<Queued> golden = {
      {"above", RM_MAGSTRUCK, 100, 50, 0, 0, SKILL_ICESTING, "edge", 600},
      {"right", RM_MAGSTRUCK, 100, 20, 0, 0, SKILL_ICESTING, "edge", 600},
  };
  ExpectGolden(Collect(golden), golden, "InnerLineMagic at the edge");
  EXPECT_FALSE(mm.InnerLineMagic(edge, 50, 6, 4, &um, 20));  // facing left: every line starts off the map
}

TEST_F(LineSpellTest, ExtendedLinesDoubleTheFirstCellsAndTheOwnCellOnlyAlongTheFacing) {
  Cret("own", 20, 20);
  Cret("next", 21, 20);
  Cret("third", 23, 20);
  bool critical = false;
  EXPECT_TRUE(mm.InnerLineMagicEx(critical, hum, 100, 2, 4, 1001, 7, Recorder()));
  // the extended walk raises undead-capable power by a tenth per creature hit
  EXPECT_EQ(hits, (std::vector<Hit>{{"own", 220}, {"next", 220}, {"third", 110}}));
  hits.clear();
  EXPECT_FALSE(mm.InnerLineMagicEx(critical, hum, 100, 6, 4, 1001, 7, Recorder()));  // not the facing
  EXPECT_TRUE(hits.empty());
  EXPECT_FALSE(critical);
}

TEST_F(LineSpellTest, OneFanYieldsAtMostOneCriticalHit) {
  // two creatures two cells out on the side lines of the facing direction
  Cret("s1", 22, 19);
  Cret("s2", 22, 21);
  mm.MagMutiLine(hum, nullptr, 1001, 8, 4, 7, Recorder());
  std::int32_t full = 0;
  for (const Hit& h : hits)
    if (h.power >= 100) ++full;
  EXPECT_EQ(full, 1);  // the critical cast on the start cell of one side line
}

TEST_F(LineSpellTest, FanCountsOtherThanOneThreeFiveCastEightLines) {
  // one creature in each of the eight directions, two cells out
  const int dx[] = {0, 1, 1, 1, 0, -1, -1, -1}, dy[] = {-1, -1, 0, 1, 1, 1, 0, -1};
  for (int d = 0; d < 8; ++d) Cret("d" + std::to_string(d), 20 + 2 * dx[d], 20 + 2 * dy[d]);
  struct Case {
    int count;
    std::size_t dirs;
  } cases[] = {{1, 1}, {3, 3}, {5, 5}, {8, 8}, {4, 8}};
  for (const Case& c : cases) {
    hits.clear();
    mm.MagMutiLine(hum, nullptr, 1001, c.count, 4, 7, Recorder());
    std::set<std::string> struck;
    for (const Hit& h : hits) struck.insert(h.who);
    EXPECT_EQ(struck.size(), c.dirs) << c.count;
  }
}

}  // namespace
}  // namespace quarn::test
