/*
 * Moves messages between game objects. A TMsgManage is one object's queue, filled under m_Lock and
 * emptied by GetMessage on the thread the owner publishes as its own. Delayed messages are built
 * here, posted to a delay worker and come back later through PutMessage. An area message sent on
 * the owner's thread goes either as one shared record to a reference worker or straight into each
 * viewer's queue; sent from elsewhere, it first travels through the owner's queue as
 * RM_THR_REFMSG. Queued messages are owned by raw pointer, so each hand-over passes on the duty to
 * free them.
 */
#include "engine/MsgManage.h"

#include <array>
#include <cassert>
#include <atomic>
#include <mutex>
#include <string>
#include <utility>

#include "engine/MsgObject.h"
#include "engine/MsgWorkers.h"
#include "engine/RefMsg.h"
#include "engine/RefMsgBodies.h"
#include "foundation/AsciiText.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/PassTick.h"
#include "foundation/TextCoding.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/idents/ObjectIdents.h"

namespace quarn {
namespace {

// A viewer playing off line keeps getting direct area messages for this long after its
// MsgOffLinePlayBTick: at 9,999 ms it is still served, at 10,000 ms it is skipped.
constexpr Tick kOffLineViewerGraceMs = 10'000;

// One slot for each ident from 0 to 65535, so finding a freer is a plain index. The slots are
// atomic because a freer may be looked up on one thread while another registers one; a null slot
// means no freer is called.
struct TFreerTable {
  std::mutex mu;
  std::array<std::atomic<TQueuedParamFreer>, 65536> fns{};
};
// A function-local static is built on first use, so a registration made during another file's
// static initialisation still finds the table ready.
TFreerTable& Freers() {
  static TFreerTable t;
  return t;
}

}  // namespace

// An ident outside the table is ignored. A second registration for the same ident replaces the
// first, and a null fn removes it.
void SetQueuedParamFreer(std::int32_t wIdent, TQueuedParamFreer fn) {
  if (wIdent < 0 || wIdent > 65535) return;
  Freers().fns[static_cast<std::size_t>(wIdent)].store(fn, std::memory_order_release);
}

// Frees a whole run, not just its first message, together with what the parameters own; null is
// accepted. The next pointer is read before the delete because it lives in the message.
// RM_THR_REFMSG is handled apart from the table: its nParam1 is a heap TProcessMessage.
void FreeQueuedMessage(TSendMessage* msg) {
  while (msg != nullptr) {
    TSendMessage* next = msg->pNextInRun;
    if (msg->wIdent == RM_THR_REFMSG) {
      delete reinterpret_cast<TProcessMessage*>(static_cast<std::intptr_t>(msg->nParam1));
      msg->nParam1 = 0;
    } else if (msg->wIdent >= 0 && msg->wIdent <= 65535) {
      TQueuedParamFreer fn = Freers().fns[static_cast<std::size_t>(msg->wIdent)].load(std::memory_order_acquire);
      if (fn) fn(*msg);
    }
    delete msg;
    msg = next;
  }
}

// Chooses the path of an area message: true sends it as one record through a reference worker,
// false queues it directly to each viewer. TRefMsgRun::Add asks the same question to decide what
// it may hold back, so an ident added here changes both.
bool IsThreadRefMsg(std::int32_t wIdent) {
  switch (wIdent) {
    case RM_WALK: case RM_SPACEMOVE_FIRE: case RM_SPACEMOVE_SHOW: case RM_HEALTHSPELLCHANGED:
    case RM_TURNTO: case RM_USERNAME: case RM_RUN: case RM_FEATURECHANGED: case RM_SPELL:
    case RM_MAGICFIRE: case RM_HIT: case RM_BUFF: case RM_EXPHITTER: case RM_STRUCK: case RM_ALIVE:
    case RM_HEAR: case RM_STRUCK_MAG: case RM_ADDBUFF: case RM_DELBUFF: case RM_KILLINTENSTEPMOVE:
    case RM_SeizeDragonMove: case RM_PLAYSOUND: case RM_BUTCH: case RM_STALLSTATUS: case RM_JSONCONF:
    case RM_FIREWORKS: case RM_HORSERUN: case RM_SHOWEFFECT: case RM_LUAMSG: case RM_SPEED: case RM_ICONS:
    case RM_TITLE: case RM_PEOPLEEFFECT: case RM_PLAYSHOWEFF: case RM_DAMAGE: case RM_CHANGECANDLE:
      return true;
    default:
      return false;
  }
}

TMsgManage::TMsgManage(IMsgObject* Obj) : m_baseObj(Obj) {}

TMsgManage::~TMsgManage() {
  std::deque<TSendMessage*> left;
  {
    std::lock_guard<TMyLock> g(m_Lock);
    // The entries are swapped out under the lock and freed after it is released, so the registered
    // freers never run while m_Lock is held.
    left.swap(m_MsgList);
    m_nCount.store(0, std::memory_order_release);
  }
  for (TSendMessage* m : left) FreeQueuedMessage(m);
}

// Reads the count without the lock, so the answer may be outdated as soon as it is returned.
int TMsgManage::Count() { return m_nCount.load(std::memory_order_acquire); }

void TMsgManage::PushMsg(TSendMessage* msg) {
  std::lock_guard<TMyLock> g(m_Lock);
  m_MsgList.push_back(msg);
  // Stored while the lock is still held, so the count published last always matches the list;
  // GetMessage relies on it to skip the lock when the queue is empty.
  m_nCount.store(static_cast<std::int32_t>(m_MsgList.size()), std::memory_order_release);
}

void TMsgManage::PutMessage(TSendMessage* msg) {
  if (msg == nullptr) return;
  if (msg->pNextInRun == nullptr) {
    PushMsg(msg);
    return;
  }
  // A run: its messages one after the other, each an entry of its own.
  std::lock_guard<TMyLock> g(m_Lock);
  // The lock is held for the whole run, so no other sender's message can land between two of its
  // messages.
  while (msg != nullptr) {
    TSendMessage* next = msg->pNextInRun;
    // The link must be cut here: FreeQueuedMessage follows it, and with A, B and C now separate
    // entries, freeing A would otherwise free B and C as well while the queue still holds them.
    msg->pNextInRun = nullptr;
    m_MsgList.push_back(msg);
    msg = next;
  }
  m_nCount.store(static_cast<std::int32_t>(m_MsgList.size()), std::memory_order_release);
}

void TMsgManage::SendMsg(TBaseObject* BaseObject, std::int32_t wIdent, std::int64_t wParam, std::int64_t nParam1,
                         std::int64_t nParam2, std::int64_t nParam3, std::string_view sMsg, std::int32_t nIndex,
                         std::int32_t lParam4) {
  IMsgObject* owner = m_baseObj;
  if (owner == nullptr || owner->MsgIsNonePlay()) return;
  auto* m = new TSendMessage;
  m->wIdent = wIdent;
  m->wParam = wParam;
  m->nParam1 = nParam1;
  m->nParam2 = nParam2;
  m->nParam3 = nParam3;
  m->nParam4 = lParam4;
  m->BaseObject = BaseObject;
  m->sMsg.assign(sMsg);
  m->nIndex = nIndex;
  if (!QueueIfLive(m)) delete m;
}

// Differs from SendMsg in setting boKuafuLink and in leaving the sender, nParam4 and nIndex at
// their defaults.
void TMsgManage::SendKuafuLinkMsg(std::int32_t wIdent, std::int64_t wParam, std::int64_t nParam1,
                                  std::int64_t nParam2, std::int64_t nParam3, std::string_view sMsg) {
  IMsgObject* owner = m_baseObj;
  if (owner == nullptr || owner->MsgIsNonePlay()) return;
  auto* m = new TSendMessage;
  m->wIdent = wIdent;
  m->wParam = wParam;
  m->nParam1 = nParam1;
  m->nParam2 = nParam2;
  m->nParam3 = nParam3;
  m->sMsg.assign(sMsg);
  m->boKuafuLink = true;
  if (!QueueIfLive(m)) delete m;
}

// Queues m only while the owner can still be looked up as this very object and is no ghost. On
// false nothing was taken and m still belongs to the caller.
bool TMsgManage::QueueIfLive(TSendMessage* m) {
  IMsgObject* owner = m_baseObj;
  if (owner == nullptr || owner->MsgIsNonePlay()) return false;
  if (ValidMsgObject(owner->MsgBaseObject()) != owner || owner->MsgIsGhost()) return false;
  PushMsg(m);
  return true;
}

// A false result has two meanings: boThread true says the caller is not on the owner's thread and
// Msg was left untouched; boThread false says the queue is empty and Msg.wIdent is 0.
bool TMsgManage::GetMessage(TProcessMessage& Msg, int /*n*/, bool& boThread) {
  boThread = false;
  TThreadPool* home = m_baseObj ? m_baseObj->MsgEnvirThread() : nullptr;
  if (home == nullptr || TThreadPool::CurrentPool() != home) {
    boThread = true;
    return false;
  }
  Msg.wIdent = 0;
  // Only this thread takes entries out: an empty count stays empty or grows.
  if (m_nCount.load(std::memory_order_acquire) == 0) return false;
  TSendMessage* m = nullptr;
  {
    std::lock_guard<TMyLock> g(m_Lock);
    if (m_MsgList.empty()) return false;
    m = m_MsgList.front();
    m_MsgList.pop_front();
    m_nCount.store(static_cast<std::int32_t>(m_MsgList.size()), std::memory_order_release);
  }
  ToProcessMessage(*m, Msg);
  delete m;  // owned parameters now belong to the receiver
  return true;
}

void TMsgManage::SendDelayMsg(TBaseObject* BaseObject, std::int32_t wIdent, std::int64_t wParam, std::int64_t lParam1,
                              std::int64_t lParam2, std::int64_t lParam3, std::string_view sMsg,
                              std::uint32_t dwDelay, std::int32_t lParam4) {
  PostDelayed(MakeDelayMsg(BaseObject, wIdent, wParam, lParam1, lParam2, lParam3, sMsg, dwDelay, lParam4));
}

// Gives null when there is no owner or the owner is a player playing off line; PostDelayed and
// TDelayMsgRun::Add both accept that. The message goes back to the owner: SendObject is the
// receiver, BaseObject the sender.
TSendMessage* TMsgManage::MakeDelayMsg(TBaseObject* BaseObject, std::int32_t wIdent, std::int64_t wParam,
                                       std::int64_t lParam1, std::int64_t lParam2, std::int64_t lParam3,
                                       std::string_view sMsg, std::uint32_t dwDelay, std::int32_t lParam4) {
  IMsgObject* owner = m_baseObj;
  if (owner == nullptr) return nullptr;
  if (owner->MsgIsPlayer() && owner->MsgOffLinePlay()) return nullptr;
  auto* m = new TSendMessage;
  m->wIdent = wIdent;
  m->wParam = wParam;
  m->nParam1 = lParam1;
  m->nParam2 = lParam2;
  m->nParam3 = lParam3;
  m->nParam4 = lParam4;
  // An absolute time, not a delay. With PassNow at 5000 and a delay of 300 it is 5300, and the
  // delay worker lets the message go once its tick is past that, at 5301 or later.
  m->dwDeliveryTime = static_cast<std::int64_t>(PassNow() + dwDelay);
  m->BaseObject = BaseObject;
  m->SendObject = owner->MsgBaseObject();
  m->boLateDelivery = true;
  m->sMsg.assign(sMsg);
  return m;
}

// Takes ownership of the message, or of the run it heads, and frees it when there is no owner to
// name a delay worker.
void TMsgManage::PostDelayed(TSendMessage* msg) {
  if (msg == nullptr) return;
  if (m_baseObj == nullptr) {
    FreeQueuedMessage(msg);
    return;
  }
  PostDelayMsg(m_baseObj->MsgDelayIndex(), msg);
}

void TDelayMsgRun::Add(TBaseObject* BaseObject, std::int32_t wIdent, std::int64_t wParam, std::int64_t lParam1,
                       std::int64_t lParam2, std::int64_t lParam3, std::string_view sMsg, std::uint32_t dwDelay,
                       std::int32_t lParam4) {
  TSendMessage* m = m_queue.MakeDelayMsg(BaseObject, wIdent, wParam, lParam1, lParam2, lParam3, sMsg, dwDelay, lParam4);
  if (m == nullptr) return;
  // The delay worker orders a run by its first message's due time alone, so all messages in a run
  // must share it. Due times 5300, 5300, 5400 post the first two together and start a new run with
  // the third.
  if (m_tail != nullptr && m_tail->dwDeliveryTime != m->dwDeliveryTime) Post();
  if (m_tail == nullptr) {
    m_head = m_tail = m;
  } else {
    m_tail->pNextInRun = m;
    m_tail = m;
  }
}

void TDelayMsgRun::Post() {
  TSendMessage* run = m_head;
  // The members are emptied before the hand-over because the run belongs to the worker once posted
  // and may be freed there. With nothing collected run is null, which PostDelayed ignores.
  m_head = m_tail = nullptr;
  m_queue.PostDelayed(run);
}

namespace {

// owned: the text's own string when the caller gives it up (sMsg views it);
// ownedAscii: the caller made it ASCII (a coded body); spare: a buffer the
// message may take for the text (copied there when it fits, so that the
// caller's string is freed on the caller's thread and the message's buffer
// comes back to it with the record: see RefMsg.h).
TProcessMessage MakeAreaMsg(TBaseObject* sender, std::int32_t wIdent, std::int64_t wParam, std::int64_t nParam1,
                            std::int64_t nParam2, std::int64_t nParam3, std::string_view sMsg,
                            std::int32_t lParam4, std::string* owned = nullptr, bool ownedAscii = false,
                            std::string* spare = nullptr) {
  TProcessMessage pm;
  pm.wIdent = wIdent;
  pm.wParam = wParam;
  pm.nParam1 = nParam1;
  pm.nParam2 = nParam2;
  pm.nParam3 = nParam3;
  pm.nParam4 = lParam4;
  pm.BaseObject = sender;
  // A debug build checks the caller's word that the text is ASCII; the condition below trusts it
  // and skips the scan.
  assert(!ownedAscii || owned == nullptr || IsAsciiText(*owned));
  if (owned != nullptr && (ownedAscii || IsAsciiText(*owned))) {
    // ASCII is the same in GBK.
    if (spare != nullptr && spare->capacity() >= owned->size()) {
      // With a spare of capacity 64, a 40-byte text is copied into it and the caller's string
      // stays intact; a 100-byte text takes the other branch and moves the caller's string.
      spare->assign(*owned);
      pm.sMsg = std::move(*spare);
    } else {
      // The caller's string is given up here, so sMsg, which views it, must not be read
      // afterwards.
      pm.sMsg = std::move(*owned);
    }
  } else {
    // Text that is not ASCII, or that the caller keeps, is converted into a new string.
    pm.sMsg = Utf8ToGbk(sMsg);
  }
  return pm;
}

// The sender's look for the kinds whose body shows it, taken on the
// sender's own thread.
void TakeLook(TRefMsg& rec, IMsgObject* sender, std::int32_t wIdent) {
  if (!RefMsgNeedsLook(wIdent)) return;
  sender->MsgGetLook(rec.Look);
  rec.HasLook = true;
}

}  // namespace

// Calls fn for each viewer that may get a message directly. The list can name objects that have
// gone since it was published, so each pointer passes ValidMsgObject before it is used, and a
// viewer now on another map than envir is left out.
template <typename Fn>
void TMsgManage::ForDirectViewers(const void* envir, const std::vector<TBaseObject*>& views, Fn&& fn) {
  // The clock is read once, and only for a viewer playing off line.
  Tick now = 0;
  bool haveNow = false;
  for (TBaseObject* v : views) {
    IMsgObject* viewer = ValidMsgObject(v);
    if (viewer == nullptr || viewer->MsgIsGhost() || viewer->MsgIsDummy()) continue;
    if (viewer->MsgEnvir() != envir || !viewer->MsgIsPlayer() || !viewer->MsgReadyRun()) continue;
    if (viewer->MsgOffLinePlay()) {
      if (!haveNow) {
        now = GetTickCount64();
        haveNow = true;
      }
      if (TickSince(now, viewer->MsgOffLinePlayBTick()) >= kOffLineViewerGraceMs) continue;
    }
    fn(viewer);
  }
}

void TMsgManage::SendRefMsg(std::int32_t wIdent, std::int64_t wParam, std::int64_t nParam1, std::int64_t nParam2,
                            std::int64_t nParam3, std::string_view sMsg, std::int32_t lParam4) {
  SendRefMsgText(wIdent, wParam, nParam1, nParam2, nParam3, sMsg, nullptr, lParam4);
}

// sMsg is passed both as the text and as the string to take. It may be left emptied or unchanged,
// depending on the path, so the caller must not count on its content afterwards.
void TMsgManage::SendRefMsgMoved(std::int32_t wIdent, std::int64_t wParam, std::int64_t nParam1,
                                 std::int64_t nParam2, std::int64_t nParam3, std::string&& sMsg,
                                 std::int32_t lParam4) {
  SendRefMsgText(wIdent, wParam, nParam1, nParam2, nParam3, sMsg, &sMsg, lParam4);
}

void TMsgManage::SendRefMsgCoded(std::int32_t wIdent, std::int64_t wParam, std::int64_t nParam1,
                                 std::int64_t nParam2, std::int64_t nParam3, std::string&& coded,
                                 std::int32_t lParam4) {
  SendRefMsgText(wIdent, wParam, nParam1, nParam2, nParam3, coded, &coded, lParam4, true);
}

// The order of the checks matters: the map is proved valid before more is done with it, and the
// thread is settled before the hide mode, the views and the look are read, so those reads happen
// on the owner's own thread.
void TMsgManage::SendRefMsgText(std::int32_t wIdent, std::int64_t wParam, std::int64_t nParam1,
                                std::int64_t nParam2, std::int64_t nParam3, std::string_view sMsg,
                                std::string* owned, std::int32_t lParam4, bool ownedAscii) {
  IMsgObject* owner = m_baseObj;
  if (owner == nullptr) return;
  const void* envir = owner->MsgEnvir();
  if (envir == nullptr) return;
  // A pointer that is not null may still name a map that was freed. The message is then dropped,
  // and logged only when MsgEnvirFreeLog has something to tell.
  if (!owner->MsgEnvirValid()) {
    std::string logged = owner->MsgEnvirFreeLog();
    if (!logged.empty()) OutErrorLogF(">>>Dangle1 Envir %s", logged.c_str());
    return;
  }
  TBaseObject* self = owner->MsgBaseObject();
  TThreadPool* home = owner->MsgEnvirThread();
  if (home == nullptr || TThreadPool::CurrentPool() != home) {
    // Carried to the owner's own thread: its handler of RM_THR_REFMSG calls
    // SendRefMsg again there and frees the record.
    auto* pm = new TProcessMessage(
        MakeAreaMsg(self, wIdent, wParam, nParam1, nParam2, nParam3, sMsg, lParam4, owned, ownedAscii));
    auto* m = new TSendMessage;
    m->wIdent = RM_THR_REFMSG;
    m->nParam1 = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(pm));
    m->BaseObject = self;
    if (!QueueIfLive(m)) FreeQueuedMessage(m);  // frees the record with it
    return;
  }
  // A hidden owner gets the message in its own queue and its viewers get nothing, except for these
  // three idents, which go out as usual.
  if (owner->MsgFixedHideMode() && wIdent != RM_DAMAGE && wIdent != RM_ADDBUFF && wIdent != RM_DELBUFF) {
    SendMsg(self, wIdent, wParam, nParam1, nParam2, nParam3, sMsg, 0, lParam4);
    return;
  }
  TViewListPtr views = owner->MsgViews();
  if (!views || views->empty()) return;
  if (IsThreadRefMsg(wIdent)) {
    // One record serves all viewers, so the text is converted once however many there are.
    auto* rec = new TRefMsg;
    std::string spare = TakeRefMsgSpareText();
    rec->DefMsg =
        MakeAreaMsg(self, wIdent, wParam, nParam1, nParam2, nParam3, sMsg, lParam4, owned, ownedAscii, &spare);
    rec->DefMsg.SenderIdent = owner->MsgIdentity();
    rec->RefList = views;  // published lists never change: shared, not copied
    // The look must be complete before PostRefMsg, which hands the record to another thread; rec
    // is not touched after that call.
    TakeLook(*rec, owner, wIdent);
    PostRefMsg(owner->MsgRefIndex(), 1, rec);
    return;
  }
  // Nothing on this path has taken the owned string, so sMsg is still whole for every viewer; each
  // SendMsg makes its own copy.
  ForDirectViewers(envir, *views, [&](IMsgObject* viewer) {
    viewer->MsgQueue().SendMsg(self, wIdent, wParam, nParam1, nParam2, nParam3, sMsg, 0, lParam4);
  });
}

