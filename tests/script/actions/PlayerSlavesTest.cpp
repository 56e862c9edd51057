// Slaves and sprites of a real player: level changes with the cap and the
// ordinal, the walking interval a speed boost halves (never below 100 ms),
// killing one of several by name, and releasing only the sprites.
#include "PlayerActionTestKit.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/creature/BaseObject.h"

namespace quarn::test {
namespace {

// Runs script actions on a player whose slaves are real creature objects, then reads the result
// straight from those creatures' fields. The fixture's vector owns each creature, while the
// player's slave list and the map hold plain pointers to it. Creation order matters, because it
// sets the places in the slave list that the ordinal and the kill order depend on.
class PlayerSlaves : public PlayerActionTest {
 protected:
  TBaseObject* Slave(TPlayObject* p, const std::string& name, int level, int type = CRET_MON) {
    auto s = std::make_unique<TAnimalObject>();
    s->m_nType = type;
    s->m_wRaceServer = 50;
    s->m_sCharName = name;
    // The running count keeps ids apart when names repeat: two dogs created first become "Dog0"
    // and "Dog1".
    s->m_sUserID = name + std::to_string(slaves.size());
    s->m_btSlaveExpLevel = static_cast<std::uint8_t>(level);
    s->m_Master = p;
    s->m_PEnvir = map.get();
    s->m_sMapName = "T";
    s->m_nCurrX = 6;
    s->m_nCurrY = 6;
    map->AddToMap(6, 6, OS_MOVINGOBJECT, s.get(), 0);
    p->m_SlaveList.push_back(s.get());
    // Moving the unique_ptr leaves the creature at its address, so the pointers already given to
    // the map and the player stay valid.
    slaves.push_back(std::move(s));
    return slaves.back().get();
  }
  void TearDown() override {
    // The map must drop its pointers while the creatures still exist, so this comes before the
    // clear.
    for (auto& s : slaves) map->DeleteFromMap(s->m_nCurrX, s->m_nCurrY, OS_MOVINGOBJECT, s.get());
    slaves.clear();
    PlayerActionTest::TearDown();
  }
  std::vector<std::unique_ptr<TAnimalObject>> slaves;
};

TEST_F(PlayerSlaves, LevelCapAndOrdinal) {
  TPlayObject* p = Player();
  g_DataConfig.Modify([](TGameConfig& c) { c.nBaoBaoMaxLevel = 7; });
  TBaseObject* a = Slave(p, "Dog", 6);
  TBaseObject* b = Slave(p, "Cat", 2);
  TBaseObject* c = Slave(p, "Dog", 1);
  // Without an ordinal both dogs change: 6 + 5 = 11 is cut to the cap of 7, and 1 + 5 = 6 fits.
  Run(&ActionOfChangeSlaveLevel, p, Line({"Dog", "+", "5"}));
  EXPECT_EQ(a->m_btSlaveExpLevel, 7);
  EXPECT_EQ(c->m_btSlaveExpLevel, 6);
  // The second slave is no dog: nothing changes.
  Run(&ActionOfChangeSlaveLevel, p, Line({"Dog", "=", "1", "2"}));
  EXPECT_EQ(b->m_btSlaveExpLevel, 2);
  EXPECT_EQ(a->m_btSlaveExpLevel, 7);
  // Ordinal 3 reaches the second dog, so the cat is counted too; 6 - 10 stops at 0.
  Run(&ActionOfChangeSlaveLevel, p, Line({"Dog", "-", "10", "3"}));
  EXPECT_EQ(c->m_btSlaveExpLevel, 0);
  EXPECT_EQ(a->m_btSlaveExpLevel, 7);
}

TEST_F(PlayerSlaves, WalkBoostHalvesTheIntervalNotBelow100) {
  TPlayObject* p = Player();
  TBaseObject* a = Slave(p, "Dog", 1);
  TBaseObject* b = Slave(p, "Dog2", 1);
  a->m_nWalkSpeedOld = 1000;
  b->m_nWalkSpeedOld = 150;
  // Half of 1000 is 500; half of 150 would be 75, so the floor of 100 applies.
  Run(&ActionOfChangeMobAbiliy, p, Line({"Dog", "13", "+", "50", "60"}));
  EXPECT_EQ(a->m_nWalkSpeed, 500);
  EXPECT_EQ(a->m_wStatusArrValue2[20], 50);
  EXPECT_EQ(b->m_nWalkSpeed, 100);  // "Dog2" shows as "Dog"
  CaptureLog log;
  Run(&ActionOfChangeMobAbiliy, p, Line({"Dog", "15", "+", "50", "60"}));
  EXPECT_TRUE(ReportedFor(log, "CHANGEMOBABILITY"));
}

TEST_F(PlayerSlaves, KillOneAndReleaseOnlySprites) {
  TPlayObject* p = Player();
  TBaseObject* a = Slave(p, "Dog", 1);
  TBaseObject* b = Slave(p, "Dog", 1);
  TBaseObject* sprite = Slave(p, "Picker", 1, CRET_PICKUPMON);
  Run(&ActionOfKillCallMob, p, Line({"Dog", "0", "1"}));
  EXPECT_FALSE(a->m_boGhost);
  EXPECT_TRUE(b->m_boGhost);  // the last match goes first
  // Starts at 0 so that the 1 read below can only come from the release.
  p->m_MonAutoPickMode = 0;
  Run(&ActionOfReleaseSprite, p, Line({}));
  EXPECT_TRUE(sprite->m_boGhost);
  EXPECT_FALSE(a->m_boGhost);
  EXPECT_EQ(p->m_MonAutoPickMode, 1);
}

}  // namespace
}  // namespace quarn::test
