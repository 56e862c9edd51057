// The group object and the manager's check: the bonus tiers, offline
// members, owner repair, members linked elsewhere, freeing, team texts.
#include "SocialKit.h"

#include <functional>

#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

class GroupCheckTest : public SocialTest {};

struct TierCase {
  const char* what;
  std::vector<int> jobs;  // one member per entry, owner first
  int expectTier;
  int expectHp;
};

TEST_F(GroupCheckTest, BonusTierByJobsAndCount) {
  const std::vector<TierCase> cases = {
      {"two members never", {0, 1}, 0, 0},
      {"a missing job", {0, 0, 1}, 0, 0},
      {"warrior, wizard and taoist", {0, 1, 2}, 3, 10},
      {"ten members", {0, 1, 2, 0, 1, 2, 0, 1, 2, 0}, 9, 20},
      {"eleven members", {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1}, 11, 25},
  };
  int n = 0;
  for (const TierCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TPlayObject*> team;
    for (int job : c.jobs) {
      const int x = 10 + (n % 5);
      team.push_back(Member("M" + std::to_string(n++), job, x, 10));
    }
    TGroup* g = Team(team[0], {team.begin() + 1, team.end()});
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->GetGroupCount(), static_cast<int>(c.jobs.size()));
    Pass();
    for (TPlayObject* p : team) EXPECT_EQ(p->m_nGroup3JobCnt, c.expectTier) << p->m_sCharName;
    const auto conf = To(team[0], SM_JSONCONF);
    if (c.expectTier == 0) {
      EXPECT_TRUE(conf.empty());
    } else {
      ASSERT_FALSE(conf.empty());
      const auto j = nlohmann::json::parse(conf.back().body);
      EXPECT_EQ(j["hp"], c.expectHp);
      EXPECT_EQ(j["exp1"], 15);
      EXPECT_EQ(j["exp4"], 60);
    }
    // Everyone leaves: the next group starts from nothing.
    for (TPlayObject* p : team) ClientLeaveGroup(*p, false);
  }
}

TEST_F(GroupCheckTest, WalkingOutOfRangeDropsTheTierWithHint83) {
  TPlayObject* w = Member("W", 0, 10, 10);
  TPlayObject* m = Member("M", 1, 12, 12);
  TPlayObject* t = Member("T", 2, 14, 10);
  Team(w, {m, t});
  Pass();
  ASSERT_EQ(t->m_nGroup3JobCnt, 3);
  // The bonus HP reaches the recalculated abilities.
  TAddAbility sum;
  CretDoSumAbility(*t, sum);
  EXPECT_EQ(sum.nHPPercentEx, 10 * 100);
  t->m_nCurrX = 40;  // 30 cells away: beyond the range of 20
  Pass();
  for (TPlayObject* p : {w, m, t}) {
    EXPECT_EQ(p->m_nGroup3JobCnt, 0) << p->m_sCharName;
    EXPECT_TRUE(GotLine(p, "组队加成消失")) << p->m_sCharName;
  }
  TAddAbility none;
  CretDoSumAbility(*t, none);
  EXPECT_EQ(none.nHPPercentEx, 0);
}

TEST_F(GroupCheckTest, ExpPerNeedsAllThreeJobsNearTheKill) {
  TPlayObject* w = Member("W", 0, 10, 10);
  TPlayObject* m = Member("M", 1, 11, 10);
  TPlayObject* t = Member("T", 2, 12, 10);
  TPlayObject* w2 = Member("W2", 0, 13, 10);
  TGroup* g = Team(w, {m, t, w2});
  EXPECT_EQ(g->GetEXPPer(map.get(), 10, 10), 15);
  t->m_nCurrX = 45;  // the taoist out of range of the kill
  EXPECT_EQ(g->GetEXPPer(map.get(), 10, 10), 0);
  EXPECT_EQ(g->GetRangeMemberWith3Job(map.get(), 10, 10, 20), 0);
  // Another map never counts.
  t->m_nCurrX = 12;
  auto other = MakeOpenMap(50, 50, "O");
  EXPECT_EQ(g->GetEXPPer(other.get(), 10, 10), 0);
  // Kill experience takes the bonus through the player hook.
  EXPECT_EQ(w->GroupExpPer(10, 10), 15);
}

