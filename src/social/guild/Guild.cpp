/*
 * Implements a guild's member table, its storage log and the snapshot of its state that goes to
 * the database, plus a store that holds a new guild's rows back until its founding is settled. A
 * save runs from FlushSave to SaveGuildInfoFile, which takes a MakeGuildInfo snapshot together
 * with the item moves owed and posts both to RowStore(). That is the held store once HoldRows has
 * made one, otherwise the global store. The held store queues rows while holding, replays them in
 * order on Release and discards them on Drop. Where the guild lock and the storage lock are both
 * needed, the guild lock is taken first.
 */
#include "social/guild/Guild.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <mutex>
#include <set>


#include "config/ConfigStore.h"
#include "database/worker/DbGuilds.h"
#include "engine/directory/PlayerDirectory.h"
#include "engine/startup/Placeholders.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/globals/ProcessFacts.h"
#include "foundation/globals/ProcessGlobals.h"
#include "foundation/records/ItemViews.h"
#include "foundation/records/UserItem.h"
#include "foundation/wire/GameMsgObjs.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "player/PlayObject.h"
#include "social/SocialWorld.h"
#include "social/guild/GuildHeldRows.h"
#include "social/guild/GuildJson.h"
#include "world/thread/PlayManager.h"

namespace quarn {

namespace {

// Plain pointers without ownership, null until set; atomic because a reader may be on another
// thread than the setter.
std::atomic<IGuildList*> g_guildList{nullptr};
std::atomic<IGuildStore*> g_guildStore{nullptr};

// A function-local static is built on first use, so hooks can be set during static start-up in any
// order.
TGuildHooks& GuildHooksSlot() {
  static TGuildHooks h;
  return h;
}

// The bytes are read as unsigned so that those of multi-byte text (0x80 and up) do not count as
// negative and pass as control characters. An empty string needs no quotes here; GuildCommaText
// handles the one case where it matters.
bool GuildCommaNeedsQuotes(const std::string& s) {
  for (unsigned char c : s)
    if (c == '"' || c == ',' || (c >= 1 && c <= ' ')) return true;
  return false;
}

}  // namespace

void SetGuildList(IGuildList* list) { g_guildList.store(list); }
IGuildList* GuildList() { return g_guildList.load(); }
void SetGuildStore(IGuildStore* store) { g_guildStore.store(store); }
IGuildStore* GuildStore() { return g_guildStore.load(); }
void SetGuildHooks(TGuildHooks hooks) { GuildHooksSlot() = std::move(hooks); }
const TGuildHooks& GuildHooks() { return GuildHooksSlot(); }

// Joins items with commas and doubles quotes inside quoted items: the items a, b c and d"e become
// a,"b c","d""e". GuildSplitCommaText reads it back.
std::string GuildCommaText(const std::vector<std::string>& list) {
  // A single empty item must differ from an empty list, whose text is empty; without this line
  // both would read back as no items.
  if (list.size() == 1 && list[0].empty()) return "\"\"";
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out += ',';
    const std::string& s = list[i];
    if (!GuildCommaNeedsQuotes(s)) {
      out += s;
      continue;
    }
    out += '"';
    for (char c : s) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

// Empty text gives no items. Unquoted items keep their blanks, and a quote that is never closed
// runs to the end of the text.
std::vector<std::string> GuildSplitCommaText(const std::string& text) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (true) {
    std::string item;
    if (i < n && text[i] == '"') {
      ++i;
      while (i < n) {
        if (text[i] == '"') {
          // Two quotes in a row stand for one quote of the item; a lone one ends the quoted part.
          if (i + 1 < n && text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
      while (i < n && text[i] != ',') item += text[i++];  // text after the closing quote
    } else {
      while (i < n && text[i] != ',') item += text[i++];
    }
    out.push_back(std::move(item));
    if (i >= n) break;
    ++i;  // the comma
    // A comma at the very end still announces an item, so "a," gives a and an empty string.
    if (i >= n) {
      out.emplace_back();
      break;
    }
  }
  return out;
}

// Gives null both for a player without a guild and for a guild object of another class.
TGUild* GuildOf(const TPlayObject& p) { return dynamic_cast<TGUild*>(p.m_MyGuild); }

// Clearing removes the link only if the record still points at this guild. A player who has
// meanwhile joined another guild therefore keeps the new link when the old guild's clear arrives
// late.
void GuildLinkDirectory(const std::string& sUserID, TGUild& g, bool boClear) {
  TSPDMgr* dir = PlayerDirectory();
  if (!dir || sUserID.empty()) return;
  const TObjNodeInfor stru = g.Fstru;
  dir->Access(sUserID, [&](TSPDRec& r) {
    if (!boClear)
      r.GuildStru = stru;
    else if (r.GuildStru == stru)
      r.GuildStru.Clear();
  });
}

// The handle is copied out inside Access and resolved through the registry afterwards, so no guild
// pointer is kept in the directory. A closed guild counts as none.
TGUild* GuildOfDirectory(const std::string& sUserID) {
  TSPDMgr* dir = PlayerDirectory();
  if (!dir || !G_GuildIdent) return nullptr;
  TObjNodeInfor stru;
  if (!dir->Access(sUserID, [&](TSPDRec& r) { stru = r.GuildStru; }) || stru.IsZero()) return nullptr;
  TGUild* g = G_GuildIdent->GetObj(stru);
  return g && !g->IsClosed() ? g : nullptr;
}

// ---- construction ----

// The moves the guild's row has not yet been written with: waiting for the
// next save (given back by a refused one) and, by id, every one not yet
// written (waiting or on its way).
struct TGUild::TMovesOwed {
  std::mutex mu;
  std::vector<TGuildSaveMove> waiting;
  std::set<std::string> unwritten;
};

TGUild::TGUild(const std::string& sName) {
  sGuildName = sName;
  sGuildID = GetGuid();
  const TGameConfig* cfg = g_DataConfig.Get();
  m_nMemberMax = cfg ? cfg->nGuildMembersMax : 0;
  FLastCancelWarTime = 0;
  // Link fills in Fstru. Without a registry it stays zero, which the destructor checks before
  // unlinking.
  if (G_GuildIdent) G_GuildIdent->Link(this, Fstru);
  if (cfg) {
    sRanks[0] = cfg->sRankName1;
    sRanks[1] = cfg->sRankName2;
    sRanks[2] = cfg->sRankName3;
    sRanks[3] = cfg->sRankName4;
    sRanks[4] = cfg->sRankName5;
  }
  m_StorageMaxCount = 100;
  m_nRevoltTime = 0;
  m_nMasterOffTime = 0;
  m_boServerGuildWar = true;
  // Shared rather than owned outright, because the callback given to the store with a save holds
  // it too and may run after the guild is gone.
  m_MovesOwed = std::make_shared<TMovesOwed>();
}

TGUild::~TGUild() {
  if (G_GuildIdent && !Fstru.IsZero()) G_GuildIdent->UnLink(this, Fstru);
}

// ---- member table ----

TGuildMem* TGUild::Member(const std::string& sUserID) const {
  // The lock ends with this call, so a caller that goes on using the pointer must hold m_Lock
  // itself, or take a copy through FindMember. Slot changes do not move the member object, but
  // taking the member out ends the guild's hold on it.
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  auto it = m_MemberIndex.find(sUserID);
  return it == m_MemberIndex.end() ? nullptr : m_MemberSlots[it->second].get();
}

bool TGUild::PutMember(std::unique_ptr<TGuildMem> m) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  // A null or duplicate member is refused and destroyed with the argument; the existing entry
  // stays as it was.
  if (!m || m_MemberIndex.count(m->sUserID)) {
    OutErrorLog("TGUild " + sGuildName + ": member " + (m ? m->sUserID : std::string()) +
                " is in the guild already (Key重复); not added twice");
    return false;
  }
  // The index entry must name the slot the member is about to get, so the size is read before the
  // push.
  m_MemberIndex[m->sUserID] = m_MemberSlots.size();
  m_MemberSlots.push_back(std::move(m));
  return true;
}

// Removes in constant time by moving the last member into the freed slot, so slot order is not
// join order. With a, b, c in slots 0 to 2, taking a puts c in slot 0 and corrects its index
// entry. The caller owns the result; an unknown id gives null.
std::unique_ptr<TGuildMem> TGUild::TakeMember(const std::string& sUserID) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  auto it = m_MemberIndex.find(sUserID);
  if (it == m_MemberIndex.end()) return nullptr;
  const std::size_t slot = it->second;
  m_MemberIndex.erase(it);
  std::unique_ptr<TGuildMem> out = std::move(m_MemberSlots[slot]);
  // When the member taken was the last one, its slot is already empty, and reading its id for the
  // index would go through a null pointer.
  if (slot + 1 != m_MemberSlots.size()) {
    m_MemberSlots[slot] = std::move(m_MemberSlots.back());
    m_MemberIndex[m_MemberSlots[slot]->sUserID] = slot;
  }
  m_MemberSlots.pop_back();
  return out;
}

std::int32_t TGUild::GetMemberCount() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  return static_cast<std::int32_t>(m_MemberSlots.size());
}

bool TGUild::FindMember(const std::string& sUserID, TGuildMem& out) const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  const TGuildMem* m = Member(sUserID);
  if (!m) return false;
  out = *m;
  return true;
}

