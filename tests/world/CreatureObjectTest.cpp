// The creature object model: identity, defaults, kind tests, owner chain,
// lock, run test, placement and destruction.
#include <gtest/gtest.h>

#include "CreatureTestKit.h"
#include "foundation/globals/GameHelpers.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameCodes.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

using CreatureObjectTest = CreatureTest;

TEST_F(CreatureObjectTest, IdsAndIdentityTexts) {
  TestCreature a, b;
  // The numbers are handed out in sequence, so this holds only while no other creature is created
  // between the two.
  EXPECT_EQ(b.m_nIdx, a.m_nIdx + 1);
  EXPECT_GT(a.m_nIdx, 10000);
  EXPECT_EQ(a.m_sUserID, std::to_string(a.m_nIdx));
  EXPECT_EQ(a.m_formatId, "{\"UserID\":\"" + a.m_sUserID + "\"}");
  EXPECT_EQ(a.m_EnformatId, EncodeString(a.m_formatId));
  EXPECT_FALSE(a.FStru.IsZero());
  EXPECT_EQ(CretFromIdent(a.FStru), &a);
  EXPECT_TRUE(ValidCret(&a));
  EXPECT_TRUE(Valid(static_cast<TCellCreature*>(&a)));
}

TEST_F(CreatureObjectTest, FreedCreatureNoLongerResolves) {
  auto c = std::make_unique<TestCreature>();
  // Handle and address are both saved before the creature goes, because afterwards they are the
  // only ways left to ask about it.
  const TObjNodeInfor handle = c->FStru;
  const TBaseObject* raw = c.get();
  TestCreature watcher;
  watcher.setm_TargetCret(c.get());
  EXPECT_EQ(watcher.Getm_TargetCret(), c.get());
  c.reset();
  EXPECT_EQ(CretFromIdent(handle), nullptr);
  EXPECT_FALSE(ValidCret(raw));  // answered without reading the freed object
  // The watcher was never told to drop its target, yet the getter must give null and not the old
  // address.
  EXPECT_EQ(watcher.Getm_TargetCret(), nullptr);
}

// Leaving the world unlinks the identity without writing the field: other
// threads read it without a lock to post work to the creature or to name it.
TEST_F(CreatureObjectTest, AGhostKeepsItsIdentityFieldWhichNoLongerResolves) {
  TestCreature c;
  const TObjNodeInfor before = c.FStru;
  // The object itself is still alive here; only its identity stops resolving. That separates
  // leaving the world from being freed.
  c.MakeGhost();
  EXPECT_EQ(c.FStru, before);
  EXPECT_EQ(CretFromIdent(before), nullptr);
  TestCreature next;  // may take the freed slot: the old identity still names nothing
  EXPECT_EQ(CretFromIdent(before), nullptr);
  EXPECT_EQ(CretFromIdent(next.FStru), &next);
}

TEST_F(CreatureObjectTest, ConstructorDefaults) {
  TestCreature c;
  TBaseObject& b = c;
  EXPECT_EQ(b.m_nRunTime, 250);
  EXPECT_EQ(b.m_dwSearchTime, 250u);
  EXPECT_EQ(b.m_nWalkSpeed, 1400);
  EXPECT_EQ(b.m_nHitTime, 3000);
  EXPECT_EQ(b.m_nMoveTime, 1200);
  EXPECT_EQ(b.m_nNameColor, 255);
  EXPECT_EQ(b.m_SlaveAttackHumPowerRate, 100);
  EXPECT_EQ(b.m_nPerHealth, 5);
  EXPECT_EQ(b.m_nPerSpell, 5);
  EXPECT_EQ(b.m_nPerHealing, 5);
  EXPECT_EQ(b.m_Distance1, 1);
  EXPECT_EQ(b.m_Distance2, 2);
  EXPECT_TRUE(b.bo2B9 && b.m_boAllowDeal && b.m_boCanHit && b.m_boCanSpell);
  for (const auto& icon : b.m_Icons) {
    // Comparing raw bytes covers the entire icon record, whatever its fields are.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&icon);
    for (std::size_t i = 0; i < sizeof icon; ++i) ASSERT_EQ(bytes[i], 0xFF);
  }
  EXPECT_EQ(b.m_rootOwner, &b);
  EXPECT_EQ(b.m_BaseObjectFlag, OBJ_BUILT_FLAG);
  EXPECT_EQ(b.m_dwObjFlag(), OBJ_LIVE_FLAG);
  // Only the range of these two indexes is fixed, not their values: 0 to 15 and 0 to 4.
  EXPECT_LT(b.m_btRefIndex, 16);
  EXPECT_LT(b.m_btDelayIndex, 5);
  // The exact match relies on the clock not moving between the constructor and this line.
  EXPECT_EQ(b.m_dwCheckViewTick, static_cast<std::int64_t>(GetTickCount64()));
  EXPECT_EQ(b.m_nIncHealth, 0);
  EXPECT_EQ(b.m_Master, nullptr);
  EXPECT_EQ(b.m_wStatusTimeArr[0], 0);
  EXPECT_FALSE(b.m_boGhost || b.m_boDeath || b.m_boKill || b.FActorLock);
  // A bare base object is needed here, because TestCreature takes a kind in its constructor.
  TBaseObject plain;  // the base leaves kind and race 0
  EXPECT_EQ(plain.m_nType, 0);
  EXPECT_EQ(plain.m_wRaceServer, 0);
}

