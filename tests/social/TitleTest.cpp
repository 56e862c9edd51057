// Titles: adding with an expiry, expiry at the run, showing and hiding
// with their codes and labels, the saved variables, the abilities, the
// client requests (5400, 3514) and a hero's codes to its master.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "MarriageKit.h"
#include "foundation/records/AddAbility.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayVar.h"
#include "social/titles/TitleMgr.h"
#include "world/creature/CreatureConsts.h"

namespace quarn::test {
namespace {

// Each test starts with one player and an emptied gate, so the codes it reads come from its own
// steps. The field `hero` is an ordinary player here; the tests about real heroes build their own
// and set CRET_HERO on it.
class TitleTest : public MarriageTest {
 protected:
  void SetUp() override {
    MarriageTest::SetUp();
    hero = Person("Titled", 0, 5, 5);
    gate.Clear();
  }
  // The codes (Recog) of the title responses a player got, in order.
  std::vector<std::int64_t> Codes(const TPlayObject* p, std::int32_t ident = SM_TITLE_RESPONSE) {
    std::vector<std::int64_t> out;
    for (const TSentMsg& m : To(p, ident)) out.push_back(m.head.Recog);
    return out;
  }
  nlohmann::json LastList(const TPlayObject* p) {
    nlohmann::json j;
    // Each list reply overwrites the one before, so the newest wins. When no list was sent, the
    // result stays a null JSON value and a comparison with an array fails.
    for (const TSentMsg& m : To(p, SM_TITLE_RESPONSE))
      if (m.head.Recog == kTitleList) j = nlohmann::json::parse(m.body);
    return j;
  }
  // Hands the request straight to the player's Operate, with the request code in nParam1 and the
  // title index in nParam2, so the reply can be read as soon as this returns.
  void Ask(TPlayObject* p, std::int32_t ident, std::int64_t recog, std::int64_t param) {
    TProcessMessage m;
    m.wIdent = ident;
    m.nParam1 = recog;
    m.nParam2 = param;
    p->Operate(m);
  }
  TPlayObject* hero = nullptr;
};

TEST_F(TitleTest, ADayTitleExpiresAtTheFirstRunAfterItsLastSecond) {
  TTitleMgr& t = TitleMgrOf(*hero);
  const std::int64_t T = GetUnixTime();
  ASSERT_TRUE(t.Add("DayTitle"));
  EXPECT_FALSE(t.Add("NoSuchTitle"));
  // The countdown holds the absolute Unix second of expiry, not the time left: a title of one day
  // added at T stores T + 86400, and the same number goes to the client in Tag.
  ASSERT_EQ(t.Get(kTitleDayIdx)->nCountDown, T + 86400);
  EXPECT_EQ(Codes(hero), (std::vector<std::int64_t>{kTitleAdded, kTitleList}));
  EXPECT_EQ(To(hero, SM_TITLE_RESPONSE)[0].head.Tag, T + 86400);
  t.Active(kTitleDayIdx);
  gate.Clear();
  // The time is passed in, so nothing has to wait. The stored second itself still counts as held;
  // only a later one removes the title and makes TimeOut return true.
  EXPECT_FALSE(t.TimeOut(T + 86400));
  EXPECT_TRUE(t.TimeOut(T + 86401));
  EXPECT_EQ(t.Count(), 0);
  EXPECT_EQ(t.CurrTitleIdx(), 0);
  EXPECT_EQ(hero->GetTitleIdx(), 0);
  // It was shown: hidden with its label, saved, then the whole list.
  EXPECT_EQ(Codes(hero), (std::vector<std::int64_t>{kTitleHidden, kTitleList}));
  EXPECT_EQ(RanBy(hero, "@Untitled_7"), 1);
  EXPECT_EQ(hero->GetSaveVar(kTitlesVar), "");
  EXPECT_EQ(hero->GetSaveVar(kTitlesCurVar), "0");
  EXPECT_EQ(LastList(hero)["data"], nlohmann::json::array());
}

TEST_F(TitleTest, ShowingHidingAndRemoving) {
  TTitleMgr& t = TitleMgrOf(*hero);
  t.Add(kTitleKeptIdx, 0);
  t.Add(kTitlePlainIdx, 0);
  gate.Clear();
  struct Row {
    const char* what;
    std::function<void()> act;
    std::vector<std::int64_t> codes;
    std::int32_t shown;
  };
  // The rows run in order on one manager and each builds on the one before. The first shows the
  // plain title, the third removes the kept one, so the fourth finds it no longer held, and the
  // last removes the title that is still shown.
  const Row rows[] = {
      {"show a held title", [&] { t.Active(kTitlePlainIdx); }, {kTitleShown}, kTitlePlainIdx},
      {"show one not held: code 0, the shown title stays", [&] { t.Active(kTitleDayIdx); }, {kTitleNotHeld},
       kTitlePlainIdx},
      {"remove another title", [&] { t.Delete(kTitleKeptIdx); }, {kTitleRemoved}, kTitlePlainIdx},
      {"remove one not held", [&] { t.Delete(kTitleKeptIdx); }, {kTitleNotHeld}, kTitlePlainIdx},
      {"remove the shown one: hidden first", [&] { t.Delete(kTitlePlainIdx); }, {kTitleHidden, kTitleRemoved}, 0},
  };
  for (const Row& r : rows) {
    gate.Clear();
    r.act();
    EXPECT_EQ(Codes(hero), r.codes) << r.what;
    EXPECT_EQ(t.CurrTitleIdx(), r.shown) << r.what;
    EXPECT_EQ(hero->GetTitleIdx(), r.shown) << r.what;
  }
  EXPECT_EQ(To(hero, SM_TITLE_RESPONSE).empty(), false);
  EXPECT_EQ(RanBy(hero, "@TitleChangedEx"), 1);
  EXPECT_EQ(RanBy(hero, "@untitledex"), 1);
  EXPECT_EQ(t.Count(), 0);
}

TEST_F(TitleTest, ASavedListLoadsAndBadPiecesAreSkipped) {
  const std::int64_t later = GetUnixTime() + 3600;
  struct Case {
    const char* what;
    std::string list, cur;
    std::vector<std::int32_t> idx;
    std::int32_t shown;
  };
  // In the last case "abc" has no '=', "=5" has no index, the piece between the two commas is
  // empty and "0=3" has index 0: all four are dropped. "15=x" stays, since its index is good even
  // though its time is no number, which leaves 12 and 15.
  const Case cases[] = {
      {"12 permanent, 15 shown", "12=0,15=" + std::to_string(later), "15", {12, 15}, 15},
      {"nothing shown", "12=0", "", {12}, 0},
      {"bad pieces", "12=0,abc,=5,,15=x,0=3", "12", {12, 15}, 12},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new player for each case gives a manager with no titles, so the list read back comes from
    // this case's variables alone.
    TPlayObject* p = Person("Loader" + std::to_string(++n), 0, 5, 5);
    p->SetSaveVar(kTitlesVar, c.list);
    p->SetSaveVar(kTitlesCurVar, c.cur);
    TTitleMgr& t = TitleMgrOf(*p);
    t.Load();
    std::vector<std::int32_t> got;
    for (int i = 0; i < t.Count(); ++i) got.push_back(t.GetByIndex(i)->nIdx);
    EXPECT_EQ(got, c.idx) << c.what;
    EXPECT_EQ(t.CurrTitleIdx(), c.shown) << c.what;
    EXPECT_EQ(Codes(p).back(), c.shown ? kTitleShown : kTitleNotHeld) << c.what;
  }
  // The loop added three players at the end, so size() - 3 is the one of the first case. Its
  // expiry must survive loading, and writing the list out again must give the very text it was
  // loaded from.
  TTitleMgr& first = TitleMgrOf(*players[players.size() - 3]);
  EXPECT_EQ(first.Get(15)->nCountDown, later);
  EXPECT_EQ(first.ListText(), "12=0,15=" + std::to_string(later));
}

TEST_F(TitleTest, AbilitiesOfTheShownTitleAndOfTitlesKeptOn) {
  TTitleMgr& t = TitleMgrOf(*hero);
  t.Add(kTitleKeptIdx, 0);
  t.Add(kTitlePlainIdx, 0);
  t.Add(999, 0);  // its definition is gone: held, grants nothing
  TAddAbility sum{}, tem{};
  t.RecalcAbilitys(sum, tem);
  EXPECT_EQ(sum.m_MacAckAbil[0], 5);  // AniCount: always
  EXPECT_EQ(sum.m_MacAckAbil[1], 0);  // not shown
  t.Active(kTitlePlainIdx);
  // Fresh sums are needed because RecalcAbilitys adds to what it is given. With the old ones the
  // kept title's 5 would be counted a second time.
  TAddAbility sum2{}, tem2{};
  t.RecalcAbilitys(sum2, tem2);
  EXPECT_EQ(sum2.m_MacAckAbil[0], 5);
  EXPECT_EQ(sum2.m_MacAckAbil[1], 7);
  // The player's recalculation adds them.
  hero->RecalcAbilitys(false);
  EXPECT_EQ(hero->m_AddAbil.m_MacAckAbil[1], 7);
}

TEST_F(TitleTest, TheClientsRequestsAndTheRunStep) {
  hero->SetSaveVar(kTitlesVar, "5002=0,5003=0");
  hero->SetSaveVar(kTitlesCurVar, "0");
  // A step taken before the variables have arrived must load nothing and must not count as the
  // load, or the saved titles would be missed when the next step runs.
  TitleRunStep(*hero);
  EXPECT_EQ(TitleMgrOf(*hero).Count(), 0);  // the variables are not in yet
  hero->Vart().SetLoadFinished();
  gate.Clear();
  TitleRunStep(*hero);
  EXPECT_EQ(TitleMgrOf(*hero).Count(), 2);
  EXPECT_EQ(Codes(hero).back(), kTitleList);
  gate.Clear();
  Ask(hero, CM_TITLE_REQUEST, kTitleAskShow, kTitlePlainIdx);
  EXPECT_EQ(Codes(hero), std::vector<std::int64_t>{kTitleShown});
  EXPECT_EQ(To(hero, SM_TITLE_RESPONSE)[0].head.Param, kTitlePlainIdx);
  // Showing a title also marks the player for recalculation and writes the shown index to its
  // variable, so both are checked after the one request.
  EXPECT_TRUE(hero->m_boRecal);
  EXPECT_EQ(hero->GetSaveVar(kTitlesCurVar), std::to_string(kTitlePlainIdx));
  gate.Clear();
  Ask(hero, CM_TITLE_REQUEST, kTitleAskList, 0);
  const nlohmann::json j = LastList(hero);
  // Each entry is a pair of title index and expiry second, with 0 for a title that has no expiry.
  EXPECT_EQ(j["data"], nlohmann::json::parse("[[5002,0],[5003,0]]"));
  EXPECT_EQ(j["active"], kTitlePlainIdx);
  gate.Clear();
  // None of these codes may be answered, although the title they name is held.
  for (std::int64_t odd : {0, 2, 3, 6, 99}) Ask(hero, CM_TITLE_REQUEST, odd, kTitlePlainIdx);
  EXPECT_TRUE(Codes(hero).empty());
  Ask(hero, CM_TITLE_REQUEST, kTitleAskHide, 0);
  EXPECT_EQ(Codes(hero), std::vector<std::int64_t>{kTitleHidden});
  EXPECT_EQ(hero->GetTitleIdx(), 0);
}

TEST_F(TitleTest, AHerosTitlesAnswerItsMaster) {
  TPlayObject* master = Person("Master", 0, 6, 6);
  TPlayObject* h = Person("HeroOf", 0, 6, 7);
  h->m_nType = CRET_HERO;
  h->m_Master = master;
  master->m_sHeroUID = h->m_sUserID;
  TSocialWorld w = SocialWorld();
  // The lookup knows just this one hero, by the id that was also written to the master's
  // m_sHeroUID. The two must agree for the master's requests to find it.
  w.HeroById = [h](const std::string& id) { return id == h->m_sUserID ? h : nullptr; };
  SetSocialWorld(w);
  gate.Clear();
  TTitleMgr& t = TitleMgrOf(*h);
  t.Add(kTitleKeptIdx, 0);
  Ask(master, CM_HERO_TITLE_REQUEST, kTitleAskShow, kTitleKeptIdx);
  Ask(master, CM_HERO_TITLE_REQUEST, kTitleAskShow, kTitleDayIdx);
  Ask(master, CM_HERO_TITLE_REQUEST, kTitleAskList, 0);
  // The first code comes from Add itself, called on the hero but reported to the master. Adding by
  // index sends no list after it, so the only list here is the one asked for last.
  EXPECT_EQ(Codes(master, SM_HERO_TITLE_RESPONSE),
            (std::vector<std::int64_t>{kTitleAdded, kTitleShown, kTitleNotHeld, kTitleList}));
  EXPECT_TRUE(Codes(h).empty());
  EXPECT_TRUE(Codes(master).empty());
  // A hero's titles do not expire at the run.
  TitleRunStep(*h);
  EXPECT_EQ(t.Count(), 1);
  h->m_Master = nullptr;
}

TEST_F(TitleTest, AHerosSavedTitlesLoadOnceItsVariablesAreInAndItsMasterReachesIt) {
  TPlayObject* master = Person("Master2", 0, 6, 6);
  TPlayObject* h = Person("HeroOf2", 0, 6, 7);
  h->m_nType = CRET_HERO;
  h->m_Master = master;
  master->m_HeroObject = h;  // summoned: found without the hero table
  TSocialWorld w = SocialWorld();
  w.HeroById = nullptr;
  SetSocialWorld(w);
  h->SetSaveVar(kTitlesVar, "5002=0,5003=0");
  h->SetSaveVar(kTitlesCurVar, "0");
  TitleRunStep(*h);
  EXPECT_EQ(TitleMgrOf(*h).Count(), 0) << "the variables are not in yet";
  h->Vart().SetLoadFinished();
  gate.Clear();
  TitleRunStep(*h);
  EXPECT_EQ(TitleMgrOf(*h).Count(), 2);
  TitleRunStep(*h);
  EXPECT_EQ(TitleMgrOf(*h).Count(), 2) << "loaded once";
  Ask(master, CM_HERO_TITLE_REQUEST, kTitleAskList, 0);
  const std::vector<std::int64_t> codes = Codes(master, SM_HERO_TITLE_RESPONSE);
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.back(), kTitleList);
  // Both links are taken down before the test ends, so neither player points at the other during
  // teardown.
  master->m_HeroObject = nullptr;
  h->m_Master = nullptr;
}

TEST_F(TitleTest, AGhostHearsNothingFromAddAndDelete) {
  // The flag is raised only around the two calls. No code may reach the player, and the title that
  // was added must be gone again.
  hero->m_boGhost = true;
  TTitleMgr& t = TitleMgrOf(*hero);
  t.Add(kTitleKeptIdx, 0);
  t.Delete(kTitleKeptIdx);
  hero->m_boGhost = false;
  EXPECT_TRUE(Codes(hero).empty());
  EXPECT_EQ(t.Count(), 0);
}

}  // namespace
}  // namespace quarn::test
