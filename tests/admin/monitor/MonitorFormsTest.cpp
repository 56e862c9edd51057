// The console's live views against two real world threads: the online
// monitor's snapshot, sort, search and expiry; the player info form's
// copy, save, kick and live monitor; a world thread that never answers.
#include <algorithm>

#include "MonitorKit.h"
#include "support/CaptureLog.h"
#include "config/ConfigStore.h"
#include "items/defs/Item.h"
#include "items/bag/Bagt.h"
#include "items/body/Body.h"
#include "items/defs/ItemManager.h"
#include "foundation/records/UserItem.h"
#include "player/PlayFields.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "world/thread/WorldMsgRecords.h"

namespace quarn::test {
namespace {

// Runs the online monitor and the player info form against characters standing on two real world
// threads. A monitor refresh joins what both threads report into a snapshot, from which the grid,
// the caption, the sort and the search work. Its info button leaves the chosen character as the
// info target, which the player info form reads when it opens, then copies, saves, kicks or
// follows. World values are changed and checked on the character's own thread. A held or wrapped
// thread view stands for a thread that does not answer, or for a player who changes threads during
// a request.
class OnlineMonitor : public MonitorTest {
 protected:
  // Ann and the dummy stand on thread one, bob and the hero on thread two, so a complete snapshot
  // needs both answers. The form is opened last because opening takes the first snapshot.
  void SetUp() override {
    MonitorTest::SetUp();
    ann = Stand(one, mapA.get(), "Ann", 9);
    bob = Stand(two, mapB.get(), "bob", 10);
    dum = Stand(one, mapA.get(), "Dummy1", 3, Kind::Dummy);
    hero = Stand(two, mapB.get(), "HeroZed", 7, Kind::Hero);
    form = MakeOnlineHumanForm(seams);
    form->BeginRequest("tester");
    form->Open();
  }
  // The names of the grid's rows (column 1), top to bottom.
  std::vector<std::string> Names() {
    // Row 0 holds the headings. A grid without people keeps one blank row, so the result is then
    // one empty name and not an empty list.
    std::vector<std::string> out;
    const auto& cells = Ctl(*form, "GridHuman").cells;
    for (std::size_t r = 1; r < cells.size(); ++r) out.push_back(cells[r][1]);
    return out;
  }
  // Orders by byte value, capitals before small letters: Ann, Dummy1, bob. It serves to compare
  // names where the row order does not matter.
  std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  void Sort(int idx) {
    form->BeginRequest("tester");
    form->Form().UserSelect("ComboBoxSort", idx);
  }
  // Sets the current row directly, without running a handler. Row 1 is the first person.
  void SelectRow(std::int64_t row) { form->Form().At("GridHuman").value = row; }
  TPlayObject *ann = nullptr, *bob = nullptr, *dum = nullptr, *hero = nullptr;
  std::unique_ptr<IAdminForm> form;
};

TEST_F(OnlineMonitor, TheSnapshotJoinsBothWorldThreadsWithEachRowsFields) {
  EXPECT_EQ(Sorted(Names()), (std::vector<std::string>{"Ann", "Dummy1", "bob"}));
  EXPECT_EQ(Ctl(*form, "LabelCaption").caption, "在线人物 [3]");
  EXPECT_FALSE(Ctl(*form, "PanelStatus").visible) << "the panel behind the grid never shows over it";
  const auto& cells = Ctl(*form, "GridHuman").cells;
  ASSERT_EQ(cells[0].size(), 16u);
  EXPECT_EQ(cells[0][15], "类别");
  for (std::size_t r = 1; r < cells.size(); ++r) {
    // The first column counts from 0, one less than the grid row.
    EXPECT_EQ(cells[r][0], std::to_string(r - 1));
    // The row is looked for by name, since its place depends on the order in which the snapshot
    // was put together.
    if (cells[r][1] == "bob") {
      EXPECT_EQ(cells[r][4], "10");
      EXPECT_EQ(cells[r][5], "B");
      EXPECT_EQ(cells[r][6], "10:10");
      EXPECT_EQ(cells[r][7], "acc_bob");
      EXPECT_EQ(cells[r][8], "U_bob");
      EXPECT_EQ(cells[r][9], "10.0.0.1");
      EXPECT_EQ(cells[r][11], "");
      EXPECT_EQ(cells[r][15], "Player");
    }
    if (cells[r][1] == "Dummy1") EXPECT_EQ(cells[r][15], "Dummy");
  }
  // The hero box: heroes only.
  form->BeginRequest("tester");
  form->Form().SetChecked("CheckBoxShowHero", true);
  EXPECT_EQ(Names(), (std::vector<std::string>{"HeroZed"}));
  EXPECT_EQ(Ctl(*form, "GridHuman").cells[1][15], "Hero");
  EXPECT_EQ(Ctl(*form, "LabelCaption").caption, "在线人物 [1]");
}

TEST_F(OnlineMonitor, TheCaptionCountsGhostsTheGridDoesNot) {
  // The flag is set on bob's own thread, while he is still on that thread's player list.
  OnOwn(bob, [&] { bob->m_boGhost = true; });
  bool ghostListed = false;
  // The player pass may take the ghost off its list meanwhile: count what
  // the snapshot saw.
  Press(*form, "ButtonRefGrid");
  for (const std::string& n : Names()) ghostListed |= n == "bob";
  EXPECT_FALSE(ghostListed);
  const std::string caption = Ctl(*form, "LabelCaption").caption;
  // The count is 3 while the ghost is still on its list and 2 once the player pass has taken it
  // off. Both are right, as the test does not control when that pass runs.
  EXPECT_TRUE(caption == "在线人物 [3]" || caption == "在线人物 [2]") << caption;
}

TEST_F(OnlineMonitor, LevelsSortAsTextAndARefreshDropsTheSort) {
  Sort(3);  // 等级: 10 before 3 before 9, as text
  EXPECT_EQ(Names(), (std::vector<std::string>{"bob", "Dummy1", "Ann"}));
  Sort(0);  // 名称, letter case ignored
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ann", "bob", "Dummy1"}));
  // A copy is needed because the refresh below replaces the grid's rows.
  const std::vector<std::string> sorted = Names();
  Press(*form, "ButtonRefGrid");
  std::vector<std::string> engineOrder = Names();
  EXPECT_EQ(Sorted(engineOrder), Sorted(sorted));
  // The engine's order: thread one's rows first, then thread two's.
  EXPECT_EQ(engineOrder.back(), "bob");
  Sort(7);  // 所在地区: the snapshot's order stays
  EXPECT_EQ(Names(), engineOrder);
}

TEST_F(OnlineMonitor, SearchFindsTheFirstNameIgnoringAsciiCase) {
  // When a dialog is expected the row is not compared: the selection must stay on row 1. An empty
  // dialog text marks a search that has to succeed.
  struct Case {
    const char* text;
    std::int64_t row;  // 0: not found
    const char* dialog;
  };
  Sort(0);  // Ann, bob, Dummy1
  // Blanks around the name are dropped, so two spaces count as no name and get their own message,
  // while " dummy1 " finds row 3.
  const Case cases[] = {{"  ", -1, "错误信息:请选择一个排序条件!"},
                        {"BOB", 2, ""},
                        {" dummy1 ", 3, ""},
                        {"Zed", 0, "提示信息:此人物无法找到.."}};
  for (const Case& c : cases) {
    // Row 1 is none of the expected hits, so a search that moved nothing cannot pass as a find.
    SelectRow(1);
    Type(*form, "EditSearchName", c.text);
    Press(*form, "ButtonSearch");
    const std::vector<std::string> d = LastDialogs(*form);
    if (*c.dialog) {
      ASSERT_EQ(d.size(), 1u) << c.text;
      EXPECT_EQ(d[0], c.dialog);
      EXPECT_EQ(Ctl(*form, "GridHuman").value, 1) << c.text;
    } else {
      EXPECT_TRUE(d.empty()) << c.text;
      EXPECT_EQ(Ctl(*form, "GridHuman").value, c.row) << c.text;
    }
  }
}

TEST_F(OnlineMonitor, TheGridEmptiesThirtySecondsAfterTheSnapshotKeepingTheCaption) {
  // The test moves the clock itself. At exactly the snapshot's life the rows still stand; one
  // millisecond more empties them.
  clock.Advance(kOnlineSnapshotLifeMs);
  form->OnTimer();
  EXPECT_EQ(Names().size(), 3u) << "not yet";
  clock.Advance(1);
  form->OnTimer();
  EXPECT_EQ(Names(), (std::vector<std::string>{""}));
  EXPECT_EQ(Ctl(*form, "LabelCaption").caption, "在线人物 [3]");
  Type(*form, "EditSearchName", "Ann");
  Press(*form, "ButtonSearch");
  EXPECT_EQ(LastDialogs(*form), (std::vector<std::string>{"提示信息:此人物无法找到.."}));
  Press(*form, "ButtonView");
  EXPECT_EQ(LastDialogs(*form), (std::vector<std::string>{"提示信息:请先选择一个要查看的人物！！！"}));
}

TEST_F(OnlineMonitor, KickedDummiesStayListedUntilTheNextSnapshot) {
  const std::vector<std::string> before = Names();
  Press(*form, "Button1");
  // The dummies are asked to leave, but no new snapshot is taken, so the rows stay as they were.
  EXPECT_EQ(dummyKicks, 1);
  EXPECT_EQ(Names(), before);
}

TEST_F(OnlineMonitor, TheInfoButtonHandsTheLiveObjectOrSaysItIsGone) {
  Sort(0);
  // Sorted by name the rows are Ann, bob, Dummy1, so row 2 is bob.
  SelectRow(2);  // bob
  Press(*form, "ButtonView");
  EXPECT_TRUE(LastDialogs(*form).empty());
  EXPECT_EQ(form->OpenAsked(), "playerinfo");
  // The identity is compared, not the name, so the button must have found the object itself.
  EXPECT_EQ(InfoTarget().ident, bob->MsgIdentity());
  // The administrator edited the name cell: that name is looked up.
  form->BeginRequest("tester");
  form->Form().SetCell("GridHuman", 2, 1, "Nobody");
  Press(*form, "ButtonView");
  EXPECT_EQ(LastDialogs(*form), (std::vector<std::string>{"提示信息:此人物已经不在线！！！"}));
  EXPECT_EQ(form->OpenAsked(), "");
  // Heroes by name with the letter case ignored.
  form->BeginRequest("tester");
  form->Form().SetChecked("CheckBoxShowHero", true);
  form->Form().SetCell("GridHuman", 1, 1, "herozed");
  SelectRow(1);
  Press(*form, "ButtonView");
  EXPECT_EQ(InfoTarget().ident, hero->MsgIdentity());
  EXPECT_TRUE(InfoTarget().hero);
}

TEST_F(OnlineMonitor, AWorldThreadThatNeverAnswersGives503AndTheOldSnapshot) {
  const std::vector<std::string> before = Names();
  // Ann's level in the world now differs from the grid. A refresh that drew thread one's answer
  // alone would show 50.
  OnOwn(ann, [&] { ann->Abil().SetLevel(50); });
  waitMs = 20;
  // Only thread two's view holds its calls back. Thread one can still answer, so the test covers a
  // snapshot that is half complete.
  viewTwo.hold = true;
  Press(*form, "ButtonRefGrid");
  EXPECT_EQ(form->FailStatus(), 503);
  EXPECT_EQ(Names(), before);
  for (const auto& row : Ctl(*form, "GridHuman").cells)
    if (row[1] == "Ann") EXPECT_EQ(row[4], "9") << "the old snapshot";
  viewTwo.RunHeld();  // the late call does nothing
}

// ---- the player info form ----

class PlayerInfo : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    ann = Stand(one, mapA.get(), "Ann", 9);
    hero = Stand(two, mapB.get(), "HeroZed", 7, Kind::Hero);
    // The values are given on Ann's own thread. The experience is above 4,294,967,295, the most
    // that 32 bits hold, so a narrowed copy would show another number.
    OnOwn(ann, [&] {
      ann->Abil().m_nPkPoint = 100;
      ann->Abil().m_Abil.Exp = 5'000'000'000LL;
      ann->m_nBonusPoint = 4;
    });
    form = MakeHumanInfoForm(seams);
  }
  // The target has to be set before the opening, because the form takes its object from there. A
  // failed assertion here leaves this helper only; the calling test goes on.
  void OpenOn(TPlayObject* p, bool isHero = false) {
    SetInfoTarget({p->MsgIdentity(), p->m_sCharName, isHero});
    form->BeginRequest("tester");
    form->Open();
    ASSERT_EQ(form->FailStatus(), 0);
  }
  std::string Text(const char* name) { return Ctl(*form, name).text; }
  std::unique_ptr<IAdminForm> form;
  TPlayObject *ann = nullptr, *hero = nullptr;
};

