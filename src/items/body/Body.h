#pragma once
// TBody: the items one player (or hero) wears. Three pages of 151 slots;
// the shown page (the owner's system value 89) is the one that counts for
// abilities, looks, wear and scripts. The body owns every item in its
// slots, its suit calculator and its extended-attribute collector.
//
// Threads: the owner's world thread. The named lock "TBody" (re-entrant)
// guards the slot arrays for the operations that take it; removals call
// back into the owner while holding it.
//
// Units: Body.cpp (slots, placing, saving, questions), BodyRemove.cpp,
// BodyLooks.cpp (looks and the feature text), BodyAbil.cpp (abilities),
// BodyWear.cpp (durability and repair), BodyLuck.cpp (refining and luck),
// BodyTimed.cpp (timed items).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/Locks.h"
#include "items/body/BodyOwner.h"
#include "items/body/BodySlots.h"

namespace quarn {

class TBaseObject;
class TItem;
class TSDList;
class TUserItem;
class TSuit;
class TExAbil;
struct TAddAbility;

class TBody {
 public:
  explicit TBody(IBodyOwner* owner);
  ~TBody();
  TBody(const TBody&) = delete;
  TBody& operator=(const TBody&) = delete;

  using TSlotRef = std::unique_ptr<TUserItem>;
  using TPageView = TSlotRef*;  // 151 slots of one page

  IBodyOwner* Owner() const { return m_baseObj; }
  bool OwnerValid() const;
  TMyLock& Lock() { return m_Lock; }
  TSuit& Suit() { return *m_Suit; }
  TExAbil& ExAbil() { return *m_ExAbil; }

  // Definition of an item (null for none or an unknown index).
  static const TItem* StdOf(const TUserItem* item);

  // ---- slot access ----
  // All 453 slots: slot s of page p is entry p * 151 + s.
  TPageView Getpm_AllUseItems() { return m_AllUseItems.data(); }
  // The 151 slots of the page shown now (a view into the body's storage).
  TPageView Getpm_UseItems();
  // The shown page number 0..2 (a value outside reads as page 0, logged once).
  int ShownPage() const;
  // The item of a shown slot, or null (slot outside 0..150: null).
  TUserItem* UseItem(int slot);
  bool ShowsFashion() const;
  int GetWhere(int position);
  TUserItem* GetItem(const std::string& sMakeIndex);
  std::int32_t GetDressIndex();
  std::int32_t GetWeaponIndex();
  void SetItemValue(int slot, int kind, std::int32_t value);

  // ---- placing ----
  // Log-on: copies every sound stored item into its page and slot (the
  // list is not changed); refused entries are logged.
  void InitBody(const TSDList& list);
  // Copies `item` into a shown slot and stamps the slot into the copy.
  void InitBody(int slot, TUserItem& item);

  // ---- removing (shown page) ----
  bool DelPosItem(int slot, bool avNeedMakeIndex, const std::string& sLog);
  bool DelItem(const std::string& sMakeIndex, const std::string& sName, bool boDispose, bool boSendToClient,
               const std::string& sSaveVar, bool avNeedMakeIndex);
  bool Delitem(const std::string& sMakeIndex, bool boSend, const std::string& sLog);
  bool Delitem(const std::string& sMakeIndex, bool boDispose, bool boSendToClient, const std::string& sSaveVar,
               std::int32_t nType, bool avNeedMakeIndex, const std::string& sLog);

  // ---- looks ----
  std::int32_t GetClodthID();
  std::int32_t GetClodthEff();
  std::int32_t GetWeaponID();
  std::int32_t GetWeaponEff();
  std::int32_t GetShieldID();
  std::int32_t GetShieldIDEff();
  std::int32_t GetCapIndex();
  std::int32_t GetDPIndex();
  std::int32_t GetTempID(int position);
  std::int32_t GetTempClodthEff();
  std::int32_t GetTempWeaponEff();
  // The worn looks a description record shows, all in one go: the dress is
  // GetTempID(U_DRESS) while the temporary dress effect covers everything
  // worn, else GetClodthID(); its effect GetTempClodthEff() then, else
  // GetClodthEff(); the weapon and its effect GetTempID(U_WEAPON) and
  // GetTempWeaponEff() while the temporary weapon effect covers everything
  // worn, else GetWeaponID() and GetWeaponEff(); the cap GetCapIndex(). The
  // same values as those getters give, with the shown page, the fashion
  // switch and the dress and weapon items looked up once.
  struct TDescLooks {
    std::int32_t weaponID = 0, clothID = 0, clothEff = 0, weaponEff = 0, capID = 0;
  };
  TDescLooks GetDescLooks();

