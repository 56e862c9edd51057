#pragma once
// Where the player's casts reach the spell engine and the skill
// definitions. The start-up installs both before the world threads run;
// without them a spell request is refused with one log line.
#include <cstdint>

namespace quarn {

class TBaseObject;
struct TUserMagic;
struct TMagic;

// TMagicManager.DoSpell of the process's spell engine.
using TPlayerSpellCast = bool (*)(TBaseObject* caster, TUserMagic* UserMagic, std::int32_t nTargetX,
                                  std::int32_t nTargetY, TBaseObject* target, std::int64_t& nPower,
                                  std::uint8_t btReleaseMagic);
// The definition of a magic id (nullptr: none).
using TPlayerMagicLookup = const TMagic* (*)(std::int32_t nMagicId);

void SetPlayerSpellCast(TPlayerSpellCast fn);     // nullptr: none
void SetPlayerMagicLookup(TPlayerMagicLookup fn); // nullptr: none

}  // namespace quarn
