/*
 * Routes gate traffic to one worker per slot: connection events and server requests become
 * messages posted to that slot's TSocketThread, and outgoing frames go to its PostFrame. m_Lock
 * guards m_Info and m_ConnSlot, which change together: AddGate fills both and ReleaseSlot empties
 * both. m_Slots is filled in the constructor and stays unchanged until destruction, so posting to
 * a slot needs no lock. Heap objects sent along with a message are not freed here once posted.
 */
#include "engine/gate/RunSocket.h"

#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include "engine/EngineSettings.h"
#include "engine/gate/SocketThread.h"
#include "foundation/Log.h"
#include "foundation/LogThrottle.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameConstants.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {

TRuntSocketRef g_RuntSocket;

TRunSocket::TRunSocket() {
  for (int i = 0; i < kGateSlots; ++i) {
    m_Slots[static_cast<std::size_t>(i)] = std::make_unique<TSocketThread>(this, i);
    m_Slots[static_cast<std::size_t>(i)]->StartRun();
  }
}

TRunSocket::~TRunSocket() {
  // All workers are stopped before the first is freed, so no running worker can meet a slot object
  // that is already gone.
  for (auto& s : m_Slots) s->Stop();
  for (auto& s : m_Slots) s.reset();
}

void TRunSocket::DetachUserSink() {
  // Cleared before the messages are posted, so a slot that loads the sink after handling its
  // message gets nullptr.
  m_Sink.store(nullptr, std::memory_order_release);
  // A slot may have loaded the sink just before, and its users hold it: a
  // message to each slot, handled after whatever it is doing now, ends both.
  std::vector<std::future<void>> left;
  left.reserve(m_Slots.size());
  for (auto& s : m_Slots) {
    auto done = std::make_unique<std::promise<void>>();
    left.push_back(done->get_future());
    // Ownership of the promise leaves with release(). Its future turns ready when a value is set,
    // and also if the promise is destroyed without one.
    s->PostMsg(static_cast<std::uint32_t>(TSocketThread::kMsgDetachSink), 0, done.release());
  }
  // One deadline serves all slots: the whole wait ends after about 5000 ms, not 5000 ms for each
  // of 32 slots. Past it, wait_until still reports a finished slot as ready, so only the late ones
  // are logged.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSinkDetachWaitMs);
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (left[i].wait_until(until) != std::future_status::ready)
      OutErrorLogF("gate[%zu]: the slot thread did not let go of the user sink within %d ms", i, kSinkDetachWaitMs);
  }
}

void TRunSocket::SetMagicTexts(std::string magicCD, std::string magicCDGroup) {
  std::lock_guard<std::mutex> g(m_TextMu);
  m_sMagicCD = std::move(magicCD);
  m_sMagicCDGroup = std::move(magicCDGroup);
}
// Returns a copy made under the lock, since SetMagicTexts may replace the string at any time.
std::string TRunSocket::MagicCD() const {
  std::lock_guard<std::mutex> g(m_TextMu);
  return m_sMagicCD;
}
std::string TRunSocket::MagicCDGroup() const {
  std::lock_guard<std::mutex> g(m_TextMu);
  return m_sMagicCDGroup;
}

void TRunSocket::AddGate(const TGateConnPtr& AConnection) {
  if (!AConnection) return;
  // Keeps at most 15 characters, exactly the longest dotted IPv4 address. This cut form is what
  // the limit per address compares and what SlotAddr returns.
  const std::string addr = AConnection->RemoteAddr().substr(0, 15);
  const int port = AConnection->RemotePort();
  // Any process at an allowed address can connect again and again: the
  // lines of its connections are the address's, and throttled as such.
  TLogSourceScope source(addr);
  // Held from the count to the claim, so two connections arriving together cannot take the same
  // slot or both pass the limit.
  std::lock_guard<std::mutex> g(m_Lock);
  if (!boStartReady.load()) {
    MainOutMessage(StrFormat("【严重错误】: boStartReady = false!!! (%s:%d)", addr.c_str(), port));
    AConnection->Close();
    return;
  }
  int sameAddr = 0;
  // With 32 slots the limit is 16: an address that already holds 16 has its next connection
  // refused, even if other slots are free.
  for (const TSlotInfo& s : m_Info) sameAddr += s.boUsed && s.sAddr == addr;
  if (sameAddr >= kGateSlotsPerAddress) {
    OutErrorLogFromF("gate slots of one address in use", addr,
                     "gate connection from %s:%d refused: the %d gate slots one address may hold are in use",
                     addr.c_str(), port, kGateSlotsPerAddress);
    AConnection->Close();
    return;
  }
  for (int i = 0; i < kGateSlots; ++i) {
    TSlotInfo& s = m_Info[static_cast<std::size_t>(i)];
    if (s.boUsed) continue;
    s.ICross = AConnection;
    s.sAddr = addr;
    s.nPort = port;
    s.boUsed = true;
    m_ConnSlot[AConnection.get()] = i;
    // Posted while m_Lock is still held. SocketRead needs that lock to find the slot, so data of
    // this connection can only be posted after its TM_CONNECT.
    m_Slots[static_cast<std::size_t>(i)]->PostMsg(static_cast<std::uint32_t>(TM_CONNECT), 0,
                                                   new TGateConnPtr(AConnection));
    if (EngineLinkSettings().nKuafuServer == 1)
      MainOutMessage(StrFormat("[%d] 跨服服务器加入(%s:%d)", i, addr.c_str(), port));
    else
      MainOutMessage(StrFormat("游戏网关[%d](%s:%d)已打开..", i, addr.c_str(), port));
    return;
  }
  // Every slot holds a gate: a connection that can never be served is
  // closed rather than left open with its data dropped.
  MainOutMessage(StrFormat("游戏网关(%s:%d): all %d gate slots are in use, connection closed", addr.c_str(), port,
                           kGateSlots));
  AConnection->Close();
}

