// Magic settings of every job (the skill group nMagicSkill).
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"
#include "config/keys/MagicSkillOrder.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;

constexpr TCfgKey kMagicCommonKeys[] = {
    MagicSkill(Key<&G::nMagicAttackRage>(kSecSetup, "MagicAttackRage")),
    MagicSkill(Key<&G::nShieldTime>(kSecSetup, "ShieldTime")),
    MagicSkill(Key<&G::nShieldCD>(kSecSetup, "ShieldCD")),
    MagicSkill(Key<&G::nShieldDecAct>(kSecSetup, "ShieldDecAct")),
    MagicSkill(Key<&G::nFenshenView>(kSecSetup, "FenshenView")),
    MagicSkill(Key<&G::boMagNoCheckxy>(kSecSetup, "boMagNoCheckxy")),
    MagicSkill(Key<&G::bSkillAutoLevelUp>(kSecSetup, "SkillAutoLevelUp")),
    MagicSkill(Key<&G::nSkillAutoLevelUpMax>(kSecSetup, "SkillAutoLevelUpMax").Saturate()),
    MagicSkill(Key<&G::boMagNoCanHitTarget>(kSecSetup, "boMagNoCanHitTarget")),
    MagicSkill(Key<&G::boMagAddAccuracy>(kSecSetup, "boMagAddAccuracy")),
    MagicSkill(Key<&G::bPushHorse>(kSecSetup, "PushHorse")),
    MagicSkill(Key<&G::necdReturnTime>(kSecSetup, "cdReturnTime")),
    MagicSkill(Key<&G::nMagicAddRate>(kSecSetup, "MagicAddRate")),
    MagicSkill(Key<&G::nShieldBrokenRate>(kSecSetup, "ShieldBrokenRate")),
    MagicSkill(Key<&G::nShieldUseRate>(kSecSetup, "ShieldUseRate")),
    MagicSkill(Key<&G::bCSBrokenShield>(kSecSetup, "bCSBrokenShield")),
    MagicSkill(Key<&G::bLHBrokenShield>(kSecSetup, "bLHBrokenShield")),
    MagicSkill(Key<&G::bKTBrokenShield>(kSecSetup, "bKTBrokenShield")),
    MagicSkill(Key<&G::bZRBrokenShield>(kSecSetup, "bZRBrokenShield")),
    MagicSkill(Key<&G::boStopMessageSend>(kSecSetup, "StopMessageSend")),
    MagicSkill(Key<&G::boSkillReadyTips>(kSecSetup, "SkillReadyTips")),
    // A plain read: a missing key stays missing until the group is saved.
    MagicSkill(Key<&G::nUseAmuletType>(kSecSetup, "UseAmuletType").Rule(TCfgRule::ReadOnly)),
    MagicSkill(Key<&G::boForBidMonsterSafeAreaPk>(kSecSetup, "ForBidMonsterSafeAreaPk")),
};
}  // namespace

TCfgKeyTable MagicCommonKeys() { return MakeKeyTable("common magic", kMagicCommonKeys); }

}  // namespace quarn::cfgkeys
