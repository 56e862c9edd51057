// Friend, black and revenge list requests with real players: invitations,
// agreements, blocking, the black list's limit, revenge entries and the
// log-on's loads.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "engine/directory/UserDetail.h"
#include "engine/kv/StrKeyValueStore.h"
#include "database/worker/DbGuilds.h"
#include "social/guild/Guild.h"
#include "social/MarriageKit.h"
#include "social/SocialKit.h"
#include "social/lists/ListHandlers.h"

namespace quarn::test {
namespace {

// Sends client messages as players of the social test world and checks three effects: the list
// kept on the player, the answers he gets, and the requests posted for the database. No database
// runs here: SetUp replaces the post function with one that copies each request into posts, and
// the loads' answers are fed back by hand through SocialListsLoaded. Invitations live outside the
// players, so SetUp also clears them, or one test's invitation could be agreed to in the next. The
// tests clear posts or the sent messages in between to look at a single step.
class ListHandlers : public SocialTest {
 protected:
  void SetUp() override {
    SocialTest::SetUp();
    ClearFriendInvites();
    // The request belongs to the lambda's parameter and is freed on return, so a copy is kept.
    SetSocialListPost([this](std::int32_t ident, std::unique_ptr<TSocialListRequest> r) {
      posts.push_back({ident, *r});
      return true;
    });
  }
  void TearDown() override {
    // The installed lambda holds this fixture's pointer; left in place, a later post would write
    // into a destroyed vector.
    SetSocialListPost(nullptr);
    SocialTest::TearDown();
  }
  std::vector<std::int32_t> Idents() const {
    std::vector<std::int32_t> out;
    for (const auto& p : posts) out.push_back(p.ident);
    return out;
  }
  // The idents a player got, in order, among those of the lists.
  std::vector<std::int32_t> ListAnswers(const TPlayObject* p) {
    std::vector<std::int32_t> out;
    for (const TSentMsg& m : To(p))
      if (m.head.Ident == SM_QUERYFRIEND || m.head.Ident == SM_ADDBLACK || m.head.Ident == SM_QUERYBLACK)
        out.push_back(m.head.Ident);
    return out;
  }
  // Without such a message the result is a null value, whose size is 0, so a size check fails
  // plainly. A body that does not parse gives a discarded value instead of an exception.
  nlohmann::json Last(const TPlayObject* p, std::int32_t ident) {
    const auto all = To(p, ident);
    return all.empty() ? nlohmann::json() : nlohmann::json::parse(all.back().body, nullptr, false);
  }
  static std::string NameBody(const std::string& name) { return nlohmann::json{{"Name", name}}.dump(); }
  static std::string IdBody(const std::string& id) { return nlohmann::json{{"UserId", id}}.dump(); }
  // Invites by id with an empty name, then agrees by name: the one who agrees names his inviter,
  // not himself. Both messages run at the same clock time, so the invitation cannot expire in
  // between.
  void Befriend(TPlayObject* a, TPlayObject* b) {
    Send(a, CM_ADDFRIEND, nlohmann::json{{"UserId", b->m_sUserID}, {"Name", ""}}.dump());
    Send(b, CM_AGREEFRIEND, NameBody(a->m_sCharName));
  }
  struct Post {
    std::int32_t ident;
    TSocialListRequest r;
  };
  // Kept in order of arrival, as several tests check which request was posted first.
  std::vector<Post> posts;
};

// One guild as the guild list holds it.
class OneGuildList final : public IGuildList {
 public:
  // Keeps a reference only, so the guild must outlive the list.
  explicit OneGuildList(TGUild& g) : guild(g) {}
  // Null for anyone who is not a member; that is how "u-left" comes to be shown without a guild.
  TGUild* MemberOfGuild(const std::string& sUserID) override { return guild.IsMember(sUserID) ? &guild : nullptr; }
  TGUild* FindGuild(const std::string& sName) override { return sName == guild.sGuildName ? &guild : nullptr; }
  bool DELGUILD(const std::string&, bool) override { return false; }
  TGUild& guild;
};

// The guild shown for a friend or a blocked player is the one the guild
// list has him in now, not the guild his stored summary still names.
TEST_F(ListHandlers, ListsShowTheGuildTheGuildListHasTheMemberIn) {
  TPlayObject* a = Member("A");
  TGUild now("Now");
  TGuildMemRow row;
  row.sUserID = "u-moved";
  row.sName = "Moved";
  row.btRank = 4;
  row.btJoin = 1;
  now.LoadMemberRow(row);
  OneGuildList list(now);
  SetGuildList(&list);
  // Both summaries name "Before" and neither player is online, so "Now" can only come from the
  // guild list.
  SetHumanDetail(TUserDetail{"Moved", "u-moved", 1, 7, "Before", 0, 0});
  SetHumanDetail(TUserDetail{"Left", "u-left", 1, 7, "Before", 0, 0});
  a->m_FriendList.push_back({a->m_sUserID, "u-moved", "Moved", "", 7});
  a->m_FriendList.push_back({a->m_sUserID, "u-left", "Left", "", 7});
  a->m_BlackList.push_back({a->m_sUserID, "u-moved", "Moved", "", 7});
  ClientQueryFriend(*a);
  ClientQueryBlack(*a);
  // Taken out before the first ASSERT, which returns from the test when it fails and would leave
  // the pointer to a local list behind.
  SetGuildList(nullptr);
  const nlohmann::json friends = Last(a, SM_QUERYFRIEND), blacks = Last(a, SM_QUERYBLACK);
  ASSERT_EQ(friends.size(), 2u);
  EXPECT_EQ(friends[0].value("Guild", ""), "Now");
  // The key itself is absent; an empty guild name would fail here.
  EXPECT_FALSE(friends[1].contains("Guild")) << "left his guild: none";
  ASSERT_EQ(blacks.size(), 1u);
  EXPECT_EQ(blacks[0].value("Guild", ""), "Now");
}

TEST_F(ListHandlers, AnInvitationAndItsAgreementMakeBothFriends) {
  TPlayObject* a = Member("Ann", 1);
  TPlayObject* b = Member("Bob", 3);
  // Invites by name with the id left empty, the other way round from Befriend.
  Send(a, CM_ADDFRIEND, nlohmann::json{{"UserId", ""}, {"Name", "Bob"}}.dump());
  const auto invite = To(b, SM_VITFRIEND);
  ASSERT_EQ(invite.size(), 1u);
  // Recog tells the sides apart: 1 with the inviter's name and job goes to the invited player, 0
  // goes back to the inviter, and -1 tells him that no such player was found.
  EXPECT_EQ(invite[0].head.Recog, 1);
  const nlohmann::json j = nlohmann::json::parse(invite[0].body);
  EXPECT_EQ(j["Name"], "Ann");
  EXPECT_EQ(j["Job"], 1);
  EXPECT_EQ(To(a, SM_VITFRIEND).at(0).head.Recog, 0);
  Send(b, CM_AGREEFRIEND, NameBody("Ann"));
  ASSERT_EQ(a->m_FriendList.size(), 1u);
  ASSERT_EQ(b->m_FriendList.size(), 1u);
  // Each side's entry holds the other's id and job name: Ann's job 1 is written into Bob's list.
  EXPECT_EQ(b->m_FriendList[0].sFUserID, a->m_sUserID);
  EXPECT_EQ(b->m_FriendList[0].sJob, "法师");
  EXPECT_EQ(a->m_FriendList[0].sJob, "");  // job 3 keeps no name in the list
  // The script label and the remembered name belong to the inviter, though it is Bob's message
  // that completes the friendship.
  EXPECT_EQ(a->m_AddFriendChar, "Bob");
  EXPECT_EQ(RanBy(a, "@AddFriend"), 1);
  // One request for each direction, since each player owns his own row.
  EXPECT_EQ(Idents(), (std::vector<std::int32_t>{TM_ADDFRIEND, TM_ADDFRIEND}));
  EXPECT_EQ(Last(a, SM_AGREEFRIEND)["Name"], "Bob");
  const nlohmann::json list = Last(b, SM_QUERYFRIEND);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["Name"], "Ann");
  EXPECT_EQ(list[0]["Online"], 1);
  EXPECT_EQ(list[0]["Level"], 10);
  // The invitation was used up: a second agreement adds nothing.
  posts.clear();
  Send(b, CM_AGREEFRIEND, NameBody("Ann"));
  EXPECT_TRUE(posts.empty());
}

TEST_F(ListHandlers, AgreementsNeedAFreshInvitationFromTheNamedPlayer) {
  TPlayObject* a = Member("Ann");
  TPlayObject* b = Member("Bob");
  TPlayObject* c = Member("Cid");
  // Three agreements fail for different reasons: Bob's comes before any invitation, Cid names the
  // right inviter but was not the one invited, and Bob's second comes one tick past the
  // invitation's lifetime.
  Send(b, CM_AGREEFRIEND, NameBody("Ann"));  // never invited
  Send(a, CM_ADDFRIEND, NameBody("Bob"));
  Send(c, CM_AGREEFRIEND, NameBody("Ann"));  // the invitation was Bob's
  clock.Advance(kFriendInviteMs + 1);
  Send(b, CM_AGREEFRIEND, NameBody("Ann"));  // expired
  EXPECT_TRUE(a->m_FriendList.empty());
  EXPECT_TRUE(b->m_FriendList.empty());
  EXPECT_TRUE(c->m_FriendList.empty());
  // Unknown players: the inviter hears -1; names compare exactly.
  Send(a, CM_ADDFRIEND, NameBody("bob"));
  // Only the last answer counts here, as the earlier invitation to "Bob" was already answered.
  EXPECT_EQ(To(a, SM_VITFRIEND).back().head.Recog, -1);
}

TEST_F(ListHandlers, ABlockedInviterIsNotHeardAndOnlyTheMissingDirectionIsAdded) {
  TPlayObject* a = Member("Ann");
  TPlayObject* b = Member("Bob");
  // Bob blocks Ann, so her invitation is dropped silently: she gets neither 0 nor -1, and Bob
  // hears nothing.
  b->m_BlackList.push_back({b->m_sUserID, a->m_sUserID, "Ann", "", 0});
  Send(a, CM_ADDFRIEND, NameBody("Bob"));
  EXPECT_TRUE(To(a, SM_VITFRIEND).empty());
  EXPECT_TRUE(To(b, SM_VITFRIEND).empty());
  // The blocked invitation was not recorded either, so agreeing to it adds nothing.
  Send(b, CM_AGREEFRIEND, NameBody("Ann"));
  EXPECT_TRUE(b->m_FriendList.empty());

  b->m_BlackList.clear();
  // Half a friendship: Ann already lists Bob, but Bob does not list Ann. The agreement must add
  // and post Bob's row alone, without a duplicate in Ann's list.
  a->m_FriendList.push_back({a->m_sUserID, b->m_sUserID, "Bob", "", 0});
  Befriend(a, b);
  EXPECT_EQ(a->m_FriendList.size(), 1u);
  EXPECT_EQ(b->m_FriendList.size(), 1u);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].r.row.sUserID, b->m_sUserID);
}

