/*
 * Makes monster objects from race numbers through an array of maker functions indexed by race.
 * Makers() fills the array with a first set of classes, RegisterMonsterRace replaces single slots,
 * and MakeMonsterOfRace reads a slot and calls what it finds. kTableRaces is separate: it only
 * decides whether a race without a maker gets reported.
 */
#include "monsters/RaceTable.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <string>

#include "engine/startup/Placeholders.h"
#include "foundation/globals/CombatHelpers.h"
#include "monsters/CarMonster.h"
#include "monsters/GateMon.h"
#include "monsters/Monster.h"
#include "monsters/PickUpMonster.h"
#include "monsters/SmallMons.h"

namespace quarn {

namespace {

// Every race number the table names (each family's class comes with it).
constexpr std::int32_t kTableRaces[] = {
    11,  12,  20,  51,  52,  53,  55,  60,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,
    92,  93,  94,  95,  96,  97,  99,  100, 101, 102, 103, 104, 105, 106, 107, 110, 111, 112, 113, 114,
    115, 116, 117, 118, 119, 120, 123, 124, 128, 129, 130, 131, 132, 133, 134, 139, 150, 200, 201, 203,
    206, 208, 209, 210, 214, 215, 216, 227, 299, 311, 312, 999};

TBaseObject* MakePlainMonster(std::int32_t nRace) { return new TMonster(nRace); }
TBaseObject* MakeSoccerBall(std::int32_t nRace) { return new TSoccerBall(nRace); }
TBaseObject* MakeTreeMon(std::int32_t nRace) { return new TTreeMon(nRace); }
TBaseObject* MakeGateMon(std::int32_t nRace) { return new TGateMon(nRace); }
TBaseObject* MakePickUpMonster(std::int32_t nRace) { return new TPickUpMonster(nRace); }
TBaseObject* MakeCarMonster(std::int32_t nRace) { return new TCarMonster(nRace); }

struct TMakerTable {
  TMakerTable() {
    for (auto& m : a) m.store(nullptr, std::memory_order_relaxed);
    // The classes of this library.
    a[51].store(&MakePlainMonster);
    a[52].store(&MakePlainMonster);
    a[80].store(&MakePlainMonster);
    a[120].store(&MakeSoccerBall);
    a[209].store(&MakeTreeMon);
    a[227].store(&MakeGateMon);
    a[216].store(&MakePickUpMonster);
    a[128].store(&MakeCarMonster);
    a[299].store(&MakeCarMonster);
  }
  // One slot more than kMaxMonRace, so that index 1000, kChickenDeerSlot, is valid.
  std::array<std::atomic<TMonMaker>, kMaxMonRace + 1> a;
};

// The local static is built on the first call, so code that registers during static initialisation
// finds it ready whatever the order of source files. The built-in makers are stored first, so a
// later registration replaces them.
std::array<std::atomic<TMonMaker>, kMaxMonRace + 1>& Makers() {
  static TMakerTable table;
  return table.a;
}

}  // namespace

void RegisterMonsterRace(std::int32_t nRace, TMonMaker maker) {
  if (nRace < 0 || nRace > kMaxMonRace) return;
  // Pairs with the acquire load in MonsterRaceMaker: a thread that sees the new maker also sees
  // what was written before it was registered.
  Makers()[static_cast<std::size_t>(nRace)].store(maker, std::memory_order_release);
}

TMonMaker MonsterRaceMaker(std::int32_t nRace) {
  if (nRace < 0 || nRace > kMaxMonRace) return nullptr;
  return Makers()[static_cast<std::size_t>(nRace)].load(std::memory_order_acquire);
}

bool KnownMonsterRace(std::int32_t nRace) {
  return std::find(std::begin(kTableRaces), std::end(kTableRaces), nRace) != std::end(kTableRaces);
}

std::unique_ptr<TBaseObject> MakeMonsterOfRace(std::int32_t nRace) {
  // If no maker is in the deer slot, the draw has no effect and the ordinary maker of race 52 is
  // used. The deer object is still given race 52, not the slot number.
  if (nRace == 52 && GameRandom(30) == 0) {
    if (TMonMaker deer = MonsterRaceMaker(kChickenDeerSlot)) return std::unique_ptr<TBaseObject>(deer(nRace));
  }
  // Stricter than MonsterRaceMaker: 1000 is refused here, so the deer slot cannot be asked for as
  // a race.
  if (nRace < 0 || nRace >= kMaxMonRace) return nullptr;
  if (TMonMaker maker = MonsterRaceMaker(nRace)) return std::unique_ptr<TBaseObject>(maker(nRace));
  if (KnownMonsterRace(nRace))
    NotPresent("monster families", "race " + std::to_string(nRace) + " has no class yet; nothing is made");
  return nullptr;
}

}  // namespace quarn
