// The map run on a real world thread: fenced stages, the mirror's first
// run, ground-item expiry and clearing, doors, weather, day/night, surplus
// monsters, map timers, the palace capture hook and environmental effects.
#include <gtest/gtest.h>

#include "engine/DelayMsgThread.h"
#include "engine/MsgWorkers.h"
#include "foundation/globals/CombatHelpers.h"
#include "foundation/records/QuestRecords.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "support/CaptureLog.h"
#include "support/FakeClock.h"
#include "world/CreatureTestKit.h"
#include "world/maps/Event.h"
#include "world/maps/StartPointManage.h"
#include "world/thread/MapRunHelpers.h"
#include "world/thread/MapRunServices.h"
#include "world/thread/WorldDoubles.h"

namespace quarn::test {
namespace {

// World messages carry a map as a plain 64-bit number, so the tests pass its address in that form.
std::uint64_t MapParam(const void* p) { return reinterpret_cast<std::uint64_t>(p); }

// Puts a new item on the cell and returns the raw pointer, which the tests never delete. The check
// is an EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
TCellItem* Drop(TEnvirnoment& m, int x, int y, const std::string& name) {
  auto* it = new TCellItem;
  it->Name = name;
  it->nID = 1;
  EXPECT_NE(m.AddToMap(x, y, OS_ITEMOBJECT, it), nullptr);
  return it;
}

// A cell that is missing or has no object list counts as zero. Both checks are needed, because a
// cell whose last item expired has its list pointer set back to null.
int ItemsAt(TEnvirnoment& m, int x, int y) {
  int n = 0;
  TMapCellinfo* c = m.GetMapCellInfo(x, y);
  if (c && c->ObjList)
    for (TOSObject* e : *c->ObjList) n += e->btType == OS_ITEMOBJECT;
  return n;
}

// A palace castle whose hook state the test sets.
class FakePalace : public IPalaceCastle {
 public:
  bool war = true, casual = false;
  // Guilds are told apart by address alone, so the address of a local int can stand for one;
  // nothing here reads through it.
  const void* attacker = nullptr;
  const void* newMaster = nullptr;
  bool UnderWar() const override { return war; }
  // Follows from newMaster, so accepting a capture through SetNewMasterGuild also makes a new
  // master pending.
  bool NewMasterPending() const override { return newMaster != nullptr; }
  std::uint64_t StartCastleWarTick() const override { return 0; }
  bool IsCasual() const override { return casual; }
  void SetCasual(bool v) override { casual = v; }
  void SetEndTick(std::uint64_t) override {}
  bool IsAttackGuild(const void* g) const override { return g == attacker; }
  std::string GuildID(const void*) const override { return "G1"; }
  void SetNewMasterGuild(const void* g) override { newMaster = g; }
};

// The bare actor of the thread: its capture hook answer is set by the test.
class NonePlayer : public FakeWorldPlayer {
 public:
  using FakeWorldPlayer::FakeWorldPlayer;
  bool stop = false;
  // Records the label before answering, so a test can see that the hook was asked even when the
  // answer is to stop.
  bool FuncNpcCallByStop(const std::string& label, const std::vector<std::string>& args) override {
    FuncNpcCall(label, args);
    return stop;
  }
};

// Fixture with one 40 by 40 map on world thread 0. Tests either run the map alone through Tick or
// the thread's whole tick through t.OnRun. The member order matters: players go first, then the
// thread, and the map only after the thread that holds its raw pointer.
class MapRunTest : public ::testing::Test {
 protected:
  // The identifiers, liveness hooks and map services are installed before the thread begins. The
  // player manager is looked up by map, so that comes after AddMap. TearDown undoes this in the
  // opposite order, ending the thread while the services are still there.
  void SetUp() override {
    TObjIdentFields f;
    f.BaseObjectStruP = &BaseObjectStruP;
    CreateObjIdents(f);
    InstallCreatureLiveness();
    InstallMapRunServices();
    t.OnBegin();
    t.AddMap(map.get());
    pm = t.PlayManageOf(map.get());
  }
  void TearDown() override {
    t.OnEnd();
    RemoveMapRunServices();
    // The configuration is global and outlives a test, so the values changed by tests here are put
    // back. A test that changes any other setting must restore it itself, as the palace test does
    // with dwCasualCastleTime.
    g_DataConfig.Modify([](TGameConfig& c) {
      c.dwClearDropOnFloorItemTime = 3600000;
      c.boDayLight = false;
      c.bCastle1 = false;
      c.nCaptureDuration = 0;
    });
    RemoveCreatureLiveness();
    FreeObjIdents();
  }
  // One map run after the clock moved on by ms.
  void Tick(std::uint64_t ms) {
    // The clock moves first, so the run sees the new time. Only the map's own run follows, on the
    // test's thread; the thread's other stages need t.OnRun.
    clock.Advance(ms);
    map->Run(*pm);
  }
  // The fixture owns the player and the manager gets a raw pointer. That pointer stays valid when
  // the vector grows, because the vector holds unique_ptrs and not the players themselves. The
  // player is counted by the manager but is not placed on a cell.
  FakeWorldPlayer* AddReadyPlayer(const std::string& id) {
    players.push_back(std::make_unique<FakeWorldPlayer>(id, &sub.log));
    FakeWorldPlayer* p = players.back().get();
    p->envir = map.get();
    p->m_boReadyRun = true;
    pm->AddPlayer(p);
    return p;
  }
  // Counts the frames with this identifier; the default body "*" accepts every body, otherwise the
  // body must match exactly.
  static int SentCount(const FakeWorldPlayer& p, int ident, const std::string& body = "*") {
    int n = 0;
    for (auto& s : p.sent) n += s.ident == ident && (body == "*" || s.body == body);
    return n;
  }

