// The group object: members, owner, join list, offline members and the
// member sends.
#include "social/Group.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/directory/PlayerDirectory.h"
#include "engine/directory/UserDetail.h"
#include "config/ConfigStore.h"
#include "foundation/FileUtil.h"
#include "foundation/wire/ObjIdentRegistries.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "social/GroupMgr.h"
#include "social/SocialCard.h"
#include "social/SocialWorld.h"
#include "world/abil/MyAbil.h"
#include "world/creature/CreaturePrefetch.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

using GJson = nlohmann::ordered_json;

// Compact output; with the replace handler, bytes that are not valid UTF-8 become a replacement
// character, where the default handler would throw.
std::string GroupJsonText(const GJson& j) { return j.dump(-1, ' ', false, GJson::error_handler_t::replace); }

// The one writer of the entries' group links: sets the user's link to
// `to` (only while it names *onlyFrom, when given) and tells the group it
// left, whose members' remembered links are then checked again.
bool WriteGroupLink(const std::string& sUserID, const TObjNodeInfor& to, const TObjNodeInfor* onlyFrom) {
  TSPDMgr* dir = PlayerDirectory();
  if (!dir) return false;
  TObjNodeInfor was;
  // The return leaves only the lambda: when the entry names another group than *onlyFrom, `was`
  // stays zero, so nothing is written and no group is told.
  const bool found = dir->Access(sUserID, [&](TSPDRec& r) {
    if (onlyFrom && !(r.GroupStru == *onlyFrom)) return;
    was = r.GroupStru;
    r.GroupStru = to;
  });
  // Told after Access has returned. Relinking to the same group skips this, so the remembered
  // links of its members stay good.
  if (!was.IsZero() && !(was == to) && G_GroupIdent)
    if (TGroup* left = G_GroupIdent->GetObj(was)) left->LinkMovedAway();
  return found;
}

// Links (or, with a zero identity, unlinks) the user's directory entry.
bool LinkDirectory(const std::string& sUserID, const TObjNodeInfor& stru) {
  return WriteGroupLink(sUserID, stru, nullptr);
}

// Clears the user's directory link only while it names this group (a
// member found in another group keeps that group's link).
void UnlinkDirectoryFrom(const std::string& sUserID, const TObjNodeInfor& stru) {
  WriteGroupLink(sUserID, TObjNodeInfor{}, &stru);
}

bool HasDirectoryEntry(const std::string& sUserID) {
  TSPDMgr* dir = PlayerDirectory();
  return dir && dir->HasRecord(sUserID);
}

}  // namespace

// ---- life ----

TGroup::TGroup(const std::string& sCreatorID) : m_sCreatorID(sCreatorID) {
  // Link comes before Add because Add is given Fstru, the identity that GetObj later resolves back
  // to this object.
  if (G_GroupIdent) G_GroupIdent->Link(this, Fstru);
  if (G_GroupMgr) G_GroupMgr->Add(Fstru);
}

TGroup::~TGroup() {
  if (G_GroupIdent && !Fstru.IsZero()) G_GroupIdent->UnLink(this, Fstru);
}

TGroup* TGroup::CreateGroup(TPlayObject& player) {
  if (!ValidCret(&player) || player.m_boGhost || !HasDirectoryEntry(player.m_sUserID)) return nullptr;
  auto* g = new TGroup(player.m_sUserID);  // owned by the manager's list from here
  // Only the entry is linked here; the creator is not put in the member list. Until JoinGroup adds
  // somebody, Execute reports the group as empty.
  LinkDirectory(player.m_sUserID, g->Fstru);
  return g;
}

TGroup* GroupOfUser(const std::string& sUserID) {
  TSPDMgr* dir = PlayerDirectory();
  if (!dir || !G_GroupIdent || sUserID.empty()) return nullptr;
  // The identity is copied out of the entry and resolved only after Access has returned.
  TObjNodeInfor stru;
  if (!dir->Access(sUserID, [&stru](TSPDRec& r) { stru = r.GroupStru; })) return nullptr;
  if (stru.IsZero()) return nullptr;
  return G_GroupIdent->GetObj(stru);
}

TGroup* GroupOf(const TPlayObject& player) {
  if (player.IsNonePlayObject()) return nullptr;
  // A linked player reaches its entry by index (no name folding).
  TSPDMgr* dir = PlayerDirectory();
  // Falls through to the lookup by user id when the player has no index or the index finds no
  // entry. An entry found with a zero link is a final answer: no group.
  if (player.FSpdIdx != 0 && dir && G_GroupIdent) {
    TObjNodeInfor stru;
    if (dir->AccessIdx(player.FSpdIdx, [&stru](TSPDRec& r) { stru = r.GroupStru; }))
      return stru.IsZero() ? nullptr : G_GroupIdent->GetObj(stru);
  }
  return GroupOfUser(player.m_sUserID);
}

