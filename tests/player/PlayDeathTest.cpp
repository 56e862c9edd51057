// A real player dies on one world thread while its killer stands on
// another: gold falls in piles, the anti-drop charm keeps the bag, the
// killer's points and labels run on the killer's own thread; a monster the
// same killer brings down gives its experience and "@KillMon" there too.
#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>
#include <type_traits>

#include "PlayerTestKit.h"
#include "config/ConfigStore.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/PlayerParts.h"
#include "support/MapFiles.h"
#include "support/TempDir.h"
#include "world/CreatureMotionKit.h"
#include "world/DeathTestKit.h"
#include "world/abil/MyAbil.h"
#include "world/maps/MapFlag.h"
#include "world/maps/MapManager.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

// Index 1 goes to the gold currency in SetUp, so these four stay clear of it. The worn charm,
// ring, gem and blade are told apart by these indices in the item tables and by name on the
// ground.
constexpr std::int32_t kDeathCharm = 3001, kDeathRing = 3002, kDeathGem = 3003, kDeathBlade = 3004;

// Saves are dropped (nothing here leaves the world).
class DeathNoSaves final : public IWorldSubsystems {
 public:
  // The world reaches this object through a global pointer that the constructor sets and the
  // destructor clears, so it has to live for as long as the world threads run. The fixture stops
  // them in TearDown, before its members go.
  DeathNoSaves() { SetWorldSubsystems(this); }
  ~DeathNoSaves() override { SetWorldSubsystems(nullptr); }
  void AddToSaveRcdList(std::unique_ptr<TSaveRcd>) override {}
};

// The function NPC of every map: which player ran which label on which thread.
class DeathThreadNpc final : public IWorldNpc {
 public:
  std::string CharName() const override { return "fn"; }
  void GotoLable(IWorldPlayer*, const std::string&) override {}
};

// Takes the place of the label runner for players and notes who ran what and where. Two world
// threads write to it while the test thread reads, so the list is touched under the mutex. Both
// NPC lookups give the same NPC for either map, which leaves the thread id as the proof of where a
// label ran.
class DeathScriptHost final : public IPlayerScriptHost {
 public:
  TScriptValue CallLua(IWorldNpc*, TPlayObject*, const std::string&, const std::vector<std::string>&) override {
    return {};
  }
  DeathScriptHost() { SetPlayerScriptHost(this); }
  ~DeathScriptHost() override { SetPlayerScriptHost(nullptr); }
  IWorldNpc* FunctionNpcOf(TEnvirnoment*) override { return &npc; }
  IWorldNpc* ManageNpcOf(TEnvirnoment*) override { return &npc; }
  void GotoLable(IWorldNpc*, TPlayObject* player, const std::string& label) override {
    std::lock_guard<std::mutex> g(mu);
    // The experience is copied at this moment, on the thread that runs the label. A later read
    // could not tell whether the experience came before the label or after it.
    runs.push_back({player->m_sCharName, label, std::this_thread::get_id(), player->Abil().m_Abil.Exp});
  }
  struct Run {
    std::string who, label;
    std::thread::id thread;
    std::int64_t exp;  // the player's experience when the label ran
  };
  // Hands back copies made under the lock, so a caller can walk the result while world threads go
  // on adding runs. Runs pile up for the whole test and are not cleared between rounds, which is
  // why callers also match the player's name.
  std::vector<Run> Of(const std::string& label) {
    std::lock_guard<std::mutex> g(mu);
    std::vector<Run> out;
    for (const Run& r : runs)
      if (r.label == label) out.push_back(r);
    return out;
  }
  DeathThreadNpc npc;
  std::mutex mu;
  std::vector<Run> runs;
};

// Polls f every 2 ms until it holds or the limit passes. f can run many times, so it must be
// harmless to repeat.
template <class F>
bool DeathWaitFor(F f, std::chrono::seconds limit = 30s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (f()) return true;
    std::this_thread::sleep_for(2ms);
  }
  // One last look after the deadline, so a condition that came true during the final sleep still
  // counts.
  return f();
}