std::vector<std::string> TGUild::MemberIds() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  std::vector<std::string> out;
  // Runs from the last slot to the first; the test comes before the decrement, so an empty table
  // gives no ids.
  for (std::size_t i = m_MemberSlots.size(); i-- > 0;) out.push_back(m_MemberSlots[i]->sUserID);
  return out;
}

std::vector<TGuildMem> TGUild::JoinMembers() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  std::vector<TGuildMem> out;
  for (const auto& m : m_JoinMemberList) out.push_back(*m);
  return out;
}

// ---- the save ----

void TGUild::Makesave(TGuildStoragetObj& avData) const {
  CopyListMsgObj(nullptr, &avData.StorageItems);
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::string server = std::to_string(cfg ? cfg->nServerId : 0);
  std::lock_guard<std::recursive_mutex> g(m_StorageLock);
  for (const auto& item : m_StorageItemList) {
    if (!item || item->GetwIndex() <= 0) continue;
    std::unique_ptr<TUserItem> copy;
    item->CloneTo(copy);
    if (!copy) continue;
    // Only the copy gets the text id, the live item stays unchanged. Server 3 and make index 1500
    // give "3_1500".
    if (copy->GetsMakeIndex().empty()) copy->SetsMakeIndex(server + "_" + std::to_string(copy->GetMakeIndex()));
    avData.StorageItems.Add(std::move(copy));
  }
}

