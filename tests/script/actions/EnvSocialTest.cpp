// Group, guild, marriage and master actions of the scripts with doubles of
// the guild and group owners: guild points stop at the int32 bounds, the
// member limit, the deputy rule, guild notices by scope, and the forced
// divorce and release of a master (an offline master on the saved list).
#include <nlohmann/json.hpp>

#include "EnvActionTestKit.h"
#include "foundation/FileUtil.h"
#include "foundation/files/SideLists.h"
#include "script/actions/EnvSocial.h"
#include "script/dispatch/DispatchParts.h"
#include "script/npc/NpcTestKit.h"
#include "world/MapTestKit.h"
#include "world/creature/AnimalObject.h"
#include "world/creature/CreatureServices.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn::test {
namespace {

// Checks the social script actions against in-memory doubles instead of real guild and world
// owners. SetUp installs links whose writes land in one guild record and whose broadcasts land in
// the list world; player lookups search online. A test therefore puts players in online, sets the
// fields an action reads, runs a line by its code, and then compares the record, the broadcasts or
// the lines the player received. The links are global, so TearDown takes them out again after each
// test.
class EnvGuildRecord final : public ICreatureGuild {
 public:
  bool IsClosed() const override { return false; }
  std::string GuildName() const override { return "Lions"; }
  // Only the chief's account has rank 1; any other account, member or not, gets 3.
  std::int32_t GetUserRank(const std::string& a) const override { return a == chief ? 1 : 3; }
  std::int32_t BuildPoint() const override { return points[0]; }
  std::int32_t Aurae() const override { return points[1]; }
  std::int32_t Stability() const override { return points[2]; }
  std::int32_t Flourishing() const override { return points[3]; }
  // The index is the one SetGuildPoint receives: 0 build, 1 aurae, 2 stability, 3 flourishing.
  std::int32_t points[4] = {0, 0, 0, 0};
  std::int32_t memberMax = 10;
  std::string deputy, chief = "chief";
  // Counts writes of points and of the member limit; rank changes and removals do not raise it.
  int saves = 0;
  // Rank changes are kept as "name:rank", removals as the bare account.
  std::vector<std::string> ranked, removed;
};

class EnvSocialTest : public EnvActionTest {
 protected:
  void SetUp() override {
    EnvActionTest::SetUp();
    SetWorldSubsystems(&lines);
    TEnvSocial env;
    // The match ignores ASCII case, so scripts may write "Lions" or "lions"; any other name finds
    // no guild.
    env.FindGuild = [this](const std::string& n) -> ICreatureGuild* { return SameTextAscii(n, "lions") ? &guild : nullptr; };
    env.SetGuildPoint = [this](ICreatureGuild&, int f, std::int32_t v) {
      guild.points[f] = v;
      ++guild.saves;
    };
    env.GuildMemberMax = [this](ICreatureGuild&) { return guild.memberMax; };
    env.SetGuildMemberMax = [this](ICreatureGuild&, std::int32_t v) {
      guild.memberMax = v;
      ++guild.saves;
    };
    env.SecChiefName = [this](ICreatureGuild&) { return guild.deputy; };
    env.ChangeRank = [this](ICreatureGuild&, TPlayObject& p, std::int32_t r) {
      guild.ranked.push_back(p.m_sCharName + ":" + std::to_string(r));
    };
    env.DelGuildMember = [this](ICreatureGuild&, const std::string& a, std::int32_t) { guild.removed.push_back(a); };
    // Map lines share the list with lines to all servers and differ by the "map " prefix, so an
    // empty list shows that neither kind was sent.
    env.MapBroadcast = [this](const std::string& s, std::int32_t, std::int32_t, const std::string& map,
                              const std::string&, const std::string&) { world.push_back("map " + map + ": " + s); };
    // Searches by account, while PlayerByName below searches by character name. A player missing
    // from online counts as offline for both.
    env.PlayerByAccount = [this](const std::string& a) -> TPlayObject* {
      for (TPlayObject* o : online)
        if (o->m_sUserID == a) return o;
      return nullptr;
    };
    SetEnvSocial(env);
    TDispatchWorld w;
    w.PlayerByName = [this](const std::string& n) -> TPlayObject* {
      for (TPlayObject* o : online)
        if (o->m_sCharName == n) return o;
      return nullptr;
    };
    SetDispatchWorld(w);
  }
  void TearDown() override {
    // The installed subsystems and links point into this fixture, so they are removed before its
    // members are destroyed.
    SetWorldSubsystems(nullptr);
    SetEnvSocial({});
    SetServiceSideLists(nullptr);
    EnvActionTest::TearDown();
  }
  EnvGuildRecord guild;
  std::vector<std::string> world;
  // Lines to all servers, as the world subsystems hand them on.
  struct EnvSocialLines final : IWorldSubsystems {
    explicit EnvSocialLines(std::vector<std::string>& to) : out(&to) {}
    std::vector<std::string>* out;
    void SendBroadCastMsg(const std::string& s) override { out->push_back(s); }
    void SendBroadCastMsgOfFilter(const std::string& s, std::int32_t, std::int32_t, std::int32_t mt,
                                  const std::string&, const std::string& id, std::int32_t) override {
      // Keeps the text, mt and the id, so a test can check who sent the line as well as what it
      // says.
      out->push_back(s + "|" + std::to_string(mt) + "|" + id);
    }
  } lines{world};
  std::vector<TPlayObject*> online;
};

TEST_F(EnvSocialTest, GuildPointsStopAtTheirBoundsAndAreSavedEveryTime) {
  TPlayObject* p = Player();
  struct Case {
    int code;
    std::int32_t before;
    std::string op, value;
    std::int32_t after;
  };
  // 2147483000 + 1000 would pass the int32 maximum and stops at 2147483647; 5 - 9 stops at 0. "="
  // stores -7 as given, so the floor of 0 belongs to subtraction. The unknown "*" keeps 5.
  for (const Case& c : {Case{291, 2147483000, "+", "1000", 2147483647}, Case{291, 5, "-", "9", 0},
                        Case{291, 5, "=", "-7", -7}, Case{290, 5, "*", "9", 5}, Case{292, 1, "+", "2", 3},
                        Case{293, 4, "-", "1", 3}}) {
    // Codes 290 to 293 map to point indexes 0 to 3, so 291 changes points[1].
    const int field = c.code - 290;
    guild.points[field] = c.before;
    p->m_MyGuild = &guild;
    const int saves = guild.saves;
    Line(p, c.code, {c.op, c.value});
    EXPECT_EQ(guild.points[field], c.after) << c.code << " " << c.op << c.value;
    // Exactly one save is expected per line, even for "*", which changes no value.
    EXPECT_EQ(guild.saves, saves + 1);
  }
  p->m_MyGuild = nullptr;
  Line(p, 292, {"+", "1"});
  const auto lines = Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "您还没加入行会！！！"), lines.end());
}

