// Guilds held by a real guild manager with real players: focus, alliances
// and wars, the relation lists, team-fight counters and dissolution; the
// level check, the members' experience share and the guild variables;
// the client views.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlaySocial.h"
#include "social/GuildKit.h"
#include "social/guild/GuildHandlers.h"
#include "social/guild/GuildManager.h"
#include "support/CaptureLog.h"

namespace quarn::test {
namespace {

// Level rows: level n needs 100 * n experience and gives 10 * n members.
std::vector<TGuildLevelInfo> RelLevels(int n) {
  // Row 2, for example, needs 200 experience and gives 20 members, 40 storage places and buff 902.
  // It is the only row with an attribute, and the relation limits are 2 on every row, so the third
  // entry is the one refused.
  std::vector<TGuildLevelInfo> rows;
  for (int i = 1; i <= n; ++i) {
    TGuildLevelInfo r;
    r.nLevel = i;
    r.nExp = 100 * i;
    r.nMemberMaxCount = 10 * i;
    r.nStorageMaxCount = 20 * i;
    r.nBuffIdList = 900 + i;
    r.nPracticeLevel = i;
    r.nFocusMaxCount = r.nAllyMaxCount = r.nWarMaxCount = 2;
    // The fields here run id, job, value: id 5, job 1, value 77.
    if (i == 2) r.attList.push_back({5, 1, 77, {}});
    rows.push_back(r);
  }
  return rows;
}

class GuildRelTest : public GuildTest {
 protected:
  void SetUp() override {
    GuildTest::SetUp();
    mgr = std::make_unique<TGuildManager>();
    mgr->SetLevelTable(RelLevels(3));
    SetGuildManager(mgr.get());
  }
  // Players let go of their guilds before the manager that owns those guilds is destroyed.
  void TearDown() override {
    for (TPlayObject* p : touched) p->m_MyGuild = nullptr;
    SetGuildManager(nullptr);
    mgr.reset();
    GuildTest::TearDown();
  }
  // A guild founded as the manager founds one, held by the manager.
  TGUild* G(const std::string& name) {
    // The plain pointer is taken before the ownership moves to the manager and stays valid for as
    // long as the manager keeps the guild.
    auto owned = std::make_unique<TGUild>(name);
    TGUild* g = owned.get();
    g->InitRank();
    g->InitLevel();
    g->m_GuildJoinConfig = std::make_unique<TGuildJoinConfig>();
    mgr->Adopt(std::move(owned));
    // The base fixture's list gets the guild too, so a look-up through that list finds the same
    // guild as the manager does.
    list.guilds.push_back(g);
    return g;
  }
  // An online member of a guild (its m_MyGuild set), rank 1 for the first.
  TPlayObject* In(TGUild* g, const std::string& name, std::uint8_t rank = 4) {
    TPlayObject* p = Member(name);
    touched.push_back(p);
    // A refused join is reported as a failure, but the player is still tied to the guild.
    EXPECT_TRUE(g->AddMember(*p, rank));
    p->m_MyGuild = g;
    return p;
  }
  std::size_t Saves() {
    // The store's list is shared, so its size is read under the lock.
    std::lock_guard<std::mutex> l(store.mu);
    return store.saves.size();
  }
  static std::string Focus(const std::string& id, int color) {
    return nlohmann::json{{"sGuildID", id}, {"nColor", color}}.dump();
  }

