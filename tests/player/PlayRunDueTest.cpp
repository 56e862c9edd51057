// The player pass leaves out players with nothing due. Real players made by
// the factory enter through a real world thread; the test drives the map's
// passes on that thread on an injected clock. A quiet player must do every
// timed step on the same pass as a player run on every pass, and come back
// on the next pass when something reaches it.
#include <algorithm>
#include <atomic>
#include <map>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <functional>
#include <future>
#include <thread>
#include <tuple>

#include "PlayWorldDoubles.h"
#include "PlayerTestKit.h"
#include "config/ConfigStore.h"
#include "engine/directory/PlayerDirectory.h"
#include "engine/directory/UserDetail.h"
#include "engine/kv/StrKeyValueStore.h"
#include "foundation/FileUtil.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/DBRequests.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "player/PlayEnvRows.h"
#include "player/PlayerParts.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "support/MapFiles.h"
#include "support/TempDir.h"
#include "world/abil/MyAbil.h"
#include "world/creature/TimesTask.h"
#include "world/maps/MapFlag.h"
#include "world/maps/MapManager.h"
#include "world/maps/StartPointManage.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

// The timed stamps of one player: each changes only on the pass its step acts.
std::vector<std::int64_t> RunDueStamps(TPlayObject* p) {
  std::vector<std::int64_t> v{p->m_dwCheckTickEX,
                              p->m_dwCheckTick,
                              static_cast<std::int64_t>(p->m_dwPoisoningTick),
                              static_cast<std::int64_t>(p->m_dwCheckDupObjTick),
                              static_cast<std::int64_t>(p->m_dwCheckRoyaltyTick),
                              p->SearchActiveTick,
                              static_cast<std::int64_t>(p->BodySecondDue()),
                              static_cast<std::int64_t>(p->m_dwItemSecondTick),
                              static_cast<std::int64_t>(p->ShopVarDue()),
                              static_cast<std::int64_t>(p->m_dwShowLineNoticeTick),
                              static_cast<std::int64_t>(p->m_dwSaveRcdTick),
                              p->m_tempAbilArr[3],
                              static_cast<std::int64_t>(p->m_ArrTimer.size()),
                              p->m_ArrTimer.empty() ? 0 : static_cast<std::int64_t>(p->m_ArrTimer[0].nStartTime),
                              static_cast<std::int64_t>(p->m_dwHumanDetailTick),
                              static_cast<std::int64_t>(p->m_dwHumHpMpTick)};
  return v;
}

class PlayRunDue : public ::testing::Test {
 protected:
  void SetUp() override {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    InstallPlayerCore();
    dir.Write("Map/D1.map", MapFileBytes(OpenMapRows(120, 120)));
    mm.SetProgramDir(dir.path());
    mm.SetThreadList(&list);
    envir = mm.AddMapInfo("D1", "D1", "due", 0, TMapFlag{});
    ASSERT_NE(envir, nullptr);
    SetEnvirMapManager(&mm);
    g_DataConfig.Modify([](TGameConfig& c) {
      c.sHomeMap = "D1";
      c.nHomeX = 10;
      c.nHomeY = 10;
      c.dwSaveHumanRcdTime = 2500;
      c.dwShowLineNoticeTime = 1700;
    });
    // The thread does not run its maps itself: the test's passes do.
    boStartReady = false;
    t.StartRun();
  }
  void TearDown() override {
    t.Stop();
    for (IEnginePlayer* e : made) PlayerFactory().FreePlayer(e);
    FreeNonePlayObjects();
    SetEnvirMapManager(nullptr);
    SetWorldPlayerLiveness(nullptr);
    RemoveCreatureLiveness();
    FreeObjIdents();
    g_DataConfig.Modify([](TGameConfig& c) {
      c.sHomeMap = "0";
      c.nHomeX = 289;
      c.nHomeY = 618;
      c.dwSaveHumanRcdTime = 600000;
      c.dwShowLineNoticeTime = 300000;
    });
  }
  template <class F>
  auto OnWorld(F f) {
    std::promise<decltype(f())> p;
    t.Async([&] { p.set_value(f()); });
    return p.get_future().get();
  }
  // One map pass of the players at the clock's present tick.
  void Pass() {
    OnWorld([&] {
      PlayManageOf(envir)->Run();
      return 0;
    });
  }
  // Players made and handed to the thread together, passed until all are in.
  std::vector<TPlayObject*> Enter(const std::vector<std::pair<int, int>>& cells,
                                  const std::function<void(THumData&)>& edit = {}) {
    std::vector<IEnginePlayer*> es;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const std::string n = std::to_string(i);
      TUserOpenInfo info = CharacterOpenInfo(
          {"u" + n, "acc" + n, "Due" + n, "D1", cells[i].first, cells[i].second, "D1", 10, 10, 5, 30});
      if (edit) edit(info.HumanRcd.Data);
      IEnginePlayer* e = PlayerFactory().MakeNewHuman(info);
      if (!e) return {};
      made.push_back(e);
      es.push_back(e);
    }
    for (IEnginePlayer* e : es) PlayerFactory().StartHuman(e);
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (OnWorld([&] { return PlayManageOf(envir)->PlayerCount(); }) < static_cast<int>(es.size()) &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(2ms);
    Pass();  // the login notices
    for (IEnginePlayer* e : es) e->QueueMsg(CM_LOGINNOTICEOK, 0, 0, 0, 0, "", 0);
    Pass();  // confirmed
    Pass();  // entered
    std::vector<TPlayObject*> ps;
    for (IEnginePlayer* e : es) {
      TPlayObject* p = e->AsPlayObject();
      if (!OnWorld([&] { return p->m_boReadyRun; })) return {};
      // Full health: nothing of recovery is running.
      OnWorld([&] {
        p->Abil().SetHp(p->Abil().GetMaxHP());
        p->Abil().SetMp(p->Abil().GetMaxMP());
        return 0;
      });
      ps.push_back(p);
    }
    return ps;
  }
  Tick Visit(TPlayObject* p) {
    return OnWorld([&] { return p->m_dwRunVisitTick; });
  }

