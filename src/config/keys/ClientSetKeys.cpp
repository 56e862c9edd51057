// What the client shows and offers, bag and storage sizes, guild rank names
// and limits, ranking refresh, durability wear and the merchants' price rate.
#include "config/GameConfig.h"
#include "config/keys/KeyTables.h"

namespace quarn::cfgkeys {
namespace {
using G = TGameConfig;

// Saving the client page first cuts the bag and storage sizes to their
// bounds (the load cuts them in memory only), so the file gets the cut values.
void CutClientValues(TGameConfig& c) {
  if (c.nBagOrgSize > kMaxBagSize) c.nBagOrgSize = kMaxBagSize;
  if (c.nStorageOrgSize > c.nMaxStorage) c.nStorageOrgSize = c.nMaxStorage;
  if (c.nStoragePage > kMaxStoragePage) c.nStoragePage = kMaxStoragePage;
}
constexpr TCfgGroupFixup kFixups[] = {{nClientSet, &CutClientValues}};

constexpr TCfgKey kClientSetKeys[] = {
    Key<&G::boDropTipsInfo>(kSecSetup, "DropTipsInfo").WriteValue(1).Save(nClientSet, 380).Save(nOther, 330),
    Key<&G::boLogonOffineTime>(kSecSetup, "LogonOffineTime").WriteValue(0).Save(nClientSet, 390),
    Key<&G::boShowBlueBlood>(kSecSetup, "ShowBlueBlood").Save(nClientSet, 300).Save(nOther, 340),
    Key<&G::boShowMPBar>(kSecSetup, "ShowMPBar").Save(nClientSet, 310).Save(nOther, 350),
    Key<&G::boFullHideNumber>(kSecSetup, "FullHideNumber").Save(nClientSet, 320).Save(nOther, 360),
    Key<&G::boSaveRevival>(kSecSetup, "SaveRevival").WriteValue(1).Save(nClientSet, 470).Save(nOther, 470),
    Key<&G::boUseRevival>(kSecSetup, "UseRevival").WriteValue(1).Save(nClientSet, 480).Save(nOther, 480),
    Key<&G::boExpInChat>(kSecSetup, "ExpInChat").Save(nClientSet, 330).Save(nOther, 370),
    Key<&G::bShowCost>(kSecSetup, "ShowCostTip").Save(nClientSet, 340),
    Key<&G::boOpenReclaim>(kSecSetup, "OpenReclaim").Save(nClientSet, 630),
    Key<&G::boGetItemShowInChat>(kSecSetup, "GetItemShowInChat").Save(nClientSet, 350),
    Key<&G::boShowStallName>(kSecSetup, "ShowStallName").WriteValue(1).Save(nClientSet, 360).Save(nOther, 380),
    Key<&G::bAutoFightNoChgMap>(kSecSetup, "AutoFightNoChgMap").WriteValue(1).Save(nClientSet, 370).Save(nOther, 390),
    Key<&G::nBagOrgSize>(kSecSetup, "BagOrgSize").Clamp(INT32_MIN, kMaxBagSize).Save(nClientSet, 640),
    Key<&G::nStorageOrgSize>(kSecSetup, "StorageOrgSize").Clamp(INT32_MIN, kMaxStorageSize).Save(nClientSet, 650),
    Key<&G::nStoragePage>(kSecSetup, "StoragePage").Clamp(INT32_MIN, kMaxStoragePage).Save(nClientSet, 660),
    Key<&G::nMaxBagItemCount>(kSecSetup, "MaxBagItemCount").Clamp(1, kMaxBagSize).Save(nClientSet, 50).Save(nOther, 50),
    Key<&G::nAllowClientCount>(kSecSetup, "AllowClientCount").Save(nClientSet, 40).Save(nOther, 40),
    Key<&G::boAutoDress>(kSecSetup, "AutoDress").Save(nClientSet, 220).Save(nOther, 230),
    Key<&G::boShowNpcName>(kSecSetup, "ShowNpcName").WriteValue(1).Save(nClientSet, 240).Save(nOther, 250),
    Key<&G::boGuildWarScriptCtrl>(kSecSetup, "GuildWarScriptCtrl").Save(nClientSet, 250).Save(nOther, 270),
    Key<&G::boWarTimeJoinGuild>(kSecSetup, "WarTimeJoinGuild").Save(nClientSet, 260).Save(nOther, 280),
    Key<&G::boJoinGuildTips>(kSecSetup, "JoinGuildTips").Save(nClientSet, 270).Save(nOther, 300),
    Key<&G::sRankName1>(kSecSetup, "GuildRankName1").Save(nClientSet, 400).Save(nOther, 400),
    Key<&G::sRankName2>(kSecSetup, "GuildRankName2").Save(nClientSet, 410).Save(nOther, 410),
    Key<&G::sRankName3>(kSecSetup, "GuildRankName3").Save(nClientSet, 420).Save(nOther, 420),
    Key<&G::sRankName4>(kSecSetup, "GuildRankName4").Save(nClientSet, 430).Save(nOther, 430),
    Key<&G::sRankName5>(kSecSetup, "GuildRankName5").Save(nClientSet, 440).Save(nOther, 440),
    Key<&G::nRankCount1>(kSecSetup, "GuildRankCount1").Save(nClientSet, 450).Save(nOther, 450),
    Key<&G::nRankCount2>(kSecSetup, "GuildRankCount2").Save(nClientSet, 460).Save(nOther, 460),
    Key<&G::boOpenFEquip>(kSecSetup, "OpenFEquip").Save(nClientSet, 230).Save(nOther, 240),
    Key<&G::boDealFaceToFace>(kSecSetup, "DealFaceToFace").Rule(TCfgRule::ReadOnly).Save(nClientSet, 180).Save(nOther, 190),
    Key<&G::boFightDeal>(kSecSetup, "FightDeal").Rule(TCfgRule::ReadOnly).Save(nClientSet, 190).Save(nOther, 200),
    Key<&G::boFightDealHp>(kSecSetup, "FightDealHp").Rule(TCfgRule::ReadOnly).Save(nClientSet, 200).Save(nOther, 210),
    Key<&G::nEquipPanelType>(kSecSetup, "nEquipPanelType").Rule(TCfgRule::ReadOnly).Save(nClientSet, 60).Save(nOther, 60),
    Key<&G::iSortLowLv>(kSecSetup, "iSortLowLv").Rule(TCfgRule::ReadOnly).Save(nClientSet, 70).Save(nOther, 70),
    Key<&G::iSortHighLv>(kSecSetup, "iSortHighLv").Rule(TCfgRule::ReadOnly).Save(nClientSet, 80).Save(nOther, 80),
    Key<&G::iRefreshSortType>(kSecSetup, "iRefreshSortType").Rule(TCfgRule::ReadOnly).Save(nClientSet, 90).Save(nOther, 90),
    Key<&G::iSortEveryDayHour>(kSecSetup, "iSortEveryDayHour").Rule(TCfgRule::ReadOnly).Save(nClientSet, 100).Save(nOther, 100),
    Key<&G::iSortEveryDayMinute>(kSecSetup, "iSortEveryDayMinute").Rule(TCfgRule::ReadOnly).Save(nClientSet, 110).Save(nOther, 110),
    Key<&G::iSortHour>(kSecSetup, "iSortHour").Rule(TCfgRule::ReadOnly).Save(nClientSet, 120).Save(nOther, 120),
    Key<&G::bDisposeItemFrmChiJiu>(kSecSetup, "DisposeItemFrmChiJiu").Rule(TCfgRule::ReadOnly).Save(nClientSet, 10).Save(nOther, 10),
    Key<&G::nDescChiJiuAdd>(kSecSetup, "DescChiJiuAdd").Rule(TCfgRule::ReadOnly).Save(nClientSet, 30).Save(nOther, 30),
    Key<&G::boNeiGuaShowAllJob>(kSecSetup, "NeiGuaShowAllJob").Rule(TCfgRule::ReadOnly).Save(nClientSet, 20).Save(nOther, 20),
    Key<&G::boQuavItemBoxOpened>(kSecSetup, "QuavItemBoxOpened").Rule(TCfgRule::ReadOnly).Save(nClientSet, 130).Save(nOther, 130),
    Key<&G::boShowMissDlg>(kSecSetup, "ShowMissDlg").Rule(TCfgRule::ReadOnly).Save(nClientSet, 140).Save(nOther, 140),
    Key<&G::boQuavItemBoxDecDura>(kSecSetup, "QuavItemBoxDecDura").Rule(TCfgRule::ReadOnly).Save(nClientSet, 150).Save(nOther, 150),
    Key<&G::sQuavItemBoxName>(kSecSetup, "QuavItemBoxName").Rule(TCfgRule::ReadOnly).Save(nClientSet, 160).Save(nOther, 160),
    Key<&G::sHatShowName>(kSecSetup, "HatShowName").Rule(TCfgRule::ReadOnly).Save(nClientSet, 170).Save(nOther, 170),
    Key<&G::boBindGold>(kSecSetup, "BindGold").Rule(TCfgRule::ReadOnly).Save(nClientSet, 210).Save(nOther, 220),
    Key<&G::boShowNPCBubbles>(kSecSetup, "ShowNPCBubbles").Save(nClientSet, 280).Save(nOther, 310),
    Key<&G::boStoneStopMove>(kSecSetup, "StoneStopMove").Save(nClientSet, 290).Save(nOther, 320),
    Key<&G::boShowSearchView>(kSecSetup, "ShowSearchView").Save(nClientSet, 500).Save(nOther, 500),
    Key<&G::nShowSearchViewTime>(kSecSetup, "ShowSearchViewTime").Save(nClientSet, 510).Save(nOther, 510),
    Key<&G::nShowSearchViewLevel>(kSecSetup, "ShowSearchViewLevel").Save(nClientSet, 520).Save(nOther, 520),
    Key<&G::nPlayCount>(kSecSetup, "SearchViewPlayCount").Save(nClientSet, 530).Save(nOther, 530),
    Key<&G::boShowDearName>(kSecSetup, "ShowDearName").Rule(TCfgRule::ReadOnly).Save(nClientSet, 540),
    Key<&G::boEquipNoChange>(kSecSetup, "EquipNoChange").Save(nClientSet, 620),
    Key<&G::boShowMasterName>(kSecSetup, "ShowMasterName").Rule(TCfgRule::ReadOnly).Save(nClientSet, 550),
    Key<&G::boShowMonLevel>(kSecSetup, "ShowMonLevel").Rule(TCfgRule::ReadOnly).Save(nClientSet, 570),
    Key<&G::boShowMonLevelFlag>(kSecSetup, "ShowMonLevelFlag").Rule(TCfgRule::ReadOnly).Save(nClientSet, 580),
    Key<&G::bShowNPCNameNumber>(kSecSetup, "ShowNPCNameNumber").Rule(TCfgRule::ReadOnly).Save(nClientSet, 590),
    Key<&G::boShowSafeMapFlag>(kSecSetup, "ShowSafeMapFlag").FixedDefault(1).Save(nClientSet, 600),
    Key<&G::boShowGuildNameFlag>(kSecSetup, "ShowGuildNameFlag").FixedDefault(1).Save(nClientSet, 610),
    Key<&G::boMRingJob>(kSecSetup, "MRingJob").Rule(TCfgRule::ReadOnly).Save(nClientSet, 560),
    Key<&G::nMaxNpcItemNum>(kSecSetup, "MaxNpcItemNum").Save(nClientSet, 670),
    Key<&G::nNPCGoodPriceRate>(kSecSetup, "NPCGoodPriceRate").Save(nClientSet, 680),
    // Saved by two groups but never read by the load before: read back at
    // start so a saved edit survives a restart.
    Key<&G::nAddDecMPPower>(kSecSetup, "AddDecMPPower").Rule(TCfgRule::ReadOnly).StartUpOnly().Save(nClientSet, 490).Save(nOther, 490),
};
}  // namespace

TCfgKeyTable ClientSetKeys() { return MakeKeyTable("client settings", kClientSetKeys, kFixups); }

}  // namespace quarn::cfgkeys
