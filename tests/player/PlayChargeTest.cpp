// The shoulder charge and the frenzied charge: how far the charger runs,
// the creatures it pushes ahead of it (the level rule, the dash switches
// and the scripts' say through the push question), the dizziness of the
// frenzied charge.
#include <functional>

#include "PlayerTestKit.h"
#include "config/ConfigStore.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "player/PlayerParts.h"
#include "world/MapTestKit.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreatureWorld.h"

namespace quarn::test {
namespace {

// Edits the settings for one test and puts the old copy back.
class ChargeConfig {
 public:
  // The copy is taken before the edit, so the destructor can restore every setting, even when a
  // failed assertion leaves the test early.
  explicit ChargeConfig(const std::function<void(TGameConfig&)>& edit) {
    m_old = *g_DataConfig.Get();
    g_DataConfig.Modify(edit);
  }
  ~ChargeConfig() {
    TGameConfig old = m_old;
    g_DataConfig.Modify([&](TGameConfig& c) { c = old; });
  }

 private:
  TGameConfig m_old;
};

// Charge settings and the push question, as the spell engine answers them.
class ChargeWorld final : public ICreatureWorld {
 public:
  ChargeWorld() { SetCreatureWorld(this); }
  ~ChargeWorld() override { SetCreatureWorld(nullptr); }
  std::int32_t cells = 3;
  int answer = -1;  // -1: the level rule decides
  std::vector<std::string> asked;
  // Entry 3 of either charge is its length in cells; other requests get 0.
  std::int32_t SkillCfgValue(std::int32_t s, std::int32_t n, std::int32_t) override {
    return (s == SKILL_MOOTEBO || s == SKILL_SUPERMOOTEBO) && n == 3 ? cells : 0;
  }
  // The rule argument is the level rule's own verdict. An answer of -1 passes it on, 1 allows the
  // push whatever the levels are, and 0 refuses it. Each question is recorded as "pushed>pusher id
  // rule step".
  bool MagPushFuncCall(TBaseObject* pushed, TBaseObject* pusher, std::int32_t id, bool rule,
                       std::int32_t step) override {
    asked.push_back(pushed->m_sUserID + ">" + pusher->m_sUserID + " " + std::to_string(id) + " " +
                    std::to_string(rule) + " " + std::to_string(step));
    return answer < 0 ? rule : answer == 1;
  }
};

// The map is 10 by 4 and open except for a wall at x 9, y 2, in the charger's own row. The level
// 40 player starts at 2,2, and direction 2 runs towards that wall.
class PlayCharge : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    InstallPlayerCore();
    map = MakeMap({"..........", "..........", ".........#", ".........."}, "CG");
    p = MakePlayer("Charger");
    Put(*p, 2, 2);
    p->Abil().m_Abil.Level = 40;
  }
  void TearDown() override {
    // The map's cells hold plain pointers to the creatures, so they are taken off the map before
    // mons frees them. A creature with no m_PEnvir has already been removed and is skipped.
    for (TBaseObject* o : all())
      if (o->m_PEnvir) o->m_PEnvir->DeleteFromMap(o->m_nCurrX, o->m_nCurrY, OS_MOVINGOBJECT, o);
    mons.clear();
    PlayerTest::TearDown();
  }
  std::vector<TBaseObject*> all() {
    std::vector<TBaseObject*> v{p};
    for (auto& m : mons) v.push_back(m.get());
    return v;
  }
  // The creature's own position and the map's cell are set together; the charge relies on both
  // agreeing.
  void Put(TBaseObject& o, int x, int y) {
    o.m_PEnvir = map.get();
    o.m_sMapName = "CG";
    o.m_nCurrX = x;
    o.m_nCurrY = y;
    map->AddToMap(x, y, OS_MOVINGOBJECT, &o);
  }
  TestCreature& Mon(const std::string& id, int x, int y, int level) {
    // Creatures are held by pointer, so a reference returned earlier stays valid when the vector
    // grows.
    mons.push_back(std::make_unique<TestCreature>(CRET_MON));
    TestCreature& m = *mons.back();
    m.m_sUserID = m.m_sCharName = id;
    m.Abil().m_Abil.Level = static_cast<std::uint16_t>(level);
    m.Abil().m_WAbil.HP = m.Abil().m_WAbil.MaxHP = 100;
    Put(m, x, y);
    return m;
  }
  ChargeWorld world;
  std::unique_ptr<TEnvirnoment> map;
  TPlayObject* p = nullptr;
  std::vector<std::unique_ptr<TestCreature>> mons;
};

