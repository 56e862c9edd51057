/*
 * Keeps the engine's lookup tables for monsters, custom attacks and magic, plus the merchant list
 * and the bindings of client messages to merchants. The three definition tables are read-only
 * snapshots: a reload swaps in a whole new table atomically while lookups load the current one
 * without a registry lock. The replaced table goes to the delayed frees, because lookups hand out
 * plain pointers into it. Merchants and message bindings change in place instead, each under its
 * own mutex, and merchants are held as plain pointers that are not freed here.
 */
#include "engine/user/EngineRegistries.h"

#include <atomic>

#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/DelayFree.h"

namespace quarn {

// ---- monster table ----------------------------------------------------------------

bool TMonsterTable::Add(std::shared_ptr<const TMonInfo> info) {
  // A null or a name already present is refused and the first definition stays; Idx is not checked
  // for duplicates.
  if (!info) return false;
  if (m_ByName.count(info->sName)) {
    OutErrorLogF("Key重复: monster %s", info->sName.c_str());
    return false;
  }
  // The size before the push is the position the entry is about to take: with three monsters
  // stored, the fourth is indexed as 3. The name must also be copied before info is moved away.
  m_ByName.emplace(info->sName, m_Order.size());
  m_Order.push_back(std::move(info));
  return true;
}

const TMonInfo* TMonsterTable::Find(std::string_view sName) const {
  auto it = m_ByName.find(std::string(sName));
  return it == m_ByName.end() ? nullptr : m_Order[it->second].get();
}

const TMonInfo* TMonsterTable::FindByIdx(std::int32_t nIdx) const {
  // Searched from the end, so when several monsters share an Idx the one added last wins.
  for (auto it = m_Order.rbegin(); it != m_Order.rend(); ++it)
    if ((*it)->Idx == nIdx) return it->get();
  return nullptr;
}

// ---- registries ------------------------------------------------------------------

TEngineRegistries::TEngineRegistries()
    : m_MonsterList(std::make_shared<TMonsterTable>()),
      m_CustomMonAttackList(std::make_shared<TCustomMonAttackTable>()),
      m_MagicList(std::make_shared<TMagicTable>()) {}

TEngineRegistries::~TEngineRegistries() = default;

void TEngineRegistries::SetMonsterList(std::shared_ptr<const TMonsterTable> t) {
  // Null becomes an empty table, so lookups can dereference the loaded pointer without a check.
  if (!t) t = std::make_shared<TMonsterTable>();
  // Readers may still hold definitions of the old table: it goes to the delayed frees.
  if (auto old = std::atomic_exchange(&m_MonsterList, std::move(t))) AddDelayFreeObject(std::move(old));
}
void TEngineRegistries::SetCustomMonAttackList(std::shared_ptr<const TCustomMonAttackTable> t) {
  if (!t) t = std::make_shared<TCustomMonAttackTable>();
  // Readers may still hold definitions of the old table: it goes to the delayed frees.
  if (auto old = std::atomic_exchange(&m_CustomMonAttackList, std::move(t))) AddDelayFreeObject(std::move(old));
}
void TEngineRegistries::SetMagicList(std::shared_ptr<const TMagicTable> t) {
  if (!t) t = std::make_shared<TMagicTable>();
  // Readers may still hold definitions of the old table: it goes to the delayed frees.
  if (auto old = std::atomic_exchange(&m_MagicList, std::move(t))) AddDelayFreeObject(std::move(old));
}
std::shared_ptr<const TMonsterTable> TEngineRegistries::MonsterList() const { return std::atomic_load(&m_MonsterList); }

// Gives -1 for an unknown name, as GetMonID does.
std::int32_t TEngineRegistries::GetMonRace(std::string_view sMonName) const {
  const TMonInfo* m = GetMonInfo(sMonName);
  return m ? m->wRace : -1;
}

std::int32_t TEngineRegistries::GetMonID(std::string_view sMonName) const {
  const TMonInfo* m = GetMonInfo(sMonName);
  return m ? m->Idx : -1;
}

// A replaced table is held by the delayed frees for a while, as every
// replaced table is, so a definition found here outlives the caller's step.
const TMonInfo* TEngineRegistries::GetMonInfo(std::string_view sMonName) const {
  return std::atomic_load(&m_MonsterList)->Find(sMonName);
}

const TMonInfo* TEngineRegistries::GetMonInfo(std::int32_t nMonIdx) const {
  return std::atomic_load(&m_MonsterList)->FindByIdx(nMonIdx);
}

std::string TEngineRegistries::GetMonNameFromID(std::int32_t nMonID) const {
  const TMonInfo* m = GetMonInfo(nMonID);
  return m ? m->sName : std::string();
}

const TCustomMonAttack* TEngineRegistries::GetCMAttack(std::int32_t nID) const {
  // This reference pins the table only during the call. Afterwards the result lives as long as the
  // table is current or waits in the delayed frees, so callers should look it up again rather than
  // store it.
  auto t = std::atomic_load(&m_CustomMonAttackList);
  auto it = t->find(nID);
  return it == t->end() ? nullptr : it->second.get();
}

const TMagic* TEngineRegistries::FindMagic(std::string_view sMagicName) const {
  auto t = std::atomic_load(&m_MagicList);
  for (const auto& m : *t)
    if (m && SameTextAscii(m->sMagicName, sMagicName)) return m.get();
  return nullptr;
}

// The first match in table order wins, the reverse of FindByIdx.
const TMagic* TEngineRegistries::FindMagic(std::int32_t nMagIdx) const {
  auto t = std::atomic_load(&m_MagicList);
  for (const auto& m : *t)
    if (m && m->wMagicID == nMagIdx) return m.get();
  return nullptr;
}

// Duplicates are not filtered: a merchant added twice is listed twice, and DelMerchant takes out
// one entry per call.
void TEngineRegistries::AddMerchant(IEngineMerchant* Merchant) {
  if (!Merchant) return;
  std::lock_guard<std::mutex> g(m_MerchantLock);
  m_MerchantList.push_back(Merchant);
}

void TEngineRegistries::DelMerchant(IEngineMerchant* Merchant) {
  std::lock_guard<std::mutex> g(m_MerchantLock);
  for (auto it = m_MerchantList.begin(); it != m_MerchantList.end(); ++it)
    if (*it == Merchant) {
      // Erasing invalidates the iterator, so the loop must end here.
      m_MerchantList.erase(it);
      return;
    }
}

// The callback may edit the list, but it runs with m_MerchantLock held. The mutex is not
// recursive, so fn must not call the other merchant methods or AddNPCMessage, which would lock it
// again.
void TEngineRegistries::WithMerchantList(const std::function<void(std::vector<IEngineMerchant*>& list)>& fn) {
  std::lock_guard<std::mutex> g(m_MerchantLock);
  fn(m_MerchantList);
}

IEngineMerchant* TEngineRegistries::FindMerchant(std::int32_t nIdx) const {
  std::lock_guard<std::mutex> g(m_MerchantLock);
  for (IEngineMerchant* m : m_MerchantList)
    if (m->MerchantIdx() == nIdx) return m;
  return nullptr;
}

IEngineMerchant* TEngineRegistries::FindMerchant(std::string_view sUserID) const {
  std::lock_guard<std::mutex> g(m_MerchantLock);
  for (IEngineMerchant* m : m_MerchantList)
    if (m->MerchantUserID() == sUserID) return m;
  return nullptr;
}

std::size_t TEngineRegistries::MerchantCount() const {
  std::lock_guard<std::mutex> g(m_MerchantLock);
  return m_MerchantList.size();
}

bool TEngineRegistries::AddNPCMessage(std::int32_t nMsgId, std::int32_t nNPCIdx) {
  // FindMerchant releases m_MerchantLock before m_NPCMessageLock is taken, so the two are never
  // nested here. The merchant is checked only at binding time; DelMerchant leaves its bindings in
  // place.
  if (!FindMerchant(nNPCIdx)) return false;
  std::lock_guard<std::mutex> g(m_NPCMessageLock);
  // emplace leaves an existing binding untouched: if message 7 is bound to merchant 2, binding it
  // to 5 fails and 2 remains.
  if (!m_NPCMessage.emplace(nMsgId, nNPCIdx).second) {
    OutErrorLogF("Key重复: client message %d is bound already", nMsgId);
    return false;
  }
  return true;
}

std::int32_t TEngineRegistries::GetNPCIdxByMsgID(std::int32_t nMsgId) const {
  std::lock_guard<std::mutex> g(m_NPCMessageLock);
  auto it = m_NPCMessage.find(nMsgId);
  // An unbound message gives 0, not the -1 of the monster lookups.
  return it == m_NPCMessage.end() ? 0 : it->second;
}

TLockedStringList& TEngineRegistries::GetUserCMDlst() {
  // The list is made on first use; threads arriving together wait for the one creating it and then
  // share that list.
  std::call_once(m_CmdOnce, [this] { FUserCMDlst = std::make_unique<TLockedStringList>(); });
  return *FUserCMDlst;
}

}  // namespace quarn
