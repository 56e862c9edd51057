// The item-helper and drop hosts over the process's item manager.
#include <atomic>

#include "engine/drops/DropSets.h"
#include "engine/drops/MonDrops.h"
#include "foundation/Log.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/ItemSideTables.h"
#include "foundation/records/UserItem.h"
#include "items/defs/ItemManager.h"
#include "items/host/ItemParts.h"
#include "items/suit/SuitTables.h"

namespace quarn {

namespace {

// Answers item look-ups for the record helpers. It holds no state and GetStdItem asks
// ItemManager() on each call, so it follows the manager as that is created and freed.
class TItemHelperHost final : public IItemHelperHost {
 public:
  bool GetStdItem(std::int32_t wIndex, TStdItemFacts& out) const override {
    const TItemMagange* m = ItemManager();
    const TItem* it = m ? m->GetItem(wIndex) : nullptr;
    // No manager and an unknown index both end here, with out untouched.
    if (!it) return false;
    out.Name = it->Name;
    out.ItemType = it->ItemType;
    out.Shape = static_cast<std::int32_t>(it->Shape);
    out.nEquipStep = it->nEquipStep;
    out.sSuitID = it->sSuitID;
    return true;
  }
  std::string GetCustomItemName(const TUserItem& item) const override { return item.GetSGName(); }
  void ReturnMakeIndex(const TUserItem&) override {}  // the registry keeps no reusable numbers
  bool FindWeaponLv(const std::string& key, TWeaponLv& out) const override {
    auto t = ItemSideTables().WeaponLvList.Get();
    auto it = t->find(key);
    if (it == t->end()) return false;
    // The iterator points into the table behind t, so the entry is copied out while t is still
    // held.
    out = it->second;
    return true;
  }
};

class TItemDropHost final : public IDropItems {
 public:
  bool CopyToUserItemFromName(const std::string& sName, TUserItem& item) override {
    const TItemMagange* m = ItemManager();
    return m && m->CopyToUserItemFromName(sName, item, true);
  }
  std::string GetStdItemName(std::int32_t wIndex) override {
    const TItemMagange* m = ItemManager();
    return m ? m->GetStdItemName(wIndex) : std::string();
  }
  std::int32_t CalcStepGroup(const TUserItem& item) override {
    const TItem* it = Std(item);
    // The step comes from the item's own type; an item whose type isn't found counts as group 0.
    return it ? it->CalcStepGroup(it->nEquipStep, true) : 0;
  }
  std::int32_t StdOverLap(const TUserItem& item) override {
    const TItem* it = Std(item);
    return it ? it->nOverLap : 0;
  }
  void RandomUpgradeItem(TUserItem& item, std::int32_t nKind) override {
    // An item whose type isn't found is left as it is, and the caller is not told.
    if (const TItem* it = Std(item)) it->RandomUpgradeItem(&item, nKind);
  }
  void RandomUpgradeItemEx(TUserItem& item, std::int32_t nKind) override {
    if (const TItem* it = Std(item)) it->RandomUpgradeItemEx(&item, nKind);
  }
  // The drop sets of the service (none before the start: every item drops).
  bool CanDrop(std::int32_t ItemId) override {
    TDropSetMgr* m = DropSetMgr();
    return !m || m->CanDrop(ItemId);
  }
  void SetDropSet(std::int32_t ItemId) override {
    if (TDropSetMgr* m = DropSetMgr()) m->SetDropSet(ItemId);
  }

 private:
  // Null means no manager or no such type, and each caller picks its own fallback. The pointer
  // belongs to the manager, so it is used within the call and not stored.
  static const TItem* Std(const TUserItem& item) {
    const TItemMagange* m = ItemManager();
    return m ? m->GetItem(item.GetwIndex()) : nullptr;
  }
};

}  // namespace

IItemHelperHost& ItemHelperHost() {
  // Built on the first call and kept until the process ends, so WireItemParts can hand out its
  // address before the item manager exists.
  static TItemHelperHost host;
  return host;
}

IDropItems& ItemDropHost() {
  static TItemDropHost host;
  return host;
}

}  // namespace quarn
