// The bag: life, adding existing instances and the look-ups.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/startup/Placeholders.h"
#include "foundation/Clock.h"
#include "foundation/globals/GameHelpers.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/ItemHelpers.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "items/bag/Bagt.h"
#include "items/defs/ItemManager.h"
#include "world/abil/MyAbil.h"
#include "world/creature/BaseObject.h"

namespace quarn {

namespace {
// Borrowed, not owned: whoever sets a log must keep it alive while items can still be logged. Null
// means that no log is installed.
std::atomic<IItemLog*> g_BagItemLog{nullptr};

const TItem* BagStdOf(const TUserItem& item) {
  TItemMagange* m = ItemManager();
  return m ? m->GetItem(item.GetwIndex()) : nullptr;
}
}  // namespace

static std::atomic<IGoldLog*> g_BagGoldLog{nullptr};

void SetItemLog(IItemLog* log) { g_BagItemLog.store(log); }
void SetGoldLog(IGoldLog* log) { g_BagGoldLog.store(log); }

void WriteGoldLog(const TGoldLogRec& rec) {
  // The pointer is loaded once, so the test and the call use the same log even if SetGoldLog runs
  // in between.
  if (IGoldLog* l = g_BagGoldLog.load()) {
    l->GoldUse(rec);
    return;
  }
  NotPresent("Gold log", "TClientLogger.GoldUse");
}

void WriteItemLog(const TItemLogRec& rec) {
  if (IItemLog* l = g_BagItemLog.load()) {
    l->ItemUse(rec);
    return;
  }
  NotPresent("Item log", "TClientLogger.ItemUse");
}

// Any mode character not listed, a zero character included, means "at least". '*' stands for "at
// most".
bool CheckDura(std::int32_t Dura, char cMode, std::int32_t Value) {
  switch (cMode) {
    case '<': return Dura < Value;
    case '>': return Dura > Value;
    case '=': return Dura == Value;
    case '*': return Dura <= Value;
    case '!': return Dura != Value;
    default: return Dura >= Value;
  }
}

// Rounds to the nearest thousand, and under the default rounding mode a half goes to the even
// side: 1499 gives 1, 1500 gives 2 and 2500 also gives 2.
std::int32_t DuraInThousands(std::int32_t dura) {
  return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(dura) / 1000.0));
}

TBagt::TBagt(IBagOwner* owner) : m_baseObj(owner) {}

namespace {
// FNV-1a over the text's bytes.
std::uint64_t BagTextHash(std::string_view t) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : t) h = (h ^ c) * 1099511628211ull;
  return h;
}
}  // namespace

TBagt::TBagKey TBagt::KeyOf(const TUserItem& item) { return {item.GetwIndex(), item.GetAddValue(1)}; }

// m_ItemList, m_Keys and m_TextKeys are parallel: index i means the same entry in all three, so
// whatever adds, removes or moves an entry must treat them alike. The callers hold m_Lock and pass
// a non-null item.
void TBagt::Append(std::unique_ptr<TUserItem> item) {
  item->SetTextKeyed(true);  // before its key is read: a later text change is noticed
  m_Keys.push_back(KeyOf(*item));
  m_TextKeys.push_back(BagTextHash(item->MakeIndexEx()));
  NoteTextKey(m_TextKeys.back());
  m_ItemList.push_back(std::move(item));
}

TBagt::~TBagt() {
  std::lock_guard g(m_Lock);
  m_ItemList.clear();
  m_Keys.clear();
  m_TextKeys.clear();
  m_baseObj = nullptr;
}

// Counts every entry, including those whose btWhere marks them as set aside, and counts a stack as
// one.
std::int32_t TBagt::Count() const {
  std::lock_guard g(m_Lock);
  return static_cast<std::int32_t>(m_ItemList.size());
}

// Takes no lock, so the caller must hold m_Lock for the index to stay meaningful. p is read only
// after its address matched a held entry, so a pointer to an item already gone may be passed. The
// make index then tells a new item at a reused address from the old one.
std::size_t TBagt::FindEntry(const TUserItem* p, std::int64_t makeIndex) const {
  for (std::size_t i = m_ItemList.size(); i-- > 0;)
    if (m_ItemList[i].get() == p && p->GetMakeIndex() == makeIndex) return i;
  return kNoEntry;
}

bool TBagt::OwnerValid() const { return m_baseObj && m_baseObj->BagOwnerValid(); }