std::string TGUild::GenStorageItemJson() const {
  std::lock_guard<std::recursive_mutex> g(m_StorageLock);
  if (m_StorageItemList.empty()) return {};
  nlohmann::ordered_json arr = nlohmann::ordered_json::array();
  for (const auto& item : m_StorageItemList) {
    if (!item) continue;
    // Parsing is told not to throw; text that does not parse becomes an empty object below, so one
    // bad item cannot stop the whole save.
    nlohmann::ordered_json o = nlohmann::ordered_json::parse(UserItemToClient(*item, std::string()), nullptr, false);
    arr.push_back(o.is_discarded() ? nlohmann::ordered_json::object() : std::move(o));
  }
  return guildjson::Text(arr);
}

void TGUild::StorageInOutLog(std::int32_t iType, const std::string& sCharName, const std::string& sItemName) {
  std::lock_guard<std::recursive_mutex> g(m_StorageLock);
  while (static_cast<std::int32_t>(m_StorageInOutLog.size()) > kGuildLogMaxLines)
    m_StorageInOutLog.erase(m_StorageInOutLog.begin());
  const char* kind = "";
  switch (iType) {
    case 1: kind = "捐献"; break;
    case 2: kind = "兑换"; break;
    case 3: kind = "销毁"; break;
    case 4: kind = "自动销毁"; break;
    default: break;
  }
  const std::tm t = LocalTime(GetUnixTime());
  char stamp[32];
  std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &t);
  m_StorageInOutLog.push_back(std::string(stamp) + " 玩家: " + sCharName + " " + kind + " " + sItemName);
}

