// Rebirth (group nReLevelSystem).
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;
constexpr TConfigType kRe = nReLevelSystem;

constexpr TCfgKey kRebirthKeys[] = {
    // Index by index: SEzhanshiValue0, SEfashiValue0, SEdaoshiValue0, SEzhanshiValue1...
    Arr<&G::SEzhanshiValue>(kSecSetup, "SEzhanshiValue").Interleaved(1).Save(kRe, 50),
    Arr<&G::SEfashiValue>(kSecSetup, "SEfashiValue").Interleaved(1).Save(kRe, 50),
    Arr<&G::SEdaoshiValue>(kSecSetup, "SEdaoshiValue").Interleaved(1).Save(kRe, 50),
    // Elements 0..6 have keys; a missing key is written as 0.
    Arr<&G::arrZsMacValue>(kSecSetup, "arrZsMacValue").Range(0, 7).WriteValue(0).Interleaved(2).Save(kRe, 60),
    Arr<&G::arrFsMacValue>(kSecSetup, "arrFsMacValue").Range(0, 7).WriteValue(0).Interleaved(2).Save(kRe, 60),
    Arr<&G::arrDsMacValue>(kSecSetup, "arrDsMacValue").Range(0, 7).WriteValue(0).Interleaved(2).Save(kRe, 60),
    Key<&G::boSpeReLevelRate>(kSecSetup, "boSpeReLevelRate").WriteValue(100).Save(kRe, 70),
    Key<&G::boSpeReLevel>(kSecSetup, "boSpeReLevel").WriteValue(10).Save(kRe, 80),
    Arr<&G::ReNewNameColor>(kSecSetup, "ReNewNameColor").Saturate().Save(kRe, 10),
    Key<&G::dwReNewNameColorTime>(kSecSetup, "ReNewNameColorTime").Save(kRe, 20),
    Key<&G::boReNewChangeColor>(kSecSetup, "ReNewChangeColor").Save(kRe, 30),
    Key<&G::boReNewLevelClearExp>(kSecSetup, "ReNewLevelClearExp").Save(kRe, 40),
};
}  // namespace

TCfgKeyTable RebirthKeys() { return MakeKeyTable("rebirth", kRebirthKeys); }

}  // namespace quarn::cfgkeys