TEST_F(PlayerInfo, OpeningShowsTheObjectCopiedOnItsThread) {
  OpenOn(ann);
  EXPECT_EQ(Text("EditName"), "Ann");
  EXPECT_EQ(Text("EditMap"), "A(Alpha)");
  EXPECT_EQ(Text("EditXY"), "10:10");
  EXPECT_EQ(Text("EditAccount"), "acc_Ann");
  EXPECT_EQ(Text("EditLevel"), "9");
  EXPECT_EQ(Text("EditPKPoint"), "100");
  EXPECT_EQ(Text("EditExp"), "5000000000") << "experience shown whole";
  EXPECT_EQ(Text("EditBonusPoint"), "4");
  EXPECT_EQ(Text("EditHumanStatus"), "在线");
  EXPECT_EQ(Ctl(*form, "GridUserItem").cells.size(), 152u);
  EXPECT_EQ(Ctl(*form, "GridBagItem").cells.size(), 2u) << "an empty bag: one blank row";
  EXPECT_TRUE(Ctl(*form, "ButtonKick").enabled);
  EXPECT_TRUE(Ctl(*form, "ButtonSave").enabled);
}

TEST_F(PlayerInfo, ASaveWritesOnlyWhatWasChangedAndTheClientHearsIt) {
  OpenOn(ann);
  // The world changes the PK points after the form showed them.
  OnOwn(ann, [&] { ann->Abil().m_nPkPoint = 300; });
  // Drops what the client was sent so far, so that the ability message counted below comes from
  // the save.
  gate.Clear();
  Type(*form, "EditLevel", "12");
  Type(*form, "EditBonusPoint", "9");
  Press(*form, "ButtonSave");
  EXPECT_EQ(LastDialogs(*form), (std::vector<std::string>{"提示信息:人物数据已保存。"}));
  std::int32_t level = 0, pk = 0, bonus = 0;
  OnOwn(ann, [&] {
    level = ann->Abil().GetLevel();
    pk = ann->Abil().m_nPkPoint.Get();
    bonus = ann->m_nBonusPoint;
  });
  EXPECT_EQ(level, 12);
  // The box still showed 100 when Save was pressed. Writing every box back would have undone the
  // world's 300.
  EXPECT_EQ(pk, 300) << "untouched: the world's value kept";
  EXPECT_EQ(bonus, 9);
  EXPECT_EQ(Text("EditPKPoint"), "300") << "shown anew after the save";
  EXPECT_GE(gate.Count(SM_ABILITY), 1);
}

