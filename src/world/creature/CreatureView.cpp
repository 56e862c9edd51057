// The view set of a creature: the refresh walk over the view grids, the
// set itself (kept symmetric by the grid notices), the cached viewer list
// of area messages and the clean-up when a creature leaves the world.
#include <exception>
#include <memory>
#include <vector>

#include "engine/MsgManage.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/idents/GameCodes.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "world/creature/BaseObject.h"
#include "world/creature/CharDescShare.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirThread.h"

namespace quarn {

namespace {

// The union bits stay set, and plain bits are only added, so expanding a value twice gives the
// same result. SVOUnion_ByeBye is not expanded here: SearchViewRangeNew tests it by itself.
TSetViewOpts ExpandUnions(TSetViewOpts o) {
  if (HasViewOpt(o, SVOUnion_AfterSpaceMove))
    o |= ViewOpt(SVO_Send_Appear_OutRangeObj_NoSelf) | ViewOpt(SVO_Select_Appear_All);
  if (HasViewOpt(o, SVOUnion_LeaveHideMode))
    o |= ViewOpt(SVO_Send_Appear_OutRangeObj_NoOther) | ViewOpt(SVO_Select_Appear_All);
  if (HasViewOpt(o, SVOUnion_ToHideMode))
    o |= ViewOpt(SVO_Select_Dispear_All) | ViewOpt(SVO_Send_Dispear_OutRangeObj_NoOther);
  return o;
}

// The pointer serves only as a lookup key and is not dereferenced here, so it may name a map that
// no longer exists. Nothing is logged when the lookup has no text for it; fmt must hold exactly
// one %s.
void LogDangle(const char* fmt, const void* envir) {
  const std::string text = EnvirFreeLogLookup(envir);
  if (!text.empty()) OutErrorLogF(fmt, text.c_str());
}

}  // namespace

namespace {

// A map thread backed by a worker pool counts as current on that pool, so the pools are compared;
// without a pool the thread itself is asked.
bool CreatureViewIsCurrent(IEnvirThread* t) {
  TThreadPool* pool = t->WorkerPool();
  return pool ? TThreadPool::CurrentPool() == pool : t->IsCurrentThread();
}

}  // namespace

IEnvirThread* TBaseObject::HomeThread() const {
  IEnvirThread* owner = OwnerThread();
  // Only the owner reads the creature's map: in the middle of a hand-over
  // it names the thread the creature is going to.
  if (owner != nullptr && CreatureViewIsCurrent(owner)) return WorldThread();
  return owner;
}

// A creature without a home thread counts as being at home, so callers go on inline instead of
// posting.
bool TBaseObject::OnOwnerThread() const {
  IEnvirThread* t = HomeThread();
  return t == nullptr || CreatureViewIsCurrent(t);
}

// f may run before this returns (no pool, or already on it), later on the owner's pool, or not at
// all if the creature is gone by then. Callers must not rely on its effects afterwards, and f
// should use the object it is handed.
void TBaseObject::PostToOwner(std::function<void(TBaseObject*)> f) {
  IEnvirThread* t = HomeThread();
  TThreadPool* pool = t ? t->WorkerPool() : nullptr;
  if (pool == nullptr || TThreadPool::CurrentPool() == pool) {
    f(this);
    return;
  }
  // The task carries a copy of the identity, not the pointer: the creature may be destroyed while
  // the task waits, and looking it up again finds that out.
  const TObjNodeInfor ident = FStru;
  pool->Async([ident, f = std::move(f)] {
    TBaseObject* obj = CretFromIdent(ident);
    if (!ValidCret(obj)) return;
    // It may have changed thread meanwhile (or not yet arrived): follow its
    // owner. On the owner it runs (no hand-over is half done between two
    // tasks), also when its map was changed without one.
    IEnvirThread* owner = obj->OwnerThread();
    if (owner != nullptr && !CreatureViewIsCurrent(owner)) {
      // f is const inside this lambda, so it is copied into the new post; whatever it captures
      // must be copyable.
      obj->PostToOwner(f);
      return;
    }
    f(obj);
  });
}

// An entry may be stale, so it is validated before its fields are read, and it must share this
// creature's map to count. The creature itself is left out, since it may stand in its own set.
bool TBaseObject::SeesPlayerCharacter() const {
  for (int i = 0; i < m_VisibleActors.Count(); ++i) {
    const TBaseObject* c = m_VisibleActors.GetV(i);
    if (c != this && ValidCret(c) && !c->m_boGhost && c->IsPlayerCharacter() && c->m_PEnvir == m_PEnvir) return true;
  }
  return false;
}

// Compares the square of grids round the last search position with the one round the present
// position. Grids that dropped out get a disappear notice and grids that came in an appear notice;
// the Select options widen this to the grids in both. The last position is stored at the end for
// the next call.
void TBaseObject::SearchViewRangeNew(TSetViewOpts opts) {
  const bool byeBye = HasViewOpt(opts, SVOUnion_ByeBye);
  // A creature in transit refreshes nothing, except the farewell to its old
  // square that the hand-over itself asks for.
  if (m_boGhost || m_PEnvir == nullptr || (m_btEnvirState != 0 && !byeBye)) return;
  if (!m_PEnvir->ValidEnvir()) {
    LogDangle(">>>Dangle0 Envir %s", m_PEnvir);
    return;
  }
  if (!OnOwnerThread()) {
    PostToOwner([opts](TBaseObject* o) { o->SearchViewRangeNew(opts); });
    return;
  }
  // Expanded only after the thread check: a posted call carries the caller's options and expands
  // them on the owner thread.
  opts = ExpandUnions(opts);
  const std::int32_t R = cvMapRange;
  const std::int32_t ngx = m_nCurrX / CCMapGridRange, ngy = m_nCurrY / CCMapGridRange;
  // Without a last map these zeros mean nothing: sameMap is then false, and the new square is
  // treated as wholly new.
  const std::int32_t ogx = FSearchMap ? FSearchX / CCMapGridRange : 0;
  const std::int32_t ogy = FSearchMap ? FSearchY / CCMapGridRange : 0;
  const bool sameMap = FSearchMap == m_PEnvir;
  const bool sameGrid = sameMap && ogx == ngx && ogy == ngy;
  // A guard wakes its surroundings only while a player is in its view:
  // with nobody near it rests like the monsters round it.
  if ((IsPlayerCharacter() || ValidCret(m_Master) || (CheckGuild() && SeesPlayerCharacter())) && !byeBye)
    m_PEnvir->ActiveXY(SearchActiveTick, m_nCurrX, m_nCurrY, sameGrid);
  const bool dispearAll = HasViewOpt(opts, SVO_Select_Dispear_All);
  // FSearchX and FSearchY keep the older cell here. That does no harm to the next comparison,
  // because both cells divide to the same grid.
  if (sameGrid && !dispearAll && !HasViewOpt(opts, SVO_Select_Appear_All) && !byeBye) return;

  // The caller's own SVOAuto_IsOutRangeObj is dropped, as the walk decides it: base goes with
  // grids in only one of the squares, forced with grids in both.
  const TSetViewOpts base = opts & static_cast<TSetViewOpts>(~ViewOpt(SVOAuto_IsOutRangeObj));
  const TSetViewOpts forced = base | ViewOpt(SVOAuto_IsOutRangeObj);
  const bool player = IsPlayerCharacter();
  if (FSearchMap != nullptr) {
    std::string items, events;
    if (!FSearchMap->ValidEnvir()) {
      LogDangle(">>>Dangle Envir %s", FSearchMap);
    } else {
      // After a map change the whole old square is left behind, so every grid in it is noticed
      // with one more option than a move within the map uses.
      const TSetViewOpts gone = sameMap ? base : static_cast<TSetViewOpts>(base | ViewOpt(SVO_Send_Dispear_Msg_NoOther));
      for (std::int32_t gx = ogx - R; gx <= ogx + R; ++gx) {
        if (gx < 0) continue;
        for (std::int32_t gy = ogy - R; gy <= ogy + R; ++gy) {
          if (gy < 0) continue;
          // With R = 2 and a step from grid column 5 to 6, the old square spans columns 3 to 7 and
          // the new one 4 to 8. Column 3 is out here, and column 8 is the one that comes in below.
          const bool out = std::abs(gx - ngx) > R || std::abs(gy - ngy) > R;
          if (!sameMap || out)
            FSearchMap->NoticeGridDispear(gx, gy, this, items, events, gone);
          else if (dispearAll || byeBye)
            FSearchMap->NoticeGridDispear(gx, gy, this, items, events, forced);
        }
      }
      // The grids append to the two strings, so a player gets at most one message for items and
      // one for events, however many grids were left.
      if (player) {
        if (!items.empty()) uMsg->SendDefMessage(SM_ITEMHIDE, 0, 0, 0, 0, items);
        if (!events.empty()) uMsg->SendDefMessage(SM_HIDEEVENT, 0, 0, 0, 0, events);
      }
    }
  }
  if (!dispearAll && !byeBye) {
    // Each player coming into view is sent this creature's record: its
    // shared part is built once for the sweep.
    const TCharDescShare share(this);
    std::string items, events;
    const bool appearAll = HasViewOpt(opts, SVO_Select_Appear_All);
    for (std::int32_t gx = ngx - R; gx <= ngx + R; ++gx) {
      if (gx < 0) continue;
      for (std::int32_t gy = ngy - R; gy <= ngy + R; ++gy) {
        if (gy < 0) continue;
        const bool out = std::abs(gx - ogx) > R || std::abs(gy - ogy) > R;
        if (!sameMap || out)
          m_PEnvir->NoticeGridApppear(gx, gy, this, items, events, base);
        else if (appearAll)
          m_PEnvir->NoticeGridApppear(gx, gy, this, items, events, forced);
      }
    }
    if (player) {
      if (!items.empty()) uMsg->SendDefMessage(SM_ITEMSHOW, 0, 0, 0, 0, items);
      if (!events.empty()) uMsg->SendDefMessage(SM_SHOWEVENT, 0, 0, 0, 0, events);
    }
  }
  FSearchX = static_cast<std::uint16_t>(m_nCurrX);
  FSearchY = static_cast<std::uint16_t>(m_nCurrY);
  // A farewell forgets the map, so the next refresh shows the full square. A dispear-all keeps it:
  // a later refresh on the same grid returns early unless it asks for Appear_All or a farewell.
  FSearchMap = byeBye ? nullptr : m_PEnvir;
}

bool TBaseObject::UpdateVisibleGay(TCellCreature* other) {
  if (other == nullptr) return false;
  // Every creature on a map is a TBaseObject (TCellCreature is its first base).
  auto* o = static_cast<TBaseObject*>(other);
  // The set is keyed by m_sUserID. When Put reports no change, the viewer list stays valid and is
  // not marked for rebuilding.
  if (!m_VisibleActors.Put(o->m_sUserID, o)) return false;
  m_UpdateView = true;
  return true;
}

bool TBaseObject::HasVisible(const std::string& account) const { return m_VisibleActors.ContainsKey(account); }

void TBaseObject::RemoveVisible(const std::string& account) {
  if (m_VisibleActors.Remove(account)) m_UpdateView = true;
}

std::int32_t TBaseObject::VisibleCount() const { return m_VisibleActors.Count(); }

// Stricter than HasVisible: the entry under the key must be this very object, so a different
// object with the same m_sUserID does not count.
bool TBaseObject::IsVisible(const TBaseObject* other) const {
  if (other == nullptr) return false;
  const int slot = m_VisibleActors.IndexOfKey(other->m_sUserID);
  return slot >= 0 && m_VisibleActors.GetV(slot) == other;
}

void TBaseObject::SMAppear(TCellCreature* other) {
  if (m_Player) m_Player->SMAppear(static_cast<TBaseObject*>(other));
}

void TBaseObject::SMDispear(TCellCreature* other) {
  if (m_Player) m_Player->SMDispear(static_cast<TBaseObject*>(other));
}

// Returns a reference to the member, which a later call may replace. A caller that keeps the list
// past that must copy the shared pointer; the vector it holds is const and stays as it was.
const TViewListPtr& TBaseObject::GetViews() {
  bool rebuild = m_UpdateView || !m_arrViews;
  if (!rebuild) {
    const auto& cached = *m_arrViews;
    // A viewer can die, become a ghost or change map without m_UpdateView being set, so the cached
    // entries are checked on each call before they are reused.
    for (std::size_t i = cached.size(); i-- > 0;) {
      TBaseObject* v = cached[i];
      if (!ValidCret(v) || v->m_boGhost || v->m_PEnvir != m_PEnvir) {
        rebuild = true;
        break;
      }
    }
  }
  if (!rebuild) return m_arrViews;
  // Built in the thread's scratch list; a list equal to the published one
  // keeps that (a visible monster that came or went leaves the players in
  // view as they were), else it is published anew.
  thread_local std::vector<TBaseObject*> scratch;
  std::vector<TBaseObject*>* list = &scratch;
  list->clear();
  // A monster without a valid master also drops ghosts and creatures on other maps from its set;
  // the others drop only invalid entries.
  const bool freeMon = CheckMon() && !ValidCret(m_Master);
  m_UpdateView = false;
  for (int i = m_VisibleActors.Count() - 1; i >= 0; --i) {
    // Removals shrink the set during the walk, so the index is tested again before it is used.
    if (i >= m_VisibleActors.Count()) continue;
    TBaseObject* o = m_VisibleActors.GetV(i);
    try {
      if (!ValidCret(o) || (freeMon && (o->m_boGhost || o->m_PEnvir != m_PEnvir))) {
        // The key is copied first, so that it outlives the entry being removed.
        const std::string key = m_VisibleActors.GetK(i);
        m_VisibleActors.Remove(key);
        continue;
      }
      // Only players with a socket number of zero or more are listed; the others stay in the set
      // but receive no area messages through this list.
      if (o->CheckPlayer() && o->uMsg && o->uMsg->m_nSocket.load(std::memory_order_relaxed) >= 0)
        list->push_back(o);
    } catch (const std::exception&) {
      const std::string key = m_VisibleActors.GetK(i);
      m_VisibleActors.Remove(key);
      OutErrorLogF(">>视野列表更新出错,%s %d %d", m_sCharName.c_str(), m_nCurrX.Get(), m_nCurrY.Get());
    }
  }
  m_UpdateView = false;
  if (!m_arrViews || *m_arrViews != scratch) m_arrViews = std::make_shared<const std::vector<TBaseObject*>>(scratch);
  return m_arrViews;
}

void TBaseObject::ClearVisibleObj() {
  // Must be taken before the first refresh, which overwrites FSearchX and FSearchY.
  const bool moved = FSearchX != static_cast<std::uint16_t>(m_nCurrX) || FSearchY != static_cast<std::uint16_t>(m_nCurrY);
  SearchViewRangeNew(ViewOpt(SVO_Select_Dispear_All));
  if (moved) {
    // The first pass worked round the old search cell and then stored the present one. If the last
    // search was at X 40 and the creature now stands at 52, this pass covers the square round 52.
    SearchViewRangeNew(ViewOpt(SVO_Select_Dispear_All));
    OutErrorLogF(">>二次清理, %s[%d,%d] Map:%s", m_sCharName.c_str(), m_nCurrX.Get(), m_nCurrY.Get(),
                 m_sMapName.c_str());
  }
  try {
    // What is still in the set was not removed by the grid notices. Each leftover is logged and
    // loses its entry for this creature, so that no other set keeps a pointer to it.
    for (int i = m_VisibleActors.Count() - 1; i >= 0; --i) {
      if (i >= m_VisibleActors.Count()) continue;
      TBaseObject* o = m_VisibleActors.GetV(i);
      if (o == this || !ValidCret(o)) continue;
      try {
        OutErrorLogF(">>移除失败 %s[%d,%d] Map:%s   Del:%s[%d,%d] Map:%s", m_sCharName.c_str(), m_nCurrX.Get(),
                     m_nCurrY.Get(), m_sMapName.c_str(), o->m_sCharName.c_str(), o->m_nCurrX.Get(), o->m_nCurrY.Get(),
                     o->m_sMapName.c_str());
        if (o->IsVisible(this)) {
          if (o->m_PEnvir != m_PEnvir)
            OutErrorLogF(">>移除跨地图对象 cur:%s %s %s %d,%d-> del:%s %s %s %d,%d curthread:%d ", m_sUserID.c_str(),
                         m_sCharName.c_str(), m_sMapName.c_str(), m_nCurrX.Get(), m_nCurrY.Get(), o->m_sUserID.c_str(),
                         o->m_sCharName.c_str(), o->m_sMapName.c_str(), o->m_nCurrX.Get(), o->m_nCurrY.Get(),
                         static_cast<int>(TThreadPool::CurrentPool() ? TThreadPool::CurrentPool()->ThreadId() : 0));
          o->RemoveVisible(m_sUserID);
        }
      } catch (const std::exception&) {
        OutErrorLogF(">>>>>TBaseObject.ClearVisibleObj2 Error %s", m_sCharName.c_str());
      }
    }
    m_VisibleActors.Clear();
    m_UpdateView = true;
  } catch (const std::exception&) {
    OutErrorLogF(">>>>>TBaseObject.ClearVisibleObj Error %s", m_sCharName.c_str());
  }
}

// Only players are announced, and only to other players in the set. For any other creature the
// loop just drops invalid entries.
void TBaseObject::SMAppearAll() {
  const bool player = IsPlayerCharacter();
  const TCharDescShare share(this);
  for (int i = m_VisibleActors.Count() - 1; i >= 0; --i) {
    if (i >= m_VisibleActors.Count()) continue;
    TBaseObject* o = m_VisibleActors.GetV(i);
    if (!ValidCret(o)) {
      const std::string key = m_VisibleActors.GetK(i);
      m_VisibleActors.Remove(key);
      m_UpdateView = true;
      continue;
    }
    if (player && o->IsPlayerCharacter()) o->SMAppear(this);
  }
}

// Takes the creature off its map cell before telling the others. The view set is not cleared here;
// ClearVisibleObj does that.
void TBaseObject::DisappearA() {
  if (m_PEnvir) m_PEnvir->DeleteFromMap(m_nCurrX, m_nCurrY, OS_MOVINGOBJECT, this);
  uMsg->SendRefMsg(RM_DISAPPEAR, 0, 0, 0, 0, "");
}

}  // namespace quarn
