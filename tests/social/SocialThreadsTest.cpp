// Social actions between players on two world threads: each player's
// lists, variables, bags and labels change on his own thread. Friends,
// the leader's "@GroupAddMember", the wedding's and the divorce's steps
// and labels, a guild's acceptance and expulsion, and the trade: a map
// change ends it, and an exchange across two threads is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "GuildKit.h"
#include "MarriageKit.h"
#include "engine/directory/UserDetail.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "social/guild/GuildEvents.h"
#include "social/guild/GuildHandlers.h"
#include "social/guild/GuildManager.h"
#include "social/lists/ListHandlers.h"
#include "social/SocialCard.h"
#include "social/lists/ListStore.h"
#include "social/master/MasterChecks.h"
#include "support/CaptureLog.h"
#include "world/thread/EnvirThread.h"

namespace quarn::test {
namespace {

// Runs f on a world thread and waits for it.
void SocialThreadsRun(TThreadPool& t, const std::function<void()>& f) {
  std::promise<void> done;
  t.Async([&] {
    f();
    done.set_value();
  });
  done.get_future().wait();
}

// The interpreter as the players see it: which player ran which label on
// which world thread (labels run on both threads at once).
class SocialThreadsHost final : public IPlayerScriptHost {
 public:
  IWorldNpc* FunctionNpcOf(TEnvirnoment*) override { return npc; }
  IWorldNpc* ManageNpcOf(TEnvirnoment*) override { return npc; }
  TScriptValue CallLua(IWorldNpc*, TPlayObject*, const std::string&, const std::vector<std::string>&) override {
    return {};
  }
  void GotoLable(IWorldNpc*, TPlayObject* player, const std::string& label) override {
    std::lock_guard<std::mutex> g(mu);
    runs.emplace_back(player ? player->m_sCharName : std::string(), label, TThreadPool::CurrentPool());
  }
  std::vector<TThreadPool*> RanOn(const std::string& who, const std::string& label) {
    std::lock_guard<std::mutex> g(mu);
    std::vector<TThreadPool*> out;
    for (const auto& [w, l, pool] : runs)
      if (w == who && l == label) out.push_back(pool);
    return out;
  }
  IWorldNpc* npc = nullptr;
  std::mutex mu;
  std::vector<std::tuple<std::string, std::string, TThreadPool*>> runs;
};

// A kit's players on two real world threads: the kit's map is run by the
// first, a far map by the second; labels are recorded with their thread.
template <class Kit>
class TwoWorldThreads : public Kit {
 protected:
  void SetUp() override {
    Kit::SetUp();
    one.StartRun();
    two.StartRun();
    this->map->m_ehr = &one;
    far = MakeOpenMap(50, 50, "F");
    far->m_ehr = &two;
    labelHost.npc = &this->fn;
    SetPlayerScriptHost(&labelHost);
  }
  void TearDown() override {
    one.Stop();
    two.Stop();
    SetPlayerScriptHost(&this->host);
    Kit::TearDown();
    far.reset();
  }
  // Moves a player from the first map to the far one (the second thread),
  // as its hand-over would leave it: on the first thread, after what was
  // posted there for it.
  void ToFar(TPlayObject* p) {
    SocialThreadsRun(one, [&] {
      this->map->DeleteFromMap(p->m_nCurrX, p->m_nCurrY, OS_MOVINGOBJECT, p);
      p->m_PEnvir = far.get();
      p->m_sMapName = far->sMapName;
      far->AddToMap(p->m_nCurrX, p->m_nCurrY, OS_MOVINGOBJECT, p, 0);
    });
  }
  TThreadPool& ThreadOf(const TPlayObject* p) { return p->m_PEnvir == far.get() ? two : one; }
  void On(TPlayObject* p, const std::function<void()>& f) { SocialThreadsRun(ThreadOf(p), f); }
  // Lets the posts between the threads run out: each pass waits on the
  // first thread, then on the second, so a chain of `hops` posts that
  // started on either has run.
  void Settle(int hops = 4) {
    for (int i = 0; i < hops; ++i) {
      SocialThreadsRun(one, [] {});
      SocialThreadsRun(two, [] {});
    }
  }
  // The threads a player's label ran on.
  std::vector<TThreadPool*> RanOn(const TPlayObject* p, const std::string& label) {
    return labelHost.RanOn(p->m_sCharName, label);
  }