// A hero's size follows its level, other owners report their own. Without an owner the size is 0,
// so nothing new fits.
std::int32_t TBagt::BagSize() const {
  if (!m_baseObj) return 0;
  if (m_baseObj->IsHeroOwner()) return GetHeroLevelBagSize(m_baseObj->OwnerObject()->Abil().GetLevel());
  return m_baseObj->AdvBagSize();
}

// The item index and count come from the caller, not from the item, so a log row can report a part
// of a stack.
void TBagt::LogItem(std::int32_t nIdent, const TUserItem& item, std::int32_t nItemIdx, std::int64_t nCount,
                    const std::string& sReason, const std::string& sMakeIndex, TBaseObject* related) const {
  TItemLogRec r;
  r.nIdent = nIdent;
  r.Actor = m_baseObj ? m_baseObj->OwnerObject() : nullptr;
  r.nMakeIndex = static_cast<std::int32_t>(item.GetMakeIndex());
  r.nItemIdx = nItemIdx;
  r.nCount = nCount;
  r.sReason = sReason;
  r.sMakeIndex = sMakeIndex;
  r.sItemText = UserItemAsString(&item, true);
  r.Related = related;
  WriteItemLog(r);
}

// Tops up existing stacks first, then appends what is left if the bag has room. On true the bag
// owns the instance and item is empty. On false the caller still owns it, but its count may be
// smaller, because pieces already moved into partner stacks stay there.
bool TBagt::AddItem(std::unique_ptr<TUserItem>& item, std::int32_t nType) {
  if (!item || !OwnerValid()) return false;
  const TItem* std = BagStdOf(*item);
  if (!std) return false;
  std::lock_guard g(m_Lock);
  bool result = false;
  bool merged = false;
  // Only definitions that allow more than one piece stack, and no merging happens while IsKuaFu()
  // is true.
  if (std->nOverLap > 1 && !IsKuaFu()) {
    std::int32_t n = StackPieces(item->GetnOverLap());
    const std::int32_t bind = item->GetAddValue(1);
    // Walks from the newest entry back. With a limit of 10, adding 7 to stacks of 5 and 6 (6 the
    // newer) fills the 6 to 10, leaves 3, and turns the 5 into 8.
    for (std::size_t i = m_ItemList.size(); i-- > 0 && n > 0;) {
      // The compact keys first (a stale key only costs a merge), then the entry.
      if (m_Keys[i].wIndex != item->GetwIndex() || m_Keys[i].bind != bind) continue;
      TUserItem* p = m_ItemList[i].get();
      if (!p || p->btWhere != kBagWherePlain || p->GetwIndex() != item->GetwIndex()) continue;
      const std::int32_t have = StackPieces(p->GetnOverLap());
      // Full stacks are passed over, and the bind value must be equal, so pieces with different
      // bind values never share a stack.
      if (have >= std->nOverLap || p->GetAddValue(1) != bind) continue;
      if (have + n <= std->nOverLap) {
        p->SetnOverLap(have + n);
        n = 0;
        // The merged stack is the partner with its identity and values,
        // moved to the end of the list; the incoming instance is freed (the
        // same outcome as copying the partner into it, without the copy).
        std::rotate(m_ItemList.begin() + static_cast<std::ptrdiff_t>(i),
                    m_ItemList.begin() + static_cast<std::ptrdiff_t>(i) + 1, m_ItemList.end());
        // The keys at i go with the entry. They are not rotated to the end because Append works
        // out new ones when the stack comes back.
        m_Keys.erase(m_Keys.begin() + static_cast<std::ptrdiff_t>(i));
        m_TextKeys.erase(m_TextKeys.begin() + static_cast<std::ptrdiff_t>(i));
        // This assignment frees the incoming instance, so a pointer to it taken before the call is
        // dead after a merge. item now holds the partner.
        item = std::move(m_ItemList.back());
        m_ItemList.pop_back();
        m_baseObj->SaveToBagItem(*item);
        result = true;
        merged = true;
        break;
      }
      const std::int32_t moved = std->nOverLap - have;
      p->SetnOverLap(std->nOverLap);
      n -= moved;
      // The partner stays in the bag with a new count, so the owner is told now, even if the
      // remainder later finds no room.
      m_baseObj->SendUpdateItem(*p, nType);
    }
    if (n > 0) item->SetnOverLap(n);
  }
  // Stamps an end time once: Reserved counts days, so 7 adds 604800 seconds to the current time. A
  // value already present is kept, so moving the item in and out of the bag does not extend it.
  if (std->StdMode == 49 && item->GetAddValue(0) == 0)
    item->SetAddValue(0, static_cast<std::int32_t>(GetUnixTime() + static_cast<std::int64_t>(std->Reserved) * 86400));
  const bool hero = m_baseObj->IsHeroOwner();
  const std::int32_t size = BagSize();
  // A merged stack took its partner's place: it always comes back, even
  // into a bag that holds more than its size after a size change.
  if (merged || static_cast<std::int32_t>(m_ItemList.size()) < size) {
    item->btWhere = kBagWherePlain;
    Append(std::move(item));
    // The bag check is requested for owners other than heroes.
    if (!hero) m_BoNeedCheckBag = true;
    result = true;
  }
  return result;
}

