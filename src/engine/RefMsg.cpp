#include "engine/RefMsg.h"

#include <new>

#include "foundation/HomeBlocks.h"

// The sanitizers watch every block through the C library's allocator.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUARN_REF_MSG_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUARN_REF_MSG_PLAIN 1
#endif
#endif

namespace quarn {

#ifndef QUARN_REF_MSG_PLAIN
namespace {
// Records a world thread keeps for its next area messages (a group spell
// over a crowd posts a few hundred at once); beyond that they go back to
// the C library.
constexpr std::size_t kKeptRefMsgs = 1024;
thread_local THomeBlockSlot t_RefMsgBlocks;
}  // namespace

void* TRefMsg::operator new(std::size_t size) { return HomeBlockAlloc(t_RefMsgBlocks, size, kKeptRefMsgs); }
void TRefMsg::operator delete(void* p) noexcept { HomeBlockFree(t_RefMsgBlocks, p); }
#else
void* TRefMsg::operator new(std::size_t size) { return ::operator new(size); }
void TRefMsg::operator delete(void* p) noexcept { ::operator delete(p); }
#endif

}  // namespace quarn
