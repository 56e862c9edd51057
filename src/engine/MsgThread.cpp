#include "engine/MsgThread.h"

#include <array>
#include <exception>

#include "engine/EngineSettings.h"
#include "engine/GateOutput.h"
#include "engine/MsgManage.h"
#include "engine/MsgObject.h"
#include "engine/MsgWorkers.h"
#include "engine/RefMsg.h"
#include "engine/RefMsgBodies.h"
#include "engine/gate/GateFrameGather.h"
#include "engine/gate/GateWakeBatch.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/GameConstants.h"
#include "foundation/wire/idents/GateIdents.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"

namespace quarn {
namespace {

// Records handled at once when messages keep arriving and the idle tick
// does not come.
constexpr std::size_t kWorkOffBacklog = 64;

void GroupSend(const TRefMsg& rec, IMsgObject* sender, TDefaultMessage head, std::string body,
               const TEngineLinkSettings& cfg) {
  const std::int32_t ident = rec.DefMsg.wIdent;
  std::string actorId;
  const bool skipActor =
      sender != nullptr && (ident == RM_WALK || ident == RM_RUN || ident == RM_HIT || ident == RM_HORSERUN);
  if (skipActor) actorId = sender->MsgUserID();
  head.nIsZlib = 0;
  head.nLength = static_cast<std::int32_t>(body.size());

  std::array<std::string, RUNGATEMAX> lists;
  if (rec.RefList) {
    for (TBaseObject* r : *rec.RefList) {
      IMsgObject* R = ValidMsgObject(r);
      if (R == nullptr) continue;
      if (skipActor && R->MsgUserID() == actorId) continue;
      TMsgManage& q = R->MsgQueue();
      const std::int32_t g = q.m_nGateIdx.load(std::memory_order_relaxed);
      if (g < 0 || g >= RUNGATEMAX) {
        OutErrorLogF(">>>>SendRefMsg GateIdx not Exists![%s,%d,%d,%d]", R->MsgCharName().c_str(), g, ident,
                     head.Ident);
        continue;
      }
      std::string& l = lists[static_cast<std::size_t>(g)];
      l += '/';
      if (cfg.nKuafuServer == 1) {
        l += std::to_string(R->MsgKFSocket());
        l += ':';
        l += std::to_string(R->MsgKFGateIdx());
      } else {
        l += std::to_string(q.m_nSocket.load(std::memory_order_relaxed));
      }
    }
  }
  if (body.empty()) body = "empty";
  std::string data = EncodeMessage(head);
  data += body;
  IGateOutput* out = GateOutput();
  for (int g = 0; g < RUNGATEMAX; ++g) {
    const std::string& l = lists[static_cast<std::size_t>(g)];
    if (l.empty()) continue;
    const std::size_t payload = data.size() + l.size();
    TMsgHeader h;
    h.dwCode = RUNGATECODE;
    h.wIdent = static_cast<std::uint16_t>(GM_SENDREFMSG);
    h.nLength = static_cast<std::int32_t>(payload + 1);
    std::string frame;
    frame.reserve(sizeof(TMsgHeader) + payload + 1);
    frame.resize(sizeof(TMsgHeader));
    StoreHead(frame.data(), h);
    frame += data;
    frame += l;
    frame.push_back('\0');
    if (out) out->AddGateBuffer(g, std::move(frame));
  }
}

// One record of a kind each viewer builds from the sender's state, for all
// its viewers: one task on the sender's world thread, where the viewers of
// its map are run too (a viewer run by another thread by then gets its
// refresh posted there, as when handed out one by one). False when the
// sender names no world thread.
struct TMsgThreadViewersRun {
  const TProcessMessage* msg;
  const TViewList* viewers;
};

void MsgThreadDeliverAll(void* ctx) {
  const auto* run = static_cast<const TMsgThreadViewersRun*>(ctx);
  for (TBaseObject* r : *run->viewers) {
    if (IMsgObject* R = ValidMsgObject(r)) DeliverToViewer(*run->msg, *R, nullptr);
  }
}

bool MsgThreadHandToSender(const TRefMsg& rec, IMsgObject& sender) {
  TThreadPool* home = sender.MsgEnvirThread();
  if (home == nullptr) return false;
  home->Async([msg = rec.DefMsg, viewers = rec.RefList] {
    IMsgObject* s = ValidMsgObject(msg.BaseObject);
    if (s == nullptr) return;
    TMsgThreadViewersRun run{&msg, viewers.get()};
    RunInRefViewersScope(*s, &MsgThreadDeliverAll, &run);
  });
  return true;
}

}  // namespace

TMsgThread::TMsgThread(bool lead) : TThreadPool(1, 1), m_lead(lead) {}
TMsgThread::~TMsgThread() { Stop(); }

std::int64_t TMsgThread::RunDueIn() {
  // Records wait for the idle tick (a sleep time after the last message),
  // so that the records posted close together go out in one run. With
  // none, a worker rests until a record or a wake comes.
  if (!m_lead) return m_Refmsglist.empty() ? kNoRunDue : 0;
  // The lead wakes the workers given records without a wake-up (MsgWorkers.h).
  // While such rounds keep coming it rests no longer than its sleep time,
  // and the posting threads leave it be; otherwise it looks again every
  // kRefLeadLookMs.
  const std::uint64_t now = GetTickCount64();
  if (WakeRefWorkersWithWork(false)) m_LastRound = now;
  const auto sleep = static_cast<std::int64_t>(SleepTime());
  std::int64_t due = sleep;
  if (!m_Refmsglist.empty())
    due = 0;
  else if (m_LastRound == 0 || TickSince(now, m_LastRound) >= kRefLeadLingerMs)
    due = kRefLeadLookMs;
  if (due <= sleep) {
    SetRefLeadLingers(true);
    return due;
  }
  // From here on a posting thread wakes the lead: posts made before it
  // could see that are looked for now.
  SetRefLeadLingers(false);
  if (WakeRefWorkersWithWork(true)) {
    m_LastRound = now;
    SetRefLeadLingers(true);
    return sleep;
  }
  return due;
}

void TMsgThread::SendRefRecord(const TRefMsg& rec) {
  IMsgObject* sender = ValidMsgObject(rec.DefMsg.BaseObject);
  if (sender == nullptr) return;
  // The record's frames go to each gate slot in one piece.
  TGateFrameGather gather;
  const TEngineLinkSettings cfg = EngineLinkSettings();
  TDefaultMessage head;
  std::string body;
  const TMsgLook* look = rec.HasLook ? &rec.Look : nullptr;
  if (BuildRefClientMsg(rec.DefMsg, *sender, cfg, head, body, look)) {
    GroupSend(rec, sender, head, std::move(body), cfg);
    return;
  }
  if (!rec.RefList) return;
  if (RefBuiltFromSenderState(rec.DefMsg.wIdent) && MsgThreadHandToSender(rec, *sender)) return;
  for (TBaseObject* r : *rec.RefList) {
    if (IMsgObject* R = ValidMsgObject(r)) DeliverToViewer(rec.DefMsg, *R, look);
  }
}

void TMsgThread::OnMsg(std::uint32_t wParam1, std::uint64_t lParam2, void* pParam) {
  auto* rec = static_cast<TRefMsg*>(pParam);
  if (rec == nullptr) return;  // other numbers carry no record of ours: ignored
  if (static_cast<std::int32_t>(wParam1) == TM_SENDSOCK && lParam2 == 1) {
    if (m_Refmsglist.empty()) m_FirstQueued = GetTickCount64();
    m_Refmsglist.push_back(rec);
    m_Pending.fetch_add(1, std::memory_order_relaxed);
    // The idle tick does not come while records keep arriving: work off a
    // backlog, or records that have waited a tick already.
    if (m_Refmsglist.size() >= kWorkOffBacklog || GetTickCount64() > m_FirstQueued) WorkOff();
  } else if (static_cast<std::int32_t>(wParam1) == TM_SENDSOCK && lParam2 == 2) {
    m_MsgList.push_back(rec);
  } else if (static_cast<std::int32_t>(wParam1) == TM_NOSenderSENDSOCK) {
    m_NoSenderRefmsglist.push_back(rec);
  } else if (static_cast<std::int32_t>(wParam1) == TM_SENDSOCK) {
    // The post took the record: one of no known kind is freed, not kept.
    OutErrorLogF("TMsgThread: area record of unknown kind %llu dropped", static_cast<unsigned long long>(lParam2));
    delete rec;
  }
}

void TMsgThread::WorkOff() {
  // The frames of this run of records go to each gate with one wake.
  TGateWakeBatch gateWakes;
  while (!m_Refmsglist.empty()) {
    std::unique_ptr<TRefMsg> rec(m_Refmsglist.front());
    m_Refmsglist.pop_front();
    m_Pending.fetch_sub(1, std::memory_order_relaxed);
    try {
      SendRefRecord(*rec);
    } catch (const std::exception& e) {
      OutErrorLog("TMsgThread.OnRun Error", e);
      return;
    }
  }
}

void TMsgThread::OnRun() { WorkOff(); }

void TMsgThread::OnEnd() {
  for (auto* q : {&m_Refmsglist, &m_MsgList, &m_NoSenderRefmsglist}) {
    for (TRefMsg* r : *q) delete r;
    q->clear();
  }
  m_Pending.store(0);
}

}  // namespace quarn
