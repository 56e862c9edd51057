// The hierarchy inside a guild: numbered ranks and their names, the
// per-rank limits, authority masks, leader and deputy lookups, and the two
// ways leadership changes hands (an administrator's change and a revolt
// against a leader away too long). Both changes are committed by the
// guild store first; memory follows only a committed change.
#include <algorithm>


#include "config/ConfigStore.h"
#include "database/worker/DbGuilds.h"
#include "engine/MsgManage.h"
#include "engine/startup/Placeholders.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/ThreadPool.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/words/WordDict.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "social/SocialWorld.h"
#include "social/guild/Guild.h"
#include "social/guild/GuildJson.h"
#include "world/thread/EnvirThread.h"

namespace quarn {

namespace {

constexpr std::uint8_t kGuildRankAfterDelete = 3;
constexpr std::int64_t kGuildSecondsPerDay = 86400;
constexpr std::int64_t kGuildSecondsPerHour = 3600;

std::atomic<TThreadPool*> g_guildWorld{nullptr};

TThreadPool* GuildWorldThread() {
  if (TThreadPool* p = g_guildWorld.load()) return p;
  const std::vector<TEnvirThread*> list = EnvirThreadList().List();
  return list.empty() ? nullptr : list.front();
}


}  // namespace

void SetGuildWorldThread(TThreadPool* pool) { g_guildWorld.store(pool); }

void TGUild::InitRank() {
  const TGameConfig* cfg = g_DataConfig.Get();
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  const std::string names[4] = {cfg ? cfg->sRankName1 : std::string(), cfg ? cfg->sRankName2 : std::string(),
                                cfg ? cfg->sRankName3 : std::string(), cfg ? cfg->sRankName4 : std::string()};
  for (int i = 0; i < 4; ++i) m_GuildRanks.push_back({i + 1, names[i]});
}

bool TGUild::AddRank(const std::string& sMsg) {
  nlohmann::json o;
  if (sMsg.empty() || !guildjson::ParseBody(sMsg, "AddRank", o)) return false;
  const std::string name = guildjson::Str(o, "sRank");
  if (!GetWordList()->FindWord(name).empty()) return false;
  const std::int32_t n = static_cast<std::int32_t>(guildjson::Int(o, "nRank"));
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    auto r = std::find_if(m_GuildRanks.begin(), m_GuildRanks.end(), [n](const TGuildRank& x) { return x.nRank == n; });
    if (r != m_GuildRanks.end())
      r->sRank = name;
    else
      m_GuildRanks.push_back({n, name});
  }
  SaveGuildInfoFile();
  return true;
}

bool TGUild::DelRank(const std::string& sMsg) {
  nlohmann::json o;
  if (sMsg.empty() || !guildjson::ParseBody(sMsg, "DelRank", o)) return false;
  const std::int32_t n = static_cast<std::int32_t>(guildjson::Int(o, "nRank"));
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    std::size_t i = m_GuildRanks.size();
    while (i-- > 0)
      if (m_GuildRanks[i].nRank > 4 && m_GuildRanks[i].nRank == n) break;
    if (i == static_cast<std::size_t>(-1)) return false;
    std::vector<std::string> holders;
    for (std::size_t k = m_MemberSlots.size(); k-- > 0;)
      if (m_MemberSlots[k]->btRank == n) holders.push_back(m_MemberSlots[k]->sUserID);
    for (const std::string& id : holders) {
      SetMemRank(id, kGuildRankAfterDelete);
      TPlayObject* p = SocialOnline(id);
      if (p && !p->OffLine()) p->uMsg->SendMsg(nullptr, RM_THR_SETRANK, 0, 0, 0, 0, "");
    }
    m_GuildRanks.erase(m_GuildRanks.begin() + static_cast<std::ptrdiff_t>(i));
  }
  SaveGuildInfoFile();
  return true;
}

