// What the world asks the castle: the war zone, sides, the palace rule,
// the treasury with tax, deposits and withdrawals and their saving,
// repairs, gate control, hiring, and the palace door over CM_OPENDOOR.
#include "social/CastleKit.h"
#include "social/SocialKit.h"
#include "engine/startup/Placeholders.h"
#include "foundation/globals/ProgramDir.h"
#include "social/castle/CastleParts.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

class CastleQueriesTest : public CastleTest {
 protected:
  void SetUp() override {
    CastleTest::SetUp();
    At(12, 0);
    c = NewCastle();
    c->Initialize();
    c->BuildUnits();
  }
  // A creature of the castle map at (x, y) (not placed on a cell).
  TPlayObject* OnCastleMap(TPlayObject* p, int x, int y) {
    p->m_PEnvir = castleMap.get();
    p->m_nCurrX = x;
    p->m_nCurrY = y;
    return p;
  }
  TPlayObject* Leader(TGUild* g, const std::string& name, std::uint64_t gold) {
    TPlayObject* p = Member(name);
    touched.push_back(p);
    p->m_MyGuild = g;
    p->m_nGuildRankNo = 1;
    if (gold) p->IncGold(gold, "test");
    return p;
  }
  // The treasury a castle loaded from the files now would have.
  std::int32_t NewCastleGold() {
    auto fresh = NewCastle();
    fresh->LoadConfig();
    return fresh->m_nTotalGold;
  }
  std::unique_ptr<TUserCastle> c;
};

TEST_F(CastleQueriesTest, WarZoneForPlayersAndMonsters) {
  TPlayObject* p = OnCastleMap(Member("P"), 35, 35);
  TBaseObject* mon = c->m_Archer[0].BaseObject;  // an archer at (0, 0) is outside
  ASSERT_NE(mon, nullptr);
  mon->m_nCurrX = 25;
  mon->m_nCurrY = 25;
  EXPECT_FALSE(c->InCastleWarArea(p));    // no war: a player is never in it
  EXPECT_TRUE(c->InCastleWarArea(mon));   // a monster is, war or not
  EXPECT_FALSE(c->InCastleWarArea(castleMap.get(), 35, 35));
  c->m_boUnderWar = true;
  EXPECT_TRUE(c->InCastleWarArea(p));
  struct Row {
    TEnvirnoment* map;
    int x, y;
    bool in;
  };
  c->m_EnvirList = {{"MapA", other.get()}};
  for (const Row& r : {Row{castleMap.get(), 39, 21, true}, Row{castleMap.get(), 40, 30, false},
                       Row{castleMap.get(), 20, 30, false}, Row{castleMap.get(), 30, 40, false},
                       Row{palace.get(), 0, 0, true}, Row{secret.get(), 19, 19, true}, Row{other.get(), 5, 5, true},
                       Row{map.get(), 30, 30, false}, Row{nullptr, 30, 30, false}})
    EXPECT_EQ(c->InCastleWarArea(r.map, r.x, r.y), r.in) << (r.map ? r.map->sMapName : "none") << " " << r.x;
  p->m_PEnvir = palace.get();
  EXPECT_TRUE(c->InCastleWarPalace(p));
  EXPECT_FALSE(c->InCastleWarSecret(p));
  EXPECT_TRUE(c->IsCastlePalaceEnvir(palace.get()));
}

