// How the families are reached: each race makes its class once the monster
// subsystem is installed, the creature core's active attack of pets, and
// the monster cycle's profiling spots.
#include "foundation/Profiler.h"
#include "monsters/ActiveMons.h"
#include "monsters/AxeMons.h"
#include "monsters/BurrowMons.h"
#include "monsters/CastleMons.h"
#include "monsters/EidolonMon.h"
#include "monsters/FireMons.h"
#include "monsters/GuardMons.h"
#include "monsters/MonsterTestKit.h"
#include "monsters/PetMons.h"
#include "monsters/RaceTable.h"
#include "monsters/RonMons.h"
#include "monsters/SpiderGasMons.h"
#include "monsters/StatueMons.h"

namespace quarn::test {
namespace {

// Checks three links between the monster subsystem and its families on one open 60 by 60 map. A
// table pairs race numbers with classes and tries each pair twice, on a bare object and on one
// placed through the map's manager. The pet test asks a single pet about a single monster while a
// setting and a mark change, and the profiling test runs the manager's cycle twice and reads the
// counters. The tests work on the monsters inside OnWorld, and the map pointer they share is
// filled in SetUp once the base world stands.
class FamiliesWiringTest : public MonWorld {
 protected:
  void SetUp() override {
    MonWorld::SetUp();
    m = AddOpenMap("M", 60, 60);
  }
  TEnvirnoment* m = nullptr;
};

// A cast at run time, so an object of a derived class passes too and null gives false: the row of
// race 11 would also accept a TPetSuperGuard. As a plain function, each instance has an address
// that fits the table's pointer column.
template <class T>
bool Is(TBaseObject* o) {
  return dynamic_cast<T*>(o) != nullptr;
}

TEST_F(FamiliesWiringTest, EachRaceMakesItsClass) {
  struct Row {
    int race;
    bool (*is)(TBaseObject*);
    const char* cls;
  };
  const Row rows[] = {
      {53, &Is<TATMonster>, "TATMonster"},       {81, &Is<TATMonster>, "TATMonster"},
      {83, &Is<TATMonster>, "TATMonster"},       {86, &Is<TATMonster>, "TATMonster"},
      {88, &Is<TATMonster>, "TATMonster"},       {89, &Is<TATMonster>, "TATMonster"},
      {150, &Is<TATMonster>, "TATMonster"},      {82, &Is<TSpitSpider>, "TSpitSpider"},
      {84, &Is<TScorpion>, "TScorpion"},         {90, &Is<TGasAttackMonster>, "TGasAttackMonster"},
      {91, &Is<TMagCowMonster>, "TMagCowMonster"}, {92, &Is<TCowKingMonster>, "TCowKingMonster"},
      {96, &Is<TZilKinZombi>, "TZilKinZombi"},   {97, &Is<TCowMonster>, "TCowMonster"},
      {94, &Is<TLightingZombi>, "TLightingZombi"}, {95, &Is<TDigOutZombi>, "TDigOutZombi"},
      {101, &Is<TScultureMonster>, "TScultureMonster"},
      {102, &Is<TScultureKingMonster>, "TScultureKingMonster"},
      {99, &Is<TEidolonMonster>, "TEidolonMonster"}, {11, &Is<TSuperGuard>, "TSuperGuard"},
      {12, &Is<TPetSuperGuard>, "TPetSuperGuard"}, {87, &Is<TDualAxeMonster>, "TDualAxeMonster"},
      {93, &Is<TThornDarkMonster>, "TThornDarkMonster"}, {104, &Is<TArcherMonster>, "TArcherMonster"},
      {100, &Is<TWhiteSkeleton>, "TWhiteSkeleton"}, {210, &Is<TWhiteSkeleton>, "TWhiteSkeleton"},
      {113, &Is<TElfMonster>, "TElfMonster"},    {114, &Is<TElfWarriorMonster>, "TElfWarriorMonster"},
      {129, &Is<TRonObject>, "TRonObject"}, {131, &Is<TRonObject>, "TRonObject"},
      {132, &Is<TRonObject>, "TRonObject"}, {133, &Is<TMagicMonObject>, "TMagicMonObject"},
      {134, &Is<TBoneKingMonster>, "TBoneKingMonster"}, {201, &Is<TClone>, "TClone"},
      {203, &Is<TTeleMonster>, "TTeleMonster"}, {105, &Is<TGasMothMonster>, "TGasMothMonster"},
      {106, &Is<TGasDungMonster>, "TGasDungMonster"}, {118, &Is<THighRiskSpider>, "THighRiskSpider"},
      {119, &Is<TBigPoisionSpider>, "TBigPoisionSpider"},
      {130, &Is<TDoubleCriticalMonster>, "TDoubleCriticalMonster"},
      {200, &Is<TElectronicScolpionMon>, "TElectronicScolpionMon"},
      {139, &Is<TFireGeckoMonster>, "TFireGeckoMonster"}, {124, &Is<TPoisonMonster>, "TPoisonMonster"},
      {123, &Is<TIceGuard>, "TIceGuard"}, {215, &Is<TFireBallMonster>, "TFireBallMonster"},
      {214, &Is<TFireMonster>, "TFireMonster"}, {208, &Is<TGreenMonster>, "TGreenMonster"},
      {206, &Is<TKhazard>, "TKhazard"}, {85, &Is<TStickMonster>, "TStickMonster"},
      {107, &Is<TCentipedeKingMonster>, "TCentipedeKingMonster"}, {103, &Is<TBeeQueen>, "TBeeQueen"},
      {116, &Is<TSpiderHouseMonster>, "TSpiderHouseMonster"}, {115, &Is<TBigHeartMonster>, "TBigHeartMonster"},
      {117, &Is<TExplosionSpider>, "TExplosionSpider"}, {110, &Is<TCastleDoor>, "TCastleDoor"},
      {311, &Is<TCastleDoor>, "TCastleDoor"}, {312, &Is<TCastleDoor>, "TCastleDoor"},
      {111, &Is<TWallStructure>, "TWallStructure"}, {112, &Is<TArcherGuard>, "TArcherGuard"},
      {20, &Is<TArcherPolice>, "TArcherPolice"},
  };
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    int i = 0;
    for (const Row& r : rows) {
      const int x = 2 + (i % 28) * 2, y = 5 + (i / 28) * 20;
      ++i;
      // This first object never goes on the map and dies with the pointer at the end of the turn;
      // the placed one below is a second object.
      std::unique_ptr<TBaseObject> o = MakeMonsterOfRace(r.race);
      ASSERT_NE(o, nullptr) << r.race;
      EXPECT_TRUE(r.is(o.get())) << r.race << " makes " << r.cls;
      // The name stays "Mon" for every row, so the class has to follow from the race number passed
      // in.
      TBaseObject* placed = mm.AddBaseObject(x, y, r.race, "Mon");
      ASSERT_NE(placed, nullptr) << r.race;
      EXPECT_TRUE(r.is(placed)) << r.race;
      FreeMonsterLater(placed);
    }
    // Fixes the draw out of 30 at 0, so the rare case comes up without luck. The object has to
    // live until AddBaseObject has made its draw.
    ScriptedDraws deer(30, 0);
    TBaseObject* d = mm.AddBaseObject(5, 10, 52, "Deer");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(Is<TChickenDeer>(d)) << "one in 30 of race 52";
    FreeMonsterLater(d);
  });
  int absent = 0;
  // Runs after the world block, so it covers the log of every race tried above. A failed ASSERT in
  // the block leaves just the lambda, and this count is still taken.
  for (auto& l : log.Lines())
    absent += l.text.find("race 52 deer-like") != std::string::npos || l.text.find("has no class yet") != std::string::npos;
  EXPECT_EQ(absent, 0);
}

