// What the game-log records read of live creatures: the view of a
// creature, nothing of one that is gone, an NPC's memo through its hook,
// and the death records made from objects.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "links/gamelog/ClientLogger.h"
#include "links/gamelog/LogIdents.h"
#include "world/CreatureTestKit.h"
#include "world/maps/Envir.h"

namespace quarn {
namespace {

class LogObjectsRecorder final : public TClientLogger {
 public:
  LogObjectsRecorder() {
    SetEntrySink([](std::string&&) {});
    Start();
  }
  ~LogObjectsRecorder() override { Shutdown(); }
  std::vector<std::unique_ptr<TLogRecord>> records;

 protected:
  void PostRecord(std::unique_ptr<TLogRecord> rec) override { records.push_back(std::move(rec)); }
};

std::string LogObjectsField(const TLogRecord& rec, const char* key) {
  for (const TLogField& f : rec.Fields)
    if (std::string(f.sKey) == key) return f.Type == TLogField::Str ? f.sValue : std::to_string(f.nValue);
  return "(none)";
}

bool LogObjectsNpcText(TBaseObject*, std::string& memo, std::string& label) {
  memo = "memo";
  label = "@first";
  return true;
}

class LogObjectsTest : public test::CreatureTest {
 protected:
  void SetUp() override {
    test::CreatureTest::SetUp();
    map = test::MakeOpenMap(20, 20, "3");
    map->sMapDesc = "盟重";
  }
  void TearDown() override {
    SetLogNpcText(nullptr);
    map.reset();
    test::CreatureTest::TearDown();
  }
  void On(TBaseObject& c, int x, int y) {
    c.m_PEnvir = map.get();
    c.m_sMapName = map->sMapName;
    c.m_nCurrX = x;
    c.m_nCurrY = y;
  }
  std::unique_ptr<TEnvirnoment> map;
};

TEST_F(LogObjectsTest, ViewOfACreatureAndOfOneGone) {
  test::TestCreature mon;
  mon.m_sCharName = "鹿";
  mon.Abil().SetLevel(7);
  On(mon, 4, 5);
  const TLogObj v = LogObjOf(&mon);
  EXPECT_TRUE(v.boLive);
  EXPECT_FALSE(v.boPlayer);
  EXPECT_TRUE(v.boOnMap);
  EXPECT_EQ(v.sName, "鹿");
  EXPECT_EQ(v.sUserID, mon.m_sUserID);
  EXPECT_EQ(v.nIdx, mon.m_nIdx);
  EXPECT_EQ(v.nLevel, 7);
  EXPECT_EQ(v.sMapName, "3");
  EXPECT_EQ(v.sMapDesc, "盟重");
  EXPECT_EQ(v.nX, 4);
  EXPECT_EQ(v.nY, 5);
  EXPECT_FALSE(LogObjOf(nullptr).boLive);
  const TBaseObject* raw = nullptr;
  {
    auto gone = std::make_unique<test::TestCreature>();
    raw = gone.get();
  }
  EXPECT_FALSE(LogObjOf(const_cast<TBaseObject*>(raw)).boLive);  // answered by the registry

  test::FakePlayer core;
  core.dummy = true;
  test::TestCreature dummy(CRET_PLAYER, &core);
  EXPECT_TRUE(LogObjOf(&dummy).boPlayer);
  EXPECT_TRUE(LogObjOf(&dummy).boDummy);

  test::TestCreature npc(CRET_NPC);
  EXPECT_TRUE(LogObjOf(&npc).sMemo.empty());
  SetLogNpcText(&LogObjectsNpcText);
  const TLogObj n = LogObjOf(&npc);
  EXPECT_TRUE(n.boNpc);
  EXPECT_EQ(n.sMemo, "memo");
  EXPECT_EQ(n.sFirstLabel, "@first");
}

TEST_F(LogObjectsTest, DeathRecordsFromObjects) {
  LogObjectsRecorder log;
  test::FakePlayer core;
  test::TestCreature player(CRET_PLAYER, &core), boss;
  player.m_sCharName = "甲";
  boss.m_sCharName = "魔王";
  On(player, 1, 1);
  On(boss, 9, 9);
  log.HumDie(LOG_Hum_Die, &player, &boss);
  log.BossDie(&boss, &player);
  ASSERT_EQ(log.records.size(), 2u);
  EXPECT_EQ(LogObjectsField(*log.records[0], "sKillName"), "魔王");
  EXPECT_EQ(LogObjectsField(*log.records[0], "sMapid"), "盟重(3)");
  EXPECT_EQ(LogObjectsField(*log.records[1], "sBossName"), "魔王");
  EXPECT_EQ(LogObjectsField(*log.records[1], "sKillName"), "甲");
  EXPECT_EQ(LogObjectsField(*log.records[1], "nBossId"), std::to_string(boss.m_nIdx));
  // A boss off any map, or a killer gone, makes none.
  boss.m_PEnvir = nullptr;
  log.BossDie(&boss, &player);
  log.BossDie(&player, nullptr);
  EXPECT_EQ(log.records.size(), 2u);
}

}  // namespace
}  // namespace quarn