  FakeClock clock;
  ScopedWorldState state;
  RecordingSubsystems sub;
  CaptureLog capture;
  std::unique_ptr<TEnvirnoment> map = MakeOpenEnvir("A", 40, 40);
  TestEnvirThread t{0};
  TPlayManager* pm = nullptr;
  std::vector<std::unique_ptr<FakeWorldPlayer>> players;
};

TEST_F(MapRunTest, TwoFailingStagesGiveTwoLinesAndEveryOtherStageRuns) {
  FakeWorldPlayer* p = AddReadyPlayer("p1");
  sub.throwIn = {"Envir:A", "NpcUpdate:A"};  // the monster and the NPC stages
  // Drops the lines logged during set-up, so that the count below covers this one tick.
  capture.Clear();
  t.OnRun();
  EXPECT_TRUE(capture.Contains("MonManage.Run Error -> "));
  EXPECT_TRUE(capture.Contains("ProcessNpcs Error -> "));
  int lines = 0;
  for (auto& l : capture.Lines()) lines += l.channel == TLogChannel::Error && l.text.find(" Error -> ") != std::string::npos;
  EXPECT_EQ(lines, 2);
  EXPECT_TRUE(sub.log.Has("p1:RunNotice"));  // the players' stage ran
  EXPECT_TRUE(sub.log.Has("NpcRefresh:A"));
  EXPECT_EQ(SentCount(*p, SM_DAYSTATE), 0);  // nothing changed: nothing sent
}

// The first run uses up m_SourceEnvir and sets it to null, which is why the second run finds
// nothing to copy.
TEST_F(MapRunTest, AMirrorCopiesItsSourcesGeneratorsOnItsFirstRunOnly) {
  auto source = MakeOpenEnvir("SRC");
  map->m_SourceEnvir = source.get();
  Tick(1);
  Tick(1);
  EXPECT_EQ(sub.log.Count("Assign:A<SRC"), 1);
  EXPECT_EQ(map->m_SourceEnvir, nullptr);
}

TEST_F(MapRunTest, TheExitFlagStopsTheRunOnACrossServerWithoutSaving) {
  AddReadyPlayer("p1");
  g_boExitServer = true;
  state.Kuafu(1);
  t.OnRun();
  EXPECT_FALSE(sub.log.Has("p1:Run"));
  EXPECT_FALSE(sub.log.Has("Envir:A"));
  EXPECT_FALSE(sub.log.Has("Save:p1:quit"));
  // The same exit flag on an ordinary server: the monster stage is still skipped, but now the
  // player is sent off. Being made a ghost and being saved are both accepted as signs of that.
  state.Kuafu(0);
  t.OnRun();
  EXPECT_FALSE(sub.log.Has("Envir:A"));
  EXPECT_TRUE(sub.log.Has("p1:MakeGhost") || sub.log.Has("Save:p1:quit"));
}

TEST_F(MapRunTest, GroundItemsExpireInDueOrderEachByItsOwnAge) {
  g_DataConfig.Modify([](TGameConfig& c) { c.dwClearDropOnFloorItemTime = 1000; });
  // With a life of 1000 ms, "a" is dropped at 0 and "b" and "c" at 500. At 1001 "a" is past its
  // life while the others are 501 ms old; at 1501 those are 1001 ms old and go too.
  Drop(*map, 1, 1, "a");
  clock.Advance(500);
  Drop(*map, 1, 1, "b");  // same cell, later: its own entry
  Drop(*map, 2, 2, "c");
  EXPECT_EQ(map->DeleteQueueCount(), 3);
  Tick(501);  // the first entry is due: only "a" is old enough
  EXPECT_EQ(ItemsAt(*map, 1, 1), 1);
  EXPECT_EQ(ItemsAt(*map, 2, 2), 1);
  EXPECT_EQ(map->DeleteQueueCount(), 2);
  Tick(500);
  EXPECT_EQ(ItemsAt(*map, 1, 1), 0);
  EXPECT_EQ(ItemsAt(*map, 2, 2), 0);
  EXPECT_EQ(map->DeleteQueueCount(), 0);
  // The emptied cell gives up its list altogether instead of keeping an empty one.
  EXPECT_EQ(map->GetMapCellInfo(1, 1)->ObjList, nullptr);

  // An entry is placed by due time: a shorter life dropped later goes first.
  g_DataConfig.Modify([](TGameConfig& c) { c.dwClearDropOnFloorItemTime = 5000; });
  // No item lies on these cells, since only the queue order is tested. The entry for 7,7 is due
  // after 5000 ms and those for 8,8 and 9,9 after 1000 ms, so the queue reads 8, 9, 7. The checks
  // follow the links from both ends.
  map->AddDeleteItem(7, 7);
  g_DataConfig.Modify([](TGameConfig& c) { c.dwClearDropOnFloorItemTime = 1000; });
  map->AddDeleteItem(8, 8);
  map->AddDeleteItem(9, 9);
  ASSERT_NE(map->MapItemArrayFirst, nullptr);
  EXPECT_EQ(map->MapItemArrayFirst->x, 8);
  EXPECT_EQ(map->MapItemArrayFirst->next->x, 9);  // equal due times keep their order
  EXPECT_EQ(map->MapItemArrayLast->x, 7);
  EXPECT_EQ(map->MapItemArrayLast->pre->x, 9);
  // An entry whose items were picked up meanwhile does nothing.
  Tick(1001);
  // The two entries of 1000 ms are used up although their cells are empty; the one of 5000 ms
  // stays.
  EXPECT_EQ(map->DeleteQueueCount(), 1);
}

TEST_F(MapRunTest, ClearItemTakesAllOrTheNamedOnesAndLeavesWallsAlone) {
  auto walled = MakeOpenEnvir("W", 10, 10);
  walled->SetCellFlag(3, 3, CELL_NOWALK);
  // An item lying on a wall (left there by an old map edit).
  auto* onWall = new TCellItem;
  onWall->Name = "Sword";
  // The item is written straight into the cell's list. With x and y both 3, the index is 33
  // whichever coordinate comes first.
  walled->MapCellArray[size_t(3) * 10 + 3].ObjList = new std::vector<TOSObject*>{new TOSObject{OS_ITEMOBJECT, onWall, 0, -1}};
  Drop(*walled, 2, 2, "Sword");
  Drop(*walled, 2, 2, "Gold");
  Drop(*walled, 4, 4, "Sword");
  Drop(*walled, 9, 9, "Sword");  // outside the square
  // Range 1 around 3,3 covers 2 to 4 on both axes. At 2,2 the sword goes and the gold stays, at
  // 4,4 the sword goes, and the wall cell 3,3 keeps its item although it is the centre.
  walled->ClearItem(3, 3, 1, "Sword");
  EXPECT_EQ(ItemsAt(*walled, 2, 2), 1);
  EXPECT_EQ(ItemsAt(*walled, 4, 4), 0);
  EXPECT_EQ(ItemsAt(*walled, 3, 3), 1);
  EXPECT_EQ(ItemsAt(*walled, 9, 9), 1);
  // The range has to be cut to the 10 by 10 map, or the walk would leave the cell array. The name
  // "*" matches every item.
  walled->ClearItem(0, 0, 100000, "*");  // a square far larger than the map
  EXPECT_EQ(ItemsAt(*walled, 2, 2), 0);
  EXPECT_EQ(ItemsAt(*walled, 9, 9), 0);
  EXPECT_EQ(ItemsAt(*walled, 3, 3), 1);
  walled->ClearItem(0, 0, -1, "*");  // a negative range does nothing

  // Through the thread message too.
  Drop(*map, 5, 5, "Gold");
  auto* info = new TAddAbilInfo;
  // The record's btID and btJob carry the cell and nValue the range, so range 0 clears just the
  // cell 5,5.
  info->btID = 5, info->btJob = 5, info->nValue = 0, info->sParam = "";
  t.OnMsg(TM_CLEARITEM, MapParam(map.get()), info);
  EXPECT_EQ(ItemsAt(*map, 5, 5), 0);
}

TEST_F(MapRunTest, ADoorOpenLongerThanFiveSecondsIsClosedAndAnnounced) {
  // The viewer stands on a cell next to the door and is not known to the player manager, so the
  // announcement has to find it through the map's cells.
  TestCreature viewer(CRET_PLAYER);
  viewer.m_wRaceServer = RC_PLAYOBJECT;
  viewer.m_PEnvir = map.get();
  viewer.m_nCurrX = 6, viewer.m_nCurrY = 5;
  map->AddToMap(6, 5, OS_MOVINGOBJECT, &viewer);
  auto* door = new TDoorInfo;
  door->nX = 5, door->nY = 5;
  door->Status = new TDoorStatus;
  door->Status->nRefCount = 1;
  door->Status->boOpened = true;
  door->Status->dwOpenTick = GetTickCount64();
  map->m_DoorList.push_back(door);
  Tick(4000);
  EXPECT_TRUE(door->Status->boOpened);
  // The door has now been open for 5001 ms. The further 600 ms are longer than one check interval,
  // so a check is sure to fall after the limit, whatever the interval's phase.
  Tick(1001);
  Tick(600);  // the door check runs every 500 ms
  EXPECT_FALSE(door->Status->boOpened);
  EXPECT_EQ(viewer.Msg().Count(), 1);  // RM_DOORCLOSE, queued to the viewer itself
}

TEST_F(MapRunTest, WeatherIsAnnouncedWhenSetAndWhenItRunsOut) {
  FakeWorldPlayer* p = AddReadyPlayer("p1");
  // Slot 2 is set for 5 seconds. The body has one figure for each of the four slots, 0 to 3, so
  // slot 2 gives "0,0,1,0".
  map->AddWeatherEffect(2, 5);
  EXPECT_EQ(SentCount(*p, SM_WEATHEREFFECT, "0,0,1,0"), 1);
  // After four runs of one second a second is left, so no end is announced yet; the fifth run
  // brings it.
  for (int i = 0; i < 4; ++i) Tick(1000);
  EXPECT_EQ(SentCount(*p, SM_WEATHEREFFECT, "0,0,0,0"), 0);
  Tick(1000);
  EXPECT_EQ(SentCount(*p, SM_WEATHEREFFECT, "0,0,0,0"), 1);
  map->AddWeatherEffect(4, 5);  // no such slot: ignored, logged, announced
  // The count rises from 1 to 2 because the unchanged state is sent even though the index was
  // refused.
  EXPECT_EQ(SentCount(*p, SM_WEATHEREFFECT, "0,0,0,0"), 2);
  EXPECT_TRUE(capture.Contains("weather index 4 ignored"));
  map->AddWeatherEffect(0, 9);
  map->AddWeatherEffect(3, 9);
  map->DelWeatherEffect(0);
  EXPECT_EQ(p->sent.back().body, "0,0,0,1");
  EXPECT_EQ(p->sent.back().recog, 4);
  map->ClearWeatherEffect();
  EXPECT_EQ(p->sent.back().body, "0,0,0,0");
  // To one player alone; a hero gets nothing.
  FakeWorldPlayer hero("h");
  hero.hero = true;
  map->NotifyPlayerWeather(&hero);
  EXPECT_TRUE(hero.sent.empty());
  FakeWorldPlayer solo("s");
  // This player was never added to the manager, so the frame it gets can only come from the direct
  // call.
  map->NotifyPlayerWeather(&solo);
  ASSERT_EQ(solo.sent.size(), 1u);
  EXPECT_EQ(solo.sent[0].ident, SM_WEATHEREFFECT);
}

TEST_F(MapRunTest, ADayNightSwitchIsSentOnce) {
  FakeWorldPlayer* p = AddReadyPlayer("p1");
  Tick(1);
  EXPECT_EQ(SentCount(*p, SM_DAYSTATE), 0);
  g_DataConfig.Modify([](TGameConfig& c) { c.boDayLight = true; });
  // The first run sees the switch and sends it; the second finds the state unchanged and stays
  // silent, so the count remains 1.
  Tick(1);
  Tick(1);
  ASSERT_EQ(SentCount(*p, SM_DAYSTATE), 1);
  for (auto& s : p->sent) {
    if (s.ident == SM_DAYSTATE) {
      EXPECT_EQ(s.param, 1);
    }
  }
}

TEST_F(MapRunTest, SurplusMonstersAreReleasedOnceAfterTheMapStaysEmpty) {
  // The wait is given in seconds. It starts with the first run that finds the map empty, and must
  // be exceeded: after exactly 10000 ms nothing happens, 1 ms later the release comes.
  map->Flag.nNoManNoMonClearTime = 10;
  Tick(1);  // empty from now
  Tick(10000);
  EXPECT_EQ(sub.log.Count("Surplus:A"), 0);
  Tick(1);
  EXPECT_EQ(sub.log.Count("Surplus:A"), 1);
  // The map is still empty and twice the wait has passed, but one empty spell brings one release.
  Tick(20000);
  EXPECT_EQ(sub.log.Count("Surplus:A"), 1);
  // A player arriving and leaving starts the wait afresh.
  FakeWorldPlayer* p = AddReadyPlayer("p1");
  Tick(1);
  // Zero means that no wait is running. The wait starts again with the first run after the player
  // has left, not at the moment of leaving.
  EXPECT_EQ(map->dwFreeMostMonTick, 0);
  pm->DelPlayer(p);
  Tick(1);
  Tick(10000);
  EXPECT_EQ(sub.log.Count("Surplus:A"), 1);
  Tick(1);
  EXPECT_EQ(sub.log.Count("Surplus:A"), 2);
}

TEST_F(MapRunTest, TheSurplusReleaseSparesTheFirstGeneratorBossesAndPets) {
  TestCreature catchAll, plain, boss, pet, owner(CRET_PLAYER), ghost;
  boss.m_boIsBoss = 1;
  pet.m_Master = &owner;
  ghost.m_boGhost = true;
  // The position in the list matters: catchAll is an ordinary monster and is spared only because
  // it belongs to the first generator. In the second, one creature of each spared kind stands
  // beside the one that must go.
  std::vector<TBaseObject*> gen0{&catchAll}, gen1{&plain, &boss, &pet, &ghost};
  std::vector<TBaseObject*> handed;
  // The result counts the creatures handed to the callback. The creature that was already a ghost
  // is neither counted nor handed over a second time.
  const int n = ReleaseSurplusMonsters({&gen0, &gen1}, [&](TBaseObject* m) { handed.push_back(m); });
  EXPECT_EQ(n, 1);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0], &plain);
  EXPECT_TRUE(plain.m_boGhost);
  EXPECT_FALSE(catchAll.m_boGhost);
  EXPECT_FALSE(boss.m_boGhost);
  EXPECT_FALSE(pet.m_boGhost);
}

