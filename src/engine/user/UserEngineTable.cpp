// The online table: insertion, lookups, counts and kicks.
#include <cstring>
#include <strings.h>

#include "engine/user/UserEngine.h"
#include "foundation/Log.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"

namespace quarn {

namespace {
const char kBanNotice[] = "您的账号或角色已被服务器封禁！！！";
}

// The first player under a user ID keeps the place, because emplace does not overwrite. Listed
// gets +1 only for a real insertion, which DelPlayer later balances with -1. Adding the same
// pointer again changes nothing and logs nothing.
void TUserEngine::AddPlayer(IEnginePlayer* player) {
  if (!player) return;
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  auto [it, added] = m_PlayObjectList.emplace(player->UserID(), player);
  if (added) Listed(player, 1);
  if (!added && it->second != player)
    OutErrorLogF("[TUserEngine] AddPlayer: %s is online already; the second player is not listed",
                 player->UserID().c_str());
}

void TUserEngine::DelPlayer(IEnginePlayer* player) {
  if (!player) return;
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  auto it = m_PlayObjectList.find(player->UserID());
  // The pointer must match as well as the ID. If A is listed as "u1" and B with the same ID was
  // turned away, DelPlayer(B) finds A and leaves it listed.
  if (it != m_PlayObjectList.end() && it->second == player) {
    m_PlayObjectList.erase(it);
    Listed(player, -1);
  }
}

// Counts every entry, including ghosts and players in offline play.
int TUserEngine::GetUserCount() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  return static_cast<int>(m_PlayObjectList.size());
}

int TUserEngine::GetoffLineCount() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  int n = 0;
  for (auto& [k, p] : m_PlayObjectList) n += p->m_boOffLinePlay ? 1 : 0;
  return n;
}

int TUserEngine::GetShowOnlineHumCount() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  // A separately kept counter, not the table size.
  return m_CurrHumCount;
}

// Appends to the list without clearing it. The pointers stay owned elsewhere.
void TUserEngine::GetPlayerList(std::vector<IEnginePlayer*>& list) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (auto& [k, p] : m_PlayObjectList) list.push_back(p);
}

IEnginePlayer* TUserEngine::GetPlayObject(const std::string& sUserID) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  auto it = m_PlayObjectList.find(sUserID);
  return it == m_PlayObjectList.end() ? nullptr : it->second;
}

// Walks the table, as it is keyed by user ID, and returns the first player whose NameIs accepts
// the name.
IEnginePlayer* TUserEngine::GetPlayObjectFromName(std::string_view sName) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (auto& [k, p] : m_PlayObjectList)
    if (p->NameIs(sName)) return p;
  return nullptr;
}

// An empty token finds nobody; otherwise it would match the first player without a token.
IEnginePlayer* TUserEngine::GetPlayObjectFromToken(std::string_view sToken) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (auto& [k, p] : m_PlayObjectList)
    if (!sToken.empty() && p->Token() == sToken) return p;
  return nullptr;
}

bool TUserEngine::SetMsgTrace(std::string_view sCharName, bool on) {
  // Kept over both lookup and write, so DelPlayer on another thread cannot unlist the player in
  // between. GetPlayObjectFromName locks again, which works because the mutex is recursive.
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  IEnginePlayer* p = GetPlayObjectFromName(sCharName);
  if (!p) return false;
  p->m_boLog = on;
  OutDebugLogF("message trace %s for %s", on ? "on" : "off", std::string(sCharName).c_str());
  return true;
}

void TUserEngine::SetAdminList(std::vector<TAdminInfo> list) {
  std::lock_guard<std::mutex> g(m_AdminLock);
  m_AdminList = std::move(list);
}

// Returns a copy, so the caller can read it without holding m_AdminLock.
std::vector<TAdminInfo> TUserEngine::GetAdminList() {
  std::lock_guard<std::mutex> g(m_AdminLock);
  return m_AdminList;
}

// Runs fn on the list itself while holding m_AdminLock. That mutex is not recursive, so fn must
// not call back into the functions here that take it, such as GetAdminList or GetHumPermission.
void TUserEngine::EditAdminList(const std::function<void(std::vector<TAdminInfo>&)>& fn) {
  std::lock_guard<std::mutex> g(m_AdminLock);
  fn(m_AdminList);
}

bool TUserEngine::GetHumPermission(std::string_view sChrName, std::string& sIPaddr, std::uint8_t& btPermission) {
  // Set before the search, so a name that is not listed still gets the start level; sIPaddr is
  // then left as it was. Only the low byte counts: 266 would give 10.
  btPermission = static_cast<std::uint8_t>(LiveSet().nStartPermission & 0xFF);
  std::lock_guard<std::mutex> g(m_AdminLock);
  for (const auto& a : m_AdminList) {
    // Names match without regard to case. The sizes are compared first because strncasecmp with a
    // length would also accept a longer listed name that merely begins with sChrName.
    if (a.sChrName.size() == sChrName.size() &&
        strncasecmp(a.sChrName.data(), sChrName.data(), sChrName.size()) == 0) {
      btPermission = static_cast<std::uint8_t>(a.nLv);
      sIPaddr = a.sIPaddr;
      return true;
    }
  }
  return false;
}

