// How players get into and out of a guild: direct admission, applications
// accepted one by one or all at once, the join rules, removal, the
// cross-server copy of a visiting member and the small member updates.
// Every lasting change is also posted to the guild store as a member
// operation; on the cross server nothing is posted.

#include <algorithm>
#include <string>
#include <vector>

#include "config/ConfigStore.h"
#include "database/worker/DbGuilds.h"
#include "engine/startup/Placeholders.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/words/WordDict.h"
#include "player/PlayObject.h"
#include "social/SocialWorld.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildJson.h"
#include "social/guild/GuildManager.h"
#include "world/abil/MyAbil.h"

namespace quarn {

namespace {

// Shifts the Unix time by the local zone's offset before converting, so the result reads as local
// time. At UTC+8 the offset is 28800 seconds and midnight UTC becomes 08:00.
TDateTime GuildNow() {
  const std::int64_t now = GetUnixTime();
  const std::tm t = LocalTime(now);
  return UnixToDateTime(now + t.tm_gmtoff);
}

// Reporting is optional: without the hook the event is noted as not present and the membership
// change goes on.
void GuildEvent(TPlayObject& p, std::int32_t kind, const TGUild& g) {
  const TGuildHooks& h = GuildHooks();
  if (h.DiyMsgGuildOpt)
    h.DiyMsgGuildOpt(p, kind, g.sGuildID, g.sGuildName);
  else
    NotPresent("guild event reports", "DiyMsgGuildOpt (join and leave events)");
}

// Builds the record that both members and applicants use; btJoin tells them apart, 1 for a member
// and 0 for an application still waiting. Name, job and level are copied as they are now, so the
// record stays usable once the player is offline.
std::unique_ptr<TGuildMem> GuildRecordOf(TPlayObject& p, std::uint8_t btRank, std::uint8_t btJoin,
                                         std::uint8_t nAuth) {
  auto m = std::make_unique<TGuildMem>();
  m->sUserID = p.m_sUserID;
  m->sName = p.m_sCharName;
  m->btJob = p.m_btJob;
  m->nLevel = p.Abil().GetLevel();
  m->btRank = btRank;
  m->btLine = 1;
  m->btJoin = btJoin;
  m->nAuth = nAuth;
  m->dtLastTime = GuildNow();
  return m;
}

}  // namespace

// Queues one change for the guild store. The record m is optional and supplies just the job, which
// is 0 without it; level, rank and the rest come from the arguments.
void TGUild::PostMember(std::uint64_t op, const TGuildMem* m, const std::string& sUserID, std::uint8_t btRank,
                        std::int32_t nLevel, std::uint8_t nAuth, std::uint8_t btJoin) {
  if (IsKuaFu()) return;
  IGuildStore* store = RowStore();
  if (!store) {
    NotPresent("game database workers", "guild member rows (TM_ADDGUILDMEM)");
    return;
  }
  // The row holds its own copies of all values and is handed over to the store, so the caller may
  // change or free its record straight afterwards.
  auto r = std::make_unique<TGuildNewMem>();
  r->sGuildID = sGuildID;
  r->sGuildName = sGuildName;
  r->sUserID = sUserID;
  r->btRank = btRank;
  r->btjob = m ? m->btJob : 0;
  r->btJoin = btJoin;
  r->nLevel = nLevel;
  r->nAuth = nAuth;
  store->PostMember(static_cast<TGuildMemOp>(op), std::move(r));
}

// A closed guild has no members as far as this test goes, even while its records still exist.
bool TGUild::IsMember(const std::string& sUserID) const {
  if (m_boClose) return false;
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  return m_MemberIndex.count(sUserID) != 0;
}

// The lock is recursive, so this may also be called by code that already holds it. Applicants have
// no index and are searched one by one.
bool TGUild::IsJoinMem(const std::string& sUserID) const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (const auto& m : m_JoinMemberList)
    if (m->sUserID == sUserID) return true;
  return false;
}

bool TGUild::CheckCanJoinGuild() const { return GetMemberCount() < m_nMemberMax; }

