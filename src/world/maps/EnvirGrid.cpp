// View grids: registration of cell entries, activity, the batched ground
// announcements and the appear/disappear notices of the view-range search.
#include <stdexcept>

#include "foundation/Backtrace.h"
#include "foundation/Log.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirServices.h"
#include "world/maps/EnvirThread.h"

namespace quarn {

namespace {
// Groups map cells into grids of 4 by 4 and keeps a list of the entries in each, so that a view
// search walks grids instead of cells. Adding or removing an entry can queue a show or hide
// notice, and the two send methods later turn the queues into messages for the players around each
// grid. ActiveXY stamps the grids around a spot as active, which decides whether hide notices are
// queued, and wakes the creatures there. An entry's m_nGridSlot must match its position in the
// grid list, and flushing a queue clears its lookup table with it.
constexpr Tick kGridActiveMs = 8000;
}

// Takes grid coordinates and returns null outside the map. With 25 columns, grid (3, 2) is index 3
// + 2 * 25 = 53. The range check comes first because a column of -1 could otherwise land in the
// previous row.
TGridRec* TEnvirnoment::GridAt(std::int32_t gx, std::int32_t gy) {
  if (gx < 0 || gy < 0 || gx >= GridCols() || gy >= GridRows()) return nullptr;
  const size_t i = size_t(gx) + size_t(gy) * GridCols();
  return i < MapGridArray.size() ? &MapGridArray[i] : nullptr;
}

bool TEnvirnoment::GridActive(std::int32_t avX, std::int32_t avY) {
  if (!InMap(avX, avY)) return false;
  const size_t i = size_t(avX / 4) + size_t(avY / 4) * GridCols();
  if (i >= MapFieldArray.size()) return false;
  // Active means stamped by ActiveXY at most 8000 ms ago: 8000 still counts, 8001 does not. Zero
  // means never stamped and is excluded, or a grid would look active while the tick count itself
  // is still small.
  return TickSince(GetTickCount64(), MapFieldArray[i].ActiveSecTick) <= kGridActiveMs &&
         MapFieldArray[i].ActiveSecTick != 0;
}

void TEnvirnoment::UpdateGridObj(std::uint16_t avX, std::uint16_t avY, TOSObject* avObject, bool avSendItemSHow) {
  TGridRec* g = GridAt(avX / 4, avY / 4);
  if (!g || !avObject) return;
  // An entry can be in one grid list at a time. Throwing before any change keeps the list intact;
  // a move must call RemoveGridObj first.
  if (avObject->m_nGridSlot >= 0) throw std::runtime_error("Key重复");
  if (!g->ObjLink) g->ObjLink = new std::vector<TOSObject*>;
  // Taken before the push: with three entries in the list, the newcomer gets slot 3.
  avObject->m_nGridSlot = static_cast<std::int32_t>(g->ObjLink->size());
  g->ObjLink->push_back(avObject);
  g->WakeQuiet = false;  // a newcomer may want waking
  // Runs for items even when no show notice is wanted.
  if (avObject->btType == OS_ITEMOBJECT && EnvirServices().AddDeleteItem) EnvirServices().AddDeleteItem(this, avX, avY);
  if (!avSendItemSHow) return;
  if (avObject->btType == OS_ITEMOBJECT) {
    TCellItem* item = avObject->Item();
    item->MapCellX = avX;
    item->MapCellY = avY;
    // SendMapItemGrid looks for this flag and clears it, so the item is announced once although
    // the queue stores only its grid.
    item->IsNew = true;
    AddMapItemForSend(avX, avY);
  } else if (avObject->btType == OS_EVENTOBJECT) {
    avObject->Event()->IsNew = true;
    AddMapEventForSend(avX, avY);
  }
}

// Takes an entry out of its grid without freeing it. The coordinates must lie in the grid it was
// registered in; otherwise the slot check fails and the list stays as it is.
void TEnvirnoment::RemoveGridObj(std::uint16_t avX, std::uint16_t avY, TOSObject* avObject, bool avShowItemHide) {
  if (!avObject) return;
  TGridRec* g = GridAt(avX / 4, avY / 4);
  if (g && g->ObjLink && avObject->m_nGridSlot >= 0) {
    auto& v = *g->ObjLink;
    const size_t slot = static_cast<size_t>(avObject->m_nGridSlot);
    if (slot < v.size() && v[slot] == avObject) {
      // The last entry fills the gap, so nothing else shifts: removing b from [a, b, c, d] gives
      // [a, d, c], and d gets slot 1.
      v[slot] = v.back();
      v[slot]->m_nGridSlot = static_cast<std::int32_t>(slot);
      v.pop_back();
      // Must follow the slot update above: when the entry is itself the last one, that update
      // writes its old slot back.
      avObject->m_nGridSlot = -1;
    }
  }
  // Without recent activity around the grid, no hide text is built or queued.
  if (!avShowItemHide || !GridActive(avX, avY)) return;
  auto& sv = EnvirServices();
  if (avObject->btType == OS_ITEMOBJECT) {
    std::string text;
    // The text is made now because the caller may free the entry right after this call. The null
    // viewer marks a text meant for the whole area.
    if (sv.SMItemDispear) sv.SMItemDispear(nullptr, avObject->Item(), text);
    RemoveMapItemForSend(avX, avY, text);
  } else if (avObject->btType == OS_EVENTOBJECT) {
    std::string text;
    if (sv.SMEventDispear) sv.SMEventDispear(nullptr, avObject->Event(), text);
    RemoveMapEventForSend(avX, avY, text);
  }
}

void TEnvirnoment::AddMapItemForSend(std::int32_t avX, std::int32_t avY) {
  const std::uint32_t key = currGrid(avX, avY);
  // The set keeps each grid in the list once, so ten items dropped into one grid cost one scan at
  // the next flush.
  if (m_NewGridSet.insert(key).second) FNewMapItemGridList.push_back(key);
}

// Each grid has one record for both items and events. Texts for the same grid are joined with a
// slash: "a" and then "b" become "a/b".
void TEnvirnoment::RemoveMapItemForSend(std::int32_t avX, std::int32_t avY, const std::string& avRes) {
  const std::uint32_t key = currGrid(avX, avY);
  auto it = m_RemoveIndex.find(key);
  if (it != m_RemoveIndex.end()) {
    auto& r = FRemoveItemShowHash[it->second];
    r.ItemStr += "/" + avRes;
  } else {
    // The index is stored before the push, while size() still equals the position the new record
    // will get. Records are only appended until the flush, so stored positions stay valid.
    m_RemoveIndex.emplace(key, FRemoveItemShowHash.size());
    FRemoveItemShowHash.push_back({avRes, std::string(), key});
  }
}

// Shares the record and index with the item texts, so one grid's items and events are flushed
// together.
void TEnvirnoment::RemoveMapEventForSend(std::int32_t avX, std::int32_t avY, const std::string& avRes) {
  const std::uint32_t key = currGrid(avX, avY);
  auto it = m_RemoveIndex.find(key);
  if (it != m_RemoveIndex.end()) {
    auto& r = FRemoveItemShowHash[it->second];
    r.EventStr += "/" + avRes;
  } else {
    m_RemoveIndex.emplace(key, FRemoveItemShowHash.size());
    FRemoveItemShowHash.push_back({std::string(), avRes, key});
  }
}

// Appends the players in the square of grids around (gx, gy), cut off at the map edge: with a
// range of 2 and gx 1, columns 0 to 3 are searched. Ghosts are left out.
void TEnvirnoment::CollectGridViewers(std::int32_t gx, std::int32_t gy, std::vector<TCellCreature*>& out) {
  const std::int32_t r = cvMapRange;
  for (std::int32_t x = std::max(0, gx - r); x <= std::min(GridCols() - 1, gx + r); ++x) {
    for (std::int32_t y = std::max(0, gy - r); y <= std::min(GridRows() - 1, gy + r); ++y) {
      TGridRec* g = GridAt(x, y);
      if (!g || !g->ObjLink) continue;
      for (TOSObject* e : *g->ObjLink) {
        // No null check is needed, as UpdateGridObj refuses null entries.
        if (e->btType != OS_MOVINGOBJECT) continue;
        TCellCreature* o = e->Creature();
        if (Valid(o) && !o->m_boGhost && o->CheckPlayer()) out.push_back(o);
      }
    }
  }
}

// Returns either s itself or tmp, so both must outlive the use of the result. A second call with
// the same tmp overwrites the first text.
const std::string& TEnvirnoment::Encode(const std::string& s, std::string& tmp) const {
  auto& enc = EnvirServices().EncodeString;
  if (!enc) return s;
  tmp = enc(s);
  return tmp;
}

// Announces what is in the queued grids at the time of the flush, so an item picked up in between
// is not shown. Each grid gives at most one item message and one event message.
void TEnvirnoment::SendMapItemGrid() {
  if (FNewMapItemGridList.empty()) return;
  auto& sv = EnvirServices();
  try {
    for (size_t k = FNewMapItemGridList.size(); k-- > 0;) {
      const std::uint32_t key = FNewMapItemGridList[k];
      const std::int32_t gx = static_cast<std::int32_t>(key >> 16), gy = static_cast<std::int32_t>(key & 0xFFFF);
      TGridRec* g = GridAt(gx, gy);
      if (!g || !g->ObjLink) continue;
      std::string items, events;
      auto& v = *g->ObjLink;
      for (size_t i = v.size(); i-- > 0;) {
        // The callbacks may shrink the list, so the index is checked again. Walking backwards
        // suits RemoveGridObj, which fills a gap with the last entry, one already visited here.
        if (i >= v.size()) continue;
        TOSObject* e = v[i];
        if (e->btType == OS_ITEMOBJECT && e->Item()->IsNew) {
          e->Item()->IsNew = false;
          if (sv.SMItemShow) sv.SMItemShow(nullptr, e->Item(), items);
        } else if (e->btType == OS_EVENTOBJECT && e->Event()->IsNew) {
          e->Event()->IsNew = false;
          if (sv.SMEventShow) sv.SMEventShow(nullptr, e->Event(), events);
        }
      }
      if (items.empty() && events.empty()) continue;
      std::vector<TCellCreature*> viewers;
      CollectGridViewers(gx, gy, viewers);
      std::string tmp;
      if (!items.empty()) SendMapRefMsg(SM_ITEMSHOW, 0, 0, 0, 0, Encode(items, tmp), 0, viewers);
      if (!events.empty()) SendMapRefMsg(SM_SHOWEVENT, 0, 0, 0, 0, Encode(events, tmp), 0, viewers);
    }
  } catch (...) {
    // The batch is dropped before the exception goes on, so a failing grid is not tried again at
    // each flush. List and set must be emptied together, or a grid left in the set could not be
    // queued again.
    FNewMapItemGridList.clear();
    m_NewGridSet.clear();
    throw;
  }
  FNewMapItemGridList.clear();
  m_NewGridSet.clear();
}

// Needs no grid contents, since the texts were stored at removal; only the viewers are looked up
// now.
void TEnvirnoment::SendMapItemDispearGrid() {
  ThreadCheck("SendMapItemDispearGrid");
  if (FRemoveItemShowHash.empty()) return;
  try {
    for (size_t k = FRemoveItemShowHash.size(); k-- > 0;) {
      const TFieldItemDispearRec& r = FRemoveItemShowHash[k];
      std::vector<TCellCreature*> viewers;
      CollectGridViewers(static_cast<std::int32_t>(r.Grid >> 16), static_cast<std::int32_t>(r.Grid & 0xFFFF),
                         viewers);
      std::string tmp;
      if (!r.ItemStr.empty()) SendMapRefMsg(SM_ITEMHIDE, 0, 0, 0, 0, Encode(r.ItemStr, tmp), 0, viewers);
      if (!r.EventStr.empty()) SendMapRefMsg(SM_HIDEEVENT, 0, 0, 0, 0, Encode(r.EventStr, tmp), 0, viewers);
    }
  } catch (...) {
    FRemoveItemShowHash.clear();
    // The index holds positions in the record list, so it would point at nothing if it outlived
    // the list.
    m_RemoveIndex.clear();
    throw;
  }
  FRemoveItemShowHash.clear();
  m_RemoveIndex.clear();
}

void TEnvirnoment::SendMapRefMsg(std::int32_t wIdent, std::int32_t wParam, std::uint64_t nParam1,
                                 std::uint64_t nParam2, std::uint64_t nParam3, const std::string& sMsg,
                                 std::int32_t nParam4, const std::vector<TCellCreature*>& RefList) {
  // Messages are delivered by the map's world thread; without one, the message is logged and
  // dropped.
  if (!m_ehr) {
    OutErrorLog(StrFormat("Map %s has no world thread; area message %d dropped", sMapName.c_str(), wIdent));
    return;
  }
  auto m = std::make_unique<TMapRefMsg>();
  m->wIdent = wIdent;
  m->wParam = wParam;
  m->nParam1 = nParam1;
  m->nParam2 = nParam2;
  m->nParam3 = nParam3;
  m->nParam4 = nParam4;
  // Text and viewer list are copied because the senders pass locals that are gone or reused after
  // the call. The queue then takes ownership of the message.
  m->sMsg = sMsg;
  m->RefList = RefList;
  m_ehr->PostRefMsg(std::move(m));
}

void TEnvirnoment::ActiveXY(std::int64_t& avATick, std::int32_t avX, std::int32_t avY, bool avStay) {
  const Tick now = GetTickCount64();
  // Standing still refreshes at most every 3 seconds: after a stamp at 10000, a call at 12500 is
  // ignored and one at 13000 goes through. Calls without avStay are not held back.
  if (avStay && std::int64_t(now) - avATick < 3000) return;
  // Leaves avATick unchanged, so the next call on the owner thread is not held back by this one.
  if (!OnOwnerThread()) return;
  avATick = static_cast<std::int64_t>(now);
  const std::int32_t gx = avX / 4, gy = avY / 4, r = cvMapRange;
  auto& wake = EnvirServices().AddRunMon;
  // Read before the walk: if another thread raises the epoch meanwhile, the grids marked here
  // carry the old value and are walked again next time.
  const std::uint32_t epoch = m_WakeEpoch.load(std::memory_order_acquire);
  // The first pass wakes creatures, the second stamps the grids, so no stamp from this call is
  // visible to the wake callbacks. Quiet grids skip the waking but are still stamped.
  for (std::int32_t pass = 0; pass < 2; ++pass) {
    for (std::int32_t x = std::max(0, gx - r); x <= std::min(GridCols() - 1, gx + r); ++x) {
      for (std::int32_t y = std::max(0, gy - r); y <= std::min(GridRows() - 1, gy + r); ++y) {
        if (pass == 1) {
          MapFieldArray[size_t(x) + size_t(y) * GridCols()].ActiveSecTick = now;
          continue;
        }
        TGridRec* g = GridAt(x, y);
        if (!g || !g->ObjLink || !wake) continue;
        // The windows of the players round a spot overlap: most grids were
        // walked a moment ago and nothing in them wants waking since.
        if (g->WakeQuiet && g->WakeEpoch == epoch) continue;
        bool quiet = true;
        auto& v = *g->ObjLink;
        for (size_t i = v.size(); i-- > 0;) {
          if (i >= v.size()) continue;
          TOSObject* e = v[i];
          if (e->btType != OS_MOVINGOBJECT) continue;
          TCellCreature* o = e->Creature();
          if (!Valid(o) || o->m_boGhost) continue;
          // Running on this map already: the wake-up would leave it so.
          if (o->MonRun && o->m_PEnvir == this) continue;
          if (!(o->CheckMon() || o->CheckGuild() || o->CheckPlayMon())) continue;
          wake(this, o);
          // Checked again after the callback, which may have changed the creature. If it is still
          // not running on this map, the grid is not quiet and the next call tries again.
          if (!Valid(o) || !o->MonRun || o->m_PEnvir != this) quiet = false;
        }
        g->WakeQuiet = quiet;
        g->WakeEpoch = epoch;
      }
    }
  }
}

// Call this when a creature may need waking. Another thread may not touch the grid, so it raises
// the epoch, which voids the quiet mark of every grid on the map; the owner thread clears just the
// one grid.
void TEnvirnoment::GridWakeNeeded(std::int32_t avX, std::int32_t avY) {
  if (!OnOwnerThread()) {
    m_WakeEpoch.fetch_add(1, std::memory_order_acq_rel);
    return;
  }
  if (!InMap(avX, avY)) return;
  if (TGridRec* g = GridAt(avX / 4, avY / 4)) g->WakeQuiet = false;
}

// Here avX and avY are grid coordinates, not cells. Item and event texts are gathered in the two
// strings for the caller, while creatures are handled directly, in both directions.
void TEnvirnoment::NoticeGridApppear(std::int32_t avX, std::int32_t avY, TCellCreature* avOther,
                                     std::string& avRes, std::string& avEventRes, TSetViewOpts avOpt) {
  ThreadCheck("NoticeGridApppear");
  TGridRec* g = GridAt(avX, avY);
  if (!g || !g->ObjLink || g->ObjLink->empty() || !avOther) return;
  auto& sv = EnvirServices();
  const bool viewerPlayer = avOther->CheckPlayer();
  const bool outRange = HasViewOpt(avOpt, SVOAuto_IsOutRangeObj);
  const bool noMsg = HasViewOpt(avOpt, SVO_NoMsg);
  auto& v = *g->ObjLink;
  for (size_t i = v.size(); i-- > 0;) {
    if (i >= v.size()) continue;
    TOSObject* e = v[i];
    switch (e->btType) {
      case OS_EVENTOBJECT:
        if (viewerPlayer && sv.SMEventShow) sv.SMEventShow(avOther, e->Event(), avEventRes);
        break;
      case OS_ITEMOBJECT:
        if (viewerPlayer && sv.SMItemShow) sv.SMItemShow(avOther, e->Item(), avRes);
        break;
      case OS_MOVINGOBJECT: {
        TCellCreature* o = e->Creature();
        if (!Valid(o) || o->m_boGhost) break;
        if (o->m_PEnvir != this) {
          // A creature that now belongs to another map is dropped from this grid only; its entry
          // is not freed. Grid 5 becomes cell 20, which RemoveGridObj divides back to 5.
          RemoveGridObj(static_cast<std::uint16_t>(avX * 4), static_cast<std::uint16_t>(avY * 4), e, false);
          OutErrorLog(StrFormat(">>地图不一致,[%s %s,%d-%d,%s,cur: %s,%d %d]", o->m_sCharName.c_str(),
                                o->m_sUserID.c_str(), o->m_nCurrX.Get(), o->m_nCurrY.Get(),
                                o->m_PEnvir ? o->m_sMapName.c_str() : "", sMapName.c_str(), avX, avY));
          break;
        }
        // The viewer is one of the grid's creatures too: it enters its own
        // view set, so its area messages reach its own client.
        if (!(outRange && HasViewOpt(avOpt, SVO_Send_Appear_OutRangeObj_NoSelf))) {
          // The view set is updated even when messages are off; the message goes out only if
          // UpdateVisibleGay reports true.
          if (o->UpdateVisibleGay(avOther) && o->CheckPlayer() && !noMsg) o->SMAppear(avOther);
        }
        if (!(outRange && HasViewOpt(avOpt, SVO_Send_Appear_OutRangeObj_NoOther))) {
          if (avOther->UpdateVisibleGay(o) && viewerPlayer && !noMsg) avOther->SMAppear(o);
        }
        break;
      }
      default:
        break;
    }
  }
}

// The counterpart of NoticeGridApppear, also in grid coordinates. Ghosts are not skipped here, so
// they too leave the view sets.
void TEnvirnoment::NoticeGridDispear(std::int32_t avX, std::int32_t avY, TCellCreature* avOther,
                                     std::string& avres, std::string& avEventRes, TSetViewOpts avOpt) {
  TGridRec* g = GridAt(avX, avY);
  if (!g || !g->ObjLink || g->ObjLink->empty() || !avOther) return;
  auto& sv = EnvirServices();
  const bool viewerPlayer = avOther->CheckPlayer();
  const bool noMsg = HasViewOpt(avOpt, SVO_NoMsg);
  auto& v = *g->ObjLink;
  for (size_t i = v.size(); i-- > 0;) {
    if (i >= v.size()) continue;
    TOSObject* e = v[i];
    switch (e->btType) {
      case OS_EVENTOBJECT:
        if (viewerPlayer && sv.SMEventDispear) sv.SMEventDispear(avOther, e->Event(), avEventRes);
        break;
      case OS_ITEMOBJECT:
        if (viewerPlayer && sv.SMItemDispear) sv.SMItemDispear(avOther, e->Item(), avres);
        break;
      case OS_MOVINGOBJECT: {
        TCellCreature* o = e->Creature();
        if (!Valid(o)) break;
        // Cuts the link on both sides without messages and regardless of the fixed hide mode, then
        // skips the rules below.
        if (HasViewOpt(avOpt, SVO_Select_Dispear_All)) {
          if (o->HasVisible(avOther->m_sUserID)) o->RemoveVisible(avOther->m_sUserID);
          avOther->RemoveVisible(o->m_sUserID);
          break;
        }
        // A viewer in fixed hide mode stays in the other creature's view set, and no message is
        // sent about it.
        if (!avOther->m_RealboFixedHideMode) {
          if (o->CheckPlayer() && !noMsg) o->SMDispear(avOther);
          o->RemoveVisible(avOther->m_sUserID);
        }
        if (!(HasViewOpt(avOpt, SVOAuto_IsOutRangeObj) && HasViewOpt(avOpt, SVO_Send_Dispear_OutRangeObj_NoOther)) &&
            !o->m_RealboFixedHideMode) {
          // SVO_NoMsg and the NoOther option silence only the message; the creature still leaves
          // the viewer's set.
          if (viewerPlayer && !HasViewOpt(avOpt, SVO_Send_Dispear_Msg_NoOther) && !noMsg) avOther->SMDispear(o);
          avOther->RemoveVisible(o->m_sUserID);
        }
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace quarn
