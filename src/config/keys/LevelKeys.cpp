// Levels and experience (group nLevelExp) and the per-level growth by job
// (group nHumLevelUpAbil).
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;
constexpr TConfigType kExp = nLevelExp;
constexpr TConfigType kAbil = nHumLevelUpAbil;

constexpr TCfgKey kLevelKeys[] = {
    Key<&G::nMaxLevel>(kSecSetup, "MaxLevel").Save(kExp, 110),
    Key<&G::nKillAnimalExp>(kSecSetup, "KillAnimalExp").Save(kExp, 120),
    Key<&G::boChangeExp>(kSecSetup, "ChangeExp").Save(kExp, 130),
    // The guild's experience divides by this (times 10,000).
    Key<&G::nGuildExpRate>(kSecSetup, "GuildExpRate").AtLeast(1).Save(kExp, 230),
    Key<&G::nGuildContriRate>(kSecSetup, "GuildContriRate").Save(kExp, 240),
    Key<&G::bGuildExpOnlyMon>(kSecSetup, "GuildExpOnlyMon").Save(kExp, 250),
    Key<&G::bGuildLevelupAuto>(kSecSetup, "GuildLevelupAuto").Save(kExp, 260),
    // Stored as a number of which only 1 is true; a missing key is written 0.
    Key<&G::boNewGroupGetExp>(kSecSetup, "NewGroupGetExp").Rule(TCfgRule::BoolOne).WriteValue(0).Save(kExp, 180),

    // Growth by job, read right after the group switch. The Level_ values
    // are divisors (levels per step): kept at least 1.
    Key<&G::boHumLevelAbil>(kSecSetup, "HumLevelAbil").Save(kAbil, 10),
    Key<&G::nHumLevelAbil>(kSecSetup, "nHumLevelAbil").Save(kAbil, 20),
    Key<&G::nWarLvBaseHp>(kSecSetup, "WarLvBaseHp").Save(kAbil, 30),
    Key<&G::nWarLvBaseMp>(kSecSetup, "WarLvBaseMp").Save(kAbil, 40),
    Key<&G::nWarLvAddHp>(kSecSetup, "WarLvAddHp").Save(kAbil, 50),
    Key<&G::nWarLvAddMp>(kSecSetup, "WarLvAddMp").Save(kAbil, 60),
    Key<&G::nWarLevel_Dc>(kSecSetup, "WarLevel_Dc").AtLeast(1).Save(kAbil, 70),
    Key<&G::nWar_Dc>(kSecSetup, "War_Dc").Save(kAbil, 80),
    Key<&G::nWarLevel_Mac>(kSecSetup, "WarLevel_Mac").AtLeast(1).Save(kAbil, 90),
    Key<&G::nWar_Mac>(kSecSetup, "War_Mac").Save(kAbil, 100),
    Key<&G::nWarLevel_Ac>(kSecSetup, "WarLevel_Ac").AtLeast(1).Save(kAbil, 110),
    Key<&G::nWar_Ac>(kSecSetup, "War_Ac").Save(kAbil, 120),
    Key<&G::nWizLvBaseHp>(kSecSetup, "WizLvBaseHp").Save(kAbil, 130),
    Key<&G::nWizLvBaseMp>(kSecSetup, "WizLvBaseMp").Save(kAbil, 140),
    Key<&G::nWizLvAddHp>(kSecSetup, "WizLvAddHp").Save(kAbil, 150),
    Key<&G::nWizLvAddMp>(kSecSetup, "WizLvAddMp").Save(kAbil, 160),
    Key<&G::nWizLevel_Mc>(kSecSetup, "WizLevel_Mc").AtLeast(1).Save(kAbil, 170),
    Key<&G::nWiz_Mc>(kSecSetup, "Wiz_Mc").Save(kAbil, 180),
    Key<&G::nWizLevel_Mac>(kSecSetup, "WizLevel_Mac").AtLeast(1).Save(kAbil, 190),
    Key<&G::nWiz_Mac>(kSecSetup, "Wiz_Mac").Save(kAbil, 200),
    Key<&G::nWizLevel_Ac>(kSecSetup, "WizLevel_Ac").AtLeast(1).Save(kAbil, 210),
    Key<&G::nWiz_Ac>(kSecSetup, "Wiz_Ac").Save(kAbil, 220),
    Key<&G::nTaoLvBaseHp>(kSecSetup, "TaoLvBaseHp").Save(kAbil, 230),
    Key<&G::nTaoLvBaseMp>(kSecSetup, "TaoLvBaseMp").Save(kAbil, 240),
    Key<&G::nTaoLvAddHp>(kSecSetup, "TaoLvAddHp").Save(kAbil, 250),
    Key<&G::nTaoLvAddMp>(kSecSetup, "TaoLvAddMp").Save(kAbil, 260),
    Key<&G::nTaoLevel_Dc>(kSecSetup, "TaoLevel_Dc").AtLeast(1).Save(kAbil, 270),
    Key<&G::nTao_Dc>(kSecSetup, "Tao_Dc").Save(kAbil, 280),
    Key<&G::nTaoLevel_Sc>(kSecSetup, "TaoLevel_Sc").AtLeast(1).Save(kAbil, 290),
    Key<&G::nTao_Sc>(kSecSetup, "Tao_Sc").Save(kAbil, 300),
    Key<&G::nTaoLevel_Mac>(kSecSetup, "TaoLevel_Mac").AtLeast(1).Save(kAbil, 310),
    Key<&G::nTao_Mac>(kSecSetup, "Tao_Mac").Save(kAbil, 320),
    Key<&G::nTaoLevel_Ac>(kSecSetup, "TaoLevel_Ac").AtLeast(1).Save(kAbil, 330),
    Key<&G::nTao_Ac>(kSecSetup, "Tao_Ac").Save(kAbil, 340),

    Key<&G::nLevelUpBatch>(kSecSetup, "LevelUpBatch").Save(kExp, 10),
    Key<&G::nLevelDiff1>(kSecSetup, "LevelDiff1").Save(kExp, 20),
    Key<&G::nLevelDiff2>(kSecSetup, "LevelDiff2").Save(kExp, 30),
    Key<&G::nLvDiffPer1>(kSecSetup, "LvDiffPer1").Save(kExp, 40),
    Key<&G::nLvDiffPer2>(kSecSetup, "LvDiffPer2").Save(kExp, 50),
    Key<&G::nLvDiffPer3>(kSecSetup, "LvDiffPer3").Save(kExp, 60),
    Key<&G::nGroupKillMonDis>(kSecSetup, "GroupKillMonDis").Save(kExp, 70),
    Key<&G::nGroupAddHPDis>(kSecSetup, "GroupAddHPDis").Save(kExp, 80),
    Key<&G::nLvDiffDownPer1>(kSecSetup, "LvDiffDownPer1").Save(kExp, 90),
    Key<&G::nLvDiffDownPer2>(kSecSetup, "LvDiffDownPer2").Save(kExp, 100),
    Key<&G::nGroupExp3Cnt>(kSecSetup, "GroupExp3Cnt").Save(kExp, 140),
    Key<&G::nGroupExp6Cnt>(kSecSetup, "GroupExp6Cnt").Save(kExp, 150),
    Key<&G::nGroupExp9Cnt>(kSecSetup, "GroupExp9Cnt").Save(kExp, 160),
    Key<&G::nGroupExp11Cnt>(kSecSetup, "GroupExp11Cnt").Save(kExp, 170),
    Key<&G::nGroupHpAdd3Cnt>(kSecSetup, "GroupHpAdd3Cnt").Save(kExp, 190),
    Key<&G::nGroupHpAdd6Cnt>(kSecSetup, "GroupHpAdd6Cnt").Save(kExp, 200),
    Key<&G::nGroupHpAdd9Cnt>(kSecSetup, "GroupHpAdd9Cnt").Save(kExp, 210),
    Key<&G::nGroupHpAdd11Cnt>(kSecSetup, "GroupHpAdd11Cnt").Save(kExp, 220),
};
}  // namespace

TCfgKeyTable LevelKeys() { return MakeKeyTable("levels and experience", kLevelKeys); }

}  // namespace quarn::cfgkeys
