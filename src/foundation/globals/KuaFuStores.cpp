#include "foundation/globals/KuaFuStores.h"

#include <algorithm>

#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/ThreadPool.h"

namespace quarn {

namespace {

bool KuaFuStoreSameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// ---- TKuaFuVal ----

std::ptrdiff_t TKuaFuVal::IndexLocked(std::string_view sName) const {
  for (std::size_t i = 0; i < m_Names.size(); ++i)
    if (KuaFuStoreSameName(m_Names[i].first, sName)) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

bool TKuaFuVal::AddVal(std::string_view sName, std::uint8_t btType) {
  if (sName.empty()) return false;
  const std::string_view kept = CutGbk(sName, kKuaFuValNameBytes);
  if (kept.size() != sName.size())
    OutErrorLogF("[TKuaFuVal] shared value name %.*s cut to %zu bytes", static_cast<int>(sName.size()),
                 sName.data(), kKuaFuValNameBytes);
  if (kept.empty()) return false;
  std::lock_guard<std::mutex> g(m_Lock);
  if (IndexLocked(kept) >= 0) return false;
  m_Names.emplace_back(std::string(kept), btType);
  m_LastVal.emplace_back();
  return true;
}

std::size_t TKuaFuVal::NameCount() {
  std::lock_guard<std::mutex> g(m_Lock);
  return m_Names.size();
}

bool TKuaFuVal::Listed(std::string_view sName, std::uint8_t* btType) {
  if (sName.empty()) return false;
  std::lock_guard<std::mutex> g(m_Lock);
  const std::ptrdiff_t i = IndexLocked(sName);
  if (i < 0) return false;
  if (btType) *btType = m_Names[static_cast<std::size_t>(i)].second;
  return true;
}

bool TKuaFuVal::GetVal(const TReadSaved* read, TDiyValRecord (&out)[kKuaFuValRecords]) {
  std::lock_guard<std::mutex> g(m_Lock);
  for (TDiyValRecord& r : out) r = TDiyValRecord{};
  if (read == nullptr || !*read) return false;
  m_LastVal.resize(m_Names.size());
  std::size_t n = 0;
  for (std::size_t i = 0; i < m_Names.size(); ++i) {
    const std::string value = (*read)(m_Names[i].first);
    m_LastVal[i] = std::string(CutGbk(value, kKuaFuValValueBytes));
    if (n >= kKuaFuValRecords) break;
    TDiyValRecord& r = out[n++];
    r.sVarName = m_Names[i].first;
    r.sValue = m_LastVal[i];
    r.nType = m_Names[i].second;
  }
  return n > 0;
}

// ---- TKuaFuAbil ----

std::string TKuaFuAbil::Key(std::string_view sUserID, std::int32_t nMakeIndex) {
  std::string k(sUserID);
  k += '_';
  k += std::to_string(nMakeIndex);
  return k;
}

bool TKuaFuAbil::AddItemAdv(std::string_view sUserID, const TItemExAbilRec& rec) {
  if (sUserID.empty() || rec.nMakeIndex <= 0) return false;
  std::string key = Key(sUserID, rec.nMakeIndex);
  std::lock_guard<std::mutex> g(m_Lock);
  auto [it, added] = m_AbilList.try_emplace(std::move(key));
  if (!added) return false;
  it->second.sUserID.assign(sUserID);
  it->second.sJson = ItemExAbilRecToJson(rec);
  m_ByUser[it->second.sUserID].push_back(rec.nMakeIndex);
  return true;
}

bool TKuaFuAbil::DelItemAdv(std::string_view sUserID, std::int32_t nMakeIndex) {
  if (sUserID.empty()) return false;
  const std::string key = Key(sUserID, nMakeIndex);
  std::lock_guard<std::mutex> g(m_Lock);
  auto it = m_AbilList.find(key);
  if (it == m_AbilList.end()) return false;
  auto u = m_ByUser.find(it->second.sUserID);
  if (u != m_ByUser.end()) {
    auto& v = u->second;
    v.erase(std::remove(v.begin(), v.end(), nMakeIndex), v.end());
    if (v.empty()) m_ByUser.erase(u);
  }
  m_AbilList.erase(it);
  return true;
}

bool TKuaFuAbil::HasItemAdv(std::string_view sKey) {
  if (sKey.empty()) return false;
  std::lock_guard<std::mutex> g(m_Lock);
  return m_AbilList.find(std::string(sKey)) != m_AbilList.end();
}

std::string TKuaFuAbil::GetExAbilToStr(std::string_view sKey) {
  if (sKey.empty()) return std::string();
  std::lock_guard<std::mutex> g(m_Lock);
  auto it = m_AbilList.find(std::string(sKey));
  return it == m_AbilList.end() ? std::string() : it->second.sJson;
}

void TKuaFuAbil::ClearLocked(const std::string& sUserID) {
  auto u = m_ByUser.find(sUserID);
  if (u == m_ByUser.end()) return;
  for (const std::int32_t n : u->second) m_AbilList.erase(Key(sUserID, n));
  m_ByUser.erase(u);
}

void TKuaFuAbil::ClearItemAdv(std::string_view sUserID) {
  if (sUserID.empty()) return;
  std::lock_guard<std::mutex> g(m_Lock);
  ClearLocked(std::string(sUserID));
}

void TKuaFuAbil::AddClearUserID(std::string_view sUserID) {
  if (sUserID.empty()) return;
  const Tick now = GetTickCount64();
  std::lock_guard<std::mutex> g(m_Lock);
  auto it = m_ClearList.find(sUserID);
  if (it != m_ClearList.end())
    it->second = now;
  else
    m_ClearList.emplace(std::string(sUserID), now);
}

void TKuaFuAbil::DelClearUserID(std::string_view sUserID) {
  if (sUserID.empty()) return;
  std::lock_guard<std::mutex> g(m_Lock);
  auto it = m_ClearList.find(sUserID);
  if (it != m_ClearList.end()) m_ClearList.erase(it);
}

void TKuaFuAbil::Run(Tick now) {
  std::lock_guard<std::mutex> g(m_Lock);
  if (m_ClearList.empty()) return;
  if (TickSince(now, m_dwClearTime) < kClearPassMs) return;
  m_dwClearTime = now;
  for (auto it = m_ClearList.begin(); it != m_ClearList.end();) {
    if (TickSince(now, it->second) > kClearAfterMs) {
      ClearLocked(it->first);
      it = m_ClearList.erase(it);
    } else {
      ++it;
    }
  }
}

void TKuaFuAbil::MainLoopDue(TRunDue& due) {
  std::lock_guard<std::mutex> g(m_Lock);
  if (m_ClearList.empty()) return;
  Tick first = m_ClearList.begin()->second;
  for (const auto& [user, tick] : m_ClearList) first = std::min(first, tick);
  due.At(std::max(m_dwClearTime + kClearPassMs, first + kClearAfterMs + 1));
}

std::size_t TKuaFuAbil::Count() {
  std::lock_guard<std::mutex> g(m_Lock);
  return m_AbilList.size();
}

bool TKuaFuAbil::Scheduled(std::string_view sUserID) {
  std::lock_guard<std::mutex> g(m_Lock);
  return m_ClearList.find(sUserID) != m_ClearList.end();
}

}  // namespace quarn
