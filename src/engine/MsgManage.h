#pragma once
// TMsgManage: an acting object's message queue and its socket output.
//
// SendMsg queues a message from any thread; GetMessage hands the oldest one
// out, on the world thread of the owner's map only. SendDelayMsg lets a
// delayed-message worker hold a message until it is due. SendRefMsg sends an
// area message to every player who sees the owner. SendSocket, SendDefMessage
// and SendBuff build a client frame and hand it to the gate link.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Locks.h"
#include "foundation/records/MsgQueueRecords.h"
#include "foundation/wire/FrameHeaders.h"

namespace quarn {

class IMsgObject;
class TBaseObject;
class TRefMsgRun;

// Frees what a queued message's parameters own (see SetQueuedParamFreer)
// and the entry itself; a delayed run (pNextInRun) with all its messages.
void FreeQueuedMessage(TSendMessage* msg);
// Subsystems whose messages carry owned memory in their parameters register
// how a still-queued message of that ident gives it back. RM_THR_REFMSG
// (its TProcessMessage in nParam1) is known here already.
using TQueuedParamFreer = void (*)(TSendMessage& msg);
void SetQueuedParamFreer(std::int32_t wIdent, TQueuedParamFreer fn);

// Area messages that go through an area-refresh worker.
bool IsThreadRefMsg(std::int32_t wIdent);

class TMsgManage {
 public:
  explicit TMsgManage(IMsgObject* Obj);
  ~TMsgManage();
  TMsgManage(const TMsgManage&) = delete;
  TMsgManage& operator=(const TMsgManage&) = delete;

  // Queues a message; any thread. Dropped when the owner is the placeholder
  // player, not valid or a ghost.
  void SendMsg(TBaseObject* BaseObject, std::int32_t wIdent, std::int64_t wParam, std::int64_t nParam1,
               std::int64_t nParam2, std::int64_t nParam3, std::string_view sMsg, std::int32_t nIndex = 0,
               std::int32_t lParam4 = 0);
  // The same, marked as queued by the cross-server link (boKuafuLink).
  void SendKuafuLinkMsg(std::int32_t wIdent, std::int64_t wParam, std::int64_t nParam1, std::int64_t nParam2,
                        std::int64_t nParam3, std::string_view sMsg);
  // The oldest message; only on the owner's world thread. boThread is set
  // (and nothing taken) on any other thread. n is not used.
  bool GetMessage(TProcessMessage& Msg, int n, bool& boThread);
  // A message due dwDelay ms from now, held by a delayed-message worker.
  void SendDelayMsg(TBaseObject* BaseObject, std::int32_t wIdent, std::int64_t wParam, std::int64_t lParam1,
                    std::int64_t lParam2, std::int64_t lParam3, std::string_view sMsg, std::uint32_t dwDelay,
                    std::int32_t lParam4 = 0);
  // Appends an entry that is due (a delayed message handed over by the
  // world thread; a run's messages in their order); takes ownership.
  void PutMessage(TSendMessage* msg);
  // The owner's area message.
  void SendRefMsg(std::int32_t wIdent, std::int64_t wParam, std::int64_t nParam1, std::int64_t nParam2,
                  std::int64_t nParam3, std::string_view sMsg, std::int32_t lParam4 = 0);
  // The same with a text the caller gives up: an ASCII text (a coded body)
  // moves into the area record instead of being copied.
  void SendRefMsgMoved(std::int32_t wIdent, std::int64_t wParam, std::int64_t nParam1, std::int64_t nParam2,
                       std::int64_t nParam3, std::string&& sMsg, std::int32_t lParam4 = 0);
  // The same with a coded body (6-bit or hexadecimal text: ASCII as it is
  // made), which goes into the area record without a look at its bytes.
  void SendRefMsgCoded(std::int32_t wIdent, std::int64_t wParam, std::int64_t nParam1, std::int64_t nParam2,
                       std::int64_t nParam3, std::string&& coded, std::int32_t lParam4 = 0);

  // Client frames. SendDefMessage takes a text (UTF-8, sent coded); the
  // SendSocket forms take wire bytes (GBK, already coded or packed).
  void SendDefMessage(std::uint16_t wIdent, std::int64_t nRecog, std::int64_t nParam, std::int64_t nTag,
                      std::int64_t nSeries, std::string_view sMsg);
  void SendSocket(const TDefaultMessage* DefMsg, std::string_view sMsg, int isZib = 0);
  void SendSocket(const TDefaultMessage* DefMsg, std::unique_ptr<std::uint8_t[]> buff, std::size_t nLen,
                  int isZib);
  void SendBuff(const TDefaultMessage* DefMsg, const void* buff, int nLenth);

  int Count();
  IMsgObject* Owner() const { return m_baseObj; }

