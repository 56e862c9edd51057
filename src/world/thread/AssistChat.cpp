#include "world/thread/AssistChat.h"

#include <atomic>

namespace quarn {

namespace {
std::atomic<IAssistChat*> g_assistChatInstalled{nullptr};
}  // namespace

IAssistChat* GetAssistChat() { return g_assistChatInstalled.load(std::memory_order_acquire); }

void SetAssistChat(IAssistChat* chat) { g_assistChatInstalled.store(chat, std::memory_order_release); }

}  // namespace quarn
