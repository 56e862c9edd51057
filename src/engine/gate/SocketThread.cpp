/*
 * Runs one gate's slot on its own worker thread: posted messages connect or drop the gate, feed
 * its bytes through the splitter and change the user list, so that state needs no lock. Outgoing
 * frames cross threads: posters append to m_Outbox under m_OutboxMu, a wake makes the slot move
 * them to BufferList, and SendGateBuffers hands the blocks to the connection. m_nQueued counts the
 * frames in both places, so code that empties either one has to lower it too. DisConnect gives the
 * slot back to its owner; code that may have led to it must test m_Conn again before going on.
 */
#include "engine/gate/SocketThread.h"

#include <algorithm>
#include <exception>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "engine/EngineSettings.h"
#include "engine/gate/GateUserSink.h"
#include "engine/gate/GateFrameGather.h"
#include "engine/gate/GateWakeBatch.h"
#include "engine/gate/RunSocket.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/LogThrottle.h"
#include "foundation/files/TextLines.h"
#include "foundation/wire/Frames.h"
#include "foundation/wire/idents/GameConstants.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {

TSocketThread::TSocketThread(TRunSocket* owner, int index)
    : TThreadPool(1, 1),
      nIndex(index),
      m_Owner(owner),
      m_Splitter(TFrameFormat::Gate(), kMaxGateBody, StrFormat("gate[%d]", index)),
      m_Blocks(std::make_shared<TFrameBlockPool>()) {
  SetThreadName("gate-" + std::to_string(index));
}

// Stops the worker while the members still exist; a thread running on into the base destructor
// could touch destroyed fields.
TSocketThread::~TSocketThread() { Stop(); }

void TSocketThread::OnBegin() {
  UserList.clear();
  m_Splitter.Reset();
  BufferList.clear();
  m_BufferedFrames = 0;
  boSendKeepAlive = false;
}

// Ends without telling any sink about the players, unlike DisConnect. Other threads may still be
// posting, so the outbox is cleared under its lock, together with m_boWakePosted: left true, that
// flag would keep PostFrames from ever posting another wake.
void TSocketThread::OnEnd() {
  UserList.clear();
  BufferList.clear();
  m_BufferedFrames = 0;
  {
    std::lock_guard<std::mutex> g(m_OutboxMu);
    m_Outbox.clear();
    m_OutboxFrames = 0;
    m_boWakePosted = false;
    m_HeldSince = 0;
  }
  m_nQueued.store(0);
  m_nUserCount.store(0);
  m_Conn.reset();
}

// Messages that carry a connection, received bytes or a promise own what pParam points at; a
// unique_ptr takes it at once, so the early breaks free it too. The player of TM_SOCKET_SETUSER is
// not freed here.
void TSocketThread::OnMsg(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam) {
  switch (static_cast<std::int32_t>(wParam1)) {
    case TM_DISCONNECT: {
      std::unique_ptr<TGateConnPtr> c(static_cast<TGateConnPtr*>(pParam));
      // A late notice about an earlier connection must not drop the gate that holds the slot now.
      if (c && *c && *c == m_Conn) DisConnect(nullptr);
      break;
    }
    case TM_SOCKET_REC: {
      std::unique_ptr<TGateRecv> rec(static_cast<TGateRecv*>(pParam));
      if (rec) {
        // Taken first because ExecGateBuffers clears Bytes. Consumed gets the full count even when
        // the bytes were ignored as those of an old connection.
        const std::size_t n = rec->Bytes.size();
        ExecGateBuffers(*rec);
        if (rec->Conn) rec->Conn->Consumed(n);
      }
      FlushIfWaiting();
      break;
    }
    case TM_SOCKET_CLOSEUSER:
      // The socket number travels in the low 32 bits; the two casts restore its sign, so
      // 0xFFFFFFFF becomes -1, which CloseUser ignores.
      CloseUser(static_cast<std::int32_t>(static_cast<std::uint32_t>(lParam2)));
      break;
    case TM_SOCKET_SETUSER:
      SetGateUserList(static_cast<std::int32_t>(static_cast<std::uint32_t>(lParam2)), static_cast<TPlayObject*>(pParam));
      break;
    case TM_SOCKET_ADDBUFF:
      // With a record this is one message to buffer directly; without one it is the wake from
      // PostWake.
      if (pParam)
        AddGateBuffer(static_cast<TClientMsg*>(pParam));
      else
        TakeOutbox();
      break;
    case kMsgDetachSink: {
      std::unique_ptr<std::promise<void>> done(static_cast<std::promise<void>*>(pParam));
      for (auto& u : UserList)
        if (u) u->UserEngine = nullptr;
      // Set after the loop, so a thread waiting on the promise knows that no user of this slot
      // still holds the sink.
      if (done) done->set_value();
      break;
    }
    case TM_CONNECT: {
      std::unique_ptr<TGateConnPtr> c(static_cast<TGateConnPtr*>(pParam));
      if (!c || !*c) break;
      // Zero means a new connection takes the slot; any other value only sends the current gate
      // both texts again.
      if (lParam2 == 0) {
        Connect(*c);
      } else if (*c != m_Conn) {
        break;  // a reload for a gate that has gone meanwhile
      }
      SendMagicInfo();
      SendMagicCDGroup();
      break;
    }
    default:
      break;
  }
}

