// How a guild relates to others: guilds it watches with a colour, allies,
// wars with an end time in unix seconds, requests to end a war, the
// relation lists the client shows, team-fight counters and dissolution.
//
// Lookups of other guilds go through the guild manager, whose list lock
// comes before a guild's lock: ids are copied under this guild's lock and
// looked up after it is left.
#include <algorithm>
#include <stdexcept>

#include "database/worker/DbGuilds.h"
#include "engine/startup/Placeholders.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/TextCoding.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "social/SocialWorld.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildJson.h"
#include "social/guild/GuildManager.h"

namespace quarn {

namespace {

// Edits one guild's watch, ally, war and cancel-war lists in memory under its recursive m_Lock,
// and saves list changes other than cancel-war requests after the locked block ends. Watch and
// ally rows hold guild ids that must be looked up, while war rows point straight at the other
// TGUild. A change touches this side only, so a tie that both guilds show needs a call on each;
// close() is where the other side is cleaned up from here. Client lists are built from copies
// taken under the lock.
constexpr std::int32_t kRelWar = 1, kRelAlly = 2, kRelFocus = 3;
// A row starts as requested (1) and becomes allied (2) through AllianceGuildConfirm;
// GetAllianceStatus answers 0 when there is no row.
constexpr std::int32_t kAllyAllied = 2, kAllyRequested = 1;
// Reported in place of a colour for guilds that are not watched; FocusColor itself says -1 for
// them.
constexpr std::int32_t kNoFocusColor = 255;
constexpr std::int32_t kGuildEventDeleted = 4;
constexpr std::uint8_t kCancelWarRankMax = 2;  // the leader and deputies

// The guild of an id as the manager knows it (nullptr: none or closed).
TGUild* RelLiveGuild(const std::string& sId) {
  TGuildManager* m = GuildManager();
  TGUild* g = m ? m->FindGuildById(sId) : nullptr;
  return g && !g->IsClosed() ? g : nullptr;
}

// A request body: empty answers nothing (false); other text that is no
// JSON object throws before anything changes.
bool RelParseRequest(const std::string& sMsg, const char* what, nlohmann::json& out) {
  // Empty text is a quiet refusal, so callers can return false without saving.
  if (sMsg.empty()) return false;
  if (sMsg.size() > kGuildBodyMaxBytes) throw std::invalid_argument(std::string(what) + ": body too long");
  // With exceptions off, malformed text parses to a discarded value, which is no object either, so
  // broken JSON and a valid array or number both end in the throw below.
  out = nlohmann::json::parse(sMsg, nullptr, false);
  if (!out.is_object()) throw std::invalid_argument(std::string(what) + ": the body is no JSON object");
  return true;
}

// The leader and deputies online get the request list again.
void RelTellCancelWarLeaders(const TGUild& g) {
  const TGuildHooks& h = GuildHooks();
  for (const std::string& id : g.MemberIds()) {
    // Ranks 1 and 2 pass, 3 and up do not, and a value below 1 is skipped as no rank.
    const std::int32_t rank = g.GetUserRank(id);
    if (rank < 1 || rank > kCancelWarRankMax) continue;
    TPlayObject* p = SocialOnline(id);
    if (!p) continue;
    if (h.ClientGuildCancelWarList)
      h.ClientGuildCancelWarList(*p);
    else
      NotPresent("guild relation handlers", "ClientGuildCancelWarList");
  }
}

// Keeps the low 16 bits by way of an unsigned type, so negative input has a defined result: 65537
// gives 1 and -1 gives 65535.
std::uint16_t RelLow16(std::int64_t v) { return static_cast<std::uint16_t>(static_cast<std::uint64_t>(v) & 0xFFFF); }

}  // namespace

// ---- focus ----

bool TGUild::FocusGuild(const std::string& sMsg) {
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    // The limit is tested before the body is read: with a full list the call returns false, and
    // nothing is added, recoloured or thrown.
    if (static_cast<std::int32_t>(m_FocusGuildList.size()) >= m_nFocusMaxCount) return false;
    nlohmann::json j;
    if (!RelParseRequest(sMsg, "TGUild.FocusGuild", j)) return false;
    const std::string id = guildjson::Str(j, "sGuildID");
    const std::uint16_t color = RelLow16(guildjson::Int(j, "nColor"));
    // A guild has one row at most through this path: watching it again replaces the colour and
    // keeps its place in the list.
    auto it = std::find_if(m_FocusGuildList.begin(), m_FocusGuildList.end(),
                           [&](const TFocusGuild& f) { return f.sGuildID == id; });
    if (it != m_FocusGuildList.end())
      it->nColor = color;
    else
      m_FocusGuildList.push_back({id, color});
  }
  // Saving waits until the block above has released the lock.
  SaveGuildInfoFile();
  return true;
}