  FakeClock clock;
  CaptureGate gate;
  FakeScriptHost host;
  FakeNpc manager{"manager"};
  PlaySaveRecorder saves;
  TempDir dir;
  TEnvirThread t{0};
  PlayOneThreadList list{&t};
  TMapManager mm;
  TEnvirnoment* envir = nullptr;
  std::vector<IEnginePlayer*> made;
};

TEST_F(PlayRunDue, AQuietPlayerDoesEachTimedStepOnThePassAPlayerRunOnEveryPassDoes) {
  host.manager = &manager;
  std::map<TPlayObject*, std::vector<std::pair<Tick, std::string>>> labels;
  host.onGoto = [&](TPlayObject* p, const std::string& label) { labels[p].emplace_back(GetTickCount64(), label); };
  // Far apart: neither sees the other.
  const std::vector<TPlayObject*> ps = Enter({{10, 10}, {100, 100}});
  ASSERT_EQ(ps.size(), 2u);
  TPlayObject* quiet = ps[0];
  TPlayObject* every = ps[1];
  OnWorld([&] {
    // One run phase: their timed steps keep to the same slots.
    every->m_nRunPhaseMs = quiet->m_nRunPhaseMs;
    for (TPlayObject* p : ps) {
      p->SetOnTimer(5, 700, 0);                                             // a script timer
      p->SetTempAbil(3, 9, static_cast<std::uint32_t>(GetUnixTime() + 2));  // a temporary ability
    }
    return 0;
  });
  int passes = 0, quietRuns = 0;
  Tick lastVisit = 0, longestGap = 0;
  for (int i = 0; i < 900; ++i) {
    clock.Advance(static_cast<Tick>(5 + i % 7));
    every->WakeRun();  // run on every pass, as before the gate
    Pass();
    ++passes;
    const Tick v = Visit(quiet);
    if (v != lastVisit) {
      ++quietRuns;
      if (lastVisit != 0) longestGap = std::max(longestGap, v - lastVisit);
      lastVisit = v;
    }
    const auto a = OnWorld([&] { return RunDueStamps(quiet); });
    const auto b = OnWorld([&] { return RunDueStamps(every); });
    ASSERT_EQ(a, b) << "pass " << i << " at " << GetTickCount64();
    ASSERT_EQ(Visit(every), GetTickCount64());
  }
  // The same labels at the same ticks.
  ASSERT_FALSE(labels[every].empty());
  EXPECT_EQ(labels[quiet], labels[every]);
  // Both saved alike.
  const auto all = saves.Saves();
  EXPECT_EQ(std::count(all.begin(), all.end(), "u0:run"), std::count(all.begin(), all.end(), "u1:run"));
  EXPECT_GT(std::count(all.begin(), all.end(), "u0:run"), 0);
  // Far fewer runs, none further apart than half a second (and the pass
  // that reaches it, at most 11 ms here).
  EXPECT_LT(quietRuns * 4, passes);
  EXPECT_LE(longestGap, Tick{511});
}

TEST_F(PlayRunDue, AMessageACloseOrAWakeBringsAQuietPlayerBackOnTheNextPass) {
  const std::vector<TPlayObject*> ps = Enter({{30, 30}});
  ASSERT_EQ(ps.size(), 1u);
  TPlayObject* p = ps[0];
  IEnginePlayer* e = made[0];
  // Passes until the player has been left out of a few in a row.
  auto settle = [&] {
    int leftOut = 0;
    for (int i = 0; i < 400 && leftOut < 3; ++i) {
      clock.Advance(7);
      Pass();
      leftOut = Visit(p) == GetTickCount64() ? 0 : leftOut + 1;
    }
    return leftOut >= 3;
  };
  struct Sign {
    const char* what;
    std::function<void()> give;
    std::function<bool()> done;
  };
  const std::vector<Sign> signs{
      {"a client message", [&] { e->QueueMsg(CM_TURN, 0, 0, 0, 6, "", 0); },
       [&] { return OnWorld([&] { return p->m_btDirection == 6; }); }},
      {"a delayed jump added from another thread",
       [&] {
         TDelayTime dt;
         dt.dwTimeGotoTick = GetTickCount64() + 100000;
         dt.sTimeGotoLable = "@later";
         p->AddDelayGoto(std::move(dt));
       },
       [] { return true; }},
      {"a recalculation asked",
       [&] {
         OnWorld([&] {
           p->SetRecal();
           return 0;
         });
       },
       [&] { return !OnWorld([&] { return p->m_boRecal; }); }},
      {"a kick", [&] { e->m_boKickFlag = 41; }, [&] { return e->Ghost(); }},
  };
  for (const Sign& s : signs) {
    SCOPED_TRACE(s.what);
    ASSERT_TRUE(settle());
    s.give();
    clock.Advance(1);
    Pass();
    EXPECT_EQ(Visit(p), GetTickCount64());
    EXPECT_TRUE(s.done());
  }
}