class PlayDeath : public ::testing::Test {
 protected:
  void SetUp() override {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    InstallPlayerCore();
    cfg.Set([](TGameConfig& c) {
      c.sHomeMap = "D1";
      c.nHomeX = 10;
      c.nHomeY = 10;
      c.dwSaveHumanRcdTime = 600000;
      c.boDieDropGold = true;
      c.boDieScatterBag = true;
      // This is the most gold one pile takes: the victim's 4,500 must fall as 2,000, 2,000 and
      // 500.
      c.nMonOneDropGoldCount = 2000;
      c.nKuafuServer = 0;
      c.boKillByHumanDropUseItem = true;
      c.dwSpiritKillByHumDropNum = 1;  // one protective piece may go per death
      c.nHumMaxDropCount = 1;
      c.boMapEvent = false;
      c.boMonSayMsg = false;
      c.nDropPlayLevel = 0;
      c.nMaxLevel = 0;
    });
    dir.Write("Map/D1.map", MapFileBytes(OpenMapRows(60, 60)));
    dir.Write("Map/D2.map", MapFileBytes(OpenMapRows(60, 60)));
    mm.SetProgramDir(dir.path());
    // The thread list has to be in place before the maps are added, because each map is tied to a
    // world thread when it is made.
    mm.SetThreadList(&threads);
    d1 = mm.AddMapInfo("D1", "D1", "first", 1, TMapFlag{});
    d2 = mm.AddMapInfo("D2", "D2", "second", 2, TMapFlag{});
    ASSERT_NE(d1, nullptr);
    ASSERT_NE(d2, nullptr);
    // With one shared thread, the thread comparisons in the tests would hold or fail without
    // saying anything about where the work ran.
    ASSERT_NE(d1->m_ehr, d2->m_ehr);
    SetEnvirMapManager(&mm);
    Def(1, "金币", 41, 0);  // the gold currency
    // The charm (worn slot 60, shape 2), a ring that always falls and a gem.
    Def(kDeathCharm, "防爆符", 2, 2);
    Def(kDeathRing, "戒指", 22, 0).Article = "7";
    Def(kDeathGem, "宝石", 7, 0);
    Def(kDeathBlade, "护身刀", 5, 31).Article = "7";  // a protective piece that always falls
    // The tables are handed over here, so each Def call has to come before this line.
    mgr.Publish(std::move(tables));
    SetItemManager(&mgr);
    boStartReady = true;
  }
  // The world threads stop first, so none of them is still using a player or a monster while it is
  // freed. The players go back through the factory that made them, and the global pointers are
  // cleared only once the objects are gone.
  void TearDown() override {
    threads.StopAll();
    boStartReady = false;
    for (IEnginePlayer* e : made) PlayerFactory().FreePlayer(e);
    monsters.clear();
    FreeNonePlayObjects();
    threads.list.clear();
    SetItemManager(nullptr);
    SetEnvirMapManager(nullptr);
    SetWorldPlayerLiveness(nullptr);
    RemoveCreatureLiveness();
    FreeObjIdents();
  }
  // Enters an item twice, in the fake world and in the real item tables, so both sides know the
  // same index, name, mode and shape. The returned reference lets SetUp add further fields such as
  // Article.
  TItem& Def(std::int32_t idx, const std::string& name, std::uint16_t stdMode, std::uint32_t shape) {
    dw.Def(idx, name, stdMode, shape);
    auto d = std::make_unique<TItem>();
    d->nIdx = idx;
    d->Name = name;
    d->StdMode = stdMode;
    d->Shape = shape;
    // Taken before the move, since d is null afterwards. The item itself stays at the same address
    // on the heap, so the reference remains good while the tables own it.
    TItem& ref = *d;
    tables->m_ItemList.add(std::move(d));
    return ref;
  }
  static TThreadPool& PoolOf(TEnvirnoment* e) { return *e->m_ehr->WorkerPool(); }
  template <class F>
  auto On(TEnvirnoment* e, F f) {
    // The caller blocks until f has run on the map's world thread. That is why the lambdas here
    // and those of the tests can capture locals by reference, and why creature state can be read
    // without a lock.
    std::promise<decltype(f())> p;
    // A promise of void takes no argument in set_value, so a function without a result is run
    // first and signalled separately.
    if constexpr (std::is_void_v<decltype(f())>) {
      PoolOf(e).Async([&] {
        f();
        p.set_value();
      });
    } else {
      PoolOf(e).Async([&] { p.set_value(f()); });
    }
    return p.get_future().get();
  }
  // A loaded character made into a player by the factory, entered on its map.
  TPlayObject* Enter(const std::string& name, const std::string& map, std::int32_t socket) {
    // The account and user names are built from the character name, so two characters with
    // different names never share them: "Hunter" gives "u_Hunter" and "acc_Hunter".
    TUserOpenInfo info = CharacterOpenInfo({"u_" + name, "acc_" + name, name, map, 30, 30, "D1", 10, 10, 20, 300});
    info.LoadUser.nSocket = socket;
    info.LoadUser.nGSocketIdx = socket;
    IEnginePlayer* e = PlayerFactory().MakeNewHuman(info);
    EXPECT_NE(e, nullptr);
    if (!e) return nullptr;
    // Noted before the start and the waits, so TearDown frees the player even when a later step
    // fails.
    made.push_back(e);
    PlayerFactory().StartHuman(e);
    TPlayObject* p = e->AsPlayObject();
    // The login goes in two steps. The notice must have started before its answer is queued, and
    // the logon tick shows that the answer was taken. Both ticks belong to the world thread, so
    // they are polled there and not read from the test thread.
    EXPECT_TRUE(DeathWaitFor([&] { return On(p->m_PEnvir, [&] { return p->m_dwNoticeStartTick != 0; }); }));
    e->QueueMsg(CM_LOGINNOTICEOK, 0, 0, 0, 0, "", 0);
    EXPECT_TRUE(DeathWaitFor([&] { return On(p->m_PEnvir, [&] { return p->m_dwLogonTick != 0; }); }));
    return p;
  }
  // Builds an undamaged item with its make index in both forms: 7100 is also stored as the text
  // "0_7100". Callers pass a different number for each item, so no two items of a test share an
  // identity.
  std::unique_ptr<TUserItem> Item(std::int32_t idx, std::int64_t mi) {
    auto it = std::make_unique<TUserItem>();
    it->SetwIndex(idx);
    it->SetMakeIndex(mi);
    it->SetsMakeIndex("0_" + std::to_string(mi));
    it->SetDura(1000);
    it->DuraMax = 1000;
    return it;
  }
  // Ground of a map: gold piles and item names.
  struct Ground {
    std::vector<std::int64_t> piles;
    std::vector<std::string> items;
  };
  // Walks all 60 x 60 cells on the map's own thread, so nothing on that map moves during the
  // count. The bounds repeat the size written by SetUp and must change with it.
  Ground GroundOf(TEnvirnoment* e) {
    return On(e, [&] {
      Ground g;
      for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 60; ++y) {
          TMapCellinfo* c = e->GetMapCellInfo(x, y);
          // A cell that holds nothing may have no list at all.
          if (!c || !c->ObjList) continue;
          for (TOSObject* o : *c->ObjList) {
            if (!o || o->btType != OS_ITEMOBJECT) continue;
            // Gold is told from other items by the name given to index 1, and its Count is the
            // size of the pile. Other items are kept by name alone.
            if (o->Item()->Name == "金币")
              g.piles.push_back(o->Item()->Count);
            else
              g.items.push_back(o->Item()->Name);
          }
        }
      // Sorted by size, so the result does not depend on which cells the piles fell in.
      std::sort(g.piles.begin(), g.piles.end());
      return g;
    });
  }
  std::thread::id ThreadIdOf(TEnvirnoment* e) {
    return On(e, [] { return std::this_thread::get_id(); });
  }

  ConfigGuard cfg;
  FakeDeathWorld dw;
  CaptureGate gate;
  DeathNoSaves saves;
  DeathScriptHost host;
  TempDir dir;
  WorldThreads threads;  // one per map server number, made on demand
  TMapManager mm;
  TEnvirnoment* d1 = nullptr;
  TEnvirnoment* d2 = nullptr;
  TItemMagange mgr;
  std::unique_ptr<TItemTables> tables = std::make_unique<TItemTables>();
  // Plain pointers: the players belong to the factory, and TearDown gives them back one by one.
  std::vector<IEnginePlayer*> made;
  std::vector<std::unique_ptr<DeathCreature>> monsters;
};

