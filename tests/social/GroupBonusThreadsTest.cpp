// The group bonus pass runs on one world thread while a member stands on a
// map of another world thread, moving there: the pass reads that member
// only by the copy its own thread publishes, and the bonus it loses is
// taken off on its own thread.
#include <atomic>
#include <future>
#include <memory>
#include <thread>

#include "SocialKit.h"
#include "world/thread/EnvirThread.h"

namespace quarn::test {
namespace {

class GroupBonusThreads : public SocialTest {
 protected:
  void TearDown() override {
    far.Stop();
    SocialTest::TearDown();
  }
  void OnFar(const std::function<void()>& f) {
    std::promise<void> done;
    far.Async([&] {
      f();
      done.set_value();
    });
    done.get_future().wait();
  }
  TEnvirThread far{2};
  std::unique_ptr<TEnvirnoment> farMap = MakeOpenMap(50, 50, "F");
};

TEST_F(GroupBonusThreads, AMemberOnAnotherThreadIsReadByItsPublishedCopy) {
  TPlayObject* a = Member("A", 0, 10, 10);
  TPlayObject* b = Member("B", 1, 11, 10);
  TPlayObject* c = Member("C", 2, 12, 10);
  ASSERT_NE(Team(a, {b, c}), nullptr);
  groups->ExecuteNow(GetTickCount64());
  ASSERT_EQ(c->m_nGroup3JobCnt, 3);  // all three jobs side by side
  // C goes to a map of the other world thread, which owns it from then on.
  far.AddMap(farMap.get());
  farMap->m_ehr = &far;
  far.StartRun();
  map->DeleteFromMap(c->m_nCurrX, c->m_nCurrY, OS_MOVINGOBJECT, c);
  OnFar([&] {
    c->m_PEnvir = farMap.get();
    c->m_sMapName = "F";
    farMap->AddToMap(12, 10, OS_MOVINGOBJECT, c);
    c->PublishGroupSpot();
  });
  ASSERT_FALSE(c->IsOnOwnerThread());
  // It walks there (each step published by its tick) while the pass runs here.
  std::atomic<bool> checked{false};
  std::thread walk([&] {
    for (int i = 0; !checked.load() || i < 10; ++i)
      OnFar([&] {
        c->m_nCurrX = 12 + i % 2;
        c->PublishGroupSpot();
      });
  });
  for (int i = 0; i < 50; ++i) groups->ExecuteNow(GetTickCount64());
  checked = true;
  walk.join();
  groups->ExecuteNow(GetTickCount64());
  // Nobody has all three jobs on one map now: A and B lose the bonus here,
  // C on its own thread.
  EXPECT_EQ(a->m_nGroup3JobCnt, 0);
  EXPECT_EQ(b->m_nGroup3JobCnt, 0);
  std::int32_t tier = -1;
  OnFar([&] { tier = c->m_nGroup3JobCnt; });
  EXPECT_EQ(tier, 0);
  OnFar([&] {
    farMap->DeleteFromMap(c->m_nCurrX, c->m_nCurrY, OS_MOVINGOBJECT, c);
    c->m_PEnvir = nullptr;
  });
}

}  // namespace
}  // namespace quarn::test
