#include "foundation/records/MsgQueueRecords.h"

#include <algorithm>
#include <new>

#include "foundation/TextCoding.h"
#include "foundation/Poison.h"
#include "foundation/records/SendMessageBlocks.h"

// The AddressSanitizer build keeps blocks too, poisoned while they wait;
// the ThreadSanitizer build hands every entry to the C library.
#ifdef QUARN_TSAN_BUILD
#define QUARN_SEND_MESSAGE_PLAIN 1
#endif

namespace quarn {

namespace {

#ifndef QUARN_SEND_MESSAGE_PLAIN
struct TSendMessageBlock {
  TSendMessageBlock* next;
};

struct TSendMessageBlocks {
  TSendMessageBlock* head = nullptr;
  std::size_t count = 0;
  // Entries this thread made and has not freed itself: the delayed hits it
  // queued come back by the thousand once due, in bursts.
  std::size_t out = 0;
  bool ended = false;  // the thread is ending: entries go straight back
  ~TSendMessageBlocks() {
    ended = true;
    while (head != nullptr) {
      TSendMessageBlock* b = head;
      UnpoisonKeptBytes(b, sizeof(TSendMessage));
      head = b->next;
      ::operator delete(b);
    }
    count = 0;
  }
};

thread_local TSendMessageBlocks t_SendMessageBlocks;
#endif

}  // namespace

std::size_t SendMessageKeepLimit(std::size_t out) {
  return std::max(kKeptSendMessages, std::min(out, kMostKeptSendMessages));
}

void* TSendMessage::operator new(std::size_t size) {
#ifndef QUARN_SEND_MESSAGE_PLAIN
  TSendMessageBlocks& kept = t_SendMessageBlocks;
  if (size == sizeof(TSendMessage)) {
    ++kept.out;
    if (kept.head != nullptr) {
      TSendMessageBlock* b = kept.head;
      UnpoisonKeptBytes(b, sizeof(TSendMessage));
      kept.head = b->next;
      --kept.count;
      return b;
    }
  }
#endif
  return ::operator new(size);
}

void TSendMessage::operator delete(void* p, [[maybe_unused]] std::size_t size) noexcept {
  if (p == nullptr) return;
#ifndef QUARN_SEND_MESSAGE_PLAIN
  TSendMessageBlocks& kept = t_SendMessageBlocks;
  if (size == sizeof(TSendMessage)) {
    if (kept.out != 0) --kept.out;
    if (!kept.ended && kept.count < SendMessageKeepLimit(kept.out)) {
      auto* b = static_cast<TSendMessageBlock*>(p);
      b->next = kept.head;
      kept.head = b;
      ++kept.count;
      PoisonKeptBytes(b, sizeof(TSendMessage));
      return;
    }
  }
#endif
  ::operator delete(p);
}

void ToProcessMessage(const TSendMessage& in, TProcessMessage& out) {
  out.wIdent = in.wIdent;
  out.wParam = in.wParam;
  out.nParam1 = in.nParam1;
  out.nParam2 = in.nParam2;
  out.nParam3 = in.nParam3;
  out.nParam4 = in.nParam4;
  out.dwDeliveryTime = in.dwDeliveryTime;
  out.BaseObject = in.BaseObject;
  out.boLateDelivery = in.boLateDelivery;
  out.boKuafuLink = in.boKuafuLink;
  out.sMsg = Utf8ToGbk(in.sMsg);
}

}  // namespace quarn
