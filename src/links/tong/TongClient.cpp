/*
 * Keeps one TCP link to the key store, sends requests from the caller's thread and turns the
 * store's answers into messages for world and player threads. Socket callbacks and file jobs post
 * to the client's own worker, where OnMsg splits the bytes into frames and ProcReceiveBuffer
 * routes them by ident. Two flags steer the link: m_open says that one is wanted, m_connected that
 * one is up, and the tick in Run brings the second into line with the first. A gate query starts
 * the cycle: its answer either opens the link or arms a repeat.
 */
#include "links/tong/TongClient.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <utility>

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/LogThrottle.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "foundation/wire/idents/ZoneIdents.h"

namespace quarn {

namespace {

// The failed write's answer.
constexpr std::int32_t kTongWriteRefused = -99;

TFrameFormat TongFrameFormat() {
  TFrameFormat f = TFrameFormat::Zone();
  // A negative length frames by its magnitude; the handler sees the sign.
  f.NegativeIsText = true;
  // A length beyond the bound: the stream cannot be trusted, the link goes.
  f.OversizeBreaks = true;
  return f;
}

// Message parameters are unsigned; a negative value keeps its bits, so -1 travels as
// 0xFFFFFFFFFFFFFFFF and reads as -1 again once cast back to a signed 64-bit number.
std::uint64_t TongParam(std::int64_t v) { return static_cast<std::uint64_t>(v); }

}  // namespace

TTongClient::TTongClient(TTongClientEnv env)
    : TThreadPool(1, 1),
      m_env(std::move(env)),
      m_splitter(TongFrameFormat(), kTongMaxBody, "TTongClient"),
      m_jobs([this](std::uint32_t n, std::uint64_t l, TFileState* rec) { PostMsg(n, l, rec); }),
      m_checkTime(GetTickCount64()),
      m_refHttpTime(GetTickCount64()) {
  TTcpClient::TCallbacks cb;
  cb.OnConnect = [this](bool ok) {
    // A failed connect changes nothing here: m_open stays set, and the tick tries again.
    if (!ok) return;
    SetConnected(true);
    // Goes through the same queue as the received bytes, so the worker drops a half frame of the
    // old link at the point where the new link begins, without a lock on m_splitter.
    PostMsg(TM_TONG_LINKUP);
    OutDebugLog("TQ ok");
  };
  cb.OnDisconnect = [this] {
    SetConnected(false);
    OutDebugLog("TQ no");
  };
  cb.OnRead = [this](std::string&& bytes) {
    if (!m_connected.load() || bytes.empty()) return;
    // The queue carries a raw pointer; OnMsg takes the string back into a unique_ptr and frees it.
    PostMsg(TM_TONG_CLIENTMSG, 0, new std::string(std::move(bytes)));
  };
  m_socket.SetCallbacks(std::move(cb));
  SetThreadName("TTongClient");
  // Comes last, because the worker calls OnMsg and OnRun, which use the members and callbacks set
  // up above.
  StartRun();
}

// The worker must end while this class is still whole: once the base destructor runs, its virtual
// calls no longer reach OnMsg and OnRun here.
TTongClient::~TTongClient() { Shutdown(); }

void TTongClient::Shutdown() {
  {
    // The lock covers the flag alone, so a second caller returns at once and does not wait for the
    // first to finish.
    std::lock_guard<std::mutex> g(m_stopMu);
    if (m_stopped) return;
    m_stopped = true;
  }
  // From here Live is false, Connect and Run return early, and OnMsg frees what it receives
  // without acting on it.
  m_closing.store(true);
  // The exchanges first: none posts once they are joined.
  m_jobs.Stop();
  m_open.store(false);
  m_socket.Shutdown();
  SetConnected(false);
  // Handles (and frees) what is still queued.
  Stop();
}

// The counters are loaded one after another, so the copy is not a picture of a single instant.
TTongClientStats TTongClient::Stats() const {
  TTongClientStats s;
  s.FramesIn = m_framesIn.load();
  s.AnswersDropped = m_dropped.load();
  s.LinkBreaks = m_breaks.load();
  s.Connects = m_connects.load();
  s.GateAnswers = m_gateAnswers.load();
  return s;
}

std::int32_t TTongClient::ServerId() const { return m_env.ServerId ? m_env.ServerId() : 0; }
std::int32_t TTongClient::GameId() const { return m_env.GameId ? m_env.GameId() : 0; }

// ---- the link -----------------------------------------------------------------

void TTongClient::Open(const std::string& sAddr, int nPort) {
  OutDataLog("TTongClient.Open = " + sAddr + ":" + std::to_string(nPort));
  {
    // The worker opens the link from GateInfo while other threads may call Connect, so address and
    // port change together under one lock.
    std::lock_guard<std::mutex> g(m_addrMu);
    m_sAddr = sAddr;
    m_nPort = nPort;
  }
  Connect();
}

// Starts a fresh connection to the last address given to Open, dropping the present one first. It
// does not wait for the outcome, which arrives through OnConnect.
void TTongClient::Connect() {
  if (m_closing.load()) return;
  std::string addr;
  int port;
  {
    std::lock_guard<std::mutex> g(m_addrMu);
    addr = m_sAddr;
    port = m_nPort;
  }
  m_socket.Close();
  SetConnected(false);
  m_connects.fetch_add(1);
  m_socket.Connect(addr, port);
  // Set although the connect may still fail: the tick makes a lost or failed link again only while
  // m_open is true.
  m_open.store(true);
}

void TTongClient::Close() {
  // Cleared before the socket closes; otherwise a tick in between would see a wanted link that is
  // down and connect again. The address is kept, so Connect alone can bring the link back.
  m_open.store(false);
  m_socket.Close();
  SetConnected(false);
}

void TTongClient::SetConnected(bool up) {
  {
    // The flag is atomic, yet it changes under the mutex: a waiter in AwaitLink that has just
    // tested it and is about to sleep would otherwise miss the notification.
    std::lock_guard<std::mutex> g(m_linkMu);
    m_connected.store(up);
  }
  m_linkCv.notify_all();
}

bool TTongClient::AwaitLink(bool up, int limitMs) {
  std::unique_lock<std::mutex> g(m_linkMu);
  // The predicate covers early wake-ups and a state that already holds. After a time-out the flag
  // is read once more, so the result tells the state and not whether time ran out.
  m_linkCv.wait_for(g, std::chrono::milliseconds(limitMs), [&] { return m_connected.load() == up; });
  return m_connected.load() == up;
}

bool TTongClient::Live() const { return m_connected.load() && !m_closing.load(); }

// ---- requests -----------------------------------------------------------------

void TTongClient::SendMessage(std::int32_t wIdent, std::int64_t nParam3, std::int64_t nParam4,
                              const std::string& sGbk) {
  // The text must already be GBK; SendClearKey converts before it calls. An empty text is allowed
  // and is what the keep-alive and the count query send.
  if (!Live()) return;
  try {
    m_socket.Send(MakeTongTextFrame(wIdent, ServerId(), GameId(), nParam3, nParam4, sGbk));
  } catch (const std::exception& e) {
    OutErrorLog("[Exception]TTongClient.SendMessage Error wIdent " + std::to_string(wIdent), e);
  }
}

void TTongClient::SendBytes(std::int32_t wIdent, std::int64_t nParam3, std::int64_t nParam4,
                            const std::string& body) {
  // Unlike SendMessage, an empty body is not sent at all.
  if (!Live() || body.empty()) return;
  try {
    m_socket.Send(MakeTongFrame(wIdent, ServerId(), GameId(), nParam3, nParam4, body));
  } catch (const std::exception& e) {
    OutErrorLog("[Exception]TTongClient.SendBuffer Error wIdent " + std::to_string(wIdent), e);
  }
}

void TTongClient::SendRead(const std::string& sKey, std::int32_t nIndex, std::int32_t nScope,
                           const std::string& sId) {
  if (!Live()) return;
  // The index travels in nParam3 and the scope in nParam4; the scope also goes into the text
  // together with the key and the id, which is empty for the server scope.
  SendMessage(TQCM_READKEY, nIndex, nScope, TongReadText(sKey, nScope, sId));
}

void TTongClient::SendWrite(const TTongWrite& w) {
  // Tested before packing to spare the work; SendBytes tests again, since the link can drop
  // meanwhile.
  if (!Live()) return;
  std::string packed;
  try {
    auto rec = std::make_unique<TTongSynVar>();
    FillTongSynVar(w, *rec);
    packed = PackTongSynVar(*rec);
  } catch (const std::exception& e) {
    OutErrorLog("[Exception]TTongClient.WriteKey Error " + w.sKey, e);
    return;
  }
  // Both header parameters are zero because the packed record carries the write itself.
  SendBytes(TQCM_WRITEKEY, 0, 0, packed);
}

void TTongClient::SendReadKey(const std::string& sKey, std::int32_t nIndex) {
  SendRead(sKey, nIndex, kTongScopeServer, {});
}
void TTongClient::SendReadKeyToUser(const std::string& sKey, std::int32_t nIndex, const std::string& sUserID) {
  SendRead(sKey, nIndex, kTongScopeUser, sUserID);
}
void TTongClient::SendReadKeyToAccount(const std::string& sKey, std::int32_t nIndex, const std::string& sAccount) {
  SendRead(sKey, nIndex, kTongScopeAccount, sAccount);
}

void TTongClient::SendWriteKey(const std::string& sKey, const std::string& sValue, std::int32_t nIndex,
                               std::int32_t nType) {
  // Neither sUserID nor sAccount is filled in, which is all that sets this form apart from the two
  // below.
  TTongWrite w;
  w.sKey = sKey;
  w.sValue = sValue;
  w.nIndex = nIndex;
  w.nType = nType;
  SendWrite(w);
}
void TTongClient::SendWriteKeyToUser(const std::string& sKey, const std::string& sValue, std::int32_t nIndex,
                                     const std::string& sUserID, std::int32_t nType) {
  TTongWrite w;
  w.sKey = sKey;
  w.sValue = sValue;
  w.sUserID = sUserID;
  w.nIndex = nIndex;
  w.nType = nType;
  SendWrite(w);
}
void TTongClient::SendWriteKeyToAccount(const std::string& sKey, const std::string& sValue, std::int32_t nIndex,
                                        const std::string& sAccount, std::int32_t nType) {
  TTongWrite w;
  w.sKey = sKey;
  w.sValue = sValue;
  w.sAccount = sAccount;
  w.nIndex = nIndex;
  w.nType = nType;
  SendWrite(w);
}

void TTongClient::SendQueryKeyCount() { SendMessage(TQCM_QUERYKEYCOUNT, 0, 0, {}); }
void TTongClient::SendClearKey(const std::string& sValue, std::int32_t nType) {
  SendMessage(TQCM_CLEARKEY, 0, nType, Utf8ToGbk(sValue));
}
void TTongClient::SendGetKeyList() { SendMessage(TQCM_GETKEYLIST, 0, 0, {}); }

// ---- the file service ---------------------------------------------------------------

TTongJobSpec TTongClient::JobBase(TTongJobKind kind) const {
  // Host and ids are read now, on the caller's thread, and copied into the job, so a later change
  // of the settings does not touch an exchange under way.
  TTongJobSpec s;
  s.FType = kind;
  s.sHost = m_env.ServiceHost ? m_env.ServiceHost() : std::string();
  s.nPort = kind == TTongJobKind::Gate ? m_env.nGatePort : m_env.nFilePort;
  s.FnGameID = GameId();
  s.FnServerID = ServerId();
  return s;
}

void TTongClient::UpLoadFile(std::int32_t nIdx, const std::string& sLocalPath, const std::string& sSvrFile,
                             const std::string& sShownName) {
  TTongJobSpec s = JobBase(TTongJobKind::Upload);
  // The index and the shown name come back unchanged in the result record, which lets the receiver
  // match it to this request; the server's file name goes into the URL.
  s.FIndex = nIdx;
  s.sLocalPath = sLocalPath;
  s.FsSFileName = sShownName;
  s.FsFileName = sSvrFile;
  m_jobs.Start(std::move(s));
}

void TTongClient::DownLoadFile(std::int32_t nIdx, const std::string& sLocalPath, const std::string& sSvrFile,
                               const std::string& sShownName) {
  TTongJobSpec s = JobBase(TTongJobKind::Download);
  s.FIndex = nIdx;
  s.sLocalPath = sLocalPath;
  s.FsSFileName = sShownName;
  s.FsFileName = sSvrFile;
  m_jobs.Start(std::move(s));
}

void TTongClient::GetGateInfo() {
  TTongJobSpec s = JobBase(TTongJobKind::Gate);
  if (s.sHost.empty()) {
    // No job starts, so no answer arrives to arm the ten-second repeat.
    OutErrorLog("TTongClient.GetGateInfo: no zone-interconnect address (TBL_CONFIG TongServerIP); not asked");
    return;
  }
  m_jobs.Start(std::move(s));
}

// ---- the worker -----------------------------------------------------------------

bool TTongClient::PostWorld(std::uint32_t nIdent, std::uint64_t lParam2, void* pParam) {
  // On false, also when no function is set, pParam still belongs to the caller, which is why
  // callers release their pointer only after true.
  return m_env.PostToFirstWorld && m_env.PostToFirstWorld(nIdent, lParam2, pParam);
}

void TTongClient::GateInfo(const TFileState& st) {
  // A sound address with code 200 opens the link. Any other code, and an unusable address, falls
  // through to the repeat below.
  if (st.nCode == 200) {
    // The soundness test looks at the unmasked number: 70000 would be masked to 4464, but it is
    // refused as out of range, so a port that reaches Open is the one that was sent.
    const std::int32_t port = st.nIndex & 0xFFFF;
    if (TongGateAddressSound(st.sName, st.nIndex)) {
      Open(st.sName, port);
      return;
    }
    OutErrorLog("TTongClient: the gate service named no usable key-store address (\"" + st.sName + "\", port " +
                std::to_string(st.nIndex) + "); asked again in 10 s");
  }
  m_refHttp = true;
  m_refHttpTime = GetTickCount64();
}

void TTongClient::OnMsg(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam) {
  (void)lParam2;
  switch (wParam1) {
    case TM_TONG_CLIENTMSG: {
      // Ownership is taken before the closing test, so blocks still queued at Shutdown are freed
      // too.
      std::unique_ptr<std::string> block(static_cast<std::string*>(pParam));
      if (block && !m_closing.load()) ExecBuffers(*block);
      break;
    }
    case TM_TONG_LINKUP:
      m_splitter.Reset();
      break;
    case TM_TONG_LOADFILES: {
      std::unique_ptr<TFileState> st(static_cast<TFileState*>(pParam));
      if (!st || m_closing.load()) break;
      auto copy = std::make_unique<TFileState>(*st);
      // The world thread owns the copy once the post succeeds; after a refusal the unique_ptr
      // keeps it and frees it. Upload or download is told by nDown in the record, as lParam2 is
      // not passed on.
      if (PostWorld(TM_TONGQUSYNFILE, 0, copy.get())) copy.release();
      break;
    }
    case TM_TONG_GETGATEINFO: {
      std::unique_ptr<TFileState> st(static_cast<TFileState*>(pParam));
      if (st && !m_closing.load()) GateInfo(*st);
      m_gateAnswers.fetch_add(1);
      break;
    }
    default:
      break;
  }
}

void TTongClient::OnRun() { Run(); }

std::int64_t TTongClient::RunDueIn() {
  // Off: the setting is looked at again one check period on (the tick does
  // nothing meanwhile).
  if (!m_env.Allowed || !m_env.Allowed()) return static_cast<std::int64_t>(kTongCheckMs);
  const std::uint64_t now = GetTickCount64();
  // Capping the elapsed time keeps the unsigned subtraction from wrapping. 3000 ms after the last
  // check leaves 2000 and returns 2001; 9000 ms after it leaves 0 and returns 1.
  std::uint64_t due = kTongCheckMs - std::min<std::uint64_t>(TickSince(now, m_checkTime), kTongCheckMs);
  if (m_refHttp) {
    const std::uint64_t gate =
        kTongGateRetryMs - std::min<std::uint64_t>(TickSince(now, m_refHttpTime), kTongGateRetryMs);
    due = std::min(due, gate);
  }
  // "More than" the period: one tick beyond it.
  return static_cast<std::int64_t>(due) + 1;
}

void TTongClient::Run() {
  if (m_closing.load()) return;
  if (!m_env.Allowed || !m_env.Allowed()) return;
  const std::uint64_t now = GetTickCount64();
  // Stands before the link check, whose early return would otherwise hold the gate query back.
  if (m_refHttp && TickSince(now, m_refHttpTime) > kTongGateRetryMs) {
    m_refHttpTime = now;
    // Cleared before asking, so a query is not repeated while its answer is pending; GateInfo sets
    // it again when the answer is of no use.
    m_refHttp = false;
    GetGateInfo();
  }
  // At exactly 5000 ms nothing happens yet, which is why RunDueIn adds one.
  if (TickSince(now, m_checkTime) <= kTongCheckMs) return;
  m_checkTime = now;
  const bool open = m_open.load();
  const bool connected = m_connected.load();
  if (open && connected) {
    SendMessage(TCM_CHECKSERVER, 0, 0, {});
  } else if (open) {
    Connect();
  } else if (connected) {
    // Up but not wanted, as can happen when a connect completes after Close: the link is taken
    // down.
    m_socket.Close();
    SetConnected(false);
  }
}

void TTongClient::ExecBuffers(const std::string& block) {
  // The error lines the key store's frames cause are its own.
  TLogSourceScope source("key store", kLogErrorsOnly);
  try {
    // A block is whatever the socket delivered: it may end inside a frame or hold several. The
    // splitter keeps the rest for the next block.
    m_splitter.Feed(block.data(), block.size());
    TFrame f;
    while (m_splitter.Next(f)) {
      m_framesIn.fetch_add(1);
      // BodyLen is the magnitude used for framing and SignedLen the length as sent, so the
      // handlers can tell a negative one.
      ProcReceiveBuffer(f.Head<TQMsgHeader>(), f.Body, f.BodyLen, f.SignedLen);
    }
    const bool garbage = m_splitter.RunSkipped() > kLinkMaxGarbageRun;
    if (garbage)
      OutErrorLogF("TTongClient: the key store sent %llu bytes without a sound frame: the link is closed and made again",
                   static_cast<unsigned long long>(m_splitter.RunSkipped()));
    if (m_splitter.Broken())
      OutErrorLogF("TTongClient: a frame with body length %lld (bound %zu): the link is closed and made again",
                   static_cast<long long>(m_splitter.BrokenLength()), kTongMaxBody);
    // Sound frames ahead of the break have been handled by now. m_open stays true, so the tick
    // makes the link again.
    if (garbage || m_splitter.Broken()) {
      m_breaks.fetch_add(1);
      m_splitter.Reset();
      m_socket.Close();
      SetConnected(false);
      // Restarts the period, so the reconnect comes a full check later. Without it, a break 4900
      // ms after the last check would be followed by a new connect about 100 ms later.
      m_checkTime = GetTickCount64();
    }
  } catch (const std::exception& e) {
    OutErrorLog("[Exception]TTongClient.ExecBuffers Error ", e);
  }
}

void TTongClient::ProcReceiveBuffer(const TQMsgHeader& h, const std::uint8_t* body, std::size_t len,
                                    std::int32_t nSigned) {
  // Idents without a case are ignored.
  switch (h.wIdent) {
    case TQSM_READKEY:
      ReadKey(body, len, nSigned);
      break;
    case TQSM_WRITEKEY:
      WriteKey(h, body, len);
      break;
    case TQSM_QUERYKEYCOUNT:
      PostWorld(TM_TONGQUQUERYKEYCOUNT, TongParam(h.nParam4), nullptr);
      break;
    case TQSM_CLEARKEY:
      PostWorld(TM_TONGQUCLEARKEY, TongParam(h.nParam4), nullptr);
      break;
    case TQSM_GETKEYLIST: {
      auto msg = std::make_unique<TTongVarMsg>();
      msg->sVarName = TongListText(body, len);
      msg->nIndex = static_cast<std::int32_t>(h.nParam4);
      // Released only once the post has succeeded; until then the message is freed here.
      if (PostWorld(TM_TONGQUGETKEYLIST, 0, msg.get())) msg.release();
      break;
    }
    default:
      break;
  }
}

void TTongClient::ReadKey(const std::uint8_t* body, std::size_t len, std::int32_t nSigned) {
  // A length sent as -40 arrives with len 40 and nSigned -40; such text frames are no read answers
  // and are left out without being counted as dropped.
  if (nSigned <= 0 || len == 0) return;
  auto msg = std::make_unique<TTongVarMsg>();
  std::string why;
  const TTongReadFault fault = ReadTongAnswer(body, len, *msg, &why);
  if (fault != TTongReadFault::None) {
    m_dropped.fetch_add(1);
    if (fault == TTongReadFault::Inflate)
      OutErrorLog("[Exception]TTongClient.ReadKey Zip Error " + why);
    else
      OutErrorLog("TTongClient.ReadKey: answer dropped: " + why);
    return;
  }
  switch (msg->nType) {
    case kTongScopeServer:
      if (PostWorld(TM_TONGQUREADKEY, 0, msg.get())) msg.release();
      break;
    case kTongScopeUser:
      if (!msg->sUserID.empty() && m_env.ReadToUser) {
        // Copied because the callback may hand msg to another thread, which can free it while the
        // id is still in use; a reference into msg would then dangle.
        const std::string who = msg->sUserID;
        if (m_env.ReadToUser(who, msg.get())) msg.release();
      }
      break;
    case kTongScopeAccount:
      // Passed by reference, not given away: the message stays owned here and is freed on return.
      if (m_env.ReadToAccount) m_env.ReadToAccount(*msg);
      break;
    default:
      break;
  }
}

void TTongClient::WriteKey(const TQMsgHeader& h, const std::uint8_t* body, std::size_t len) {
  // A refusal is recognised by the header alone, so the body is not read.
  if (h.nParam1 == kTongWriteRefused) {
    PostWorld(TM_TONGQUWRITEKEYERR, TongParam(h.nParam3), nullptr);
    return;
  }
  TTongVarMsg ack;
  if (!ReadTongAck(body, len, ack)) {
    m_dropped.fetch_add(1);
    OutErrorLogF("TTongClient.WriteKey: acknowledgement of %zu bytes dropped", len);
    return;
  }
  switch (ack.nType) {
    case kTongScopeServer:
      // Acknowledgements travel as plain numbers, so a refused post leaves nothing to free.
      PostWorld(TM_TONGQUWRITEKEY, TongParam(ack.nIndex), nullptr);
      break;
    case kTongScopeUser:
      if (!ack.sUserID.empty() && m_env.WriteToUser) m_env.WriteToUser(ack.sUserID, ack.nIndex);
      break;
    case kTongScopeAccount:
      if (!ack.sAccount.empty() && m_env.WriteToAccount)
        m_env.WriteToAccount(ack.sAccount, static_cast<std::int32_t>(h.nParam3));
      break;
    default:
      break;
  }
}

}  // namespace quarn
