#pragma once
// The item manager (`g_ItemManager`): the definitions of both item sheets,
// the bind-money groups, the currencies, the treasure boxes and the client
// copy "cfg_stditem". A load builds a whole new set of tables aside and
// publishes it at once; the replaced set is released 30 seconds later
// through the delayed-release list, so a definition pointer stays sound
// for that long. Readers never lock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "items/boxes/BoxItems.h"
#include "items/defs/ItemList.h"

namespace quarn {

class TUserItem;

struct TBindMoney {
  std::uint8_t btGroupId = 0;
  // Bind order in the high 16 bits, item index in the low 16, by order.
  std::vector<std::uint32_t> ArrBindItem;
};

struct TSysMoney {
  std::int32_t nID = 0, nLook = 0, nBindID = 0, btGold = 0;
  std::string sName;
};

// One published set of item tables.
struct TItemTables {
  TMyItemList m_ItemList;
  std::vector<TBindMoney> m_BindMoneyList;
  std::vector<TSysMoney> SysMoneyList;  // g_SysMoneyList
  TBoxItemList m_BoxList;
  std::string sVersion;     // both MD5 digests
  std::string sClientCopy;  // the "cfg_stditem" JSON text
};

// Sorts ascending by the high 16 bits (unsigned); equal keys keep order.
void BubbleSort(std::vector<std::uint32_t>& list);

class TItemMagange {
 public:
  TItemMagange();
  ~TItemMagange();
  TItemMagange(const TItemMagange&) = delete;
  TItemMagange& operator=(const TItemMagange&) = delete;

  // Loads both sheets into `target` (fresh tables). Returns the row at which
  // the item sheet's scan stopped; throws std::runtime_error (naming file
  // and row) for a missing sheet, an impossible date or a bad insurance
  // text. Holds the shared workbook's lock for its whole run.
  int LoadItem(TItemTables& target) const;
  // The start-up load and the reload: LoadItem aside, then publish the new
  // tables and the client copy. Negative (logged) on failure, and the
  // tables in use stay unchanged.
  int LoadItemsDB();
  // Publishes a set of tables (the previous goes to the delayed release).
  void Publish(std::unique_ptr<TItemTables> tables);

  // ---- look-ups (any thread, no lock, no allocation for GetItem) ----
  const TItem* GetItem(std::int32_t idx) const {
    const TItemTables* t = m_cur.load(std::memory_order_acquire);
    return t ? t->m_ItemList.GetItem(idx) : nullptr;
  }
  const TItem* GetItem(std::string_view name) const;
  std::string GetStdItemName(std::int32_t idx) const;
  std::int32_t GetStdItemIdx(std::string_view name) const;
  const TItem* FindItemOfMonIdx(std::int32_t monIdx) const;
  const TItemTables* Tables() const { return m_cur.load(std::memory_order_acquire); }

  static bool AddBindMoneyList(std::vector<TBindMoney>& list, std::int32_t nGroupId, std::int32_t nOrder,
                               std::int32_t nItemId);
  static void ClearBindMoneyList(std::vector<TBindMoney>& list) { list.clear(); }

  // ---- instances ----
  bool CopyToUserItemFromStd(const TItem* std, TUserItem& item, bool avVirMakeIndex) const;
  bool CopyToUserItemFromName(std::string_view name, TUserItem& item, bool avVirMakeIndex) const;
  bool CopyToUserItemFromID(std::int32_t idx, TUserItem& item, bool avVirMakeIndex) const;
  // The sell value of an instance. Works on a copy: the instance is never
  // changed.
  std::int32_t GetItemPrice(const TUserItem& item, std::int32_t avPrice) const;
  // The worn slot of an item class, or -1.
  static std::int32_t GetItemWhere(std::int32_t StdMode);

  // ---- boxes ----
  bool GetBoxData(std::int32_t nBoxID, std::int32_t nCount, std::uint8_t btSex, std::uint8_t btJob,
                  std::vector<TBoxItemInfo>& out) const;
  bool CheckBoxCanOpen(std::int32_t idx) const;
  // What nCount openings of a box give, as every receiver hands it out (a
  // box used, a grant to the bag, the make-item command, the death
  // scatter): the box rolled opening by opening, an entry of count 0 (the
  // fixed items, bare indexes, and random entries without a count) giving
  // one piece in each opening that yields it; equal item and article
  // merged. False when no box has the id.
  bool GetBoxGive(std::int32_t nBoxID, std::int32_t nCount, std::uint8_t btSex, std::uint8_t btJob,
                  std::vector<TBoxItemInfo>& out) const;

  // The unpack count of the unbind list entry of a code (filled by the
  // unbind list's loader); without one no "nUnPackCount" is written.
  using TUnpackLookup = std::function<bool(std::int32_t code, std::int32_t& count)>;
  void SetUnpackLookup(TUnpackLookup f) { m_unpack = std::move(f); }

 private:
  std::atomic<const TItemTables*> m_cur{nullptr};
  std::unique_ptr<TItemTables> m_own;
  std::mutex m_pubMu;
  TUnpackLookup m_unpack;
};

// The process's item manager, or nullptr before the service start.
TItemMagange* ItemManager();
void SetItemManager(TItemMagange* m);

}  // namespace quarn
