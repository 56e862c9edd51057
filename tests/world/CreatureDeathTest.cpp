// Death, revival and ghosts: who gets the kill, what an immortal ignores,
// the fenced sections, revival and the no-revival circle, and MakeGhost
// across world threads.
#include <gtest/gtest.h>

#include <atomic>

#include "DeathTestKit.h"
#include "config/ConfigStore.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/GameCodes.h"
#include "support/CaptureLog.h"
#include "world/creature/CreatureServices.h"
#include "world/maps/EnvirServices.h"
#include "world/thread/EnvirThread.h"

namespace quarn::test {
namespace {

// Each test gets a fresh 30 by 30 map. SetUp builds it after the base fixture is ready and
// TearDown frees it before the base fixture goes. Creatures are locals of the test body, so they
// are destroyed before TearDown runs, while the map still exists. The config guard and the fake
// death world are members and span both steps.
class DeathTest : public CreatureTest {
 protected:
  void SetUp() override {
    CreatureTest::SetUp();
    map = MakeOpenMap(30, 30);
  }
  // A creature's place is held twice, in its own fields and in the map's cell list, and both must
  // agree, so this sets the two together. HP starts at 100 of 100, which lets a test tell an
  // untouched creature from a dead one at 0.
  void Put(TBaseObject& c, int x, int y) {
    c.m_PEnvir = map.get();
    c.m_sMapName = map->sMapName;
    c.m_nCurrX = x;
    c.m_nCurrY = y;
    map->AddToMap(x, y, OS_MOVINGOBJECT, &c);
    c.Abil().SetMaxHp(100);
    c.Abil().SetHp(100);
  }
  void TearDown() override {
    map.reset();
    CreatureTest::TearDown();
  }
  ConfigGuard cfg;
  FakeDeathWorld dw;
  std::unique_ptr<TEnvirnoment> map;
};

TEST_F(DeathTest, ImmortalIgnoresDie) {
  DeathCreature mon;
  Put(mon, 5, 5);
  mon.m_boSuperMan = true;
  // The bag holds a defined item so that a scatter would have something to drop. The size check at
  // the end would show it missing.
  mon.Bag(1);
  dw.Def(1, "Potion");
  mon.Die();
  EXPECT_FALSE(mon.m_boDeath);
  EXPECT_EQ(mon.Abil().GetHP(), 100);
  EXPECT_TRUE(mon.notices.empty());
  EXPECT_EQ(mon.Owned().m_ItemList.size(), 1u);
}

// The credit for one kill is split here: the 500 experience goes to the player behind the pet,
// while the kill itself is counted on the pet.
TEST_F(DeathTest, PetKillGivesTheOwnerExperienceAndThePetAKill) {
  DeathPlayer owner;
  DeathCreature player(CRET_PLAYER, &owner), pet, mon;
  Put(player, 2, 2);
  Put(pet, 3, 3);
  Put(mon, 4, 4);
  // Both the direct master and the root owner point to the player, so the test holds whichever of
  // the two links the credit follows.
  pet.m_Master = &player;
  pet.m_rootOwner = &player;
  mon.m_dwFightExp = 500;
  mon.SetLastHiter(&pet);  // the pet's hits count for its owner
  mon.Die();
  EXPECT_TRUE(mon.m_boDeath);
  EXPECT_EQ(owner.killMon, mon.m_sCharName);
  EXPECT_EQ(owner.exp, 500);
  EXPECT_TRUE(owner.expWithPet);
  EXPECT_EQ(pet.m_nSlaveCurLvKills, 1);
  EXPECT_NE(std::find(owner.calls.begin(), owner.calls.end(), "@KillMon"), owner.calls.end());
  EXPECT_EQ(mon.Abil().GetHP(), 0);
  ASSERT_FALSE(mon.notices.empty());
  // Only the last notice is compared, since others may come before it. Its second value is the HP
  // of 0.
  EXPECT_EQ(mon.notices.back(), std::make_pair(0, std::int64_t{0}));
}

TEST_F(DeathTest, SlaveKilledByAPlayerGivesNoExperienceAndRunsKillSlave) {
  DeathPlayer killerSide, masterSide;
  DeathCreature killer(CRET_PLAYER, &killerSide), master(CRET_PLAYER, &masterSide), slave;
  Put(killer, 2, 2);
  Put(master, 6, 6);
  Put(slave, 4, 4);
  slave.m_Master = &master;
  slave.m_rootOwner = &master;
  slave.m_dwFightExp = 500;
  // The link between master and slave is kept on both sides, and setting m_Master does not fill
  // the master's list, so the test does it by hand.
  master.m_SlaveList.push_back(&slave);
  slave.SetLastHiter(&killer);
  slave.Die();
  // The slave is worth 500, as the monster in the test before, so a result of 0 comes from its
  // having a master and not from a missing value.
  EXPECT_EQ(killerSide.exp, 0);
  EXPECT_EQ(killerSide.killSlave, slave.m_sCharName);
  EXPECT_NE(std::find(killerSide.calls.begin(), killerSide.calls.end(), "@KillSlave"), killerSide.calls.end());
  EXPECT_NE(std::find(masterSide.calls.begin(), masterSide.calls.end(), "@SelfKillSlave"), masterSide.calls.end());
  EXPECT_EQ(masterSide.slavebb, slave.m_sCharName);
  EXPECT_EQ(slave.m_Master, nullptr);  // every slave but a hero loses its master
  // The pointer is cleared, so the name is stored as text. GetShowName can still show it on the
  // dead body, as in "Dog(Ann)".
  EXPECT_EQ(slave.m_sDieMonMasterName, master.m_sCharName);
}

// A player's death reaches the game log with its last hitter (none when
// nobody hit it); a monster's death does not.
TEST_F(DeathTest, APlayersDeathGoesToTheGameLogWithItsLastHitter) {
  DeathPlayer side, otherSide;
  DeathCreature p(CRET_PLAYER, &side), q(CRET_PLAYER, &otherSide), mon;
  Put(p, 2, 2);
  Put(q, 8, 8);
  Put(mon, 3, 3);
  p.SetLastHiter(&mon);
  p.Die();
  // Nobody was set as the last hitter of q, which gives the second record its null.
  q.Die();
  mon.Die();
  // Three creatures die but two records are expected, in the order of the Die calls. The ASSERT
  // stops the test before the indexing below could run past the end.
  ASSERT_EQ(dw.humDies.size(), 2u);
  EXPECT_EQ(dw.humDies[0], std::make_pair(static_cast<TBaseObject*>(&p), static_cast<TBaseObject*>(&mon)));
  EXPECT_EQ(dw.humDies[1], std::make_pair(static_cast<TBaseObject*>(&q), static_cast<TBaseObject*>(nullptr)));
}

// Death does not zero these times itself. It cuts them from 5000 to 1 and so leaves the ending to
// the usual expiry pass.
TEST_F(DeathTest, DyingStatusesEndAtTheNextExpiryPass) {
  DeathCreature mon;
  Put(mon, 5, 5);
  for (int i : {POISON_STONE, STATE_STONE, BUFF_SILENCE, POISON_LOWATTACK}) mon.m_wStatusTimeArr[i] = 5000;
  mon.m_wStatusTimeArr[STATE_DEFENCEUP] = 5000;  // not a status death ends
  // Set to a value other than 0 so that the check at the end proves Die clears it.
  mon.m_nIncHealth = 50;
  mon.Die();
  for (int i : {POISON_STONE, STATE_STONE, BUFF_SILENCE, POISON_LOWATTACK}) EXPECT_EQ(mon.m_wStatusTimeArr[i], 1) << i;
  EXPECT_EQ(mon.m_wStatusTimeArr[STATE_DEFENCEUP], 5000);
  EXPECT_EQ(mon.m_nIncHealth, 0);
}

// The case of -5 shows that anything at or below zero counts as no HP, not just 0 itself: 0 and -5
// both give 14, while 30 is kept.
TEST_F(DeathTest, ReAliveKeepsHpOrGivesFourteen) {
  struct Case {
    std::int64_t hp, expected;
  } cases[] = {{0, 14}, {-5, 14}, {30, 30}};
  for (auto k : cases) {
    DeathCreature mon;
    Put(mon, 5, 5);
    mon.m_boDeath = true;
    mon.Abil().SetHp(k.hp);
    mon.ReAlive();
    EXPECT_FALSE(mon.m_boDeath);
    EXPECT_EQ(mon.Abil().GetHP(), k.expected);
    // The creature leaves its cell before it goes out of scope, so the next case starts with cell
    // 5,5 free.
    map->DeleteFromMap(5, 5, OS_MOVINGOBJECT, &mon);
  }
}

TEST_F(DeathTest, RevivedPlayerLeavesTheNoRevivalCircle) {
  map->Flag.nNoReviveX = 15;
  map->Flag.nNoReviveY = 15;
  map->Flag.nNoReviveR = 10;
  DeathPlayer side;
  DeathCreature p(CRET_PLAYER, &side);
  Put(p, 20, 15);  // 5 cells from the centre
  p.OnReAlive();
  TProcessMessage m;
  // OnReAlive does not move the player at once but queues a map move, so the target cell is read
  // from the message.
  ASSERT_TRUE(TakeMessage(p, m));
  EXPECT_EQ(m.wIdent, RM_CDM_MAPMOVE);
  // Distance is the larger of the two axis offsets. With centre 15,15 and radius 10 the target
  // must lie 1 to 3 cells past the edge: 26,15 gives 11 and 15,28 gives 13. Both still fit on the
  // 30 by 30 map.
  const std::int64_t d = std::max(std::abs(m.nParam1 - 15), std::abs(m.nParam2 - 15));
  EXPECT_GE(d, 11);
  EXPECT_LE(d, 13);
  // Outside the circle nothing is queued.
  DeathCreature q(CRET_PLAYER, &side);
  // Cell 2,2 is 13 away on both axes, which is more than the radius of 10.
  Put(q, 2, 2);
  q.OnReAlive();
  EXPECT_EQ(q.Msg().Count(), 0);
}

TEST_F(DeathTest, AFailingSectionIsLoggedAndTheNextRuns) {
  DeathCreature mon;
  Put(mon, 5, 5);
  // The fake roll throws from inside one section of Die. If the exception left Die, the test would
  // fail at the call and never reach the checks.
  dw.roll = [](TDropMonster&, IDropKiller*) { throw std::runtime_error("roll failed"); };
  CaptureLog log;
  mon.Die();
  EXPECT_TRUE(log.Contains("[Exception] TBaseObject::Die 3"));
  EXPECT_TRUE(mon.m_boDeath);
}

// A guild as the team fight sees it: counts deaths and points.
class TeamGuild final : public ICreatureGuild {
 public:
  explicit TeamGuild(std::string name) : m_name(std::move(name)) {}
  bool IsClosed() const override { return false; }
  std::string GuildName() const override { return m_name; }
  void TeamFightWhoDead(const std::string& sName) override { deaths.push_back(sName); }
  // Points add up, so ContestPoint already includes a win when it is read afterwards. That is how
  // a guild at 100 shows 200 in the cry.
  void TeamFightWhoWinPoint(const std::string& sName, std::int32_t nPoint) override {
    winners.push_back(sName);
    points += nPoint;
  }
  std::int32_t ContestPoint() const override { return points; }
  std::vector<std::string> deaths, winners;
  std::int32_t points = 0;

