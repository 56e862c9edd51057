// The monster base class: its step (going home, the chase, pet modes), the
// think check, IsAttackTarget, MakeClone and the pet scaling.
#include <cstdlib>

#include "monsters/Monster.h"
#include "monsters/MonsterTestKit.h"
#include "monsters/npc/NormNpc.h"
#include "world/abil/MyAbil.h"

namespace quarn::test {
namespace {

// Each test places its creatures and steps them inside OnWorld, on the world thread, while the
// injected clock moves only when the test advances it.
class MonsterTest : public MonWorld {
 protected:
  // The base set-up comes first because it creates the registries and starts the thread that the
  // map is added to.
  void SetUp() override {
    MonWorld::SetUp();
    m = AddOpenMap("M", 40, 40);
  }
  // The default 150 ms exceeds the 100 ms walk and hit intervals that Cast::Mon sets, so each call
  // leaves time for one action.
  void Step(TMonster* mon, Tick ms = 150) {
    clock.Advance(ms);
    mon->Run();
  }
  // Owned by the kit's maps list, which frees it on the world thread at tear-down.
  TEnvirnoment* m = nullptr;
};

TEST_F(MonsterTest, AWildMonsterChasesItsTargetHitsItAndMarksTheTraceTime) {
  OnWorld([&] {
    // The cast is destroyed at the end of this function, so its creatures leave the map before the
    // map is freed.
    Cast c(m);
    TMonster* mon = c.Mon(10, 10);
    TAnimalObject* p = c.Player(13, 10);
    mon->setm_TargetCret(p);
    // The monster starts three cells away: two steps take it from 10 to 12, next to the player at
    // 13, and the third step hits.
    Step(mon);
    EXPECT_EQ(mon->m_nCurrX, 11);
    EXPECT_EQ(mon->m_nTargetX, 13) << "the target's cell became the walk goal";
    Step(mon);
    EXPECT_EQ(mon->m_nCurrX, 12);
    const std::int64_t before = mon->m_dwHitTick;
    Step(mon);
    EXPECT_EQ(mon->m_nCurrX, 12) << "next to it: it hits instead of walking";
    EXPECT_GT(mon->m_dwHitTick, before);
    EXPECT_EQ(mon->m_nWalkState, 0);

    // From 12 to 30 is 18 cells. The monster keeps the target and still takes a step.
    c.Move(p, 30, 10);
    Step(mon);
    EXPECT_EQ(mon->m_nCurrX, 13);
    EXPECT_EQ(mon->m_nWalkState, 1) << "the target is beyond the view range";
    // The mark lies 26000 ms in the past (4000 - 30000), so time counted from it starts with that
    // much already gone.
    EXPECT_EQ(mon->m_dwTargetFocusTick, static_cast<std::int64_t>(GetTickCount64()) + 4000 - 30000);
    const std::int64_t focus = mon->m_dwTargetFocusTick;
    // The clock moves on by 150 ms, so a second marking would show as a later value.
    Step(mon);
    EXPECT_EQ(mon->m_dwTargetFocusTick, focus) << "the trace time is marked once per chase";
    EXPECT_EQ(mon->Getm_TargetCret(), p);
  });
}

TEST_F(MonsterTest, AMonsterWalkingHomeOnlyWalksAtTheFasterInterval) {
  g_DataConfig.Modify([](TGameConfig& c) { c.nMonGoHome = 300; });
  OnWorld([&] {
    Cast c(m);
    TMonster* mon = c.Mon(10, 10);
    // The monster's own interval is 1000 ms, so steps about 300 ms apart can only come from
    // nMonGoHome.
    mon->m_nWalkSpeed = 1000;
    // The target stands right beside the monster, which gives meaning to the unchanged hit time
    // below.
    TAnimalObject* p = c.Player(11, 10);
    mon->setm_TargetCret(p);
    mon->m_boGoingHome = true;
    mon->SetTargetXY(7, 10);
    const std::int64_t hit = mon->m_dwHitTick;
    Step(mon, 301);
    EXPECT_EQ(mon->m_nCurrX, 9);
    Step(mon, 200);
    EXPECT_EQ(mon->m_nCurrX, 9) << "300 ms between steps home";
    // 200 + 101 = 301 ms since the last step, just past the interval, so it walks again.
    Step(mon, 101);
    EXPECT_EQ(mon->m_nCurrX, 8);
    Step(mon, 301);
    EXPECT_EQ(mon->m_nCurrX, 7);
    EXPECT_EQ(mon->m_dwHitTick, hit) << "no attack on the way home";
    // Reaching the goal cell does not clear the flag; the next step, which starts there, does.
    EXPECT_TRUE(mon->m_boGoingHome);
    Step(mon, 301);
    EXPECT_FALSE(mon->m_boGoingHome) << "at home the walk ends";
  });
}

TEST_F(MonsterTest, PetModesDecideTargets) {
  OnWorld([&] {
    Cast c(m);
    // A KitPlayer is needed because the switch for taking the owner's target is read through the
    // player interface, which a plain Cast::Player lacks.
    KitPlayer* owner = c.Put<KitPlayer>(CRET_PLAYER, RC_PLAYOBJECT, 20, 20);
    TMonster* pet = c.Mon(21, 20);
    pet->m_Master = owner;
    pet->m_nMasterRoyaltyTime = 0x7FFFFFFF;  // loyal (a summon sets its bond's end)
    pet->m_rootOwner = owner;                // as a summon records it
    TMonster* wild = c.Mon(22, 20);
    wild->setm_TargetCret(owner);  // it fights the owner

    owner->m_btSlaveRelax = 4;  // rest
    // Rest mode drops a target that was already set and keeps the pet on its cell.
    pet->setm_TargetCret(wild);
    Step(pet);
    EXPECT_EQ(pet->Getm_TargetCret(), nullptr);
    EXPECT_EQ(pet->m_nCurrX, 21);
    EXPECT_FALSE(pet->IsAttackTarget(wild));
    owner->m_btSlaveRelax = 1;  // follow
    EXPECT_FALSE(pet->IsAttackTarget(wild));
    owner->m_btSlaveRelax = 2;  // attack
    EXPECT_TRUE(pet->IsAttackTarget(wild)) << "a monster fighting the owner";
    // The step in rest mode cleared the target, so it has to be set again.
    pet->setm_TargetCret(wild);
    const std::int64_t hit = pet->m_dwHitTick;
    Step(pet);
    EXPECT_GT(pet->m_dwHitTick, hit);
    EXPECT_TRUE(pet->m_boFlashHit);
    owner->m_btSlaveRelax = 3;  // attack and take the owner's target
    owner->bbHit = true;        // the core's switch of that mode
    // With the pet's own target cleared, the one it has after the step can only come from the
    // owner.
    pet->setm_TargetCret(nullptr);
    owner->setm_TargetCret(wild);
    Step(pet);
    EXPECT_EQ(pet->Getm_TargetCret(), wild);

    // The owner became a ghost: the pet goes too, without its step.
    owner->m_boGhost = true;
    Step(pet);
    EXPECT_TRUE(pet->m_boGhost);
  });
}

// A pet brought to its master (SpacetoMaster) ends its step there: no walk
// from the new cell and no inherited step (recovery, messages) in that
// step; the next step is an ordinary one.
TEST_F(MonsterTest, APetBroughtToItsMasterEndsItsStepThere) {
  g_DataConfig.Modify([](TGameConfig& c) {
    c.nBBGoMasterTime1 = 0;  // brought as soon as it is out of range
    c.nBBRecallRange = 15;
  });
  // The jump finds its map through the map manager, so this test uses a map from TravelMaps
  // instead of the fixture's m.
  TravelMaps travel(t);
  TEnvirnoment* tm = travel.Add("T", OpenMapRows(40, 40));
  OnWorld([&] {
    {
    // The inner block ends the cast before travel.Free(), because the cast's destructor still
    // takes its creatures off this map.
    Cast c(tm);
    KitPlayer* owner = c.Put<KitPlayer>(CRET_PLAYER, RC_PLAYOBJECT, 30, 30);
    owner->m_btSlaveRelax = 1;  // follow
    // The pet is 28 cells from its master on both axes, well past the recall range of 15.
    TMonster* pet = c.Mon(2, 2);
    pet->m_Master = owner;
    pet->m_nMasterRoyaltyTime = 0x7FFFFFFF;
    pet->m_rootOwner = owner;
    MyAbil& a = pet->Abil();
    a.m_WAbil.MaxHP = 100;
    // Health starts at half with recovery switched on, so a step that ran to its end would show as
    // a higher value.
    a.m_WAbil.HP = 50;
    a.m_PerSecRecoveryHP = 5;
    Step(pet, 3001);
    EXPECT_LE(std::abs(pet->m_nCurrX - 30), 5) << "brought next to its master";
    EXPECT_LE(std::abs(pet->m_nCurrY - 30), 5);
    EXPECT_EQ(a.m_WAbil.HP, 50) << "the step ended with the jump";
    Step(pet, 3001);
    EXPECT_GT(a.m_WAbil.HP, 50) << "the next step is whole";
    }
    travel.Free();
  });
}

TEST_F(MonsterTest, IsAttackTargetTable) {
  TEnvirnoment* safe = AddOpenMap("Safe", 20, 20);
  OnWorld([&] {
    safe->Flag.boSAFE = true;
    Cast c(m);
    TMonster* wild = c.Mon(5, 5);
    TAnimalObject* player = c.Player(6, 5);
    TMonster* otherWild = c.Mon(7, 5);
    TNormNpc* npc = c.Put<TNormNpc>(CRET_NPC, RC_NPC, 8, 5);
    TAnimalObject* peace = c.Put(CRET_MON, RC_PEACENPC, 9, 5);
    TMonster* pickup = c.Put<TMonster>(CRET_PICKUPMON, RC_PICKUPMON, 10, 5);
    TMonster* pet = c.Mon(5, 6);
    pet->m_Master = player;
    player->m_btSlaveRelax = 2;
    TAnimalObject* admin = c.Player(6, 6);
    admin->m_boAdminMode = true;
    TAnimalObject* stone = c.Player(7, 6);
    stone->m_boStoneMode = true;
    TAnimalObject* stall = c.Player(8, 6);
    stall->m_boStallFlag = true;
    TAnimalObject* hidden = c.Player(9, 6);
    hidden->m_dwActionType = 2;
    TAnimalObject* watcher = c.Player(10, 6);
    watcher->m_boObMode = true;
    TAnimalObject* otherPlayer = c.Player(11, 6);
    TMonster* otherPet = c.Mon(12, 6);
    otherPet->m_Master = otherPlayer;

    struct Row {
      const char* what;
      TMonster* who;
      TBaseObject* target;
      bool expect;
    };
    // The first row shows that a plain player is accepted; the special players below differ from
    // it by one property each. The table runs before any target is set, which the later checks
    // change.
    const Row rows[] = {
        {"wild vs player", wild, player, true},
        {"wild vs a player's pet", wild, pet, true},
        {"wild vs wild", wild, otherWild, false},
        {"wild vs NPC", wild, npc, false},
        {"wild vs peaceful NPC", wild, peace, false},
        {"wild vs pick-up monster", wild, pickup, false},
        {"wild vs admin", wild, admin, false},
        {"wild vs stone", wild, stone, false},
        {"wild vs stall keeper", wild, stall, false},
        {"wild vs never-attacked", wild, hidden, false},
        {"wild vs observer", wild, watcher, false},
        {"wild vs itself", wild, wild, false},
        {"wild vs none", wild, nullptr, false},
        {"pet vs its master", pet, player, false},
        {"pet vs another player's pet fighting nobody", pet, otherPet, false},
    };
    for (const Row& r : rows) EXPECT_EQ(r.who->IsAttackTarget(r.target), r.expect) << r.what;

    wild->m_dwActionType = 1;  // never attacks players
    EXPECT_FALSE(wild->IsAttackTarget(player));
    wild->m_dwActionType = 0;
    wild->m_boHolySeize = true;
    // The call changes state: accepting the neighbour at (6,5) also clears the hold on the monster
    // at (5,5).
    EXPECT_TRUE(wild->IsAttackTarget(player)) << "held: only a neighbour, and the hold breaks";
    EXPECT_FALSE(wild->m_boHolySeize);

    otherWild->setm_TargetCret(player);
    EXPECT_TRUE(pet->IsAttackTarget(otherWild)) << "a monster fighting the master";
    pet->m_SlaveAttackHumPowerRate = 0;
    // The other player now fights the master, so the refusal comes from the rate of 0: the same
    // pair is accepted once it is 100.
    otherPlayer->setm_TargetCret(player);
    EXPECT_FALSE(pet->IsAttackTarget(otherPlayer)) << "rate 0: no players";
    EXPECT_FALSE(pet->IsAttackTarget(otherPet)) << "rate 0: no players' pets";
    pet->m_SlaveAttackHumPowerRate = 100;
    EXPECT_TRUE(pet->IsAttackTarget(otherPlayer)) << "a player fighting the master";

    // In a safe zone of a normal map a pet never attacks a player.
    Cast s(safe);
    TAnimalObject* sp = s.Player(3, 3);
    TAnimalObject* intruder = s.Player(4, 3);
    // The intruder fights the master and the pet is in attack mode, as in the accepted case above,
    // but here the map is safe.
    intruder->setm_TargetCret(sp);
    TMonster* spet = s.Mon(3, 4);
    spet->m_Master = sp;
    sp->m_btSlaveRelax = 2;
    EXPECT_FALSE(spet->IsAttackTarget(intruder));
  });
}

TEST_F(MonsterTest, ThinkStepsOffASharedCell) {
  OnWorld([&] {
    Cast c(m);
    // Both monsters stand on one cell; b is there only to occupy it.
    TMonster* a = c.Mon(15, 15);
    TMonster* b = c.Mon(15, 15);
    (void)b;
    EXPECT_FALSE(a->Think()) << "the first check comes after 3000 ms";
    clock.Advance(3001);
    bool stepped = false;
    // One call need not move the monster, so up to 20 are allowed. The clock stands still between
    // them, so the tries do not wait for another 3000 ms.
    for (int i = 0; i < 20 && !stepped; ++i) stepped = a->Think();
    EXPECT_TRUE(stepped);
    EXPECT_FALSE(a->m_boDupMode);
    EXPECT_TRUE(a->m_nCurrX != 15 || a->m_nCurrY != 15);
    EXPECT_FALSE(a->Think()) << "then it stops trying";
  });
}

TEST_F(MonsterTest, MakeCloneKeepsTheHealthFractionAndTheOwner) {
  // This replaces the monster table published by the fixture, so only these names can be made
  // here.
  Publish({MonDef("Small", 80, 100), MonDef("Big", 80, 400), MonDef("Nil", 80, 0)});
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    Cast c(m);
    TAnimalObject* owner = c.Player(20, 20);
    TBaseObject* old = mm.RegenMonsterByName(21, 21, "Small", false, 0, nullptr);
    ASSERT_NE(old, nullptr);
    old->m_Master = owner;
    old->Abil().m_WAbil.HP = 50;
    old->m_btSlaveMakeLevel = 4;
    old->m_wStatusTimeArr[5] = 1234;
    // The manager returns the base type, and the cast also checks that race 80 produced a
    // TMonster.
    auto* self = dynamic_cast<TMonster*>(old);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->MakeClone("Big", nullptr), nullptr);
    TBaseObject* clone = self->MakeClone("Big", old);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->m_Master, owner);
    EXPECT_EQ(clone->m_btSlaveMakeLevel, 4);
    EXPECT_EQ(clone->Abil().m_WAbil.MaxHP, 400);
    // 50 of 100 is one half, and half of 400 is 200; the old value of 50 is not copied as it
    // stands.
    EXPECT_EQ(clone->Abil().m_WAbil.HP, 200) << "half of its own maximum";
    EXPECT_EQ(clone->m_wStatusTimeArr[5], 1234);
    // The old monster got its master by hand and was never listed, so the single entry was added
    // by MakeClone.
    ASSERT_EQ(owner->m_SlaveList.size(), 1u);
    EXPECT_EQ(owner->m_SlaveList[0], clone);
    // An old monster without maximum HP gives no fraction: the clone is full.
    old->Abil().m_WAbil.MaxHP = 0;
    TBaseObject* full = self->MakeClone("Big", old);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->Abil().m_WAbil.HP, 400);
    EXPECT_EQ(self->MakeClone("Nobody", old), nullptr);
    // The list holds plain pointers, so it is emptied before the clones are handed over to be
    // freed.
    owner->m_SlaveList.clear();
    for (TBaseObject* o : {clone, full}) {
      mm.delMon(o);
      FreeMonsterLater(o);
    }
  });
}

TEST_F(MonsterTest, PetScalingByThousandths) {
  OnWorld([&] {
    Cast c(m);
    TAnimalObject* owner = c.Player(20, 20);
    TMonster* pet = c.Mon(21, 20);
    // This reference reads the pet's live values, so the effect of each call shows through it.
    TAbility& a = pet->Abil().m_WAbil;
    a.DC1 = 10;
    a.DC2 = 30;
    a.MaxHP = 1000;
    pet->SetCalcSlaveDCEx(100);
    EXPECT_EQ(a.DC1, 10) << "no master: nothing";
    pet->m_Master = owner;
    pet->SetCalcSlaveDCEx(0);
    EXPECT_EQ(a.DC1, 10);
    // 100 thousandths are added to the current value: 10 + 1 = 11 and 30 + 3 = 33.
    pet->SetCalcSlaveDCEx(100);
    EXPECT_EQ(a.DC1, 11);
    EXPECT_EQ(a.DC2, 33);
    // 250 thousandths of 1000 are 250, which gives 1250.
    pet->SetCalcSlaveMaxHp(250);
    EXPECT_EQ(a.MaxHP, 1250);
  });
}

}  // namespace
}  // namespace quarn::test
