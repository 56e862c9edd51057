// The body: life, slot access, placing, saving, client buffers, questions.
#include "items/body/Body.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/MsgBuffer.h"
#include "foundation/wire/SixBitCoding.h"
#include "items/defs/ItemManager.h"
#include "items/exabil/ExAbil.h"
#include "items/suit/Suit.h"
#include "items/suit/SuitTables.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {
// The dress and weapon positions followed by their fashion positions.
constexpr int lShowPosTab[4] = {U_DRESS, U_WEAPON, U_FDRESS, U_FWEAPON};
// Shared by the bodies of the whole process, so one bad page value anywhere uses up the single log
// line. It is atomic because bodies can be asked from more than one thread.
std::atomic<bool> g_BodyBadPageLogged{false};
}  // namespace

// Setting 1 of nSuitCalType goes by the definition's own suit id; other settings look the
// definition's name up in the suit name table.
bool ItemBelongsToSuit(const TItem& std) {
  if (g_DataConfig->nSuitCalType == 1) return !std.sSuitID.empty();
  return IsSuitItemName(std.Name);
}

// The suit calculator and the attribute collector receive a pointer to a body that is still being
// built. m_Lock is declared after them and does not exist yet at that point, so their constructors
// must not take the body's lock.
TBody::TBody(IBodyOwner* owner)
    : m_ItemDoHpOrMpDelay(GetTickCount64()),
      m_baseObj(owner),
      m_Suit(std::make_unique<TSuit>(this)),
      m_ExAbil(std::make_unique<TExAbil>(this)) {}

// The owner pointer is cleared first, so OwnerValid answers false to anything the helpers still
// ask while they go. Both helpers point back at this body and are freed before the items they
// could look at.
TBody::~TBody() {
  m_baseObj = nullptr;
  m_Suit.reset();
  m_ExAbil.reset();
  for (auto& p : m_AllUseItems) p.reset();
}

bool TBody::OwnerValid() const { return m_baseObj && m_baseObj->BodyOwnerValid(); }

// Looks the definition up anew on each call by the item's wIndex, so callers must test for null
// before reading a field. A missing item manager also gives null.
const TItem* TBody::StdOf(const TUserItem* item) {
  if (!item) return nullptr;
  const TItemMagange* m = ItemManager();
  return m ? m->GetItem(item->GetwIndex()) : nullptr;
}

int TBody::ShownPage() const {
  if (!m_baseObj) return 0;
  const std::int64_t p = m_baseObj->BodySysVal(kSysValShownPage);
  // The system value has 64 bits and is narrowed for the range check, so the second test compares
  // it with the original. Without it 4294967297 would be cut to 1 and pass as page 1.
  if (BodyPageInRange(static_cast<int>(p)) && p == static_cast<int>(p)) return static_cast<int>(p);
  if (!g_BodyBadPageLogged.exchange(true))
    OutErrorLog(StrFormat("TBody: shown page %lld is outside 0..2; page 0 is shown", static_cast<long long>(p)));
  return 0;
}

// The view begins at entry 0, 151 or 302 for pages 0, 1 and 2. It is worked out at the time of the
// call, so a view kept across a change of page still points at the old page.
TBody::TPageView TBody::Getpm_UseItems() { return m_AllUseItems.data() + ShownPage() * kBodySlots; }

// The pointer is borrowed: the slot keeps ownership, and the item may be freed by a later removal.
TUserItem* TBody::UseItem(int slot) {
  if (!BodySlotInRange(slot)) return nullptr;
  return Getpm_UseItems()[slot].get();
}

// Narrower than UseItem: an object with index 0 or below counts as an empty slot here.
TUserItem* TBody::Occupied(int slot) {
  TUserItem* it = UseItem(slot);
  return it && it->GetwIndex() > 0 ? it : nullptr;
}

bool TBody::ShowsFashion() const {
  return OwnerValid() && (static_cast<std::uint64_t>(m_baseObj->BodySysVal(kSysValFashionFlags)) & kShowFashionBit) != 0;
}

int TBody::GetWhere(int position) {
  if (position != U_DRESS && position != U_WEAPON) return position;
  // With grouped fashion, a dress shown from its fashion slot suppresses the ordinary weapon
  // answer altogether: the result is -1, which callers must not use as a slot. The inner call asks
  // for the dress, so it cannot recurse further.
  if (position == U_WEAPON && g_DataConfig->bGruopFashion && GetWhere(U_DRESS) != U_DRESS) return -1;
  // Adding 2 steps from a position to its fashion partner in lShowPosTab, which works because the
  // dress and weapon positions are themselves the table's first two indexes. An empty fashion slot
  // falls back to the ordinary position.
  if (ShowsFashion() && Occupied(lShowPosTab[position + 2])) return lShowPosTab[position + 2];
  return position;
}