  std::unique_ptr<TGuildManager> mgr;
};

// ---- focus ----

TEST_F(GuildRelTest, FocusEntriesAreAddedRecolouredAndCancelledWithinTheLimit) {
  TGUild* a = G("A");
  TGUild* b = G("B");
  TGUild* c = G("C");
  // The two getters say "not watched" differently: one with -1, the other with 255.
  EXPECT_EQ(a->FocusColor(b->sGuildID), -1);
  EXPECT_EQ(a->GetGuildFocusColor(b->sGuildID), 255);  // the world's "none"
  EXPECT_FALSE(a->FocusGuild(""));
  // An empty body is a quiet refusal, but JSON of the wrong kind throws.
  EXPECT_THROW(a->FocusGuild("[1]"), std::invalid_argument);
  const std::size_t saves = Saves();
  // 70000 is 0x11170, so 0x1170 or 4464 is what remains.
  EXPECT_TRUE(a->FocusGuild(Focus(b->sGuildID, 70000)));  // low 16 bits kept
  EXPECT_EQ(a->FocusColor(b->sGuildID), 70000 & 0xFFFF);
  EXPECT_TRUE(a->FocusGuild(Focus(c->sGuildID, 5)));
  EXPECT_EQ(Saves(), saves + 2);
  // At the limit even a recolouring of a watched guild is refused.
  EXPECT_FALSE(a->FocusGuild(Focus(b->sGuildID, 9)));
  EXPECT_EQ(a->FocusColor(b->sGuildID), 70000 & 0xFFFF);
  // The cancel frees a place, which is why C can be recoloured next.
  EXPECT_TRUE(a->FocusGuildCancel(nlohmann::json{{"sGuildID", b->sGuildID}}.dump()));
  EXPECT_FALSE(a->GetGuildFocused(b->sGuildID));
  // 255 is accepted as a colour of its own. FocusColor then returns it for a watched guild, so 255
  // from the other getter doesn't prove that a guild is unwatched.
  EXPECT_TRUE(a->FocusGuild(Focus(c->sGuildID, 255)));
  EXPECT_EQ(a->FocusColor(c->sGuildID), 255);
}

// ---- alliances ----

TEST_F(GuildRelTest, AllianceStatesFollowRequestAnswerAndRenewal) {
  TGUild* a = G("A");
  TGUild* b = G("B");
  // The flag tells whether this side still has to confirm: false for the one that asks, true for
  // the one that is asked.
  EXPECT_TRUE(a->AllianceGuild(b->sGuildID, false));
  EXPECT_TRUE(b->AllianceGuild(a->sGuildID, true));
  EXPECT_EQ(a->GetAllianceStatus(b->sGuildID), 1);
  EXPECT_FALSE(a->IsAllyGuild(b));
  a->AllianceGuildConfirm(b->sGuildID, 3);
  b->AllianceGuildConfirm(a->sGuildID, 3);
  // Asked again after a refusal: back to requested; the confirm flag is
  // the new request's (b asks now, so a is the side that confirms).
  EXPECT_TRUE(b->AllianceGuild(a->sGuildID, false));
  EXPECT_EQ(b->GetAllianceStatus(a->sGuildID), 1);
  EXPECT_FALSE(b->m_AllianceGuildList[0].bNeedConfirm);
  // Only A's entry is set to allied here, and that is enough for A's own test and for its list of
  // allies.
  a->AllianceGuildConfirm(b->sGuildID, 2);
  EXPECT_TRUE(a->IsAllyGuild(b));
  std::vector<TGUild*> allies;
  a->GetAllyGuild(allies);
  ASSERT_EQ(allies.size(), 1u);
  EXPECT_EQ(allies[0], b);
  // The one ally fills the lowered limit, so both the new request and the general check must
  // refuse.
  a->m_nAllyMaxCount = 1;
  EXPECT_FALSE(a->AllianceGuild(G("C")->sGuildID, false));
  EXPECT_FALSE(a->CheckGuildCanAlliance());
  // A cancelled alliance leaves no entry, which reads as status 0.
  a->AllianceGuildCancel(b->sGuildID);
  EXPECT_EQ(a->GetAllianceStatus(b->sGuildID), 0);
}

// ---- wars ----

TEST_F(GuildRelTest, AWarRunsInUnixSecondsAndARenewalRestartsItsClock) {
  TGUild* a = G("A");
  TGUild* b = G("B");
  TPlayObject* pa = In(a, "Ann", 1);
  const std::int64_t t0 = GetUnixTime();
  TWarAllyGuild* w = a->AddWarGuild(b, 3600000, a->sGuildID, false);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->dwWarAllyTick, static_cast<std::uint32_t>(t0));
  EXPECT_EQ(w->dwWarAllyTime, static_cast<std::uint32_t>(t0 + 3600));
  EXPECT_TRUE(HeardText(pa, "您所属行会和【B】行会的战争已开始（时长：60分钟）"));
  clock.Advance(500000);
  // The renewal 500 seconds later reuses the same entry and sets the end to now plus 60, that is
  // t0 + 560. It doesn't add to the old end, so a renewal can also shorten a war.
  TWarAllyGuild* again = a->AddWarGuild(b, 60000, "other", false);
  EXPECT_EQ(again, w);
  EXPECT_EQ(w->dwWarAllyTime, static_cast<std::uint32_t>(GetUnixTime() + 60));
  EXPECT_EQ(w->sendGuildId, a->sGuildID);  // the declarer stays
  EXPECT_EQ(a->GetGuildBattleTime(b->sGuildID), w->dwWarAllyTime);
  EXPECT_TRUE(a->IsWarGuild(b));
  EXPECT_TRUE(a->HasWarGuilds());
}

// Forcing lifts the limit and nothing else: an ally or a null guild is refused with it as well.
TEST_F(GuildRelTest, WarRefusalsLimitForceAndAlliance) {
  TGUild* a = G("A");
  TGUild* ally = G("Ally");
  TGUild* x = G("X");
  TGUild* y = G("Y");
  a->m_nWarMaxCount = 1;
  ASSERT_NE(a->AddWarGuild(x, 60000, a->sGuildID, false), nullptr);
  EXPECT_EQ(a->AddWarGuild(y, 60000, a->sGuildID, false), nullptr);  // limit
  EXPECT_NE(a->AddWarGuild(y, 60000, a->sGuildID, true), nullptr);   // forced past it
  a->AllianceGuild(ally->sGuildID, false);
  // Status 2 makes the alliance real; the refusal below rests on it.
  a->AllianceGuildConfirm(ally->sGuildID, 2);
  EXPECT_EQ(a->AddWarGuild(ally, 60000, a->sGuildID, true), nullptr);  // never an ally
  EXPECT_EQ(a->AddWarGuild(nullptr, 60000, a->sGuildID, true), nullptr);
}

// Both guilds hold an entry that names A as the declarer, and the caller's id is compared with
// that name. B's own id is refused, while A's id ends the war even when the call is made on B.
TEST_F(GuildRelTest, OnlyTheDeclarerOrTheSystemEndsAWar) {
  TGUild* a = G("A");
  TGUild* b = G("B");
  TPlayObject* pb = In(b, "Bob", 1);
  a->AddWarGuild(b, 60000, a->sGuildID, false);
  b->AddWarGuild(a, 60000, a->sGuildID, false);
  const std::size_t saves = Saves();
  EXPECT_FALSE(b->DelWarGuild(a, b->sGuildID));
  EXPECT_TRUE(b->IsWarGuild(a));
  EXPECT_TRUE(HeardText(pb, "您所属行会和【A】行会的战争你不是发起方不能结束！"));
  // The save isn't tied to success: the refused request raises the count by one too.
  EXPECT_EQ(Saves(), saves + 1);  // saved all the same
  EXPECT_TRUE(b->DelWarGuild(a, a->sGuildID));
  EXPECT_FALSE(b->IsWarGuild(a));
  EXPECT_TRUE(HeardText(pb, "您所属行会和【A】行会的战争已结束"));
  // Ending B's entry left A's own in place, so A's side has to be ended separately. The id "sys"
  // passes although it is no guild's.
  EXPECT_TRUE(a->DelWarGuild(b, "sys"));
}

// ---- lists ----

TEST_F(GuildRelTest, RelationListsByKind) {
  TGUild* a = G("A");
  TGUild* b = G("B");
  TGUild* c = G("C");
  TPlayObject* pa = In(a, "Ann", 1);
  In(b, "Bob", 1);
  for (int kind : {1, 2, 3, 4}) EXPECT_EQ(a->GetGuildRelationList(pa, kind), "") << kind;
  EXPECT_EQ(a->GetGuildRelationList(nullptr, 1), "");
  a->AddWarGuild(b, 120000, a->sGuildID, false);
  a->AllianceGuild(c->sGuildID, true);
  a->FocusGuild(Focus(c->sGuildID, 12));
  const nlohmann::json wars = nlohmann::json::parse(a->GetGuildRelationList(pa, 1));
  ASSERT_EQ(wars.size(), 1u);
  EXPECT_EQ(wars[0]["sGuildID"], b->sGuildID);
  EXPECT_EQ(wars[0]["sendGuildId"], a->sGuildID);
  // 120000 ms of war appear as an end 120 seconds from now.
  EXPECT_EQ(wars[0]["WarTime"], GetUnixTime() + 120);
  EXPECT_EQ(wars[0]["GuildName"], "B");
  EXPECT_EQ(wars[0]["MemberCount"], 1);
  EXPECT_EQ(wars[0]["MemberMax"], 10);
  EXPECT_EQ(wars[0]["nColor"], 255);  // not watched
  const nlohmann::json allies = nlohmann::json::parse(a->GetGuildRelationList(pa, 2));
  ASSERT_EQ(allies.size(), 1u);
  EXPECT_EQ(allies[0]["iStatus"], 1);
  EXPECT_EQ(allies[0]["bNeedConfirm"], true);
  // The colour comes from the focus list although this is the list of alliances; without a focus
  // entry it is 255, as in the war list.
  EXPECT_EQ(allies[0]["nColor"], 12);
  const nlohmann::json focus = nlohmann::json::parse(a->GetGuildRelationList(pa, 3));
  ASSERT_EQ(focus.size(), 1u);
  std::vector<std::string> keys;
  for (auto it = focus[0].begin(); it != focus[0].end(); ++it) keys.push_back(it.key());
  // (nlohmann::json sorts keys; the order of the text is checked below)
  const std::string text = a->GetGuildRelationList(pa, 3);
  EXPECT_LT(text.find("\"nColor\""), text.find("\"iStatus\""));
  EXPECT_LT(text.find("\"iStatus\""), text.find("\"WarTime\""));
  // The watched guild C also has a requested alliance, so its focus row carries status 1, and the
  // war time is 0 because there is no war.
  EXPECT_EQ(focus[0]["iStatus"], 1);
  EXPECT_EQ(focus[0]["WarTime"], 0);
  // The list goes to every online member as SM_GUILDRELATION.
  a->RefGuildRelation(1);
  const auto sent = To(pa, SM_GUILDRELATION);
  ASSERT_FALSE(sent.empty());
  // Recog carries the kind of the list, so the client can tell which one it has received.
  EXPECT_EQ(sent.back().head.Recog, 1);
}

// Five changes follow: three additions, one removal by an empty value and one by name. Each one
// tells the members of rank 1 and 2, which gives the 5 calls each for Ann and Dee, and none for
// Pat at rank 4.
TEST_F(GuildRelTest, CancelWarRequestsAreAJsonArrayAndReachTheLeaders) {
  TGUild* a = G("A");
  TPlayObject* lead = In(a, "Ann", 1);
  TPlayObject* deputy = In(a, "Dee", 2);
  TPlayObject* plain = In(a, "Pat", 4);
  std::vector<std::string> told;
  // The current hooks are copied and one of them replaced, so the others keep working.
  TGuildHooks h = GuildHooks();
  h.ClientGuildCancelWarList = [&](TPlayObject& p) { told.push_back(p.m_sCharName); };
  SetGuildHooks(h);
  EXPECT_EQ(a->GetCancelWarListToClient(), "[]");
  a->AddCancelWarGuild("{X}", R"({"n":"X","i":"{X}","u":"u1"})");
  a->AddCancelWarGuild("{Y}", R"({"n":"Y","i":"{Y}","u":"u2"})");
  a->AddCancelWarGuild("{X}", R"({"n":"X2","i":"{X}","u":"u3"})");  // replaced in place
  const nlohmann::json list = nlohmann::json::parse(a->GetCancelWarListToClient());
  ASSERT_EQ(list.size(), 2u);
  // The second {X} entry takes the place of the first, so the list stays at two and X2 stands
  // before Y.
  EXPECT_EQ(list[0]["n"], "X2");
  a->AddCancelWarGuild("{Y}", "");  // an empty value removes
  a->DelCancelWarGuild("{X}");
  EXPECT_EQ(a->GetCancelWarListToClient(), "[]");
  EXPECT_EQ(std::count(told.begin(), told.end(), "Ann"), 5);
  EXPECT_EQ(std::count(told.begin(), told.end(), "Dee"), 5);
  EXPECT_EQ(std::count(told.begin(), told.end(), "Pat"), 0);
  (void)lead, (void)deputy, (void)plain;
  // The value is stored without a look at its content; a text that isn't JSON fails only when the
  // list is built.
  a->AddCancelWarGuild("{Z}", "not json");
  EXPECT_THROW(a->GetCancelWarListToClient(), std::invalid_argument);
}

// ---- team fights ----

TEST_F(GuildRelTest, TeamFightCountersWrapWithinTheirHalves) {
  TGUild* a = G("A");
  a->TeamFightDeadList = {{"Ann", static_cast<std::int32_t>(0x0001FFFF)}, {"Bob", 0}};
  a->TeamFightWhoDead("Ann");
  a->TeamFightWhoWinPoint("Ann", 100);
  EXPECT_EQ(a->TeamFightDeadList[0].second, 0x0001FFFF);  // nothing while no team fight runs
  EXPECT_EQ(a->nContestPoint, 0);
  // Ann's deaths stand at 0xFFFF, so one more wraps them to 0 while the high half keeps its 1.
  a->boTeamFight = true;
  a->TeamFightWhoDead("Ann");
  EXPECT_EQ(static_cast<std::uint32_t>(a->TeamFightDeadList[0].second), 0x00010000u);  // low half wrapped
  // The high half is 0xFFF0; adding 0x20 gives 0x10010, of which 0x0010 remains, and the 3 deaths
  // in the low half stay.
  a->TeamFightDeadList[1].second = static_cast<std::int32_t>(0xFFF00003u);
  a->TeamFightWhoWinPoint("Bob", 0x20);
  EXPECT_EQ(static_cast<std::uint32_t>(a->TeamFightDeadList[1].second), 0x00100003u);  // high half wrapped
  EXPECT_EQ(a->nContestPoint, 0x20);
}

// ---- dissolution ----

TEST_F(GuildRelTest, DeletionDissolvesTheGuildEndsPartnersWarsAndClearsMembers) {
  TGUild* a = G("A");
  TGUild* b = G("B");
  TGUild* c = G("C");
  TPlayObject* ann = In(a, "Ann", 1);
  TPlayObject* bob = In(b, "Bob", 1);
  a->AddWarGuild(b, 60000, a->sGuildID, false);
  b->AddWarGuild(a, 60000, a->sGuildID, false);
  a->AllianceGuild(c->sGuildID, false);
  c->AllianceGuild(a->sGuildID, true);
  std::vector<std::string> deletedHook;
  mgr->SetGuildDeletedHook([&](TGUild& g) { deletedHook.push_back(g.sGuildName); });
  // The id is copied first, because the checks after the deletion need it without going through
  // the guild.
  const std::string id = a->sGuildID;
  EXPECT_TRUE(mgr->DELGUILD("a", false));  // letter case ignored
  EXPECT_EQ(ann->m_MyGuild, nullptr);
  const auto info = To(ann, SM_GUILD_MEMBER_INFO);
  ASSERT_FALSE(info.empty());
  EXPECT_EQ(nlohmann::json::parse(info.back().body)["t"], 3);
  EXPECT_FALSE(b->IsWarGuild(a));
  EXPECT_TRUE(HeardText(bob, "您所属行会和【A】行会的战争已结束"));
  EXPECT_EQ(c->GetAllianceStatus(id), 0);
  EXPECT_EQ(deletedHook, std::vector<std::string>{"A"});
  EXPECT_EQ(store.deletes, std::vector<std::string>{id});
  EXPECT_EQ(mgr->FindGuildFromName("A"), nullptr);
  EXPECT_EQ(mgr->FindGuildById(id), nullptr);
  EXPECT_EQ(mgr->Count(), 2);
  EXPECT_FALSE(mgr->DELGUILD("A", false));
  // The second call finds no guild, so event 4 must have been raised by the first deletion alone.
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.second == 4; }), 1);
}