// The text-keyed store as a map; counts the summary writes.
class RunDueStrStore final : public IStrKeyValueStore {
 public:
  bool GetKValuePs(std::int32_t app, std::int64_t obj, const std::string& key, std::int64_t& v,
                   std::string& ps) override {
    auto it = m_map.find(std::to_string(app) + "/" + std::to_string(obj) + "/" + key);
    if (it == m_map.end()) return false;
    v = 1;
    ps = it->second;
    return true;
  }
  void SetKValuePS(std::int32_t app, std::int64_t obj, const std::string& key, std::int64_t, const std::string& ps,
                   bool) override {
    m_map[std::to_string(app) + "/" + std::to_string(obj) + "/" + key] = ps;
    if (obj == kDetailSummaryObj) ++summaryWrites;
  }
  std::atomic<int> summaryWrites{0};

 private:
  std::map<std::string, std::string> m_map;
};

TEST_F(PlayRunDue, TheDirectoryLinksThePlayerAndItsSummaryStepKeepsThePlayersDueTick) {
  TSPDMgr directory;
  RunDueStrStore store;
  SetPlayerDirectory(&directory);
  SetStrO2OStore(&store);
  const std::vector<TPlayObject*> ps = Enter({{40, 40}});
  ASSERT_EQ(ps.size(), 1u);
  TPlayObject* p = ps[0];
  EXPECT_EQ(directory.GetObjByUserId("U0"), static_cast<IEnginePlayer*>(made[0]));
  const std::int32_t idx = OnWorld([&] { return p->FSpdIdx; });
  EXPECT_EQ(idx, 1);
  clock.Advance(1);
  Pass();  // the first regular run
  EXPECT_EQ(store.summaryWrites.load(), 1) << "the first run writes the summary";
  EXPECT_EQ(GetHumanDetailByName("Due0", &store).Userid, "u0");
  // Potions: the group cools down in the record.
  EXPECT_FALSE(OnWorld([&] { return p->IsYPInCD(4, 2000); }));
  EXPECT_TRUE(OnWorld([&] { return p->IsYPInCD(4, 2000); }));
  // A quiet player whose level changed: written again 30 s after the last
  // refresh, on the pass that reaches it, with no wake sign.
  OnWorld([&] {
    p->Abil().SetLevel(44);
    return 0;
  });
  const Tick last = OnWorld([&] { return p->m_dwHumanDetailTick; });
  bool leftOut = false;
  while (GetTickCount64() < last + kHumanDetailEveryMs - 50) {
    clock.Advance(97);
    Pass();
    leftOut = leftOut || Visit(p) != GetTickCount64();
  }
  EXPECT_TRUE(leftOut) << "the step keeps no quiet player in every pass";
  EXPECT_EQ(store.summaryWrites.load(), 1);
  for (int i = 0; i < 20 && store.summaryWrites.load() == 1; ++i) {
    clock.Advance(10);
    Pass();
  }
  EXPECT_EQ(store.summaryWrites.load(), 2);
  EXPECT_EQ(GetHumanDetailByID("u0", &store).level, 44);
  EXPECT_LE(OnWorld([&] { return p->m_dwHumanDetailTick; }), last + kHumanDetailEveryMs + 10);
  // Unlinked (as when finalised): the record and its cool-downs kept.
  OnWorld([&] {
    p->UnLinkDirectory();
    return 0;
  });
  EXPECT_EQ(directory.GetObjByUserId("u0"), nullptr);
  EXPECT_EQ(OnWorld([&] { return p->FSpdIdx; }), 0);
  EXPECT_EQ(directory.GetSpdByUserid("u0").YPCDStru.size(), 1u);
  SetStrO2OStore(nullptr);
  SetPlayerDirectory(nullptr);
}

