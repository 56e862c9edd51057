// Monster commands with the real monster managers of two world threads:
// MOB posts its creations to the map's thread (capped, levels and ratios),
// MOBCOUNT counts the spawn groups, MOBPLACE needs a gathering point,
// CLEARMON spares players' pets and works on the other thread's map,
// RECALLMOB stops at 20 slaves, KILL by name or facing, MOBFIREBURN,
// MONCLEAR and CreateMon.
#include "chat/CmdWorldKit.h"
#include "foundation/globals/ProcessGlobals.h"
#include "monsters/Monster.h"
#include "world/maps/Event.h"

namespace quarn::test {
namespace {

class CmdMonster : public CmdWorldTest {
 protected:
  void SetUp() override {
    CmdWorldTest::SetUp();
    a = AddMap("A", 1, 60, 60);
    b = AddMap("B", 2, 60, 60);
    gm = Put("Gm", a, 30, 30, 10);
    gm->m_btDirection = 4;  // the front cell is (30, 31)
    bob = Put("Bob", a, 40, 40);
    eve = Put("Eve", b, 5, 5);
  }
  void TearDown() override {
    SetMission(TMissionTarget{});
    CmdWorldTest::TearDown();
  }
  // The live monsters of the map's spawn groups (on its thread).
  std::vector<TBaseObject*> Spawned(TEnvirnoment* e) {
    std::vector<TBaseObject*> all, live;
    On(e, [&] {
      MonManageOf(e)->GetMapMonster(&all);
      for (TBaseObject* o : all)
        if (!o->m_boDeath && !o->m_boGhost) live.push_back(o);
    });
    return live;
  }
  std::string LastHint(CmdKitPlayer* p) {
    const auto h = p->Hints();
    p->ClearHints();
    return h.empty() ? std::string() : h.back().text;
  }
  // Public: the case tables point at them.
 public:
  TEnvirnoment* a = nullptr;
  TEnvirnoment* b = nullptr;
  CmdKitPlayer *gm = nullptr, *bob = nullptr, *eve = nullptr;
};

TEST_F(CmdMonster, MobCountsLevelsAndRatios) {
  struct Case {
    std::vector<std::string> params;
    std::size_t made;
    int level;       // both slave levels
    int expFactor;   // experience value against a plain one
  };
  const Case cases[] = {
      {{"Hen", "100"}, 64, 0, 1},
      {{"Hen", "0"}, 1, 0, 1},
      {{"Hen", "abc"}, 1, 0, 1},
      {{"Hen", "1", "11"}, 1, 0, 1},
      {{"Hen", "1", "3", "500"}, 1, 3, 100},
      {{"Hen", "2", "2", "7"}, 2, 2, 7},
      {{"Nothing", "5"}, 0, 0, 1},
  };
  std::int64_t plainExp = -1;
  for (const Case& c : cases) {
    On(a, [&] { MonManageOf(a)->clearMon("*", 0, true); });
    Settle();
    const std::size_t before = Spawned(a).size();
    Cmd(gm, "Mob", c.params);
    Settle();
    auto now = Spawned(a);
    ASSERT_EQ(now.size() - before, c.made) << c.params[0] << " " << c.params[1];
    if (c.made == 0) continue;
    TBaseObject* o = now.back();
    EXPECT_EQ(o->m_btSlaveMakeLevel, c.level);
    EXPECT_EQ(o->m_btSlaveExpLevel, c.level);
    if (plainExp < 0) plainExp = o->m_dwFightExp;
    EXPECT_EQ(o->m_dwFightExp, plainExp * c.expFactor);
    EXPECT_LE(std::abs(o->m_nCurrX - 30) + std::abs(o->m_nCurrY - 31), 12);
  }
  EXPECT_TRUE(gm->Hints().empty());
  Cmd(gm, "Mob", {"?"});
  EXPECT_EQ(LastHint(gm), "命令格式: @Mob 怪物名称 数量 等级");
  Cmd(bob, "Mob", {"Hen"});
  EXPECT_EQ(LastHint(bob), "权限不够...");
}

TEST_F(CmdMonster, MobCountAndClearMonOnTheOtherThreadsMapSparePets) {
  Cmd(eve, "Mob", {"Deer", "3"}, 10);
  Settle();
  auto deer = Spawned(b);
  ASSERT_EQ(deer.size(), 3u);
  // One of them is a player's pet.
  On(b, [&] {
    deer[0]->m_Master = eve;
    deer[0]->m_rootOwner = eve;
    deer[0]->m_nMasterRoyaltyTime = 0x7FFFFFFF;
  });
  Cmd(gm, "MobCount", {"B"});
  EXPECT_EQ(LastHint(gm), "怪物数量：2");
  Cmd(gm, "MobCount", {"Nowhere"});
  EXPECT_EQ(LastHint(gm), "指定的地图不存在！！！");
  Cmd(gm, "MobCount", {});
  EXPECT_EQ(LastHint(gm), "命令格式: @MobCount 地图号");
  Cmd(gm, "ClearMon", {"B", "*"});
  EXPECT_EQ(LastHint(gm), "命令格式: @ClearMon 地图号(* 为所有) 怪物名称(* 为所有) 掉物品(0,1)");
  Cmd(gm, "ClearMon", {"*", "*", "0"});
  EXPECT_EQ(LastHint(gm), "输入的地图不存在！！！");
  Cmd(gm, "ClearMon", {"B", "Hen", "0"});
  Settle();
  EXPECT_EQ(LastHint(gm), "已清除怪物数: 0");
  Cmd(gm, "ClearMon", {"B", "*", "0"});
  Settle();
  const auto h = gm->Hints();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].text, "已清除怪物数: 2");
  EXPECT_EQ(h[0].color, c_Red);
  gm->ClearHints();
  On(b, [&] {
    EXPECT_FALSE(deer[0]->m_boDeath);
    EXPECT_TRUE(deer[1]->m_boDeath);
    EXPECT_TRUE(deer[1]->m_boNoItem);
    EXPECT_TRUE(deer[2]->m_boDeath);
  });
}

