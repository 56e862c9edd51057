#pragma once
// TBagt: the items a player or a hero carries without wearing them, the
// items he laid into his item boxes (position = the box's number) and into
// the trade window (position 101). The bag owns every instance in it.
//
// Threads: the owner's world thread runs almost every call; the log-on fill
// and the trading worker's client list run elsewhere, so every walk and
// every change of the list holds the bag's re-entrant lock.
//
// On the cross server the routines that would take items out of the bag
// (takers, deleters, sorting, timers, the death drop, clearing, upgrade
// materials) are refused before anything moves; adding still works there
// (never stacking).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "config/fields/ClientSetFields.h"  // kMaxBagSize
#include "foundation/wire/idents/GameEnums.h"
#include "items/bag/BagOwner.h"

namespace quarn {

class TItem;
class TSDList;
class TUserItem;
class TMailSender;

// Positions (btWhere).
inline constexpr std::int8_t kBagWherePlain = -1;
inline constexpr std::int8_t kBagWhereDeal = 101;
// The reason of every whole removal that a take or merge makes.
inline constexpr const char* kDelByMakeIndex = "11唯一ID删除";

// CheckDura: compares a durability with a value by a one-character mode.
bool CheckDura(std::int32_t Dura, char cMode, std::int32_t Value);
// Durability in thousands, rounded to nearest, halves to even.
std::int32_t DuraInThousands(std::int32_t dura);
// A stack count as pieces: 0 is one piece.
inline std::int32_t StackPieces(std::int32_t n) { return n < 1 ? 1 : n; }

// Where mail for items that find no room goes (the user engine's sender);
// none: no mail, such items go to the owner's feet. Installed at start-up.
void SetBagMailSource(std::function<TMailSender*()> source);
void SetBagMailSender(TMailSender* sender);
// The installed sender (nullptr: none).
TMailSender* BagMailSender();

// Which drop origin a grant records: TDropItemType of the protocol
// constants (foundation/wire/idents/GameEnums.h).

class TBagt {
 public:
  explicit TBagt(IBagOwner* owner);
  ~TBagt();
  TBagt(const TBagt&) = delete;
  TBagt& operator=(const TBagt&) = delete;

  // ---- the list ----
  std::recursive_mutex& ListLock() const { return m_Lock; }
  std::int32_t Count() const;
  std::int32_t GetCount() const { return Count(); }
  bool BoNeedCheckBag() const { return m_BoNeedCheckBag; }
  void SetBoNeedCheckBag(bool v) { m_BoNeedCheckBag = v; }
  bool BoBagCountDown() const { return m_BoBagCountDown; }
  // The entries (hold ListLock() while reading).
  const std::vector<std::unique_ptr<TUserItem>>& BagItemList() const { return m_ItemList; }
  // The owner's bag size: m_nAdvBagSize, for a hero his level's size.
  std::int32_t BagSize() const;

  // ---- adding an existing instance ----
  // Stacks onto partners and appends the rest when there is room. True when
  // the instance was taken whole (`item` is then null or still the bag's
  // entry... see below); false leaves `item` with the caller carrying the
  // pieces that found no place. On true `item` is released to the bag.
  bool AddItem(std::unique_ptr<TUserItem>& item, std::int32_t nType);
  // Appends without stacking when there is room; false keeps `item`.
  bool AddItemEx(std::unique_ptr<TUserItem>& item);

  // ---- look-ups (the instance stays the bag's) ----
  TUserItem* GetItems(const std::string& avMakeIndex) const;
  TUserItem* GetItems(std::int32_t StdMode, std::uint8_t Shape, std::int32_t Dura) const;
  TUserItem* GetItemsByIdx(std::int32_t nIdx) const;
  TUserItem* GetItemsByStdName(const std::string& avStdName, std::uint8_t btType = 0) const;
  void GetItemsListByName(std::vector<TUserItem*>* list, const std::string& avStdName,
                          std::uint8_t btType = 0) const;
  TUserItem* GetOkBoxItems(const std::string& avMakeIndex, std::int8_t btWhere) const;
  bool FindDealItems(const std::string& avMakeIndex) const;
  TUserItem* GetItemByIndex(std::int32_t iIndex) const;
  std::int64_t GetItemCount(std::int32_t Index, std::uint8_t btType, std::int32_t ATakeType) const;
  std::int64_t GetItemCount(const std::string& sName, std::uint8_t btType, std::int32_t ATakeType) const;
  std::int64_t GetItemCountDura(std::int32_t Index, std::int32_t Dura, char cMode) const;
  std::int32_t GetItemDuraCount(const std::string& sItemName, std::int32_t sCheckType) const;
  std::int64_t GetJewCnt() const;
  TUserItem* GetJuLingItems() const;
  bool CheckItemIdx(std::int32_t nItemIdx, std::int32_t nCheckCount) const;
  bool QuestCheckItem(const std::string& sItemName, std::int64_t nCount, std::uint8_t btJipin) const;
  std::int64_t RecalcBagWeight() const;