bool TGUild::CheckCanJoinGuildNew(const TPlayObject& Player) const {
  // No configuration or an empty rule list means that everybody may join.
  if (!m_GuildJoinConfig || m_GuildJoinConfig->Dtl.empty()) return true;
  const std::int32_t level = const_cast<TPlayObject&>(Player).Abil().GetLevel();
  // One matching rule is enough, but within it the job, the rebirth level field and the level must
  // all fit. With a rule for job 1, nReLevel 0 and nLevel 40, a job 1 player of level 45 gets in
  // and one of level 39 does not.
  for (const TGuildJoinConfigDtl& d : m_GuildJoinConfig->Dtl)
    if (d.nJob == Player.m_btJob && d.nReLevel <= Player.m_btReLevel && d.nLevel <= level) return true;
  return false;
}

// Everything is read and checked before the lock is taken, so a refused text leaves the old
// configuration as it was.
bool TGUild::JoinConfig(const std::string& sMsg) {
  if (sMsg.empty()) return false;
  nlohmann::json o;
  if (!guildjson::ParseBody(sMsg, "JoinConfig", o)) return false;
  const std::string notice = guildjson::Str(o, "sJoinNotice");
  // FindWord gives back the listed word it found; any hit refuses the whole configuration, not
  // just the notice.
  if (!GetWordList()->FindWord(notice).empty()) return false;
  std::vector<TGuildJoinConfigDtl> dtl;
  auto it = o.find("Dtl");
  if (it != o.end() && it->is_array()) {
    for (const auto& e : *it) {
      if (!e.is_object()) continue;
      if (dtl.size() >= kGuildJoinRulesMax) {
        OutErrorLog("TGUild.JoinConfig: more than " + std::to_string(kGuildJoinRulesMax) + " rules; the rest dropped");
        break;
      }
      TGuildJoinConfigDtl d;
      d.nJob = static_cast<std::uint8_t>(guildjson::Int(e, "nJob"));
      d.nReLevel = static_cast<std::uint8_t>(guildjson::Int(e, "nReLevel"));
      d.nLevel = static_cast<std::int32_t>(guildjson::Int(e, "nLevel"));
      dtl.push_back(d);
    }
  }
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    if (!m_GuildJoinConfig) m_GuildJoinConfig = std::make_unique<TGuildJoinConfig>();
    m_GuildJoinConfig->sJoinNotice = notice;
    m_GuildJoinConfig->bAutoJoin = static_cast<std::uint8_t>(guildjson::Int(o, "bAutoJoin"));
    // The rules are replaced as a whole, not merged. A text without "Dtl" therefore leaves an
    // empty list, which CheckCanJoinGuildNew reads as open to everyone.
    m_GuildJoinConfig->Dtl = std::move(dtl);
  }
  SaveGuildInfoFile();
  return true;
}

bool TGUild::AddMember(TPlayObject& PlayObject, std::uint8_t btRank) {
  // A player with an application filed here is refused too: he comes in through AgreeJoinMem or
  // AddAllJoin, which turn the filed record into a membership instead of making a second one.
  if (!ValidCret(&PlayObject) || IsJoinMem(PlayObject.m_sUserID) || !PlayObject.m_boAllowGuild ||
      GetMemberCount() >= m_nMemberMax || IsMember(PlayObject.m_sUserID))
    return false;
  // The first member of an empty guild is its founder. Neither the stopping nor the following
  // "@GuildAddMember" call is made for him, so a script cannot block a founding.
  const bool founder = GetMemberCount() == 0;
  if (!founder && PlayObject.FuncNpcCallByStop("@GuildAddMember", {})) return false;
  const std::uint8_t auth = btRank == 1 ? kGuildLeaderAuth : 0;
  if (!PutMember(GuildRecordOf(PlayObject, btRank, 1, auth))) return false;
  PlayObject.m_MyGuild = this;
  GuildLinkDirectory(PlayObject.m_sUserID, *this);
  GuildEvent(PlayObject, 2, *this);
  if (IsKuaFu()) return true;
  // The row is built from a copy of the record as the guild stored it.
  TGuildMem copy;
  FindMember(PlayObject.m_sUserID, copy);
  PostMember(kGuildMemAdd, &copy, copy.sUserID, btRank, copy.nLevel, auth, 1);
  if (!founder) PlayObject.FuncNpcCall("@GuildAddMember", {});
  return true;
}