bool TGUild::FocusGuildCancel(const std::string& sMsg) {
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    nlohmann::json j;
    // An empty body returns false without a save. A well-formed body naming a guild that is not
    // watched still saves and returns true.
    if (!RelParseRequest(sMsg, "TGUild.FocusGuildCancel", j)) return false;
    const std::string id = guildjson::Str(j, "sGuildID");
    // Walks backwards so that an erase shifts only rows already visited.
    for (std::size_t i = m_FocusGuildList.size(); i-- > 0;)
      if (m_FocusGuildList[i].sGuildID == id) m_FocusGuildList.erase(m_FocusGuildList.begin() + i);
  }
  SaveGuildInfoFile();
  return true;
}

bool TGUild::GetGuildFocused(const std::string& sId) const { return FocusColor(sId) >= 0; }

// FocusGuild stores colours from 0 to 65535, so -1 is free to mean "not watched", and colour 0
// still counts as watched in GetGuildFocused.
std::int32_t TGUild::FocusColor(const std::string& sGuildID) const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (const TFocusGuild& f : m_FocusGuildList)
    if (f.sGuildID == sGuildID) return f.nColor;
  return -1;
}

std::int32_t TGUild::GetGuildFocusColor(const std::string& sGuildID) const {
  const std::int32_t c = FocusColor(sGuildID);
  return c < 0 ? kNoFocusColor : c;
}

void TGUild::SendGuildNewColor(std::int32_t avColor, TGUild* avOtherGuild, const std::string& /*sText*/) {
  // The colour only decides whether to refresh at all; it is not passed on to the players.
  if (avColor == -1 || !avOtherGuild) return;
  // The other guild's members are collected before this guild's lock is taken, so that call does
  // not run under it.
  const std::vector<TPlayObject*> theirs = avOtherGuild->OnlineMembers(false);
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (TPlayObject* mine : OnlineMembers(false))
    for (TPlayObject* other : theirs) {
      // Only pairs where our member currently sees the other player are refreshed, and only our
      // side's view changes; the other guild's view needs its own call.
      if (!mine->m_VisibleActors.ContainsKey(other->m_sUserID)) continue;
      mine->RefUserName(other, other->GetHeadShow(true));
    }
}

// ---- alliances ----

bool TGUild::AllianceGuild(const std::string& sGuildID, bool bNeedConfirm) {
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    // Requested and allied rows both take room: with a limit of 3, two allies and one open request
    // fill the list, and a further call returns false.
    if (static_cast<std::int32_t>(m_AllianceGuildList.size()) >= m_nAllyMaxCount) return false;
    auto it = std::find_if(m_AllianceGuildList.begin(), m_AllianceGuildList.end(),
                           [&](const TAllianceGuild& a) { return a.sGuildID == sGuildID; });
    // Asking again drops an existing row back to requested, even if it was allied, until it is
    // confirmed anew.
    if (it != m_AllianceGuildList.end()) {
      // A new request: the side that must confirm is the one asked now.
      it->iStatus = kAllyRequested;
      it->bNeedConfirm = bNeedConfirm;
    } else
      m_AllianceGuildList.push_back({sGuildID, kAllyRequested, bNeedConfirm});
  }
  SaveGuildInfoFile();
  return true;
}