  // SendDelayMsg's entry, not yet handed to a worker (nullptr: dropped).
  TSendMessage* MakeDelayMsg(TBaseObject* BaseObject, std::int32_t wIdent, std::int64_t wParam,
                             std::int64_t lParam1, std::int64_t lParam2, std::int64_t lParam3, std::string_view sMsg,
                             std::uint32_t dwDelay, std::int32_t lParam4 = 0);
  // Hands an entry (or a run) from MakeDelayMsg to the owner's worker.
  void PostDelayed(TSendMessage* msg);

  // The owner's client connection; read by other threads.
  std::atomic<std::int32_t> m_nSocket{-1};
  std::atomic<std::int32_t> m_nGSocketIdx{0};
  std::atomic<std::int32_t> m_nGateIdx{0};

 private:
  friend class TRefMsgRun;
  // One area message as SendRefMsg takes it (held by a TRefMsgRun).
  struct TRefEntry {
    std::int32_t wIdent = 0;
    std::int64_t wParam = 0, nParam1 = 0, nParam2 = 0, nParam3 = 0;
    std::int32_t lParam4 = 0;
    std::string sMsg;
  };
  // SendRefMsg of each entry in order, each viewer's share queued at once.
  // None of the kinds goes through an area-refresh worker.
  void SendRefEntries(const std::vector<TRefEntry>& run);
  // SendMsg of each entry in order, from BaseObject, queued under one lock.
  void SendMsgEntries(TBaseObject* BaseObject, const std::vector<TRefEntry>& run);
  // Calls fn(viewer) for each viewer that the owner's direct area messages
  // reach (a player on the owner's map, running, not a ghost or dummy, not
  // off-line playing for longer than the grace).
  template <typename Fn>
  void ForDirectViewers(const void* envir, const std::vector<TBaseObject*>& views, Fn&& fn);
  void SendRefMsgText(std::int32_t wIdent, std::int64_t wParam, std::int64_t nParam1, std::int64_t nParam2,
                      std::int64_t nParam3, std::string_view sMsg, std::string* owned, std::int32_t lParam4,
                      bool ownedAscii = false);
  void PushMsg(TSendMessage* msg);
  bool QueueIfLive(TSendMessage* msg);
  bool SocketOwnerReady(bool offlineDrops);
  void SendFrame(std::string&& frame);

  IMsgObject* m_baseObj;
  // Entries in m_MsgList, readable without the lock: an idle owner's tick
  // sees an empty queue without locking it.
  std::atomic<std::int32_t> m_nCount{0};
  TMyLock m_Lock{"MsgManage"};
  std::deque<TSendMessage*> m_MsgList;
};

// The delayed messages one routine sends to one object's queue (an area
// spell's hits), handed to the delayed-message worker as runs instead of
// one by one: what Add is given is what SendDelayMsg would queue, in the
// same order and due at the same ticks. Consecutive messages due at the
// same tick form one run; a message due at another tick posts the run
// before it. Post (and the destructor) hands over what is left. One thread.
class TDelayMsgRun {
 public:
  explicit TDelayMsgRun(TMsgManage& queue) : m_queue(queue) {}
  ~TDelayMsgRun() { Post(); }
  TDelayMsgRun(const TDelayMsgRun&) = delete;
  TDelayMsgRun& operator=(const TDelayMsgRun&) = delete;

  void Add(TBaseObject* BaseObject, std::int32_t wIdent, std::int64_t wParam, std::int64_t lParam1,
           std::int64_t lParam2, std::int64_t lParam3, std::string_view sMsg, std::uint32_t dwDelay,
           std::int32_t lParam4 = 0);
  void Post();

 private:
  TMsgManage& m_queue;
  TSendMessage* m_head = nullptr;
  TSendMessage* m_tail = nullptr;
};

// The area messages one routine sends from one object (an area spell's
// effect shown at each struck creature), queued to each viewer as one run
// instead of one by one: what Add is given is what SendRefMsg would send,
// and each viewer gets the same messages in the same order. Kinds that go
// through an area-refresh worker are not held: Add posts what it holds and
// sends such a kind at once. The caller posts what is held (Post) before it
// sends anything else to the same viewers by another way. Post (and the
// destructor) hands over what is held. The owner's world thread only.
class TRefMsgRun {
 public:
  explicit TRefMsgRun(TMsgManage& queue) : m_queue(queue) {}
  ~TRefMsgRun() { Post(); }
  TRefMsgRun(const TRefMsgRun&) = delete;
  TRefMsgRun& operator=(const TRefMsgRun&) = delete;

  // Room for n messages held at once.
  void Reserve(std::size_t n) { m_held.reserve(n); }
  void Add(std::int32_t wIdent, std::int64_t wParam, std::int64_t nParam1, std::int64_t nParam2,
           std::int64_t nParam3, std::string_view sMsg, std::int32_t lParam4 = 0);
  void Post();

 private:
  TMsgManage& m_queue;
  std::vector<TMsgManage::TRefEntry> m_held;
};

}  // namespace quarn