TEST_F(MapRunTest, MapTimersRunWithTheThreadsBareActor) {
  t.ManageNPC = new FakeNpc("manage", &sub.log);
  // Ties the map to its thread for this test. The link is cleared at the end because the thread is
  // destroyed before the map and would leave it dangling.
  map->m_ehr = &t;
  TNpcTimer timer;
  timer.btID = 3;
  timer.nRunTick = 1000;
  timer.nStartTime = GetTickCount64();
  timer.sLable = "@MapTick";
  map->SetMapTimer(timer);
  Tick(1001);  // no bare actor yet: logged once, skipped
  EXPECT_FALSE(sub.log.Has("manage:@MapTick"));
  EXPECT_TRUE(capture.Contains("g_NonePlayObject for map timers", TLogChannel::Debug));
  NonePlayer none("none");
  sub.none = &none;
  // The skipped call did not use up the interval, so the timer fires at once, at 1002 ms. It is
  // then silent at 1502 ms, and fires again at 2003 ms, 1001 ms after the last call.
  Tick(1);
  Tick(500);
  EXPECT_EQ(sub.log.Count("manage:@MapTick"), 1);
  Tick(501);
  EXPECT_EQ(sub.log.Count("manage:@MapTick"), 2);
  EXPECT_FALSE(map->DelMapTimer(99));
  EXPECT_TRUE(capture.Contains("unknown timer 99"));
  EXPECT_TRUE(map->DelMapTimer(3));
  sub.none = nullptr;
  map->m_ehr = nullptr;
}

