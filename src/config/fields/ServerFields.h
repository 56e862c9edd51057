#pragma once
// Server identity, network, shared directories, cross-server switch, the
// server texts of String.ini and the environment page of the editor.
#include <cstdint>
#include <string>

namespace quarn {

struct TCfgServerFields {
  std::string sGuildNotice = "公告";
  bool boOpenKuafu = false;
  std::int32_t nDemoKuafuPort = 8080;
  std::string sDemoKuafuIP = "127.0.0.1";
  std::string sServerVer;
  std::string sServerIPaddr;
  std::string sWebSite;
  std::string sBbsSite;
  std::string sClientDownload;
  std::string sQQ;
  std::string sPhone;
  std::string sBankAccount0, sBankAccount1, sBankAccount2, sBankAccount3, sBankAccount4;
  std::string sBankAccount5, sBankAccount6, sBankAccount7, sBankAccount8, sBankAccount9;
  std::int32_t nServerNumber = 0;
  bool boViewHackMessage = false;
  bool boViewAdmissionFailure = false;
  std::string sMsgSrvAddr;                      // short text(15)
  std::int32_t nMsgSrvPort = 0;
  std::string sLogServerAddr = "127.0.0.1";     // short text(15)
  std::int32_t nLogServerPort = 10000;
  std::int32_t nSendBlock = 1024;
  std::int32_t nCheckBlock = 4069;
  std::int32_t nAvailableBlock = 8000;
  std::int32_t nGateLoad = 0;
  std::uint32_t dwProcessMonstersTime = 10;
  std::uint32_t dwRegenMonstersTime = 200;
  std::int64_t dwHumanGetMsgTime = 30;
  std::string sGuildDir = ".\\GuildBase\\Guilds\\";
  std::string sGuildFile = ".\\GuildBase\\GuildList.txt";
  std::string sVentureDir = ".\\ShareV\\";
  std::string sConLogDir = ".\\ConLog\\";
  std::string sCastleDir = ".\\Envir\\Castle\\";
  std::string sEnvirDir = ".\\Envir\\";
  std::string sMapDir = ".\\Map\\";
  std::string sNoticeDir = ".\\Notice\\";
  std::string sPlugDir;
  // The signing key and paths of the gift and platform requests, and the
  // platform API's base address (scheme and host). No key or address is
  // built in: while one is empty, the requests that need it are not sent.
  std::string Gift_Key;  // secret
  std::string Gift_DomainName;
  std::string Gift_PathDocument[2] = {"/api/GameApi/getGiftList", "/api/GameApi/sendGift"};
  std::int32_t nMonGenRate = 10;
  bool boShowMakeItemMsg = false;
  bool boDecViewAutoPlay = false;
  bool boShowExceptionMsg = false;
  std::int32_t nMonsterPowerRate = 10;
  std::int32_t nItemsPowerRate = 10;
  std::int32_t nItemsACPowerRate = 10;
  bool boSendOnlineCount = true;
  std::int32_t nSendOnlineCountRate = 10;
  std::int32_t nSendOnlineCountOffset = 5;
  std::uint32_t dwSendOnlineTime = 300000;
  std::int32_t nSoftVersionDate = 20020522;
  bool boCanOldClientLogon = true;
  bool boBFHumanToKF = false;
  bool boBFUToKF = false;
  bool boBFFlagToKF = false;
  std::uint32_t dwConsoleShowUserCountTime = 600000;
  std::uint32_t dwShowLineNoticeTime = 300000;
  std::int32_t nLineNoticeColor = 2;
  bool boNPCheckTrigger = false;
  std::string sConfigVer;
  std::int32_t HUMVIEWRANGE = 8;
};

}  // namespace quarn
