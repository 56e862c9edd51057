#pragma once
// TNewBlackList (g_NewBlackList): the back office's login and chat bans in
// memory. The start's load fills both lists; the console's commands add,
// renew and remove bans, each change sent to the game database worker
// (4400, 4401, 4403-4405); the log-on asks the login list, chat the chat
// list. Each list has its own lock; every operation holds it while it
// searches and changes that list, and sends after it was released.
//
// Times are server Unix seconds; a ban without end is -1. Durations come
// in minutes; a duration below -1 is read as -1 (one warning).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "chat/ChatServices.h"
#include "database/worker/DbBans.h"

namespace quarn {

// Byte limits (GBK) of the stored keys; longer keys are cut on whole characters.
inline constexpr std::size_t kBanAccountBytes = 128;
inline constexpr std::size_t kBanUserIdBytes = 50;
inline constexpr std::size_t kBanIpBytes = 30;
// The memo of a ban written here: its time is an absolute end.
inline constexpr const char* kBanWrittenMemo = "*";
// The remaining seconds a chat ban without end reports.
inline constexpr std::int32_t kChatBanForeverSecs = 9999;
// Added to a chat ban's remaining time, so that a started minute counts whole.
inline constexpr std::int32_t kChatBanGraceSecs = 60;

// Where the lists' changes go (the game database worker by default).
struct TBanPosts {
  std::function<void(std::unique_ptr<TBlackInfo>)> login;                      // 4400
  std::function<void(std::uint32_t ident, std::unique_ptr<TThreadMsg>)> msg;  // 4401, 4403-4405
};
TBanPosts DbBanPosts();

class TNewBlackList final : public IBanLists, public IChatBanList {
 public:
  explicit TNewBlackList(TBanPosts posts = DbBanPosts());

  // ---- the start's load ----
  void AddLoginBan(const TBlackInfo& ban) override;
  void AddChatBan(const TChatBlack& ban) override;

  // ---- login bans ----
  void AddBlack(const std::string& sAccount, const std::string& sUserID, const std::string& sIpAddr,
                const std::string& sNote, std::int32_t nMinutes) override;
  bool DelBlack(const std::string& sAccount, const std::string& sUserID, const std::string& sIpAddr) override;
  bool IsLoginBlack(const std::string& sAccount, const std::string& sUserID, const std::string& sIpAddr) override;

  // ---- chat bans ----
  // A ban is matched by user id and channel: a mute on another channel is
  // a ban of its own.
  void AddChatBlack(std::int32_t nChannel, std::int32_t nMinutes, const std::string& sUserID,
                    const std::string& sNote) override;
  std::int32_t DelChatBlack(std::int32_t nChannel, const std::string& sUserID) override;
  // The last ban of the user id on the channel (-1: on any): nFreeTime its
  // remaining seconds plus kChatBanGraceSecs (kChatBanForeverSecs without
  // end); true while above 0, else the ban is removed (4404). Without a
  // ban: false, nFreeTime unchanged.
  bool IsChatBlack(std::int32_t nChannel, const std::string& sUserID, std::int32_t& nFreeTime) override;

  // Copies of the lists (the console, tests).
  std::vector<TBlackInfo> LoginBans() const;
  std::vector<TChatBlack> ChatBans() const;

 private:
  std::int32_t EndOf(std::int32_t nMinutes) const;

  TBanPosts m_posts;
  mutable std::mutex m_LoginLock;
  std::vector<TBlackInfo> m_LoginList;
  mutable std::mutex m_ChatLock;
  // By user id, each user's bans in the order they came (a chat check is
  // one look-up, whatever the number of bans).
  std::unordered_map<std::string, std::vector<TChatBlack>> m_ChatList;
};

}  // namespace quarn
