/*
 * Keeps the server's guilds as owned objects in one list and answers the questions that need a
 * look across them. Founding, deleting and renaming change the list and its two indexes under the
 * re-entrant m_lock, so these methods can call the look-ups while they hold it. Founding builds a
 * guild privately, checks its name again under the lock, takes the price and only then lists it;
 * deletion unlists first and frees later. The client views are rendered as JSON text from the live
 * objects. Run drives saves, revolts and war ends, while ServerGuildWar sets the flagged guilds
 * against each other.
 */
#include "social/guild/GuildManager.h"

#include <algorithm>
#include <cctype>

#include "config/ConfigStore.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/DelayFree.h"
#include "foundation/globals/GameHelpers.h"
#include "foundation/globals/ProcessGlobals.h"
#include "items/client/ClientConfig.h"
#include "player/PlayMoves.h"
#include "player/PlayObject.h"
#include "social/guild/GuildMoves.h"
#include "social/guild/GuildJson.h"

namespace quarn {

namespace {

// Holds the pointer without owning it, so whoever sets it keeps the manager alive until another
// value is stored.
std::atomic<TGuildManager*> g_guildManager{nullptr};

constexpr std::int32_t kGuildEventCreated = 1;
constexpr std::int32_t kColorKindFocus = 3;
constexpr std::int64_t kGuildMsPerHour = 3600000;

}  // namespace

void SetGuildManager(TGuildManager* m) { g_guildManager.store(m); }
TGuildManager* GuildManager() { return g_guildManager.load(); }

const TGuildLevelInfo* GuildLevelRow(std::int32_t nLevel) {
  // The global is read once, so the null test and the call see the same pointer.
  TGuildManager* m = GuildManager();
  return m ? m->LevelRow(nLevel) : nullptr;
}

TGuildManager::TGuildManager() = default;

TGuildManager::~TGuildManager() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_byId.clear();
  m_byName.clear();
  m_list.clear();
}

