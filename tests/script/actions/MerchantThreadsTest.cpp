// Script actions for a player of thread A about merchants of thread B,
// while B walks them between its maps B and C: DELNPC for a map tells the
// merchants standing on it by that map's own registry, OPENNPCSHOWEX takes
// the merchant's place on B and guides the player from A. Run under
// ThreadSanitizer too: A and B work at the same time.
#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "MapThreadKit.h"
#include "engine/user/EngineRegistries.h"
#include "script/dispatch/DispatchParts.h"
#include "foundation/TextCoding.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace merchant_threads {

using map_thread_kit::kTidB;

class MerchantThreads : public map_thread_kit::MapThreads {
 protected:
  void SetUp() override {
    MapThreads::SetUp();
    WriteTestMap(dir, "Map/C.map", OpenMapRows(40, 40));
    c = mgr.AddMapInfo("C", "", "C", kTidB, MakeDefaultMapFlag());
    ASSERT_TRUE(c && c->m_ehr == &t2);
    // The merchant list as the assembly gives it to the scripts.
    saved = DispatchWorld();
    TDispatchWorld w = saved;
    w.Merchants = [this](std::vector<TMerchant*>& out) {
      reg.WithMerchantList([&out](std::vector<IEngineMerchant*>& list) {
        for (IEngineMerchant* e : list)
          if (auto* m = dynamic_cast<TMerchant*>(e)) out.push_back(m);
      });
    };
    SetDispatchWorld(w);
  }
  void TearDown() override {
    SetDispatchWorld(saved);
    if (c)
      OnB([&] {
        mgr.DelMap("C");
        delete c;  // its merchants go with it, on their own thread
      });
    MapThreads::TearDown();
  }

  // B walks the merchant between its maps B and C, each step to another
  // cell, until `stop` (after an even number of steps: it ends on C).
  // Answers the number of steps.
  std::future<int> WalkOnB(TMerchant* m, const std::atomic<bool>& stop) {
    auto done = std::make_shared<std::promise<int>>();
    std::future<int> steps = done->get_future();
    t2.Async([m, &stop, done] {
      int i = 0;
      while (!stop.load() || i % 2 != 0) {
        ++i;
        m->SpaceMoveNpc(i % 2 ? "B" : "C", 20 + i % 5, 21, 1);
        // Its message pass lands it on the new map.
        TProcessMessage msg;
        bool other = false;
        while (m->uMsg->GetMessage(msg, 1, other)) m->Operate(msg);
      }
      done->set_value(i);
    });
    return steps;
  }

  // The messages queued to the player, taken on his thread (A).
  std::vector<TProcessMessage> Queued() {
    std::vector<TProcessMessage> out;
    OnWorld([&] {
      TProcessMessage msg;
      bool other = false;
      while (player->uMsg->GetMessage(msg, 1, other)) out.push_back(msg);
    });
    return out;
  }

  TEnvirnoment* c = nullptr;
  TDispatchWorld saved;
};

// DELNPC for map A while B walks the merchant of that name: it stands on no
// map of A, so it stays listed; DELNPC for the map it stopped on (C) takes
// it out of the list at once and B removes it.
TEST_F(MerchantThreads, DelNpcForAMapLeavesTheMerchantsOfOtherMapsWhileTheyWalk) {
  TMerchant* m = MerchantOnB("Walker", 941, "");
  ASSERT_NE(m, nullptr);
  std::atomic<bool> stop{false};
  std::future<int> walked = WalkOnB(m, stop);
  for (int i = 0; i < 200; ++i) ActOnA(349, {"Walker", "A"});
  stop = true;
  EXPECT_GT(walked.get(), 0);
  ActOnA(349, {"Walker", "B"});  // it stopped on C
  EXPECT_NE(reg.FindMerchant(941), nullptr);
  OnB([&] { EXPECT_NE(NpcManageOf(c)->FindMerchant(941), nullptr); });
  Hold();
  ActOnA(349, {"Walker", "C"});
  EXPECT_EQ(reg.FindMerchant(941), nullptr) << "out of the merchant list at once";
  Release();
  OnB([&] { EXPECT_EQ(NpcManageOf(c)->FindMerchant(941), nullptr) << "removed by its own thread"; });
}

// OPENNPCSHOWEX from A for a merchant of B while B walks it: every call
// guides the player to a place the merchant stood on (map B or C, row 21),
// taken by B and sent from A.
TEST_F(MerchantThreads, AGuideToAWalkingMerchantIsTakenOnItsThreadAndSentFromThePlayers) {
  TMerchant* m = MerchantOnB("Guide", 951, "");
  ASSERT_NE(m, nullptr);
  std::atomic<bool> stop{false};
  std::future<int> walked = WalkOnB(m, stop);
  constexpr int kCalls = 200;
  for (int i = 0; i < kCalls; ++i) ActOnA(541, {"951", "5", "0"});
  stop = true;
  EXPECT_GT(walked.get(), 0);
  OnB([] {});      // the places taken there
  OnWorld([] {});  // and the guides sent here
  int moves = 0;
  for (const TProcessMessage& q : Queued()) {
    if (q.wIdent != RM_CDM_MAPMOVE) continue;
    ++moves;
    const std::string map = GbkToUtf8(q.sMsg);
    EXPECT_TRUE(map == "B" || map == "C") << map;
    EXPECT_EQ(q.nParam3, 1001);
  }
  EXPECT_EQ(moves, kCalls) << "each call moves the far player once";
  OnWorld([&] {
    EXPECT_GE(player->m_nToPointX, 20);
    EXPECT_LE(player->m_nToPointX, 24);
    EXPECT_EQ(player->m_nToPointY, 21);
  });
  // Once it has left the world nothing is sent.
  OnB([&] { m->MakeGhost(); });
  ActOnA(541, {"951", "5", "0"});
  OnB([] {});
  OnWorld([] {});
  EXPECT_TRUE(Queued().empty());
}

}  // namespace merchant_threads
}  // namespace quarn::test
