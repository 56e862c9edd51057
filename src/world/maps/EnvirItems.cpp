// Ground items of the map run: the expiry queue and clearing by area; the
// weather slots; the run state's teardown.
#include <algorithm>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "world/maps/Envir.h"
#include "world/maps/EnvirServices.h"
#include "world/maps/Event.h"

namespace quarn {

// Drops the events first, then frees the expiry queue node by node, reading each successor before
// its node is deleted. The ground items themselves are not touched here; the queue holds only cell
// coordinates and due times.
void TEnvirnoment::FreeRunState() {
  EventManage.reset();  // events leave their cells while the cells still exist
  m_MagicEventList.clear();
  while (MapItemArrayFirst) {
    TMapItemRec* next = MapItemArrayFirst->next;
    delete MapItemArrayFirst;
    MapItemArrayFirst = next;
  }
  // Both ends must be null together, because AddDeleteItem starts its search at the tail and would
  // otherwise follow a freed record.
  MapItemArrayLast = nullptr;
}

// Keeps the queue sorted by due time, earliest first, so that DoDeleteItem can stop at the first
// record not yet due. The search runs from the tail: with an unchanged lifetime a new record
// belongs at the end and is placed without a walk.
void TEnvirnoment::AddDeleteItem(std::uint16_t avX, std::uint16_t avY) {
  auto* rec = new TMapItemRec;
  rec->x = avX;
  rec->y = avY;
  const std::int64_t life = g_DataConfig->dwClearDropOnFloorItemTime;
  const Tick now = GetTickCount64();
  // A negative lifetime puts the due time in the past, clamped at zero. With now at 1000, a life
  // of -300 gives 700 and -5000 gives 0, so the record is due on the next pass.
  rec->expiretick = life >= 0 ? now + static_cast<Tick>(life) : now - std::min<Tick>(now, static_cast<Tick>(-life));
  // Behind the last entry that is not due later: equal due times keep their order.
  TMapItemRec* after = MapItemArrayLast;
  while (after && after->expiretick > rec->expiretick) after = after->pre;
  if (after) {
    rec->pre = after;
    rec->next = after->next;
    if (after->next)
      after->next->pre = rec;
    else
      MapItemArrayLast = rec;
    after->next = rec;
  } else {
    rec->next = MapItemArrayFirst;
    if (MapItemArrayFirst)
      MapItemArrayFirst->pre = rec;
    else
      MapItemArrayLast = rec;
    MapItemArrayFirst = rec;
  }
}

std::int32_t TEnvirnoment::DeleteQueueCount() const {
  std::int32_t n = 0;
  for (const TMapItemRec* r = MapItemArrayFirst; r; r = r->next) ++n;
  return n;
}

// Removes and frees the items of one cell that the predicate accepts; entries of other kinds never
// reach it. The walk goes backwards so that an erase shifts only entries already visited.
template <class Take>
void TEnvirnoment::RemoveCellItems(std::int32_t x, std::int32_t y, Take take) {
  TMapCellinfo* cell = GetMapCellInfo(x, y);
  if (!cell || !cell->ObjList) return;
  auto& list = *cell->ObjList;
  for (std::size_t i = list.size(); i-- > 0;) {
    TOSObject* e = list[i];
    if (!e || e->btType != OS_ITEMOBJECT || !take(e)) continue;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    // Must run before the two deletes, since it is handed the entry's pointer.
    RemoveGridObj(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), e, true);
    delete e->Item();
    delete e;
  }
  // An emptied cell gives its list back, so readers of a cell have to test ObjList for null.
  if (list.empty()) {
    delete cell->ObjList;
    cell->ObjList = nullptr;
  }
}

// A record names a cell, not an item, so the age of each item there is checked again. With a life
// of 60000 and drops at 0 and 50000 on one cell, the first record takes only the older item; the
// other waits for its own record at 110000.
void TEnvirnoment::DoDeleteItem() {
  const Tick now = GetTickCount64();
  const std::int64_t life = g_DataConfig->dwClearDropOnFloorItemTime;
  while (MapItemArrayFirst && MapItemArrayFirst->expiretick <= now) {
    TMapItemRec* rec = MapItemArrayFirst;
    RemoveCellItems(rec->x, rec->y, [&](TOSObject* e) {
      return life < 0 || static_cast<std::int64_t>(TickSince(now, e->dwAddTime)) >= life;
    });
    MapItemArrayFirst = rec->next;
    if (MapItemArrayFirst)
      MapItemArrayFirst->pre = nullptr;
    else
      MapItemArrayLast = nullptr;
    delete rec;
  }
}

