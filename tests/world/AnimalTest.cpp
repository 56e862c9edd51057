// TAnimalObject: target searches, walking and running to the target cell,
// following and jumping to the master, pets' active attack, being struck,
// the combined hit and the race user id.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CreatureMotionKit.h"
#include "foundation/wire/idents/ObjectIdents.h"

namespace quarn::test {
namespace {

// Exercises creature targeting, movement, pets and being struck on an open 40 by 40 map that SetUp
// builds anew for each test. The tests spawn movers, set their fields directly, and run calls that
// touch the map through On(map, ...), which has finished by the time the next statement reads the
// results. SeeInOrder writes the view list by hand, so the order in which SearchTarget reads it is
// known. Timed rules are driven by moving the shared clock, not by waiting.
class AnimalTest : public MoveWorldTest {
 protected:
  void SetUp() override {
    MoveWorldTest::SetUp();
    map = AddOpenMap("field", 40, 40);
  }
  // The view list in the given order (the scan reads it from the last).
  static void SeeInOrder(Mover* m, const std::vector<Mover*>& seen) {
    // Dropping the previous list first lets a second call in the same test set the whole order
    // instead of appending to the old one.
    m->m_VisibleActors.Clear();
    for (Mover* s : seen) m->m_VisibleActors.Add(s->m_sUserID, s);
  }
  TEnvirnoment* map = nullptr;
};

// The scan reads far, b, a. far stands 15 cells off, outside the view range of 10; b at 3 is
// taken; a, also at 3, is not nearer and so does not replace it.
TEST_F(AnimalTest, SearchTargetScansFromTheLastSeenAndKeepsTies) {
  Mover* me = Spawn("me", map, 10, 10, CRET_MON, nullptr, false);
  me->m_nViewRange = 10;
  Mover* a = Spawn("a", map, 13, 10, CRET_MON, nullptr, false);
  Mover* b = Spawn("b", map, 10, 13, CRET_MON, nullptr, false);
  Mover* far = Spawn("far", map, 10, 25, CRET_MON, nullptr, false);
  On(map, [&] {
    SeeInOrder(me, {a, b, far});
    me->SearchTarget();
  });
  EXPECT_EQ(me->Getm_TargetCret(), b) << "ties keep the first found, and the scan starts at the last entry";

  MovePlayer pp;
  Mover* player = Spawn("p", map, 14, 10, CRET_PLAYER, &pp, false);
  Mover* near = Spawn("near", map, 12, 10, CRET_MON, nullptr, false);
  // With this action type the order of reading can outweigh distance. From {near, player} the scan
  // meets the player first and keeps it, although the monster is at 2 and the player at 4. From
  // {player, near} the monster comes first and the player behind it no longer gets in.
  me->m_dwActionType = 0x10;
  On(map, [&] {
    SeeInOrder(me, {near, player});  // the player at 4 is seen before the monster at 2
    me->SearchTarget();
  });
  EXPECT_EQ(me->Getm_TargetCret(), player);
  On(map, [&] {
    // The player is still the target from the search before, so it is cleared to let the new order
    // alone decide.
    me->DelTargetCreat(nullptr);
    SeeInOrder(me, {player, near});  // seen after the nearer monster: hidden by it
    me->SearchTarget();
  });
  EXPECT_EQ(me->Getm_TargetCret(), near);
}

// A monster whose judgement of one creature in view fails.
class FailingJudge : public Mover {
 public:
  using Mover::Mover;
  // Set between searches to pick the creature whose judgement throws; null lets every judgement
  // through.
  TBaseObject* failOn = nullptr;
  bool IsAttackTarget(TBaseObject* t) override {
    // Just the one chosen creature fails. The others get the real judgement, so distance and ties
    // still decide among them.
    if (t != nullptr && t == failOn) throw std::runtime_error("judgement failed");
    return Mover::IsAttackTarget(t);
  }
};

TEST_F(AnimalTest, SearchTargetFollowsTheViewListAfterRemovalsAndDropsAFailingEntry) {
  // Spawn hands out plain Movers, so this subclass is put into cretList by hand, which owns it; me
  // is a borrowed pointer. The environment, map name and position that go with a place on the map
  // are then filled in on the map's thread, before AddToMap.
  cretList.push_back(std::make_unique<FailingJudge>("judge"));
  auto* me = static_cast<FailingJudge*>(cretList.back().get());
  On(map, [&] {
    me->m_PEnvir = map;
    me->m_sMapName = map->sMapName;
    me->m_nCurrX = me->m_nCurrY = 10;
    map->AddToMap(10, 10, OS_MOVINGOBJECT, me);
  });
  me->m_nViewRange = 10;
  Mover* a = Spawn("a", map, 13, 10, CRET_MON, nullptr, false);  // 3 away
  Mover* b = Spawn("b", map, 10, 15, CRET_MON, nullptr, false);  // 5 away
  Mover* c = Spawn("c", map, 7, 10, CRET_MON, nullptr, false);   // 3 away
  Mover* d = Spawn("d", map, 10, 7, CRET_MON, nullptr, false);   // 3 away
  On(map, [&] {
    SeeInOrder(me, {a, b, c, d});
    me->m_VisibleActors.Remove(a->m_sUserID);  // d fills a's slot: d, b, c
    me->SearchTarget();
  });
  EXPECT_EQ(me->Getm_TargetCret(), c) << "the scan reads c, b, d: c is the first of the ties";

  On(map, [&] {
    me->DelTargetCreat(nullptr);
    // c is now the last entry and throws. With it gone the list is d, b: the scan takes b at 5
    // cells first, then d at 3 replaces it as the nearer one.
    me->failOn = c;
    me->SearchTarget();
  });
  EXPECT_EQ(me->Getm_TargetCret(), d) << "the failing last entry is dropped and the scan goes on with b and d";
  EXPECT_FALSE(me->m_VisibleActors.ContainsKey(c->m_sUserID));
  ASSERT_EQ(me->m_VisibleActors.Count(), 2);
  EXPECT_EQ(me->m_VisibleActors.GetV(0), d);
  EXPECT_EQ(me->m_VisibleActors.GetV(1), b);

  On(map, [&] {
    me->DelTargetCreat(nullptr);
    // Here the failure comes at the end of the scan: b has already been taken when d throws, and
    // it must survive the removal of the slot in front of it.
    me->failOn = d;  // the first slot: d is dropped, b is left
    me->SearchTarget();
  });
  EXPECT_EQ(me->Getm_TargetCret(), b);
  ASSERT_EQ(me->m_VisibleActors.Count(), 1);
  EXPECT_EQ(me->m_VisibleActors.Values()[0], b);
}

TEST_F(AnimalTest, PetFollowingItsMastersFightClearsItsTargetWhenThereIsNone) {
  ScopedConfig cfg([](TGameConfig& c) { c.bPetSuodingOpt = true; });
  MovePlayer pp;
  Mover* ann = Spawn("Ann", map, 5, 5, CRET_PLAYER, &pp, false);
  Mover* pet = Spawn("pet", map, 6, 5, CRET_PET, nullptr, false);
  Mover* wild = Spawn("wild", map, 7, 5, CRET_MON, nullptr, false);
  pet->m_Master = ann;
  pet->m_rootOwner = ann;
  pet->m_nViewRange = 10;
  ann->m_btSlaveRelax = 3;
  On(map, [&] {
    // The pet starts with a target that it also sees one cell away. A null target afterwards
    // therefore shows that the search cleared it because the master has none, not that nothing was
    // in view.
    pet->SetTargetCreat(wild);
    SeeInOrder(pet, {wild});
    pet->SearchTarget();
  });
  EXPECT_EQ(pet->Getm_TargetCret(), nullptr);
  pet->m_dwActionType = 0x04;
  On(map, [&] {
    ann->SetTargetCreat(wild);
    pet->SearchTarget();
  });
  EXPECT_EQ(pet->Getm_TargetCret(), wild) << "takes the master's target";
}

TEST_F(AnimalTest, WalkingToTheTargetCell) {
  Mover* m = Spawn("m", map, 5, 5, CRET_MON, nullptr, false);
  Spawn("block", map, 6, 5, CRET_MON, nullptr, false);
  On(map, [&] {
    // Giving up is done by setting the target cell to the creature's own cell, so (5, 5) here
    // means there is nowhere left to walk to.
    m->SetTargetXY(6, 5);  // occupied and adjacent: given up
    m->GotoTargetXY();
  });
  EXPECT_EQ(m->m_nCurrX, 5);
  EXPECT_EQ(m->m_nTargetX, 5);
  EXPECT_EQ(m->m_nTargetY, 5);
  On(map, [&] {
    m->SetTargetXY(12, 5);  // straight through the blocker: a detour step
    m->GotoTargetXY();
  });
  // Which side the detour takes is left open. The checks accept any neighbouring cell except the
  // start and the blocker.
  EXPECT_FALSE(m->m_nCurrX == 5 && m->m_nCurrY == 5);
  EXPECT_FALSE(m->m_nCurrX == 6 && m->m_nCurrY == 5);
  EXPECT_LE(std::abs(m->m_nCurrX - 5), 1);
  EXPECT_LE(std::abs(m->m_nCurrY - 5), 1);
}

TEST_F(AnimalTest, RunningTwoCells) {
  Mover* m = Spawn("m", map, 5, 5, CRET_MON, nullptr, false);
  // The direction is set to something other than the way to the target, so a turn made before the
  // refusal would show. Directions run from 0 to 7, and 8 is the first one out of range.
  m->m_btDirection = 3;
  bool ran = true;
  On(map, [&] {
    m->SetTargetXY(20, 5);
    ran = m->RuntoTargetXY(8);
  });
  EXPECT_FALSE(ran);
  EXPECT_EQ(m->m_btDirection, 3) << "no turn for a bad direction";
  On(map, [&] { ran = m->RuntoTargetXY(2); });
  EXPECT_TRUE(ran);
  EXPECT_EQ(m->m_nCurrX, 7);
  // The mover now stands at 7, so a run in direction 2 would pass 8 and end on 9. The free end
  // cell does not help: both cells have to be open, and the mover stays where it is.
  Spawn("block", map, 8, 5, CRET_MON, nullptr, false);
  On(map, [&] { ran = m->RuntoTargetXY(2); });
  EXPECT_FALSE(ran) << "the middle cell is taken";
  EXPECT_EQ(m->m_nCurrX, 7);
}

TEST_F(AnimalTest, StruckDelaysTheNextHitByLevelAndTakesTheAttacker) {
  MovePlayer pp;
  Mover* ann = Spawn("Ann", map, 5, 5, CRET_PLAYER, &pp, false);
  struct Row {
    int level;
    // The rows fit 150 minus 4 per level with a floor of 20: level 10 gives 110, level 32 gives
    // 22, and level 33 would give 18 but takes 20.
    std::int64_t delay;
  } rows[] = {{10, 110}, {32, 22}, {33, 20}, {40, 20}};
  for (const Row& r : rows) {
    Mover* m = Spawn("m" + std::to_string(r.level), map, 6, 5, CRET_MON, nullptr, false);
    m->Abil().m_Abil.Level = static_cast<std::uint16_t>(r.level);
    // A known start value shows that Struck adds its delay to the tick already there.
    m->m_dwHitTick = 1000;
    On(map, [&] { m->Struck(ann); });
    EXPECT_EQ(m->m_dwHitTick, 1000 + r.delay) << r.level;
    EXPECT_EQ(m->Getm_TargetCret(), ann);
  }
}

TEST_F(AnimalTest, StruckMessageOnlyFromItsOwnQueue) {
  MovePlayer pp;
  Mover* ann = Spawn("Ann", map, 5, 5, CRET_PLAYER, &pp, false);
  Mover* m = Spawn("m", map, 6, 5, CRET_MON, nullptr, false);
  TProcessMessage msg;
  msg.wIdent = RM_STRUCK;
  msg.wParam = 5;
  // The attacker travels as a pointer packed into an integer, while BaseObject names the creature
  // the message belongs to. The attacker must therefore still exist when the message is handled.
  msg.nParam3 = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(ann));
  bool handled = false;
  On(map, [&] {
    msg.BaseObject = ann;  // not its own: nothing happens
    // Operate answers true in both halves of the test, so the return value does not tell whether
    // the blow counted; m_LastHiter does.
    handled = m->Operate(msg);
  });
  EXPECT_TRUE(handled);
  EXPECT_EQ(m->m_LastHiter, nullptr);
  On(map, [&] {
    msg.BaseObject = m;
    handled = m->Operate(msg);
  });
  EXPECT_TRUE(handled);
  EXPECT_EQ(m->m_LastHiter, ann);
  EXPECT_EQ(m->Getm_TargetCret(), ann);
}

TEST_F(AnimalTest, JumpingToTheMasterAfterItsTime) {
  ScopedConfig cfg([](TGameConfig& c) {
    c.nBBRecallRange = 5;
    c.nBBGoMasterTime1 = 0;
  });
  MovePlayer pp;
  Mover* ann = Spawn("Ann", map, 5, 5, CRET_PLAYER, &pp, false);
  Mover* pet = Spawn("pet", map, 20, 20, CRET_PET, nullptr, false);
  pet->m_Master = ann;
  bool jumped = false;
  On(map, [&] { jumped = pet->SpacetoMaster(); });
  EXPECT_TRUE(jumped) << "time 0: as soon as it is too far";
  EXPECT_LE(std::abs(pet->m_nCurrX - 5), 2);
  EXPECT_LE(std::abs(pet->m_nCurrY - 5), 2);

  ScopedConfig timed([](TGameConfig& c) { c.nBBGoMasterTime1 = 5; });
  On(map, [&] {
    // The pet is taken off its old cell before its coordinates change, because the removal is
    // given the cell to look in. Changing them first would leave the pet listed on the old cell as
    // well.
    map->DeleteFromMap(pet->m_nCurrX, pet->m_nCurrY, OS_MOVINGOBJECT, pet);
    pet->m_nCurrX = pet->m_nCurrY = 30;
    map->AddToMap(30, 30, OS_MOVINGOBJECT, pet);
    // This starts the wait and sets m_CanGotoMaster. The setting of 5 is in seconds and its end is
    // included: 4999 ms is too early, 5000 ms is enough. The jump clears the mark again.
    pet->SetGotoMasterTick();
  });
  EXPECT_TRUE(pet->m_CanGotoMaster);
  clock.Advance(4999);
  On(map, [&] { jumped = pet->SpacetoMaster(); });
  EXPECT_FALSE(jumped);
  clock.Advance(1);
  On(map, [&] { jumped = pet->SpacetoMaster(); });
  EXPECT_TRUE(jumped);
  EXPECT_FALSE(pet->m_CanGotoMaster);
  ann->m_btSlaveRelax = 4;  // stay: never called back
  EXPECT_FALSE(pet->CondGotoMaster());
}

TEST_F(AnimalTest, PetsAttackActivelyOnlyMarkedMonsters) {
  ScopedConfig cfg([](TGameConfig& c) { c.bBaoBaoActiveAttack = true; });
  MovePlayer pp;
  Mover* ann = Spawn("Ann", map, 5, 5, CRET_PLAYER, &pp, false);
  Mover* pet = Spawn("pet", map, 6, 5, CRET_PET, nullptr, false);
  Mover* mon = Spawn("mon", map, 7, 5, CRET_MON, nullptr, false);
  pet->m_Master = ann;
  pet->m_rootOwner = ann;
  mon->m_wRaceServer = 60;
  // One condition changes per check: an unmarked monster is refused, a marked one accepted, the
  // same pair with the roles swapped refused, and a marked but dead monster refused.
  EXPECT_FALSE(pet->CanActiveAttack(mon));
  mon->m_nActiveAttack = 1;
  EXPECT_TRUE(pet->CanActiveAttack(mon));
  EXPECT_FALSE(mon->CanActiveAttack(pet)) << "not owned by a player";
  mon->m_boDeath = true;
  EXPECT_FALSE(pet->CanActiveAttack(mon));
}

TEST_F(AnimalTest, CombinedHitDamagesEveryProperTargetOnTheCell) {
  MovePlayer pp;
  Mover* hitter = Spawn("h", map, 5, 5, CRET_PLAYER, &pp, false);
  Mover* one = Spawn("one", map, 6, 5, CRET_MON, nullptr, false);
  Mover* two = Spawn("two", map, 6, 5, CRET_MON, nullptr, false);
  for (Mover* v : {one, two}) {
    // The hit points are far above the power of the blow, so both survive and any loss can be
    // read. The blow names one, yet two on the same cell must lose hit points too.
    v->Abil().m_WAbil.MaxHP = v->Abil().m_WAbil.HP = 100000;
  }
  On(map, [&] { hitter->HitMagAttackTarget(one, 500, 500); });
  EXPECT_LT(one->Abil().GetHP(), 100000);
  EXPECT_LT(two->Abil().GetHP(), 100000);
  EXPECT_EQ(hitter->m_btDirection, 2);
}

TEST_F(AnimalTest, RaceUserIdAndMonsterRegeneration) {
  // Race 0 adds nothing to the index in the user id; any other race shown here is appended as
  // three digits, so 81 becomes "081".
  TAnimalObject plain(0);
  EXPECT_EQ(plain.m_sUserID, std::to_string(plain.m_nIdx));
  TAnimalObject wolf(81);
  EXPECT_EQ(wolf.m_sUserID, std::to_string(wolf.m_nIdx) + "081");
  EXPECT_EQ(wolf.m_formatId, "{\"UserID\":\"" + wolf.m_sUserID + "\"}");

  Mover* m = Spawn("m", map, 5, 5, CRET_MON, nullptr, false);
  m->Abil().m_WAbil.HP = 50;
  m->Abil().m_PerSecRecoveryHP = 7;
  // The creature's own gradual healing runs in the same pass; the monster's
  // regeneration adds its 7 on top, once per 3 s.
  On(map, [&] { m->TAnimalObject::Run(); });
  // The first pass may also include the gradual healing, so the result is stored and just bounded
  // from below: 50 + 7 = 57. The later passes are compared with the stored value.
  const auto h1 = m->Abil().GetHP();
  EXPECT_GE(h1, 57);
  On(map, [&] { m->TAnimalObject::Run(); });
  EXPECT_EQ(m->Abil().GetHP(), h1) << "once per 3 s";
  clock.Advance(3001);
  On(map, [&] { m->TAnimalObject::Run(); });
  EXPECT_EQ(m->Abil().GetHP(), h1 + 7);
}

}  // namespace
}  // namespace quarn::test