TEST_F(GroupCheckTest, OfflineMemberDroppedAfterLeaveTimeOneBackInTimeKept) {
  TPlayObject* o = Member("Owner", 0);
  TPlayObject* away = Member("Away", 1);
  TPlayObject* back = Member("Back", 2);
  TGroup* g = Team(o, {away, back});
  ClientLeaveGroup(*away, true);
  ClientLeaveGroup(*back, true);
  EXPECT_TRUE(g->IsGroupMember(away->m_sUserID));
  // The member list shows them offline.
  const auto list = nlohmann::json::parse(To(o, SM_GROUPMEMBERS).back().body);
  int offline = 0;
  for (const auto& e : list) offline += e["Online"] == 0;
  EXPECT_EQ(offline, 2);
  // "Back" logs in again (a new player object) within the time.
  back->FOffline_Group = false;
  clock.Advance(3 * 60000 - 10000);
  groups->ExecuteNow(GetTickCount64());
  EXPECT_FALSE(g->HasOfflineRecord(back->m_sUserID));
  clock.Advance(15000);  // 3 min and 5 s after the logout
  groups->ExecuteNow(GetTickCount64());
  EXPECT_FALSE(g->IsGroupMember(away->m_sUserID));
  EXPECT_TRUE(g->IsGroupMember(back->m_sUserID));
  EXPECT_EQ(GroupOfUser(away->m_sUserID), nullptr);
}

TEST_F(GroupCheckTest, OwnerRepairGivesTheLastOnlineMember) {
  TPlayObject* a = Member("A");
  TPlayObject* b = Member("B");
  TPlayObject* c = Member("C");
  TGroup* g = Team(a, {b, c});
  g->SetGroupOwner("nobody");
  Pass();
  EXPECT_EQ(g->GetGroupOwner(), c->m_sUserID);
}

TEST_F(GroupCheckTest, MemberLinkedElsewhereIsRemovedWithTheDebugLine) {
  TPlayObject* a = Member("A", 0);
  TPlayObject* b = Member("B", 1);
  TPlayObject* c = Member("C", 2);
  TPlayObject* d = Member("D", 0);
  TGroup* g1 = Team(a, {b, c});
  TGroup* g2 = Team(d, {});
  // C's entry now names the second group.
  g2->JoinGroup(c->m_sUserID);
  g1->JoinGroup(c->m_sUserID);  // already there: no second entry
  dir.Access(c->m_sUserID, [g2](TSPDRec& r) { r.GroupStru = g2->Fstru; });
  CaptureLog log;
  Pass();
  EXPECT_FALSE(g1->IsGroupMember(c->m_sUserID));
  EXPECT_TRUE(log.Contains(">>group C:cur:" + d->m_sUserID, TLogChannel::Debug));
  // Its link to the other group stays.
  EXPECT_EQ(GroupOf(*c), g2);
}