// Expiry records of the removed items stay queued; when due, they simply find nothing old enough
// on the cell.
void TEnvirnoment::ClearItem(std::int32_t nX, std::int32_t nY, std::int32_t nRange, const std::string& sItemName) {
  if (nRange < 0) return;
  // Only the part of the square that lies on the map is visited.
  const std::int64_t x0 = std::max<std::int64_t>(0, std::int64_t(nX) - nRange);
  // The sums are 64-bit so that a huge range cannot overflow. On a map 100 wide, nX 95 with range
  // 10 visits columns 85 to 99.
  const std::int64_t x1 = std::min<std::int64_t>(m_nWidth - 1, std::int64_t(nX) + nRange);
  const std::int64_t y0 = std::max<std::int64_t>(0, std::int64_t(nY) - nRange);
  const std::int64_t y1 = std::min<std::int64_t>(m_nHeight - 1, std::int64_t(nY) + nRange);
  const bool all = sItemName.empty() || sItemName == "*";
  auto& stdName = EnvirServices().StdItemName;
  for (std::int64_t x = x0; x <= x1; ++x)
    for (std::int64_t y = y0; y <= y1; ++y) {
      TMapCellinfo* cell = GetMapCellInfo(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
      if (!cell || !cell->FlagCanMove()) continue;
      // Raised once a passable cell is visited, whether or not an item is removed; otherwise the
      // earlier value stays.
      bo2C = true;
      RemoveCellItems(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), [&](TOSObject* e) {
        if (all) return true;
        return (stdName ? stdName(e->Item()) : e->Item()->Name) == sItemName;
      });
    }
}

void TEnvirnoment::SetMapEffect(bool bEnable) {
  m_boMapEffect = bEnable;
  if (bEnable) m_EffectsTick = GetTickCount64();
}

// Overwrites the slot's value rather than adding to it. A bad index is logged and changes no slot,
// yet the notification still goes out.
void TEnvirnoment::AddWeatherEffect(std::int32_t nIdx, std::uint32_t nTime) {
  if (nIdx >= 0 && nIdx < static_cast<std::int32_t>(m_WeatherTick.size()))
    m_WeatherTick[std::size_t(nIdx)] = nTime;
  else
    OutErrorLogF("TEnvirnoment.AddWeatherEffect[%s]: weather index %d ignored", sMapName.c_str(), nIdx);
  NotifyPlayerWeather(nullptr);
}

void TEnvirnoment::DelWeatherEffect(std::int32_t nIdx) {
  if (nIdx >= 0 && nIdx < static_cast<std::int32_t>(m_WeatherTick.size()))
    m_WeatherTick[std::size_t(nIdx)] = 0;
  else
    OutErrorLogF("TEnvirnoment.DelWeatherEffect[%s]: weather index %d ignored", sMapName.c_str(), nIdx);
  NotifyPlayerWeather(nullptr);
}

void TEnvirnoment::ClearWeatherEffect() {
  m_WeatherTick.fill(0);
  NotifyPlayerWeather(nullptr);
}

// One digit per slot, comma separated, telling only whether the value is above zero: values 0, 30,
// 0 give "0,1,0".
std::string TEnvirnoment::WeatherText() const {
  std::string s;
  for (std::size_t i = 0; i < m_WeatherTick.size(); ++i) {
    if (i) s += ',';
    s += m_WeatherTick[i] > 0 ? '1' : '0';
  }
  return s;
}

bool TEnvirnoment::DelMapTimer(std::int32_t id) {
  if (m_TTimerArr.erase(id)) return true;
  OutErrorLogF("TEnvirnoment.DelMapTimer[%s]: unknown timer %d ignored", sMapName.c_str(), id);
  return false;
}

}  // namespace quarn
