// The castle and its siege war.
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;
constexpr TConfigType kCastleG = nCastleParam;

constexpr TCfgKey kCastleKeys[] = {
    Key<&G::nAttMapName>(kSecSetup, "nAttMapName").Save(kCastleG, 230),
    Key<&G::nAttMapX>(kSecSetup, "nAttMapX").Save(kCastleG, 240),
    Key<&G::nAttMapY>(kSecSetup, "nAttMapY").Save(kCastleG, 250),
    Key<&G::sAttMapGroupName>(kSecSetup, "sAttMapGroupName").Save(kCastleG, 260),
    Key<&G::sAttMapGroupX>(kSecSetup, "sAttMapGroupX").Save(kCastleG, 270),
    Key<&G::sAttMapGroupY>(kSecSetup, "sAttMapGroupY").Save(kCastleG, 280),
    Key<&G::sACMapName>(kSecSetup, "sACMapName").Save(kCastleG, 170),
    Key<&G::nACMapX>(kSecSetup, "nACMapX").Save(kCastleG, 180),
    Key<&G::nACMapY>(kSecSetup, "nACMapY").Save(kCastleG, 190),
    Key<&G::sACGroupMapName>(kSecSetup, "sACGroupMapName").Save(kCastleG, 200),
    Key<&G::nACGroupMapX>(kSecSetup, "nACGroupMapX").Save(kCastleG, 210),
    Key<&G::nACGroupMapY>(kSecSetup, "nACGroupMapY").Save(kCastleG, 220),
    Key<&G::nHireGuardPrice>(kSecSetup, "HireGuard").Save(kCastleG, 40),
    Key<&G::nHireArcherPrice>(kSecSetup, "HireArcher").Save(kCastleG, 30),
    Key<&G::nRepairDoorPrice>(kSecSetup, "RepairDoor").Save(kCastleG, 10),
    Key<&G::nRepairWallPrice>(kSecSetup, "RepairWall").Save(kCastleG, 20),
    Key<&G::nCastleMemberPriceRate>(kSecSetup, "CastleMemberPriceRate").Save(kCastleG, 160),
    Key<&G::nCastleGoldMax>(kSecSetup, "CastleGoldMax").Save(kCastleG, 50),
    Key<&G::nCastleOneDayGold>(kSecSetup, "CastleOneDayGold").Save(kCastleG, 60),
    Key<&G::sCastleName>(kSecSetup, "CastleName").Save(kCastleG, 70),
    Key<&G::sCastleHomeMap>(kSecSetup, "CastleHomeMap").Save(kCastleG, 80),
    Key<&G::nCastleHomeX>(kSecSetup, "CastleHomeX").Save(kCastleG, 90),
    Key<&G::nCastleHomeY>(kSecSetup, "CastleHomeY").Save(kCastleG, 100),
    Key<&G::nCastleWarRangeX>(kSecSetup, "CastleWarRangeX").Save(kCastleG, 110),
    Key<&G::nCastleWarRangeY>(kSecSetup, "CastleWarRangeY").Save(kCastleG, 120),
    Key<&G::nCastleTaxRate>(kSecSetup, "CastleTaxRate").Save(kCastleG, 130),
    Key<&G::boGetAllNpcTax>(kSecSetup, "CastleGetAllNpcTax").Save(kCastleG, 140),
    Key<&G::bCastle1>(kSecSetup, "Castle1").Save(kCastleG, 150),
};
}  // namespace

TCfgKeyTable CastleKeys() { return MakeKeyTable("castle", kCastleKeys); }

}  // namespace quarn::cfgkeys
