// The amulet-count refresh after a skill save: posted to every world
// thread, where it reaches that thread's own ready, non-ghost players.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "admin/skill/AmuletRefresh.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "world/thread/WorldDoubles.h"
#include "world/thread/WorldMsgRecords.h"

namespace quarn {
namespace {

// A world thread as far as the refresh needs one: it runs the calls posted
// to it on its own worker.
class AmuletWorldThread final : public TThreadPool, public IWorldThreadView {
 public:
  explicit AmuletWorldThread(std::int32_t tid) : TThreadPool(50, 1), m_tid(tid) {}
  ~AmuletWorldThread() override { Stop(); }
  std::int32_t Tid() const override { return m_tid; }
  std::uint64_t RunThreadTick() const override { return 0; }
  void PostMsg(std::uint32_t n, std::uint64_t lParam, void* pParam) override { TThreadPool::PostMsg(n, lParam, pParam); }
  void StopAndJoin() override { Stop(); }

 protected:
  void OnMsg(std::uint32_t n, std::uint64_t, void* pParam) override {
    if (n != static_cast<std::uint32_t>(TM_WORLDCALL)) return;
    std::unique_ptr<TWorldCall> call(static_cast<TWorldCall*>(pParam));
    if (call->proc) call->proc();
  }

 private:
  std::int32_t m_tid;
};

TEST(AmuletRefreshTest, EachWorldThreadRefreshesItsOwnReadyPlayersThatAreNoGhosts) {
  AmuletWorldThread t0(0), t1(1);
  test::FakeWorldPlayer ready0("ready0"), waiting0("waiting0"), ghost0("ghost0");
  test::FakeWorldPlayer ready1("ready1"), gone1("gone1");
  for (test::FakeWorldPlayer* p : {&ready0, &ready1, &ghost0, &gone1}) p->m_boReadyRun = true;
  ghost0.ghost = true;
  gone1.m_dwObjFlag = 0;  // freed: no longer a live player
  std::map<TThreadPool*, std::vector<IWorldPlayer*>> own = {{&t0, {&ready0, &waiting0, &ghost0}},
                                                            {&t1, {&ready1, &gone1}}};
  std::mutex mu;
  std::vector<std::pair<std::string, TThreadPool*>> sent;

  TAmuletRefreshSeams seams;
  seams.threads = [&] { return std::vector<IWorldThreadView*>{&t0, &t1}; };
  seams.forEachOwnPlayer = [&](const std::function<void(IWorldPlayer*)>& f) {
    for (IWorldPlayer* p : own.at(TThreadPool::CurrentPool())) f(p);
  };
  seams.send = [&](IWorldPlayer* p) {
    std::lock_guard<std::mutex> g(mu);
    sent.emplace_back(p->UserID(), TThreadPool::CurrentPool());
  };
  t0.StartRun();
  t1.StartRun();
  EXPECT_EQ(PostAmuletRefresh(seams), 2u);
  // Stop handles what is queued first.
  t0.Stop();
  t1.Stop();
  std::sort(sent.begin(), sent.end());
  const std::vector<std::pair<std::string, TThreadPool*>> want = {{"ready0", &t0}, {"ready1", &t1}};
  EXPECT_EQ(sent, want);
  gone1.m_dwObjFlag = IWorldPlayer::kLiveMarker;
}

TEST(AmuletRefreshTest, WithoutWorldThreadsNothingIsPosted) {
  TAmuletRefreshSeams seams = WorldAmuletRefresh(nullptr);
  EXPECT_EQ(PostAmuletRefresh(seams), 0u);
  EXPECT_EQ(PostAmuletRefresh(TAmuletRefreshSeams{}), 0u);
}

}  // namespace
}  // namespace quarn
