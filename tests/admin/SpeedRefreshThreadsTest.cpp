// The speed refresh of the game speed page's Save across two world
// threads: each thread recalculates its own ready, non-ghost players and
// heroes, forced only after a client cool-down edit; one that fails leaves
// the others recalculated.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "admin/paramform/game/GameConfigForm.h"
#include "admin/paramform/game/SpeedRefresh.h"
#include "config/ConfigStore.h"
#include "engine/startup/ServiceParts.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "support/TempDir.h"
#include "world/thread/WorldDoubles.h"
#include "world/thread/WorldMsgRecords.h"

namespace quarn {
namespace {

// A world thread as far as the refresh needs one: it runs the calls posted
// to it on its own worker.
class SpeedWorldThread final : public TThreadPool, public IWorldThreadView {
 public:
  explicit SpeedWorldThread(std::int32_t tid) : TThreadPool(50, 1), m_tid(tid) {}
  // Stops the worker while this object is still whole. Left to the base destructor, a late message
  // could no longer reach this OnMsg, because the derived part would already be gone.
  ~SpeedWorldThread() override { Stop(); }
  std::int32_t Tid() const override { return m_tid; }
  std::uint64_t RunThreadTick() const override { return 0; }
  void PostMsg(std::uint32_t n, std::uint64_t lParam, void* pParam) override { TThreadPool::PostMsg(n, lParam, pParam); }
  void StopAndJoin() override { Stop(); }

 protected:
  void OnMsg(std::uint32_t n, std::uint64_t, void* pParam) override {
    // Any other message is dropped before pParam is touched, as only this one is known to carry a
    // TWorldCall.
    if (n != static_cast<std::uint32_t>(TM_WORLDCALL)) return;
    // Takes ownership of the posted call, so it is freed when proc is empty and also when proc
    // throws.
    std::unique_ptr<TWorldCall> call(static_cast<TWorldCall*>(pParam));
    if (call->proc) call->proc();
  }

 private:
  std::int32_t m_tid;
};

// Who was recalculated, on which thread, forced or not ('h' for a hero).
using Recalc = std::tuple<std::string, TThreadPool*, char>;

class SpeedRefreshThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    g_DataConfig.Create(dir.path().string());
    // waiting0 is left out and keeps the fake's initial state, while heroWaiting1 is set here and
    // put back below.
    for (test::FakeWorldPlayer* p : {&ready0, &ghost0, &hero0, &ready1, &gone1, &hero1, &heroWaiting1})
      p->m_boReadyRun = true;
    ghost0.ghost = true;
    gone1.m_dwObjFlag = 0;  // freed: no longer live
    heroWaiting1.m_boReadyRun = false;
    // Keyed by pool, so the own-player and own-hero seams find their list from the thread they run
    // on. A call from a thread without an entry makes at() throw instead of quietly using another
    // thread's players.
    players = {{&t0, {&ready0, &waiting0, &ghost0}}, {&t1, {&ready1, &gone1}}};
    heroes = {{&t0, {&hero0}}, {&t1, {&hero1, &heroWaiting1}}};
    seams.threads = [this] { return std::vector<IWorldThreadView*>{&t0, &t1}; };
    seams.forEachOwnPlayer = [this](const std::function<void(IWorldPlayer*)>& f) {
      for (IWorldPlayer* p : players.at(TThreadPool::CurrentPool())) f(p);
    };
    seams.forEachOwnHero = [this](const std::function<void(IWorldPlayer*)>& f) {
      for (IWorldPlayer* p : heroes.at(TThreadPool::CurrentPool())) f(p);
    };
    seams.calcPlayer = [this](IWorldPlayer* p, bool forced) { Note(p, forced ? 'f' : '-'); };
    seams.calcHero = [this](IWorldPlayer* p) { Note(p, 'h'); };
  }
  void TearDown() override { gone1.m_dwObjFlag = IWorldPlayer::kLiveMarker; }

  // Both workers append to got, hence the lock. The current pool is stored with the name to prove
  // which thread did the work.
  void Note(IWorldPlayer* p, char how) {
    std::lock_guard<std::mutex> g(mu);
    got.emplace_back(p->UserID(), TThreadPool::CurrentPool(), how);
  }
  // The threads finish in no fixed order, so the records are sorted before comparing. Taking them
  // also empties got, which lets the next case start from nothing.
  std::vector<Recalc> Sorted() {
    std::lock_guard<std::mutex> g(mu);
    std::vector<Recalc> out = got;
    std::sort(out.begin(), out.end());
    got.clear();
    return out;
  }

