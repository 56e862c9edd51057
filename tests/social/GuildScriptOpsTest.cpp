// What the script's guild and castle actions do on the real guild manager
// and castle: founding with the founder's fields, the four guild values and
// their floors, renames and their refusal codes, contribution, and the
// siege orders with their data-log lines.
#include "social/CastleKit.h"

#include "foundation/globals/DelayFree.h"
#include "foundation/words/WordDict.h"
#include "social/guild/GuildHandlers.h"
#include "social/guild/GuildManager.h"
#include "social/guild/GuildScriptOps.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

class GuildScriptRenameStore final : public IGuildStore {
 public:
  void PostSave(std::unique_ptr<TGuildInfo>) override { ++saves; }
  void PostMember(TGuildMemOp, std::unique_ptr<TGuildNewMem>) override {}
  void PostDelete(const std::string&) override {}
  void PostRename(const std::string& id, const std::string& name) override { renames.push_back(id + ">" + name); }
  std::optional<std::string> RevoltGuild(const std::string&, const std::vector<std::string>&) override { return {}; }
  bool ChangeGuildLeader(const std::string&, const std::string&) override { return false; }
  void PostVar(std::unique_ptr<TVarInfo>) override {}
  void PostLoadOk() override {}
  int saves = 0;
  std::vector<std::string> renames;
};

// Runs the script actions against a real TGuildManager instead of the base fixture's own list.
// SetUp points the global store, manager, list and word dictionary at this fixture's objects;
// TearDown has to turn the manager and list away again before the manager is destroyed.
class GuildScriptOps : public GuildTest {
 protected:
  void SetUp() override {
    GuildTest::SetUp();
    CreateDelayFreeList();
    SetGuildStore(&renameStore);
    mgr = std::make_unique<TGuildManager>();
    // Three levels in even steps: i = 1, for example, gives level 2 with 200 experience and room
    // for 20 members.
    std::vector<TGuildLevelInfo> levels(3);
    for (int i = 0; i < 3; ++i) {
      levels[static_cast<std::size_t>(i)].nLevel = i + 1;
      levels[static_cast<std::size_t>(i)].nExp = 100 * (i + 1);
      levels[static_cast<std::size_t>(i)].nMemberMaxCount = 10 * (i + 1);
    }
    mgr->SetLevelTable(levels);
    SetGuildManager(mgr.get());
    // One object serves as both manager and list, so a lookup by name through either global
    // reaches the same guilds.
    SetGuildList(mgr.get());
    auto words = std::make_shared<TWordList>();
    words->AddWord("badword");
    SetWordList(words);
  }
  void TearDown() override {
    // Done while the manager still exists, so that no player listed here keeps a link to one of
    // its guilds. A test that puts a player into a guild adds it to touched for this reason.
    for (TPlayObject* p : touched) p->m_MyGuild = nullptr;
    // An empty list takes over, so "badword" does not stay forbidden for the tests that follow.
    SetWordList(std::make_shared<TWordList>());
    // Both globals leave the manager before the reset below, so neither is left pointing at a
    // destroyed object.
    SetGuildList(&list);
    SetGuildManager(nullptr);
    mgr.reset();
    DestroyDelayFreeList();
    GuildTest::TearDown();
  }
  // Founds a guild and returns it. The founder enters touched before the attempt, so TearDown
  // clears its link whatever happens. A refusal is reported but does not stop the test.
  TGUild* Found(const std::string& name, const std::string& founder) {
    TPlayObject* p = Member(founder);
    touched.push_back(p);
    EXPECT_TRUE(ScriptFoundGuild(name, *p)) << name;
    return GuildOf(*p);
  }
  GuildScriptRenameStore renameStore;
  std::unique_ptr<TGuildManager> mgr;
};

