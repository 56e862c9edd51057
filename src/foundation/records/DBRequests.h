#pragma once
// In-memory records of the character load and save path. Texts are UTF-8;
// the byte limits below are the GBK room the database server allows.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/records/HumData.h"
#include "foundation/records/PetData.h"

namespace quarn {

class TPlayObject;
class TBaseObject;

inline constexpr std::size_t kAccountRoom = 128;
inline constexpr std::size_t kUserIdRoom = 50;
inline constexpr std::size_t kChrNameRoom = 50;
inline constexpr std::size_t kIpAddrRoom = 15;

struct TDummyLogon {
  std::string sCharName;
  std::string sAccount;
  std::string sUserID;
  std::string sMapName;
  std::int32_t nX = 0;
  std::int32_t nY = 0;
};

// A pending character load, kept until the database server answers.
struct TLoadDBInfo {
  std::int32_t nGateIdx = 0;
  std::int32_t nSocket = 0;
  std::string sAccount;
  std::string sUserID;
  std::int32_t nSessionID = 0;
  std::string sIPaddr;
  std::int32_t nSoftVersionDate = 0;
  std::int32_t nPayMent = 0;
  std::int32_t nPayMode = 0;
  std::int32_t nGSocketIdx = 0;
  std::int64_t dwNewUserTick = 0;
  TPlayObject* PlayObject = nullptr;
  std::int32_t nReLoadCount = 0;
  bool boAutoLogin = false;
  std::string sChrName;
  bool boDummy = false;
  TDummyLogon DummyLogon;
  bool boBind = false;
  bool boAge18 = false;
  bool boHero = false;
  bool boWendrixLogin = false;  // logged in through the companion platform
  std::uint8_t btClientTypeH5 = 0;
  bool boOpenCharge = false;
  bool boSaveHeld = false;  // waits for a save of the character to go out
  // Its save has gone out once: from then on the wait behind it no more
  // holds the load's own time-out (a save sent again after a lost
  // connection or a refusal grants the load no new one).
  bool boSaveWaitOver = false;
  // The number of the last character save sent when its load went out: a
  // save of the character sent after it (a retry, a resend after a lost
  // connection) may reach the database server after the load was answered.
  std::uint64_t nSaveSeqAtLoad = 0;
};

// A loaded character waiting for the main loop to create the player.
struct TUserOpenInfo {
  std::string sUserID;
  TLoadDBInfo LoadUser;
  THumDataInfo HumanRcd;
};

// A queued character save.
struct TSaveRcd {
  std::string sAccount;
  std::string sUserID;
  std::int32_t nSessionID = 0;
  TPlayObject* PlayObject = nullptr;
  THumDataInfo HumanRcd;
  std::int32_t nReTryCount = 0;
  std::int32_t nHeroFlag = 0;
  bool Quit = false;  // the player is leaving
  // The other side of a move between two players (a trade, a stall sale):
  // queued with this save and sent with it through the link's window, both
  // or neither. The link's queue unpairs it (boWithNext marks the first).
  std::unique_ptr<TSaveRcd> Partner;
  bool boWithNext = false;
  // Run once, on the link's thread, when the database server has stored
  // the save: it acknowledged it. A save refused and replaced by a newer
  // one of the character hands them on to it; one never acknowledged runs
  // none: lost, kept for the recovery file, or only written to a database
  // server that sends no acknowledgements (the next load of the record
  // decides from its notes then).
  std::vector<std::function<void()>> OnStored;
};

struct TSavePetRcd {
  std::string sMasterUserID;
  std::string sPetGUID;
  std::int32_t nSessionID = 0;
  std::int32_t nFlag = 0;
  TBaseObject* MasterObject = nullptr;
  TPetDataInfo PetRcd;
};

struct TLoadPet {
  std::string sOwnerUserID;
  std::string sPetGUID;
  std::int32_t nType = 0;
};

struct TLoadHuman {
  std::string sAccount;
  std::string sChrName;
  std::string sUserAddr;
  std::int32_t nSessionID = 0;
  bool boAutoLogin = false;
};

}  // namespace quarn
