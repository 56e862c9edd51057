/*
 * Keeps the titles a player or hero holds, at most one of them shown, and carries each change to
 * the client, the scripts, the saved variables and the ability sums. TitleRunStep drives it: it
 * loads the titles once the owner's variables are in, and later drops expired ones.
 * TitleSumAbility adds their effects when abilities are summed. List and shown title are guarded
 * by a recursive lock, because script labels may run while it is held and call back into the
 * manager. A hero's messages go to its master.
 */
#include "social/titles/TitleMgr.h"

#include <algorithm>
#include <limits>
#include <memory>

#include <nlohmann/json.hpp>

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/records/AddAbility.h"
#include "foundation/wire/HUtil32.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "items/body/BodyOwner.h"
#include "items/defs/Item.h"
#include "items/defs/ItemManager.h"
#include "player/PlayObject.h"
#include "player/PlayScriptHost.h"
#include "player/PlayVar.h"
#include "world/thread/WorldNpc.h"

namespace quarn {

namespace titlemgr {

const TItem* TitleDef(std::int32_t nIdx) {
  // Index 0 stands for no title and is not looked up.
  const TItemMagange* m = ItemManager();
  return m && nIdx != 0 ? m->GetItem(nIdx) : nullptr;
}

// The manager with its log-on state, as kept on the owner.
struct TTitleHolder {
  // Created by TitleMgrOf and kept in the owner's m_TitleMgr; the cast in HolderOf relies on that
  // member holding nothing else.
  explicit TTitleHolder(TPlayObject* owner) : mgr(owner) {}
  TTitleMgr mgr;
  bool boLoaded = false;
};

// A hero's master when it is a live player.
TPlayObject* TitleHeroMaster(TPlayObject& hero) {
  if (!hero.m_Master || !ValidCret(hero.m_Master)) return nullptr;
  return dynamic_cast<TPlayObject*>(hero.m_Master.Get());
}

TTitleHolder* HolderOf(TPlayObject& owner) { return static_cast<TTitleHolder*>(owner.m_TitleMgr.get()); }

}  // namespace titlemgr

using namespace titlemgr;

TTitleMgr::TTitleMgr(TPlayObject* owner)
    : m_Owner(owner), m_nNextExpiry(std::numeric_limits<std::int64_t>::max()) {}

// Clear writes to the owner's shown index, so the owner must still be there when the manager goes.
TTitleMgr::~TTitleMgr() { Clear(); }

bool TTitleMgr::OwnerIsHero() const { return m_Owner->CheckHero(); }

// Call with m_Lock held; the pointer is good only until the list changes. Of several entries with
// the same index the first is returned.
const TTitleMgr::TEntry* TTitleMgr::FindLocked(std::int32_t nIdx) const {
  for (const TEntry& e : m_TitleList)
    if (e.info.nIdx == nIdx) return &e;
  return nullptr;
}

std::optional<TTitleInfo> TTitleMgr::Get(const std::string& sName) const {
  const TItemMagange* m = ItemManager();
  const TItem* def = m && !sName.empty() ? m->GetItem(sName) : nullptr;
  if (!def) return std::nullopt;
  return Get(def->nIdx);
}

std::optional<TTitleInfo> TTitleMgr::Get(std::int32_t nIdx) const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  const TEntry* e = FindLocked(nIdx);
  if (!e) return std::nullopt;
  return e->info;
}

std::optional<TTitleInfo> TTitleMgr::GetByIndex(std::int32_t nPos) const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  if (nPos < 0 || static_cast<std::size_t>(nPos) >= m_TitleList.size()) return std::nullopt;
  return m_TitleList[static_cast<std::size_t>(nPos)].info;
}

std::int32_t TTitleMgr::Count() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  return static_cast<std::int32_t>(m_TitleList.size());
}

std::int32_t TTitleMgr::CurrTitleIdx() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  return m_CurrSerial != 0 ? m_CurrIdx : 0;
}

// Call with m_Lock held. The serial marks the exact entry shown, which the index cannot do when a
// title is held twice; serial 0 means none. The owner's atomic copy lets others read the index
// without the lock.
void TTitleMgr::SetShown(std::uint64_t serial, std::int32_t nIdx) {
  m_CurrSerial = serial;
  m_CurrIdx = serial != 0 ? nIdx : 0;
  m_Owner->m_nShownTitleIdx.store(m_CurrIdx, std::memory_order_relaxed);
}

