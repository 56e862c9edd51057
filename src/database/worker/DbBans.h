#pragma once
// Login and chat bans in Qrn_Disble_List and Qrn_Disble_Chat: the load at
// start (older rows without "*" in their memo become bans without end and
// are written back marked), and the worker's requests that add, delete and
// update rows. A new login ban kicks the matching online players before
// its row is written, then asks the database server to reload its list.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quarn {

class TDbThread;
struct TThreadMsg;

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
  // The start's load: a row as it was read (no request is sent).
  virtual void AddLoginBan(const TBlackInfo& ban) = 0;
  virtual void AddChatBan(const TChatBlack& ban) = 0;
  // ---- the back office's commands (any thread) ----
  // Durations are minutes; -1 (or less) is a ban without end.
  // login_disable: renews the ban of the first given key (account, user
  // id, IP address, in that order) that exists, or adds a new one.
  virtual void AddBlack(const std::string& /*sAccount*/, const std::string& /*sUserID*/,
                        const std::string& /*sIpAddr*/, const std::string& /*sNote*/, std::int32_t /*nMinutes*/) {}
  // login_enable: removes the ban of the first given key that matches one;
  // false when none did.
  virtual bool DelBlack(const std::string& /*sAccount*/, const std::string& /*sUserID*/,
                        const std::string& /*sIpAddr*/) {
    return false;
  }
  // True while a ban in force matches any of the three.
  virtual bool IsLoginBlack(const std::string& /*sAccount*/, const std::string& /*sUserID*/,
                            const std::string& /*sIpAddr*/) {
    return false;
  }
  // mute: renews the user id's ban on that channel or adds one.
  virtual void AddChatBlack(std::int32_t /*nChannel*/, std::int32_t /*nMinutes*/, const std::string& /*sUserID*/,
                            const std::string& /*sNote*/) {}
  // mute_disable: removes the user id's bans on the channel (-1: on every
  // channel); the number removed.
  virtual std::int32_t DelChatBlack(std::int32_t /*nChannel*/, const std::string& /*sUserID*/) { return 0; }
};
void SetBanLists(IBanLists* lists);
IBanLists* BanLists();

// The channel field of requests 4404 and 4405 (TThreadMsg.nPlayer): the
// channel plus one, so that 0 still means every channel of the user id.
inline std::int64_t ChatBanChannelParam(std::uint8_t channel) { return static_cast<std::int64_t>(channel) + 1; }

// Where the ban lists send their changes: the game database worker while
// it runs (set by the start-up, cleared before the worker stops). Without
// one a change is logged as not stored and the record freed; false then.
void SetBanDb(TDbThread* db);
bool PostBanLogin(std::unique_ptr<TBlackInfo> ban);                       // 4400
bool PostBanMsg(std::uint32_t ident, std::unique_ptr<TThreadMsg> msg);  // 4401, 4403-4405

// What a new login ban does outside the database.
struct TBanHooks {
  // kind 1 account, 2 user id, 3 IP address: kicks the matching players.
  std::function<void(int kind, const std::string& value)> kick;
  // Posts TM_REFRESHBLACKINFO to the database-server link (when it exists).
  std::function<void()> refreshDbServer;
};

// The start's load; false (logged) when a statement failed.
bool LoadBlackList(TDbThread& db, IBanLists* lists);
// Registers requests 4400, 4401, 4403, 4404 and 4405. Login keys match
// without regard to letter case, as the lists do: a renewed login ban
// (nType 1 to 3) replaces its own rows, so that a later start does not find
// the older end beside the new one: the row it was loaded from (nID) and
// the rows this server wrote for its key since its start; rows of the key
// that another server keeps on the same table stay. 4401 removes the rows
// of its key in any case. 4404 and 4405 touch only the rows of their
// channel when they name one.
void InstallBanRequests(TDbThread& db, TBanHooks hooks);

}  // namespace quarn