// ---- level ----

TEST_F(GuildRelTest, TheLevelRisesOneRowPerCheckOnlyPastItsExperience) {
  struct Case {
    const char* what;
    std::uint8_t level;
    std::int64_t exp;
    bool autoUp;
    bool force;
    std::uint8_t wantLevel;
    std::int64_t wantExp;
    bool wantSave;
  };
  const Case cases[] = {
      {"exactly MaxExp: no level", 1, 100, true, false, 1, 100, true},
      {"one more: a level, one left", 1, 101, true, false, 2, 1, true},
      {"several levels: one per check", 1, 1000, true, false, 2, 900, true},
      {"the last row's level: nothing, no save", 3, 5000, true, false, 3, 5000, false},
      {"auto off: only saved", 1, 500, false, false, 1, 500, true},
      {"auto off but forced", 1, 500, false, true, 2, 400, true},
  };
  for (const Case& c : cases) {
    // The configuration is global, so it is set for each case and turned back on after the loop.
    g_DataConfig.Modify([&](TGameConfig& cfg) { cfg.bGuildLevelupAuto = c.autoUp; });
    // The case's text goes into the name, so the guilds held side by side have different names.
    TGUild* g = G(std::string("L") + c.what);
    g->btGuildLevel = c.level;
    g->MaxExp = 100 * c.level;
    g->nExp = c.exp;
    const std::size_t saves = Saves();
    g->CalcLevel(c.force);
    EXPECT_EQ(g->btGuildLevel, c.wantLevel) << c.what;
    EXPECT_EQ(g->nExp, c.wantExp) << c.what;
    EXPECT_EQ(Saves() > saves, c.wantSave) << c.what;
    // After the rise the limits must come from row 2; the cases that stay on their level have
    // nothing to compare.
    if (c.wantLevel == 2 && c.level == 1) {
      EXPECT_EQ(g->MaxExp, 200) << c.what;
      EXPECT_EQ(g->m_nMemberMax, 20) << c.what;
      EXPECT_EQ(g->m_nBuffId, 902) << c.what;
    }
  }
  g_DataConfig.Modify([](TGameConfig& cfg) { cfg.bGuildLevelupAuto = true; });
}

