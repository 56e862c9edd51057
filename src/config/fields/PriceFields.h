#pragma once
// Guild fees and repair (price page), hunger, name colours, item sources and
// the restoring stones (basic page), the character password lock and the
// auction house and stalls.
#include <cstdint>
#include <string>

namespace quarn {

struct TCfgPriceFields {
  std::int32_t nBuildGuildPrice = 1000000;
  std::int32_t nBuildGuildLevel = 1;
  std::int32_t nMakeDurgPrice = 100;
  std::int32_t nGuildWarPrice = 30000;
  bool boHungerSystem = false;
  bool boHungerDecHP = false;
  bool boHungerDecPower = false;
  std::int32_t nSuperRepairPriceRate = 3;
  std::int32_t nRepairItemDecDura = 30;
  std::uint8_t btPKFlagNameColor = 47;
  std::uint8_t btAllyAndGuildNameColor = 180;
  std::uint8_t btWarGuildNameColor = 69;
  std::uint8_t btInFreePKAreaNameColor = 221;
  std::uint8_t btPKLevel1NameColor = 251;
  std::uint8_t btPKLevel2NameColor = 249;
  bool boPasswordLockSystem = false;
  bool boLockDealAction = false;
  bool boLockDropAction = false;
  bool boLockGetBackItemAction = false;
  bool boLockHumanLogin = false;
  bool boLockWalkAction = false;
  bool boLockRunAction = false;
  bool boLockHitAction = false;
  bool boLockSpellAction = false;
  bool boLockSendMsgAction = false;
  bool boLockUserItemAction = false;
  bool boLockInObModeAction = false;
  std::int32_t nPasswordErrorCountLock = 3;
  bool boItemDropSource = false;
  bool boBagAddSendMail = false;
  std::int32_t nPaimaiEndTime = 120;
  std::int32_t nPaimaiShowTime = 60;
  bool boPaimaiJob0 = true;
  bool boPaimaiJob1 = true;
  bool boPaimaiJob2 = true;
  bool bKFDisableMall = true;
  std::int32_t nPaimaiCount[2] = {1, 4};  // listings per player: ordinary, VIP
  std::int32_t nQxHPLowValue = 50;
  std::int32_t nQxHPAddDelay = 1000;
  bool bQxHpAddInt = true;
  bool bQxHpAddRade = false;
  std::int32_t nQxHpAddValue = 30;
  std::int32_t nQxChiJiuDesc = 100;
  std::int32_t nHMMPLowValue = 50;
  std::int32_t nHMMPAddDelay = 1000;
  bool bHMMPAddInt = true;
  bool bHMMPAddRade = false;
  std::int32_t nHMMPAddValue = 30;
  std::int32_t nHMChiJiuDesc = 100;
  std::int32_t nMXHMPLowValue = 50;
  std::int32_t nMXHMPAddDelay = 1000;
  bool bMXHMPAddInt = true;
  bool bMXHMPAddRade = false;
  std::int32_t nMXHMPAddValue = 30;
  std::int32_t nMXChiJiuDesc = 100;
  std::int32_t nGuildMoneyType = 1;
  std::int32_t nPaimaiBuyMinLv = 1;
  std::int32_t nPaimaiBuyMinZsLv = 0;
  std::int32_t nPaimaiSellMinLv = 1;
  std::int32_t nPaimaiSellMinZsLv = 0;
  std::int32_t nPaimaiRate = 0;
  std::int32_t nPaiMaiMinPrice = 1;
  std::int32_t nPaiMaiBidMinPrice = 1;
  std::int32_t nPaiMaiProtectTime = 60;
  std::int32_t nPaiMaiExtendTime = 120;
  std::int32_t nBaiTanBuyMinLv = 1;
  std::int32_t nBaiTanBuyMinZsLv = 0;
  std::int32_t nBaiTanSellMinLv = 1;
  std::int32_t nBaiTanSellMinZsLv = 0;
  std::int32_t nBaiTanRate = 0;
  std::string sBaiTanMoneyType = "1#2#5";
  std::uint64_t nBaiTanMinPrice = 1;
  std::uint64_t nBaiTanMaxPrice = 2100000000;
  bool boMapEvent = true;
  bool boQuarnOutErrorLog = true;

  // Auction prices the function-settings page edits and the login sends.
  // Two groups write them (the buy-out price under two key names); they
  // are read back once at start.
  std::int32_t nOneBitePrice = 10;
  std::int32_t nMaxAuctionPrice = 10000000;
  std::int32_t nMaxOneBitePrice = 10000000;
};

}  // namespace quarn