TEST_F(GuildScriptOps, FoundingSetsTheFounderUpAndMembersJoinAtRankFour) {
  TPlayObject* ann = Member("Ann");
  touched.push_back(ann);
  ASSERT_TRUE(ScriptFoundGuild("Wolves", *ann));
  TGUild* g = GuildOf(*ann);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(ann->m_sGuildName, "Wolves");
  EXPECT_EQ(ann->m_sGuildID, g->sGuildID);
  EXPECT_EQ(ann->m_nGuildRankNo, 1);
  EXPECT_EQ(ann->m_sGuildRankName, g->GetRankName(1));
  // Only the case differs from "Wolves", so this also shows that names are compared without regard
  // to case.
  EXPECT_FALSE(ScriptFoundGuild("wolves", *Member("Cat"))) << "the name is taken";
  TPlayObject* bob = Member("Bob");
  touched.push_back(bob);
  EXPECT_FALSE(ScriptAddGuildMember("Nobody", *bob));
  EXPECT_TRUE(ScriptAddGuildMember("WOLVES", *bob));
  EXPECT_EQ(g->GetUserRank(bob->m_sUserID), 4);
}

TEST_F(GuildScriptOps, ARenamedCharacterLosesItsApplicationsAndItsEntryTakesTheNewName) {
  TGUild* wolves = Found("Wolves", "Lead");
  TGUild* bears = Found("Bears", "Boss");
  TPlayObject* ann = Member("Ann");
  touched.push_back(ann);
  ann->m_btJob = 2;
  ASSERT_TRUE(ScriptAddGuildMember("Wolves", *ann));
  TPlayObject* cat = Member("Cat");
  touched.push_back(cat);
  // Ann already belongs to the Wolves, so her application to the Bears is placed directly, giving
  // the rename something to remove in a guild other than her own.
  bears->AddJoinMem(*ann);
  bears->AddJoinMem(*cat);
  ASSERT_EQ(bears->JoinMembers().size(), 2u);
  ScriptRenameGuildMember(*ann, "Anna");
  TGuildMem m;
  // The search goes by user ID, so it finds the entry whichever name it carries.
  ASSERT_TRUE(wolves->FindMember(ann->m_sUserID, m));
  EXPECT_EQ(m.sName, "Anna");
  EXPECT_EQ(m.btJob, 2);
  const std::vector<TGuildMem> left = bears->JoinMembers();
  ASSERT_EQ(left.size(), 1u) << "only the renamed account's application goes";
  EXPECT_EQ(left[0].sUserID, cat->m_sUserID);
  // Without a guild only the applications are touched.
  bears->AddJoinMem(*Member("Dan"));
  // Cat has no guild. Her application goes and Dan's, added just above, stays: 1 + 1 - 1 = 1.
  ScriptRenameGuildMember(*cat, "Kat");
  EXPECT_EQ(bears->JoinMembers().size(), 1u);
}

TEST_F(GuildScriptOps, GuildValuesKeepTheirFloors) {
  TGUild* g = Found("Wolves", "Ann");
  // Seven members and the founder make 8, the floor that the MemberMax rows below run into.
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(g->AddMember(*Member("M" + std::to_string(i)), 4));
  ASSERT_EQ(g->GetMemberCount(), 8);
  // Each row applies op and v to start and expects want. MemberMax never falls below the member
  // count: 50 set to 5 ends at 8. Experience stops at 0, and the level stays within its byte: 2 +
  // 1000 ends at 255. An unknown operator ('*' or '\0') leaves the value as it was.
  struct Case {
    TScriptGuildValue which;
    std::int64_t start;
    char op;
    std::int64_t v;
    std::int64_t want;
  } cases[] = {
      {TScriptGuildValue::MemberMax, 50, '=', 5, 8},    {TScriptGuildValue::MemberMax, 50, '-', 100, 8},
      {TScriptGuildValue::MemberMax, 50, '+', 5, 55},   {TScriptGuildValue::MemberMax, 50, '*', 5, 50},
      {TScriptGuildValue::Exp, 200, '-', 500, 0},       {TScriptGuildValue::Exp, 20, '+', 30, 50},
      {TScriptGuildValue::MaxExp, 100, '-', 500, 0},    {TScriptGuildValue::MaxExp, 100, '=', 7, 7},
      {TScriptGuildValue::Level, 1, '+', 0, 1},         {TScriptGuildValue::Level, 2, '-', 9, 0},
      {TScriptGuildValue::Level, 2, '+', 1000, 255},    {TScriptGuildValue::Level, 2, '\0', 1, 2},
  };
  for (const Case& c : cases) {
    switch (c.which) {
      case TScriptGuildValue::MemberMax: g->SetMemberMax(static_cast<std::int32_t>(c.start)); break;
      // The rows share one guild, so the other field is set too: a MaxExp of a million keeps 20 +
      // 30 = 50 far below the limit.
      case TScriptGuildValue::Exp: g->nExp = c.start, g->MaxExp = 1'000'000; break;
      // Experience is cleared because the Exp rows leave 50 behind, which would exceed a MaxExp
      // lowered to 7.
      case TScriptGuildValue::MaxExp: g->MaxExp = c.start, g->nExp = 0; break;
      case TScriptGuildValue::Level: g->btGuildLevel = static_cast<std::uint8_t>(c.start); break;
    }
    ScriptChangeGuildValue(*g, c.which, c.op, c.v);
    std::int64_t got = 0;
    switch (c.which) {
      case TScriptGuildValue::MemberMax: got = g->GetMemberMax(); break;
      case TScriptGuildValue::Exp: got = g->nExp; break;
      case TScriptGuildValue::MaxExp: got = g->MaxExp; break;
      case TScriptGuildValue::Level: got = g->btGuildLevel; break;
    }
    EXPECT_EQ(got, c.want) << static_cast<int>(c.which) << c.op << c.v;
  }
}

