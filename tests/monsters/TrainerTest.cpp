// The training dummy: each hit on it says the damage and the running
// average; a pause of five seconds after the last hit says the total once;
// hits meant for others are only passed on. A spawn of its race makes one.
#include "monsters/MonsterTestKit.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "monsters/RaceTable.h"
#include "monsters/npc/Trainer.h"

namespace quarn::test {
namespace {

class SayingTrainer : public TTrainer {
 public:
  std::vector<std::string> said;

 protected:
  void Say(const std::string& s) override { said.push_back(s); }
};

class TrainerTest : public MonWorld {
 protected:
  void Hit(SayingTrainer* t, std::int64_t damage, TBaseObject* target = nullptr, std::int32_t ident = RM_STRUCK) {
    OnWorld([&] {
      TProcessMessage msg;
      msg.wIdent = ident;
      msg.wParam = damage;
      msg.BaseObject = target ? target : t;
      t->Operate(msg);
    });
  }
};

TEST_F(TrainerTest, HitsSayTheDamageAndTheAverageAndAPauseSaysTheTotalOnce) {
  TEnvirnoment* map = AddOpenMap("t55");
  Cast cast(map);
  SayingTrainer* t = nullptr;
  OnWorld([&] { t = cast.Put<SayingTrainer>(OBJ_MONSTER, 55, 5, 5); });
  EXPECT_TRUE(t->m_boSuperMan);
  Hit(t, 50);
  Hit(t, 60, nullptr, RM_MAGSTRUCK);
  Hit(t, 100);
  TBaseObject* other = nullptr;
  OnWorld([&] { other = cast.Player(6, 6); });
  Hit(t, 999, other);  // another's hit is only passed on
  ASSERT_EQ(t->said.size(), 3u);
  EXPECT_EQ(t->said[2], "破坏力为 100,平均值为 70");
  clock.Advance(5000);
  OnWorld([&] { t->Run(); });
  EXPECT_EQ(t->said.size(), 3u);  // not yet more than five seconds
  clock.Advance(1);
  OnWorld([&] { t->Run(); });
  ASSERT_EQ(t->said.size(), 4u);
  EXPECT_EQ(t->said[3], "总伤害：210,攻击次数：3");
  clock.Advance(10000);
  OnWorld([&] { t->Run(); });
  EXPECT_EQ(t->said.size(), 4u);
}

TEST_F(TrainerTest, ItsRaceMakesATrainer) {
  std::unique_ptr<TBaseObject> made = MakeMonsterOfRace(kTrainerRace);
  EXPECT_NE(dynamic_cast<TTrainer*>(made.get()), nullptr);
}

}  // namespace
}  // namespace quarn::test
