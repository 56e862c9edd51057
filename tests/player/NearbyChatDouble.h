#pragma once
// The chat processor as the player tests see it: every line a player hands
// over arrives here still coded, is recorded, and is said nearby the way
// the nearby channel does it (RM_HEAR_REF on the speaker's queue). The
// end-to-end player tests use a heard line to know that the view searches
// have run.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "world/thread/AssistChat.h"
#include "world/thread/WorldPlayer.h"

namespace quarn::test {

class NearbyChatDouble final : public IAssistChat {
 public:
  NearbyChatDouble() { SetAssistChat(this); }
  ~NearbyChatDouble() override { SetAssistChat(nullptr); }
  NearbyChatDouble(const NearbyChatDouble&) = delete;
  NearbyChatDouble& operator=(const NearbyChatDouble&) = delete;

  void QueueCommand(IWorldPlayer*, const std::string&, const std::vector<std::string>&, std::uint8_t) override {}
  void OnMsg(std::int32_t ident, IWorldPlayer* player, std::string_view encodedBody) override {
    const std::string text = DeCodeString(encodedBody);
    {
      std::lock_guard<std::mutex> g(mu);
      lines.push_back(text);
    }
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (ident != TM_CHAT || !j.is_object() || !j.contains("Msg")) return;
    nlohmann::json out;
    out["Msg"] = j["Msg"];
    out["ChannelId"] = 6;
    player->QueueMsg(RM_HEAR_REF, 0, 0, 0, 0, out.dump(), 0);
  }
  void OnKuafuChat(const TKFChatMsg&) override {}
  void PlaySay(IWorldPlayer*, std::string_view) override {}

  // Some line handed over held the text.
  bool Saw(const std::string& what) {
    std::lock_guard<std::mutex> g(mu);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(what) != std::string::npos; });
  }

 private:
  std::mutex mu;
  std::vector<std::string> lines;
};

}  // namespace quarn::test