TEST_F(MapRunTest, AStoppedPalaceCaptureEndsOnlyTheCapture) {
  g_DataConfig.Modify([](TGameConfig& c) {
    c.bCastle1 = true;
    c.nCaptureDuration = 1;
    c.dwCasualCastleTime = -1;
  });
  FakePalace palace;
  int guild = 0;
  palace.attacker = &guild;
  sub.palace = &palace;
  NonePlayer none("none");
  none.stop = true;
  sub.none = &none;
  FakeWorldPlayer* p = AddReadyPlayer("p1");
  p->guild = &guild;
  // This slot lasts one second and so runs out in the same run as the refused capture, which shows
  // whether the stages after the capture are still reached.
  map->AddWeatherEffect(1, 1);
  Tick(1001);
  EXPECT_EQ(none.labels.size(), 1u);
  EXPECT_EQ(none.labels[0], "@BeforePalaceCapture|G1");
  EXPECT_EQ(palace.newMaster, nullptr);
  // The later stages still ran: the weather slot ran out and was announced.
  EXPECT_EQ(SentCount(*p, SM_WEATHEREFFECT, "0,0,0,0"), 1);
  EXPECT_TRUE(sub.log.Has("NpcUpdate:A"));
  none.stop = false;
  // The same guild still holds the palace and the hook no longer objects, so the capture now goes
  // through.
  Tick(1001);
  EXPECT_EQ(palace.newMaster, &guild);
  // The palace and the actor are locals of this test, while TearDown still ends the thread
  // afterwards, so the pointers to them are taken back here.
  sub.palace = nullptr;
  sub.none = nullptr;
  g_DataConfig.Modify([](TGameConfig& c) { c.dwCasualCastleTime = 600000; });
}

