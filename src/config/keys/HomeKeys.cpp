// Home points, map coordinates and the start points of new characters.
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;
constexpr TConfigType kG = nCoordinateRange;

constexpr TCfgKey kHomeKeys[] = {
    Key<&G::sKuafuHomeMap>(kSecSetup, "KuafuHomeMap").Save(kG, 120),
    Key<&G::nKuafuHomeX>(kSecSetup, "KuafuHomeX").Save(kG, 130),
    Key<&G::nKuafuHomeY>(kSecSetup, "KuafuHomeY").Save(kG, 140),
    Key<&G::sHomeMap>(kSecSetup, "HomeMap").Save(kG, 90),
    Key<&G::nHomeX>(kSecSetup, "HomeX").Save(kG, 100),
    Key<&G::nHomeY>(kSecSetup, "HomeY").Save(kG, 110),
    Key<&G::sRedHomeMap>(kSecSetup, "RedHomeMap").Save(kG, 30),
    Key<&G::nRedHomeX>(kSecSetup, "RedHomeX").Save(kG, 40),
    Key<&G::nRedHomeY>(kSecSetup, "RedHomeY").Save(kG, 50),
    Key<&G::sRedDieHomeMap>(kSecSetup, "RedDieHomeMap").Save(kG, 60),
    Key<&G::nRedDieHomeX>(kSecSetup, "RedDieHomeX").Save(kG, 70),
    Key<&G::nRedDieHomeY>(kSecSetup, "RedDieHomeY").Save(kG, 80),
    Key<&G::nSafeZoneSize>(kSecSetup, "SafeZoneSize").Save(kG, 10),
    Key<&G::nStartPointSize>(kSecSetup, "StartPointSize").Save(kG, 20),
    Key<&G::sWarHomeMap>(kSecBornMapPoint, "WarHomeMap").Save(kG, 150),
    Key<&G::nWarHomeX>(kSecBornMapPoint, "WarHomeX").Save(kG, 160),
    Key<&G::nWarHomeY>(kSecBornMapPoint, "WarHomeY").Save(kG, 170),
    Key<&G::nWarXYRange>(kSecBornMapPoint, "WarXYRange").Save(kG, 180),
    Key<&G::sWizHomeMap>(kSecBornMapPoint, "WizHomeMap").Save(kG, 190),
    Key<&G::nWizHomeX>(kSecBornMapPoint, "WizHomeX").Save(kG, 200),
    Key<&G::nWizHomeY>(kSecBornMapPoint, "WizHomeY").Save(kG, 210),
    Key<&G::nWizXYRange>(kSecBornMapPoint, "WizXYRange").Save(kG, 220),
    Key<&G::sTaoHomeMap>(kSecBornMapPoint, "TaoHomeMap").Save(kG, 230),
    Key<&G::nTaoHomeX>(kSecBornMapPoint, "TaoHomeX").Save(kG, 240),
    Key<&G::nTaoHomeY>(kSecBornMapPoint, "TaoHomeY").Save(kG, 250),
    Key<&G::nTaoXYRange>(kSecBornMapPoint, "TaoXYRange").Save(kG, 260),
};
}  // namespace

TCfgKeyTable HomeKeys() { return MakeKeyTable("home points", kHomeKeys); }

}  // namespace quarn::cfgkeys
