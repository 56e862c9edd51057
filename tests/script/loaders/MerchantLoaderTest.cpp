// The merchant sheet at start and at reload (keep, replace, remove), the
// server role filter, the client copy and the NPC icon files.
#include <cstring>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "LoaderWorldKit.h"
#include "items/client/ClientConfig.h"
#include "monsters/MapMonsters.h"
#include "monsters/NpcManage.h"
#include "monsters/npc/MerchantStock.h"
#include "world/maps/MapFlag.h"
#include "foundation/ThreadPool.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/idents/GameCodes.h"
#include "script/loaders/MerchantStateFiles.h"
#include "script/npc/NpcScripts.h"

namespace quarn::test {
namespace {

using Rows = std::vector<TRowValues>;

struct MRow {
  double idx;
  std::string script, map;
  double x, y;
  std::string name;
  double flag = 0;
  TCellValue appr = N(1);
  TCellValue fixedDir = {};
  double listed = 0;
  double cross = 0;
  double colourMode = 0, colour = 0;
};

TRowValues Row(const MRow& r) {
  return Cells({{0, N(r.idx)}, {1, S(r.script)}, {2, S(r.map)}, {3, N(r.x)}, {4, N(r.y)}, {5, S(r.name)},
                {6, N(r.flag)}, {7, r.appr}, {11, N(r.colourMode)}, {12, N(r.colour)}, {13, S("12")},
                {14, N(r.listed)}, {15, r.fixedDir}, {16, S("c" + r.name)}, {17, N(r.cross)}});
}

class Merchants : public LoaderWorld {
 protected:
  void SetUp() override {
    LoaderWorld::SetUp();
    WriteMap("0");
    WriteMap("3");
    WriteText("Mapinfo.txt", "[0 A]\r\n[3 B]\r\n");
    ASSERT_EQ(db.LoadMapInfo(), 1);
    map0 = maps->FindMap("0");
  }
  void Sheet(const Rows& rows) {
    Rows all{Cells({{0, S("//Idx")}, {1, S("script")}})};
    all.insert(all.end(), rows.begin(), rows.end());
    WriteSheet("cfg_npclist.xls", all);
  }
  TMerchant* Find(const std::string& name) { return NpcManageOf(map0)->FindMerchantByName(name); }
  TEnvirnoment* map0 = nullptr;
};

TEST_F(Merchants, StartPlacesTheRowsThatMakeMerchants) {
  EXPECT_EQ(db.LoadMerchant(), -1);  // no sheet
  Sheet({Row({1, "Shop", "0", 10, 10, "Seller", 3, N(5), {}, 1, 0, 2, 7}),
         Row({0, "Zero", "0", 1, 1, "Zero"}),
         Row({2, "", "0", 1, 1, "NoScript"}),
         Row({3, "S", "0", 1, 1, "NoAppr", 0, TCellValue{}}),
         Row({4, "S", "9", 1, 1, "Lost", 0, N(1), {}, 1}),
         Row({5, "S", "0", 2, 2, "Dir8", 6, N(1), S("8")}),
         Row({6, "S", "0", 3, 3, "Dir3", 6, N(1), S("3")}),
         Row({7, "S", "0", 4, 4, "NoColour", 0, N(1), {}, 0, 0, 2, -1}),
         Row({8, "S", "0", 5, 5, "\"Quoted Name\" tail"}),
         Cells({{1, S("after a blank marker")}}),
         Row({9, "S", "0", 6, 6, "NeverRead"})});
  CaptureLog log;
  EXPECT_EQ(db.LoadMerchant(), 1);
  EXPECT_EQ(Mentions(log, "map 9 is not loaded"), 1);
  EXPECT_EQ(NpcManageOf(map0)->MerchantCount(), 5);
  EXPECT_EQ(reg.MerchantCount(), 5u);
  TMerchant* m = Find("Seller");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_nIdx, 1);
  EXPECT_EQ(m->m_sScript, "Shop");
  EXPECT_EQ(m->m_nFlag, 3);
  EXPECT_EQ(m->m_btDirection, 3);
  EXPECT_EQ(m->m_wAppr, 5);
  EXPECT_TRUE(m->m_boFixColor);
  EXPECT_EQ(m->m_nFixColorIdx, 7);
  EXPECT_EQ(m->m_sEffect, "12");
  EXPECT_EQ(m->m_nBronBuffID, 12);
  EXPECT_EQ(m->m_PEnvir, map0);
  EXPECT_FALSE(Find("Dir8")->m_FixedDir);
  EXPECT_EQ(Find("Dir8")->m_btDirection, 6);
  EXPECT_TRUE(Find("Dir3")->m_FixedDir);
  EXPECT_EQ(Find("Dir3")->m_btDirection, 3);
  EXPECT_FALSE(Find("NoColour")->m_boFixColor);
  EXPECT_NE(Find("Quoted Name"), nullptr);
  EXPECT_EQ(Find("NeverRead"), nullptr);
  // Listed rows go to the client copy, also when their map is missing.
  const std::string copy = g_ClientConfigValue.GetValue("cfg_npclist");
  EXPECT_NE(copy.find(R"({"Idx":1,"MapName":"0","CurrX":10,"CurrY":10,"CharName":"cSeller"})"), std::string::npos)
      << copy;
  EXPECT_NE(copy.find(R"("Idx":4,"MapName":"9")"), std::string::npos);
  EXPECT_EQ(copy.find(R"("Idx":5)"), std::string::npos);
}

TEST_F(Merchants, ServerRoleFilter) {
  Sheet({Row({1, "A", "0", 1, 1, "Home", 0, N(1), {}, 1, 0}), Row({2, "B", "0", 2, 2, "Cross", 0, N(1), {}, 1, 1})});
  SetKuafu(1);
  EXPECT_EQ(db.LoadMerchant(), 1);
  EXPECT_EQ(Find("Home"), nullptr);
  EXPECT_NE(Find("Cross"), nullptr);
  SetKuafu(2);
  EXPECT_EQ(db.LoadMerchant(), 1);
  EXPECT_NE(g_ClientConfigValue.GetValue("cfg_npclist").find(R"("Value":[])"), std::string::npos);
}

TEST_F(Merchants, ReloadKeepsReplacesAndRemoves) {
  Sheet({Row({1, "A", "0", 10, 10, "Kept", 1}), Row({2, "B", "0", 12, 12, "Fixed", 1, N(1), S("2")}),
         Row({3, "C", "0", 14, 14, "Moved", 1})});
  ASSERT_EQ(db.LoadMerchant(), 1);
  TMerchant* kept = Find("Kept");
  TMerchant* fixed = Find("Fixed");
  TMerchant* moved = Find("Moved");
  // A system NPC and a merchant a script made.
  auto* sys = new TMerchant(0);
  sys->m_sCharName = "System";
  sys->m_boIsSys = true;
  auto* made = new TMerchant(0);
  made->m_sCharName = "ScriptMade";
  for (TMerchant* m : {sys, made}) {
    m->m_sMapName = "0";
    m->m_PEnvir = map0;
    NpcManageOf(map0)->AddMerchant(m);
    reg.AddMerchant(m);
  }
  Sheet({Row({1, "A", "0", 10, 10, "Kept", 4}), Row({2, "B", "0", 12, 12, "Fixed", 1, N(1), S("2")}),
         Row({3, "C", "0", 15, 15, "Moved", 1}), Row({4, "D", "0", 16, 16, "New", 1}),
         Row({5, "E", "9", 16, 16, "NoMap", 1})});
  EXPECT_EQ(db.ReloadExcle(99), 0);  // the reload group of the merchants
  std::vector<std::string> calls = sub.WaitCalls(6);
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls, (std::vector<std::string>{"DelNpc:Fixed", "DelNpc:Moved", "DelNpc:ScriptMade", "NpcInit:Fixed",
                                             "NpcInit:Moved", "NpcInit:New"}));
  EXPECT_EQ(Find("Kept"), kept);  // the same object, with the row's values
  EXPECT_EQ(kept->m_nFlag, 4);
  EXPECT_NE(Find("Fixed"), fixed);
  ASSERT_NE(Find("Moved"), nullptr);
  EXPECT_NE(Find("Moved"), moved);
  EXPECT_EQ(Find("Moved")->m_nCurrX, 15);
  EXPECT_EQ(Find("System"), sys);
  EXPECT_EQ(Find("NoMap"), nullptr);
  EXPECT_EQ(reg.MerchantCount(), 5u);  // kept, system and three new
}

