#pragma once
// The race table: race number -> the class a monster of that race is made
// of. Each monster family registers its races when its code is linked in
// (RegisterMonsterRace, at start-up, before world threads run); the table
// is read lock-free by every world thread.
#include <cstdint>
#include <memory>

namespace quarn {

class TBaseObject;

// Makes an object of a class for the race number (never nullptr).
using TMonMaker = TBaseObject* (*)(std::int32_t nRace);

constexpr std::int32_t kMaxMonRace = 1000;
// The slot of the deer-like class that race 52 makes about once in 30.
constexpr std::int32_t kChickenDeerSlot = kMaxMonRace;

// Registers (or, with nullptr, removes) the class of a race; races outside
// 0..999 (and kChickenDeerSlot) are ignored.
void RegisterMonsterRace(std::int32_t nRace, TMonMaker maker);
TMonMaker MonsterRaceMaker(std::int32_t nRace);
// True for the race numbers the table names, with or without a class yet.
bool KnownMonsterRace(std::int32_t nRace);

// A new object of the race's class, or nullptr: a race of the table whose
// family is not present yet logs that once per race; any other race gives
// nullptr silently. Race 52 picks the deer-like class by Random(30) = 0.
std::unique_ptr<TBaseObject> MakeMonsterOfRace(std::int32_t nRace);

}  // namespace quarn