std::unique_ptr<TGuildInfo> TGUild::MakeGuildInfo() {
  auto info = std::make_unique<TGuildInfo>();
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  info->sGuildID = sGuildID;
  info->sGuildName = sGuildName;
  info->sNotice = sNotice;
  info->Level = btGuildLevel;
  info->nGold = nGold;
  info->nExp = nExp;
  info->MaxExp = MaxExp;
  info->btAutoJoin = btAuotJooin;
  info->nJoinlevel = nJoinLevel;
  info->btDeleted = 0;
  // Two levels share one 16-bit field, the second shifted up by eight bits: 5 and 3 give 3 * 256 +
  // 5 = 773. A reader has to split them the same way.
  info->btContrLvl = static_cast<std::uint16_t>(m_btContrLvl | (static_cast<std::uint16_t>(m_AutoDestroyLv) << 8));
  // This carries the member limit, not the number of members.
  info->nMemberCount = m_nMemberMax;
  info->nBuildPoint = m_nBuildPoint;
  info->nAurae = m_nAurae;
  info->nStability = m_nStability;
  info->nFlourishing = m_nFlourishing;
  for (int i = 0; i < 5; ++i) info->sRanks[i] = sRanks[i];
  info->nStorageMaxCount = m_StorageMaxCount;
  info->sStorageItemJson = GenStorageItemJson();
  {
    TGuildStoragetObj obj;
    obj.Initiailize();
    Makesave(obj);
    info->sStorageItemAppendString = obj.asstring(true);
  }
  {
    std::lock_guard<std::recursive_mutex> sl(m_StorageLock);
    info->sStorageInOutLog = GuildCommaText(m_StorageInOutLog);
  }
  // An empty list leaves its text field unset instead of writing "[]"; the ranks and alliances
  // below do the same.
  if (!m_FocusGuildList.empty()) {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (const TFocusGuild& f : m_FocusGuildList) a.push_back({{"sGuildID", f.sGuildID}, {"nColor", f.nColor}});
    info->m_FocusGuildListJson = guildjson::Text(a);
  }
  if (!m_GuildRanks.empty()) {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (const TGuildRank& r : m_GuildRanks) a.push_back({{"sRank", r.sRank}, {"nRank", r.nRank}});
    info->sRankList = guildjson::Text(a);
  }
  if (!m_AllianceGuildList.empty()) {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (const TAllianceGuild& x : m_AllianceGuildList)
      a.push_back({{"sGuildID", x.sGuildID}, {"iStatus", x.iStatus}, {"bNeedConfirm", x.bNeedConfirm}});
    info->sAllianceGuildConfig = guildjson::Text(a);
  }
  if (m_GuildJoinConfig) {
    nlohmann::ordered_json o;
    o["sJoinNotice"] = m_GuildJoinConfig->sJoinNotice;
    o["bAutoJoin"] = m_GuildJoinConfig->bAutoJoin;
    if (!m_GuildJoinConfig->Dtl.empty()) {
      nlohmann::ordered_json a = nlohmann::ordered_json::array();
      for (TGuildJoinConfigDtl& d : m_GuildJoinConfig->Dtl) {
        // Changes the guild's own setting as well as the row, because d refers to the live entry.
        if (d.nLevel == 0) d.nLevel = 1;
        a.push_back({{"nJob", d.nJob}, {"nReLevel", d.nReLevel}, {"nLevel", d.nLevel}});
      }
      o["Dtl"] = std::move(a);
    }
    info->sGuildJoinConfig = guildjson::Text(o);
  }
  info->nMasterOffTime = m_nMasterOffTime;
  info->nRevoltTime = m_nRevoltTime;
  info->sRevoltList = GuildCommaText(m_RevoltList);
  return info;
}

// ---- a founding's rows ----

void TGuildHeldRows::PostSave(std::unique_ptr<TGuildInfo> info) {
  if (!info) return;
  {
    std::lock_guard<std::mutex> g(m_mu);
    // Once released, the save passes straight through with its moves and callback. It is posted
    // under m_mu, so it cannot overtake the rows that Release replays under the same lock.
    if (m_state == kReleased) {
      if (m_store) m_store->PostSave(std::move(info));  // with its moves
      return;
    }
  }
  if (!info->moves.empty()) {
    // Written with a save of the guild's own, once the founding is in.
    if (info->onMoves) info->onMoves(false, std::move(info->moves));
    info->moves.clear();
  }
  // The held row may be copied and written more than once, so it must not carry a callback that
  // reports moves.
  info->onMoves = nullptr;
  // std::function needs copyable captures, so the row is shared and read-only, and each run hands
  // the store a fresh copy. WriteHeld can thus run without using the row up.
  std::shared_ptr<const TGuildInfo> i(std::move(info));
  Add([i](IGuildStore& s) { s.PostSave(std::make_unique<TGuildInfo>(*i)); });
}

void TGuildHeldRows::PostMember(TGuildMemOp op, std::unique_ptr<TGuildNewMem> mem) {
  std::shared_ptr<const TGuildNewMem> m(std::move(mem));
  Add([op, m](IGuildStore& s) { s.PostMember(op, std::make_unique<TGuildNewMem>(*m)); });
}

void TGuildHeldRows::PostDelete(const std::string& sGuildID) {
  Add([sGuildID](IGuildStore& s) { s.PostDelete(sGuildID); });
}