TEST_F(GuildScriptOps, RenamesCheckTheNameAndRenameTheStoredRows) {
  TGUild* g = Found("Wolves", "Ann");
  Found("Bears", "Bob");
  // One row for each reason to refuse. "xbadwordx" shows that a forbidden word counts inside a
  // longer name, and "BEARS" that a name is taken even in another case.
  struct Case {
    const char* oldName;
    const char* newName;
    std::int32_t code;
  } cases[] = {
      {"Wolves", "", kScriptRenameEmpty},          {"Wolves", "Wolves", kScriptRenameSame},
      {"Nobody", "Lynx", kScriptRenameNoGuild},    {"Wolves", "New@", kScriptRenameBadName},
      {"Wolves", "a^b", kScriptRenameBadName},     {"Wolves", "xbadwordx", kScriptRenameBadName},
      {"Wolves", "a/b", kScriptRenameBadName},     {"Wolves", "BEARS", kScriptRenameTaken},
  };
  // The rows can share the guild because a refusal leaves "Wolves" in place; a rename that went
  // through would upset the rows after it.
  for (const Case& c : cases) EXPECT_EQ(ScriptRenameGuild(c.oldName, c.newName), c.code) << c.newName;
  EXPECT_TRUE(renameStore.renames.empty());
  EXPECT_EQ(ScriptRenameGuild("wolves", "Lynx"), kScriptRenameDone);
  EXPECT_EQ(g->sGuildName, "Lynx");
  // The lookup by name has to follow the rename: the new name leads to the same guild object, and
  // the old one to nothing.
  EXPECT_EQ(mgr->FindGuildFromName("lynx"), g);
  EXPECT_EQ(mgr->FindGuildFromName("Wolves"), nullptr);
  // Exactly one rename reaches the store, under the guild's ID, which does not depend on the name.
  EXPECT_EQ(renameStore.renames, std::vector<std::string>{g->sGuildID + ">Lynx"});
}

TEST_F(GuildScriptOps, ContributionAndTheWarSwitch) {
  TGUild* g = Found("Wolves", "Ann");
  // Found puts the founder at the end of touched, so the last entry is Ann.
  TPlayObject* ann = touched.back();
  GuildSetContri(*ann, 20);
  // The rows build on each other, so their order matters: 20 - 50 stops at 0, + 30 gives 30, = 7
  // gives 7, '?' sets 9, and 9 + (-100) stops at 0. Unlike the guild values, an unknown operator
  // here sets the value. The result is unsigned, so without the floor it would wrap to a huge
  // number.
  struct Case {
    char op;
    std::int32_t v;
    std::uint32_t want;
  } cases[] = {{'-', 50, 0}, {'+', 30, 30}, {'=', 7, 7}, {'?', 9, 9}, {'+', -100, 0}};
  for (const Case& c : cases) {
    ScriptGuildPoint(*ann, c.op, c.v);
    EXPECT_EQ(GuildContri(*ann), c.want) << c.op << c.v;
  }
  std::string name;
  EXPECT_FALSE(ScriptEnableGuildWar("Nobody", true, name));
  EXPECT_TRUE(ScriptEnableGuildWar("wolves", false, name));
  // The name handed back is the guild's own spelling, not the one asked for.
  EXPECT_EQ(name, "Wolves");
  EXPECT_FALSE(g->m_boServerGuildWar);
}

