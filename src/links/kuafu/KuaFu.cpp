// The cross-server link: connection, send and receive workers, the table of
// travelling players, the character record and the supervision.
#include "links/kuafu/KuaFu.h"

#include <zlib.h>

#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "config/ConfigStore.h"
#include "engine/net/TcpClient.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/LogThrottle.h"
#include "foundation/ThreadPool.h"
#include "foundation/globals/Counters.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/HumData.h"
#include "foundation/wire/FrameSplitter.h"
#include "foundation/wire/idents/GameConstants.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "links/kuafu/KuafuInbound.h"
#include "player/PlayObject.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {

// Message number of a frame to send / a received chunk.
constexpr std::uint32_t kKuaFuMsgFrame = 999;
// Message number of a new connection: the receive worker forgets what it kept.
constexpr std::uint32_t kKuaFuMsgReset = 998;
// The keep-alive's spacing.
constexpr Tick kKuaFuJumpMs = 5001;
// The supervision's spacing and the heartbeat answer's age that counts as lost.
constexpr Tick kKuaFuSuperviseMs = 15000;
constexpr Tick kKuaFuHeartLostMs = 29999;
// An inbound body beyond this breaks the stream (the connection is dropped
// and made again by the supervision).
constexpr std::size_t kKuaFuMaxInbound = 1024 * 1024;
// How long a replaced receive worker may take to end before it is let go.
constexpr std::int64_t kKuaFuWorkerGraceMs = 2000;
// The status time of the magic-bubble defence and its buff.
constexpr int kKuaFuBubbleState = 11;

std::atomic<TKuaFu*> g_KuaFuObj{nullptr};

// Who travels under an id: taken when the trip starts, so that nothing
// later reads them through the player's pointer.
struct TKuaFuTraveller {
  std::string sUserID;
  std::string sAccount;
  std::string sCharName;
  std::set<std::string> PickedKeys;  // items whose pick-up report came
};

struct TKuaFuEntry {
  TPlayObject* Player = nullptr;
  std::int32_t UserListIndex = 0;
  TKuaFuTraveller Who;
};

// A trip the home server ended: its pick-up reports still on the way find
// the traveller by user id (and the player through the registry).
struct TKuaFuEnded {
  TKuaFuTraveller Who;
  Tick until = 0;
};

}  // namespace

// ---- the workers -------------------------------------------------------------

class TKuaFuSendWorker final : public TThreadPool {
 public:
  TKuaFuSendWorker(TTcpClient& client, std::function<std::string()> jump)
      : TThreadPool(1, 1), m_client(client), m_jump(std::move(jump)), m_ReConnTick(GetTickCount64()) {
    SetThreadName("KuafuSend");
  }
  ~TKuaFuSendWorker() override { Stop(); }

 protected:
  void OnMsg(std::uint32_t n, std::uint64_t, void* p) override {
    std::unique_ptr<std::string> frame(static_cast<std::string*>(p));
    if (n == kKuaFuMsgFrame && frame) m_MsgList.push_back(std::move(*frame));
  }
  void OnRun() override {
    while (!m_MsgList.empty()) {
      std::string frame = std::move(m_MsgList.front());
      m_MsgList.pop_front();
      if (m_client.Connected()) m_client.Send(std::move(frame));  // else dropped
    }
    const Tick now = GetTickCount64();
    if (TickSince(now, m_ReConnTick) >= kKuaFuJumpMs && m_client.Connected()) {
      m_ReConnTick = now;
      m_client.Send(m_jump());  // SendJump
    }
  }
  std::int64_t RunDueIn() override {
    if (!m_MsgList.empty()) return 0;
    if (!m_client.Connected()) return kNoRunDue;
    const Tick since = TickSince(GetTickCount64(), m_ReConnTick);
    return since >= kKuaFuJumpMs ? 0 : static_cast<std::int64_t>(kKuaFuJumpMs - since);
  }

