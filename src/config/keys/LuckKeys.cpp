// The lottery, the prayer effect, weapon luck and the spirit-effect
// identifiers; the per-job level values of HP and MP (written only when
// missing at load).
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;
using R = TCfgRule;
constexpr TConfigType kLot = nLotteryControl;
constexpr TConfigType kLuck = nMakeLuckControl;

constexpr TCfgKey kLuckKeys[] = {
    Key<&G::nWinLottery1Min>(kSecSetup, "WinLottery1Min").Save(kLot, 70),
    Key<&G::nWinLottery1Max>(kSecSetup, "WinLottery1Max").Save(kLot, 80),
    Key<&G::nWinLottery2Min>(kSecSetup, "WinLottery2Min").Save(kLot, 90),
    Key<&G::nWinLottery2Max>(kSecSetup, "WinLottery2Max").Save(kLot, 100),
    Key<&G::nWinLottery3Min>(kSecSetup, "WinLottery3Min").Save(kLot, 110),
    Key<&G::nWinLottery3Max>(kSecSetup, "WinLottery3Max").Save(kLot, 120),
    Key<&G::nWinLottery4Min>(kSecSetup, "WinLottery4Min").Save(kLot, 130),
    Key<&G::nWinLottery4Max>(kSecSetup, "WinLottery4Max").Save(kLot, 140),
    Key<&G::nWinLottery5Min>(kSecSetup, "WinLottery5Min").Save(kLot, 150),
    Key<&G::nWinLottery5Max>(kSecSetup, "WinLottery5Max").Save(kLot, 160),
    Key<&G::nWinLottery6Min>(kSecSetup, "WinLottery6Min").Save(kLot, 170),
    Key<&G::nWinLottery6Max>(kSecSetup, "WinLottery6Max").Save(kLot, 180),
    Key<&G::nWinLotteryRate>(kSecSetup, "WinLotteryRate").Save(kLot, 190),
    Key<&G::nWinLottery1Gold>(kSecSetup, "WinLottery1Gold").Save(kLot, 10),
    Key<&G::nWinLottery2Gold>(kSecSetup, "WinLottery2Gold").Save(kLot, 20),
    Key<&G::nWinLottery3Gold>(kSecSetup, "WinLottery3Gold").Save(kLot, 30),
    Key<&G::nWinLottery4Gold>(kSecSetup, "WinLottery4Gold").Save(kLot, 40),
    Key<&G::nWinLottery5Gold>(kSecSetup, "WinLottery5Gold").Save(kLot, 50),
    Key<&G::nWinLottery6Gold>(kSecSetup, "WinLottery6Gold").Save(kLot, 60),
    Key<&G::boSpiritMutiny>(kSecSetup, "SpiritMutiny").Save(nSpiritMutiny, 10),
    Key<&G::dwSpiritMutinyTime>(kSecSetup, "SpiritMutinyTime").Save(nSpiritMutiny, 20),
    Key<&G::nSpiritPowerRate>(kSecSetup, "SpiritPowerRate").Save(nSpiritMutiny, 30),
    Key<&G::nSpiritPowerRandom>(kSecSetup, "SpiritPowerRandom").Save(nSpiritMutiny, 40),
    Key<&G::dwSpiritKillByMonDropNum>(kSecSetup, "SpiritKillByMonDropNum").Save(nSpiritMutiny, 50),
    Key<&G::dwSpiritKillByHumDropNum>(kSecSetup, "SpiritKillByHumDropNum").Save(nSpiritMutiny, 60),
    Key<&G::nWeaponMakeUnLuckRate>(kSecSetup, "WeaponMakeUnLuckRate").Save(kLuck, 10),
    Key<&G::nWeaponMakeLuckPoint1>(kSecSetup, "WeaponMakeLuckPoint1").Save(kLuck, 20),
    Key<&G::nWeaponMakeLuckPoint2>(kSecSetup, "WeaponMakeLuckPoint2").Save(kLuck, 30),
    Key<&G::nWeaponMakeLuckPoint3>(kSecSetup, "WeaponMakeLuckPoint3").Save(kLuck, 40),
    Key<&G::nWeaponMakeLuckPoint2Rate>(kSecSetup, "WeaponMakeLuckPoint2Rate").Save(kLuck, 50),
    Key<&G::nWeaponMakeLuckPoint3Rate>(kSecSetup, "WeaponMakeLuckPoint3Rate").Save(kLuck, 60),
    Key<&G::bNewLuckConfig>(kSecSetup, "NewLuckConfig").Save(kLuck, 140),
    Key<&G::nLuckToDefence>(kSecSetup, "nLuckToDefence").Save(kLuck, 150),
    Key<&G::bLuckToHumDefence>(kSecSetup, "bLuckToHumDefence").Save(kLuck, 160),
    Key<&G::nLevelValueOfTaosHP>(kSecSetup, "LevelValueOfTaosHP"),
    Key<&G::nLevelValueOfTaosHPRate>(kSecSetup, "LevelValueOfTaosHPRate"),
    Key<&G::nLevelValueOfTaosMP>(kSecSetup, "LevelValueOfTaosMP"),
    Key<&G::nLevelValueOfWizardHP>(kSecSetup, "LevelValueOfWizardHP"),
    Key<&G::nLevelValueOfWizardHPRate>(kSecSetup, "LevelValueOfWizardHPRate"),
    Key<&G::nLevelValueOfWarrHP>(kSecSetup, "LevelValueOfWarrHP"),
    Key<&G::nLevelValueOfWarrHPRate>(kSecSetup, "LevelValueOfWarrHPRate"),
    // No presence test: a missing key keeps the value (-1 for the two
    // identifiers) and is not added.
    Key<&G::nMaxLuckValue>(kSecSetup, "MaxLuckValue").Rule(R::ReadOnly).Save(kLuck, 130),
    Key<&G::nSPEffectBoundID>(kSecSetup, "SPEffectBoundID").FixedDefault(-1).Save(nSpiritEffects, 10),
    Key<&G::nSPBtnID>(kSecSetup, "SPBtnID").FixedDefault(-1).Save(nSpiritEffects, 20),
    Key<&G::nOnePoint>(kSecSetup, "OnePoint").Save(kLuck, 70),
    Key<&G::nThrPoint>(kSecSetup, "ThrPoint").Save(kLuck, 80),
    Key<&G::nThrRate>(kSecSetup, "ThrRate").Save(kLuck, 90),
    Key<&G::nTwoPoint>(kSecSetup, "TwoPoint").Save(kLuck, 100),
    Key<&G::nTwoRate>(kSecSetup, "TwoRate").Save(kLuck, 110),
    Key<&G::nDecRate>(kSecSetup, "DecRate").Save(kLuck, 120),
};

}  // namespace

TCfgKeyTable LuckKeys() { return MakeKeyTable("luck", kLuckKeys); }

}  // namespace quarn::cfgkeys
