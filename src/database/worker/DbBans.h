#pragma once
// Login and chat bans in Qrn_Disble_List and Qrn_Disble_Chat: the load at
// start (older rows without "*" in their memo become bans without end and
// are written back marked), and the worker's requests that add, delete and
// update rows. A new login ban kicks the matching online players before
// its row is written, then asks the database server to reload its list.
#include <cstdint>
#include <functional>
#include <string>

namespace quarn {

class TDbThread;

// One login ban. nType: 1 account, 2 user id, 3 IP address.
struct TBlackInfo {
  std::int32_t nID = 0;
  std::string sAccount;
  std::string sUserId;
  std::string sIpAddr;
  std::int32_t nTime = -1;  // end in Unix seconds, -1: none
  std::string sMemo;
  double dCreateTime = 0;
  std::int32_t nType = 0;
  bool boUp = false;
};

// One chat ban.
struct TChatBlack {
  std::int32_t nId = 0;
  std::string sUserID;
  std::uint8_t Channel = 0;
  std::int32_t nTime = -1;
  std::string sMemo;
  bool boUp = false;
};

// The ban lists in memory; the back-office ban list installs itself here.
// Until one is installed the loaded bans are logged as not enforced.
class IBanLists {
 public:
  virtual ~IBanLists() = default;
  virtual void AddLoginBan(const TBlackInfo& ban) = 0;
  virtual void AddChatBan(const TChatBlack& ban) = 0;
};
void SetBanLists(IBanLists* lists);
IBanLists* BanLists();

// What a new login ban does outside the database.
struct TBanHooks {
  // kind 1 account, 2 user id, 3 IP address: kicks the matching players.
  std::function<void(int kind, const std::string& value)> kick;
  // Posts TM_REFRESHBLACKINFO to the database-server link (when it exists).
  std::function<void()> refreshDbServer;
};

// The start's load; false (logged) when a statement failed.
bool LoadBlackList(TDbThread& db, IBanLists* lists);
// Registers requests 4400, 4401, 4403, 4404 and 4405.
void InstallBanRequests(TDbThread& db, TBanHooks hooks);

}  // namespace quarn