  test::TempDir dir;
  // A test that starts these must stop them before it reads the records, or calls may still be
  // queued.
  SpeedWorldThread t0{0}, t1{1};
  test::FakeWorldPlayer ready0{"ready0"}, waiting0{"waiting0"}, ghost0{"ghost0"}, hero0{"hero0"};
  test::FakeWorldPlayer ready1{"ready1"}, gone1{"gone1"}, hero1{"hero1"}, heroWaiting1{"heroWaiting1"};
  std::map<TThreadPool*, std::vector<IWorldPlayer*>> players, heroes;
  TSpeedRefreshSeams seams;
  std::mutex mu;
  std::vector<Recalc> got;
};

TEST_F(SpeedRefreshThreads, EachThreadRecalculatesItsOwnReadyPlayersAndHeroes) {
  struct Case {
    const char* what;
    const char* box;
    std::int64_t value;
    char playersHow;
  };
  const Case cases[] = {
      {"a server-side edit", "EditRunIntervalTime", 700, '-'},
      {"a client cool-down edit", "seGlobalHitDecTime", 90, 'f'},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case stops its threads, so it gets a fresh pair. The lists of t0 and t1 are copied
    // under the new pools' addresses, and t0 and t1 themselves never start here.
    SpeedWorldThread a{0}, b{1};
    std::map<TThreadPool*, std::vector<IWorldPlayer*>> p = {{&a, players.at(&t0)}, {&b, players.at(&t1)}};
    std::map<TThreadPool*, std::vector<IWorldPlayer*>> h = {{&a, heroes.at(&t0)}, {&b, heroes.at(&t1)}};
    // The copy keeps the recalculation seams, which still record into the fixture; only the thread
    // and list lookups are replaced.
    TSpeedRefreshSeams s = seams;
    s.threads = [&] { return std::vector<IWorldThreadView*>{&a, &b}; };
    s.forEachOwnPlayer = [&p](const std::function<void(IWorldPlayer*)>& f) {
      for (IWorldPlayer* x : p.at(TThreadPool::CurrentPool())) f(x);
    };
    s.forEachOwnHero = [&h](const std::function<void(IWorldPlayer*)>& f) {
      for (IWorldPlayer* x : h.at(TThreadPool::CurrentPool())) f(x);
    };
    TGameConfigForm form(s);
    form.Open();
    form.Form().SetValue(k.box, k.value);
    a.StartRun();
    b.StartRun();
    ASSERT_TRUE(form.Save("ButtonGameSpeedSave"));
    // The flag must be down once Save returns, even in the forced case, where workers may still be
    // busy.
    EXPECT_FALSE(form.FChgGlobalCD);
    // Stop handles what is queued first.
    a.Stop();
    b.Stop();
    // Of the players, ready0 and ready1 remain: waiting0, ghost0 and gone1 are filtered out.
    // Heroes are marked 'h' in both cases because calcHero receives no forced argument.
    const std::vector<Recalc> want = {
        {"hero0", &a, 'h'}, {"hero1", &b, 'h'}, {"ready0", &a, k.playersHow}, {"ready1", &b, k.playersHow}};
    EXPECT_EQ(Sorted(), want);
  }
}

TEST_F(SpeedRefreshThreads, OneFailingRecalculationLeavesTheOthersDone) {
  seams.calcPlayer = [this](IWorldPlayer* p, bool forced) {
    // Throws before Note, so ready0 leaves no record. hero0 shares its thread and must still
    // appear below.
    if (p == &ready0) throw std::runtime_error("broken player");
    Note(p, forced ? 'f' : '-');
  };
  t0.StartRun();
  t1.StartRun();
  // The result counts the threads posted to, not the players: two here, although four players and
  // heroes qualify.
  EXPECT_EQ(PostSpeedRefresh(seams, true), 2u);
  t0.Stop();
  t1.Stop();
  const std::vector<Recalc> want = {{"hero0", &t0, 'h'}, {"hero1", &t1, 'h'}, {"ready1", &t1, 'f'}};
  EXPECT_EQ(Sorted(), want);
}

// Covers both a null source and default-made seams with no callbacks assigned; each must give 0
// rather than fail.
TEST_F(SpeedRefreshThreads, WithoutWorldThreadsNothingIsPosted) {
  EXPECT_EQ(PostSpeedRefresh(WorldSpeedRefresh(nullptr), true), 0u);
  EXPECT_EQ(PostSpeedRefresh(TSpeedRefreshSeams{}, false), 0u);
}

}  // namespace
}  // namespace quarn