TEST_F(CmdMonster, MobPlaceNeedsTheGatheringPointAndCapsAt500) {
  Cmd(gm, "MobPlace", {"10", "10", "Hen", "1000"});
  auto h = gm->Hints();
  gm->ClearHints();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].text, "还没有设定怪物集中点！！！");
  EXPECT_EQ(h[1].text, "请先用命令Mission设置怪物的集中点。");
  Cmd(gm, "MobPlace", {"0", "10", "Hen", "5"});
  EXPECT_EQ(LastHint(gm), "命令格式: @MobPlace X  Y 怪物名称 怪物数量");
  TMissionTarget m;
  m.boMission = true;
  m.sMissionMap = "B";
  m.nMissionX = 20;
  m.nMissionY = 21;
  SetMission(m);
  Cmd(gm, "MobPlace", {"10", "10", "Hen", "1000"});
  Settle();
  h = gm->Hints();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].text, "500 只 Hen 已正在往地图 B 20:21 集中。");
  EXPECT_EQ(h[0].color, c_Green);
  const auto made = Spawned(b);
  ASSERT_FALSE(made.empty());
  EXPECT_LE(made.size(), 500u);
  On(b, [&] {
    for (TBaseObject* o : made) {
      EXPECT_TRUE(o->m_boMission);
      EXPECT_EQ(o->m_nMissionX, 20);
      EXPECT_EQ(o->m_nMissionY, 21);
    }
  });
}

