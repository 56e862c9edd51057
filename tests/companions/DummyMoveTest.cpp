// A dummy's walking (the automatic walk, roaming points, its own run) and
// its fight (the job routines, amulets, the pick-up), with real objects.
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "companions/DummyKit.h"
#include "foundation/records/MapItem.h"
#include "items/bag/Bagt.h"
#include "support/CaptureLog.h"
#include "world/maps/CellObject.h"

namespace quarn::test {
namespace {

// ---- the automatic walk ----------------------------------------------------------------------------

TEST_F(DummyTest, AutoGoToXYWithANonPositiveCoordinateStops) {
  dummy->AutoGoToXY(30, 20);
  EXPECT_TRUE(dummy->FboAutGoToXY);
  dummy->AutoGoToXY(0, 5);
  EXPECT_FALSE(dummy->FboAutGoToXY);
  // The refused call leaves the old destination in place; only the walking flag falls.
  EXPECT_EQ(dummy->FAutoGoX, 30);  // nothing new started
  // A point off the 50 x 50 map ends a walk too.
  for (auto [x, y] : {std::pair{30, 20}, std::pair{50, 20}, std::pair{30, 20}, std::pair{20, 400}}) {
    // Cells run from 0 to 49, so 50 is the first column outside. A good point comes before each
    // bad one, so there is a walk to end every time.
    const bool off = x >= 50 || y >= 50;
    dummy->AutoGoToXY(x, y);
    EXPECT_EQ(dummy->FboAutGoToXY, !off) << x << "," << y;
  }
}

TEST_F(DummyTest, NearDestinationsAreWalkedFarOnesRun) {
  struct Case {
    int tx, step;
  } cases[] = {{24, 1}, {28, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tx);
    // The map's cell and the dummy's own coordinates are separate records, so both are put back to
    // 20,20 before each case.
    map->MoveToMovingObject(dummy->m_nCurrX, dummy->m_nCurrY, dummy, 20, 20, true, true);
    dummy->m_nCurrX = 20;
    dummy->m_nCurrY = 20;
    clock.Advance(5000);
    // The first step is taken inside this call: four cells away gives a walk of one cell, eight
    // cells away a run of two.
    dummy->AutoGoToXY(c.tx, 20);
    EXPECT_EQ(dummy->m_nCurrX, 20 + c.step);
    EXPECT_EQ(dummy->m_nCurrY, 20);
    EXPECT_TRUE(dummy->FboAutGoToXY);
  }
  // Steps wait for the walk interval, then arrive and end the walk.
  const int x = dummy->m_nCurrX;
  // The clock has not moved since the last step, so this call must leave the dummy where it is.
  dummy->StatrAutoGoToXY();
  EXPECT_EQ(dummy->m_nCurrX, x);
  for (int i = 0; i < 10 && dummy->FboAutGoToXY; ++i) {
    // One tick past the interval, so each pass may take a step. The limit of ten passes keeps a
    // stuck walk from hanging the test.
    clock.Advance(static_cast<Tick>(dummy->m_nWalkSpeed) + 1);
    dummy->Run();
  }
  EXPECT_FALSE(dummy->FboAutGoToXY);
  // The goal is column 28, and ending one cell short of it is accepted.
  EXPECT_GE(dummy->m_nCurrX, 27);
}

TEST_F(DummyTest, ADestinationInAWallEndsTheWalkNearIt) {
  std::vector<std::string> rows = OpenMapRows(30, 30);
  // The wall covers columns 14 to 16 of rows 5 to 15, so the goal 15,10 lies in its middle and
  // cannot be entered.
  for (int y = 5; y <= 15; ++y) rows[static_cast<std::size_t>(y)].replace(14, 3, "###");
  auto walled = MakeMap(rows, "W");
  TDummyObject* d = MakeDummy("Dum2", 8, 10, walled.get());
  clock.Advance(5000);
  d->AutoGoToXY(15, 10);
  for (int i = 0; i < 20 && d->FboAutGoToXY; ++i) {
    clock.Advance(static_cast<Tick>(d->m_nWalkSpeed) + 1);
    d->Run();
  }
  EXPECT_FALSE(d->FboAutGoToXY);
  // Column 12 or 13 will do on the near side, as 13 is the last open one before the wall.
  EXPECT_LE(std::abs(d->m_nCurrX - 15), 3);
  EXPECT_EQ(d->m_nAutoMoveFailCount, 0);
  // The fixture owns the dummy but this test owns the map, so the dummy leaves its cell before the
  // map is destroyed.
  walled->DeleteFromMap(d->m_nCurrX, d->m_nCurrY, OS_MOVINGOBJECT, d);
}

TEST_F(DummyTest, TheSeventhFailedStepGivesTheWalkUp) {
  dummy->m_boHolySeize = true;  // every step is refused
  clock.Advance(5000);
  dummy->AutoGoToXY(40, 20);
  // Starts at 1 because AutoGoToXY has already tried a step. Six more calls make seven, and the
  // bound of 20 only stops an endless loop.
  int steps = 1;
  while (dummy->FboAutGoToXY && steps < 20) {
    clock.Advance(static_cast<Tick>(dummy->m_nWalkSpeed) + 1);
    dummy->StatrAutoGoToXY();
    ++steps;
  }
  EXPECT_EQ(steps, 7);
  // Giving up also clears the counter, so the next walk starts with a full allowance.
  EXPECT_EQ(dummy->m_nAutoMoveFailCount, 0);
  EXPECT_EQ(dummy->m_nCurrX, 20);
}

// ---- roaming points, directions and the run ------------------------------------------------------

TEST_F(DummyTest, TheRoamingPointLiesAheadOfTheFacing) {
  // The sign of each direction's step, from 0 for up and on clockwise: direction 3 is (1, 1), down
  // and to the right.
  const int sx[8] = {0, 1, 1, 1, 0, -1, -1, -1}, sy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  for (int dir = 0; dir < 8; ++dir) {
    SCOPED_TRACE(dir);
    dummy->m_btDirection = static_cast<std::uint8_t>(dir);
    // The distance is drawn at random, so each direction is tried twenty times.
    for (int i = 0; i < 20; ++i) {
      std::int32_t x = 0, y = 0;
      dummy->GetCanAutoRunXYEX(x, y);
      const int dx = x - 20, dy = y - 20;
      // An axis the facing does not use must stay exactly at 20. On the others the sign is
      // multiplied out, so a dx of -12 facing left counts as 12 and must lie from 10 to 15.
      if (sx[dir] == 0) EXPECT_EQ(dx, 0);
      else EXPECT_TRUE(dx * sx[dir] >= 10 && dx * sx[dir] <= 15) << dx;
      if (sy[dir] == 0) EXPECT_EQ(dy, 0);
      else EXPECT_TRUE(dy * sy[dir] >= 10 && dy * sy[dir] <= 15) << dy;
    }
  }
}

TEST_F(DummyTest, DirectionTurns) {
  for (int d = 0; d < 8; ++d) {
    // The turns wrap at both ends: clockwise 7 gives 0, anticlockwise 0 gives 7.
    EXPECT_EQ(TDummyObject::NextDirClockwise(d), (d + 1) % 8);
    EXPECT_EQ(TDummyObject::NextDirAntiClockwise(d), (d + 7) % 8);
  }
  // Input outside the eight directions gives 0 and is not wrapped: 9 does not become 2, nor 8
  // anticlockwise 7.
  EXPECT_EQ(TDummyObject::NextDirClockwise(9), 0);
  EXPECT_EQ(TDummyObject::NextDirAntiClockwise(8), 0);
}

TEST_F(DummyTest, RunToAtTheTopEdgeStays) {
  // Only the row changes, so the column field can stay at 20.
  map->MoveToMovingObject(20, 20, dummy, 20, 1, true, true);
  dummy->m_nCurrY = 1;
  // A run covers two cells, and from row 1 that would end at row -1. It is refused, yet the dummy
  // still turns to face up. Downwards the same run ends at 1 + 2 = 3.
  EXPECT_FALSE(dummy->RunTo(0, false, 0, 0));
  EXPECT_EQ(dummy->m_nCurrY, 1);
  EXPECT_EQ(dummy->m_btDirection, 0);
  EXPECT_TRUE(dummy->RunTo(4, false, 0, 0));
  EXPECT_EQ(dummy->m_nCurrY, 3);
}

TEST_F(DummyTest, RunningThroughPlayersNeedsPermissionTen) {
  g_DataConfig.Modify([](TGameConfig& c) {
    c.boDiableHumanRun = false;
    c.boGMRunAll = true;
  });
  // Stands on the middle cell of the run from 20 to 22, so the run has to pass through.
  Player("Blocker", 21, 20);
  clock.Advance(60000);  // no longer just placed (those are passed)
  struct Case {
    int permission;
    bool through;
  } cases[] = {{0, false}, {6, false}, {9, false}, {10, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.permission);
    dummy->m_btPermission = static_cast<std::uint8_t>(c.permission);
    EXPECT_EQ(dummy->CanRun(22, 20, false), c.through);
    EXPECT_EQ(dummy->CanMove(22, 20, false), c.through);
  }
}

TEST_F(DummyTest, NewGotoTargetXYSideStepsAroundABlock) {
  Mob(21, 20);
  dummy->NewGotoTargetXY(22, 20);  // close: a walk; blocked: a side step
  // Either side will do, so the test asks only that the dummy moved, and by no more than one cell.
  EXPECT_TRUE(dummy->m_nCurrX != 20 || dummy->m_nCurrY != 20);
  EXPECT_LE(std::abs(dummy->m_nCurrX - 20), 1);
}

// ---- the warrior ----------------------------------------------------------------------------------

TEST_F(DummyTest, TheWarriorsLongSlashOnALine) {
  Learn(SKILL_ZRJF);
  dummy->m_btJob = 0;
  TBaseObject* mob = Mob(22, 22, 1);  // on the diagonal, two cells away, lower level
  dummy->SetTargetCreat(mob);
  clock.Advance(5000);
  // The test clock moves only when advanced, so the time of the slash can be compared exactly.
  const Tick now = GetTickCount64();
  EXPECT_TRUE(dummy->AttackTarget());
  EXPECT_TRUE(dummy->m_boLAT);
  EXPECT_EQ(dummy->m_btKaiTianHit, 2);
  EXPECT_EQ(dummy->m_dwLatestPursueHitTick, now);
  // No walking goal is left after the slash.
  EXPECT_EQ(dummy->m_nTargetX, -1);
  // Off the lines (a knight's move away) there is no slash: the warrior moves.
  dummy->m_dwLatestPursueHitTick = 0;
  // The offset is now (2, 1), which is on no straight or diagonal line.
  map->MoveToMovingObject(22, 22, mob, 22, 21, true, true);
  mob->m_nCurrY = 21;
  std::uint8_t d = 0;
  EXPECT_FALSE(dummy->GetLongAttackDirX(mob, d));
  EXPECT_FALSE(dummy->m_boLianWolArmed);
  // Lines at distances 3 and 4 never match; 2 does, with its direction.
  for (auto [x, y, hit, dir] : {std::tuple{23, 20, false, 0}, std::tuple{20, 24, false, 0}, std::tuple{18, 18, true, 7},
                                std::tuple{20, 22, true, 4}}) {
    map->MoveToMovingObject(mob->m_nCurrX, mob->m_nCurrY, mob, x, y, true, true);
    mob->m_nCurrX = x;
    mob->m_nCurrY = y;
    // With the dummy at 20,20, the cell 18,18 is up and to the left, direction 7, and 20,22 is
    // straight down, direction 4.
    EXPECT_EQ(dummy->GetLongAttackDirX(mob, d), hit) << x << "," << y;
    // After a miss the direction means nothing here, so it is not looked at.
    if (hit) EXPECT_EQ(d, dir);
  }
}

// The warrior's move chance is Random(r + 20) with r half its health
// percentage, rounded once.
TEST_F(DummyTest, TheWarriorsMoveChanceRoundsHalfItsHealthOnce) {
  dummy->m_btJob = 0;
  Learn(SKILL_ERGUM);
  TBaseObject* mob = Mob(21, 20, 1);
  std::vector<std::int32_t> draws;
  // Notes the limit of each draw and answers the highest value below it, so the warrior stays and
  // the limit can be read.
  SetGameRandomDraws([&draws](std::int32_t n) {
    draws.push_back(n);
    return n - 1;  // never the zero that moves
  });
  for (auto [hp, maxHp, n] : {std::tuple{1, 3, 37}, std::tuple{2, 3, 53}, std::tuple{100, 100, 70},
                              std::tuple{0, 100, 20}}) {
    // Emptied for each case, so the front entry is the first draw of this attack. For 2 of 3
    // health, half of 66.67 is 33.33, rounded to 33, and the limit is 53. Rounding the percentage
    // to 67 first would give 33.5, then 34 and a limit of 54.
    draws.clear();
    dummy->Abil().m_WAbil.HP = hp;
    dummy->Abil().m_WAbil.MaxHP = maxHp;
    dummy->SetTargetCreat(mob);
    clock.Advance(5000);
    dummy->WarrAttackTarget();
    // Must stop the test, as front() of an empty vector is undefined.
    ASSERT_FALSE(draws.empty()) << hp << "/" << maxHp;
    EXPECT_EQ(draws.front(), n) << hp << "/" << maxHp;
  }
}

TEST_F(DummyTest, ProfileLianwolIsNeverArmed) {
  // The key marks the skill as one from the profile. The same skill with key 0, learned further
  // down, is armed.
  Learn(SKILL_LIANWOL, kDummySkillKey);
  TBaseObject* mob = Mob(21, 20, 1);
  dummy->SetTargetCreat(mob);
  clock.Advance(20000);
  for (int i = 0; i < 3; ++i) {
    clock.Advance(2000);
    dummy->AttackTarget();
  }
  EXPECT_FALSE(dummy->m_boLianWolArmed);
  // Learn only appends, so the entry with the profile key has to go first.
  dummy->m_MagicList.clear();
  Learn(SKILL_LIANWOL, 0);
  clock.Advance(2000);
  EXPECT_TRUE(dummy->AttackTarget());
  EXPECT_TRUE(dummy->m_boLianWolArmed);
}

// ---- the wizard -----------------------------------------------------------------------------------

TEST_F(DummyTest, TheWizardsLightFlowerAboutOnceInTwelve) {
  dummy->m_btJob = 1;
  Learn(SKILL_LIGHTFLOWER);
  Learn(SKILL_FIREBOOM);
  TBaseObject* target = Mob(21, 20, 1);
  // With the target this makes four monsters touching the wizard.
  for (auto [x, y] : {std::pair{19, 19}, std::pair{21, 21}, std::pair{19, 21}}) Mob(x, y, 1);
  constexpr int kTries = 600;
  for (int i = 0; i < kTries; ++i) {
    dummy->SetTargetCreat(target);
    clock.Advance(5000);
    // Faces the target again before each try, so that all tries start alike.
    dummy->m_btDirection = 2;
    EXPECT_TRUE(dummy->AttackTarget());
  }
  const int flowers = DumCasts().Count(SKILL_LIGHTFLOWER);
  // Each attack casts one of the two spells, so the counts add up to the number of tries.
  EXPECT_EQ(flowers + DumCasts().Count(SKILL_FIREBOOM), kTries);
  // One in twelve of 600 is 50. The test accepts 26 to 99, wide enough for chance but not for a
  // rule that is always or never taken.
  EXPECT_GT(flowers, kTries / 12 / 2);
  EXPECT_LT(flowers, kTries / 12 * 2);
}

// At a distance the undead rule comes before the bolts, in a crowd too
// (after the strong choice, which this wizard lacks).
TEST_F(DummyTest, TheWizardTriesTheUndeadRuleBeforeItsBolts) {
  dummy->m_btJob = 1;
  Learn(SKILL_KILLUNDEAD);
  Learn(SKILL_FIREBALL);
  struct Case {
    int neighbours;
    // In these cases 1 marks the undead target and 0 the living one. The last case repeats the
    // second with only this changed.
    std::uint8_t life;
    int cast;
  } cases[] = {{0, 1, SKILL_KILLUNDEAD}, {1, 1, SKILL_KILLUNDEAD}, {2, 1, SKILL_KILLUNDEAD}, {1, 0, SKILL_FIREBALL}};
  int row = 0;
  for (const Case& c : cases) {
    // Each case has its own row, five apart, from 20 to 35, so the monsters of earlier cases stay
    // behind without crowding the next.
    TBaseObject* target = Mob(24, 20 + 5 * row, 1);
    target->m_btLifeAttrib = c.life;
    for (int i = 0; i < c.neighbours; ++i) Mob(25, 20 + 5 * row + i, 1);
    map->MoveToMovingObject(dummy->m_nCurrX, dummy->m_nCurrY, dummy, 20, 20 + 5 * row, true, true);
    dummy->m_nCurrX = 20;
    dummy->m_nCurrY = 20 + 5 * row;
    dummy->m_btDirection = 2;
    dummy->SetTargetCreat(target);
    DumCasts().list.clear();
    clock.Advance(5000);
    dummy->WizaAttackTarget();
    ASSERT_EQ(DumCasts().list.size(), 1u) << "row " << row;
    EXPECT_EQ(DumCasts().list[0].first, c.cast) << "row " << row;
    EXPECT_EQ(DumCasts().list[0].second, target) << "row " << row;
    ++row;
  }
}

// Cornered by a thrusting warrior two cells away, the wizard pushes back
// with the fire wind, and a push that lands earns the follow-up line
// spells as it does in the open.
TEST_F(DummyTest, ACorneredWizardsFireWindEarnsItsLineSpells) {
  dummy->m_btJob = 1;
  Learn(SKILL_FIREWIND);
  map->MoveToMovingObject(dummy->m_nCurrX, dummy->m_nCurrY, dummy, 0, 0, true, true);
  dummy->m_nCurrX = 0;
  dummy->m_nCurrY = 0;
  // The corner cell has just three neighbours and all are taken, so the wizard cannot step away.
  for (auto [x, y] : {std::pair{1, 0}, std::pair{1, 1}, std::pair{0, 1}}) Mob(x, y, 60);  // walls of the corner
  TDummyObject* warrior = MakeDummy("Warr", 2, 2);
  warrior->m_btJob = 0;
  TSaveUserMagic thrust;
  thrust.wMagIdx = SKILL_ERGUM;
  // Knowing the thrust is what makes a warrior two cells away a threat.
  warrior->m_MagicList.push_back(thrust);
  warrior->Abil().m_Abil.Level = 10;
  dummy->SetTargetCreat(warrior);
  clock.Advance(5000);
  EXPECT_TRUE(dummy->WizaAttackTarget());
  ASSERT_EQ(DumCasts().list.size(), 1u);
  EXPECT_EQ(DumCasts().list[0].first, SKILL_FIREWIND);
  // One or two follow-up spells are earned, and the test takes either.
  EXPECT_GE(dummy->m_btMagPassTh, 1);
  EXPECT_LE(dummy->m_btMagPassTh, 2);
}

TEST_F(DummyTest, AWizardBelowLevelSevenOnlyStrikes) {
  dummy->m_btJob = 1;
  // One level short of seven. The attack still reports success while the cast list stays empty,
  // although the fire ball is known.
  dummy->Abil().m_Abil.Level = 6;
  Learn(SKILL_FIREBALL);
  TBaseObject* mob = Mob(21, 20);
  dummy->SetTargetCreat(mob);
  clock.Advance(5000);
  EXPECT_TRUE(dummy->AttackTarget());
  EXPECT_TRUE(DumCasts().list.empty());
}

// ---- the Taoist -----------------------------------------------------------------------------------

TEST_F(DummyTest, TheTaoistSummonsFirst) {
  dummy->m_btJob = 2;
  Learn(SKILL_SKELLETON);
  Learn(SKILL_HEALLING);
  // Healing is known too and no target is set, yet the one cast is the summon, aimed at the Taoist
  // itself.
  clock.Advance(10000);
  dummy->AttackTarget();
  ASSERT_EQ(DumCasts().list.size(), 1u);
  EXPECT_EQ(DumCasts().list[0].first, SKILL_SKELLETON);
  EXPECT_EQ(DumCasts().list[0].second, dummy);
}

TEST_F(DummyTest, AmuletsAreUsedUpFromTheSlot) {
  auto it = Item(kDumAmuletIdx, 5001);
  // Just enough for a single use, so the use below empties the slot.
  it->SetDura(100);
  dummy->Bodyt().InitBody(U_BUJUK, *it);
  // Starts at values the check would not give, so the two results must really have been written.
  std::int32_t slot = -1, shape = 0;
  ASSERT_TRUE(dummy->CheckAmulet(1, 1, slot, shape));
  EXPECT_EQ(slot, U_BUJUK);
  EXPECT_EQ(shape, 5);
  EXPECT_FALSE(dummy->CheckAmulet(1, 2, slot, shape));  // not a poison
  dummy->UseAmulet(1, U_BUJUK, 0);
  EXPECT_EQ(dummy->Bodyt().UseItem(U_BUJUK), nullptr);
}

TEST_F(DummyTest, AFailedTakeOnKeepsTheAmuletInTheBag) {
  Give(dummy, Item(kDumHighAmuletIdx, 5002));
  // True tells only that a fitting amulet was found and tried. The level need of 60000 against 30
  // refuses it, and it must still be in the bag afterwards.
  EXPECT_TRUE(dummy->AutoTakeOnItem(U_ARMRINGL, 5));
  EXPECT_EQ(dummy->Bodyt().UseItem(U_ARMRINGL), nullptr);
  EXPECT_NE(dummy->Bagt().GetItemsByIdx(kDumHighAmuletIdx), nullptr);
  EXPECT_FALSE(dummy->AutoChagnePoison(3));
}

// ---- picking up -----------------------------------------------------------------------------------

TEST_F(DummyTest, AFullBagGoesForGoldOnly) {
  // Each sword gets its own item number, from 6000 up.
  for (int i = 0; i < dummy->BagSize(); ++i) Give(dummy, Item(kDumSwordIdx, 6000 + i));
  ASSERT_FALSE(dummy->IsEnoughBag(1));
  Ground(22, 20, Item(kDumSwordIdx, 7001), "DumSword");
  EXPECT_FALSE(dummy->MonPickItem());
  GoldPile(24, 22, 300);
  // Gold takes no place in the bag, so the pile is still worth walking to and becomes the goal,
  // though the sword lies nearer.
  EXPECT_TRUE(dummy->MonPickItem());
  EXPECT_EQ(dummy->m_nTargetX, 24);
  EXPECT_EQ(dummy->m_nTargetY, 22);
}

TEST_F(DummyTest, PickUpItemTakesItemsAndGoldButNotPropertySixteen) {
  TCellItem* sword = Ground(20, 20, Item(kDumSwordIdx, 7002), "DumSword");
  // The sword lies on the dummy's own cell, so this call takes it at once instead of setting a
  // goal.
  EXPECT_TRUE(dummy->MonPickItem());
  EXPECT_NE(dummy->Bagt().GetItemsByIdx(kDumSwordIdx), nullptr);
  EXPECT_EQ(map->GetItem(20, 20), nullptr);
  (void)sword;
  TCellItem* noPick = Ground(21, 20, Item(kNoPickIdx, 7003), "NoPick");
  EXPECT_FALSE(dummy->PickUpItem(21, 20, noPick));
  // The very same object must still lie there, not a copy put back.
  EXPECT_EQ(map->GetItem(21, 20), noPick);
  TCellItem* gold = GoldPile(20, 20, 250);
  dummy->PickUpItem(20, 20, gold);
  EXPECT_EQ(dummy->m_nGold, 250);
  EXPECT_EQ(map->GetItem(20, 20), nullptr);
  // Someone else's item is left alone.
  TPlayObject* other = Player("Owner", 40, 40);
  Ground(23, 20, Item(kDumSwordIdx, 7004), "DumSword")->OfBaseObject = other;
  // Taken away so that the other player's sword is the only thing left to find. Once off the map
  // the item is this test's to delete.
  map->DeleteFromMap(21, 20, OS_ITEMOBJECT, noPick);
  delete noPick;
  EXPECT_FALSE(dummy->MonPickItem());
}

// ---- the run --------------------------------------------------------------------------------------

TEST_F(DummyTest, AStartedWarriorWalksToAndStrikesItsTarget) {
  g_DataConfig.Modify([](TGameConfig& c) { c.boMapEvent = false; });
  dummy->m_btJob = 0;
  dummy->SetJobSpeeds();
  TBaseObject* mob = Mob(26, 20, 1);
  dummy->DummyStart();
  dummy->SetTargetCreat(mob);
  const Tick start = GetTickCount64();
  bool adjacent = false;
  for (int i = 0; i < 60; ++i) {
    // Sixty passes of 700 ticks give 42000 in all, ample for the six cells and a blow.
    clock.Advance(700);
    dummy->Run();
    // Remembered once seen, since the warrior may step away again in a later pass.
    if (std::abs(dummy->m_nCurrX - mob->m_nCurrX) <= 1 && std::abs(dummy->m_nCurrY - mob->m_nCurrY) <= 1)
      adjacent = true;
  }
  EXPECT_TRUE(adjacent);
  EXPECT_GT(static_cast<Tick>(dummy->m_dwTargetFocusTick), start);  // it struck
  // The start label is raised once, not on each pass of the run.
  EXPECT_EQ(Labels("@DummyStart"), 1);
}

TEST_F(DummyTest, AnAutomaticWalkDropsTheTarget) {
  TBaseObject* mob = Mob(30, 30);
  dummy->SetTargetCreat(mob);
  // The fields are set directly instead of through AutoGoToXY, so it must be Run that drops the
  // target.
  dummy->FboAutGoToXY = true;
  dummy->FAutoGoX = 40;
  dummy->FAutoGoY = 20;
  clock.Advance(5000);
  dummy->Run();
  EXPECT_EQ(dummy->Getm_TargetCret(), nullptr);
  EXPECT_GT(dummy->m_nCurrX, 20);
}

}  // namespace
}  // namespace quarn::test
