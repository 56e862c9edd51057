/*
 * Keeps the process-wide pointer to the chat processor and turns a relayed private line into a
 * call on it. The pointer is stored with release and loaded with acquire, so a thread that gets it
 * also sees what was written to the object before it was installed. KuafuSayLineToServer asks for
 * the player and the processor before it splits, so a malformed line is logged only when both are
 * there.
 */
#include "world/thread/AssistChat.h"

#include <atomic>

#include "foundation/Log.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {
std::atomic<IAssistChat*> g_assistChatInstalled{nullptr};
// What a malformed relayed line shows of itself in the log.
constexpr std::size_t kKuafuSayLogCut = 120;
}  // namespace

IAssistChat* GetAssistChat() { return g_assistChatInstalled.load(std::memory_order_acquire); }

void SetAssistChat(IAssistChat* chat) { g_assistChatInstalled.store(chat, std::memory_order_release); }

bool SplitKuafuSayLine(std::string_view sLine, std::string& sTarget, std::string& sMsg, std::string& sMt) {
  const std::size_t first = sLine.find('/');
  const std::size_t last = sLine.rfind('/');
  // With a single "/" both searches meet at one place and the line is refused. "Bob/a/b/0" has
  // them at 3 and 7, giving "Bob", "a/b" and "0".
  if (first == std::string_view::npos || last == first) return false;
  std::string_view t = sLine.substr(0, first);
  std::string_view m = sLine.substr(first + 1, last - first - 1);
  std::string_view k = sLine.substr(last + 1);
  if (t.empty() || m.empty() || k.empty()) return false;
  sTarget.assign(t);
  sMsg.assign(m);
  sMt.assign(k);
  return true;
}

bool KuafuSayLineToServer(IWorldPlayer* player, std::string_view sLine) {
  if (!ValidPlayer(player)) return false;
  IAssistChat* chat = GetAssistChat();
  if (!chat) return false;
  const std::string line(sLine);
  TKFChatMsg m;
  m.Player = player;
  if (!SplitKuafuSayLine(line, m.sTarget, m.saystr, m.sMt)) {
    OutErrorLog("KuafuSayToServer: relayed private line of " + player->CharName() + " dropped (" +
                line.substr(0, kKuafuSayLogCut) + ")");
    return false;
  }
  // The call is direct and m is a local, so a processor that needs the message later must copy it.
  chat->OnKuafuChat(m);
  return true;
}

}  // namespace quarn
