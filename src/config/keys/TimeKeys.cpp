// The time-control page and the [Custom] values of the equipment-effect
// refresh (written at run time by a script action through SetConfig).
#include <cstdint>

#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;
// The save group named by the saved rows below, so moving the page to another group is one change
// here.
constexpr TConfigType kTimeG = nTimeControl;

// The numbers given to Save() are places in the save order and do not follow the row order: the
// first row has 150, while StartCastleWarDays further down has 10. They run from 10 to 200 in
// steps of ten, each used once, so a new key can take a free number such as 85, between
// GetCastleTime (80) and SaveHumanRcdTime (90). The two kSecCustom rows have no Save() and so no
// place in this group.
constexpr TCfgKey kTimeKeys[] = {
    Key<&G::dwRevivalTime>(kSecSetup, "RevivalTime").Save(kTimeG, 150),
    Key<&G::nRevivalMoveTime>(kSecSetup, "nRevivalMoveTime").Save(kTimeG, 160),
    // Floored in memory only: the file keeps what the administrator wrote.
    Key<&G::dwSaveHumanRcdTime>(kSecSetup, "SaveHumanRcdTime").Clamp(kMinSaveHumanRcdTime, INT32_MAX).Save(kTimeG, 90),
    Key<&G::dwHumanFreeDelayTime>(kSecSetup, "HumanFreeDelayTime").Save(kTimeG, 100),
    Key<&G::dwMakeGhostTime>(kSecSetup, "MakeGhostTime").Save(kTimeG, 110),
    Key<&G::dwClearDropOnFloorItemTime>(kSecSetup, "ClearDropOnFloorItemTime").Save(kTimeG, 120),
    Key<&G::dwFloorItemCanPickUpTime>(kSecSetup, "FloorItemCanPickUpTime").Save(kTimeG, 130),
    Key<&G::dwItemLineEffTime>(kSecSetup, "ItemLineEffTime").Save(kTimeG, 140),
    Key<&G::nStartCastleWarDays>(kSecSetup, "StartCastleWarDays").Save(kTimeG, 10),
    Key<&G::nStartCastlewarTime>(kSecSetup, "StartCastlewarTime").Save(kTimeG, 20),
    Key<&G::dwShowCastleWarEndMsgTime>(kSecSetup, "ShowCastleWarEndMsgTime").Save(kTimeG, 30),
    Key<&G::dwCastleWarTime>(kSecSetup, "CastleWarTime").Save(kTimeG, 40),
    Key<&G::dwCastleEndWarTime>(kSecSetup, "CastleEndWarTime").Save(kTimeG, 50),
    Key<&G::nBBGoMasterTime>(kSecSetup, "BBGoMasterTime").Save(kTimeG, 60),
    Key<&G::nBBGoMasterTime1>(kSecSetup, "BBGoMasterTime1").Save(kTimeG, 70),
    Key<&G::dwFreeFightFlagTime>(kSecSetup, "FreeFightFlagTime").Save(kTimeG, 170),
    Key<&G::nCaptureDuration>(kSecSetup, "CaptureDuration").Save(kTimeG, 180),
    Key<&G::dwCasualCastleTime>(kSecSetup, "GetCastleTime").Save(kTimeG, 80),
    Key<&G::dwNoOwnerPickUpTime>(kSecSetup, "NoOwnerPickUpTime").Save(kTimeG, 190),
    Key<&G::boPickTimeHint>(kSecSetup, "PickTimeHint").Save(kTimeG, 200),
    Key<&G::nREFRESHEQEFFX>(kSecCustom, "REFRESHEQEFFX"),
    Key<&G::nREFRESHEQEFFY>(kSecCustom, "REFRESHEQEFFY"),
};
}  // namespace

// The array has static storage, so a table that refers to it stays valid for the whole run.
TCfgKeyTable TimeKeys() { return MakeKeyTable("time", kTimeKeys); }

}  // namespace quarn::cfgkeys