TEST_F(CastleQueriesTest, SidesDuringAndAfterAWar) {
  TGUild* wolves = Guild("Wolves");
  TGUild* bears = Guild("Bears");
  CastleAllyGuild* foxes = AllyGuild("Foxes");   // allied with the attacker
  CastleAllyGuild* owls = AllyGuild("Owls");     // allied with the owner
  CastleAllyGuild* owner = AllyGuild("Owner");
  owner->allies.insert(owls);
  CastleAllyGuild* attacker = AllyGuild("Raiders");
  attacker->allies.insert(foxes);
  c->GetCastle(owner, 0);
  ASSERT_TRUE(c->NpcAddAttacker("Raiders", 1, false));
  ASSERT_TRUE(c->NpcAddAttacker("Bears", 1, false));
  c->StartWallconquestWar(0);
  EXPECT_TRUE(c->IsAttackGuild(attacker));
  EXPECT_TRUE(c->IsAttackGuild(bears));
  EXPECT_FALSE(c->IsAttackGuild(owner));  // the owner is in the list, not an attacker
  EXPECT_TRUE(c->IsDefenseGuild(owner));
  EXPECT_TRUE(c->IsAttackAllyGuild(foxes));
  EXPECT_TRUE(c->IsDefenseAllyGuild(owls));
  EXPECT_FALSE(c->IsAttackAllyGuild(wolves));
  EXPECT_EQ(c->WarSide(attacker), TCastleWarSide::Attack);
  EXPECT_EQ(c->WarSide(owner), TCastleWarSide::Defense);
  EXPECT_EQ(c->WarSide(foxes), TCastleWarSide::AttackAlly);
  EXPECT_EQ(c->WarSide(owls), TCastleWarSide::DefenseAlly);
  EXPECT_EQ(c->WarSide(wolves), TCastleWarSide::None);
  EXPECT_EQ(c->WarSide(nullptr), TCastleWarSide::None);
  c->StopWallconquestWar(0);
  for (const ICreatureGuild* g : {static_cast<const ICreatureGuild*>(attacker), static_cast<const ICreatureGuild*>(bears),
                                  static_cast<const ICreatureGuild*>(owner)}) {
    EXPECT_FALSE(c->IsAttackGuild(g));
    EXPECT_FALSE(c->IsDefenseGuild(g));
    EXPECT_EQ(c->WarSide(g), TCastleWarSide::None);
  }
  EXPECT_TRUE(c->IsMasterGuild(owner));
  EXPECT_FALSE(c->IsMasterGuild(nullptr));
  // The owner change refreshed the names of the new owner and its allies.
  EXPECT_GE(owner->refreshed, 1);
  EXPECT_GE(owls->refreshed, 1);
}

TEST_F(CastleQueriesTest, PalaceRuleAndTheCastleDoorByHand) {
  TGUild* wolves = Guild("Wolves");
  auto* status = new TDoorStatus;
  status->nRefCount = 1;
  castleMap->m_DoorList.push_back(new TDoorInfo{631, 274, status, 0});
  auto* plain = new TDoorStatus;
  plain->nRefCount = 1;
  castleMap->m_DoorList.push_back(new TDoorInfo{10, 10, plain, 0});
  c->m_DoorStatus = status;
  TPlayObject* p = OnCastleMap(Member("P"), 20, 20);
  EXPECT_FALSE(c->CheckInPalace(20, 20, p));
  ClientOpenDoor(*p, 631, 274, c.get());
  EXPECT_FALSE(status->boOpened);  // outside the palace: refused
  ClientOpenDoor(*p, 10, 10, c.get());
  EXPECT_TRUE(plain->boOpened);    // another door of the castle map opens
  // Standing on a destroyed wall's cell counts as inside.
  TBaseObject* wall = c->m_LeftWall.BaseObject;
  ASSERT_NE(wall, nullptr);
  wall->m_boDeath = true;
  EXPECT_TRUE(c->CheckInPalace(wall->m_nCurrX, wall->m_nCurrY, p));
  wall->m_boDeath = false;
  // The owner's members are always inside.
  c->GetCastle(wolves, 0);
  p->m_MyGuild = wolves;
  touched.push_back(p);
  EXPECT_TRUE(c->CheckInPalace(20, 20, p));
  ClientOpenDoor(*p, 631, 274, c.get());
  EXPECT_TRUE(status->boOpened);
}

TEST_F(CastleQueriesTest, TaxTakesTheShareUpToTheDailyCap) {
  struct Row {
    std::int64_t pay;
    std::int32_t incomeBefore;
    std::int32_t gold, income;
  };
  for (const Row& r : {Row{1000, 0, 50, 50}, Row{1000, 2000000 - 10, 10, 2000000}, Row{1000, 2000000, 0, 2000000},
                       Row{10, 0, 0, 0},  // 0.5 rounds to the even 0
                       Row{30, 0, 2, 2},  // 1.5 rounds to the even 2
                       Row{50, 0, 2, 2}}) {  // 2.5 rounds to 2
    c->m_nTotalGold = 0;
    c->m_nTodayIncome = r.incomeBefore;
    c->IncRateGold(r.pay);
    EXPECT_EQ(c->m_nTotalGold, r.gold) << r.pay << " " << r.incomeBefore;
    EXPECT_EQ(c->m_nTodayIncome, r.income) << r.pay << " " << r.incomeBefore;
  }
  c->m_nTotalGold = 10000000 - 20;
  c->m_nTodayIncome = 0;
  c->IncRateGold(1000);
  EXPECT_EQ(c->m_nTotalGold, 10000000);  // the treasury's maximum holds
}

