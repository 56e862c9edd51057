// The castle and its siege war.
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;
constexpr TConfigType kG = nCastleParam;

constexpr TCfgKey kCastleKeys[] = {
    Key<&G::nAttMapName>(kSecSetup, "nAttMapName").Save(kG, 230),
    Key<&G::nAttMapX>(kSecSetup, "nAttMapX").Save(kG, 240),
    Key<&G::nAttMapY>(kSecSetup, "nAttMapY").Save(kG, 250),
    Key<&G::sAttMapGroupName>(kSecSetup, "sAttMapGroupName").Save(kG, 260),
    Key<&G::sAttMapGroupX>(kSecSetup, "sAttMapGroupX").Save(kG, 270),
    Key<&G::sAttMapGroupY>(kSecSetup, "sAttMapGroupY").Save(kG, 280),
    Key<&G::sACMapName>(kSecSetup, "sACMapName").Save(kG, 170),
    Key<&G::nACMapX>(kSecSetup, "nACMapX").Save(kG, 180),
    Key<&G::nACMapY>(kSecSetup, "nACMapY").Save(kG, 190),
    Key<&G::sACGroupMapName>(kSecSetup, "sACGroupMapName").Save(kG, 200),
    Key<&G::nACGroupMapX>(kSecSetup, "nACGroupMapX").Save(kG, 210),
    Key<&G::nACGroupMapY>(kSecSetup, "nACGroupMapY").Save(kG, 220),
    Key<&G::nHireGuardPrice>(kSecSetup, "HireGuard").Save(kG, 40),
    Key<&G::nHireArcherPrice>(kSecSetup, "HireArcher").Save(kG, 30),
    Key<&G::nRepairDoorPrice>(kSecSetup, "RepairDoor").Save(kG, 10),
    Key<&G::nRepairWallPrice>(kSecSetup, "RepairWall").Save(kG, 20),
    Key<&G::nCastleMemberPriceRate>(kSecSetup, "CastleMemberPriceRate").Save(kG, 160),
    Key<&G::nCastleGoldMax>(kSecSetup, "CastleGoldMax").Save(kG, 50),
    Key<&G::nCastleOneDayGold>(kSecSetup, "CastleOneDayGold").Save(kG, 60),
    Key<&G::sCastleName>(kSecSetup, "CastleName").Save(kG, 70),
    Key<&G::sCastleHomeMap>(kSecSetup, "CastleHomeMap").Save(kG, 80),
    Key<&G::nCastleHomeX>(kSecSetup, "CastleHomeX").Save(kG, 90),
    Key<&G::nCastleHomeY>(kSecSetup, "CastleHomeY").Save(kG, 100),
    Key<&G::nCastleWarRangeX>(kSecSetup, "CastleWarRangeX").Save(kG, 110),
    Key<&G::nCastleWarRangeY>(kSecSetup, "CastleWarRangeY").Save(kG, 120),
    Key<&G::nCastleTaxRate>(kSecSetup, "CastleTaxRate").Save(kG, 130),
    Key<&G::boGetAllNpcTax>(kSecSetup, "CastleGetAllNpcTax").Save(kG, 140),
    Key<&G::bCastle1>(kSecSetup, "Castle1").Save(kG, 150),
};
}  // namespace

TCfgKeyTable CastleKeys() { return MakeKeyTable("castle", kCastleKeys); }

}  // namespace quarn::cfgkeys