// Writes the given status into a row that already exists and never creates one. Without a matching
// row it still saves and returns true, so the result does not tell whether anything was confirmed.
bool TGUild::AllianceGuildConfirm(const std::string& sGuildID, std::int32_t iStatus) {
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    for (std::size_t i = m_AllianceGuildList.size(); i-- > 0;)
      if (m_AllianceGuildList[i].sGuildID == sGuildID) m_AllianceGuildList[i].iStatus = iStatus;
  }
  SaveGuildInfoFile();
  return true;
}

// Removes the row whatever its status, so it serves both to withdraw a request and to break an
// alliance. The other guild keeps its own row until it is called too.
bool TGUild::AllianceGuildCancel(const std::string& sGuildID) {
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    for (std::size_t i = m_AllianceGuildList.size(); i-- > 0;)
      if (m_AllianceGuildList[i].sGuildID == sGuildID) m_AllianceGuildList.erase(m_AllianceGuildList.begin() + i);
  }
  SaveGuildInfoFile();
  return true;
}

std::int32_t TGUild::GetAllianceStatus(const std::string& sGuildID) const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (const TAllianceGuild& a : m_AllianceGuildList)
    if (a.sGuildID == sGuildID) return a.iStatus;
  return 0;
}

bool TGUild::IsAllyGuild(const ICreatureGuild* guild) const {
  if (!guild) return false;
  // The id is read before this guild's lock is taken, so the other guild's method does not run
  // under it.
  const std::string id = guild->GuildID();
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  // An open request does not make an ally, so AddWarGuild still accepts a war against a guild that
  // was merely asked.
  for (const TAllianceGuild& a : m_AllianceGuildList)
    if (a.sGuildID == id && a.iStatus == kAllyAllied) return true;
  return false;
}

void TGUild::GetAllyGuild(std::vector<TGUild*>& sGuildlst) const {
  sGuildlst.clear();
  // Ids are gathered under the lock and resolved afterwards. A guild the manager no longer finds
  // is dropped, so the result can be shorter than the ally list; unlike RelLiveGuild, no closed
  // test is made here.
  std::vector<std::string> ids;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    for (const TAllianceGuild& a : m_AllianceGuildList)
      if (a.iStatus == kAllyAllied) ids.push_back(a.sGuildID);
  }
  TGuildManager* m = GuildManager();
  for (const std::string& id : ids)
    if (TGUild* x = m ? m->FindGuildById(id) : nullptr) sGuildlst.push_back(x);
}

bool TGUild::CheckGuildCanAlliance() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  // Open requests count here just as they do in AllianceGuild.
  return static_cast<std::int32_t>(m_AllianceGuildList.size()) < m_nAllyMaxCount;
}

// ---- wars ----

TWarAllyGuild* TGUild::AddWarGuild(TGUild* Guild, std::int64_t nTime, const std::string& Sendid, bool boForce) {
  if (!Guild) return nullptr;
  // boForce lifts only the limit on the number of wars; an allied guild is refused either way.
  if (!boForce && !CheckGuildCanWar()) return nullptr;
  if (IsAllyGuild(Guild)) return nullptr;
  const std::uint32_t now = static_cast<std::uint32_t>(GetUnixTime());
  // nTime is in milliseconds while the stored end is in seconds: 7,200,000 ends the war 7200
  // seconds from now and is announced as 120 minutes. Both divisions round down, so 90,000 lasts
  // 90 seconds but is announced as 1 minute.
  const std::uint32_t end = static_cast<std::uint32_t>(now + nTime / 1000);
  TWarAllyGuild* entry = nullptr;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    // Rows are matched by guild pointer, not by the name stored beside them, so a renamed guild is
    // still found.
    for (auto& [name, w] : GuildWarList)
      if (w->Guild == Guild) {
        entry = w.get();
        break;
      }
    if (entry) {
      // Declaring again restarts the clock and sets a new end instead of adding time. sendGuildId
      // stays as it was, so the first declarer keeps the right to end the war.
      entry->dwWarAllyTick = now;
      entry->dwWarAllyTime = end;
    } else {
      auto w = std::make_unique<TWarAllyGuild>();
      w->Guild = Guild;
      w->dwWarAllyTick = now;
      w->dwWarAllyTime = end;
      w->sendGuildId = Sendid;
      // Taken before the move empties w. The record lives on the heap, so the returned pointer
      // survives growth of the list, but not removal of the war.
      entry = w.get();
      // The name is the one held at the declaration; EndExpiredWars uses it in its message without
      // touching the other guild.
      GuildWarList.emplace_back(Guild->sGuildName, std::move(w));
    }
  }
  SendGuildMsg(nullptr, "您所属行会和【" + Guild->sGuildName + "】行会的战争已开始（时长：" + std::to_string(nTime / 60000) +
               "分钟）", std::string());
  RefMemberName();
  SaveGuildInfoFile();
  return entry;
}

