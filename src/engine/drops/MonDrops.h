#pragma once
// What a dying monster leaves behind: items for its m_ItemList and gold for
// its m_nGold, chosen by the classic or the configured drop system. Runs on
// the world thread of the monster's map; the random source is injected.
#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/drops/MonDropTables.h"
#include "foundation/records/UserItem.h"

namespace quarn {

struct IVarActor;
class TEngineRegistries;

// Uniform integers 0 .. n-1 (0 for n <= 0).
using TDropRandom = std::function<std::int32_t(std::int32_t n)>;

struct TDropSettings {
  std::int32_t nMonItemMode = 0;        // 0 automatic, 1 classic, 2 configured
  std::int32_t nGlobalMonDropRate = 1;  // divisor of every chance; never below 1
  std::uint8_t nMonDropType = 0;        // classic plain lines: 0 chance, 1 drop points
  std::array<std::int32_t, 6> arrMonEquipAddValueRate{70, 30, 5, 5, 5, 5};
  // The divisor as scripts change it while the server runs (read at every
  // drop pass); a value below 1 is refused (logged) and nGlobalMonDropRate
  // serves. Empty: nGlobalMonDropRate alone.
  std::function<std::int32_t()> LiveGlobalMonDropRate;
  // When set, refills the drop mode, the plain-line type and the add-value
  // chances at each drop pass from the live settings (a console edit is in
  // force at once). Empty: the values above serve.
  std::function<void(TDropSettings&)> Live;
};

// The monster that dies, as the drop pass sees it; the death code moves
// Items into m_ItemList and adds Gold to m_nGold afterwards.
struct TDropMonster {
  std::string sCharName;
  std::int32_t nDropSet = 0;
  // Its map's AddValueRate, or nullptr when it is not on a map.
  const std::array<std::int32_t, 6>* pMapRate = nullptr;
  void* pObject = nullptr;  // the monster, passed on to script labels
  // Results.
  std::vector<std::unique_ptr<TUserItem>> Items;
  std::uint64_t nGold = 0;
};

// The killer (its experience hitter or that one's master).
class IDropKiller {
 public:
  virtual ~IDropKiller() = default;
  virtual bool IsPlayer() const = 0;  // a valid player
  virtual std::int32_t KillMonDropRate() const = 0;  // m_nKillMonDropRate
  virtual std::int32_t MonDropRate() const = 0;      // uAbil.m_nMonDropRate
  virtual std::int32_t DropPoint() const = 0;        // uAbil.m_DropPoint
  virtual std::int32_t Level() const = 0;
  virtual std::string PickDropItemName() const = 0;
  virtual void SetPickDropItemName(const std::string& s) = 0;
  virtual void SetTempBoolean(bool b) = 0;  // m_qfTempBoolean
  // FuncNpcCall(label, false, [name, monster]) read as a flag.
  virtual bool FuncNpcCall(const std::string& sLabel, const std::string& sName, void* pMonster) = 0;
  // The killer for variable names and formulas.
  virtual IVarActor* VarActor() = 0;
};

// What the drops need of the item tables and the drop-set waits.
class IDropItems {
 public:
  virtual ~IDropItems() = default;
  // Fills an item from the standard item of that name (virtual make index);
  // false when there is none.
  virtual bool CopyToUserItemFromName(const std::string& sName, TUserItem& item) = 0;
  virtual std::string GetStdItemName(std::int32_t wIndex) = 0;
  // The standard item's CalcStepGroup(nEquipStep, true), 0 to 5.
  virtual std::int32_t CalcStepGroup(const TUserItem& item) = 0;
  virtual std::int32_t StdOverLap(const TUserItem& item) = 0;  // the standard item's nOverLap
  virtual void RandomUpgradeItem(TUserItem& item, std::int32_t nKind) = 0;
  virtual void RandomUpgradeItemEx(TUserItem& item, std::int32_t nKind) = 0;
  virtual bool CanDrop(std::int32_t ItemId) = 0;      // G_DropSetMgr
  virtual void SetDropSet(std::int32_t ItemId) = 0;   // G_DropSetMgr
};

// The process's item tables for the drops, installed by the item layer at
// start-up (nullptr until then).
void SetDropItemsHost(IDropItems* host);
IDropItems* DropItemsHost();

class TMonDrops {
 public:
  TMonDrops(const TEngineRegistries* registries, IDropItems* items, TDropRandom random);

  // A settings copy; a divisor below 1 is refused with a warning (false) and
  // the current value is kept, so no chance is ever divided by it.
  bool SetSettings(const TDropSettings& s);
  const TDropSettings& Settings() const { return m_Set; }
  void SetMonItemList(std::shared_ptr<const TMonItemExTable> t);
  std::shared_ptr<const TMonItemExTable> MonItemList() const { return std::atomic_load(&m_MonItemList); }
  // The clock of the configured rows' windows and of drop points (tests).
  void SetClock(std::function<std::int64_t()> unixNow, std::function<std::tm()> localNow);

  bool IsUseNewItemDrop() const;
  // Classic system; always true.
  bool MonGetRandomItems(TDropMonster& mon, IDropKiller* hiter);
  // Configured system.
  void MonGetRandomItemsEx(TDropMonster& mon, IDropKiller* hiter);
  static std::int32_t GetMapValueRate(const std::array<std::int32_t, 6>* envir, std::int32_t nLv);

 private:
  struct TPass;
  bool RatedChance(std::int32_t& P, IDropKiller* hiter) const;
  // The divisor of this pass: the live value when it is 1 or more.
  std::int32_t GlobalDropRate() const;
  void AddNewItem(TPass& pass, const std::string& sItemNameEx, const std::string& sCallFunc, std::int32_t iCount);
  std::unique_ptr<TUserItem> MakeDropItem(TPass& pass, const std::string& name);
  bool CallVeto(TPass& pass, const std::string& sLabel, const std::string& name);
  bool CalcItemDrop(TPass& pass, const TMonItemDetail& row);
  std::int32_t Rnd(std::int32_t n) const;

  const TEngineRegistries* m_Registries;
  IDropItems* m_Items;
  TDropRandom m_Random;
  TDropSettings m_Set;
  // The drop mode, plain-line type and add-value chances in force now.
  struct TLiveDrop {
    std::int32_t nMonItemMode = 0;
    std::uint8_t nMonDropType = 0;
    std::array<std::int32_t, 6> arrMonEquipAddValueRate{};
  };
  TLiveDrop LiveDrop() const;
  std::shared_ptr<const TMonItemExTable> m_MonItemList;
  std::function<std::int64_t()> m_UnixNow;
  std::function<std::tm()> m_LocalNow;
};

}  // namespace quarn
