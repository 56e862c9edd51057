// Health changes and their client message, the heal-over-time, poisons and
// debuffs with their cures, experience and killers, attacks with their reach
// tests and records, and a rebound on an attacker of another world thread.
#include "DamageTestKit.h"
#include "foundation/records/ScriptHelpers.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "world/creature/CombatSteps.h"

namespace quarn::test {
namespace {

using HealthTest = DamageTest;

// Exercises health changes, poisons, kills and attacks on Fighters that record what they would
// send. Most tests use the DamageTest fixture under several names: Make builds a creature, the
// test sets its values, calls one rule, and reads the creature and its records (hp, effs, buff,
// and msgs on a player's hooks). Chances are set to certain or impossible wherever an exact result
// is expected. The CrossThreadTest tests put fighters on real maps, and there the world is reached
// through On for the thread of the map concerned.
TEST_F(HealthTest, IncHealthSpellClampsLocksAndAnnounces) {
  // The notice reports what was really gained, not what was offered: 90 + 30 stops at 100 and
  // reports 10. A gain of nothing, by a full bar or a lock, still sends {0, 0}. A negative amount
  // cancels the whole call, its magic points included, without a notice.
  struct Case {
    const char* name;
    std::int64_t hp, mp, addHp, addMp;
    bool lock;
    std::int64_t wantHp;
    std::vector<std::tuple<int, std::int64_t>> notices;
  } cases[] = {
      {"clamped", 90, 0, 30, 0, false, 100, {{22, 10}}},
      {"full", 100, 50, 5, 5, false, 100, {{0, 0}}},
      {"locked", 50, 50, 10, 0, true, 50, {{0, 0}}},
      {"negative", 50, 0, -1, 10, false, 50, {}},
      {"both", 95, 40, 10, 20, false, 100, {{22, 5}, {20, 10}}},
  };
  for (const Case& c : cases) {
    Fighter* f = Make(c.name);
    f->Abil().SetMaxMp(50);
    f->Abil().SetHp(c.hp);
    f->Abil().SetMp(c.mp);
    if (c.lock) f->buff->m_nDisAction = DA_LOCKHP;
    f->IncHealthSpell(c.addHp, c.addMp, 22);
    EXPECT_EQ(f->Abil().GetHP(), c.wantHp) << c.name;
    EXPECT_EQ(f->hp, c.notices) << c.name;
  }
  Fighter* f = Make("quiet");
  // A change with an amount of 0 leaves the pending mark standing; the change of 3 clears it.
  f->m_UpdateHPMP = true;
  f->HealthSpellChanged(4, 0, 1);
  EXPECT_TRUE(f->m_UpdateHPMP);
  f->HealthSpellChanged(4, 3, 1);
  EXPECT_FALSE(f->m_UpdateHPMP);
}

TEST_F(HealthTest, HealthSpellChangedBody) {
  Fighter* viewer = Make("viewer");
  Fighter* about = Make("about");
  about->Abil().SetMaxHp(10);
  about->Abil().SetHp(0);
  about->Abil().SetLevel(33);
  // Just the low 16 bits of the id survive in recog, so 0x10001 becomes 1. The bit above them is
  // left for the shield flag. The body lists name, hit points, their maximum, magic points, their
  // maximum and the amount.
  combat::THealthSpellMsg m = combat::MakeHealthSpellMsg(*viewer, *about, 0x10001, 23, 7);
  EXPECT_EQ(m.body, "about&0&10&0&0&7");
  EXPECT_EQ(m.recog, 1);
  EXPECT_EQ(m.param, 33);
  EXPECT_EQ(m.tag, 23);
  EXPECT_EQ(m.series, 7);
  viewer->m_nBlueBloodTick = 5;  // the receiving player's own shield sets the flag
  EXPECT_EQ(combat::MakeHealthSpellMsg(*viewer, *about, 1, 0, 0).recog, 0x10001);
}

// One change is told to many viewers in a row: each body still names the
// object and the values of its own message, whatever came just before.
TEST_F(HealthTest, HealthSpellBodiesInARow) {
  Fighter* viewer = Make("viewer");
  Fighter* a = Make("alpha");
  Fighter* b = Make("beta");
  a->Abil().SetMaxHp(10);
  b->Abil().SetMaxHp(10);
  // Neighbouring steps differ in one thing at a time or not at all, so a body reused from the step
  // before would fail exactly where a field was left out of the comparison. The magic points of 3
  // next to a maximum of 0 show that SetMp does not clamp.
  struct Step {
    Fighter* about;
    std::int64_t hp, mp, amount;
    const char* want;
  } steps[] = {
      {a, 4, 0, 7, "alpha&4&10&0&0&7"},
      {a, 4, 0, 7, "alpha&4&10&0&0&7"},  // the same again
      {b, 4, 0, 7, "beta&4&10&0&0&7"},   // another object, the same values
      {b, 5, 0, 7, "beta&5&10&0&0&7"},   // its hit points changed
      {b, 5, 0, 8, "beta&5&10&0&0&8"},   // only the amount changed
      {b, 5, 3, 8, "beta&5&10&3&0&8"},   // only the magic points changed
      {a, 4, 0, 7, "alpha&4&10&0&0&7"},  // back to the first
  };
  for (const Step& s : steps) {
    s.about->Abil().SetHp(s.hp);
    s.about->Abil().SetMp(s.mp);
    EXPECT_EQ(combat::MakeHealthSpellMsg(*viewer, *s.about, 0, 0, s.amount).body, s.want) << s.want;
  }
}

TEST_F(HealthTest, HealOverTimeScheduleAndPool) {
  auto run = [&](std::int32_t interval, std::int32_t fixed, std::int32_t pool, std::int32_t draw, int steps) {
    Fighter* f = Make("healed");
    f->Abil().SetMaxHp(1000);
    f->Abil().SetHp(50);
    // Buff 45 carries the schedule: nParam2 is the interval in ms, nParam4 a fixed amount per
    // heal, nParam1 a pool to use up, nParam3 whether there is a pool, and nParam7 how much one
    // heal draws from it.
    TOtherParam p;
    p.nParam2 = interval;
    p.nParam4 = fixed;
    p.nParam1 = pool;
    p.nParam3 = pool > 0 ? 1 : 0;
    p.nParam7 = draw;
    f->buff->params[45] = p;
    // The tick doubles as the switch: a value other than 0 arms the schedule, and 0 means that
    // nothing is due.
    f->FCheckSkillAddHPTick = GetTickCount64();
    for (int i = 0; i < steps; ++i) {
      clock.Advance(200);
      f->ProcSkillAddHP(GetTickCount64());
    }
    std::vector<std::int64_t> heals;
    for (auto& [t, v] : f->hp)
      if (t == 23) heals.push_back(v);
    return heals;
  };
  // Ten steps of 200 ms make 2000 ms, so an interval of 1000 heals twice. An interval of -1 heals
  // on every step. A pool of 25 drawn by 10 gives 10, 10 and the remaining 5, then nothing for the
  // other three steps.
  EXPECT_EQ(run(1000, 5, 0, 0, 10), (std::vector<std::int64_t>{5, 5}));
  EXPECT_EQ(run(-1, 5, 0, 0, 10).size(), 10u);
  EXPECT_EQ(run(-1, 0, 25, 10, 6), (std::vector<std::int64_t>{10, 10, 5}));
  // Run out: the buff goes and the schedule is disarmed.
  Fighter* f = Make("over");
  f->buff->params[45] = TOtherParam{};
  f->buff->over.insert(45);
  f->FCheckSkillAddHPTick = GetTickCount64();
  clock.Advance(200);
  f->ProcSkillAddHP(GetTickCount64());
  EXPECT_EQ(f->FCheckSkillAddHPTick, 0u);
  EXPECT_EQ(f->buff->deleted, std::vector<std::int32_t>{45});
}

TEST_F(HealthTest, HolySeizeDoesNotRestart) {
  Fighter* f = Make("f");
  EXPECT_TRUE(f->OpenHolySeizeMode(5000));
  const Tick first = f->m_dwHolySeizeTick;
  clock.Advance(100);
  // The second call asks for longer, yet it changes neither the start nor the length of the
  // running one.
  EXPECT_FALSE(f->OpenHolySeizeMode(9000));
  EXPECT_EQ(f->m_dwHolySeizeTick, first);
  EXPECT_EQ(f->m_dwHolySeizeInterval, 5000);
}

// ---- poisons --------------------------------------------------------------------

using PoisonTest = DamageTest;

TEST_F(PoisonTest, BuffPoisonsShortenedByRecoveryAndRefusedByImmunity) {
  struct Case {
    std::int32_t regen;
    std::int64_t want;
  } cases[] = {{0, 10}, {2500, 8}, {10000, 0}, {20000, 0}};
  for (const Case& c : cases) {
    Fighter* f = Make("f");
    f->Abil().m_163PoisonRegen = c.regen;
    EXPECT_TRUE(f->MakePoison(POISON_DECHEALTH, 10, 3, true, nullptr, 77));
    EXPECT_EQ(f->buff->runTime[POISON_DECHEALTH], c.want) << c.regen;
    EXPECT_EQ(f->GetNewPosionSpell(POISON_DECHEALTH), 77);
    EXPECT_EQ(f->GetNewPosionVal(POISON_DECHEALTH), 3);
  }
  Fighter* f = Make("immune");
  f->m_boUnPosion = true;
  EXPECT_FALSE(f->MakePoison(POISON_DAMAGEARMOR, 10, 3, true, nullptr, 0));
  // The fourth argument decides whether immunity counts: with false the same poison gets through
  // to the same creature.
  EXPECT_TRUE(f->MakePoison(POISON_DAMAGEARMOR, 10, 3, false, nullptr, 0));
  EXPECT_FALSE(f->MakePoison(2, 10, 3, false, nullptr, 0)) << "kinds outside the table";
  EXPECT_FALSE(f->MakePoison(POISON_COOL, 0, 3, false, nullptr, 0));
  // The two negative answers differ: -2 is a kind that the table does not know, -1 a known kind
  // that is not active on this creature.
  EXPECT_EQ(f->GetNewPosionSpell(2), -2);
  EXPECT_EQ(f->GetNewPosionSpell(POISON_PURPLE), -1);
}

TEST_F(PoisonTest, ParalysisCoolDownAndTimersNeverShorten) {
  {
    // The cool-down is in seconds. The second paralysis is refused at once and accepted after
    // 10001 ms.
    ScopedConfig cfg([](TGameConfig& g) { g.nStoneCoolTime = 10; });
    Fighter* f = Make("f");
    EXPECT_TRUE(f->MakePoison(POISON_STONE, 3, 0, true, nullptr, 0));
    EXPECT_FALSE(f->MakePoison(POISON_STONE, 3, 0, false, nullptr, 0));
    clock.Advance(10001);
    EXPECT_TRUE(f->MakePoison(POISON_STONE, 3, 0, false, nullptr, 0));
  }
  Fighter* g = Make("g");
  EXPECT_TRUE(g->MakePoison(POISON_STONE, 3, 0, true, nullptr, 0));
  EXPECT_TRUE(g->MakePoison(POISON_STONE, 3, 0, true, nullptr, 0)) << "no cool-down with 0";
  // The 5 seconds asked for are less than the 8000 ms still running. The call succeeds all the
  // same, but the longer time stays.
  g->m_wStatusTimeArr[POISON_COOL] = 8000;
  EXPECT_TRUE(g->MakePoison(POISON_COOL, 5, 0, true, nullptr, 0));
  EXPECT_EQ(g->m_wStatusTimeArr[POISON_COOL], 8000);
  g->m_boUnMode12 = true;
  // As with poison immunity, the refusal applies when the fourth argument is true and is passed
  // over when it is false.
  EXPECT_FALSE(g->MakePoison(POISON_COOL, 5, 0, true, nullptr, 0));
  EXPECT_TRUE(g->MakePoison(POISON_COOL, 5, 0, false, nullptr, 0));
}

TEST_F(PoisonTest, PlayerVictimIsToldInRed) {
  HookPlayer pp;
  Fighter* f = Make("hum", CRET_PLAYER, &pp);
  f->MakePoison(POISON_COOL, 4, 0, true, nullptr, 0);
  f->MakePoison(POISON_DECHEALTH, 10, 3, true, nullptr, 0);
  // The texts are what the player reads and must match exactly. The first says that he is frozen
  // for 4 seconds, the second that he has green poison for 10 seconds at 3 hit points a second.
  EXPECT_EQ(pp.msgs, (std::vector<std::string>{"你被冰冻了，持续4秒", "中了绿毒[持续:10秒,1秒扣HP 3点]"}));
}

TEST_F(PoisonTest, HaveDebuffBits) {
  struct Case {
    std::vector<std::int32_t> states;
    std::int32_t bits;
    // Every bit asked for must be covered. Bit 1 is met by state 48, 4 by state 47 and 8 by state
    // 7, so 47 alone fails for 12 (4 + 8) while 47 with 7 passes. State 5 covers both of these,
    // state 46 all four, and asking for nothing is true.
    bool want;
  } cases[] = {{{48}, 1, true},   {{47}, 4, true},     {{47}, 1, false},       {{47}, 12, false},
               {{47, 7}, 12, true}, {{5}, 12, true},   {{}, 0, true},          {{}, 1, false},
               {{46}, 15, true},  {{7}, 8, true}};
  for (const Case& c : cases) {
    Fighter* f = Make("f");
    for (std::int32_t s : c.states) f->m_wStatusTimeArr[s] = 1000;
    EXPECT_EQ(f->HaveDebuff(c.bits), c.want) << c.bits;
  }
}

TEST_F(PoisonTest, Cures) {
  Fighter* f = Make("f");
  f->MakePoison(POISON_DECHEALTH, 10, 3, false, nullptr, 0);
  f->MakePoison(POISON_DAMAGEARMOR, 10, 3, false, nullptr, 0);
  f->MakePoison(POISON_PURPLE, 10, 3, false, nullptr, 0);
  // An empty list answers false, yet the three poisons held as buffs are gone afterwards. The
  // return value does not report that part.
  EXPECT_FALSE(f->DetoxificationInterface({}));
  EXPECT_TRUE(f->buff->params.empty());
  f->m_wStatusTimeArr[POISON_COOL] = 5000;
  // The unknown kind 99 is passed over and does not spoil the cure of the other. A cured state
  // keeps a time of 1 instead of 0.
  EXPECT_TRUE(f->DetoxificationInterface({POISON_COOL, 99}));
  EXPECT_EQ(f->m_wStatusTimeArr[POISON_COOL], 1);
  f->m_wStatusTimeArr[POISON_COOL] = 5000;
  // A list this long is refused whole, so even its valid entries cure nothing and the 5000 stays.
  // The EX variant refuses 22 entries in the same way.
  EXPECT_FALSE(f->DetoxificationInterface(std::vector<std::int64_t>(51, POISON_COOL)));
  EXPECT_EQ(f->m_wStatusTimeArr[POISON_COOL], 5000);
  f->m_wStatusTempTimeArr[3].nTime = 9;
  EXPECT_TRUE(f->DetoxificationInterfaceEX({3, 4}));
  EXPECT_EQ(f->m_wStatusTempTimeArr[3].nTime, 1);
  EXPECT_FALSE(f->DetoxificationInterfaceEX(std::vector<std::int64_t>(22, 3)));
}

TEST_F(PoisonTest, ParalysisOnHit) {
  Fighter* a = Make("a");
  Fighter* t = Make("t");
  a->Abil().m_btParalysis = 1;
  // Rates count in ten-thousandths, so 10000 is certain and the expected lengths do not depend on
  // a roll.
  a->Abil().m_nParaRate = 10000;
  a->Abil().m_nParaLast = 5;
  EXPECT_EQ(a->TryStonePoison(t), 5);
  t->Abil().nResistenceRate[0] = 10000;
  t->Abil().nResistenceLastDecRatio[0] = 50;
  EXPECT_EQ(a->TryStonePoison(t), 3);  // 2.5 rounds up
  a->Abil().m_nParaRate = 0;           // a rate of 0 never fires
  // Repeated because a rate that was merely small would pass a single try.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(a->TryStonePoison(t), 0);
  // The rate is made certain again, so the 0 that follows can come from the target's immunity
  // alone.
  a->Abil().m_nParaRate = 10000;
  t->m_boUnParalysis = true;
  EXPECT_EQ(a->TryStonePoison(t), 0);
}

// ---- experience and killers ------------------------------------------------------

using ExpTest = DamageTest;

TEST_F(ExpTest, ExperienceOfAKill) {
  // The killer is level 20 and the victim 40. Of the gap of 20, 10 are free and the other 10 cost
  // 5% each: 1000 becomes 500. A boss ignores the gap, and a result below zero is raised to 1. The
  // killer's own rate of 500 adds 5%, but not in a group. The rebirth rows fit one step of 20% per
  // level counted from 10 inclusive: level 12 makes three steps up (1600), level 10 one step down
  // (800).
  struct Case {
    const char* name;
    std::int32_t diff1, down1, per2, rate, reLevel, reRate;
    std::uint8_t myReLevel;
    bool boss, group;
    std::int64_t want;
  } cases[] = {
      {"defaults", 10, 0, 100, 0, 0, 0, 0, false, false, 1000},
      {"level gap", 10, 5, 100, 0, 0, 0, 0, false, false, 500},
      {"boss", 10, 5, 100, 0, 0, 0, 0, true, false, 1000},
      {"below zero", 10, 50, 100, 0, 0, 0, 0, false, false, 1},
      {"solo rate", 10, 0, 100, 500, 0, 0, 0, false, false, 1050},
      {"group", 10, 0, 100, 500, 0, 0, 0, false, true, 1000},
      {"rebirth", 10, 0, 100, 0, 10, 120, 12, false, false, 1600},
      {"rebirth below", 10, 0, 100, 0, 10, 80, 10, false, false, 800},
  };
  for (const Case& c : cases) {
    ScopedConfig cfg([&](TGameConfig& g) {
      g.nLevelDiff1 = c.diff1;
      g.nLvDiffDownPer1 = c.down1;
      g.nLvDiffPer2 = c.per2;
      g.boSpeReLevel = c.reLevel;
      g.boSpeReLevelRate = c.reRate;
    });
    HookPlayer pp;
    pp.group = c.group;
    pp.relevel = c.myReLevel;
    Fighter* k = Make("killer", CRET_PLAYER, &pp);
    k->Abil().SetLevel(20);
    k->Abil().m_nGetEXPRate = c.rate;
    EXPECT_EQ(k->CalcGetExp(40, 1000, c.boss), c.want) << c.name;
  }
}

TEST_F(ExpTest, ClaimPassesFromAWildMonsterToAPlayerOnly) {
  HookPlayer p1, p2;
  Fighter* v = Make("v");
  Fighter* wild = Make("wild");
  Fighter* a = Make("a", CRET_PLAYER, &p1);
  Fighter* b = Make("b", CRET_PLAYER, &p2);
  // Two claims are kept apart: m_ExpHitter for the experience and m_LastHiter for the latest blow.
  // A wild monster's claim yields to the first player, and m_btByKillRate falls back to 0 with it.
  // A second player then changes the latest hitter alone.
  v->SetLastHiter(wild);
  EXPECT_EQ(v->m_ExpHitter, wild);
  EXPECT_EQ(v->m_btByKillRate, 1);
  v->SetLastHiter(a);
  EXPECT_EQ(v->m_ExpHitter, a);
  EXPECT_EQ(v->m_btByKillRate, 0);
  v->SetLastHiter(b);
  EXPECT_EQ(v->m_ExpHitter, a) << "a fresh claim stays";
  EXPECT_EQ(v->m_LastHiter, b);
  // A pet's hits count for its owner.
  Fighter* pet = Make("pet", CRET_PET);
  pet->Own(b);
  Fighter* w = Make("w");
  w->SetLastHiter(pet);
  EXPECT_EQ(w->m_ExpHitter, b);
  // The two claims run out at different times. After 6001 ms the experience claim is gone while
  // the latest hitter stays; after 30001 ms in all that one is gone too.
  clock.Advance(6001);
  v->ClearLastHiter();
  EXPECT_EQ(v->m_ExpHitter, nullptr);
  EXPECT_EQ(v->m_LastHiter, b);
  clock.Advance(24000);
  v->ClearLastHiter();
  EXPECT_EQ(v->m_LastHiter, nullptr);
}

TEST_F(ExpTest, SlavesLevelByKills) {
  ScopedConfig cfg([](TGameConfig& g) { g.nBaoBaoMaxLevel = 20; });
  HookPlayer pp;
  Fighter* m = Make("master", CRET_PLAYER, &pp);
  Fighter* s = Make("slave");
  s->Own(m);
  s->m_btSlaveExpLevel = 13;
  // The number of kills is read from the configuration, so the test follows a changed table. One
  // kill fewer leaves the level at 13; the next raises it to 14 and starts the count at 0 again.
  const std::int32_t need = g_DataConfig.Get()->MonUpLvNeedKillCount[13];
  for (std::int32_t i = 1; i < need; ++i) s->GainSlaveExp(0);
  EXPECT_EQ(s->m_btSlaveExpLevel, 13);
  s->GainSlaveExp(0);
  EXPECT_EQ(s->m_btSlaveExpLevel, 14);
  EXPECT_EQ(s->m_nSlaveCurLvKills, 0);
  EXPECT_EQ(pp.labels, std::vector<std::string>{"@Slaveupgrade|slave|14"});
  EXPECT_EQ(pp.upgradeName, "slave");

  ScopedConfig top([](TGameConfig& g) { g.nBaoBaoMaxLevel = 7; });
  Fighter* capped = Make("capped");
  capped->m_btSlaveExpLevel = 7;
  // At the highest level a kill is not even counted, so nothing piles up for a later rise of the
  // limit.
  capped->GainSlaveExp(0);
  EXPECT_EQ(capped->m_nSlaveCurLvKills, 0);
}

TEST_F(ExpTest, PkMarkEnds) {
  Fighter* f = Make("f");
  f->m_boPKFlag = true;
  f->m_dwPKTick = GetTickCount64();
  // The mark outlasts exactly 60000 ms and ends with the first millisecond beyond it.
  clock.Advance(60000);
  f->CheckPKStatus();
  EXPECT_TRUE(f->m_boPKFlag);
  clock.Advance(1);
  f->CheckPKStatus();
  EXPECT_FALSE(f->m_boPKFlag);
}

// ---- attacks ------------------------------------------------------------------------

using AttackTest = DamageTest;

TEST_F(AttackTest, ReachTests) {
  Fighter* me = Make("me");
  Fighter* t = Make("t");
  me->m_nCurrX = 10;
  me->m_nCurrY = 10;
  // The near test takes neighbouring cells, the long one exactly two cells in a straight or
  // diagonal line, and the spit test both. (2, 1) lies on no such line, (0, 0) has no direction,
  // and 3 cells are too far for them.
  struct Case {
    std::int32_t dx, dy;
    bool near, longDir, spit;
    std::uint8_t dir;
  } cases[] = {{1, 0, true, false, true, 2},   {2, 0, false, true, true, 2},    {2, 1, false, false, false, 0},
               {0, -2, false, true, true, 0},  {1, -2, false, false, false, 0}, {-2, -2, false, true, true, 7},
               {0, 0, false, false, false, 0}, {3, 0, false, false, false, 0}};
  for (const Case& c : cases) {
    t->m_nCurrX = 10 + c.dx;
    t->m_nCurrY = 10 + c.dy;
    // 99 is no direction, so a result that was not written would show. On failure the long test
    // writes 0, which is also a real direction; the return value has to be checked first.
    std::uint8_t d1 = 99, d2 = 99, d3 = 99;
    EXPECT_EQ(me->GetAttackDir(t, d1), c.near) << c.dx << "," << c.dy;
    EXPECT_EQ(me->GetLongAttackDir(t, d2), c.longDir) << c.dx << "," << c.dy;
    EXPECT_EQ(me->TargetInSpitRange(t, d3), c.spit) << c.dx << "," << c.dy;
    if (c.near) {
      EXPECT_EQ(d1, c.dir);
    }
    EXPECT_EQ(d2, c.longDir ? c.dir : 0);
  }
  // Three cells along a diagonal: within the given range of 3, but not of 2.
  t->m_nCurrX = 13;
  t->m_nCurrY = 13;
  std::uint8_t d = 0;
  EXPECT_TRUE(me->GetLongAttackDirEx(t, 3, d));
  EXPECT_EQ(d, 3);
  EXPECT_FALSE(me->GetLongAttackDirEx(t, 2, d));
}

TEST_F(AttackTest, NextHitTime) {
  // The bonus is a percentage off the time: 20 turns 1000 into 800. A bonus of 95 would leave 50,
  // yet both it and 99 stop at 100. The unshortened time is kept beside it.
  struct Case {
    std::int64_t bonus;
    std::int32_t want;
  } cases[] = {{0, 1000}, {20, 800}, {95, 100}, {99, 100}};
  for (const Case& c : cases) {
    Fighter* f = Make("f");
    f->m_wStatusArrValue2[21] = c.bonus;
    f->SetNextHitTime(1000);
    EXPECT_EQ(f->m_nNextHitTime, c.want) << c.bonus;
    EXPECT_EQ(f->m_nNextHitTimeOld, 1000);
  }
}

TEST_F(AttackTest, MissShowsEffectThreeAndLandsNothing) {
  Fighter* a = Make("a");
  Fighter* t = Make("t");
  a->Abil().SetDc1(50);
  a->Abil().SetDc2(50);
  // A hit value of -1 against a speed of 10 makes the miss certain. It is still reported as effect
  // 3 with an amount of 0.
  a->Abil().m_btHitPoint = -1;
  t->Abil().m_btSpeedPoint = 10;
  std::int32_t mode = 0;
  EXPECT_FALSE(a->_Attack(mode, t, 0));
  EXPECT_EQ(t->Abil().GetHP(), 100);
  ASSERT_EQ(a->effs.size(), 1u);
  EXPECT_EQ(a->effs[0], std::make_tuple(3, std::string("t"), std::int64_t{0}));
  a->buff->m_nDisAction = 4;  // buffs forbid attacking: not even a roll
  // The earlier miss is wiped from the record, so an empty list proves that the forbidden attack
  // did not get as far as showing one.
  a->effs.clear();
  EXPECT_FALSE(a->_Attack(mode, t, 0));
  EXPECT_TRUE(a->effs.empty());
}

TEST_F(AttackTest, LandedBlowSilencesShortenedByResistance) {
  HookPlayer pa;
  Fighter* a = Make("a", CRET_PLAYER, &pa);
  Fighter* t = Make("t");
  t->Abil().SetMaxHp(1000);
  t->Abil().SetHp(1000);
  a->Abil().SetDc1(100);
  a->Abil().SetDc2(100);
  a->Abil().m_btSilence = 1;
  a->Abil().m_nSileRate = 10000;
  a->Abil().m_nSileLast = 5000;
  t->Abil().nResistenceRate[1] = 10000;
  // The resistance is certain to work and takes half: 5000 becomes 2500 seconds, stored in
  // milliseconds.
  t->Abil().nResistenceLastDecRatio[1] = 50;
  std::int32_t mode = 0;
  EXPECT_TRUE(a->_Attack(mode, t, 0));
  EXPECT_EQ(t->Abil().GetHP(), 900);
  EXPECT_EQ(t->m_wStatusTimeArr[47], 2500 * 1000);
  EXPECT_EQ(t->m_LastHiter, a);
  t->proper = true;
  a->proper = false;  // not a proper target: no damage, no effect
  EXPECT_FALSE(a->_Attack(mode, t, 0));
  EXPECT_EQ(t->Abil().GetHP(), 900);
}

// A player's slave hits at the power rate a script gave it, plain melee too.
TEST_F(AttackTest, ASlaveOfAPlayerHitsAtItsPowerRate) {
  HookPlayer pm;
  Fighter* master = Make("m", CRET_PLAYER, &pm);
  Fighter* a = Make("a");
  Fighter* t = Make("t");
  t->Abil().SetMaxHp(1000);
  t->Abil().SetHp(1000);
  a->Abil().SetDc1(100);
  a->Abil().SetDc2(100);
  a->m_Master = master;
  // Despite its name the rate also counts against a monster: 100 x 50% = 50, which leaves 950 of
  // 1000.
  a->m_SlaveAttackHumPowerRate = 50;
  std::int32_t mode = 0;
  EXPECT_TRUE(a->_Attack(mode, t, 0));
  EXPECT_EQ(t->Abil().GetHP(), 950);
}

TEST_F(AttackTest, AttackEffGoldenBytes) {
  TAttackEff eff;
  GetAttackEff(eff, 4, "abc", 0x0102030405060708LL);
  const std::string b = eff.ToBytes();
  ASSERT_EQ(b.size(), 64u);
  std::string want(64, '\0');
  // The record starts with the value in 8 bytes, lowest first, then a length byte and the text.
  // The kind sits at byte 59 and the rest stays 0.
  const unsigned char head[] = {8, 7, 6, 5, 4, 3, 2, 1, 3, 'a', 'b', 'c'};
  for (std::size_t i = 0; i < sizeof(head); ++i) want[i] = static_cast<char>(head[i]);
  want[59] = 4;
  EXPECT_EQ(b, want);
  // The text field holds 50 bytes after its length, at 9 to 58. A longer name has to be cut, or it
  // would run over the kind at 59.
  GetAttackEff(eff, 10, std::string(60, 'x'), -1);
  const std::string c = eff.ToBytes();
  EXPECT_EQ(static_cast<unsigned char>(c[8]), 50);  // cut to 50 bytes
  EXPECT_EQ(c.substr(0, 8), std::string(8, '\xff'));
  EXPECT_EQ(c[59], 10);
}

// ---- an attacker on another world thread ------------------------------------------------

class CrossThreadTest : public MoveWorldTest {
 protected:
  void TearDown() override {
    for (auto& f : fighters) {
      Fighter* p = f.get();
      // Each fighter leaves its map on that map's own thread before it is destroyed. Otherwise the
      // cell would go on pointing at a fighter that no longer exists. Those never placed on a map
      // are skipped.
      if (p->m_PEnvir) On(p->m_PEnvir, [p] { p->m_PEnvir->DeleteFromMap(p->m_nCurrX, p->m_nCurrY, OS_MOVINGOBJECT, p); });
    }
    fighters.clear();  // the world threads are idle: every posted task has run
    MoveWorldTest::TearDown();
  }
  Fighter* Place(const std::string& name, TEnvirnoment* e, int x, int y) {
    // The list owns the fighters through pointers, so the address handed out stays good when the
    // list grows.
    fighters.push_back(std::make_unique<Fighter>(name));
    Fighter* f = fighters.back().get();
    On(e, [&] {
      f->m_PEnvir = e;
      f->m_sMapName = e->sMapName;
      f->m_nCurrX = x;
      f->m_nCurrY = y;
      e->AddToMap(x, y, OS_MOVINGOBJECT, f);
    });
    return f;
  }
  std::vector<std::unique_ptr<Fighter>> fighters;
};

TEST_F(CrossThreadTest, ReboundOnAnAttackerOfAnotherThreadLandsOnceOnItsThread) {
  TEnvirnoment* here = AddOpenMap("here", 20, 20, 1);
  TEnvirnoment* there = AddOpenMap("there", 20, 20, 2);
  // The last argument of AddOpenMap picks the thread. If both maps shared one, the test would pass
  // without ever crossing threads, so it stops here instead.
  ASSERT_NE(&ThreadOf(here), &ThreadOf(there));
  Fighter* d = Place("def", here, 5, 5);
  Fighter* a = Place("att", there, 5, 5);
  // A rebound of 5000 returns half the blow: the attacker falls from 100 to 50, while the result
  // for the defender remains the full 100.
  d->Abil().m_nReboundHurt = 5000;
  std::int64_t result = 0;
  On(here, [&] {
    std::int64_t kind = 0, blocked = 0;
    result = d->GetHitStruckDamage(a, 100, kind, blocked, 0);
  });
  EXPECT_EQ(result, 100);
  std::int64_t hp = 0;
  std::vector<TThreadPool*> seen;
  On(there, [&] {  // runs after the posted rebound (one queue, in order)
    hp = a->Abil().GetHP();
    seen = a->lastHiterOn;
  });
  EXPECT_EQ(hp, 50);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], &ThreadOf(there));
}