// On the cross server a travelling player's walk or run ends its hidden
// transparency (the status timer runs out at the next tick); a turn, or a
// walk while only transparent, leaves it.
TEST_F(CreatureObjectTest, ACrossServerWalkEndsHiddenTransparency) {
  // The first three rows differ only in the message and all cut the timer from 5000 to 1. The
  // fourth is the turn, and the last two each lack one of the flags, which shows that both are
  // required.
  struct Case {
    bool transparent, hidden;
    std::uint16_t ident;
    std::int32_t timer;
  } cases[] = {{true, true, 3011, 1},     {true, true, 3013, 1},   {true, true, 3035, 1},
               {true, true, 3010, 5000},  {true, false, 3011, 5000}, {false, true, 3011, 5000}};
  for (const Case& c : cases) {
    TestCreature p;
    p.m_boTransparent = c.transparent;
    p.m_boHideMode = c.hidden;
    p.m_wStatusTimeArr[STATE_TRANSPARENT] = 5000;
    // The cast goes sideways from the base object to the player interface, so it needs the
    // run-time type of the creature. The result is true for all six rows, including those that
    // leave the timer alone.
    EXPECT_TRUE(IsKuafumsg(c.ident, dynamic_cast<IKuafuMsgPlayer*>(static_cast<TBaseObject*>(&p)))) << c.ident;
    EXPECT_EQ(p.m_wStatusTimeArr[STATE_TRANSPARENT], c.timer) << c.ident << c.transparent << c.hidden;
  }
}