// The plain way in: no definition look-up, no stacking and no time stamp. The limit is the owner's
// AdvBagSize for heroes too, unlike in AddItem.
bool TBagt::AddItemEx(std::unique_ptr<TUserItem>& item) {
  if (!item || !m_baseObj) return false;
  std::lock_guard g(m_Lock);
  if (static_cast<std::int32_t>(m_ItemList.size()) >= m_baseObj->AdvBagSize()) return false;
  item->btWhere = kBagWherePlain;
  Append(std::move(item));
  m_BoNeedCheckBag = true;
  return true;
}

// ---- look-ups ----

TUserItem* TBagt::GetItems(const std::string& avMakeIndex) const {
  const std::uint64_t h = BagTextHash(avMakeIndex);
  std::lock_guard g(m_Lock);
  const std::size_t n = m_ItemList.size();
  const std::uint64_t* keys = m_TextKeys.data();
  auto match = [&](std::size_t i) -> TUserItem* {
    if (keys[i] != h) return nullptr;
    TUserItem* p = m_ItemList[i].get();
    // Equal hashes do not prove equal texts, so the text itself decides. Entries with btWhere of 0
    // or more are set aside and stay hidden here.
    return p && p->btWhere < 0 && p->MakeIndexEx() == avMakeIndex ? p : nullptr;
  };
  // Four keys at a time with one branch: a miss walks every key, unless no
  // key has the text's bit.
  const bool mayHold = MayHoldText(h);
  // Starting at n skips both key loops, and control goes straight to the epoch test.
  std::size_t i = mayHold ? 0 : n;
  for (; i + 4 <= n; i += 4) {
    if (((keys[i] == h) | (keys[i + 1] == h) | (keys[i + 2] == h) | (keys[i + 3] == h)) == 0)
      continue;
    for (std::size_t k = i; k < i + 4; ++k)
      if (TUserItem* p = match(k)) return p;
  }
  for (; i < n; ++i)
    if (TUserItem* p = match(i)) return p;
  // Not found by the keys: a text may have changed in place since its entry
  // came in. When no keyed text changed since the keys were all read, the
  // texts cannot tell anything the keys did not.
  const std::uint64_t epoch = MakeIndexTextEpoch();
  if (epoch == m_KeysEpoch) {
    if (mayHold) RebuildTextBits();  // the bit was set by an entry gone: cleared for the next time
    return nullptr;
  }
  for (std::size_t e = 0; e < n; ++e) {
    TUserItem* p = m_ItemList[e].get();
    if (p && p->btWhere < 0 && p->MakeIndexEx() == avMakeIndex) {
      // Only this entry's keys are renewed. m_KeysEpoch stays old because other entries may still
      // have stale keys.
      m_Keys[e] = KeyOf(*p);
      m_TextKeys[e] = BagTextHash(p->MakeIndexEx());
      NoteTextKey(m_TextKeys[e]);
      return p;
    }
  }
  for (std::size_t e = 0; e < n; ++e)
    if (const TUserItem* p = m_ItemList[e].get()) m_TextKeys[e] = BagTextHash(p->MakeIndexEx());
  RebuildTextBits();
  // Every key has been read again, so the next miss can stop at the epoch test. The epoch was
  // taken before the scan, so a text changed meanwhile still forces another scan.
  m_KeysEpoch = epoch;
  return nullptr;
}

// NoteTextKey only adds bits, so those of removed entries stay until this rebuild. They cost time
// but cannot hide an item. The caller holds m_Lock.
void TBagt::RebuildTextBits() const {
  std::fill(std::begin(m_TextBits), std::end(m_TextBits), 0);
  for (std::uint64_t h : m_TextKeys) NoteTextKey(h);
}