// ---- members ----

bool TGroup::IsGroupMember(const std::string& sUserID) const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  return std::find(m_GroupMembers.begin(), m_GroupMembers.end(), sUserID) != m_GroupMembers.end();
}

std::string TGroup::GetGroupOwner() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  return m_GroupOwnerID;
}

std::vector<std::string> TGroup::GetMemberList() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  // Returns a copy, so the caller can walk it without holding the lock.
  return m_GroupMembers;
}

std::int32_t TGroup::GetGroupCount() const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  return static_cast<std::int32_t>(m_GroupMembers.size());
}

void TGroup::SetGroupOwner(const std::string& sUserID) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  m_GroupOwnerID = sUserID;
}

void TGroup::TransCaption(const std::string& sUserID) {
  if (sUserID.empty()) return;
  // Set before the send, because the list text marks the member whose id equals m_GroupOwnerID
  // with Rand 2.
  SetGroupOwner(sUserID);
  SendGroupMembers();
}

bool TGroup::JoinGroup(const std::string& sUserID) {
  if (!HasDirectoryEntry(sUserID)) return false;
  // Held from the duplicate check to the append, so two threads joining the same user cannot both
  // pass the check.
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (const std::string& m : m_GroupMembers)
    if (SameTextAscii(m, sUserID)) return false;
  m_GroupMembers.push_back(sUserID);
  m_Slots.clear();
  // Linked under the lock: a check on another thread never finds the new
  // member still linked elsewhere (it would drop it, and the link written
  // after would name a group that does not list the player).
  LinkDirectory(sUserID, Fstru);
  return true;
}

void TGroup::DelMember(const std::string& sUserID) {
  // Conditional on the entry still naming this group: a user who has already joined another group
  // keeps that link.
  UnlinkDirectoryFrom(sUserID, Fstru);
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    // Searches from the back. For members A, B, C and user B, `it` stands on index 1 but it.base()
    // on index 2; std::next(it).base() gives index 1, the element to erase.
    auto it = std::find(m_GroupMembers.rbegin(), m_GroupMembers.rend(), sUserID);
    if (it != m_GroupMembers.rend()) m_GroupMembers.erase(std::next(it).base());
    // Slots belong to members by index alone, and OnlineAt resizes them only when the counts
    // differ. A removal followed by a join leaves the count as it was, so the shift would go
    // unnoticed without this.
    m_Slots.clear();
  }
  // Sent outside the lock and after the erase, so the removed user is neither in the text nor
  // among its receivers.
  SendGroupMembers();
  if (TPlayObject* p = SocialOnline(sUserID))
    p->RunOnOwnerThread([](TBaseObject* o) {
      // Runs on the player's own thread because withdrawing the bonus changes his fields and
      // recalculates his abilities.
      if (auto* pp = dynamic_cast<TPlayObject*>(o)) DelGroupMemBuff(*pp, BUFF_GROUPEXP);
    });
}

void TGroup::CancelGroup() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  // Directory links, the owner id and the offline records are left as they are. The empty list is
  // what makes the next Execute return false.
  m_GroupMembers.clear();
  m_Slots.clear();
}

void TGroup::OfflineGroup(const std::string& sUserID, Tick now) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  // A second logout overwrites the first tick, so the waiting time starts again.
  m_OffLine[sUserID] = now;
}

bool TGroup::HasOfflineRecord(const std::string& sUserID) const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  return m_OffLine.count(sUserID) != 0;
}

void TGroup::OnlineCheckGroup(const std::string& sUserID) {
  if (!HasDirectoryEntry(sUserID)) return;
  if (IsGroupMember(sUserID))
    SendGroupMembers();
  else
    LinkDirectory(sUserID, TObjNodeInfor{});
}

void TGroup::ReadyJoinGroup(const std::string& sUserID) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  // Repeated requests are not merged: a user who asks twice stands here twice, and
  // DeleteJoinMember takes out one entry per call.
  m_GroupJoinList.push_back(sUserID);
}

void TGroup::DeleteJoinMember(const std::string& sUserID) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  auto it = std::find(m_GroupJoinList.begin(), m_GroupJoinList.end(), sUserID);
  if (it != m_GroupJoinList.end()) m_GroupJoinList.erase(it);
}

bool TGroup::GetJoinMember(const std::string& sUserID) const {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  return std::find(m_GroupJoinList.begin(), m_GroupJoinList.end(), sUserID) != m_GroupJoinList.end();
}

