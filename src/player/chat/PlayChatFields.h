#pragma once
// The player's chat state beyond the last line (TPlayLifeFields): the
// per-channel waits, the filter and colour switches, the black list the
// private lines check, the words of the last command and the function
// script's output value. Read and written on the player's world thread,
// except the black list, which keeps its own lock.
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Clock.h"

namespace quarn {

// One row of a player's black list.
struct TBlack {
  std::string sUserID;   // owner
  std::string sBUserID;  // the blocked one's account
  std::string sName;
  std::string sJob;
  std::int32_t nLvl = 0;
};

// Social lists: one friend of a player (mutual; both rows are kept).
struct TFriend {
  std::string sUserID;   // owner
  std::string sFUserID;  // the friend's user id
  std::string sName;
  std::string sJob;
  std::int32_t nLvl = 0;  // last known level
};

inline constexpr std::size_t kCmdParamCount = 11;

struct TPlayChatFields {
  bool m_boFilterSendMsg = false;  // the player's lines reach the player alone
  // The waits between two lines of a channel (64-bit ms ticks).
  Tick m_dwShoutMsgTick = 0;
  Tick m_dwGuildMsgTick = 0;
  Tick m_dwTeamMsgTick = 0;
  Tick m_nFJcqTick = 0;  // nearby
  Tick m_nQlcqTick = 0;  // world
  // A bought nearby-chat colour and the time it lasts.
  std::int32_t m_nHearMsgColorTime = 0;
  std::uint8_t m_btHearMsgColor = 0;
  // The word and ten parameters of the last chat command.
  std::array<std::string, kCmdParamCount> m_sCmdParams;
  // Output value of the last function-script call (with m_QfHasOutValue).
  std::int64_t m_QfOutValue = 0;
  std::vector<TBlack> m_BlackList;
  mutable std::mutex m_BlackListLock;
  // ---- social lists: friends (world thread only) ----
  std::vector<TFriend> m_FriendList;
  std::string m_AddFriendChar;  // the name of the last friend added
};

}  // namespace quarn