void TSocketThread::Connect(TGateConnPtr conn) {
  if (m_Conn) DisConnect(nullptr);  // cannot happen: a slot is freed before reuse
  m_Conn = std::move(conn);
  m_Conn->SetBlockPool(m_Blocks);
  UserList.clear();
  m_Splitter.Reset();
  // Both marks start at the splitter's present total, so bytes skipped under an earlier gate are
  // not charged to this one.
  m_SkippedAtGood = m_SkippedCounted = m_Splitter.SkippedBytes();
  m_Garbage.Reset();
  // Subtracted rather than set to 0, because frames waiting in the outbox are part of the same
  // count.
  m_nQueued.fetch_sub(static_cast<int>(m_BufferedFrames), std::memory_order_relaxed);
  m_Blocks->Give(BufferList);
  m_BufferedFrames = 0;
  m_nUserCount.store(0);
  boSendKeepAlive = false;
  m_ConnTick = GetTickCount64();
  m_boGateSpoke = false;
  m_sGateSource = "gate " + m_Conn->RemoteAddr();
}

void TSocketThread::DropSilentGate(std::uint64_t now) {
  if (!m_Conn || m_boGateSpoke) return;
  const std::uint64_t wait = m_Owner->FirstFrameWait();
  // With a wait of 5000 ms and a connection at tick 10000, tick 14999 still returns and tick 15000
  // closes the gate. Bytes that form no frame do not stop this clock.
  if (now - m_ConnTick < wait) return;
  const std::string addr = m_Owner->SlotAddr(nIndex);
  // Logged before DisConnect, which empties m_Conn, and the port is read from there.
  OutErrorLogFromF("gate sent no frame", addr,
                   "gate[%d] %s:%d sent no gate frame within %llu ms of its connection; closed, the slot is free",
                   nIndex, addr.c_str(), m_Conn->RemotePort(), static_cast<unsigned long long>(wait));
  DisConnect("silent");
}

void TSocketThread::OnRun() {
  if (!m_Conn) return;
  try {
    DropSilentGate(GetTickCount64());
    if (!m_Conn) return;
    // Taken before the flush, so frames rescued from a stuck batch go out in this same run.
    TakeHeldFrames();
    SendGateBuffers();
    if (boSendKeepAlive) {
      boSendKeepAlive = false;
      SendCheck(static_cast<std::uint16_t>(GM_CHECKSERVER));
    }
  } catch (const std::exception& e) {
    OutErrorLog(std::string("TSocketThread Run Error -> ") + e.what());
  }
}