  TEnvirThread one{1}, two{2};
  std::unique_ptr<TEnvirnoment> far;
  SocialThreadsHost labelHost;
};

class SocialThreads : public TwoWorldThreads<MarriageTest> {
 protected:
  void ExtraDefs(const std::function<TItem&(int, const std::string&, int, int)>& def) override {
    MarriageTest::ExtraDefs(def);
    def(kTradeSwordIdx, "TradeSword", 5, 0);
  }
  void SetUp() override {
    TwoWorldThreads::SetUp();
    ClearFriendInvites();
    SetSocialListPost([](std::int32_t, std::unique_ptr<TSocialListRequest>) { return true; });
  }
  void TearDown() override {
    SetSocialListPost(nullptr);
    TwoWorldThreads::TearDown();
  }
  // A couple on the first map, married with a ring bound on each, made on
  // the first thread (the wedding posts to the players' thread).
  void MarriedCouple(const std::string& suffix = {}) {
    SocialThreadsRun(one, [&] {
      Couple(kRich, kRich, suffix);
      ASSERT_TRUE(marray->ReqMarrayEX(man, woman));
      BindRing(man, kRingIdx, nextRing++);
      BindRing(woman, kRingIdx, nextRing++);
    });
  }
  static bool HasFriend(const TPlayObject* p, const TPlayObject* f) {
    for (const TFriend& e : p->m_FriendList)
      if (e.sFUserID == f->m_sUserID) return true;
    return false;
  }

