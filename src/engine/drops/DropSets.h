#pragma once
// Drop sets (`G_DropSetMgr`): items grouped so that after any item of a group
// has dropped, no item of that group drops again until the group's waiting
// period has passed. The next allowed moment of each group is kept in every
// item of the group and in the key/value store (application 2, object 4,
// key = nServerId << 32 | group id), so that it survives restarts.
//
// Times are whole seconds since 2009-07-06 00:00 local time
// (SecondOfNowFromTimeBegin).
//
// Threads: the drop roll asks and tells from the world threads, reloads
// come from the data loader (start-up, the table reload, the command). One
// lock guards the table and the times; every call holds it for a few look-
// ups only. A load builds its new table aside while holding that lock (the
// rows are already read; only the store is asked, which answers from
// memory), puts it in place whole and frees the old one after the lock is
// released, so no look-up ever meets a half-built or freed table and no
// time moved forward by a drop during the load is lost.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace quarn {

class IKeyValueStore;

// One limited item.
struct TDropSet {
  std::int32_t nIdx = 0;      // item index (the key)
  std::string sName;          // as the sheet writes it, for reading only
  std::int32_t nGroupID = 0;  // the group the item belongs to
  std::int32_t nGroup = 0;    // waiting period in minutes; 0 or below: a drop starts none
  std::uint32_t nCurTime = 0; // items of the group may drop from this second on
};

class TDropSetMgr {
 public:
  static constexpr std::int32_t kO2OApp = 2;
  static constexpr std::int32_t kO2OObj = 4;

  struct TLinks {
    // The key/value store (nullptr: none; times are then kept in memory).
    std::function<IKeyValueStore*()> Store;
    // This server's nServerId.
    std::function<std::int32_t()> ServerId;
  };

  // The process's store (O2OStore) and the settings' server id.
  TDropSetMgr();
  explicit TDropSetMgr(TLinks links);
  ~TDropSetMgr();
  TDropSetMgr(const TDropSetMgr&) = delete;
  TDropSetMgr& operator=(const TDropSetMgr&) = delete;

  // Replaces the table by the given rows (nCurTime of a row is ignored):
  // each group's time comes from the store under the group's key, else from
  // the older key (the bare group id), which is then moved to the group's
  // key, else now, which is written. A repeated item index throws
  // std::runtime_error("Key重复") with the rows before it in place.
  // Returns the number of sets.
  int LoadRows(const std::vector<TDropSet>& rows);

  // True when the item may drop now (always for an item in no set).
  bool CanDrop(std::int32_t nIdx);
  // Starts the waiting period of the item's group: the group's time moves
  // forward in steps of its period to the first moment not before now, and
  // is saved.
  void SetDropSet(std::int32_t nIdx);
  // Gives every item of the group this time.
  void SetGroupCurTime(std::int32_t nGroupID, std::uint32_t nTime);

  // A copy of the item's set; false when it has none.
  bool GetDropSet(std::int32_t nIdx, TDropSet& out) const;
  int Count() const;

  // nServerId in the high 32 bits, the group id in the low 32 bits.
  static std::int64_t GroupKey(std::int32_t nServerId, std::int32_t nGroupID);
  // The group's time after a drop at `now` (a time equal to now stays).
  static std::uint32_t NextGroupTime(std::uint32_t nCurTime, std::int32_t nGroupMinutes, std::int64_t now);

 private:
  struct TTable;
  std::int64_t StoreGet(std::int64_t key, bool& found);
  void StoreSet(std::int64_t key, std::int64_t value);
  void StoreDelete(std::int64_t key);
  void SetGroupCurTimeLocked(std::int32_t nGroupID, std::uint32_t nTime);

  TLinks m_links;
  mutable std::mutex m_mu;
  std::unique_ptr<TTable> m_table;
  // The times while no key/value store is installed, by store key.
  std::unordered_map<std::int64_t, std::int64_t> m_memKv;
};

// The process's manager (nullptr before the service start and after stop).
TDropSetMgr* DropSetMgr();
void SetDropSetMgr(TDropSetMgr* mgr);

}  // namespace quarn