bool TTitleMgr::Add(const std::string& sName) {
  const TItemMagange* m = ItemManager();
  const TItem* def = m && !sName.empty() ? m->GetItem(sName) : nullptr;
  if (!def) return false;
  std::int64_t expiry = 0;
  // DuraMax counts hours from now. A DuraMax of 0 leaves the expiry at 0, which means the title
  // does not run out.
  if (def->DuraMax != 0) expiry = GetUnixTime() + static_cast<std::int64_t>(def->DuraMax) * kTitleHourSeconds;
  // The sum is made in 64 bits and capped at 2147483647, so a very long duration cannot wrap into
  // a negative expiry, which would count as none.
  Add(def->nIdx, static_cast<std::int32_t>(std::min<std::int64_t>(expiry, std::numeric_limits<std::int32_t>::max())));
  return true;
}

void TTitleMgr::Add(std::int32_t nIdx, std::int32_t nExpiry) {
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    TEntry e;
    e.info.nIdx = nIdx;
    e.info.nCountDown = nExpiry;
    // Every entry gets its own serial, even for an index already held, so duplicates stay apart.
    e.serial = m_NextSerial++;
    m_TitleList.push_back(e);
    // Keeps the earliest expiry up to date, so that TimeOut can return without walking the list.
    if (nExpiry > 0) m_nNextExpiry = std::min<std::int64_t>(m_nNextExpiry, nExpiry);
  }
  // The entry is kept even for an owner who is a ghost; only the messages are left out.
  if (m_Owner->m_boGhost) return;
  SendCode(kTitleAdded, nIdx, nExpiry);
  if (!OwnerIsHero()) SendToClient();
}

void TTitleMgr::Delete(std::int32_t nIdx) {
  std::int32_t code = kTitleNotHeld;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    const TEntry* e = FindLocked(nIdx);
    if (e) {
      // Hiding comes first, so the hide labels still find the title in the list. They run with
      // m_Lock held, and e must not be used after this call.
      if (e->serial == m_CurrSerial) UnActive();
      // (the hide's labels may have changed the list)
      for (auto it = m_TitleList.begin(); it != m_TitleList.end(); ++it)
        if (it->info.nIdx == nIdx) {
          // A label may have shown the title again; the shown mark must not outlive its entry.
          if (it->serial == m_CurrSerial) SetShown(0, 0);
          m_TitleList.erase(it);
          break;
        }
      code = kTitleRemoved;
    }
  }
  if (!m_Owner->m_boGhost) SendCode(code, nIdx);
}

void TTitleMgr::Clear() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  m_TitleList.clear();
  m_CurrSerial = 0;
  m_CurrIdx = 0;
  if (m_Owner) m_Owner->m_nShownTitleIdx.store(0, std::memory_order_relaxed);
}

void TTitleMgr::RunTitleLabel(const char* sPattern, std::int32_t nIdx) {
  const TItem* def = TitleDef(nIdx);
  // The labels are numbered by the item's Shape, not its index: Shape 12 with "@Untitled_%d" runs
  // "@Untitled_12". Shape 0 has no labels.
  if (!def || def->Shape == 0) return;
  IWorldNpc* npc = m_Owner->m_PEnvir ? PlayerScriptHost().FunctionNpcOf(m_Owner->m_PEnvir) : nullptr;
  if (!npc || !ValidNpc(npc)) return;
  PlayerScriptHost().GotoLable(npc, m_Owner, StrFormat(sPattern, static_cast<int>(def->Shape)));
}

void TTitleMgr::RefTitle() { m_Owner->SendRefMsg(RM_TITLE, 0, 0, 0, 0, {}); }

// Shows the first held entry with this index. If none is held, the shown title stays as it was and
// the client gets kTitleNotHeld.
void TTitleMgr::Active(std::int32_t nIdx) {
  std::int32_t code = kTitleNotHeld;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    if (const TEntry* e = FindLocked(nIdx)) {
      SetShown(e->serial, nIdx);
      code = kTitleShown;
    }
  }
  // The labels run after the lock taken here is released and after the title is set, so a script
  // that asks for the current title gets the new one.
  if (code == kTitleShown) {
    RunTitleLabel("@TitleChanged_%d", nIdx);
    m_Owner->FuncNpcCallEx("@TitleChangedEx", {std::to_string(nIdx)});
  }
  SendCode(code, nIdx);
  if (OwnerIsHero()) return;
  SaveCurTitle();
  RefTitle();
}

