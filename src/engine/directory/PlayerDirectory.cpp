/*
 * Keeps two ways to the same record: a hash from the folded user id and a list from the index,
 * filled together by NewRecord. The list owns the records and the hash only points at them. Public
 * methods take m_mu, while ByIdx and NewRecord expect it to be held already. Link and UnLink
 * change only the player pointer of an existing record, so its other fields outlast a logout.
 */
#include "engine/directory/PlayerDirectory.h"

#include <atomic>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"

namespace quarn {
namespace {
std::atomic<TSPDMgr*> g_playerDirectory{nullptr};
}  // namespace

// Acquire here pairs with release in the setter: a thread that sees the pointer also sees the
// directory as it was set up before being installed.
TSPDMgr* PlayerDirectory() { return g_playerDirectory.load(std::memory_order_acquire); }
void SetPlayerDirectory(TSPDMgr* dir) { g_playerDirectory.store(dir, std::memory_order_release); }

std::string TSPDMgr::Fold(const std::string& s) { return UpperAscii(s); }

TSPDRec* TSPDMgr::ByIdx(std::int32_t idx) const {
  // The list is longer than the number of records, so an index within it can still name an empty
  // slot and give nullptr.
  if (idx <= 0 || idx >= static_cast<std::int32_t>(m_list.size())) return nullptr;
  return m_list[static_cast<std::size_t>(idx)].get();
}

std::int32_t TSPDMgr::NewRecord(const std::string& key, IEnginePlayer* player) {
  ++m_count;
  // Counting starts at 1, so slot 0 stays empty. The first record grows the list from 0 to 1,000
  // slots, and record 1,000 grows it to 2,000. Growing moves the owning pointers, not the records,
  // so the hash's pointers stay good.
  if (static_cast<std::size_t>(m_count) >= m_list.size()) m_list.resize(m_list.size() + kSpdGrowSlots);
  auto rec = std::make_unique<TSPDRec>();
  rec->Idx = m_count;
  rec->Hum = player;
  m_hash[key] = rec.get();
  m_list[static_cast<std::size_t>(m_count)] = std::move(rec);
  return m_count;
}

void TSPDMgr::Link(IEnginePlayer* player, const std::string& userId, std::int32_t& idx) {
  bool replaced = false;
  {
    std::lock_guard<std::mutex> g(m_mu);
    const std::string key = Fold(userId);
    auto it = m_hash.find(key);
    if (it == m_hash.end()) {
      idx = NewRecord(key, player);
      return;
    }
    TSPDRec& r = *it->second;
    idx = r.Idx;
    // Linking the same player again is no replacement. Another player still linked is displaced by
    // the new one, and this is logged once the lock is released.
    replaced = r.Hum && r.Hum != player;
    r.Hum = player;
  }
  if (replaced) OutErrorLog("error SPD link");
}

void TSPDMgr::UnLink(IEnginePlayer* player, std::int32_t& idx) {
  {
    std::lock_guard<std::mutex> g(m_mu);
    if (idx <= 0 || idx > m_count) return;
    TSPDRec* r = ByIdx(idx);
    if (!r) return;
    // Only the player the record points at may clear it. If a later Link put another player there,
    // that link stays, idx is left as it was and the error is logged.
    if (r->Hum == player) {
      r->Hum = nullptr;
      idx = 0;
      return;
    }
  }
  OutErrorLog("error SPD unlink");
}

std::int32_t TSPDMgr::UserIdToSPDIdx(const std::string& userId, bool create) {
  std::lock_guard<std::mutex> g(m_mu);
  const std::string key = Fold(userId);
  auto it = m_hash.find(key);
  if (it != m_hash.end()) return it->second->Idx;
  return create ? NewRecord(key, nullptr) : 0;
}

IEnginePlayer* TSPDMgr::GetObjByIdx(std::int32_t idx) const {
  std::lock_guard<std::mutex> g(m_mu);
  if (idx > m_count) return nullptr;
  const TSPDRec* r = ByIdx(idx);
  return r ? r->Hum : nullptr;
}

IEnginePlayer* TSPDMgr::GetObjByUserId(const std::string& userId) const {
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_hash.find(Fold(userId));
  return it == m_hash.end() ? nullptr : it->second->Hum;
}

bool TSPDMgr::HasRecord(const std::string& userId) const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_hash.count(Fold(userId)) > 0;
}

bool TSPDMgr::Access(const std::string& userId, const std::function<void(TSPDRec&)>& fn) {
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_hash.find(Fold(userId));
  if (it == m_hash.end()) return false;
  // fn runs with m_mu held and the mutex is not recursive, so fn must not call back into this
  // directory.
  fn(*it->second);
  return true;
}

bool TSPDMgr::AccessIdx(std::int32_t idx, const std::function<void(TSPDRec&)>& fn) {
  std::lock_guard<std::mutex> g(m_mu);
  TSPDRec* r = ByIdx(idx);
  if (!r) return false;
  fn(*r);
  return true;
}

TSPDRec TSPDMgr::GetSpdByIdx(std::int32_t idx) const {
  std::lock_guard<std::mutex> g(m_mu);
  const TSPDRec* r = ByIdx(idx);
  // The copy is made before the lock is released. Its Hum is still a plain pointer to the live
  // player, not a copy of him.
  return r ? *r : TSPDRec{};
}

TSPDRec TSPDMgr::GetSpdByUserid(const std::string& userId) const {
  std::lock_guard<std::mutex> g(m_mu);
  auto it = m_hash.find(Fold(userId));
  return it == m_hash.end() ? TSPDRec{} : *it->second;
}

bool TSPDMgr::IsYPInCD(std::int32_t idx, std::int32_t group, std::int32_t timeMs, std::int64_t now) {
  std::lock_guard<std::mutex> g(m_mu);
  TSPDRec* r = ByIdx(idx);
  if (!r) return false;
  const auto gid = static_cast<std::uint16_t>(group);
  for (TYPCDStru& e : r->YPCDStru) {
    if (e.GroupId != gid) continue;
    // LastTick holds the end of the cool-down, not its start. With now 5000 and timeMs 3000 it
    // becomes 8000: a call at 7999 answers true, one at 8000 answers false and starts the next. A
    // call answered true does not lengthen the wait.
    if (now < e.LastTick) return true;
    e.LastTick = now + timeMs;
    return false;
  }
  r->YPCDStru.push_back({gid, now + timeMs});
  return false;
}

std::int32_t TSPDMgr::Count() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_count;
}

std::size_t TSPDMgr::ListLength() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_list.size();
}

}  // namespace quarn