// The check remembers each member's online player and link between
// passes: a member that moves to another group, leaves, or comes back as a
// new player object must be seen as it is now on the next pass.
TEST_F(GroupCheckTest, RememberedMembersFollowMovesLeavesAndNewLogOns) {
  struct Case {
    const char* what;
    // Changes member C of the warm group {A, B, C}; returns C's player now.
    std::function<TPlayObject*(TPlayObject* c, const std::string& tag)> change;
    bool cStays;  // C still a member of the first group
    int tier;     // the tier A and C's player hold after the next pass
  };
  const std::vector<Case> cases = {
      {"joins another group",
       [this](TPlayObject* c, const std::string& tag) {
         TGroup* other = Team(Member("D" + tag, 0, 30, 30), {});
         other->JoinGroup(c->m_sUserID);
         return c;
       },
       false, 0},
      {"leaves the group",
       [](TPlayObject* c, const std::string&) {
         ClientLeaveGroup(*c, false);
         return c;
       },
       false, 0},
      {"logs off and on again as a new player",
       [this](TPlayObject* c, const std::string&) {
         RunPlaySteps(TPlayStepKind::LogonOut, *c);
         c->m_boGhost = true;
         c->UnLinkDirectory();
         TPlayObject* again = Member(c->m_sCharName, 2, 13, 12);
         RunPlaySteps(TPlayStepKind::Logon, *again);
         return again;
       },
       true, 3},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string tag = std::to_string(n++);
    TPlayObject* a = Member("A" + tag, 0, 10, 10);
    TPlayObject* b = Member("B" + tag, 1, 11, 10);
    TPlayObject* m = Member("C" + tag, 2, 12, 10);
    TGroup* g = Team(a, {b, m});
    ASSERT_NE(g, nullptr);
    Pass();
    Pass();  // the remembered players and links are in use
    ASSERT_EQ(m->m_nGroup3JobCnt, 3);
    TPlayObject* now = c.change(m, tag);
    Pass();
    EXPECT_EQ(g->IsGroupMember(m->m_sUserID), c.cStays);
    EXPECT_EQ(GroupOf(*now) == g, c.cStays);
    EXPECT_EQ(a->m_nGroup3JobCnt, c.tier);
    EXPECT_EQ(now->m_nGroup3JobCnt, c.tier);
    for (TPlayObject* p : {a, b, now})
      if (GroupOf(*p) == g) ClientLeaveGroup(*p, false);
  }
}

// One pass checks many groups, asking ahead for the next groups' members
// (remembered between passes, freed since or not): each group's tier still
// follows its own members as they are now, whatever the groups checked
// around it did.
TEST_F(GroupCheckTest, OnePassOverManyGroupsKeepsEachGroupsOwnTier) {
  struct Case {
    const char* what;
    std::function<TPlayObject*(TPlayObject* c, const std::string& tag)> change;  // C's player now
    int tier;   // A's and B's tier after the pass
    int cTier;  // C's player's (-1: not asked)
  };
  // The first group is checked last, after its members were asked for.
  const std::vector<Case> cases = {
      {"C's player logs off and is freed",
       [this](TPlayObject* c, const std::string&) -> TPlayObject* {
         RunPlaySteps(TPlayStepKind::LogonOut, *c);
         c->m_boGhost = true;
         c->UnLinkDirectory();
         map->DeleteFromMap(c->m_nCurrX, c->m_nCurrY, OS_MOVINGOBJECT, c);
         std::erase_if(players, [c](const std::unique_ptr<TPlayObject>& p) { return p.get() == c; });
         return nullptr;
       },
       0, -1},
      {"unchanged", [](TPlayObject* c, const std::string&) { return c; }, 3, 3},
      {"C logs off and on again as a new player",
       [this](TPlayObject* c, const std::string&) {
         RunPlaySteps(TPlayStepKind::LogonOut, *c);
         c->m_boGhost = true;
         c->UnLinkDirectory();
         TPlayObject* again = Member(c->m_sCharName, 2, 12, 20);
         RunPlaySteps(TPlayStepKind::Logon, *again);
         return again;
       },
       3, 3},
      {"C walks out of range",
       [](TPlayObject* c, const std::string&) {
         c->m_nCurrX = 60;
         return c;
       },
       0, 0},
      {"C dies", [](TPlayObject* c, const std::string&) {
         c->m_boDeath = true;
         return c;
       },
       0, -1},
      {"C leaves",
       [](TPlayObject* c, const std::string&) {
         ClientLeaveGroup(*c, false);
         return c;
       },
       0, -1},
  };
  struct Team3 {
    TPlayObject *a, *b, *c;
  };
  std::vector<Team3> teams;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string tag = std::to_string(i);
    const int y = 10 + static_cast<int>(i) * 5;
    Team3 t{Member("A" + tag, 0, 10, y), Member("B" + tag, 1, 11, y), Member("C" + tag, 2, 12, y)};
    ASSERT_NE(Team(t.a, {t.b, t.c}), nullptr);
    teams.push_back(t);
  }
  Pass();
  Pass();  // every group's remembered members in use
  for (const Team3& t : teams) ASSERT_EQ(t.c->m_nGroup3JobCnt, 3);
  std::vector<TPlayObject*> now;
  for (std::size_t i = 0; i < cases.size(); ++i) now.push_back(cases[i].change(teams[i].c, std::to_string(i)));
  Pass();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(teams[i].a->m_nGroup3JobCnt, cases[i].tier);
    EXPECT_EQ(teams[i].b->m_nGroup3JobCnt, cases[i].tier);
    if (cases[i].cTier >= 0) EXPECT_EQ(now[i]->m_nGroup3JobCnt, cases[i].cTier);
  }
}