 private:
  TTcpClient& m_client;
  std::function<std::string()> m_jump;
  std::deque<std::string> m_MsgList;
  // The last keep-alive; the worker's creation counts as one (taken there,
  // not when its thread first runs, which may be later).
  Tick m_ReConnTick;
};

class TKuaFuRecvWorker final : public TThreadPool {
 public:
  TKuaFuRecvWorker(TKuaFu& link, std::function<void()> broken)
      : TThreadPool(1, 1),
        m_link(link),
        m_broken(std::move(broken)),
        m_splitter(TFrameFormat::Kuafu(), kKuaFuMaxInbound, "cross-server link") {
    SetThreadName("KuafuRecv");
  }
  ~TKuaFuRecvWorker() override { Stop(); }
  // A replaced worker drops what is still queued.
  void Drop() { m_dropped.store(true); }

 protected:
  void OnMsg(std::uint32_t n, std::uint64_t, void* p) override {
    std::unique_ptr<std::string> chunk(static_cast<std::string*>(p));
    if (m_dropped.load()) return;
    SetThreadRunTime(static_cast<std::int64_t>(GetTickCount64()));
    if (n == kKuaFuMsgReset) {
      m_splitter.Reset();
      return;
    }
    if (n != kKuaFuMsgFrame || !chunk) return;
    ProcReceiveBuffer(*chunk);
  }
  // Everything arrives as messages: no idle tick (it would wake every
  // millisecond for nothing).
  std::int64_t RunDueIn() override { return kNoRunDue; }

 private:
  void ProcReceiveBuffer(const std::string& chunk) {
    // The error lines the cross server's frames cause are its own.
    TLogSourceScope source("cross server", kLogErrorsOnly);
    try {
      m_splitter.Feed(chunk.data(), chunk.size());
      TFrame f;
      while (m_splitter.Next(f)) {
        try {
          KuafuDispatchFrame(m_link, f.Head<TMsgHeader>(), f.Body, f.BodyLen);
        } catch (const std::exception& e) {
          OutErrorLog(std::string("[Exception]TRecMsgThread.ProcReceiveBuffer Error ") + e.what());
        }
      }
      const bool garbage = m_splitter.RunSkipped() > kLinkMaxGarbageRun;
      if (garbage)
        OutErrorLogF("[TKuaFu] the cross server sent %llu bytes without a sound frame: the link is dropped",
                     static_cast<unsigned long long>(m_splitter.RunSkipped()));
      if (m_splitter.Broken())
        OutErrorLogF("[TKuaFu] inbound frame of %lld bytes is beyond %zu: the stream is broken, the link is dropped",
                     static_cast<long long>(m_splitter.BrokenLength()), kKuaFuMaxInbound);
      if (garbage || m_splitter.Broken()) {
        m_splitter.Reset();
        if (m_broken) m_broken();
      }
    } catch (const std::exception& e) {
      OutErrorLog(std::string("[Exception]TRecMsgThread.ProcReceiveBuffer Error ") + e.what());
      m_splitter.Reset();  // what was kept cannot be trusted any more
    }
  }

  TKuaFu& m_link;
  std::function<void()> m_broken;
  TFrameSplitter m_splitter;
  std::atomic<bool> m_dropped{false};
};

// ---- the link ---------------------------------------------------------------------

struct TKuaFu::TImpl {
  TKuafuLinkEnv env;
  TTcpClient client{"cross-server link", "KuafuIO"};
  std::unique_ptr<TKuaFuSendWorker> send;
  std::mutex recvMu;  // the receive worker's pointer (the I/O thread posts to it)
  std::unique_ptr<TKuaFuRecvWorker> recv;
  std::atomic<bool> connected{false};
  std::mutex listMu;
  std::unordered_map<std::int64_t, TKuaFuEntry> list;
  std::unordered_map<const TPlayObject*, std::int64_t> byPlayer;
  std::unordered_map<std::int64_t, TKuaFuEnded> ended;  // under listMu
  std::mutex superMu;
  bool superOnce = false;
  Tick superTick = 0;
  std::mutex addrMu;  // the address of the last attempt, for the log lines
  std::string addr;
  std::int32_t port = 0;

