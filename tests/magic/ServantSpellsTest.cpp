// Summoned servants and clones with real creatures, their queues, the
// skill settings file and the game settings: the level rows, the speeds,
// the royalty, the recall on a full count, the flame demon's reagent and
// the clones' life and cell; the cast branches through DoSpell.
#include <gtest/gtest.h>

#include <string>

#include "SpellQueueKit.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/Clock.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/MagicManager.h"
#include "magic/spell/ServantBranches.h"
#include "world/DeathTestKit.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {
namespace {

class ServantSpellsTest : public SpellQueueTest {
 protected:
  void SetUp() override {
    SpellQueueTest::SetUp();
    deaths.regen = [this](TEnvirnoment* e, int x, int y, const std::string& n) -> TBaseObject* {
      made.push_back(n);
      return Here(n, e, x, y);
    };
    caster = Actor("Tao", 10, 10, CRET_PLAYER, &player);
    caster->Abil().m_Abil.Level = 40;
    caster->Abil().m_WAbil.Level = 40;
    Use(17, 2);
  }
  // A creature made on the map's own thread (a summon's regeneration).
  SpellMover* Here(const std::string& name, TEnvirnoment* e, int x, int y, int type = CRET_MON,
                   MovePlayer* p = nullptr) {
    cretList.push_back(std::make_unique<SpellMover>(name, type, p));
    auto* m = static_cast<SpellMover*>(cretList.back().get());
    m->SetBuff(std::make_unique<TBuff>(m));
    m->m_PEnvir = e;
    m->m_sMapName = e->sMapName;
    m->m_nCurrX = x;
    m->m_nCurrY = y;
    e->AddToMap(x, y, OS_MOVINGOBJECT, m);
    return m;
  }
  void Use(int id, int level) {
    magic.wMagicID = static_cast<std::uint16_t>(id);
    um.MagicInfo = &magic;
    um.wMagIdx = static_cast<std::uint16_t>(id);
    um.btLevel = static_cast<std::uint8_t>(level);
  }
  void Level(int lv) {
    caster->Abil().m_Abil.Level = static_cast<std::uint16_t>(lv);
    caster->Abil().m_WAbil.Level = static_cast<std::uint16_t>(lv);
  }
  template <class F>
  bool Cast(F&& f) {
    bool r = false;
    On(map, [&] { r = f(); });
    return r;
  }
  TBaseObject* LastSlave() { return caster->m_SlaveList.empty() ? nullptr : caster->m_SlaveList.back(); }
  static void Rows() {
    g_DataConfig.Modify([](TGameConfig& c) {
      c.SkeletonArray[0] = {30, "A", 2, 1};
      c.SkeletonArray[1] = {40, "B", 3, 2};
      c.SkeletonArray[2] = {0, "C", 9, 9};  // ends the table
      c.SkeletonArray[3] = {10, "D", 9, 9};
      c.sSkeleton = "Bone";
      c.nSkeletonCount = 1;
      c.nBBMutinyTime = 0;
    });
  }
  ConfigGuard config;
  FakeDeathWorld deaths;
  std::vector<std::string> made;
  SpellPlayer player;
  SpellMover* caster = nullptr;
  TMagicManager mm;
  TMagic magic;
  TUserMagic um;
};

TEST_F(ServantSpellsTest, SkeletonRowsSpeedsAndRoyalty) {
  Settings(SkillFile({SkillEntry(17, 1, {{2, 900}, {5, 700}}), SkillEntry(17, 2, {{2, 800}, {5, 600}})}));
  Rows();
  struct Case {
    int casterLevel, mutinyHours, force;
    std::string name;
    int expLevel, count, makeLevel, move, hit;
    std::int64_t royalty;
  };
  const Case cases[] = {
      {35, 0, -1, "A", 1, 2, 2, 900, 800, 864000},   // the first row; ten days
      {45, 2, -1, "B", 2, 3, 2, 900, 800, 7200},     // the last row that applies; 2 hours
      {20, 0, -1, "Bone", 2, 1, 2, 900, 800, 864000},  // below every row: the default name and count
      {20, 0, 5, "Bone", 2, 1, 5, 700, 600, 864000},   // forced level 5: speeds read at 5
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.casterLevel);
    caster->m_SlaveList.clear();
    g_DataConfig.Modify([&](TGameConfig& c) { c.nBBMutinyTime = k.mutinyHours; });
    Level(k.casterLevel);
    side.makeSlaveCount = -1;
    ASSERT_TRUE(Cast([&] { return mm.MagMakeSlave(caster, &um, k.force); }));
    EXPECT_EQ(made.back(), k.name);
    TBaseObject* s = LastSlave();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_btSlaveExpLevel, k.expLevel);
    EXPECT_EQ(s->m_btSlaveMakeLevel, k.makeLevel);
    EXPECT_EQ(s->m_MonSkillID, 17);
    EXPECT_EQ(s->m_nMoveTime, k.move);
    EXPECT_EQ(s->m_nHitTime, k.hit);
    EXPECT_EQ(s->m_nMasterRoyaltyTime, GetUnixTime() + k.royalty);
    EXPECT_EQ(side.makeSlaveCount, k.count - 1);
  }
}