void TGUild::AddJoinMem(TPlayObject& PlayObject) {
  if (IsKuaFu()) return;
  // The script may stop an application before anything is filed, in which case no record, event or
  // row is made.
  if (ValidCret(&PlayObject) && PlayObject.FuncNpcCallByStop("@GuildAddMember", {})) return;
  auto m = GuildRecordOf(PlayObject, kGuildNewMemberRank, 0, 0);
  // Copied first, because the record itself is moved into the list while the row is posted after
  // the lock is released.
  const TGuildMem copy = *m;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    m_JoinMemberList.push_back(std::move(m));
  }
  GuildEvent(PlayObject, 2, *this);
  PostMember(kGuildMemApply, &copy, copy.sUserID, kGuildNewMemberRank, copy.nLevel, 0, 0);
}

bool TGUild::AgreeJoinMem(const std::string& sUserID) {
  if (IsKuaFu() || GetMemberCount() >= m_nMemberMax) return false;
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  std::size_t i = 0;
  while (i < m_JoinMemberList.size() && m_JoinMemberList[i]->sUserID != sUserID) ++i;
  if (i >= m_JoinMemberList.size()) return false;
  // Guards against a second record under the same user id, should an applicant have become a
  // member by another way.
  if (Member(sUserID)) {
    OutErrorLog("TGUild.AgreeJoinMem " + sGuildName + ": " + sUserID + " is a member already (Key重复)");
    return false;
  }
  if (TPlayObject* p = SocialOnline(sUserID)) {
    // The script is asked before anything changes, so a stop leaves the application filed and the
    // member list untouched. An offline applicant is accepted without it.
    if (p->FuncNpcCallByStop("@GuildAddMember", {})) return false;
    SendGuildMsg(nullptr, SocialFill("欢迎%s加入行会", {p->m_sCharName}), std::string());
  }
  TGuildMem* app = m_JoinMemberList[i].get();
  // Posted while the application is still in the list; afterwards the same record is moved out,
  // marked as joined and put among the members.
  PostMember(kGuildMemAdd, app, sUserID, kGuildNewMemberRank, app->nLevel, 0, 1);
  std::unique_ptr<TGuildMem> m = std::move(m_JoinMemberList[i]);
  m_JoinMemberList.erase(m_JoinMemberList.begin() + static_cast<std::ptrdiff_t>(i));
  m->btJoin = 1;
  PutMember(std::move(m));
  GuildLinkDirectory(sUserID, *this);
  return true;
}

// The caller holds m_Lock and passes a valid index. False means that the script stopped it, and
// then entry i is still in its place. With a null player there is no script to ask, so the
// acceptance goes through.
bool TGUild::AcceptFiledJoin(std::size_t i, TPlayObject* p) {
  TGuildMem* app = m_JoinMemberList[i].get();
  if (p) {
    GuildEvent(*p, 2, *this);
    if (p->FuncNpcCallByStop("@GuildAddMember", {})) return false;
    p->m_MyGuild = this;
  }
  SendGuildMsg(nullptr, "『" + app->sName + "』加入了行会", std::string());
  std::unique_ptr<TGuildMem> m = std::move(m_JoinMemberList[i]);
  m_JoinMemberList.erase(m_JoinMemberList.begin() + static_cast<std::ptrdiff_t>(i));
  m->btJoin = 1;
  // The copy serves the directory link and the row, because the record is moved away into the
  // member list just below.
  const TGuildMem copy = *m;
  PutMember(std::move(m));
  GuildLinkDirectory(copy.sUserID, *this);
  PostMember(kGuildMemAdd, &copy, copy.sUserID, kGuildNewMemberRank, copy.nLevel, 0, 1);
  return true;
}