// A player regains HP and MP by natural recovery, in steps of the recovery
// settings at their intervals; its kill flag kills it on its next run.
TEST_F(PlayRunDue, APlayerRecoversHpAndMpOverTimeAndItsKillFlagKillsIt) {
  const std::vector<TPlayObject*> ps = Enter({{40, 40}}, [](THumData& d) { d.Abil.MaxMP = 40; });
  ASSERT_EQ(ps.size(), 1u);
  TPlayObject* p = ps[0];
  struct Seen {
    Tick at;
    std::int64_t hp, mp;
  };
  const Seen start = OnWorld([&] {
    p->Abil().SetHp(5);
    p->Abil().SetMp(0);
    return Seen{GetTickCount64(), p->Abil().GetHP(), p->Abil().GetMP()};
  });
  const TGameConfig& cfg = *g_DataConfig.Get();
  const std::int64_t comfort = OnWorld([&] { return static_cast<std::int64_t>(p->Abil().m_nComfort); });
  const auto hpSpeed = static_cast<Tick>(cfg.GetHpPlaySpeed(static_cast<std::uint8_t>(comfort)));
  const auto mpSpeed = static_cast<Tick>(cfg.GetMpPlaySpeed(static_cast<std::uint8_t>(comfort)));
  ASSERT_EQ(OnWorld([&] { return p->Abil().GetMaxHP(); }), 30);
  ASSERT_EQ(OnWorld([&] { return p->Abil().GetMaxMP(); }), 40);
  // Max HP 30: 0 + 10 + 1 a step; max MP 40: 2 + 30 + 1 a step.
  const std::int64_t hpStep = std::llround(30 * cfg.nHpPlayRate / 1000.0) + cfg.nHpPlayBase + 1;
  const std::int64_t mpStep = std::llround(40 * cfg.nMpPlayRate / 1000.0) + cfg.nMpPlayBase + 1;
  std::vector<Seen> hpSteps, mpSteps;
  Seen last = start;
  const Tick end = GetTickCount64() + 2 * std::max(hpSpeed, mpSpeed) + 1000;
  while (GetTickCount64() < end) {
    clock.Advance(37);
    Pass();
    const Seen now = OnWorld([&] { return Seen{GetTickCount64(), p->Abil().GetHP(), p->Abil().GetMP()}; });
    if (now.hp != last.hp) hpSteps.push_back(now);
    if (now.mp != last.mp) mpSteps.push_back(now);
    last = now;
  }
  // HP: 5 -> 16 -> 27 -> 30, each step a comfort interval after the last.
  ASSERT_EQ(hpSteps.size(), 3u);
  EXPECT_EQ(hpSteps[0].hp, 5 + hpStep);
  EXPECT_EQ(hpSteps[1].hp, 5 + 2 * hpStep);
  EXPECT_EQ(hpSteps[2].hp, 30);
  for (std::size_t i = 1; i < hpSteps.size(); ++i) {
    EXPECT_GE(hpSteps[i].at - hpSteps[i - 1].at, hpSpeed);
    EXPECT_LE(hpSteps[i].at - hpSteps[i - 1].at, hpSpeed + 37);
  }
  // MP: 0 -> 33 -> 40, an MP interval apart.
  ASSERT_EQ(mpSteps.size(), 2u);
  EXPECT_EQ(mpSteps[0].mp, mpStep);
  EXPECT_EQ(mpSteps[1].mp, 40);
  EXPECT_GE(mpSteps[1].at - mpSteps[0].at, mpSpeed);
  EXPECT_LE(mpSteps[1].at - mpSteps[0].at, mpSpeed + 37);

  // The kill flag: the next pass runs the player and it dies.
  OnWorld([&] {
    p->m_boKill = true;
    return 0;
  });
  clock.Advance(1);
  Pass();
  EXPECT_TRUE(OnWorld([&] { return p->m_boDeath && !p->m_boKill; }));
}

// A script's timed HP change (5 % of 1,000 a second, 30 steps granted) is
// stepped by the players' own runs on the world thread: the drain (kind 1)
// stops at 0 with steps left, the gain (kind 4) at the maximum.
TEST_F(PlayRunDue, ATimedHpChangeStepsOnThePlayersRunsAndStopsAtItsEnd) {
  const std::vector<TPlayObject*> ps = Enter({{40, 40}, {100, 100}}, [](THumData& d) { d.Abil.MaxHP = 1000; });
  ASSERT_EQ(ps.size(), 2u);
  struct Case {
    TPlayObject* p;
    bool dec;
    std::int32_t kind;
    std::int64_t startHp;
    std::vector<std::int64_t> want;
  };
  std::vector<std::int64_t> down;
  for (std::int64_t hp = 950; hp >= 0; hp -= 50) down.push_back(hp);
  const Case cases[] = {{ps[0], true, 1, 1000, down}, {ps[1], false, 4, 900, {950, 1000}}};
  for (const Case& c : cases)
    OnWorld([&] {
      EXPECT_EQ(c.p->Abil().GetMaxHP(), 1000);
      c.p->m_boNoRetBlood = true;  // natural recovery stays out of the sums
      c.p->Abil().SetHp(c.startHp);
      TCreatureHpMpEx& r = c.p->m_CreatureHpEx;  // as HUMANHPEX sets it
      r.boDec = c.dec;
      r.nInterval = 1000;
      r.nTimes = 30;
      r.nValue = 50;
      r.nDamNumber = c.kind;
      r.HpMpTick.init();
      return 0;
    });
  std::vector<std::vector<std::pair<Tick, std::int64_t>>> steps(2);
  std::vector<std::int64_t> last = {1000, 900};
  const Tick end = GetTickCount64() + 25000;
  while (GetTickCount64() < end) {
    clock.Advance(100);
    Pass();  // no wake: the change itself brings the players to the pass
    for (std::size_t i = 0; i < 2; ++i) {
      const std::int64_t hp = OnWorld([&] { return cases[i].p->Abil().GetHP(); });
      if (hp != last[i]) steps[i].emplace_back(GetTickCount64(), hp);
      last[i] = hp;
    }
  }
  for (std::size_t i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    std::vector<std::int64_t> seen;
    for (const auto& s : steps[i]) seen.push_back(s.second);
    EXPECT_EQ(seen, c.want) << "kind " << c.kind;
    for (std::size_t k = 1; k < steps[i].size(); ++k) {
      EXPECT_GE(steps[i][k].first - steps[i][k - 1].first, Tick{1000});
      EXPECT_LE(steps[i][k].first - steps[i][k - 1].first, Tick{1100});
    }
    // Ended by its bound, not by running out of steps.
    EXPECT_EQ(OnWorld([&] { return c.p->m_CreatureHpEx.nTimes; }), 0) << "kind " << c.kind;
  }
}

