// A guild's level, experience and points, the members' share of their
// experience, and the guild's named variables for scripts (each stored as
// one variable row through the guild store). The variables change only
// under m_VarLock and leave the guild only as copies.
#include <cstdlib>
#include <ctime>

#include "config/ConfigStore.h"
#include "database/worker/DbGuilds.h"
#include "engine/startup/Placeholders.h"
#include "foundation/Clock.h"
#include "foundation/FileUtil.h"
#include "foundation/Log.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildManager.h"
#include "social/guild/GuildParts.h"

namespace quarn {

namespace {

// Multiplied by the configured rate in MemberExpUnit.
constexpr std::int64_t kGuildExpRateUnit = 10000;
constexpr std::int32_t kGuildListSeries = 1;

// The current time shifted by the local zone's offset before conversion, so stored times follow
// the local clock; at UTC+8 that adds 28800 seconds.
TDateTime LevelNow() {
  const std::int64_t now = GetUnixTime();
  const std::tm t = LocalTime(now);
  return UnixToDateTime(now + t.tm_gmtoff);
}

// A whole decimal integer (blanks around allowed); false for anything else.
bool LevelReadInt(const std::string& s, std::int64_t& out) {
  std::size_t b = s.find_first_not_of(" \t");
  std::size_t e = s.find_last_not_of(" \t");
  if (b == std::string::npos) return false;
  const std::string t = s.substr(b, e - b + 1);
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so an older error would otherwise make a
  // good number fail. " 12 " reads as 12, while "12a" fails because the parse stops before the
  // end; on failure `out` keeps its value.
  errno = 0;
  const long long v = std::strtoll(t.c_str(), &end, 10);
  if (errno != 0 || end == t.c_str() || *end != '\0') return false;
  out = v;
  return true;
}

// Copies a level row's limits into the guild but leaves btGuildLevel alone, so the caller sets the
// level itself. MaxExp is the experience that must be exceeded to leave this level.
void LevelApplyRow(TGUild& g, const TGuildLevelInfo& r) {
  g.MaxExp = r.nExp;
  g.m_nMemberMax = r.nMemberMaxCount;
  g.m_StorageMaxCount = r.nStorageMaxCount;
  g.m_PracticeLevel = r.nPracticeLevel;
  g.m_nBuffId = r.nBuffIdList;
  g.m_nFocusMaxCount = r.nFocusMaxCount;
  g.m_nAllyMaxCount = r.nAllyMaxCount;
  g.m_nWarMaxCount = r.nWarMaxCount;
}

}  // namespace

void GuildSendGuildList(TPlayObject& p, const std::string& sList) {
  p.SendDefMessage(SM_GUILDLIST, 0, 0, 0, kGuildListSeries, sList);
}

// ---- level ----

void TGUild::InitLevel() {
  // Starts at level 1 with the list's first row, which therefore has to be the row of level 1.
  // With no manager or an empty list the limits keep their former values.
  nExp = 0;
  btGuildLevel = 1;
  TGuildManager* m = GuildManager();
  if (m && !m->GuildLevelList().empty()) LevelApplyRow(*this, m->GuildLevelList().front());
}

// Raises the guild by at most one level per call, then sends the refreshed guild list to the
// online members and saves. A forced call refreshes the row and the list even when the level stays
// the same.
void TGUild::CalcLevel(bool boForceSend) {
  const TGameConfig* cfg = g_DataConfig.Get();
  // With automatic levelling switched off, an unforced call only saves the experience gathered so
  // far.
  if (!boForceSend && cfg && !cfg->bGuildLevelupAuto) {
    SaveGuildInfoFile();
    return;
  }
  TGuildManager* m = GuildManager();
  if (!m || m->GuildLevelList().empty()) return;
  // The last row is taken as the highest level, which relies on the list being in ascending order.
  if (btGuildLevel >= m->GuildLevelList().back().nLevel) return;
  bool rose = false;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    // The experience must exceed MaxExp, not just reach it, and the surplus carries over: 1250
    // against 1000 rises and leaves 250, while exactly 1000 stays. MaxExp is still the old level's
    // here; the new row is applied afterwards.
    if (nExp > MaxExp) {
      ++btGuildLevel;
      nExp -= MaxExp;
      rose = true;
    }
  }
  if (boForceSend || rose) {
    if (const TGuildLevelInfo* r = m->LevelRow(btGuildLevel)) LevelApplyRow(*this, *r);
    const std::string list = m->GuildListToClient(this);
    const TGuildHooks& h = GuildHooks();
    for (TPlayObject* p : OnlineMembers(false)) {
      if (h.ClientGuildList)
        h.ClientGuildList(*p, list);
      else
        GuildSendGuildList(*p, list);
      // Abilities are recalculated only after a real rise, once the new row's values are in place.
      if (rose) {
        p->RecalcAbilitys(true);
        p->SendAbility(true);
      }
    }
  }
  SaveGuildInfoFile();
}

