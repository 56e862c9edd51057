// The wizard's spells (the skill group nMagicSkill; the ice wall's rate is
// written by the monster page, nMonSet).
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"
#include "config/keys/MagicSkillOrder.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;

// One row is not wrapped in MagicSkill(): nIceCrossRate names its group and place itself, nMonSet
// and kMonSetOrderIceCrossRate. It stands here so that the wizard's values are found together, but
// it is saved with the monster page's group. Wrapping it like its neighbours would move it to the
// skill group and change which page writes it. Key strings are the file's own names and need not
// match the field: nMagTammingHPRate is kept under MagTammingTargetHPRate, so search for both when
// tracing a setting.
constexpr TCfgKey kWizardSkillKeys[] = {
    MagicSkill(Key<&G::nMagTurnUndeadLevel>(kSecSetup, "MagTurnUndeadLevel")),
    MagicSkill(Key<&G::nMagTammingLevel>(kSecSetup, "MagTammingLevel")),
    MagicSkill(Key<&G::nMagTammingTargetLevel>(kSecSetup, "MagTammingTargetLevel")),
    MagicSkill(Key<&G::nMagTammingHPRate>(kSecSetup, "MagTammingTargetHPRate")),
    MagicSkill(Key<&G::nMagTammingCount>(kSecSetup, "MagTammingCount")),
    MagicSkill(Key<&G::nYouhuoRoyaltyRateEX>(kSecSetup, "YouhuoRoyaltyRateEX")),
    MagicSkill(Key<&G::nMabMabeHitRandRate>(kSecSetup, "MabMabeHitRandRate")),
    MagicSkill(Key<&G::nMabMabeHitMinLvLimit>(kSecSetup, "MabMabeHitMinLvLimit")),
    MagicSkill(Key<&G::nMabMabeHitSucessRate>(kSecSetup, "MabMabeHitSucessRate")),
    MagicSkill(Key<&G::nMabMabeHitMabeTimeRate>(kSecSetup, "MabMabeHitMabeTimeRate")),
    MagicSkill(Key<&G::nLxhyAct>(kSecSetup, "LxhyAct")),
    MagicSkill(Key<&G::nLxhyRange>(kSecSetup, "LxhyRange")),
    MagicSkill(Key<&G::bMagPushSamelv>(kSecSetup, "bMagPushSamelv")),
    MagicSkill(Key<&G::nFireCrossTime>(kSecSetup, "nFireCrossTime")),
    MagicSkill(Key<&G::nFireCrossRate>(kSecSetup, "nFireCrossRate")),
    MagicSkill(Key<&G::boDisableInSafeZoneFireCross>(kSecSetup, "DisableInSafeZoneFireCross").Rule(kBoolOne)),
    MagicSkill(Key<&G::boCloseFireCrossOnLeaveMap>(kSecSetup, "CloseFireCrossOnLeaveMap").Rule(kBoolOne)),
    Key<&G::nIceCrossRate>(kSecSetup, "nIceCrossRate").Save(nMonSet, kMonSetOrderIceCrossRate),
    MagicSkill(Key<&G::bYJSCheced>(kSecSetup, "bYJSCheced").Rule(kBoolOne)),
    MagicSkill(Key<&G::nIceSicklePower>(kSecSetup, "nIceSicklePower")),
    MagicSkill(Key<&G::nIceSickleRange>(kSecSetup, "nIceSickleRange")),
    MagicSkill(Key<&G::nIceSickleFrozenRate>(kSecSetup, "nIceSickleFrozenRate")),
    MagicSkill(Key<&G::nIceSickleFrozenTime>(kSecSetup, "nIceSickleFrozenTime")),
    MagicSkill(Key<&G::bIceSickleFrozenLowLevel>(kSecSetup, "bIceSickleFrozenLowLevel").Rule(kBoolOne)),
    MagicSkill(Key<&G::bIceSickleSlient>(kSecSetup, "bIceSickleSlient").Rule(kBoolOne)),
    MagicSkill(Key<&G::nFrostRainAttackRange>(kSecSetup, "FrostRainAttackRange")),
    MagicSkill(Key<&G::nFrostRainCoolRate>(kSecSetup, "FrostRainCoolRate")),
    MagicSkill(Key<&G::nFrostRainCoolTime>(kSecSetup, "FrostRainCoolTime")),
    MagicSkill(Key<&G::nFrostRainDamageRate>(kSecSetup, "FrostRainDamageRate")),
    MagicSkill(Key<&G::boFrostRainLevelLimit>(kSecSetup, "FrostRainLevelLimit")),
    MagicSkill(Key<&G::bFrostRainSlient>(kSecSetup, "FrostRainSlient")),
    MagicSkill(Key<&G::nFireBoomRage>(kSecSetup, "FireBoomRage")),
    MagicSkill(Key<&G::nSnowWindRange>(kSecSetup, "SnowWindRange")),
    MagicSkill(Key<&G::nSnowWindPower>(kSecSetup, "SnowWindPower")),
    MagicSkill(Key<&G::nElecBlizzardRange>(kSecSetup, "ElecBlizzardRange")),
    MagicSkill(Key<&G::boEBQrn2Mode>(kSecSetup, "EBQrn2Mode")),
    MagicSkill(Key<&G::boFullMF>(kSecSetup, "FullMF")),
    MagicSkill(Key<&G::boShowHZ>(kSecSetup, "ShowHZ")),
    MagicSkill(Key<&G::nFenshenCnt>(kSecSetup, "FenshenCnt")),
    MagicSkill(Key<&G::nFenshenTime>(kSecSetup, "FenshenTime")),
};
}  // namespace

// Hands out all the rows above, the ice wall's included, so this table is not the same thing as
// one save group: the group is a property of the row, not of the table that holds it. Code that
// needs the group of a key has to take it from the row. The text "wizard skills" is the table's
// name and differs from those of the time and warrior tables, which keeps the three apart.
TCfgKeyTable WizardSkillKeys() { return MakeKeyTable("wizard skills", kWizardSkillKeys); }

}  // namespace quarn::cfgkeys