TEST_F(MapRunTest, EventMessagesCreateAndCloseMapEvents) {
  auto* a = new TQuestActionInfo;
  // The parameters are x, y, the event type and the life in seconds; 2 becomes the 2000 ms checked
  // below.
  a->nParam1 = 3, a->nParam2 = 4, a->nParam3 = ET_FIRE, a->nParam4 = 2;
  t.OnMsg(TM_CREATEEVENT, MapParam(map.get()), a);
  auto* ev = static_cast<TEvent*>(map->GetEvent(3, 4));
  ASSERT_NE(ev, nullptr);
  EXPECT_EQ(ev->m_nEventType, ET_FIRE);
  EXPECT_EQ(ev->m_dwContinueTime, 2000u);
  auto* fx = new TEffectEvent(map.get(), 42, 6, 6, "900", 60000);
  map->EventManage->AddEvent(fx);
  // Here the message's number is the effect's own number, not a map, and no record goes with it.
  t.OnMsg(TM_DELEFFEVENT, 41, nullptr);  // no such effect: nothing
  EXPECT_FALSE(fx->m_boClosed);
  t.OnMsg(TM_DELEFFEVENT, 42, nullptr);
  EXPECT_TRUE(fx->m_boClosed);
  EXPECT_EQ(map->GetEvent(6, 6), nullptr);
  Tick(501);  // the manager moves it aside
  // Closing took the effect off its cell at once, but it joins the closed ones only when the
  // manager runs. The fire still has most of its 2000 ms left, so the count is 1.
  EXPECT_EQ(map->EventManage->ClosedCount(), 1);
}

