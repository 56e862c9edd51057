// Monsters whose target or master went to a map of another world thread:
// the monster's own thread never reads them there. A target elsewhere is
// no target (as one out of view); a pet whose master is elsewhere takes no
// orders from him and asks his thread where he stands, then jumps there on
// its own thread. The relation checks walk a creature's owners only as far
// as the first one on another thread.
#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

#include "foundation/Clock.h"
#include "monsters/EidolonMon.h"
#include "monsters/Monster.h"
#include "monsters/MonsterTestKit.h"

namespace quarn::test {
namespace {

class MonsterThreads : public MonWorld {
 protected:
  void SetUp() override {
    MonWorld::SetUp();
    t2.StartRun();
    travel = std::make_unique<TravelMaps>(t);
    travel->SetSecondThread(&t2);
    home = travel->Add("home", OpenMapRows(40, 40));
    far = travel->Add("far", OpenMapRows(40, 40), &t2);
  }
  void TearDown() override {
    OnWorld([&] { travel->Free(); });
    t2.Stop();
    MonWorld::TearDown();
  }
  // Runs f on the second world thread and waits for it.
  void OnFar(const std::function<void()>& f) { OnThread(t2, f); }
  // Steps of a creature of home, `ms` apart.
  void Steps(TBaseObject* o, int n, Tick ms) {
    for (int i = 0; i < n; ++i)
      OnWorld([&] {
        clock.Advance(ms);
        o->Run();
      });
  }
  // A creature of home goes to the far map; its own message places it there.
  void GoFar(TBaseObject* o, int x, int y) {
    OnWorld([&] { o->SpaceMove("far", x, y, 0); });
    OnFar([&] { o->Run(); });
  }
  // While `work` runs, the far thread keeps writing what a creature of its
  // own changes every tick.
  void WhileFarWrites(const std::function<void()>& write, const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::thread writer([&] {
      for (int i = 0; !done.load() || i < 10; ++i) OnFar(write);
    });
    work();
    done = true;
    writer.join();
  }
  // Off its map on its own thread, before the cast lets go of it.
  static void Leave(TBaseObject* o) {
    o->m_PEnvir->DeleteFromMap(o->m_nCurrX, o->m_nCurrY, OS_MOVINGOBJECT, o);
    o->m_PEnvir = nullptr;
  }
  MonWorldThread t2{8};
  std::unique_ptr<TravelMaps> travel;
  TEnvirnoment* home = nullptr;
  TEnvirnoment* far = nullptr;
};

TEST_F(MonsterThreads, ATargetThatWentToAnotherThreadIsDroppedAndNeverRead) {
  std::unique_ptr<Cast> c;
  TMonster* wild = nullptr;
  TAnimalObject* p = nullptr;
  OnWorld([&] {
    c = std::make_unique<Cast>(home);
    wild = c->Mon(10, 10);
    p = c->Player(13, 10);
    wild->setm_TargetCret(p);
    EXPECT_EQ(wild->Getm_TargetCret(), p);
  });
  GoFar(p, 20, 20);
  ASSERT_EQ(p->m_PEnvir, far);
  WhileFarWrites(
      [&] {
        p->m_boStallFlag = false;
        p->m_boObMode = false;
        p->m_dwActionType = 0;
      },
      [&] { Steps(wild, 10, 150); });
  OnWorld([&] { EXPECT_EQ(wild->Getm_TargetCret(), nullptr) << "no target on another thread"; });
  OnFar([&] { Leave(p); });
  OnWorld([&] { c.reset(); });
}

TEST_F(MonsterThreads, APetWhoseMasterWentToAnotherThreadAsksThereAndFollows) {
  std::unique_ptr<Cast> c;
  KitPlayer* owner = nullptr;
  TMonster* pet = nullptr;
  OnWorld([&] {
    c = std::make_unique<Cast>(home);
    owner = c->Put<KitPlayer>(CRET_PLAYER, RC_PLAYOBJECT, 20, 20);
    pet = c->Mon(21, 20);
    BindPet(pet, owner, 4);  // the owner keeps his pets where they stand
  });
  GoFar(owner, 10, 10);
  ASSERT_EQ(owner->m_PEnvir, far);
  // He keeps them: his thread answers nothing, the pet stays and reads
  // nothing of him meanwhile.
  WhileFarWrites(
      [&] {
        owner->m_btSlaveRelax = 4;
        owner->m_btDirection = 2;
        owner->setm_TargetCret(nullptr);
      },
      [&] { Steps(pet, 10, 1100); });
  OnFar([] {});
  OnWorld([] {});
  OnWorld([&] { EXPECT_EQ(pet->m_PEnvir, home) << "kept where it stands"; });

  // Now he calls them: the next question is answered and the pet jumps to
  // the cell behind him on its own thread.
  OnFar([&] { owner->m_btSlaveRelax = 2; });
  Steps(pet, 1, 1100);
  OnFar([] {});   // the question ran there and posted the answer
  OnWorld([] {});  // the answer ran here: the pet is on its way
  OnFar([&] { pet->Run(); });  // its own message places it there
  OnFar([&] {
    EXPECT_EQ(pet->m_PEnvir, far);
    EXPECT_LE(std::abs(pet->m_nCurrX - owner->m_nCurrX), 3);
    EXPECT_LE(std::abs(pet->m_nCurrY - owner->m_nCurrY), 3);
    Leave(pet);
    Leave(owner);
  });
  OnWorld([&] { c.reset(); });
}

// An eidolon follows its master only in his follow modes (1 to 3), also
// when he is on another thread: in rest mode (4) or mode 0 it neither
// follows nor jumps after him.
TEST_F(MonsterThreads, AnEidolonJumpsAfterAMasterOnAnotherThreadOnlyInHisFollowModes) {
  struct Case {
    std::uint8_t mode;
    bool follows;
  } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.mode));
    std::unique_ptr<Cast> c;
    KitPlayer* owner = nullptr;
    TEidolonMonster* e = nullptr;
    OnWorld([&] {
      c = std::make_unique<Cast>(home);
      owner = c->Put<KitPlayer>(CRET_PLAYER, RC_PLAYOBJECT, 20, 20);
      e = c->Fam<TEidolonMonster>(99, 21, 20);
      BindPet(e, owner, k.mode);
    });
    GoFar(owner, 10, 10);
    ASSERT_EQ(owner->m_PEnvir, far);
    Steps(e, 1, 1100);
    OnFar([] {});    // the question ran there (and answered when he calls)
    OnWorld([] {});  // an answer ran here
    if (k.follows) {
      OnFar([&] { e->Run(); });  // its own message places it there
      OnFar([&] {
        EXPECT_EQ(e->m_PEnvir, far);
        EXPECT_LE(std::abs(e->m_nCurrX - owner->m_nCurrX), 3);
        Leave(e);
      });
    } else {
      Steps(e, 2, 1100);
      OnFar([] {});
      OnWorld([&] {
        EXPECT_EQ(e->m_PEnvir, home) << "no jump";
        EXPECT_TRUE(e->m_boNoAttackMode);
      });
    }
    OnFar([&] { Leave(owner); });
    OnWorld([&] { c.reset(); });
  }
}