// Gives the milliseconds until OnRun is needed, 0 meaning at once.
std::int64_t TSocketThread::RunDueIn() {
  if (!m_Conn) return kNoRunDue;
  if (m_BufferedFrames > 0 || boSendKeepAlive) return 0;
  // A batch whose thread got stuck never ends: look for frames it held back.
  std::int64_t due = static_cast<std::int64_t>(kGateHeldFramesCheckMs);
  if (!m_boGateSpoke) {
    // The nearer of the two deadlines wins: connected at tick 10000 with a wait of 5000, tick
    // 14900 gives min(250, 100) = 100. The comparison keeps the unsigned difference from wrapping
    // once the deadline has passed.
    const std::uint64_t now = GetTickCount64(), until = m_ConnTick + m_Owner->FirstFrameWait();
    due = std::min<std::int64_t>(due, until > now ? static_cast<std::int64_t>(until - now) : 0);
  }
  return due;
}

void TSocketThread::TakeHeldFrames() {
  {
    std::lock_guard<std::mutex> g(m_OutboxMu);
    // A posted wake will empty the outbox by itself, so only frames left to an unfinished batch
    // count here. The lock ends before TakeOutbox, which locks the same mutex and would deadlock.
    if (m_boWakePosted || m_OutboxFrames == 0 || m_HeldSince == 0) return;
    if (GetTickCount64() - m_HeldSince < kGateHeldFramesMaxMs) return;
  }
  TakeOutbox();
}

void TSocketThread::ExecGateBuffers(TGateRecv& rec) {
  if (!m_Conn || rec.Conn != m_Conn) return;  // bytes of a gate that has gone
  // What a gate's bytes make the log say is the gate's (a client's, for the
  // frames of its clients).
  TLogSourceScope source(m_sGateSource);
  m_Splitter.Feed(rec.Bytes.data(), rec.Bytes.size());
  rec.Bytes.clear();
  TFrame f;
  for (;;) {
    bool got;
    // A failure in the splitter ends this round of reading, while one in ExecGateMsg below costs
    // only its own frame and the loop goes on.
    try {
      got = m_Splitter.Next(f);
    } catch (const std::exception& e) {
      OutErrorLog(std::string("[Exception] TRunSocket::ExecGateBuffers -> @pwork, ExecGateMsg ") + e.what());
      break;
    }
    if (!got) break;
    m_boGateSpoke = true;
    m_SkippedAtGood = m_Splitter.SkippedBytes();
    try {
      ExecGateMsg(f.Head<TMsgHeader>(), f.Body, f.BodyLen);
    } catch (const std::exception& e) {
      OutErrorLog(std::string("[Exception] TRunSocket::ExecGateMsg ") + e.what());
    }
    if (!m_Conn) return;  // the handling dropped the gate
  }
  // A gate that keeps sending garbage is dropped: a long run without a
  // sound frame, or too much within a minute.
  const std::uint64_t skipped = m_Splitter.SkippedBytes();
  // Both limits are tested only when new bytes were skipped. With 100 skipped at the last good
  // frame, 300 already counted and 70000 now, the meter gets 69700 and the run is 69900, above
  // 65536, so the gate is dropped.
  if (skipped == m_SkippedCounted) return;
  const Tick now = GetTickCount64();
  m_Garbage.Add(now, skipped - m_SkippedCounted);
  m_SkippedCounted = skipped;
  const std::uint64_t run = skipped - m_SkippedAtGood;
  const std::uint64_t recent = m_Garbage.InWindow(now);
  if (run > kMaxGateGarbageRun || recent > kMaxGateGarbagePerWindow) {
    OutErrorLogF("gate[%d] %s: %llu bytes without a sound frame, %llu dropped within %llu s; gate dropped", nIndex,
                 m_Owner->SlotAddr(nIndex).c_str(), static_cast<unsigned long long>(run),
                 static_cast<unsigned long long>(recent),
                 static_cast<unsigned long long>(TGarbageMeter::kWindowMs / 1000));
    DisConnect("garbage");
  }
}