TEST_F(FamiliesWiringTest, ThePetsActiveAttackMakesAMarkedMonsterItsTarget) {
  g_DataConfig.Modify([](TGameConfig& c) { c.bBaoBaoActiveAttack = true; });
  OnWorld([&] {
    Cast c(m);
    KitPlayer* owner = c.Put<KitPlayer>(CRET_PLAYER, RC_PLAYOBJECT, 20, 20);
    owner->m_btSlaveRelax = 2;
    TMonster* pet = c.Mon(21, 20);
    pet->m_Master = owner;
    pet->m_rootOwner = owner;
    pet->m_nMasterRoyaltyTime = 0x7FFFFFFF;
    TMonster* wild = c.Mon(25, 20);  // fights nobody
    // The three answers show that setting and mark are both needed: setting alone gives false,
    // both give true, mark alone gives false. The last change comes after the pet has already said
    // yes, so the setting must be read at each call.
    EXPECT_FALSE(pet->IsAttackTarget(wild)) << "not marked";
    wild->m_nActiveAttack = 1;
    EXPECT_TRUE(pet->IsAttackTarget(wild)) << "marked for pets' active attack";
    g_DataConfig.Modify([](TGameConfig& c) { c.bBaoBaoActiveAttack = false; });
    EXPECT_FALSE(pet->IsAttackTarget(wild));
  });
}

TEST_F(FamiliesWiringTest, TheMonsterCycleMeasuresTheCallEachEntryAndEachMonster) {
  TProfilingMgr::InitProfile();
  OnWorld([&] {
    TMonManage& mm = *MonManageOf(m);
    g_DataConfig.Modify([](TGameConfig& c) {
      c.boIntelligenceGenMon = false;
      c.dwZenLimit = 1000;
    });
    TMonGenInfo* e = AddEntry(mm, "Mon", 81, 3, 30, 30, 5);
    // Taken inside OnWorld, because the slot belongs to the thread that runs the cycle, which need
    // not be the test's own.
    const int slot = TProfilingMgr::SlotOf(CurrentProfileTid());
    TProfilingMgr::Acc(CurrentProfileTid());
    // The first cycle fills the entry; without it the list would have no front monster to wake.
    mm.Run();
    ASSERT_FALSE(e->CertList.empty());
    // A woken monster gives the second cycle something to run, and the second that passes in
    // between makes it due. Without this the spot for single monsters could stay at 0.
    mm.AddRunMon(e->CertList.front());  // awake
    clock.Advance(1000);
    mm.Run();
    for (int spot : {44, 144, 145}) EXPECT_GT(TProfilingMgr::Snapshot(slot, spot).m_nTotalInvocation, 0) << spot;
  });
  // The profile is shared by the whole process, so it is cleared for the tests that follow.
  TProfilingMgr::ResetForTest();
}

}  // namespace
}  // namespace quarn::test
