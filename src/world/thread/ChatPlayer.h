#pragma once
// What the chat processor needs of a speaking or receiving player beyond
// IWorldPlayer: its level, chat switches and lists, the per-channel waits,
// the last line, the command parameters, the guild and group sends, the
// function script's output value and the voice item worn in slot 12.
// The player object implements it beside IWorldPlayer; the chat layer finds
// it by a cross cast and treats a player without it as one that cannot chat.
//
// Threads: everything here is used on the player's own world thread.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Clock.h"

namespace quarn {

class IChatPlayer {
 public:
  // The five waits between two lines, one tick each (m_dwShoutMsgTick,
  // m_dwGuildMsgTick, m_dwTeamMsgTick, m_nFJcqTick, m_nQlcqTick).
  enum class TChatTick : std::uint8_t { Shout = 0, Guild, Team, Nearby, World };

  // The item worn in slot 12 as a voice item is judged.
  struct TVoiceItem {
    bool boPresent = false;       // something is worn there
    bool boHasDef = false;        // its definition exists
    std::int32_t nStdMode = 0;
    std::int32_t nShape = 0;
    std::int32_t nAniCount = 0;
    std::int32_t nDura = 0;
    std::uint64_t nMakeIndex = 0;  // names the item for UseVoiceItem
  };

  virtual ~IChatPlayer() = default;

  virtual std::int32_t Level() const = 0;                 // MyAbil.GetLevel
  virtual void SetPermission(std::uint8_t btPermission) = 0;  // m_btPermission
  virtual bool FilterSendMsg() const = 0;                 // m_boFilterSendMsg
  virtual bool HearWhisper() const = 0;                   // m_boHearWhisper
  // m_BlockWhisperList holds the name (ignoring case).
  virtual bool BlocksWhisperFrom(const std::string& sName) const = 0;
  // An entry of m_BlackList has this account as sBUserID.
  virtual bool BlackListHas(const std::string& sUserID) const = 0;
  virtual std::int32_t BuffDisAction() const { return 0; }  // m_nDisAction of its TBuff
  virtual std::int32_t HearMsgColorTime() const { return 0; }  // m_nHearMsgColorTime
  virtual std::uint8_t HearMsgColor() const { return 0; }      // m_btHearMsgColor
  virtual Tick& ChatTick(TChatTick which) = 0;
  // m_nChatChannel and m_sChatMsg.
  virtual void SetLastChat(std::int32_t nChannel, const std::string& sMsg) = 0;
  // m_sCmdParams: the word and up to ten parameters of the last command.
  virtual void SetCmdParams(const std::vector<std::string>& params) = 0;
  // m_QfHasOutValue / m_QfOutValue of the last function-script call.
  virtual bool QfHasOutValue() const { return false; }
  virtual std::int32_t QfOutValue() const { return 0; }
  // TGUild.SendGuildMsg to its guild; false when it has none.
  virtual bool SendGuildMsg(const std::string& sText, const std::string& sMt) = 0;
  // SendGroupText(text, mt, true, false); nothing without a group.
  virtual void SendGroupText(const std::string& sText, const std::string& sMt) = 0;
  virtual TVoiceItem VoiceItem() const = 0;
  // TBody.UseAmulet(points, 12), only while the item with that make index
  // is still worn in slot 12: one with `points` or fewer is used up.
  virtual void UseVoiceItem(std::uint64_t nMakeIndex, std::int32_t nPoints) = 0;
};

}  // namespace quarn