  static constexpr int kTradeSwordIdx = 3201;
  std::int64_t nextRing = 9101;
};

TEST_F(SocialThreads, AnAgreedFriendshipChangesEachListAndRunsEachLabelOnItsOwnersThread) {
  TPlayObject* alice = Member("Alice", 0, 10, 10);
  TPlayObject* bob = Member("Bob", 1, 12, 10);
  ToFar(bob);
  On(bob, [&] { Send(bob, CM_ADDFRIEND, nlohmann::json{{"UserId", alice->m_sUserID}, {"Name", ""}}.dump()); });
  On(alice, [&] { Send(alice, CM_AGREEFRIEND, nlohmann::json{{"Name", "Bob"}}.dump()); });
  Settle();
  EXPECT_TRUE(HasFriend(alice, bob));
  EXPECT_TRUE(HasFriend(bob, alice));
  EXPECT_EQ(bob->m_AddFriendChar, "Alice");
  EXPECT_EQ(alice->m_AddFriendChar, "Bob");
  EXPECT_EQ(RanOn(alice, "@AddFriend"), std::vector<TThreadPool*>{&one});
  EXPECT_EQ(RanOn(bob, "@AddFriend"), std::vector<TThreadPool*>{&two});
  ASSERT_EQ(Count(bob, SM_AGREEFRIEND), 1);
  EXPECT_EQ(nlohmann::json::parse(To(bob, SM_AGREEFRIEND)[0].body)["Name"], "Alice");
}

TEST_F(SocialThreads, AGroupInvitationAgreedOnAnotherThreadRunsTheLeadersLabelOnHis) {
  TPlayObject* alice = Member("Alice", 0, 10, 10);
  TPlayObject* bob = Member("Bob", 1, 12, 10);
  TPlayObject* carl = Member("Carl", 2, 14, 10);
  ToFar(bob);
  ToFar(carl);
  On(bob, [&] {
    ClientCreateGroup(*bob);
    GroupOf(*bob)->JoinGroup(carl->m_sUserID);
  });
  // Whether she takes invitations is asked on her thread: held, no answer.
  const std::size_t answers = Codes(bob).size();
  std::promise<void> hold;
  one.Async([held = hold.get_future().share()] { held.wait(); });
  On(bob, [&] { Send(bob, CM_GROUPINVITE, nlohmann::json{{"userId", alice->m_sUserID}}.dump()); });
  EXPECT_EQ(Codes(bob).size(), answers);
  hold.set_value();
  Settle();
  ASSERT_EQ(Codes(bob).size(), answers + 1);
  EXPECT_EQ(Codes(bob).back(), kGroupInviteSent);
  ASSERT_EQ(Count(alice, SM_GROUPINVITE), 1);
  On(alice, [&] { Send(alice, CM_AGREEGROUPINVITE, bob->m_sUserID); });
  Settle();
  ASSERT_EQ(GroupOf(*alice), GroupOf(*bob));
  EXPECT_EQ(RanOn(bob, "@GroupAddMember"), std::vector<TThreadPool*>{&two});
  std::string s0;
  On(bob, [&] { s0 = bob->Vart().GetStringVal(600, "S0"); });
  EXPECT_EQ(s0, "Alice");
  // Alice leaves: the leader's variable names her, set on his thread.
  On(bob, [&] { bob->Vart().SetStringVal(600, "", "S0"); });
  On(alice, [&] { ClientLeaveGroup(*alice, false); });
  Settle();
  On(bob, [&] { s0 = bob->Vart().GetStringVal(600, "S0"); });
  EXPECT_EQ(s0, "Alice");
  EXPECT_EQ(RanOn(alice, "@LeaveGroup"), std::vector<TThreadPool*>{&one});
}

// Another thread's player is read on his thread (a query's answer waits
// for it) or through the summary his thread keeps (a friend list).
TEST_F(SocialThreads, AnotherThreadsPlayerIsReadOnHisThreadOrThroughHisOwnCopy) {
  TPlayObject* alice = Member("Alice", 0, 10, 10);
  TPlayObject* bob = Member("Bob", 1, 12, 10);
  alice->m_FriendList.push_back({alice->m_sUserID, bob->m_sUserID, "Bob", "", 0});
  ToFar(bob);
  On(bob, [&] {
    bob->m_sGuildName = "Live";
    bob->Abil().m_WAbil.Level = 10;
    bob->Abil().m_Abil.Level = 10;
  });
  SetHumanDetail(TUserDetail{"Bob", bob->m_sUserID, 1, 7, "Copy", 0, 0});
  std::promise<void> hold;
  two.Async([held = hold.get_future().share()] { held.wait(); });
  On(alice, [&] {
    ClientQueryInfo(*alice, bob->m_sUserID, 0);
    ClientQueryFriend(*alice);
  });
  EXPECT_EQ(Count(alice, SM_QUERYPLAYERINFO), 0) << "answered before his thread was asked";
  const auto friends = To(alice, SM_QUERYFRIEND);
  ASSERT_EQ(friends.size(), 1u);
  const nlohmann::json entry = nlohmann::json::parse(friends[0].body)[0];
  EXPECT_EQ(entry["Online"], 1);
  EXPECT_EQ(entry["Level"], 7);
  EXPECT_FALSE(entry.contains("Guild")) << "in no guild of the guild list, whatever the summary says";
  hold.set_value();
  Settle();
  const auto info = To(alice, SM_QUERYPLAYERINFO);
  ASSERT_EQ(info.size(), 1u);
  EXPECT_EQ(info[0].head.Recog, 0);
  EXPECT_EQ(nlohmann::json::parse(info[0].body)["guild"], "Live");
}

// The log-on's master checks: the master's side (his apprentice list and
// link, the graduation's clearing and pay, his greeting with the
// apprentice's place) waits for his own thread, whose place the
// apprentice's greeting names.
TEST_F(SocialThreads, TheMastersSideOfTheLogOnChecksChangesOnHisThread) {
  g_DataConfig.Modify([](TGameConfig& c) {
    c.nMasterOKLevel = 30;
    c.nMasterOKBonusPoint = 4;
  });
  TPlayObject* moe = Member("Moe", 0, 12, 13);
  TPlayObject* bea = Member("Bea", 0, 14, 10);
  TPlayObject* max = Member("Max", 0, 16, 10);
  TPlayObject* ann = Member("Ann", 0, 18, 10);
  for (auto [master, apprentice, level] : {std::tuple{moe, bea, 5}, std::tuple{max, ann, 30}}) {
    apprentice->m_sMasterName = master->m_sCharName;
    apprentice->Abil().m_Abil.Level = static_cast<std::uint16_t>(level);
    master->m_boMaster = true;
    master->m_sMasterName = apprentice->m_sCharName;
    ToFar(master);
  }
  const auto bonus = max->m_nBonusPoint;
  std::promise<void> hold;
  two.Async([held = hold.get_future().share()] { held.wait(); });
  SocialThreadsRun(one, [&] {
    CheckMaster(*bea, nullptr, nullptr);
    CheckMaster(*ann, nullptr, nullptr);
  });
  EXPECT_EQ(bea->m_MasterHuman, moe->m_sUserID);
  EXPECT_TRUE(ann->m_sMasterName.empty());
  // Held: nothing of the masters changed from the apprentices' thread.
  EXPECT_EQ(moe->m_MasterHuman, "");
  EXPECT_FALSE(moe->InMasterList(bea));
  EXPECT_EQ(max->m_sMasterName, "Ann");
  EXPECT_EQ(max->m_nBonusPoint, bonus);
  hold.set_value();
  Settle();
  EXPECT_EQ(moe->m_MasterHuman, bea->m_sUserID);
  EXPECT_TRUE(moe->InMasterList(bea));
  EXPECT_TRUE(GotLine(bea, "您的师父『Moe』当前位于"));
  EXPECT_TRUE(GotLine(bea, "(12:13)。"));
  EXPECT_TRUE(GotLine(moe, "您的徒弟『Bea』在:"));
  EXPECT_TRUE(max->m_sMasterName.empty());
  EXPECT_EQ(max->m_nBonusPoint, bonus + 4);
  EXPECT_TRUE(GotLine(max, "您的徒弟『Ann』圆满出师了"));
  EXPECT_TRUE(GotLine(ann, "您已经出师了！！！"));
}

// The wedding: a partner on another world thread is too far for the
// ceremony, a running ceremony is stepped on the man's thread only (and
// ends when she is elsewhere), and the script's direct wedding runs each
// "@getmarried" on its player's thread.
TEST_F(SocialThreads, AWeddingRunsEachSideOnItsOwnThread) {
  SocialThreadsRun(one, [&] { Couple(); });
  On(man, [&] { marray->ReqMarray(*man); });
  ASSERT_EQ(marray->Status(), 1);
  ToFar(woman);
  SocialThreadsRun(two, [&] { marray->Execute(GetTickCount64()); });
  EXPECT_EQ(marray->Status(), 1) << "stepped away from the man's thread";
  SocialThreadsRun(one, [&] { marray->Execute(GetTickCount64()); });
  EXPECT_EQ(marray->Status(), 0);
  HintsOf(man);
  On(man, [&] { marray->ReqMarray(*man); });
  EXPECT_EQ(marray->Status(), 0);
  EXPECT_EQ(HintsOf(man), std::vector<std::int32_t>{6});  // too far
  On(man, [&] { EXPECT_TRUE(marray->ReqMarrayEX(man, woman)); });
  Settle();
  EXPECT_EQ(RanOn(man, "@getmarried"), std::vector<TThreadPool*>{&one});
  EXPECT_EQ(RanOn(woman, "@getmarried"), std::vector<TThreadPool*>{&two});
  EXPECT_EQ(Spouse(man), woman->m_sUserID);
  EXPECT_EQ(Spouse(woman), man->m_sUserID);
}

// The immediate divorce (the script's request) and the one-sided steps of
// the manager, stepped on both threads as every world thread steps it.
TEST_F(SocialThreads, ADivorceChangesAndRunsTheSpouseOnHerThread) {
  for (const bool immediate : {true, false}) {
    SCOPED_TRACE(immediate ? "immediate" : "one-sided");
    const std::string sfx = immediate ? "I" : "S";
    MarriedCouple(sfx);
    ToFar(woman);
    if (immediate) {
      On(man, [&] { EXPECT_TRUE(divorce->ReqDivorceEx(*man)); });
    } else {
      On(man, [&] { divorce->ReqDivorce(*man, 1); });
      // Her thread steps first: the requester's steps wait for his own.
      SocialThreadsRun(two, [&] { divorce->Execute(GetTickCount64()); });
      EXPECT_EQ(divorce->Status(), 1);
      SocialThreadsRun(one, [&] { divorce->Execute(GetTickCount64()); });
      EXPECT_EQ(divorce->Status(), 0);
    }
    Settle();
    EXPECT_EQ(RanOn(man, "@getdivorced"), std::vector<TThreadPool*>{&one});
    EXPECT_EQ(RanOn(woman, "@getdivorced"), std::vector<TThreadPool*>{&two});
    EXPECT_EQ(Spouse(man), "");
    EXPECT_EQ(Spouse(woman), "");
    EXPECT_FALSE(Bound(man));
    EXPECT_FALSE(Bound(woman));
  }
}

// The peaceful divorce charges both at once: with the spouse on another
// thread her gold is not touched, her consent is withdrawn (logged) and
// the requester pays alone as if she had kept silent.
TEST_F(SocialThreads, APeacefulChargeAcrossTwoThreadsIsRefusedAndLogged) {
  CaptureLog log;
  MarriedCouple();
  ToFar(woman);
  const std::uint64_t hers = woman->GetGoldNum(), his = man->GetGoldNum();
  On(man, [&] { divorce->ReqDivorce(*man, 0); });
  SocialThreadsRun(one, [&] { divorce->Execute(GetTickCount64()); });
  ASSERT_EQ(divorce->Status(), 2);
  Settle();
  EXPECT_EQ(RanOn(woman, "@DivorceMsg1"), std::vector<TThreadPool*>{&two});
  On(woman, [&] { divorce->ReqAgree(woman, true); });
  On(man, [&] { divorce->ReqAgree(man, true); });
  EXPECT_TRUE(log.Contains("they are on two world threads"));
  for (int step = 0; step < 2; ++step) {
    clock.Advance(60000);
    SocialThreadsRun(one, [&] { divorce->Execute(GetTickCount64()); });
  }
  Settle();
  EXPECT_EQ(RanOn(man, "@DivorceMsg3"), std::vector<TThreadPool*>{&one});
  EXPECT_EQ(divorce->Status(), 0);
  EXPECT_EQ(woman->GetGoldNum(), hers);
  EXPECT_LT(man->GetGoldNum(), his);
  EXPECT_EQ(Spouse(man), "");
}

TEST_F(SocialThreads, AMapChangeEndsATradeAndAnExchangeAcrossTwoThreadsIsRefused) {
  CaptureLog log;
  for (const bool viaMove : {true, false}) {
    SCOPED_TRACE(viaMove ? "the partner changes map" : "a pair left on two threads");
    const std::string sfx = viaMove ? "M" : "T";
    TPlayObject* a = Member("TraderA" + sfx, 0, 10, 10);
    TPlayObject* b = Member("TraderB" + sfx, 0, 11, 10);
    const std::int64_t mi = viaMove ? 7001 : 7002;
    Give(a, Item(kTradeSwordIdx, mi));
    std::string key;
    On(a, [&] {
      Send(a, CM_DEALSTART, b->m_sUserID);
      Send(b, CM_DEALTRY, a->m_sUserID);
      ASSERT_TRUE(a->m_boDealing && b->m_boDealing);
      for (const auto& it : a->Bagt().BagItemList())
        if (it->GetMakeIndex() == mi) key = it->GetsMakeIndex();
      Send(a, CM_DEALADDITEM_NEW, nlohmann::json{{"SMakeIndex", key}}.dump());
      ASSERT_EQ(a->m_DealItemList.size(), 1u);
      Send(a, CM_DEALLOCK, {}, 1);
      Send(b, CM_DEALLOCK, {}, 1);
    });
    clock.Advance(1001);
    if (viaMove) {
      // The hand-over's first step, on the old map's thread.
      On(b, [&] { b->OnSpaceMoveLeave(map.get(), far.get(), true); });
      EXPECT_FALSE(a->m_boDealing);
      EXPECT_FALSE(b->m_boDealing);
      EXPECT_EQ(DealPartner(*a), nullptr);
      EXPECT_TRUE(a->m_DealItemList.empty());
      ToFar(b);
    } else {
      On(b, [&] { Send(b, CM_DEALEND); });
      ToFar(b);
      On(a, [&] { Send(a, CM_DEALEND); });
      Settle();
      EXPECT_TRUE(log.Contains("trade across two world threads"));
      EXPECT_FALSE(a->m_boDealing);
      EXPECT_FALSE(b->m_boDealing);
      EXPECT_EQ(b->m_DealCreat, nullptr);
      EXPECT_TRUE(RanOn(b, "@DealEnd").empty());
    }
    // The sword never left its owner.
    On(a, [&] { EXPECT_NE(a->Bagt().GetItems(key), nullptr); });
    On(b, [&] { EXPECT_EQ(b->Bagt().GetItems(key), nullptr); });
  }
}

// A decision that rests on another thread's player (is he dead, is the
// inviter away on the cross server) is read on his thread: while it is
// held nothing is answered; released, his state decides.
TEST_F(SocialThreads, AGroupDecisionOnAnotherThreadsPlayerWaitsForHisThread) {
  TPlayObject* alice = Member("Alice", 0, 10, 10);
  TPlayObject* carl = Member("Carl", 0, 12, 10);
  TPlayObject* bob = Member("Bob", 1, 14, 10);
  TPlayObject* dan = Member("Dan", 2, 16, 10);
  ToFar(bob);
  ToFar(dan);
  On(alice, [&] { ClientCreateGroup(*alice); });
  On(dan, [&] {
    ClientCreateGroup(*dan);
    dan->m_boKuafu = true;
  });
  On(dan, [&] { Send(dan, CM_GROUPINVITE, nlohmann::json{{"userId", carl->m_sUserID}}.dump()); });
  Settle();
  ASSERT_EQ(Count(carl, SM_GROUPINVITE), 1);
  struct Case {
    const char* what;
    TPlayObject* asker;  // on the first thread
    TPlayObject* other;  // on the second
    std::function<void()> prepare, act;
    std::int64_t answer;
  };
  const std::vector<Case> cases = {
      {"adding a dead member", alice, bob, [&] { bob->m_boDeath = true; },
       [&] { ClientAddGroupMember(*alice, bob->m_sUserID); }, kGroupAddNotPossible},
      {"agreeing to an inviter away on the cross server", carl, dan, [] {},
       [&] { Send(carl, CM_AGREEGROUPINVITE, dan->m_sUserID); }, kGroupAwayKuafu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    On(c.other, [&] {
      c.prepare();
      if (c.other == bob) ClientJoinGroup(*bob, alice->m_sUserID);
    });
    const std::size_t answers = Codes(c.asker).size();
    std::promise<void> hold;
    two.Async([held = hold.get_future().share()] { held.wait(); });
    On(c.asker, c.act);
    EXPECT_EQ(Codes(c.asker).size(), answers) << "answered before his thread was asked";
    hold.set_value();
    Settle();
    ASSERT_EQ(Codes(c.asker).size(), answers + 1);
    EXPECT_EQ(Codes(c.asker).back(), c.answer);
  }
  EXPECT_EQ(GroupOf(*bob), nullptr);
  EXPECT_EQ(GroupOf(*carl), nullptr);
  // Alive, he joins; the leader's label runs on the leader's thread.
  On(bob, [&] {
    bob->m_boDeath = false;
    ClientJoinGroup(*bob, alice->m_sUserID);
  });
  On(alice, [&] { ClientAddGroupMember(*alice, bob->m_sUserID); });
  Settle();
  EXPECT_EQ(GroupOf(*bob), GroupOf(*alice));
  EXPECT_EQ(Codes(alice).back(), kGroupJoined);
  EXPECT_EQ(RanOn(alice, "@GroupAddMember"), std::vector<TThreadPool*>{&one});
}

// Another thread's name and job on a black list come from the copy his
// thread published, never from his fields; the copy is the group rows'
// run step.
TEST_F(SocialThreads, ABlackListEntryOfAnotherThreadsPlayerTakesHisPublishedCard) {
  InstallGroupRows();
  const std::vector<std::string> steps = PlayStepNames(TPlayStepKind::Run);
  EXPECT_NE(std::find(steps.begin(), steps.end(), "social card"), steps.end());
  TPlayObject* alice = Member("Alice", 0, 10, 10);
  TPlayObject* bob = Member("Bob", 1, 12, 10);
  ToFar(bob);
  On(bob, [&] { PublishSocialCard(*bob); });
  // A change his thread has not published yet.
  On(bob, [&] { bob->m_btJob = 2; });
  On(alice, [&] { Send(alice, CM_ADDBLACK, nlohmann::json{{"Name", "Bob"}}.dump()); });
  Settle();
  std::lock_guard<std::mutex> g(alice->m_BlackListLock);
  ASSERT_EQ(alice->m_BlackList.size(), 1u);
  EXPECT_EQ(alice->m_BlackList[0].sName, "Bob");
  EXPECT_EQ(alice->m_BlackList[0].sJob, SocialListJobName(1));
}

// Two members leave the world at once on their two threads: the leader
// hands the lead on and each lists the group, reading the other's group
// state from the copy the other's thread publishes.
TEST_F(SocialThreads, MembersLeavingTheWorldOnTwoThreadsAreSeenThroughTheirPublishedCards) {
  TPlayObject* alice = Member("Alice", 0, 10, 10);
  TPlayObject* bob = Member("Bob", 1, 12, 10);
  TPlayObject* carl = Member("Carl", 2, 14, 10);
  ToFar(bob);
  TGroup* g = nullptr;
  On(bob, [&] {
    g = Team(bob, {alice, carl});
    PublishSocialCard(*bob);
  });
  ASSERT_NE(g, nullptr);
  On(alice, [&] {
    PublishSocialCard(*alice);
    PublishSocialCard(*carl);
  });
  two.Async([bob] { ClientLeaveGroup(*bob, true); });
  one.Async([carl] { ClientLeaveGroup(*carl, true); });
  Settle();
  EXPECT_EQ(g->GetGroupOwner(), alice->m_sUserID);
  On(alice, [&] { g->SendGroupMembers(); });
  const nlohmann::json list = nlohmann::json::parse(To(alice, SM_GROUPMEMBERS).back().body);
  std::map<std::string, int> online;
  for (const auto& e : list) online[e["sUserName"].get<std::string>()] = e["Online"].get<int>();
  EXPECT_EQ(online, (std::map<std::string, int>{{"Alice", 1}, {"Bob", 0}, {"Carl", 0}}));
  EXPECT_TRUE(g->HasOfflineRecord(bob->m_sUserID));
  EXPECT_TRUE(g->HasOfflineRecord(carl->m_sUserID));
}

// The group's lists made on one thread show a member of the other thread
// as his card says (his level, map, guild and place as his thread last
// published them), never his live fields; the team list keeps to the
// asker's map by the card's map.
TEST_F(SocialThreads, GroupListsShowAnotherThreadsMemberAsHisCardSays) {
  TPlayObject* alice = Member("Alice", 0, 10, 10);
  TPlayObject* carl = Member("Carl", 2, 14, 11);
  TPlayObject* bob = Member("Bob", 1, 12, 10);
  TPlayObject* dan = Member("Dan", 2, 16, 10);
  far->sMapDesc = "Far Land";
  ToFar(bob);
  ToFar(dan);
  TGroup* g = nullptr;
  On(alice, [&] { g = Team(alice, {bob, carl}); });
  ASSERT_NE(g, nullptr);
  On(bob, [&] {
    bob->Abil().m_Abil.Level = 21;
    bob->m_sGuildName = "Wolves";
    PublishSocialCard(*bob);
    PublishSocialCard(*dan);
    ClientJoinGroup(*dan, alice->m_sUserID);
  });
  // What their thread changes meanwhile, unpublished.
  On(bob, [&] {
    bob->Abil().m_Abil.Level = 22;
    bob->m_sGuildName = "Bears";
    dan->Abil().m_Abil.Level = 30;
  });
  On(alice, [&] {
    g->SendGroupMembers();
    ClientTeamMembers(*alice);
    ClientGetJoinList(*alice);
  });
  Settle();
  const nlohmann::json joins = nlohmann::json::parse(To(alice, SM_GETJOINLIST).back().body);
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_EQ(joins[0]["sUserName"], "Dan");
  EXPECT_EQ(joins[0]["Level"], 10);
  std::map<std::string, nlohmann::json> byName;
  for (const auto& e : nlohmann::json::parse(To(alice, SM_GROUPMEMBERS).back().body))
    byName[e["sUserName"].get<std::string>()] = e;
  ASSERT_EQ(byName.count("Bob"), 1u);
  EXPECT_EQ(byName["Bob"]["Level"], 21);
  EXPECT_EQ(byName["Bob"]["MapName"], "Far Land");
  EXPECT_EQ(byName["Bob"]["sGuildName"], "Wolves");
  EXPECT_EQ(byName["Bob"]["Job"], 1);
  EXPECT_EQ(byName["Carl"]["Level"], 10);
  const nlohmann::json team = nlohmann::json::parse(To(alice, SM_TEAMMEMBERS).back().body);
  ASSERT_EQ(team.size(), 1u);
  EXPECT_EQ(team[0]["UserName"], "Carl");
  EXPECT_EQ(team[0]["Y"], 11);
}

// A group label sent within a range reaches a member of the other thread
// by the cell his card gives, never his live cell.
TEST_F(SocialThreads, AGroupLabelsRangeTakesAnotherThreadsMembersCard) {
  TPlayObject* alice = Member("Alice", 0, 10, 10);
  TPlayObject* bob = Member("Bob", 1, 12, 10);
  ToFar(bob);
  TGroup* g = nullptr;
  On(alice, [&] { g = Team(alice, {bob}); });
  ASSERT_NE(g, nullptr);
  On(bob, [&] { PublishSocialCard(*bob); });
  On(bob, [&] { bob->m_nCurrX = 40; });  // his own move, not yet published
  On(alice, [&] { g->gotoLabel("@Near", alice, 1, 5, false); });
  Settle();
  On(bob, [&] {
    EXPECT_TRUE(bob->m_boMyGoto);
    EXPECT_EQ(bob->m_sMyLabel, "@Near");
  });
}

class GuildThreads : public TwoWorldThreads<GuildTest> {
 protected:
  void SetUp() override {
    TwoWorldThreads::SetUp();
    CreateDelayFreeList();
    mgr = std::make_unique<TGuildManager>();
    std::vector<TGuildLevelInfo> levels(1);
    levels[0].nLevel = 1;
    levels[0].nMemberMaxCount = 10;
    mgr->SetLevelTable(levels);
    SetGuildManager(mgr.get());
    SetGuildList(mgr.get());
    InstallGuildHandlers();
    SetGuildHooks(GuildHandlerHooks());
    g_DataConfig.Modify([](TGameConfig& c) {
      c.nBuildGuildPrice = 1000;
      c.nGuildMoneyType = kGoldIdx;
      c.sWomaHorn = "";
    });
  }
  void TearDown() override {
    one.Stop();
    two.Stop();
    for (TPlayObject* p : touched) p->m_MyGuild = nullptr;
    SetGuildList(&list);
    SetGuildManager(nullptr);
    mgr.reset();
    DestroyDelayFreeList();
    TwoWorldThreads::TearDown();
  }
  TPlayObject* Rich(const std::string& name) {
    TPlayObject* p = Member(name);
    touched.push_back(p);
    p->ChangeMoney(kGoldIdx, '+', 100000, 0, "test", false);
    return p;
  }
  std::unique_ptr<TGuildManager> mgr;
};

// The leader accepts an applicant and expels a member who stand on the
// other thread: their labels (which may stop it) and guild links change
// there, and the leader's answers come back to him.
TEST_F(GuildThreads, AnAcceptanceAndAnExpulsionChangeTheMemberOnHisThread) {
  TPlayObject *leader = nullptr, *app = nullptr, *mem = nullptr;
  TGUild* g = nullptr;
  SocialThreadsRun(one, [&] {
    leader = Rich("Ann");
    Send(leader, CM_CREATEGUILD, "Wolves");
    g = GuildOf(*leader);
    ASSERT_NE(g, nullptr);
    app = Rich("App");
    g->AddJoinMem(*app);
    mem = Rich("Mem");
    ASSERT_TRUE(g->AddMember(*mem, 4));
    GuildSetPlayerGuild(*mem, g);
  });
  ASSERT_NE(g, nullptr);
  ToFar(app);
  ToFar(mem);
  On(leader, [&] { ClientGuildAddMember(*leader, app->m_sUserID); });
  Settle();
  EXPECT_TRUE(g->IsMember(app->m_sUserID));
  // The application ran it on the first thread, the acceptance on his.
  EXPECT_EQ(RanOn(app, "@GuildAddMember"), (std::vector<TThreadPool*>{&one, &two}));
  On(app, [&] { EXPECT_EQ(GuildOf(*app), g); });
  ASSERT_FALSE(To(leader, SM_GUILDADDMEMBER_OK).empty());
  EXPECT_EQ(To(leader, SM_GUILDADDMEMBER_OK).back().head.Param, 0);

  On(leader, [&] { ClientGuildDelMember(*leader, mem->m_sUserID); });
  Settle();
  EXPECT_FALSE(g->IsMember(mem->m_sUserID));
  EXPECT_EQ(RanOn(mem, "@guilddelmemberbefore"), std::vector<TThreadPool*>{&two});
  On(mem, [&] { EXPECT_EQ(GuildOf(*mem), nullptr); });
  ASSERT_FALSE(To(leader, SM_GUILDDELMEMBER_OK).empty());
  EXPECT_EQ(To(leader, SM_GUILDDELMEMBER_OK).back().head.Recog, 0);
}

// Accepting every applicant: one on the leader's thread is accepted at
// once; one on the other thread waits for his thread, where his label
// runs and his guild link is set.
TEST_F(GuildThreads, AcceptingAllRunsEachApplicantsLabelOnHisThread) {
  TPlayObject *leader = nullptr, *near = nullptr, *away = nullptr;
  TGUild* g = nullptr;
  SocialThreadsRun(one, [&] {
    leader = Rich("Ann");
    Send(leader, CM_CREATEGUILD, "Wolves");
    g = GuildOf(*leader);
    ASSERT_NE(g, nullptr);
    near = Rich("Near");
    away = Rich("Away");
    g->AddJoinMem(*near);
    g->AddJoinMem(*away);
  });
  ASSERT_NE(g, nullptr);
  ToFar(away);
  std::promise<void> hold;
  two.Async([held = hold.get_future().share()] { held.wait(); });
  On(leader, [&] { ClientGuildAddAllMember(*leader); });
  EXPECT_TRUE(g->IsMember(near->m_sUserID));
  EXPECT_FALSE(g->IsMember(away->m_sUserID)) << "accepted before his thread was asked";
  EXPECT_TRUE(g->IsJoinMem(away->m_sUserID));
  hold.set_value();
  Settle();
  EXPECT_TRUE(g->IsMember(away->m_sUserID));
  EXPECT_FALSE(g->IsJoinMem(away->m_sUserID));
  EXPECT_EQ(RanOn(near, "@GuildAddMember"), (std::vector<TThreadPool*>{&one, &one}));
  EXPECT_EQ(RanOn(away, "@GuildAddMember"), (std::vector<TThreadPool*>{&one, &two}));
  On(away, [&] { EXPECT_EQ(GuildOf(*away), g); });
}

// The guild's member list and its ranged label read a member of the
// other thread from his card: his published level and cell.
TEST_F(GuildThreads, TheMemberListAndARangedLabelReadAnotherThreadsMemberFromHisCard) {
  TPlayObject *leader = nullptr, *mem = nullptr;
  TGUild* g = nullptr;
  SocialThreadsRun(one, [&] {
    leader = Rich("Ann");
    Send(leader, CM_CREATEGUILD, "Wolves");
    g = GuildOf(*leader);
    ASSERT_NE(g, nullptr);
    mem = Rich("Mem");
    ASSERT_TRUE(g->AddMember(*mem, 4));
    GuildSetPlayerGuild(*mem, g);
  });
  ASSERT_NE(g, nullptr);
  ToFar(mem);
  On(mem, [&] {
    mem->Abil().m_Abil.Level = 33;
    mem->m_nCurrX = leader->m_nCurrX + 2;
    PublishSocialCard(*mem);
  });
  On(mem, [&] {
    mem->Abil().m_Abil.Level = 34;
    mem->m_nCurrX += 30;
  });
  std::string list;
  On(leader, [&] {
    list = g->MemListToClient();
    g->gotoLabel("@Near", leader, 1, 5, false);
  });
  Settle();
  int level = 0;
  for (const auto& e : nlohmann::json::parse(list))
    if (e["UserID"] == mem->m_sUserID) level = e["Level"].get<int>();
  EXPECT_EQ(level, 33);
  On(mem, [&] {
    EXPECT_EQ(mem->m_sMyLabel, "@Near");
  });
}

// An invitation to a player on the other thread: his guild and his quit
// cool-down are read on his thread; the inviter is answered on his own.
TEST_F(GuildThreads, AnInvitationReadsTheInviteeOnHisThread) {
  g_DataConfig.Modify([](TGameConfig& c) { c.nQuitGuildCD = 600; });
  TPlayObject *leader = nullptr, *quit = nullptr, *free = nullptr;
  SocialThreadsRun(one, [&] {
    leader = Rich("Ann");
    Send(leader, CM_CREATEGUILD, "Wolves");
    ASSERT_NE(GuildOf(*leader), nullptr);
    quit = Rich("Quit");
    free = Rich("Free");
  });
  ASSERT_NE(quit, nullptr);
  ToFar(quit);
  ToFar(free);
  On(quit, [&] { quit->m_SysVal[kGuildSysValLeftAt] = static_cast<std::uint32_t>(GetUnixTime()); });
  for (const auto& [invitee, answer] : {std::pair{quit, -8}, std::pair{free, 0}}) {
    TPlayObject* who = invitee;
    const std::int64_t code = answer;
    SCOPED_TRACE(who->m_sCharName);
    const std::size_t answers = To(leader, SM_INIVITGUILD).size();
    std::promise<void> hold;
    two.Async([held = hold.get_future().share()] { held.wait(); });
    On(leader, [&] { Send(leader, CM_INVITJOIN, who->m_sUserID); });
    EXPECT_EQ(To(leader, SM_INIVITGUILD).size(), answers) << "answered before his thread was asked";
    hold.set_value();
    Settle();
    ASSERT_EQ(To(leader, SM_INIVITGUILD).size(), answers + 1);
    EXPECT_EQ(To(leader, SM_INIVITGUILD).back().head.Recog, code);
    EXPECT_EQ(Count(who, SM_INIVITEDGUILD), code == 0 ? 1 : 0);
  }
}

}  // namespace
}  // namespace quarn::test