// Both ways of gaining experience end in a level check: the direct setting, and the share of what
// a member earns.
TEST_F(GuildRelTest, SetExpAndAMembersGainFeedTheGuild) {
  TGUild* g = G("A");
  g->SetExp('+', 50);
  // 50 minus 80 is held at 0.
  g->SetExp('-', 80);
  EXPECT_EQ(g->nExp, 0);  // never below 0
  // An unknown sign changes nothing.
  g->SetExp('?', 70);
  EXPECT_EQ(g->nExp, 0);
  // 101 is one above level 1's 100, so the setting itself raises the level and leaves 1.
  g->SetExp('=', 101);
  EXPECT_EQ(g->btGuildLevel, 2);
  EXPECT_EQ(g->nExp, 1);
  // A member's experience: its share (exp / (rate * 10000)) and a level check.
  g_DataConfig.Modify([](TGameConfig& c) {
    c.nGuildExpRate = 2;
    c.bGuildExpOnlyMon = false;
  });
  TPlayObject* p = In(g, "Ann", 1);
  // At rate 2 a guild point costs 20,000 experience, so 200,000 gives 10 and the total goes from 1
  // to 11. The second argument is the source: 2 here, and 0 for the kill below.
  p->GetExp(200000, 2, 0, false, false, "script", 0);
  EXPECT_EQ(g->nExp, 11);
  g_DataConfig.Modify([](TGameConfig& c) { c.bGuildExpOnlyMon = true; });
  p->GetExp(200000, 2, 0, false, false, "script", 0);
  EXPECT_EQ(g->nExp, 11);  // only kills count then
  // A kill counts in either mode: 10 more points make 21.
  p->GetExp(200000, 0, 0, false, false, "kill", 0);
  EXPECT_EQ(g->nExp, 21);
  // With the automatic level off the share stops at MaxExp.
  g_DataConfig.Modify([](TGameConfig& c) {
    c.bGuildLevelupAuto = false;
    c.bGuildExpOnlyMon = false;
    c.nGuildExpRate = 1;
  });
  // 5,000,000 at 10,000 a point would give 500, but the total stops at level 2's MaxExp of 200.
  p->GetExp(5000000, 2, 0, false, false, "script", 0);
  EXPECT_EQ(g->nExp, g->MaxExp);
  EXPECT_EQ(g->btGuildLevel, 2);
  g_DataConfig.Modify([](TGameConfig& c) { c.bGuildLevelupAuto = true; });
}

