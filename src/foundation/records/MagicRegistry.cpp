/*
 * Publishes batches of skill definitions and answers look-ups without a lock. Publish fills the
 * records and their id slots under the mutex, then swaps in a newly built index of list order and
 * names. Readers load that index once and take contents through its records, so even an older
 * index leads to the current contents.
 */
#include "foundation/records/MagicRegistry.h"

#include <string>
#include <unordered_map>

#include "foundation/globals/DelayFree.h"

namespace quarn {

namespace {
std::atomic<const TMagicRegistry*> g_ProcessMagics{nullptr};

std::string UpperAsciiKey(std::string_view s) {
  std::string k(s);
  for (char& c : k)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return k;
}
}  // namespace

// The list order and the name look-up, rebuilt by every publish; a replaced
// index goes to the delayed release.
struct TMagicRegistry::TIndex {
  std::vector<const TMagicRecord*> order;
  std::unordered_map<std::string, const TMagicRecord*> byName;  // first in list order
};

TMagicRegistry::TMagicRegistry() : m_ById(new std::atomic<const TMagicRecord*>[0x10000]) {
  for (std::size_t i = 0; i < 0x10000; ++i) m_ById[i].store(nullptr, std::memory_order_relaxed);
}

TMagicRegistry::~TMagicRegistry() {
  const TMagicRegistry* self = this;
  // Clears the process pointer only while it still names this registry; another one set since then
  // stays.
  g_ProcessMagics.compare_exchange_strong(self, nullptr);
  delete m_Index.exchange(nullptr);
}

void SetProcessMagicRegistry(const TMagicRegistry* registry) { g_ProcessMagics.store(registry); }
const TMagicRegistry* ProcessMagicRegistry() { return g_ProcessMagics.load(); }

bool TMagicRegistry::Publish(std::vector<std::unique_ptr<TMagic>> defs) {
  // The whole batch is checked before anything is touched, so a refused one leaves no record half
  // updated.
  for (const auto& d : defs)
    if (!d || d->wMagicID == 0) return false;
  std::lock_guard<std::mutex> g(m_PublishMu);
  for (auto& d : defs) {
    const std::size_t id = d->wMagicID;
    // A relaxed load is enough, since slots are written only under the mutex held here.
    TMagicRecord* rec = const_cast<TMagicRecord*>(m_ById[id].load(std::memory_order_relaxed));
    if (!rec) {
      m_Records.push_back(std::make_unique<TMagicRecord>(d->wMagicID));
      rec = m_Records.back().get();
    }
    rec->Publish(std::move(d));
    // Stored after the contents: a reader that finds a new record through its slot also finds its
    // definition.
    m_ById[id].store(rec, std::memory_order_release);
  }
  auto idx = std::make_unique<TIndex>();
  idx->order.reserve(m_Records.size());
  for (const auto& r : m_Records) {
    idx->order.push_back(r.get());
    // emplace keeps the earlier entry on a duplicate key: of "Fire" and "FIRE", the record first
    // in the list wins.
    idx->byName.emplace(UpperAsciiKey(r->Get()->sMagicName), r.get());
  }
  const TIndex* old = m_Index.exchange(idx.release(), std::memory_order_acq_rel);
  if (old) AddDelayFreeObject(std::unique_ptr<TIndex>(const_cast<TIndex*>(old)));
  return true;
}

const TMagic* TMagicRegistry::FindMagic(std::string_view sMagicName) const {
  const TIndex* idx = m_Index.load(std::memory_order_acquire);
  if (!idx) return nullptr;
  auto it = idx->byName.find(UpperAsciiKey(sMagicName));
  return it == idx->byName.end() ? nullptr : it->second->Get();
}

void TMagicRegistry::ForEach(const std::function<void(const TMagic&)>& fn) const {
  const TIndex* idx = m_Index.load(std::memory_order_acquire);
  if (!idx) return;
  for (const TMagicRecord* r : idx->order)
    if (const TMagic* m = r->Get()) fn(*m);
}

std::size_t TMagicRegistry::Count() const {
  const TIndex* idx = m_Index.load(std::memory_order_acquire);
  return idx ? idx->order.size() : 0;
}

}  // namespace quarn
