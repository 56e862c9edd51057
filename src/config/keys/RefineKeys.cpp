// Weapon refining and mining.
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;
using R = TCfgRule;
// Ties each setting for weapon refining and mining to a field of TGameConfig, a section and key in
// the settings, and a place in the save. Nothing is read or written here: RefineKeys only hands
// the finished table to its caller through MakeKeyTable. The rows stand in the order of the load,
// while Save names the group that writes a key and the key's rank within that group. Two groups
// share the table, kUp for refining and kMine for mining, and every row belongs to one of them.
constexpr TConfigType kUp = nWeaponUp;
// Ranks count only against others of the same group, so both groups can start at 10:
// UpgradeWeaponMaxPoint comes first in kUp and MakeMineHitRate first in kMine.
constexpr TConfigType kMine = nStoneControl;

// Moving a row changes the load order and leaves the save order alone; changing a rank does the
// reverse. BlackStone is loaded first but, at 200, saved last of the kUp rows, and
// UpgradeFailNotBreakWeapon, far down the table, is saved at 30, between UpgradeWeaponPrice (20)
// and ClearExpireUpgradeWeaponDays (40). The steps of ten leave room for a new key without
// renumbering.
constexpr TCfgKey kRefineKeys[] = {
    Key<&G::sBlackStone>(kSecNames, "BlackStone").Short(14).Save(kUp, 200),
    Key<&G::dwUPgradeWeaponGetBackTime>(kSecSetup, "UPgradeWeaponGetBackTime").Save(kUp, 50),
    Key<&G::nClearExpireUpgradeWeaponDays>(kSecSetup, "ClearExpireUpgradeWeaponDays").Save(kUp, 40),
    Key<&G::nUpgradeWeaponPrice>(kSecSetup, "UpgradeWeaponPrice").Save(kUp, 20),
    Key<&G::nUpgradeWeaponMaxPoint>(kSecSetup, "UpgradeWeaponMaxPoint").Save(kUp, 10),
    Key<&G::nUpgradeWeaponDCRate>(kSecSetup, "UpgradeWeaponDCRate").Save(kUp, 70),
    Key<&G::nUpgradeWeaponDCTwoPointRate>(kSecSetup, "UpgradeWeaponDCTwoPointRate").Save(kUp, 80),
    Key<&G::nUpgradeWeaponDCThreePointRate>(kSecSetup, "UpgradeWeaponDCThreePointRate").Save(kUp, 90),
    Key<&G::nUpgradeWeaponMCRate>(kSecSetup, "UpgradeWeaponMCRate").Save(kUp, 100),
    Key<&G::nUpgradeWeaponMCTwoPointRate>(kSecSetup, "UpgradeWeaponMCTwoPointRate").Save(kUp, 110),
    Key<&G::nUpgradeWeaponMCThreePointRate>(kSecSetup, "UpgradeWeaponMCThreePointRate").Save(kUp, 120),
    Key<&G::nUpgradeWeaponSCRate>(kSecSetup, "UpgradeWeaponSCRate").Save(kUp, 130),
    Key<&G::nUpgradeWeaponSCTwoPointRate>(kSecSetup, "UpgradeWeaponSCTwoPointRate").Save(kUp, 140),
    Key<&G::nUpgradeWeaponMaxCount>(kSecSetup, "UpgradeWeaponMaxCount").Save(kUp, 60),
    Key<&G::nUpgradeWeaponSCThreePointRate>(kSecSetup, "UpgradeWeaponSCThreePointRate").Save(kUp, 150),
    Key<&G::nWeaponExpRate>(kSecSetup, "nWeaponExpRate").Save(kUp, 160),
    Key<&G::nMinStoneCnt>(kSecSetup, "nMinStoneCnt").Save(kUp, 170),
    Key<&G::nMinJewCnt>(kSecSetup, "nMinJewCnt").Save(kUp, 180),
    Key<&G::nMinJewAtomCnt>(kSecSetup, "nMinJewAtomCnt").Save(kUp, 190),
    Key<&G::nMakeMineHitRate>(kSecSetup, "MakeMineHitRate").Save(kMine, 10),
    Key<&G::nMakeMineRate>(kSecSetup, "MakeMineRate").Save(kMine, 20),
    Key<&G::nStoneTypeRate>(kSecSetup, "StoneTypeRate").Save(kMine, 30),
    Key<&G::nStoneTypeRateMin>(kSecSetup, "StoneTypeRateMin").Save(kMine, 40),
    Key<&G::nGoldStoneMin>(kSecSetup, "GoldStoneMin").Save(kMine, 50),
    Key<&G::nGoldStoneMax>(kSecSetup, "GoldStoneMax").Save(kMine, 60),
    Key<&G::nSilverStoneMin>(kSecSetup, "SilverStoneMin").Save(kMine, 70),
    Key<&G::nSilverStoneMax>(kSecSetup, "SilverStoneMax").Save(kMine, 80),
    Key<&G::nSteelStoneMin>(kSecSetup, "SteelStoneMin").Save(kMine, 90),
    Key<&G::nSteelStoneMax>(kSecSetup, "SteelStoneMax").Save(kMine, 100),
    Key<&G::nBlackStoneMin>(kSecSetup, "BlackStoneMin").Save(kMine, 110),
    Key<&G::nBlackStoneMax>(kSecSetup, "BlackStoneMax").Save(kMine, 120),
    Key<&G::nStoneMinDura>(kSecSetup, "StoneMinDura").Save(kMine, 130),
    Key<&G::nStoneGeneralDuraRate>(kSecSetup, "StoneGeneralDuraRate").Save(kMine, 140),
    Key<&G::nStoneAddDuraRate>(kSecSetup, "StoneAddDuraRate").Save(kMine, 150),
    Key<&G::nStoneAddDuraMax>(kSecSetup, "StoneAddDuraMax").Save(kMine, 160),
    Key<&G::boUpgradeFailNotBreakWeapon>(kSecSetup, "UpgradeFailNotBreakWeapon").Rule(R::BoolOne).Save(kUp, 30),
    Key<&G::boMINE3JiaoBen>(kSecSetup, "MINE3JiaoBen").Save(kMine, 170),
    Key<&G::sMINE2Stone_1>(kSecSetup, "MINE2Stone_1").Save(kMine, 180),
    Key<&G::sMINE2Stone_2>(kSecSetup, "MINE2Stone_2").Save(kMine, 190),
    Key<&G::sMINE2Stone_3>(kSecSetup, "MINE2Stone_3").Save(kMine, 200),
    Key<&G::sMINE2Stone_4>(kSecSetup, "MINE2Stone_4").Save(kMine, 210),
    Key<&G::nMINE2MakeRate>(kSecSetup, "MINE2MakeRate").Save(kMine, 220),
    Key<&G::nMINE2StoneRate_1>(kSecSetup, "MINE2StoneRate_1").Save(kMine, 230),
    Key<&G::nMINE2StoneRate_2>(kSecSetup, "MINE2StoneRate_2").Save(kMine, 240),
    Key<&G::nMINE2StoneRate_3>(kSecSetup, "MINE2StoneRate_3").Save(kMine, 250),
    Key<&G::nMakeMineNum>(kSecSetup, "nMakeMineNum").Save(kMine, 260),
    Key<&G::nMakeMineCDTime>(kSecSetup, "nMakeMineCDTime").Save(kMine, 270),
};

}  // namespace

// The array has static storage, so it stays valid for the whole run whatever the returned table
// keeps of it. No count is passed, so a new row needs no change here.
TCfgKeyTable RefineKeys() { return MakeKeyTable("refining", kRefineKeys); }

}  // namespace quarn::cfgkeys
