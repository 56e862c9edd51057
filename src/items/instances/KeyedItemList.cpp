/*
 * Keeps owned items in a vector beside a hash index from make-index text to list position.
 * Appending extends the index at once, while inserting or extracting only marks it stale; the next
 * lookup rebuilds it if it is stale or if the item epoch has moved. Each path that changes the
 * entries calls the owner's hook first. Entries are flagged as text-keyed while the list holds
 * them and unflagged when handed out.
 */
#include "items/instances/KeyedItemList.h"

#include <functional>
#include <string_view>

#include "foundation/records/UserItem.h"

namespace quarn {

namespace {
std::uint64_t KeyedTextHash(const std::string& text) { return std::hash<std::string_view>{}(text); }
}  // namespace

TKeyedItemList::TKeyedItemList() : m_Epoch(MakeIndexTextEpoch()) {}
TKeyedItemList::~TKeyedItemList() = default;
// A move empties the source and replaces the target's entries: both owners
// hear of it first; neither hook moves.
TKeyedItemList::TKeyedItemList(TKeyedItemList&& o) noexcept : TKeyedItemList() { *this = std::move(o); }

// Hooks run while both lists still hold their old entries. The index moves along with its epoch,
// so it needs no rebuild as long as no text has changed since.
TKeyedItemList& TKeyedItemList::operator=(TKeyedItemList&& o) noexcept {
  if (this == &o) return *this;
  Changing();
  o.Changing();
  m_Items = std::move(o.m_Items);
  m_First = std::move(o.m_First);
  m_Next = std::move(o.m_Next);
  m_Hash = std::move(o.m_Hash);
  m_Stale = o.m_Stale;
  m_Epoch = o.m_Epoch;
  // A moved-from container has no guaranteed content, so the source is emptied explicitly and
  // stays usable.
  o.m_Items.clear();
  o.m_First.clear();
  o.m_Next.clear();
  o.m_Hash.clear();
  o.m_Stale = false;
  return *this;
}

// Needs m_Next and m_Hash to cover i already. A null entry keeps its position but stays out of the
// index.
void TKeyedItemList::IndexEntry(std::uint32_t i) const {
  m_Next[i] = kNone;
  const TUserItem* p = m_Items[i].get();
  if (!p) return;
  m_Hash[i] = KeyedTextHash(p->MakeIndexEx());
  auto [it, fresh] = m_First.try_emplace(m_Hash[i], i);
  if (fresh) return;
  // Appending at the tail keeps a chain in list order, which is what lets FindBy return the first
  // match.
  std::uint32_t j = it->second;
  while (m_Next[j] != kNone) j = m_Next[j];
  m_Next[j] = i;
}

void TKeyedItemList::Reindex() const {
  m_Epoch = MakeIndexTextEpoch();  // read before the texts: a change while reading shows next time
  m_First.clear();
  m_Next.assign(m_Items.size(), kNone);
  m_Hash.assign(m_Items.size(), 0);
  for (std::uint32_t i = 0; i < m_Items.size(); ++i) IndexEntry(i);
  m_Stale = false;
}

void TKeyedItemList::push_back(TEntry item) {
  Changing();
  if (item) item->SetTextKeyed(true);  // before its text is read
  m_Items.push_back(std::move(item));
  // A stale index is left alone, since Reindex sizes both vectors anew from m_Items.
  if (m_Stale) return;
  m_Next.push_back(kNone);
  m_Hash.push_back(0);
  IndexEntry(static_cast<std::uint32_t>(m_Items.size() - 1));
}

void TKeyedItemList::Insert(std::size_t i, TEntry item) {
  if (i >= m_Items.size()) return push_back(std::move(item));
  Changing();
  if (item) item->SetTextKeyed(true);
  m_Items.insert(m_Items.begin() + static_cast<std::ptrdiff_t>(i), std::move(item));
  m_Stale = true;  // the positions behind it moved
}

void TKeyedItemList::clear() {
  Changing();
  for (TEntry& p : m_Items)
    if (p) p->SetTextKeyed(false);
  m_Items.clear();
  m_First.clear();
  m_Next.clear();
  m_Hash.clear();
  m_Stale = false;
}

TKeyedItemList::TEntry TKeyedItemList::Extract(std::size_t i) {
  if (i >= m_Items.size()) return nullptr;
  Changing();
  TEntry p = std::move(m_Items[i]);
  m_Items.erase(m_Items.begin() + static_cast<std::ptrdiff_t>(i));
  // From here the caller owns the item and this index no longer follows its text.
  if (p) p->SetTextKeyed(false);
  m_Stale = true;  // the positions behind it moved
  return p;
}

std::vector<TKeyedItemList::TEntry> TKeyedItemList::TakeAll() {
  Changing();
  std::vector<TEntry> out = std::move(m_Items);
  m_Items.clear();
  for (TEntry& p : out)
    if (p) p->SetTextKeyed(false);
  m_First.clear();
  m_Next.clear();
  m_Hash.clear();
  m_Stale = false;
  return out;
}

// Looks up by hash, then compares the real text, because different texts can share a chain. The
// number is obtained at the first text match and reused for later ones, so a costly reader runs at
// most once.
template <class Number>
TUserItem* TKeyedItemList::FindBy(const std::string& sMakeIndex, Number number) const {
  if (m_Items.empty()) return nullptr;
  if (m_Stale || MakeIndexTextEpoch() != m_Epoch) Reindex();
  const auto it = m_First.find(KeyedTextHash(sMakeIndex));
  if (it == m_First.end()) return nullptr;
  bool known = false;
  std::int64_t n = 0;
  for (std::uint32_t j = it->second; j != kNone; j = m_Next[j]) {
    TUserItem* p = m_Items[j].get();
    if (!p || p->MakeIndexEx() != sMakeIndex) continue;
    if (!known) {
      n = number();
      known = true;
    }
    if (p->GetMakeIndex() == n) return p;
  }
  return nullptr;
}

TUserItem* TKeyedItemList::Find(const std::string& sMakeIndex, std::int64_t nMakeIndex) const {
  return FindBy(sMakeIndex, [nMakeIndex] { return nMakeIndex; });
}

TUserItem* TKeyedItemList::Find(const std::string& sMakeIndex,
                                std::int64_t (*numberOf)(const std::string&)) const {
  return FindBy(sMakeIndex, [&] { return numberOf(sMakeIndex); });
}

}  // namespace quarn