TEST_F(ListHandlers, BlockingAFriendDropsTheFriendFirstAndTheListHoldsAHundred) {
  TPlayObject* a = Member("Ann");
  TPlayObject* b = Member("Bob");
  Befriend(a, b);
  posts.clear();
  // Drops the answers sent while befriending, so that ListAnswers sees only those of the blocking.
  gate.Clear();
  Send(a, CM_ADDBLACK, NameBody("Bob"));
  EXPECT_TRUE(a->m_FriendList.empty());
  EXPECT_EQ(b->m_FriendList.size(), 1u);  // the other side keeps its entry
  // The client gets the shortened friend list before the answer to the block, and the requests go
  // out in the same order.
  EXPECT_EQ(ListAnswers(a), (std::vector<std::int32_t>{SM_QUERYFRIEND, SM_ADDBLACK}));
  EXPECT_EQ(Idents(), (std::vector<std::int32_t>{TM_DELFRIEND, TM_ADDBLACK}));
  ASSERT_EQ(a->m_BlackList.size(), 1u);
  EXPECT_EQ(a->m_BlackList[0].sBUserID, b->m_sUserID);
  Send(a, CM_ADDBLACK, NameBody("Bob"));  // a duplicate
  EXPECT_EQ(a->m_BlackList.size(), 1u);

  TPlayObject* c = Member("Cid");
  // Starts at the present size, so Bob's entry counts towards the limit: with a limit of 100 the
  // loop adds x1 to x99.
  for (std::size_t i = a->m_BlackList.size(); i < kBlackListMax; ++i)
    a->m_BlackList.push_back({a->m_sUserID, "x" + std::to_string(i), "X", "", 0});
  posts.clear();
  // At the limit a new name is refused before anything is posted, so the stored rows cannot
  // outgrow the list in memory.
  Send(a, CM_ADDBLACK, NameBody("Cid"));
  EXPECT_EQ(a->m_BlackList.size(), kBlackListMax);
  EXPECT_TRUE(posts.empty());
  (void)c;

  Send(a, CM_DELBLACK, IdBody(b->m_sUserID));
  EXPECT_EQ(a->m_BlackList.size(), kBlackListMax - 1);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].ident, TM_DELBLACK);
  // The deletion is answered with the whole remaining list, one entry shorter.
  EXPECT_EQ(Last(a, SM_QUERYBLACK).size(), kBlackListMax - 1);
}