TUserItem* TBody::GetItem(const std::string& sMakeIndex) {
  std::lock_guard g(m_Lock);
  TPageView page = Getpm_UseItems();
  auto match = [&](int s) {
    TUserItem* it = page[s].get();
    return it && it->GetwIndex() > 0 && it->MakeIndexEx() == sMakeIndex ? it : nullptr;
  };
  // Most slots are empty: a block of them is passed over with one test.
  constexpr int kBlock = 8;
  // With 151 slots, eighteen blocks cover 0 to 143 and the loop after them takes the remaining 144
  // to 150. Both go upwards, so the lowest matching slot wins.
  int s = 0;
  for (; s + kBlock <= kBodySlots; s += kBlock) {
    std::uintptr_t any = 0;
    for (int k = 0; k < kBlock; ++k) any |= reinterpret_cast<std::uintptr_t>(page[s + k].get());
    if (any == 0) continue;
    for (int k = 0; k < kBlock; ++k)
      if (TUserItem* it = match(s + k)) return it;
  }
  for (; s < kBodySlots; ++s)
    if (TUserItem* it = match(s)) return it;
  return nullptr;
}

std::int32_t TBody::GetDressIndex() { return GetItemwIndex(UseItem(U_DRESS)); }
std::int32_t TBody::GetWeaponIndex() { return GetItemwIndex(UseItem(U_WEAPON)); }
// Used by the operations that write; the plain readers answer null or 0 for a bad slot without
// logging.
bool TBody::SlotOk(int slot, const char* sWhere) {
  if (BodySlotInRange(slot)) return true;
  OutErrorLog(StrFormat("TBody.%s: slot %d is outside 0..150; refused", sWhere, slot));
  return false;
}

void TBody::SetItemValue(int slot, int kind, std::int32_t value) {
  if (!SlotOk(slot, "SetItemValue")) return;
  std::lock_guard g(m_Lock);
  TUserItem* it = UseItem(slot);
  if (!it) return;
  // Values are not written to an item whose definition cannot be found, even though the object
  // itself exists.
  if (!StdOf(it)) {
    OutErrorLog(StrFormat("TBody.SetItemValue: slot %d holds unknown definition %d; refused", slot, it->GetwIndex()));
    return;
  }
  // Kinds 0 to 15 are the item's numbered values, 16 is the current durability and 17 the maximum.
  // Other kinds are dropped without a log line. Nothing is recalculated here, so a caller that
  // needs new abilities must ask for them.
  if (kind >= 0 && kind <= 15) it->SetValue(kind, value);
  else if (kind == 16) it->SetDura(value);
  else if (kind == 17) it->DuraMax = value;
}

void TBody::InitBody(const TSDList& list) {
  if (!OwnerValid()) return;
  TBaseObject* o = m_baseObj->OwnerObject();
  std::lock_guard g(m_Lock);
  for (int i = 0; i < list.Count(); ++i) {
    const TUserItem* src = list.At<TUserItem>(i);
    // Entries without a make index are passed over silently, unlike a bad slot or page, which is
    // logged.
    if (!src || src->GetMakeIndex() == 0) continue;
    // Both numbers come from stored data and form an array index below, so they are checked before
    // the item is placed.
    if (!BodySlotInRange(src->btWhere) || !BodyPageInRange(src->page)) {
      OutErrorLog(StrFormat("TBody.InitBody: %s's worn item %s has slot %d, page %d; left out", o->m_sCharName.c_str(),
                            src->GetsMakeIndex().c_str(), static_cast<int>(src->btWhere), static_cast<int>(src->page)));
      continue;
    }
    const TItem* std = StdOf(src);
    if (std && std->IsContainProp(6)) continue;  // does not survive a log-off
    std::unique_ptr<TUserItem> copy;
    src->CloneTo(copy);
    copy->_Ownerid = o->m_sUserID;  // the current owner; the item owner (sOwnerId) stays as stored
    // Page 1, slot 4 becomes entry 155. If two stored items name the same place, the later one
    // replaces and frees the earlier.
    m_AllUseItems[static_cast<std::size_t>(src->page * kBodySlots + src->btWhere)] = std::move(copy);
  }
}

