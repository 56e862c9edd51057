#pragma once
// Where the player's casts reach the spell engine and the skill
// definitions. The start-up installs both before the world threads run;
// without them a spell request is refused with one log line.
#include <cstdint>
#include <string_view>

namespace quarn {

class TBaseObject;
class TItem;
class ISpellPlayerSide;
struct TUserMagic;
struct TMagic;

// TMagicManager.DoSpell of the process's spell engine.
using TPlayerSpellCast = bool (*)(TBaseObject* caster, TUserMagic* UserMagic, std::int32_t nTargetX,
                                  std::int32_t nTargetY, TBaseObject* target, std::int64_t& nPower,
                                  std::uint8_t btReleaseMagic);
// The definition of a magic id (nullptr: none).
using TPlayerMagicLookup = const TMagic* (*)(std::int32_t nMagicId);

// The definition of a magic name, ASCII case ignored (nullptr: none).
using TPlayerMagicByName = const TMagic* (*)(std::string_view sMagicName);

// The spell engine's ring records (UpgradeSpecialRing) for one ring flag.
using TPlayerSpecialRing = void (*)(TBaseObject* player, std::int32_t nRingId);

// The custom magics' warrior switches: whether a magic is one, the switch
// of a spell request (SetWarriorMagic with -1) and the blow's cast
// (DoSpellCustomMagic).
struct TPlayerWarriorMagic {
  bool (*IsWarriorMagic)(std::int32_t nMagicId) = nullptr;
  bool (*Toggle)(TBaseObject* player, const TUserMagic* UserMagic) = nullptr;
  bool (*Fire)(TBaseObject* player, TUserMagic* UserMagic, std::int32_t nX, std::int32_t nY,
               TBaseObject* target) = nullptr;
};
void SetPlayerWarriorMagic(const TPlayerWarriorMagic* hooks);  // nullptr: none

// The skill cool-downs the spell engine keeps by account: the milliseconds
// left of a player's cool-down of a skill (0: ready), and its start after
// a cast that went off.
struct TPlayerSkillCoolDown {
  std::int64_t (*Left)(TBaseObject* player, std::int32_t nMagicId) = nullptr;
  void (*Start)(TBaseObject* player, std::int32_t nMagicId) = nullptr;
};
void SetPlayerSkillCoolDown(const TPlayerSkillCoolDown* hooks);  // nullptr: none

void SetPlayerSpellCast(TPlayerSpellCast fn);     // nullptr: none
void SetPlayerMagicLookup(TPlayerMagicLookup fn); // nullptr: none
void SetPlayerMagicByName(TPlayerMagicByName fn); // nullptr: none
void SetPlayerSpecialRing(TPlayerSpecialRing fn); // nullptr: none

// The player's side of a cast as the spell engine reads it
// (magic/spell/SpellPlayerSide.h); the start-up installs it there.
ISpellPlayerSide& PlayerSpellSide();
// The same for custom magics (magic/custom/CustomMagicSide.h).
class ICustomMagicSide;
ICustomMagicSide& PlayerCustomMagicSide();

// The skill definition of a number (nullptr: none, or no lookup installed).
const TMagic* PlayerMagicOf(std::int32_t nMagicId);

// The skill a book (StdMode 4) teaches: the magic numbered by the book's
// effect parameter when that is a number above 0, else the magic named as
// the book; nullptr when there is none.
const TMagic* BookMagic(const TItem& book);

}  // namespace quarn