// The member's two guild experience counters: the summary gathers each
// gain and keeps what is short of a whole guild point; the given count adds
// the points the guild took; a change of membership clears both.
TEST_F(GuildRelTest, AMembersGainsGatherInItsSummaryAndGivenCounters) {
  TGUild* g = G("A");
  g_DataConfig.Modify([](TGameConfig& c) {
    c.nGuildExpRate = 2;  // 20,000 experience a point
    c.bGuildExpOnlyMon = false;
    c.bGuildLevelupAuto = true;
  });
  TPlayObject* p = In(g, "Ann", 1);
  const std::int64_t exp0 = g->nExp;
  struct Step {
    std::int64_t gain;
    std::uint32_t summary, given;
    std::int64_t guildExp;
  } steps[] = {{15000, 15000, 0, 0}, {15000, 10000, 1, 1}, {50000, 0, 4, 4}, {19999, 19999, 4, 4}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.gain);
    p->GetExp(s.gain, 2, 0, false, false, "script", 0);
    // Slot 91 holds the remainder and slot 92 the points given so far.
    EXPECT_EQ(p->m_SysVal[91], s.summary);
    EXPECT_EQ(p->m_SysVal[92], s.given);
    EXPECT_EQ(g->nExp - exp0, s.guildExp);
  }
  CalcGuildBuff(*p);
  EXPECT_EQ(p->m_SysVal[91], 0u);
  EXPECT_EQ(p->m_SysVal[92], 0u);
}