void TGUild::AddAllJoin() {
  if (IsKuaFu()) return;
  // Applicants online on another world thread: accepted there, after the
  // rest.
  std::vector<std::string> elsewhere;
  {
    std::unique_lock<std::recursive_mutex> g(m_Lock);
    // Walks from the end, because both dropping and accepting an application erase entry i. With
    // three entries, erasing index 2 leaves 0 and 1 where they were.
    for (std::size_t i = m_JoinMemberList.size(); i-- > 0;) {
      TGuildMem* app = m_JoinMemberList[i].get();
      const std::string id = app->sUserID;
      TPlayObject* p = SocialOnline(id);
      if (p && !OnPlayersThread(*p)) {
        elsewhere.push_back(id);
        continue;
      }
      // In a guild already: through the player's own link and the
      // directory's guild link (never the guild list while this guild's
      // lock is held).
      const bool inGuild =
          (p && p->m_MyGuild && !p->m_MyGuild->IsClosed()) || GuildOfDirectory(id) != nullptr || Member(id) != nullptr;
      if (inGuild) {
        m_JoinMemberList.erase(m_JoinMemberList.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      // A full guild ends the walk. Applications not yet reached are then dropped below, except
      // those of players on other threads.
      if (GetMemberCount() >= m_nMemberMax) break;
      // The script stops the whole acceptance: the rest stays filed.
      if (!AcceptFiledJoin(i, p)) return;
    }
    // Keeps just the applicants who are to be decided on their own threads; AddFiledJoin looks for
    // them in this list.
    std::erase_if(m_JoinMemberList, [&elsewhere](const std::unique_ptr<TGuildMem>& m) {
      return std::find(elsewhere.begin(), elsewhere.end(), m->sUserID) == elsewhere.end();
    });
  }
  // Clears the filed applications in the store in one step. Those kept for other threads are
  // posted again later, as members or, if their script stops them, as applications.
  ClearJoinMem();
  for (const std::string& id : elsewhere) {
    TPlayObject* p = SocialOnline(id);
    if (!p) {
      AddFiledJoin(id, nullptr);  // gone meanwhile: accepted as offline
      continue;
    }
    // Queued with the guild's id instead of this object, since the guild may be closed before the
    // step runs. It is started after the lock is released.
    OnPlayerThread(*p, [gid = sGuildID, id](TPlayObject& there) {
      TGuildManager* mgr = GuildManager();
      TGUild* g = mgr ? mgr->FindGuildById(gid) : nullptr;
      if (g && !g->IsClosed()) g->AddFiledJoin(id, &there);
    });
  }
}

// Accepts one application that AddAllJoin left for later. All conditions are tested again, because
// the player may have joined a guild, or this one may have filled up, in the meantime.
void TGUild::AddFiledJoin(const std::string& id, TPlayObject* p) {
  if (IsKuaFu()) return;
  std::unique_lock<std::recursive_mutex> g(m_Lock);
  std::size_t i = 0;
  while (i < m_JoinMemberList.size() && m_JoinMemberList[i]->sUserID != id) ++i;
  if (i >= m_JoinMemberList.size()) return;
  const bool inGuild =
      (p && p->m_MyGuild && !p->m_MyGuild->IsClosed()) || GuildOfDirectory(id) != nullptr || Member(id) != nullptr;
  if (inGuild || GetMemberCount() >= m_nMemberMax) {
    // Dropped from the list without a row, since AddAllJoin has already cleared the stored
    // applications.
    m_JoinMemberList.erase(m_JoinMemberList.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
  // Stopped by his label: he stays filed, and his application is filed
  // again in the store that the acceptance cleared.
  if (!AcceptFiledJoin(i, p)) {
    const TGuildMem copy = *m_JoinMemberList[i];
    PostMember(kGuildMemApply, &copy, copy.sUserID, kGuildNewMemberRank, copy.nLevel, 0, 0);
  }
}

void TGUild::DelJoinMem(const std::string& sUserID) {
  if (IsKuaFu()) return;
  std::unique_ptr<TGuildMem> app;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    for (std::size_t i = 0; i < m_JoinMemberList.size(); ++i) {
      if (m_JoinMemberList[i]->sUserID != sUserID) continue;
      // The record is moved out of the list and kept in a local, so it is still there for the row
      // posted after the lock is released. If there was no such application, nothing is called or
      // posted.
      app = std::move(m_JoinMemberList[i]);
      m_JoinMemberList.erase(m_JoinMemberList.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
    if (!app) return;
    if (TPlayObject* p = SocialOnline(sUserID))
      OnPlayerThread(*p, [](TPlayObject& q) { q.FuncNpcCall("@GuildDelMember", {}); });
  }
  PostMember(kGuildMemDelJoin, app.get(), sUserID, 0, 0, 0, 0);
}

void TGUild::ClearJoinMem() {
  if (IsKuaFu()) return;
  PostMember(kGuildMemClearJoin, nullptr, std::string(), 0, 0, 0, 0);
}

bool TGUild::DelMember(const std::string& sUserID, std::int32_t nType) {
  if (IsKuaFu()) return false;
  bool removed = false;
  bool empty = false;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    TPlayObject* p = SocialOnline(sUserID);
    // The member's script may forbid the removal, and it is asked before any notice or change. An
    // offline member is removed without asking.
    if (p && p->FuncNpcCallByStop("@guilddelmemberbefore", {})) return false;
    if (TGuildMem* m = Member(sUserID)) {
      const TGameConfig* cfg = g_DataConfig.Get();
      if (cfg && cfg->boJoinGuildTips) {
        // The type just selects the notice: 1 for leaving by himself, 2 for being expelled. It is
        // sent while the record is still in the list, because its name is needed.
        if (nType == 1) SendGuildMsg(nullptr, "『" + m->sName + "』退出了行会", std::string());
        if (nType == 2) SendGuildMsg(nullptr, "『" + m->sName + "』被踢出了行会", std::string());
      }
      std::unique_ptr<TGuildMem> rec = TakeMember(sUserID);
      GuildLinkDirectory(sUserID, *this, true);
      PostMember(kGuildMemDel, rec.get(), sUserID, 0, 0, 0, 0);
      // Another holder of the record may still read it for a while.
      AddDelayFreeObject(std::move(rec), kGuildDelayFreeSeconds);
      if (p) {
        GuildEvent(*p, 3, *this);
        p->FuncNpcCall("@GuildDelMember", {});
      }
      removed = true;
    }
    // Read under the lock but acted on after it, for the reason given below.
    empty = m_MemberSlots.empty();
  }
  // The deletion takes the guild list's lock: asked for outside ours.
  if (empty) {
    if (IGuildList* list = GuildList())
      list->DELGUILD(sGuildName, false);
    else
      NotPresent("guild manager", "DELGUILD of an emptied guild");
  }
  return removed;
}

void TGUild::UpdateMemLevel(TPlayObject& PlayObject) {
  if (IsKuaFu()) return;
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  TGuildMem* m = Member(PlayObject.m_sUserID);
  if (!m) return;
  m->nLevel = PlayObject.Abil().GetLevel();
  // No record is passed, so the row's job is 0; the user id and the new level are what this
  // operation is about.
  PostMember(kGuildMemLevel, nullptr, m->sUserID, 0, m->nLevel, 0, 0);
}

void TGUild::SetMemberLastLoginTime(const std::string& sUserID) {
  if (IsKuaFu()) return;
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  // Changes just the record in memory; no row is posted for it here.
  if (TGuildMem* m = Member(sUserID)) m->dtLastTime = GuildNow();
}

// Has no cross-server test, so a visiting member's copy there is updated as well. No row is
// posted; the online members are sent the list again so that they see the new name and job.
void TGUild::ChangeMemberJobAndName(const std::string& sUserID, std::int32_t nJob, const std::string& sChrName) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  TGuildMem* m = Member(sUserID);
  if (!m) return;
  m->btJob = static_cast<std::uint8_t>(nJob);
  m->sName = sChrName;
  const TGuildHooks& h = GuildHooks();
  if (!h.ClientGuildMemberList) {
    NotPresent("guild handlers", "ClientGuildMemberList (member list refresh)");
    return;
  }
  for (TPlayObject* p : OnlineMembers(false)) h.ClientGuildMemberList(*p);
}

}  // namespace quarn