// A caster who went to a map of another world thread ends his doll, which
// stayed behind, without reading it there: its own thread keeps writing it
// meanwhile, and makes it a ghost.
TEST_F(MonsterThreads, ACasterOnAnotherThreadEndsHisDollWithoutReadingIt) {
  std::unique_ptr<Cast> c;
  KitPlayer* caster = nullptr;
  TMonster* doll = nullptr;
  OnWorld([&] {
    c = std::make_unique<Cast>(home);
    caster = c->Put<KitPlayer>(CRET_PLAYER, RC_PLAYOBJECT, 20, 20);
    doll = c->Mon(21, 20);
    doll->m_CanTransfer = true;
    doll->m_RecallCret = caster->FStru;
    doll->m_RecallCretX = 20;
    doll->m_RecallCretY = 20;
    caster->m_MiHunMonList.push_back(doll);
    caster->CheckMiHunMonList();
    EXPECT_EQ(caster->m_MiHunMonList.size(), 1u) << "kept while he stands";
  });
  GoFar(caster, 10, 10);
  ASSERT_EQ(caster->m_PEnvir, far);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; !done.load() || i < 10; ++i) OnWorld([&] { doll->m_boDeath = false; });
  });
  OnFar([&] {
    caster->CheckMiHunMonList();
    EXPECT_TRUE(caster->m_MiHunMonList.empty());
  });
  done = true;
  writer.join();
  OnWorld([&] { EXPECT_TRUE(doll->m_boGhost) << "ended on its own thread"; });
  OnFar([&] { Leave(caster); });
  OnWorld([&] { c.reset(); });
}

