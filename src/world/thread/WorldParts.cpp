// The world parts of the start-up: the real map manager, start points and
// world threads behind the start-up's narrow interface.
#include "world/thread/WorldParts.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "world/thread/LabelTrail.h"

#include "engine/startup/Placeholders.h"
#include "foundation/Clock.h"
#include "foundation/globals/StopAsked.h"
#include "foundation/Log.h"
#include "foundation/globals/ProgramDir.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "world/creature/BaseObject.h"
#include "world/maps/EnvirServices.h"
#include "world/maps/MapManager.h"
#include "world/maps/StartPointManage.h"
#include "world/thread/EnvirThread.h"
#include "world/thread/MapRunServices.h"
#include "world/thread/PlayManager.h"
#include "world/thread/WorldContext.h"
#include "world/thread/WorldMsgRecords.h"
#include "world/thread/WorldNpc.h"
#include "world/thread/WorldSubsystems.h"

namespace quarn {

// How long the start waits for "@Startup" on the first world thread.
constexpr std::int64_t kStartupLabelWaitMs = 120'000;

// One world thread for the callers of TWorldParts; detached (answering
// without the thread) once the thread is stopped or dropped.
class TWorldThreadView final : public IWorldThreadView {
 public:
  explicit TWorldThreadView(TEnvirThread* t) : m_t(t), m_tid(t->Tid()) {}
  std::int32_t Tid() const override { return m_tid; }
  std::uint64_t RunThreadTick() const override {
    std::lock_guard<std::mutex> g(m_mu);
    // A thread that is gone is not stuck.
    return m_t ? m_t->g_dwRunThreadTick.load(std::memory_order_relaxed) : GetTickCount64();
  }
  void PostMsg(std::uint32_t n, std::uint64_t lParam, void* pParam) override {
    if (!Post(n, lParam, pParam)) OutErrorLogF("world thread %d has stopped: message %u dropped", m_tid, n);
  }
  bool Post(std::uint32_t n, std::uint64_t lParam, void* pParam) {
    std::lock_guard<std::mutex> g(m_mu);
    if (!m_t) return false;
    m_t->PostMsg(n, lParam, pParam);
    return true;
  }
  void StopAndJoin() override {
    if (TEnvirThread* t = Detach()) t->Stop();
  }
  std::vector<std::string> MapNames() override {
    std::lock_guard<std::mutex> g(m_mu);
    return m_t ? m_t->MapNames() : std::vector<std::string>{};
  }
  TEnvirThread* Thread() const {
    std::lock_guard<std::mutex> g(m_mu);
    return m_t;
  }
  // After this no call reaches the thread; answers the thread it had.
  TEnvirThread* Detach() {
    std::lock_guard<std::mutex> g(m_mu);
    TEnvirThread* t = m_t;
    m_t = nullptr;
    return t;
  }