// A subtraction stops at 0, so 50 minus 80 leaves 0. An unknown sign returns before CalcLevel, so
// nothing is saved or sent.
void TGUild::SetExp(char sType, std::int64_t nCount) {
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    switch (sType) {
      case '+': nExp += nCount; break;
      case '-': nExp = nExp > nCount ? nExp - nCount : 0; break;
      case '=': nExp = nCount; break;
      default: return;
    }
  }
  CalcLevel(false);
}

// A missing configuration or a rate below 1 counts as 1, so the result is at least 10000; a rate
// of 3 gives 30000.
std::int64_t TGUild::MemberExpUnit() {
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int64_t rate = !cfg || cfg->nGuildExpRate < 1 ? 1 : cfg->nGuildExpRate;
  return rate * kGuildExpRateUnit;
}

// Returns the part of the share the guild really took, which can be less than what was offered, so
// callers should count the returned amount.
std::int64_t TGUild::AddMemberExpShare(std::int64_t nShare) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg || nShare <= 0 || m_boClose) return 0;
  std::int64_t share = nShare;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    if (!cfg->bGuildLevelupAuto) {
      // Without automatic levelling the experience stops at MaxExp: at 900 of 1000, a share of 250
      // adds 100 and returns 100. A guild already at or above MaxExp takes 0.
      const std::int64_t room = MaxExp - nExp;
      if (share > room) share = room > 0 ? room : 0;
    }
    nExp += share;
  }
  CalcLevel(false);
  return share;
}

// ---- variables ----

bool TGUild::DefSysVarList(const std::string& sKey, TVarType VarType) {
  const std::string key = UpperAscii(sKey);
  std::lock_guard<std::recursive_mutex> g(m_VarLock);
  auto it = m_ExtVarList.find(key);
  if (it != m_ExtVarList.end()) {
    // False means the name is already in use. An entry that exists but is unused is claimed with
    // the new type and keeps its value; nothing is written to the store here.
    if (it->second.bUse) return false;
    it->second.btType = static_cast<std::uint8_t>(VarType);
    it->second.nJoinType = 0;
    it->second.bUse = true;
    return true;
  }
  TVarInfo v;
  v.sUserID = sGuildID;
  v.sName = key;
  v.btType = static_cast<std::uint8_t>(VarType);
  v.sValue = VarType == VInteger ? "0" : "";
  v.bUse = true;
  v.nJoinType = 0;
  m_ExtVarList.emplace(key, std::move(v));
  return true;
}

std::optional<TVarInfo> TGUild::Getvar(std::string_view sKey) {
  const std::string key = UpperAscii(sKey);
  std::lock_guard<std::recursive_mutex> g(m_VarLock);
  auto it = m_ExtVarList.find(key);
  if (it == m_ExtVarList.end()) return std::nullopt;
  return it->second;
}

// Changes only a variable that already exists and stores the text unchanged, even for an integer
// variable. The row is posted from a copy after the lock is released.
void TGUild::SetVarValue(std::string_view sKey, std::string_view sValue) {
  std::optional<TVarInfo> copy;
  {
    const std::string key = UpperAscii(sKey);
    std::lock_guard<std::recursive_mutex> g(m_VarLock);
    auto it = m_ExtVarList.find(key);
    if (it == m_ExtVarList.end()) return;
    it->second.sValue = std::string(sValue);
    it->second.tUpdateTime = LevelNow();
    copy = it->second;
  }
  SaveVar(*copy);
}