bool TGUild::DelWarGuild(TGUild* Guild, const std::string& Smanid) {
  bool ended = false;
  {
    // The messages and RefMemberName below run while this lock is held, which relies on the mutex
    // being recursive.
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    for (std::size_t i = 0; i < GuildWarList.size(); ++i) {
      TWarAllyGuild* w = GuildWarList[i].second.get();
      if (w->Guild != Guild) continue;
      // Copied before the erase, which destroys the row and its stored name.
      const std::string other = Guild ? Guild->sGuildName : GuildWarList[i].first;
      // Only the id recorded as declarer may end the war, or the fixed word "sys", which close()
      // passes to skip that test.
      if (w->sendGuildId == Smanid || Smanid == "sys") {
        GuildWarList.erase(GuildWarList.begin() + static_cast<std::ptrdiff_t>(i));
        SendGuildMsg(nullptr, "您所属行会和【" + other + "】行会的战争已结束", std::string());
        RefMemberName();
        ended = true;
        break;
      }
      // A refusal leaves the war running and is announced to the guild; the function then returns
      // false.
      SendGuildMsg(nullptr, "您所属行会和【" + other + "】行会的战争你不是发起方不能结束！", std::string());
    }
  }
  // Runs whether or not a war was removed.
  SaveGuildInfoFile();
  return ended;
}

bool TGUild::IsWarGuild(const ICreatureGuild* guild) const {
  if (!guild) return false;
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  // Having a row is what counts: a war past its end time is still a war until EndExpiredWars
  // removes it.
  for (const auto& [name, w] : GuildWarList)
    if (w->Guild == guild) return true;
  return false;
}

bool TGUild::HasWarGuilds() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  return !GuildWarList.empty();
}

// Gives the end time in unix seconds, not the time left, and 0 when there is no war with that
// guild.
std::uint32_t TGUild::GetGuildBattleTime(const std::string& sId) const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (const auto& [name, w] : GuildWarList)
    if (w->Guild && w->Guild->sGuildID == sId) return w->dwWarAllyTime;
  return 0;
}

bool TGUild::CheckGuildCanWar() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  return static_cast<std::int32_t>(GuildWarList.size()) < m_nWarMaxCount;
}