// Group 99 ends with every map's merchants refilling their goods on the
// map's next NPC update, not up to 30 s after the last one.
TEST_F(Merchants, ReloadRefillsTheGoodsOnTheNextUpdate) {
  Sheet({Row({1, "A", "0", 10, 10, "Trader", 1})});
  ASSERT_EQ(db.LoadMerchant(), 1);
  ASSERT_NE(map0->m_ehr, nullptr);
  TThreadPool* world = map0->m_ehr->WorkerPool();
  ASSERT_NE(world, nullptr);
  auto onWorld = [world](std::function<void()> f) {
    auto done = std::make_shared<std::promise<void>>();
    world->Async([f = std::move(f), done] {
      f();
      done->set_value();
    });
    done->get_future().wait();
  };
  TNpcManage* npcs = NpcManageOf(map0);
  Tick due = 0;
  onWorld([&] {
    npcs->Update();  // the next refill is 30 s away
    due = npcs->FUpdateTick;
  });
  ASSERT_GT(due, GetTickCount64());
  // A millisecond on: an update before the due time changes nothing, a
  // refill at once (the map may tick meanwhile) moves the due time on.
  clock.Advance(1);
  EXPECT_EQ(db.ReloadExcle(99), 0);
  onWorld([&] { EXPECT_NE(npcs->FUpdateTick, due); });
}

