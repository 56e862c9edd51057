// The master's hero commands through its message dispatch: modes, what a
// summoning hero may call, targets and guard positions, the joint attack,
// the dismissal and the database results.
#include <algorithm>

#include "companions/HeroKit.h"
#include "engine/user/UserHeroes.h"
#include "foundation/globals/TimeHelpers.h"
#include "foundation/wire/HexCoding.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "support/DBServerDouble.h"
#include "world/maps/StartPointManage.h"

namespace quarn::test {
namespace {

// Drives a master and the live hero that the HeroTest fixture gives it, mostly with client
// commands through Send, elsewhere with Operate or direct calls. Effects are read back from the
// fields of both objects, from the packets and text lines held by the gate double, and from the
// script labels gathered in host.gotos. These records pile up, so a test clears them before a step
// whose output it counts. Time moves by clock.Advance, which the throttled commands depend on. The
// summoning tests first ghost the hero and unlink it, then put their own factory into
// HeroWorld().RegenHero.
TEST_F(HeroTest, ChangeRelaxOnlyForModesZeroToTwo) {
  Send(CM_CHANGERELAX, 3);
  EXPECT_EQ(master->m_btHeroRelax, 0);
  EXPECT_TRUE(Got(SM_HERORELAX).empty());
  hero->m_btJob = 2;
  // Raised beforehand, so that the false expected below proves that the mode change clears it.
  master->m_boHeroSearchTag = true;
  Send(CM_CHANGERELAX, 2);
  EXPECT_EQ(master->m_btHeroRelax, 2);
  // The two numbers differ: the master keeps mode 2 as sent, while the hero's slaves get 4.
  EXPECT_EQ(hero->m_btSlaveRelax, 4);
  EXPECT_FALSE(master->m_boHeroSearchTag);
  EXPECT_TRUE(GotLine("(英雄) 英雄行动: 休息"));
  const auto r = Got(SM_HERORELAX);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].head.Recog, 2);
  EXPECT_EQ(r[0].head.Param, 0);
}

TEST_F(HeroTest, RecallSlaveStoresZeroToFourSilentlyForZero) {
  struct Case {
    int n;
    int stored;
    const char* line;
  } cases[] = {{3, 3, "[允许方士英雄召唤月灵]"}, {0, 0, nullptr}, {5, 0, nullptr}, {-1, 0, nullptr}};
  // The cases share one master, so their order matters: 3 leaves a value that 0 must then
  // overwrite, while 5 and -1 start from 0 and must leave it there.
  for (const Case& c : cases) {
    // Without this the line printed for 3 would still be in Lines() when the next case expects it
    // empty.
    gate.Clear();
    Send(CM_HERORECALLSLAVE, c.n);
    EXPECT_EQ(master->m_btHeroMakeSlave, c.stored) << c.n;
    if (c.line)
      EXPECT_TRUE(GotLine(c.line));
    else
      EXPECT_TRUE(Lines().empty()) << c.n;
  }
}

TEST_F(HeroTest, CommandsWithoutALiveHeroChangeNothing) {
  // The master's m_HeroObject still points at the hero here, so a non-null pointer is not enough
  // for a command to go through.
  hero->m_boGhost = true;
  Send(CM_CHANGERELAX, 1);
  Send(CM_HERORECALLSLAVE, 2);
  Send(CM_UNRECALLHERO);
  EXPECT_EQ(master->m_btHeroRelax, 0);
  EXPECT_EQ(master->m_btHeroMakeSlave, 0);
  EXPECT_TRUE(gate.Sent().empty());
}

