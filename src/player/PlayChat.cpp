// Chat from the player's side: a client's chat line (parsed with limits,
// offered to the chat trigger label, handed to the chat processor), the
// hearing of lines, group lines and the whisper block list.
#include <atomic>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "engine/startup/Placeholders.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "foundation/FileUtil.h"
#include "player/PlayJson.h"
#include "player/PlayObject.h"
#include "world/thread/AssistChat.h"
#include "world/thread/ChatPlayer.h"

namespace quarn {

namespace {

// A chat line in the 6-bit coding: a JSON object of a few hundred bytes.
constexpr std::size_t kMaxChatBodyBytes = 8192;
// What a malformed line shows of itself in the log.
constexpr std::size_t kChatLogCut = 200;
constexpr std::int32_t kFirstChannel = 1;
constexpr std::int32_t kLastChannel = 7;
// Logged once: a server without its chat processor drops the lines.
std::atomic<bool> g_NoChatProcessorLogged{false};

std::string LogCut(const std::string& s) { return s.size() > kChatLogCut ? std::string(CutGbk(s, kChatLogCut)) : s; }

}  // namespace

void TPlayObject::ProcessUserLineMsg(const std::string& body) {
  if (body.empty()) return;
  if (body.size() > kMaxChatBodyBytes) {
    OutErrorLogF("TPlayObject.ProcessUserLineMsg 异常消息(%zu bytes from %s)", body.size(), m_sUserID.c_str());
    return;
  }
  const std::string text = DeCodeString(body);
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  std::int64_t channel = 0;
  if (!j.is_object() || !PlayJsonInt(j, "ChannelId", channel) || channel < kFirstChannel || channel > kLastChannel) {
    OutErrorLogF("TPlayObject.ProcessUserLineMsg 异常消息(%s)", LogCut(text).c_str());
    return;
  }
  // "Msg" is text; an object (a shown item) stands as its JSON text, and
  // a line without one is an empty line.
  std::string line;
  if (auto msgIt = j.find("Msg"); msgIt != j.end() && !msgIt->is_null())
    line = msgIt->is_string() ? msgIt->get<std::string>()
                              : msgIt->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  m_nChatChannel = static_cast<std::int32_t>(channel);
  m_sChatMsg = line;
  // A line that is no command is offered to the chat trigger first; a
  // script that stops it consumes the line.
  if (!line.empty() && line[0] != '@' && FuncNpcCallStop("@Triggerchat", {std::to_string(channel), line})) return;
  // Every other line goes to the chat processor, which checks and
  // delivers it on the world thread's next drain.
  IAssistChat* chat = GetAssistChat();
  if (!chat) {
    if (!g_NoChatProcessorLogged.exchange(true))
      OutErrorLog("TPlayObject.ProcessUserLineMsg: no chat processor installed; chat lines are dropped");
    return;
  }
  chat->OnMsg(TM_CHAT, this, body);
}

void TPlayObject::SendHearLine(const std::string& utf8) {
  if (SendsAllowed()) SendDefMessage(SM_HEAR, 0, 0, 0, 1, utf8);
}

bool TPlayObject::IsBlockWhisper(const std::string& sName) const {
  for (const std::string& n : m_BlockWhisperList)
    if (SameTextAscii(n, sName)) return true;
  return false;
}

}  // namespace quarn