// A player below full HP and MP is left out of the passes until natural
// recovery is due, and recovers on the same passes by the same steps as a
// player run on every pass, also after losing HP while left out.
TEST_F(PlayRunDue, APlayerBelowFullHealthRecoversOnThePassesAPlayerRunOnEveryPassDoes) {
  const std::vector<TPlayObject*> ps =
      Enter({{10, 10}, {100, 100}}, [](THumData& d) { d.Abil.MaxMP = 40; });
  ASSERT_EQ(ps.size(), 2u);
  TPlayObject* quiet = ps[0];
  TPlayObject* every = ps[1];
  auto hurt = [&](std::int64_t hp, std::int64_t mp) {
    OnWorld([&] {
      for (TPlayObject* p : ps) {
        p->Abil().SetHp(hp);
        if (mp >= 0) p->Abil().SetMp(mp);
      }
      return 0;
    });
  };
  hurt(5, 0);
  struct Health {
    std::int64_t hp, mp, comfortTick;
    bool operator==(const Health&) const = default;
  };
  auto health = [](TPlayObject* p) { return Health{p->Abil().GetHP(), p->Abil().GetMP(), p->m_nComfortHealthTick}; };
  const TGameConfig& cfg = *g_DataConfig.Get();
  const auto mpSpeed = static_cast<Tick>(cfg.GetMpPlaySpeed(0));
  const Tick start = GetTickCount64();
  const Tick end = start + 2 * mpSpeed + 1000;
  int passes = 0, quietRuns = 0, steps = 0;
  bool hurtAgain = false;
  Health last = OnWorld([&] { return health(quiet); });
  for (int i = 0; GetTickCount64() < end; ++i) {
    clock.Advance(static_cast<Tick>(9 + i % 13));
    // Mid-way both lose HP outside their runs (as from a blow that does not
    // reach the player's queue): no wake sign.
    if (!hurtAgain && GetTickCount64() >= start + mpSpeed + 500) {
      hurtAgain = true;
      hurt(3, -1);
    }
    every->WakeRun();
    Pass();
    ++passes;
    const auto [q, e, ran] = OnWorld([&] {
      return std::make_tuple(health(quiet), health(every), quiet->m_dwRunVisitTick == GetTickCount64());
    });
    if (ran) ++quietRuns;
    ASSERT_EQ(q.hp, e.hp) << "pass " << i << " at " << GetTickCount64() - start;
    ASSERT_EQ(q.mp, e.mp) << "pass " << i << " at " << GetTickCount64() - start;
    ASSERT_EQ(q.comfortTick, e.comfortTick) << "pass " << i;
    if (!(q == last)) ++steps;
    last = q;
  }
  EXPECT_TRUE(hurtAgain);
  EXPECT_GE(steps, 4) << "HP and MP stepped up";
  EXPECT_EQ(last.mp, 40);
  EXPECT_EQ(last.hp, 30);
  EXPECT_LT(quietRuns * 4, passes) << "left out between its due ticks";
}

// Natural recovery counts from the log-in: the clock's age before it (here
// a machine up for hours) is no recovery time, so MP comes one MP interval
// after the log-in, not on the first run.
TEST_F(PlayRunDue, TheFirstMpStepComesOneIntervalAfterTheLogIn) {
  clock.Advance(5 * 3600 * 1000);
  const std::vector<TPlayObject*> ps = Enter({{40, 40}}, [](THumData& d) { d.Abil.MaxMP = 40; });
  ASSERT_EQ(ps.size(), 1u);
  TPlayObject* p = ps[0];
  const Tick logon = OnWorld([&] {
    p->Abil().SetMp(0);
    return p->m_dwLogonTick;
  });
  ASSERT_GT(logon, Tick{0});
  const TGameConfig& cfg = *g_DataConfig.Get();
  const auto mpSpeed = static_cast<Tick>(cfg.GetMpPlaySpeed(OnWorld([&] { return p->Abil().m_nComfort; })));
  Tick firstStep = 0;
  while (firstStep == 0 && GetTickCount64() < logon + mpSpeed + 1000) {
    clock.Advance(37);
    Pass();
    if (OnWorld([&] { return p->Abil().GetMP(); }) != 0) firstStep = GetTickCount64();
  }
  ASSERT_NE(firstStep, Tick{0}) << "MP never came";
  EXPECT_GE(firstStep, logon + mpSpeed);
  EXPECT_LE(firstStep, logon + mpSpeed + 37);
  EXPECT_EQ(OnWorld([&] { return p->Abil().GetMP(); }),
            std::llround(40 * cfg.nMpPlayRate / 1000.0) + cfg.nMpPlayBase + 1);
}

