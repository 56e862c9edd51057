// A hero end to end: the sample character's record names a hero that the
// database double stores; the recall request loads it over the link and
// summons it (its name, worn items, skills and abilities reach the client),
// the hero follows a walk, and the dismissal tells the client and saves the
// hero once, where it stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "support/ServerProcess.h"  // before the kit, which uses FreeTcpPort
#include "engine/SampleWorldKit.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn::test {
namespace {

using SampleWorldHero = SampleWorldE2E;

THumData SampleHeroRecord() {
  THumData h = MakeHumRecord("u1", "acc", "Ajax");
  h.boIsHero = true;
  h.sCurMap.Set("0");
  h.wCurX = 20;
  h.wCurY = 20;
  h.btJob = 0;
  h.Abil.Level = 3;
  h.Abil.HP = h.Abil.MaxHP = 40;
  h.Abil.MP = h.Abil.MaxMP = 10;
  return h;
}

TEST_F(SampleWorldHero, RecallSummonsTheStoredHeroWhichFollowsAndIsSavedOnDismissal) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  world.db.PutHeroRecord(SampleHeroRecord());
  ASSERT_TRUE(Enter(20, 20, [](THumData& r) {
    r.sHeroChrName.Set("Ajax");
    r.sHeroUid.Set("h1");
  })) << world.Logs();

  SendClient(CM_RECALLHERO, 0, 0, 0, "");
  ASSERT_TRUE(AwaitIdent(SM_HERONAME)) << Dump() << world.Logs();
  EXPECT_EQ(world.db.HeroLoadCount(), 1);
  const WorldMsg* name = Last(SM_HERONAME);
  EXPECT_NE(name->text.find("Ajax"), std::string::npos) << name->text;
  EXPECT_NE(name->text.find("&h1"), std::string::npos) << "the hero's own id, not its master's: " << name->text;
  for (std::int32_t ident : {SM_SENDHEROUSEITEMS, SM_SENDHEROMAGIC, SM_HEROABILITY})
    EXPECT_NE(Last(ident), nullptr) << ident << "\n" << Dump();
  ASSERT_TRUE(AwaitIdent(SM_HERORELAX)) << Dump();

  // Follow mode (an attacking hero would stay with a monster it found), then
  // a walk east; the hero keeps up behind its master.
  SendClient(CM_CHANGERELAX, 1, 0, 0, "");
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(),
                       [](const WorldMsg& m) { return m.head.Ident == SM_HERORELAX && m.head.Recog == 1; });
  })) << Dump();
  // A roaming creature may stand in the row: a step east it keeps
  // refusing is taken north-east or south-east instead.
  int x = 20, y = 20;
  auto stepEast = [&] {
    for (int dy : {0, -1, 1})
      if (Step(x + 1, y + dy, DirOf(1, dy))) {
        ++x;
        y += dy;
        return true;
      }
    return false;
  };
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(stepEast()) << Dump();
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));

  SendClient(CM_UNRECALLHERO, 0, 0, 0, "");
  ASSERT_TRUE(AwaitIdent(SM_HEROSTATEDISPEAR)) << Dump();
  EXPECT_EQ(Last(SM_HEROSTATEDISPEAR)->text, "h1");
  ASSERT_TRUE(WaitUntil([&] { return world.db.HeroSaveCount() >= 1; })) << world.Logs();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(world.db.HeroSaveCount(), 1) << "one save per dismissal";
  THumData saved;
  ASSERT_TRUE(world.db.HeroRecord("u1", saved));
  EXPECT_EQ(saved.sChrName.Get(), "Ajax");
  EXPECT_LE(std::abs(static_cast<int>(saved.wCurX) - x), 3) << "the hero followed to " << saved.wCurX;
  EXPECT_LE(std::abs(static_cast<int>(saved.wCurY) - y), 3);

  const std::string logs = world.Logs();
  EXPECT_EQ(logs.find("companions"), std::string::npos) << logs;
}

// A warrior hero in attack mode beside the town's scarecrow: it picks the
// scarecrow (never its master) and the client sees its blows under the
// hero's own id until the scarecrow dies of them: the hero's level gives
// it attack power (the sample's level table), and the master never strikes.
TEST_F(SampleWorldHero, TheWarriorHeroStrikesTheScarecrowUntilItDies) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  THumData rec = SampleHeroRecord();
  rec.wCurX = 25;
  world.db.PutHeroRecord(rec);
  ASSERT_TRUE(Enter(25, 21, [](THumData& r) {
    r.sHeroChrName.Set("Ajax");
    r.sHeroUid.Set("h1");
  })) << world.Logs();
  std::int32_t scarecrow = 0;
  ASSERT_TRUE(Await([&scarecrow](const std::vector<WorldMsg>& v) {
    for (const WorldMsg& m : v)
      if (IsMonsterAt(m, 26, 20)) scarecrow = m.head.Recog;
    return scarecrow != 0;
  })) << Dump();

  SendClient(CM_RECALLHERO, 0, 0, 0, "");
  ASSERT_TRUE(AwaitIdent(SM_HERONAME)) << Dump() << world.Logs();
  auto hitsBy = [](const std::vector<WorldMsg>& v, const std::string& id) {
    return std::count_if(v.begin(), v.end(),
                         [&](const WorldMsg& m) { return m.head.Ident == SM_HIT && m.text.find(id) != std::string::npos; });
  };
  auto dead = [scarecrow](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [scarecrow](const WorldMsg& m) {
      return (m.head.Ident == SM_DEATH || m.head.Ident == SM_NOWDEATH) && m.head.Recog == scarecrow;
    });
  };
  // The hero's blows alone end the scarecrow (3 hit points, 1 to 3 a blow).
  ASSERT_TRUE(Await(dead, 20000)) << Dump() << world.Logs();
  EXPECT_GE(hitsBy(got, "h1"), 1) << "the hero struck";
  EXPECT_EQ(hitsBy(got, "u1"), 0) << "the master never struck";
}