TEST_F(CastleQueriesTest, DepositsAndWithdrawals) {
  TGUild* wolves = Guild("Wolves");
  c->GetCastle(wolves, 0);
  TPlayObject* lead = Leader(wolves, "Lead", 1000);
  TPlayObject* deputy = Leader(wolves, "Deputy", 1000);
  deputy->m_nGuildRankNo = 2;
  TPlayObject* stranger = Member("Stranger");
  stranger->IncGold(1000, "test");
  EXPECT_EQ(c->ReceiptGolds(lead, 0), -4);
  EXPECT_EQ(c->ReceiptGolds(deputy, 10), -1);
  EXPECT_EQ(c->ReceiptGolds(stranger, 10), -1);
  EXPECT_EQ(c->ReceiptGolds(lead, 1001), -2);
  c->m_nTotalGold = 10000000 - 100;
  EXPECT_EQ(c->ReceiptGolds(lead, 100), 1);  // exactly the maximum
  EXPECT_EQ(c->m_nTotalGold, 10000000);
  EXPECT_EQ(lead->GetGoldNum(), 900u);
  EXPECT_EQ(c->ReceiptGolds(lead, 1), -3);
  EXPECT_EQ(c->WithDrawalGolds(lead, -5), -4);
  EXPECT_EQ(c->WithDrawalGolds(deputy, 5), -1);
  c->m_nTotalGold = 50;
  EXPECT_EQ(c->WithDrawalGolds(lead, 51), -2);
  g_DataConfig.Modify([](TGameConfig& cfg) { cfg.nGoldNumMax = 920; });
  EXPECT_EQ(c->WithDrawalGolds(lead, 21), -3);
  EXPECT_EQ(c->WithDrawalGolds(lead, 20), 1);
  EXPECT_EQ(lead->GetGoldNum(), 920u);
  EXPECT_EQ(c->m_nTotalGold, 30);
}

// Gold between the master and the treasury: the giving side's record is
// saved before the taker's, so a stop between the two never leaves the
// gold with both (the master's save is queued with the treasury file as it
// was at that moment).
TEST_F(CastleQueriesTest, ADepositSavesTheMasterBeforeTheTreasuryAndAWithdrawalAfter) {
  TGUild* wolves = Guild("Wolves");
  c->GetCastle(wolves, 0);
  TPlayObject* lead = Leader(wolves, "Lead", 1000);
  SaveRecorder saves([this] { return static_cast<std::size_t>(NewCastleGold()); });
  ASSERT_EQ(c->ReceiptGolds(lead, 700), 1);
  EXPECT_EQ(saves.users, (std::vector<std::string>{lead->m_sUserID}));
  EXPECT_EQ(saves.at, (std::vector<std::size_t>{0}));  // the treasury written after the save
  EXPECT_EQ(NewCastleGold(), 700);
  ASSERT_EQ(c->WithDrawalGolds(lead, 200), 1);
  EXPECT_EQ(saves.users, (std::vector<std::string>{lead->m_sUserID, lead->m_sUserID}));
  EXPECT_EQ(saves.at, (std::vector<std::size_t>{0, 500}));  // the treasury written before the save
  EXPECT_EQ(c->ReceiptGolds(lead, 10'000), -2);  // refused: nobody saved
  EXPECT_EQ(saves.users.size(), 2u);
}

TEST_F(CastleQueriesTest, TheTreasurySurvivesARestart) {
  TGUild* wolves = Guild("Wolves");
  c->GetCastle(wolves, 0);
  TPlayObject* lead = Leader(wolves, "Lead", 1000);
  ASSERT_EQ(c->ReceiptGolds(lead, 700), 1);
  EXPECT_EQ(NewCastleGold(), 700);  // written at the deposit

  c->IncRateGold(1000);
  Tick(*c);
  EXPECT_EQ(NewCastleGold(), 700);      // tax waits up to a minute
  Tick(*c, kCastleTaxSaveIntervalMs);
  EXPECT_EQ(NewCastleGold(), 750);
  c->IncRateGold(2000);
  c->SaveTreasury();                     // the stop
  EXPECT_EQ(NewCastleGold(), 850);
}

TEST_F(CastleQueriesTest, RepairsWaitAMinuteAfterTheLastHit) {
  TBaseObject* gate = c->m_MainDoor.BaseObject;
  TBaseObject* wall = c->m_CenterWall.BaseObject;
  ASSERT_TRUE(gate && wall);
  EXPECT_EQ(c->RepairDoor(0), 0);  // at full HP
  for (TBaseObject* u : {gate, wall}) {
    u->Abil().SetHp(100);
    u->m_dwStruckTick = GetTickCount64();
  }
  clock.Advance(60000);
  EXPECT_EQ(c->RepairDoor(0), 0);
  EXPECT_EQ(c->RepairWall(2), 0);
  c->m_boUnderWar = true;
  clock.Advance(1);
  EXPECT_EQ(c->RepairDoor(0), 0);  // never during a war
  c->m_boUnderWar = false;
  gate->m_boDeath = true;
  EXPECT_EQ(c->RepairDoor(0), 1);  // 60001 ms: the main gate (index 0)
  EXPECT_EQ(gate->Abil().GetHP(), 2000);
  EXPECT_FALSE(gate->m_boDeath);
  EXPECT_FALSE(dynamic_cast<TCastleDoor*>(gate)->m_boOpened);  // revived closed
  EXPECT_EQ(c->RepairWall(0), 0);
  EXPECT_EQ(c->RepairWall(4), 0);
  EXPECT_EQ(c->RepairWall(2), 1);
  EXPECT_EQ(wall->Abil().GetHP(), 2000);
}

TEST_F(CastleQueriesTest, GateControlRequestsTheGatesOwnStep) {
  auto* door = dynamic_cast<TCastleDoor*>(c->m_LMainDoor.BaseObject);
  ASSERT_NE(door, nullptr);
  c->MainDoorControl(true, 1);
  EXPECT_TRUE(door->boOpenChange);
  EXPECT_TRUE(door->boState);
  c->MainDoorControl(false, 3);  // no such gate
  EXPECT_TRUE(door->boState);
}

TEST_F(CastleQueriesTest, HiringRefusalsAndSuccess) {
  TPlayObject* p = Member("Hirer");
  c->m_nTotalGold = 100;
  c->Hire(true, 0, p);
  EXPECT_TRUE(GotLine(p, "城内资金不足！！！"));
  c->m_nTotalGold = 1000000;
  c->Hire(true, 12, p);
  c->Hire(false, 4, p);
  c->Hire(false, -1, p);
  EXPECT_EQ(LinesOf(p).size(), 4u);
  EXPECT_TRUE(GotLine(p, "指令错误！！！"));
  c->Hire(true, 0, p);  // made at the castle's start
  EXPECT_TRUE(GotLine(p, "早已雇佣！！！"));
  const std::size_t before = LinesOf(p).size();
  c->Hire(false, 0, p);  // a filled guard slot: not a word
  EXPECT_EQ(LinesOf(p).size(), before);
  c->m_Archer[1].BaseObject->Setm_boGhost(true);
  c->Run();  // forgets the ghost
  EXPECT_EQ(c->m_Archer[1].BaseObject, nullptr);
  c->m_boUnderWar = true;
  c->Hire(true, 1, p);
  EXPECT_TRUE(GotLine(p, "现在无法雇佣！！！"));
  c->m_boUnderWar = false;
  c->Hire(true, 1, p);
  EXPECT_TRUE(GotLine(p, "雇佣成功."));
  ASSERT_NE(c->m_Archer[1].BaseObject, nullptr);
  EXPECT_EQ(c->m_Archer[1].BaseObject->m_Castle, c.get());
  EXPECT_EQ(c->m_nTotalGold, 1000000 - 300000);
}

}  // namespace
}  // namespace quarn::test