TEST_F(PlayerInfo, BadInputIsRefusedAndChangesNothing) {
  OpenOn(ann);
  struct Case {
    const char* edit;
    const char* text;
  };
  // 65536 is one more than 16 bits hold. The last case shows that a leading blank is refused here,
  // unlike in the monitor's search.
  const Case cases[] = {{"EditLevel", "65536"}, {"EditPKPoint", "-1"},  {"EditBonusPoint", "20000001"},
                        {"EditLevel", "abc"},   {"EditGold1", "2100000001"}, {"EditLevel", " 5"}};
  for (const Case& c : cases) {
    // Opening again puts the object's values back into the boxes, so the bad text of one case does
    // not spoil the next.
    form->BeginRequest("tester");
    form->Open();
    // One bad box must stop the whole save, so this 7 may not reach the player either. In the
    // third case the bad text goes into this same box and replaces it.
    Type(*form, "EditBonusPoint", "7");  // a good change beside the bad one
    Type(*form, c.edit, c.text);
    Press(*form, "ButtonSave");
    EXPECT_EQ(LastDialogs(*form), (std::vector<std::string>{"错误信息:输入数据不正确！！！"})) << c.edit << c.text;
    std::int32_t level = 0, pk = 0, bonus = 0;
    OnOwn(ann, [&] {
      level = ann->Abil().GetLevel();
      pk = ann->Abil().m_nPkPoint.Get();
      bonus = ann->m_nBonusPoint;
    });
    EXPECT_EQ(level, 9);
    EXPECT_EQ(pk, 100);
    EXPECT_EQ(bonus, 4) << c.edit << " " << c.text;
  }
}

