// The group handlers through the player's dispatch: one table of codes per
// handler, consent for invitations, join requests and leadership.
#include "SocialKit.h"

#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

class GroupRowsTest : public SocialTest {};

std::string InviteBody(const std::string& key, const std::string& value) {
  return nlohmann::json{{key, value}}.dump();
}

TEST_F(GroupRowsTest, CreateGroup) {
  TPlayObject* a = Member("A");
  Send(a, CM_CREATEGROUP);
  ASSERT_EQ(Count(a, SM_CREATEGROUP_OK), 1);
  TGroup* g = GroupOf(*a);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetGroupOwner(), a->m_sUserID);
  EXPECT_EQ(RanBy(a, "@StartGroup"), 1);
  EXPECT_EQ(RanBy(a, "@GroupCreate"), 1);
  EXPECT_EQ(a->Vart().GetStringVal(600, "S0"), "A");
  EXPECT_EQ(Count(a, SM_GROUPMEMBERS), 1);
  // A second creation is refused.
  Send(a, CM_CREATEGROUP);
  const auto fail = To(a, SM_CREATEGROUP_FAIL);
  ASSERT_EQ(fail.size(), 1u);
  EXPECT_EQ(fail[0].head.Recog, -1);
  // A script of "@StartGroup" that forbids the group: none once the manager passed.
  TPlayObject* b = Member("B");
  onLabel = [](TPlayObject* p, const std::string& l) {
    if (l == "@StartGroup") p->m_boCanCreate = false;
  };
  Send(b, CM_CREATEGROUP);
  EXPECT_EQ(Count(b, SM_CREATEGROUP_OK), 0);
  Pass();
  EXPECT_EQ(GroupOf(*b), nullptr);
}

