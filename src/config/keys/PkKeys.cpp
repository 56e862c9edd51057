// Player killing (the PK page) and a player's death (the death page).
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;
using H = THumDropRec;
constexpr TConfigType kPk = nPKControl;
constexpr TConfigType kDie = nHumanDie;

constexpr TCfgKey kPkKeys[] = {
    Key<&G::dwDecPkPointTime>(kSecSetup, "DecPkPointTime").Save(kPk, 10),
    Key<&G::nDecPkPointCount>(kSecSetup, "DecPkPointCount").Save(kPk, 20),
    Key<&G::dwPKFlagTime>(kSecSetup, "PKFlagTime").Save(kPk, 40),
    Key<&G::nKillHumanAddPKPoint>(kSecSetup, "KillHumanAddPKPoint").Save(kPk, 50),
    Key<&G::btPkMiaoRate>(kSecSetup, "PkMiaoRate").Save(kPk, 310),  // a byte: low 8 bits
    Key<&G::boPkMiao>(kSecSetup, "PkMiao").Save(kPk, 270),
    Key<&G::boKillNoCurse>(kSecSetup, "KillNoCurse").Save(kPk, 280),
    Key<&G::bShowHitParry>(kSecSetup, "ShowHitParry").Save(kPk, 290),
    Key<&G::nCurseRate>(kSecSetup, "CurseRate").Save(kPk, 300),
    Key<&G::boPKLevelProtect>(kSecSetup, "PKProtect").Save(kPk, 240),
    Key<&G::nPKProtectLevel>(kSecSetup, "PKProtectLevel").Save(kPk, 250),
    Key<&G::nRedPKProtectLevel>(kSecSetup, "RedPKProtectLevel").Save(kPk, 260),
    Key<&G::nHumanLevelDiffer>(kSecSetup, "HumanLevelDiffer").Save(kPk, 230),
    Key<&G::boKillHumanWinLevel>(kSecSetup, "KillHumanWinLevel").Save(kPk, 150),
    Key<&G::boKilledLostLevel>(kSecSetup, "KilledLostLevel").Save(kPk, 160),
    Key<&G::nKillHumanWinLevel>(kSecSetup, "KillHumanWinLevelPoint").Save(kPk, 170),
    Key<&G::nKilledLostLevel>(kSecSetup, "KilledLostLevelPoint").Save(kPk, 180),
    Key<&G::boKillHumanWinExp>(kSecSetup, "KillHumanWinExp").Save(kPk, 190),
    Key<&G::boKilledLostExp>(kSecSetup, "KilledLostExp").Save(kPk, 200),
    Key<&G::nKillHumanWinExp>(kSecSetup, "KillHumanWinExpPoint").Save(kPk, 210),
    Key<&G::nKillHumanLostExp>(kSecSetup, "KillHumanLostExpPoint").Save(kPk, 220),
    Key<&G::nMedDecPkPoint>(kSecSetup, "MedDecPkPoint").Save(kPk, 30),
    Key<&G::nWartoWar>(kSecSetup, "WartoWar").Save(kPk, 60),
    Key<&G::nWartoWiz>(kSecSetup, "WartoWiz").Save(kPk, 70),
    Key<&G::nWartoTao>(kSecSetup, "WartoTao").Save(kPk, 80),
    Key<&G::nWiztoWar>(kSecSetup, "WiztoWar").Save(kPk, 90),
    Key<&G::nWiztoWiz>(kSecSetup, "WiztoWiz").Save(kPk, 100),
    Key<&G::nWiztoTao>(kSecSetup, "WiztoTao").Save(kPk, 110),
    Key<&G::nTaotoWar>(kSecSetup, "TaotoWar").Save(kPk, 120),
    Key<&G::nTaotoWiz>(kSecSetup, "TaotoWiz").Save(kPk, 130),
    Key<&G::nTaotoTao>(kSecSetup, "TaotoTao").Save(kPk, 140),

    Key<&G::boDieScatterBag>(kSecSetup, "DieScatterBag").Save(kDie, 10),
    Key<&G::boUnDropByMonKill>(kSecSetup, "boUnDropByMonKill").Save(kDie, 20),
    Key<&G::boInsurance>(kSecSetup, "boInsurance").Save(kDie, 30),
    Key<&G::boDieRedScatterBagAll>(kSecSetup, "DieRedScatterBagAll").Save(kDie, 40),
    Key<&G::boDieDropGold>(kSecSetup, "DieDropGold").Save(kDie, 50),
    Key<&G::boKillByHumanDropUseItem>(kSecSetup, "KillByHumanDropUseItem").Save(kDie, 60),
    Key<&G::boKillByMonstDropUseItem>(kSecSetup, "KillByMonstDropUseItem").Save(kDie, 70),
    // Plain reads: a missing key is added only by the death page's save.
    Key<&G::nDropPlayLevel>(kSecSetup, "DropPlayLevel").Rule(TCfgRule::ReadOnly).Save(kDie, 80),
    Key<&G::nHumMaxDropCount>(kSecSetup, "HumMaxDropCount").Rule(TCfgRule::ReadOnly).Save(kDie, 90),
    Key<&G::nHumBagMaxDropCount>(kSecSetup, "HumBagMaxDropCount").Rule(TCfgRule::ReadOnly).Save(kDie, 100),
    // Drop rows 1..6, row by row: EquipQualityLow1, EquipQualityHigh1, ... EquipQualityLow2...
    Row<&G::arrHumDrop, &H::nEquipQualityLow>(kSecArrHumDrop, "EquipQualityLow").Range(1, 6).Interleaved().Save(kDie, 150),
    Row<&G::arrHumDrop, &H::nEquipQualityHigh>(kSecArrHumDrop, "EquipQualityHigh").Range(1, 6).Interleaved().Save(kDie, 150),
    Row<&G::arrHumDrop, &H::nEquipQualityDropRate>(kSecArrHumDrop, "EquipQualityDropRate").Range(1, 6).Interleaved().Save(kDie, 150),
    Row<&G::arrHumDrop, &H::nEquipQualityDropRedRate>(kSecArrHumDrop, "EquipQualityDropRedRate").Range(1, 6).Interleaved().Save(kDie, 150),
    Row<&G::arrHumDrop, &H::nBagQualityDropRate>(kSecArrHumDrop, "BagQualityDropRate").Range(1, 6).Interleaved().Save(kDie, 150),
    Row<&G::arrHumDrop, &H::nBagQualityDropRedRate>(kSecArrHumDrop, "BagQualityDropRedRate").Range(1, 6).Interleaved().Save(kDie, 150),
    Key<&G::BoDieToHome>(kSecSetup, "DieToHome").Save(kDie, 110),
    Key<&G::nDieToHomeMinu>(kSecSetup, "DieToHomeMinu").Save(kDie, 120),
    Key<&G::BoQDRDieToHome>(kSecSetup, "BoQDRDieToHome").Save(kDie, 130),
    Key<&G::nQDRDieToHomeMinu>(kSecSetup, "QDRDieToHomeMinu").Save(kDie, 140),
};
}  // namespace

TCfgKeyTable PkKeys() { return MakeKeyTable("player killing and death", kPkKeys); }

}  // namespace quarn::cfgkeys
