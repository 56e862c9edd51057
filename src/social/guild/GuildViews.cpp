// The JSON texts in which a guild describes itself to clients and to the
// back-office console: the summary, members, applications, join rules,
// numbered ranks and the console's member list. Keys keep their letter
// case and their order.
#include <cmath>

#include "config/ConfigStore.h"
#include "engine/directory/UserDetail.h"
#include "player/PlayObject.h"
#include "social/SocialCard.h"
#include "social/SocialWorld.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildJson.h"
#include "social/guild/GuildManager.h"

namespace quarn {

namespace {

constexpr double kViewUnixEpochDays = 25569.0;  // 1970-01-01 as a date-time

// Dates count in days, so the distance to the epoch times 86400 gives seconds, rounded to the
// nearest one: 25570.5 is 1.5 days past it and yields 129600. A date before 1970 comes out
// negative, and a zero date gives -2209161600. No time zone shift is applied here.
std::int64_t ViewSeconds(TDateTime dt) {
  return static_cast<std::int64_t>(std::llround((dt - kViewUnixEpochDays) * 86400.0));
}

// The two keys are added only when the directory knows the user. Otherwise they are absent, not
// zero, so a reader must cope with entries that lack them.
void ViewDetail(nlohmann::ordered_json& j, const std::string& sUserID) {
  const TUserDetail d = GetHumanDetailByID(sUserID);
  if (d.Userid.empty()) return;
  j["ZsLevel"] = d.ZSlevel;
  j["Sex"] = d.Sex;
}

}  // namespace

// Without a stored join configuration the text still carries an empty notice and 0 for bAutoJoin.
// The Dtl key is left out altogether when there are no per-job rows.
std::string TGUild::JoinConfigToClient() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  nlohmann::ordered_json o;
  o["sJoinNotice"] = m_GuildJoinConfig ? m_GuildJoinConfig->sJoinNotice : std::string();
  o["bAutoJoin"] = m_GuildJoinConfig ? m_GuildJoinConfig->bAutoJoin : 0;
  if (m_GuildJoinConfig && !m_GuildJoinConfig->Dtl.empty()) {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (const TGuildJoinConfigDtl& d : m_GuildJoinConfig->Dtl)
      a.push_back({{"nJob", d.nJob}, {"nReLevel", d.nReLevel}, {"nLevel", d.nLevel}});
    o["Dtl"] = std::move(a);
  }
  return guildjson::Text(o);
}

// A guild without ranks gives an empty text, not an empty JSON array, so a caller has to test for
// that before parsing.
std::string TGUild::GetRankList() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  if (m_GuildRanks.empty()) return {};
  nlohmann::ordered_json a = nlohmann::ordered_json::array();
  for (const TGuildRank& r : m_GuildRanks) a.push_back({{"sRank", r.sRank}, {"nRank", r.nRank}});
  return guildjson::Text(a);
}

namespace {

// An online member's level: his own on his thread, else his card's when
// his thread has published one (the record's level stays otherwise).
void RefreshViewLevel(TGuildMem& m, const TPlayObject* p) {
  // The fresh level is written into the guild's own member record, although the calling methods
  // are const. That is why both callers' paths come here with m_Lock held.
  TSocialCard c;
  if (p && SocialCardOf(*p, c)) m.nLevel = c.nLevel;
}

// One member object; an online member's level is refreshed first.
nlohmann::ordered_json ViewMember(TGuildMem& m) {
  nlohmann::ordered_json j;
  j["UserID"] = m.sUserID;
  j["Name"] = m.sName;
  j["Job"] = m.btJob;
  j["Rank"] = m.btRank;
  TPlayObject* p = SocialOnline(m.sUserID);
  RefreshViewLevel(m, p);
  j["Level"] = m.nLevel;
  j["Online"] = p ? 1 : 0;
  // Rank 1 is shown with the full leader rights whatever its record holds; for other ranks the
  // stored bits go out as they are.
  j["nAuth"] = m.btRank == 1 ? kGuildLeaderAuth : m.nAuth;
  ViewDetail(j, m.sUserID);
  j["LastLoginTime"] = ViewSeconds(m.dtLastTime);
  return j;
}

}  // namespace

std::string TGUild::MemListToClient() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  nlohmann::ordered_json a = nlohmann::ordered_json::array();
  // The slots are listed from last to first. The test reads i before lowering it, so three slots
  // give 2, 1, 0 and an empty list runs no step, without the unsigned index wrapping into use.
  for (std::size_t i = m_MemberSlots.size(); i-- > 0;) a.push_back(ViewMember(*m_MemberSlots[i]));
  return guildjson::Text(a);
}

std::string TGUild::GetMemJson(const std::string& sUserID) const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  // An unknown user id gives an empty text, not an empty object.
  TGuildMem* m = Member(sUserID);
  return m ? guildjson::Text(ViewMember(*m)) : std::string();
}

