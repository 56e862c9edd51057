/*
 * Runs timed events on map cells and frees them in two stages. An event puts itself on its cell
 * when constructed, and its manager calls Run at intervals until the lifetime or the creator ends
 * it. Ending takes two things: m_boClosed, which makes the manager drop the event from the live
 * list, and Close, which takes it off the cell and starts the delay before deletion. The live and
 * closed lists have separate locks that are never held together here. Owners and creators may
 * belong to another map thread, so their state is read through HereOrNull.
 */
#include "world/maps/Event.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>

#include "foundation/wire/ObjIdentRegistries.h"
#include "world/maps/Envir.h"
#include "world/maps/StartPointManage.h"

namespace quarn {

namespace {
// Atomic because the setter and NewSafeZoneEX may run on different threads. While it is null, a
// manager can find no map but its own.
std::atomic<TEventMapLookup> g_EventMapLookup{nullptr};

// The whole text must be one decimal number that fits 32 bits: "12" gives 12, while "12a", "12 "
// and an empty text give the fallback.
std::int32_t IntOr(const std::string& s, std::int32_t fallback) {
  if (s.empty()) return fallback;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (end == s.c_str() || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return fallback;
  return static_cast<std::int32_t>(v);
}
}  // namespace

void SetEventMapLookup(TEventMapLookup fn) { g_EventMapLookup.store(fn); }

void TMagicEvent::SetEvent(std::size_t i, TEvent* e) {
  if (i >= Events.size()) return;
  // The pointer and its ident change together, so a slot never pairs an event with another one's
  // ident. An index past the end is ignored, and null clears both.
  Events[i] = e;
  EventIdents[i] = e ? e->FStru : TObjNodeInfor{};
}

TEvent::TEvent(TEnvirnoment* tEnvir, std::int32_t nTX, std::int32_t nTY, std::int32_t nType, std::uint32_t dwETime,
               bool boVisible, std::int32_t nCenterX, std::int32_t nCenterY, std::int32_t nRange, std::int32_t nDir) {
  if (G_EventIdent) G_EventIdent->Link(this, FStru);
  // The lifetime and the run interval both count from here, so the first Run comes a full interval
  // after construction.
  m_dwOpenStartTick = m_dwRunStart = GetTickCount64();
  m_nEventType = nType;
  m_dwContinueTime = dwETime;
  m_Envir = tEnvir;
  m_nX = nTX;
  m_nY = nTY;
  m_boActive = true;
  m_nCenterX = nCenterX;
  m_nCenterY = nCenterY;
  m_nRange = nRange;
  m_Dir = nDir;
  // m_boVisible records whether AddToMap succeeded, not what was asked for. Close and the
  // destructor rely on it to remove only an event that was really placed.
  if (m_Envir && boVisible) m_boVisible = m_Envir->AddToMap(nTX, nTY, OS_EVENTOBJECT, this) != nullptr;
}

TEvent::~TEvent() {
  // Close has already cleared both fields on a closed event, so this removes just one that is
  // deleted while still on its cell.
  if (m_Envir && m_boVisible) m_Envir->DeleteFromMap(m_nX, m_nY, OS_EVENTOBJECT, this);
  if (G_EventIdent && !FStru.IsZero()) G_EventIdent->UnLink(this, FStru);
}

TCellCreature* TEvent::HereOrNull(TCellCreature* c) const {
  if (!c || !Valid(c)) return nullptr;
  const IEnvirThread* theirs = c->CellOwnerThread();
  const IEnvirThread* mine = m_Envir ? m_Envir->m_ehr : nullptr;
  // Two known and different threads are the only mismatch; when either side has no thread, the
  // creature counts as being here.
  return theirs == nullptr || mine == nullptr || theirs == mine ? c : nullptr;
}

bool TEvent::OwnerGone(bool boLeaveMap) const {
  if (!Valid(m_OwnBaseObject)) return true;
  TCellCreature* owner = HereOrNull(m_OwnBaseObject);
  if (!owner) return boLeaveMap;  // on another thread's map: off this one
  return boLeaveMap && owner->m_PEnvir != m_Envir;
}

void TEvent::Run() {
  const Tick now = GetTickCount64();
  // The lifetime is checked only when the manager runs the event, so it can outlast
  // m_dwContinueTime by up to about one run interval.
  if (TickSince(now, m_dwOpenStartTick) > m_dwContinueTime) End();
  // Losing the owner does not end the event, it only drops the pointer. A creator found dead or a
  // ghost does end it, in the branch below.
  if (TCellCreature* owner = HereOrNull(m_OwnBaseObject); owner && (owner->m_boDeath || owner->m_boGhost))
    m_OwnBaseObject = nullptr;
  if (m_Creater) {
    if (!Valid(m_Creater)) {
      m_Creater = nullptr;
    } else if (TCellCreature* c = HereOrNull(m_Creater); c && (c->m_boDeath || c->m_boGhost)) {
      m_Creater = nullptr;
      End();
    }
  }
}

void TEvent::Close() {
  // The manager's free delay counts from this tick. The map and visible flag are cleared last
  // because the removal needs them; a second call then removes nothing but restarts the delay.
  m_dwCloseTick = GetTickCount64();
  if (m_Envir && m_boVisible) m_Envir->DeleteFromMap(m_nX, m_nY, OS_EVENTOBJECT, this);
  m_boVisible = false;
  m_Envir = nullptr;
}

void TEvent::RefreshTick() { m_dwOpenStartTick = m_dwRunStart = GetTickCount64(); }

TEffectEvent::TEffectEvent(TEnvirnoment* Envir, std::int32_t iId, std::int32_t nX, std::int32_t nY,
                           const std::string& sEffectId, std::uint32_t nTime)
    : TEvent(Envir, nX, nY, ET_Effect, nTime, true), Id(iId), EffectId(sEffectId) {
  // A non-numeric id gives -1 here, while the original text stays in EffectId.
  m_nEffectId = IntOr(sEffectId, -1);
}

// ---- the manager ----------------------------------------------------------

TEventManager::~TEventManager() {
  // Deleting an event that is still visible calls into its map, so the map's cells must outlive
  // the manager. No lock is taken, so no other thread may be using the manager by now.
  for (TEvent* e : m_EventList) delete e;
  for (TEvent* e : m_ClosedEventList) delete e;
}

void TEventManager::AddEvent(TEvent* Event) {
  if (!Event) return;
  // The lock is recursive because the manager holds it while events run, and an event may add
  // another to the same manager from its Run.
  std::lock_guard<std::recursive_mutex> g(m_EventLock);
  m_EventList.push_back(Event);
}

void TEventManager::Run() {
  const Tick now = GetTickCount64();
  std::vector<TEvent*> closed;
  {
    std::lock_guard<std::recursive_mutex> g(m_EventLock);
    // Walking backwards keeps the remaining indexes valid after an erase, and events appended
    // during the pass wait for the next one. The check below covers a list that became shorter
    // while an event ran.
    for (std::size_t i = m_EventList.size(); i-- > 0;) {
      if (i >= m_EventList.size()) continue;
      TEvent* e = m_EventList[i];
      if (!e->m_boActive) continue;
      // The comparison is strict: with the default 500 an event is due once more than 500 ms have
      // passed.
      if (TickSince(now, e->m_dwRunStart) <= e->m_dwRunTick) continue;
      e->m_dwRunStart = now;
      e->Run();
      // This is looked at only after the event's own run, so one closed from outside stays in the
      // live list until it is next due.
      if (e->m_boClosed) {
        closed.push_back(e);
        m_EventList.erase(m_EventList.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  // The event lock was released at the end of the block above, so the closed list is handled
  // without holding up AddEvent.
  std::lock_guard<std::mutex> g(m_ClosedLock);
  m_ClosedEventList.insert(m_ClosedEventList.end(), closed.begin(), closed.end());
  for (std::size_t i = m_ClosedEventList.size(); i-- > 0;) {
    TEvent* e = m_ClosedEventList[i];
    if (TickSince(now, e->m_dwCloseTick) > kFreeDelayMs) {
      m_ClosedEventList.erase(m_ClosedEventList.begin() + static_cast<std::ptrdiff_t>(i));
      delete e;
    }
  }
}

TEffectEvent* TEventManager::GetEffectEvent(std::int32_t iId, bool /*boClear*/) {
  // The lock covers the search only. Afterwards the caller's pointer stays usable because a closed
  // event is kept for kFreeDelayMs, so it must not be stored for longer.
  std::lock_guard<std::recursive_mutex> g(m_EventLock);
  for (TEvent* e : m_EventList)
    if (auto* fx = dynamic_cast<TEffectEvent*>(e); fx && fx->Id == iId) return fx;
  return nullptr;
}

TEvent* TEventManager::FindCustomMagicEvent(std::int32_t nX, std::int32_t nY, std::int32_t nMagicId) {
  std::lock_guard<std::recursive_mutex> g(m_EventLock);
  for (TEvent* e : m_EventList)
    if (e && !e->m_boClosed && e->m_nEventType == ET_CustomMagic && e->m_nX == nX && e->m_nY == nY &&
        e->CustomMagicId() == nMagicId)
      return e;
  return nullptr;
}

bool TEventManager::CloseEffectEvent(std::int32_t iId) {
  std::lock_guard<std::recursive_mutex> g(m_EventLock);
  TEffectEvent* fx = GetEffectEvent(iId, false);
  if (!fx) return false;
  // Both steps are needed: Close alone would take the event off its cell but leave it in the live
  // list for good.
  fx->m_boClosed = true;
  fx->Close();
  return true;
}

bool TEventManager::PlaceBorderEvent(TEnvirnoment* envir, std::int32_t x, std::int32_t y, std::int32_t nType,
                                     std::uint32_t nTime, std::int32_t nEffectId, std::int32_t nCenterX,
                                     std::int32_t nCenterY, std::int32_t nRange, std::uint16_t wHumLv,
                                     TCellCreature* Owner, std::uint8_t btDuranceType) {
  if (!envir || !envir->EventManage) return false;
  auto* e = new TEvent(envir, x, y, nType, nTime, true, nCenterX, nCenterY, nRange, -1);
  // All fields are filled in before AddEvent, since the map's thread may run the event as soon as
  // it is in the list.
  e->m_nHumLv = wHumLv;
  e->m_nEffectId = nEffectId;
  e->m_OwnBaseObject = Owner;
  e->m_btDuranceType = btDuranceType;
  envir->EventManage->AddEvent(e);
  return true;
}

bool TEventManager::NewSafeZoneEX(const TStartPoint& Pt, std::int32_t nCenterX, std::int32_t nCenterY,
                                  std::int32_t nRange, const std::string& sMapName, std::uint32_t nTime,
                                  std::int32_t nEffectId, std::uint16_t wHumLv, TCellCreature* Owner,
                                  std::uint8_t btDuranceType) {
  const std::string& name = sMapName.empty() ? Pt.sMapId : sMapName;
  TEnvirnoment* envir = nullptr;
  // The lookup is asked first; the manager's own map serves when no lookup is set or it finds
  // nothing, and only if the name matches.
  if (TEventMapLookup find = g_EventMapLookup.load()) envir = find(name);
  if (!envir && m_pEnvir && m_pEnvir->sMapName == name) envir = m_pEnvir;
  if (!envir) return false;
  for (auto& c : SafeZoneBorderCells(Pt)) {
    auto* e = new TEvent(envir, c.first, c.second, ET_DURANCE, nTime, true, nCenterX, nCenterY, nRange, -1);
    e->m_nHumLv = wHumLv;
    e->m_nEffectId = nEffectId;
    e->m_OwnBaseObject = Owner;
    e->m_btDuranceType = btDuranceType;
    AddEvent(e);
  }
  return true;
}

std::int32_t TEventManager::EventCount() {
  // The count includes events already closed but not yet moved to the closed list.
  std::lock_guard<std::recursive_mutex> g(m_EventLock);
  return static_cast<std::int32_t>(m_EventList.size());
}

std::int32_t TEventManager::ClosedCount() {
  std::lock_guard<std::mutex> g(m_ClosedLock);
  return static_cast<std::int32_t>(m_ClosedEventList.size());
}

}  // namespace quarn
