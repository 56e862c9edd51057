// The time-control page and the [Custom] values of the equipment-effect
// refresh (written at run time by a script action through SetConfig).
#include <cstdint>

#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;
constexpr TConfigType kG = nTimeControl;

constexpr TCfgKey kTimeKeys[] = {
    Key<&G::dwRevivalTime>(kSecSetup, "RevivalTime").Save(kG, 150),
    Key<&G::nRevivalMoveTime>(kSecSetup, "nRevivalMoveTime").Save(kG, 160),
    // Floored in memory only: the file keeps what the administrator wrote.
    Key<&G::dwSaveHumanRcdTime>(kSecSetup, "SaveHumanRcdTime").Clamp(kMinSaveHumanRcdTime, INT32_MAX).Save(kG, 90),
    Key<&G::dwHumanFreeDelayTime>(kSecSetup, "HumanFreeDelayTime").Save(kG, 100),
    Key<&G::dwMakeGhostTime>(kSecSetup, "MakeGhostTime").Save(kG, 110),
    Key<&G::dwClearDropOnFloorItemTime>(kSecSetup, "ClearDropOnFloorItemTime").Save(kG, 120),
    Key<&G::dwFloorItemCanPickUpTime>(kSecSetup, "FloorItemCanPickUpTime").Save(kG, 130),
    Key<&G::dwItemLineEffTime>(kSecSetup, "ItemLineEffTime").Save(kG, 140),
    Key<&G::nStartCastleWarDays>(kSecSetup, "StartCastleWarDays").Save(kG, 10),
    Key<&G::nStartCastlewarTime>(kSecSetup, "StartCastlewarTime").Save(kG, 20),
    Key<&G::dwShowCastleWarEndMsgTime>(kSecSetup, "ShowCastleWarEndMsgTime").Save(kG, 30),
    Key<&G::dwCastleWarTime>(kSecSetup, "CastleWarTime").Save(kG, 40),
    Key<&G::dwCastleEndWarTime>(kSecSetup, "CastleEndWarTime").Save(kG, 50),
    Key<&G::nBBGoMasterTime>(kSecSetup, "BBGoMasterTime").Save(kG, 60),
    Key<&G::nBBGoMasterTime1>(kSecSetup, "BBGoMasterTime1").Save(kG, 70),
    Key<&G::dwFreeFightFlagTime>(kSecSetup, "FreeFightFlagTime").Save(kG, 170),
    Key<&G::nCaptureDuration>(kSecSetup, "CaptureDuration").Save(kG, 180),
    Key<&G::dwCasualCastleTime>(kSecSetup, "GetCastleTime").Save(kG, 80),
    Key<&G::dwNoOwnerPickUpTime>(kSecSetup, "NoOwnerPickUpTime").Save(kG, 190),
    Key<&G::boPickTimeHint>(kSecSetup, "PickTimeHint").Save(kG, 200),
    Key<&G::nREFRESHEQEFFX>(kSecCustom, "REFRESHEQEFFX"),
    Key<&G::nREFRESHEQEFFY>(kSecCustom, "REFRESHEQEFFY"),
};
}  // namespace

TCfgKeyTable TimeKeys() { return MakeKeyTable("time", kTimeKeys); }

}  // namespace quarn::cfgkeys