std::string TGUild::JoinMemListToClient() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  nlohmann::ordered_json a = nlohmann::ordered_json::array();
  // An applicant is not yet a member: the rank is the fixed new-member one, there is no nAuth key,
  // and the level is the one kept with the application, not refreshed even when the applicant is
  // online.
  for (const auto& m : m_JoinMemberList) {
    nlohmann::ordered_json j;
    j["UserID"] = m->sUserID;
    j["Name"] = m->sName;
    j["Job"] = m->btJob;
    j["Rank"] = kGuildNewMemberRank;
    j["Level"] = m->nLevel;
    j["Online"] = SocialOnline(m->sUserID) ? 1 : 0;
    ViewDetail(j, m->sUserID);
    j["LastLoginTime"] = ViewSeconds(m->dtLastTime);
    a.push_back(std::move(j));
  }
  return guildjson::Text(a);
}

// The guild's id and name are repeated in every row, so each row can be read by itself. Unlike the
// client's list it names the rank in words and leaves out the rank number, the directory details
// and the last login time.
std::string TGUild::MemListToServerConsole() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  nlohmann::ordered_json a = nlohmann::ordered_json::array();
  for (std::size_t i = m_MemberSlots.size(); i-- > 0;) {
    TGuildMem& m = *m_MemberSlots[i];
    TPlayObject* p = SocialOnline(m.sUserID);
    RefreshViewLevel(m, p);
    nlohmann::ordered_json j;
    j["GuildID"] = sGuildID;
    j["GuildName"] = sGuildName;
    j["UserID"] = m.sUserID;
    j["UserName"] = m.sName;
    j["Job"] = m.btJob;
    j["RankName"] = GetRankName(m.btRank);
    j["Level"] = m.nLevel;
    j["Online"] = p ? 1 : 0;
    j["nAuth"] = m.btRank == 1 ? kGuildLeaderAuth : m.nAuth;
    a.push_back(std::move(j));
  }
  return guildjson::Text(a);
}

std::string TGUild::toClient() const {
  const TGameConfig* cfg = g_DataConfig.Get();
  nlohmann::ordered_json j;
  j["sGuildID"] = sGuildID;
  j["Name"] = sGuildName;
  j["GuildMaster"] = GetChiefName();
  j["Notice"] = sNotice;
  j["Level"] = btGuildLevel;
  j["Gold"] = nGold;
  // Only the low 32 bits go out, read as a signed number: an experience of 3000000000 is sent as
  // -1294967296, and the receiver has to turn it back into an unsigned value. MaxExp below follows
  // the same rule, so both stay comparable.
  j["Exp"] = static_cast<std::int32_t>(static_cast<std::uint32_t>(nExp));
  j["MaxExp"] = static_cast<std::int32_t>(static_cast<std::uint32_t>(MaxExp));
  j["ContriLvl"] = m_btContrLvl;
  j["AutoDestroyLv"] = m_AutoDestroyLv;
  j["autojoin"] = btAuotJooin;
  j["joinlevel"] = nJoinLevel;
  j["membercount"] = GetMemberCount();
  j["storageMaxCount"] = m_StorageMaxCount;
  j["PracticeLevel"] = m_PracticeLevel;
  // With no configuration loaded the rate is shown as 100 percent.
  j["nGuildStorageBackRate"] = cfg ? cfg->nGuildStorageBackRate : 100;
  j["nRevoltTime"] = m_nRevoltTime;
  j["nMasterOffTime"] = m_nMasterOffTime;
  j["bAllowRevolt"] = FAllowRevolt();
  j["sRevoltList"] = GuildCommaText(m_RevoltList);
  j["MemberMax"] = m_nMemberMax;
  // This value is itself JSON text put in as a string, so the reader has to parse it a second
  // time.
  j["sJoinConfig"] = JoinConfigToClient();
  // The keys run from rank1 to rank5 while the array runs from 0 to 4: sRanks[0] goes out as
  // rank1.
  for (int i = 0; i < 5; ++i) j["rank" + std::to_string(i + 1)] = sRanks[i];
  // A level without a row in the table gives null. The three limits are then 0 and att is still
  // sent, as an empty array.
  const TGuildLevelInfo* row = GuildLevelRow(btGuildLevel);
  j["nFocusMaxCount"] = row ? row->nFocusMaxCount : 0;
  j["nAllyMaxCount"] = row ? row->nAllyMaxCount : 0;
  j["nWarMaxCount"] = row ? row->nWarMaxCount : 0;
  nlohmann::ordered_json att = nlohmann::ordered_json::array();
  if (row)
    for (const TAddAbilInfo& a : row->attList) att.push_back({{"job", a.btJob}, {"id", a.btID}, {"value", a.nValue}});
  j["att"] = std::move(att);
  return guildjson::Text(j);
}

}  // namespace quarn