TEST_F(MapRunTest, AHolyCurtainTrapWhoseCreaturesAllDiedEndsOnTheNextTick) {
  TestCreature held;
  held.m_boHolySeize = true;
  auto trap = std::make_unique<TMagicEvent>();
  trap->dwStartTick = GetTickCount64();
  trap->dwTime = 60000;
  trap->BaseObjectList.push_back(&held);
  // Eight curtains fill the cells x 10 to 17 at y 10. Each is known both to the event manager and
  // to the trap, so the trap can close them while the manager keeps them in its list.
  for (std::size_t i = 0; i < 8; ++i) {
    auto* e = new THolyCurtainEvent(map.get(), 10 + int(i), 10, ET_HOLYCURTAIN, 60000);
    map->EventManage->AddEvent(e);
    trap->SetEvent(i, e);
  }
  map->m_MagicEventList.push_back(std::move(trap));
  // The creature is still alive, so this run must leave the trap in place.
  Tick(1);
  ASSERT_EQ(map->m_MagicEventList.size(), 1u);
  held.m_boDeath = true;
  Tick(1);
  EXPECT_TRUE(map->m_MagicEventList.empty());
  for (int x = 10; x < 18; ++x) EXPECT_EQ(map->GetEvent(x, 10), nullptr) << x;
  // Closed but not ended for good: they end by their own lifetime.
  EXPECT_EQ(map->EventManage->EventCount(), 8);
}

