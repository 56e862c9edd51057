// Questions asked of one cell: who stands there, what lies there, doors.
#include <algorithm>

#include "foundation/Log.h"
#include "world/maps/Envir.h"
#include "world/maps/Event.h"
#include "world/maps/EnvirServices.h"
#include "world/maps/WalkRules.h"

namespace quarn {

// Counts the creatures that block under this map's settings. A btType of 1 narrows the count to
// players; other values count every blocker.
std::int32_t TEnvirnoment::GetXYObjCount(std::int32_t nX, std::int32_t nY, std::uint8_t btType) {
  TMapCellinfo* c = GetMapCellInfo(nX, nY);
  if (!c || !c->ObjList) return 0;
  const TMapSettings& s = MapSettings();
  std::int32_t n = 0;
  for (TOSObject* e : *c->ObjList) {
    if (!e || e->btType != OS_MOVINGOBJECT) continue;
    TCellCreature* o = e->Creature();
    if (!walk::IsBlocking(s, o)) continue;
    if (btType == 1 && !o->CheckPlayer()) continue;
    ++n;
  }
  return n;
}

// Searches from the back of the cell list, so the blocking player nearest the end wins. Blockers
// that are not players are passed over.
TCellCreature* TEnvirnoment::GetXYOfLastObj(std::int32_t nX, std::int32_t nY, std::uint8_t /*btType*/) {
  TMapCellinfo* c = GetMapCellInfo(nX, nY);
  if (!c || !c->ObjList) return nullptr;
  const TMapSettings& s = MapSettings();
  for (auto it = c->ObjList->rbegin(); it != c->ObjList->rend(); ++it) {
    TOSObject* e = *it;
    if (!e || e->btType != OS_MOVINGOBJECT) continue;
    TCellCreature* o = e->Creature();
    if (walk::IsBlocking(s, o) && o->CheckPlayer()) return o;
  }
  return nullptr;
}

// Returns the first match in list order. With boFlag set, dead creatures are skipped; ghosts and
// creatures without bo2B9 are skipped either way.
TCellCreature* TEnvirnoment::GetMovingObject(std::int32_t nX, std::int32_t nY, bool boFlag) {
  TMapCellinfo* c = GetMapCellInfo(nX, nY);
  if (!c || !c->ObjList) return nullptr;
  for (TOSObject* e : *c->ObjList) {
    if (!e || e->btType != OS_MOVINGOBJECT) continue;
    TCellCreature* o = e->Creature();
    if (Valid(o) && !o->m_boGhost && o->bo2B9 && (!boFlag || !o->m_boDeath)) return o;
  }
  return nullptr;
}

// Unlike GetMovingObject, this searches from the back, excludes the two NPC races and does not ask
// for bo2B9.
TCellCreature* TEnvirnoment::GetMovingObjectA(std::int32_t nX, std::int32_t nY, bool boFlag) {
  TMapCellinfo* c = GetMapCellInfo(nX, nY);
  if (!c || !c->ObjList) return nullptr;
  for (auto it = c->ObjList->rbegin(); it != c->ObjList->rend(); ++it) {
    TOSObject* e = *it;
    if (!e || e->btType != OS_MOVINGOBJECT) continue;
    TCellCreature* o = e->Creature();
    if (Valid(o) && !o->m_boGhost && o->m_wRaceServer != RC_NPC && o->m_wRaceServer != RC_PEACENPC &&
        (!boFlag || !o->m_boDeath))
      return o;
  }
  return nullptr;
}

// Appends to the caller's list without clearing it and returns the whole size: a list that arrives
// with 2 entries and gains 1 returns 3. Pass an empty list to get the count for this cell alone.
std::int32_t TEnvirnoment::GeTBaseObjects(std::int32_t nX, std::int32_t nY, bool boFlag,
                                          std::vector<TCellCreature*>& list) {
  TMapCellinfo* c = GetMapCellInfo(nX, nY);
  if (c && c->ObjList) {
    for (TOSObject* e : *c->ObjList) {
      if (!e || e->btType != OS_MOVINGOBJECT) continue;
      TCellCreature* o = e->Creature();
      if (Valid(o) && !o->m_boGhost && o->bo2B9 && (!boFlag || !o->m_boDeath)) list.push_back(o);
    }
  }
  return static_cast<std::int32_t>(list.size());
}

// Gathers the cells of the square column by column into one list, relying on GeTBaseObjects to
// append. The result therefore also includes whatever the list held before.
std::int32_t TEnvirnoment::GetRangeBaseObject(std::int32_t nX, std::int32_t nY, std::int32_t nRage, bool boFlag,
                                              std::vector<TCellCreature*>& list) {
  const std::int32_t x0 = std::max(0, nX - nRage), x1 = std::min(m_nWidth, nX + nRage);
  const std::int32_t y0 = std::max(0, nY - nRage), y1 = std::min(m_nHeight, nY + nRage);
  for (std::int32_t x = x0; x <= x1; ++x)
    for (std::int32_t y = y0; y <= y1; ++y) GeTBaseObjects(x, y, boFlag, list);
  return static_cast<std::int32_t>(list.size());
}

namespace {

// The entry must not be null. Validity is tested before the death flag is read, so the order of
// the conditions matters.
bool LiveCreature(TOSObject* e) {
  return e->btType == OS_MOVINGOBJECT && Valid(e->Creature()) && !e->Creature()->m_boDeath;
}

}  // namespace

// Besides the item, this reports through bo2C: true when the cell is passable and no gate or live
// creature was met during the scan. Read it before another query overwrites it.
TCellItem* TEnvirnoment::GetItem(std::int32_t nX, std::int32_t nY) {
  bo2C = false;
  TMapCellinfo* c = GetMapCellInfo(nX, nY);
  if (!c || !c->FlagCanMove()) return nullptr;
  bo2C = true;
  if (!c->ObjList) return nullptr;
  for (TOSObject* e : *c->ObjList) {
    if (!e) continue;
    if (e->btType == OS_ITEMOBJECT) return e->Item();
    // The scan ends at the first item, so only entries ahead of it count. A gate followed by an
    // item leaves bo2C false; an item followed by a gate leaves it true.
    if (e->btType == OS_GATEOBJECT || LiveCreature(e)) bo2C = false;
  }
  return nullptr;
}

// Items with another id are passed over without affecting bo2C, and the scan goes on to the end if
// none matches.
TCellItem* TEnvirnoment::GetItem(std::int32_t nX, std::int32_t nY, std::int64_t nIdx) {
  bo2C = false;
  TMapCellinfo* c = GetMapCellInfo(nX, nY);
  if (!c || !c->FlagCanMove()) return nullptr;
  bo2C = true;
  if (!c->ObjList) return nullptr;
  for (TOSObject* e : *c->ObjList) {
    if (!e) continue;
    if (e->btType == OS_ITEMOBJECT && e->Item()->nID == nIdx) return e->Item();
    if (e->btType == OS_GATEOBJECT || LiveCreature(e)) bo2C = false;
  }
  return nullptr;
}

// Goes through the whole list, so it returns the last item, and bo2C reflects every gate and live
// creature on the cell. The count is zeroed first, which keeps it valid on the early returns.
TCellItem* TEnvirnoment::GetItemEx(std::int32_t nX, std::int32_t nY, std::int32_t& nCount) {
  nCount = 0;
  bo2C = false;
  TMapCellinfo* c = GetMapCellInfo(nX, nY);
  if (!c || !c->FlagCanMove()) return nullptr;
  bo2C = true;
  TCellItem* last = nullptr;
  if (!c->ObjList) return nullptr;
  for (TOSObject* e : *c->ObjList) {
    if (!e) continue;
    if (e->btType == OS_ITEMOBJECT) {
      last = e->Item();
      ++nCount;
    }
    if (e->btType == OS_GATEOBJECT || LiveCreature(e)) bo2C = false;
  }
  return last;
}

// The event nearest the end of the list wins. bo2C is left false whether or not one is found.
TCellEvent* TEnvirnoment::GetEvent(std::int32_t nX, std::int32_t nY) {
  bo2C = false;
  TMapCellinfo* c = GetMapCellInfo(nX, nY);
  if (!c || !c->ObjList) return nullptr;
  for (auto it = c->ObjList->rbegin(); it != c->ObjList->rend(); ++it)
    if (*it && (*it)->btType == OS_EVENTOBJECT) return (*it)->Event();
  return nullptr;
}

// Takes the first event of the type in list order, the opposite direction to the overload without
// a type, and leaves bo2C alone.
TCellEvent* TEnvirnoment::GetEvent(std::int32_t nX, std::int32_t nY, std::int32_t nType) {
  TMapCellinfo* c = GetMapCellInfo(nX, nY);
  if (!c || !c->ObjList) return nullptr;
  for (TOSObject* e : *c->ObjList)
    if (e && e->btType == OS_EVENTOBJECT && e->Event()->m_nEventType == nType) return e->Event();
  return nullptr;
}

TEvent* TEnvirnoment::GetCustomMagicEvent(std::int32_t nX, std::int32_t nY, std::int32_t nCustomMagicId) {
  bo2C = false;
  if (TMapCellinfo* c = GetMapCellInfo(nX, nY); c && c->ObjList) {
    for (TOSObject* e : *c->ObjList) {
      if (!e || e->btType != OS_EVENTOBJECT || e->Event()->m_nEventType != ET_CustomMagic) continue;
      // The unchecked downcast relies on the event type tested just above: events of type
      // ET_CustomMagic have to be TEvent objects.
      auto* ev = static_cast<TEvent*>(e->Event());
      if (ev->CustomMagicId() == nCustomMagicId) return ev;
    }
  }
  // an event without an effect stands on no cell; the manager still holds it
  return EventManage ? EventManage->FindCustomMagicEvent(nX, nY, nCustomMagicId) : nullptr;
}

TDoorInfo* TEnvirnoment::GetDoor(std::int32_t nX, std::int32_t nY) {
  for (TDoorInfo* d : m_DoorList)
    if (d->nX == nX && d->nY == nY) return d;
  return nullptr;
}

// False as soon as one closed door lies within one cell, diagonals included. A closed door at
// 10,10 counts for 11,9 but not for 12,10. Doors without a status are ignored, and with no door
// near the answer is true.
bool TEnvirnoment::ArroundDoorOpened(std::int32_t nX, std::int32_t nY) {
  for (TDoorInfo* d : m_DoorList)
    if (std::abs(d->nX - nX) <= 1 && std::abs(d->nY - nY) <= 1 && d->Status && !d->Status->boOpened) return false;
  return true;
}

// Does nothing until the CloseDoor service is registered, so doors then stay open as far as this
// pass is concerned.
void TEnvirnoment::UpdateCloseDoor() {
  auto& close = EnvirServices().CloseDoor;
  if (!close) return;
  const Tick now = GetTickCount64();
  // A door must have been open for more than 5000 ticks; at exactly 5000 it waits for a later
  // pass. The service's result is not looked at, so a door still open is tried again next time.
  for (TDoorInfo* d : m_DoorList)
    if (d->Status && d->Status->boOpened && TickSince(now, d->Status->dwOpenTick) > 5000) close(this, d);
}

}  // namespace quarn
