#pragma once
// What the client shows and offers, bag and storage sizes, guild rank names
// and limits, ranking refresh, durability wear and the merchants' price rate.
#include <cstdint>
#include <string>

namespace quarn {

// Upper bounds of the bag and storage settings.
inline constexpr std::int32_t kMaxBagSize = 224;
inline constexpr std::int32_t kMaxStorageSize = 224;
inline constexpr std::int32_t kMaxStoragePage = 4;

struct TCfgClientSetFields {
  std::int32_t nMaxStorage = kMaxStorageSize;  // upper bound of nStorageOrgSize; no key sets it
  bool boDropTipsInfo = true;
  bool boLogonOffineTime = false;
  bool boShowBlueBlood = false;
  bool boShowMPBar = false;
  bool boFullHideNumber = true;
  bool boSaveRevival = true;
  bool boUseRevival = true;
  bool boExpInChat = false;
  bool bShowCost = false;
  bool boOpenReclaim = true;
  bool boGetItemShowInChat = false;
  bool boShowStallName = true;
  bool bAutoFightNoChgMap = true;
  std::int32_t nBagOrgSize = 42;
  std::int32_t nStorageOrgSize = 56;
  std::int32_t nStoragePage = 4;
  std::int32_t nMaxBagItemCount = 224;
  std::int32_t nAllowClientCount = 0;
  bool boAutoDress = false;
  bool boShowNpcName = true;
  bool boGuildWarScriptCtrl = false;
  bool boWarTimeJoinGuild = false;
  bool boJoinGuildTips = true;
  std::string sRankName1 = "掌门";
  std::string sRankName2 = "副掌门";
  std::string sRankName3 = "行会成员";
  std::string sRankName4 = "行会成员";
  std::string sRankName5 = "行会成员";
  std::int32_t nRankCount1 = 1;
  std::int32_t nRankCount2 = 2;
  bool boOpenFEquip = true;
  bool boDealFaceToFace = false;
  bool boFightDeal = false;
  bool boFightDealHp = false;
  std::uint8_t nEquipPanelType = 0;
  std::int32_t iSortLowLv = 0;
  std::int32_t iSortHighLv = 0;
  std::uint8_t iRefreshSortType = 0;
  std::uint8_t iSortEveryDayHour = 0;
  std::uint8_t iSortEveryDayMinute = 0;
  std::int32_t iSortHour = 1;
  bool bDisposeItemFrmChiJiu = true;
  std::int32_t nDescChiJiuAdd = 100;
  bool boNeiGuaShowAllJob = true;
  bool boQuavItemBoxOpened = true;
  bool boShowMissDlg = true;
  bool boQuavItemBoxDecDura = true;
  std::string sQuavItemBoxName = "首饰盒";
  std::string sHatShowName = "神秘人";
  bool boBindGold = false;
  bool boShowNPCBubbles = false;
  bool boStoneStopMove = false;
  bool boShowSearchView = false;
  std::int32_t nShowSearchViewTime = 30;
  std::int32_t nShowSearchViewLevel = 30;
  std::int32_t nPlayCount = 300;
  bool boShowDearName = false;
  bool boEquipNoChange = true;
  bool boShowMasterName = false;
  bool boShowMonLevel = false;
  bool boShowMonLevelFlag = false;
  bool bShowNPCNameNumber = false;
  bool boShowSafeMapFlag = true;
  bool boShowGuildNameFlag = true;
  bool boMRingJob = false;
  std::int32_t nMaxNpcItemNum = 100;
  std::int32_t nNPCGoodPriceRate = 100;
  std::int32_t nAddDecMPPower = 0;  // extra mana cost in percent (shield ring)
};

}  // namespace quarn