class CastleScriptOps : public CastleTest {};

TEST_F(CastleScriptOps, SiegeOrdersOpenOnceAndCloseOnlyARunningSiege) {
  Guild("Wolves");
  At(12, 0);
  auto c = NewCastle();
  c->Initialize();
  EXPECT_EQ(ScriptOpenQdr(nullptr, "*"), TScriptQdr::NoCastle);
  EXPECT_EQ(ScriptCloseQdr(nullptr), TScriptQdr::NoCastle);
  // Created before the orders, so that it catches the data-log lines of both the opening and the
  // closing.
  CaptureLog log;
  EXPECT_EQ(ScriptCloseQdr(c.get()), TScriptQdr::NotRunning);
  // The order registers the named guild as one entry in the war list; the running siege is checked
  // only after the tick below.
  EXPECT_EQ(ScriptOpenQdr(c.get(), "Wolves"), TScriptQdr::Done);
  EXPECT_TRUE(log.Contains(">>>攻城OpenQDR, 命令开启", TLogChannel::Data));
  ASSERT_EQ(c->m_AttackWarList.size(), 1u);
  Tick(*c);
  EXPECT_TRUE(c->m_boUnderWar);
  // Counted after the tick, so the comparison shows only what the second order does.
  const std::size_t registered = c->m_AttackWarList.size();
  EXPECT_EQ(ScriptOpenQdr(c.get(), "Wolves"), TScriptQdr::Running);
  EXPECT_EQ(c->m_AttackWarList.size(), registered) << "a second order registers nothing";
  // The war flag is checked straight after this with no tick between, so the close itself must end
  // the siege.
  EXPECT_EQ(ScriptCloseQdr(c.get()), TScriptQdr::Done);
  EXPECT_TRUE(log.Contains(">>>攻城CloseQDR, 命令结束", TLogChannel::Data));
  EXPECT_FALSE(c->m_boUnderWar);
}

TEST_F(CastleScriptOps, RegistrationsAndTheOwner) {
  TGUild* wolves = Guild("Wolves");
  Guild("Bears");
  At(12, 0);
  auto c = NewCastle();
  c->Initialize();
  ScriptAddToCastleWarList(nullptr, "Wolves", 0, false);  // no castle: nothing
  ScriptAddToCastleWarList(c.get(), "Nobody", 0, false);
  EXPECT_TRUE(c->m_AttackWarList.empty());
  ScriptAddToCastleWarList(c.get(), "Wolves", 0, false);
  ASSERT_EQ(c->m_AttackWarList.size(), 1u);
  EXPECT_FALSE(c->IsAttackGuild(wolves)) << "registered for the configured days ahead";
  ScriptAddToCastleWarList(c.get(), "Bears", 0, true);
  EXPECT_TRUE(c->IsAttackGuild(list.FindGuild("Bears"))) << "EX: an attacker at once";
  // The owner: an empty name takes the castle away; an unknown guild and
  // no castle change nothing.
  c->m_MasterGuild = wolves;
  // Pointer and name are set by hand as a pair, which gives the castle an owner without fighting a
  // siege.
  c->m_sOwnGuild = "Wolves";
  ScriptChangeCastleMaster(c.get(), "Nobody");
  EXPECT_EQ(c->m_MasterGuild, wolves);
  // The empty name is the one that takes a castle away, so this pairs it with no castle at all.
  ScriptChangeCastleMaster(nullptr, "");
  ScriptChangeCastleMaster(c.get(), "");
  EXPECT_EQ(c->m_MasterGuild, nullptr);
  ScriptForcedWallEnd(c.get());  // no siege: nothing
  EXPECT_FALSE(c->m_boUnderWar);
}

}  // namespace
}  // namespace quarn::test