namespace quarn::test {
namespace {

// The service start's castle: made by "g_Castle", set up by the start-up's
// castle load in the configured folder, replaced by a reload, and its
// treasury written at the stop.
TEST_F(CastleTest, TheServiceMakesReloadsAndStopsTheCastle) {
  SetProgramDir(dir.path());
  dir.Write("Envir/Castle/0/KorvathW.txt", "[Setup]\r\nCastleName=Service\r\nTotalGold=40\r\n");
  auto services = MakeCastleServices(MakePlaceholderOther());
  EXPECT_EQ(Castle(), nullptr);
  services->Create("g_Castle");
  TUserCastle* made = Castle();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(CastleInitializeLoad(), 1);
  EXPECT_EQ(made->m_sName, "Service");
  EXPECT_EQ(made->m_nTotalGold, 40);
  {
    test::CaptureLog log;
    services->ReloadCastle();
    // The main loop that asked for the reload says it is done, not this.
    EXPECT_FALSE(log.Contains("重新加载科瓦斯配置信息完成", TLogChannel::Script));
  }
  TUserCastle* reloaded = Castle();
  ASSERT_NE(reloaded, nullptr);
  EXPECT_NE(reloaded, made);
  EXPECT_EQ(reloaded->m_sName, "Service");
  reloaded->IncRateGold(1000);  // +50, not yet due for writing
  services->Free("g_Castle");
  EXPECT_EQ(Castle(), nullptr);
  auto back = std::make_unique<TUserCastle>(TCastleHost{}, (dir / "Envir/Castle").string());
  back->LoadConfig();
  EXPECT_EQ(back->m_nTotalGold, 90);
  SetCreatureCastle(nullptr);
  SetProgramDir({});
}

}  // namespace
}  // namespace quarn::test
