#pragma once
// The chat processor's entry points (g_AssistThread). Every line a player
// types, every game-master line a script gives and every private line the
// cross server relays goes through the one installed processor. It has no
// thread of its own: a line is handed over directly on the world thread
// that received it, and that thread's tick drains what was queued
// (IWorldSubsystems::AssistRun).
//
// The player layer hands lines in; the chat layer installs the processor at
// the service start. Until one is installed, GetAssistChat() is null and the
// caller falls back to its own handling.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

class IWorldPlayer;

// A private line relayed from the cross server (TM_KUAFUCHAT).
struct TKFChatMsg {
  IWorldPlayer* Player = nullptr;  // the speaking player
  std::string sTarget;             // receiver's character name
  std::string saystr;              // message text
  std::string sMt;                 // message type, as text
};

class IAssistChat {
 public:
  virtual ~IAssistChat() = default;

  // TM_CHAT (1000) and TM_CHAT_GM (1065): `encodedBody` is the client's
  // body still in the 6-bit text coding; queued on the calling world thread
  // under the player's own level (TM_CHAT) or level 10 (TM_CHAT_GM).
  // Other idents are ignored.
  virtual void OnMsg(std::int32_t ident, IWorldPlayer* player, std::string_view encodedBody) = 0;

  // TM_KUAFUCHAT (1008): whispers at once when the player lives and every
  // text is non-empty.
  virtual void OnKuafuChat(const TKFChatMsg& msg) = 0;

  // Routes one decoded chat line (a JSON object) at once, on the caller's
  // thread (the Lua GM call sets the level around it).
  virtual void PlaySay(IWorldPlayer* player, std::string_view line) = 0;

  // The one GM command entry of scripts and Lua: the word and its
  // parameters (each one argument, never split again) at level nLevel; the
  // player's own level is not touched. Nothing without a dispatcher.
  virtual void RunCommand(IWorldPlayer* /*player*/, const std::string& /*sWord*/,
                          const std::vector<std::string>& /*params*/, std::uint8_t /*nLevel*/) {}

  // The same command queued on the calling world thread with its lines: it
  // runs when that thread next drains its queue, after the script that gave
  // it has finished (the script action's form; Lua runs it at once).
  virtual void QueueCommand(IWorldPlayer* player, const std::string& sWord, const std::vector<std::string>& params,
                            std::uint8_t nLevel) = 0;
};

// A private line relayed from the cross server ("target/message/type"),
// split at its first and last "/" so that a "/" typed in the message stays
// in it. False (nothing filled) when a part is missing.
bool SplitKuafuSayLine(std::string_view sLine, std::string& sTarget, std::string& sMsg, std::string& sMt);

// The home server's end of a private line its player typed on the cross
// server (TKuafuManager.KuafuSayToServer), as the cross-server link queues
// it to the player (message 40044), decoded: "target/message/type". Split,
// it goes to the installed processor as TM_KUAFUCHAT when the player lives
// and every part is present; otherwise it is dropped (a malformed one
// logged). False when nothing was handed on.
bool KuafuSayLineToServer(IWorldPlayer* player, std::string_view sLine);

// The installed processor, or null. Installed once at the service start,
// before any world thread runs, and removed after they stop.
IAssistChat* GetAssistChat();
void SetAssistChat(IAssistChat* chat);

}  // namespace quarn
