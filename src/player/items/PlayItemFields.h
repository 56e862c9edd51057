#pragma once
// The player's item handling state: the bag handle, the item being added,
// the remembered pick/drop item, the money markers, the trade guard's
// fields, the automatic pick-up settings and the shop counters' calendar.
// Kept free of the item and creature headers.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/wire/ObjIdent.h"
#include "player/PlayScriptAtts.h"

namespace quarn {

class TPlayObject;
class TUserItem;
struct TUserCollimator;

// One card of an opened treasure box.
struct TBoxCard {
  std::int32_t nId = 0;
  std::int32_t nCount = 0;
  std::int32_t nRate = 0;
  bool boJia = false;  // a decoy: shown, never drawn
};
inline constexpr int kBoxCardCount = 9;
// The treasure box the player opened last: card 0 is the prize.
struct TPlayLastBoxData {
  std::int32_t nBoxId = 0;  // 0 or below: none; -1 once collected
  std::int32_t nCanCount = 0;
  std::int32_t nReOpenCount = 0;
  std::array<TBoxCard, kBoxCardCount> RandomItems{};
};

// The player as the owner of its bag (TBagt), behind a small handle.
struct TPlayBag;
struct TPlayBagDelete {
  void operator()(TPlayBag* p) const;
};
using TPlayBagPtr = std::unique_ptr<TPlayBag, TPlayBagDelete>;
// Made with the player (only stores the player; safe during its construction).
TPlayBagPtr MakePlayBag(TPlayObject* owner);

inline constexpr int kItemBoxCount = 100;
// The client's automatic pick-up settings are held within these ceilings.
inline constexpr std::int32_t kAutoPickAreaMax = 8;        // cells
inline constexpr std::int32_t kAutoPickRunDelayMin = 500;  // milliseconds

struct TPlayItemHandFields {
  TPlayItemHandFields();
  ~TPlayItemHandFields();
  TPlayItemHandFields(const TPlayItemHandFields&) = delete;
  TPlayItemHandFields& operator=(const TPlayItemHandFields&) = delete;

  // ---- the item being added (scripts read these while the hooks run) ----
  std::int32_t m_nAddItemIdx = 0;
  std::string m_nAddItemMakeIndex;
  std::string m_sAddItemName;
  bool m_bobagChange = false;
  std::string m_nToBagItemMakeIndex;  // the last item put into the bag
  std::string m_sToBagItem;           // its serialised form
  std::array<std::unique_ptr<TUserItem>, kItemBoxCount> m_BoxItemArr;
  std::uint8_t m_btAddBoxItemIndex = 0;
  std::uint8_t m_btCurrBoxItemIndex = 0;  // the box slot whose item the dialog shows

  // ---- script-made attributes and looks (not saved) ----
  TScriptAttList m_ScriptAttList;
  // Per-item look overrides (make index text, shape, looks).
  struct TItemChgFeatureInfo {
    std::string ItemIndex;
    std::int32_t nShape = 0;
    std::int32_t nLooks = 0;
  };
  std::vector<TItemChgFeatureInfo> m_ChgFeartureList;

  // ---- the remembered pick/drop item ----
  std::int32_t m_nPickDropItemStdMode = 0, m_nPickDropItemShape = 0, m_nPickDropItemAniCount = 0,
               m_nPickDropItemLooks = 0, m_nPickDropItemDura = 0, m_nPickDropItemDuraMax = 0,
               m_nPickDropItemIndex = 0, m_nPickDropItemColor = 0;
  std::string m_nPickDropItemMakeIndex;
  TObjNodeInfor m_CurPickItemStru;
  TObjNodeInfor m_LinkPickItemStru;

  // ---- money markers (read by "@MoneyChange" scripts) ----
  std::uint64_t m_OldMoney = 0;
  std::uint64_t m_CurrMoney = 0;

  // ---- trade (the trade handlers set these) ----
  bool m_boDealing = false;
  Tick m_DealLastTick = 0;

  // ---- the protective (QiDao) pieces at stake in the current death: how
  // many may be lost, how many are worn, how many were lost ----
  std::uint16_t m_DieDropQidaoMaxNum = 0, m_DieHaveQidaoNum = 0, m_DieDropQidaoNum = 0;

  // ---- the last scattered item, for the map events ----
  std::string m_sScatterItemName;
  std::int32_t m_nScatterItemX = 0, m_nScatterItemY = 0;

  // ---- automatic pick-up ----
  std::int32_t m_AutoPickItemsFlag = 0;
  std::int32_t m_AutoPickMode = 0;
  std::int32_t m_MonAutoPickMode = 0;
  std::int32_t m_AutoPickMapArea = kAutoPickAreaMax;
  std::int32_t m_AutoPickRunDelay = kAutoPickRunDelayMin;
  Tick m_AutoPickRunTick = 0;
  bool m_AutoPickItemStart = false;
  std::vector<std::string> m_FilterUnPickList;

  // ---- the warehouse and the timed items of bag and warehouse ----
  bool m_BoCheckStore = true;        // the warehouse changed: look for timed items again
  bool m_BoStoreCountDown = false;   // the warehouse holds a timed item
  std::string m_sExpiredItemName;    // the definition name of the item that expired last
  Tick m_dwItemSecondTick = 0;       // the last one-second countdown pass
  // The one-second pass counts the warehouse's timed items here and writes
  // an item's remaining time into it when the client must hear of it, when
  // it runs out, and before anything else reads or changes the warehouse
  // (TPlayObject::SettleStorageCountDown; the list announces its changes).
  // Valid while m_StoreTimersOn; in list order.
  struct TStoreTimer {
    TUserItem* item = nullptr;
    std::uint32_t pos = 0;      // its position in the warehouse list
    std::int32_t left = 0;      // the remaining time counted so far
    std::int32_t written = 0;   // what the item holds
  };
  std::vector<TStoreTimer> m_StoreTimers;
  const void* m_StoreTimersTables = nullptr;  // the item tables they were judged by
  bool m_StoreTimersOn = false;

  // ---- treasure boxes ----
  TPlayLastBoxData m_LastBoxData;

  // ---- reclaiming and bag selling ----
  std::vector<std::string> m_SelectBagSellList;      // make indexes chosen for selling
  std::vector<std::string> m_TempSelectBagSellList;  // the request being applied
  std::string FSelectBagSell;       // the chosen make indexes, joined by ","
  std::string FSelectBagSellMoney;  // per chosen item "currency#amount", joined by "&"
  bool m_boAutoRec = false;         // reclaim automatically when the bag runs full
  std::string m_boItemStep;         // the reclaim kinds of the automatic reclaim (comma list)
  std::int32_t m_nRecTime = 0;      // its interval (ms)
  std::int32_t m_nRecCount = 0;     // free cells at or below which it reclaims
  Tick m_dwAutoTick = 0;

  // ---- aimed items and the upgrade dialog ----
  std::unique_ptr<TUserCollimator> m_UserCollimator;  // the open aim (null: none)
  std::string m_OkItemIndex;                          // the item handed to the upgrade dialog

  // ---- small requests ----
  std::uint8_t m_AIOperation = 0;     // 0 none, 1 fight, 2 automatic move
  bool m_AllowSkillRelieve = true;    // accepts revival by a skill
  std::string m_sUserStateName;       // whose treasures this player looks at

  // ---- shop counters: the day and week last seen by the tick ----
  Tick m_dwShopVarTick = 0;
  std::int32_t m_nShopVarDay = -1;
  std::int32_t m_nShopVarWeek = -1;
};

}  // namespace quarn
