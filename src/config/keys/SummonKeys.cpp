// Summoned creatures: base names and counts, the four level tables (row
// by row), the angel's switches and the limits of every summoned creature.
#include "config/CfgReader.h"
#include "config/ConfigRegistry.h"
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"
#include "config/keys/MagicSkillOrder.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;
using RM = TRecallMigic;
constexpr TConfigType kMs = nMagicSkill;

// The divine beast's and the angel's row names: read with the creature's
// base name as default and never written back, so a row without a name
// takes the base name at every load.
void ReadRowName(TCfgReader& r, const TCfgKeyRef& ref, TGameConfig& c, const std::string& base) {
  *static_cast<std::string*>(ref.Field(c)) = r.ReadString(ref.desc->section, ref.name, base);
}
void ReadDragonRowName(TCfgReader& r, const TCfgKeyRef& ref, TGameConfig& c) { ReadRowName(r, ref, c, c.sDragon); }
void ReadAngleRowName(TCfgReader& r, const TCfgKeyRef& ref, TGameConfig& c) { ReadRowName(r, ref, c, c.sAngel); }

// Each row table is one run walked row by row. The group writes a row's
// name first; the name lies in [Names] and the numbers in [Setup], so the
// order of the reads within each section is that of the load as well.
constexpr TCfgKey kSummonKeys[] = {
    MagicSkill(Key<&G::sSkeleton>(kSecNames, "Skeleton").Short(14)),
    MagicSkill(Key<&G::sDragon>(kSecNames, "Dragon").Short(14)),
    Key<&G::sDragon1>(kSecNames, "Dragon1").Short(14),
    MagicSkill(Key<&G::sAngel>(kSecNames, "Angel").Short(14)),
    MagicSkill(Key<&G::nSkeletonCount>(kSecSetup, "SkeletonCount")),
    Row<&G::SkeletonArray, &RM::sMonName>(kSecNames, "Skeleton").Interleaved(1).Save(kMs, kMagicSkillSkeletonRows),
    Row<&G::SkeletonArray, &RM::nHumLevel>(kSecSetup, "SkeletonHumLevel").Interleaved(1).Save(kMs, kMagicSkillSkeletonRows),
    Row<&G::SkeletonArray, &RM::nCount>(kSecSetup, "SkeletonCount").Interleaved(1).Save(kMs, kMagicSkillSkeletonRows),
    Row<&G::SkeletonArray, &RM::nLevel>(kSecSetup, "SkeletonLevel").Interleaved(1).Save(kMs, kMagicSkillSkeletonRows),
    MagicSkill(Key<&G::sSuperSkeleton>(kSecNames, "SuperSkeleton").Short(14)),
    MagicSkill(Key<&G::nSuperSkeletonCount>(kSecSetup, "SuperSkeletonCount")),
    MagicSkill(Key<&G::nSuperBoneFammDcEx>(kSecSetup, "SuperBoneFammDcEx")),
    Row<&G::SuperSkeletonArray, &RM::sMonName>(kSecNames, "SuperSkeleton").Interleaved(2).Save(kMs, kMagicSkillSuperSkeletonRows),
    Row<&G::SuperSkeletonArray, &RM::nHumLevel>(kSecSetup, "SuperSkeletonHumLevel").Interleaved(2).Save(kMs, kMagicSkillSuperSkeletonRows),
    Row<&G::SuperSkeletonArray, &RM::nCount>(kSecSetup, "SuperSkeletonCount").Interleaved(2).Save(kMs, kMagicSkillSuperSkeletonRows),
    Row<&G::SuperSkeletonArray, &RM::nLevel>(kSecSetup, "SuperSkeletonLevel").Interleaved(2).Save(kMs, kMagicSkillSuperSkeletonRows),
    MagicSkill(Key<&G::nDragonCount>(kSecSetup, "DragonCount")),
    Row<&G::DragonArray, &RM::sMonName>(kSecNames, "SinSuName").CustomRead(&ReadDragonRowName).Interleaved(3)
        .Save(kMs, kMagicSkillDragonRows, TCfgForm::NonEmpty),
    Row<&G::DragonArray, &RM::nHumLevel>(kSecSetup, "DragonHumLevel").Interleaved(3).Save(kMs, kMagicSkillDragonRows),
    Row<&G::DragonArray, &RM::nCount>(kSecSetup, "DragonCount").Interleaved(3).Save(kMs, kMagicSkillDragonRows),
    Row<&G::DragonArray, &RM::nLevel>(kSecSetup, "DragonLevel").Interleaved(3).Save(kMs, kMagicSkillDragonRows),
    MagicSkill(Key<&G::nAngelCount>(kSecSetup, "AngleCount")),
    MagicSkill(Key<&G::nAngelDamageRate>(kSecSetup, "AngelDamageRate")),
    MagicSkill(Key<&G::nAngelPowermultiple>(kSecSetup, "AngelPowermultiple")),
    MagicSkill(Key<&G::nAngleUseTime>(kSecSetup, "AngleUseTime")),
    MagicSkill(Key<&G::boDisableAngleHint>(kSecSetup, "DisableAngleHint")),
    // A missing key turns the switch on, whatever the field holds.
    MagicSkill(Key<&G::boAngleTogetherAttack>(kSecSetup, "AngleTogetherAttack").WriteValue(1)),
    MagicSkill(Key<&G::boAngleReaptCallBack>(kSecSetup, "AngleReaptCallBack").WriteValue(1)),
    Row<&G::AngleArray, &RM::sMonName>(kSecNames, "AngleName").CustomRead(&ReadAngleRowName).Interleaved(4)
        .Save(kMs, kMagicSkillAngleRows, TCfgForm::NonEmpty),
    Row<&G::AngleArray, &RM::nHumLevel>(kSecSetup, "AngleHumLevel").Interleaved(4).Save(kMs, kMagicSkillAngleRows),
    Row<&G::AngleArray, &RM::nCount>(kSecSetup, "AngleCount").Interleaved(4).Save(kMs, kMagicSkillAngleRows),
    Row<&G::AngleArray, &RM::nLevel>(kSecSetup, "AngleLevel").Interleaved(4).Save(kMs, kMagicSkillAngleRows),
    MagicSkill(Key<&G::nBoneFammDcEx>(kSecSetup, "BoneFammDcEx")),
    Key<&G::nAngelDcEx>(kSecSetup, "AngelDcEx"),
    MagicSkill(Key<&G::nBBRecallRange>(kSecSetup, "BBRecallRange")),
    MagicSkill(Key<&G::nBBkindNum>(kSecSetup, "BBkindNum")),
};
}  // namespace

TCfgKeyTable SummonKeys() { return MakeKeyTable("summoned creatures", kSummonKeys); }

}  // namespace quarn::cfgkeys
