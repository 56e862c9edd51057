/*
 * Holds two independent stores, each behind its own mutex. The first keeps a list of variable
 * names and, through a caller's read function, turns a player's saved values into a fixed array of
 * records. The second keeps item records as JSON in one list per user; AddClearUserID puts a user
 * on a schedule, Run removes the records once the wait is over, and MainLoopDue reports when that
 * will be. Methods ending in Locked expect the caller to hold m_Lock already, since the mutex is
 * not recursive.
 */
#include "foundation/globals/KuaFuStores.h"

#include <algorithm>
#include <charconv>

#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/ThreadPool.h"

namespace quarn {

namespace {

// Folds only the ASCII letters, whatever the locale: "abc" equals "ABC", while bytes of other
// characters must match exactly.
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
  // The search uses the cut name, so a long name that cuts to one already listed counts as a
  // duplicate.
  if (IndexLocked(kept) >= 0) return false;
  m_Names.emplace_back(std::string(kept), btType);
  // Grows together with m_Names, because index i means the same name in both.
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

// The read function runs with m_Lock held, so it must not call back into this object. The array is
// emptied before the first return, so the caller never sees old records.
bool TKuaFuVal::GetVal(const TReadSaved* read, TDiyValRecord (&out)[kKuaFuValRecords]) {
  std::lock_guard<std::mutex> g(m_Lock);
  for (TDiyValRecord& r : out) r = TDiyValRecord{};
  if (read == nullptr || !*read) return false;
  // m_Names is public and can grow without AddVal; the resize keeps m_LastVal[i] within bounds.
  m_LastVal.resize(m_Names.size());
  std::size_t n = 0;
  for (std::size_t i = 0; i < m_Names.size(); ++i) {
    const std::string value = (*read)(m_Names[i].first);
    m_LastVal[i] = std::string(CutGbk(value, kKuaFuValValueBytes));
    // Checked before out[n++], so a 101st name ends the loop instead of writing past the array.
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

// The pointer holds only while m_Lock is held and the user's entry is not erased.
TKuaFuAbil::TUserExtras* TKuaFuAbil::UserLocked(std::string_view sUserID) {
  auto it = m_ByUser.find(std::string(sUserID));
  return it == m_ByUser.end() ? nullptr : &it->second;
}

// Splits at the last "_", so user ids may contain that character: "a_b_7" gives user "a_b" and
// index 7. "_7", "a_", "a_7x" and an index beyond 32 bits find nothing.
const std::string* TKuaFuAbil::FindLocked(std::string_view sKey) {
  const std::size_t bar = sKey.rfind('_');
  if (bar == std::string_view::npos || bar == 0 || bar + 1 >= sKey.size()) return nullptr;
  std::int32_t nMake = 0;
  const char* first = sKey.data() + bar + 1;
  const char* last = sKey.data() + sKey.size();
  const auto [end, ec] = std::from_chars(first, last, nMake);
  if (ec != std::errc() || end != last) return nullptr;
  const TUserExtras* user = UserLocked(sKey.substr(0, bar));
  if (user == nullptr) return nullptr;
  for (const auto& [n, json] : *user)
    if (n == nMake) return &json;
  return nullptr;
}

bool TKuaFuAbil::AddItemAdv(std::string_view sUserID, const TItemExAbilRec& rec) {
  if (sUserID.empty() || rec.nMakeIndex <= 0) return false;
  // Built before the lock is taken, so other threads do not wait for the conversion.
  std::string json = ItemExAbilRecToJson(rec);
  std::lock_guard<std::mutex> g(m_Lock);
  // Creates the list for a new user. The early return below needs an existing entry, so it never
  // leaves an empty list behind.
  TUserExtras& user = m_ByUser[std::string(sUserID)];
  for (const auto& [n, text] : user)
    if (n == rec.nMakeIndex) return false;
  user.emplace_back(rec.nMakeIndex, std::move(json));
  ++m_nCount;
  return true;
}

bool TKuaFuAbil::DelItemAdv(std::string_view sUserID, std::int32_t nMakeIndex) {
  if (sUserID.empty()) return false;
  std::lock_guard<std::mutex> g(m_Lock);
  auto it = m_ByUser.find(std::string(sUserID));
  if (it == m_ByUser.end()) return false;
  TUserExtras& user = it->second;
  for (auto e = user.begin(); e != user.end(); ++e) {
    if (e->first != nMakeIndex) continue;
    user.erase(e);
    --m_nCount;
    // A user without records keeps no map entry. The reference user is dangling after this line.
    if (user.empty()) m_ByUser.erase(it);
    return true;
  }
  return false;
}

bool TKuaFuAbil::HasItemAdv(std::string_view sKey) {
  if (sKey.empty()) return false;
  std::lock_guard<std::mutex> g(m_Lock);
  return FindLocked(sKey) != nullptr;
}

std::string TKuaFuAbil::GetExAbilToStr(std::string_view sKey) {
  if (sKey.empty()) return std::string();
  std::lock_guard<std::mutex> g(m_Lock);
  const std::string* json = FindLocked(sKey);
  return json ? *json : std::string();
}

void TKuaFuAbil::ClearLocked(std::string_view sUserID) {
  auto it = m_ByUser.find(std::string(sUserID));
  if (it == m_ByUser.end()) return;
  // Has to come before the erase, which destroys the list being counted.
  m_nCount -= it->second.size();
  m_ByUser.erase(it);
}

// Leaves a schedule for the user in place; when it falls due, ClearLocked simply finds nothing.
void TKuaFuAbil::ClearItemAdv(std::string_view sUserID) {
  if (sUserID.empty()) return;
  std::lock_guard<std::mutex> g(m_Lock);
  ClearLocked(sUserID);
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

// Only the schedule goes; the user's records stay.
void TKuaFuAbil::DelClearUserID(std::string_view sUserID) {
  if (sUserID.empty()) return;
  std::lock_guard<std::mutex> g(m_Lock);
  auto it = m_ClearList.find(sUserID);
  if (it != m_ClearList.end()) m_ClearList.erase(it);
}

void TKuaFuAbil::Run(Tick now) {
  std::lock_guard<std::mutex> g(m_Lock);
  // Returns before m_dwClearTime is touched, so an idle stretch does not count as a pass.
  if (m_ClearList.empty()) return;
  if (TickSince(now, m_dwClearTime) < kClearPassMs) return;
  m_dwClearTime = now;
  for (auto it = m_ClearList.begin(); it != m_ClearList.end();) {
    // Strictly more than the wait: a user scheduled at tick 1000 is still kept at 301000 and
    // cleared at 301001.
    if (TickSince(now, it->second) > kClearAfterMs) {
      // Uses the key stored in the list node, so it must run before that node is erased.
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
  // The map is ordered by user id, not by time, so finding the oldest entry takes a full walk.
  for (const auto& [user, tick] : m_ClearList) first = std::min(first, tick);
  // Mirrors both tests in Run; the + 1 matches its strict comparison. With the oldest schedule at
  // 1000 and the last pass at 300500, the result is the later of 301501 and 301001, less nothing:
  // the pass interval decides.
  due.At(std::max(m_dwClearTime + kClearPassMs, first + kClearAfterMs + 1));
}

std::size_t TKuaFuAbil::Count() {
  std::lock_guard<std::mutex> g(m_Lock);
  return m_nCount;
}

bool TKuaFuAbil::Scheduled(std::string_view sUserID) {
  std::lock_guard<std::mutex> g(m_Lock);
  return m_ClearList.find(sUserID) != m_ClearList.end();
}

}  // namespace quarn
