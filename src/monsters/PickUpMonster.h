#pragma once
// The pick-up monster (race 216, kind 88): a harmless pet that walks to the
// ground items its master's automatic pick-up lists (RM_MON_PICKITEM) and,
// standing on one, tells the master to take it (RM_PLAY_PICKITEM). Between
// jobs it follows the master and jumps to it when left behind.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "monsters/Monster.h"

namespace quarn {

class TCellItem;

struct TMonPickUpItemInfo {
  std::int32_t nMapItemMakeIndex = 0;
  std::int32_t nX = 0, nY = 0;
  bool bIsJP = false;
  std::int32_t nEquipStep = 0;
  std::int64_t nDleteTick = 0;
  std::int32_t nNeedDelete = 0;
  std::int64_t nMakeIndex = -1;  // the map item's identity; -1: first item on the cell
  std::string sMapItemMakeIndex;
  const std::string& GetMapItemMakeIndex() const { return sMapItemMakeIndex; }
};

class TPickUpMonster : public TMonster {
 public:
  static constexpr std::int32_t kRace = 216;
  // The most targets kept; further ones are not listed until room is made.
  static constexpr std::size_t kMaxPickEntries = 50;
  static constexpr std::int64_t kEntryLifeMs = 30000;
  static constexpr std::int64_t kCheckListMs = 5000;

  explicit TPickUpMonster(std::int32_t nRace = kRace);
  ~TPickUpMonster() override;

  void Run() override;
  bool CondGotoMaster() override { return true; }
  std::int64_t GetBBGoMasterTime() override;
  // RM_MON_PICKITEM / RM_MON_ClearPICKITEM.
  void PickUpMonItems(const std::string& sList, bool boClear) override;

  void AddMonItemList(const std::string& sItemList);
  void ClearMonItemList() { m_PIckItemList.clear(); }
  void BeforeJumpToMaster() override { ClearMonItemList(); }
  void CheckMonItemList();
  bool MonPickUpItems();

  std::int32_t m_nLostRange = 15;
  std::int64_t m_CheckItemTick = 0;
  std::vector<TMonPickUpItemInfo> m_PIckItemList;  // newest last
  bool m_NeedCheckList = false;
  std::int32_t m_PickUpMode = 0;

 private:
  TCellItem* FindGroundItem(std::int32_t x, std::int32_t y, std::int64_t nID) const;
  // The walk step of a tick (step 4 of the run); false: the tick stops.
  bool FollowStep();
};

}  // namespace quarn
