// Monster ability recalculation (definition rates, slave growth from the
// slave level table or the built-in rules, timed bonuses) and monster speech.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CreatureMotionKit.h"
#include "CreatureTestKit.h"
#include "config/ConfigStore.h"
#include "engine/user/EngineRegistries.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/creature/MonsterTables.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn::test {
namespace {

// A buff table whose recalculation adds fixed rates.
class RateBuff : public FakeBuff {
 public:
  // The pointer is borrowed: it must be the Abil() of the creature that receives this buff,
  // because the rates are written straight into it.
  explicit RateBuff(MyAbil* a) : abil(a) {}
  MyAbil* abil;
  std::int32_t jobRate = 0, dcRate = 0, hpPercent = 0;
  // Each call overwrites the three rates, so a test can change the fields between two
  // RecalcAbilitys calls and the second result shows only the new values.
  void RecalBuffAbil(std::int32_t) override {
    abil->m_nJobAttAddRate = jobRate;
    abil->m_nDCAddRate = dcRate;
    abil->m_nHPPercent = hpPercent;
  }
};

class AbilTest : public CreatureTest {
 protected:
  // These tables and the registry source are shared by the whole process, so they are cleared
  // before the base teardown. One test installs a source that captures a local by reference, and
  // leaving it in place would hand later tests a dead object.
  void TearDown() override {
    SetSlaveUpLvAtts(nullptr);
    SetMonSayMsgTable(nullptr);
    SetCreatureRegistriesSource(nullptr);
    CreatureTest::TearDown();
  }
  // Base values go into m_Abil; RecalcAbilitys derives m_WAbil from them, which is where the tests
  // read results. The returned reference stays valid when more monsters are added, since growing
  // the list moves the pointers and not the creatures.
  TestCreature& Mon(const std::string& name, std::uint16_t race, int level, std::int64_t dc2, std::int64_t maxHp) {
    list.push_back(std::make_unique<TestCreature>(CRET_MON));
    TestCreature& m = *list.back();
    m.m_sCharName = name;
    m.m_wRaceServer = race;
    m.m_btSlaveExpLevel = static_cast<std::uint8_t>(level);
    m.Abil().m_Abil.DC2 = dc2;
    m.Abil().m_Abil.MaxHP = maxHp;
    return m;
  }
  std::vector<std::unique_ptr<TestCreature>> list;
};

TEST_F(AbilTest, BuiltInSlaveGrowthByRace) {
  struct Row {
    std::uint16_t race;
    int level;
    std::int64_t dc2, maxHp, wantDc2, wantMaxHp;
  } rows[] = {
      {100, 3, 10, 100, 15, 280},    // round(15.4); 100 + round(60) x 3
      {113, 2, 10, 100, 13, 200},    // round(12.0 + 1.0); 100 + 50 x 2
      {51, 3, 10, 1000, 16, 1180},   // 1000 + 180 is below 1000 + 150 x 3
      {51, 3, 10, 100, 16, 145},     // 100 + 15 x 3 is below 100 + 180
      {100, 0, 10, 100, 10, 100},    // level 0 keeps the base
      {51, 0, 10, 100, 10, 100},
  };
  // The two race 51 rows at level 3 reach different limits: base 1000 gains the flat 180 and ends
  // at 1180, while base 100 gains 15 per level and ends at 145. The smaller gain wins each time.
  for (const Row& r : rows) {
    TestCreature& m = Mon("Dog", r.race, r.level, r.dc2, r.maxHp);
    m.RecalcAbilitys(true);
    EXPECT_EQ(m.Abil().m_WAbil.DC2, r.wantDc2) << r.race << "/" << r.level;
    EXPECT_EQ(m.Abil().m_WAbil.MaxHP, r.wantMaxHp) << r.race << "/" << r.level;
    // No slave level table is installed here, so bit 4, which the next test sees set when a table
    // row is used, has to stay clear.
    EXPECT_EQ(m.m_nObjMask & 4, 0u);
  }
}

TEST_F(AbilTest, SlaveLevelTableRowsReplaceTheBuiltInGrowth) {
  // Rows are keyed by monster name, underscore and slave level, so a level 2 "Dog" reads "Dog_2".
  auto t = std::make_shared<TSlaveUpLvAtts>();
  TAddAbilInfo hit;
  // The entry with id 1000 ends up in m_nHitTime, so 800 is the value expected there after the
  // recalculation.
  hit.btID = 1000;
  hit.nValue = 800;
  TAddAbilInfo ignored;
  ignored.btID = 1500;
  ignored.nValue = 9;
  t->Add("Dog_2", {hit, ignored});
  t->Add("Dog_3", {});  // present but empty: built-in growth
  SetSlaveUpLvAtts(t);

  TestCreature& two = Mon("Dog", 51, 2, 10, 100);
  two.RecalcAbilitys(true);
  // A row with entries sets bit 4 and switches off the built-in growth entirely, so damage and
  // life stay at the base 10 and 100 even though the slave has level 2.
  EXPECT_NE(two.m_nObjMask & 4, 0u);
  EXPECT_EQ(two.m_nHitTime, 800);
  EXPECT_EQ(two.Abil().m_WAbil.DC2, 10) << "no built-in growth";
  EXPECT_EQ(two.Abil().m_WAbil.MaxHP, 100);

  TestCreature& three = Mon("Dog", 51, 3, 10, 100);
  three.RecalcAbilitys(true);
  EXPECT_EQ(three.m_nObjMask & 4, 0u);
  // 16 is the same result that race 51 gets at level 3 from base 10 without any table, which shows
  // the fallback is the full built-in rule.
  EXPECT_EQ(three.Abil().m_WAbil.DC2, 16);
}

TEST_F(AbilTest, TimedBonusesRatesAndClamps) {
  TestCreature& m = Mon("Cat", 51, 0, 1000, 1000);
  auto b = std::make_unique<RateBuff>(&m.Abil());
  RateBuff* buff = b.get();
  // SetBuff takes ownership, so the raw pointer kept above is the only way left to change the
  // rates later in the test.
  m.SetBuff(std::move(b));
  m.Abil().m_Abil.MC2 = 1000;
  m.Abil().m_Abil.SC2 = 1000;
  m.Abil().m_Abil.AC1 = 5;
  // With job 1 and a job rate set, MC2 is the one upper bound that grows. Rates count in
  // ten-thousandths: 1000 + 3 from slot 7 + 500/10000 of 1000 gives 1053. The 7 in slot 9 leaves
  // SC2 at 1000 for the same reason as slot 5 leaves DC2.
  m.m_btJob = 1;
  buff->jobRate = 500;
  m.m_wStatusArrValue2[0] = -100;  // AC1 below 0 stores 0
  m.m_wStatusArrValue2[5] = 7;     // DC2: not the job's bound, ignored
  m.m_wStatusArrValue2[7] = 3;
  m.m_wStatusArrValue2[9] = 7;
  m.m_wStatusArrValue2[10] = -5000;  // MaxHP never below 10
  // Current HP and MP live only in the working copy, so they are set there and must be carried
  // across the rebuild from the base values. 4321 is far above the resulting maximum of 10.
  m.Abil().m_WAbil.HP = 4321;
  m.Abil().m_WAbil.MP = 12;
  m.RecalcAbilitys(true);
  const TAbility& W = m.Abil().m_WAbil;
  EXPECT_EQ(W.AC1, 0);
  EXPECT_EQ(W.MC2, 1053);
  EXPECT_EQ(W.DC2, 1000);
  EXPECT_EQ(W.SC2, 1000);
  EXPECT_EQ(W.MaxHP, 10);
  EXPECT_EQ(W.HP, 4321) << "HP survives unclamped";
  EXPECT_EQ(W.MP, 12);

  // Without a job rate every upper bound takes its bonus; DC2 its rate too.
  buff->jobRate = 0;
  buff->dcRate = 1000;
  // 5000 ten-thousandths is half, so MaxHP becomes 1000 + 500 = 1500.
  buff->hpPercent = 5000;
  // The large penalty has to go first, or the lower limit of 10 would hide the effect of the life
  // percentage.
  m.m_wStatusArrValue2[10] = 0;
  m.RecalcAbilitys(true);
  EXPECT_EQ(m.Abil().m_WAbil.DC2, 1107);  // 1000 + 7 + 100
  EXPECT_EQ(m.Abil().m_WAbil.MC2, 1003);
  EXPECT_EQ(m.Abil().m_WAbil.SC2, 1007);
  EXPECT_EQ(m.Abil().m_WAbil.MaxHP, 1500);
}

TEST_F(AbilTest, FlowerJadeAppliesToNonPlayersOnlyWhileItRuns) {
  TestCreature& m = Mon("Cat", 30, 0, 10, 100);  // below race 50: no monster rules
  m.Abil().m_Abil.DC1 = 2;
  TStatusTempInfo& jade = m.m_wStatusTempTimeArr[2];
  // nTime is the tick at which the bonus ends, not a duration, so it is set 10 seconds ahead of
  // the current tick count.
  jade.nTime = static_cast<std::int64_t>(GetTickCount64()) + 10000;
  // nValue moves the lower bound and nParam the upper one: DC1 is 2 + 5 = 7, and DC2 is 10 - 50 =
  // -40, which is stored as 0.
  jade.nValue = 5;
  jade.nParam = -50;
  m.m_dwRecalTick = 99;
  m.RecalcAbilitys(true);
  EXPECT_EQ(m.Abil().m_WAbil.DC1, 7);
  EXPECT_EQ(m.Abil().m_WAbil.DC2, 0);
  // The recalculation clears the pending tick, so the 99 planted above must be gone.
  EXPECT_EQ(m.m_dwRecalTick, 0u);
  jade.nTime = 1;  // ended
  // DC1 returns to 2 and not to 7 because the working values are rebuilt from the base each time;
  // bonuses do not pile up over repeated calls.
  m.RecalcAbilitys(true);
  EXPECT_EQ(m.Abil().m_WAbil.DC1, 2);
}

TEST_F(AbilTest, DefinitionRatesComeFromTheMonsterTable) {
  TEngineRegistries reg;
  auto table = std::make_shared<TMonsterTable>();
  auto info = std::make_shared<TMonInfo>();
  info->sName = "Boar";
  info->wBjPowerRate = 11;
  info->wDeathHitDecPercent = 22;
  info->wPerSecRecoveryHP = 33;
  info->MacDefAbil[6] = 44;
  table->Add(info);
  reg.SetMonsterList(table);
  // The lambda refers to the local registry, so reg has to outlive both recalculations below.
  SetCreatureRegistriesSource([&reg]() -> const TEngineRegistries* { return &reg; });
  TestCreature& boar = Mon("Boar", 51, 0, 1, 10);
  boar.RecalcAbilitys(true);
  EXPECT_EQ(boar.Abil().m_nBjPowerRate, 11);
  EXPECT_EQ(boar.Abil().m_nDeathHitDecPercent, 22);
  EXPECT_EQ(boar.Abil().m_PerSecRecoveryHP, 33);
  EXPECT_EQ(boar.Abil().m_MacDefAbil[6], 44);
  // A name without a definition is not an error: the rates simply stay 0.
  TestCreature& other = Mon("Nobody", 51, 0, 1, 10);
  other.RecalcAbilitys(true);
  EXPECT_EQ(other.Abil().m_nBjPowerRate, 0);
}

// ---- speech ----------------------------------------------------------------------

class BroadcastRecorder : public IWorldSubsystems {
 public:
  // The object registers itself as the process-wide subsystem and unregisters when it goes out of
  // scope, so only one may exist at a time and it must be created before the speech it is to
  // record.
  BroadcastRecorder() { SetWorldSubsystems(this); }
  ~BroadcastRecorder() override { SetWorldSubsystems(nullptr); }
  std::vector<std::pair<std::string, int>> lines;
  void SendBroadCastMsgType(const std::string& t, std::int32_t type) override { lines.emplace_back(t, type); }
};

class SpeechTest : public MoveWorldTest {
 protected:
  // Monster speech is switched off again and the table dropped, because both would otherwise carry
  // over into other tests.
  void TearDown() override {
    SetMonSayMsgTable(nullptr);
    g_DataConfig.Modify([](TGameConfig& c) { c.boMonSayMsg = false; });
    MoveWorldTest::TearDown();
  }
  // Rates 0 and 1 are used where a line has to win its draw; 1000000 makes winning it practically
  // impossible.
  static TMonSayMsg Line(TMonStatus st, TMsgColor c, int rate, const std::string& text) {
    TMonSayMsg m;
    m.State = st;
    m.Color = c;
    m.nRate = rate;
    m.sSayMsg = text;
    return m;
  }
  // The queue is emptied completely and messages with another ident are dropped, so a second call
  // for a different ident would find nothing left.
  std::vector<std::string> Drain(TEnvirnoment* e, Mover* m, std::int32_t ident) {
    std::vector<std::string> out;
    On(e, [&] {
      TProcessMessage msg;
      bool other = false;
      while (m->Msg().GetMessage(msg, 1, other))
        if (msg.wIdent == ident) out.push_back(msg.sMsg);
    });
    return out;
  }
};

TEST_F(SpeechTest, PlaceholdersInEitherCaseAndNamesStayLiteral) {
  TEnvirnoment* map = AddOpenMap("field", 20, 20);
  map->sMapDesc = "Meadow";
  auto t = std::make_shared<TMonSayMsgTable>();
  // Upper and lower case place holders are mixed on purpose, and %m is not a known one, so it must
  // come through unchanged.
  t->Add("HEN7", {Line(s_UnderFire, c_Red, 0, "%S at %MAP %x,%Y hit by %d; %s %m")});
  SetMonSayMsgTable(t);
  MovePlayer pp;
  // The player is called "%x" so that her name looks like a place holder. If inserted text were
  // scanned again, "hit by %x" would turn into "hit by 3".
  Mover* ann = Spawn("%x", map, 2, 2, CRET_PLAYER, &pp);
  Mover* hen = Spawn("Hen7", map, 3, 4);
  On(map, [&] {
    hen->LoadSayMsg();  // the table's name is matched ignoring case
    ASSERT_NE(hen->m_SayMsgList, nullptr);
    hen->MonsterSayMsg(ann, s_UnderFire);
  });
  ASSERT_EQ(pp.msgs.size(), 1u);
  // The spoken name is "Hen" without the trailing digit, although the table lookup used the full
  // "Hen7".
  EXPECT_EQ(pp.msgs[0], "Hen at Meadow 3,4 hit by %x; Hen %m");
}

TEST_F(SpeechTest, DrawOrderAndRoutingByStatusAndColour) {
  TEnvirnoment* map = AddOpenMap("field", 20, 20);
  auto t = std::make_shared<TMonSayMsgTable>();
  // For s_UnderFire the "die" line is passed over by status, "rare" loses its draw and "first"
  // wins; "second" would win too but is never reached.
  t->Add("Hen", {Line(s_Die, c_Red, 0, "die"), Line(s_UnderFire, c_Red, 1000000, "rare"),
                 Line(s_UnderFire, c_Red, 1, "first"),
                 Line(s_UnderFire, c_Red, 0, "second"), Line(s_KillHuman, c_White, 0, "spoken %d"),
                 Line(s_MonGen, c_White, 0, "born")});
  SetMonSayMsgTable(t);
  BroadcastRecorder world;
  MovePlayer pp;
  Mover* ann = Spawn("Ann", map, 2, 2, CRET_PLAYER, &pp);
  Mover* hen = Spawn("Hen", map, 3, 3);
  Mover* wild = Spawn("Wild", map, 4, 4);
  hen->m_RealboFixedHideMode = true;  // its area messages come back to its own queue
  On(map, [&] {
    hen->LoadSayMsg();
    hen->MonsterSayMsg(ann, s_UnderFire);
    hen->MonsterSayMsg(wild, s_UnderFire);  // a monster without master: nothing at all
    // A spawn line needs no target. It goes to the world broadcast here although it is white, and
    // a later test shows the same for a red one, so the status decides the route and not the
    // colour.
    hen->MonsterSayMsg(nullptr, s_MonGen);
    hen->MonsterSayMsg(ann, s_KillHuman);
  });
  // The player's own messages hold the red line alone: the broadcast and the white line spoken to
  // the area take other routes.
  EXPECT_EQ(pp.msgs, std::vector<std::string>{"first"}) << "the first line that wins its draw is said";
  ASSERT_EQ(world.lines.size(), 1u);
  EXPECT_EQ(world.lines[0].first, "born");
  EXPECT_EQ(world.lines[0].second, t_Mon);
  const auto heard = Drain(map, hen, RM_HEAR);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_NE(heard[0].find("\"Msg\":\"spoken Ann\""), std::string::npos) << heard[0];
  EXPECT_NE(heard[0].find("\"ChannelId\":6,\"SendName\":\"Hen\""), std::string::npos) << heard[0];
}

// Placed at start, a monster takes its lines and, while monster speech is on,
// has its spawn line broadcast; a player says nothing.
TEST_F(SpeechTest, InitializeBroadcastsTheSpawnLineWhileMonsterSpeechIsOn) {
  TEnvirnoment* map = AddOpenMap("field", 20, 20);
  auto t = std::make_shared<TMonSayMsgTable>();
  t->Add("Hen", {Line(s_MonGen, c_White, 0, "born")});
  t->Add("Ann", {Line(s_MonGen, c_White, 0, "player born")});
  SetMonSayMsgTable(t);
  BroadcastRecorder world;
  MovePlayer pp;
  Mover* hen = Spawn("Hen", map, 3, 3, CRET_MON, nullptr, false);
  Mover* ann = Spawn("Ann", map, 5, 5, CRET_PLAYER, &pp, false);
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "speech on" : "speech off");
    g_DataConfig.Modify([&](TGameConfig& c) { c.boMonSayMsg = on; });
    world.lines.clear();
    On(map, [&] {
      for (Mover* m : {hen, ann}) {
        // The creature is taken off its cell first so that Initialize places it afresh and does
        // not meet its own entry.
        map->DeleteFromMap(m->m_nCurrX, m->m_nCurrY, OS_MOVINGOBJECT, m);
        m->Initialize();
        // False is expected in both passes, including the one where the spawn line goes out, so do
        // not read the flag's meaning from its name.
        EXPECT_FALSE(m->m_boAddtoMapSuccess);
      }
    });
    EXPECT_NE(hen->m_SayMsgList, nullptr);
    if (on) {
      // Exactly one line proves that the player stays silent, since the table holds a spawn line
      // for "Ann" as well.
      ASSERT_EQ(world.lines.size(), 1u);
      EXPECT_EQ(world.lines[0].first, "born");
      EXPECT_EQ(world.lines[0].second, t_Mon);
    } else {
      EXPECT_TRUE(world.lines.empty());
    }
  }
}