TEST_F(ListHandlers, DeletingAFriendTouchesOnlyTheOwnSide) {
  TPlayObject* a = Member("Ann");
  TPlayObject* b = Member("Bob");
  Befriend(a, b);
  posts.clear();
  // An id that is not on the list posts no delete.
  Send(a, CM_DELFRIEDN, IdBody("nobody"));
  EXPECT_TRUE(posts.empty());
  Send(a, CM_DELFRIEDN, IdBody(b->m_sUserID));
  EXPECT_TRUE(a->m_FriendList.empty());
  EXPECT_EQ(b->m_FriendList.size(), 1u);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].ident, TM_DELFRIEND);
  EXPECT_EQ(posts[0].r.row.sOtherID, b->m_sUserID);
  // A friend gone offline is listed with its last known level.
  b->m_FriendList[0].nLvl = 0;
  // Asked while Ann is online, so Bob's entry can pick up her level again after the zero set by
  // hand. The next query comes when she is a ghost and must still show 10.
  Send(b, CM_QUERYFRIEND);
  a->m_boGhost = true;
  Send(b, CM_QUERYFRIEND);
  const nlohmann::json list = Last(b, SM_QUERYFRIEND);
  EXPECT_EQ(list[0]["Online"], 0);
  EXPECT_EQ(list[0]["Level"], 10);
}