  // A log line naming the address (the I/O thread's callbacks).
  std::string AddrLine(const char* fmt) {
    std::lock_guard<std::mutex> g(addrMu);
    return StrFormat(fmt, addr.c_str(), port);
  }

  void PostRecv(std::uint32_t n, std::string* chunk) {
    std::lock_guard<std::mutex> g(recvMu);
    if (recv) {
      recv->PostMsg(n, 0, chunk);
    } else {
      delete chunk;
    }
  }
};

namespace {

// One frame of the link (SendServerMsg's layout): for the keep-alive
// (ident 4) the body length goes into the high half of wGSocketIdx and
// nLength is 0.
std::string KuaFuFrame(std::int32_t nIdent, std::int32_t wSocketIndex, std::int32_t nSocket, std::int32_t nServerID,
                       std::int32_t nLen, const void* Data) {
  TMsgHeader h;
  h.dwCode = RUNGATECODE;
  h.nSocket = nSocket;
  h.wGSocketIdx = wSocketIndex;
  h.wIdent = static_cast<std::uint16_t>(nIdent);
  h.wUserListIndex = static_cast<std::uint16_t>(nServerID);
  h.nLength = nLen;
  if (nIdent == GM_CHECKCLIENT) {
    h.wGSocketIdx = static_cast<std::int32_t>((static_cast<std::uint32_t>(wSocketIndex) & 0xFFFFu) |
                                              (static_cast<std::uint32_t>(nLen) << 16));
    h.nLength = 0;
  }
  std::string frame(sizeof h + static_cast<std::size_t>(h.nLength), '\0');
  StoreHead(frame.data(), h);
  if (Data != nullptr && h.nLength > 0) std::memcpy(frame.data() + sizeof h, Data, static_cast<std::size_t>(h.nLength));
  return frame;
}

// SendJump's frame: this server's id, platform id and day number, no body.
std::string KuaFuJumpFrame() {
  const TGameConfig* cfg = g_DataConfig.Get();
  return KuaFuFrame(GM_CHECKCLIENT, cfg ? cfg->nPlateFormid : 0, cfg ? cfg->nServerId : 0,
                    cfg ? cfg->Getkfday() : 0, 0, nullptr);
}

std::int32_t KuaFuServerId() {
  const TGameConfig* cfg = g_DataConfig.Get();
  return cfg ? cfg->nServerId : 0;
}

}  // namespace

TKuaFu::TKuaFu(TKuafuLinkEnv env) : m(std::make_unique<TImpl>()) {
  m->env = std::move(env);
  TTcpClient::TCallbacks cb;
  cb.OnConnect = [this](bool ok) {
    if (!ok) {
      OutDataLog("Iocp 回调连接失败！");
      return;
    }
    OutDataLog("Iocp 回调连接成功！");
    // A new stream: nothing kept from the last one, and the heartbeat's
    // answer is awaited from now on (else the first check would find it
    // 30 s old and drop the link it just made).
    m->PostRecv(kKuaFuMsgReset, nullptr);
    g_dwCheckHeartTime.store(GetTickCount64());
    m->connected.store(true);
    const std::string line = m->AddrLine("跨服IOCP(%s:%d)连接成功！");
    MainOutMessage(line);
    OutDataLog(line);
    if (m->send) m->send->Wake();
    if (m->env.ConnectionChanged) m->env.ConnectionChanged(true);
  };
  cb.OnDisconnect = [this] {
    m->connected.store(false);
    const std::string line = m->AddrLine("跨服IOCP(%s:%d)连接断开！");
    MainOutMessage(line);
    OutDataLog(line);
    if (m->env.PostToMainLoop) m->env.PostToMainLoop(TM_KUAFUDISCONNECT);
    if (m->env.ConnectionChanged) m->env.ConnectionChanged(false);
  };
  cb.OnRead = [this](std::string&& bytes) {
    try {
      m->PostRecv(kKuaFuMsgFrame, new std::string(std::move(bytes)));
    } catch (const std::exception&) {
      OutErrorLog("[Exception]TKuaFu.SocketRead Error");
    }
  };
  m->client.SetCallbacks(std::move(cb));
  m->send = std::make_unique<TKuaFuSendWorker>(m->client, &KuaFuJumpFrame);
  m->send->StartRun();
  m->recv = std::make_unique<TKuaFuRecvWorker>(*this, [this] { m->client.Close(); });
  m->recv->StartRun();
  g_KuaFuObj.store(this);
  SetKuafuLink(this);
}