TEST_F(EnvSocialTest, MemberLimitDeputyAndMembers) {
  TPlayObject* p = Player("Member");
  p->m_sUserID = "member";
  p->m_MyGuild = &guild;
  online = {p};
  // SELF takes the player's own guild, and 10 + 5 gives 15; the next line finds the same guild by
  // name.
  Line(p, 363, {"SELF", "+", "5"});
  EXPECT_EQ(guild.memberMax, 15);
  const int saves = guild.saves;
  Line(p, 363, {"lions", "*", "5"});
  EXPECT_EQ(guild.memberMax, 15);
  // As with the points, an unknown operator leaves the limit alone but still writes it once.
  EXPECT_EQ(guild.saves, saves + 1);
  // Any deputy name blocks the promotion: no rank changes and the player is told why. Once the
  // name is cleared, the same line gives rank 2.
  guild.deputy = "Deputy";
  Line(p, 364, {});
  EXPECT_TRUE(guild.ranked.empty());
  auto lines = Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "该行会已经有掌门人了!"), lines.end());
  guild.deputy.clear();
  Line(p, 364, {});
  EXPECT_EQ(guild.ranked, std::vector<std::string>{"Member:2"});
  // The leader is never removed; a member is.
  TPlayObject* chief = Player("Chief");
  chief->m_sUserID = "chief";
  online.push_back(chief);
  // Chief is online and found, so it is rank 1 that prevents the removal, not a failed lookup.
  Line(p, 362, {"Lions", "Chief"});
  EXPECT_TRUE(guild.removed.empty());
  // An empty name means the player running the line; the record holds the account "member", not
  // the character name.
  Line(p, 362, {"Lions", ""});
  EXPECT_EQ(guild.removed, std::vector<std::string>{"member"});
  Line(p, 616, {"Member", "S1"});
  EXPECT_EQ(Text(p, "S1"), "Lions");
}

TEST_F(EnvSocialTest, GuildNoticeByScope) {
  TPlayObject* p = Player("Crier");
  p->m_sUserID = "crier";
  // Both %S and %s are replaced by the player's name, and SELF sends the line to that player
  // alone.
  Line(p, 335, {"5", "6", "I am %S", "SELF"});
  auto lines = Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "I am Crier"), lines.end());
  // The kit's map is no registered map: a map line goes nowhere.
  Line(p, 335, {"5", "6", "here", "MAP"});
  EXPECT_TRUE(world.empty());
  Line(p, 335, {"5", "6", "all of %s", "WORLD"});
  // The parts after the text are mt, here -1, and the sender's account.
  EXPECT_EQ(world, std::vector<std::string>{"all of Crier|-1|crier"});
}

