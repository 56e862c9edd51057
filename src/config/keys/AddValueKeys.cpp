// New attributes of items, the global drop and generation multipliers and
// the superior-item quality rows.
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;
constexpr TConfigType kAdd = nAddValueControl;

// The spawn multiplier and the drop divisor in force are the live values
// (a script may have changed them since the copy was made): the groups that
// write them save those.
void TakeLiveRates(TGameConfig& c) {
  c.nGlobalMonDropRate = c.Runtime().nGlobalMonDropRate.load();
  c.nGlobalMonGenRate = c.Runtime().nGlobalMonGenRate.load();
}
constexpr TCfgGroupFixup kLiveRateFixups[] = {
    {nAddValueControl, &TakeLiveRates}, {nMonSet, &TakeLiveRates}, {nMonOption, &TakeLiveRates}};

constexpr TCfgKey kAddValueKeys[] = {
    Key<&G::nUseNewProperty>(kSecSetup, "UseNewProperty").Save(kAdd, 10),
    Key<&G::nMonDropRate>(kSecSetup, "MonDropRate").Save(kAdd, 20),
    // Read with the default 1 and no presence test: a value below 1 becomes
    // 1 and 1 is written; a missing key gives 1 and is not added.
    Key<&G::nGlobalGoldDropRate>(kSecSetup, "GlobalGoldDropRate").Probe(1, 1).WriteValue(1)
        .Save(kAdd, 30).Save(nMonSet, kMonSetOrderIceCrossRate + 10),
    Key<&G::nGlobalMonDropRate>(kSecSetup, "GlobalMonDropRate").Probe(1, 1).WriteValue(1)
        .Save(kAdd, 40).Save(nMonSet, kMonSetOrderIceCrossRate + 20),
    Key<&G::nGlobalMonGenRate>(kSecSetup, "GlobalMonGenRate").Probe(1, 1).WriteValue(1)
        .Save(kAdd, 50).Save(nMonOption, 30),
    Key<&G::nMakeRate>(kSecSetup, "MakeRate").Save(kAdd, 60),
    Key<&G::nJBRate>(kSecSetup, "JBRate").Save(kAdd, 70),
    Key<&G::nFTValue>(kSecSetup, "FTValue").Save(kAdd, 80),
    Key<&G::nNewWeaponItemValue>(kSecSetup, "NewWeaponItemValue").Save(kAdd, 100),
    Key<&G::nNewWeaponMaxLimitValue>(kSecSetup, "NewWeaponMaxLimitValue").Save(kAdd, 110),
    Key<&G::nNewWeaponAddValueRate>(kSecSetup, "NewWeaponAddValueRate").Save(kAdd, 120),
    Key<&G::nNewWeaponAddRate>(kSecSetup, "NewWeaponAddRate").Save(kAdd, 130),
    Key<&G::nDressItemValue>(kSecSetup, "DressItemValue").Save(kAdd, 140),
    Key<&G::nDressMaxLimitValue>(kSecSetup, "DressMaxLimitValue").Save(kAdd, 150),
    Key<&G::nDressAddValueRate>(kSecSetup, "DressAddValueRate").Save(kAdd, 160),
    Key<&G::nDressAddRate>(kSecSetup, "DressAddRate").Save(kAdd, 170),
    Key<&G::nNeckLace19ItemValue>(kSecSetup, "NeckLace19ItemValue").Save(kAdd, 180),
    Key<&G::nNeckLace19MaxLimitValue>(kSecSetup, "NeckLace19MaxLimitValue").Save(kAdd, 190),
    Key<&G::nNeckLace19AddValueRate>(kSecSetup, "NeckLace19AddValueRate").Save(kAdd, 200),
    Key<&G::nNeckLace19AddRate>(kSecSetup, "NeckLace19AddRate").Save(kAdd, 210),
    Key<&G::nNeckLace202124ItemValue>(kSecSetup, "NeckLace202124ItemValue").Save(kAdd, 220),
    Key<&G::nNeckLace202124MaxLimitValue>(kSecSetup, "NeckLace202124MaxLimitValue").Save(kAdd, 230),
    Key<&G::nNeckLace202124AddValueRate>(kSecSetup, "NeckLace202124AddValueRate").Save(kAdd, 240),
    Key<&G::nNeckLace202124AddRate>(kSecSetup, "NeckLace202124AddRate").Save(kAdd, 250),
    Key<&G::nArmRing26ItemValue>(kSecSetup, "ArmRing26ItemValue").Save(kAdd, 260),
    Key<&G::nArmRing26MaxLimitValue>(kSecSetup, "ArmRing26MaxLimitValue").Save(kAdd, 270),
    Key<&G::nArmRing26AddValueRate>(kSecSetup, "ArmRing26AddValueRate").Save(kAdd, 280),
    Key<&G::nArmRing26AddRate>(kSecSetup, "ArmRing26AddRate").Save(kAdd, 290),
    Key<&G::nRing23ItemValue>(kSecSetup, "Ring23ItemValue").Save(kAdd, 300),
    Key<&G::nRing23MaxLimitValue>(kSecSetup, "Ring23MaxLimitValue").Save(kAdd, 310),
    Key<&G::nRing23AddValueRate>(kSecSetup, "Ring23AddValueRate").Save(kAdd, 320),
    Key<&G::nRing23AddRate>(kSecSetup, "Ring23AddRate").Save(kAdd, 330),
    Key<&G::nRing22ItemValue>(kSecSetup, "Ring22ItemValue").Save(kAdd, 340),
    Key<&G::nRing22MaxLimitValue>(kSecSetup, "Ring22MaxLimitValue").Save(kAdd, 350),
    Key<&G::nRing22AddValueRate>(kSecSetup, "Ring22AddValueRate").Save(kAdd, 360),
    Key<&G::nRing22AddRate>(kSecSetup, "Ring22AddRate").Save(kAdd, 370),
    Key<&G::nHelMetItemValue>(kSecSetup, "HelMetItemValue").Save(kAdd, 380),
    Key<&G::nHelMetMaxLimitValue>(kSecSetup, "HelMetMaxLimitValue").Save(kAdd, 390),
    Key<&G::nHelMetAddValueRate>(kSecSetup, "HelMetAddValueRate").Save(kAdd, 400),
    Key<&G::nHelMetAddRate>(kSecSetup, "HelMetAddRate").Save(kAdd, 410),
    Key<&G::nMaiPItemValue>(kSecSetup, "MaiPItemValue").Save(kAdd, 420),
    Key<&G::nMaiPMaxLimitValue>(kSecSetup, "MaiPMaxLimitValue").Save(kAdd, 430),
    Key<&G::nMaiPAddValueRate>(kSecSetup, "MaiPAddValueRate").Save(kAdd, 440),
    Key<&G::nMaiPAddRate>(kSecSetup, "MaiPAddRate").Save(kAdd, 450),
    Key<&G::nDunPItemValue>(kSecSetup, "DunPItemValue").Save(kAdd, 460),
    Key<&G::nDunPMaxLimitValue>(kSecSetup, "DunPMaxLimitValue").Save(kAdd, 470),
    Key<&G::nDunPAddValueRate>(kSecSetup, "DunPAddValueRate").Save(kAdd, 480),
    Key<&G::nDunPAddRate>(kSecSetup, "DunPAddRate").Save(kAdd, 490),
    Key<&G::nXieYaoItemValue>(kSecSetup, "XieYaoItemValue").Save(kAdd, 500),
    Key<&G::nXieYaoMaxLimitValue>(kSecSetup, "XieYaoMaxLimitValue").Save(kAdd, 510),
    Key<&G::nXieYaoAddValueRate>(kSecSetup, "XieYaoAddValueRate").Save(kAdd, 520),
    Key<&G::nXieYaoAddRate>(kSecSetup, "XieYaoAddRate").Save(kAdd, 530),
    // nPhyBjPower and nMagBjPower (another page's keys) are written here at
    // kAddValueOrderBjPower; the rest of the group follows them.
    Key<&G::nItemOtherRate>(kSecSetup, "ItemOtherRate").Save(kAdd, kAddValueOrderBjPower + 10),
    Arr<&G::arrEquipAddValueRate>(kSecSetup, "EquipAddValueRate").Save(kAdd, kAddValueOrderBjPower + 20),
    Arr<&G::arrEquipStepLow>(kSecSetup, "EquipStepLow").Save(kAdd, kAddValueOrderBjPower + 30),
    Arr<&G::arrEquipStepHigh>(kSecSetup, "EquipStepHigh").Save(kAdd, kAddValueOrderBjPower + 40),
    Arr<&G::arrMonEquipAddValueRate>(kSecSetup, "MonEquipAddValueRate").Save(kAdd, kAddValueOrderBjPower + 50),
    Arr<&G::arrMonEquipStepLow>(kSecSetup, "MonEquipStepLow").Save(kAdd, kAddValueOrderBjPower + 60),
    Arr<&G::arrMonEquipStepHigh>(kSecSetup, "MonEquipStepHigh").Save(kAdd, kAddValueOrderBjPower + 70),
};

}  // namespace

TCfgKeyTable AddValueKeys() { return MakeKeyTable("new attributes", kAddValueKeys, kLiveRateFixups); }

}  // namespace quarn::cfgkeys
