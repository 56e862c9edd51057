#pragma once
// The player's state for wearing and using items, the action intervals and
// the show effects. Kept free of the item and creature headers.
//
// Threads: the world thread of the player's map.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Clock.h"

namespace quarn {

// One item on a player's stall: the item object by its identity text, and
// the price of the whole stack in a currency.
struct TStallInfo {
  std::string sItemGuid;
  std::int32_t nPrice = 0;
  std::uint8_t nGoldType = 0;
};

class TUserItem;

// One look override of an item (GetUserItemLooks).
struct TUserItemLooks {
  std::int64_t nMakeIndex = 0;
  std::int32_t nLooks = 0;
  std::int32_t nEffect = 0;
};

// The foot effect that a script sets (ReFreshPlayEff).
struct TPlayerShowEff {
  std::int32_t nFootID = 0, nTotleTime = 0, nPerTime = 0, nTransparent = 0, nColor = 0;
  bool bSelf = false;
};

struct TPlayUseFields {
  // ---- wearing ----
  std::vector<TUserItemLooks> m_UserItemLooks;
  std::string m_sLastTakeOnItemName, m_sLastTakeOffItemName;
  std::string m_TakeItemName;      // the item the running take-on/off hook is about
  std::int32_t m_CurrItemPos = 0;  // its slot
  bool m_TakeOffToBag = false;     // a hero's swapped-out item went to the hero's bag
  // ---- using ----
  bool m_boCanUseItem = true;          // a script may forbid every item use
  Tick m_UseSJItemTick = 0;            // end of the special item cool-down
  TUserItem* m_CurEatItem = nullptr;   // the item whose script runs
  std::int32_t m_UsedUpMed = 0;        // the last potion slot the client reported empty
  // ---- trade offer and stall (the trade handlers fill them) ----
  std::vector<std::string> m_DealItemList;  // identity texts of the offered items
  bool m_boCanDealEX = true;  // the player accepts trades
  std::vector<TStallInfo> m_StallList;      // the stall's goods in the order they were put up
  // ---- recommended equipment ----
  std::vector<std::string> m_BetterEquipList, m_TempBetterEquipList;
  std::string FBetterEquip;
  // ---- action intervals (CalcSpeed) ----
  std::uint32_t m_dwWalkIntervalTime = 0, m_dwRunIntervalTime = 0, m_dwHitIntervalTime = 0,
                m_dwMagicHitIntervalTime = 0;
  // The intervals to restore when a slowing curse ends.
  std::uint32_t m_dwWalkIntervalTimeold = 0, m_dwRunIntervalTimeold = 0, m_dwHitIntervalTimeold = 0;
  std::int32_t m_boRefConfigToGate = 0;
  // ---- show effects ----
  TPlayerShowEff PlayerShowEff;
  std::int32_t m_PhantomValue = 0;  // phantom transparency shown to others; 0: none
};

}  // namespace quarn
