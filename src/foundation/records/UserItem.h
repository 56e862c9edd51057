#pragma once
// Every item is linked in the item identity registry (when it exists)
// from its creation to its freeing.
//
// The item instance: one copy of an item in the world (bag, worn slot,
// storage, ground, mail, auction, upgrade job). Serialisable (class 1): its
// published properties below are its binary layout. The two numbered value
// lists keep a hash from ID to element, maintained by the lists' events.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/records/UserItemExtData.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/MsgObj.h"
#include "foundation/wire/ObjIdent.h"
#include "foundation/wire/idents/GameConstants.h"

namespace quarn {

class TUserItem;

// "serverId_makeIndex".
std::string MakeIndexText(std::int32_t serverId, std::int64_t makeIndex);

// Advances whenever the make-index text of an item that some index keys
// by its text (SetTextKeyed) is written. An index that read its texts at
// one value can trust them while the value stays the same.
std::uint64_t MakeIndexTextEpoch();

class TUserItem : public TMsgObj {
  QUARN_MSG_CLASS(TUserItem, TMsgObj)
  TUserItem();
  ~TUserItem() override;

  // --- published properties (layout order) ---
  std::int32_t _wIndex = 0;     // item definition index (0: none)
  std::uint64_t _MakeIndex = 0; // the 32-bit make index, kept sign-extended
  std::int32_t _Dura = 0;
  std::int32_t DuraMax = 0;
  std::int8_t btWhere = 0;      // place code
  std::int32_t _nOverLap = 0;   // stack count
  std::int8_t page = 0;
  std::vector<std::uint8_t> Fpextdt;  // extdt's bytes while a form is read
  std::string FpbtAddVale;  // always empty
  std::string FpIntValue;   // always empty
  TSDList FExtAbil;         // extended-ability entries
  std::string _FSGName;
  TSDList FExIntValueList;  // TExIntValObj: the int values
  TSDList FExAddValueList;  // TExIntValObj: the added values
  std::string FsBindName;
  std::string _FsMakeIndex; // make-index text
  std::string FsOwnerId;
  std::string FsOwnerName;
  std::string FColorMask;

  // --- not serialised ---
  std::int32_t _IntValue[50] = {};
  std::int32_t _btAddVale[40] = {};
  TUserItemExtData extdt;
  TObjNodeInfor FStru;      // identity in G_ItemIdent, set while registered
  std::string sFreeFlag;
  std::string FBaseData;
  std::string _Ownerid;     // storage owner set at login
  std::int32_t FFlag = 0;
  std::string _TempUserID;  // hero the item was made for

  // --- accessors ---
  std::int32_t GetwIndex() const { return _wIndex; }
  void SetwIndex(std::int32_t v) { _wIndex = v; }
  std::int64_t GetMakeIndex() const { return static_cast<std::int64_t>(_MakeIndex); }
  // Keeps the low 32 bits, sign-extended.
  void SetMakeIndex(std::int64_t v);
  std::int32_t GetDura() const { return _Dura; }
  void SetDura(std::int32_t v) { _Dura = v; }
  std::int32_t GetnOverLap() const { return _nOverLap; }
  void SetnOverLap(std::int32_t v) { _nOverLap = v; }
  const std::string& GetSGName() const { return _FSGName; }
  void SetSGName(std::string v) { _FSGName = std::move(v); }
  const std::string& GetsMakeIndex() const { return _FsMakeIndex; }
  const std::string& MakeIndexEx() const { return _FsMakeIndex; }
  void SetsMakeIndex(std::string v) {
    _FsMakeIndex = std::move(v);
    NoteTextWrite();
  }
  // Set by a container that keys the item by its make-index text.
  void SetTextKeyed(bool v) { FTextKeyed = v; }