 private:
  mutable std::mutex m_mu;
  TEnvirThread* m_t;
  const std::int32_t m_tid;
};

TWorldParts::TWorldParts() = default;

TWorldParts::~TWorldParts() {
  // Threads first: they run the maps freed below and call the subsystems.
  StopWorldThreads();
  FreeMaps();
  if (m_subsystems) SetWorldSubsystems(nullptr);
}

void TWorldParts::InstallSubsystems(std::unique_ptr<IWorldSubsystems> sub) {
  SetWorldSubsystems(sub.get());
  m_subsystems = std::move(sub);
}

// ---- identity registries ----

void TWorldParts::CreateIdentRegistries() {
  TObjIdentFields f;
  f.BaseObjectStruP = &BaseObjectStruP;
  CreateObjIdents(f);
  InstallCreatureLiveness();
}

void TWorldParts::FreeIdentRegistries() {
  RemoveCreatureLiveness();
  FreeObjIdents();
}

// ---- maps ----

void TWorldParts::CreateMaps() {
  m_maps = std::make_unique<TMapManager>();
  m_maps->SetProgramDir(GetProgramDir());
  m_maps->SetThreadList(&EnvirThreadList());
  SetEnvirMapManager(m_maps.get());
  m_starts = std::make_unique<TStartPointManager>();
  SetStartPointMgr(m_starts.get());
  InstallMapRunServices();
}

int TWorldParts::MapCount() { return m_maps ? m_maps->GetCount() : 0; }

void TWorldParts::InitializeMaps() {
  if (m_maps) m_maps->Initialize();
}

void TWorldParts::BuildSafeZone() {
  if (m_maps && m_starts) m_starts->BuildSafeZone(*m_maps);
}

void TWorldParts::FreeMaps() {
  if (!m_maps && !m_starts) return;
  RemoveMapRunServices();
  SetEnvirMapManager(nullptr);
  SetStartPointMgr(nullptr);
  m_starts.reset();
  m_maps.reset();
}

// ---- world threads ----

void TWorldParts::CreateFirstWorldThread() {
  EnvirThreadList().CreateThread(DEFAULT_ENVIR_THREAD);
  OutDebugLogF("world thread %d started", DEFAULT_ENVIR_THREAD);
}

std::vector<IWorldThreadView*> TWorldParts::WorldThreads() {
  std::lock_guard<std::mutex> g(m_mu);
  Sync();
  std::vector<IWorldThreadView*> v;
  for (auto& w : m_views) v.push_back(w.get());
  return v;
}

void TWorldParts::DropDefaultWorldThread() {
  std::vector<TEnvirThread*> list = EnvirThreadList().List();
  if (list.size() != 2) return;
  TEnvirThread* def = nullptr;
  for (TEnvirThread* t : list)
    if (t->Tid() == DEFAULT_ENVIR_THREAD) def = t;
  if (!def) return;
  if (int n = def->MapCount(); n > 0) {
    // Its maps would be left without a thread.
    OutErrorLogF("world thread %d runs %d maps of its own number and stays", DEFAULT_ENVIR_THREAD, n);
    return;
  }
  {
    std::lock_guard<std::mutex> g(m_mu);
    Sync();
    RetireView(def);
  }
  EnvirThreadList().Remove(DEFAULT_ENVIR_THREAD);
  TEnvirThread* first = EnvirThreadList().First();
  OutDebugLogF("world thread %d dropped; world thread %d is the first", DEFAULT_ENVIR_THREAD,
               first ? first->Tid() : -1);
}

void TWorldParts::RunStartupLabel() {
  TEnvirThread* first = EnvirThreadList().First();
  IWorldNpc* npc = first ? first->ManageNPC : nullptr;
  if (!ValidNpc(npc)) {
    NotPresent("script interpreter", "@Startup (no manager NPC)");
    return;
  }
  // The manager NPC and the thread's bare player belong to the first world
  // thread, which already works through its messages (a ranking refresh
  // runs "@IniSort" with the same bare player): the label runs there, in
  // order with them, and the start waits for it.
  struct TStartupDone {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
  };
  auto state = std::make_shared<TStartupDone>();
  auto call = std::make_unique<TWorldCall>();
  call->proc = [npc, state] {
    if (ValidNpc(npc)) npc->GotoLable(WorldSubsystems().NonePlayObject(), "@Startup");
    std::lock_guard<std::mutex> g(state->mu);
    state->done = true;
    state->cv.notify_all();
  };
  first->PostMsg(static_cast<std::uint32_t>(TM_WORLDCALL), 0, call.release());
  std::unique_lock<std::mutex> l(state->mu);
  if (!state->cv.wait_for(l, std::chrono::milliseconds(kStartupLabelWaitMs), [&] { return state->done; }))
    OutErrorLogF("@Startup still runs on the first world thread after %lld ms; the start goes on",
                 static_cast<long long>(kStartupLabelWaitMs));
}

std::string TWorldParts::RecordLabelTrail(std::int32_t nTid) {
  for (TEnvirThread* t : EnvirThreadList().List()) {
    if (t->Tid() != nTid) continue;
    std::shared_ptr<TLabelTrail> trail = LabelTrailOfThread(t->ThreadId());
    return trail ? trail->Text() : std::string();
  }
  return {};
}

void TWorldParts::StopWorldThreads() {
  {
    std::lock_guard<std::mutex> g(m_mu);
    Sync();
    for (auto& w : m_views) {
      w->Detach();
      m_retired.push_back(std::move(w));
    }
    m_views.clear();
  }
  // In list order; each ends after the messages queued before its stop.
  for (TEnvirThread* t : EnvirThreadList().List()) {
    // Nothing of the thread is read before it ended: a stuck one may hold
    // its own locks.
    if (!t->StopWithin(static_cast<std::int64_t>(kWorldStopGraceMs))) {
      g_boWorkerAbandoned = true;
      OutErrorLogF("world thread %d did not end within %llu ms of the stop (stuck in a call that does not "
                   "return); it is left running and the stop goes on without it",
                   t->Tid(), static_cast<unsigned long long>(kWorldStopGraceMs));
      continue;
    }
    OutDebugLogF("world thread %d stopped (%d maps)", t->Tid(), t->MapCount());
  }
  EnvirThreadList().StopAll();
}

int TWorldParts::StalledWorldThreads(std::uint64_t graceMs) {
  const std::uint64_t now = GetTickCount64();
  int n = 0;
  for (TEnvirThread* t : EnvirThreadList().List()) {
    const auto last = static_cast<std::uint64_t>(t->ThreadRunTime());
    if (last != 0 && TickSince(now, last) > graceMs) ++n;
  }
  return n;
}

void TWorldParts::FreeWorldThreads() {
  StopWorldThreads();
  std::lock_guard<std::mutex> g(m_mu);
  m_retired.clear();
}

// ---- posts of other parts ----

bool TWorldParts::PostToWorld(std::int32_t nTid, std::uint32_t n, std::uint64_t lParam, void* pParam) {
  std::lock_guard<std::mutex> g(m_mu);
  Sync();
  for (auto& w : m_views)
    if (w->Tid() == nTid) return w->Post(n, lParam, pParam);
  return false;
}

bool TWorldParts::PostToFirstWorld(std::uint32_t n, std::uint64_t lParam, void* pParam) {
  std::lock_guard<std::mutex> g(m_mu);
  Sync();
  return !m_views.empty() && m_views.front()->Post(n, lParam, pParam);
}

void TWorldParts::Sync() {
  std::vector<TEnvirThread*> list = EnvirThreadList().List();
  std::vector<std::unique_ptr<TWorldThreadView>> next;
  for (TEnvirThread* t : list) {
    std::unique_ptr<TWorldThreadView> v;
    for (auto& w : m_views)
      if (w && w->Thread() == t) v = std::move(w);
    next.push_back(v ? std::move(v) : std::make_unique<TWorldThreadView>(t));
  }
  for (auto& w : m_views)
    if (w) {
      w->Detach();
      m_retired.push_back(std::move(w));
    }
  m_views = std::move(next);
}

void TWorldParts::RetireView(TEnvirThread* t) {
  for (auto it = m_views.begin(); it != m_views.end(); ++it)
    if ((*it)->Thread() == t) {
      (*it)->Detach();
      m_retired.push_back(std::move(*it));
      m_views.erase(it);
      return;
    }
}

}  // namespace quarn