bool TGUild::EndExpiredWars(std::int64_t nowUnix) {
  std::vector<std::string> ended;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    for (std::size_t i = GuildWarList.size(); i-- > 0;) {
      // The end second itself still belongs to the war: with an end of 1000 the row stays at
      // nowUnix 1000 and goes at 1001.
      if (static_cast<std::int64_t>(GuildWarList[i].second->dwWarAllyTime) >= nowUnix) continue;
      ended.push_back(GuildWarList[i].first);
      GuildWarList.erase(GuildWarList.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  // Messages and list refreshes wait until the lock is left, because RefGuildRelation looks up
  // other guilds. It runs once per ended war, when all expired rows are already gone.
  for (const std::string& other : ended) {
    SendGuildMsg(nullptr, "您所属行会和【" + other + "】行会的战争已结束", std::string());
    RefGuildRelation(kRelWar);
  }
  if (!ended.empty()) SaveGuildInfoFile();
  return !ended.empty();
}

// ---- cancel-war requests ----

void TGUild::AddCancelWarGuild(const std::string& sId, const std::string& sVal) {
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    auto it = std::find_if(GuildCancelWarList.begin(), GuildCancelWarList.end(),
                           [&](const auto& p) { return p.first == sId; });
    // An empty value withdraws the request. Otherwise each guild id holds one request, and a newer
    // text replaces the older one in place. The text is not checked here, but
    // GetCancelWarListToClient throws on anything that is no JSON object.
    if (sVal.empty()) {
      if (it != GuildCancelWarList.end()) GuildCancelWarList.erase(it);
    } else if (it != GuildCancelWarList.end()) {
      it->second = sVal;
    } else {
      GuildCancelWarList.emplace_back(sId, sVal);
    }
  }
  // Sent after the lock is left, and also when the list did not change.
  RelTellCancelWarLeaders(*this);
}

void TGUild::DelCancelWarGuild(const std::string& sId) {
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    auto it = std::find_if(GuildCancelWarList.begin(), GuildCancelWarList.end(),
                           [&](const auto& p) { return p.first == sId; });
    // An unknown id is no error; the leaders are told again all the same.
    if (it != GuildCancelWarList.end()) GuildCancelWarList.erase(it);
  }
  RelTellCancelWarLeaders(*this);
}

std::string TGUild::GetCancelWarListToClient() const {
  nlohmann::ordered_json a = nlohmann::ordered_json::array();
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (const auto& [id, val] : GuildCancelWarList) {
    // Each request is stored as text and parsed again here so that it is nested as an object, not
    // as a quoted string. One unreadable entry fails the whole list, not just its own row.
    nlohmann::ordered_json o = nlohmann::ordered_json::parse(val, nullptr, false);
    if (!o.is_object())
      throw std::invalid_argument("TGUild.GetCancelWarListToClient: request of " + id + " is no JSON object");
    a.push_back(std::move(o));
  }
  return guildjson::Text(a);
}

// ---- relation lists ----

