#include "engine/RefMsg.h"

#include <new>
#include <string>
#include <utility>

#include "foundation/HomeBlocks.h"
#include "foundation/Poison.h"

// The AddressSanitizer build runs the home blocks too (they poison the
// blocks they keep). The ThreadSanitizer build hands the records to the C
// library, whose blocks it follows; the home blocks' handover between
// threads (atomic exchanges, acquire and release) has tests of its own
// there (tests/foundation/HomeBlocksTest.cpp).
#ifdef QUARN_TSAN_BUILD
#define QUARN_REF_MSG_PLAIN 1
#endif

namespace quarn {

#ifndef QUARN_REF_MSG_PLAIN
namespace {
// Records a world thread keeps for its next area messages (a group spell
// over a crowd posts a few hundred at once); beyond that they go back to
// the C library.
constexpr std::size_t kKeptRefMsgs = 1024;
thread_local THomeBlockSlot t_RefMsgBlocks;
// The text buffer the last record made on this thread brought home.
thread_local std::string t_RefMsgSpareText;
}  // namespace

void* TRefMsg::operator new(std::size_t size) {
  return HomeBlockAlloc(t_RefMsgBlocks, size, kKeptRefMsgs, &t_RefMsgSpareText);
}
void TRefMsg::operator delete(TRefMsg* p, std::destroying_delete_t) noexcept {
  std::string text = std::move(p->DefMsg.sMsg);
  p->~TRefMsg();
  HomeBlockFreeText(t_RefMsgBlocks, p, std::move(text));
}
void TRefMsg::operator delete(void* p) noexcept { HomeBlockFree(t_RefMsgBlocks, p); }
std::string TakeRefMsgSpareText() {
  std::string spare = std::move(t_RefMsgSpareText);
  spare.clear();
  t_RefMsgSpareText.clear();
  return spare;
}
#else
void* TRefMsg::operator new(std::size_t size) { return ::operator new(size); }
void TRefMsg::operator delete(TRefMsg* p, std::destroying_delete_t) noexcept {
  p->~TRefMsg();
  ::operator delete(p);
}
void TRefMsg::operator delete(void* p) noexcept { ::operator delete(p); }
std::string TakeRefMsgSpareText() { return {}; }
#endif

}  // namespace quarn