// Players who enter together take their timed checks on passes of their
// own: each keeps to the slots of its run phase (from its identity), an
// interval apart, also after a slow pass in which every check fell due.
TEST_F(PlayRunDue, PlayersWhoEnterTogetherTakeTheirTimedChecksOnPassesOfTheirOwn) {
  std::vector<std::pair<int, int>> cells;
  for (int i = 0; i < 20; ++i) cells.emplace_back(5 + (i % 5) * 25, 5 + (i / 5) * 25);
  const std::vector<TPlayObject*> ps = Enter(cells);
  ASSERT_EQ(ps.size(), cells.size());
  struct Checks {
    std::int64_t half, second;
    std::int32_t phase;
  };
  auto read = [&] {
    return OnWorld([&] {
      std::vector<Checks> v;
      for (TPlayObject* p : ps) v.push_back({p->m_dwCheckTickEX, p->m_dwCheckTick, p->m_nRunPhaseMs});
      return v;
    });
  };
  std::vector<Checks> last = read();
  std::vector<int> halfChecks(ps.size(), 0);
  int most = 0, firstPass = 0, slowPass = -1;
  const Tick start = GetTickCount64();
  for (int i = 0; GetTickCount64() < start + 5000; ++i) {
    // Once, a pass 600 ms after the last: every half-second check falls due.
    const bool slow = slowPass < 0 && GetTickCount64() >= start + 2000;
    if (slow) slowPass = i;
    clock.Advance(slow ? 600 : static_cast<Tick>(3 + i % 5));
    Pass();
    const std::vector<Checks> now = read();
    int acted = 0;
    for (std::size_t k = 0; k < ps.size(); ++k) {
      if (now[k].half == last[k].half) continue;
      ++acted;
      ++halfChecks[k];
      // On the player's slots: a whole number of intervals from its phase.
      EXPECT_EQ((now[k].half - now[k].phase) % 500, 0) << "player " << k << " pass " << i;
      EXPECT_EQ((now[k].second - now[k].phase) % 1000, 0) << "player " << k << " pass " << i;
      if (last[k].half != 0 && i != slowPass) EXPECT_EQ(now[k].half - last[k].half, 500) << "player " << k;
    }
    if (i == 0) firstPass = acted;
    else if (i != slowPass) most = std::max(most, acted);
    last = now;
  }
  EXPECT_EQ(firstPass, static_cast<int>(ps.size())) << "the first run takes every check";
  ASSERT_GE(slowPass, 0);
  EXPECT_LE(most, 4) << "checks spread over the passes, before and after the slow one";
  for (std::size_t k = 0; k < ps.size(); ++k) EXPECT_GE(halfChecks[k], 8) << "player " << k;
}

// Timed tasks a player kept (saved, or paused with their time left) come
// back at his next login: the saved one runs its label at its end, the
// paused one resumes with its time left, and the saved lists written after
// the login still hold the entries of before.
TEST_F(PlayRunDue, TimedTasksKeptAtALogoutComeBackAtTheNextLogin) {
  FakeVarDb db;
  db.finish = true;
  FakeNpc fn{"function"};
  host.function = &fn;
  // The last value the player wrote of each saved variable.
  auto stored = [&](const std::string& name) {
    return OnWorld([&] {
      std::string v;
      for (const TVarInfo& r : db.saved)
        if (r.sName == UpperAscii(name)) v = r.sValue;
      return v;
    });
  };
  std::vector<TPlayObject*> ps = Enter({{20, 20}});
  ASSERT_EQ(ps.size(), 1u);
  TPlayObject* p = ps[0];
  const std::int64_t savedAt = GetUnixTime();
  OnWorld([&] {
    p->TimesTask().AddTask("DINGSHICF_Saved", 120000, 0, "", true, true);
    p->TimesTask().AddTask("DINGSHICF_Paused", 60000, 0, "", true, false);
    EXPECT_EQ(p->TimesTask().StopTask("DINGSHICF_Paused"), 1);
    return 0;
  });
  clock.Advance(1000);
  Pass();
  const std::string cd = stored("sys_P_TimesTaskCD");
  const std::string left = stored("sys_P_TaskReaminTime");
  ASSERT_NE(cd.find("DINGSHICF_Saved="), std::string::npos) << cd;
  ASSERT_NE(left.find("DINGSHICF_Paused=60000#0#"), std::string::npos) << left;

  // The character leaves, logs in again, and the store hands back what was saved.
  made.back()->m_boKickFlag = 41;
  for (int i = 0; i < 100 && OnWorld([&] { return PlayManageOf(envir)->PlayerCount(); }) > 0; ++i) {
    clock.Advance(100);
    Pass();
  }
  ASSERT_EQ(OnWorld([&] { return PlayManageOf(envir)->PlayerCount(); }), 0);
  for (const TVarInfo& r : OnWorld([&] { return db.saved; })) {
    auto it = std::find_if(db.rows.begin(), db.rows.end(), [&](const TVarInfo& x) { return x.sName == r.sName; });
    if (it == db.rows.end())
      db.rows.push_back(r);
    else
      *it = r;
  }
  ps = Enter({{20, 20}});
  ASSERT_EQ(ps.size(), 1u);
  p = ps[0];
  // What is left of the saved task: its whole seconds from now to its end.
  const std::int64_t savedLeft = (savedAt + 120 - GetUnixTime()) * 1000;
  ASSERT_GT(savedLeft, 62000);
  OnWorld([&] {
    EXPECT_EQ(p->TimesTask().GetTaskState("DINGSHICF_Saved"), 1);
    EXPECT_EQ(p->TimesTask().GetTaskState("DINGSHICF_Paused"), 2);
    EXPECT_EQ(p->TimesTask().GetTaskReminTime("DINGSHICF_Paused"), 60000);
    EXPECT_EQ(p->TimesTask().GetTaskReminTime("DINGSHICF_Saved"), savedLeft);
    // A new saved task and a new pause write the lists with the old entries.
    p->TimesTask().AddTask("DINGSHICF_New", 300000, 0, "", true, true);
    p->TimesTask().AddTask("DINGSHICF_NewPause", 30000, 0, "", true, false);
    p->TimesTask().StopTask("DINGSHICF_NewPause");
    return 0;
  });
  clock.Advance(1000);
  Pass();
  const std::string cd2 = stored("sys_P_TimesTaskCD");
  const std::string left2 = stored("sys_P_TaskReaminTime");
  EXPECT_NE(cd2.find("DINGSHICF_Saved="), std::string::npos) << cd2;
  EXPECT_NE(cd2.find("DINGSHICF_New="), std::string::npos) << cd2;
  EXPECT_NE(left2.find("DINGSHICF_Paused=60000#0#"), std::string::npos) << left2;
  EXPECT_NE(left2.find("DINGSHICF_NewPause=30000#0#"), std::string::npos) << left2;
  // The paused task resumes with its time left and leaves the paused list.
  EXPECT_EQ(OnWorld([&] { return p->TimesTask().ActiveTask("DINGSHICF_Paused"); }), 1);
  EXPECT_EQ(stored("sys_P_TaskReaminTime").find("DINGSHICF_Paused"), std::string::npos);
  // Both run their labels at their ends.
  auto ran = [&](const std::string& label) {
    return OnWorld([&] { return std::count(host.gotos.begin(), host.gotos.end(), label); });
  };
  clock.Advance(59000);
  Pass();
  EXPECT_EQ(ran("@DINGSHICF_Paused"), 0);
  clock.Advance(2000);
  Pass();
  EXPECT_EQ(ran("@DINGSHICF_Paused"), 1);
  EXPECT_EQ(ran("@DINGSHICF_Saved"), 0);
  clock.Advance(static_cast<Tick>(savedLeft - 62000 + 1000));
  Pass();
  EXPECT_EQ(ran("@DINGSHICF_Saved"), 1);
  host.function = nullptr;
}

