// The group bonus pass runs on one world thread while a member stands on a
// map of another world thread, moving there: the pass reads that member
// only by the copy its own thread publishes, and the bonus it loses is
// taken off on its own thread.
#include <atomic>
#include <future>
#include <memory>
#include <thread>

#include "SocialKit.h"
#include "social/SocialCard.h"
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
  // Starts the far thread with its map (once).
  void StartFar() {
    if (farStarted) return;
    farStarted = true;
    far.AddMap(farMap.get());
    farMap->m_ehr = &far;
    far.StartRun();
  }
  // The player goes to the far map at his cell, which owns him from then on.
  void ToFar(TPlayObject* p) {
    StartFar();
    map->DeleteFromMap(p->m_nCurrX, p->m_nCurrY, OS_MOVINGOBJECT, p);
    OnFar([&] {
      p->m_PEnvir = farMap.get();
      p->m_sMapName = "F";
      farMap->AddToMap(p->m_nCurrX, p->m_nCurrY, OS_MOVINGOBJECT, p);
    });
  }
  bool farStarted = false;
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
  ToFar(c);
  OnFar([&] { PublishSocialCard(*c); });
  ASSERT_FALSE(c->IsOnOwnerThread());
  // It walks there (each step published by its tick) while the pass runs here.
  std::atomic<bool> checked{false};
  std::thread walk([&] {
    for (int i = 0; !checked.load() || i < 10; ++i)
      OnFar([&] {
        c->m_nCurrX = 12 + i % 2;
        PublishSocialCard(*c);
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

// One published copy of a player serves every reader of another thread: the
// cards their thread publishes as they log on (before any tick of theirs)
// already count the members in a bonus pass run elsewhere.
TEST_F(GroupBonusThreads, TheCardsPublishedAtLogOnCountMembersOfAnotherThread) {
  TPlayObject* a = Member("A", 0, 10, 10);
  TPlayObject* b = Member("B", 1, 11, 10);
  TPlayObject* c = Member("C", 2, 12, 10);
  ASSERT_NE(Team(a, {b, c}), nullptr);
  // They stand on a map of the other world thread, which owns them.
  for (TPlayObject* p : {a, b, c}) ToFar(p);
  ASSERT_FALSE(c->IsOnOwnerThread());
  // Their log-ons publish their cards; their thread goes on changing C.
  OnFar([&] {
    for (TPlayObject* p : {a, b, c}) PublishSocialCard(*p);
  });
  std::atomic<bool> checked{false};
  std::thread own([&] {
    for (int i = 0; !checked.load() || i < 10; ++i)
      OnFar([&] {
        c->m_nCurrY = 10 + i % 2;
        c->m_boDeath = false;
      });
  });
  for (int i = 0; i < 20; ++i) groups->ExecuteNow(GetTickCount64());
  checked = true;
  own.join();
  std::int32_t tiers[3] = {-1, -1, -1};
  OnFar([&] {
    tiers[0] = a->m_nGroup3JobCnt;
    tiers[1] = b->m_nGroup3JobCnt;
    tiers[2] = c->m_nGroup3JobCnt;
  });
  EXPECT_EQ(tiers[0], 3) << "the pass reads them by their cards";
  EXPECT_EQ(tiers[1], 3);
  EXPECT_EQ(tiers[2], 3) << "C's bonus set on his own thread";
  OnFar([&] {
    for (TPlayObject* p : {a, b, c}) {
      farMap->DeleteFromMap(p->m_nCurrX, p->m_nCurrY, OS_MOVINGOBJECT, p);
      p->m_PEnvir = nullptr;
    }
  });
}

}  // namespace
}  // namespace quarn::test
