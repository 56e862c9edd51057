#pragma once
// TSocketThread: one gate slot and its worker. Owns everything about its
// gate: the received byte stream and its frames, the user list, the queue
// of frames to send and its flush. Other threads reach it only by posting.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gate/FrameBlocks.h"
#include "engine/gate/GarbageMeter.h"
#include "engine/gate/GateConnection.h"
#include "engine/gate/GateInfo.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/FrameSplitter.h"
#include "foundation/wire/Frames.h"

namespace quarn {

class TRunSocket;

// Largest frame body a gate may send (frame size below 32,768 bytes).
inline constexpr std::size_t kMaxGateBody = 32747;
// Bytes dropped since the last good frame after which the gate is dropped.
inline constexpr std::uint64_t kMaxGateGarbageRun = 64 * 1024;
// Bytes dropped within one minute (TGarbageMeter's window) after which the
// gate is dropped. A stray byte now and then over weeks never adds up.
inline constexpr std::uint64_t kMaxGateGarbagePerWindow = 1024 * 1024;
// Queued frames that make the slot flush without waiting for its idle tick.
inline constexpr std::size_t kFlushBacklog = 256;
// A connected slot looks this often for frames that a batch has held back
// for kGateHeldFramesMaxMs (the batch's thread is stuck in a call that does
// not return) and sends them. Batches end within a player's turn or a pass,
// far sooner.
inline constexpr std::uint32_t kGateHeldFramesCheckMs = 250;
inline constexpr std::uint64_t kGateHeldFramesMaxMs = 1000;
// Room for blocks an emptied outbox is given back with.
inline constexpr std::size_t kOutboxBlockRoom = 16;
// Largest user list; user indexes go out as 16-bit numbers (index + 1).
inline constexpr std::size_t kMaxGateUsers = 65534;

// Records carried by the slot's thread messages.
struct TGateRecv {
  TGateConnPtr Conn;
  std::string Bytes;
};

class TSocketThread : public TThreadPool {
 public:
  TSocketThread(TRunSocket* owner, int nIndex);
  ~TSocketThread() override;

  const int nIndex;
  // Counters readable from other threads (status line, tests).
  int UserCount() const { return m_nUserCount.load(std::memory_order_relaxed); }
  int QueuedFrames() const { return m_nQueued.load(std::memory_order_relaxed); }

  // Wake-ups posted to the slot for its outbox (status line, tests).
  std::uint64_t WakesPosted() const { return m_nWakes.load(std::memory_order_relaxed); }

  // Any thread: hands a frame to the slot. Frames wait in an outbox that
  // the slot empties as a whole; one wake (TM_SOCKET_ADDBUFF) is on its way
  // for it at a time. A thread with an open TGateWakeBatch leaves the wake
  // to the batch's end unless the outbox passes kGateWakeBatchBound frames.
  // The frame's bytes are copied into the outbox's blocks (FrameBlocks.h):
  // the caller keeps its buffer.
  // A thread with an open TGateFrameGather hands its frames to the gather,
  // which posts them to the slot together at its end (PostFrames).
  void PostFrame(std::string_view frame);
  // Several whole frames at once (their bytes back to back), in order.
  void PostFrames(std::string_view frames, std::size_t count);
  // The slot's pool of frame blocks (tests).
  const TFrameBlockPool& BlockPool() const { return *m_Blocks; }
  // The end of a batch that held back this slot's wake: wakes the slot
  // when frames wait and no wake is on its way.
  void WakeDeferred();
  // When the slot was last woken (GetTickNs; 0: never).
  std::int64_t LastWakeNs() const { return m_LastWakeNs.load(std::memory_order_relaxed); }

  // The slot's own message: its users let go of the user sink, then `done`
  // (a std::promise<void>*, owned by the message) is kept.
  static constexpr std::int32_t kMsgDetachSink = 0x7F00'0001;

 protected:
  void OnBegin() override;
  void OnMsg(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam) override;
  void OnRun() override;
  // Rests until frames wait to be sent or a keep-alive is to be answered,
  // at most kGateHeldFramesCheckMs while a gate is connected.
  std::int64_t RunDueIn() override;
  void OnEnd() override;

 private:
  // Posts the outbox's wake (the caller set m_boWakePosted), counts it and
  // notes its time.
  void PostWake();
  void Connect(TGateConnPtr conn);
  void ExecGateBuffers(TGateRecv& rec);
  void ExecGateMsg(const TMsgHeader& head, const std::uint8_t* body, std::size_t len);
  void HandleData(const TMsgHeader& head, const std::uint8_t* body, std::size_t len);
  void HandleKuafuData(const TMsgHeader& head, const std::uint8_t* body, std::size_t len);
  int OpenNewUser(std::int32_t nSocket, std::int32_t nGSocketIdx, const std::string& sIPaddr);
  void CloseUser(std::int32_t nSocket);
  void SetGateUserList(std::int32_t nSocket, TPlayObject* PlayObject);
  TGateUserInfo* FindUser(std::int32_t nSocket, std::uint16_t wUserListIndex);
  void AddGateBuffer(TClientMsg* msg);
  void TakeOutbox();
  void TakeHeldFrames();
  void FlushIfWaiting();
  void SendGateBuffers();
  void SendCheck(std::uint16_t nIdent);
  void SendNewUserMsg(std::int32_t nSocket, std::int32_t nSocketIndex, std::int32_t nUserIdex);
  void SendMagicInfo();
  void SendMagicCDGroup();
  void DisConnect(const char* why);
  // Closes a gate that has sent no sound frame within the table's first
  // frame wait (kGateFirstFrameMs).
  void DropSilentGate(std::uint64_t now);

  TRunSocket* m_Owner;
  TGateConnPtr m_Conn;  // the gate's connection while the slot is used
  std::string m_sGateSource;     // "gate <address>": the source of its frames' log lines
  std::uint64_t m_ConnTick = 0;  // when the gate took the slot
  bool m_boGateSpoke = false;    // a sound frame came from it
  std::vector<std::unique_ptr<TGateUserInfo>> UserList;
  TFrameSplitter m_Splitter;
  std::uint64_t m_SkippedAtGood = 0;
  std::uint64_t m_SkippedCounted = 0;  // skipped bytes already in m_Garbage
  TGarbageMeter m_Garbage;
  // The blocks frames are written into; shared with the connection, which
  // gives written blocks back.
  const TFrameBlockPoolPtr m_Blocks;
  std::vector<std::string> BufferList;  // blocks of frames to send
  std::size_t m_BufferedFrames = 0;     // frames in BufferList
  std::uint64_t m_FirstQueued = 0;  // tick at which the oldest queued frame came
  std::mutex m_OutboxMu;
  std::vector<std::string> m_Outbox;  // blocks of frames, under m_OutboxMu
  std::size_t m_OutboxFrames = 0;     // frames in m_Outbox, under m_OutboxMu
  bool m_boWakePosted = false;  // under m_OutboxMu: a wake for the outbox is queued
  std::uint64_t m_HeldSince = 0;  // under m_OutboxMu: tick since a batch holds frames back (0: none)
  bool boSendKeepAlive = false;
  std::atomic<int> m_nUserCount{0};
  std::atomic<int> m_nQueued{0};
  std::atomic<std::uint64_t> m_nWakes{0};
  std::atomic<std::int64_t> m_LastWakeNs{0};
};

}  // namespace quarn