TPlayObject* TGroup::OnlineAt(std::size_t i) const {
  // Builds the slots again after a member change emptied them; fresh slots hold no player and no
  // seen link.
  if (m_Slots.size() != m_GroupMembers.size()) m_Slots.assign(m_GroupMembers.size(), TMemberSlot{});
  TMemberSlot& s = m_Slots[i];
  TPlayObject* p = s.online;
  // ValidCret must come before any field is read, since the remembered object may be gone. The
  // user id is compared as well, so that a slot never answers for somebody other than member i.
  if (p && ValidCret(p) && !p->m_boGhost && p->m_sUserID == m_GroupMembers[i]) return p;
  p = SocialOnline(m_GroupMembers[i]);
  // A different player object also resets linkGen to 0. m_LinkGen starts at 1, so 0 does not match
  // it and LinkedAt reads the entry again.
  if (p != s.online) s = TMemberSlot{p, 0};
  return p;
}

bool TGroup::LinkedAt(std::size_t i, const TPlayObject& p) const {
  // Read before the entry: a move that lands while it is read is not lost.
  const std::uint64_t gen = m_LinkGen.load(std::memory_order_acquire);
  if (p.FSpdIdx == 0) return false;
  TMemberSlot& s = m_Slots[i];
  // With m_LinkGen at 4, a slot stamped 4 is trusted without touching the directory. One
  // LinkMovedAway makes it 5, and each slot must then be confirmed once more.
  if (s.linkGen == gen) return true;
  TSPDMgr* dir = PlayerDirectory();
  bool here = false;
  if (dir) dir->AccessIdx(p.FSpdIdx, [this, &here](TSPDRec& r) { here = r.GroupStru == Fstru; });
  // Stamped with the value read at the start: if a link moved meanwhile, the stamp is already out
  // of date and the next check reads again. A negative answer is not remembered, so it is looked
  // up every time.
  if (here) s.linkGen = gen;
  return here;
}

void TGroup::PrefetchHead() const {
  // Only addresses are formed here, no field is read, so the lock is not needed.
  __builtin_prefetch(&m_Lock);
  __builtin_prefetch(&m_GroupMembers);
  __builtin_prefetch(&m_OffLine);
  __builtin_prefetch(&m_Slots);
  __builtin_prefetch(&m_LinkGen);
}

void TGroup::PrefetchMembers() const {
  // A hint is not worth waiting for: when another thread holds the lock, the group is simply
  // checked without it.
  std::unique_lock<std::recursive_mutex> g(m_Lock, std::try_to_lock);
  if (!g.owns_lock()) return;
  if (!m_GroupMembers.empty()) __builtin_prefetch(m_GroupMembers.data());
  for (const TMemberSlot& s : m_Slots) {
    // The remembered player may be gone since: its fields are named only
    // once the liveness set (which never reads the object) says it lives.
    const TPlayObject* p = s.online;
    if (!ValidCret(p)) continue;
    PrefetchCretCell(p);  // position, ghost and death flags
    __builtin_prefetch(&p->m_sUserID);
    __builtin_prefetch(&p->FSpdIdx);
    __builtin_prefetch(&p->m_btJob);
    __builtin_prefetch(&p->m_PEnvir);
    __builtin_prefetch(&p->m_nGroup3JobCnt);
    __builtin_prefetch(&p->FOffline_Group);
  }
}

bool TGroup::FillMemberViews(std::vector<TMemberView>& out) const {
  out.clear();
  out.reserve(m_GroupMembers.size());
  for (std::size_t i = 0; i < m_GroupMembers.size(); ++i) {
    // OnlineAt has to run before LinkedAt for the same index: it sizes m_Slots and resets a slot
    // whose player changed.
    TPlayObject* p = OnlineAt(i);
    out.push_back({p, p && LinkedAt(i, *p)});
  }
  // An empty owner id matches no ordinary member, so a new group without an owner also gives false
  // and gets one in Execute.
  return std::find(m_GroupMembers.begin(), m_GroupMembers.end(), m_GroupOwnerID) != m_GroupMembers.end();
}

std::vector<TPlayObject*> TGroup::OnlineMembers() const {
  std::vector<TPlayObject*> out;
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  // Offline members are skipped, so positions in the result do not correspond to those in
  // m_GroupMembers. Callers use the result after the lock is released.
  for (std::size_t i = 0; i < m_GroupMembers.size(); ++i)
    if (TPlayObject* p = OnlineAt(i)) out.push_back(p);
  return out;
}

// ---- client views ----

