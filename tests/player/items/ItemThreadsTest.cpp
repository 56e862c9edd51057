// The item handlers' parts that other threads touch: the reclaim table a
// reload publishes while world threads read it, the online-player look-up
// that the start-up swaps in while a player asks for another's treasures,
// and a group dissolved by its leader while a member on another world
// thread takes the notice there.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "ItemHandKit.h"
#include "foundation/ThreadPool.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "player/reclaim/ReclaimMgr.h"
#include "world/MapTestKit.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

class ItemThreads : public ItemHandTest {
 protected:
  void SetUp() override {
    ItemHandTest::SetUp();
    InstallPlayerItemRows();
    CreateDelayFreeList();
  }
  void TearDown() override {
    DestroyDelayFreeList();
    ItemHandTest::TearDown();
  }
};

TEST_F(ItemThreads, AReclaimTablePublishedWhileAWorldThreadReadsIt) {
  CreateReclaimMgr();
  TReclaimMgr* mgr = ReclaimMgr();
  constexpr int kTables = 200;
  std::atomic<bool> done{false};
  std::thread reload([&] {
    for (int n = 1; n <= kTables; ++n) {
      auto t = std::make_unique<TReclaimMgr::TTable>();
      TReclaim r;
      r.nIdx = kPotionIdx;
      r.nMoneyCnt = n;
      r.sName = "Potion" + std::to_string(n);
      t->m_List[kPotionIdx] = r;
      t->m_MoneyTypeList = {std::to_string(n)};
      mgr->Publish(std::move(t));
    }
    done = true;
  });
  // The reader sees whole tables only: a row and its table agree, and a
  // later look-up never goes back to an older table.
  std::int32_t seen = 0;
  while (!done.load()) {
    const TReclaimMgr::TTable& t = mgr->Table();
    auto it = t.m_List.find(kPotionIdx);
    if (it == t.m_List.end()) continue;
    EXPECT_EQ(it->second.sName, "Potion" + std::to_string(it->second.nMoneyCnt));
    EXPECT_EQ(t.m_MoneyTypeList.front(), std::to_string(it->second.nMoneyCnt));
    EXPECT_GE(it->second.nMoneyCnt, seen);
    seen = it->second.nMoneyCnt;
  }
  reload.join();
  ASSERT_NE(mgr->Find(kPotionIdx), nullptr);
  EXPECT_EQ(mgr->Find(kPotionIdx)->nMoneyCnt, kTables);
  FreeReclaimMgr();
}

TEST_F(ItemThreads, TheOnlineLookUpIsSwappedWhileAPlayerUsesIt) {
  TPlayObject* asker = Player("Asker");
  TPlayObject* other = Player("Other", 7, 7);
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    for (int n = 0; n < 500; ++n) {
      if (n % 2 == 0)
        SetPlayOnlineLookup([other](const std::string& id) { return id == "acc_Other" ? other : nullptr; });
      else
        SetPlayOnlineLookup(nullptr);
    }
    SetPlayOnlineLookup([other](const std::string& id) { return id == "acc_Other" ? other : nullptr; });
    done = true;
  });
  while (!done.load()) asker->ClientGetZhenBao("acc_Other");
  swapper.join();
  asker->m_sUserStateName.clear();
  asker->ClientGetZhenBao("acc_Other");
  EXPECT_EQ(asker->m_sUserStateName, "Other");
  SetPlayOnlineLookup(nullptr);
}