TKuaFu::~TKuaFu() {
  if (KuafuLink() == this) SetKuafuLink(nullptr);
  TKuaFu* self = this;
  g_KuaFuObj.compare_exchange_strong(self, nullptr);
  m->client.Shutdown();  // no callback after this
  {
    std::unique_ptr<TKuaFuRecvWorker> recv;
    {
      std::lock_guard<std::mutex> g(m->recvMu);
      recv = std::move(m->recv);
    }
    if (recv) {
      recv->Drop();
      if (!recv->StopWithin(kKuaFuWorkerGraceMs)) (void)recv.release();  // stuck: let go, never freed
    }
  }
  m->send.reset();
}

const TKuafuLinkEnv& TKuaFu::Env() const { return m->env; }

bool TKuaFu::Connect(const std::string& sIP, std::int32_t nPort, std::int32_t nType) {
  if (sIP.empty() || nPort <= 0 || nType != 1) return false;
  {
    std::lock_guard<std::mutex> g(m->addrMu);
    m->addr = sIP;
    m->port = nPort;
  }
  m->client.Close();
  m->client.Connect(sIP, nPort);
  return false;
}

void TKuaFu::DisConnect() {
  m->client.Close();
  OutDataLog("TKuaFu.DisConnect. Iocp");
  m->connected.store(false);
}

bool TKuaFu::Connected() const { return m->connected.load(); }

// ---- the table -----------------------------------------------------------------------

std::int32_t TKuaFu::KuafuStart(TPlayObject* Obj) {
  if (Obj == nullptr) return 0;
  const std::int32_t id = GetUserID();
  {
    std::lock_guard<std::mutex> g(m->listMu);
    if (m->list.count(id) != 0) {
      OutErrorLogF("[TKuaFu] KuafuStart: Key重复 %d", id);
      return 0;
    }
    // A player listed under an older id (a trip that timed out) travels
    // under the new one only.
    if (auto it = m->byPlayer.find(Obj); it != m->byPlayer.end()) m->list.erase(it->second);
    m->ended.erase(id);
    TKuaFuEntry e{Obj, 0, {}};
    e.Who.sUserID = Obj->m_sUserID;
    e.Who.sAccount = Obj->m_sAccount;
    e.Who.sCharName = Obj->NameCopy();
    m->list[id] = std::move(e);
    m->byPlayer[Obj] = id;
  }
  const std::string ip = Obj->m_sIPaddr;
  SendServerMsg(GM_OPEN, 0, id, KuaFuServerId(), static_cast<std::int32_t>(ip.size() + 1), ip.c_str());
  OutDataLogF(">>>>>KuafuStart 1: %d %s", id, ip.c_str());
  return id;
}

TPlayObject* TKuaFu::GetPlayer(std::int64_t nID) {
  TPlayObject* p = nullptr;
  {
    std::lock_guard<std::mutex> g(m->listMu);
    auto it = m->list.find(nID);
    if (it == m->list.end()) return nullptr;
    p = it->second.Player;
  }
  if (m->env.IsLive) return m->env.IsLive(p) ? p : nullptr;
  return ValidCret(p) ? p : nullptr;
}

