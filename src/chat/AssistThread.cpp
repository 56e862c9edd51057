// The chat queue, the routing of one line and the command path.
#include "chat/AssistThread.h"

#include <nlohmann/json.hpp>

#include "chat/ChatServices.h"
#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/LogThrottle.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "world/thread/ChatPlayer.h"
#include "world/thread/WorldPlayer.h"

namespace quarn {

namespace {

// A JSON string as its text, anything else (an object) as its JSON text.
std::string JsonText(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::int32_t JsonInt(const nlohmann::json& j, const char* key, bool& present) {
  present = false;
  auto it = j.find(key);
  if (it == j.end()) return 0;
  if (it->is_number_integer()) {
    present = true;
    return static_cast<std::int32_t>(it->get<std::int64_t>());
  }
  if (it->is_number()) {
    present = true;
    return static_cast<std::int32_t>(it->get<double>());
  }
  if (it->is_string()) {
    const std::string s = it->get<std::string>();
    present = true;
    try {
      std::size_t used = 0;
      long v = std::stol(s, &used, 10);
      if (used == s.size()) return static_cast<std::int32_t>(v);
    } catch (const std::exception&) {
    }
    return 0;
  }
  return 0;
}

// "mt" as text: a string as it stands, a number in decimal.
std::string MtText(const nlohmann::json& j) {
  auto it = j.find("mt");
  if (it == j.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
  return it->dump();
}

constexpr const char* kCmdSeparators = " :,\t";

// Deepest nesting of arrays and objects a chat line may carry: parts of
// the line are written back out as JSON text, by a recursive writer.
constexpr int kMaxChatJsonDepth = 32;

// Parses a line; a line nested deeper than the limit comes back discarded
// with `tooDeep` set.
nlohmann::json ParseChatLine(std::string_view line, bool& tooDeep) {
  tooDeep = false;
  nlohmann::json j = nlohmann::json::parse(
      line,
      [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth > kMaxChatJsonDepth) tooDeep = true;
        return !tooDeep;  // nothing more is kept once too deep
      },
      false);
  if (tooDeep) j = nlohmann::json(nlohmann::json::value_t::discarded);
  return j;
}

// Splits at blanks, colons, commas and tabs (runs count as one): the word
// and up to ten parameters; text after the tenth is dropped.
std::vector<std::string> SplitCommandLine(std::string_view s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (out.size() < 11) {
    while (i < s.size() && std::string_view(kCmdSeparators).find(s[i]) != std::string_view::npos) ++i;
    if (i >= s.size()) break;
    std::size_t j = i;
    while (j < s.size() && std::string_view(kCmdSeparators).find(s[j]) == std::string_view::npos) ++j;
    out.emplace_back(s.substr(i, j - i));
    i = j;
  }
  if (out.empty()) out.emplace_back();
  return out;
}

}  // namespace

TChatManage::TChatManage(IChatWorld& world) : m_world(world) {}

void TChatManage::SetCommandRunner(TChatCommandRunner runner) {
  std::lock_guard<std::mutex> g(m_runnerMu);
  m_runner = std::move(runner);
}

void TChatManage::AddChat(IWorldPlayer* player, std::string_view encoded, std::uint8_t nPermission) {
  TChatMsg e;
  e.Player = player;
  e.sMsg = DeCodeString(encoded);
  e.nPermission = nPermission;
  std::lock_guard<std::mutex> g(m_queueMu);
  m_queues[std::this_thread::get_id()].push_back(std::move(e));
}

void TChatManage::AddCommand(IWorldPlayer* player, std::string sWord, std::vector<std::string> params,
                             std::uint8_t nPermission) {
  TChatMsg e;
  e.Player = player;
  e.nPermission = nPermission;
  e.bCommand = true;
  e.sWord = std::move(sWord);
  e.Params = std::move(params);
  std::lock_guard<std::mutex> g(m_queueMu);
  m_queues[std::this_thread::get_id()].push_back(std::move(e));
}

std::size_t TChatManage::QueuedHere() {
  std::lock_guard<std::mutex> g(m_queueMu);
  auto it = m_queues.find(std::this_thread::get_id());
  return it == m_queues.end() ? 0 : it->second.size();
}

void TChatManage::run() {
  const std::thread::id self = std::this_thread::get_id();
  for (;;) {
    TChatMsg e;
    {
      std::lock_guard<std::mutex> g(m_queueMu);
      auto it = m_queues.find(self);
      if (it == m_queues.end()) return;
      if (it->second.empty()) {
        m_queues.erase(it);
        return;
      }
      e = std::move(it->second.front());
      it->second.pop_front();
    }
    // A failing line is dropped and reported; the rest of the queue waits
    // for the next tick, as the tick's fence ends this stage. What the
    // line makes the log say is the player's, and throttled as such.
    const std::string speaker = ValidPlayer(e.Player) ? e.Player->CharName() : std::string();
    TLogSourceScope source(speaker, kLogHandedOn);
    if (e.bCommand)
      RunCommand(e.Player, e.sWord, e.Params, e.nPermission);
    else
      PlaySay(e.Player, e.sMsg, e.nPermission);
  }
}

void TChatManage::PlaySay(IWorldPlayer* player, std::string_view line, std::uint8_t nLevel) {
  if (!ValidPlayer(player)) return;
  const std::uint8_t level = nLevel != 0 ? nLevel : player->Permission();
  bool tooDeep = false;
  nlohmann::json j = ParseChatLine(line, tooDeep);
  if (tooDeep) {
    OutErrorLogF("chat: a line of %s nested deeper than %d levels refused", player->CharName().c_str(),
                 kMaxChatJsonDepth);
    return;
  }
  if (j.is_discarded() || !j.is_object()) return;
  bool has = false;
  const std::int32_t channel = JsonInt(j, "ChannelId", has);
  if (channel < 1 || channel > 7) {
    OutErrorLog("TPlayObject.ProcessUserLineMsg 异常消息(" + std::string(line) + ")");
    return;
  }
  TChatLine l;
  l.nChannel = channel;
  l.sMsgEx = JsonText(j, "MsgEx");
  const std::string red = g_DataConfig->GMRedMsgCmd;
  if (level == 10 && !red.empty() && l.sMsgEx.compare(0, red.size(), red) == 0) {
    ProcessGMSayMsg(player, l.sMsgEx.substr(red.size()));
    return;
  }
  l.sMsg = JsonText(j, "Msg");
  if (l.sMsg.empty() || l.sMsg[0] != '@') {
    l.nMt = JsonInt(j, "mt", has);
    l.sMt = MtText(j);
    if (channel == 3) l.sTarget = JsonText(j, "Target");
    ProcessSayMsg(player, channel, std::move(l));
    return;
  }
  CommandPath(player, l.sMsg.substr(1), level);
}

void TChatManage::CommandPath(IWorldPlayer* player, const std::string& sLine, std::uint8_t nLevel) {
  std::vector<std::string> parts = SplitCommandLine(sLine);
  if (IChatPlayer* c = dynamic_cast<IChatPlayer*>(player)) {
    std::vector<std::string> params = parts;
    params.resize(11);
    c->SetCmdParams(params);
  }
  const std::string word = parts.front();
  parts.erase(parts.begin());
  TChatCommandRunner runner;
  {
    std::lock_guard<std::mutex> g(m_runnerMu);
    runner = m_runner;
  }
  if (!runner) {
    OutDebugLog("chat: no command dispatcher installed; \"@" + word + "\" of " + player->CharName() + " ignored");
    return;
  }
  // A game master's commands are the operator's own: their lines (what a
  // command changed, for whom) are written whole.
  if (nLevel > 0) {
    TLogSourceScope gm(kLogUnthrottled);
    runner(player, word, parts, nLevel);
    return;
  }
  runner(player, word, parts, nLevel);
}

void TChatManage::RunCommand(IWorldPlayer* player, const std::string& sWord, const std::vector<std::string>& params,
                             std::uint8_t nPermission) {
  if (!ValidPlayer(player)) return;
  TChatCommandRunner runner;
  {
    std::lock_guard<std::mutex> g(m_runnerMu);
    runner = m_runner;
  }
  if (!runner) {
    OutDebugLog("chat: no command dispatcher installed; script command \"" + sWord + "\" ignored");
    return;
  }
  if (IChatPlayer* c = dynamic_cast<IChatPlayer*>(player)) {
    std::vector<std::string> all;
    all.reserve(11);
    all.push_back(sWord);
    for (std::size_t i = 0; i < params.size() && all.size() < 11; ++i) all.push_back(params[i]);
    all.resize(11);
    c->SetCmdParams(all);
  }
  if ((nPermission != 0 ? nPermission : player->Permission()) > 0) {
    TLogSourceScope gm(kLogUnthrottled);
    runner(player, sWord, params, nPermission);
    return;
  }
  runner(player, sWord, params, nPermission);
}

void TAssistThread::OnMsg(std::int32_t ident, IWorldPlayer* player, std::string_view encodedBody) {
  switch (ident) {
    case TM_CHAT: m_ChatManage.AddChat(player, encodedBody, 0); break;
    case TM_CHAT_GM: m_ChatManage.AddChat(player, encodedBody, 10); break;
    default: break;
  }
}

void TAssistThread::OnKuafuChat(const TKFChatMsg& msg) {
  if (!ValidPlayer(msg.Player) || msg.sTarget.empty() || msg.saystr.empty() || msg.sMt.empty()) return;
  m_ChatManage.Whisper(msg.Player, msg.sTarget, msg.saystr, msg.sMt);
}

}  // namespace quarn
