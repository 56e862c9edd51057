// Home points, map coordinates and the start points of new characters.
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;
constexpr TConfigType kHome = nCoordinateRange;

constexpr TCfgKey kHomeKeys[] = {
    Key<&G::sKuafuHomeMap>(kSecSetup, "KuafuHomeMap").Save(kHome, 120),
    Key<&G::nKuafuHomeX>(kSecSetup, "KuafuHomeX").Save(kHome, 130),
    Key<&G::nKuafuHomeY>(kSecSetup, "KuafuHomeY").Save(kHome, 140),
    Key<&G::sHomeMap>(kSecSetup, "HomeMap").Save(kHome, 90),
    Key<&G::nHomeX>(kSecSetup, "HomeX").Save(kHome, 100),
    Key<&G::nHomeY>(kSecSetup, "HomeY").Save(kHome, 110),
    Key<&G::sRedHomeMap>(kSecSetup, "RedHomeMap").Save(kHome, 30),
    Key<&G::nRedHomeX>(kSecSetup, "RedHomeX").Save(kHome, 40),
    Key<&G::nRedHomeY>(kSecSetup, "RedHomeY").Save(kHome, 50),
    Key<&G::sRedDieHomeMap>(kSecSetup, "RedDieHomeMap").Save(kHome, 60),
    Key<&G::nRedDieHomeX>(kSecSetup, "RedDieHomeX").Save(kHome, 70),
    Key<&G::nRedDieHomeY>(kSecSetup, "RedDieHomeY").Save(kHome, 80),
    Key<&G::nSafeZoneSize>(kSecSetup, "SafeZoneSize").Save(kHome, 10),
    Key<&G::nStartPointSize>(kSecSetup, "StartPointSize").Save(kHome, 20),
    Key<&G::sWarHomeMap>(kSecBornMapPoint, "WarHomeMap").Save(kHome, 150),
    Key<&G::nWarHomeX>(kSecBornMapPoint, "WarHomeX").Save(kHome, 160),
    Key<&G::nWarHomeY>(kSecBornMapPoint, "WarHomeY").Save(kHome, 170),
    Key<&G::nWarXYRange>(kSecBornMapPoint, "WarXYRange").Save(kHome, 180),
    Key<&G::sWizHomeMap>(kSecBornMapPoint, "WizHomeMap").Save(kHome, 190),
    Key<&G::nWizHomeX>(kSecBornMapPoint, "WizHomeX").Save(kHome, 200),
    Key<&G::nWizHomeY>(kSecBornMapPoint, "WizHomeY").Save(kHome, 210),
    Key<&G::nWizXYRange>(kSecBornMapPoint, "WizXYRange").Save(kHome, 220),
    Key<&G::sTaoHomeMap>(kSecBornMapPoint, "TaoHomeMap").Save(kHome, 230),
    Key<&G::nTaoHomeX>(kSecBornMapPoint, "TaoHomeX").Save(kHome, 240),
    Key<&G::nTaoHomeY>(kSecBornMapPoint, "TaoHomeY").Save(kHome, 250),
    Key<&G::nTaoXYRange>(kSecBornMapPoint, "TaoXYRange").Save(kHome, 260),
};
}  // namespace

TCfgKeyTable HomeKeys() { return MakeKeyTable("home points", kHomeKeys); }

}  // namespace quarn::cfgkeys
