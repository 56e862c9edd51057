// The drain, the soul doll and the lure with real creatures, queues and
// the skill settings file; a doll's hit and a lure's word to the former
// master travel to a second world thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "SpellQueueKit.h"
#include "config/ConfigStore.h"
#include "config/GameConfig.h"
#include "foundation/Clock.h"
#include "foundation/records/MagicRecords.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "magic/spell/MagicManager.h"
#include "world/DeathTestKit.h"
#include "world/abil/MyAbil.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn::test {
namespace {

// Records the spawn groups a lure takes creatures out of.
class SpawnGroups : public IWorldSubsystems {
 public:
  // The object installs itself as the process-wide subsystems for exactly its own lifetime. The
  // destructor clears the pointer, so code that runs after the test does not call into a destroyed
  // object.
  SpawnGroups() { SetWorldSubsystems(this); }
  ~SpawnGroups() override { SetWorldSubsystems(nullptr); }
  void DelMonGen(TEnvirnoment*, TCellCreature* mon) override {
    // The call comes in on a world thread while the test reads from its own, so both sides take mu
    // before touching left.
    std::lock_guard<std::mutex> g(mu);
    left.push_back(mon);
  }
  std::mutex mu;
  std::vector<TCellCreature*> left;
};

class DrainDollTest : public SpellQueueTest {
 protected:
  // The base set-up runs first because the maps and helpers used below come from it. The caster
  // stands on map and is level 40, which the doll chance further down counts on.
  void SetUp() override {
    SpellQueueTest::SetUp();
    far = AddOpenMap("far", 40, 40, 2);  // a second world thread
    // The hook notes the requested name and then builds the creature with Here, not On2: the spell
    // that asks for it is already running on the map's own thread.
    deaths.regen = [this](TEnvirnoment* e, int x, int y, const std::string& n) -> TBaseObject* {
      made.push_back(n);
      return Here(n, e, x, y);
    };
    caster = Actor("Tao", 10, 10, CRET_PLAYER, &player);
    Level(caster, 40);
  }
  // Touches the map directly, so call it on e's thread or through On2. cretList owns the creature
  // and the returned pointer is only borrowed. Map and position are filled in before AddToMap, so
  // nobody on the map can meet a creature without them.
  SpellMover* Here(const std::string& name, TEnvirnoment* e, int x, int y, int type = CRET_MON,
                   MovePlayer* p = nullptr) {
    cretList.push_back(std::make_unique<SpellMover>(name, type, p));
    auto* m = static_cast<SpellMover*>(cretList.back().get());
    m->m_sUserID = name;
    m->SetBuff(std::make_unique<TBuff>(m));
    m->m_PEnvir = e;
    m->m_sMapName = e->sMapName;
    m->m_nCurrX = x;
    m->m_nCurrY = y;
    e->AddToMap(x, y, OS_MOVINGOBJECT, m);
    return m;
  }
  // The lambda writes m through a reference to this frame, so the helper relies on On coming back
  // only after the creature has been built.
  SpellMover* On2(const std::string& name, TEnvirnoment* e, int x, int y, int type = CRET_MON,
                  MovePlayer* p = nullptr) {
    SpellMover* m = nullptr;
    On(e, [&] { m = Here(name, e, x, y, type, p); });
    return m;
  }
  // Base and working level are both set, so a formula gets the same number whichever of the two it
  // reads.
  static void Level(TBaseObject* b, int lv) {
    b->Abil().m_Abil.Level = static_cast<std::uint16_t>(lv);
    b->Abil().m_WAbil.Level = static_cast<std::uint16_t>(lv);
  }
  // The maximum goes in first, so SetHp already works against the new one.
  static void Hp(TBaseObject* b, std::int64_t hp, std::int64_t maxHp) {
    b->Abil().m_WAbil.MaxHP = maxHp;
    b->Abil().SetHp(hp);
  }
  // um points at the fixture's own magic, so a later Use changes the skill for every holder of
  // &um. The id is written to both records to keep them in agreement.
  void Use(int id, int level) {
    magic.wMagicID = static_cast<std::uint16_t>(id);
    um.MagicInfo = &magic;
    um.wMagIdx = static_cast<std::uint16_t>(id);
    um.btLevel = static_cast<std::uint8_t>(level);
  }
  // Waits (bounded) until `done` holds when asked on e's thread.
  bool Until(TEnvirnoment* e, const std::function<bool()>& done) {
    // Up to 500 polls with 10 ms between them give a pending message about five seconds. Each poll
    // is a separate visit to e's thread, which leaves that thread free in between to work through
    // its queues.
    for (int i = 0; i < 500; ++i) {
      bool ok = false;
      On(e, [&] { ok = done(); });
      if (ok) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  ConfigGuard config;
  FakeDeathWorld deaths;
  // Names the regen hook was asked for, in order; the last one belongs to the newest doll.
  std::vector<std::string> made;
  SpellPlayer player, other;
  SpellMover* caster = nullptr;
  TEnvirnoment* far = nullptr;
  TMagicManager mm;
  TMagic magic;
  TUserMagic um;
};

// All numbers are fixed so that the heal can be compared exactly.
TEST_F(DrainDollTest, DrainHealsByThePowerNotByTheTargetsHP) {
  Use(136, 2);
  Settings(SkillFile({SkillEntry(136, 1, {{2, 100}}), SkillEntry(136, 5, {{2, 0}}), SkillEntry(136, 6, {{2, 100}}),
                      SkillEntry(136, 9, {{1, 0}, {2, 0}}), SkillEntry(136, 3, {{2, 0}}),
                      SkillEntry(136, 2, {{2, 1000}})}));
  auto* target = On2("target", map, 11, 10);
  struct Case {
    const char* what;
    std::int64_t sc, heal;
  };
  // 500 drained from a target of 200 HP: the caster gets all 500; a tiny
  // power still heals 1.
  for (const Case k : {Case{"power 500", 500, 500}, Case{"power 0", 0, 1}}) {
    SCOPED_TRACE(k.what);
    Hp(target, 200, 200);
    // The caster has room for 900 more HP, so a heal of 500 is not cut short by the maximum.
    Hp(caster, 100, 1000);
    // Equal lower and upper values leave nothing to chance: the power is exactly k.sc.
    caster->Abil().m_WAbil.SC1 = caster->Abil().m_WAbil.SC2 = k.sc;
    side.hints.clear();
    bool ok = false;
    On(map, [&] { ok = mm.StarSucking(caster, target, &um, 11, 10); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(caster->Abil().GetHP(), 100 + k.heal);
    ASSERT_EQ(side.hints.size(), 1u);
    EXPECT_EQ(side.hints[0].substr(0, 3), "88:");
    // The blow itself waits in the caster's queue as a delayed message. It carries the plain
    // power, so the second case sends 0 although the heal was raised to 1.
    const auto hits = Await(caster, RM_DELAYMAGIC, 1);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].w, k.sc);
  }
  // Refusals: a dead target; a missing amulet.
  On(map, [&] { target->m_boDeath = true; });
  // Starts as true, so the false below has to come from the refused cast.
  bool ok = true;
  On(map, [&] { ok = mm.StarSucking(caster, target, &um, 11, 10); });
  EXPECT_FALSE(ok);
  On(map, [&] { target->m_boDeath = false; });
  // With this entry at 1 the amulet is demanded; the first settings had it at 0, which is why the
  // casts above worked with none worn.
  Settings(SkillFile({SkillEntry(136, 5, {{2, 1}})}));
  On(map, [&] { ok = mm.StarSucking(caster, target, &um, 11, 10); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(player.msgs.back(), "需要佩带《护身符》才能使用");
}

// Casts many times on one target, so the chance, the doll's fields and the replacement of the
// earlier doll are all checked in one run.
TEST_F(DrainDollTest, DollChanceFieldsAndTheEarlierDoll) {
  Use(160, 2);
  Settings();
  side.worn[9] = SpellSideDouble::Reagent(5);  // the five amulets it burns
  auto* target = On2("target", map, 14, 10);
  Level(target, 45);
  Hp(target, 300, 800);
  // (2 + 1) × (40 − 45 + 10) = 15: random(100) ≤ 15 in about 16 of 100 casts.
  int dolls = 0;
  TBaseObject* last = nullptr;
  // At 16 in 100, 400 casts give about 64 dolls. The limits of 30 and 110 lie more than four
  // standard deviations away, so ordinary bad luck does not fail the test.
  for (int i = 0; i < 400; ++i) {
    bool ok = false;
    On(map, [&] { ok = mm.CurseDoll(caster, target, &um); });
    if (!ok) continue;
    ++dolls;
    if (last) EXPECT_TRUE(last->m_boGhost);  // the earlier doll vanished
    // The list was emptied of the earlier doll and holds the new one alone, however many casts
    // have succeeded.
    ASSERT_EQ(caster->m_MiHunMonList.size(), 1u);
    last = caster->m_MiHunMonList.back();
  }
  EXPECT_GT(dolls, 30);
  EXPECT_LT(dolls, 110);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(made.back(), "稻草人");
  EXPECT_TRUE(last->m_CanTransfer);
  // The doll keeps identifiers instead of pointers, and CretFromIdent turns them back into
  // creatures. One leads to the victim that takes the damage, the other to the caster.
  EXPECT_EQ(CretFromIdent(last->m_TransferCret), target);
  EXPECT_EQ(CretFromIdent(last->m_RecallCret), caster);
  EXPECT_TRUE(last->m_boStickMode && last->m_boNoRetBlood && last->m_boNoItem);
  // The doll takes the target's maximum of 800, not the 300 HP it has left.
  EXPECT_EQ(last->Abil().GetMaxHP(), 800);
  EXPECT_EQ(last->m_DisappearTime, static_cast<std::uint64_t>(GetUnixTime() + 60));  // 5 × 2 + 50 s
  EXPECT_EQ(last->m_MonSkillID, 160);
  EXPECT_NE(std::find(player.msgs.begin(), player.msgs.end(), "迷魂大法: 持续时间=60秒"), player.msgs.end());
}

TEST_F(DrainDollTest, AFreedDollInTheListDoesNotBlockTheNext) {
  Use(160, 2);
  Settings(SkillFile({SkillEntry(160, 5, {{0, 1}, {3, 0}}), SkillEntry(160, 2, {{2, 100}})}));
  auto* target = On2("target", map, 14, 10);
  {
    // The creature dies at the end of this block while its address stays in the caster's list.
    // CurseDoll must therefore find out that the entry is stale without reading through it.
    auto gone = std::make_unique<SpellMover>("gone");
    caster->m_MiHunMonList.push_back(gone.get());
  }
  bool ok = false;
  On(map, [&] { ok = mm.CurseDoll(caster, target, &um); });
  EXPECT_TRUE(ok);
  // The stale entry is gone and the new doll is the one left.
  ASSERT_EQ(caster->m_MiHunMonList.size(), 1u);
  EXPECT_EQ(CretFromIdent(caster->m_MiHunMonList[0]->m_TransferCret), target);
}

TEST_F(DrainDollTest, DollHitReachesATargetOnAnotherThread) {
  player.learnedLv[160] = 2;
  Settings();
  auto* target = On2("target", far, 20, 20);
  Hp(target, 10000, 10000);
  auto* doll = On2("doll", map, 12, 10);
  auto* stranger = On2("stranger", map, 11, 11);
  On(map, [&] {
    doll->m_CanTransfer = true;
    // Identifiers can be handed between world threads; the creature behind one is to be changed on
    // its own thread.
    doll->m_TransferCret = target->FStru;
    doll->m_RecallCret = caster->FStru;
  });
  On(map, [&] { mm.ClacCurseDoll(doll, stranger, 100); });
  // Asked on far's thread because the target lives there: 10000 less the 100 passed on leaves
  // 9900.
  EXPECT_TRUE(Until(far, [&] { return target->Abil().GetHP() == 9900; }));
  bool lastHitter = false;
  // The blow is credited to the creature that struck the doll, not to the doll or its caster.
  On(far, [&] { lastHitter = !target->hitters.empty() && target->hitters.back() == stranger; });
  EXPECT_TRUE(lastHitter);
  const std::string told = "迷魂大法: stranger 传递给 doll [伤害=100]";
  EXPECT_TRUE(Until(map, [&] {
    return std::find(player.msgs.begin(), player.msgs.end(), told) != player.msgs.end();
  }));
}

// A doll whose caster stands on another world thread: the caster's share
// is worked out on the caster's thread (which trains the skill meanwhile),
// the target's part on the target's, and the caster is told on its own.
TEST_F(DrainDollTest, ADollsCasterOnAnotherThreadWorksItsShareOutThere) {
  other.learnedLv[160] = 2;
  Settings();
  auto* remote = On2("Far", far, 20, 20, CRET_PLAYER, &other);
  Level(remote, 40);
  auto* target = On2("target", map, 14, 10);
  Hp(target, 10000, 10000);
  auto* doll = On2("doll", map, 12, 10);
  auto* stranger = On2("stranger", map, 11, 11);
  On(map, [&] {
    doll->m_CanTransfer = true;
    doll->m_TransferCret = target->FStru;
    doll->m_RecallCret = remote->FStru;
  });
  constexpr int kHits = 20;
  std::atomic<bool> hit{false};
  // Keeps switching the skill level between 2 and 3 on the caster's thread while the hits run. The
  // second half of the loop condition guarantees ten rounds even if the hits are over before this
  // thread gets going.
  std::thread training([&] {
    for (int i = 0; !hit.load() || i < 10; ++i)
      On(far, [&] { other.learnedLv[160] = static_cast<std::uint8_t>(2 + i % 2); });
  });
  for (int i = 0; i < kHits; ++i) On(map, [&] { mm.ClacCurseDoll(doll, stranger, 10); });
  // Must come before join, since the training loop does not end until it sees the flag.
  hit = true;
  training.join();
  // A stranger's hit passes on whole, whatever the level.
  EXPECT_TRUE(Until(map, [&] { return target->Abil().GetHP() == 10000 - 10 * kHits; }));
  const std::string told = "迷魂大法: stranger 传递给 doll [伤害=10]";
  // The count has to be exactly 20, so a lost report fails as surely as a doubled one.
  EXPECT_TRUE(Until(far, [&] { return std::count(other.msgs.begin(), other.msgs.end(), told) == kHits; }));
}

TEST_F(DrainDollTest, LureTellsAMasterOnAnotherThreadAndLeavesTheSpawnGroup) {
  // Installed before any monster is lured, so no removal from a spawn group goes unrecorded.
  SpawnGroups groups;
  g_DataConfig.Modify([](TGameConfig& c) {
    c.nMagTammingHPRate = 100;
    c.nMagTammingTargetLevel = 0;
  });
  Settings();
  Use(20, 4);
  auto* owner = On2("Owner", far, 5, 5, CRET_PLAYER, &other);
  SpellMover* won = nullptr;
  // The lure can fail, so each round tries a fresh monster and the loop ends with the first one
  // won over.
  for (int i = 0; i < 300 && won == nullptr; ++i) {
    auto* m = On2("s" + std::to_string(i), map, 11 + i % 3, 9 + i % 2);
    Level(m, 1);
    Hp(m, 150, 150);
    // The owner's slave list is changed on the owner's thread, the monster's master on the
    // monster's. The two halves of the bond sit on different threads, and that is what the lure
    // has to undo.
    On(far, [&] { owner->m_SlaveList.push_back(m); });
    On(map, [&] {
      m->m_Master = owner;
      mm.MagTamming(caster, m, m->m_nCurrX, m->m_nCurrY, &um);
      if (m->m_Master == caster) won = m;
    });
  }
  ASSERT_NE(won, nullptr);
  // Both effects happen on the former master's thread some time after the cast: the script call,
  // and the removal of the monster from the old list.
  EXPECT_TRUE(Until(far, [&] {
    return std::find(other.calls.begin(), other.calls.end(), "@SelfKillSlave") != other.calls.end() &&
           std::find(owner->m_SlaveList.begin(), owner->m_SlaveList.end(), won) == owner->m_SlaveList.end();
  }));
  std::lock_guard<std::mutex> g(groups.mu);
  EXPECT_NE(std::find(groups.left.begin(), groups.left.end(), static_cast<TCellCreature*>(won)), groups.left.end());
}

}  // namespace
}  // namespace quarn::test
