// TEnvirThread: data, start and end, the map list, timing helpers and the
// list of world threads.
#include "world/thread/EnvirThread.h"
#include "world/thread/WorldContext.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "world/thread/PlayManager.h"
#include "world/thread/WorldNpc.h"
#include "world/thread/WorldPlayer.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/ThreadMonitor.h"
#include "foundation/TextCoding.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirServices.h"
#include "world/maps/MapManager.h"
#include "world/maps/PathFind.h"
#include "world/thread/WorldContext.h"

namespace quarn {

namespace {


// Map -> player manager, for look-ups from any thread.
std::mutex g_RegMu;
// The pointers are borrowed: each manager belongs to its thread's entry, so a map must leave this
// table before that entry is deleted.
std::unordered_map<const TEnvirnoment*, TPlayManager*> g_PlayManages;

// A null manager erases the map's record, while any other value replaces what was stored for that
// map.
void RegisterPlayManage(const TEnvirnoment* e, TPlayManager* pm) {
  std::lock_guard<std::mutex> g(g_RegMu);
  if (pm)
    g_PlayManages[e] = pm;
  else
    g_PlayManages.erase(e);
}

std::int64_t NowNs() { return static_cast<std::int64_t>(GetTickNs()); }

}  // namespace


// Works byte by byte on a copy, so "d01a" gives "D01A". The lambda takes unsigned char because
// toupper is undefined for negative values, which bytes above 127 would be as plain char.
std::string EnvirUpperKey(const std::string& sMapName) {
  std::string r = sMapName;
  std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return r;
}

// g_MsgTime gets its full size here, so AddMsgTime can index it by message number without growing
// it. The route finder asks for the map manager on each look-up instead of keeping a pointer, and
// finds no map while there is no manager.
TEnvirThread::TEnvirThread(std::int32_t nTid)
    : TThreadPool(1, 1),
      m_Tid(nTid),
      g_MsgTime(kMsgIdents, 0),
      m_PathFind(std::make_unique<TPathFind>([](const std::string& sMapName) -> TEnvirnoment* {
        TMapManager* maps = EnvirMapManager();
        return maps ? maps->FindMap(sMapName) : nullptr;
      })) {
  InstallWorldMapServices();
  SetThreadName("world-" + std::to_string(nTid));
}

// The worker has to be stopped before its maps are taken away. OnEnd empties the list as well, so
// this loop frees only entries that are still there, such as those of a thread that was never
// started. Each map leaves the registry before its manager is deleted, so PlayManageOf can't hand
// out a freed one.
TEnvirThread::~TEnvirThread() {
  Stop();
  std::lock_guard<TMyLock> g(m_Lock);
  for (auto& d : m_EnvirList) {
    RegisterPlayManage(d.Value->envir, nullptr);
    delete d.Value;
  }
  m_EnvirList.Clear();
}

bool TEnvirThread::IsCurrentThread() const { return TThreadPool::CurrentPool() == this; }

// All the clocks start from one reading, so the heartbeat doesn't show an age counted from zero
// before the first tick. The watch keeps pointers to fields of this object, which ties its
// registration to the object's life; OnEnd takes it back.
void TEnvirThread::OnBegin() {
  const std::uint64_t now = GetTickCount64();
  g_dwUsrRotCountTick = now;
  m_nStartTick = now;
  g_dwRunThreadTick = now;
  SetThreadRunTime(static_cast<std::int64_t>(now));
  TThreadWatch w;
  w.kind = TWatchKind::Envir;
  w.sName = "EnvirThread " + std::to_string(m_Tid);
  w.pTick = &RunTimeField();
  w.pStage = &m_nGrobalFlag;
  w.nTid = ThreadId();
  w.nNumber = m_Tid;
  m_WatchHandle = RegisterThreadWatch(w);
}

void TEnvirThread::OnEnd() {
  // This comes first because the watch points into this object. A handle of -1 means nothing is
  // registered, so a second call skips it.
  if (m_WatchHandle >= 0) UnregisterThreadWatch(m_WatchHandle);
  m_WatchHandle = -1;
  {
    std::lock_guard<TMyLock> g(m_Lock);
    for (auto& d : m_EnvirList) {
      RegisterPlayManage(d.Value->envir, nullptr);
      delete d.Value;
    }
    m_EnvirList.Clear();
  }
  // The four NPCs belong to the thread and go after the maps. A pointer that fails ValidNpc is
  // only cleared, not deleted.
  for (IWorldNpc** npc : {&ManageNPC, &FunctionNPC, &LuaFuncNPC, &LuaCondNPC}) {
    if (ValidNpc(*npc)) delete *npc;
    *npc = nullptr;
  }
  std::lock_guard<std::mutex> g(m_RefLock);
  m_NoSenderRefmsglist.clear();
}

// The entry is complete before it enters the list, so whoever holds m_Lock never sees one without
// a player manager. Names that differ only in case share a key and count as the same map here.
void TEnvirThread::AddMap(TEnvirnoment* Envir) {
  if (!Envir) return;
  std::lock_guard<TMyLock> g(m_Lock);
  auto* e = new TEnvirEntry;
  e->envir = Envir;
  e->playManage = std::make_unique<TPlayManager>(Envir, this);
  try {
    m_EnvirList.Add(EnvirUpperKey(Envir->sMapName), e);  // a taken name raises "Key重复"
  } catch (...) {
    delete e;
    throw;
  }
  // Registering last means that a refused duplicate name leaves the registry as it was.
  RegisterPlayManage(Envir, e->playManage.get());
}

TEnvirnoment* TEnvirThread::GetFirstMap() {
  std::lock_guard<TMyLock> g(m_Lock);
  return m_EnvirList.Count() > 0 ? m_EnvirList.GetV(0)->envir : nullptr;
}

std::int32_t TEnvirThread::MapCount() {
  std::lock_guard<TMyLock> g(m_Lock);
  return m_EnvirList.Count();
}

// Returns copies, which stay usable after the lock is released even if a map is renamed.
std::vector<std::string> TEnvirThread::MapNames() {
  std::lock_guard<TMyLock> g(m_Lock);
  std::vector<std::string> names;
  for (auto& d : m_EnvirList) names.push_back(d.Value->envir->sMapName);
  return names;
}

// Tries the name's key first, then walks the list by pointer for a map that is not filed under its
// present name. SceneVibration calls this with m_Lock already held, so the lock must be one that a
// thread can take twice.
TPlayManager* TEnvirThread::PlayManageOf(TEnvirnoment* Envir) {
  if (!Envir) return nullptr;
  std::lock_guard<TMyLock> g(m_Lock);
  TEnvirEntry* e = nullptr;
  if (m_EnvirList.TryGetValue(EnvirUpperKey(Envir->sMapName), e) && e->envir == Envir) return e->playManage.get();
  for (auto& d : m_EnvirList)
    if (d.Value->envir == Envir) return d.Value->playManage.get();
  return nullptr;
}

// Takes no lock, so the caller must hold m_Lock. The name is compared exactly, unlike the
// upper-cased keys: "d01" does not find "D01".
TEnvirnoment* TEnvirThread::FindEnvir(const std::string& sMapName) {
  for (int i = m_EnvirList.Count() - 1; i >= 0; --i) {
    TEnvirnoment* e = m_EnvirList.GetV(i)->envir;
    if (e->sMapName == sMapName) return e;
  }
  return nullptr;
}

// Takes no lock itself. The entry leaves both the list and the registry before it is deleted, so
// neither look-up can return it afterwards. An unknown key does nothing.
void TEnvirThread::FreeEntry(const std::string& key) {
  TEnvirEntry* e = nullptr;
  if (!m_EnvirList.TryGetValue(key, e)) return;
  m_EnvirList.Remove(key);
  RegisterPlayManage(e->envir, nullptr);
  delete e;
}

void TEnvirThread::PostRefMsg(std::unique_ptr<TMapRefMsg> msg) {
  if (!msg) return;
  // The message travels as a bare pointer from here on, so whoever takes it from the queue owns it
  // and must free it.
  PostMsg(TM_NOSenderSENDSOCK, 1, msg.release());
}

std::int32_t TEnvirThread::RefQueueCount() {
  std::lock_guard<std::mutex> g(m_RefLock);
  return static_cast<std::int32_t>(m_NoSenderRefmsglist.size());
}

// The counter counts nanoseconds: a 32-bit difference would run over after
// two seconds, just where a stage is slow enough to be looked at, so the
// differences are kept whole.
void TEnvirThread::SetFlagRunTime(std::int32_t nFlag, std::int64_t& Tick) {
  // Tick is left alone for a number out of range, so that time is added to the next valid stage
  // measured with the same Tick.
  if (nFlag < 0 || nFlag >= kRunTimeFlags) return;
  const std::int64_t now = NowNs();
  g_BaseRunTime[static_cast<std::size_t>(nFlag)] += now - Tick;
  Tick = now;
}

void TEnvirThread::SetFlagHumTime(std::int32_t nFlag, std::int64_t& Tick) {
  // Set before the range check, so the progress marker also shows stages that have no timer. Stage
  // 5 appears as 300000005.
  m_nGrobalFlag = nFlag + 300000000;
  if (nFlag < 0 || nFlag >= kHumTimers) return;
  const std::int64_t now = NowNs();
  m_HumTime[static_cast<std::size_t>(nFlag)] += now - Tick;
  Tick = now;
}

// Adds the time since avBegin to the node and keeps the first non-empty name reported for it.
// Unlike the two helpers above, it restarts avBegin for an index out of range too, so that time is
// dropped.
void TEnvirThread::DoDebugInfo(std::int32_t avIdx, const std::string& avName, std::int64_t& avBegin) {
  const std::int64_t now = NowNs();
  if (avIdx >= 0 && avIdx < kDbgNodes) {
    TDbgNode& n = m_DbgMsg[static_cast<std::size_t>(avIdx)];
    if (n.sName.empty()) n.sName = std::string(CutGbk(avName, 50));
    n.nTick += now - avBegin;
  }
  avBegin = now;
}

void TEnvirThread::AddMsgTime(std::int32_t wIdent, std::uint32_t ms) {
  if (wIdent < 0 || wIdent >= kMsgIdents) return;
  std::uint32_t& v = g_MsgTime[static_cast<std::size_t>(wIdent)];
  v += ms;
  // Compares running totals, not single calls: 30 ms and then 25 ms for one message make 55 and
  // beat another's single 50. On a tie the earlier holder stays.
  if (v > g_maxMsgTime) {
    g_maxMsgTime = v;
    g_maxMsgIndex = wIdent;
  }
}

// ---------------------------------------------------------------------------

TEnvirThreadList& EnvirThreadList() {
  // Built on the first call and destroyed at process exit, where its destructor stops the threads
  // that are left.
  static TEnvirThreadList list;
  return list;
}

TEnvirThreadList::~TEnvirThreadList() { StopAll(); }

// The vector is a snapshot, but its pointers are borrowed: they hold only while the list still
// owns those threads.
std::vector<IEnvirThread*> TEnvirThreadList::Threads() {
  std::lock_guard<std::mutex> g(m_mu);
  std::vector<IEnvirThread*> r;
  for (auto& t : m_list) r.push_back(t.get());
  return r;
}

std::vector<TEnvirThread*> TEnvirThreadList::List() {
  std::lock_guard<std::mutex> g(m_mu);
  std::vector<TEnvirThread*> r;
  for (auto& t : m_list) r.push_back(t.get());
  return r;
}

TEnvirThread* TEnvirThreadList::First() {
  std::lock_guard<std::mutex> g(m_mu);
  return m_list.empty() ? nullptr : m_list.front().get();
}

IEnvirThread* TEnvirThreadList::CreateThread(std::int32_t nTid) {
  // The number is fixed by the constructor, before the worker starts, so the
  // first tick already knows it (no wait is needed).
  auto t = std::make_unique<TEnvirThread>(nTid);
  t->StartRun();
  // Taken before the move, which leaves t empty. The thread is already running when it enters the
  // list.
  TEnvirThread* raw = t.get();
  Append(std::move(t));
  return raw;
}

void TEnvirThreadList::Append(std::unique_ptr<TEnvirThread> t) {
  std::lock_guard<std::mutex> g(m_mu);
  m_list.push_back(std::move(t));
}

bool TEnvirThreadList::Remove(std::int32_t nTid) {
  std::unique_ptr<TEnvirThread> victim;
  {
    std::lock_guard<std::mutex> g(m_mu);
    for (auto it = m_list.begin(); it != m_list.end(); ++it)
      if ((*it)->Tid() == nTid) {
        victim = std::move(*it);
        m_list.erase(it);
        break;
      }
  }
  if (!victim) return false;
  // Stopped outside m_mu, so a worker that asks the list for something while it ends can't block
  // against the caller waiting for it.
  victim->Stop();
  return true;
}

void TEnvirThreadList::StopAll() {
  std::vector<std::unique_ptr<TEnvirThread>> all;
  {
    std::lock_guard<std::mutex> g(m_mu);
    // Empties the list in one step, so a later call, such as the destructor's, finds nothing to
    // do. The threads are freed only when the vector goes, after every one has been told to stop.
    all.swap(m_list);
  }
  for (auto& t : all) {
    t->Stop();
    // A thread let go unjoined may still use its object and maps: never freed.
    if (t->Abandoned()) static_cast<void>(t.release());
  }
}

// Gives nullptr for a null map, a map without a thread, or one whose thread is another kind of
// IEnvirThread.
TEnvirThread* EnvirThreadOf(TEnvirnoment* envir) {
  return envir ? dynamic_cast<TEnvirThread*>(envir->m_ehr) : nullptr;
}

// Uses the pointer only as a key and never reads the map, so a null or unknown map simply gives
// nullptr. It needs g_RegMu alone, not the lock of the map's thread.
TPlayManager* PlayManageOf(TEnvirnoment* envir) {
  std::lock_guard<std::mutex> g(g_RegMu);
  auto it = g_PlayManages.find(envir);
  return it == g_PlayManages.end() ? nullptr : it->second;
}

// True means added on the map's own thread, but only queued from any other. A missing player
// manager is therefore reported in the first case alone. The map pointer travels as the message's
// 64-bit number.
bool EnvirAddPlayer(TEnvirnoment* envir, IWorldPlayer* player) {
  TEnvirThread* t = EnvirThreadOf(envir);
  if (!t) return false;
  if (t->IsCurrentThread()) {
    TPlayManager* pm = t->PlayManageOf(envir);
    if (!pm) return false;
    pm->AddPlayer(player);
  } else {
    t->PostMsg(TM_ADDPLAYER, reinterpret_cast<std::uint64_t>(envir), player);
  }
  return true;
}

}  // namespace quarn
