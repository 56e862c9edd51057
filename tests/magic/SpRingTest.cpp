// The special rings on real creatures: the resurrection ring's revival and
// cool-down, the protection ring's share of a hit, and the ring effects an
// area spell hands its struck targets to.
#include <gtest/gtest.h>

#include "SpellQueueKit.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/MagicManager.h"
#include "magic/spell/SpRingMagic.h"
#include "magic/spell/SpellCoolDowns.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {
namespace {

class SpRingTest : public SpellQueueTest {
 protected:
  // The base set-up comes first because Settings() uses the directory it prepares. Called without
  // text it writes no file, so the spells run on the built-in skill settings.
  void SetUp() override {
    SpellQueueTest::SetUp();
    Settings();
  }
  // A player creature; the cool-down table lives for the process, so each gets its own account.
  SpellMover* Player(const std::string& name, int x = 10, int y = 10) {
    // The vector owns the player side while the creature gets a raw pointer to it. Growing the
    // vector moves the owners and not the objects, so earlier pointers stay valid.
    players.push_back(std::make_unique<SpellPlayer>());
    SpellMover* p = Actor(name, x, y, CRET_PLAYER, players.back().get());
    p->m_sUserID = "ring_" + name;
    return p;
  }
  // The cast is unchecked: it is valid only for creatures made by Player(), whose core is a
  // SpellPlayer. A creature from Actor() without a player must not be passed here.
  SpellPlayer& Side(SpellMover* p) { return *static_cast<SpellPlayer*>(p->PlayerCore()); }
  // A dead player wearing the resurrection ring.
  SpellMover* Dead(const std::string& name, std::int32_t hpPer, std::int32_t mpPer, std::int32_t cd) {
    // The maxima of 200 HP and 80 MP are the base for the expected shares in the tests. The name
    // must be new for each use, or the account's earlier cool-down would still count.
    SpellMover* p = Player(name);
    MyAbil& a = p->Abil();
    a.m_WAbil.MaxHP = 200;
    a.m_WAbil.MaxMP = 80;
    a.m_btResurrection = 1;
    a.m_nResuHPPer = hpPer;
    a.m_nResuMPPer = mpPer;
    a.m_nResuCD = cd;
    p->m_boDeath = true;
    a.SetHp(0);
    a.SetMp(0);
    return p;
  }
  // The revival; the ring's numbers stay as the worn ring keeps them
  // through the recalculation that the revival runs.
  bool Relive(SpellMover* p) {
    // A copy taken before the call, since the revival's recalculation changes the live ability
    // record. Putting the four ring fields back lets a test kill and revive the same creature
    // again.
    const MyAbil keep = p->Abil();
    bool r = false;
    // The revival runs on the map's world thread; the result comes back through the captured r.
    On(map, [&] { r = g_SpRingMagic.RingMagicRelive(p); });
    MyAbil& a = p->Abil();
    a.m_btResurrection = keep.m_btResurrection;
    a.m_nResuCD = keep.m_nResuCD;
    a.m_nResuHPPer = keep.m_nResuHPPer;
    a.m_nResuMPPer = keep.m_nResuMPPer;
    return r;
  }
  std::vector<std::unique_ptr<SpellPlayer>> players;
};

TEST_F(SpRingTest, RevivalShares) {
  struct Case {
    std::int32_t hpPer, mpPer;
    bool revived;
    std::int64_t hp, mp;
  };
  // Shares are percentages of the maxima, held to 0 to 100: 33 of 200 HP gives 66 and 25 of 80 MP
  // gives 20, 150 still gives 200 HP, and -10 gives 0 MP. An HP share of 0 refuses the revival
  // even with a full MP share.
  const Case cases[] = {
      {0, 100, false, 0, 0}, {100, 100, true, 200, 80}, {150, 0, true, 200, 0},
      {50, -10, true, 100, 0}, {33, 25, true, 66, 20},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    // The running number gives each case its own account, so the 10 second cool-down of one
    // revival cannot block the next case.
    SpellMover* p = Dead("share" + std::to_string(n++), c.hpPer, c.mpPer, 10);
    side.ringSlot = 7;
    // The double is shared by all cases, so its record is cleared to show just this revival's
    // entry.
    side.spent.clear();
    EXPECT_EQ(Relive(p), c.revived);
    EXPECT_EQ(p->m_boDeath, !c.revived);
    EXPECT_EQ(p->Abil().GetHP(), c.hp);
    EXPECT_EQ(p->Abil().GetMP(), c.mp);
    if (!c.revived) continue;
    EXPECT_EQ(Side(p).msgs, (std::vector<std::string>{"由于复活特戒的效果，复活了"}));
    EXPECT_TRUE(Side(p).HasLabel("@SpRingRelive"));
    EXPECT_EQ(side.spent, (std::vector<std::string>{"ring:7:1000"}));
  }
  // Only a player's own ring revives.
  SpellMover* mon = Actor("ringmon", 12, 12);
  // The monster has the ring and a full HP share, so being no player is what refuses it. The bare
  // player below is the reverse: all the numbers, but no ring.
  mon->Abil().m_btResurrection = 1;
  mon->Abil().m_nResuHPPer = 100;
  mon->m_boDeath = true;
  EXPECT_FALSE(Relive(mon));
  SpellMover* bare = Dead("bare", 100, 100, 10);
  bare->Abil().m_btResurrection = 0;
  EXPECT_FALSE(Relive(bare));
}

TEST_F(SpRingTest, CoolDown) {
  SpellMover* p = Dead("cd1", 100, 100, 10);
  ASSERT_TRUE(Relive(p));
  EXPECT_EQ(g_SpRingMagic.GetCoolTime(p, kRingResurrection), 10'000);
  // The revival cleared the death flag; it is set again so that the refusal below comes from the
  // cool-down and not from the creature being alive.
  p->m_boDeath = true;
  clock.Advance(1'500);
  EXPECT_EQ(g_SpRingMagic.GetRingCD(p, kRingResurrection), 8);  // 8.5 s, halves to even
  clock.Advance(1);
  EXPECT_EQ(g_SpRingMagic.GetRingCD(p, kRingResurrection), 8);
  EXPECT_FALSE(Relive(p));
  EXPECT_TRUE(p->m_boDeath);
  // 1,500 + 1 + 8,499 ms make exactly 10,000, so the ring is ready at the very end of its
  // cool-down, not one tick later.
  clock.Advance(8'499);
  EXPECT_EQ(g_SpRingMagic.GetCoolTime(p, kRingResurrection), 0);
  EXPECT_TRUE(Relive(p));
  // Another ring's record does not hold this one back.
  EXPECT_EQ(g_SpRingMagic.GetCoolTime(p, 126), 0);

  // A negative cool-down is none at all.
  SpellMover* q = Dead("cd2", 100, 100, -5);
  ASSERT_TRUE(Relive(q));
  q->m_boDeath = true;
  EXPECT_TRUE(Relive(q));

  // Without a directory entry nothing is recorded and nothing cools down.
  SpellMover* anon = Dead("cd3", 100, 100, 10);
  // The cool-down is kept by account, so an empty one leaves no record and the second revival
  // succeeds at once despite the 10 seconds set.
  anon->m_sUserID.clear();
  ASSERT_TRUE(Relive(anon));
  anon->m_boDeath = true;
  EXPECT_TRUE(Relive(anon));
}

TEST_F(SpRingTest, RecordsMadeBeforeTheFirstUseAreReady) {
  // A cool-down longer than the clock's age: tick 0 must not read as a use.
  constexpr std::int32_t kLongCD = 2'000;
  // Guards the premise. If the clock were already past 2,000,000 ms, a record with tick 0 would
  // look ready even when wrongly read as a use, and the test would prove nothing.
  ASSERT_LT(GetTickCount64(), static_cast<Tick>(kLongCD) * 1000);
  SpellMover* p = Dead("init1", 100, 100, kLongCD);
  g_SpRingMagic.UpgradeSpecialRing(p, kRingResurrection);
  g_SpRingMagic.UpgradeSpecialRing(p, 0);  // no ring: no record
  const auto list = SpellCoolDowns().GetRingCD(p->m_sUserID);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].RingID, kRingResurrection);
  EXPECT_EQ(list[0].LastTick, 0u);
  EXPECT_EQ(g_SpRingMagic.GetCoolTime(p, kRingResurrection), 0);
  EXPECT_TRUE(Relive(p));
  // A later recalculation keeps the running cool-down.
  g_SpRingMagic.UpgradeSpecialRing(p, kRingResurrection);
  // The clock has not moved since the revival, so the full 2,000,000 ms remain; a record reset to
  // tick 0 would give 0 here.
  EXPECT_EQ(g_SpRingMagic.GetCoolTime(p, kRingResurrection), kLongCD * 1000);
}

// The rate is the part of a hit, in ten-thousandths, that still gets through; the rest is paid for
// in MP at mpDec percent. With rate 2500 and price 100, a hit of 100 lets 25 through and costs 75
// MP. When MP runs short, it buys what it can: 20 MP at price 50 absorb 40, so 60 reach the
// wearer. A player attacker's resistance adds to the rate, and the sum stops at 10000, as 9000 +
// 3000 shows.
TEST_F(SpRingTest, Protection) {
  struct Case {
    const char* name;
    std::uint8_t ring;
    std::int32_t rate, mpDec;
    std::int64_t mp, damage;
    bool playerAttacker;
    std::int32_t resistRate, resistRatio;
    std::int64_t reaches, mpAfter;
    std::int64_t announced;  // -1: nothing announced
  };
  const Case cases[] = {
      {"no ring", 0, 0, 50, 1000, 100, false, 0, 0, 100, 1000, -1},
      {"rate 10000 absorbs nothing", 1, 10000, 50, 1000, 100, false, 0, 0, 100, 1000, 0},
      {"rate 0 and MP enough", 1, 0, 50, 1000, 100, false, 0, 0, 0, 950, 50},
      {"rate 0 and MP 0", 1, 0, 50, 0, 100, false, 0, 0, 100, 0, 0},
      {"MP short", 1, 0, 50, 20, 100, false, 0, 0, 60, 0, 20},
      {"a quarter kept", 1, 2500, 100, 1000, 100, false, 0, 0, 25, 925, 75},
      {"negative rate reads 0", 1, -500, 50, 1000, 100, false, 0, 0, 0, 950, 50},
      {"negative price reads 0", 1, 0, -50, 1000, 100, false, 0, 0, 0, 1000, 0},
      {"attacker's resistance", 1, 0, 100, 1000, 100, true, 0, 3000, 30, 930, 70},
      {"resistance that never works", 1, 0, 100, 1000, 100, true, 10001, 3000, 0, 900, 100},
      {"monster's resistance ignored", 1, 0, 100, 1000, 100, false, 0, 3000, 0, 900, 100},
      {"rate capped", 1, 9000, 100, 1000, 100, true, 0, 3000, 100, 1000, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpellMover* p = Player("prot" + std::to_string(n));
    // The attacker's kind matters: the same resistance numbers count for a player and are ignored
    // for a monster.
    SpellMover* a = c.playerAttacker ? Player("hit" + std::to_string(n), 11, 10) : Actor("mhit" + std::to_string(n), 11, 10);
    ++n;
    MyAbil& d = p->Abil();
    d.m_WAbil.MaxMP = 5000;
    d.SetMp(c.mp);
    d.m_btProtection = c.ring;
    d.m_nProtRate = c.rate;
    d.m_nProtMpDec = c.mpDec;
    a->Abil().nResistenceRate_Prot = c.resistRate;
    a->Abil().nResistenceDecRatio_Prot = c.resistRatio;
    // Clears what the set-up may have announced, so the list holds just this hit's entry. A worn
    // ring announces even a cost of 0; no ring announces nothing.
    p->hp.clear();
    EXPECT_EQ(g_SpRingMagic.RingMagicProtect(p, a, c.damage), c.reaches);
    EXPECT_EQ(d.GetMP(), c.mpAfter);
    if (c.announced < 0)
      EXPECT_TRUE(p->hp.empty());
    else
      EXPECT_EQ(p->hp, (std::vector<std::tuple<int, std::int64_t>>{{10, c.announced}}));
  }
}

TEST_F(SpRingTest, CanDoSpEffect) {
  struct Case {
    std::vector<std::int32_t> counts;
    std::int32_t maxCount0, id;
    bool want;
  };
  // In a magic's list, -1 switches a ring effect off, 0 leaves the count to the caster's own
  // maximum, and a positive entry is itself the count. Id -1 asks whether any effect is possible;
  // an id past the end of the list gives false.
  const Case cases[] = {
      {{}, 5, -1, false},          {{-1, -1, -1, -1}, 5, -1, false}, {{0}, 0, -1, false},
      {{0}, 2, -1, true},          {{-1, 3}, 0, -1, true},           {{-1, 3}, 0, 0, false},
      {{-1, 3}, 0, 1, true},       {{0, 0, 0, 0, 0, 0}, 0, 5, false}, {{2}, 0, 7, false},
  };
  SpellMover* c = Player("cando");
  TMagic magic;
  TUserMagic um;
  um.MagicInfo = &magic;
  TMagicManager mm;
  for (const Case& k : cases) {
    magic.aSpEffectCount = k.counts;
    c->Abil().m_aSpMaxCount[0] = k.maxCount0;
    EXPECT_EQ(mm.CanDoSpEffect(c, &um, k.id), k.want) << k.counts.size() << "/" << k.id;
  }
  EXPECT_FALSE(mm.CanDoSpEffect(c, nullptr, -1));
  EXPECT_FALSE(mm.CanDoSpEffect(nullptr, &um, -1));
}

class RingEffectTest : public SpRingTest {
 protected:
  void SetUp() override {
    SpRingTest::SetUp();
    caster = Player("caster");
    magic.wMagicID = 33;
    um.MagicInfo = &magic;
    um.wMagIdx = 33;
  }
  void Strike(const std::vector<TBaseObject*>& pool, bool delayed) {
    // Marks left from an earlier strike would count as picks already made, so they go before each
    // call.
    for (TBaseObject* o : pool) o->m_bSpSelected = 0;  // the area spell clears the marks
    On(map, [&] { mm.SPRingMagic(caster, pool, &um, delayed); });
  }
  SpellMover* caster = nullptr;
  TMagic magic;
  TUserMagic um;
  TMagicManager mm;
};

TEST_F(RingEffectTest, PicksAndMarks) {
  MyAbil& a = caster->Abil();
  a.m_btSilence = 1;
  // A rate of 10000 makes the silence certain, so the picks can be checked without chance.
  a.m_nSileRate = 10000;
  a.m_nSileLast = 5;
  a.m_aSpMaxCount[1] = 1;
  a.m_btParalysis = 1;
  a.m_aSpMaxCount[0] = 5;
  // A pool of one: always picked (the ring's maximum by entry 0).
  SpellMover* one = Actor("one", 11, 10);
  magic.aSpEffectCount = {-1, 0};
  Strike({one}, true);
  EXPECT_EQ(one->m_SPEffectValues[1], 1);
  EXPECT_EQ(one->m_SPEffectValues[0], 0);  // paralysis switched off for this magic
  EXPECT_EQ(one->m_bSpSelected, 2);
  // A creature twice in the pool is tried once (after the caster's silence cooled down).
  clock.Advance(6'000);
  SpellMover* twice = Actor("twice", 12, 10);
  // The magic's own count of 2 leaves room for two picks, so the value of 1 comes from the
  // creature being tried once and not from the limit.
  magic.aSpEffectCount = {-1, 2};
  Strike({twice, twice}, true);
  EXPECT_EQ(twice->m_SPEffectValues[1], 1);
  // Entry -1 for silence: whatever the ring.
  clock.Advance(6'000);
  SpellMover* none = Actor("none", 13, 10);
  magic.aSpEffectCount = {-1, -1};
  Strike({none}, true);
  EXPECT_EQ(none->m_SPEffectValues[1], 0);
  EXPECT_EQ(none->m_bSpSelected, 0);
}

TEST_F(RingEffectTest, ChangeModeSilencesWithoutARingAndTheCasterCoolsDown) {
  MyAbil& a = caster->Abil();
  a.m_nSileRate = -1;  // the ring's chance never draws
  // The silence here comes from this mode entry alone, and its nParam of 7 becomes the caster's
  // wait in seconds.
  TChangeMode& mode = caster->m_wStatusArrValue3[27];
  mode.nTime = 1;
  mode.nRate = 1;
  mode.nParam = 7;
  magic.aSpEffectCount = {-1, 1};
  SpellMover* t = Actor("silenced", 11, 10);
  const double before = UnixToLocalDateTime(GetUnixTime());
  // Not delayed, so the silence lands in the target's status times at once instead of being left
  // in m_SPEffectValues.
  Strike({t}, false);
  EXPECT_GT(t->m_wStatusTimeArr[BUFF_SILENCE], 0);
  // The times are kept in days, so the difference times 86,400 is in seconds.
  EXPECT_NEAR((caster->m_NextTime[1] - before) * 86400.0, 7.0, 0.01);
  // While the caster cools down, nobody else is silenced.
  SpellMover* u = Actor("spared", 12, 10);
  // The clock has not moved since the first strike, so the 7 second wait is still running.
  Strike({u}, false);
  EXPECT_EQ(u->m_wStatusTimeArr[BUFF_SILENCE], 0);
}

TEST_F(RingEffectTest, PoisoningQueuesThePoisonAndCoolsDown) {
  MyAbil& a = caster->Abil();
  a.m_nDechealth = 10000;
  a.m_nDechealthCount = 3;
  a.m_nPoisoningSec = 6;
  // Poisoning is entry 3; the three before it are switched off, so no other ring effect can
  // interfere.
  magic.aSpEffectCount = {-1, -1, -1, 1};
  SpellMover* t = Actor("poisoned", 11, 10);
  const double before = UnixToLocalDateTime(GetUnixTime());
  Strike({t}, false);
  EXPECT_NEAR((caster->m_NextTime[3] - before) * 86400.0, 6.0, 0.01);
  EXPECT_EQ(caster->m_NextTime[4], 0.0);
  // Await moves the clock on by a second and drains the whole queue, dropping messages of other
  // idents, so it cannot be called again for something that arrived earlier.
  const auto got = Await(t, RM_POISON, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].w, POISON_DECHEALTH);
  // The message carries the ring's seconds in p1, its count in p3 and the id of the magic that
  // struck in p4.
  EXPECT_EQ(got[0].p1, 6);
  EXPECT_EQ(got[0].p3, 3);
  EXPECT_EQ(got[0].p4, 33);
}

}  // namespace
}  // namespace quarn::test