TEST_F(HeroTest, SetTargetTwiceWithin200MsTakesTheFirst) {
  TBaseObject* a = Mob(24, 24);
  TBaseObject* b = Mob(26, 26);
  // The first two numbers give the target's cell and the body its id. Both have to fit, as the
  // far-cell case of the next test shows.
  Send(CM_HEROSETTARGET, 24, 24, 0, a->m_sUserID);
  EXPECT_EQ(hero->m_LockTarget, a);
  EXPECT_EQ(hero->Getm_TargetCret(), a);
  EXPECT_TRUE(GotLine("锁定攻击目标"));
  // The window runs from the last accepted request. The second request comes 150 ms after the
  // first and is ignored; the third comes 250 ms after the first, though just 100 ms after the
  // ignored one, and is taken.
  clock.Advance(150);
  Send(CM_HEROSETTARGET, 26, 26, 0, b->m_sUserID);
  EXPECT_EQ(hero->m_LockTarget, a) << "within 200 ms";
  clock.Advance(100);
  Send(CM_HEROSETTARGET, 26, 26, 0, b->m_sUserID);
  EXPECT_EQ(hero->m_LockTarget, b);
  const auto r = Got(SM_HERORELAX);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.back().head.Tag, 1) << "a locked target";
}

TEST_F(HeroTest, UnsuitableTargetsAreNotAssigned) {
  struct Case {
    const char* what;
    std::function<void(TBaseObject*)> make;
    int x, y;
  } cases[] = {
      {"npc", [](TBaseObject* t) { t->m_wRaceServer = 10; }, 30, 30},
      {"dead", [](TBaseObject* t) { t->m_boDeath = true; }, 30, 30},
      {"far from the cell given", [](TBaseObject*) {}, 34, 30},
  };
  for (const Case& c : cases) {
    TBaseObject* t = Mob(30, 30);
    c.make(t);
    // Gets past the 200 ms window, so that a refusal comes from the target and not from the
    // throttle.
    clock.Advance(1000);
    Send(CM_HEROSETTARGET, c.x, c.y, 0, t->m_sUserID);
    EXPECT_NE(hero->m_LockTarget, t) << c.what;
    // Each case puts its own mob on 30,30, so the used one leaves the cell first.
    map->DeleteFromMap(30, 30, OS_MOVINGOBJECT, t);
  }
  // A target asked for in follow mode switches the stored mode to attack first.
  master->m_btHeroRelax = kHeroModeFollow;
  clock.Advance(1000);
  // Nobody has this id and the mode changes all the same, so the switch does not wait for a target
  // to be found.
  Send(CM_HEROSETTARGET, 1, 1, 0, "nobody");
  EXPECT_EQ(master->m_btHeroRelax, kHeroModeAttack);
  EXPECT_TRUE(GotLine("英雄行动: 攻击"));
}

TEST_F(HeroTest, GuardingAPosition) {
  // A walkable cell outside safe zones.
  Send(CM_HEROSETTARGET, 30, 31);
  // The same command without an id means a cell to guard: the search tag goes up and the cell is
  // kept in m_nTargetX2 and m_nTargetY2.
  EXPECT_TRUE(master->m_boHeroSearchTag);
  EXPECT_EQ(hero->m_nTargetX2, 30);
  EXPECT_EQ(hero->m_nTargetY2, 31);
  EXPECT_TRUE(GotLine("(英雄) 守护位置：30:31"));
  EXPECT_EQ(Got(SM_HERORELAX).size(), 1u);
  // Outside the map: refused, nothing further.
  gate.Clear();
  clock.Advance(1000);
  Send(CM_HEROSETTARGET, 500, 500);
  EXPECT_TRUE(GotLine("守护位置不可到达！"));
  EXPECT_TRUE(Got(SM_HERORELAX).empty());
  // In a safe zone: told so, and still SM_HERORELAX.
  gate.Clear();
  map->Flag.boSAFE = true;
  // The first guard order left the tag true; it is lowered so that the check below shows that the
  // refusal does not raise it.
  master->m_boHeroSearchTag = false;
  clock.Advance(1000);
  Send(CM_HEROSETTARGET, 32, 32);
  EXPECT_TRUE(GotLine("不能在安全区内守护！"));
  EXPECT_FALSE(master->m_boHeroSearchTag);
  EXPECT_EQ(Got(SM_HERORELAX).size(), 1u);
  map->Flag.boSAFE = false;
}