  // ---- saving and sending ----
  void MakeSave(TSDList& list);
  std::string ToClient_Buffer(std::int32_t& avCount);
  // Appends the client JSON objects of the shown items to a JSON array text
  // ("[...]"); returns the new array text.
  std::string toClient(const std::string& jsonArray);
  // The same; avCount receives the number of objects in the array.
  std::string toClient(const std::string& jsonArray, std::int32_t& avCount);

  // ---- questions ----
  std::int32_t GetUserItemWeight(int position);
  bool CheckItemCount(const std::string& sName, std::int32_t nCount);
  bool CheckBodyItem(const std::string& sName);
  bool CheckItemIdx(std::int32_t nIdx, std::int32_t nCount);

  // ---- abilities (BodyAbil.cpp) ----
  void RecalcAbilitys();
  static void GetAccessory(const TUserItem& item, TAddAbility& rec);
  void GetWeaponMag(std::int32_t& nElement, std::int64_t& nValue);
  std::int64_t getAllStartCount();
  std::int32_t GetStarCountFrmPos(int slot);

  // ---- durability, wear and repair (BodyWear.cpp) ----
  void DoDamageItems();
  void DoDamageWeapon(std::int32_t nDamage, bool boMining);
  bool Repair(TUserItem* item);
  bool RepairAll();
  bool RepairWeaponDecDura();
  bool SuperRepairWeapon();
  void UseAmulet(std::int32_t nCount, int slot);
  void UseRing(std::int32_t nCount, int slot);
  void DoPlayerHMPFrmStone(bool& changed);
  void ItemDamageRevivalRing() {}

  // ---- refining and luck (BodyLuck.cpp) ----
  bool WeaptonMakeLuck();
  bool WeaptonQD();
  void CheckWeaponUpgrade();

  // ---- timed items (BodyTimed.cpp) ----
  void CheckCountDownItems();
  bool CountDown(std::int32_t nCount, bool bLogout);
  void CountDownPages(std::int32_t nCount, bool bLogout);

  Tick m_ItemDoHpOrMpDelay = 0;  // last stone refill
  bool m_BoNeedCheckBody = true;
  bool m_BoBodyCountDown = false;

 private:
  // A slot of 0..150; otherwise one log line naming the operation.
  static bool SlotOk(int slot, const char* sWhere);
  // The slot's item when it is a real item (wIndex above 0).
  TUserItem* Occupied(int slot);
  void LogRemoval(std::int32_t nIdent, const TUserItem& item, const std::string& sLabel);
  // After a removal of a definition: suits, extended attributes, abilities.
  void AfterRemoval(const TItem* std, bool hadExAbil);
  // The looks refresh of an emptied slot (capKind: the kind sent for slot 4).
  void RefreshLooksOf(int slot, std::int32_t capKind, bool refName);
  bool ShapeInForce(int i);
  std::int32_t ItemShape(const TUserItem* item, const TItem& std);
  // Ends a worn item whose durability ran out (wear): client, log, free,
  // looks of the slot; the item is never touched after it is freed.
  void BreakWornItem(int slot, bool dressPass, bool& broke);
  void WearSlot(int slot, std::int32_t damage, bool dressPass, bool& broke);
  // Spends durability of a shown slot's item; the slot when it is used up.
  TSlotRef* SpendDura(std::int32_t nCount, int slot, const char* sWhere);
  // Counts a removed bound item in the owner's script variable.
  void CountRemoval(const TUserItem& item, const std::string& sSaveVar);
  // The end of a luck or strength attempt.
  void FinishAttempt(TUserItem& weapon, bool changed);

  IBodyOwner* m_baseObj;
  std::array<TSlotRef, kBodyAllSlots> m_AllUseItems;
  std::unique_ptr<TSuit> m_Suit;
  std::unique_ptr<TExAbil> m_ExAbil;
  TMyLock m_Lock{"TBody"};
};

// Wear of one blow: effective damage (damage - strength, at least 0) /
// 100 * rate, rounded halves to even.
std::int32_t WearLoss(std::int32_t nDamage, std::int32_t nStrength, std::int32_t nRate);
// The hiding power of an item (111): a long hide status.
void BodyHide(TBaseObject& owner);
// Whether the definition belongs to a suit by the table in use.
bool ItemBelongsToSuit(const TItem& std);

}  // namespace quarn