TEST_F(CreatureObjectTest, KindTests) {
  // Each kind has its own bit, so a row fixes the full set of answers and an unexpected extra kind
  // fails too. For example, type 150 with fenshen set must give 32 + 128 + 256 = 416.
  constexpr unsigned Player = 1, Hero = 2, Guild = 4, Npc = 8, Merchant = 16, Mon = 32, PickUp = 64, PlayMon = 128,
                     FenShen = 256, Pet = 512, Dummy = 1024;
  struct Case {
    int type;
    std::uint16_t raceInner;
    bool dummy, fenshen;
    unsigned expect;
  } cases[] = {
      {0, 0, false, false, Player},
      {0, 0, true, false, Player | Dummy},
      {1, 0, true, false, Hero},  // a hero is no dummy even as a player object
      {11, 0, false, false, Guild},
      {50, 0, false, false, Npc},
      {50, 501, false, false, Npc | Merchant},
      {51, 0, false, false, Mon},
      {87, 0, false, false, Mon},
      {88, 0, false, false, Mon | PickUp},
      {150, 0, false, false, Mon | PlayMon},
      {150, 0, false, true, Mon | PlayMon | FenShen},
      {450, 0, false, false, Pet},
      {52, 0, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Declared before the creature so that it outlives it, since the creature holds a pointer to
    // it.
    FakePlayer p;
    p.dummy = c.dummy;
    p.fenshen = c.fenshen;
    TestCreature o(c.type, &p);
    o.m_nType = c.type;
    o.m_wRaceInner = c.raceInner;
    unsigned got = (o.CheckPlayer() ? Player : 0) | (o.CheckHero() ? Hero : 0) | (o.CheckGuild() ? Guild : 0) |
                   (o.CheckNpc() ? Npc : 0) | (o.CheckMerchant() ? Merchant : 0) | (o.CheckMon() ? Mon : 0) |
                   (o.IsPickUpMon() ? PickUp : 0) | (o.CheckPlayMon() ? PlayMon : 0) |
                   (o.CheckFenShen() ? FenShen : 0) | (o.CheckPet() ? Pet : 0) | (o.CheckDummy() ? Dummy : 0);
    EXPECT_EQ(got, c.expect);
  }
  // Levels 1 to 999 are probed at both ends: 0 and 1000 are no bosses. The -1 row shows that a
  // negative level still counts as one.
  struct Boss {
    std::int32_t level;
    bool boss;
  } bosses[] = {{0, false}, {1, true}, {999, true}, {1000, false}, {-1, true}};
  TestCreature m;
  for (const auto& b : bosses) {
    m.m_boIsBoss = b.level;
    EXPECT_EQ(m.CheckBoss(), b.boss) << b.level;
  }
  m.m_btLifeAttrib = 1;
  EXPECT_TRUE(m.IsUndead());
  // The life attribute is still 1, so the answer changes through the kind alone: a player is not
  // undead.
  m.m_nType = 0;
  EXPECT_FALSE(m.IsUndead());
}

TEST_F(CreatureObjectTest, RoleCretFollowsLiveMasters) {
  TestCreature pet, mid;
  auto top = std::make_unique<TestCreature>();
  // The chain is pet, mid, top, and RoleCret walks it to its end. A creature without a master is
  // its own role.
  pet.m_Master = &mid;
  mid.m_Master = top.get();
  EXPECT_EQ(pet.RoleCret(), top.get());
  EXPECT_EQ(top->RoleCret(), top.get());
  // The test leaves mid.m_Master as it was, so the walk has to check that a master is alive before
  // following it. It now ends at mid, the last live link.
  top.reset();
  EXPECT_EQ(pet.RoleCret(), &mid);
  auto master = std::make_unique<TestCreature>();
  TestCreature slave;
  slave.m_Master = master.get();
  master.reset();
  // With its only master gone, the slave falls back to itself and not to null.
  EXPECT_EQ(slave.RoleCret(), &slave);
}

TEST_F(CreatureObjectTest, ActorLockAndItsTask) {
  TestCreature c;
  c.SetActorLock(30);
  EXPECT_TRUE(c.FActorLock);
  ASSERT_NE(c.TimesTask().FindTaskItem("ActorLock"), nullptr);
  // Zero unlocks at once but does not remove the pending task, so code that unlocks early must
  // expect the task to fire later.
  c.SetActorLock(0);
  EXPECT_FALSE(c.FActorLock);
  EXPECT_NE(c.TimesTask().FindTaskItem("ActorLock"), nullptr);  // the task runs on
  // One past the 30 that was set, so the next Run ends the task and removes it.
  clock.Advance(31);
  c.TimesTask().Run();  // its end unlocks again, harmlessly
  EXPECT_FALSE(c.FActorLock);
  EXPECT_EQ(c.TimesTask().FindTaskItem("ActorLock"), nullptr);
  // A negative time is raised to 1, so the task still ends at the first Run after the clock has
  // moved past it.
  c.SetActorLock(-5);
  EXPECT_EQ(c.TimesTask().FindTaskItem("ActorLock")->tOverTime, 1u);
  clock.Advance(2);
  c.TimesTask().Run();
  EXPECT_FALSE(c.FActorLock);
}

TEST_F(CreatureObjectTest, TaskEventsOfNamedTasks) {
  FakePlayer p;
  TestCreature player(CRET_PLAYER, &p), mon;
  // The same tasks run on a creature with a player side and on one without. Both must have their
  // status cleared when ThroughHum ends, and the monster must get through it without a player to
  // notify.
  for (TestCreature* c : {&player, &mon}) {
    c->m_btThroughHumStatus = 1;
    c->TimesTask().AddTask("DINGSHICF_1", 100, 0, "", true, false);
    c->TimesTask().AddTask("ThroughHum", 100, 0, "", true, false);
    clock.Advance(101);
    c->TimesTask().Run();
    EXPECT_EQ(c->m_btThroughHumStatus, 0);
  }
  // Exactly one call is expected: the monster has no player side to receive one, and the end of
  // ThroughHum calls no label.
  EXPECT_EQ(p.calls, std::vector<std::string>{"@DINGSHICF_1"});
  EXPECT_EQ(p.through, 2);  // added, then over
}

TEST_F(CreatureObjectTest, CanRunKeepsRunningForTheTraceTime) {
  TestCreature m;
  m.Abil().m_WAbil.MaxHP = 100;
  m.Abil().m_WAbil.HP = 100;
  EXPECT_FALSE(m.GetCanRun());
  m.Abil().m_WAbil.HP = 50;
  // This call finds the creature hurt and starts the trace time, which later calls measure from.
  EXPECT_TRUE(m.GetCanRun());
  m.Abil().m_WAbil.HP = 100;
  // HP is full again, so only the trace time keeps it running. At 3999 it still runs and at 4000
  // it stops, so the call made at 3999 did not extend the time.
  clock.Advance(3999);
  EXPECT_TRUE(m.GetCanRun());
  clock.Advance(1);
  EXPECT_FALSE(m.GetCanRun());
  m.Msg().SendMsg(nullptr, 100, 0, 0, 0, 0, "");
  EXPECT_TRUE(m.GetCanRun());  // a queued message wakes it
}

TEST_F(CreatureObjectTest, InitializePlacesOrRecordsTheFailure) {
  auto map = MakeMap({"..", ".#"});
  struct Case {
    int x, y;
    bool failed;
  } cases[] = {{0, 0, false}, {1, 1, true}};
  // Cell (0,0) is open and (1,1) is a wall. In spite of its name, m_boAddtoMapSuccess is true when
  // the placement failed.
  for (const auto& c : cases) {
    TestCreature m;
    m.m_PEnvir = map.get();
    m.m_sMapName = map->sMapName;
    m.m_nCurrX = c.x;
    m.m_nCurrY = c.y;
    m.Abil().m_Abil.MaxHP = 77;
    m.Initialize();
    EXPECT_EQ(m.m_boAddtoMapSuccess, c.failed);
    // The base values are copied into the working ones and the last position is recorded even when
    // the creature could not be placed.
    EXPECT_EQ(m.Abil().m_WAbil.MaxHP, 77);
    EXPECT_EQ(m.m_nLastX, c.x);
    EXPECT_EQ(m.m_sLastMapName, "T");
    // The map would otherwise keep a pointer to a creature that is destroyed at the end of this
    // loop turn.
    if (!c.failed) map->DeleteFromMap(c.x, c.y, OS_MOVINGOBJECT, &m);
  }
}

TEST_F(CreatureObjectTest, FreeingWhileOnALiveMapIsLogged) {
  auto map = MakeOpenMap(4, 4);
  struct Case {
    bool ended;
    bool logged;
  } cases[] = {{false, true}, {true, false}};
  for (const auto& c : cases) {
    // A fresh capture for each case keeps the line logged by the first from being found in the
    // second.
    CaptureLog log;
    map->m_boEnd = c.ended;
    auto m = std::make_unique<TestCreature>();
    m->m_sCharName = "dog";
    m->m_PEnvir = map.get();
    m->m_AddtoEnvirFlag = 2;
    // The destructor runs while the creature still refers to the map. It logs this for a live map
    // and stays silent once the map has ended.
    m.reset();
    EXPECT_EQ(log.Contains(">>释放时未移除坐标,dog,"), c.logged);
  }
}

TEST_F(CreatureObjectTest, StallKickAndGhost) {
  FakePlayer p;
  TestCreature player(CRET_PLAYER, &p);
  EXPECT_FALSE(player.CheckStall("骑马"));
  player.m_boStallFlag = true;
  // True means the action is blocked. The word passed in is set into the message, so callers hand
  // over only the name of the action.
  EXPECT_TRUE(player.CheckStall("骑马"));
  // A single message also shows that the first check, made without a stall, sent nothing.
  EXPECT_EQ(p.msgs, std::vector<std::string>{"摆摊期间不可骑马！"});
  // A player is closed through its player side with code 91 and does not become a ghost here. The
  // monster has no such side, so it is killed and made a ghost directly.
  player.KickException();
  EXPECT_EQ(p.closeCode, 91);
  EXPECT_FALSE(player.m_boGhost);
  TestCreature mon;
  mon.KickException();
  EXPECT_TRUE(mon.m_boDeath && mon.m_boGhost);
}

}  // namespace
}  // namespace quarn::test

namespace quarn::test {
namespace {

// The liveness set survives many births and deaths (its tables are rebuilt
// and replaced on the way) and never answers for a freed creature.
TEST_F(CreatureTest, LivenessThroughManyBirthsAndDeaths) {
  // These hundred live through all the rebuilds below, so each new table has to carry over the
  // entries that are still alive.
  std::vector<std::unique_ptr<TAnimalObject>> kept;
  for (int i = 0; i < 100; ++i) kept.push_back(std::make_unique<TAnimalObject>());
  for (int i = 0; i < 12000; ++i) {
    auto c = std::make_unique<TAnimalObject>();
    ASSERT_TRUE(ValidCret(c.get()));
    // Only the address is kept for the question. The allocator may give the same address to the
    // next creature, which must then count as alive again.
    const TBaseObject* gone = c.get();
    c.reset();
    ASSERT_FALSE(ValidCret(gone));
  }
  // A rebuild that lost an entry would show here as a live creature reported dead.
  for (auto& k : kept) EXPECT_TRUE(ValidCret(k.get()));
  EXPECT_FALSE(ValidCret(nullptr));
}

}  // namespace
}  // namespace quarn::test