TEST_F(HeroTest, JointAttackReadiesAFullHero) {
  Send(CM_JOINTATTACK);
  EXPECT_FALSE(hero->m_boJointAttackReady);
  // Full energy is the one thing changed between the two commands, so it is what decides whether
  // the hero is readied.
  hero->m_boEnergyMax = true;
  Send(CM_JOINTATTACK);
  EXPECT_TRUE(hero->m_boJointAttackReady);
  // With the automatic lock the master's target becomes the hero's.
  g_DataConfig.Modify([](TGameConfig& g) { g.boHeroAutoLockTarget = true; });
  TBaseObject* t = Mob(22, 20);
  master->SetTargetCreat(t);
  master->m_boHeroSearchTag = true;
  Send(CM_JOINTATTACK);
  EXPECT_EQ(hero->m_LockTarget, t);
  EXPECT_FALSE(master->m_boHeroSearchTag);
  // Taking a target ends guarding: the tag is down and the guard column holds -1.
  EXPECT_EQ(hero->m_nTargetX2, -1);
}

TEST_F(HeroTest, UnLockTagDropsBothTargets) {
  TBaseObject* t = Mob(22, 20);
  hero->m_LockTarget = t;
  hero->SetTargetCreat(t);
  // The master's target has to go too: with boHeroAutoLockTarget on, the next joint attack would
  // hand it straight back to the hero.
  master->SetTargetCreat(t);
  Send(CM_HEROLOCKTAG);
  EXPECT_EQ(hero->m_LockTarget, nullptr);
  EXPECT_EQ(hero->Getm_TargetCret(), nullptr);
  EXPECT_EQ(master->Getm_TargetCret(), nullptr);
  const auto r = Got(SM_HERORELAX);
  ASSERT_EQ(r.size(), 1u);
  // Tag 0 reports that no target is locked, the counterpart of the 1 sent after a lock.
  EXPECT_EQ(r[0].head.Tag, 0);
}

TEST_F(HeroTest, DismissalTellsTheClientAndLeavesNoHero) {
  // Copied first, so that the comparison does not rest on what the dismissal leaves in the hero.
  const std::string heroId = hero->m_sUserID;
  Send(CM_UNRECALLHERO);
  const auto gone = Got(SM_HEROSTATEDISPEAR);
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0].body, heroId);
  // The hero is ghosted and unlinked, not destroyed on the spot, so it can still be read here.
  EXPECT_TRUE(hero->m_boGhost);
  EXPECT_EQ(master->m_HeroObject, nullptr);
  EXPECT_TRUE(GotLine("神奇的力量散去"));
  EXPECT_GT(master->m_dwRecallHeroTick, 0u);
}

TEST_F(HeroTest, RecallAsksForTheRecordOnlyWithANamedHeroAndNoneLiving) {
  // The conditions are lifted one at a time: first the living hero, then the missing name. The
  // third request is the first to reach the database.
  Send(CM_RECALLHERO);
  EXPECT_TRUE(loads.empty()) << "a hero lives";
  hero->m_boGhost = true;
  Send(CM_RECALLHERO);
  EXPECT_TRUE(loads.empty()) << "no hero name";
  master->m_sHeroName = "HeroA";
  Send(CM_RECALLHERO);
  ASSERT_EQ(loads.size(), 1u);
  // The record is asked for by the master's user id, not by the hero's name.
  EXPECT_EQ(loads[0], master->m_sUserID);
}

