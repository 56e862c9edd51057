#pragma once
// What the bag needs of its owner (a player or a hero) beyond the creature
// itself: its bag size, the client messages of bag changes, the trade and
// stall tests, script labels and variables, and the hand-over of new items
// (AddItemToBag). The player layer implements it on its player and hero
// objects; the bag reaches the creature's fields through OwnerObject().
// Also the item log of the bag's routines, through a narrow interface.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarn {

class TBaseObject;
class TItem;
class TUserItem;
struct TMailInfo;

class IBagOwner {
 public:
  virtual ~IBagOwner() = default;
  // The creature that owns the bag (never null while the bag lives).
  virtual TBaseObject* OwnerObject() = 0;
  // The owner is still a live object of the world.
  virtual bool BagOwnerValid() = 0;
  virtual bool IsHeroOwner() const { return false; }
  // m_nAdvBagSize: the open cells of a player's bag.
  virtual std::int32_t AdvBagSize() const = 0;

  // ---- client messages ----
  virtual void SendUpdateItem(const TUserItem& item, std::int32_t nType) = 0;    // SM_UPDATEITEM
  virtual void SendDelItems(const TUserItem& item, std::int32_t nType, bool avExeNpc,
                            std::int32_t reflash) = 0;                           // SM_DELITEM_NEW
  virtual void SendAddItem(const TUserItem& item, std::int32_t nType, std::int32_t nParam) = 0;  // SM_ADDITEM

  // ---- the player's item handling ----
  virtual void SaveToBagItem(const TUserItem& /*item*/) {}   // the last item put into the bag
  virtual bool CheckDealItem(const TUserItem& /*item*/) { return false; }  // in the trade offer
  virtual bool IsStallItem(const TUserItem& /*item*/) { return false; }    // on display in the stall
  virtual void IniPickDropInfo(const TUserItem& /*item*/, const TItem& /*std*/) {}
  virtual void SetLinkPickItem(const TUserItem* /*item*/) {}  // setm_LinkPickItem
  virtual void SetExpiredItemName(const std::string& /*name*/) {}  // m_sExpiredItemName
  virtual void BeforeAdditemtoBag(TUserItem& /*item*/, bool /*flag*/) {}
  // Puts a new instance into the bag with the player's hooks and messages
  // (stacking through TBagt::AddItem), or mails it when asked or configured.
  // True when it was placed or mailed (the item is then taken); false leaves
  // the instance with the caller.
  virtual bool AddItemToBag(std::unique_ptr<TUserItem>& item, bool boSendMail, std::int32_t nType,
                            bool boFlag) = 0;
  virtual void ChangeMoney(std::int32_t nIdx, char op, std::int64_t nCount, std::int32_t nIdx2,
                           const std::string& sReason, bool boFlag) = 0;
  // A mail of an item that found no place in the bag (an overflow), sent
  // as a move of the owner's record whose side is that item. False: the
  // owner keeps no such record and the bag delivers the mail itself
  // (`mail` untouched); true: `bSent` says whether it went.
  virtual bool MailFromOwner(std::unique_ptr<TMailInfo>& /*mail*/, const TUserItem& /*item*/, bool& /*bSent*/) {
    return false;
  }

  // ---- scripts ----
  // Script variables of the owner (GetValueOfName / SetValueOfName).
  virtual std::string GetValueOfName(const std::string& sVar) = 0;
  virtual void SetValueOfName(const std::string& sVar, const std::string& sValue) = 0;
  // Runs the label of the global function NPC for the owner; true when
  // the script asked to stop (FuncNpcCallByStop).
  virtual bool FuncNpcCallByStop(const std::string& sLabel, const std::vector<std::string>& args) = 0;
  virtual void FuncNpcCall(const std::string& sLabel, const std::vector<std::string>& args) = 0;
  // Makes a script NPC jump to a label for the owner (LOOPBAGITEMS).
  virtual void GotoLabel(void* /*npc*/, const std::string& /*sLabel*/) {}
  virtual bool CheckMapEvent(std::int32_t /*kind*/) { return false; }

  // ---- the death drop ----
  // Puts a copy of the instance on the ground near the owner (the caller's
  // instance stays the caller's); true when it did.
  virtual bool DropItemDown(const TUserItem& item, std::int32_t nScatterRange, bool boDieDrop,
                            TBaseObject* ItemOfCreat) = 0;
  virtual void AddDieDropList(const std::string& /*sName*/, std::int32_t /*nCount*/) {}
};

// Item log idents of the bag (log-server idents).
enum TQuarnLoggerIdent : std::int32_t {
  LOG_Npc_HuiShou = 3100,
  LOG_BagDrop = 3101,
  LOG_SysGive = 3131,
  LOG_Split = 3142,
  LOG_ZeroDura = 3133,
};

// One item log record (TClientLogger.ItemUse).
struct TItemLogRec {
  std::int32_t nIdent = 0;
  TBaseObject* Actor = nullptr;
  std::int64_t nMakeIndex = 0;  // 32-bit make index
  std::int32_t nItemIdx = 0;
  std::int64_t nCount = 0;
  std::int64_t nTotal = 0;
  std::string sReason;
  std::string sMakeIndex;
  std::string sItemText;
  TBaseObject* Related = nullptr;
  std::string sLabel;
};

// The log-server link's item log; installed by the link when it exists.
class IItemLog {
 public:
  virtual ~IItemLog() = default;
  virtual void ItemUse(const TItemLogRec& rec) = 0;
};
void SetItemLog(IItemLog* log);
// Hands one record to the installed log (once-logged notice when none).
void WriteItemLog(const TItemLogRec& rec);

// One gold log record (TClientLogger.GoldUse): a money change.
struct TGoldLogRec {
  std::int32_t nMoneyId = 0;
  TBaseObject* Owner = nullptr;
  std::int32_t nCode = 0;
  std::uint64_t nAmount = 0;
  std::uint64_t nBalance = 0;
  std::string sSign;
  std::string sReason;
};
// The log-server link's gold log; installed by the link when it exists.
class IGoldLog {
 public:
  virtual ~IGoldLog() = default;
  virtual void GoldUse(const TGoldLogRec& rec) = 0;
};
void SetGoldLog(IGoldLog* log);
// Hands one record to the installed log (once-logged notice when none).
void WriteGoldLog(const TGoldLogRec& rec);

}  // namespace quarn
