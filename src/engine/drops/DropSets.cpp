/*
 * Holds back the items of a group until the group's next allowed second, which each table row of
 * the group carries. LoadRows fills the table from the given rows and the saved times, CanDrop
 * compares an item's time with the clock, and SetDropSet moves the whole group on after a drop and
 * saves the new time. Saved times live in the key/value store when there is one and in m_memKv
 * otherwise.
 */
#include "engine/drops/DropSets.h"

#include <atomic>
#include <limits>
#include <stdexcept>

#include "config/ConfigStore.h"
#include "engine/kv/KeyValueStore.h"
#include "foundation/FastDict.h"
#include "foundation/records/SmallRoutines.h"

namespace quarn {

// Keyed by item index. The header only declares this type, so the constructors and destructor of
// TDropSetMgr have to stay in this source, where unique_ptr sees it whole.
struct TDropSetMgr::TTable {
  TFastDict<std::int32_t, TDropSet> m_DropitemIDList;
};

namespace {

std::atomic<TDropSetMgr*> g_DropSetMgrSlot{nullptr};

// The last second a group's time can name; a period that would carry it
// further ends there rather than wrapping round to a moment long past.
constexpr std::uint32_t kDropSetLastSecond = std::numeric_limits<std::uint32_t>::max();

std::uint32_t ClampDropSetTime(std::int64_t v) {
  if (v < 0) return 0;
  if (v > static_cast<std::int64_t>(kDropSetLastSecond)) return kDropSetLastSecond;
  return static_cast<std::uint32_t>(v);
}

std::int64_t DropSetNow() { return SecondOfNowFromTimeBegin(); }

}  // namespace

TDropSetMgr::TDropSetMgr()
    : TDropSetMgr(TLinks{[] { return O2OStore(); }, []() -> std::int32_t { return g_DataConfig->nServerId; }}) {}

TDropSetMgr::TDropSetMgr(TLinks links) : m_links(std::move(links)), m_table(std::make_unique<TTable>()) {}

TDropSetMgr::~TDropSetMgr() {
  if (DropSetMgr() == this) SetDropSetMgr(nullptr);
}

std::int64_t TDropSetMgr::GroupKey(std::int32_t nServerId, std::int32_t nGroupID) {
  // Both halves pass through uint32 so that a negative group id cannot spread its sign bits over
  // the server half. Server 3 and group 7 give 12884901895.
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(nServerId)) << 32) |
                                   static_cast<std::uint64_t>(static_cast<std::uint32_t>(nGroupID)));
}

std::uint32_t TDropSetMgr::NextGroupTime(std::uint32_t nCurTime, std::int32_t nGroupMinutes, std::int64_t now) {
  const std::int64_t cur = nCurTime;
  if (nGroupMinutes <= 0 || cur >= now) return nCurTime;
  const std::int64_t period = static_cast<std::int64_t>(nGroupMinutes) * 60;
  // As many whole periods as it takes to reach now (stepping one by one
  // gives the same moment).
  const std::int64_t steps = (now - cur + period - 1) / period;
  // With cur 1000, now 1250 and 2 minutes, steps is (250 + 119) / 120 = 3 and the result 1360. The
  // wait is thus 110 seconds here, not a full period, since times stay on the group's own grid.
  return ClampDropSetTime(cur + steps * period);
}

// ---- the store, or memory while there is none (callers hold m_mu) ----

std::int64_t TDropSetMgr::StoreGet(std::int64_t key, bool& found) {
  if (IKeyValueStore* s = m_links.Store ? m_links.Store() : nullptr) {
    auto v = s->GetKv(kO2OApp, kO2OObj, key);
    found = v.has_value();
    return v.value_or(0);
  }
  auto it = m_memKv.find(key);
  found = it != m_memKv.end();
  return found ? it->second : 0;
}

void TDropSetMgr::StoreSet(std::int64_t key, std::int64_t value) {
  if (IKeyValueStore* s = m_links.Store ? m_links.Store() : nullptr) {
    s->SetKValue(kO2OApp, kO2OObj, key, value, true);
    return;
  }
  m_memKv[key] = value;
}

void TDropSetMgr::StoreDelete(std::int64_t key) {
  if (IKeyValueStore* s = m_links.Store ? m_links.Store() : nullptr) {
    s->DeleteKv(kO2OApp, kO2OObj, key);
    return;
  }
  m_memKv.erase(key);
}

