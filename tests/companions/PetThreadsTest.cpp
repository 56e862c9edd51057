// A pet and its owner on two world threads: the owner has just gone to a
// map of the other thread and the pet dies before it follows. The owner
// hears of it and runs its label on its own thread.
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "PetKit.h"
#include "world/thread/EnvirThread.h"

namespace quarn::test {
namespace {

class PetThreads : public PetTest {
 protected:
  void SetUp() override {
    PetTest::SetUp();
    one.StartRun();
    two.StartRun();
  }
  void TearDown() override {
    one.Stop();
    two.Stop();
    PetTest::TearDown();
    far.reset();
  }
  static void On(TThreadPool& t, const std::function<void()>& f) {
    std::promise<void> done;
    t.Async([&] {
      f();
      done.set_value();
    });
    done.get_future().wait();
  }
  // Lets a chain of posts between the two threads run out.
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      On(one, [] {});
      On(two, [] {});
    }
  }
  TEnvirThread one{1}, two{2};
  std::unique_ptr<TEnvirnoment> far = MakeOpenMap(20, 20, "F");
};

TEST_F(PetThreads, APetDyingOnAnotherThreadTellsItsOwnerOnHis) {
  TPetObject* pet = NewPet();
  ASSERT_NE(pet, nullptr);
  pet->Recall();
  saves.clear();
  owner->m_nCurPetIdx = 2;
  TThreadPool* labelThread = nullptr;
  std::int32_t indexAtLabel = -9;
  host.onGoto = [&](TPlayObject* p, const std::string& label) {
    if (label != "@PetDie") return;
    labelThread = TThreadPool::CurrentPool();
    indexAtLabel = p->m_nCurPetIdx;
  };
  map->m_ehr = &one;
  far->m_ehr = &two;
  On(one, [&] {
    map->DeleteFromMap(owner->m_nCurrX, owner->m_nCurrY, OS_MOVINGOBJECT, owner);
    owner->m_PEnvir = far.get();
    owner->m_sMapName = "F";
    far->AddToMap(owner->m_nCurrX, owner->m_nCurrY, OS_MOVINGOBJECT, owner, 0);
  });
  ASSERT_FALSE(owner->IsOnOwnerThread());
  // The owner's thread uses its current pet index meanwhile.
  std::atomic<bool> stop{false};
  std::thread own([&] {
    while (!stop.load()) On(two, [&] { owner->m_nCurPetIdx = 2; });
  });
  On(one, [&] { pet->Die(); });
  stop = true;
  own.join();
  Settle();
  EXPECT_EQ(pet->m_nState, TPetObject::kDead);
  ASSERT_FALSE(saves.empty());
  EXPECT_EQ(saves.back()->PetRcd.Data.nState, TPetObject::kDead);
  EXPECT_EQ(Ran("@PetDie"), 1);
  EXPECT_EQ(labelThread, &two) << "the owner's label runs on the owner's thread";
  EXPECT_EQ(indexAtLabel, 0) << "the label sees the dead pet as the current one";
  EXPECT_EQ(owner->m_nCurPetIdx, 2);
  EXPECT_TRUE(GotLine("你的宠物Pup[0]已经死亡！"));
}

}  // namespace
}  // namespace quarn::test