void TTitleMgr::UnActive() {
  std::int32_t shown = 0;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    if (m_CurrSerial != 0) shown = m_CurrIdx;
  }
  // The hide labels run while the title still counts as shown; only then is it cleared. With
  // nothing shown they are skipped, but the state is still saved and the client told.
  if (shown != 0) {
    m_Owner->FuncNpcCallEx("@untitledex", {std::to_string(shown)});
    RunTitleLabel("@Untitled_%d", shown);
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    SetShown(0, 0);
  }
  Save();
  SendCode(kTitleHidden);
  if (!OwnerIsHero()) RefTitle();
}

// The saved form that Load reads back: title 12 without expiry and title 15 with one give
// "12=0,15=1700000000".
std::string TTitleMgr::ListText() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  std::string out;
  for (const TEntry& e : m_TitleList) {
    if (!out.empty()) out += ',';
    out += std::to_string(e.info.nIdx) + "=" + std::to_string(e.info.nCountDown);
  }
  return out;
}

void TTitleMgr::SaveTitlelst() { m_Owner->SetSaveVar(kTitlesVar, ListText()); }

void TTitleMgr::SaveCurTitle() { m_Owner->SetSaveVar(kTitlesCurVar, std::to_string(CurrTitleIdx())); }

void TTitleMgr::Save() {
  SaveTitlelst();
  SaveCurTitle();
}

// Adds to the list without clearing it, so it is meant to run once per manager; TitleRunStep sees
// to that through boLoaded.
void TTitleMgr::Load() {
  const std::int32_t cur = Str_ToInt(m_Owner->GetSaveVar(kTitlesCurVar), 0);
  std::string rest = m_Owner->GetSaveVar(kTitlesVar);
  while (!rest.empty()) {
    std::string item;
    rest = GetValidStr3(rest, item, ",");
    // "index=expiry"; a piece whose index is no number (or 0) names no
    // title and is skipped; an expiry that is no number is 0.
    const std::size_t eq = item.find('=');
    const std::string idx = item.substr(0, eq);
    const std::string expiry = eq == std::string::npos ? std::string() : item.substr(eq + 1);
    const std::int32_t nIdx = Str_ToInt(idx, 0);
    if (nIdx == 0) continue;
    Add(nIdx, Str_ToInt(expiry, 0));
  }
  // Comes last, since only a title already in the list can be shown. A saved index that is 0 or no
  // longer held shows nothing.
  Active(cur);
}

bool TTitleMgr::TimeOut(std::int64_t nNow) {
  bool any = false;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    // A title lasts through its expiry second: with expiry 1000 it is still held at 1000 and goes
    // at 1001. The loop below uses the same border.
    if (nNow <= m_nNextExpiry) return false;
    // Walks from the back, so erasing an entry does not shift those still to be visited.
    for (std::size_t i = m_TitleList.size(); i-- > 0;) {
      if (i >= m_TitleList.size()) continue;  // a label shortened the list
      // A copy, because the entry is erased next and its serial and index are needed afterwards.
      const TEntry e = m_TitleList[i];
      if (e.info.nCountDown <= 0 || e.info.nCountDown >= nNow) continue;
      m_TitleList.erase(m_TitleList.begin() + static_cast<std::ptrdiff_t>(i));
      any = true;
      if (e.serial != m_CurrSerial) continue;
      RunTitleLabel("@Untitled_%d", e.info.nIdx);
      SetShown(0, 0);
      Save();
      SendCode(kTitleHidden);
      if (!OwnerIsHero()) RefTitle();
    }
    // The earliest expiry is worked out anew from what is left, including titles that labels
    // added; with no expiring title it goes back to the maximum.
    m_nNextExpiry = std::numeric_limits<std::int64_t>::max();
    for (const TEntry& e : m_TitleList)
      if (e.info.nCountDown > 0) m_nNextExpiry = std::min<std::int64_t>(m_nNextExpiry, e.info.nCountDown);
  }
  if (any) SendToClient();
  return any;
}