void TKuaFu::DelPlayer(std::int64_t nID) {
  const Tick now = GetTickCount64();
  std::lock_guard<std::mutex> g(m->listMu);
  for (auto e = m->ended.begin(); e != m->ended.end();)
    e = TickReached(now, e->second.until) ? m->ended.erase(e) : std::next(e);
  auto it = m->list.find(nID);
  if (it == m->list.end()) return;
  auto bp = m->byPlayer.find(it->second.Player);
  if (bp != m->byPlayer.end() && bp->second == nID) m->byPlayer.erase(bp);
  // Bounded: past the cap the trip that ends soonest goes first.
  while (m->ended.size() >= kKuafuEndedKept) {
    auto first = m->ended.begin();
    for (auto e = m->ended.begin(); e != m->ended.end(); ++e)
      if (e->second.until < first->second.until) first = e;
    m->ended.erase(first);
  }
  m->ended[nID] = TKuaFuEnded{std::move(it->second.Who), now + kKuafuEndedKeepMs};
  m->list.erase(it);
}

bool TKuaFu::EndedTrip(std::int64_t nID, TKuafuEndedTrip& out) {
  {
    std::lock_guard<std::mutex> g(m->listMu);
    const TKuaFuTraveller* who = nullptr;
    if (auto it = m->list.find(nID); it != m->list.end()) {
      who = &it->second.Who;  // listed, but its player is gone or leaving
    } else if (auto e = m->ended.find(nID); e != m->ended.end()) {
      if (TickReached(GetTickCount64(), e->second.until)) {
        m->ended.erase(e);
        return false;
      }
      who = &e->second.Who;
    }
    if (who == nullptr) return false;
    out.sUserID = who->sUserID;
    out.sAccount = who->sAccount;
    out.sCharName = who->sCharName;
  }
  return true;
}

bool TKuaFu::NotePickUp(std::int64_t nID, const std::string& sKey) {
  if (sKey.empty()) return true;
  std::lock_guard<std::mutex> g(m->listMu);
  if (auto it = m->list.find(nID); it != m->list.end()) return it->second.Who.PickedKeys.insert(sKey).second;
  if (auto e = m->ended.find(nID); e != m->ended.end()) return e->second.Who.PickedKeys.insert(sKey).second;
  return true;
}

std::int32_t TKuaFu::UserListIndex(std::int64_t nID) {
  std::lock_guard<std::mutex> g(m->listMu);
  auto it = m->list.find(nID);
  return it == m->list.end() ? 0 : it->second.UserListIndex;
}

std::size_t TKuaFu::PlayerCount() {
  std::lock_guard<std::mutex> g(m->listMu);
  return m->list.size();
}

void TKuaFu::ServerUserIndex(std::int32_t nSocket, std::int32_t wUserListIndex) {
  OutDataLog("跨服 step 2 - GM_SERVERUSERINDEX");
  TPlayObject* p = GetPlayer(nSocket);
  if (p == nullptr) {
    OutDataLog("跨服 step 2 Player = nil");
    return;
  }
  {
    std::lock_guard<std::mutex> g(m->listMu);
    auto it = m->list.find(nSocket);
    if (it == m->list.end()) return;
    it->second.UserListIndex = wUserListIndex;
  }
  // The record is made on the player's own thread (it also clears the
  // bubble defence there); RM_KUAFU_SENDLOGIN then calls SendPlayerLogin.
  p->QueueMsg(RM_KUAFU_SENDLOGIN, nSocket, 0, 0, 0, {}, 0);
  OutDataLogF("跨服 step 2 %s nSocket:%d m_nUserListIndex:%d", p->NameCopy().c_str(), nSocket, wUserListIndex);
}

// ---- sending ------------------------------------------------------------------------