std::string TGUild::GetRankName(std::int32_t nRankNo) const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  if (m_GuildRanks.empty()) return {};
  for (const TGuildRank& r : m_GuildRanks)
    if (r.nRank == nRankNo) return r.sRank;
  return kGuildWrongRankName;
}

std::string TGUild::GetRankName(const TPlayObject& PlayObject, std::int32_t& nRankNo) const {
  nRankNo = 0;
  TGuildMem* m = Member(PlayObject.m_sUserID);
  if (!m) return {};
  nRankNo = m->btRank;
  return GetRankName(nRankNo);
}

void TGUild::SetRankName(std::int32_t nRank, const std::string& sName) {
  if (nRank < 1 || nRank > 5) return;
  if (!GetWordList()->FindWord(sName).empty()) {
    OutErrorLog("TGUild.SetRankName " + sGuildName + ": title " + std::to_string(nRank) +
                " holds a prohibited word; the old title stays");
    return;
  }
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  sRanks[nRank - 1] = sName;
}

std::int32_t TGUild::GetUserRank(const std::string& sUserID) const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  const TGuildMem* m = Member(sUserID);
  return m ? m->btRank : 0;
}

std::int32_t TGUild::GetRankCount(std::int32_t nRank) const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  return static_cast<std::int32_t>(
      std::count_if(m_MemberSlots.begin(), m_MemberSlots.end(), [nRank](const auto& m) { return m->btRank == nRank; }));
}

std::int32_t TGUild::GetRankMax(std::int32_t nRank) {
  const TGameConfig* cfg = g_DataConfig.Get();
  if (!cfg) return 0;
  switch (nRank) {
    case 1: return cfg->nRankCount1;
    case 2: return cfg->nRankCount2;
    case 3: return cfg->nRankCount3;
    case 4: return cfg->nRankCount4;
    default: return 0;
  }
}

// Ranks 1 and 3 admit one holder past their limit, ranks 2 and 4 stop at it.
bool TGUild::CheckMemRank(std::int32_t nRank) const {
  const std::int32_t count = GetRankCount(nRank);
  switch (nRank) {
    case 1:
    case 3: return count <= GetRankMax(nRank);
    case 2:
    case 4: return count < GetRankMax(nRank);
    default: return true;
  }
}

std::int32_t TGUild::SetMemRank(const std::string& sUserID, std::int32_t nRank) {
  if (IsKuaFu()) return kGuildCodeDone;
  if (!CheckMemRank(nRank)) return kGuildCodeFull;
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  if (TGuildMem* m = Member(sUserID)) {
    m->btRank = static_cast<std::uint8_t>(nRank);
    PostMember(kGuildMemRank, nullptr, sUserID, m->btRank, 0, 0, 0);
  }
  return kGuildCodeDone;
}

void TGUild::ChangeRank(TPlayObject& Player, std::int32_t nRand) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  TGuildMem* m = Member(Player.m_sUserID);
  if (!m) return;
  m->btRank = static_cast<std::uint8_t>(nRand);
  nlohmann::ordered_json j;
  j["userid"] = Player.m_sUserID;
  j["rank"] = nRand;
  const std::string body = guildjson::Text(j);
  for (TPlayObject* p : OnlineMembers(false))
    if (!p->OffLine()) p->SendDefMessage(SM_UPDATEGUILDRANK, 0, 0, 0, 0, body);
}

std::int32_t TGUild::GetAuth(const TPlayObject& PlayObject) const {
  const TGuildMem* m = Member(PlayObject.m_sUserID);
  if (!m) return 0;
  return m->btRank == 1 ? kGuildLeaderAuth : m->nAuth;
}

std::int32_t TGUild::GetMemAuth(const std::string& sUserID) const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  const TGuildMem* m = Member(sUserID);
  return m ? m->nAuth : 0;
}

bool TGUild::GetMemAuth(const std::string& sUserID, const std::string& /*sCaller*/, std::int32_t nAuth) const {
  return (GetMemAuth(sUserID) >> (nAuth & 31) & 1) != 0;
}

