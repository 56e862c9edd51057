// World actions of the scripts as one player's script sees them: kill and
// kick marks, kill rates, the mission target, group moves, player
// selection by guild and group, players by address and unknown maps.
#include <nlohmann/json.hpp>

#include "EnvActionTestKit.h"
#include "foundation/TextCoding.h"
#include "foundation/records/ScriptHelpers.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "player/PlaySocial.h"
#include "script/actions/EnvSocial.h"
#include "script/dispatch/DispatchParts.h"
#include "world/creature/CreatureServices.h"

namespace quarn::test {
namespace {

// A group kept as a plain list of accounts, whose order carries meaning: the first entry is the
// owner. Removing that entry therefore makes the next one the owner, and an empty list stands for
// a dissolved group with no owner.
class EnvGroupDouble final : public ICreatureGroup {
 public:
  bool IsGroupMember(const std::string& a) const override {
    return std::find(members.begin(), members.end(), a) != members.end();
  }
  std::string GetGroupOwner() const override { return members.empty() ? std::string() : members.front(); }
  std::vector<std::string> GetMemberList() const override { return members; }
  std::int32_t GetGroupCount() const override { return static_cast<std::int32_t>(members.size()); }
  void DelMember(const std::string& a) override { std::erase(members, a); }
  void CancelGroup() override { members.clear(); }
  std::vector<std::string> members;
};

class EnvGuildDouble final : public ICreatureGuild {
 public:
  bool IsClosed() const override { return false; }
  // The name must match the one that Link's GuildMemberAccounts answers for, or the selection by
  // guild finds no accounts.
  std::string GuildName() const override { return "Lions"; }
};

class EnvWorldTest : public EnvActionTest {
 protected:
  void TearDown() override {
    // The links installed by Link hold a pointer to this fixture through GroupOf, so they are
    // dropped before the fixture goes away.
    SetEnvSocial({});
    EnvActionTest::TearDown();
  }
  // Players by account and the group double, as the owners would install them.
  void Link(const std::vector<TPlayObject*>& online) {
    TEnvSocial env;
    // The list is captured by value because callers pass a temporary, which is gone when a script
    // line later asks for an account. An account that is not in the list gives null, which is how
    // a member who is offline looks.
    env.PlayerByAccount = [online](const std::string& a) -> TPlayObject* {
      for (TPlayObject* o : online)
        if (o->m_sUserID == a) return o;
      return nullptr;
    };
    // A player gets the group just while its account is in the member list, so a test changes
    // membership by editing group.members and need not link again.
    env.GroupOf = [this](TPlayObject& p) -> ICreatureGroup* { return group.IsGroupMember(p.m_sUserID) ? &group : nullptr; };
    env.GuildMemberAccounts = [](const std::string& g) {
      return g == "Lions" ? std::vector<std::string>{"a1", "a2", "a3", "a4", "a5"} : std::vector<std::string>{};
    };
    SetEnvSocial(env);
  }
  std::vector<TProcessMessage> QueuedOf(TPlayObject* p, std::int32_t ident) {
    std::vector<TProcessMessage> out;
    for (TProcessMessage& m : Queued(p))
      if (m.wIdent == ident) out.push_back(m);
    return out;
  }
  EnvGroupDouble group;
};

TEST_F(EnvWorldTest, KillKickAndProtectMarks) {
  struct Case {
    std::string mode;
    bool kill, noItem, hiter, error;
  };
  // The mode works as two bits: 1 sets the no-item mark and 2 makes the NPC the last hitter, so 3
  // does both. Modes outside 0 to 3 and text that is no number set no mark and log an error.
  for (const Case& c : {Case{"0", true, false, false, false}, Case{"1", true, true, false, false},
                        Case{"2", true, false, true, false}, Case{"3", true, true, true, false},
                        Case{"4", false, false, false, true}, Case{"-1", false, false, false, true},
                        Case{"x", false, false, false, true}}) {
    // Each mode gets a player of its own, since marks left by one mode would hide what the next
    // one does.
    TPlayObject* p = Player("K" + c.mode);
    CaptureLog log;
    Line(p, 72, {c.mode});
    EXPECT_EQ(p->m_boKill, c.kill) << c.mode;
    EXPECT_EQ(p->m_boNoItem, c.noItem) << c.mode;
    EXPECT_EQ(p->m_LastHiter == &npc, c.hiter) << c.mode;
    EXPECT_EQ(log.Contains("KILL", TLogChannel::Script), c.error) << c.mode;
  }
  TPlayObject* p = Player();
  Line(p, 73, {});
  EXPECT_EQ(p->m_boKickFlag.load(), 12);
  // The value is kept in one byte: 258 is 256 + 2, so 2 remains.
  Line(p, 529, {"258"});
  EXPECT_EQ(p->m_btKilledProtect, 2);
}

TEST_F(EnvWorldTest, KillRates) {
  TPlayObject* p = Player();
  Line(p, 94, {"200", "0"});
  // The log is opened after the line with time 0, so that what it holds comes from the two bad
  // times that follow.
  CaptureLog log;
  for (const std::string bad : {"-1", "x"}) Line(p, 94, {"300", bad});
  EXPECT_TRUE(log.Contains("KILLMONEXPRATE", TLogChannel::Script));
  Line(p, 94, {"300", "60"});
  EXPECT_EQ(p->m_nKillMonExpRate, 300);
  // The experience rate keeps its time as the given 60, while the drop rate below keeps a point in
  // time, the current Unix time plus 30.
  EXPECT_EQ(p->m_dwKillMonExpRateTime, 60u);
  // The clock may move on while the line runs, so the stored end time is checked against a reading
  // from before and one from after instead of one exact value.
  const std::int64_t before = GetUnixTime();
  Line(p, 92, {"250", "30"});
  EXPECT_EQ(p->m_nKillMonDropRate, 250);
  EXPECT_GE(static_cast<std::int64_t>(p->m_dwKillMonDropRateTime), before + 30);
  EXPECT_LE(static_cast<std::int64_t>(p->m_dwKillMonDropRateTime), GetUnixTime() + 30);
}

TEST_F(EnvWorldTest, MissionTargetPointIsQueuedAsJson) {
  TPlayObject* p = Player();
  Line(p, 612, {"3", "120", "130", "", ""});
  auto q = QueuedOf(p, RM_MISSACT);
  ASSERT_EQ(q.size(), 1u);
  // Message text is queued in GBK and turned into UTF-8 for the comparison. The two blank
  // arguments leave no members in the JSON.
  EXPECT_EQ(GbkToUtf8(q[0].sMsg), R"({"mapID":"3","x":120,"y":130,"targetType":50})");
  EXPECT_EQ(p->m_nToPointX, 120);
  Line(p, 612, {"3", "1", "2", "", "NoSuchMon|Nor"});
  q = QueuedOf(p, RM_MISSACT);
  // The count is 1 again, so the first mission's message must no longer be in the queue. Monster
  // names that match nothing give an empty targetIndex list, not a missing member.
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(GbkToUtf8(q[0].sMsg))["targetIndex"], nlohmann::json::array());
}

TEST_F(EnvWorldTest, GroupMapMoveNearOnlyAndGroupMove) {
  TPlayObject* lead = Player("Lead");
  TPlayObject* nearBy = Player("Near");
  TPlayObject* far = Player("Far");
  TPlayObject* low = Player("Low");
  lead->m_sUserID = "lead";
  nearBy->m_sUserID = "near";
  far->m_sUserID = "far";
  low->m_sUserID = "low";
  lead->m_nCurrX = lead->m_nCurrY = 10;
  nearBy->m_nCurrX = nearBy->m_nCurrY = 12;  // near by its numbers (its map is not compared)
  far->m_nCurrX = far->m_nCurrY = 50;
  low->m_nCurrX = low->m_nCurrY = 11;
  // Low stands right beside the others, but level 1 is below the 5 that the lines below ask for.
  // Its position therefore cannot be the reason it stays behind.
  low->Abil().m_Abil.Level = low->Abil().m_WAbil.Level = 1;
  // The account "offline" has no player behind it. The lookup gives null for it, and the lines
  // must pass over it and still reach the others.
  group.members = {"lead", "near", "far", "low", "offline"};
  Link({lead, nearBy, far, low});
  // The line is run by a member who is not the group's owner, and distance counts from that
  // player: Lead is 2 cells away on each axis, Far 38.
  Line(nearBy, 384, {"3", "5", "6", "5", "1", "@Arrived"});
  for (TPlayObject* o : {lead, nearBy}) {
    auto q = Queued(o);
    ASSERT_EQ(q.size(), 2u) << o->m_sCharName;
    // The move is queued before the label, so the player is moved first and @Arrived runs after
    // that.
    EXPECT_EQ(q[0].wIdent, RM_CDM_MAPMOVE);
    EXPECT_EQ(q[0].nParam1, 5);
    EXPECT_EQ(q[0].nParam2, 6);
    EXPECT_EQ(GbkToUtf8(q[0].sMsg), "3");
    EXPECT_EQ(q[1].wIdent, RM_THR_GOTOLABLE);
    EXPECT_EQ(GbkToUtf8(q[1].sMsg), "@Arrived");
  }
  EXPECT_TRUE(Queued(far).empty());
  EXPECT_TRUE(Queued(low).empty());
  // Without the near-only flag the far one goes too; a blank label queues none.
  Line(lead, 384, {"3", "0", "0", "5", "0", "  "});
  EXPECT_EQ(QueuedOf(far, RM_CDM_MAPMOVE).size(), 1u);
  EXPECT_TRUE(QueuedOf(lead, RM_THR_GOTOLABLE).empty());
  // GROUPMOVE: the members of this thread are marked for their next run.
  Line(lead, 233, {"3", "5", "@Moved"});
  EXPECT_TRUE(nearBy->m_boGroupMapMove);
  EXPECT_EQ(nearBy->m_sMapMove, "3");
  EXPECT_FALSE(low->m_boGroupMapMove);
  EXPECT_EQ(QueuedOf(far, RM_THR_GOTOLABLE).size(), 1u);
}

TEST_F(EnvWorldTest, SelectionByGuildAndGroupKeepsOfflineMembersAsEmptyEntries) {
  TPlayObject* p = Player("Me");
  TPlayObject* q = Player("Mate");
  p->m_sUserID = "a1";
  q->m_sUserID = "a3";
  EnvGuildDouble guild;
  p->m_MyGuild = &guild;
  group.members = {"a3", "a1", "gone"};
  Link({p, q});
  std::vector<TPlayObject*> out;
  GetPlayObjectList(p, 2, out);
  // The guild has five accounts, and a1 and a3 are online. The result keeps the guild's order, so
  // they stand at 0 and 2 with null at the other three places. Users of the list must check each
  // entry for null.
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(std::count(out.begin(), out.end(), nullptr), 3);
  EXPECT_EQ(out[0], p);
  EXPECT_EQ(out[2], q);
  GetPlayObjectList(p, 4, out);
  EXPECT_EQ(out, (std::vector<TPlayObject*>{q, p, nullptr}));
  p->m_MyGuild = nullptr;
  // The list still holds the three entries of the group selection. It comes back empty, so old
  // entries are dropped even when there is no guild to read.
  GetPlayObjectList(p, 2, out);
  EXPECT_TRUE(out.empty());
}

TEST_F(EnvWorldTest, AddressesMapGroupsAndNpcEffects) {
  TPlayObject* a = Player("A");
  TPlayObject* b = Player("B");
  TPlayObject* c = Player("C");
  a->m_sIPaddr = b->m_sIPaddr = "10.0.0.1";
  c->m_sIPaddr = "10.0.0.2";
  TDispatchWorld world;
  world.OnlinePlayers = [&](std::vector<TPlayObject*>& out) { out = {a, b, c}; };
  SetDispatchWorld(world);
  // A and B share the address, and the player who asks is counted too, which gives 2.
  Line(a, 548, {"10.0.0.1", "S1"});
  EXPECT_EQ(Text(a, "S1"), "2");
  CaptureLog log;
  Line(a, 825, {"NoSuchMap", "S1"});
  EXPECT_TRUE(log.Contains("[NoSuchMap]地图不存在！", TLogChannel::Script));
  for (const std::string bad : {"-1", "x"}) Line(a, 532, {bad});
  EXPECT_TRUE(log.Contains("DELNPCEFFECT", TLogChannel::Script));
}

TEST_F(EnvWorldTest, TemporaryMapRoutesAreRead) {
  TPlayObject* p = Player();
  TMapTemRoteRec r;
  r.Idx = "route7";
  r.SrcMap = "3";
  r.SrcMapPosx = 11;
  r.SrcMapPosY = 12;
  r.SrcMapArea = 1;
  r.DestMap = "0";
  r.DestMapPosX = 21;
  r.DestMapPosY = 22;
  g_TemMapRoteLst().Add(r);
  // The route is found by its id, without regard to letter case, together with its source map. The
  // five variables receive the source x and y, the destination map, and the destination x and y.
  Line(p, 422, {"ROUTE7", "3", "S1", "S2", "S3", "S4", "S5"});
  EXPECT_EQ(Text(p, "S1") + "," + Text(p, "S2") + "," + Text(p, "S3") + "," + Text(p, "S4") + "," + Text(p, "S5"),
            "11,12,0,21,22");
  // Deleting the route cleans up the global list and also sets up the next check: a route that is
  // not found leaves the variables as they were.
  ASSERT_TRUE(g_TemMapRoteLst().DelTemRoteItem("route7", "3"));
  SetText(p, "S1", "kept");
  Line(p, 422, {"route7", "3", "S1", "S2", "S3", "S4", "S5"});
  EXPECT_EQ(Text(p, "S1"), "kept");
}

// The group the social layer gives the players of the removal test.
EnvGroupDouble* g_RemovalGroup = nullptr;
// The group is read through the global pointer at each call, so clearing that pointer is enough to
// make hooks that are still installed answer null.
ICreatureGroup* RemovalGroupOf(TPlayObject& p) {
  return g_RemovalGroup && g_RemovalGroup->IsGroupMember(p.m_sUserID) ? g_RemovalGroup : nullptr;
}

// DELETEGROUPMENBER by the leader removes the member the player's way: a
// group left with its leader alone is dissolved; a member's line removes
// nobody.
TEST_F(EnvWorldTest, TheLeadersRemovalLineDissolvesAGroupLeftAlone) {
  EnvGroupDouble g;
  g_RemovalGroup = &g;
  TPlaySocialHooks hooks;
  // The same group is given out twice, here for the player's own group handling and below for the
  // script's lookup. Both must name one group, or the line would check one and change another.
  hooks.Group = &RemovalGroupOf;
  SetPlaySocialHooks(hooks);
  TPlayObject* leader = Player("Lead");
  TPlayObject* member = Player("Mem");
  TPlayObject* third = Player("Third");
  g.members = {leader->m_sUserID, member->m_sUserID, third->m_sUserID};
  TEnvSocial env;
  env.GroupOf = [](TPlayObject& p) { return RemovalGroupOf(p); };
  SetEnvSocial(env);
  TDispatchWorld world;
  world.PlayerByName = [&](const std::string& n) -> TPlayObject* {
    for (TPlayObject* o : {leader, member, third})
      if (o->m_sCharName == n) return o;
    return nullptr;
  };
  SetDispatchWorld(world);
  Line(member, 379, {third->m_sCharName});
  EXPECT_EQ(g.members.size(), 3u) << "only the leader removes";
  // Two members remain after this removal, so the group lives on. The next removal would leave the
  // leader alone, and then the leader is taken out as well.
  Line(leader, 379, {third->m_sCharName});
  EXPECT_EQ(g.members, (std::vector<std::string>{leader->m_sUserID, member->m_sUserID}));
  Line(leader, 379, {member->m_sCharName});
  EXPECT_TRUE(g.members.empty()) << "the leader alone: dissolved";
  SetDispatchWorld({});
  // The group is a local of this test, so the global pointer must not outlive it.
  g_RemovalGroup = nullptr;  // the hooks stay (published copies are kept): they answer no group now
}

}  // namespace
}  // namespace quarn::test