TEST_F(ServantSpellsTest, ThirdSummonRecallsTheTwo) {
  Rows();
  Level(35);  // row "A": two servants
  ASSERT_TRUE(Cast([&] { return mm.MagMakeSlave(caster, &um, -1); }));
  ASSERT_TRUE(Cast([&] { return mm.MagMakeSlave(caster, &um, -1); }));
  ASSERT_EQ(caster->m_SlaveList.size(), 2u);
  auto* a = static_cast<Mover*>(caster->m_SlaveList[0]);
  auto* b = static_cast<Mover*>(caster->m_SlaveList[1]);
  Drain(a);
  Drain(b);
  side.makeSlaveCount = 77;
  EXPECT_FALSE(Cast([&] { return mm.MagMakeSlave(caster, &um, -1); }));
  EXPECT_EQ(made.size(), 2u);
  EXPECT_EQ(side.makeSlaveCount, 77);  // unchanged by a failed summon
  for (Mover* s : {a, b}) {
    bool recalled = false;
    for (const QueuedMsg& m : Drain(s)) recalled = recalled || m.ident == RM_CDM_MAPMOVE;
    EXPECT_TRUE(recalled);
  }
}

TEST_F(ServantSpellsTest, AngelRowsAndItsRecallSwitch) {
  g_DataConfig.Modify([](TGameConfig& c) {
    c.sAngel = "Moon";
    c.nAngelCount = 1;
    c.AngleArray[0] = {30, "Sun", 1, 4};
    c.AngleArray[1] = {-1, "Never", 5, 5};  // rows run while above 0
    c.AngleArray[2] = {10, "Star", 1, 6};
    c.boAngleReaptCallBack = false;
  });
  Use(1055, 3);
  ASSERT_TRUE(Cast([&] { return mm.MagMakeAngelSlave(caster, &um); }));
  EXPECT_EQ(made.back(), "Sun");
  EXPECT_EQ(LastSlave()->m_btSlaveExpLevel, 4);
  EXPECT_EQ(LastSlave()->m_btSlaveMakeLevel, 3);
  auto* first = static_cast<Mover*>(LastSlave());
  Drain(first);
  // Full: no recall while the switch is off.
  EXPECT_FALSE(Cast([&] { return mm.MagMakeAngelSlave(caster, &um); }));
  EXPECT_TRUE(Drain(first).empty());
}

TEST_F(ServantSpellsTest, FlameDemonNeedsItsAmuletAndKeepsItsHitTime) {
  Settings(SkillFile({SkillEntry(140, 6, {{0, 1}})}));
  Use(140, 2);
  EXPECT_FALSE(Cast([&] { return mm.MagMakeFlameDemon(caster, &um); }));
  EXPECT_EQ(player.msgs.back(), "需要佩带《护身符》才能使用");
  EXPECT_TRUE(made.empty());
  side.worn[9] = SpellSideDouble::Reagent(5);
  ASSERT_TRUE(Cast([&] { return mm.MagMakeFlameDemon(caster, &um); }));
  EXPECT_EQ(made.back(), "焰魔将");  // the built-in name at level 2
  TBaseObject* d = LastSlave();
  EXPECT_EQ(d->m_btSlaveMakeLevel, 2);
  EXPECT_EQ(d->m_nMoveTime, 2000 - 140 * 2);
  EXPECT_EQ(d->m_nHitTime, 3000);  // its own
  EXPECT_EQ(side.makeSlaveCount, 0);
}