// Unlike SetVarValue, this creates a missing variable, as a string. Saving is optional, and
// without it the change stays in memory.
void TGUild::SetSaveVar(const std::string& sKey, const std::string& sValue, bool boSave) {
  if (sKey.empty()) {
    OutDataLog("TGUild.SetSaveVar null string: " + sGuildName + " " + sKey);
    return;
  }
  const std::string key = UpperAscii(sKey);
  TVarInfo copy;
  {
    std::lock_guard<std::recursive_mutex> g(m_VarLock);
    auto it = m_ExtVarList.find(key);
    if (it != m_ExtVarList.end()) {
      TVarInfo& v = it->second;
      if (v.btType == VInteger) {
        std::int64_t n = 0;
        // An integer variable keeps a normalised number: " 007 " is stored as "7", and "12x" as
        // "0".
        if (!LevelReadInt(sValue, n)) n = 0;
        v.sValue = std::to_string(n);
      } else {
        v.sValue = sValue;
      }
      v.sUserID = sGuildID;
      v.bUse = true;
      v.nJoinType = 0;
      v.tUpdateTime = LevelNow();
      copy = v;
    } else {
      TVarInfo v;
      v.sUserID = sGuildID;
      v.sName = key;
      v.sValue = sValue;
      v.btType = VString;
      v.bUse = true;
      v.nJoinType = 0;
      v.tUpdateTime = LevelNow();
      copy = v;
      m_ExtVarList.emplace(key, std::move(v));
    }
  }
  if (boSave) SaveVar(copy);
}

// Posts a fresh row that the store takes over, stamped with the time of posting rather than the
// time in the given copy. Nothing is posted when IsKuaFu() is true.
void TGUild::SaveVar(const TVarInfo& VarInfo) {
  if (IsKuaFu()) return;
  IGuildStore* store = RowStore();
  if (!store) {
    NotPresent("game database workers", "guild variable rows (TM_UPDATEVAR)");
    return;
  }
  auto v = std::make_unique<TVarInfo>();
  v->sUserID = VarInfo.sUserID;
  v->sName = VarInfo.sName;
  v->sValue = VarInfo.sValue;
  v->btType = VarInfo.btType;
  v->sUserName.clear();
  v->tUpdateTime = LevelNow();
  v->nJoinType = 0;
  store->PostVar(std::move(v));
}

void TGUild::ClearSysVar(bool boSave) {
  std::vector<TVarInfo> cleared;
  {
    std::lock_guard<std::recursive_mutex> g(m_VarLock);
    for (auto it = m_ExtVarList.rbegin(); it != m_ExtVarList.rend(); ++it) {
      TVarInfo& v = it->second;
      // Only variables owned by this guild's ID are reset. Their names, types and use marks stay,
      // so they remain defined.
      if (v.sUserID != sGuildID) continue;
      v.sValue = v.btType == VInteger ? "0" : "";
      if (boSave) cleared.push_back(v);
    }
  }
  for (const TVarInfo& v : cleared) SaveVar(v);
}

// Adds a loaded variable under its upper-case name. An entry already present wins: its value is
// kept and the result is false.
bool TGUild::LoadVar(const TVarInfo& v) {
  std::lock_guard<std::recursive_mutex> g(m_VarLock);
  const std::string key = UpperAscii(v.sName);
  TVarInfo copy = v;
  copy.sName = key;
  return m_ExtVarList.emplace(key, std::move(copy)).second;
}

void TGUild::LoadMemberRow(const TGuildMemRow& row) {
  auto m = std::make_unique<TGuildMem>();
  m->sUserID = row.sUserID;
  m->sName = row.sName;
  m->btJob = row.btJob;
  m->btRank = row.btRank;
  m->btJoin = row.btJoin;
  m->nAuth = row.nAuth;
  m->nLevel = row.nLevel;
  m->dtLastTime = row.dtLastTime;
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  // A join mark of 0 means an applicant, who goes to the application list; a second row for the
  // same user is ignored.
  if (row.btJoin == 0) {
    for (const auto& a : m_JoinMemberList)
      if (a->sUserID == row.sUserID) return;
    m_JoinMemberList.push_back(std::move(m));
    return;
  }
  // The directory link is made only when PutMember accepts the member. The ID comes from the row
  // because `m` has been moved away.
  if (PutMember(std::move(m))) GuildLinkDirectory(row.sUserID, *this);
}

}  // namespace quarn