void TGuildHeldRows::PostRename(const std::string& sGuildID, const std::string& sNewName) {
  Add([sGuildID, sNewName](IGuildStore& s) { s.PostRename(sGuildID, sNewName); });
}

void TGuildHeldRows::PostVar(std::unique_ptr<TVarInfo> info) {
  std::shared_ptr<const TVarInfo> v(std::move(info));
  Add([v](IGuildStore& s) { s.PostVar(std::make_unique<TVarInfo>(*v)); });
}

std::optional<std::string> TGuildHeldRows::RevoltGuild(const std::string& sGuildID, const std::vector<std::string>&) {
  OutErrorLog("guild " + sGuildID + ": a revolt waits until the founding is written");
  return std::nullopt;
}

bool TGuildHeldRows::ChangeGuildLeader(const std::string& sGuildID, const std::string&) {
  OutErrorLog("guild " + sGuildID + ": a leader change waits until the founding is written");
  return false;
}

// Writes the rows held so far to the given store but keeps them and the state, so the founding can
// still be dropped. The count returned is what Release expects as written.
std::size_t TGuildHeldRows::WriteHeld(IGuildStore& to) const {
  std::vector<std::function<void(IGuildStore&)>> rows;
  {
    std::lock_guard<std::mutex> g(m_mu);
    if (m_state != kHolding) return 0;
    // Copied so that the store is called without the lock; rows added meanwhile land behind the
    // counted ones.
    rows = m_rows;
  }
  for (const auto& f : rows) f(to);
  return rows.size();
}

// Ends the holding once; a second call, or one after Drop, gives false. Rows already written by
// WriteHeld are skipped: with 4 written and 5 held, only the fifth is posted.
bool TGuildHeldRows::Release(IGuildStore* store, std::size_t written) {
  std::lock_guard<std::mutex> g(m_mu);
  if (m_state != kHolding) return false;
  m_state = kReleased;
  m_store = store;
  const std::size_t first = std::min(written, m_rows.size());
  if (!store && m_rows.size() > first) NotPresent("game database workers", "a founded guild's rows");
  // Replayed under the lock so that a row added by another thread waits and follows the older
  // ones. The store must not call back into this object here, as the mutex is not re-entrant.
  for (std::size_t i = first; i < m_rows.size(); ++i)
    if (store) m_rows[i](*store);
  m_rows.clear();
  return true;
}

void TGuildHeldRows::Drop() {
  std::lock_guard<std::mutex> g(m_mu);
  if (m_state != kHolding) return;
  m_state = kDropped;
  m_rows.clear();
}

bool TGuildHeldRows::Holding() const {
  std::lock_guard<std::mutex> g(m_mu);
  return m_state == kHolding;
}

// Queues while holding and forwards after a release; after Drop, or a release without a store, the
// row is discarded.
void TGuildHeldRows::Add(std::function<void(IGuildStore&)> f) {
  std::lock_guard<std::mutex> g(m_mu);
  if (m_state == kHolding)
    m_rows.push_back(std::move(f));
  else if (m_state == kReleased && m_store)
    f(*m_store);
}

void TGUild::HoldRows(const std::string& sMoveId, const std::string& sFounderID) {
  std::lock_guard<std::mutex> g(m_HeldMu);
  // The first call decides: later ones keep the existing store with its move and founder ids.
  if (!m_HeldRows) m_HeldRows = std::make_shared<TGuildHeldRows>(sMoveId, sFounderID);
}

std::shared_ptr<TGuildHeldRows> TGUild::HeldRows() const {
  std::lock_guard<std::mutex> g(m_HeldMu);
  return m_HeldRows;
}

// The held store stays for the guild's life once made (a row store handed
// out a moment before is never left dangling); released, it forwards.
bool TGUild::ReleaseRows() {
  const std::shared_ptr<TGuildHeldRows> held = HeldRows();
  // The shared pointer was copied out first, so m_HeldMu is not held while the rows are replayed.
  return held && held->Release(IsKuaFu() ? nullptr : GuildStore());
}

std::string TGUild::HeldMove(std::string* sFounderID) const {
  std::lock_guard<std::mutex> g(m_HeldMu);
  // Once the rows are released or dropped there is no held move: the result is empty and
  // sFounderID is left untouched.
  if (!m_HeldRows || !m_HeldRows->Holding()) return {};
  if (sFounderID) *sFounderID = m_HeldRows->m_sFounderID;
  return m_HeldRows->m_sMoveId;
}