// Makes the owner's checks and walks the viewers once for the whole run, and each viewer's queue
// takes the run under a single lock. It does not look at IsThreadRefMsg itself: TRefMsgRun keeps
// those idents out.
void TMsgManage::SendRefEntries(const std::vector<TRefEntry>& run) {
  if (run.empty()) return;
  IMsgObject* owner = m_baseObj;
  if (owner == nullptr) return;
  const void* envir = owner->MsgEnvir();
  TThreadPool* home = owner->MsgEnvirThread();
  if (envir == nullptr || !owner->MsgEnvirValid() || home == nullptr || TThreadPool::CurrentPool() != home ||
      owner->MsgFixedHideMode()) {
    // Not the plain case: each message as SendRefMsg sends it alone.
    for (const TRefEntry& e : run) SendRefMsg(e.wIdent, e.wParam, e.nParam1, e.nParam2, e.nParam3, e.sMsg, e.lParam4);
    return;
  }
  TViewListPtr views = owner->MsgViews();
  if (!views || views->empty()) return;
  TBaseObject* self = owner->MsgBaseObject();
  ForDirectViewers(envir, *views, [&](IMsgObject* viewer) { viewer->MsgQueue().SendMsgEntries(self, run); });
}

// Checks the receiver once for all entries, where SendMsg would check for each. Every message is a
// fresh copy, because the same run is also given to the other viewers.
void TMsgManage::SendMsgEntries(TBaseObject* BaseObject, const std::vector<TRefEntry>& run) {
  IMsgObject* owner = m_baseObj;
  if (owner == nullptr || owner->MsgIsNonePlay() || run.empty()) return;
  if (ValidMsgObject(owner->MsgBaseObject()) != owner || owner->MsgIsGhost()) return;
  TSendMessage* head = nullptr;
  // link points at the place where the next message's address goes: first head, then the
  // pNextInRun of the message just added. Entries 1, 2, 3 thus become head to 1 to 2 to 3 with no
  // special case for the first.
  TSendMessage** link = &head;
  for (const TRefEntry& e : run) {
    auto* m = new TSendMessage;
    m->wIdent = e.wIdent;
    m->wParam = e.wParam;
    m->nParam1 = e.nParam1;
    m->nParam2 = e.nParam2;
    m->nParam3 = e.nParam3;
    m->nParam4 = e.lParam4;
    m->BaseObject = BaseObject;
    m->sMsg.assign(e.sMsg);
    *link = m;
    link = &m->pNextInRun;
  }
  PutMessage(head);
}

void TRefMsgRun::Add(std::int32_t wIdent, std::int64_t wParam, std::int64_t nParam1, std::int64_t nParam2,
                     std::int64_t nParam3, std::string_view sMsg, std::int32_t lParam4) {
  if (IsThreadRefMsg(wIdent)) {
    // What is held goes out first, so viewers' queues are filled before the worker gets this
    // message: with two entries held, a RM_WALK sends those two and then itself.
    Post();
    m_queue.SendRefMsg(wIdent, wParam, nParam1, nParam2, nParam3, sMsg, lParam4);
    return;
  }
  TMsgManage::TRefEntry& e = m_held.emplace_back();
  e.wIdent = wIdent;
  e.wParam = wParam;
  e.nParam1 = nParam1;
  e.nParam2 = nParam2;
  e.nParam3 = nParam3;
  e.lParam4 = lParam4;
  e.sMsg.assign(sMsg);
}

// Entries added since the last call wait here until Post runs. SendRefEntries copies what it
// needs, so the list can be cleared at once and its storage reused for the next run.
void TRefMsgRun::Post() {
  if (m_held.empty()) return;
  m_queue.SendRefEntries(m_held);
  m_held.clear();
}

}  // namespace quarn