  // --- values ---
  std::int32_t GetValue(std::int32_t key) const;
  std::int32_t GetAddValue(std::int32_t key) const;
  // A non-zero value is stored (element created when absent); 0 removes
  // the key, so zero values are never kept.
  void SetValue(std::int32_t key, std::int32_t value);
  void SetAddValue(std::int32_t key, std::int32_t value);
  void IncIntValue(std::int32_t key) { SetValue(key, GetValue(key) + 1); }
  void DecIntValue(std::int32_t key) { SetValue(key, GetValue(key) - 1); }
  void DecbtAddVale(std::int32_t key, std::int32_t n) { SetAddValue(key, GetAddValue(key) - n); }
  void IncOverLap(std::int32_t n) { _nOverLap += n; }
  void DecOverLap(std::int32_t n) { _nOverLap -= n; }
  void IncDura(std::int32_t n) { _Dura += n; }
  void DecDura(std::int32_t n) { _Dura -= n; }
  // The summed value of an attribute over its alternative keys.
  std::int64_t IntVal(std::int32_t idx) const;
  int GetIntValCount() const { return FExIntValueList.Count(); }
  // Copies only the two value lists.
  void copyfrom(const TUserItem& source);

  // --- lifecycle ---
  static void CheckCreate(std::unique_ptr<TUserItem>& item);
  void CloneFrom(const TUserItem* source);
  void CloneTo(std::unique_ptr<TUserItem>& target) const;
  static void DisItem(std::unique_ptr<TUserItem>& item) { item.reset(); }
  void SplitFrom(const TUserItem& source, std::int64_t newMakeIndex, std::int32_t newCount,
                 std::int32_t serverId);
  void ResetMakeIndex(std::int64_t newMakeIndex, std::int32_t serverId);
  bool IsVirMakeIndex() const {
    return _MakeIndex <= static_cast<std::uint64_t>(CCMAX_VirtualItemIndex);
  }

  // --- serialiser hooks ---
  void OnCreateList(TSDList& list) override;
  void Assign(const TMsgObj& src) override;
  void AssignRight(const TMsgObj& src) override;
  std::size_t ReadForm(const std::uint8_t* buf, std::size_t len, TMsgReadCtx& ctx) override;

  // Reads a complete item form and takes it only when the whole form is
  // sound: a short form, a head of another class, a length that overruns or
  // a malformed block is refused with a logged error and this item is left
  // unchanged.
  bool LoadChecked(std::string_view bytes);

 protected:
  void WriteForm(TMsgBuffer& buf, bool keepPosition) const override;

 private:
  using THash = std::unordered_map<std::int32_t, TExIntValObj*>;
  void HookLists();
  void HookIntValues();
  void HookAddValues();
  static void HashAdd(THash& h, TMsgObj* item);
  static void HashRemove(THash& h, const TSDList& list, TMsgObj* item);
  static std::int32_t Lookup(const THash& h, std::int32_t key);
  static void SetIn(TSDList& list, THash& h, std::int32_t key, std::int32_t value);
  void AfterCopy();
  void NoteTextWrite() {
    if (FTextKeyed) BumpMakeIndexTextEpoch();
  }
  static void BumpMakeIndexTextEpoch();

  bool FTextKeyed = false;  // not copied: it belongs to the container
  THash FIntValueHash;
  THash FAddValueHash;
};

// asstring of an item; empty for no item.
std::string UserItemAsString(const TUserItem* item, bool encode);
// Null-safe reads.
inline std::int32_t GetItemwIndex(const TUserItem* item) { return item ? item->GetwIndex() : 0; }
inline std::int64_t GetItemMakeIndex(const TUserItem* item) {
  return item ? item->GetMakeIndex() : 0;
}

// An item picked up on the cross server (class 24).
class TKuaFuPickItem : public TMsgObj {
  QUARN_MSG_CLASS(TKuaFuPickItem, TMsgObj)
  TMsgObjPtr<TUserItem> UserItem;
};

// Registers the item classes in the class table.
void RegisterItemMsgClasses();

}  // namespace quarn
