// A monster dies on its map's world thread while the creature that earned
// its loot stands on a map of another world thread: the death's drop roll
// and its other steps never read that creature there; one on the same
// thread takes part as before. The same holds for the last hitter between
// hits: a dead hitter here is forgotten, one there is kept until its time
// runs out and read for nothing else.
#include <atomic>
#include <memory>
#include <thread>

#include "CreatureMotionKit.h"
#include "DeathTestKit.h"
#include "config/ConfigStore.h"
#include "support/CaptureLog.h"
#include "world/creature/CreatureServices.h"
#include "world/maps/EnvirServices.h"

namespace quarn::test {
namespace {

// A killer as the drop rolls see a player: its drop rate is its own
// thread's to change.
class DeathThreadsKiller : public Mover, public IDropKiller {
 public:
  explicit DeathThreadsKiller(const std::string& name) : Mover(name) {}
  std::int32_t rate = 100;
  bool IsPlayer() const override { return true; }
  std::int32_t KillMonDropRate() const override { return rate; }
  std::int32_t MonDropRate() const override { return 0; }
  std::int32_t DropPoint() const override { return 0; }
  std::int32_t Level() const override { return 1; }
  std::string PickDropItemName() const override { return {}; }
  void SetPickDropItemName(const std::string&) override {}
  void SetTempBoolean(bool) override {}
  bool FuncNpcCall(const std::string&, const std::string&, void*) override { return false; }
  IVarActor* VarActor() override { return nullptr; }
};

// A victim whose run step's hitter check the test calls itself.
class DeathThreadsVictim : public Mover {
 public:
  using Mover::Mover;
  using TBaseObject::ClearLastHiter;
};

class DeathThreads : public TwoThreadWorldTest {
 protected:
  DeathThreadsVictim* VictimOn(TEnvirnoment* e, const std::string& name) {
    cretList.push_back(std::make_unique<DeathThreadsVictim>(name));
    auto* v = static_cast<DeathThreadsVictim*>(cretList.back().get());
    On(e, [&] {
      v->m_PEnvir = e;
      v->m_sMapName = e->sMapName;
      v->m_nCurrX = v->m_nCurrY = 10;
      e->AddToMap(10, 10, OS_MOVINGOBJECT, v);
    });
    return v;
  }
  DeathThreadsKiller* KillerOn(TEnvirnoment* e, const std::string& name) {
    cretList.push_back(std::make_unique<DeathThreadsKiller>(name));
    auto* k = static_cast<DeathThreadsKiller*>(cretList.back().get());
    On(e, [&] {
      k->m_PEnvir = e;
      k->m_sMapName = e->sMapName;
      k->m_nCurrX = k->m_nCurrY = 20;
      e->AddToMap(20, 20, OS_MOVINGOBJECT, k);
    });
    return k;
  }
  FakeDeathWorld deaths;
};

TEST_F(DeathThreads, TheDropRollReadsNoKillerOfAnotherThread) {
  struct Case {
    const char* what;
    bool remote;
  } cases[] = {{"killer on the victim's thread", false}, {"killer on another thread", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TEnvirnoment* killerMap = c.remote ? far : home;
    DeathThreadsKiller* killer = KillerOn(killerMap, std::string("k_") + (c.remote ? "far" : "home"));
    Mover* victim = Spawn(std::string("v_") + (c.remote ? "far" : "home"), home, 10, 10);
    IDropKiller* seen = nullptr;
    int rolls = 0;
    std::int32_t rateSeen = -1;
    deaths.roll = [&](TDropMonster&, IDropKiller* k) {
      ++rolls;
      seen = k;
      if (k) rateSeen = k->KillMonDropRate();  // as the real roll scales its chances
    };
    // Meanwhile the killer's own thread changes its drop rate.
    std::atomic<bool> died{false};
    std::thread rates([&] {
      for (int i = 0; !died.load() || i < 10; ++i)
        On(killerMap, [&] { killer->rate = 100 + i % 2; });
    });
    On(home, [&] {
      victim->m_ExpHitter = killer;
      victim->Die();
    });
    died = true;
    rates.join();
    EXPECT_EQ(rolls, 1);
    if (c.remote) {
      EXPECT_EQ(seen, nullptr);  // rolled without the killer's rates and labels
    } else {
      EXPECT_EQ(seen, static_cast<IDropKiller*>(killer));
      EXPECT_GE(rateSeen, 100);
    }
    deaths.roll = nullptr;
  }
}

TEST_F(DeathThreads, AHitterOnAnotherThreadIsNeitherReadNorForgottenBeforeItsTime) {
  struct Case {
    const char* what;
    bool remote;
  } cases[] = {{"dead hitter on the victim's thread", false}, {"dead hitter on another thread", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TEnvirnoment* hitterMap = c.remote ? far : home;
    Mover* hitter = Spawn(std::string("h_") + (c.remote ? "far" : "home"), hitterMap, 12, 12);
    DeathThreadsVictim* victim = VictimOn(home, std::string("hv_") + (c.remote ? "far" : "home"));
    On(hitterMap, [&] { hitter->m_boDeath = true; });
    // Meanwhile the hitter's own thread keeps its death and its owner up
    // to date (as its run steps and a mutiny do).
    std::atomic<bool> done{false};
    std::thread own([&] {
      for (int i = 0; !done.load() || i < 10; ++i)
        On(hitterMap, [&] {
          hitter->m_boDeath = true;
          hitter->m_rootOwner = hitter;
        });
    });
    bool keptLast = false, keptExp = false;
    On(home, [&] {
      victim->SetLastHiter(hitter);
      victim->ClearLastHiter();
      keptLast = victim->m_LastHiter == hitter;
      keptExp = victim->m_ExpHitter == hitter;
      // Its death reads the hitter only where it stands on this thread.
      victim->m_LastHiter = victim->m_ExpHitter = hitter;
      victim->Die();
    });
    done = true;
    own.join();
    EXPECT_EQ(keptLast, c.remote);
    EXPECT_EQ(keptExp, c.remote);
  }
}

// A player whose bag takes no more gold.
class CappedGoldPlayer : public MovePlayer, public IPlayerDeathSide {
 public:
  IPlayerDeathSide* DeathSide() override { return this; }
  bool IncGold(std::uint64_t, const std::string&) override {
    ++offers;
    return false;
  }
  std::atomic<int> offers{0};
};

// A monster's gold meant for the bag of a killer on another world thread:
// when the bag is full it falls on the ground by the monster, all of it,
// as it does for a killer on the monster's own thread.
TEST_F(DeathThreads, GoldAFullBagOnAnotherThreadRefusesFallsOnTheGround) {
  ConfigGuard cfg;
  cfg.Set([](TGameConfig& c) {
    c.boDropGoldToPlayBag = true;
    c.nMonOneDropGoldCount = 2000;
  });
  for (bool remote : {false, true}) {
    SCOPED_TRACE(remote ? "killer on another thread" : "killer on the monster's thread");
    CappedGoldPlayer side;
    TEnvirnoment* killerMap = remote ? far : home;
    Mover* killer = Spawn(std::string("gk_") + (remote ? "far" : "home"), killerMap, 30, 30, CRET_PLAYER, &side, false);
    const int mx = remote ? 28 : 8, my = 8;  // apart: each case counts its own piles
    Mover* mon = Spawn(std::string("gm_") + (remote ? "far" : "home"), home, mx, my, CRET_MON, nullptr, false);
    CaptureLog log;
    On(home, [&] {
      mon->m_nGold = 4500;
      mon->ScatterGolds(killer);
    });
    On(far, [] {});   // the bag's answer
    On(home, [] {});  // and what came back of it
    std::int64_t ground = 0;
    On(home, [&] {
      for (int x = mx - 6; x <= mx + 6; ++x)
        for (int y = my - 6; y <= my + 6; ++y) {
          TMapCellinfo* c = home->GetMapCellInfo(x, y);
          if (!c || !c->ObjList) continue;
          for (TOSObject* e : *c->ObjList)
            if (e && e->btType == OS_ITEMOBJECT && e->Item()->Name == "金币") ground += e->Item()->Count;
        }
    });
    EXPECT_EQ(side.offers.load(), 1);
    EXPECT_EQ(ground, 4500);
    EXPECT_EQ(mon->m_nGold, 0u);
    EXPECT_FALSE(log.Contains("did not fit"));
  }
}

// A guild as the team fight sees it.
class TeamFightGuild final : public ICreatureGuild {
 public:
  explicit TeamFightGuild(std::string name) : m_name(std::move(name)) {}
  bool IsClosed() const override { return false; }
  std::string GuildName() const override { return m_name; }
  void TeamFightWhoDead(const std::string&) override { ++deaths; }
  void TeamFightWhoWinPoint(const std::string&, std::int32_t nPoint) override { points += nPoint; }
  std::int32_t ContestPoint() const override { return points; }
  std::atomic<int> deaths{0};
  std::atomic<std::int32_t> points{0};

 private:
  std::string m_name;
};

// A team-fight kill by a hitter on another world thread: the hitter's
// guild wins on the hitter's thread and the victim's map hears the score
// on its own thread, once.
TEST_F(DeathThreads, ATeamFightKillFromAnotherThreadScoresThereAndCriesHere) {
  TeamFightGuild red("Red"), blue("Blue");
  std::atomic<int> cries{0};
  std::string line;
  std::atomic<bool> onHome{false};
  EnvirServices().CryCry = [&](TEnvirnoment* e, std::uint16_t, std::int32_t, std::int32_t, std::int32_t, std::uint8_t,
                               std::uint8_t, const std::string& m, const std::string&, TCellCreature*) {
    if (e != home) return;
    line = m;
    onHome = home->OnOwnerThread();
    ++cries;
  };
  struct Unhook {
    ~Unhook() { EnvirServices().CryCry = nullptr; }
  } unhook;
  Mover* killer = Spawn("tf_killer", far, 20, 20, CRET_MON, nullptr, false);
  Mover* victim = Spawn("tf_victim", home, 10, 10, CRET_MON, nullptr, false);
  On(far, [&] { killer->m_MyGuild = &red; });
  On(home, [&] {
    home->Flag.boFight3Zone = true;
    victim->m_MyGuild = &blue;
    victim->m_LastHiter = killer;
    victim->Die();
  });
  On(far, [] {});   // the win on the hitter's thread
  On(home, [] {});  // the line on the victim's
  On(home, [&] { home->Flag.boFight3Zone = false; });
  EXPECT_EQ(blue.deaths.load(), 1);
  EXPECT_EQ(red.points.load(), 100);
  EXPECT_EQ(cries.load(), 1);
  EXPECT_TRUE(onHome.load());
  EXPECT_EQ(line, "- Red:100  Blue:0");
}

}  // namespace
}  // namespace quarn::test
