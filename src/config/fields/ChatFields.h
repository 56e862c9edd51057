#pragma once
// Chat channel gates and limits, chat texts, and the colour pairs (text,
// background) of each kind of message. Colours are palette indexes; a
// background of -1 is kept.
#include <cstdint>
#include <string>

namespace quarn {

struct TCfgChatFields {
  bool boShutRedMsgShowGMName = false;
  std::int32_t nSayMsgMaxLen = 80;
  std::uint32_t dwSayMsgTime = 3000;
  std::int32_t nSayMsgCount = 2;
  std::uint32_t dwDisableSayMsgTime = 60000;
  std::int32_t nSayRedMsgMaxLen = 255;
  std::int32_t nCanShoutMsgLevel = 7;
  std::int32_t nGuildChatLevel = 7;
  std::int32_t nGuildChatTime = 7;
  std::int32_t nTeamChatLevel = 7;
  std::int32_t nTeamChatTime = 7;
  std::int32_t nCanPrivateMsgLevel = 10;
  std::int32_t nCanFJShoutMsg = 0;
  std::int32_t nCanFJShoutMsgTime = 0;
  std::int32_t nCanShoutMsgTime = 0;
  std::int32_t nCanSJShoutMsg = 0;
  std::int32_t nCanSJShoutMsgTime = 0;
  std::uint8_t btWhisperMsgFColor = 252;
  std::int16_t btWhisperMsgBColor = 255;
  std::uint8_t btGMWhisperMsgFColor = 255;
  std::int16_t btGMWhisperMsgBColor = 56;
  std::uint8_t btWhisperMsgFColorEX = 255;
  std::int16_t btWhisperMsgBColorEX = 56;
  std::uint8_t btCryMsgFColor = 0;
  std::int16_t btCryMsgBColor = 151;
  std::uint8_t btGreenMsgFColor = 219;
  std::int16_t btGreenMsgBColor = 255;
  std::uint8_t btBlueMsgFColor = 255;
  std::int16_t btBlueMsgBColor = 252;
  std::uint8_t btRedMsgFColor = 255;
  std::int16_t btRedMsgBColor = 56;
  std::uint8_t btGuildMsgFColor = 219;
  std::int16_t btGuildMsgBColor = 255;
  std::uint8_t btGroupMsgFColor = 196;
  std::int16_t btGroupMsgBColor = 255;
  std::uint8_t btCustMsgFColor = 252;
  std::uint8_t btQLCYMsgFColor = 255;
  std::int16_t btQLCYMsgBColor = 253;
  std::uint8_t btCYTMsgFColor = 151;
  std::int16_t btCYTMsgBColor = 234;
  std::int16_t btCYTMsgTime = 30;
  std::int16_t btWorldSayFColor = 151;
  std::int16_t btWorldSayBColor = 234;
  std::int16_t btWorldSayMsgTime = 30;
  std::int16_t btCustMsgBColor = 255;
  std::int16_t btItemDropFColor = 255;
  std::int16_t btItemDropBColor = 56;
  std::int16_t btShowItemFColor = 255;
  std::int16_t btShowItemBColor = 56;
  bool boShowPreFixMsg = false;
  bool boNeedCYT = true;
  std::uint32_t dwSayWorldMsgTime = 5000;
  std::uint32_t nAntiRobotTimeOut = 300;
  bool boChatPrivateShowLevel = true;
  std::string sChatPrivateShowSuffix = "[%d级]";
  std::uint8_t btHearMsgFColor = 0;
  std::int16_t btHearMsgBColor = 255;
  std::string GMRedMsgCmd;
};

}  // namespace quarn
