// Slaves and masters: summoning limits and counts, recall, the doll
// monsters, betrayal, the skill bonus and the slave's target.
#include <gtest/gtest.h>

#include "DeathTestKit.h"
#include "config/ConfigStore.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "support/CaptureLog.h"
#include "world/maps/MapSettings.h"
#include "world/creature/CreatureWorld.h"

namespace quarn::test {
namespace {

// Checks how masters gain, recall, steer and lose their slaves. Summoning goes through the regen
// hook of the world double, which builds a DeathCreature, keeps it in made and puts it on the map;
// tests get plain pointers that stay valid until TearDown. Creatures declared in a test body are
// placed with Put and belong to that test. No ticks are run: each test calls the slave method it
// needs and reads the lists, queues and flags that it changed.
class SlaveTest : public CreatureTest {
 protected:
  void SetUp() override {
    CreatureTest::SetUp();
    map = MakeOpenMap(40, 40);
    GameRandomize(3);
    // The monster manager double makes plain monsters of any name.
    dw.regen = [this](TEnvirnoment* e, int x, int y, const std::string& name) -> TBaseObject* {
      // Stands for a monster that cannot be made, so that the failure path of MakeSlave can be
      // tested.
      if (name == "Nobody") return nullptr;
      made.push_back(std::make_unique<DeathCreature>());
      DeathCreature* m = made.back().get();
      m->m_sCharName = name;
      Put(*m, x, y);
      (void)e;
      return m;
    };
  }
  void TearDown() override {
    // The map holds plain pointers, so each creature leaves its cell before made frees it, and the
    // map itself goes last.
    for (auto& m : made) map->DeleteFromMap(m->m_nCurrX, m->m_nCurrY, OS_MOVINGOBJECT, m.get());
    made.clear();
    map.reset();
    CreatureTest::TearDown();
  }
  void Put(TBaseObject& c, int x, int y) {
    c.m_PEnvir = map.get();
    c.m_sMapName = map->sMapName;
    c.m_nCurrX = x;
    c.m_nCurrY = y;
    map->AddToMap(x, y, OS_MOVINGOBJECT, &c);
    c.Abil().SetMaxHp(100);
    c.Abil().SetHp(100);
  }
  ConfigGuard cfg;
  FakeDeathWorld dw;
  std::unique_ptr<TEnvirnoment> map;
  std::vector<std::unique_ptr<DeathCreature>> made;
};

TEST_F(SlaveTest, SummonKindsAndCountsAreLimited) {
  // Kinds are told apart by the skill, the last argument of MakeSlave: 17 and 30 use up the limit
  // of two, so 105 is refused.
  cfg.Set([](TGameConfig& c) { c.nBBkindNum = 2; });
  DeathPlayer side;
  DeathCreature p(CRET_PLAYER, &side);
  Put(p, 20, 20);
  TBaseObject* a = p.MakeSlave("Skeleton", 1, 0, 3, 3600, false, 17);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->m_Master, &p);
  EXPECT_TRUE(a->IsOwnedByPlayer());
  EXPECT_EQ(a->Abil().GetHP(), a->Abil().GetMaxHP());
  EXPECT_NE(a->m_nObjMask & 8, 0u);
  EXPECT_EQ(side.slavebb, "Skeleton");
  EXPECT_NE(std::find(side.calls.begin(), side.calls.end(), "@Slavebb"), side.calls.end());
  ASSERT_NE(p.MakeSlave("Beast", 1, 0, 3, 3600, false, 30), nullptr);
  // A third kind is refused; more of a kind already out is not.
  EXPECT_EQ(p.MakeSlave("Dog", 1, 0, 3, 3600, false, 105), nullptr);
  EXPECT_EQ(side.msgs.back(), "召唤失败，宠物种类超上限");
  // The limit of 2 counts slaves of the same skill. Two are out in all, but just one of them from
  // skill 17, so this call succeeds and the next one, at 2 of 2, fails.
  EXPECT_NE(p.MakeSlave("Skeleton", 1, 0, 2, 3600, false, 17), nullptr);
  EXPECT_EQ(p.MakeSlave("Skeleton", 1, 0, 2, 3600, false, 17), nullptr);  // nMaxMob reached
  EXPECT_EQ(p.GetRealSlaveCountBySkillID(17), 2);
  // Pick-up monsters and pets are never counted.
  DeathCreature pick, pet;
  pick.m_nType = CRET_PICKUPMON;
  pet.m_nType = CRET_PET;
  p.m_SlaveList.push_back(&pick);
  p.m_SlaveList.push_back(&pet);
  EXPECT_EQ(p.GetRealSlaveCount(17), 2);
  // Skill 0 counts all kinds: two Skeletons and one Beast.
  EXPECT_EQ(p.GetRealSlaveCount(0), 3);
  // Drops the two local creatures added at the end, leaving the three real slaves.
  p.m_SlaveList.resize(3);
  // A monster that cannot be made leaves the lists alone.
  EXPECT_EQ(p.MakeSlave("Nobody", 1, 0, 9, 3600, false, 0), nullptr);
  EXPECT_EQ(p.m_SlaveList.size(), 3u);
}

// The name in sDragon also recalls the one in sDragon1, but not the other way round. The counts
// follow from that: 1,1 after "Dragon", 1,2 after "Dragon2", and one more for each slave after
// RecallAllSlave.
TEST_F(SlaveTest, RecallByNameAndTheDragons) {
  cfg.Set([](TGameConfig& c) {
    c.sDragon = "Dragon";
    c.sDragon1 = "Dragon2";
  });
  DeathCreature m;
  Put(m, 20, 20);
  std::vector<std::unique_ptr<DeathCreature>> slaves;
  for (const char* n : {"Dragon", "Dragon2", "Wolf", "Wolf"}) {
    slaves.push_back(std::make_unique<DeathCreature>());
    slaves.back()->m_sCharName = n;
    Put(*slaves.back(), 5, 5);
    m.m_SlaveList.push_back(slaves.back().get());
  }
  // A recall does not move a slave directly but queues a message to it, so the queue lengths show
  // who was called.
  auto queued = [&] {
    std::vector<int> n;
    for (auto& s : slaves) n.push_back(s->Msg().Count());
    return n;
  };
  m.RecallSlave("Dragon");
  EXPECT_EQ(queued(), (std::vector<int>{1, 1, 0, 0}));
  m.RecallSlave("Dragon2");  // only that name
  EXPECT_EQ(queued(), (std::vector<int>{1, 2, 0, 0}));
  m.RecallAllSlave();
  EXPECT_EQ(queued(), (std::vector<int>{2, 3, 1, 1}));
  TProcessMessage msg;
  // The first Wolf has exactly one message, the one from RecallAllSlave.
  ASSERT_TRUE(TakeMessage(*slaves[2], msg));
  EXPECT_EQ(msg.wIdent, RM_CDM_MAPMOVE);
  EXPECT_EQ(msg.nParam3, 1001);
  // The queued moves were not carried out, so all four are still in the cell where they were put.
  for (auto& s : slaves) map->DeleteFromMap(5, 5, OS_MOVINGOBJECT, s.get());
}

TEST_F(SlaveTest, DollDisappearsWhenItsCasterSteps) {
  DeathCreature c;
  Put(c, 20, 20);
  TBaseObject* doll = c.MakeMon("Doll", 60, 0, 500, true);
  ASSERT_NE(doll, nullptr);
  // MakeMon's own HP argument replaces the 100 that Put gave the new creature.
  EXPECT_EQ(doll->Abil().GetMaxHP(), 500);
  EXPECT_EQ(doll->m_nViewRange, 0);
  EXPECT_EQ(doll->m_Master, nullptr);
  EXPECT_EQ(c.MakeMon("Doll", 60, 0, 500, true), nullptr);  // one at a time
  c.CheckMiHunMonList();
  EXPECT_FALSE(doll->m_boGhost);
  // One cell is enough. The field is changed directly, because the check compares the caster's
  // position with the one at summoning; the earlier check without a step left the doll alone.
  c.m_nCurrX = 21;
  c.CheckMiHunMonList();
  // A ghost is only marked, not freed. made still owns it, so the pointer can be read here.
  EXPECT_TRUE(doll->m_boGhost);
  EXPECT_TRUE(c.m_MiHunMonList.empty());
}

TEST_F(SlaveTest, BetrayalTurnsWildOrVanishes) {
  for (bool vanish : {false, true}) {
    cfg.Set([&](TGameConfig& g) { g.bBaoBaoPBDie = vanish; });
    DeathPlayer side;
    DeathCreature p(CRET_PLAYER, &side), s;
    Put(p, 20, 20);
    Put(s, 22, 22);
    s.m_Master = &p;
    s.m_rootOwner = &p;
    s.m_boAutoChangeColor = true;
    // The list and m_Master are the two halves of the bond, and betrayal has to undo both, whether
    // the slave turns wild or vanishes.
    p.m_SlaveList.push_back(&s);
    s.Abil().SetHp(95);
    s.MonPanBian();
    EXPECT_TRUE(p.m_SlaveList.empty());
    EXPECT_EQ(side.treachery, s.m_sCharName);
    EXPECT_EQ(s.m_Master, nullptr);
    EXPECT_EQ(s.m_boGhost, vanish);
    if (!vanish) {
      // A tenth of the current HP, rounded down: 95 / 10 = 9. A tenth of the maximum would be 10.
      EXPECT_EQ(s.Abil().GetHP(), 9);
      EXPECT_FALSE(s.m_boAutoChangeColor);
      EXPECT_FALSE(s.IsOwnedByPlayer());
    }
    map->DeleteFromMap(20, 20, OS_MOVINGOBJECT, &p);
    map->DeleteFromMap(22, 22, OS_MOVINGOBJECT, &s);
  }
}

TEST_F(SlaveTest, SkillBonusFromTheSkillSettings) {
  class Skills : public ICreatureWorld {
   public:
    std::map<int, int> v;
    std::int32_t SkillCfgValue(std::int32_t skill, std::int32_t setting, std::int32_t idx) override {
      // Answers for skill 30 alone, yet the calls for skill 17 below get a bonus, so both
      // summoning skills read the settings of skill 30. An index that is not in the map gives 0.
      return skill == 30 && setting == 3 && v.count(idx) ? v[idx] : 0;
    }
  } skills;
  skills.v = {{0, 10}, {1, 3}, {2, 4}, {6, 5}, {7, 2}, {8, 1}};
  SetCreatureWorld(&skills);
  DeathCreature master, slave;
  master.Abil().SetSc2(45);
  master.Abil().m_MacAckAbil[6] = 12;
  // Index 0 divides Sc2 and index 6 the magic value, each rounded down before it is multiplied: 4
  // * 3 + 2 * 2 = 16.
  EXPECT_EQ(slave.SetSlavepropAdd(17, 0, &master), 45 / 10 * 3 + 12 / 5 * 2);
  // The second argument picks other multipliers, indexes 2 and 8, with the same divisors: 4 * 4 +
  // 2 * 1 = 18.
  EXPECT_EQ(slave.SetSlavepropAdd(30, 1, &master), 45 / 10 * 4 + 12 / 5 * 1);
  EXPECT_EQ(slave.SetSlavepropAdd(18, 0, &master), 0);  // not a summoning skill
  // A divisor of 0 switches its part off instead of being divided by, which leaves 2 * 2 = 4.
  skills.v[0] = 0;  // no Sc2 part; the magic part stays
  EXPECT_EQ(slave.SetSlavepropAdd(17, 0, &master), 12 / 5 * 2);
  // skills is a local, so the global pointer must not outlive this test.
  SetCreatureWorld(nullptr);
}

TEST_F(SlaveTest, SlaveTakesItsTargetFromTheOwner) {
  DeathPlayer side;
  DeathCreature owner(CRET_PLAYER, &side), slave, enemy, given;
  Put(owner, 10, 10);
  Put(slave, 11, 11);
  Put(enemy, 14, 14);
  Put(given, 15, 15);
  slave.m_Master = &owner;
  slave.m_rootOwner = &owner;
  owner.setm_TargetCret(&enemy);
  // A target handed in wins over the owner's own: the owner is fighting enemy, but the slave takes
  // given.
  EXPECT_EQ(slave.SetTargetByMaster(false, &given), 2);
  EXPECT_EQ(slave.Getm_TargetCret(), &given);
  EXPECT_EQ(slave.SetTargetByMaster(false, nullptr), 1);  // the owner lets slaves choose
  // With this set the slave must follow the owner, so the same call now returns 3 and takes over
  // enemy.
  side.attackMasterHit = true;
  EXPECT_EQ(slave.SetTargetByMaster(false, nullptr), 3);
  EXPECT_EQ(slave.Getm_TargetCret(), &enemy);
  // Relax mode 4 overrides the owner's target and also clears the one the slave already had.
  owner.m_btSlaveRelax = 4;
  EXPECT_EQ(slave.SetTargetByMaster(false, nullptr), 7);
  EXPECT_EQ(slave.Getm_TargetCret(), nullptr);
  DeathCreature wild;
  EXPECT_EQ(wild.SetTargetByMaster(false, nullptr), 0);
}

// A live player's slave is a player's pet: with players allowed through
// pets a player walks through it, otherwise it blocks. A creature without
// a master, or whose master is no player, is none.
TEST_F(SlaveTest, APlayersSlaveIsAPetPlayersMayBeAllowedThrough) {
  DeathPlayer side;
  DeathCreature p(CRET_PLAYER, &side);
  Put(p, 20, 20);
  TBaseObject* pet = p.MakeSlave("Skeleton", 1, 0, 3, 3600, false, 17);
  ASSERT_NE(pet, nullptr);
  EXPECT_TRUE(pet->IsPlayerPet());
  EXPECT_FALSE(p.IsPlayerPet());
  DeathCreature mon;
  Put(mon, 10, 10);
  EXPECT_FALSE(mon.IsPlayerPet());
  // It has a master like the pet above, but that master is a monster, so having a master is not
  // enough to make a pet.
  TBaseObject* minion = mon.MakeSlave("Skeleton", 1, 0, 3, 3600, false, 17);
  ASSERT_NE(minion, nullptr);
  EXPECT_FALSE(minion->IsPlayerPet()) << "a monster's slave";

  // The published settings are shared beyond this test, so they are put back at the end. The
  // ASSERT lines come before the first publish, so an early exit leaves them unchanged.
  const TMapSettings saved = MapSettings();
  TMapSettings st = saved;
  st.nMonCrashTick = -1;  // no pass for a creature placed a moment ago
  for (bool allowed : {false, true}) {
    SCOPED_TRACE(allowed);
    st.boHumRunCort = allowed;
    PublishMapSettings(st);
    // The pet's cell follows the setting, while the monster's minion in the next line blocks
    // either way.
    EXPECT_EQ(map->CanWalkEx(pet->m_nCurrX, pet->m_nCurrY, false, 0), allowed);
    EXPECT_FALSE(map->CanWalkEx(minion->m_nCurrX, minion->m_nCurrY, false, 0));
  }
  PublishMapSettings(saved);
}

// Every placement and removal is recorded on the creature: its cell and
// map; a second placement without a removal is logged.
TEST_F(SlaveTest, TheMapRecordsEachPlacementAndLogsASecondOne) {
  test::CaptureLog log;
  DeathCreature c;
  c.m_sCharName = "Twice";
  Put(c, 5, 6);
  EXPECT_GT(c.m_AddtoEnvirFlag, 0);
  EXPECT_EQ(c.m_nOldCurrX, 5);
  EXPECT_EQ(c.m_nOldCurrY, 6);
  EXPECT_EQ(c.m_sOldMapName, map->sMapName);
  EXPECT_FALSE(log.Contains("地图状态错误", TLogChannel::Error));
  map->DeleteFromMap(5, 6, OS_MOVINGOBJECT, &c);
  // The flag is positive while the creature is on a map and negative after removal. That is why
  // the placement that follows is not reported.
  EXPECT_LT(c.m_AddtoEnvirFlag, 0);
  Put(c, 5, 6);
  EXPECT_FALSE(log.Contains("地图状态错误", TLogChannel::Error));
  // The creature changes cells without leaving the old one, so the next AddToMap finds it still
  // placed and logs it by name.
  c.m_nCurrX = 7;
  map->AddToMap(7, 6, OS_MOVINGOBJECT, &c);
  EXPECT_TRUE(log.Contains(">>地图状态错误,cur:Twice", TLogChannel::Error));
  // The creature was entered in two cells, and both still point to it, so both have to be cleared.
  map->DeleteFromMap(5, 6, OS_MOVINGOBJECT, &c);
  map->DeleteFromMap(7, 6, OS_MOVINGOBJECT, &c);
}

}  // namespace
}  // namespace quarn::test