std::int32_t TGUild::SetMemAuth(const std::string& sUserID, std::int32_t nAuth) {
  if (IsKuaFu() || nAuth < 0 || nAuth > 15) return kGuildCodeRefused;
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  TGuildMem* m = Member(sUserID);
  if (!m) return kGuildCodeFull;
  if (m->btRank == 1) return kGuildCodeLeader;
  m->nAuth = static_cast<std::uint8_t>(nAuth);
  PostMember(kGuildMemAuth, nullptr, sUserID, 0, 0, m->nAuth, 0);
  return kGuildCodeDone;
}

TGuildMem* TGUild::FirstOfRank(std::uint8_t nRank) const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (std::size_t i = m_MemberSlots.size(); i-- > 0;)
    if (m_MemberSlots[i]->btRank == nRank) return m_MemberSlots[i].get();
  return nullptr;
}

std::string TGUild::GetChiefName() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  const TGuildMem* m = FirstOfRank(1);
  return m ? m->sName : std::string();
}

std::string TGUild::GetChiefUserId() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  const TGuildMem* m = FirstOfRank(1);
  return m ? m->sUserID : std::string();
}

std::string TGUild::GetSecChiefName() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  const TGuildMem* m = FirstOfRank(2);
  return m ? m->sName : std::string();
}

bool TGUild::GetChiefLine() const {
  const std::string id = GetChiefUserId();
  return !id.empty() && SocialOnline(id) != nullptr;
}

void TGUild::SendSummary() {
  const TGuildHooks& h = GuildHooks();
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::string body = h.toClient ? h.toClient(*this) : toClient();
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (TPlayObject* p : OnlineMembers(false))
    if (!p->OffLine())
      p->SendDefMessage(SM_GUILDINFO, cfg ? cfg->nGuildMasterOffTime : 0, cfg ? cfg->nGuildRevoltTime : 0, 0, 0,
                        body);
}

void TGUild::MasterOffLine() {
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    m_nMasterOffTime = static_cast<std::int32_t>(GetUnixTime());
  }
  SaveGuildInfoFile();
}

void TGUild::MasterOnLine() {
  bool running = false;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    running = m_nRevoltTime != 0;
    m_nMasterOffTime = 0;
    m_nRevoltTime = 0;
    m_RevoltList.clear();
  }
  SaveGuildInfoFile();
  if (running) SendSummary();
}

bool TGUild::FAllowRevolt() const {
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int32_t days = cfg ? cfg->nGuildMasterOffTime : 0;
  if (days <= 0 || m_nMasterOffTime <= 0) return false;
  return GetUnixTime() - m_nMasterOffTime > static_cast<std::int64_t>(days) * kGuildSecondsPerDay;
}

std::int32_t TGUild::AddRevolt(const std::string& sUserId) {
  if (!FAllowRevolt()) return kGuildCodeRefused;
  if (!IsMember(sUserId)) return kGuildCodeFull;
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  if (m_nRevoltTime == 0) {
    const TGameConfig* cfg = g_DataConfig.Get();
    const std::int32_t hours = cfg && cfg->nGuildRevoltTime > 0 ? cfg->nGuildRevoltTime : 1;
    m_nRevoltTime = static_cast<std::int32_t>(GetUnixTime() + hours * kGuildSecondsPerHour);
  }
  if (std::find(m_RevoltList.begin(), m_RevoltList.end(), sUserId) != m_RevoltList.end()) return kGuildCodeLeader;
  m_RevoltList.push_back(sUserId);
  return kGuildCodeDone;
}

void TGUild::ApplyLeaderChange(const std::string& sNewLeaderID) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  if (TGuildMem* old = FirstOfRank(1)) {
    old->btRank = kGuildNewMemberRank;
    old->nAuth = 0;
  }
  if (TGuildMem* m = Member(sNewLeaderID)) {
    m->btRank = 1;
    m->nAuth = kGuildLeaderAuth;
  }
  m_nMasterOffTime = 0;
  m_nRevoltTime = 0;
  m_RevoltList.clear();
}