std::string TGUild::GetGuildRelationList(TPlayObject* Player, std::int32_t iType) const {
  // Player only decides whether an answer is given; the rows come from this guild, not from the
  // player's own.
  if (!Player || !ValidCret(Player) || !Player->m_MyGuild) return {};
  std::vector<TFocusGuild> focus;
  std::vector<std::pair<std::string, std::string>> wars;  // other id, declarer
  std::vector<TAllianceGuild> allies;
  {
    // The three lists are copied under one lock, so they describe the same moment. Everything
    // below works on the copies, since RelLiveGuild goes through the manager.
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    focus = m_FocusGuildList;
    for (const auto& [name, w] : GuildWarList)
      if (w->Guild) wars.emplace_back(w->Guild->sGuildID, w->sendGuildId);
    allies = m_AllianceGuildList;
  }
  auto colorOf = [&](const std::string& id) {
    for (const TFocusGuild& f : focus)
      if (f.sGuildID == id) return static_cast<std::int32_t>(f.nColor);
    // Guilds that are not watched get 255, the same answer GetGuildFocusColor gives.
    return kNoFocusColor;
  };
  nlohmann::ordered_json a = nlohmann::ordered_json::array();
  switch (iType) {
    case kRelWar:
      for (const auto& [id, sender] : wars) {
        TGUild* o = RelLiveGuild(id);
        if (!o) continue;
        nlohmann::ordered_json j;
        j["sGuildID"] = id;
        j["sendGuildId"] = sender;
        // Read afresh and not from the copy, so a war that ended in the meantime shows 0.
        j["WarTime"] = GetGuildBattleTime(id);
        j["GuildName"] = o->sGuildName;
        j["Level"] = o->btGuildLevel;
        j["MemberCount"] = o->GetMemberCount();
        j["MemberMax"] = o->m_nMemberMax;
        j["nColor"] = colorOf(id);
        a.push_back(std::move(j));
      }
      break;
    case kRelAlly: {
      std::vector<std::string> seen;
      for (const TAllianceGuild& x : allies) {
        // Only the first row of an id is shown. The id is noted before the lookup, so a guild that
        // is gone is not looked up twice.
        if (std::find(seen.begin(), seen.end(), x.sGuildID) != seen.end()) continue;
        seen.push_back(x.sGuildID);
        TGUild* o = RelLiveGuild(x.sGuildID);
        if (!o) continue;
        nlohmann::ordered_json j;
        j["sGuildID"] = x.sGuildID;
        j["iStatus"] = x.iStatus;
        j["bNeedConfirm"] = x.bNeedConfirm;
        j["GuildName"] = o->sGuildName;
        j["Level"] = o->btGuildLevel;
        j["MemberCount"] = o->GetMemberCount();
        j["MemberMax"] = o->m_nMemberMax;
        j["nColor"] = colorOf(x.sGuildID);
        a.push_back(std::move(j));
      }
      break;
    }
    case kRelFocus:
      for (const TFocusGuild& f : focus) {
        TGUild* o = RelLiveGuild(f.sGuildID);
        if (!o) continue;
        // Stays 0 when the watched guild has no alliance row; otherwise it is 1 or 2 as
        // AllianceGuild and AllianceGuildConfirm left it.
        std::int32_t status = 0;
        for (const TAllianceGuild& x : allies)
          if (x.sGuildID == f.sGuildID) status = x.iStatus;
        nlohmann::ordered_json j;
        j["sGuildID"] = f.sGuildID;
        j["nColor"] = f.nColor;
        j["iStatus"] = status;
        j["WarTime"] = GetGuildBattleTime(f.sGuildID);
        j["GuildName"] = o->sGuildName;
        j["Level"] = o->btGuildLevel;
        j["MemberCount"] = o->GetMemberCount();
        j["MemberMax"] = o->m_nMemberMax;
        a.push_back(std::move(j));
      }
      break;
    default:
      return {};
  }
  // No rows give empty text instead of an empty array, the same answer as for an unknown iType or
  // a refused player.
  return a.empty() ? std::string() : guildjson::Text(a);
}

void TGUild::RefGuildRelationList(TPlayObject& Player, std::int32_t iType) const {
  // Sent even when the text is empty, which is how a list that has lost its last row reaches the
  // client.
  Player.SendDefMessage(SM_GUILDRELATION, iType, 0, 0, 0, GetGuildRelationList(&Player, iType));
}

void TGUild::RefGuildRelation(std::int32_t iType) const {
  // The list reads other guilds: built after this guild's lock is left, so
  // two guilds refreshing each other never wait on each other's locks.
  const std::vector<TPlayObject*> online = OnlineMembers(false);
  // The list is built anew for each member, so the checks on Player apply to each of them
  // separately.
  for (TPlayObject* p : online) RefGuildRelationList(*p, iType);
}

// ---- team fights ----

void TGUild::TeamFightWhoDead(const std::string& sName) {
  if (!boTeamFight) return;
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (auto& [name, v] : TeamFightDeadList)
    if (name == sName) {
      const std::uint32_t u = static_cast<std::uint32_t>(v);
      // Each fighter's value packs two counters: deaths in the low 16 bits, points in the high 16.
      // Only the low half grows here: 0x00050002 becomes 0x00050003, and 0xFFFF deaths wrap to 0
      // without carrying into the points.
      v = static_cast<std::int32_t>((u & 0xFFFF0000u) | ((u + 1) & 0xFFFFu));
    }
}