 private:
  std::string m_name;
};

// A death on a team-fight map: the victim's guild counts it; only when both
// sides have a guild does the killer's guild win 100 points and the map hear
// the score, shouted at the victim's cell far across the map.
TEST_F(DeathTest, TeamFightScoresOnlyBetweenTwoGuildsAndCriesTheScore) {
  struct Cry {
    std::uint16_t ident;
    int x, y, wide, f, b;
    std::string msg;
  };
  std::vector<Cry> cries;
  // The hook holds references to locals of this test. The guard clears it even when an ASSERT
  // returns early, and since it is declared after the vector it is destroyed first, so the hook is
  // gone before the vector is.
  struct Unhook {
    ~Unhook() { EnvirServices().CryCry = nullptr; }
  } unhook;
  EnvirServices().CryCry = [&](TEnvirnoment* e, std::uint16_t id, std::int32_t x, std::int32_t y, std::int32_t w,
                               std::uint8_t f, std::uint8_t b, const std::string& m, const std::string&,
                               TCellCreature*) {
    if (e == map.get()) cries.push_back({id, x, y, w, f, b, m});
  };
  // The two colours differ so that a swap of foreground and background would show.
  g_DataConfig.Modify([](TGameConfig& c) {
    c.btCryMsgFColor = 7;
    c.btCryMsgBColor = 9;
  });
  map->Flag.boFight3Zone = true;
  // One row is one death. A victim without a guild is also made a monster instead of a player, and
  // a null cry means that no score may be heard.
  struct Row {
    const char* what;
    bool victimGuild, killerGuild, hit;
    std::size_t deaths;
    int winnerPoints;
    const char* cry;
  };
  const Row rows[] = {
      {"a monster without a guild", false, true, true, 0, 0, nullptr},
      {"both in guilds", true, true, true, 1, 100, "- Red:200  Blue:0"},
      {"a killer without a guild", true, false, true, 1, 0, nullptr},
      {"nobody hit", true, true, false, 1, 0, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    cries.clear();
    TeamGuild red("Red"), blue("Blue");
    // The earlier 100 points prove that the cry gives the total, Red:200, and not just the points
    // of this kill. The check below subtracts them again.
    red.points = 100;  // won before
    DeathPlayer ks, vs;
    DeathCreature killer(CRET_PLAYER, &ks), victim(r.victimGuild ? CRET_PLAYER : CRET_MON, &vs);
    Put(killer, 3, 3);
    Put(victim, 12, 14);
    killer.m_sCharName = "Kay";
    victim.m_sCharName = "Vee";
    if (r.killerGuild) killer.m_MyGuild = &red;
    if (r.victimGuild) victim.m_MyGuild = &blue;
    if (r.hit) victim.SetLastHiter(&killer);
    victim.Die();
    // This count goes up in every row, also for the monster and when nobody hit the victim, so it
    // does not depend on guilds.
    EXPECT_EQ(victim.m_nFightZoneDieCount, 1);
    EXPECT_EQ(blue.deaths.size(), r.deaths);
    EXPECT_EQ(red.points - 100, r.winnerPoints);
    if (r.cry == nullptr) {
      EXPECT_TRUE(cries.empty());
      continue;
    }
    EXPECT_EQ(red.winners, std::vector<std::string>{"Kay"});
    EXPECT_EQ(blue.deaths, std::vector<std::string>{"Vee"});
    ASSERT_EQ(cries.size(), 1u);
    EXPECT_EQ(cries[0].ident, RM_CRY);
    EXPECT_EQ(cries[0].msg, r.cry);
    EXPECT_EQ(std::make_pair(cries[0].x, cries[0].y), std::make_pair(12, 14));
    EXPECT_EQ(cries[0].wide, 1000);
    EXPECT_EQ(std::make_pair(cries[0].f, cries[0].b), std::make_pair(7, 9));
  }
}

// A creature that counts its own finalize.
class FinalizeCount : public DeathCreature {
 public:
  // Counts the call and then passes it on, so the rest of the ghosting works as usual.
  void finalize() override {
    ++finalized;
    DeathCreature::finalize();
  }
  int finalized = 0;
};

TEST_F(DeathTest, MakeGhostTwiceGhostsOnce) {
  FinalizeCount mon;
  Put(mon, 5, 5);
  // The handle is copied while the creature still lives, so the same handle can be looked up again
  // after MakeGhost.
  const TObjNodeInfor id = mon.FStru;
  ASSERT_EQ(G_CretIdent->GetObj(id), &mon);
  mon.MakeGhost();
  EXPECT_EQ(mon.finalized, 1) << "the creature's own finalize";
  EXPECT_EQ(G_CretIdent->GetObj(id), nullptr) << "its handle resolves to nothing";
  EXPECT_TRUE(mon.m_boGhost);
  EXPECT_EQ(mon.m_BaseObjectGhostFlag, 5);
  EXPECT_EQ(map->GetXYObjCount(5, 5, 0), 0);  // off its cell
  const Tick first = mon.m_dwGhostTick;
  // The clock moves on so that a second stamp of the ghost tick would differ from the first.
  clock.Advance(10);
  mon.MakeGhost();
  EXPECT_EQ(mon.m_dwGhostTick, first);
  EXPECT_EQ(mon.finalized, 1);
  EXPECT_TRUE(ValidCret(&mon));  // a ghost stays valid until it is freed
}

// MakeGhost from another thread: posted to the map's own
// world thread and run there, once.
class GhostWatch : public DeathCreature {
 public:
  // The ghost flag is read on the map's own thread only.
  void MakeGhost() override {
    // Counts by calling thread before passing on. A call on the home thread counts only while the
    // creature is no ghost yet, so of two posted calls the first counts and the second does not. A
    // thread outside any pool counts nowhere.
    TThreadPool* cur = TThreadPool::CurrentPool();
    if (cur == home && !m_boGhost) ++runsOnHome;
    if (cur != home && cur != nullptr) ++postsFromOther;
    TBaseObject::MakeGhost();
  }
  TThreadPool* home = nullptr;
  std::atomic<int> runsOnHome{0}, postsFromOther{0};
};

// There is no fixture here, so the test sets up the identity tables, the liveness check and the
// ready flag itself, and takes them down in reverse order. The inner block ends first, so
// creature, threads and map are gone before the tables are freed.
TEST(MakeGhostThreads, RunsOnceOnTheMapsWorldThread) {
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallCreatureLiveness();
  boStartReady = true;
  {
    auto map = MakeOpenMap(10, 10, "G");
    TEnvirThread home(1), other(2);
    home.AddMap(map.get());
    map->m_ehr = &home;
    home.StartRun();
    other.StartRun();
    GhostWatch mon;
    mon.home = &home;
    mon.m_PEnvir = map.get();
    mon.m_sMapName = "G";
    mon.m_nCurrX = mon.m_nCurrY = 3;
    // Makes the test thread wait until both calls have returned on the other thread, so the count
    // of 2 is final when it is read.
    std::promise<void> posted;
    other.Async([&] {
      mon.MakeGhost();
      mon.MakeGhost();
      posted.set_value();
    });
    posted.get_future().wait();
    EXPECT_EQ(mon.postsFromOther.load(), 2);  // both only posted
    // A task may run at an idle tick just before the posted message: ask
    // again (bounded) until it has been handled.
    bool ghost = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The flag is a plain field, so it is read inside a task on the home thread and handed back
    // through a promise. The limit of 30 seconds turns a lost message into a failed check instead
    // of an endless loop.
    while (!ghost && std::chrono::steady_clock::now() < until) {
      std::promise<bool> g;
      home.Async([&] { g.set_value(mon.m_boGhost); });
      ghost = g.get_future().get();
    }
    EXPECT_TRUE(ghost);
    // Both threads are stopped before the plain fields of the creature are read here and before it
    // is destroyed.
    home.Stop();
    other.Stop();
    EXPECT_EQ(mon.runsOnHome.load(), 1);
    EXPECT_EQ(mon.m_BaseObjectGhostFlag, 5);
    // The map is declared first and so outlives the thread object. Its pointer is cleared before
    // that thread goes.
    map->m_ehr = nullptr;
  }
  boStartReady = false;
  RemoveCreatureLiveness();
  FreeObjIdents();
}

}  // namespace
}  // namespace quarn::test