// Returns the first fit in list order. Dura is a minimum in raw units, not in thousands as in
// GetItemCountDura.
TUserItem* TBagt::GetItems(std::int32_t StdMode, std::uint8_t Shape, std::int32_t Dura) const {
  std::lock_guard g(m_Lock);
  for (const auto& p : m_ItemList) {
    if (!p || p->btWhere >= 0) continue;
    const TItem* s = BagStdOf(*p);
    if (s && s->StdMode == StdMode && s->Shape == Shape && p->GetDura() >= Dura) return p.get();
  }
  return nullptr;
}

TUserItem* TBagt::GetItemsByIdx(std::int32_t nIdx) const {
  std::lock_guard g(m_Lock);
  for (const auto& p : m_ItemList)
    if (p && p->btWhere < 0 && p->GetwIndex() == nIdx) return p.get();
  return nullptr;
}

TUserItem* TBagt::GetItemsByStdName(const std::string& avStdName, std::uint8_t) const {
  std::lock_guard g(m_Lock);
  for (const auto& p : m_ItemList) {
    if (!p || p->btWhere >= 0) continue;
    const TItem* s = BagStdOf(*p);
    if (s && s->Name == avStdName) return p.get();
  }
  return nullptr;
}

void TBagt::GetItemsListByName(std::vector<TUserItem*>* list, const std::string& avStdName, std::uint8_t) const {
  // Found entries are added behind what the list already holds. The pointers are borrowed and last
  // only as long as the bag keeps the entries.
  if (!list) return;
  std::lock_guard g(m_Lock);
  for (const auto& p : m_ItemList) {
    if (!p || p->btWhere >= 0) continue;
    const TItem* s = BagStdOf(*p);
    if (s && s->Name == avStdName) list->push_back(p.get());
  }
}

// Wants one exact btWhere, so it reaches the set-aside entries that GetItems hides. It compares
// texts directly and does not depend on the stored keys.
TUserItem* TBagt::GetOkBoxItems(const std::string& avMakeIndex, std::int8_t btWhere) const {
  std::lock_guard g(m_Lock);
  for (const auto& p : m_ItemList)
    if (p && p->btWhere == btWhere && p->MakeIndexEx() == avMakeIndex) return p.get();
  return nullptr;
}

bool TBagt::FindDealItems(const std::string& avMakeIndex) const { return GetOkBoxItems(avMakeIndex, kBagWhereDeal); }

TUserItem* TBagt::GetItemByIndex(std::int32_t iIndex) const {
  std::lock_guard g(m_Lock);
  // Positions are not stable: a merge in AddItem moves the partner to the end and shifts the
  // entries behind it. btWhere is not tested.
  if (iIndex < 0 || iIndex >= static_cast<std::int32_t>(m_ItemList.size())) return nullptr;
  return m_ItemList[static_cast<std::size_t>(iIndex)].get();
}

namespace {
// 1 accepts unbound items, 2 bound ones, and any other value accepts both.
bool TakeTypeFits(const TUserItem& p, std::int32_t ATakeType) {
  if (ATakeType == 1) return !CheckIsBindItem(&p);
  if (ATakeType == 2) return CheckIsBindItem(&p);
  return true;
}
}  // namespace

std::int64_t TBagt::GetItemCount(std::int32_t Index, std::uint8_t btType, std::int32_t ATakeType) const {
  // Only type 0 is counted here; any other type gives 0.
  if (btType != 0) return 0;
  std::lock_guard g(m_Lock);
  std::int64_t n = 0;
  for (const auto& p : m_ItemList)
    if (p && p->btWhere < 0 && p->GetwIndex() == Index && TakeTypeFits(*p, ATakeType)) n += StackPieces(p->GetnOverLap());
  return n;
}

std::int64_t TBagt::GetItemCount(const std::string& sName, std::uint8_t btType, std::int32_t ATakeType) const {
  if (btType != 0) return 0;
  std::lock_guard g(m_Lock);
  std::int64_t n = 0;
  for (const auto& p : m_ItemList) {
    if (!p || p->btWhere >= 0 || !TakeTypeFits(*p, ATakeType)) continue;
    const TItem* s = BagStdOf(*p);
    if (s && s->Name == sName) n += StackPieces(p->GetnOverLap());
  }
  return n;
}

// Dura is given in thousands: an entry with 2600 rounds to 3 and passes '>' with 2. Set-aside
// entries count too, unlike in GetItemCount.
std::int64_t TBagt::GetItemCountDura(std::int32_t Index, std::int32_t Dura, char cMode) const {
  std::lock_guard g(m_Lock);
  std::int64_t n = 0;
  for (const auto& p : m_ItemList)
    if (p && p->GetwIndex() == Index && CheckDura(DuraInThousands(p->GetDura()), cMode, Dura))
      n += StackPieces(p->GetnOverLap());
  return n;
}