TEST_F(PlayerInfo, AHeroSaveChangesLevelAndPkOnly) {
  OpenOn(hero, true);
  Type(*form, "EditLevel", "8");
  Type(*form, "EditPKPoint", "250");
  Type(*form, "EditBonusPoint", "99");
  form->BeginRequest("tester");
  form->Form().SetChecked("CheckBoxGameMaster", true);
  Press(*form, "ButtonSave");
  EXPECT_EQ(LastDialogs(*form), (std::vector<std::string>{"提示信息:人物数据已保存。"}));
  std::int32_t level = 0, pk = 0, bonus = 0;
  // Starts as true so that the check below passes only if the hero's real value was read.
  bool gm = true;
  OnOwn(hero, [&] {
    level = hero->Abil().GetLevel();
    pk = hero->Abil().m_nPkPoint.Get();
    bonus = hero->m_nBonusPoint;
    gm = hero->m_boAdminMode;
  });
  EXPECT_EQ(level, 8);
  EXPECT_EQ(pk, 250);
  // The typed 99 and the ticked box are passed over without an error, and the save is still
  // reported as done.
  EXPECT_EQ(bonus, 0);
  EXPECT_FALSE(gm);
}

TEST_F(PlayerInfo, KickLogsOutThenTheFormShowsOfflineAndSaveDoesNothing) {
  OpenOn(ann);
  Press(*form, "ButtonKick");
  EXPECT_FALSE(Ctl(*form, "ButtonKick").enabled);
  // The kick leaves a code on the object. The field is atomic, so the test thread may read it
  // directly.
  EXPECT_EQ(ann->m_boEmergencyClose.load(), kAdminKickCode);
  // The player leaves the world; the timer notices it.
  OnOwn(ann, [&] { ann->m_boGhost = true; });
  form->BeginRequest("tester");
  form->OnTimer();
  EXPECT_EQ(Text("EditHumanStatus"), "下线");
  EXPECT_EQ(Text("EditName"), "Ann") << "the last values stay";
  // The box still takes text, but with the player gone the save writes nothing and shows no
  // dialog.
  Type(*form, "EditLevel", "30");
  Press(*form, "ButtonSave");
  EXPECT_TRUE(LastDialogs(*form).empty());
  std::int32_t level = 0;
  OnOwn(ann, [&] { level = ann->Abil().GetLevel(); });
  EXPECT_EQ(level, 9);
}