// The index is a hint counted from 1, with 0 for none: 3 looks at UserList[2]. Entries are reused,
// so the socket number must match as well; otherwise the whole list is searched. The pointer holds
// until that entry is reset.
TGateUserInfo* TSocketThread::FindUser(std::int32_t nSocket, std::uint16_t wUserListIndex) {
  if (wUserListIndex != 0 && static_cast<std::size_t>(wUserListIndex - 1) < UserList.size()) {
    TGateUserInfo* u = UserList[wUserListIndex - 1].get();
    if (u && u->nSocket == nSocket) return u;
  }
  for (auto& u : UserList)
    if (u && u->nSocket == nSocket) return u.get();
  return nullptr;
}

// Returns the position counted from 0, or -1 when the list is full. The first empty entry is
// reused: with three entries and the second closed the result is 1, with none closed it is 3.
int TSocketThread::OpenNewUser(std::int32_t nSocket, std::int32_t nGSocketIdx, const std::string& sIPaddr) {
  auto u = std::make_unique<TGateUserInfo>();
  // Fifteen characters hold the longest dotted IPv4 address.
  u->sIPaddr = sIPaddr.substr(0, 15);
  u->nSocket = nSocket;
  u->nGSocketIdx = EngineLinkSettings().nKuafuServer == 1 ? nIndex : nGSocketIdx;
  for (std::size_t i = 0; i < UserList.size(); ++i) {
    if (!UserList[i]) {
      UserList[i] = std::move(u);
      return static_cast<int>(i);
    }
  }
  if (UserList.size() >= kMaxGateUsers) return -1;
  UserList.push_back(std::move(u));
  return static_cast<int>(UserList.size() - 1);
}

// The entry is emptied in place, not erased, so the other users keep their indexes. The sink is
// told first, since the player is read from the entry.
void TSocketThread::CloseUser(std::int32_t nSocket) {
  if (nSocket < 0) return;
  for (auto& u : UserList) {
    if (!u || u->nSocket != nSocket) continue;
    if (u->PlayObject) {
      if (IGateUserSink* sink = u->UserEngine ? u->UserEngine : m_Owner->UserSink())
        sink->UserConnectionClosed(u->PlayObject);
    }
    u.reset();
    m_nUserCount.fetch_sub(1, std::memory_order_relaxed);
    return;
  }
}

void TSocketThread::SetGateUserList(std::int32_t nSocket, TPlayObject* PlayObject) {
  IGateUserSink* sink = m_Owner->UserSink();
  for (auto& u : UserList) {
    if (!u || u->nSocket != nSocket) continue;
    // Only the login's own connection takes the player: one without a
    // player yet, certified for the player's account. An entry of that
    // number may belong to another client by now (the connection closed,
    // or the gate went and a new one reuses its numbers).
    const std::string account = sink && PlayObject ? sink->PlayerAccount(PlayObject) : std::string();
    // An empty account skips the comparison. The break leads to the code after the loop, so a
    // refused player is closed just like one whose connection was not found.
    if (u->PlayObject != nullptr || (!account.empty() && TrimBlanks(account) != TrimBlanks(u->sAccount))) break;
    u->FrontEngine = nullptr;
    u->UserEngine = sink;
    u->PlayObject = PlayObject;
    return;
  }
  // Its connection is gone: the player must not stay in the world without
  // one; it leaves as if its connection had closed (saved and closed).
  if (!PlayObject) return;
  OutErrorLogF("[TRunSocket] gate %d: connection %d of a logged-in player is gone; the player is closed", nIndex,
               nSocket);
  if (sink) sink->UserConnectionClosed(PlayObject);
}

// Takes ownership of msg and frees it on every path. It writes BufferList without a lock, so it
// may run on the slot's thread only.
void TSocketThread::AddGateBuffer(TClientMsg* msg) {
  std::unique_ptr<TClientMsg> m(msg);
  if (!m || !m_Conn || m->buff.empty()) return;
  // Set only for the first frame, so it stays the time of the oldest one.
  if (m_BufferedFrames == 0) m_FirstQueued = GetTickCount64();
  AppendToBlocks(BufferList, m->buff, *m_Blocks);
  ++m_BufferedFrames;
  m_nQueued.fetch_add(1, std::memory_order_relaxed);
  FlushIfWaiting();
}