// Group 99 while the merchant's world thread runs it and players trade with
// it: the goods are saved, the kept merchant takes the row's new values and
// the other one leaves, each on that thread (checked under ThreadSanitizer).
TEST_F(Merchants, ReloadWhileTheMerchantTradesChangesItOnItsOwnThread) {
  InstallMerchantStateFiles();
  Sheet({Row({1, "A", "0", 10, 10, "Trader", 1}), Row({2, "B", "0", 12, 12, "Leaving", 1})});
  ASSERT_EQ(db.LoadMerchant(), 1);
  TMerchant* m = Find("Trader");
  ASSERT_NE(m, nullptr);
  ASSERT_NE(map0->m_ehr, nullptr);
  TThreadPool* world = map0->m_ehr->WorkerPool();
  ASSERT_NE(world, nullptr);
  // Runs f on the world thread and waits (bounded) for it.
  auto onWorld = [world](std::function<void()> f) {
    auto done = std::make_shared<std::promise<void>>();
    world->Async([f = std::move(f), done] {
      f();
      done->set_value();
    });
    return done->get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  };
  // The map's start places its merchants on their cells.
  ASSERT_TRUE(onWorld([&] { NpcManageOf(map0)->MerchantInitialize(); }));
  ASSERT_TRUE(onWorld([&] { EXPECT_TRUE(m->Placed()); }));

  std::atomic<bool> stop{false};
  std::atomic<int> trades{0};
  std::thread players([&] {
    while (!stop.load()) {
      const bool ran = onWorld([m, &trades] {
        // A sale: the goods grow and shrink; the client is shown the looks.
        TGoodsGroup group;
        group.push_back(std::make_unique<TUserItem>());
        m->m_GoodsList.push_back(std::move(group));
        if (m->m_GoodsList.size() > 3) m->m_GoodsList.erase(m->m_GoodsList.begin());
        m->m_ItemPriceList.push_back({5, trades.load()});
        volatile std::size_t seen = m->m_sEffect.size() + m->m_wAppr + m->m_btDirection + m->m_Icons[0].iX;
        (void)seen;
        ++trades;
      });
      if (!ran) break;
    }
  });
  for (int i = 0; i < 4; ++i) {
    Sheet({Row({1, "A", "0", 10, 10, "Trader", static_cast<double>(1 + i % 2), N(2 + i)})});
    EXPECT_EQ(db.ReloadExcle(99), 0);
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (trades.load() < 20 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  stop = true;
  players.join();
  EXPECT_GE(trades.load(), 20);
  ASSERT_TRUE(onWorld([&] {
    EXPECT_EQ(Find("Trader"), m) << "kept";
    EXPECT_EQ(m->m_wAppr, 5);
    EXPECT_EQ(m->m_nFlag, 2);
    EXPECT_EQ(Find("Leaving"), nullptr);
  }));
  EXPECT_EQ(reg.MerchantCount(), 1u);
  SetMerchantDataLoader(nullptr);
  SetMerchantDataSaver(nullptr);
  SetMerchantUpgradeLoader(nullptr);
}

// Group 99 while the merchant's world thread moves it back and forth (as
// MOVENPC does): the reload reads its map and cell under the merchant
// list's lock and the move writes them under it (checked under
// ThreadSanitizer).
TEST_F(Merchants, ReloadWhileTheMerchantIsMovedReadsItsCellUnderTheListsLock) {
  Sheet({Row({1, "A", "0", 10, 10, "Walker", 1})});
  ASSERT_EQ(db.LoadMerchant(), 1);
  TMerchant* m = Find("Walker");
  ASSERT_NE(m, nullptr);
  ASSERT_NE(map0->m_ehr, nullptr);
  TThreadPool* world = map0->m_ehr->WorkerPool();
  ASSERT_NE(world, nullptr);
  auto onWorld = [world](std::function<void()> f) {
    auto done = std::make_shared<std::promise<void>>();
    world->Async([f = std::move(f), done] {
      f();
      done->set_value();
    });
    done->get_future().wait();
  };
  onWorld([&] { NpcManageOf(map0)->MerchantInitialize(); });
  onWorld([&] { EXPECT_TRUE(m->Placed()); });

  // Step by step on the world thread, between the reloads' own work there,
  // until `stop` (a merchant a reload replaced is left alone).
  std::atomic<bool> stop{false};
  std::atomic<int> steps{0};
  std::thread mover([&] {
    for (int i = 1; !stop.load(); ++i)
      onWorld([m, i, &steps] {
        if (!ValidCret(m) || m->m_boGhost) return;
        m->SpaceMoveNpc("0", 10 + i % 2, 10, 1);
        ++steps;
      });
  });
  for (int i = 0; i < 20; ++i) EXPECT_EQ(db.ReloadExcle(99), 0);
  while (steps.load() == 0) std::this_thread::yield();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(db.ReloadExcle(99), 0);
  stop = true;
  mover.join();
  onWorld([] {});  // what the reloads handed to the world thread has run
  EXPECT_NE(reg.FindMerchant(1), nullptr) << "the row's merchant stays listed";
}

// A reload that replaces a placed merchant by a new one on the same cell (a
// fixed-direction row is never kept; a merchant moved by a script hands its
// cell to the row): the old one leaves its cell before the new one is
// placed there, so the row keeps a merchant on the map.
TEST_F(Merchants, AReplacedMerchantLeavesItsCellBeforeItsSuccessorIsPlacedThere) {
  Sheet({Row({1, "A", "0", 10, 10, "Walker", 1}), Row({2, "B", "0", 12, 12, "Fixed", 1, N(1), S("2")}),
         Row({3, "C", "0", 14, 14, "Traveller", 1})});
  ASSERT_EQ(db.LoadMerchant(), 1);
  TEnvirnoment* map3 = maps->FindMap("3");
  ASSERT_NE(map3, nullptr);
  ASSERT_EQ(map3->m_ehr, map0->m_ehr);
  TThreadPool* world = map0->m_ehr->WorkerPool();
  auto onWorld = [world](std::function<void()> f) {
    auto done = std::make_shared<std::promise<void>>();
    world->Async([f = std::move(f), done] {
      f();
      done->set_value();
    });
    done->get_future().wait();
  };
  onWorld([&] { NpcManageOf(map0)->MerchantInitialize(); });
  TMerchant* walker = Find("Walker");
  ASSERT_NE(walker, nullptr);
  TMerchant* traveller = Find("Traveller");
  ASSERT_NE(traveller, nullptr);
  onWorld([&] {
    NpcManageOf(map3)->MerchantInitialize();
    walker->SpaceMoveNpc("0", 11, 10, 1);
    traveller->SpaceMoveNpc("3", 5, 5, 1);
    // Moved: the home map is kept for the merchant's script.
    EXPECT_TRUE(traveller->m_bo316);
    EXPECT_EQ(traveller->m_sOldMapName, "0");
    EXPECT_EQ(traveller->m_sMapName, "3");
    traveller->SpaceMoveNpc("3", 6, 5, 1);
    EXPECT_EQ(traveller->m_sOldMapName, "0") << "a second move keeps the home map";
  });
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(db.ReloadExcle(99), 0);
    onWorld([] {});
    onWorld([&] {
      auto* w = dynamic_cast<TMerchant*>(reg.FindMerchant(1));
      auto* f = dynamic_cast<TMerchant*>(reg.FindMerchant(2));
      ASSERT_NE(w, nullptr) << "round " << round;
      ASSERT_NE(f, nullptr) << "round " << round;
      EXPECT_TRUE(w->Placed()) << "round " << round;
      EXPECT_TRUE(f->Placed()) << "round " << round;
      EXPECT_EQ(w->m_nCurrX, 11);
      EXPECT_EQ(f->m_nCurrX, 12);
      EXPECT_EQ(NpcManageOf(map0)->MerchantCount(), 2);
      // The traveller's row makes its merchant where the moved one stands,
      // with the row's map as its home.
      auto* t = dynamic_cast<TMerchant*>(reg.FindMerchant(3));
      ASSERT_NE(t, nullptr) << "round " << round;
      EXPECT_TRUE(t->Placed());
      EXPECT_EQ(t->m_PEnvir, map3);
      EXPECT_EQ(t->m_nCurrX, 6);
      EXPECT_TRUE(t->m_bo316);
      EXPECT_EQ(t->m_sOldMapName, "0");
    });
  }
  EXPECT_EQ(reg.MerchantCount(), 3u);
}

// Group 99 while the merchants' own world threads move them: the row 1
// merchant of the moment walks to and fro on map 0 (a step at a time, as a
// merchant walks by itself), the row 2 merchant of the moment, on a map of
// a second world thread, turns into a ghost there. The reload reads their
// cells under the merchant list's lock and their ghost flags as their
// threads publish them; the walks write the cells under that lock.
TEST_F(Merchants, ReloadWhileMerchantsWalkAndFadeOnTheirOwnThreads) {
  WriteMap("5");
  TEnvirnoment* map5 = maps->AddMapInfo("5", "", "C", 1, MakeDefaultMapFlag());
  ASSERT_NE(map5, nullptr);
  ASSERT_NE(map5->m_ehr, map0->m_ehr);
  Sheet({Row({1, "A", "0", 10, 10, "Walker", 1}), Row({2, "A", "5", 10, 10, "Fading", 1})});
  ASSERT_EQ(db.LoadMerchant(), 1);
  auto onWorld = [](TEnvirnoment* e, std::function<void()> f) {
    auto done = std::make_shared<std::promise<void>>();
    e->m_ehr->WorkerPool()->Async([f = std::move(f), done] {
      f();
      done->set_value();
    });
    done->get_future().wait();
  };
  for (TEnvirnoment* e : {map0, map5}) onWorld(e, [e] { NpcManageOf(e)->MerchantInitialize(); });
  // The live merchants of a row, as the list holds them (a reload replaces
  // one found off its cell or turned ghost; the replaced one is left alone).
  auto ofRow = [this](std::int32_t idx) {
    std::vector<TMerchant*> out;
    reg.WithMerchantList([&](std::vector<IEngineMerchant*>& list) {
      for (IEngineMerchant* e : list)
        if (auto* m = dynamic_cast<TMerchant*>(e); m && ValidCret(m) && !m->MsgIsGhost() && m->m_nIdx == idx)
          out.push_back(m);
    });
    return out;
  };

  std::atomic<bool> stop{false};
  std::atomic<int> steps{0};
  std::atomic<int> rounds{0};  // the mover's rounds done
  std::thread mover([&] {
    for (int i = 1; !stop.load(); ++i, ++rounds) {
      onWorld(map0, [&, i] {
        for (TMerchant* w : ofRow(1))
          if (w->Placed() && w->m_PEnvir == map0) {
            w->WalkTo(static_cast<std::uint8_t>(i % 2 == 1 ? DR_RIGHT : DR_LEFT), false);
            ++steps;
          }
      });
      onWorld(map5, [&] {
        for (TMerchant* f : ofRow(2))
          if (f->Placed() && f->m_PEnvir == map5) f->MakeGhost();
      });
    }
  });
  // Each reload is followed by a round of the mover (its tasks run when the
  // world threads are idle, which the reloads' hand-overs can put off for
  // as long as they keep coming), and the next reload overlaps the next
  // round: the walks and the reloads interleave whatever the machine's load.
  for (int i = 0; i < 200 && steps.load() < 20; ++i) {
    EXPECT_EQ(db.ReloadExcle(99), 0);
    const int seen = rounds.load();
    while (rounds.load() == seen) std::this_thread::yield();
  }
  EXPECT_GE(steps.load(), 20);
  stop = true;
  mover.join();
  Settle();  // what the reloads handed to the world threads has run
  // A quiet reload leaves one live merchant per row.
  EXPECT_EQ(db.ReloadExcle(99), 0);
  Settle();
  EXPECT_EQ(ofRow(1).size(), 1u);
  EXPECT_EQ(ofRow(2).size(), 1u);
}

TEST_F(Merchants, IconFilesFillTheirSlots) {
  WriteText("NpcIcons/Shop-0.txt",
            "; slot type source x y drop\r\n3 2 fire 10 -20 1\r\n10 1 x 1 1 1\r\n-1 1 x 1 1 1\r\n4/5/smoke\t7 8 9\r\n");
  TMerchant m;
  const auto before = m.m_Icons;
  db.LoadIcons("NpcIcons\\Shop-0.txt", m);
  const TIcon& s3 = m.m_Icons[3];
  EXPECT_EQ(s3.nID, before[3].nID);  // nID stays
  EXPECT_EQ(s3.iEffType, 2);
  EXPECT_EQ(std::int16_t{s3.iX}, 10);
  EXPECT_EQ(std::int16_t{s3.iY}, -20);
  EXPECT_EQ(s3.sEffSrc.Get(), "fire");
  EXPECT_EQ(s3.iDrop, 1);
  EXPECT_EQ(s3.iSelfSee, 0);
  EXPECT_EQ(m.m_Icons[4].iEffType, 5);
  EXPECT_EQ(m.m_Icons[4].sEffSrc.Get(), "smoke");
  EXPECT_EQ(m.m_Icons[4].iDrop, 9);
  EXPECT_EQ(std::memcmp(&m.m_Icons[10], &before[10], sizeof(TIcon)), 0);
  EXPECT_EQ(std::memcmp(&m.m_Icons[0], &before[0], sizeof(TIcon)), 0);
  CaptureLog log;
  db.LoadIcons("../outside.txt", m);
  EXPECT_TRUE(log.Contains("icon file refused"));
}

}  // namespace
}  // namespace quarn::test
