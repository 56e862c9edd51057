#pragma once
// The master's side of its hero: the hero control commands, the summon
// and the dismissal, the hero database results and the level-up notice.
// Everything runs on the master's world thread.
#include <cstdint>
#include <string>

#include "player/PlayEnvRows.h"  // GetPosFrmManName

namespace quarn {

class TPlayObject;
class THeroObject;

// Mode texts (any other value reads as attack).
const char* HeroModeText(std::int32_t nMode);

// The master's live hero (valid, not a ghost), or nullptr.
THeroObject* LiveHeroOf(TPlayObject& master);
// The live hero when this thread runs it too, so that it may be read and
// changed from here. A hero that a map change left on another world thread
// for a moment (it follows within a second) gives nullptr, logged with
// sWhat unless that is nullptr.
THeroObject* HeroHere(TPlayObject& master, const char* sWhat);

void ChangeHeroMakeSlave(TPlayObject& p, std::int32_t n);
void ChangeHeroRelax(TPlayObject& p, std::int32_t n);
void ClientHeroSetTarget(TPlayObject& p, const std::string& sId, std::int32_t x, std::int32_t y, std::int32_t kind);
void ClientHeroJointAttack(TPlayObject& p);
// Dismisses the hero (nothing without one).
void uReCallHero(TPlayObject& p);
// Summons the hero from the loaded record (nothing while one lives).
void ClientRecallHero(TPlayObject& p);
// The hero database result in m_nDBState / m_nDBResult.
void HeroRelated(TPlayObject& p);
void HeroHasLevelUp(TPlayObject& p, bool boFlag);
// SM_HERORELAX to the master.
void SendMasterHeroRelax(TPlayObject& p);

// The master's rows and run step (once).
void InstallHeroMasterRows();

}  // namespace quarn