TEST_F(GroupRowsTest, InviteCodes) {
  TPlayObject* a = Member("A");
  TPlayObject* b = Member("B");
  TPlayObject* off = Member("Off");
  off->m_SysVal[0] = 0;  // takes no invitations
  TPlayObject* grouped = Member("G");
  TPlayObject* loner = Member("L");
  Team(a, {});
  Team(grouped, {});
  struct Case {
    TPlayObject* inviter;
    std::string body;
    std::vector<std::int64_t> codes;
    int invitations;  // SM_GROUPINVITE to the invited player
  } cases[] = {
      {a, InviteBody("userId", b->m_sUserID), {0}, 1},
      {a, InviteBody("userName", "B"), {0}, 1},
      {a, InviteBody("userId", off->m_sUserID), {14}, 0},
      {a, InviteBody("userId", grouped->m_sUserID), {2}, 0},
      {loner, InviteBody("userId", b->m_sUserID), {}, 0},  // the inviter has no group
      {a, "not json", {}, 0},
      {a, InviteBody("userId", "nobody"), {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    gate.Clear();
    Send(c.inviter, CM_GROUPINVITE, c.body);
    EXPECT_EQ(Codes(c.inviter), c.codes);
    const TPlayObject* invited = c.body.find(off->m_sUserID) != std::string::npos ? off : b;
    EXPECT_EQ(Count(invited, SM_GROUPINVITE), c.invitations);
  }
  // A group holding the limit refuses with 1.
  g_DataConfig.Modify([](TGameConfig& c) { c.nGroupMembersMax = 1; });
  gate.Clear();
  Send(a, CM_GROUPINVITE, InviteBody("userId", b->m_sUserID));
  EXPECT_EQ(Codes(a), (std::vector<std::int64_t>{1}));
}

TEST_F(GroupRowsTest, AcceptingNeedsAnInvitationAndJoinsTheOwnersGroup) {
  TPlayObject* owner = Member("O");
  TPlayObject* member = Member("M");
  TPlayObject* c = Member("C");
  TGroup* g = Team(owner, {member});
  // No invitation: nothing.
  Send(c, CM_AGREEGROUPINVITE, member->m_sUserID);
  EXPECT_FALSE(g->IsGroupMember(c->m_sUserID));
  // The member invites; accepting names the member and joins the owner's group.
  Send(member, CM_GROUPINVITE, InviteBody("userId", c->m_sUserID));
  Send(c, CM_AGREEGROUPINVITE, member->m_sUserID);
  EXPECT_TRUE(g->IsGroupMember(c->m_sUserID));
  EXPECT_EQ(GroupOf(*c), g);
  EXPECT_EQ(RanBy(owner, "@GroupAddMember"), 1);
  EXPECT_EQ(owner->Vart().GetStringVal(600, "S0"), "C");
  const auto joined = To(member, SM_GROUPINVITE_INFO);
  ASSERT_FALSE(joined.empty());
  EXPECT_EQ(joined.back().head.Recog, 11);
  EXPECT_EQ(joined.back().body, "玩家C已加入队伍。");
  // The invitation is used up: accepting again after leaving does nothing.
  ClientLeaveGroup(*c, false);
  Send(c, CM_AGREEGROUPINVITE, member->m_sUserID);
  EXPECT_FALSE(g->IsGroupMember(c->m_sUserID));
}

TEST_F(GroupRowsTest, JoinRequestsAndTheOwnersAnswer) {
  TPlayObject* owner = Member("O");
  TPlayObject* member = Member("M");
  TPlayObject* r = Member("R");
  TPlayObject* x = Member("X");
  TPlayObject* grouped = Member("G");
  TGroup* g = Team(owner, {member});
  Team(grouped, {});
  struct Case {
    TPlayObject* who;
    TPlayObject* named;
    std::vector<std::int64_t> codes;
  } cases[] = {
      {grouped, owner, {5}},  // already in a group
      {r, x, {4}},            // the named player has no group
      {r, member, {7}},       // delivered through a member
      {r, owner, {6}},        // already pending
  };
  for (const Case& c : cases) {
    gate.Clear();
    Send(c.who, CM_JOINGROUP, c.named->m_sUserID);
    EXPECT_EQ(Codes(c.who), c.codes) << c.who->m_sCharName << " -> " << c.named->m_sCharName;
  }
  EXPECT_EQ(Count(owner, SM_GROUPINVITE_INFO), 0) << "cleared above";
  // The owner lists the requests.
  Send(owner, CM_GETJOINLIST);
  const auto list = nlohmann::json::parse(To(owner, SM_GETJOINLIST).at(0).body);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["UserID"], r->m_sUserID);
  // Adding someone who never asked is refused with 9.
  gate.Clear();
  Send(owner, CM_ADDGROUPMEMBER, x->m_sUserID);
  EXPECT_EQ(Codes(owner), (std::vector<std::int64_t>{9}));
  EXPECT_FALSE(g->IsGroupMember(x->m_sUserID));
  // A member who is not owner adds nothing.
  Send(member, CM_ADDGROUPMEMBER, r->m_sUserID);
  EXPECT_FALSE(g->IsGroupMember(r->m_sUserID));
  // The member's try removed the request: R asks again, the owner accepts.
  Send(r, CM_JOINGROUP, owner->m_sUserID);
  Send(owner, CM_ADDGROUPMEMBER, r->m_sUserID);
  EXPECT_TRUE(g->IsGroupMember(r->m_sUserID));
  EXPECT_EQ(RanBy(owner, "@GroupAddMember"), 1);
  // Refusing a request tells the requester with 12.
  TPlayObject* s = Member("S");
  Send(s, CM_JOINGROUP, owner->m_sUserID);
  gate.Clear();
  Send(owner, CM_ADDGROUPMEMBER, s->m_sUserID, 1);
  ASSERT_EQ(Codes(s), (std::vector<std::int64_t>{12}));
  EXPECT_EQ(To(s, SM_GROUPINVITE_INFO)[0].body, "玩家O拒绝了你的入队申请。");
  EXPECT_FALSE(g->GetJoinMember(s->m_sUserID));
}

TEST_F(GroupRowsTest, JoinRequestToAGroupWhoseOwnerIsOfflineIsRefusedSilently) {
  TPlayObject* owner = Member("O");
  TPlayObject* member = Member("M");
  TPlayObject* r = Member("R");
  TGroup* g = Team(owner, {member});
  owner->m_boGhost = true;  // gone from the online players
  Send(r, CM_JOINGROUP, member->m_sUserID);
  EXPECT_TRUE(Codes(r).empty());
  EXPECT_FALSE(g->GetJoinMember(r->m_sUserID));
  owner->m_boGhost = false;
}

// The owner's answer to a join request: one case per code, each from a
// request the requester really made (the change comes after it).
TEST_F(GroupRowsTest, AddMemberCodes) {
  struct Case {
    const char* what;
    std::function<std::string(TPlayObject* owner, TPlayObject* r, const std::string& tag)> change;
    std::vector<std::int64_t> ownerCodes;
    bool joined;
  };
  const std::vector<Case> cases = {
      {"accepted", [](TPlayObject*, TPlayObject* r, const std::string&) { return r->m_sUserID; }, {11}, true},
      {"the owner names himself", [](TPlayObject* o, TPlayObject*, const std::string&) { return o->m_sUserID; }, {9},
       false},
      {"the requester died",
       [](TPlayObject*, TPlayObject* r, const std::string&) {
         r->m_boDeath = true;
         return r->m_sUserID;
       },
       {9}, false},
      {"the requester went offline",
       [](TPlayObject*, TPlayObject* r, const std::string&) {
         r->m_boGhost = true;
         return r->m_sUserID;
       },
       {9}, false},
      {"the requester made a group of its own",
       [this](TPlayObject*, TPlayObject* r, const std::string&) {
         Team(r, {});
         return r->m_sUserID;
       },
       {10}, false},
      {"the group filled up",
       [](TPlayObject*, TPlayObject* r, const std::string&) {
         g_DataConfig.Modify([](TGameConfig& c) { c.nGroupMembersMax = 2; });
         return r->m_sUserID;
       },
       {1}, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string tag = std::to_string(n++);
    TPlayObject* owner = Member("O" + tag);
    TPlayObject* member = Member("M" + tag);
    TPlayObject* r = Member("R" + tag);
    TGroup* g = Team(owner, {member});
    ASSERT_NE(g, nullptr);
    Send(r, CM_JOINGROUP, owner->m_sUserID);
    ASSERT_EQ(Codes(owner), (std::vector<std::int64_t>{8}));
    const std::string named = c.change(owner, r, tag);
    gate.Clear();
    Send(owner, CM_ADDGROUPMEMBER, named);
    EXPECT_EQ(Codes(owner), c.ownerCodes);
    EXPECT_EQ(g->IsGroupMember(r->m_sUserID), c.joined);
    EXPECT_EQ(GroupOf(*r) == g, c.joined);
    if (named == r->m_sUserID) EXPECT_FALSE(g->GetJoinMember(r->m_sUserID)) << "the request is used up either way";
    if (c.joined) EXPECT_EQ(Codes(member), (std::vector<std::int64_t>{11}));
    g_DataConfig.Modify([](TGameConfig& cfg) { cfg.nGroupMembersMax = 10; });
  }
}

// Accepting an invitation made by a member who is not the owner: one case
// per code; the change comes after the invitation.
TEST_F(GroupRowsTest, AcceptInvitationCodes) {
  struct Case {
    const char* what;
    std::function<void(TPlayObject* inviter, TPlayObject* invited)> change;
    std::vector<std::int64_t> codes;  // to the accepting player
    bool joined;
  };
  const std::vector<Case> cases = {
      {"accepted", [](TPlayObject*, TPlayObject*) {}, {11}, true},
      {"the inviter went offline", [](TPlayObject* i, TPlayObject*) { i->m_boGhost = true; }, {}, false},
      {"the inviter is away on the cross server", [](TPlayObject* i, TPlayObject*) { i->m_boKuafu = true; }, {16},
       false},
      {"the inviter left its group", [](TPlayObject* i, TPlayObject*) { ClientLeaveGroup(*i, false); }, {4}, false},
      {"the group filled up",
       [](TPlayObject*, TPlayObject*) { g_DataConfig.Modify([](TGameConfig& c) { c.nGroupMembersMax = 2; }); },
       {1}, false},
      {"the invited player made a group", [this](TPlayObject*, TPlayObject* v) { Team(v, {}); }, {2}, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string tag = std::to_string(n++);
    TPlayObject* owner = Member("O" + tag);
    TPlayObject* inviter = Member("I" + tag);
    TPlayObject* v = Member("V" + tag);
    TGroup* g = Team(owner, {inviter});
    ASSERT_NE(g, nullptr);
    Send(inviter, CM_GROUPINVITE, InviteBody("userId", v->m_sUserID));
    ASSERT_EQ(Codes(inviter), (std::vector<std::int64_t>{0}));
    c.change(inviter, v);
    gate.Clear();
    Send(v, CM_AGREEGROUPINVITE, inviter->m_sUserID);
    EXPECT_EQ(Codes(v), c.codes);
    EXPECT_EQ(g->IsGroupMember(v->m_sUserID), c.joined);
    if (c.joined) {
      EXPECT_EQ(RanBy(owner, "@GroupAddMember"), 1) << "the owner runs it, not the inviter";
      EXPECT_EQ(owner->Vart().GetStringVal(600, "S0"), v->m_sCharName);
    }
    g_DataConfig.Modify([](TGameConfig& cfg) { cfg.nGroupMembersMax = 10; });
  }
}

// A join request's codes to the requester and to the owner.
TEST_F(GroupRowsTest, JoinRequestCodesToRequesterAndOwner) {
  TPlayObject* owner = Member("O");
  TPlayObject* member = Member("M");
  Team(owner, {member});
  struct Case {
    const char* what;
    std::string named;
    std::int32_t max;
    std::vector<std::int64_t> codes;
    std::vector<std::int64_t> ownerCodes;
  } cases[] = {
      {"delivered", owner->m_sUserID, 10, {7}, {8}},
      {"the group is full", member->m_sUserID, 2, {1}, {}},
      {"nobody online by that id", "nobody", 10, {}, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TPlayObject* r = Member("R" + std::to_string(n++));
    g_DataConfig.Modify([&c](TGameConfig& cfg) { cfg.nGroupMembersMax = c.max; });
    gate.Clear();
    Send(r, CM_JOINGROUP, c.named);
    EXPECT_EQ(Codes(r), c.codes);
    EXPECT_EQ(Codes(owner), c.ownerCodes);
  }
}

// Nearby groups: the visible owners, the player's own group first, with
// counts and its pending requests; a visible actor no longer live is
// logged and dropped from the view.
TEST_F(GroupRowsTest, NearbyGroupsListOwnersOwnGroupFirst) {
  TPlayObject* p = Member("P");
  TPlayObject* o1 = Member("O1");
  TPlayObject* o2 = Member("O2", 1);
  TPlayObject* m2 = Member("M2");
  TPlayObject* m3 = Member("M3");
  TPlayObject* loner = Member("X");
  Team(o1, {p});
  TGroup* g2 = Team(o2, {m2, m3});
  g2->ReadyJoinGroup(p->m_sUserID);
  // Never read: liveness is decided by its address alone.
  alignas(16) static unsigned char gone[64];
  auto* stale = reinterpret_cast<TBaseObject*>(gone);
  for (TBaseObject* o : std::initializer_list<TBaseObject*>{o2, loner, m2})
    p->m_VisibleActors.AddOrSetValue(o->m_sUserID, o);
  p->m_VisibleActors.AddOrSetValue("gone-key", stale);
  p->m_VisibleActors.AddOrSetValue(o1->m_sUserID, o1);
  CaptureLog log;
  gate.Clear();
  Send(p, CM_KBGROUPFOR);
  const auto ret = To(p, SM_GROUPGETRANGGROUP_RET);
  ASSERT_EQ(ret.size(), 1u);
  const auto arr = nlohmann::json::parse(ret[0].body);
  ASSERT_EQ(arr.size(), 2u) << ret[0].body;
  EXPECT_EQ(arr[0]["UserID"], o1->m_sUserID);
  EXPECT_EQ(arr[0]["Count"], 2);
  EXPECT_EQ(arr[0]["Joined"], 0);
  EXPECT_EQ(arr[1]["UserID"], o2->m_sUserID);
  EXPECT_EQ(arr[1]["sUserName"], "O2");
  EXPECT_EQ(arr[1]["Job"], 1);
  EXPECT_EQ(arr[1]["Count"], 3);
  EXPECT_EQ(arr[1]["Joined"], 1);
  EXPECT_TRUE(log.Contains(">>ClientGetRangGroup obj is not Valid:P-T,10 10,obj:gone-key"));
  EXPECT_FALSE(p->m_VisibleActors.ContainsKey("gone-key"));
  // Then the player's own member list.
  EXPECT_EQ(Count(p, SM_GROUPMEMBERS), 1);
}

// Another player's guild and group: one case per answer.
TEST_F(GroupRowsTest, QueryPlayerInfoAnswers) {
  TPlayObject* asker = Member("Q");
  TPlayObject* grouped = Member("G");
  TPlayObject* guilded = Member("W");
  guilded->m_sGuildName = "Wolves";
  Team(grouped, {});
  struct Case {
    const char* what;
    std::string userId;
    std::int64_t kind;
    std::uint8_t secret;  // the map's privacy setting (both stand on it)
    std::int64_t recog;
    int group;  // -1: no body
    const char* guild;
  } cases[] = {
      {"unknown", "nobody", 0, 0, -1, -1, nullptr},
      {"in a group", grouped->m_sUserID, 0, 0, 0, 1, nullptr},
      {"in a guild, no group", guilded->m_sUserID, 0, 0, 0, 0, "Wolves"},
      {"a hero asked for, none", grouped->m_sUserID, 1, 0, -1, -1, nullptr},
      {"a private map", grouped->m_sUserID, 0, 4, -2, -1, nullptr},
      {"a private map without the hiding bit", grouped->m_sUserID, 0, 2, 0, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    map->Flag.nSecretConfig = c.secret;
    gate.Clear();
    Send(asker, CM_QUERYPLAYERINFO, c.userId, c.kind);
    const auto got = To(asker, SM_QUERYPLAYERINFO);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].head.Recog, c.recog);
    if (c.group < 0) continue;
    const auto j = nlohmann::json::parse(got[0].body);
    EXPECT_EQ(j["UserID"], c.userId);
    EXPECT_EQ(j["group"], c.group);
    EXPECT_EQ(j.contains("guild"), c.guild != nullptr);
    if (c.guild) EXPECT_EQ(j["guild"], c.guild);
  }
  map->Flag.nSecretConfig = 0;
}

TEST_F(GroupRowsTest, KickTransferAndLeave) {
  TPlayObject* o = Member("O");
  TPlayObject* a = Member("A");
  TPlayObject* b = Member("B");
  TPlayObject* stranger = Member("S");
  TGroup* g = Team(o, {a, b});
  // Only the owner kicks.
  Send(a, CM_DELGROUPMEMBER, b->m_sUserID);
  EXPECT_TRUE(g->IsGroupMember(b->m_sUserID));
  g_DataConfig.Modify([](TGameConfig& c) { c.boShowPreFixMsg = true; });
  Send(o, CM_DELGROUPMEMBER, b->m_sUserID);
  g_DataConfig.Modify([](TGameConfig& c) { c.boShowPreFixMsg = false; });
  EXPECT_FALSE(g->IsGroupMember(b->m_sUserID));
  EXPECT_EQ(Codes(o).back(), 13);
  // A group line: the group's prefix and kind, in the group colours.
  ASSERT_FALSE(To(b, SM_SYSMESSAGE).empty());
  const auto kicked = nlohmann::json::parse(To(b, SM_SYSMESSAGE).back().body);
  EXPECT_EQ(kicked["Msg"], g_DataConfig->sGroupMsgPreFix + "你被踢出队伍!");
  EXPECT_EQ(kicked.value("Type", -1), static_cast<int>(t_Group));
  EXPECT_EQ(kicked["FColor"], static_cast<int>(g_DataConfig->btGroupMsgFColor));
  EXPECT_EQ(GroupOf(*b), nullptr);
  EXPECT_EQ(RanBy(o, "@GroupDelMember"), 1);
  // Leadership goes to members only.
  Send(o, CM_TRANSFERCAPTAIN, stranger->m_sUserID);
  EXPECT_EQ(g->GetGroupOwner(), o->m_sUserID);
  Send(o, CM_TRANSFERCAPTAIN, a->m_sUserID);
  EXPECT_EQ(g->GetGroupOwner(), a->m_sUserID);
  // A non-owner leaving sets the owner's S0 before "@LeaveGroup".
  Send(o, CM_LEAVEGROUP);
  EXPECT_EQ(a->Vart().GetStringVal(600, "S0"), "O");
  EXPECT_EQ(RanBy(o, "@LeaveGroup"), 1);
  // The owner leaving hands over to the first remaining member.
  g->JoinGroup(b->m_sUserID);
  Send(a, CM_LEAVEGROUP);
  EXPECT_EQ(g->GetGroupOwner(), b->m_sUserID);
}

TEST_F(GroupRowsTest, OwnerLoggingOutStaysListedAndTheFirstOnlineLeads) {
  TPlayObject* o = Member("O");
  TPlayObject* a = Member("A");
  TGroup* g = Team(o, {a});
  RunPlaySteps(TPlayStepKind::LogonOut, *o);
  EXPECT_TRUE(g->IsGroupMember(o->m_sUserID));
  EXPECT_EQ(g->GetGroupOwner(), a->m_sUserID);
  const auto list = nlohmann::json::parse(To(a, SM_GROUPMEMBERS).back().body);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["Online"], 0);
  EXPECT_EQ(list[0]["Rand"], 1);
  EXPECT_EQ(list[1]["Rand"], 2);
  // With no offline time the player leaves at once.
  g_DataConfig.Modify([](TGameConfig& c) { c.nLeaveGroupTime = 0; });
  RunPlaySteps(TPlayStepKind::LogonOut, *a);
  EXPECT_FALSE(g->IsGroupMember(a->m_sUserID));
}

TEST_F(GroupRowsTest, LogOnCheckSendsTheListOrClearsAStaleLink) {
  TPlayObject* o = Member("O");
  TPlayObject* a = Member("A");
  TGroup* g = Team(o, {a});
  gate.Clear();
  RunPlaySteps(TPlayStepKind::Logon, *a);
  EXPECT_EQ(Count(a, SM_GROUPMEMBERS), 1);
  TPlayObject* stale = Member("Stale");
  dir.Access(stale->m_sUserID, [g](TSPDRec& r) { r.GroupStru = g->Fstru; });
  RunPlaySteps(TPlayStepKind::Logon, *stale);
  EXPECT_EQ(GroupOf(*stale), nullptr);
}

TEST_F(GroupRowsTest, QueriesPositionsNearbyGroupsAndPlayerInfo) {
  TPlayObject* o = Member("O", 0, 10, 10);
  TPlayObject* a = Member("A", 1, 12, 11);
  Team(o, {a});
  Send(a, CM_GETMEMINFO);
  Send(a, CM_GETMEMINFO);  // within 2 s: no answer
  ASSERT_EQ(Count(a, SM_GROUPMEMPOSITION), 1);
  const auto pos = nlohmann::json::parse(To(a, SM_GROUPMEMPOSITION)[0].body);
  EXPECT_EQ(pos.size(), 2u);
  // Player info: unknown -1, in a group 1.
  Send(o, CM_QUERYPLAYERINFO, "nobody");
  EXPECT_EQ(To(o, SM_QUERYPLAYERINFO).back().head.Recog, -1);
  Send(o, CM_QUERYPLAYERINFO, a->m_sUserID);
  const auto info = nlohmann::json::parse(To(o, SM_QUERYPLAYERINFO).back().body);
  EXPECT_EQ(info["group"], 1);
  EXPECT_EQ(info["UserID"], a->m_sUserID);
}

}  // namespace
}  // namespace quarn::test