// Every three seconds a player's run takes the first start point of his map
// within 49 cells as his home; away from every start point the home stays.
// Going home goes to the refreshed home.
TEST_F(PlayRunDue, ThePlayersRunRefreshesHisHomeFromTheStartPoints) {
  TStartPointManager starts;
  auto sp = std::make_unique<TStartPoint>();
  sp->sMapId = "D1";
  sp->X1 = 55, sp->Y1 = 55, sp->X2 = 55, sp->Y2 = 65, sp->X3 = 65, sp->Y3 = 65, sp->X4 = 65, sp->Y4 = 55;
  sp->CenterX = 60;
  sp->CenterY = 60;
  starts.Add(std::move(sp));
  SetStartPointMgr(&starts);
  struct Unset {
    ~Unset() { SetStartPointMgr(nullptr); }
  } unset;
  // 40 cells from the centre, and 50.
  const std::vector<TPlayObject*> ps = Enter({{100, 100}, {110, 60}});
  ASSERT_EQ(ps.size(), 2u);
  for (int i = 0; i < 3; ++i) {
    clock.Advance(3001);
    Pass();
  }
  struct Want {
    std::int32_t x, y;
  } const want[] = {{60, 60}, {10, 10}};
  for (std::size_t k = 0; k < ps.size(); ++k) {
    SCOPED_TRACE(k);
    TPlayObject* p = ps[k];
    OnWorld([&] {
      EXPECT_EQ(p->m_sHomeMap, "D1");
      EXPECT_EQ(p->m_nHomeX, want[k].x);
      EXPECT_EQ(p->m_nHomeY, want[k].y);
      PlayMoveToHome(*p);
      return 0;
    });
  }
  for (int i = 0; i < 3; ++i) {
    clock.Advance(100);
    Pass();
  }
  for (std::size_t k = 0; k < ps.size(); ++k) {
    SCOPED_TRACE(k);
    TPlayObject* p = ps[k];
    OnWorld([&] {
      EXPECT_LE(std::abs(p->m_nCurrX - want[k].x), 2);
      EXPECT_LE(std::abs(p->m_nCurrY - want[k].y), 2);
      return 0;
    });
  }
}