TEST_F(PlayCharge, RunsTheCellsOfItsSettingAndStopsAtAWall) {
  EXPECT_TRUE(p->DoMotaebo(2, 0, SKILL_MOOTEBO));
  // Three cells from x 2 end at x 5.
  EXPECT_EQ(p->m_nCurrX, 5);
  EXPECT_EQ(p->m_btDirection, 2);
  world.cells = 99;  // cut to the longest charge: the wall at x 9 comes first
  EXPECT_TRUE(p->DoMotaebo(2, 0, SKILL_MOOTEBO));
  // The charge ends on the last free cell before the wall and still counts as a success because it
  // moved. The next one cannot move at all and returns false.
  EXPECT_EQ(p->m_nCurrX, 8);
  EXPECT_FALSE(p->DoMotaebo(2, 0, SKILL_MOOTEBO));  // the wall right ahead
  EXPECT_EQ(p->m_nCurrX, 8);
  EXPECT_FALSE(p->DoMotaebo(9, 0, SKILL_MOOTEBO));  // no direction
}

TEST_F(PlayCharge, PushesALowerCreatureAheadAskingAtEachStep) {
  TestCreature& m = Mon("m", 3, 2, 30);
  EXPECT_TRUE(p->DoMotaebo(2, 0, SKILL_MOOTEBO));
  EXPECT_EQ(p->m_nCurrX, 5);
  EXPECT_EQ(m.m_nCurrX, 6);
  // One question per cell: the id is 27, the rule is 1 because level 30 is below 40, and the step
  // counts from 1 to 3. Both creatures move three cells, the charger from 2 to 5 and the pushed
  // one from 3 to 6.
  EXPECT_EQ(world.asked, (std::vector<std::string>{"m>U_Charger 27 1 1", "m>U_Charger 27 1 2",
                                                   "m>U_Charger 27 1 3"}));
}

TEST_F(PlayCharge, TheLevelRuleTheSwitchesAndTheScriptsStopTheCharge) {
  struct Case {
    const char* name;
    int level;
    bool sameLvOff;  // bDisableMotaeboSameLv
    int answer;
    bool moved;
  } cases[] = {
      {"higher level", 41, false, -1, false},
      {"equal level", 40, false, -1, true},
      {"equal level, switched off", 40, true, -1, false},
      {"lower level, script refuses", 30, false, 0, false},
      {"higher level, script allows", 41, false, 1, true},
  };
  for (const Case& c : cases) {
    ChargeConfig cfg([&](TGameConfig& g) { g.bDisableMotaeboSameLv = c.sameLvOff; });
    world.answer = c.answer;
    world.cells = 1;
    // The charger is not put back between cases, so the creature is placed relative to where it
    // stands now. It moves in the second and fifth cases, going from x 2 to 3 and then to 4.
    TestCreature& m = Mon(std::string("m") + c.name, p->m_nCurrX + 1, 2, c.level);
    const int x = p->m_nCurrX;
    EXPECT_EQ(p->DoMotaebo(2, 0, SKILL_MOOTEBO), c.moved) << c.name;
    EXPECT_EQ(p->m_nCurrX, x + (c.moved ? 1 : 0)) << c.name;
    // Clears the way for the next case. The null m_PEnvir tells TearDown that this creature is
    // already off the map.
    map->DeleteFromMap(m.m_nCurrX, m.m_nCurrY, OS_MOVINGOBJECT, &m);
    m.m_PEnvir = nullptr;
  }
}

TEST_F(PlayCharge, TheFrenziedChargeMakesThePushedCreatureDizzy) {
  ChargeConfig cfg([](TGameConfig& g) {
    g.bMotaeboStone = true;
    g.nMotaeboStoneTime = 4;
  });
  TestCreature& m = Mon("m", 3, 2, 30);
  // Stands directly below the charger's start, out of the way of the first charge along row 2.
  TestCreature& steel = Mon("steel", 2, 3, 30);
  steel.m_MagicState.boSteelBody = true;
  EXPECT_TRUE(p->DoMotaebo(2, 0, SKILL_SUPERMOOTEBO));
  EXPECT_GT(m.m_wStatusTempTimeArr[TEMP_VERTIGO].nTime, 0);
  // the steel body cannot be pushed: a charge into it does not move
  const int y = p->m_nCurrY;
  // The first charge ended at x 5, so the charger is carried back to 2,2 by hand, in its own field
  // and in both map cells. Direction 4 then faces the steel body at 2,3, which stops the charge
  // although its level 30 is below 40.
  p->m_nCurrX = 2;
  map->DeleteFromMap(5, 2, OS_MOVINGOBJECT, p);
  map->AddToMap(2, 2, OS_MOVINGOBJECT, p);
  EXPECT_FALSE(p->DoMotaebo(4, 0, SKILL_SUPERMOOTEBO));
  EXPECT_EQ(p->m_nCurrY, y);
  EXPECT_EQ(steel.m_nCurrY, 3);
}

}  // namespace
}  // namespace quarn::test