TEST_F(PlayerInfo, TheLiveMonitorDisablesSaveAndFollowsTheObject) {
  OpenOn(ann);
  form->BeginRequest("tester");
  form->Form().SetChecked("CheckBoxMonitor", true);
  EXPECT_FALSE(Ctl(*form, "ButtonSave").enabled);
  OnOwn(ann, [&] { ann->Abil().SetLevel(33); });
  // Each tick copies the object again while the monitor is on. Save is off meanwhile, as a tick
  // would overwrite what is typed.
  form->OnTimer();
  EXPECT_EQ(Text("EditLevel"), "33");
  form->Form().SetChecked("CheckBoxMonitor", false);
  EXPECT_TRUE(Ctl(*form, "ButtonSave").enabled);
  OnOwn(ann, [&] { ann->Abil().SetLevel(34); });
  form->OnTimer();
  EXPECT_EQ(Text("EditLevel"), "33") << "monitor off: only the status follows";
}

TEST_F(PlayerInfo, AWorldThreadThatNeverAnswersGives503AndNothingChanges) {
  OpenOn(ann);
  waitMs = 20;
  // The save is posted but not run before the form stops waiting.
  viewOne.hold = true;
  Type(*form, "EditLevel", "15");
  Press(*form, "ButtonSave");
  EXPECT_EQ(form->FailStatus(), 503);
  viewOne.RunHeld();  // the late call does nothing
  // Read after the held call has run, so a late write of 15 would be seen here.
  std::int32_t level = 0;
  OnOwn(ann, [&] { level = ann->Abil().GetLevel(); });
  EXPECT_EQ(level, 9);
}