TEST_F(MapRunTest, ATrapNeverOutlivesThreeMinutes) {
  TestCreature held;
  held.m_boHolySeize = true;
  auto trap = std::make_unique<TMagicEvent>();
  trap->dwStartTick = GetTickCount64();
  // Ten minutes are asked for, but the trap survives at exactly 180000 ms and is gone 1 ms later.
  // No curtain was set, so ending it must also cope with empty event slots.
  trap->dwTime = 10 * 60 * 1000;
  trap->BaseObjectList.push_back(&held);
  map->m_MagicEventList.push_back(std::move(trap));
  Tick(180000);
  EXPECT_EQ(map->m_MagicEventList.size(), 1u);
  Tick(1);
  EXPECT_TRUE(map->m_MagicEventList.empty());
}

// ---- environmental effects -------------------------------------------------------

class EffectTest : public MapRunTest {
 protected:
  // The message workers run only between the base set-up and the base tear-down, so they are
  // stopped before the thread ends and the map goes.
  void SetUp() override {
    MapRunTest::SetUp();
    StartMsgWorkers();
  }
  void TearDown() override {
    StopMsgWorkers();
    MapRunTest::TearDown();
  }
  // Places a player creature on a cell without telling the player manager. The caller owns it and
  // must keep it for as long as effects may strike it.
  std::unique_ptr<TestCreature> Player(int x, int y) {
    auto c = std::make_unique<TestCreature>(CRET_PLAYER);
    c->m_wRaceServer = RC_PLAYOBJECT;
    c->m_PEnvir = map.get();
    c->m_nCurrX = x, c->m_nCurrY = y;
    map->AddToMap(x, y, OS_MOVINGOBJECT, c.get());
    return c;
  }
  // Adds up all delay threads, so a test need not know which of them took a message.
  static int Pending() {
    int n = 0;
    for (std::size_t i = 0; i < kDelayMsgThreadCount; ++i) n += DelayMsgThreadAt(i)->Pending();
    return n;
  }
  // The messages are delivered by other threads, so the count is polled, 1 ms apart and up to 5000
  // times. It must match exactly: one strike too many fails just like one too few.
  static bool WaitPending(int n) {
    for (int i = 0; i < 5000; ++i) {
      if (Pending() == n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

TEST_F(EffectTest, ANearestPlayerInASafeZoneStopsTheEffect) {
  map->Flag.nTHUNDER = 50;
  auto near = Player(10, 10);
  auto far = Player(14, 14);
  map->Flag.boSAFE = false;
  // Only the nearest player is tested for a safe zone: make it safe.
  TStartPointManager starts;
  auto sp = std::make_unique<TStartPoint>();
  sp->sMapId = "A";
  // The four corners span 9 to 11 on both axes, so the near player at 10,10 is inside and the far
  // one at 14,14 is outside.
  sp->X1 = 9, sp->Y1 = 9, sp->X2 = 9, sp->Y2 = 11, sp->X3 = 11, sp->Y3 = 11, sp->X4 = 11, sp->Y4 = 9;
  starts.Add(std::move(sp));
  SetStartPointMgr(&starts);
  // The effect fires by chance, so a single refusal would prove little; 39 different seeds must
  // all be refused.
  for (std::uint64_t seed = 1; seed < 40; ++seed) {
    GameRandomize(seed);
    EXPECT_FALSE(map->EffectTarget(10, 11));
  }
  SetStartPointMgr(nullptr);
  EXPECT_EQ(near->Msg().Count(), 0);
  EXPECT_EQ(far->Msg().Count(), 0);
}

TEST_F(EffectTest, EachKindStrikesItsOwnRangeAndSafeZonePlayersOtherThanTheTarget) {
  map->Flag.nTHUNDER = 40;  // strikes the cell only
  auto target = Player(20, 20);
  auto beside = Player(21, 20);
  // Thunder only: it fires with one chance in two; find a seed where it does
  // and the effect stays on the chosen cell.
  bool fired = false;
  for (std::uint64_t seed = 1; seed < 200 && !fired; ++seed) {
    GameRandomize(seed);
    fired = map->EffectTarget(20, 20);
  }
  ASSERT_TRUE(fired);
  EXPECT_GE(target->Msg().Count(), 1);  // the fireworks, carried to its thread
  ASSERT_TRUE(WaitPending(1));          // one strike: the cell's creature only
  EXPECT_EQ(beside->Msg().Count(), 0);

  // Great thunder strikes 2 cells around, a safe-zone player included.
  map->Flag.nTHUNDER = 0;
  map->Flag.nGreatThunder = 40;
  auto safe = Player(22, 20);
  TStartPointManager starts;
  auto sp = std::make_unique<TStartPoint>();
  sp->sMapId = "A";
  // The zone covers x 22 to 23 and y 19 to 21. It holds the player at 22,20 but not the target at
  // 20,20, whose own safe zone would stop the effect.
  sp->X1 = 22, sp->Y1 = 19, sp->X2 = 22, sp->Y2 = 21, sp->X3 = 23, sp->Y3 = 21, sp->X4 = 23, sp->Y4 = 19;
  starts.Add(std::move(sp));
  SetStartPointMgr(&starts);
  ASSERT_TRUE(safe->InSafeZone());
  fired = false;
  for (std::uint64_t seed = 1; seed < 200 && !fired; ++seed) {
    GameRandomize(seed);
    fired = map->EffectTarget(20, 20);
  }
  // Cleared before the next ASSERT, which may leave the function and would otherwise let the
  // global pointer outlive the local manager.
  SetStartPointMgr(nullptr);
  ASSERT_TRUE(fired);
  // The first part's strike is still pending, so it is counted along with the three new ones.
  EXPECT_TRUE(WaitPending(1 + 3));  // target, beside and the safe-zone player
}

TEST_F(MapRunTest, EffectsRunOnlyWhileSwitchedOnAndPlayersAreThere) {
  map->Flag.nLAVA = 30;
  auto c = std::make_unique<TestCreature>(CRET_PLAYER);
  c->m_wRaceServer = RC_PLAYOBJECT;
  c->m_PEnvir = map.get();
  c->m_nCurrX = 20, c->m_nCurrY = 20;
  map->AddToMap(20, 20, OS_MOVINGOBJECT, c.get());
  map->SetMapEffect(true);
  GameRandomize(7);
  for (int i = 0; i < 20; ++i) Tick(501);
  EXPECT_EQ(c->Msg().Count(), 0);  // the manager counts no player
  // This player only raises the manager's count, as it stands on no cell; the creature at 20,20 is
  // the one that can be struck.
  AddReadyPlayer("p1");
  map->SetMapEffect(false);
  for (int i = 0; i < 20; ++i) Tick(501);
  EXPECT_EQ(c->Msg().Count(), 0);  // switched off
  map->SetMapEffect(true);
  // Lava falls by chance, so up to 200 runs are allowed, and the loop ends with the first message.
  for (int i = 0; i < 200 && c->Msg().Count() == 0; ++i) Tick(501);
  EXPECT_GT(c->Msg().Count(), 0);  // the lava shown to the player it fell near
}

}  // namespace
}  // namespace quarn::test