void TBody::InitBody(int slot, TUserItem& item) {
  // A negative slot is turned away quietly; only one that is too large reaches the log in SlotOk.
  if (slot < 0 || !SlotOk(slot, "InitBody")) return;
  std::lock_guard g(m_Lock);
  const TItem* std = StdOf(&item);
  if (!std) {
    OutErrorLog(StrFormat("TBody.InitBody: %s has unknown definition %d; not worn", item.GetsMakeIndex().c_str(),
                          item.GetwIndex()));
    return;
  }
  // An item of Need 100 to 102 with time left but no recorded kind gets its Need stored as the
  // kind. This is written to the caller's item before the copy below, so both carry it.
  if (std->Need >= 100 && std->Need <= 102 && item.GetAddValue(kAddTimeLeft) > 0 && item.GetValue(kValTimedKind) == 0)
    item.SetValue(kValTimedKind, static_cast<std::int32_t>(std->Need));
  TSlotRef& ref = Getpm_UseItems()[slot];
  // An object already in the slot is reused and overwritten, so pointers to it stay valid but then
  // describe the new item.
  if (!ref) ref = std::make_unique<TUserItem>();
  // The caller may pass the very object the slot holds; it is then left as it is rather than
  // cloned onto itself.
  if (ref.get() != &item) ref->CloneFrom(&item);
  ref->btWhere = static_cast<std::int8_t>(slot);
}

// With an invalid owner the list is left untouched, not emptied, so its old contents must not be
// taken for a fresh save.
void TBody::MakeSave(TSDList& list) {
  if (!OwnerValid()) return;
  list.Clear();
  std::lock_guard g(m_Lock);
  const std::int32_t serverId = g_DataConfig->nServerId;
  for (int p = 0; p < kBodyPages; ++p) {
    for (int s = 0; s <= U_MAXITEMCOUNT; ++s) {
      const TUserItem* it = m_AllUseItems[static_cast<std::size_t>(p * kBodySlots + s)].get();
      if (!it) continue;
      // The guard is around one item, so an exception while copying it is logged and the remaining
      // slots are still saved.
      try {
        auto copy = std::make_unique<TUserItem>();
        copy->CloneFrom(it);
        // Page and slot are stamped from where the item lies, not from what it last recorded,
        // since InitBody puts it back by these two numbers.
        copy->page = static_cast<std::int8_t>(p);
        copy->btWhere = static_cast<std::int8_t>(s);
        // Only the copy gets the text form built from the server id and the number; the worn item
        // keeps its empty text.
        if (copy->GetsMakeIndex().empty()) copy->SetsMakeIndex(MakeIndexText(serverId, copy->GetMakeIndex()));
        list.Add(std::move(copy));
      } catch (const std::exception& e) {
        TBaseObject* o = m_baseObj->OwnerObject();
        OutErrorLog(StrFormat("TBody.Makesave Error: UserID = %s, CharName = %s, idx=%d, count=%d",
                              o->m_sUserID.c_str(), o->m_sCharName.c_str(), s, p),
                    e);
      }
    }
  }
}

// Covers all three pages, unlike toClient, which sends the shown page.
std::string TBody::ToClient_Buffer(std::int32_t& avCount) {
  TitemListObj all;
  avCount = 0;
  {
    std::lock_guard g(m_Lock);
    for (int p = 0; p < kBodyPages; ++p) {
      for (int s = 0; s <= U_MAXITEMCOUNT; ++s) {
        const TUserItem* it = m_AllUseItems[static_cast<std::size_t>(p * kBodySlots + s)].get();
        if (!it) continue;
        // The slots are copied under the lock, so the conversion and encoding after this block
        // work on private objects and do not hold the lock.
        auto copy = std::make_unique<TUserItem>();
        copy->Assign(*it);
        copy->page = static_cast<std::int8_t>(p);
        all.List.Add(std::move(copy));
        ++avCount;
      }
    }
  }
  const TMsgBuffer& b = all.ToBuf(false);
  return EncodeBuffer(b.Data(), b.DataLen());
}

std::string TBody::toClient(const std::string& jsonArray) {
  std::int32_t count = 0;
  return toClient(jsonArray, count);
}