// ---- loading ----

int TDropSetMgr::LoadRows(const std::vector<TDropSet>& rows) {
  const std::int32_t serverId = m_links.ServerId ? m_links.ServerId() : 0;
  auto next = std::make_unique<TTable>();
  // Declared before the lock guard, so it is destroyed after the guard: the old table is freed
  // with m_mu already released.
  std::unique_ptr<TTable> old;
  std::lock_guard<std::mutex> g(m_mu);
  // The rows read so far go in even when a later one fails.
  auto publish = [&] {
    old = std::move(m_table);
    m_table = std::move(next);
  };
  try {
    for (const TDropSet& row : rows) {
      TDropSet set = row;
      const std::int64_t key = GroupKey(serverId, set.nGroupID);
      bool found = false;
      std::int64_t t = StoreGet(key, found);
      if (!found) {
        // The older layout keyed a group by its bare id.
        t = StoreGet(set.nGroupID, found);
        if (found) {
          // Written before the old key is deleted, so the time is under at least one key
          // throughout. Later rows of the group then find it at the first look-up.
          StoreSet(key, t);
          StoreDelete(set.nGroupID);
        } else {
          t = DropSetNow();
          StoreSet(key, t);
        }
      }
      set.nCurTime = ClampDropSetTime(t);
      next->m_DropitemIDList.Add(set.nIdx, set);  // a repeated index raises "Key重复"
    }
  } catch (...) {
    publish();
    throw;
  }
  // Counted before publish, which moves next away.
  const int n = next->m_DropitemIDList.Count();
  publish();
  return n;
}

// ---- the drop roll ----

bool TDropSetMgr::CanDrop(std::int32_t nIdx) {
  std::lock_guard<std::mutex> g(m_mu);
  const int slot = m_table->m_DropitemIDList.IndexOfKey(nIdx);
  if (slot < 0) return true;
  return DropSetNow() >= static_cast<std::int64_t>(m_table->m_DropitemIDList.GetV(slot).nCurTime);
}

void TDropSetMgr::SetDropSet(std::int32_t nIdx) {
  std::lock_guard<std::mutex> g(m_mu);
  const int slot = m_table->m_DropitemIDList.IndexOfKey(nIdx);
  if (slot < 0) return;
  const TDropSet set = m_table->m_DropitemIDList.GetV(slot);
  if (set.nGroup <= 0) return;
  const std::uint32_t t = NextGroupTime(set.nCurTime, set.nGroup, DropSetNow());
  // Table and store change under one lock, so a load cannot fetch the old time from the store in
  // between.
  SetGroupCurTimeLocked(set.nGroupID, t);
  StoreSet(GroupKey(m_links.ServerId ? m_links.ServerId() : 0, set.nGroupID), t);
}

void TDropSetMgr::SetGroupCurTime(std::int32_t nGroupID, std::uint32_t nTime) {
  std::lock_guard<std::mutex> g(m_mu);
  SetGroupCurTimeLocked(nGroupID, nTime);
}

// The caller holds m_mu. Rows are keyed by item, so finding a group's rows takes a pass over the
// whole table.
void TDropSetMgr::SetGroupCurTimeLocked(std::int32_t nGroupID, std::uint32_t nTime) {
  auto& list = m_table->m_DropitemIDList;
  for (int i = list.Count() - 1; i >= 0; --i) {
    TDropSet& s = list.GetItem(i).Value;
    if (s.nGroupID == nGroupID) s.nCurTime = nTime;
  }
}

bool TDropSetMgr::GetDropSet(std::int32_t nIdx, TDropSet& out) const {
  std::lock_guard<std::mutex> g(m_mu);
  const int slot = m_table->m_DropitemIDList.IndexOfKey(nIdx);
  if (slot < 0) return false;
  out = m_table->m_DropitemIDList.GetV(slot);
  return true;
}

int TDropSetMgr::Count() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_table->m_DropitemIDList.Count();
}

// Acquire here pairs with the release in SetDropSetMgr, so a thread that gets the pointer also
// sees the manager's construction finished.
TDropSetMgr* DropSetMgr() { return g_DropSetMgrSlot.load(std::memory_order_acquire); }
void SetDropSetMgr(TDropSetMgr* mgr) { g_DropSetMgrSlot.store(mgr, std::memory_order_release); }

}  // namespace quarn