bool TKuaFu::SendServerMsg(std::int32_t nIdent, std::int32_t wSocketIndex, std::int32_t nSocket,
                           std::int32_t nServerID, std::int32_t nLen, const void* Data) {
  if (nLen < 0) nLen = 0;
  if (nLen >= kKuafuMaxSendBody) {
    OutErrorLogF("[TKuaFu] frame %d for %d not sent: its body of %d bytes is beyond the cross server's %d", nIdent,
                 nSocket, nLen, kKuafuMaxSendBody - 1);
    return false;
  }
  auto frame = std::make_unique<std::string>(KuaFuFrame(nIdent, wSocketIndex, nSocket, nServerID, nLen, Data));
  m->send->PostMsg(kKuaFuMsgFrame, 0, frame.release());
  return true;
}

bool TKuaFu::SendKuafuData(std::int32_t nID, std::string_view body) {
  std::int32_t idx = 0;
  {
    std::lock_guard<std::mutex> g(m->listMu);
    auto it = m->list.find(nID);
    if (it == m->list.end()) {
      OutErrorLogF("[TKuaFu] message for the cross server dropped: id %d is not travelling", nID);
      return false;
    }
    idx = it->second.UserListIndex;
  }
  return SendServerMsg(GM_DATA_KUAFU, KuaFuServerId(), nID, idx, static_cast<std::int32_t>(body.size()), body.data());
}

bool TKuaFu::ForwardClientMsg(TPlayObject* Obj, std::string_view body) {
  std::int64_t id = 0;
  std::int32_t idx = 0;
  {
    std::lock_guard<std::mutex> g(m->listMu);
    auto bp = m->byPlayer.find(Obj);
    if (bp == m->byPlayer.end()) return false;
    id = bp->second;
    idx = m->list[id].UserListIndex;
  }
  return SendServerMsg(GM_DATA_KUAFU, KuaFuServerId(), static_cast<std::int32_t>(id), idx,
                       static_cast<std::int32_t>(body.size()), body.data());
}

bool TKuaFu::SendKuafuSys(std::int32_t nID, std::string_view body) {
  return SendServerMsg(GM_DATA_SYS_KUAFU, KuaFuServerId(), nID, 0, static_cast<std::int32_t>(body.size()),
                       body.data());
}

void TKuaFu::SendMsgtoKuafu(std::int32_t nIdent, std::string_view sMsg) {
  if (sMsg.empty()) return;
  std::string body(sMsg);
  body.push_back('\0');
  SendServerMsg(nIdent, KuaFuServerId(), 0, 0, static_cast<std::int32_t>(body.size()), body.data());
}

void TKuaFu::SendGuildClose(std::string_view sMsg) { SendMsgtoKuafu(GM_DATA_GUILDCLOSE, sMsg); }

