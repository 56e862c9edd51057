/*
 * Ties race numbers to the monster classes that serve them. Each table row pairs a number with a
 * function that builds one class, and a single pass hands the rows to the race registry.
 * Construction happens later, when a stored function is called with a race number, so registering
 * creates no monster.
 */
#include "monsters/FamilyRaces.h"

#include "monsters/ActiveMons.h"
#include "monsters/AxeMons.h"
#include "monsters/BurrowMons.h"
#include "monsters/CastleMons.h"
#include "monsters/CustomMon.h"
#include "monsters/EidolonMon.h"
#include "monsters/FireMons.h"
#include "monsters/GuardMons.h"
#include "monsters/PetMons.h"
#include "monsters/RaceTable.h"
#include "monsters/RonMons.h"
#include "monsters/SpiderGasMons.h"
#include "monsters/StatueMons.h"

namespace quarn {

namespace {

// Constructors have no address to store, so each class gets its own instance of this function.
// They share one signature, which lets a single table hold them all. T must derive from
// TBaseObject and accept a race number in its constructor.
template <class T>
TBaseObject* MakeFamilyMon(std::int32_t nRace) {
  // The race is passed on because several numbers can share a class, as 129, 131 and 132 do with
  // TRonObject. The object is a plain new that nothing here deletes, so whoever calls the maker
  // receives it to manage.
  return new T(nRace);
}

// One row of the table. It holds only a number and a function pointer, so the table can be
// constexpr and needs no set-up at run time.
struct TFamilyRace {
  std::int32_t nRace;
  TMonMaker maker;
};

// In the order the families build on each other.
constexpr TFamilyRace kFamilyRaces[] = {
    // the configurable monster
    {999, &MakeFamilyMon<TCustomMon>},
    // active monsters
    {53, &MakeFamilyMon<TATMonster>},
    {81, &MakeFamilyMon<TATMonster>},
    {83, &MakeFamilyMon<TATMonster>},
    {86, &MakeFamilyMon<TATMonster>},
    {88, &MakeFamilyMon<TATMonster>},
    {89, &MakeFamilyMon<TATMonster>},
    {150, &MakeFamilyMon<TATMonster>},
    {82, &MakeFamilyMon<TSpitSpider>},
    {84, &MakeFamilyMon<TScorpion>},
    {90, &MakeFamilyMon<TGasAttackMonster>},
    {91, &MakeFamilyMon<TMagCowMonster>},
    {92, &MakeFamilyMon<TCowKingMonster>},
    {96, &MakeFamilyMon<TZilKinZombi>},
    {97, &MakeFamilyMon<TCowMonster>},
    // fleeing, hidden and statue monsters
    {kChickenDeerSlot, &MakeFamilyMon<TChickenDeer>},
    {94, &MakeFamilyMon<TLightingZombi>},
    {95, &MakeFamilyMon<TDigOutZombi>},
    {101, &MakeFamilyMon<TScultureMonster>},
    {102, &MakeFamilyMon<TScultureKingMonster>},
    // eidolon, guards, axe throwers, summoned pets
    {99, &MakeFamilyMon<TEidolonMonster>},
    {11, &MakeFamilyMon<TSuperGuard>},
    {12, &MakeFamilyMon<TPetSuperGuard>},
    {87, &MakeFamilyMon<TDualAxeMonster>},
    {93, &MakeFamilyMon<TThornDarkMonster>},
    {104, &MakeFamilyMon<TArcherMonster>},
    {100, &MakeFamilyMon<TWhiteSkeleton>},
    {210, &MakeFamilyMon<TWhiteSkeleton>},
    {113, &MakeFamilyMon<TElfMonster>},
    {114, &MakeFamilyMon<TElfWarriorMonster>},
    // axe, clone, summoner and teleport monsters
    {129, &MakeFamilyMon<TRonObject>},
    {131, &MakeFamilyMon<TRonObject>},
    {132, &MakeFamilyMon<TRonObject>},
    {133, &MakeFamilyMon<TMagicMonObject>},
    {134, &MakeFamilyMon<TBoneKingMonster>},
    {201, &MakeFamilyMon<TClone>},
    {203, &MakeFamilyMon<TTeleMonster>},
    // spider, gas, poison and magic-strike monsters
    {105, &MakeFamilyMon<TGasMothMonster>},
    {106, &MakeFamilyMon<TGasDungMonster>},
    {118, &MakeFamilyMon<THighRiskSpider>},
    {119, &MakeFamilyMon<TBigPoisionSpider>},
    {130, &MakeFamilyMon<TDoubleCriticalMonster>},
    {200, &MakeFamilyMon<TElectronicScolpionMon>},
    {139, &MakeFamilyMon<TFireGeckoMonster>},
    {124, &MakeFamilyMon<TPoisonMonster>},
    {123, &MakeFamilyMon<TIceGuard>},
    // fireball, fire, poison-touch and pulling monsters
    {215, &MakeFamilyMon<TFireBallMonster>},
    {214, &MakeFamilyMon<TFireMonster>},
    {208, &MakeFamilyMon<TGreenMonster>},
    {206, &MakeFamilyMon<TKhazard>},
    // hidden and breeding monsters
    {85, &MakeFamilyMon<TStickMonster>},
    {107, &MakeFamilyMon<TCentipedeKingMonster>},
    {103, &MakeFamilyMon<TBeeQueen>},
    {116, &MakeFamilyMon<TSpiderHouseMonster>},
    {115, &MakeFamilyMon<TBigHeartMonster>},
    {117, &MakeFamilyMon<TExplosionSpider>},
    // castle gates, walls and archers, and the town archer
    {110, &MakeFamilyMon<TCastleDoor>},
    {311, &MakeFamilyMon<TCastleDoor>},
    {312, &MakeFamilyMon<TCastleDoor>},
    {111, &MakeFamilyMon<TWallStructure>},
    {112, &MakeFamilyMon<TArcherGuard>},
    {20, &MakeFamilyMon<TArcherPolice>},
};

}  // namespace

// The table is local to this file, so its rows reach the registry only through this call. It has
// to run before a monster of one of these races is looked up there.
void RegisterFamilyRaces() {
  // Rows are registered from top to bottom. The literal race numbers are all different, and a new
  // row should keep that so its race has one maker.
  for (const TFamilyRace& r : kFamilyRaces) RegisterMonsterRace(r.nRace, r.maker);
}

}  // namespace quarn
