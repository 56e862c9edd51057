// The condition "is the named player online", asked by a player of thread
// A about a player of thread B while B logs him in and out of offline
// play: it reads only what B publishes for other threads. Run under
// ThreadSanitizer too: A and B work at the same time.
#include <atomic>
#include <future>
#include <memory>
#include <string>

#include "MapThreadKit.h"
#include "script/conditions/CondTestKit.h"
#include "script/conditions/Conditions.h"

namespace quarn::test {
namespace named_online_threads {

constexpr std::int32_t kUserOnline = 217;

class NamedOnlineThreads : public map_thread_kit::MapThreads {
 protected:
  void SetUp() override {
    MapThreads::SetUp();
    RegisterScriptConditions();
    OnB([&] { far = PlayerOn(b, "Far", 7, 7); });
    TCondWorld w;
    w.PlayerByName = [this](const std::string& n) -> IWorldPlayer* { return n == "Far" ? far.get() : nullptr; };
    SetCondWorld(w);
  }
  void TearDown() override {
    SetCondWorld({});
    OnB([&] { far.reset(); });
    MapThreads::TearDown();
  }

  // The condition for the caller on A.
  bool OnlineOnA(const std::string& name) {
    bool out = false;
    OnWorld([&] {
      TScriptPlayerRef ref(player.get());
      const std::string label = "@main";
      TNpcRun r{*npc, ref.get(), label, {}};
      out = ScriptNpcCommands().CheckConditions(r, {CondLine(kUserOnline, {name})}, false);
    });
    return out;
  }

  std::unique_ptr<TPlayObject> far;
};

// While B flips the far player's log-in notice and offline play, A asks
// many times (answers vary); once B has settled him online and with a
// client, A sees him online, and offline once B says he plays offline.
TEST_F(NamedOnlineThreads, APlayerOfAnotherThreadIsAskedThroughWhatHisThreadPublishes) {
  std::atomic<bool> stop{false};
  auto done = std::make_shared<std::promise<int>>();
  std::future<int> flips = done->get_future();
  t2.Async([this, &stop, done] {
    int i = 0;
    while (!stop.load()) {
      ++i;
      far->IWorldPlayer::m_boLoginNoticeOK = i % 2 == 0;
      far->TCellCreature::m_boOffLinePlay = i % 3 == 0;
    }
    far->IWorldPlayer::m_boLoginNoticeOK = true;
    far->TCellCreature::m_boOffLinePlay = false;
    done->set_value(i);
  });
  for (int i = 0; i < 200; ++i) (void)OnlineOnA("Far");
  stop = true;
  EXPECT_GT(flips.get(), 0);
  EXPECT_TRUE(OnlineOnA("Far"));
  EXPECT_FALSE(OnlineOnA("Nobody"));
  OnB([&] { far->TCellCreature::m_boOffLinePlay = true; });
  EXPECT_FALSE(OnlineOnA("Far")) << "plays offline";
  OnB([&] {
    far->TCellCreature::m_boOffLinePlay = false;
    far->IWorldPlayer::m_boLoginNoticeOK = false;
  });
  EXPECT_FALSE(OnlineOnA("Far")) << "has not answered his log-in notice";
}

}  // namespace named_online_threads
}  // namespace quarn::test
