#pragma once
// The chat processor (g_AssistThread): every typed line, every game-master
// line a script gives and every private line the cross server relays.
//
// TAssistThread has no thread of its own. Lines are queued on the world
// thread that receives them (one queue per world thread) and that thread's
// tick drains its own queue (AssistRun). A private line to a player of
// another world thread is posted there: its checks, "@privatechat" and the
// delivery run on the receiver's thread, and refusals go back through the
// speaker's own queue.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "world/thread/AssistChat.h"

namespace quarn {

class IWorldPlayer;
class IChatPlayer;
class IChatWorld;
class IChatBanList;
class IChatLog;

// Runs one "@" command: the word, its parameters (p1 to p10; never split
// again) at the permission level given (the speaker's own for typed lines,
// the caller's for scripts and Lua); the player's own level is never
// written for it. The command dispatcher installs one; chat, scripts and
// Lua all come through it.
using TChatCommandRunner = std::function<void(IWorldPlayer* player, const std::string& sWord,
                                              const std::vector<std::string>& params, std::uint8_t nLevel)>;

// One chat line as the channels read it.
struct TChatLine {
  std::int32_t nChannel = 0;  // "ChannelId"
  std::string sMsg;           // "Msg" (a JSON object stands as its text)
  std::string sMsgEx;         // "MsgEx"
  std::int32_t nMt = 0;       // "mt" as an integer (0: none or not a number)
  std::string sMt;            // "mt" as text ("" when absent)
  std::string sTarget;        // "Target"
};

class TChatManage {
 public:
  // Queue entry (distinct from the client chat record of the same name).
  struct TChatMsg {
    IWorldPlayer* Player = nullptr;
    std::string sMsg;              // the decoded line (a JSON object)
    std::uint8_t nPermission = 0;  // 0: the player's own level
    // A script's command: run as RunCommand (word and parameters as given)
    // instead of a line.
    bool bCommand = false;
    std::string sWord;
    std::vector<std::string> Params;
  };

  explicit TChatManage(IChatWorld& world);

  void SetBanList(IChatBanList* bans) { m_bans = bans; }
  IChatBanList* BanList() const { return m_bans; }
  void SetChatLog(IChatLog* log) { m_log = log; }
  void SetCommandRunner(TChatCommandRunner runner);

  // Queues a line on the calling thread's queue; `encoded` is still in
  // the client's 6-bit coding.
  void AddChat(IWorldPlayer* player, std::string_view encoded, std::uint8_t nPermission);
  // Queues a script's command (RunCommand's arguments) the same way.
  void AddCommand(IWorldPlayer* player, std::string sWord, std::vector<std::string> params, std::uint8_t nPermission);
  // Drains the calling thread's queue in arrival order.
  void run();
  std::size_t QueuedHere();

  // nLevel: the level the line's command runs at (0: the speaker's own).
  void PlaySay(IWorldPlayer* player, std::string_view line, std::uint8_t nLevel = 0);
  void ProcessSayMsg(IWorldPlayer* player, std::int32_t nChannel, TChatLine line);
  void Whisper(IWorldPlayer* player, const std::string& sTarget, const std::string& sText, const std::string& sMt);
  void HearMsg(IWorldPlayer* player, const std::string& sText);
  void ProcessGMSayMsg(IWorldPlayer* player, const std::string& sText);
  // The script entry: one command word with its parameters, run at level
  // `nPermission`; the player's own level is left as it is.
  void RunCommand(IWorldPlayer* player, const std::string& sWord, const std::vector<std::string>& params,
                  std::uint8_t nPermission);

 private:
  void CommandPath(IWorldPlayer* player, const std::string& sLine, std::uint8_t nLevel);
  // Channels 2 to 7 after the common steps.
  void SayShout(IWorldPlayer* p, IChatPlayer& c, const std::string& sMsg, const std::string& sMt);
  void SayPrivate(IWorldPlayer* p, IChatPlayer& c, const std::string& sTarget, const std::string& sMsg,
                  const std::string& sMt);
  void SayGuild(IWorldPlayer* p, IChatPlayer& c, const std::string& sMsg, const std::string& sMt);
  void SayGroup(IWorldPlayer* p, IChatPlayer& c, const std::string& sMsg, const std::string& sMt);
  void SayNearby(IWorldPlayer* p, IChatPlayer& c, const std::string& sMsg, const std::string& sMt);
  void SayWorld(IWorldPlayer* p, IChatPlayer& c, const std::string& sMsg, std::int32_t nMt);
  // The receiver's side of a private line, on the receiver's thread.
  struct TWhisperLine;
  void DeliverWhisper(const TWhisperLine& w);

  IChatWorld& m_world;
  IChatBanList* m_bans = nullptr;
  IChatLog* m_log = nullptr;
  std::mutex m_runnerMu;
  TChatCommandRunner m_runner;
  std::mutex m_queueMu;
  std::unordered_map<std::thread::id, std::deque<TChatMsg>> m_queues;
};

class TAssistThread final : public IAssistChat {
 public:
  explicit TAssistThread(IChatWorld& world) : m_ChatManage(world) {}

  // TM_CHAT (1000), TM_CHAT_GM (1065); other idents are ignored.
  void OnMsg(std::int32_t ident, IWorldPlayer* player, std::string_view encodedBody) override;
  // TM_KUAFUCHAT (1008).
  void OnKuafuChat(const TKFChatMsg& msg) override;
  void PlaySay(IWorldPlayer* player, std::string_view line) override { m_ChatManage.PlaySay(player, line); }
  void RunCommand(IWorldPlayer* player, const std::string& sWord, const std::vector<std::string>& params,
                  std::uint8_t nLevel) override {
    m_ChatManage.RunCommand(player, sWord, params, nLevel);
  }
  void QueueCommand(IWorldPlayer* player, const std::string& sWord, const std::vector<std::string>& params,
                    std::uint8_t nLevel) override {
    m_ChatManage.AddCommand(player, sWord, params, nLevel);
  }
  void OnRun() { m_ChatManage.run(); }

  TChatManage& ChatManage() { return m_ChatManage; }

 private:
  TChatManage m_ChatManage;
};

}  // namespace quarn