// The spawn line's place holders are filled with the monster's cell.
TEST_F(SpeechTest, APlacedMonsterSpeaksItsSpawnLineOnlyWhenSpeechIsOn) {
  TEnvirnoment* map = AddOpenMap("field", 20, 20);
  auto t = std::make_shared<TMonSayMsgTable>();
  t->Add("Hen", {Line(s_MonGen, c_Red, 0, "born at %x,%y")});
  SetMonSayMsgTable(t);
  BroadcastRecorder world;
  const struct {
    bool speechOn;
    std::size_t lines;
  } rows[] = {{true, 1}, {false, 0}};
  int x = 3;
  for (const auto& r : rows) {
    ScopedConfig cfg([&](TGameConfig& c) { c.boMonSayMsg = r.speechOn; });
    world.lines.clear();
    // The monster is set up by hand and not through Spawn, so Initialize is its first placement.
    // Map and cell must be set before that call, because the spawn line is filled from them.
    cretList.push_back(std::make_unique<Mover>("Hen", CRET_MON));
    Mover* hen = cretList.back().get();
    hen->m_PEnvir = map;
    hen->m_sMapName = map->sMapName;
    // Each row gets its own cell, (3,4) and then (4,4), so the second monster does not land on the
    // first.
    hen->m_nCurrX = x++;
    hen->m_nCurrY = 4;
    On(map, [&] { hen->Initialize(); });
    EXPECT_NE(hen->m_SayMsgList, nullptr) << "the lines are loaded either way";
    ASSERT_EQ(world.lines.size(), r.lines) << "speech on: " << r.speechOn;
    if (r.lines) {
      EXPECT_EQ(world.lines[0].first, "born at 3,4");
      EXPECT_EQ(world.lines[0].second, t_Mon);
    }
  }
}

}  // namespace
}  // namespace quarn::test