TEST_F(ListHandlers, RevengeEntriesByDeathAndByName) {
  TPlayObject* a = Member("Ann");
  TPlayObject* k = Member("Kim");
  // The second call for the same enemy adds no entry and posts no second row.
  a->AddRevengeObj(k->m_sUserID);
  a->AddRevengeObj(k->m_sUserID);
  ASSERT_EQ(a->m_RevengeList.size(), 1u);
  EXPECT_EQ(a->m_RevengeList[0].sFUserID, k->m_sUserID);
  EXPECT_EQ(Idents(), (std::vector<std::int32_t>{TM_AddRevenge}));
  // An unknown name still answers with the list, unchanged.
  const int before = Count(a, SM_QUERYRenenge);
  Send(a, CM_ADDREVENGE, NameBody("Nobody"));
  EXPECT_EQ(Count(a, SM_QUERYRenenge), before + 1);
  EXPECT_EQ(a->m_RevengeList.size(), 1u);
  const nlohmann::json list = Last(a, SM_QUERYRenenge);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["UserId"], k->m_sUserID);
  EXPECT_EQ(list[0]["Online"], 1);
  // Naming an enemy already on the list answers with the list as well.
  MemStrStore store;
  SetStrO2OStore(&store);
  // Gives the name lookup a summary that leads from "Kim" to her id; "Nobody" had none.
  TUserDetail kim;
  kim.Userid = k->m_sUserID;
  kim.RoleName = k->m_sCharName;
  SetHumanDetail(kim);
  Send(a, CM_ADDREVENGE, NameBody("Kim"));
  // The store is a local, so it is taken out as soon as the message is handled.
  SetStrO2OStore(nullptr);
  EXPECT_EQ(Count(a, SM_QUERYRenenge), before + 2);
  EXPECT_EQ(a->m_RevengeList.size(), 1u);
  // Still the one request of the first entry: naming a listed enemy writes nothing.
  EXPECT_EQ(Idents(), (std::vector<std::int32_t>{TM_AddRevenge}));
  Send(a, CM_DELREVENGE, IdBody(k->m_sUserID));
  EXPECT_TRUE(a->m_RevengeList.empty());
  EXPECT_EQ(posts.back().ident, TM_DELRevenge);
}