// The players' runs in the world thread's statistics, with the thread
// running its own ticks: a timer label that takes ten seconds (on the
// test's clock) marks the thread with its timer while it runs; the next
// run-statistics report lists the players' timer stage and the timer, and
// the slow tick's dump has the moniter's sum of the players' runs (the
// first run of a tick opens the period, the second's ten seconds count).
TEST_F(PlayRunDue, APlayersTimerAndRunShowInTheWorldThreadsStatistics) {
  CaptureLog capture;
  host.manager = &manager;
  std::vector<int> markers;
  host.onGoto = [&](TPlayObject*, const std::string& label) {
    if (label != "@OnTimer5") return;
    markers.push_back(t.m_nGrobalFlag.load());
    clock.Advance(10000);
  };
  const std::vector<TPlayObject*> ps = Enter({{10, 10}, {100, 100}});
  ASSERT_EQ(ps.size(), 2u);
  OnWorld([&] {
    for (TPlayObject* p : ps) p->SetOnTimer(5, 100, 1);  // runs once
    return 0;
  });
  clock.Advance(200);
  for (TPlayObject* p : ps) p->WakeRun();
  boStartReady = true;  // the thread's own ticks run the map from now on
  auto has = [&](const std::string& text) { return capture.Contains(text, TLogChannel::Data); };
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (!has(" moniter 0 , ") && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(2ms);
  boStartReady = false;
  OnWorld([] { return 0; });  // the tick under way is over
  EXPECT_EQ(markers, (std::vector<int>{300000005, 300000005}));
  std::string runTime, onTimer, data;
  for (const auto& l : capture.Lines()) {
    if (l.channel == TLogChannel::Data) data += l.text + "\n";
    if (l.text.find(">>>>>>RunTime id:0  ") != std::string::npos) runTime = l.text;
    if (l.text.find(">>>>>onTimer>>>") != std::string::npos) onTimer = l.text;
  }
  EXPECT_TRUE(has(" moniter 0 , 1 ")) << data;
  // The timers' stage (105) and timer 5 each took the two labels' twenty seconds.
  EXPECT_NE(runTime.find("  105-20000000000 "), std::string::npos) << data;
  EXPECT_NE(onTimer.find(">>>onTimer5-20000000000 "), std::string::npos) << data;
}

// A timer label that moves the player to a map of another world thread
// hands him over: his run on the old thread ends there, and the timer
// still due runs on the new thread's pass, not on the old one for a
// player it no longer owns (nor timed in the new thread's statistics
// from the old thread).
TEST_F(PlayRunDue, ATimerThatMovesThePlayerToAnotherThreadLeavesTheRestToThatThread) {
  class TwoThreads final : public IEnvirThreadList {
   public:
    TwoThreads(IEnvirThread* a, IEnvirThread* b) : m_a(a), m_b(b) {}
    std::vector<IEnvirThread*> Threads() override { return {m_a, m_b}; }
    IEnvirThread* CreateThread(std::int32_t) override { return nullptr; }

   private:
    IEnvirThread* m_a;
    IEnvirThread* m_b;
  };
  TEnvirThread t2{1};
  TwoThreads two{&t, &t2};
  mm.SetThreadList(&two);
  dir.Write("Map/D2.map", MapFileBytes(OpenMapRows(40, 40)));
  TEnvirnoment* other = mm.AddMapInfo("D2", "D2", "other", 1, TMapFlag{});
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other->m_ehr, &t2);
  t2.StartRun();
  host.manager = &manager;
  std::mutex mu;
  std::vector<std::pair<std::string, const TThreadPool*>> ran;  // label, the thread it ran on
  host.onGoto = [&](TPlayObject* p, const std::string& label) {
    if (label != "@OnTimer5" && label != "@OnTimer6") return;
    {
      std::lock_guard<std::mutex> g(mu);
      ran.emplace_back(label, TThreadPool::CurrentPool());
    }
    if (label == "@OnTimer6") p->SpaceMove("D2", 20, 20, 0);
  };
  const std::vector<TPlayObject*> ps = Enter({{10, 10}});
  ASSERT_EQ(ps.size(), 1u);
  TPlayObject* p = ps[0];
  OnWorld([&] {
    p->SetOnTimer(5, 100, 1);  // walked last
    p->SetOnTimer(6, 100, 1);  // walked first: its label moves the player
    return 0;
  });
  clock.Advance(200);
  p->WakeRun();
  Pass();
  {
    std::lock_guard<std::mutex> g(mu);
    ASSERT_EQ(ran.size(), 1u) << "the old thread ran a label for a player it handed over";
    EXPECT_EQ(ran[0].first, "@OnTimer6");
    EXPECT_EQ(ran[0].second, &t);
  }
  // The new thread takes him in and runs the timer still due.
  auto onOther = [&](auto f) {
    std::promise<decltype(f())> pr;
    t2.Async([&] { pr.set_value(f()); });
    return pr.get_future().get();
  };
  const auto until = std::chrono::steady_clock::now() + 30s;
  for (;;) {
    p->WakeRun();
    onOther([&] {
      PlayManageOf(other)->Run();
      return 0;
    });
    {
      std::lock_guard<std::mutex> g(mu);
      if (ran.size() >= 2 || std::chrono::steady_clock::now() >= until) break;
    }
    clock.Advance(10);
    std::this_thread::sleep_for(2ms);
  }
  {
    std::lock_guard<std::mutex> g(mu);
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[1].first, "@OnTimer5");
    EXPECT_EQ(ran[1].second, &t2);
  }
  EXPECT_EQ(onOther([&] { return p->m_PEnvir; }), other);
  t2.Stop();
  mm.SetThreadList(&list);
}

}  // namespace
}  // namespace quarn::test