TEST_F(GroupCheckTest, EmptyGroupIsFreedWithinFiveSeconds) {
  TPlayObject* a = Member("A");
  TPlayObject* b = Member("B");
  TGroup* g = Team(a, {b});
  g->CancelGroup();
  Pass();
  EXPECT_EQ(GroupOf(*a), nullptr);
  EXPECT_EQ(GroupOf(*b), nullptr);
  EXPECT_EQ(groups->Count(), 0u);
  EXPECT_EQ(a->Group(), nullptr);
}

TEST_F(GroupCheckTest, ManagerChecksAtMostEveryFiveSeconds) {
  TPlayObject* a = Member("A");
  TGroup* g = Team(a, {});
  g->CancelGroup();
  groups->Execute(GetTickCount64());  // the first pass of the run
  const std::size_t after = groups->Count();
  TPlayObject* b = Member("B");
  TGroup* g2 = Team(b, {});
  g2->CancelGroup();
  clock.Advance(4000);
  groups->Execute(GetTickCount64());
  EXPECT_EQ(groups->Count(), after + 1) << "checked again within 5 s";
  clock.Advance(1001);
  groups->Execute(GetTickCount64());
  EXPECT_EQ(groups->Count(), 0u);
}

TEST_F(GroupCheckTest, TeamMembersAnsweredOnceInTwoSecondsAndNamesWithQuotes) {
  TPlayObject* a = Member("A");
  TPlayObject* b = Member("Q\"uo\"te", 1, 12, 12);
  Team(a, {b});
  Send(a, CM_TEAMMEMBERS);
  Send(a, CM_TEAMMEMBERS);
  ASSERT_EQ(Count(a, SM_TEAMMEMBERS), 1);
  const auto j = nlohmann::json::parse(To(a, SM_TEAMMEMBERS)[0].body);
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j[0]["UserName"], "Q\"uo\"te");
  EXPECT_EQ(j[0]["X"], 12);
  clock.Advance(2001);
  Send(a, CM_TEAMMEMBERS);
  EXPECT_EQ(Count(a, SM_TEAMMEMBERS), 2);
}

TEST_F(GroupCheckTest, GroupChatReachesTheMembersOnly) {
  TPlayObject* a = Member("A");
  TPlayObject* b = Member("B");
  TPlayObject* stranger = Member("S");
  Team(a, {b});
  a->SendGroupText("hello team", 0, true, false);
  ASSERT_EQ(Count(b, SM_HEAR), 1);
  const auto j = nlohmann::json::parse(To(b, SM_HEAR)[0].body);
  EXPECT_EQ(j["Msg"], "hello team");
  EXPECT_EQ(j["ChannelId"], 5);
  EXPECT_EQ(j["SendName"], "A");
  EXPECT_EQ(Count(stranger, SM_HEAR), 0);
  // Without a group nothing goes out.
  stranger->SendGroupText("alone", 0, true, false);
  EXPECT_EQ(Count(stranger, SM_HEAR), 0);
  // The death side names the owner and the members.
  auto* side = a->DeathSide();
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->GroupOwnerName(), "A");
  EXPECT_EQ(side->GroupMemberNames(), (std::vector<std::string>{"A", "B"}));
}

}  // namespace
}  // namespace quarn::test
