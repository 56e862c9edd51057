#pragma once
// The neighbours the chat processor talks to, as narrow interfaces: the
// online players and world-wide sends (user engine, world threads), the
// time-limited chat bans (g_NewBlackList) and the game-log client. The
// start-up gives the real ones; tests give doubles. A missing ban list or
// game-log client is skipped (the start-up logs once that it is absent).
#include <cstdint>
#include <functional>
#include <string>

namespace quarn {

class IWorldPlayer;

class IChatWorld {
 public:
  virtual ~IChatWorld() = default;
  // The online player whose character name equals the text exactly.
  virtual IWorldPlayer* PlayerByName(const std::string& sName) = 0;
  virtual std::int32_t UserCount() = 0;      // TUserEngine.GetUserCount
  virtual std::int32_t FreeListCount() = 0;  // m_PlayObjectFreeList's count
  // SM_SYSMESSAGE with an already coded body to every client.
  virtual void SendWorldMsg(const std::string& sCoded) = 0;
  // The shout of the speaker's map (TPlayManager.CryCry).
  virtual void CryCry(IWorldPlayer* speaker, std::uint8_t btFColor, std::uint8_t btBColor, const std::string& sMsg,
                      const std::string& sMt) = 0;
  // True when the player's map runs on the calling thread.
  virtual bool OnPlayerThread(IWorldPlayer* player) = 0;
  // Runs `fn` on the world thread of the player's map (posted); false when
  // the player has no world thread.
  virtual bool PostToPlayerThread(IWorldPlayer* player, std::function<void()> fn) = 0;
  // Runs `fn` on the main-loop thread (posted there); without one, at once.
  virtual void RunOnMainLoop(std::function<void()> fn) { fn(); }
  // TUserEngine.KickOffAll(sExceptUserID): every online player of another
  // account gets SM_KICKOFF and leaves.
  virtual void KickOffAll(const std::string& /*sExceptUserID*/) {}
  // TUserEngine.KickPlayObjectEx(sUserID, nType).
  virtual void KickPlayObjectEx(const std::string& /*sUserID*/, std::int32_t /*nType*/) {}
  // TUserEngine.SendQuestMsg: every living online player runs the label on
  // its next pass.
  virtual void SendQuestMsg(const std::string& /*sQuestName*/) {}
};

// g_NewBlackList.
class IChatBanList {
 public:
  virtual ~IChatBanList() = default;
  // Remaining seconds plus 60 (9999 for a permanent ban) of a ban of the
  // kind (-1: any) for the account; true while that is above 0.
  virtual bool IsChatBlack(std::int32_t nKind, const std::string& sAccount, std::int32_t& nSeconds) = 0;
};

// The game-log client's chat record (TClientLogger.Chat).
class IChatLog {
 public:
  virtual ~IChatLog() = default;
  virtual void Chat(std::int32_t nChannel, IWorldPlayer* speaker, IWorldPlayer* receiver, const std::string& sText,
                    const std::string& sTargetName, bool boFlag) = 0;
};

}  // namespace quarn