std::string TGroup::MembersJson(std::vector<TPlayObject*>* online) const {
  GJson arr = GJson::array();
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (const std::string& id : m_GroupMembers) {
    // Rand is 2 for the owner and 1 for everyone else.
    const int rand = id == m_GroupOwnerID ? 2 : 1;
    GJson e;
    if (TPlayObject* p = SocialOnline(id)) {
      // A member on another world thread: the card his thread published.
      TSocialCard c;
      SocialCardOf(*p, c);
      e["UserID"] = id;
      e["sUserName"] = c.sName;
      e["Job"] = c.nJob;
      e["Sex"] = c.nSex;
      e["Level"] = c.nLevel;
      e["MapName"] = c.sMapDesc;
      if (!c.sGuildName.empty()) e["sGuildName"] = c.sGuildName;
      e["Rand"] = rand;
      // A player still in the world but in the offline group state is shown as offline, yet he
      // stays among the players the text is sent to.
      e["Online"] = c.boOfflineGroup ? 0 : 1;
      if (online) online->push_back(p);
    } else {
      const TUserDetail d = GetHumanDetailByID(id);
      // A user with neither an online player nor stored details is left out, so the array can be
      // shorter than the member list.
      if (d.Userid.empty() && d.RoleName.empty()) continue;
      e["UserID"] = id;
      e["sUserName"] = d.RoleName;
      e["Job"] = d.job;
      e["Sex"] = d.Sex;
      e["Level"] = d.level;
      e["MapName"] = "";
      if (!d.GildName.empty()) e["sGuildName"] = d.GildName;
      e["Rand"] = rand;
      e["Online"] = 0;
    }
    arr.push_back(std::move(e));
  }
  return GroupJsonText(arr);
}

void TGroup::SendGroupMembers() {
  std::vector<TPlayObject*> online;
  // The text is built once for all receivers, and MembersJson has released the lock by the time
  // the sends begin.
  const std::string text = MembersJson(&online);
  for (TPlayObject* p : online) p->SendDefMessage(SM_GROUPMEMBERS, 0, 0, 0, 0, text);
}

void TGroup::SendMemPosition(TPlayObject& player) const {
  GJson arr = GJson::array();
  TSocialCard c;
  for (TPlayObject* p : OnlineMembers()) {
    SocialCardOf(*p, c);
    // Maps are compared by identity. The asking player is not filtered out, unlike in
    // GetClientTeamMembers.
    if (c.Envir != player.m_PEnvir) continue;
    arr.push_back({{"name", c.sName}, {"UserID", p->m_sUserID}, {"X", c.nX}, {"Y", c.nY}});
  }
  player.SendDefMessage(SM_GROUPMEMPOSITION, 0, 0, 0, 0, GroupJsonText(arr));
}

std::string TGroup::GetJoinList() const {
  GJson arr = GJson::array();
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  for (const std::string& id : m_GroupJoinList) {
    TPlayObject* p = SocialOnline(id);
    // Offline requesters are only hidden; they stay in the join list and show again once online.
    if (!p) continue;
    TSocialCard c;
    SocialCardOf(*p, c);
    arr.push_back({{"UserID", id}, {"sUserName", c.sName}, {"Job", c.nJob}, {"Sex", c.nSex}, {"Level", c.nLevel}});
  }
  return GroupJsonText(arr);
}

std::string TGroup::GetClientTeamMembers(const std::string& sUserID, const TEnvirnoment* envir) const {
  // Built with the JSON writer so that names with quotes stay one value.
  GJson arr = GJson::array();
  TSocialCard c;
  for (TPlayObject* p : OnlineMembers()) {
    if (p->m_sUserID == sUserID) continue;
    SocialCardOf(*p, c);
    if (c.Envir != envir) continue;
    // The key is spelled UserId here but UserID in the other views. JSON keys are case-sensitive,
    // so the two are not interchangeable.
    arr.push_back({{"UserId", p->m_sUserID}, {"UserName", c.sName}, {"X", c.nX}, {"Y", c.nY}});
  }
  return GroupJsonText(arr);
}

// ---- sends ----

void TGroup::SendGroupMsg(const std::string& sText) const {
  for (TPlayObject* p : OnlineMembers()) p->SendDefMessage(SM_SYSMESSAGE, 0, 0, 0, 0, sText);
}

void TGroup::SendGroupMsg(const std::string& sText, std::int32_t fColor, std::int32_t bColor,
                          const std::string& sSrcName, const std::string& sSrcId) const {
  const std::string body = SocialColourLine(sText, fColor, bColor, sSrcName, sSrcId);
  for (TPlayObject* p : OnlineMembers()) p->SendDefMessage(SM_SYSMESSAGE, 0, 0, 0, 0, body);
}

