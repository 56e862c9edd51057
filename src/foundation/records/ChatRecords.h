#pragma once
// One chat line with its sender, target, channel and colours.
#include <cstdint>
#include <string>

namespace quarn {

struct TChatMsg {
  std::int32_t nVer = 0;
  std::int32_t nMsgType = 0;
  std::int32_t nChannel = 0;
  std::string sMsg;
  std::string sSendName;
  std::string sSendID;
  std::string sTarget;
  std::string sTargetID;
  std::string sChannelPrefix;
  std::string sVipChatPrefix;
  std::int32_t nVipChatPrefixColor = 0;
  std::int32_t nFColor = 0;
  std::int32_t nBColor = 0;
  std::int32_t nClientType = 0;
  std::int32_t nY = 0;
};

// Zeroes the numbers and empties the texts.
inline void EmptyChatMsg(TChatMsg& m) { m = TChatMsg{}; }

}  // namespace quarn