// Folds a name byte by byte, so "Iron" and "IRON" both give "iron". The unsigned char cast is
// needed because tolower is undefined for negative values, which bytes from 0x80 up would be where
// char is signed.
std::string TGuildManager::NameKey(const std::string& s) {
  std::string k = s;
  for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

void TGuildManager::IndexGuild(TGUild* g) {
  // emplace keeps an entry that is already there: of two guilds with one id, the first stays
  // findable by id. The name map accepts equal keys, so both would be found by name.
  m_byId.emplace(g->sGuildID, g);
  m_byName.emplace(NameKey(g->sGuildName), g);
}

// Removes just the entries that point to this very guild, since another may share its id or folded
// name. The name key is computed from the current sGuildName, so this has to run before the name
// changes.
void TGuildManager::UnindexGuild(TGUild* g) {
  auto id = m_byId.find(g->sGuildID);
  if (id != m_byId.end() && id->second == g) m_byId.erase(id);
  auto [b, e] = m_byName.equal_range(NameKey(g->sGuildName));
  for (auto it = b; it != e; ++it)
    if (it->second == g) {
      m_byName.erase(it);
      break;
    }
}

TGUild* TGuildManager::Adopt(std::unique_ptr<TGUild> g) {
  std::lock_guard<std::recursive_mutex> l(m_lock);
  // Taken before the move, which leaves g null.
  TGUild* raw = g.get();
  m_list.push_back(std::move(g));
  IndexGuild(raw);
  return raw;
}

std::int32_t TGuildManager::Count() {
  std::lock_guard<std::recursive_mutex> l(m_lock);
  return static_cast<std::int32_t>(m_list.size());
}

// The pointers are not owned. A guild deleted after the snapshot lives only until its delayed
// free, so the result is for prompt use, not for keeping.
std::vector<TGUild*> TGuildManager::Guilds() {
  std::lock_guard<std::recursive_mutex> l(m_lock);
  std::vector<TGUild*> out;
  out.reserve(m_list.size());
  for (const auto& g : m_list) out.push_back(g.get());
  return out;
}

// ---- look-ups ----

TGUild* TGuildManager::FindGuildByIndex(std::int32_t nIndex) {
  // An index names a guild only until the list changes: a deletion shifts the later ones down and
  // the client list's sort reorders them all.
  std::lock_guard<std::recursive_mutex> l(m_lock);
  if (nIndex < 0 || nIndex >= static_cast<std::int32_t>(m_list.size())) return nullptr;
  return m_list[static_cast<std::size_t>(nIndex)].get();
}

TGUild* TGuildManager::FindGuildById(const std::string& sGuildID) {
  std::lock_guard<std::recursive_mutex> l(m_lock);
  auto it = m_byId.find(sGuildID);
  return it == m_byId.end() ? nullptr : it->second;
}

TGUild* TGuildManager::FindGuildFromName(const std::string& sGuildName) {
  std::lock_guard<std::recursive_mutex> l(m_lock);
  auto [b, e] = m_byName.equal_range(NameKey(sGuildName));
  if (b == e) return nullptr;
  // The usual case ends here. The hash map gives no useful order among equal keys, so a tie has to
  // be settled by walking m_list.
  if (std::next(b) == e) return b->second;
  // Names equal but for letter case: the first in list order.
  for (const auto& g : m_list)
    for (auto it = b; it != e; ++it)
      if (it->second == g.get()) return g.get();
  return nullptr;
}

TGUild* TGuildManager::MemberOfGuild(const std::string& sUserID) {
  std::lock_guard<std::recursive_mutex> l(m_lock);
  for (const auto& g : m_list)
    if (g->IsMember(sUserID)) return g.get();
  return nullptr;
}

std::string TGuildManager::GetMemberOfGuildName(const std::string& sName) {
  // sName is matched as a user id, the key that MemberOfGuild compares.
  TGUild* g = MemberOfGuild(sName);
  return g ? g->sGuildName : std::string();
}

std::string TGuildManager::MyJoinGuildToClient(const std::string& UserID) {
  nlohmann::ordered_json a = nlohmann::ordered_json::array();
  std::lock_guard<std::recursive_mutex> l(m_lock);
  for (const auto& g : m_list)
    if (g->IsInJoinMemList(UserID)) a.push_back({{"GuildID", g->sGuildID}});
  return guildjson::Text(a);
}

void TGuildManager::ClearGuildJoinMember(const std::string& sUserID) {
  std::lock_guard<std::recursive_mutex> l(m_lock);
  for (const auto& g : m_list) g->DelJoinMem(sUserID);
}

void TGuildManager::ChangeGuildName(TGUild* oGuild, const std::string& sGuildNewName) {
  // The comparison is exact, so a change of letter case alone still goes through.
  if (!oGuild || oGuild->sGuildName == sGuildNewName) return;
  std::lock_guard<std::recursive_mutex> l(m_lock);
  auto it = m_byId.find(oGuild->sGuildID);
  // A guild that is not in the index, or whose id belongs to another object there, just gets the
  // new name and is not entered as a side effect.
  const bool listed = it != m_byId.end() && it->second == oGuild;
  if (listed) UnindexGuild(oGuild);
  oGuild->sGuildName = sGuildNewName;
  if (listed) IndexGuild(oGuild);
}

// ---- founding and deletion ----

bool TGuildManager::AddGuild(const std::string& sGuildName, TPlayObject* Player,
                             const std::function<bool(TMoveSide& paid)>& pay, TFoundingAnswer answer,
                             bool* bAnswerLater) {
  // Cleared before the first return, so a refused founding leaves the caller to give the answer
  // itself.
  if (bAnswerLater) *bAnswerLater = false;
  // An early test without the list lock held throughout; it saves building a guild for a name that
  // is bad or taken, but the test under the lock below is the one that decides.
  if (!CheckGuildName(sGuildName) || FindGuildFromName(sGuildName)) return false;
  const TGameConfig* cfg = g_DataConfig.Get();
  auto owned = std::make_unique<TGUild>(sGuildName);
  TGUild* g = owned.get();
  // A founder whose record notes moves founds the guild as one: its rows
  // wait for the founding's transaction, which writes them with what the
  // founder paid.
  const bool move = Player && CanNoteMove(*Player, kMoveGuild);
  std::string moveId;
  TMoveSide paid;
  g->sNotice = cfg ? cfg->sGuildannounce : std::string();
  g->InitRank();
  g->InitLevel();
  auto rules = std::make_unique<TGuildJoinConfig>();
  rules->bAutoJoin = 0;
  // One rule for each of the jobs 0, 1 and 2. A new guild starts with bAutoJoin 0, while a stored
  // guild without join rules is loaded with 1.
  for (std::uint8_t job = 0; job < 3; ++job) rules->Dtl.push_back({job, 0, 1});
  g->m_GuildJoinConfig = std::move(rules);
  {
    std::lock_guard<std::recursive_mutex> l(m_lock);
    // Another founder may have taken the name meanwhile: a lost race takes
    // nothing.
    if (FindGuildFromName(sGuildName)) return false;
    if (move) {
      moveId = NewMoveId();
      // Has to precede the first save and the first member, so that their rows are held under this
      // move id instead of being written on their own.
      g->HoldRows(moveId, Player->m_sUserID);
    }
    // The last step that can refuse. Nothing is listed or saved yet, so a false here drops the
    // guild with `owned`.
    if (pay && !pay(paid)) return false;
    g->SaveGuildInfoFile();
    if (Player) g->AddMember(*Player, 1);
    m_list.push_back(std::move(owned));
    IndexGuild(g);
  }
  // Runs after the list lock is released, with the guild already listed. `paid` carries what the
  // pay callback filled in.
  const bool later = BeginGuildFounding(Player, *g, moveId, paid, answer);
  // The caller stays silent only when the founding is written later and a way of answering was
  // asked for; with None it gets false.
  if (bAnswerLater) *bAnswerLater = later && answer != TFoundingAnswer::None;
  if (Player && ValidCret(Player)) {
    Player->m_MyGuild = g;
    Player->SendMyGuild(0);
    const TGuildHooks& h = GuildHooks();
    if (h.DiyMsgGuildOpt) h.DiyMsgGuildOpt(*Player, kGuildEventCreated, g->sGuildID, g->sGuildName);
    if (m_links.RunFounderLabel) m_links.RunFounderLabel(*Player, *g);
  }
  return true;
}

bool TGuildManager::DELGUILD(const std::string& sGuildName, bool /*boUnused*/) {
  std::lock_guard<std::recursive_mutex> l(m_lock);
  const std::string key = NameKey(sGuildName);
  for (std::size_t i = 0; i < m_list.size(); ++i) {
    TGUild* g = m_list[i].get();
    if (NameKey(g->sGuildName) != key) continue;
    // A guild whose founding is not written yet: its deletion waits with
    // its rows and is written with them (a founding refused writes none).
    g->close();
    // The indexes go first, while g is still in its list slot and its name gives the right key.
    UnindexGuild(g);
    // Ownership leaves the slot before the erase, which would otherwise destroy the guild while
    // the steps below still use it.
    std::unique_ptr<TGUild> owned = std::move(m_list[i]);
    m_list.erase(m_list.begin() + static_cast<std::ptrdiff_t>(i));
    // The hook already finds the guild gone from the look-ups, but can still read the object it is
    // given.
    if (m_links.GuildDeleted) m_links.GuildDeleted(*g);
    // A handler holding the pointer may finish its work meanwhile.
    AddDelayFreeObject(std::move(owned), kGuildDelayFreeSeconds);
    return true;
  }
  return false;
}

// ---- colour ----

std::int32_t TGuildManager::ChangeGuildColor(std::int32_t avParam1, std::int32_t avParam2, const std::string& sMsg,
                                             TGUild*& avOtherGuild, const std::string& sSenderGuildID) {
  // Set to null at once, so every refusal leaves the caller without another guild. The results are
  // 0 for done, -1 for an empty message, -2 for no matching own guild, -3 or -4 for the kind or an
  // unfocused target, and -9 for a change too soon.
  avOtherGuild = nullptr;
  if (sMsg.empty()) return -1;
  std::string myId, otherId;
  if (sMsg.size() <= kGuildBodyMaxBytes) {
    // Parsing without exceptions gives a discarded value on bad text, which is_object() rejects.
    const nlohmann::json j = nlohmann::json::parse(sMsg, nullptr, false);
    if (j.is_object()) {
      myId = guildjson::Str(j, "MyGuildID");
      otherId = guildjson::Str(j, "OtherGuildID");
    } else {
      OutErrorLog("TGuildManager.ChangeGuildColor Err=" + sMsg + " (no JSON object)");
    }
  } else {
    OutErrorLog("TGuildManager.ChangeGuildColor Err=<" + std::to_string(sMsg.size()) + " bytes> (too long)");
  }
  std::lock_guard<std::recursive_mutex> l(m_lock);
  TGUild* g = FindGuildById(myId);
  // A leader recolours its own guild's view only.
  if (!g || (!sSenderGuildID.empty() && g->sGuildID != sSenderGuildID)) return -2;
  if (avParam1 == 1 || avParam1 == 2) return -3;
  if (avParam1 != kColorKindFocus) return -4;
  const std::uint64_t now = GetTickCount64();
  // A tick of 0 means no change so far and skips the wait. With kGuildColorChangeMs at 10000, a
  // second try after 4000 ms gets -9.
  if (g->m_LastChgGuildColorTick != 0 && TickSince(now, g->m_LastChgGuildColorTick) < kGuildColorChangeMs) return -9;
  g->m_LastChgGuildColorTick = now;
  {
    std::lock_guard<std::recursive_mutex> gl(g->m_Lock);
    for (TFocusGuild& f : g->m_FocusGuildList)
      if (f.sGuildID == otherId) {
        // Keeps the low 16 bits: 65541 is stored as 5, and -1 as 65535.
        f.nColor = static_cast<std::uint16_t>(static_cast<std::uint32_t>(avParam2) & 0xFFFF);
        // May still be null with a result of 0, when the focused guild is no longer listed.
        avOtherGuild = FindGuildById(otherId);
        return 0;
      }
  }
  return -3;
}

// ---- client list ----

std::string TGuildManager::GuildListToClient(const TGUild* oGuild) {
  nlohmann::ordered_json a = nlohmann::ordered_json::array();
  std::lock_guard<std::recursive_mutex> l(m_lock);
  const std::uint64_t now = GetTickCount64();
  // m_sortTick is the time after which the next sort is due. It starts at 0, so the first request
  // sorts; later ones within kGuildListSortMs reuse the order.
  if (now > m_sortTick) {
    m_sortTick = now + kGuildListSortMs;
    std::sort(m_list.begin(), m_list.end(), [](const auto& x, const auto& y) {
      if (x->btGuildLevel != y->btGuildLevel) return x->btGuildLevel > y->btGuildLevel;
      return x->GetMemberCount() > y->GetMemberCount();
    });
  }
  std::int32_t n = 0;
  for (const auto& up : m_list) {
    if (n >= kGuildListMaxEntries) break;
    const TGUild* g = up.get();
    // Skipped before n is raised, so a closed guild does not use up one of the entries.
    if (g->IsClosed()) continue;
    // War time and focus are seen from oGuild's side; without a viewer, or for the viewer's own
    // guild, they are 0 and false.
    const bool other = oGuild && oGuild != g;
    nlohmann::ordered_json j;
    j["GuildID"] = g->sGuildID;
    j["GuildName"] = g->sGuildName;
    j["ChiefName"] = g->GetChiefName();
    j["ChiefUserId"] = g->GetChiefUserId();
    j["MasterLine"] = g->GetChiefLine() ? 1 : 0;
    j["sJoinConfig"] = g->JoinConfigToClient();
    j["Level"] = g->btGuildLevel;
    j["MemberCount"] = g->GetMemberCount();
    j["MembersMax"] = g->m_nMemberMax;
    j["StorageMaxCount"] = g->m_StorageMaxCount;
    j["nBuffId"] = g->m_nBuffId;
    // Sends the low 32 bits as a signed number: 3000000000 goes out as -1294967296.
    j["Exp"] = static_cast<std::int32_t>(static_cast<std::uint32_t>(g->nExp));
    j["MaxExp"] = static_cast<std::int32_t>(static_cast<std::uint32_t>(g->MaxExp));
    j["AutoJoin"] = g->btAuotJooin;
    j["JoinLevel"] = g->nJoinLevel;
    j["WarTime"] = other ? oGuild->GetGuildBattleTime(g->sGuildID) : 0;
    j["AllyTime"] = 0;
    j["bFocus"] = other && oGuild->GetGuildFocused(g->sGuildID);
    a.push_back(std::move(j));
    ++n;
  }
  return guildjson::Text(a);
}

// ---- tables ----

const TGuildLevelInfo* TGuildManager::LevelRow(std::int32_t nLevel) const {
  for (const TGuildLevelInfo& r : m_levels)
    if (r.nLevel == nLevel) return &r;
  return nullptr;
}

const TGuildPracticeInfo* TGuildManager::GetPracticeInfo(std::int32_t nAttId) const {
  if (nAttId <= 0) return nullptr;
  for (const TGuildPracticeInfo& p : m_practice)
    if (p.nAttId == nAttId) return &p;
  return nullptr;
}

std::string TGuildManager::PracticeListToClient() const {
  if (m_practice.empty()) return {};
  nlohmann::ordered_json o;
  o["LableName"] = kGuildPracticeLabel;
  // The version is read from g_ClientConfig, so the sheet's digest has to be stored there before
  // this text is built.
  o["Ver"] = g_ClientConfig.GetValue(kGuildPracticeLabel);
  nlohmann::ordered_json v = nlohmann::ordered_json::array();
  for (const TGuildPracticeInfo& p : m_practice) {
    nlohmann::ordered_json e;
    e["nAttId"] = p.nAttId;
    e["nType"] = p.nType;
    e["nJob"] = p.nJob;
    e["sProperty"] = p.arrProperty;
    e["sConsume"] = p.arrConsume;
    v.push_back(std::move(e));
  }
  o["Value"] = std::move(v);
  return guildjson::Text(o);
}

// ---- timers ----

void TGuildManager::Run() {
  std::lock_guard<std::recursive_mutex> l(m_lock);
  const std::int64_t now = GetUnixTime();
  // A revolt may end a guild's last war partner's list walk: walk a copy.
  std::vector<TGUild*> guilds;
  guilds.reserve(m_list.size());
  for (const auto& g : m_list) guilds.push_back(g.get());
  for (TGUild* g : guilds) {
    g->FlushSave();
    // A revolt time of 0 or less means none is pending; otherwise it succeeds on the first pass
    // strictly after that time.
    if (g->m_nRevoltTime > 0 && now > g->m_nRevoltTime) g->RevoltSucess();
    if (g->HasWarGuilds()) g->EndExpiredWars(now);
  }
}

int TGuildManager::FlushSaves() {
  std::lock_guard<std::recursive_mutex> l(m_lock);
  int n = 0;
  for (const auto& g : m_list) n += g->FlushSave() ? 1 : 0;
  return n;
}

// The tick starts at 0, so a server-wide war is possible until ServerGuildWar moves the tick to
// the end of the one it starts.
bool TGuildManager::CheckServerGuildWar() const { return GetTickCount64() > m_ServerGuildWarTick; }

void TGuildManager::ServerGuildWar() {
  const TGameConfig* cfg = g_DataConfig.Get();
  // The configured value is in hours. Without a config it is 2, which gives 2 * 3600000 = 7200000
  // ms.
  const std::int64_t nTime = static_cast<std::int64_t>(cfg ? cfg->arrDeclareTime[1] : 2) * kGuildMsPerHour;
  m_ServerGuildWarTick = GetTickCount64() + static_cast<std::uint64_t>(nTime);
  std::lock_guard<std::recursive_mutex> l(m_lock);
  for (std::size_t i = 0; i < m_list.size(); ++i)
    for (std::size_t k = i + 1; k < m_list.size(); ++k) {
      TGUild* a = m_list[i].get();
      TGUild* b = m_list[k].get();
      // Both guilds must carry the server war flag, and allies are left in peace.
      if (a->IsAllyGuild(b) || !a->m_boServerGuildWar || !b->m_boServerGuildWar) continue;
      if (!a->AddWarGuild(b, nTime, a->sGuildID, false)) continue;
      if (!b->AddWarGuild(a, nTime, a->sGuildID, false)) {
        // The second guild refused (its war limit): the first side is
        // withdrawn at once instead of staying one-sided.
        a->DelWarGuild(b, "sys");
        continue;
      }
      a->RefGuildRelation(1);
      b->RefGuildRelation(1);
    }
}

}  // namespace quarn