TEST_F(ServantSpellsTest, SeparationCloneLifeAndCell) {
  // The life from the spirit, not from setting (127, 1, L).
  Settings(SkillFile({SkillEntry(127, 4, {{1, 1}, {3, 0}})}));
  side.worn[9] = SpellSideDouble::Reagent(20);  // a magic stone
  caster->Abil().m_WAbil.MC2 = 40;
  caster->m_btDirection = 4;  // facing south: its back is north
  Use(127, 2);
  struct Case {
    int level;
    std::int64_t life;
  };
  for (const Case k : {Case{2, 23}, Case{5, 76}}) {
    um.btLevel = static_cast<std::uint8_t>(k.level);
    std::int32_t x = 10, y = 10;
    ASSERT_TRUE(Cast([&] { return mm.MagMakeClone(caster, &um, x, y, false); }));
    EXPECT_EQ(side.clones.back().nDisappearTime, static_cast<std::uint64_t>(GetUnixTime() + k.life));
    EXPECT_EQ(side.clones.back().btStoneType, 20);
    EXPECT_EQ(side.clones.back().nMagIdx, 127);
    EXPECT_EQ(x, 10);  // aimed at itself: the cell behind it
    EXPECT_EQ(y, 9);
  }
  // The list is full: no clone, no stone spent.
  const std::size_t spent = side.spent.size();
  side.liveClones = 1;
  std::int32_t x = 12, y = 12;
  EXPECT_FALSE(Cast([&] { return mm.MagMakeClone(caster, &um, x, y, false); }));
  EXPECT_EQ(side.spent.size(), spent);
  side.liveClones = 0;
  side.worn.clear();
  EXPECT_FALSE(Cast([&] { return mm.MagMakeClone(caster, &um, x, y, false); }));
  EXPECT_EQ(player.msgs.back(), "未装备魔石，不能使用分身术...");
}

