// The player pass leaves out players with nothing due. Real players made by
// the factory enter through a real world thread; the test drives the map's
// passes on that thread on an injected clock. A quiet player must do every
// timed step on the same pass as a player run on every pass, and come back
// on the next pass when something reaches it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <thread>

#include "PlayWorldDoubles.h"
#include "PlayerTestKit.h"
#include "config/ConfigStore.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/DBRequests.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "player/PlayerParts.h"
#include "support/FakeClock.h"
#include "support/MapFiles.h"
#include "support/TempDir.h"
#include "world/abil/MyAbil.h"
#include "world/maps/MapFlag.h"
#include "world/maps/MapManager.h"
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
                              p->m_ArrTimer.empty() ? 0 : static_cast<std::int64_t>(p->m_ArrTimer[0].nStartTime)};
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

}  // namespace
}  // namespace quarn::test