TEST_F(CmdMonster, RecallMobStopsAtTwentySlaves) {
  Cmd(gm, "RecallMob", {"Hen", "15", "2"});
  ASSERT_EQ(gm->m_SlaveList.size(), 15u);
  TBaseObject* s = gm->m_SlaveList[0];
  EXPECT_EQ(s->m_Master, gm);
  EXPECT_EQ(s->m_MasterUserID, "U_Gm");
  EXPECT_EQ(s->m_btSlaveMakeLevel, 3);
  EXPECT_EQ(s->m_btSlaveExpLevel, 2);
  EXPECT_EQ(s->m_nMasterRoyaltyTime, static_cast<std::int32_t>(GetUnixTime() + 86400));
  // Each new slave runs "@Slavebb" for its master with the slave's id.
  const auto labels = gm->Labels();
  ASSERT_EQ(std::count(labels.begin(), labels.end(), "@Slavebb|" + s->m_sUserID), 1);
  EXPECT_EQ(std::count_if(labels.begin(), labels.end(), [](const std::string& l) { return l.rfind("@Slavebb|", 0) == 0; }),
            15);
  // They run from the start, in the map's run table, and the master's
  // summon name is the slave's.
  EXPECT_EQ(gm->m_sSlavebbName, s->m_sCharName);
  On(a, [&] {
    for (TBaseObject* o : gm->m_SlaveList) EXPECT_TRUE(MonManageOf(a)->InRunList(o));
  });
  Cmd(gm, "RecallMob", {"Hen", "30", "12", "0", "3"});
  ASSERT_EQ(gm->m_SlaveList.size(), 20u);
  TBaseObject* last = gm->m_SlaveList.back();
  EXPECT_EQ(last->m_btSlaveExpLevel, 0);  // a level above 9 is 0
  EXPECT_TRUE(last->m_boFixColor);
  EXPECT_EQ(last->m_nFixColorIdx, 2);
  // Slaves are in no spawn group.
  Cmd(gm, "MobCount", {"A"});
  EXPECT_EQ(LastHint(gm), "怪物数量：0");
  Cmd(gm, "RecallMob", {});
  EXPECT_EQ(LastHint(gm), "命令格式: @RecallMob 怪物名称 数量 等级");
  On(a, [&] {
    for (TBaseObject* o : gm->m_SlaveList) FreeMonsterLater(o);
    gm->m_SlaveList.clear();
  });
}

TEST_F(CmdMonster, KillByNameOrFacing) {
  Cmd(gm, "Kill", {});
  EXPECT_EQ(LastHint(gm), "命令使用方法不正确，必须与角色面对面站好！！！");
  Cmd(gm, "Kill", {"Nobody"});
  EXPECT_EQ(LastHint(gm), "Nobody 现在不在线，或在其它服务器上！！！");
  Cmd(gm, "Kill", {"Eve"});
  Settle();
  EXPECT_TRUE(eve->m_boKill);
  Cmd(gm, "Mob", {"Hen"});
  Settle();
  auto hens = Spawned(a);
  ASSERT_EQ(hens.size(), 1u);
  ASSERT_EQ(hens[0]->m_nCurrX, 30);
  ASSERT_EQ(hens[0]->m_nCurrY, 31);
  Cmd(gm, "Kill", {});
  EXPECT_TRUE(hens[0]->m_boKill);
  EXPECT_TRUE(gm->Hints().empty());
}

TEST_F(CmdMonster, FireBurnMonClearCreateMonAndMobLevel) {
  Cmd(gm, "MobFireBurn", {"B", "10", "10", "1"});
  EXPECT_EQ(LastHint(gm), "命令格式: MobFireBurn B 10 10 1  ");
  Cmd(gm, "MobFireBurn", {"Nowhere", "10", "10", "1", "5"});
  EXPECT_EQ(LastHint(gm), "地图〖Nowhere〗不存在");
  Cmd(gm, "MobFireBurn", {"B", "10", "10", "1", "5"});
  Settle();
  EXPECT_TRUE(gm->Hints().empty());
  On(b, [&] { EXPECT_NE(b->GetEvent(10, 10), nullptr); });

  // CreateMon: silent below its level; its monsters are in no spawn group.
  Cmd(bob, "CreateMon", {"Hen", "3"});
  EXPECT_TRUE(bob->Hints().empty());
  Cmd(gm, "CreateMon", {"Hen", "3"});
  On(a, [&] { EXPECT_EQ(MonManageOf(a)->RunCount(), 3); });
  Cmd(gm, "MobCount", {"A"});
  EXPECT_EQ(LastHint(gm), "怪物数量：0");
  Cmd(gm, "Mob", {"Hen", "2"});
  Settle();
  // MOBLEVEL: one line per creature within two cells, the speaker too.
  Cmd(gm, "MobLevel", {});
  EXPECT_GE(gm->Hints().size(), 3u);
  for (const CmdHint& h : gm->Hints()) EXPECT_EQ(h.color, c_Green);
  gm->ClearHints();
  // MONCLEAR: refused at level 0 (its entry's level is 10), else the map's
  // spawn groups go.
  Cmd(bob, "MONCLEAR", {});
  EXPECT_EQ(LastHint(bob), "权限不够...");
  EXPECT_EQ(Spawned(a).size(), 2u);
  Cmd(gm, "MONCLEAR", {});
  EXPECT_EQ(LastHint(gm), "已清除怪物数: 2");
  EXPECT_TRUE(Spawned(a).empty());
}

}  // namespace
}  // namespace quarn::test
