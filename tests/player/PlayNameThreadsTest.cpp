// The online table's look-up by name runs on any thread (a whisper, a
// script naming a player) while a script renames a character on its own
// world thread: the look-up sees the old name or the new one, never half;
// so does a player of another thread reading the renamed one's name.
#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "PlayerTestKit.h"
#include "engine/user/UserEngine.h"
#include "player/items/PlayItemUtil.h"
#include "world/thread/EnvirThread.h"

namespace quarn::test {
namespace {

class PlayNameThreads : public PlayerTest {
 protected:
  void TearDown() override {
    one.Stop();
    two.Stop();
    PlayerTest::TearDown();
  }
  static void On(TThreadPool& t, const std::function<void()>& f) {
    std::promise<void> done;
    t.Async([&] {
      f();
      done.set_value();
    });
    done.get_future().wait();
  }
  TEnvirThread one{1}, two{2};
};

TEST_F(PlayNameThreads, ALookUpByNameWhileTheCharacterIsRenamedOnItsThread) {
  one.StartRun();
  two.StartRun();
  TPlayObject* p = MakePlayer("Ann");
  TUserEngine users(nullptr, nullptr);
  users.AddPlayer(p);
  std::atomic<bool> stop{false};
  // Names long enough to live outside the string's own buffer.
  const std::string a = "AnnWithAVeryLongNameIndeed", b = "BobWithAnEvenLongerNameThanAnns";
  std::thread renames([&] {
    for (int i = 0; !stop.load(); ++i) On(one, [&] { p->SetCharName(i % 2 ? a : b); });
  });
  int found = 0;
  for (int i = 0; i < 200; ++i)
    On(two, [&] {
      IEnginePlayer* byA = users.GetPlayObjectFromName(a);
      IEnginePlayer* byB = users.GetPlayObjectFromName(b);
      EXPECT_TRUE(byA == nullptr || byA == p);
      EXPECT_TRUE(byB == nullptr || byB == p);
      if (byA || byB) ++found;
    });
  // A player of the second thread asks for the renamed one's treasures.
  TPlayObject* asker = MakePlayer("Dee");
  SetPlayOnlineLookup([p](const std::string& id) { return id == p->m_sUserID ? p : nullptr; });
  for (int i = 0; i < 200; ++i)
    On(two, [&] {
      asker->ClientGetZhenBao(p->m_sUserID);
      EXPECT_TRUE(asker->m_sUserStateName == a || asker->m_sUserStateName == b) << asker->m_sUserStateName;
    });
  SetPlayOnlineLookup(nullptr);
  stop = true;
  renames.join();
  EXPECT_GT(found, 0);
  On(one, [&] { p->SetCharName("Cid"); });
  EXPECT_EQ(users.GetPlayObjectFromName("Cid"), p);
  EXPECT_EQ(users.GetPlayObjectFromName(a), nullptr);
  users.DelPlayer(p);
}

// The stop kicks everyone from the main loop while a player leaves on its
// own world thread: the table reads the leaving flag the player's thread
// writes.
TEST_F(PlayNameThreads, KickingEveryoneWhileAPlayerLeavesOnItsThread) {
  one.StartRun();
  TPlayObject* p = MakePlayer("Eve");
  TUserEngine users(nullptr, nullptr);
  users.AddPlayer(p);
  std::atomic<bool> stop{false};
  std::atomic<int> flips{0};
  std::thread leaves([&] {
    for (int i = 0; !stop.load(); ++i) {
      On(one, [&] { p->Setm_boGhost(i % 2 == 0); });
      flips.fetch_add(1, std::memory_order_relaxed);  // relaxed: no order between the threads
    }
  });
  // Kicks all but the player itself (nothing sent to it, so nothing orders
  // the two threads) through a hundred flips of the flag on its thread.
  while (flips.load(std::memory_order_relaxed) < 100) users.KickOffAll(p->m_sUserID);
  stop = true;
  leaves.join();
  On(one, [&] { p->Setm_boGhost(false); });
  users.KickOffAll();
  EXPECT_EQ(p->m_boEmergencyClose.load(), 13);
  users.DelPlayer(p);
}

}  // namespace
}  // namespace quarn::test