std::string TBody::toClient(const std::string& jsonArray, std::int32_t& avCount) {
  avCount = 0;
  if (jsonArray.empty() || jsonArray == "[]") {
    // Nothing to merge with: the objects are written as the array would
    // write them back (members in name order).
    if (!OwnerValid()) return "[]";
    const std::string& userId = m_baseObj->OwnerObject()->m_sUserID;
    std::string out = "[";
    std::lock_guard g(m_Lock);
    TPageView page = Getpm_UseItems();
    for (int s = 0; s <= U_MAXITEMCOUNT; ++s) {
      const TUserItem* it = page[s].get();
      if (!it || it->GetwIndex() == 0) continue;
      // The count also decides the comma: the first object gets none, each later one is preceded
      // by one.
      if (avCount++ > 0) out += ',';
      out += UserItemToClientByName(*it, userId);
    }
    out += ']';
    return out;
  }
  nlohmann::json arr = nlohmann::json::parse(jsonArray.empty() ? std::string("[]") : jsonArray, nullptr, false);
  // Parsing runs without exceptions, so broken text arrives as a discarded value. It and any JSON
  // that is not an array are replaced by an empty array, and the worn items are still appended.
  if (arr.is_discarded() || !arr.is_array()) arr = nlohmann::json::array();
  if (!OwnerValid()) return arr.dump();
  const std::string& userId = m_baseObj->OwnerObject()->m_sUserID;
  std::lock_guard g(m_Lock);
  TPageView page = Getpm_UseItems();
  for (int s = 0; s <= U_MAXITEMCOUNT; ++s) {
    const TUserItem* it = page[s].get();
    if (!it || it->GetwIndex() == 0) continue;
    nlohmann::json j = nlohmann::json::parse(UserItemToClient(*it, userId), nullptr, false);
    if (j.is_object()) arr.push_back(std::move(j));
  }
  // Objects that were already in the given array are counted too: two given and three worn make 5.
  avCount = static_cast<std::int32_t>(arr.size());
  return arr.dump();
}

std::int32_t TBody::GetUserItemWeight(int position) {
  std::lock_guard g(m_Lock);
  TPageView page = Getpm_UseItems();
  std::int32_t sum = 0;
  for (int s = 0; s <= U_MAXITEMCOUNT; ++s) {
    // A position of -1 sums the whole page. Any other value leaves out that slot together with the
    // weapon and right hand, giving the worn weight without the piece in question.
    if (position != -1 && (s == position || s == U_WEAPON || s == U_RIGHTHAND)) continue;
    if (const TItem* std = StdOf(page[s].get())) sum += std->Weight;
  }
  return sum;
}

bool TBody::CheckItemCount(const std::string& sName, std::int32_t nCount) {
  const TItemMagange* m = ItemManager();
  const TItem* std = m ? m->GetItem(std::string_view(sName)) : nullptr;
  if (!std) return false;
  const int where = TItemMagange::GetItemWhere(std->StdMode);
  if (where < 0) return false;
  std::int32_t n = 0;
  // Compares definition names and is run on both sides of a pair, so the same ring on both hands
  // counts 2 and satisfies an nCount of 2.
  auto countName = [&](int slot) {
    const TItem* s = StdOf(UseItem(slot));
    if (s && s->Name == sName) ++n;
  };
  if (where == U_ARMRINGR) {
    countName(U_ARMRINGR);
    countName(U_ARMRINGL);
  } else if (where == U_RINGR) {
    countName(U_RINGR);
    countName(U_RINGL);
  } else if (StdOf(Occupied(where))) {
    n = 1;
  }
  return n >= nCount;
}

// Matches the definition's name, so a worn item with an unknown definition is never found.
bool TBody::CheckBodyItem(const std::string& sName) {
  TPageView page = Getpm_UseItems();
  for (int s = 0; s <= U_MAXITEMCOUNT; ++s) {
    const TUserItem* it = page[s].get();
    if (!it || it->GetwIndex() <= 0) continue;
    const TItem* std = StdOf(it);
    if (std && std->Name == sName) return true;
  }
  return false;
}

bool TBody::CheckItemIdx(std::int32_t nIdx, std::int32_t nCount) {
  std::lock_guard g(m_Lock);
  TPageView page = Getpm_UseItems();
  std::int32_t n = 0;
  for (int s = 0; s <= U_MAXITEMCOUNT; ++s) {
    const TUserItem* it = page[s].get();
    if (!it || it->GetwIndex() <= 0) continue;
    if (nCount <= 0) return true;
    // Stops at the match that reaches the count: for nCount 2 the second matching slot ends the
    // search.
    if (it->GetwIndex() == nIdx && ++n >= nCount) return true;
  }
  return false;
}

}  // namespace quarn