TEST_F(PlayDeath, GoldFallsInPilesTheCharmKeepsTheBagAndTheKillersLabelsRunOnItsThread) {
  // Both rounds share one fixture, so the second one meets the ground, labels and logs of the
  // first. Names, sockets and make indices differ by round to keep the two apart.
  for (const bool charm : {false, true}) {
    SCOPED_TRACE(charm ? "with the charm" : "without the charm");
    const std::string sfx = charm ? "C" : "N";
    TPlayObject* killer = Enter("Killer" + sfx, "D2", charm ? 11 : 21);
    TPlayObject* victim = Enter("Victim" + sfx, "D1", charm ? 12 : 22);
    ASSERT_TRUE(killer && victim);
    ASSERT_EQ(victim->m_PEnvir, d1);
    ASSERT_EQ(killer->m_PEnvir, d2);
    const std::thread::id killerThread = ThreadIdOf(d2), victimThread = ThreadIdOf(d1);
    ASSERT_NE(killerThread, victimThread);
    // The drops of the first round still lie on this map in the second, so the checks below
    // compare with this count and not with an empty ground.
    const Ground before = GroundOf(d1);
    // The whole death is set up and run on the victim's thread. A failed ASSERT in here leaves
    // only the lambda, not the test.
    On(d1, [&] {
      ASSERT_TRUE(victim->IncGold(4500, "test"));
      auto ring = Item(kDeathRing, 7100 + (charm ? 1 : 0));
      ASSERT_TRUE(victim->Bagt().AddItemEx(ring));
      // The blade is worn and the ring is carried, so the round without the charm covers a drop
      // from the body as well as one from the bag.
      victim->Bodyt().Getpm_UseItems()[U_WEAPON] = Item(kDeathBlade, 7400 + (charm ? 1 : 0));
      if (charm) victim->Bodyt().Getpm_UseItems()[U_SPEQUIP] = Item(kDeathCharm, 7200);
      // The killer hit last (its thread keeps it; only its identity is read here).
      victim->SetLastHiter(killer);
      victim->Abil().SetHp(0);
      victim->Die();
    });
    // On returns once Die has finished on the victim's thread, but the killer's share runs on
    // another thread and may come later, so its label is polled for. The name is matched because
    // the first round left a "@KillPlay" of its own.
    ASSERT_TRUE(DeathWaitFor([&] {
      for (const auto& r : host.Of("@KillPlay"))
        if (r.who == killer->m_sCharName) return true;
      return false;
    }));
    // The victim's side, read on its thread.
    const auto [gold, bagCount, charmLeft, bladeLeft] = On(d1, [&] {
      return std::make_tuple(victim->m_nGold, victim->Bagt().GetCount(), victim->Bodyt().UseItem(U_SPEQUIP) != nullptr,
                             victim->Bodyt().UseItem(U_WEAPON) != nullptr);
    });
    const Ground after = GroundOf(d1);
    // In the charm round the first round's 4,500 can lie in both counts: 4,500 after less 4,500
    // before gives 0, which means that this death added nothing.
    std::int64_t total = 0;  // gold that reached the ground in this death
    for (std::int64_t p : after.piles) total += p;
    for (std::int64_t p : before.piles) total -= p;
    if (charm) {
      EXPECT_EQ(gold, 4500u);
      EXPECT_EQ(bagCount, 1);
      // The charm is used up by the death it guards against, while the blade, the bag and the gold
      // stay with the victim.
      EXPECT_FALSE(charmLeft);
      EXPECT_TRUE(bladeLeft);
      EXPECT_EQ(total, 0);
      ASSERT_FALSE(dw.logs.empty());
      EXPECT_EQ(dw.logs.back().sNote, "60类物品死亡防爆消失");
      EXPECT_EQ(dw.logs.back().nItemIdx, kDeathCharm);
    } else {
      EXPECT_EQ(gold, 0u);
      EXPECT_EQ(bagCount, 0);
      EXPECT_EQ(total, 4500);
      EXPECT_EQ(after.piles.size() - before.piles.size(), 3u);  // 2,000 + 2,000 + 500
      // Counted as a difference by name, so exactly one ring and one blade must have been added by
      // this death.
      for (const char* name : {"戒指", "护身刀"})
        EXPECT_EQ(std::count(after.items.begin(), after.items.end(), name) -
                      std::count(before.items.begin(), before.items.end(), name),
                  1)
            << name;
      EXPECT_FALSE(bladeLeft);
    }
    // "@PlayDie" on the victim's thread, "@KillPlay" and the PK points on the killer's.
    bool sawDie = false;
    for (const auto& r : host.Of("@PlayDie"))
      if (r.who == victim->m_sCharName) {
        sawDie = true;
        EXPECT_EQ(r.thread, victimThread);
      }
    EXPECT_TRUE(sawDie);
    bool sawKill = false;
    for (const auto& r : host.Of("@KillPlay"))
      if (r.who == killer->m_sCharName) {
        sawKill = true;
        EXPECT_EQ(r.thread, killerThread);
      }
    EXPECT_TRUE(sawKill);
    // The victim keeps the killer's user id in its revenge list, so this is read on the victim's
    // thread, while the points below belong to the killer and are read on the other one.
    EXPECT_TRUE(On(d1, [&] {
      return std::any_of(victim->m_RevengeList.begin(), victim->m_RevengeList.end(),
                         [&](const TRevenge& r) { return r.sFUserID == killer->m_sUserID; });
    }));
    EXPECT_GT(On(d2, [&] { return killer->Abil().m_nPkPoint.Get(); }), 0);
  }
}