// The caller must hold m_Lock; the mutex is not recursive, so it cannot be taken again here.
int TRunSocket::SlotOf(const IGateConnection* c) const {
  auto it = m_ConnSlot.find(c);
  return it == m_ConnSlot.end() ? -1 : it->second;
}

void TRunSocket::SocketRead(const IGateConnection* AConnection, const void* ABuf, std::size_t ALen) {
  if (ALen == 0 || ABuf == nullptr) return;
  TGateConnPtr conn;
  int slot;
  {
    std::lock_guard<std::mutex> g(m_Lock);
    slot = SlotOf(AConnection);
    if (slot < 0) return;
    // The shared pointer is copied under the lock because ReleaseSlot may reset ICross right
    // after. The copy keeps the connection alive and tells the slot which connection the bytes
    // came from.
    conn = m_Info[static_cast<std::size_t>(slot)].ICross;
  }
  // The bytes are copied, so the caller may reuse its buffer as soon as this returns.
  auto* rec = new TGateRecv{std::move(conn), std::string(static_cast<const char*>(ABuf), ALen)};
  m_Slots[static_cast<std::size_t>(slot)]->PostMsg(static_cast<std::uint32_t>(TM_SOCKET_REC), ALen, rec);
}

// Only posts the request. The table entry stays in use until the slot thread calls ReleaseSlot, so
// AddGate cannot give the slot away before that.
void TRunSocket::CloseGate(const IGateConnection* AConnection) {
  TGateConnPtr conn;
  int slot;
  {
    std::lock_guard<std::mutex> g(m_Lock);
    slot = SlotOf(AConnection);
    if (slot < 0) return;
    conn = m_Info[static_cast<std::size_t>(slot)].ICross;
  }
  m_Slots[static_cast<std::size_t>(slot)]->PostMsg(static_cast<std::uint32_t>(TM_DISCONNECT), 0,
                                                    new TGateConnPtr(std::move(conn)));
}

void TRunSocket::ReleaseSlot(int i, const IGateConnection* c) {
  std::lock_guard<std::mutex> g(m_Lock);
  TSlotInfo& s = m_Info[static_cast<std::size_t>(i)];
  // A late or repeated release for an earlier connection must not free the slot under the gate
  // that holds it now.
  if (s.ICross.get() != c) return;
  // A later connection may be allocated at the same address; an entry left behind would lead its
  // data to this slot.
  m_ConnSlot.erase(c);
  s.ICross.reset();
  s.boUsed = false;
  s.sAddr.clear();
  s.nPort = 0;
}

bool TRunSocket::SlotUsed(int i) const {
  if (i < 0 || i >= kGateSlots) return false;
  std::lock_guard<std::mutex> g(m_Lock);
  return m_Info[static_cast<std::size_t>(i)].boUsed;
}

int TRunSocket::UsedSlots() const {
  std::lock_guard<std::mutex> g(m_Lock);
  int n = 0;
  for (auto& s : m_Info) n += s.boUsed;
  return n;
}

// Empty both for an index out of range and for a free slot.
std::string TRunSocket::SlotAddr(int i) const {
  if (i < 0 || i >= kGateSlots) return {};
  std::lock_guard<std::mutex> g(m_Lock);
  return m_Info[static_cast<std::size_t>(i)].sAddr;
}

void TRunSocket::CloseUser(int GateIdx, std::int32_t nSocket) {
  if (GateIdx < 0 || GateIdx >= kGateSlots) return;
  // The cast through uint32 stops sign extension: a socket of -1 travels as 0x00000000FFFFFFFF,
  // not as 64 set bits.
  m_Slots[static_cast<std::size_t>(GateIdx)]->PostMsg(static_cast<std::uint32_t>(TM_SOCKET_CLOSEUSER),
                                                       static_cast<std::uint64_t>(static_cast<std::uint32_t>(nSocket)));
}

