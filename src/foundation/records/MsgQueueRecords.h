#pragma once
// Entries of an object's message queue: as queued (TSendMessage) and as
// handed out to the receiving object (TProcessMessage).
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/wire/ObjIdent.h"

namespace quarn {

class TBaseObject;

struct TSendMessage {
  // Entries come and go by the hundred in one pass of a world thread (an
  // area spell's hits and effects): each thread keeps the blocks of the
  // entries it freed for its next ones instead of the C library's
  // allocator. Entries are usually freed on the thread that made them.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  std::int32_t wIdent = 0;   // RM_, CM_ or SM_ ident
  std::int64_t wParam = 0;
  std::int64_t nParam1 = 0;
  std::int64_t nParam2 = 0;
  std::int64_t nParam3 = 0;
  std::int64_t nParam4 = 0;  // senders pass a 32-bit value, sign-extended
  std::int64_t dwDeliveryTime = 0;  // 0, or the tick at which a delayed message is due
  TBaseObject* BaseObject = nullptr;  // the sender (may be none)
  TBaseObject* SendObject = nullptr;  // delayed messages: the receiver
  bool boLateDelivery = false;
  std::string sMsg;  // UTF-8
  std::int32_t nIndex = 0;
  // Delayed messages only: the next one of a run (the messages one pass of
  // the sender's thread queued for the same receiver and due at the same
  // tick, in the order sent). The run travels and is freed as one; each
  // message enters the receiver's queue on its own.
  TSendMessage* pNextInRun = nullptr;
  // Queued by the cross-server link (the home server's receive worker, or
  // on the cross server a home server's relayed message of the player):
  // only such entries may act as the trip's messages (40000-40100).
  bool boKuafuLink = false;
};

struct TProcessMessage {
  std::int32_t wIdent = 0;
  std::int64_t wParam = 0;
  std::int64_t nParam1 = 0;
  std::int64_t nParam2 = 0;
  std::int64_t nParam3 = 0;
  std::int64_t nParam4 = 0;
  std::int64_t dwDeliveryTime = 0;
  TBaseObject* BaseObject = nullptr;
  // Area messages worked off by the message workers: the sender's identity
  // taken on its own thread when it posted, so that a worker never reads it
  // from the live sender (zero otherwise).
  TObjNodeInfor SenderIdent;
  bool boLateDelivery = false;
  bool boKuafuLink = false;  // see TSendMessage
  std::string sMsg;  // GBK bytes
};

// The queued entry as handed out: parameters bit for bit, the text as GBK;
// SendObject and nIndex are not carried over.
void ToProcessMessage(const TSendMessage& in, TProcessMessage& out);

}  // namespace quarn
