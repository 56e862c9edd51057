#pragma once
// The pet, slave and hero actions of the NPC scripts: the current pet, a
// pet's look, attack effect, attribute lists, skills and name, pets hatched
// from items and pet eggs (PetSlaveActions.cpp through IScriptPets); the
// slaves' modes, moves, speed, HP and passing through creatures; and the
// hero's creation, deletion, summons, mode, luck and name (HeroActions.cpp
// through IScriptHeroes). RegisterCompanionActions enters them in the
// dispatch table at start-up (WireScriptParts).
#include <cstdint>
#include <string>

#include "foundation/records/QuestRecords.h"
#include "script/actions/PlayerActions.h"

namespace quarn {

class IScriptPlayer;
class TNormNpc;
class TPlayObject;

void RegisterCompanionActions();

// A pet's name holds at most this many GBK bytes (the pet record's field).
inline constexpr std::size_t kPetNameMaxGbk = 50;
// Hero names are kept to this many GBK bytes (the player's record field).
inline constexpr std::size_t kHeroNameMaxGbk = 50;

// The hero variant of the name rule: CheckChrName's characters plus "("
// and ")".
bool CheckHeroChrName(const std::string& gbk);

// ---- heroes ---------------------------------------------------------------------
// The hero system as the actions see it; everything on the master's thread.
class IScriptHeroes {
 public:
  virtual ~IScriptHeroes() = default;
  // The master's live called hero (valid, not a ghost), or nullptr.
  virtual TPlayObject* LiveHero(TPlayObject& master) = 0;
  // The engine's queued record requests (answers come later by labels).
  virtual void NewHeroRcd(TPlayObject& master, const std::string& sName, std::int32_t nJob, std::int32_t nSex) = 0;
  virtual void CheckHeroName(TPlayObject& master, const std::string& sName) = 0;
  virtual void DelHeroRcd(TPlayObject& master) = 0;
  // Dismisses the hero (nothing without one).
  virtual void uReCallHero(TPlayObject& master) = 0;
  // Sets the master's hero mode 0..2 with its message and SM_HERORELAX.
  virtual void ChangeHeroRelax(TPlayObject& master, std::int32_t nMode) = 0;
  // The hero's luck points (0..1000) and the value last announced.
  virtual std::uint32_t& LuckPoint(TPlayObject& hero) = 0;
  virtual std::int32_t& LuckShown(TPlayObject& hero) = 0;
  virtual void SendHeroAbility(TPlayObject& hero) = 0;
};
void SetScriptHeroes(IScriptHeroes* heroes);
IScriptHeroes* ScriptHeroes();
// The hero rename of the game database (old name, new name, the hero's
// user id; 0 when done), run synchronously under the worker's lock.
void SetScriptHeroRename(TNameRename rename);

#define QUARN_COMPANION_ACTION(name) void name(TNormNpc& npc, IScriptPlayer* player, const TQuestActionInfo& info)
// Pets.
QUARN_COMPANION_ACTION(ActionOfSETCURPET);
QUARN_COMPANION_ACTION(ActionOfSETPETAPPR);
QUARN_COMPANION_ACTION(ActionOfSETPETATKEFFTYPE);
QUARN_COMPANION_ACTION(ActionOfADDPETATTLIST);
QUARN_COMPANION_ACTION(ActionOfADDPETSKILL);
QUARN_COMPANION_ACTION(ActionOfSETPETEGGLEVEL);
QUARN_COMPANION_ACTION(ActionOfSETPETMODE);
QUARN_COMPANION_ACTION(ActionOfNEWPETFROMITEM);
QUARN_COMPANION_ACTION(ActionOfChangePetName);
// Slaves.
QUARN_COMPANION_ACTION(ActionOfSetSlaveState);
QUARN_COMPANION_ACTION(ActionOfMoveSlave);
QUARN_COMPANION_ACTION(ActionOfnCHANGEBBWALKSPEED);
QUARN_COMPANION_ACTION(ActionOfMEBabyHP);
QUARN_COMPANION_ACTION(ActionOfThroughHum);
// Heroes.
QUARN_COMPANION_ACTION(ActionOfMakeHero);
QUARN_COMPANION_ACTION(ActionOfCreateMyHero);
QUARN_COMPANION_ACTION(ActionOfCheckHeroName);
QUARN_COMPANION_ACTION(ActionOfDelHero);
QUARN_COMPANION_ACTION(ActionOfReCallHero);
QUARN_COMPANION_ACTION(ActionOfClientReCallHero);
QUARN_COMPANION_ACTION(ActionOfChangeHeroRelax);
QUARN_COMPANION_ACTION(ActionOfHeroFolLow);
QUARN_COMPANION_ACTION(ActionOfSetHeroLuck);
QUARN_COMPANION_ACTION(ActionOfChangeHeroName);
#undef QUARN_COMPANION_ACTION

}  // namespace quarn
