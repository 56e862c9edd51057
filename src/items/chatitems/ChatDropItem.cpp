/*
 * Keeps a limited number of encoded items under their map item id, so that a client can ask for
 * one by number. A list holds them newest first and a hash points at its elements; one mutex
 * guards both, and they must change together.
 */
#include "items/chatitems/ChatDropItem.h"

#include <atomic>

#include "foundation/Log.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/SixBitCoding.h"

namespace quarn {

namespace {
std::atomic<TChatDropItemMgr*> g_ChatDropItem{nullptr};
}  // namespace

TChatDropItemMgr* ChatDropItemMgr() { return g_ChatDropItem.load(std::memory_order_acquire); }
void SetChatDropItemMgr(TChatDropItemMgr* m) { g_ChatDropItem.store(m, std::memory_order_release); }

void TChatDropItemMgr::AddChatItem(const TUserItem& item, std::int64_t nMapItemId, std::uint64_t tick) {
  std::string coded;
  // Encoding happens before the lock is taken; if it throws, the error is logged and nothing is
  // stored.
  try {
    const std::string bytes = item.ToBytes();
    coded = EncodeBuffer(bytes.data(), bytes.size());
  } catch (const std::exception& e) {
    OutErrorLog("[ChatDropItem] item of map item " + std::to_string(nMapItemId) + " not kept", e);
    return;
  }
  AddCodedItem(std::move(coded), nMapItemId, tick);
}

void TChatDropItemMgr::AddCodedItem(std::string coded, std::int64_t nMapItemId, std::uint64_t tick) {
  std::string key = std::to_string(nMapItemId);
  std::lock_guard<std::mutex> g(m_mu);
  if (static_cast<std::int32_t>(m_ItemList.size()) >= FMaxCnt && !m_ItemList.empty()) {
    // The hash entry goes first, as it points at the element being popped. The cast back to signed
    // yields the same key text as on insertion, even for a negative id.
    m_ItemHash.erase(std::to_string(static_cast<std::int64_t>(m_ItemList.back().ID)));
    m_ItemList.pop_back();
  }
  if (m_ItemHash.count(key)) return;
  m_ItemList.push_front(TChatItem{static_cast<std::uint64_t>(nMapItemId), tick, std::move(coded)});
  m_ItemHash.emplace(std::move(key), &m_ItemList.front());
}

std::optional<std::string> TChatDropItemMgr::ClientGetChatItem(std::string_view sNumber) const {
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_ItemHash.find(std::string(sNumber));
  if (it == m_ItemHash.end()) return std::nullopt;
  // Returns a copy made under the lock, so a later eviction cannot affect it.
  return it->second->Item;
}

std::size_t TChatDropItemMgr::Count() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_ItemList.size();
}

}  // namespace quarn
