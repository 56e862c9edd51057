#pragma once
// Item reclaiming (`G_ReclaimMgr`): the table of Data\cfg_reclaim.xls that
// names, per item definition, what one piece pays back, with the client
// copy "cfg_reclaim"; the reclaim of bag items by hand, by kind and
// automatically, and the bag-sell selection.
//
// A load builds the whole table aside and publishes it only when the sheet
// read cleanly (a missing file, a repeated or non-positive index keeps the
// table and copy in use); readers never lock, the replaced table is
// released 30 s later. Requests run on the player's world thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace quarn {

class TPlayObject;

inline constexpr const char* kReclaimFile = "cfg_reclaim.xls";
inline constexpr const char* kReclaimLabel = "cfg_reclaim";
// A bag-sell selection request names at most this many items.
inline constexpr std::size_t kMaxBagSellSelect = 20;
// A reclaim of more items than this hands the bag's removals the batch
// refresh modes (1, and 2 for the last).
inline constexpr std::size_t kReclaimBatchFrom = 30;

struct TReclaim {
  std::int32_t nIdx = 0;
  std::string sName;
  std::uint16_t nMoneyType = 0;
  std::int32_t nMoneyCnt = 0;
  std::int32_t nType = 0;
  std::int32_t nBind = 0;
  std::int32_t nMode = 0;  // 0 simple payout, 1 award lines, other: taken for nothing
  std::int32_t nLevel = 0;
  std::string sAward;  // the award text as written
  std::vector<std::string> SAwardList;      // "id#count#bind#var#threshold#weight"
  std::vector<std::string> SConditionList;  // "awardId#var#minimum"
};

class TReclaimMgr {
 public:
  struct TTable {
    std::unordered_map<std::int32_t, TReclaim> m_List;
    std::vector<std::string> m_MoneyTypeList;  // distinct price currencies as texts, first seen first
  };

  TReclaimMgr();
  ~TReclaimMgr();
  TReclaimMgr(const TReclaimMgr&) = delete;
  TReclaimMgr& operator=(const TReclaimMgr&) = delete;

  // Reads the sheet (when reclaiming is on); the rows scanned, or -1.
  int LoadConfig();
  // Publishes a whole table (the old one is released 30 s later).
  void Publish(std::unique_ptr<TTable> t);
  const TTable& Table() const { return *m_cur.load(std::memory_order_acquire); }
  const TReclaim* Find(std::int32_t nIdx) const;

  // ActionType 0: avParam1 lists text make indexes joined by "#"; 1: a
  // comma list of reclaim kinds.
  void ClientReClaimItems(TPlayObject& avCret, const std::string& avParam1, std::int32_t ActionType);
  void ClientSelectBagSell(TPlayObject& avCret, std::int32_t avParam1, std::int32_t avParam2, std::int32_t avParam3,
                           const std::string& str);
  void GetSelecBagSellItem(TPlayObject& avCret, std::string& avStr1, std::string& avStr2);
  void SelectBagSell(TPlayObject& avCret, const std::string& avParam1, std::int32_t avJp, std::int32_t avJewelry);
  void TakeBagSellItem(TPlayObject& avCret, const std::string& avParam1);
  void ActionOfSelectBagSell(TPlayObject& avCret, const std::string& avParam1, std::int32_t avJp,
                             std::int32_t avJewelry);
  void ActionOfTakeBagSellItem(TPlayObject& avCret, const std::string& avParam1) { TakeBagSellItem(avCret, avParam1); }

  // The award text of one reclaimed piece (nMode 1): fixed awards and at
  // most one weighted award, each "id#count#bind|".
  std::string AwardText(TPlayObject& avCret, const TReclaim& r) const;

 private:
  // Pays a mode-1 (or other) row: takes the stack, then every award line;
  // false when the stack stayed (no room for the item awards).
  bool SubTakeBagSellItemEx(TPlayObject& avCret, const std::string& sMakeIndex, const std::string& sAward,
                            std::int32_t nPieces, std::int32_t opflag, const std::string& sLog);

  void PublishLocked(std::unique_ptr<TTable> t);

  std::atomic<const TTable*> m_cur{nullptr};
  std::unique_ptr<TTable> m_own;
  std::mutex m_writeMu;
};

// The process's manager, made and freed with the managers of the service start.
TReclaimMgr* ReclaimMgr();
void SetReclaimMgr(TReclaimMgr* m);
void CreateReclaimMgr();
void FreeReclaimMgr();

// The rows of the player's dispatch (CM_RECLAIM, CM_SelectBagSell,
// CM_OPENBAGSELL) and the automatic reclaim step.
void InstallPlayerReclaimRows();

}  // namespace quarn