// ---- variables ----

TEST_F(GuildRelTest, VariablesAreDeclaredSetStoredAndHandedOutAsCopies) {
  TGUild* g = G("A");
  EXPECT_TRUE(g->DefSysVarList("gold", VInteger));
  EXPECT_FALSE(g->DefSysVarList("GOLD", VString));  // declared: type kept
  EXPECT_EQ(g->Getvar("Gold")->btType, VInteger);
  EXPECT_EQ(g->Getvar("gold")->sValue, "0");
  g->SetSaveVar("gold", "12x", true);
  EXPECT_EQ(g->Getvar("GOLD")->sValue, "0");
  g->SetSaveVar("gold", "42", true);
  // Setting an undeclared name creates a text variable, and the false keeps it out of the store:
  // the last record there is still that of gold.
  g->SetSaveVar("motto", "onward", false);
  EXPECT_EQ(g->Getvar("MOTTO")->btType, VString);
  {
    // The scope ends the lock before the calls below, which may post to the store again.
    std::lock_guard<std::mutex> l(store.mu);
    ASSERT_EQ(store.vars.size(), 2u);
    EXPECT_EQ(store.vars[1].sName, "GOLD");
    EXPECT_EQ(store.vars[1].sValue, "42");
    EXPECT_EQ(store.vars[1].sUserID, g->sGuildID);
  }
  // The getter hands out a copy, so changing it must not reach the guild's own value.
  std::optional<TVarInfo> copy = g->Getvar("gold");
  copy->sValue = "999";
  EXPECT_EQ(g->Getvar("gold")->sValue, "42");
  CaptureLog log;
  // An empty name can't be stored; it is reported in the data log and the call returns normally.
  g->SetSaveVar("", "1", true);
  EXPECT_TRUE(log.Contains("TGUild.SetSaveVar null string: A ", TLogChannel::Data));
  // Clearing resets each variable to the empty value of its type, 0 or an empty text, and keeps
  // the variable. Both are posted, motto included, so the store goes from two records to four.
  g->ClearSysVar(true);
  EXPECT_EQ(g->Getvar("gold")->sValue, "0");
  EXPECT_EQ(g->Getvar("motto")->sValue, "");
  std::lock_guard<std::mutex> l(store.mu);
  EXPECT_EQ(store.vars.size(), 4u);
}