void TTitleMgr::RecalcAbilitys(TAddAbility& addAbil, TAddAbility& temAbil) const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (const TEntry& e : m_TitleList) {
    const TItem* def = TitleDef(e.info.nIdx);
    if (!def) continue;
    // The shown title counts, and so does any held one whose AniCount is above 0, shown or not.
    if (e.serial == m_CurrSerial || def->AniCount > 0) def->ApplyItemParameters(m_Owner->m_btJob, addAbil, temAbil, 0);
  }
}

void TTitleMgr::SysRecalcAbilitys() { m_Owner->m_boRecal = true; }

void TTitleMgr::HandleMsg(std::int64_t nRecog, std::int64_t nParam) {
  switch (nRecog) {
    case kTitleAskList: SendToClient(); break;
    case kTitleAskShow:
      // Checked before the cast, which would otherwise cut the number down: 4294967303 would turn
      // into title 7.
      if (nParam < std::numeric_limits<std::int32_t>::min() || nParam > std::numeric_limits<std::int32_t>::max())
        return;
      Active(static_cast<std::int32_t>(nParam));
      // The shown title takes part in the ability sums, so they have to be made again.
      SysRecalcAbilitys();
      break;
    case kTitleAskHide:
      UnActive();
      SysRecalcAbilitys();
      break;
    default: break;
  }
}

// Takes list and shown index under one lock, so the two fit together. The text looks like
// [[12,0],[15,1700000000]]; activeIndex is -1 when nothing is shown.
std::string TTitleMgr::ListToClient(std::int32_t& activeIndex) const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  nlohmann::json arr = nlohmann::json::array();
  for (const TEntry& e : m_TitleList) arr.push_back({e.info.nIdx, e.info.nCountDown});
  activeIndex = m_CurrSerial != 0 ? m_CurrIdx : -1;
  return arr.dump();
}

void TTitleMgr::SendToClient() {
  std::int32_t active = -1;
  const std::string list = ListToClient(active);
  nlohmann::ordered_json j;
  j["data"] = nlohmann::json::parse(list);
  // The field is left out when no title is shown.
  if (active != -1) j["active"] = active;
  SendCode(kTitleList, 0, 0, j.dump());
}

void TTitleMgr::SendCode(std::int32_t nCode, std::int64_t nParam, std::int64_t nTag, const std::string& sBody) {
  if (OwnerIsHero()) {
    // A hero without a live master has nobody to tell, and the message is dropped.
    if (TPlayObject* master = TitleHeroMaster(*m_Owner))
      master->SendDefMessage(SM_HERO_TITLE_RESPONSE, nCode, nParam, nTag, 0, sBody);
    return;
  }
  m_Owner->SendDefMessage(SM_TITLE_RESPONSE, nCode, nParam, nTag, 0, sBody);
}

TTitleMgr& TitleMgrOf(TPlayObject& owner) {
  if (!owner.m_TitleMgr) owner.m_TitleMgr = std::make_shared<TTitleHolder>(&owner);
  return HolderOf(owner)->mgr;
}

// Unlike TitleMgrOf this creates nothing, so summing abilities does not give a manager to an owner
// without one.
TTitleMgr* FindTitleMgr(TPlayObject& owner) {
  TTitleHolder* h = HolderOf(owner);
  return h ? &h->mgr : nullptr;
}

void TitleSumAbility(TPlayObject& owner, TAddAbility& sum) {
  if (TTitleMgr* t = FindTitleMgr(owner)) t->RecalcAbilitys(sum, owner.BodyPowers().m_TemAbil);
}

void TitleRunStep(TPlayObject& owner) {
  if (owner.IsNonePlayObject() || owner.m_boGhost) return;
  TTitleMgr& t = TitleMgrOf(owner);
  TTitleHolder* h = HolderOf(owner);
  if (!h->boLoaded) {
    // A hero's variables are asked for at its summon: its titles load once
    // they are in (its list goes to its master).
    if (!owner.Vart().LoadFinished()) return;
    // Set before Load, whose labels run scripts, so that a step entered from there does not load
    // the titles twice.
    h->boLoaded = true;
    t.Load();
    t.SendToClient();
    owner.m_boRecal = true;
    return;
  }
  if (owner.CheckHero()) return;  // a hero's titles do not expire
  if (t.TimeOut(GetUnixTime())) owner.m_boRecal = true;
}

}  // namespace quarn