using SpellHitTest = CrossThreadTest;

TEST_F(SpellHitTest, SpellHitLandsShowsItsTypeAndRunsTheHooks) {
  TEnvirnoment* map = AddOpenMap("m", 20, 20, 1);
  HookPlayer pp;
  Fighter* v = Place("v", map, 5, 5);
  Fighter* shielded = Place("s", map, 6, 6);
  // Place makes fighters without player hooks, so this one is built by hand. It is not put on a
  // map, and TearDown's test of m_PEnvir is what lets it pass.
  fighters.push_back(std::make_unique<Fighter>("p", CRET_PLAYER, &pp));
  Fighter* p = fighters.back().get();
  p->Abil().m_nBjPowerRate = 10000;  // every spell a critical: display type 2
  for (Fighter* f : {v, shielded}) {
    f->m_RealboFixedHideMode = true;  // area messages come back to the creature's own queue
    f->Abil().SetMaxHp(1000);
    f->Abil().SetHp(1000);
  }
  shielded->m_boMagicShield = true;
  std::vector<TProcessMessage> got, gotShielded;
  std::int64_t walkBefore = v->m_dwWalkTick;
  On(map, [&] {
    v->OpeMAGSTRUCK(RM_MAGSTRUCK, 0, 100, 0, nullptr, 0, p, "");
    // A power of 0 on a shielded creature is the case that must stay silent; without the shield
    // flag this call would not test that rule.
    shielded->OpeMAGSTRUCK(RM_MAGSTRUCK, 0, 0, 0, nullptr, 8, p, "");  // skill 8: power as given
    TProcessMessage m;
    bool other = false;
    while (v->Msg().GetMessage(m, 1, other)) got.push_back(m);
    while (shielded->Msg().GetMessage(m, 1, other)) gotShielded.push_back(m);
  });
  // The certain critical doubles the 100 to 200. The same 200 is carried by the first message,
  // whose nParam1 holds the display type.
  EXPECT_EQ(v->Abil().GetHP(), 800);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].wIdent, RM_STRUCK_MAG);
  EXPECT_EQ(got[0].wParam, 200);
  EXPECT_EQ(got[0].nParam1, 2);
  EXPECT_EQ(got[0].nParam2, 1000);
  EXPECT_EQ(got[1].wIdent, RM_STRUCK);
  EXPECT_GE(v->m_dwWalkTick - walkBefore, 800) << "a low monster staggers";
  EXPECT_TRUE(pp.Has("@Attack|v|p|0"));
  EXPECT_TRUE(gotShielded.empty()) << "a shielded creature hit for 0 shows nothing";
}