void TRunSocket::SetGateUserList(int nGateIdx, std::int32_t nSocket, TPlayObject* PlayObject) {
  if (nGateIdx < 0 || nGateIdx >= kGateSlots) return;
  m_Slots[static_cast<std::size_t>(nGateIdx)]->PostMsg(static_cast<std::uint32_t>(TM_SOCKET_SETUSER),
                                                        static_cast<std::uint64_t>(static_cast<std::uint32_t>(nSocket)),
                                                        PlayObject);
}

// Does not check the index; each caller here does so or loops over the valid range.
void TRunSocket::PostFrame(int i, std::string_view frame) { m_Slots[static_cast<std::size_t>(i)]->PostFrame(frame); }

// The string is passed on as a view and not moved from, so the caller's frame keeps its content.
bool TRunSocket::AddGateBuffer(int GateIdx, std::string&& frame) {
  return AddGateBytes(GateIdx, frame);
}

// True means the frame was handed to the slot, not that it was sent; whether a gate holds the slot
// is not checked.
bool TRunSocket::AddGateBytes(int GateIdx, std::string_view frame) {
  if (frame.empty() || GateIdx < 0 || GateIdx >= kGateSlots) return false;
  PostFrame(GateIdx, frame);
  return true;
}

namespace {

std::string BroadcastFrame(std::uint16_t wIdent, const TDefaultMessage& defMsg, std::string_view sMsg) {
  TMsgHeader h;
  h.dwCode = RUNGATECODE;
  h.wIdent = wIdent;
  // Counts what follows the TMsgHeader, not the header itself. The text "abc" adds 4 bytes, its
  // zero byte included; an empty text adds nothing, not even the zero.
  h.nLength = static_cast<std::int32_t>(sizeof(TDefaultMessage) + (sMsg.empty() ? 0 : sMsg.size() + 1));
  std::string f(sizeof(TMsgHeader) + sizeof(TDefaultMessage), '\0');
  StoreHead(f.data(), h);
  StoreHead(f.data() + sizeof(TMsgHeader), defMsg);
  if (!sMsg.empty()) {
    f.append(sMsg);
    f.push_back('\0');
  }
  return f;
}

}  // namespace

void TRunSocket::SendWorldMsg(const TDefaultMessage& defMsg, std::string_view sMsg) {
  // Built once and posted to all 32 slots, used or not.
  const std::string f = BroadcastFrame(static_cast<std::uint16_t>(GM_SENDMSG), defMsg, sMsg);
  for (int i = 0; i < kGateSlots; ++i) PostFrame(i, f);
}

void TRunSocket::SendSysMsg(int nSocketIndex, std::uint16_t wIdent, std::int64_t nRecog, std::int64_t nParam,
                            std::int64_t nTag, std::int64_t nSeries, std::string_view sMsg) {
  if (nSocketIndex < 0 || nSocketIndex >= kGateSlots) return;
  PostFrame(nSocketIndex, BroadcastFrame(static_cast<std::uint16_t>(GM_DATA_SYS_KUAFU),
                                         MakeDefaultMsg(wIdent, nRecog, nParam, nTag, nSeries), sMsg));
}

void TRunSocket::SendSysMsgEx(std::uint16_t wIdent, std::int64_t nRecog, std::int64_t nParam, std::int64_t nTag,
                              std::int64_t nSeries, std::string_view sMsg) {
  const std::string f = BroadcastFrame(static_cast<std::uint16_t>(GM_DATA_SYS_KUAFU),
                                       MakeDefaultMsg(wIdent, nRecog, nParam, nTag, nSeries), sMsg);
  for (int i = 0; i < kGateSlots; ++i) PostFrame(i, f);
}

void TRunSocket::ReloadMagicInfo() {
  if (!boStartReady.load()) return;
  // Held while posting so that ICross still belongs to the slot its message goes to. The message
  // is the one AddGate sends, with 1 in place of 0 to tell a reload from a new connection.
  std::lock_guard<std::mutex> g(m_Lock);
  for (int i = 0; i < kGateSlots; ++i) {
    const TSlotInfo& s = m_Info[static_cast<std::size_t>(i)];
    if (s.boUsed)
      m_Slots[static_cast<std::size_t>(i)]->PostMsg(static_cast<std::uint32_t>(TM_CONNECT), 1,
                                                     new TGateConnPtr(s.ICross));
  }
}

void TRunSocket::Run() {
  std::string text;
  for (int i = 0; i < kGateSlots; ++i) {
    if (!SlotUsed(i)) continue;
    const int n = m_Slots[static_cast<std::size_t>(i)]->QueuedFrames();
    // Exactly 100 queued frames are not reported. Slots 3 and 7 with 150 and 101 frames give
    // "/3:150/7:101".
    if (n > 100) text = StrFormat("%s/%d:%d", text.c_str(), i, n);
  }
  if (!text.empty()) OutDebugLog("RunGate" + std::string(35, '-') + "\r\n" + text);
}

}  // namespace quarn