void TSocketThread::PostFrame(std::string_view frame) {
  if (TGateFrameGather* const gather = TGateFrameGather::Current()) {
    gather->Add(this, frame);
    return;
  }
  PostFrames(frame, 1);
}

void TSocketThread::PostFrames(std::string_view frames, std::size_t count) {
  TGateWakeBatch* const batch = TGateWakeBatch::Current();
  bool wake = false, defer = false;
  {
    std::lock_guard<std::mutex> g(m_OutboxMu);
    AppendToBlocks(m_Outbox, frames, *m_Blocks);
    m_OutboxFrames += count;
    // With a wake on its way nothing more is needed: TakeOutbox clears the flag under this lock as
    // it empties the outbox, so it takes these frames too.
    if (!m_boWakePosted) {
      if (batch && m_OutboxFrames < kGateWakeBatchBound) {
        defer = true;
        // Later frames keep the first tick; otherwise a stuck batch that had steady company from
        // other batches would never look overdue.
        if (m_HeldSince == 0) m_HeldSince = GetTickCount64();
      } else {
        wake = m_boWakePosted = true;
      }
    }
  }
  m_nQueued.fetch_add(static_cast<int>(count), std::memory_order_relaxed);
  // Done after the lock is released, so posting a wake does not hold up other threads adding
  // frames.
  if (wake) {
    PostWake();
  } else if (defer) {
    batch->Defer(this);
  }
}

// Several threads' batches may have deferred the same slot. The first to end wakes it; the others
// find the flag set or the outbox empty and do nothing.
void TSocketThread::WakeDeferred() {
  {
    std::lock_guard<std::mutex> g(m_OutboxMu);
    if (m_boWakePosted || m_OutboxFrames == 0) return;
    m_boWakePosted = true;
  }
  PostWake();
}

void TSocketThread::PostWake() {
  m_nWakes.fetch_add(1, std::memory_order_relaxed);
  m_LastWakeNs.store(GetTickNs(), std::memory_order_relaxed);
  PostMsg(static_cast<std::uint32_t>(TM_SOCKET_ADDBUFF), 0, nullptr);
}

void TSocketThread::TakeOutbox() {
  // The outbox left behind has room for a few blocks, made here outside
  // the lock: the posting threads then add blocks without growing it.
  std::vector<std::string> got;
  got.reserve(kOutboxBlockRoom);
  std::size_t frames = 0;
  {
    std::lock_guard<std::mutex> g(m_OutboxMu);
    got.swap(m_Outbox);
    frames = m_OutboxFrames;
    m_OutboxFrames = 0;
    // Cleared in the same locked step as the swap, so a frame added afterwards brings its own
    // wake. Cleared later, the flag could leave such a frame waiting with no wake coming.
    m_boWakePosted = false;
    m_HeldSince = 0;
  }
  if (!m_Conn) {  // a free slot drops what it is given
    m_nQueued.fetch_sub(static_cast<int>(frames), std::memory_order_relaxed);
    m_Blocks->Give(got);
    return;
  }
  if (frames > 0) {
    if (m_BufferedFrames == 0) m_FirstQueued = GetTickCount64();
    m_BufferedFrames += frames;
    // An empty list takes the whole vector; otherwise the blocks go behind the older ones, which
    // keeps the sending order.
    if (BufferList.empty()) {
      BufferList.swap(got);
    } else {
      for (auto& blk : got) BufferList.push_back(std::move(blk));
    }
  }
  FlushIfWaiting();
}

// For a first frame at tick 1000, 255 frames still wait at tick 1000, while a 256th frame or tick
// 1001 sends them.
void TSocketThread::FlushIfWaiting() {
  // The idle tick does not come while a busy gate keeps the slot working:
  // send a backlog, or frames that have waited a tick already.
  if (m_BufferedFrames > 0 && (m_BufferedFrames >= kFlushBacklog || GetTickCount64() > m_FirstQueued))
    SendGateBuffers();
}

