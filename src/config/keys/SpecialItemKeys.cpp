// Special item attributes and mystery suits.
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;
using R = TCfgRule;
// Maps the rates and limits of special items and of the mystery suits to their keys, together with
// the recall, poison and movement settings saved beside them. The rows give the load order and the
// ranks in Save the order of writing, which differ widely for the suits. kSpec covers the general
// rows at both ends of the table, and the suit rows between them go to nMysterySuit.
// SpecialItemKeys passes the whole to MakeKeyTable as a single table.
constexpr TConfigType kSpec = nSpecialAttributes;

// The suit ranks follow a pattern: ring rows start at 100, necklace rows at 200 and helmet rows at
// 300. Within a block AC, MAC, DC, MC and SC take 20 each, the rate first and its limit 10 later.
// The necklace's MC limit is therefore 200 + 3 * 20 + 10 = 270. The necklace rows are the ones
// called bracelet in the note below. ItemPowerRate here is one letter away from ItemsPowerRate in
// the server table; both lie in kSecSetup, but they fill different fields and are saved by
// different groups.
constexpr TCfgKey kSpecialItemKeys[] = {
    Key<&G::nItemPowerRate>(kSecSetup, "ItemPowerRate").Save(kSpec, 10),
    Key<&G::nItemExpRate>(kSecSetup, "ItemExpRate").Save(kSpec, 20),
    // Read helmet, bracelet, ring; saved ring, bracelet, helmet.
    Key<&G::nUnknowHelMetACAddRate>(kSecSetup, "UnknowHelMetACAddRate").Save(nMysterySuit, 300),
    Key<&G::nUnknowHelMetACAddValueMaxLimit>(kSecSetup, "UnknowHelMetACAddValueMaxLimit").Save(nMysterySuit, 310),
    Key<&G::nUnknowHelMetMACAddRate>(kSecSetup, "UnknowHelMetMACAddRate").Save(nMysterySuit, 320),
    Key<&G::nUnknowHelMetMACAddValueMaxLimit>(kSecSetup, "UnknowHelMetMACAddValueMaxLimit").Save(nMysterySuit, 330),
    Key<&G::nUnknowHelMetDCAddRate>(kSecSetup, "UnknowHelMetDCAddRate").Save(nMysterySuit, 340),
    Key<&G::nUnknowHelMetDCAddValueMaxLimit>(kSecSetup, "UnknowHelMetDCAddValueMaxLimit").Save(nMysterySuit, 350),
    Key<&G::nUnknowHelMetMCAddRate>(kSecSetup, "UnknowHelMetMCAddRate").Save(nMysterySuit, 360),
    Key<&G::nUnknowHelMetMCAddValueMaxLimit>(kSecSetup, "UnknowHelMetMCAddValueMaxLimit").Save(nMysterySuit, 370),
    Key<&G::nUnknowHelMetSCAddRate>(kSecSetup, "UnknowHelMetSCAddRate").Save(nMysterySuit, 380),
    Key<&G::nUnknowHelMetSCAddValueMaxLimit>(kSecSetup, "UnknowHelMetSCAddValueMaxLimit").Save(nMysterySuit, 390),
    Key<&G::nUnknowNecklaceACAddRate>(kSecSetup, "UnknowNecklaceACAddRate").Save(nMysterySuit, 200),
    Key<&G::nUnknowNecklaceACAddValueMaxLimit>(kSecSetup, "UnknowNecklaceACAddValueMaxLimit").Save(nMysterySuit, 210),
    Key<&G::nUnknowNecklaceMACAddRate>(kSecSetup, "UnknowNecklaceMACAddRate").Save(nMysterySuit, 220),
    Key<&G::nUnknowNecklaceMACAddValueMaxLimit>(kSecSetup, "UnknowNecklaceMACAddValueMaxLimit").Save(nMysterySuit, 230),
    Key<&G::nUnknowNecklaceDCAddRate>(kSecSetup, "UnknowNecklaceDCAddRate").Save(nMysterySuit, 240),
    Key<&G::nUnknowNecklaceDCAddValueMaxLimit>(kSecSetup, "UnknowNecklaceDCAddValueMaxLimit").Save(nMysterySuit, 250),
    Key<&G::nUnknowNecklaceMCAddRate>(kSecSetup, "UnknowNecklaceMCAddRate").Save(nMysterySuit, 260),
    Key<&G::nUnknowNecklaceMCAddValueMaxLimit>(kSecSetup, "UnknowNecklaceMCAddValueMaxLimit").Save(nMysterySuit, 270),
    Key<&G::nUnknowNecklaceSCAddRate>(kSecSetup, "UnknowNecklaceSCAddRate").Save(nMysterySuit, 280),
    Key<&G::nUnknowNecklaceSCAddValueMaxLimit>(kSecSetup, "UnknowNecklaceSCAddValueMaxLimit").Save(nMysterySuit, 290),
    Key<&G::nUnknowRingACAddRate>(kSecSetup, "UnknowRingACAddRate").Save(nMysterySuit, 100),
    Key<&G::nUnknowRingACAddValueMaxLimit>(kSecSetup, "UnknowRingACAddValueMaxLimit").Save(nMysterySuit, 110),
    Key<&G::nUnknowRingMACAddRate>(kSecSetup, "UnknowRingMACAddRate").Save(nMysterySuit, 120),
    Key<&G::nUnknowRingMACAddValueMaxLimit>(kSecSetup, "UnknowRingMACAddValueMaxLimit").Save(nMysterySuit, 130),
    Key<&G::nUnknowRingDCAddRate>(kSecSetup, "UnknowRingDCAddRate").Save(nMysterySuit, 140),
    Key<&G::nUnknowRingDCAddValueMaxLimit>(kSecSetup, "UnknowRingDCAddValueMaxLimit").Save(nMysterySuit, 150),
    Key<&G::nUnknowRingMCAddRate>(kSecSetup, "UnknowRingMCAddRate").Save(nMysterySuit, 160),
    Key<&G::nUnknowRingMCAddValueMaxLimit>(kSecSetup, "UnknowRingMCAddValueMaxLimit").Save(nMysterySuit, 170),
    Key<&G::nUnknowRingSCAddRate>(kSecSetup, "UnknowRingSCAddRate").Save(nMysterySuit, 180),
    Key<&G::nUnknowRingSCAddValueMaxLimit>(kSecSetup, "UnknowRingSCAddValueMaxLimit").Save(nMysterySuit, 190),
    Key<&G::nGuildRecallTime>(kSecSetup, "GuildRecallTime").Save(kSpec, 30),
    Key<&G::nGroupRecallTime>(kSecSetup, "GroupRecallTime").Save(kSpec, 40),
    Key<&G::nAttackPosionRate>(kSecSetup, "AttackPosionRate").Save(kSpec, 50),
    Key<&G::nAttackPosionTime>(kSecSetup, "AttackPosionTime").Save(kSpec, 60),
    Key<&G::boUserMoveCanDupObj>(kSecSetup, "UserMoveCanDupObj").Rule(R::BoolOne).Save(kSpec, 70),
    Key<&G::boUserMoveCanOnItem>(kSecSetup, "UserMoveCanOnItem").Rule(R::BoolOne).Save(kSpec, 80),
    Key<&G::dwUserMoveTime>(kSecSetup, "UserMoveTime").Save(kSpec, 90),
    Key<&G::nPotionItemAddValue>(kSecSetup, "PotionItemAddValue").Save(kSpec, 100),
};

}  // namespace

// The field in each row is a template argument, so renaming it in TGameConfig stops the build
// until the row follows. The key is plain text that the compiler cannot check: a changed spelling
// builds, but no longer finds the value stored under the old one.
TCfgKeyTable SpecialItemKeys() { return MakeKeyTable("special items", kSpecialItemKeys); }

}  // namespace quarn::cfgkeys