void TGUild::RevoltSucess() {
  if (IsKuaFu()) return;
  IGuildStore* store = RowStore();
  if (!store) {
    NotPresent("game database workers", "the guild revolt (RevoltGuild)");
    return;
  }
  std::vector<std::string> backers;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    backers = m_RevoltList;
  }
  const std::optional<std::string> leader = store->RevoltGuild(sGuildID, backers);
  if (!leader) {
    OutErrorLog("TGUild.RevoltSucess " + sGuildName + ": the database change failed; the revolt stays due");
    return;
  }
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    const TGuildMem* cur = FirstOfRank(1);
    if (!leader->empty() && !(cur && cur->sUserID == *leader)) {
      ApplyLeaderChange(*leader);
    } else {
      // Nobody could take over: the leader stays, the revolt ends.
      m_nMasterOffTime = 0;
      m_nRevoltTime = 0;
      m_RevoltList.clear();
    }
  }
  SendGuildMsg("您所属行会的弹劾已结束");
  SendSummary();
}

bool TGUild::ChangeLeader(const std::string& sNewLeaderID) {
  if (IsKuaFu()) return false;
  IGuildStore* store = RowStore();
  if (!store) {
    NotPresent("game database workers", "the guild leader change (ChangeGuildLeader)");
    return false;
  }
  if (!store->ChangeGuildLeader(sGuildID, sNewLeaderID)) return false;
  ApplyLeaderChange(sNewLeaderID);
  SendGuildMsg("您所属行会已换会长");
  SendSummary();
  return true;
}

void TGUild::RunOnWorldThread(std::function<bool(TGUild&)> work, std::function<void(bool)> done) {
  TThreadPool* world = GuildWorldThread();
  if (!world || TThreadPool::CurrentPool() == world) {
    const bool ok = work(*this);
    if (done) done(ok);
    return;
  }
  // The guild may be gone by the time the world thread runs the work: it is
  // found again through its registry identity.
  const TObjNodeInfor stru = Fstru;
  world->Async([stru, work = std::move(work), done = std::move(done)] {
    TGUild* g = G_GuildIdent ? G_GuildIdent->GetObj(stru) : nullptr;
    const bool ok = g && work(*g);
    if (done) done(ok);
  });
}

namespace {
// A member whose rank the back office changed: its own view on its thread
// (the client's rank change first, then the rank name and number the
// guild and castle checks read, its guild panel, member list and name).
void QueueOwnRankView(const std::string& sUserID, std::int32_t nRank) {
  TPlayObject* p = sUserID.empty() ? nullptr : SocialOnline(sUserID);
  if (!p) return;
  p->uMsg->SendMsg(nullptr, RM_GUILDRANK_CHANGE, 0, nRank, 0, 0, p->m_sCharName);
  p->uMsg->SendMsg(nullptr, RM_THR_SETRANK, 0, 0, 0, 0, "");
}
}  // namespace

void TGUild::ChangeLeaderFromConsole(const std::string& sNewLeaderID, std::function<void(bool)> done) {
  RunOnWorldThread(
      [sNewLeaderID](TGUild& g) {
        const std::string old = g.GetChiefUserId();
        if (!g.ChangeLeader(sNewLeaderID)) return false;
        if (old != sNewLeaderID) QueueOwnRankView(old, kGuildNewMemberRank);
        QueueOwnRankView(sNewLeaderID, 1);
        return true;
      },
      std::move(done));
}

void TGUild::SetNotice(const std::string& sText, bool tell) {
  {
    std::lock_guard<std::recursive_mutex> l(m_Lock);
    sNotice = sText;
  }
  SaveGuildInfoFile();
  if (tell) RefGuildNotice();
}

void TGUild::SetNoticeFromConsole(const std::string& sText, bool tell, std::function<void(bool)> done) {
  RunOnWorldThread(
      [sText, tell](TGUild& g) {
        g.SetNotice(sText, tell);
        return true;
      },
      std::move(done));
}

}  // namespace quarn