// ---- views ----

TEST_F(GuildRelTest, MemberViewsShowTheLeaderWithFullAuthorityAndRefreshLevels) {
  TGUild* g = G("A");
  EXPECT_EQ(g->MemListToClient(), "[]");
  // An unknown user gives an empty text, whereas an empty member list gives "[]".
  EXPECT_EQ(g->GetMemJson("nobody"), "");
  TPlayObject* ann = In(g, "Ann", 1);
  g->SetMemAuth(ann->m_sUserID, 3);
  ann->Abil().m_Abil.Level = 33;
  const nlohmann::json list = nlohmann::json::parse(g->MemListToClient());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["nAuth"], 15);
  EXPECT_EQ(list[0]["Level"], 33);
  EXPECT_EQ(list[0]["Online"], 1);
  EXPECT_FALSE(list[0].contains("ZsLevel"));  // no stored details
  // The key order is checked on the raw text, since the parsed object sorts its keys.
  const std::string one = g->GetMemJson(ann->m_sUserID);
  EXPECT_LT(one.find("\"UserID\""), one.find("\"Name\""));
  EXPECT_LT(one.find("\"Online\""), one.find("\"nAuth\""));
  const nlohmann::json console = nlohmann::json::parse(g->MemListToServerConsole());
  EXPECT_EQ(console[0]["GuildName"], "A");
  EXPECT_EQ(console[0]["RankName"], g->GetRankName(1));
  EXPECT_EQ(nlohmann::json::parse(g->JoinConfigToClient()).contains("Dtl"), false);
}