void TKuaFu::SendPlayerLogin(TPlayObject* Obj) {
  OutDataLog("跨服 SendPlayerLogin");
  int step = 0;
  try {
    if (Obj == nullptr) return;
    std::int64_t id = 0;
    std::int32_t idx = 0;
    {
      std::lock_guard<std::mutex> g(m->listMu);
      auto bp = m->byPlayer.find(Obj);
      if (bp == m->byPlayer.end()) return;
      id = bp->second;
      idx = m->list[id].UserListIndex;
    }
    if (GetPlayer(id) != Obj) return;
    step = 1;
    THumDataInfo rcd;
    Obj->MakeSaveRcd(rcd);
    step = 2;
    // The extension text travels behind the record, not inside it.
    std::string append = std::move(rcd.Data.AppendString);
    rcd.Data.AppendString.clear();
    // The magic-bubble defence does not travel.
    Obj->m_boAbilMagBubbleDefence = false;
    Obj->m_wStatusTimeArr[kKuaFuBubbleState] = 0;
    rcd.Data.wStatusTimeArr[kKuaFuBubbleState] = 0;
    if (ICreatureBuff* b = Obj->Buff()) b->DelBuff(kKuaFuBubbleState);
    step = 3;
    std::string block = rcd.Data.asstring();
    block.resize(kHumDataSize);
    block += append;
    step = 4;
    uLongf outLen = compressBound(static_cast<uLong>(block.size()));
    std::string packed(outLen, '\0');
    step = 5;
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &outLen, reinterpret_cast<const Bytef*>(block.data()),
                  static_cast<uLong>(block.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
      outLen = 0;
    packed.resize(outLen);
    step = 6;
    if (packed.empty()) return;
    step = 7;
    const std::int32_t serverId = KuaFuServerId();
    if (!SendServerMsg(GM_DATA_KUAFU, serverId, static_cast<std::int32_t>(id), idx,
                       static_cast<std::int32_t>(packed.size()), packed.data())) {
      OutErrorLogF("[TKuaFu] the record of %s (%zu bytes packed) is too large for the cross server: trip refused",
                   Obj->NameCopy().c_str(), packed.size());
      return;
    }
    OutDataLogF("跨服 SendData ServerId:%d KuafuID:%d m_nUserListIndex:%d", serverId, static_cast<std::int32_t>(id),
                idx);
    step = 8;
  } catch (const std::exception&) {
    OutErrorLogF("[Exception]TKuaFu.SendPlayerLogin Error %d", step);
  }
}

// ---- supervision -------------------------------------------------------------------

void TKuaFu::ReCreateThread() {
  try {
    std::unique_ptr<TKuaFuRecvWorker> old;
    {
      std::lock_guard<std::mutex> g(m->recvMu);
      old = std::move(m->recv);
      m->recv = std::make_unique<TKuaFuRecvWorker>(*this, [this] { m->client.Close(); });
      m->recv->StartRun();
    }
    if (old) {
      OutErrorLogF("---------------------跨服消息线程\nthread %u, last run at tick %lld", old->ThreadId(),
                   static_cast<long long>(old->ThreadRunTime()));
      old->Drop();
      if (!old->StopWithin(kKuaFuWorkerGraceMs)) (void)old.release();  // stuck: let go, never freed
    }
  } catch (const std::exception&) {
    OutErrorLog("[Exception]TKuaFu.ReCreateThread Error");
  }
}

void TKuaFu::Supervise() {
  const Tick now = GetTickCount64();
  {
    std::lock_guard<std::mutex> g(m->superMu);
    if (m->superOnce && TickSince(now, m->superTick) <= kKuaFuSuperviseMs) return;
    m->superOnce = true;
    m->superTick = now;
  }
  const TGameConfig* cfg = g_DataConfig.Get();
  if (cfg == nullptr || cfg->nKuafuServer != 0 || g_boExitServer.load()) return;
  TConfigRuntime& rt = cfg->Runtime();
  const std::int32_t state = rt.nKuafuState.load();
  bool heartLost = false;
  if (TickSince(now, g_dwCheckHeartTime.load()) > kKuaFuHeartLostMs && Connected() && state == 1) {
    g_dwCheckHeartTime.store(now);
    OutDataLog("跨服 心跳中断。");
    ReCreateThread();
    heartLost = true;
  }
  if (state == 1 && (heartLost || !Connected())) {
    rt.sKuafuIP.Set(cfg->sDemoKuafuIP);
    rt.nKuafuPort.store(cfg->nDemoKuafuPort);
    const std::string line = StrFormat("连接跨服服务器：%s :%d", cfg->sDemoKuafuIP.c_str(), cfg->nDemoKuafuPort);
    MainOutMessage(line);
    OutDataLog(line);
    Connect(cfg->sDemoKuafuIP, cfg->nDemoKuafuPort, 1);
  }
  if (state == 0 && Connected()) {
    OutDataLog("跨服 状态改变断开连接！");
    if (m->env.PostToMainLoop) m->env.PostToMainLoop(TM_KUAFUCLOSE);
    DisConnect();
  }
}

TKuaFu* KuafuObj() { return g_KuaFuObj.load(); }

}  // namespace quarn
