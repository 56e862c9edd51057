// The temporary abilities scripts set: in force until their time, then
// cleared with a recalculation.
#include "PlayerTestKit.h"
#include "foundation/Clock.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {
namespace {

// Checks that temporary abilities and quest units are stored within their bounds, and that the
// abilities expire and count in a recalculation. SetTempAbil fills an entry and raises m_boRecal,
// ExpireTempAbils clears it later, and RecalTempAbil adds the values in force.
class PlayTempAbil : public PlayerTest {};

TEST_F(PlayTempAbil, AnEntryHoldsUntilItsTimeAndIsThenCleared) {
  TPlayObject* p = MakePlayer();
  const std::int64_t now = GetUnixTime();
  auto entries = [p] {
    std::vector<std::pair<int, std::int64_t>> v;
    p->ForEachTempAbilArr([&v](std::int32_t i, std::int64_t value) { v.push_back({i, value}); });
    return v;
  };
  // Lowered by hand before each step, so a raised flag can be traced to that step.
  p->m_boRecal = false;
  // Both indexes lie just outside the table; a refusal must not ask for a recalculation either.
  for (int idx : {-1, 256}) p->SetTempAbil(idx, 9, static_cast<std::uint32_t>(now + 30));
  EXPECT_TRUE(entries().empty());
  EXPECT_FALSE(p->m_boRecal);

  p->SetTempAbil(7, 5, static_cast<std::uint32_t>(now + 30));
  EXPECT_TRUE(p->m_boRecal);
  EXPECT_EQ(entries(), (std::vector<std::pair<int, std::int64_t>>{{7, 5}}));
  p->m_boRecal = false;
  p->ExpireTempAbils(now + 30);  // due, not yet past
  EXPECT_EQ(entries().size(), 1u);
  EXPECT_FALSE(p->m_boRecal);
  p->ExpireTempAbils(now + 31);
  EXPECT_TRUE(entries().empty());
  EXPECT_TRUE(p->m_boRecal);
  EXPECT_EQ(p->m_tempAbilArr[7], 0);
}

TEST_F(PlayTempAbil, TheRecalculationAddsTheEntriesByAttributeId) {
  TPlayObject* p = MakePlayer();
  MyAbil& ab = p->Abil();
  // Compared as a difference, since the player may already have a value here.
  const std::int64_t before = ab.GetAbilValue(10);
  p->SetTempAbil(10, 7, static_cast<std::uint32_t>(GetUnixTime() + 30));
  ab.RecalTempAbil();
  EXPECT_EQ(ab.GetAbilValue(10), before + 7);
}

TEST_F(PlayTempAbil, QuestUnitsAreTheirOwnBitSets) {
  TPlayObject* p = MakePlayer();
  p->SetQuestUnitOpenStatus(3, 1);
  p->SetQuestUnitStatus(1024, 1);
  p->SetQuestUnitStatus(1025, 1);  // out of range: nothing
  EXPECT_EQ(p->GetQuestUnitOpenStatus(3), 1);
  EXPECT_EQ(p->GetQuestUnitStatus(3), 0);
  EXPECT_EQ(p->GetQuestFalgStatus(3), 0);
  EXPECT_EQ(p->GetQuestUnitStatus(1024), 1);
  // Numbers count from 1 and from the top bit: (1024 - 1) / 8 is byte 127, remainder 7, its lowest
  // bit.
  EXPECT_EQ(p->m_QuestUnit[127], 0x01);
  p->SetQuestUnitStatus(1024, 0);
  EXPECT_EQ(p->GetQuestUnitStatus(1024), 0);
}

}  // namespace
}  // namespace quarn::test
