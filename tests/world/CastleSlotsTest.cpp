// The creatures' castle answer has two owners with a slot each: the
// castle subsystem's answer holds over the world's own fallback, whatever
// order the two install in, and the fallback answers while the castle has
// none.
#include <gtest/gtest.h>

#include "world/creature/CreatureServices.h"

namespace quarn::test {
namespace {

class CastleSlotsAnswer final : public ICreatureCastle {
 public:
  bool InWarArea(TEnvirnoment*, std::int32_t, std::int32_t) override { return false; }
  TGuildWarSide WarSide(const ICreatureGuild*) override { return TGuildWarSide::None; }
};

TEST(CastleSlots, TheCastlesAnswerHoldsOverTheFallbackInEitherOrder) {
  CastleSlotsAnswer castle, fallback;
  for (const bool castleFirst : {true, false}) {
    SCOPED_TRACE(castleFirst);
    if (castleFirst) {
      SetCreatureCastle(&castle);
      SetCreatureCastleFallback(&fallback);
    } else {
      SetCreatureCastleFallback(&fallback);
      SetCreatureCastle(&castle);
    }
    EXPECT_EQ(CreatureCastle(), &castle);
    SetCreatureCastle(nullptr);
    EXPECT_EQ(CreatureCastle(), &fallback);
    SetCreatureCastleFallback(nullptr);
    EXPECT_EQ(CreatureCastle(), nullptr);
  }
}

}  // namespace
}  // namespace quarn::test