void TGroup::SendCustomMsg(const std::string& sText, std::int32_t fColor, std::int32_t bColor, std::int32_t x,
                           std::int32_t y) const {
  for (TPlayObject* p : OnlineMembers()) p->SendCustomMsg(sText, fColor, bColor, x, y);
}

void TGroup::SendToMember(std::int32_t wIdent, std::int64_t nRecog, std::int64_t nParam, std::int64_t nTag,
                          std::int64_t nSeries, const std::string& sText) const {
  for (TPlayObject* p : OnlineMembers()) p->SendDefMessage(wIdent, nRecog, nParam, nTag, nSeries, sText);
}

void TGroup::gotoLabel(const std::string& sLabel, TPlayObject* sender, std::int32_t btSelf, std::int32_t nRange,
                       bool boEx) const {
  TSocialCard c;
  for (TPlayObject* p : OnlineMembers()) {
    if (btSelf == 1 && p == sender) continue;
    // Without a sender there is no centre to measure from, and nRange is ignored.
    if (nRange != 0 && sender) {
      // A member's cell: his card (his own thread keeps it).
      SocialCardOf(*p, c);
      // The range is a square, edge included: with the sender at (100, 100) and nRange 5, a member
      // at (105, 95) runs the label and one at (106, 100) does not.
      if (std::abs(c.nX - sender->m_nCurrX) > nRange || std::abs(c.nY - sender->m_nCurrY) > nRange) continue;
    }
    p->GotoLabel(sLabel, boEx);
  }
}

// ---- the manager's check ----

bool TGroup::Execute(Tick now) {
  // Reuses the vector's room between checks; only the manager's pass may touch it.
  std::vector<TMemberView>& view = m_CheckView;
  bool changed = false;
  bool ownerIsMember = false;
  {
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    if (m_GroupMembers.empty()) return false;
    const TGameConfig* cfg = g_DataConfig.Get();
    // Minutes to milliseconds, widened before the multiplication so that a large setting cannot
    // overflow 32 bits. Without a configuration it is 3 * 60000 = 180000.
    const std::int64_t keepMs = static_cast<std::int64_t>(cfg ? cfg->nLeaveGroupTime : 3) * 60000;
    for (auto it = m_OffLine.begin(); it != m_OffLine.end();) {
      const std::string& id = it->first;  // erased last
      const bool member = std::find(m_GroupMembers.begin(), m_GroupMembers.end(), id) != m_GroupMembers.end();
      // The user left the group by another way, so his offline record has nothing left to time.
      if (!member) {
        it = m_OffLine.erase(it);
        changed = true;
        continue;
      }
      TPlayObject* p = SocialOnline(id);
      // Only a player who is really back ends the wait; one in the offline group state keeps his
      // record and its tick.
      if (p && !SocialOfflineInGroup(*p)) {
        it = m_OffLine.erase(it);
        changed = true;
        continue;
      }
      // A negative setting drops the member at the first check. With 180000, a record exactly that
      // old stays and one of 180001 goes.
      if (keepMs < 0 || static_cast<std::int64_t>(TickSince(now, it->second)) > keepMs) {
        auto m = std::find(m_GroupMembers.begin(), m_GroupMembers.end(), id);
        if (m != m_GroupMembers.end()) m_GroupMembers.erase(m);
        m_Slots.clear();
        UnlinkDirectoryFrom(id, Fstru);
        it = m_OffLine.erase(it);
        changed = true;
        continue;
      }
      ++it;
    }
    // Nothing changed (every check but a few): the members as they stand.
    if (!changed) ownerIsMember = FillMemberViews(view);
  }
  if (changed) {
    // Sent without the lock. The list may change in that gap, so the views are filled afterwards,
    // under a second lock.
    SendGroupMembers();
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    ownerIsMember = FillMemberViews(view);
  }
  // The loop above may have removed the last member; the group then counts as empty in this same
  // check.
  if (view.empty()) return false;
  // The new owner is taken from members really online. With none, the owner id stays as it is and
  // a later check tries again.
  if (!ownerIsMember) {
    // An online member's user id is the member's (OnlineAt checks it).
    for (const TMemberView& v : view)
      if (v.p && !SocialOfflineInGroup(*v.p)) TransCaption(v.p->m_sUserID);
  }
  // Called without the lock, since it may remove members and send messages. The view is not
  // rebuilt after that, so a group emptied here is reported by the next check.
  CheckGroup3Job(view);
  return true;
}

}  // namespace quarn