TEST_F(HeroTest, DatabaseResultsRunTheirLabels) {
  // The state says which request was answered (1 creation, 2 deletion, 3 name check) and the
  // result how it went, so 1 with -2 runs "@HeroNameExists".
  struct Case {
    int state, result;
    const char* label;
    const char* line;
  } cases[] = {
      {1, -1, "@HeroNameFilter", "英雄名字中包含禁用字符或英雄名称已存在！"},
      {1, -2, "@HeroNameExists", "英雄名字已存在。"},
      {1, -3, "@HeroOverChrCount", "您已经拥有了英雄。"},
      {1, 1, "@CreateHeroOK", "创建英雄成功."},
      {2, 1, "@DeleteHeroOK", nullptr},
      {3, 1, "@CheckUserNameOk", nullptr},
      {3, 0, "@CheckUserNameNO", nullptr},
  };
  for (const Case& c : cases) {
    gate.Clear();
    host.gotos.clear();
    // Both names are set again for each case, because handling a result uses them up.
    master->m_sTempHeroName = "NewHero";
    master->m_sHeroName = "Old";
    master->m_nDBState = c.state;
    master->m_nDBResult = c.result;
    HeroRelated(*master);
    ASSERT_FALSE(host.gotos.empty()) << c.label;
    EXPECT_EQ(host.gotos.back(), c.label);
    if (c.line) EXPECT_TRUE(GotLine(c.line)) << c.label;
    if (c.state == 1 && c.result == 1) EXPECT_EQ(master->m_sHeroName, "NewHero");
    // The temporary name is dropped after failures as well; on success it has become the hero's
    // name before that.
    if (c.state == 1) EXPECT_TRUE(master->m_sTempHeroName.empty());
    if (c.state == 2) EXPECT_TRUE(master->m_sHeroName.empty());
  }
}

TEST_F(HeroTest, TheRunStepAnswersFlagsOnce) {
  master->m_nDBState = 3;
  master->m_nDBResult = 1;
  // The pending mark that the run step looks for. The first pass answers and lowers it, so the
  // second finds nothing to do.
  master->m_boDBRun = true;
  RunPlaySteps(TPlayStepKind::Run, *master);
  RunPlaySteps(TPlayStepKind::Run, *master);
  int n = 0;
  for (const std::string& l : host.gotos) n += l == "@CheckUserNameOk";
  EXPECT_EQ(n, 1);
  EXPECT_FALSE(master->m_boDBRun);
}

}  // namespace
}  // namespace quarn::test

