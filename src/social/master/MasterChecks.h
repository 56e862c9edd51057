#pragma once
// The log-on checks of the master relation and the denied names, and the
// map events that run script labels where a player acts.
#include <cstdint>
#include <string>

namespace quarn {

class TPlayObject;
class TBaseObject;
class TNameListFile;

// The completion and greeting of master and apprentice relations at
// log-on (five steps in order). The two lists are those of the service
// (UnForceMaster.txt, UnMaster.txt); tests may hand their own.
void CheckMaster(TPlayObject& p);
void CheckMaster(TPlayObject& p, TNameListFile* unForce, TNameListFile* unMaster);
// True (told and closed with code 3) when the character's name is denied.
bool CheckDenyLogon(TPlayObject& p);
// The first configured event of that kind at the player's place that wins
// its roll calls its label.
void CheckMapEvent(TPlayObject& p, std::int32_t nKind);
// A master's online apprentices (by user id).
bool InMasterList(TPlayObject& p, const TBaseObject* other);

// The log-on steps and the map-event check.
void InstallMasterChecks();

}  // namespace quarn