// A group double shared by players of two threads, as the social subsystem
// will give it (it keeps its own lock).
class SharedGroup final : public ICreatureGroup {
 public:
  bool IsGroupMember(const std::string& id) const override {
    std::lock_guard<std::mutex> g(mu);
    return std::find(members.begin(), members.end(), id) != members.end();
  }
  std::string GetGroupOwner() const override { return owner; }
  std::vector<std::string> GetMemberList() const override {
    std::lock_guard<std::mutex> g(mu);
    return members;
  }
  std::int32_t GetGroupCount() const override {
    std::lock_guard<std::mutex> g(mu);
    return static_cast<std::int32_t>(members.size());
  }
  void DelMember(const std::string& id) override {
    std::lock_guard<std::mutex> g(mu);
    members.erase(std::remove(members.begin(), members.end(), id), members.end());
  }
  void CancelGroup() override {
    std::lock_guard<std::mutex> g(mu);
    members.clear();
  }
  void SendGroupMembers() override {}
  std::string owner;
  std::vector<std::string> members;
  mutable std::mutex mu;
};

class GroupedPlayer final : public TPlayObject {
 public:
  ICreatureGroup* Group() override { return group.load(); }
  std::atomic<ICreatureGroup*> group{nullptr};
};

// A world thread of its own for the member's map: its worker hands the
// member's messages out only there.
class PooledWorld final : public FakeEnvirThread {
 public:
  explicit PooledWorld(TThreadPool& p) : FakeEnvirThread(2), pool(p) {}
  TThreadPool* WorkerPool() override { return &pool; }
  TThreadPool& pool;
};

// The leader leaves a group of two: the member, whose map belongs to
// another world thread, is told by a message it takes on that thread.
TEST_F(ItemThreads, ALeaderLeavingTellsAMemberOnAnotherThreadThere) {
  SharedGroup g;
  GroupedPlayer leader, member;
  for (GroupedPlayer* p : {&leader, &member}) {
    p->m_sUserID = p == &leader ? "L" : "M";
    p->m_sCharName = p == &leader ? "Leader" : "Member";
    p->SetConnection(7, 0, p == &leader ? 3 : 4);
    p->group = &g;
    g.members.push_back(p->m_sUserID);
  }
  g.owner = "L";
  FakeEnvirThread here;  // the leader's: this thread
  auto leaderMap = MakeOpenMap(10, 10, "LM");
  leaderMap->m_ehr = &here;
  leader.m_PEnvir = leaderMap.get();
  TThreadPool pool(10, 1);
  pool.StartRun();
  PooledWorld there(pool);
  auto memberMap = MakeOpenMap(10, 10, "MM");
  memberMap->m_ehr = &there;
  member.m_PEnvir = memberMap.get();
  SetPlayOnlineLookup([&](const std::string& id) -> TPlayObject* {
    return id == "L" ? static_cast<TPlayObject*>(&leader) : id == "M" ? &member : nullptr;
  });

  // The member's world thread takes its messages while the leader leaves.
  std::atomic<bool> pumping{false}, told{false}, finished{false}, onItsThread{false};
  pool.Async([&] {
    pumping = true;
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!told && std::chrono::steady_clock::now() < until) {
      TProcessMessage msg;
      bool boThread = false;
      if (member.Msg().GetMessage(msg, 1, boThread)) {
        if (msg.wIdent == RM_THR_GROUPLEFT) {
          onItsThread = TThreadPool::CurrentPool() == &pool;
          member.Operate(msg);
          told = true;
        }
      } else {
        std::this_thread::sleep_for(1ms);
      }
    }
    finished = true;
  });
  while (!pumping) std::this_thread::sleep_for(1ms);
  leader.DelMember(&leader);
  const auto until = std::chrono::steady_clock::now() + 40s;
  while (!finished && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  pool.Stop();
  EXPECT_TRUE(told);
  EXPECT_TRUE(onItsThread);
  EXPECT_TRUE(g.members.empty());
  bool left = false;  // the member's notice of its own leaving
  for (const TSentMsg& m : gate.Sent())
    if (m.body.find("Member 已经退出了本组...") != std::string::npos) left = true;
  EXPECT_TRUE(left);
  SetPlayOnlineLookup(nullptr);
  leader.m_PEnvir = member.m_PEnvir = nullptr;
}

}  // namespace
}  // namespace quarn::test