// A listed name gets its own level only from its listed address, or from any address when none is
// listed. From elsewhere the logon is still allowed, but at the start level.
std::uint8_t TUserEngine::LogonPermission(std::string_view sChrName, std::string_view sLoginIP) {
  std::string sIPaddr;
  std::uint8_t level = 0;
  if (!GetHumPermission(sChrName, sIPaddr, level)) return level;
  if (sIPaddr.empty() || sIPaddr == sLoginIP) return level;
  const std::uint8_t start = static_cast<std::uint8_t>(LiveSet().nStartPermission & 0xFF);
  OutDebugLogF("administrator %.*s logs on from %.*s, not from the listed %s: level %d", static_cast<int>(sChrName.size()),
               sChrName.data(), static_cast<int>(sLoginIP.size()), sLoginIP.data(), sIPaddr.c_str(), start);
  return start;
}

void TUserEngine::BanNotice(IEnginePlayer* p) {
  p->SendDefMessage(SM_BINDHUM, 0, 0, 0, 0, kBanNotice);
  for (int i = 0; i < 8; ++i) p->SysMsg(kBanNotice, c_Red, t_Hint);
}

// Only notifies and marks the matching players. Nothing is erased from the table here, so the walk
// stays valid and one call can hit several players, such as those sharing an address. The
// softClose codes 11, 12 and 13 differ by what was matched.
template <class F>
bool TUserEngine::KickWhere(F match, std::uint8_t softClose) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  bool any = false;
  for (auto& [k, p] : m_PlayObjectList) {
    if (!match(p)) continue;
    BanNotice(p);
    p->m_boReconnection = true;
    p->m_boSoftClose = softClose;
    any = true;
  }
  return any;
}

bool TUserEngine::KickPlayObjectByIPaddr(std::string_view sIPaddr) {
  return KickWhere([&](IEnginePlayer* p) { return p->IPaddr() == sIPaddr; }, 11);
}

bool TUserEngine::KickPlayObjectByAccount(std::string_view sAccount) {
  return KickWhere(
      [&](IEnginePlayer* p) {
        const std::string& a = p->Account();
        return a.size() == sAccount.size() && strncasecmp(a.data(), sAccount.data(), a.size()) == 0;
      },
      12);
}

bool TUserEngine::KickPlayObject(std::string_view sUserID) {
  return KickWhere([&](IEnginePlayer* p) { return p->UserID() == sUserID; }, 13);
}

void TUserEngine::KickOffAll() { KickOffAll(std::string_view{}); }

// sUserID names the player to spare, not the one to kick; empty spares nobody.
void TUserEngine::KickOffAll(std::string_view sUserID) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (auto& [k, p] : m_PlayObjectList) {
    if (p->Ghost() || (!sUserID.empty() && p->UserID() == sUserID)) continue;
    p->SendDefMessage(SM_KICKOFF, 0, 0, 0, 0, {});
    p->m_boEmergencyClose = 13;
    p->m_IsQXPlayerKick = true;
  }
}

void TUserEngine::KickUserAllOffLine(std::string_view sUserID) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (auto& [k, p] : m_PlayObjectList) {
    if (!p->m_boOffLinePlay) continue;
    // "*" takes every player in offline play; otherwise the ID must match exactly.
    if (sUserID != "*" && p->UserID() != sUserID) continue;
    p->SendDefMessage(SM_KICKOFF, 0, 0, 0, 0, {});
    p->m_boKickFlag = 45;
    p->m_boEmergencyClose = 16;
    p->m_SetNoOffLine = 1;
    // Ends offline play, so GetoffLineCount no longer counts the player and the gate sink's close
    // handlers no longer pass it over.
    p->m_boOffLinePlay = false;
  }
}

void TUserEngine::KickPlayObjectEx(const std::string& sUserID, int AType) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  IEnginePlayer* p = GetPlayObject(sUserID);
  if (!p) return;
  // A player in offline play is sent nothing and gets no close code, only the flag.
  if (p->m_boOffLinePlay) {
    p->m_boOfflineLogin = true;
    return;
  }
  // exchange returns the earlier value, so only the first call gets past this point and repeated
  // kicks send no second message.
  if (p->m_boSendKick.exchange(true)) return;
  // Types 0 and 2 send SM_KICK, 1 and 3 send SM_LOCKKICK; m_SetNoOffLine becomes 1 for type 1 and
  // 2 for types 2 and 3. An unknown type sends nothing, yet still gets the close codes below.
  switch (AType) {
    case 0: p->SendDefMessage(SM_KICK, 0, 0, 0, 0, {}); break;
    case 1:
      p->SendDefMessage(SM_LOCKKICK, 0, 0, 0, 0, {});
      p->m_SetNoOffLine = 1;
      OutDebugLogF("KickPlayObjectEx AType1 %s %s", p->Account().c_str(), sUserID.c_str());
      break;
    case 2:
      p->SendDefMessage(SM_KICK, 0, 0, 0, 0, {});
      p->m_SetNoOffLine = 2;
      break;
    case 3:
      p->SendDefMessage(SM_LOCKKICK, 0, 0, 0, 0, {});
      p->m_SetNoOffLine = 2;
      OutDebugLogF("KickPlayObjectEx AType3 %s %s", p->Account().c_str(), sUserID.c_str());
      break;
    default: break;
  }
  p->m_boEmergencyClose = 3;
  p->m_boKickFlag = 3;
}

}  // namespace quarn