  // ---- taking (pieces taken) ----
  std::int32_t TakeItem(std::int32_t nCount, const std::string& sName, const std::string& sChrName,
                        std::uint8_t btJp, TBaseObject* OperateObj, const std::string& sSaveVar,
                        std::int32_t nColor);
  std::int32_t TakeItem(std::int32_t nCount, std::int32_t nIndex, std::uint8_t btJp, std::int32_t Dura,
                        char cMode, TBaseObject* OperateObj, std::int32_t nColor);
  std::int32_t NewTakeItem(std::int32_t nCount, std::int32_t nIndex, const std::string& sLogMsg,
                           std::int32_t& notBind);
  std::int32_t TakeStateItem(const std::string& sName, std::int32_t nState, std::int32_t nTakeCount,
                             TBaseObject* OperateObj);
  std::int32_t TakeDuraItem(const std::string& sName, std::int32_t DuraType, std::int32_t nTakeCount,
                            TBaseObject* OperateObj);
  bool TakeItemEx(const std::string& avMakeIndex, std::int32_t nCount, TBaseObject* OperateObj,
                  std::int32_t opflag, const std::string& sLog);
  bool TakeItemEx(const std::string& avMakeIndex, std::int32_t nCount, const std::string& sLog) {
    return TakeItemEx(avMakeIndex, nCount, nullptr, 0, sLog);
  }
  // Spends durability of an amulet or powder; false when nothing was spent.
  bool UseAmulet(std::int32_t nCount, const std::string& lvMakeIndex);

  // ---- deleting one instance ----
  // `out` (when given) receives the instance when btDispose is 0.
  bool DelItem1(const std::string& avMakeIndex, std::uint8_t btDispose, bool boSendToClient,
                const std::string& sSaveVar, std::int32_t nType, bool avNeedMakeindex, std::int32_t reflash,
                const std::string& sLog, std::unique_ptr<TUserItem>* out = nullptr);
  // The short form: the instance goes to the caller.
  std::unique_ptr<TUserItem> DelItem1(const std::string& avMakeIndex, const std::string& sLog);
  bool DelItem2(const std::string& avMakeIndex, const std::string& sName, std::uint8_t btDispose,
                bool boSendToClient, const std::string& sSaveVar, bool avNeedMakeindex, const std::string& sLog,
                std::unique_ptr<TUserItem>* out = nullptr);
  std::unique_ptr<TUserItem> DelItembyStdName(const std::string& sName, const std::string& sSaveVar);
  bool DelBoxItem(const std::string& avMakeIndex, std::uint8_t btDispose, bool boSendToClient,
                  const std::string& sSaveVar, bool avNeedMakeindex, std::unique_ptr<TUserItem>* out = nullptr);
  bool DealDelItem(const std::string& avMakeIndex, std::uint8_t btDispose, bool boSendToClient,
                   const std::string& sSaveVar, bool avNeedMakeindex, std::unique_ptr<TUserItem>* out = nullptr);

  // ---- upkeep ----
  void DoSort();
  void CheckCountDownItems();
  bool CountDown(std::int32_t nCnt, bool bLogout);
  void Makesave(TSDList& avData) const;
  void initBag(const TSDList& avData);
  // The plain bag's items as a JSON array of client item objects, each
  // keyed by the owner's user id (on the cross server that key finds a
  // visitor's item extras).
  std::string ToClient() const;
  std::string ToClient_Buffer(std::int32_t& avTotalCnt, std::int32_t& avFrom, std::int32_t avCnt) const;
  void LoopBagItems(const std::string& sCallFunc, const std::string& sVarNameOfId,
                    const std::string& sVarNameOfName, const std::string& sVarNameOfCount,
                    const std::string& sVarNameOfColor, const std::string& sVarNameOfFlag,
                    const std::string& sVarNameOfJp, const std::string& sVarNameOfDura, void* Npc);
  void Clear();