void TGUild::TeamFightWhoWinPoint(const std::string& sName, std::int32_t nPoint) {
  if (!boTeamFight) return;
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  // The guild's total grows even when sName is not in the list.
  nContestPoint += nPoint;
  for (auto& [name, v] : TeamFightDeadList)
    if (name == sName) {
      const std::uint32_t u = static_cast<std::uint32_t>(v);
      // Adds to the high half modulo 65536 and leaves the deaths alone: 0x00050002 with 3 points
      // becomes 0x00080002. A negative nPoint works too, 5 and -2 giving 3.
      const std::uint32_t hi = ((u >> 16) + static_cast<std::uint32_t>(nPoint)) & 0xFFFFu;
      v = static_cast<std::int32_t>((hi << 16) | (u & 0xFFFFu));
    }
}

std::int32_t TGUild::ContestPoint() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  return nContestPoint;
}

// ---- dissolution ----

void TGUild::close() {
  if (IsKuaFu()) return;
  // The members' storage moves still owed go with a last save of the row,
  // before its deletion: what they moved is then in the ledger.
  if (!m_boClose && MovesOwed()) SaveGuildInfoFile();
  // A repeated close() finds the flag set and does not save the row again.
  m_boClose = true;
  if (IGuildStore* store = RowStore())
    store->PostDelete(sGuildID);
  else
    NotPresent("game database workers", "guild deletion (TM_DELETEGUILD)");
  std::vector<std::string> allyIds;
  std::vector<TGUild*> warPartners;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    const TGuildHooks& h = GuildHooks();
    for (std::size_t i = m_MemberSlots.size(); i-- > 0;) {
      const std::string id = m_MemberSlots[i]->sUserID;
      GuildLinkDirectory(id, *this, true);
      TPlayObject* p = SocialOnline(id);
      // A player who is offline or already linked to another guild is left as is.
      if (!p || p->m_MyGuild != this) continue;
      // Cleared before the calls below, so they run on a player who no longer has a guild.
      p->m_MyGuild = nullptr;
      p->SendMyGuild(3);
      p->RefShowName();
      if (h.DiyMsgGuildOpt) h.DiyMsgGuildOpt(*p, kGuildEventDeleted, sGuildID, sGuildName);
    }
    // Other holders of a member record may still read it for a while.
    for (auto& m : m_MemberSlots) AddDelayFreeObject(std::move(m), kGuildDelayFreeSeconds);
    // The move above left the slots null, so they and the index must be emptied before the lock is
    // left and others can read them.
    m_MemberSlots.clear();
    m_MemberIndex.clear();
    m_JoinMemberList.clear();
    // Ally ids and war partners are only noted here. Handling them takes the other guilds' locks,
    // which must wait until this one is released.
    for (std::size_t i = m_AllianceGuildList.size(); i-- > 0;) allyIds.push_back(m_AllianceGuildList[i].sGuildID);
    for (std::size_t i = GuildWarList.size(); i-- > 0;) warPartners.push_back(GuildWarList[i].second->Guild);
    GuildWarList.clear();
    m_GuildJoinConfig.reset();
  }
  TGuildManager* m = GuildManager();
  for (const std::string& id : allyIds) {
    TGUild* o = m ? m->FindGuildById(id) : nullptr;
    if (!o || o == this) continue;
    bool removed = false;
    {
      std::lock_guard<std::recursive_mutex> g(o->m_Lock);
      // Drops open requests as well as alliances. The partner is saved below only if a row was
      // really removed, and after its lock is left.
      for (std::size_t i = o->m_AllianceGuildList.size(); i-- > 0;)
        if (o->m_AllianceGuildList[i].sGuildID == sGuildID) {
          o->m_AllianceGuildList.erase(o->m_AllianceGuildList.begin() + static_cast<std::ptrdiff_t>(i));
          removed = true;
        }
    }
    if (removed) o->SaveGuildInfoFile();
  }
  // Partners match the war by this guild's address and read its name for the message, so this must
  // run while the guild object still exists.
  for (TGUild* o : warPartners)
    if (o && o != this) o->DelWarGuild(this, "sys");
  // The storage has its own lock, taken last and not nested inside m_Lock.
  std::lock_guard<std::recursive_mutex> s(m_StorageLock);
  m_StorageItemList.clear();
}

}  // namespace quarn