void TSocketThread::SendGateBuffers() {
  // With a closed connection the frames stay buffered until DisConnect gives their blocks back.
  if (m_BufferedFrames == 0 || !m_Conn || m_Conn->Closed()) return;
  try {
    std::vector<std::string> batch;
    // List and counts are emptied before Send, so frames are not sent twice if it throws; they are
    // lost and the count still agrees.
    batch.swap(BufferList);
    m_nQueued.fetch_sub(static_cast<int>(m_BufferedFrames), std::memory_order_relaxed);
    m_BufferedFrames = 0;
    m_Conn->Send(std::move(batch));
  } catch (const std::exception& e) {
    OutErrorLog(std::string("SendGateBuffers Error -> ") + e.what());
  }
}

// Goes straight to the connection, so it can overtake frames that still wait in BufferList or the
// outbox.
void TSocketThread::SendCheck(std::uint16_t nIdent) {
  if (!m_Conn || m_Conn->Closed()) return;
  m_Conn->Send(MakeGateFrame(nIdent, 0, 0, 0));
}

// The index is cut to 16 bits; kMaxGateUsers keeps position plus one within 65534, so nothing is
// lost.
void TSocketThread::SendNewUserMsg(std::int32_t nSocket, std::int32_t nSocketIndex, std::int32_t nUserIdex) {
  if (!m_Conn || m_Conn->Closed()) return;
  m_Conn->Send(MakeGateFrame(static_cast<std::uint16_t>(GM_SERVERUSERINDEX), nSocket, nSocketIndex,
                             static_cast<std::uint16_t>(nUserIdex)));
}

namespace {
// The closing zero is part of the body: "abc" makes a body of 4 bytes.
std::string TextFrame(std::uint16_t ident, const std::string& text) {
  std::string body = text;
  body.push_back('\0');
  return MakeGateFrame(ident, 0, 0, 0, body);
}
}  // namespace

// An empty text sends nothing, rather than a frame holding only the zero.
void TSocketThread::SendMagicInfo() {
  const std::string s = m_Owner->MagicCD();
  if (s.empty() || !m_Conn || m_Conn->Closed()) return;
  m_Conn->Send(TextFrame(static_cast<std::uint16_t>(GM_SENDMAGICINFO), s));
}

void TSocketThread::SendMagicCDGroup() {
  const std::string s = m_Owner->MagicCDGroup();
  if (s.empty() || !m_Conn || m_Conn->Closed()) return;
  m_Conn->Send(TextFrame(static_cast<std::uint16_t>(GM_SENDMAGICCDGROUP), s));
}

// A null reason leaves the connection unclosed; any text closes it, and the text itself is not
// used. Moving m_Conn out first means that code called from here already finds the slot without a
// gate.
void TSocketThread::DisConnect(const char* why) {
  TGateConnPtr conn = std::move(m_Conn);
  m_Conn.reset();
  IGateUserSink* fallback = m_Owner->UserSink();
  for (auto& u : UserList) {
    if (u && u->PlayObject) {
      if (IGateUserSink* sink = u->UserEngine ? u->UserEngine : fallback) sink->GateConnectionLost(u->PlayObject);
    }
  }
  UserList.clear();
  m_Splitter.Reset();
  m_nQueued.fetch_sub(static_cast<int>(m_BufferedFrames), std::memory_order_relaxed);
  m_Blocks->Give(BufferList);
  m_BufferedFrames = 0;
  m_nUserCount.store(0);
  boSendKeepAlive = false;
  if (conn) {
    if (why != nullptr) conn->Close();
    // Comes last, when users, buffers and counters are already cleared, so the next gate cannot
    // meet leftovers. The local conn keeps the pointer valid for this call.
    m_Owner->ReleaseSlot(nIndex, conn.get());
  }
}

}  // namespace quarn