// Thread one's view that, once armed, first hands Ann over to map B of
// thread two the way a walk onto another thread's map does (off her map's
// player list, TM_ADDPLAYER posted to the new thread) and then passes on
// what was posted. Listed after thread two, the form's first round reaches
// thread two before the hand-over and thread one after it.
class HandOverView final : public IWorldThreadView {
 public:
  // Keeps a reference to the thread, which must therefore outlive the view.
  HandOverView(TEnvirThread& from, std::function<void()> handOver) : m_t(from), m_handOver(std::move(handOver)) {}
  std::int32_t Tid() const override { return m_t.Tid(); }
  std::uint64_t RunThreadTick() const override { return 0; }
  void PostMsg(std::uint32_t n, std::uint64_t lParam, void* pParam) override {
    // The exchange disarms the view in the same step, so one arming gives one hand-over. It is
    // posted ahead of the form's own message, which then finds Ann gone from thread one.
    if (armed.exchange(false)) {
      auto move = std::make_unique<TWorldCall>();
      move->proc = m_handOver;
      // The queue takes a plain pointer, so ownership of the call is given up here.
      m_t.PostMsg(static_cast<std::uint32_t>(TM_WORLDCALL), 0, move.release());
    }
    m_t.PostMsg(n, lParam, pParam);
  }
  void StopAndJoin() override {}
  std::atomic<bool> armed{false};

 private:
  TEnvirThread& m_t;
  std::function<void()> m_handOver;
};

TEST_F(PlayerInfo, APlayerWalkingOntoAnotherWorldThreadIsStillFoundSavedAndFollowed) {
  HandOverView oneView(one, [this] {
    // Runs on thread one, which owns these lists. She is off the old map and its list before
    // thread two is told of her, so she is never on both threads' lists, but for a moment she is
    // on neither.
    mapA->DeleteFromMap(ann->m_nCurrX, ann->m_nCurrY, OS_MOVINGOBJECT, ann);
    one.PlayManageOf(mapA.get())->DelPlayer(ann);
    ann->m_PEnvir = mapB.get();
    ann->m_sMapName = "B";
    two.PostMsg(static_cast<std::uint32_t>(TM_ADDPLAYER), reinterpret_cast<std::uint64_t>(mapB.get()),
                static_cast<IWorldPlayer*>(ann));
  });
  // A copy, so the changed thread list applies only to the forms made from it in this test.
  TMonitorSeams s = seams;
  s.world.threads = [&] { return std::vector<IWorldThreadView*>{&viewTwo, &oneView}; };
  form = MakeHumanInfoForm(s);
  OpenOn(ann);
  // Bound by reference, so the stored thread itself is changed.
  for (auto& [p, t] : placed)
    if (p == ann) t = &two;  // where she ends up

  // A save asked while she walks.
  oneView.armed = true;
  Type(*form, "EditLevel", "12");
  Press(*form, "ButtonSave");
  // Shows that the walk really happened during the request. Without it the test could pass with
  // Ann standing still.
  ASSERT_FALSE(oneView.armed);
  EXPECT_EQ(LastDialogs(*form), (std::vector<std::string>{"提示信息:人物数据已保存。"}));
  EXPECT_EQ(Text("EditHumanStatus"), "在线");
  EXPECT_EQ(Text("EditMap"), "B(Beta)");
  std::int32_t level = 0;
  OnOwn(ann, [&] { level = ann->Abil().GetLevel(); });
  EXPECT_EQ(level, 12);

  // Back on thread one; the live monitor's tick while she walks again.
  RunOn(two, [&] { two.PlayManageOf(mapB.get())->DelPlayer(ann); });
  // She is taken off thread two's list first, and each list is changed on the thread it belongs
  // to.
  RunOn(one, [&] {
    ann->m_PEnvir = mapA.get();
    ann->m_sMapName = "A";
    // Differs from the saved 12, so the box proves that the tick made a new copy.
    ann->Abil().SetLevel(14);
    one.PlayManageOf(mapA.get())->AddPlayer(ann);
  });
  form->BeginRequest("tester");
  form->Form().SetChecked("CheckBoxMonitor", true);
  oneView.armed = true;
  form->OnTimer();
  ASSERT_FALSE(oneView.armed);
  EXPECT_EQ(form->FailStatus(), 0);
  EXPECT_EQ(Text("EditHumanStatus"), "在线") << "not taken for gone";
  EXPECT_EQ(Text("EditLevel"), "14");
  EXPECT_EQ(Text("EditMap"), "B(Beta)");

  // The online monitor's info button while she walks once more.
  RunOn(two, [&] { two.PlayManageOf(mapB.get())->DelPlayer(ann); });
  RunOn(one, [&] { one.PlayManageOf(mapA.get())->AddPlayer(ann); });
  auto monitor = MakeOnlineHumanForm(s);
  monitor->BeginRequest("tester");
  monitor->Open();
  ASSERT_EQ(Ctl(*monitor, "GridHuman").cells.at(1).at(1), "Ann");
  monitor->Form().At("GridHuman").value = 1;
  // The earlier openings left Ann as the target. It is emptied so that the identity checked at the
  // end can only come from the button.
  SetInfoTarget({});
  oneView.armed = true;
  Press(*monitor, "ButtonView");
  ASSERT_FALSE(oneView.armed);
  EXPECT_TRUE(LastDialogs(*monitor).empty());
  EXPECT_EQ(InfoTarget().ident, ann->MsgIdentity());
}

