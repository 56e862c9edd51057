// Guild fees and repair (price page), hunger, name colours, item sources and
// the restoring stones (basic page), the character password lock and the
// auction house and stalls.
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;

constexpr TCfgKey kPriceKeys[] = {
    Key<&G::nBuildGuildPrice>(kSecSetup, "BuildGuild").Save(nPriceFee, 20),
    Key<&G::nBuildGuildLevel>(kSecSetup, "nBuildGuildLevel").Save(nPriceFee, 80),
    Key<&G::nMakeDurgPrice>(kSecSetup, "MakeDurg").Save(nPriceFee, 40),
    Key<&G::nGuildWarPrice>(kSecSetup, "GuildWarFee").Save(nPriceFee, 50),
    Key<&G::boHungerSystem>(kSecSetup, "HungerSystem").Save(nBasic, 10),
    Key<&G::boHungerDecHP>(kSecSetup, "HungerDecHP").Save(nBasic, 20),
    Key<&G::boHungerDecPower>(kSecSetup, "HungerDecPower").Save(nBasic, 30),
    Key<&G::nSuperRepairPriceRate>(kSecSetup, "SuperRepairPriceRate").Save(nPriceFee, 60),
    Key<&G::nRepairItemDecDura>(kSecSetup, "RepairItemDecDura").Save(nPriceFee, 70),
    Key<&G::btPKFlagNameColor>(kSecSetup, "PKFlagNameColor").Save(nBasic, 40),
    Key<&G::btAllyAndGuildNameColor>(kSecSetup, "AllyAndGuildNameColor").Save(nBasic, 50),
    Key<&G::btWarGuildNameColor>(kSecSetup, "WarGuildNameColor").Save(nBasic, 60),
    Key<&G::btInFreePKAreaNameColor>(kSecSetup, "InFreePKAreaNameColor").Save(nBasic, 70),
    Key<&G::btPKLevel1NameColor>(kSecSetup, "PKLevel1NameColor").Save(nBasic, 80),
    Key<&G::btPKLevel2NameColor>(kSecSetup, "PKLevel2NameColor").Save(nBasic, 90),
    Key<&G::boPasswordLockSystem>(kSecSetup, "PasswordLockSystem").Save(nPasswordProtection, 10),
    Key<&G::boLockDealAction>(kSecSetup, "PasswordLockDealAction").Save(nPasswordProtection, 20),
    Key<&G::boLockDropAction>(kSecSetup, "PasswordLockDropAction").Save(nPasswordProtection, 30),
    Key<&G::boLockGetBackItemAction>(kSecSetup, "PasswordLockGetBackItemAction").Save(nPasswordProtection, 40),
    Key<&G::boLockHumanLogin>(kSecSetup, "PasswordLockHumanLogin").Save(nPasswordProtection, 120),
    Key<&G::boLockWalkAction>(kSecSetup, "PasswordLockWalkAction").Save(nPasswordProtection, 50),
    Key<&G::boLockRunAction>(kSecSetup, "PasswordLockRunAction").Save(nPasswordProtection, 60),
    Key<&G::boLockHitAction>(kSecSetup, "PasswordLockHitAction").Save(nPasswordProtection, 70),
    Key<&G::boLockSpellAction>(kSecSetup, "PasswordLockSpellAction").Save(nPasswordProtection, 80),
    Key<&G::boLockSendMsgAction>(kSecSetup, "PasswordLockSendMsgAction").Save(nPasswordProtection, 90),
    Key<&G::boLockUserItemAction>(kSecSetup, "PasswordLockUserItemAction").Save(nPasswordProtection, 110),
    Key<&G::boLockInObModeAction>(kSecSetup, "PasswordLockInObModeAction").Save(nPasswordProtection, 100),
    Key<&G::nPasswordErrorCountLock>(kSecSetup, "PasswordErrorCountLock").Save(nPasswordProtection, 130),
    Key<&G::boItemDropSource>(kSecSetup, "ItemDropSource").Rule(TCfgRule::ReadOnly).Save(nBasic, 100),
    Key<&G::boBagAddSendMail>(kSecSetup, "BagAddSendMail").Rule(TCfgRule::ReadOnly).Save(nBasic, 110),
    Key<&G::nPaimaiEndTime>(kSecSetup, "PaimaiEndTime").FixedDefault(120).Save(nPaiMai, 10),
    Key<&G::nPaimaiShowTime>(kSecSetup, "PaimaiShowTime").FixedDefault(60).Save(nPaiMai, 20),
    Key<&G::boPaimaiJob0>(kSecSetup, "PaimaiJob0").FixedDefault(1).Save(nPaiMai, 50),
    Key<&G::boPaimaiJob1>(kSecSetup, "PaimaiJob1").FixedDefault(1).Save(nPaiMai, 60),
    Key<&G::boPaimaiJob2>(kSecSetup, "PaimaiJob2").FixedDefault(1).Save(nPaiMai, 70),
    Key<&G::bKFDisableMall>(kSecSetup, "KFDisableMall").FixedDefault(1).Save(nPaiMai, 260, TCfgForm::Standard, "SetUp"),
    Elem<&G::nPaimaiCount, 0>(kSecSetup, "PaimaiCount").FixedDefault(1).Save(nPaiMai, 30),
    Elem<&G::nPaimaiCount, 1>(kSecSetup, "PaimaiCount2").FixedDefault(4).Save(nPaiMai, 40),
    Key<&G::nQxHPLowValue>(kSecSetup, "QxHPLowValue").Rule(TCfgRule::ReadOnly).Save(nBasic, 120),
    Key<&G::nQxHPAddDelay>(kSecSetup, "QxHPAddDelay").Rule(TCfgRule::ReadOnly).Save(nBasic, 130),
    Key<&G::bQxHpAddInt>(kSecSetup, "QxHpAddInt").Rule(TCfgRule::ReadOnly).Save(nBasic, 140),
    Key<&G::bQxHpAddRade>(kSecSetup, "QxHpAddRade").Rule(TCfgRule::ReadOnly).Save(nBasic, 150),
    Key<&G::nQxHpAddValue>(kSecSetup, "QxHpAddValue").Rule(TCfgRule::ReadOnly).Save(nBasic, 160),
    Key<&G::nQxChiJiuDesc>(kSecSetup, "QxChiJiuDesc").Rule(TCfgRule::ReadOnly).Save(nBasic, 170),
    Key<&G::nHMMPLowValue>(kSecSetup, "HMMPLowValue").Rule(TCfgRule::ReadOnly).Save(nBasic, 180),
    Key<&G::nHMMPAddDelay>(kSecSetup, "HMMPAddDelay").Rule(TCfgRule::ReadOnly).Save(nBasic, 190),
    Key<&G::bHMMPAddInt>(kSecSetup, "HMMPAddInt").Rule(TCfgRule::ReadOnly).Save(nBasic, 200),
    Key<&G::bHMMPAddRade>(kSecSetup, "HMMPAddRade").Rule(TCfgRule::ReadOnly).Save(nBasic, 210),
    Key<&G::nHMMPAddValue>(kSecSetup, "HMMPAddValue").Rule(TCfgRule::ReadOnly).Save(nBasic, 220),
    Key<&G::nHMChiJiuDesc>(kSecSetup, "HMChiJiuDesc").Rule(TCfgRule::ReadOnly).Save(nBasic, 230),
    Key<&G::nMXHMPLowValue>(kSecSetup, "MXHMPLowValue").Rule(TCfgRule::ReadOnly).Save(nBasic, 240),
    Key<&G::nMXHMPAddDelay>(kSecSetup, "MXHMPAddDelay").Rule(TCfgRule::ReadOnly).Save(nBasic, 250),
    Key<&G::bMXHMPAddInt>(kSecSetup, "MXHMPAddInt").Rule(TCfgRule::ReadOnly).Save(nBasic, 260),
    Key<&G::bMXHMPAddRade>(kSecSetup, "MXHMPAddRade").Rule(TCfgRule::ReadOnly).Save(nBasic, 270),
    Key<&G::nMXHMPAddValue>(kSecSetup, "MXHMPAddValue").Rule(TCfgRule::ReadOnly).Save(nBasic, 280),
    Key<&G::nMXChiJiuDesc>(kSecSetup, "MXChiJiuDesc").Rule(TCfgRule::ReadOnly).Save(nBasic, 290),
    Key<&G::nGuildMoneyType>(kSecSetup, "GuildMoneyType").FixedDefault(1).Save(nPriceFee, 10),
    Key<&G::nPaimaiBuyMinLv>(kSecSetup, "PaimaiBuyMinLv").Save(nPaiMai, 110),
    Key<&G::nPaimaiBuyMinZsLv>(kSecSetup, "PaimaiBuyMinZsLv").Save(nPaiMai, 120),
    Key<&G::nPaimaiSellMinLv>(kSecSetup, "PaimaiSellMinLv").Save(nPaiMai, 130),
    Key<&G::nPaimaiSellMinZsLv>(kSecSetup, "PaimainllMinZsLv").Save(nPaiMai, 140),
    Key<&G::nPaimaiRate>(kSecSetup, "PaimaiRate").Save(nPaiMai, 150),
    Key<&G::nPaiMaiMinPrice>(kSecSetup, "PaiMaiMinPrice").Save(nPaiMai, 160),
    Key<&G::nPaiMaiBidMinPrice>(kSecSetup, "PaiMaiBidMinPrice").Save(nPaiMai, 170),
    Key<&G::nPaiMaiProtectTime>(kSecSetup, "PaiMaiProtectTime").Save(nPaiMai, 180),
    Key<&G::nPaiMaiExtendTime>(kSecSetup, "PaiMaiExtendTime").Save(nPaiMai, 190),
    Key<&G::nBaiTanBuyMinLv>(kSecSetup, "BaiTanBuyMinLv").Save(nPaiMai, 200),
    Key<&G::nBaiTanBuyMinZsLv>(kSecSetup, "BaiTanBuyMinZsLv").Save(nPaiMai, 210),
    Key<&G::nBaiTanSellMinLv>(kSecSetup, "BaiTannllMinLv").Save(nPaiMai, 220),
    Key<&G::nBaiTanSellMinZsLv>(kSecSetup, "BaiTannllMinZsLv").Save(nPaiMai, 230),
    Key<&G::nBaiTanRate>(kSecSetup, "BaiTanRate").Save(nPaiMai, 240),
    Key<&G::sBaiTanMoneyType>(kSecSetup, "BaiTanMoneyType").Save(nPaiMai, 250),
    Key<&G::nBaiTanMinPrice>(kSecSetup, "BaiTanMinPrice").Save(nPaiMai, 270, TCfgForm::Standard, "SetUp"),
    Key<&G::nBaiTanMaxPrice>(kSecSetup, "BaiTanMaxPrice").Save(nPaiMai, 280, TCfgForm::Standard, "SetUp"),
    // Saved by two pages but never read by the load before: read back at
    // start (the auction page's key last, so it wins when both exist), so a
    // saved edit survives a restart. A missing key keeps the built-in value.
    Key<&G::nOneBitePrice>(kSecSetup, "nOneBitePrice").Rule(TCfgRule::ReadOnly).StartUpOnly().Save(nPasswordProtection, 140),
    Key<&G::nOneBitePrice>(kSecSetup, "OneBitePrice").Rule(TCfgRule::ReadOnly).StartUpOnly().Save(nPaiMai, 80),
    Key<&G::nMaxAuctionPrice>(kSecSetup, "MaxAuctionPrice").Rule(TCfgRule::ReadOnly).StartUpOnly().Save(nPasswordProtection, 150).Save(nPaiMai, 90),
    Key<&G::nMaxOneBitePrice>(kSecSetup, "MaxOneBitePrice").Rule(TCfgRule::ReadOnly).StartUpOnly().Save(nPasswordProtection, 160).Save(nPaiMai, 100),
    Key<&G::boMapEvent>(kSecSetup, "MapEvent").Save(nBasic, 300),
    Key<&G::boQuarnOutErrorLog>(kSecSetup, "QuarnOutErrorLog").Save(nBasic, 310),
};
}  // namespace

TCfgKeyTable PriceKeys() { return MakeKeyTable("prices, basic rules, password lock, auction", kPriceKeys); }

}  // namespace quarn::cfgkeys