namespace quarn::test {
namespace {

TEST_F(HeroTest, ALoadedRecordSummonsTheHeroAndAnnouncesIt) {
  // The master's hero is gone; the database answer brings its record.
  hero->MakeGhost();
  master->m_HeroObject = nullptr;
  RecordingHero* next = nullptr;
  // The factory just places and names the hero. Binding it to the master, its view range and the
  // cut of its HP are left to the summon and checked below.
  HeroWorld().RegenHero = [&](TPlayObject& m) -> THeroObject* {
    EXPECT_NE(m.m_HeroRcd, nullptr) << "the record waits for the summon";
    next = MakeHero(21, 21);
    next->m_sUserID = "h7";
    next->m_sCharName = "Ajax";
    next->Abil().m_WAbil.HP = 500;  // above its maximum
    // 170 s are 2.83 minutes and are announced as 3, so the time is not cut down to whole minutes.
    next->m_dLastLogOut = UnixToLocalDateTime(GetUnixTime() - 170);
    return next;
  };
  THumData rec = MakeHumRecord(master->m_sUserID, "acc", "Ajax");
  TProcessMessage m;
  m.wIdent = RM_HERORCDLOADED;
  m.sMsg = StrEncodestring(rec.asstring());
  g_DataConfig.Modify([](TGameConfig& g) { g.boLogonOffineTime = true; });
  gate.Clear();
  master->Operate(m);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(master->m_HeroObject, next);
  EXPECT_EQ(next->m_Master, master);
  EXPECT_EQ(next->m_MasterUserID, master->m_sUserID);
  EXPECT_FALSE(next->m_boObMode);
  EXPECT_EQ(next->m_btSlaveExpLevel, 50);
  EXPECT_EQ(next->m_nViewRange, g_DataConfig->HUMVIEWRANGE) << "it sees as far as a player";
  EXPECT_EQ(next->Abil().m_WAbil.HP, next->Abil().m_WAbil.MaxHP);
  // The factory above still saw the record; once the summon is over the master no longer holds it.
  EXPECT_EQ(master->m_HeroRcd, nullptr);
  const auto name = Got(SM_HERONAME);
  ASSERT_EQ(name.size(), 1u);
  EXPECT_NE(name[0].body.find("&h7"), std::string::npos) << name[0].body;
  for (std::int32_t ident : {SM_SENDHEROUSEITEMS, SM_SENDHEROMAGIC, SM_HEROABILITY})
    EXPECT_EQ(Got(ident).size(), 1u) << ident;
  EXPECT_TRUE(GotLine("(英雄) 英雄行动: 攻击"));
  EXPECT_TRUE(GotLine("(英雄) 状态更改"));
  EXPECT_TRUE(GotLine("英雄离线时间：3 分钟")) << "170 s away";
  ASSERT_FALSE(host.gotos.empty());
  EXPECT_EQ(host.gotos.back(), "@HeroLogin");
  EXPECT_GT(master->m_dwRecallHeroTick, 0u);
  // A second record while the hero lives summons nothing more.
  int calls = 0;
  // Counts its calls and offers no hero. A count of 0 shows that the living hero is noticed before
  // the factory is asked.
  HeroWorld().RegenHero = [&](TPlayObject&) -> THeroObject* {
    ++calls;
    return nullptr;
  };
  master->Operate(m);
  EXPECT_EQ(calls, 0);
}

// A summoned hero takes its view when it is bound, not a search interval
// later: its master and the players around it are its viewers at once, so
// what it shows right after the summon (its announcement, the looks of what
// it puts on) reaches them.
TEST_F(HeroTest, ASummonedHeroHasItsViewersAtOnce) {
  // The hero will stand on 21,21, so Near is 3 columns and 1 row away and Far 34 of each.
  TPlayObject* near = Player("Near", 24, 22);
  TPlayObject* far = Player("Far", 55, 55);
  hero->MakeGhost();
  master->m_HeroObject = nullptr;
  RecordingHero* fresh = nullptr;
  bool placedAlone = false;
  HeroWorld().RegenHero = [&](TPlayObject&) -> THeroObject* {
    fresh = MakeHero(21, 21);  // put on its cell, as the factory does
    // Taken inside the factory, the one moment when the hero is on the map but not yet bound. A
    // null list and an empty one both count as no viewers.
    const TViewListPtr before = fresh->MsgViews();
    placedAlone = !before || before->empty();
    return fresh;
  };
  ClientRecallHero(*master);
  ASSERT_NE(fresh, nullptr);
  ASSERT_TRUE(placedAlone) << "a hero only put on its cell has no viewers yet";
  ASSERT_EQ(master->m_HeroObject, fresh);
  const TViewListPtr views = fresh->MsgViews();
  ASSERT_TRUE(views);
  auto sees = [&](TBaseObject* o) { return std::find(views->begin(), views->end(), o) != views->end(); };
  EXPECT_TRUE(sees(master));
  EXPECT_TRUE(sees(near));
  EXPECT_FALSE(sees(far)) << "out of view range";
  // Sight has to work both ways: the hero lists its viewers, and they in turn see the hero.
  EXPECT_TRUE(master->IsVisible(fresh));
  EXPECT_TRUE(near->IsVisible(fresh));
  EXPECT_FALSE(far->IsVisible(fresh));
}

TEST_F(HeroTest, ASummonerThatHasAPlayerMasterIsToldThatMastersEffectValue) {
  TPlayObject* lord = Player("Lord", 25, 25);
  lord->m_SysVal[47] = 9;
  for (bool withLord : {false, true}) {
    hero->MakeGhost();
    master->m_HeroObject = nullptr;
    master->m_Master = withLord ? lord : nullptr;
    // The factory also reassigns hero, so that the next round ghosts the newest hero and not one
    // already gone.
    HeroWorld().RegenHero = [&](TPlayObject&) -> THeroObject* { return hero = MakeHero(21, 21); };
    gate.Clear();
    ClientRecallHero(*master);
    const auto got = Got(SM_HEROREFRESHEQEFF);
    ASSERT_EQ(got.size(), withLord ? 1u : 0u);
    if (withLord) EXPECT_EQ(got[0].head.Recog, 9);
  }
  master->m_Master = nullptr;
}

TEST_F(HeroTest, AHerosLevelUpRunsItsMastersLabelNotThePlayersOne) {
  hero->Abil().m_Abil.Level = 10;
  hero->Abil().m_Abil.MaxExp = 100;
  host.gotos.clear();
  // 150 points against a need of 100 cross one level, from 10 to 11.
  hero->WinExp(150);
  EXPECT_EQ(hero->Abil().GetLevel(), 11);
  EXPECT_NE(std::find(host.gotos.begin(), host.gotos.end(), "@HeroLevelUp"), host.gotos.end());
  // A hero is a TPlayObject too, so the player's label could run for it by inheritance; this rules
  // that out.
  EXPECT_EQ(std::find(host.gotos.begin(), host.gotos.end(), "@PlayLevelUp"), host.gotos.end());
  // Without a live hero the master hears nothing.
  master->m_HeroObject = nullptr;
  host.gotos.clear();
  HeroHasLevelUp(*master, false);
  EXPECT_TRUE(host.gotos.empty());
}

TEST_F(HeroTest, ADeadPlayerComesBackAtItsHomeMapsStartPoint) {
  TStartPointManager starts;
  for (const char* id : {"Other", "T", "T"}) {
    auto sp = std::make_unique<TStartPoint>();
    sp->sMapId = id;
    // Count() is read before the point is added: "Other" gets 5, the first "T" 33 + 1 = 34 and the
    // second 33 + 2 = 35, so the column tells which "T" was found.
    sp->CenterX = std::string(id) == "Other" ? 5 : 33 + static_cast<int>(starts.Count());
    sp->CenterY = 44;
    starts.Add(std::move(sp));
  }
  SetStartPointMgr(&starts);
  std::int32_t x = -1, y = -1;
  EXPECT_FALSE(GetPosFrmManName("Nowhere", x, y));
  // A failed lookup leaves the caller's coordinates as they were.
  EXPECT_EQ(x, -1);
  EXPECT_TRUE(GetPosFrmManName("T", x, y));
  EXPECT_EQ(x, 34) << "the first point of that map";
  master->m_sHomeMap = "T";
  master->m_nHomeX = master->m_nHomeY = 1;
  // Death replaces the home cell 1,1 by the start point 34,44 of the home map.
  master->Die();
  EXPECT_EQ(master->m_nHomeX, 34);
  EXPECT_EQ(master->m_nHomeY, 44);
  // The manager is a local object, so the global pointer has to let go of it before the test ends.
  SetStartPointMgr(nullptr);
}

TEST_F(HeroTest, AnUnreadableRecordIsRefusedAndLogged) {
  hero->MakeGhost();
  master->m_HeroObject = nullptr;
  int calls = 0;
  HeroWorld().RegenHero = [&](TPlayObject&) -> THeroObject* {
    ++calls;
    return nullptr;
  };
  TProcessMessage m;
  m.wIdent = RM_HERORCDLOADED;
  m.sMsg = "not a record";
  master->Operate(m);
  EXPECT_EQ(calls, 0);
  // The failed load leaves neither the loading flag nor a record behind.
  EXPECT_FALSE(master->m_boLoadHeroRcd);
  EXPECT_EQ(master->m_HeroRcd, nullptr);
}

TEST_F(HeroTest, DatabaseResultMessageIsAnsweredAtOnce) {
  TProcessMessage m;
  m.wIdent = RM_HERODBRESULT;
  // The message carries the state and the result, the same pair as in the table of
  // DatabaseResultsRunTheirLabels.
  m.nParam1 = 3;
  m.nParam2 = 1;
  master->Operate(m);
  ASSERT_FALSE(host.gotos.empty());
  EXPECT_EQ(host.gotos.back(), "@CheckUserNameOk");
  // The mark is already down, so the next run step does not answer a second time.
  EXPECT_FALSE(master->m_boDBRun);
}

}  // namespace
}  // namespace quarn::test
