// The warrior's skills (the skill group nMagicSkill).
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"
#include "config/keys/MagicSkillOrder.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;

// Two fields stand here twice. boGroupMbAttackPlayObject and boGroupMbAttackBaoBao are loaded from
// their GroupMbAttack keys, while the LionsRoar rows only write them out again. With
// GroupMbAttackPlayObject=1 and LionsRoarCanHum=0 in the file, the field follows the first key,
// and the next save brings the second into line. Dropping WriteOnly would let two keys set one
// field. The quoted strings are the names in the settings file and may differ from the field, as
// ElementQrn does from nElementQrn2; changing a string cuts off the values administrators already
// have, while renaming a field does not.
constexpr TCfgKey kWarriorSkillKeys[] = {
    MagicSkill(Key<&G::boDisableFirehitShowInfo>(kSecSetup, "DisableFirehitShowInfo")),
    MagicSkill(Key<&G::boDisableDoubleLYhit>(kSecSetup, "DisableDoubleLYhit")),
    MagicSkill(Key<&G::boDisableDoubleXKhit>(kSecSetup, "DisableDoubleXKhit")),
    MagicSkill(Key<&G::boDisableDoubleZRhit>(kSecSetup, "DisableDoubleZRhit")),
    MagicSkill(Key<&G::nElementPHLY>(kSecSetup, "ElementPHLY")),
    MagicSkill(Arr<&G::nElementQrn2>(kSecSetup, "ElementQrn")),
    MagicSkill(Key<&G::nElementPHLH>(kSecSetup, "ElementPHLH")),
    MagicSkill(Key<&G::nElementPHXK>(kSecSetup, "ElementPHXK")),
    MagicSkill(Key<&G::nElementPHBY>(kSecSetup, "ElementPHBY")),
    MagicSkill(Key<&G::nElementPHGS>(kSecSetup, "ElementPHGS")),
    MagicSkill(Key<&G::nElementPHCS>(kSecSetup, "ElementPHCS")),
    MagicSkill(Key<&G::nElementPHKD>(kSecSetup, "ElementPHKD")),
    MagicSkill(Key<&G::nKaiTianAct>(kSecSetup, "KaiTianAct")),
    MagicSkill(Key<&G::nKaiTianThumpRate>(kSecSetup, "KaiTianThumpRate")),
    MagicSkill(Key<&G::nKaiTianThumpAct>(kSecSetup, "KaiTianThumpAct")),
    MagicSkill(Key<&G::nLionsRoarRange>(kSecSetup, "LionsRoarRange")),
    MagicSkill(Key<&G::nLionsRoarTime>(kSecSetup, "LionsRoarTime")),
    MagicSkill(Key<&G::bLionsRoarNoCanLevel>(kSecSetup, "LionsRoarNoCanLevel")),
    MagicSkill(Key<&G::nCrossMoonAct>(kSecSetup, "CrossMoonAct")),
    MagicSkill(Key<&G::bMotaeboStone>(kSecSetup, "bMotaeboStone")),
    MagicSkill(Key<&G::nMotaeboStoneRate>(kSecSetup, "nMotaeboStoneRate")),
    MagicSkill(Key<&G::nMotaeboStoneTime>(kSecSetup, "nMotaeboStoneTime")),
    MagicSkill(Key<&G::nDecACRate>(kSecSetup, "nDecACRate")),
    MagicSkill(Key<&G::bDeDingAllowPK>(kSecSetup, "bDeDingAllowPK")),
    MagicSkill(Key<&G::boGroupMbAttackPlayObject>(kSecSetup, "GroupMbAttackPlayObject").Rule(kBoolOne)),
    MagicSkill(Key<&G::boGroupMbAttackBaoBao>(kSecSetup, "GroupMbAttackBaoBao").Rule(kBoolOne)),
    // The same two flags under the keys of the lion's roar page; never read.
    MagicSkill(Key<&G::boGroupMbAttackPlayObject>(kSecSetup, "LionsRoarCanHum").Rule(TCfgRule::WriteOnly)),
    MagicSkill(Key<&G::boGroupMbAttackBaoBao>(kSecSetup, "LionsRoarCanSlave").Rule(TCfgRule::WriteOnly)),
    MagicSkill(Key<&G::bKillInTenStepStone>(kSecSetup, "bKillInTenStepStone").Rule(kBoolOne)),
    MagicSkill(Key<&G::nKillInTenStepStoneRate>(kSecSetup, "nKillInTenStepStoneRate")),
    MagicSkill(Key<&G::nKillInTenStepStoneTime>(kSecSetup, "nKillInTenStepStoneTime")),
    MagicSkill(Key<&G::bKillInTenStepStoneLowLevel>(kSecSetup, "bKillInTenStepStoneLowLevel").Rule(kBoolOne)),
    MagicSkill(Key<&G::nKillInTenStepPowerRate>(kSecSetup, "nKillInTenStepPowerRate")),
    MagicSkill(Key<&G::nKillInTenStepMoveRange>(kSecSetup, "nKillInTenStepMoveRange")),
    MagicSkill(Key<&G::nKillInTenStepActRange>(kSecSetup, "nKillInTenStepActRange")),
    MagicSkill(Key<&G::bKillInTenStepUnThroughBarrier>(kSecSetup, "bKillInTenStepUnThroughBarrier").Rule(kBoolOne)),
    MagicSkill(Key<&G::bKillInTenStepUnThroughNPC>(kSecSetup, "bKillInTenStepUnThroughNPC").Rule(kBoolOne)),
    MagicSkill(Key<&G::bKillInTenStepUnThroughGuard>(kSecSetup, "bKillInTenStepUnThroughGuard").Rule(kBoolOne)),
    MagicSkill(Key<&G::bKillInTenStepUnThroughPlay>(kSecSetup, "bKillInTenStepUnThroughPlay").Rule(kBoolOne)),
    MagicSkill(Key<&G::bKillInTenStepSlient>(kSecSetup, "bKillInTenStepSlient").Rule(kBoolOne)),
    MagicSkill(Key<&G::bSeizeDragonSeizePlayer>(kSecSetup, "bSeizeDragonSeizePlayer").Rule(kBoolOne)),
    MagicSkill(Key<&G::bSeizeDragonForbidInSafe>(kSecSetup, "bSeizeDragonForbidInSafe").Rule(kBoolOne)),
    MagicSkill(Key<&G::bSeizeDragonLowLevel>(kSecSetup, "bSeizeDragonLowLevel").Rule(kBoolOne)),
    MagicSkill(Key<&G::bSeizeDragonLowReLevel>(kSecSetup, "bSeizeDragonLowReLevel").Rule(kBoolOne)),
    MagicSkill(Key<&G::bSeizeDragonSlient>(kSecSetup, "bSeizeDragonSlient").Rule(kBoolOne)),
    MagicSkill(Key<&G::boLimitSwordLong>(kSecSetup, "LimitSwordLong")),
    MagicSkill(Key<&G::btSwordLongPowerRange>(kSecSetup, "SwordLongPowerRange").Saturate()),
    MagicSkill(Key<&G::boDisableDoubleFirehit>(kSecSetup, "DisableDoubleFirehit")),
    MagicSkill(Key<&G::bocbSwordNoAC>(kSecSetup, "cbSwordNoAC")),
    MagicSkill(Key<&G::bocbSwordNoACEx>(kSecSetup, "cbSwordNoACEx")),
    MagicSkill(Key<&G::nActorLockTime>(kSecSetup, "ActorLockTime")),
    MagicSkill(Key<&G::bDisableMotaeboSameLv>(kSecSetup, "DisableMotaeboSameLv")),
    MagicSkill(Key<&G::bDisableMotaeboSameZs>(kSecSetup, "DisableMotaeboSameZs")),
    MagicSkill(Key<&G::bDisableMotaeboHint>(kSecSetup, "DisableMotaeboHint")),
    MagicSkill(Key<&G::bDisableMotaeboSameLvEX>(kSecSetup, "DisableMotaeboSameLvEX")),
    MagicSkill(Key<&G::bDisableMotaeboSameZsEX>(kSecSetup, "DisableMotaeboSameZsEX")),
    MagicSkill(Key<&G::bDisableMotaeboHintEX>(kSecSetup, "DisableMotaeboHintEX")),
};
}  // namespace

// Rows become part of the warrior's table by standing in the array above; nothing has to be added
// here. Each row names its field as a template argument, so a field that is removed or renamed in
// TGameConfig stops the build instead of failing at run time. When adding a flag, choose its
// neighbour with care: some rows carry Rule(kBoolOne), as bKillInTenStepStone does, and others,
// such as LimitSwordLong, do not, so the flags are not all declared alike. A number may need a
// modifier too, as SwordLongPowerRange has Saturate().
TCfgKeyTable WarriorSkillKeys() { return MakeKeyTable("warrior skills", kWarriorSkillKeys); }

}  // namespace quarn::cfgkeys
