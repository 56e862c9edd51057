// Area strikes and area blasts: the messages each routine queues (with
// their delays) on one fixture, and the rules' edge cases.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "SpellGoldenKit.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"

namespace quarn::test {
namespace {

// The caster "hum" (a player of level 40, MC 100, DC 50, SC 30) at
// (20, 20); monsters of level 30 at (22, 20) (the aimed cell), (23, 21)
// and an undead one at (21, 22); one more at (27, 20), out of reach.
class AreaSpellTest : public SpellGoldenTest {
 protected:
  void SetUp() override {
    SpellGoldenTest::SetUp();
    hum = Cret("hum", 20, 20, CRET_PLAYER, &side, 40);
    MyAbil& a = hum->Abil();
    a.m_WAbil.MC1 = a.m_WAbil.MC2 = 100;
    a.m_WAbil.DC1 = a.m_WAbil.DC2 = 50;
    a.m_WAbil.SC1 = a.m_WAbil.SC2 = 30;
    a.m_btHitPoint = 100;
    m1 = Cret("m1", 22, 20);
    m2 = Cret("m2", 23, 21);
    u1 = Cret("u1", 21, 22);
    u1->m_btLifeAttrib = 1;
    far = Cret("far", 27, 20);
  }
  SpellPlayer side;
  SpellMover *hum = nullptr, *m1 = nullptr, *m2 = nullptr, *u1 = nullptr, *far = nullptr;
};

TEST_F(AreaSpellTest, GroupLighteningStrikesAroundTheAimedCellAndShowsOffCellEffects) {
  TUserMagic& um = Skill(SKILL_GROUPLIGHTENING, 2);
  bool fire = true;
  GameRandomize(11);
  EXPECT_TRUE(mm.MagGroupLightening(hum, &um, 22, 20, m1, fire, 1.0));
  EXPECT_FALSE(fire);
  const std::vector<Queued> golden = {
      {"hum", RM_10205, 0, 21, 22, 56, 0, "hum", -1},
      {"hum", RM_10205, 0, 23, 21, 56, 0, "hum", -1},
      {"hum", RM_DELAYMAGIC, 150, XY(21, 22), 2, A(u1), 0, "hum", 300},
      {"hum", RM_DELAYMAGIC, 100, XY(22, 20), 2, A(m1), 0, "hum", 300},
      {"hum", RM_DELAYMAGIC, 100, XY(23, 21), 2, A(m2), 0, "hum", 300},
      {"hum", RM_10205, 0, 22, 20, 56, 0, "hum", 400},
  };
  ExpectGolden(Collect(golden), golden, "MagGroupLightening");
}

}  // namespace
}  // namespace quarn::test
