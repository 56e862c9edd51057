#pragma once
// The chat processor in the running server: "g_AssistThread" is made and
// freed by the start-up's service objects (wrapping `inner`), installed as
// the world's chat processor, and drained by each world thread's tick
// (ChatAssistRun). The command table follows every settings load; the
// "@" command dispatcher is installed with the processor.
#include <functional>
#include <memory>

#include "chat/CommandDispatch.h"
#include "engine/startup/ServiceParts.h"

namespace quarn {

class TUserEngine;
class TAssistThread;

class IChatLog;
class IChatBanList;
// `links`: the user command list and the data loader the "@" commands use;
// `chatLog`: where the "mt" 1 lines are recorded (the game log); `bans`:
// the chat bans every line is checked against; both outlive the services.
std::unique_ptr<IOtherServices> MakeChatServices(std::unique_ptr<IOtherServices> inner,
                                                 std::function<TUserEngine*()> users, TCommandLinks links = {},
                                                 IChatLog* chatLog = nullptr, IChatBanList* bans = nullptr);
class IChatWorld;
// The chat's view of the running server: the user engine's online table and
// world-wide sends, the world threads of the players' maps.
std::unique_ptr<IChatWorld> MakeChatWorldLinks(std::function<TUserEngine*()> users);
// The world thread's chat stage (IWorldSubsystems::AssistRun).
void ChatAssistRun();
// The installed processor (nullptr outside the service's life).
TAssistThread* AssistThread();

}  // namespace quarn