TEST_F(PlayDeath, AMonsterKilledFromAnotherThreadGivesItsExperienceAndLabelsOnTheKillersThread) {
  TPlayObject* killer = Enter("Hunter", "D2", 31);
  ASSERT_TRUE(killer);
  const std::thread::id killerThread = ThreadIdOf(d2);
  const std::int64_t expBefore = On(d2, [&] { return killer->Abil().m_Abil.Exp; });
  // The fixture owns the monster, so it outlives the lambda that kills it. The killer's thread
  // still refers to it afterwards, as the ParamBaseObj check shows.
  monsters.push_back(std::make_unique<DeathCreature>());
  DeathCreature* mon = monsters.back().get();
  On(d1, [&] {
    mon->m_sCharName = "Deer";
    mon->m_sUserID = "M1";
    mon->m_PEnvir = d1;
    mon->m_sMapName = "D1";
    mon->m_nCurrX = 40;
    mon->m_nCurrY = 40;
    mon->Abil().SetLevel(20);
    mon->m_dwFightExp = 150;
    mon->Bag(kDeathGem, 7300);
    // The cell is the same as the coordinates set above, and the removal at the end of the test
    // names it again.
    d1->AddToMap(40, 40, OS_MOVINGOBJECT, mon);
    // The hunter shot it and walked off to another map meanwhile.
    mon->SetLastHiter(killer);
    mon->Abil().SetHp(0);
    mon->Die();
  });
  // Only one monster dies in this test, so the first "@KillMon" is the one to look at.
  ASSERT_TRUE(DeathWaitFor([&] { return !host.Of("@KillMon").empty(); }));
  const auto kill = host.Of("@KillMon").front();
  EXPECT_EQ(kill.who, "Hunter");
  EXPECT_EQ(kill.thread, killerThread);
  // Had the label run first, the recorded value would be expBefore without the 150.
  EXPECT_EQ(kill.exp, expBefore + 150);  // the experience came first, on the same thread
  for (const auto& r : host.Of("@GetExp")) EXPECT_EQ(r.thread, killerThread);
  EXPECT_EQ(On(d2, [&] { return killer->m_sKillMonName; }), "Deer");
  EXPECT_EQ(On(d2, [&] { return killer->ParamBaseObj(); }), mon);
  // The gem went through the hunter's drop hooks on its thread and landed by the deer.
  ASSERT_TRUE(DeathWaitFor([&] {
    // The gem's way leads from the deer's thread to the hunter's and back to the ground of D1, so
    // it may land after "@KillMon" has run. The ground is scanned again until it shows up.
    const Ground g = GroundOf(d1);
    return std::find(g.items.begin(), g.items.end(), "宝石") != g.items.end();
  }));
  for (const auto& r : host.Of("@MonDropItemEx")) EXPECT_EQ(r.thread, killerThread);
  // Without this, the loop above would also pass when the drop label never ran.
  EXPECT_FALSE(host.Of("@MonDropItemEx").empty());
  // The map still points at the monster, which TearDown frees, so it is taken out of its cell
  // first, on the thread that owns the map.
  On(d1, [&] { d1->DeleteFromMap(40, 40, OS_MOVINGOBJECT, mon); });
}

}  // namespace
}  // namespace quarn::test