TEST_F(ServantSpellsTest, CloneCellWhenWallsBlock) {
  // A map with walls: the caster at (2, 2) faces east.
  TEnvirnoment* walls = AddMap("walls", {
                                            "#########",
                                            "#.......#",
                                            "#.......#",
                                            "#.......#",
                                            "#########",
                                        });
  Use(1174, 1);
  g_DataConfig.Modify([](TGameConfig& c) { c.nFenshenTime = 2; });
  SpellMover* c2 = nullptr;
  On(walls, [&] {
    c2 = Here("Wall", walls, 1, 2, CRET_PLAYER, &player);
    c2->m_btDirection = 2;  // east
  });
  struct Case {
    int aimX, aimY, wantX, wantY;
  };
  // Aimed at a wall: the last walkable of four cells east, (5, 2).
  // Aimed at itself: its back (0, 2) is a wall, so east again.
  for (const Case k : {Case{0, 0, 5, 2}, Case{1, 2, 5, 2}, Case{3, 3, 3, 3}}) {
    std::int32_t x = k.aimX, y = k.aimY;
    bool ok = false;
    On(walls, [&] { ok = mm.MagMakeClone(c2, &um, x, y, true); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(x, k.wantX);
    EXPECT_EQ(y, k.wantY);
    EXPECT_EQ(side.clones.back().nDisappearTime, static_cast<std::uint64_t>(GetUnixTime() + 120));
    EXPECT_TRUE(side.clones.back().boMirror);
  }
  // Boxed in: its own cell.
  On(walls, [&] { c2->m_nCurrX = 7; });
  std::int32_t x = 8, y = 2;
  On(walls, [&] { mm.MagMakeClone(c2, &um, x, y, true); });
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 2);
}

TEST_F(ServantSpellsTest, BranchesThroughDoSpell) {
  auto* m = new TMagicManager();
  InstallServantBranches(*m);
  TMagicManager* old = MagicManager.exchange(m);
  Rows();
  Level(35);
  magic.TrainLevel[2] = 1;
  // No amulet: the skeleton's cast fails before any summon.
  std::int64_t power = 0;
  EXPECT_FALSE(Cast([&] { return m->DoSpell(caster, &um, 10, 10, nullptr, power, 0); }));
  EXPECT_TRUE(made.empty());
  side.worn[9] = SpellSideDouble::Reagent(5);
  EXPECT_TRUE(Cast([&] { return m->DoSpell(caster, &um, 10, 10, nullptr, power, 0); }));
  EXPECT_EQ(made.size(), 1u);
  EXPECT_GT(player.trainCalls, 0);
  // The cloak burns an amulet and hides the caster.
  Use(18, 1);
  EXPECT_TRUE(Cast([&] { return m->DoSpell(caster, &um, 10, 10, nullptr, power, 0); }));
  EXPECT_GT(caster->m_wStatusTimeArr[STATE_TRANSPARENT], 0);
  delete MagicManager.exchange(old);
}

// The angel (1055) through DoSpell: once per interval, five amulets a
// summon; within the interval the cast succeeds without effect and the
// caster reads the seconds left of the interval the check uses (the
// skill's own cool-down when it has one, else the angel setting).
TEST_F(ServantSpellsTest, TheAngelWaitsItsIntervalAndTellsTheSecondsLeft) {
  auto* m = new TMagicManager();
  InstallServantBranches(*m);
  TMagicManager* old = MagicManager.exchange(m);
  g_DataConfig.Modify([](TGameConfig& c) {
    c.sAngel = "Moon";
    c.nAngelCount = 1;
    c.AngleArray[0] = {0, "", 0, 0};
    c.nAngleUseTime = 10;
    c.boDisableAngleHint = false;
  });
  Use(1055, 1);
  side.worn[9] = SpellSideDouble::Reagent(5, 1000);  // ten uses
  auto cast = [&] {
    std::int64_t power = 0;
    return Cast([&] { return m->DoSpell(caster, &um, 10, 10, nullptr, power, 0); });
  };
  // Never summoned: not held, whatever the clock reads.
  ASSERT_TRUE(cast());
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made.back(), "Moon");
  EXPECT_EQ(player.angleTick, GetTickCount64());
  EXPECT_EQ(side.spent, (std::vector<std::string>{"body:9:500"}));
  side.spent.clear();

  struct Case {
    const char* what;
    std::uint32_t skillCD;  // the definition's own cool-down (0: none)
    bool hintOff;
    std::string hint;       // "" for no message
  };
  const Case cases[] = {
      {"the angel setting's 10 s", 0, false, "请在8秒后使用该技能"},
      {"the skill's own 4 s", 4000, false, "请在2秒后使用该技能"},
      {"the hint switched off", 0, true, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    magic.iSkillCD = k.skillCD;
    g_DataConfig.Modify([&](TGameConfig& c) { c.boDisableAngleHint = k.hintOff; });
    player.angleTick = GetTickCount64();
    clock.Advance(2000);
    player.msgs.clear();
    EXPECT_TRUE(cast());
    EXPECT_EQ(made.size(), 1u);
    EXPECT_EQ(player.msgs.empty() ? "" : player.msgs.back(), k.hint);
    EXPECT_TRUE(side.spent.empty());  // nothing spent
  }
  // The interval over and only four uses left: the stack is used up and
  // the cast goes ahead (the one angel allowed is there already); the next
  // interval has begun.
  magic.iSkillCD = 0;
  side.worn[9].nDura = 400;
  clock.Advance(10001);
  EXPECT_TRUE(cast());
  EXPECT_EQ(made.size(), 1u);
  EXPECT_EQ(side.spent, (std::vector<std::string>{"body:9:500"}));
  EXPECT_EQ(player.angleTick, GetTickCount64());
  delete MagicManager.exchange(old);
}

// The forced call of a servant runs the summons of 17, 30 and 105 at the
// given level without reagents; any other skill does nothing.
TEST_F(ServantSpellsTest, ForcedCallOfAServant) {
  Rows();
  g_DataConfig.Modify([](TGameConfig& c) {
    c.sDragon = "Beast";
    c.nDragonCount = 1;
    c.sSuperSkeleton = "BigBone";
    c.nSuperSkeletonCount = 1;
    c.DragonArray[0] = {0, "", 0, 0};  // no rows: the default names
    c.SuperSkeletonArray[0] = {0, "", 0, 0};
  });
  Level(20);
  const struct {
    int skill;
    const char* made;  // nullptr: nothing
  } cases[] = {{17, "Bone"}, {30, "Beast"}, {105, "BigBone"}, {1055, nullptr}, {2, nullptr}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.skill);
    made.clear();
    caster->m_SlaveList.clear();
    Use(k.skill, 1);
    On(map, [&] { mm.ForceCallSlave(caster, &um, 3); });
    if (k.made == nullptr) {
      EXPECT_TRUE(made.empty());
      continue;
    }
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made.back(), k.made);
    ASSERT_NE(LastSlave(), nullptr);
    EXPECT_EQ(LastSlave()->m_btSlaveMakeLevel, 3);
  }
}

}  // namespace
}  // namespace quarn::test