TEST_F(EnvSocialTest, ForcedDivorceAndReleaseOfAMaster) {
  TPlayObject* p = Player("Wife");
  TPlayObject* spouse = Player("Husband");
  online = {p, spouse};
  // Without a spouse nothing changes.
  Line(p, 258, {"REQUESTUNMARRY", "FORCE"});
  EXPECT_EQ(p->m_btMarryCount, 0);
  // Only this side names a spouse; the other is found through online, and both marriage counts
  // rise by one.
  p->m_sDearName = "Husband";
  Line(p, 258, {"REQUESTUNMARRY", "FORCE"});
  EXPECT_EQ(p->m_btMarryCount, 1);
  EXPECT_EQ(spouse->m_btMarryCount, 1);
  ASSERT_EQ(world.size(), 1u);
  // The two spaces after Husband are part of the expected text.
  EXPECT_NE(world[0].find("我宣布Wife 与Husband  已经正式脱离夫妻关系！！！"), std::string::npos) << world[0];
  // A second word other than FORCE must not count another divorce.
  Line(p, 258, {"REQUESTUNMARRY", "MAYBE"});
  EXPECT_EQ(p->m_btMarryCount, 1);

  // An online master is released at once; an offline one goes on the list.
  TSideLists lists(envir, envir);
  SetServiceSideLists(&lists);
  TPlayObject* master = Player("Master");
  // Each side names the other, so the check can show that the release clears both fields.
  master->m_sMasterName = "Wife";
  online.push_back(master);
  p->m_sMasterName = "Master";
  Line(p, 278, {"REQUESTUNMASTER", "FORCE"});
  EXPECT_EQ(p->m_sMasterName, "");
  EXPECT_EQ(master->m_sMasterName, "");
  EXPECT_NE(world.back().find("『Wife』与『Master』正式脱离师徒关系"), std::string::npos) << world.back();
  // Nobody in online is called Gone, so the release cannot be done at once and the name must reach
  // both the list in memory and its file.
  p->m_sMasterName = "Gone";
  Line(p, 278, {"REQUESTUNMASTER", "FORCE"});
  EXPECT_TRUE(lists.UnForceMasterList().Contains("Gone"));
  EXPECT_NE(dir.Read("Envir/UnForceMaster.txt").find("Gone"), std::string::npos);
}

// What stands in front decides the separation labels: nobody there asks
// the player to turn, a creature that is no player is the wrong partner.
TEST_F(EnvSocialTest, SeparationsTellNobodyFromSomethingElseInFront) {
  NpcTestCommands cmds;
  // Each page records its own label when it runs, so cmds.done shows which labels the actions
  // jumped to and in what order.
  TScript& block = AddBlock(npc);
  for (const char* l : {"@UnMarryCheckDir", "@UnMarryTypeErr", "@UnMasterCheckDir", "@UnMasterTypeErr"})
    AddPage(block, UpperAscii(l), {{{}, "", {quarn::test::Act(l)}}});
  std::unique_ptr<TEnvirnoment> open = MakeOpenMap(20, 20, "T");
  TPlayObject* p = Player("Wife");
  p->m_PEnvir = open.get();
  p->m_nCurrX = 5;
  p->m_nCurrY = 5;
  p->m_btDirection = 2;  // faces (6, 5)
  p->m_sDearName = "Husband";
  p->m_sMasterName = "Master";
  // With no parameters the lines take the ordinary path, which looks at the cell the player faces;
  // it is still empty here.
  Line(p, 258, {});
  Line(p, 278, {});
  EXPECT_EQ(cmds.done, (std::vector<std::string>{"@UnMarryCheckDir", "@UnMasterCheckDir"}));
  // Emptied so that the second comparison sees only the labels reached with the deer in place.
  cmds.done.clear();
  TAnimalObject mon;
  mon.m_wRaceServer = 50;
  mon.m_sCharName = "Deer";
  mon.m_PEnvir = open.get();
  mon.m_nCurrX = 6;
  mon.m_nCurrY = 5;
  // The deer stands on the faced cell (6, 5), so the same two lines now find a creature that is no
  // player.
  open->AddToMap(6, 5, OS_MOVINGOBJECT, &mon, 0);
  Line(p, 258, {});
  Line(p, 278, {});
  // The deer and the open map are local to the test, so the deer leaves the cell and the player
  // returns to the kit's map before they are destroyed.
  open->DeleteFromMap(6, 5, OS_MOVINGOBJECT, &mon);
  p->m_PEnvir = &map;
  EXPECT_EQ(cmds.done, (std::vector<std::string>{"@UnMarryTypeErr", "@UnMasterTypeErr"}));
  // A refusal changes nothing: the master's name stays and neither separation has started.
  EXPECT_EQ(p->m_sMasterName, "Master");
  EXPECT_FALSE(p->m_boStartUnMarry || p->m_boStartUnMaster);
}

}  // namespace
}  // namespace quarn::test
