// The taoist's spells (the skill group nMagicSkill).
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"
#include "config/keys/MagicSkillOrder.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;

// Maps the settings of the taoist's spells to their keys in kSecSetup, and TaoistSkillKeys returns
// them as one table. No row has a Save of its own: each goes through MagicSkill, which ties it to
// the skill group that the summoning table uses too. A new row left outside that wrapper would be
// loaded but not saved with the group.
constexpr TCfgKey kTaoistSkillKeys[] = {
    MagicSkill(Key<&G::nCloakBaseTime>(kSecSetup, "CloakBaseTime")),
    MagicSkill(Key<&G::nCloaklevelAddTime>(kSecSetup, "CloaklevelAddTime")),
    MagicSkill(Key<&G::nAttPowerCloakUp>(kSecSetup, "AttPowerCloakUp")),
    MagicSkill(Key<&G::nAttPowerUp>(kSecSetup, "AttPowerUp")),
    MagicSkill(Key<&G::bYYbreakProc>(kSecSetup, "YYBreakProc")),
    MagicSkill(Key<&G::nMagSuckHpRate>(kSecSetup, "MagSuckHpRate")),
    MagicSkill(Key<&G::wMagWjBaseTime>(kSecSetup, "MagWjBaseTime").Saturate()),
    MagicSkill(Key<&G::wMagWjAddTime>(kSecSetup, "MagWjAddTime").Saturate()),
    MagicSkill(Key<&G::wMagWjPowerRate>(kSecSetup, "MagWjPowerRate").Saturate()),
    MagicSkill(Key<&G::wMagWjAddPower>(kSecSetup, "MagWjAddPower").Saturate()),
    MagicSkill(Key<&G::nAmuletPower>(kSecSetup, "AmuletPower")),
    MagicSkill(Key<&G::nDeathEyePower>(kSecSetup, "nDeathEyePower")),
    MagicSkill(Key<&G::nDeathEyeFirePower>(kSecSetup, "nDeathEyeFirePower")),
    MagicSkill(Key<&G::nDeathEyeFireTime>(kSecSetup, "nDeathEyeFireTime")),
    MagicSkill(Key<&G::nDeathEyePowder>(kSecSetup, "nDeathEyePowder")),
    MagicSkill(Key<&G::nDeathEyePoisonPower>(kSecSetup, "nDeathEyePoisonPower")),
    MagicSkill(Key<&G::nDeathEyePoisonTime>(kSecSetup, "nDeathEyePoisonTime")),
    MagicSkill(Key<&G::bDeathEyeSlient>(kSecSetup, "bDeathEyeSlient").Rule(kBoolOne)),
    MagicSkill(Key<&G::nSplitAmuletPower>(kSecSetup, "nSplitAmuletPower")),
    MagicSkill(Key<&G::nSplitAmuletSet>(kSecSetup, "nSplitAmuletSet")),
    MagicSkill(Key<&G::nSplitAmuletDecay>(kSecSetup, "nSplitAmuletDecay")),
    MagicSkill(Key<&G::nSplitAmuletReboundCount>(kSecSetup, "nSplitAmuletReboundCount")),
    MagicSkill(Key<&G::bSplitAmuletSlient>(kSecSetup, "bSplitAmuletSlient").Rule(kBoolOne)),
    MagicSkill(Key<&G::bSkill121NoThrough>(kSecSetup, "Skill121NoThrough")),
};
}  // namespace

// Rules differ between rows that look alike. The two Slient switches have kBoolOne, while
// YYBreakProc and Skill121NoThrough have no rule, and Saturate is set on the four MagWj rows
// alone. A row copied as a pattern brings its rule along, so choose the one whose field behaves
// the same way.
TCfgKeyTable TaoistSkillKeys() { return MakeKeyTable("taoist skills", kTaoistSkillKeys); }

}  // namespace quarn::cfgkeys