  // ---- death drop ----
  // DelList receives "name" and the text make index of each item that left
  // by dropping or by the map's vanish rule.
  void DropItem(TBaseObject* ItemOfCreat, bool boDropall,
                std::vector<std::pair<std::string, std::string>>& DelList, bool disappear);
  void DropItemOfOffLine();

  // ---- grants and upgrade materials ----
  void AddIndexItem(std::int32_t nIdx, std::int32_t nCount, std::int32_t nBindState, TDropItemType bItemForm);
  void TakeUpgradeMaterials(std::int32_t avParam2, const std::string& avParam3, const std::string& avParam4,
                            const std::string& avParam5, const std::string& avParam6, std::uint8_t& btDc,
                            std::uint8_t& btSc, std::uint8_t& btMc, std::int32_t& btDura,
                            std::uint16_t& btQuality);

  IBagOwner* Owner() const { return m_baseObj; }

  // The last resort of an item that must not be lost: appended even to a
  // full bag (no hook, no message; the caller tells the client).
  void ForceAppend(std::unique_ptr<TUserItem> item);

 private:
  bool OwnerValid() const;
  static constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);
  // Where this very entry stands now (a script may have changed the list);
  // kNoEntry when it left.
  std::size_t FindEntry(const TUserItem* p, std::int64_t makeIndex) const;
  struct TTakeRule;
  std::int32_t TakeCount(std::int32_t nCount, const TItem& std, const TTakeRule& rule);
  // Entry pieces of a count-taker: removes entry i, tells the client and
  // returns the instance.
  std::unique_ptr<TUserItem> RemoveAt(std::size_t i);
  void AddCounter(const std::string& sSaveVar);
  void LogItem(std::int32_t nIdent, const TUserItem& item, std::int32_t nItemIdx, std::int64_t nCount,
               const std::string& sReason, const std::string& sMakeIndex, TBaseObject* related) const;
  // The walk of the deleters: from the last entry, the first that matches.
  template <class Match>
  bool DeleteOne(Match match, bool counterAnyBind, const std::string& sSaveVar, bool logIt, const std::string& sLog,
                 const std::string* logMakeIndex, bool sendToClient, std::int32_t nType, std::int32_t reflash,
                 std::uint8_t btDispose, bool avNeedMakeindex, std::unique_ptr<TUserItem>* out);
  // An item that found no place: mailed when allowed, else at the owner's feet.
  void PlaceOverflow(std::unique_ptr<TUserItem> item, const char* why);
  void GrantOne(std::unique_ptr<TUserItem> item, const TItem& std, std::int64_t nLogCount);
  bool TimerRuns(const TUserItem& item, bool bLogout) const;
  // A whole removal of this very entry (client told, "11唯一ID删除" logged,
  // the instance freed, its make index retired).
  bool DelEntry(const TUserItem* entry);
  // What the walks test first, one per entry, in step with m_ItemList: the
  // walks read a compact array instead of every instance. An entry whose
  // text changed in place is still found: GetItems falls back to the texts
  // unless no keyed text changed since they were all read (m_KeysEpoch).
  struct TBagKey {
    std::int32_t wIndex = 0;
    std::int32_t bind = 0;   // additional value 1
  };
  static TBagKey KeyOf(const TUserItem& item);
  void Append(std::unique_ptr<TUserItem> item);

  IBagOwner* m_baseObj;
  mutable std::recursive_mutex m_Lock;
  std::vector<std::unique_ptr<TUserItem>> m_ItemList;
  mutable std::vector<TBagKey> m_Keys;
  mutable std::vector<std::uint64_t> m_TextKeys;  // hash of each entry's text make index
  // One bit per text key value of some entry (and perhaps of entries gone):
  // a clear bit answers a miss without a walk.
  static constexpr std::size_t kTextBitWords = 16;
  mutable std::uint64_t m_TextBits[kTextBitWords] = {};
  void NoteTextKey(std::uint64_t h) const { m_TextBits[(h >> 6) % kTextBitWords] |= std::uint64_t{1} << (h & 63); }
  bool MayHoldText(std::uint64_t h) const {
    return (m_TextBits[(h >> 6) % kTextBitWords] >> (h & 63)) & 1;
  }
  void RebuildTextBits() const;
  // MakeIndexTextEpoch() when every text key was last read from its entry.
  mutable std::uint64_t m_KeysEpoch = ~std::uint64_t{0};
  bool m_BoNeedCheckBag = true;
  bool m_BoBagCountDown = false;
};

}  // namespace quarn