TEST_F(ListHandlers, APetsKillPutsItsMasterOnTheRevengeList) {
  TPlayObject* a = Member("Ann");
  TPlayObject* k = Member("Kim");
  TAnimalObject pet;
  pet.m_nType = CRET_MON;
  pet.m_sCharName = "Wolf";
  // The hitter is the pet, but the entry must carry the id of its root owner, as the pet is no
  // player.
  pet.m_rootOwner = k;
  a->m_LastHiter = &pet;
  a->Die();
  ASSERT_EQ(a->m_RevengeList.size(), 1u);
  EXPECT_EQ(a->m_RevengeList[0].sFUserID, k->m_sUserID);
  ASSERT_FALSE(posts.empty());
  EXPECT_EQ(posts.back().ident, TM_AddRevenge);
  EXPECT_EQ(posts.back().r.row.sOtherID, k->m_sUserID);
  // Ann outlives the local pet, so her pointer to it is cleared before the test ends.
  a->m_LastHiter = nullptr;
}

TEST_F(ListHandlers, LoadsArePostedAtLogOnAndRowsOfAnotherUserAreDropped) {
  TPlayObject* a = Member("Ann");
  RunPlaySteps(TPlayStepKind::Logon, *a);
  std::vector<std::int32_t> loads;
  // Other log-on steps may post requests too, so only the three loads are picked out; each must
  // ask for the player's own rows.
  for (const auto& p : posts)
    if (p.ident == TM_LOADFRIEND || p.ident == TM_LOADBLACK || p.ident == TM_LoadRevenge) {
      loads.push_back(p.ident);
      EXPECT_EQ(p.r.row.sUserID, a->m_sUserID);
    }
  EXPECT_EQ(loads, (std::vector<std::int32_t>{TM_LOADFRIEND, TM_LOADBLACK, TM_LoadRevenge}));
  // Row fields are owner, other id, name, job and level. Gus's row has another owner and is
  // dropped, which leaves Fay with level 31.
  SocialListsLoaded(*a, TSocialListKind::Friend,
                    {{a->m_sUserID, "f1", "Fay", "法师", 31}, {"someone else", "f2", "Gus", "", 1}});
  SocialListsLoaded(*a, TSocialListKind::Black, {{a->m_sUserID, "b1", "Bad", "", 3}});
  // Revenge rows come with ids alone; the empty name must not keep the entry out.
  SocialListsLoaded(*a, TSocialListKind::Revenge, {{a->m_sUserID, "e1", {}, {}, 0}});
  ASSERT_EQ(a->m_FriendList.size(), 1u);
  EXPECT_EQ(a->m_FriendList[0].nLvl, 31);
  EXPECT_EQ(a->m_BlackList.size(), 1u);
  EXPECT_EQ(a->m_RevengeList.size(), 1u);
  // A cross server loads nothing but the black list... and the cross node itself none.
  posts.clear();
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 1; });
  RunPlaySteps(TPlayStepKind::Logon, *a);
  // The setting is global, so it is put back right after the steps and before the checks.
  g_DataConfig.Modify([](TGameConfig& c) { c.nKuafuServer = 0; });
  for (const auto& p : posts) EXPECT_NE(p.ident, TM_LOADFRIEND);
}

}  // namespace
}  // namespace quarn::test