// Currencies: the definitions of ids 1 to 5 and two money types.
class PlayerMoney : public PlayerInfo {
 protected:
  // The definitions are published before any balance is set, because a currency without a
  // definition is refused. The configuration is copied before it is changed, so that TearDown can
  // put it back.
  void SetUp() override {
    auto t = std::make_unique<TItemTables>();
    for (int id = 1; id <= 5; ++id) {
      auto d = std::make_unique<TItem>();
      d->nIdx = id;
      d->Name = "Money" + std::to_string(id);
      t->m_ItemList.add(std::move(d));
    }
    // The order of these two is the order of the money box: choice 0 is currency 3 and choice 1 is
    // currency 4.
    t->SysMoneyList.push_back({.nID = 3, .sName = "游戏点"});
    t->SysMoneyList.push_back({.nID = 4, .sName = "声望点"});
    items.Publish(std::move(t));
    SetItemManager(&items);
    if (const TGameConfig* c = g_DataConfig.Get()) saved = *c;
    g_DataConfig.Modify([](TGameConfig& c) { c.nGoldNumMax = 2'000'000'000; });
    PlayerInfo::SetUp();
    OnOwn(ann, [&] {
      // Sets the balances to ten times their id: currency 1 gets 10, currency 3 gets 30 and
      // currency 5 gets 50.
      for (int id = 1; id <= 5; ++id) ann->ChangeMoney(id, '=', 10 * id, 0, "test", false);
    });
  }
  // The players go first, while the definitions can still be reached. The process-wide pointer is
  // cleared before the items member is destroyed.
  void TearDown() override {
    PlayerInfo::TearDown();
    SetItemManager(nullptr);
    g_DataConfig.Modify([this](TGameConfig& c) { c = saved; });
  }
  // The balance is read on Ann's own thread and handed back as a copy.
  std::int64_t Balance(int id) {
    std::int64_t v = 0;
    OnOwn(ann, [&] { v = ann->QueryMoney(id); });
    return v;
  }
  TItemMagange items;
  TGameConfig saved{};
};

TEST_F(PlayerMoney, TheMoneyTypeBoxWinsAndAnUntouchedBalanceTheWorldChangedIsKept) {
  OpenOn(ann);
  EXPECT_EQ(Text("EditGold1"), "10");
  EXPECT_EQ(Ctl(*form, "cbbMoneyType").items, (std::vector<std::string>{"游戏点", "声望点"}));
  form->BeginRequest("tester");
  // The first choice is currency 3, hence the balance of 30.
  form->Form().UserSelect("cbbMoneyType", 0);
  EXPECT_EQ(Text("EditCBGold"), "30");
  form->BeginRequest("tester");
  // A tick fills the form again. This must neither list the money types twice nor lose the choice.
  form->Form().SetChecked("CheckBoxMonitor", true);
  form->OnTimer();
  form->Form().SetChecked("CheckBoxMonitor", false);
  EXPECT_EQ(Ctl(*form, "cbbMoneyType").items.size(), 2u) << "each money type once";
  EXPECT_EQ(Ctl(*form, "cbbMoneyType").value, 0) << "the choice kept";
  // The world pays the player meanwhile.
  OnOwn(ann, [&] { ann->ChangeMoney(1, '=', 700, 0, "test", false); });
  // This box and the money type box below now both stand for currency 3, with different amounts.
  Type(*form, "EditGold3", "40");
  Type(*form, "EditCBGold", "45");
  Press(*form, "ButtonSave");
  EXPECT_EQ(LastDialogs(*form), (std::vector<std::string>{"提示信息:人物数据已保存。"}));
  EXPECT_EQ(Balance(1), 700) << "untouched: not written back";
  EXPECT_EQ(Balance(3), 45) << "the box is applied last";
  // This 40 is what SetUp gave currency 4, ten times its id, and not the 40 typed above for
  // currency 3.
  EXPECT_EQ(Balance(4), 40);
  EXPECT_EQ(Text("EditGold1"), "700");
}

TEST_F(PlayerMoney, ARefusedCurrencyIsNotReportedSaved) {
  OpenOn(ann);
  CaptureLog log;
  // Currency 6 has no definition here: the player refuses its change.
  Type(*form, "EditGold6", "5");
  Type(*form, "EditGold3", "40");
  Press(*form, "ButtonSave");
  EXPECT_EQ(LastDialogs(*form), (std::vector<std::string>{"错误信息:货币修改被拒绝：属性点二。其余人物数据已保存。"}));
  // The refusal of currency 6 does not hold back the others: currency 3 goes from 30 to 40.
  EXPECT_EQ(Balance(3), 40);
  EXPECT_TRUE(log.Contains("EditGold6: 0 -> 5 by", TLogChannel::Script));
  EXPECT_TRUE(log.Contains("refused for Ann", TLogChannel::Script));
  EXPECT_TRUE(log.Contains("EditGold3: 30 -> 40 by", TLogChannel::Script));
  EXPECT_TRUE(log.Contains("saved for Ann", TLogChannel::Script));
  // The log names the refused change with its old and new amount, but must not call it saved.
  EXPECT_FALSE(log.Contains("EditGold6: 0 -> 5 by tester: saved", TLogChannel::Script));
}

TEST_F(PlayerMoney, TheItemGridsShowWornBagAndStorageItems) {
  // Makes an item with the wear 4000 of 5000 and gives it to the caller, who puts it in a slot,
  // the bag or the storage.
  auto item = [](int idx, std::int64_t make) {
    auto it = std::make_unique<TUserItem>();
    it->SetwIndex(idx);
    it->ResetMakeIndex(make, 0);
    it->DuraMax = 5000;
    it->SetDura(4000);
    return it;
  };
  std::string wornMi, bagMi;
  OnOwn(ann, [&] {
    ann->m_SysVal[kSysValBagSize] = 46;
    // Slot 1 is shown in grid row 2, because row 0 holds the headings and slot 0 takes row 1.
    ann->Bodyt().Getpm_UseItems()[1] = item(2, 501);
    wornMi = ann->Bodyt().UseItem(1)->MakeIndexEx();
    auto b = item(3, 502);
    // The identity text is taken before the bag gets the item, as the pointer may be empty
    // afterwards.
    bagMi = b->MakeIndexEx();
    // A failure here leaves only this lambda, so the two storage items would then be missing as
    // well.
    ASSERT_TRUE(ann->Bagt().AddItemEx(b));
    ann->m_StorageItemList.push_back(item(4, 503));
    ann->m_StorageItemList.push_back(item(999, 504));  // no definition
  });
  OpenOn(ann);
  const auto& worn = Ctl(*form, "GridUserItem").cells;
  EXPECT_EQ(worn[2][0], "武器");
  EXPECT_EQ(worn[2][1], "Money2");
  EXPECT_EQ(worn[2][2], wornMi);
  EXPECT_EQ(worn[2][3], "4000/5000");
  EXPECT_EQ(worn[1][1], "") << "an empty slot";
  const auto& bag = Ctl(*form, "GridBagItem").cells;
  ASSERT_EQ(bag.size(), 2u);
  EXPECT_EQ(bag[1][0], "0");
  EXPECT_EQ(bag[1][1], "Money3");
  EXPECT_EQ(bag[1][2], bagMi);
  const auto& storage = Ctl(*form, "GridStorageItem").cells;
  // The headings and two items: the one without a definition keeps its row, with the name left
  // blank.
  ASSERT_EQ(storage.size(), 3u);
  EXPECT_EQ(storage[1][1], "Money4");
  EXPECT_EQ(storage[2][1], "") << "an item without a definition: blank";
}

}  // namespace
}  // namespace quarn::test