// The grocer's hero pages: CREATEMYHERO asks the database double for a new
// hero, CLIENTRECALLHERO calls it out as the client's request would (its
// name reaches the client), and CHANGEHERORELAX 1 sets it to follow.
TEST_F(SampleWorldHero, TheGrocersScriptCreatesCallsAndSetsTheHero) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  ASSERT_TRUE(Enter(20, 20)) << world.Logs();
  std::int32_t grocer = 0;
  ASSERT_TRUE(AwaitNpcAt(18, 22, "杂货商", grocer)) << Dump() << world.Logs();
  const std::string index = std::to_string(grocer);
  auto select = [&](const std::string& label) {
    SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + index + "}");
    SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, "{\"index\":" + index + ",\"Act\":\"" + label + "\"}");
  };
  select("@myhero");
  ASSERT_TRUE(WaitUntil([&] { return world.db.HeroNewCount() == 1; })) << Dump() << world.Logs();
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_SYSMESSAGE && m.text.find("创建英雄成功") != std::string::npos;
    });
  })) << Dump() << world.Logs();
  THumData made;
  ASSERT_TRUE(world.db.HeroRecord("u1", made));
  EXPECT_EQ(made.sChrName.Get(), "Neo");
  EXPECT_EQ(made.btSex, 1);
  // The call loads the record just created (its game texts are GBK bytes),
  // whole.

  select("@callhero");
  ASSERT_TRUE(AwaitIdent(SM_HERONAME)) << Dump() << world.Logs();
  EXPECT_NE(Last(SM_HERONAME)->text.find("Neo"), std::string::npos) << Last(SM_HERONAME)->text;
  select("@herofollow");
  ASSERT_TRUE(Await([](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(),
                       [](const WorldMsg& m) { return m.head.Ident == SM_HERORELAX && m.head.Recog == 1; });
  })) << Dump();
  const std::string logs = world.Logs();
  // Neither the dispatcher's missing-command line nor the hero door's.
  for (const char* word : {"CREATEMYHERO", "CLIENTRECALLHERO", "CHANGEHERORELAX", "the hero system"})
    EXPECT_EQ(logs.find(word), std::string::npos) << word << "\n" << logs;
}

// The grocer's hero page names the recalled hero and its level; before the
// recall the two tags are simply gone from the page.
TEST_F(SampleWorldHero, TheGrocersHeroPageShowsTheRecalledHero) {
  std::optional<ServerProcess> server;
  ASSERT_TRUE(StartWorld(server));
  world.db.PutHeroRecord(SampleHeroRecord());
  ASSERT_TRUE(Enter(20, 20, [](THumData& r) {
    r.sHeroChrName.Set("Ajax");
    r.sHeroUid.Set("h1");
  })) << world.Logs();
  std::int32_t grocer = 0;
  ASSERT_TRUE(AwaitNpcAt(18, 22, "杂货商", grocer)) << Dump() << world.Logs();
  const std::string select = "{\"index\":" + std::to_string(grocer) + ",\"Act\":\"@hero\"}";
  auto heroPage = [](const std::vector<WorldMsg>& v) {
    return std::any_of(v.begin(), v.end(), [](const WorldMsg& m) {
      return m.head.Ident == SM_MERCHANTSAY && m.text.find("英雄：") != std::string::npos;
    });
  };
  auto lastPage = [this]() {
    const auto it = std::find_if(got.rbegin(), got.rend(), [](const WorldMsg& m) {
      return m.head.Ident == SM_MERCHANTSAY && m.text.find("英雄：") != std::string::npos;
    });
    return it == got.rend() ? std::string() : it->text;
  };
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + std::to_string(grocer) + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, select);
  ASSERT_TRUE(Await(heroPage)) << Dump() << world.Logs();
  EXPECT_NE(lastPage().find("英雄：，等级：\\"), std::string::npos) << lastPage();

  SendClient(CM_RECALLHERO, 0, 0, 0, "");
  ASSERT_TRUE(AwaitIdent(SM_HERONAME)) << Dump() << world.Logs();
  got.clear();
  // The page offers only its own links: the main page again, then the hero's.
  SendClient(CM_CLICKNPC, 0, 0, 0, "{\"index\":" + std::to_string(grocer) + "}");
  ASSERT_TRUE(AwaitIdent(SM_MERCHANTSAY)) << Dump() << world.Logs();
  SendClient(CM_MERCHANTDLGSELECT, 0, 0, 0, select);
  ASSERT_TRUE(Await(heroPage)) << Dump() << world.Logs();
  const std::string page = lastPage();
  EXPECT_NE(page.find("英雄：Ajax，等级：3\\"), std::string::npos) << page;
  EXPECT_EQ(page.find("<$"), std::string::npos) << page;
  const std::string logs = world.Logs();
  EXPECT_EQ(logs.find("GetVariableText Error"), std::string::npos) << logs;
}

}  // namespace
}  // namespace quarn::test