IGuildStore* TGUild::RowStore() {
  {
    std::lock_guard<std::mutex> g(m_HeldMu);
    if (m_HeldRows) return m_HeldRows.get();
  }
  return GuildStore();
}

bool TGUild::FlushSave() {
  const bool owed = MovesOwed();
  // The exchange runs first, so the flag is cleared in either case. Owed moves are a reason of
  // their own to save, because a refused save puts them back without setting the flag.
  if (!m_boSaveDue.exchange(false, std::memory_order_relaxed) && !owed) return false;
  if (!m_boClose) SaveGuildInfoFile();
  return true;
}

bool TGUild::MovesOwed() const {
  std::lock_guard<std::mutex> g(m_MovesOwed->mu);
  // Counts only moves waiting for a save; those already posted are covered by MoveUnwritten.
  return !m_MovesOwed->waiting.empty();
}

// The list and the closed state are looked at when the task runs, since the guild may have been
// closed between the request and then.
void TGUild::DeleteOnWorldThread() {
  RunOnWorldThread(
      [](TGUild& g) {
        IGuildList* list = GuildList();
        return list && !g.IsClosed() && list->DELGUILD(g.sGuildName, false);
      },
      {});
}

bool TGUild::MoveUnwritten(const std::string& sMoveId) const {
  std::lock_guard<std::mutex> g(m_MovesOwed->mu);
  return m_MovesOwed->unwritten.count(sMoveId) != 0;
}

void TGUild::SaveTakerAfterGuild(const std::string& sUserID) {
  std::lock_guard<std::mutex> g(m_SaveTakersMu);
  if (std::find(m_SaveTakers.begin(), m_SaveTakers.end(), sUserID) == m_SaveTakers.end())
    m_SaveTakers.push_back(sUserID);
}

void TGUild::OweMove(TGuildSaveMove move) {
  std::lock_guard<std::mutex> g(m_MovesOwed->mu);
  // The id is recorded before the move is handed on, which would leave it empty. A move without an
  // id is still saved but cannot be asked for through MoveUnwritten.
  if (!move.sMoveId.empty()) m_MovesOwed->unwritten.insert(move.sMoveId);
  m_MovesOwed->waiting.push_back(std::move(move));
}

void TGUild::SaveGuildInfoFile() {
  m_boSaveDue.store(false, std::memory_order_relaxed);  // this save carries every earlier change
  std::vector<std::string> takers;
  {
    std::lock_guard<std::mutex> g(m_SaveTakersMu);
    // Taken before the state is read, so a player listed by now is saved behind this snapshot, and
    // one listed later waits for the next save.
    takers.swap(m_SaveTakers);
  }
  if (!IsKuaFu()) {
    if (IGuildStore* store = RowStore()) {
      // The state and the moves it holds are taken together, and saves go
      // in the order they were taken: a move owed in the storage's lock
      // with its change is in the first save whose state holds the change.
      std::lock_guard<std::recursive_mutex> order(m_Lock);
      // Both locks are re-entrant, and MakeGuildInfo takes them again below.
      std::lock_guard<std::recursive_mutex> items(m_StorageLock);
      std::unique_ptr<TGuildInfo> info = MakeGuildInfo();
      std::shared_ptr<TMovesOwed> owed = m_MovesOwed;
      {
        // Released again before PostSave: a store that is still holding rows returns the moves at
        // once on this thread, and the callback locks the same mutex.
        std::lock_guard<std::mutex> g(owed->mu);
        info->moves.swap(owed->waiting);
      }
      if (!info->moves.empty())
        info->onMoves = [owed](bool bWritten, std::vector<TGuildSaveMove> back) {
          // A written move is forgotten. A refused one goes back to waiting for the next save, and
          // its id stays listed as unwritten throughout.
          std::lock_guard<std::mutex> g(owed->mu);
          for (TGuildSaveMove& m : back) {
            if (bWritten)
              owed->unwritten.erase(m.sMoveId);
            else
              owed->waiting.push_back(std::move(m));
          }
        };
      // Posted with the guild and storage locks still held; otherwise a later snapshot from
      // another thread could reach the store first and then be overwritten by this older one.
      store->PostSave(std::move(info));
    } else {
      NotPresent("game database workers", "guild saves (TM_SAVEGUILD)");
    }
  }
  // The takers' records follow the row that no longer holds their items.
  for (const std::string& id : takers)
    if (TPlayObject* p = SocialOnline(id))
      OnPlayerThread(*p, [](TPlayObject& q) { TPlayManager::SaveAfterMove(&q); });
}

}  // namespace quarn