TEST_F(MonsterThreads, TheOwnerWalkOfTheRelationChecksEndsAtAnOwnerOnAnotherThread) {
  struct Case {
    const char* what;
    bool remote;
  } cases[] = {{"middle owner on the same thread", false}, {"middle owner on another thread", true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::unique_ptr<Cast> c;
    TMonster* wild = nullptr;
    TMonster* middle = nullptr;  // a pet that owns a pet of its own
    TMonster* pet = nullptr;
    KitPlayer* owner = nullptr;
    OnWorld([&] {
      c = std::make_unique<Cast>(home);
      wild = c->Mon(10, 10);
      owner = c->Put<KitPlayer>(CRET_PLAYER, RC_PLAYOBJECT, 20, 20);
      middle = c->Mon(21, 20);
      pet = c->Mon(11, 10);
      BindPet(pet, middle, 2);
      BindPet(middle, owner, 4);  // the owner keeps his pets where they stand
    });
    if (k.remote) {
      GoFar(middle, 10, 10);
      ASSERT_EQ(middle->m_PEnvir, far);
    }
    TBaseObject* root = nullptr;
    // The middle owner's thread keeps its owner up to date (as a mutiny
    // would change it) while this thread asks about the pet.
    WhileFarWrites([&] { if (k.remote) middle->m_Master = owner; },
                   [&] {
                     OnWorld([&] {
                       root = pet->RoleCret();
                       wild->IsAttackTarget(pet);
                       wild->IsProperTarget(pet);
                     });
                   });
    EXPECT_EQ(root, k.remote ? static_cast<TBaseObject*>(middle) : static_cast<TBaseObject*>(owner));
    if (k.remote) OnFar([&] { Leave(middle); });
    OnWorld([&] { c.reset(); });
  }
}

TEST_F(MonsterThreads, APetWhoseMasterBecameAGhostOnAnotherThreadGoesToo) {
  std::unique_ptr<Cast> c;
  KitPlayer* owner = nullptr;
  TMonster* pet = nullptr;
  OnWorld([&] {
    c = std::make_unique<Cast>(home);
    owner = c->Put<KitPlayer>(CRET_PLAYER, RC_PLAYOBJECT, 20, 20);
    pet = c->Mon(21, 20);
    BindPet(pet, owner, 4);  // the owner keeps his pets where they stand
  });
  GoFar(owner, 10, 10);
  ASSERT_EQ(owner->m_PEnvir, far);
  // He leaves the world on his thread, which keeps writing his state
  // while his pet runs on its own.
  const auto ghost = [&] {
    owner->Setm_boGhost(true);
    owner->m_dwGhostTick = GetTickCount64();
  };
  OnFar(ghost);
  WhileFarWrites(ghost, [&] { Steps(pet, 3, 1100); });
  OnWorld([&] { EXPECT_TRUE(pet->m_boGhost) << "a ghost master's pet goes with him"; });
  OnFar([&] { Leave(owner); });
  OnWorld([&] { c.reset(); });
}

}  // namespace
}  // namespace quarn::test