// The level is set directly, without a level check, so the attributes shown must be looked up by
// level when the view is built. Level 9 has no row, so the limits turn to 0 and the attributes to
// an empty list.
TEST_F(GuildRelTest, TheSummaryTakesItsLimitsFromTheLevelRow) {
  TGUild* g = G("A");
  In(g, "Ann", 1);
  g->btGuildLevel = 2;
  // The value is 2^32 + 5, and the client's field takes the lower half, 5.
  g->nExp = 0x1'0000'0005LL;
  const nlohmann::json s = nlohmann::json::parse(g->toClient());
  EXPECT_EQ(s["Exp"], 5);  // low 32 bits
  EXPECT_EQ(s["GuildMaster"], "Ann");
  EXPECT_EQ(s["nWarMaxCount"], 2);
  ASSERT_EQ(s["att"].size(), 1u);
  EXPECT_EQ(s["att"][0], (nlohmann::json{{"id", 5}, {"job", 1}, {"value", 77}}));
  g->btGuildLevel = 9;  // no row
  const nlohmann::json none = nlohmann::json::parse(g->toClient());
  EXPECT_EQ(none["nFocusMaxCount"], 0);
  EXPECT_EQ(none["att"], nlohmann::json::array());
  const std::string text = g->toClient();
  // The id must open the text, and the two checks after it fix the order of further fields.
  EXPECT_EQ(text.rfind("{\"sGuildID\":", 0), 0u);
  EXPECT_LT(text.find("\"MemberMax\""), text.find("\"sJoinConfig\""));
  EXPECT_LT(text.find("\"rank5\""), text.find("\"nFocusMaxCount\""));
}

}  // namespace
}  // namespace quarn::test