std::int32_t TBagt::GetItemDuraCount(const std::string& sItemName, std::int32_t sCheckType) const {
  if ((sCheckType != 0 && sCheckType != 1) || !OwnerValid()) return 0;
  TItemMagange* m = ItemManager();
  const TItem* s = m ? m->GetItem(sItemName) : nullptr;
  if (!s) return 0;
  std::lock_guard g(m_Lock);
  std::int32_t n = 0;
  for (const auto& p : m_ItemList) {
    if (!p || p->btWhere >= 0 || p->GetwIndex() != s->nIdx) continue;
    const bool below = p->GetDura() < p->DuraMax;
    // Type 0 counts entries below their maximum, type 1 those at or above it. A stack adds one,
    // whatever its pieces.
    if ((sCheckType == 0) == below) ++n;
  }
  return n;
}

std::int64_t TBagt::GetJewCnt() const {
  std::lock_guard g(m_Lock);
  std::int64_t n = 0;
  for (const auto& p : m_ItemList) {
    if (!p || p->btWhere >= 0) continue;
    const TItem* s = BagStdOf(*p);
    if (s && s->ItemType == 2) n += StackPieces(p->GetnOverLap());
  }
  return n;
}

TUserItem* TBagt::GetJuLingItems() const {
  std::lock_guard g(m_Lock);
  TUserItem* best = nullptr;
  for (const auto& p : m_ItemList) {
    if (!p) continue;
    const TItem* s = BagStdOf(*p);
    if (!s || s->StdMode != 49 || p->GetDura() >= p->DuraMax || p->GetDura() < 0) continue;
    // Picks the fullest entry that is not yet full. The >= lets the later of two equal entries
    // win.
    if (!best || p->GetDura() >= best->GetDura()) best = p.get();
  }
  return best;
}

bool TBagt::CheckItemIdx(std::int32_t nItemIdx, std::int32_t nCheckCount) const {
  if (!OwnerValid()) return false;
  std::lock_guard g(m_Lock);
  std::int32_t n = 0;
  for (const auto& p : m_ItemList) {
    if (!p || p->GetwIndex() <= 0 || m_baseObj->CheckDealItem(*p) || m_baseObj->IsStallItem(*p)) continue;
    if (nCheckCount <= 0) return true;
    // Counts entries, not pieces: one stack of 5 does not satisfy a check for 2.
    if (p->GetwIndex() == nItemIdx && ++n >= nCheckCount) return true;
  }
  return false;
}

namespace {
// Any positive value in these slots is enough. Added value 1, which AddItem compares as the bind
// value, is among them, so a positive bind value alone makes an entry special.
bool IsSpecialEntry(const TUserItem& p) {
  for (int i = 0; i <= 49; ++i)
    if (p.IntVal(i) > 0) return true;
  for (int i = 0; i <= 19; ++i)
    if (p.GetAddValue(i) > 0) return true;
  return p.IntVal(16) > 0;
}
}  // namespace

bool TBagt::QuestCheckItem(const std::string& sItemName, std::int64_t nCount, std::uint8_t btJipin) const {
  std::lock_guard g(m_Lock);
  for (const auto& p : m_ItemList) {
    if (!p || p->btWhere >= 0) continue;
    const TItem* s = BagStdOf(*p);
    if (!s || s->Name != sItemName) continue;
    if (btJipin == 1 && !IsSpecialEntry(*p)) continue;
    // Counts down over the stacks: asking for 5 with stacks of 3 and 4 goes to 2, then to -2, and
    // answers true.
    nCount -= StackPieces(p->GetnOverLap());
    if (nCount <= 0) return true;
  }
  return false;
}

std::int64_t TBagt::RecalcBagWeight() const {
  std::lock_guard g(m_Lock);
  std::int64_t w = 0;
  for (const auto& p : m_ItemList) {
    if (!p) continue;
    const TItem* s = BagStdOf(*p);
    // Weighs each piece, set-aside entries included, and multiplies in 64 bits so large stacks do
    // not overflow. An entry without a definition weighs nothing.
    if (s) w += static_cast<std::int64_t>(StackPieces(p->GetnOverLap())) * s->Weight;
  }
  return w;
}

}  // namespace quarn