TEST_F(SpellHitTest, TalismanJumpsToTheNearestOtherCreature) {
  TEnvirnoment* map = AddOpenMap("m", 30, 30, 1);
  // A second map with the same size and thread, so that the creature on it shares the coordinates
  // (10, 10) with cur and differs by its map alone.
  TEnvirnoment* away = AddOpenMap("away", 30, 30, 1);
  FightWorld spells;
  HookPlayer pp;
  fighters.push_back(std::make_unique<Fighter>("caster", CRET_PLAYER, &pp));
  Fighter* caster = fighters.back().get();
  On(map, [&] {
    caster->m_PEnvir = map;
    caster->m_sMapName = map->sMapName;
    caster->m_nCurrX = caster->m_nCurrY = 3;
    map->AddToMap(3, 3, OS_MOVINGOBJECT, caster);
  });
  Fighter* cur = Place("cur", map, 10, 10);
  Fighter* next = Place("next", map, 11, 10);
  Fighter* far = Place("far", map, 20, 20);
  Fighter* elsewhere = Place("else", away, 10, 10);
  caster->m_RealboFixedHideMode = true;  // its area messages come back to its own queue
  auto drain = [&] {
    std::vector<std::int32_t> idents;
    On(map, [&] {
      TProcessMessage m;
      bool other = false;
      while (caster->Msg().GetMessage(m, 1, other)) idents.push_back(m.wIdent);
    });
    return idents;
  };
  On(map, [&] { caster->SplitAmuletRebound(caster, elsewhere, 100, 0, 0, 5); });
  EXPECT_EQ(next->m_LastHiter, nullptr) << "another map: no jump";
  // next stands one cell from cur and is hit; far is 10 cells off in both directions and is not.
  // The skill has no entry yet, so the player is told that skill id 5 is invalid and no fire
  // message goes out, although the hit itself is made.
  On(map, [&] { caster->SplitAmuletRebound(caster, cur, 100, 0, 0, 5); });
  EXPECT_EQ(next->m_LastHiter, caster);
  EXPECT_EQ(far->m_LastHiter, nullptr);
  EXPECT_EQ(pp.msgs, std::vector<std::string>{"[裂神符]:无效的技能id= 5"});
  EXPECT_TRUE(drain().empty());
  // With an entry for skill 5 the same jump also sends the fire message. drain emptied the queue
  // before, so the one ident seen belongs to this call.
  spells.magics[5] = TCombatMagic{"split", 3, 7, 1};
  On(map, [&] { caster->SplitAmuletRebound(caster, cur, 100, 0, 0, 5); });
  EXPECT_EQ(drain(), std::vector<std::int32_t>{RM_MAGICFIRE});
}

}  // namespace
}  // namespace quarn::test
