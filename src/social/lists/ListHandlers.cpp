/*
 * Keeps each player's friend, black and revenge lists in step between memory, the game database
 * and the client. A client request changes the list held on the player object, posts the matching
 * row through the installed post function and usually answers with the whole list. Loading runs
 * the other way: the logon step asks for the rows, and they are parked under a number until a
 * queued message lets the player's own thread take them. Friendship needs a noted invitation
 * before an agreement is accepted. Friend and revenge lists carry no lock and belong to their
 * player's thread, while the black list has one because others read it. InstallSocialListRows has
 * to run before requests reach these handlers.
 */
#include "social/lists/ListHandlers.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "engine/directory/UserDetail.h"
#include "foundation/Log.h"
#include "foundation/globals/GameHelpers.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "foundation/wire/idents/ThreadIdents.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/items/PlayItemUtil.h"
#include "social/SocialCard.h"
#include "social/SocialWorld.h"
#include "social/guild/Guild.h"
#include "social/mail/MailJson.h"
#include "world/abil/MyAbil.h"

namespace quarn {

namespace {

// Guards g_ListPost, which SetSocialListPost may replace while player threads are posting.
std::mutex g_ListPostMu;
TSocialListPost g_ListPost;

// Open invitations: inviter's user id, invitee's user id, when.
struct TFriendInvite {
  std::string sFrom, sTo;
  Tick tick = 0;
};
// Guards g_Invites, one list shared by the players' threads: the inviter's writes an entry and the
// invitee's takes it.
std::mutex g_InviteMu;
std::vector<TFriendInvite> g_Invites;

// A missing configuration counts as role 0, the role under which all three lists are loaded.
std::int32_t ListKuafuServer() {
  const TGameConfig* c = g_DataConfig.Get();
  return c ? c->nKuafuServer : 0;
}
bool ListOnCross() { return ListKuafuServer() == 1; }

void PostList(const TPlayObject& p, std::int32_t wIdent, TSocialListKind kind, TSocialListRow row) {
  TSocialListPost post;
  {
    // The function is copied under the lock and called after it is released, so a slow post does
    // not hold up other players and a post that installs another one cannot deadlock.
    std::lock_guard<std::mutex> g(g_ListPostMu);
    post = g_ListPost;
  }
  auto r = std::make_unique<TSocialListRequest>();
  r->kind = kind;
  r->row = std::move(row);
  // A post that is not installed or that returns false loses the row: the log line is the only
  // trace, nothing is retried, and the change already made in memory stays.
  if (!post || !post(wIdent, std::move(r)))
    OutErrorLogF("list request %d of %s dropped: no game database", wIdent, p.m_sCharName.c_str());
}

std::string ListDump(const nlohmann::ordered_json& j) {
  // Bytes that are not valid UTF-8 are replaced. With the library's default handling, one badly
  // encoded name would throw and no answer would go out.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The JSON object of a body; discarded when empty, too big or no object.
nlohmann::json ListBody(const TProcessMessage& m) {
  const nlohmann::json j = MailJsonParse(ClientBodyText(m.sMsg));
  if (!j.is_object()) return nlohmann::json(nlohmann::json::value_t::discarded);
  return j;
}
// A missing key and a value of another type both read as an empty text, so the callers need no
// check of their own and no exception arises from a malformed field.
std::string ListText(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Every new invitation also sweeps out the expired ones, so no timer is needed. An older entry of
// the same pair goes too: inviting again restarts the time and leaves a single entry for the pair.
void NoteInvite(const std::string& sFrom, const std::string& sTo) {
  const Tick now = GetTickCount64();
  std::lock_guard<std::mutex> g(g_InviteMu);
  std::erase_if(g_Invites, [&](const TFriendInvite& i) {
    return TickSince(now, i.tick) > kFriendInviteMs || (i.sFrom == sFrom && i.sTo == sTo);
  });
  g_Invites.push_back({sFrom, sTo, now});
}

// Takes the invitation of sFrom to sTo when it is still open.
bool TakeInvite(const std::string& sFrom, const std::string& sTo) {
  // An entry exactly kFriendInviteMs old still counts, matching the sweep, which drops only older
  // ones. Taking it erases it, so one invitation supports one agreement.
  const Tick now = GetTickCount64();
  std::lock_guard<std::mutex> g(g_InviteMu);
  auto it = std::find_if(g_Invites.begin(), g_Invites.end(), [&](const TFriendInvite& i) {
    return i.sFrom == sFrom && i.sTo == sTo && TickSince(now, i.tick) <= kFriendInviteMs;
  });
  if (it == g_Invites.end()) return false;
  g_Invites.erase(it);
  return true;
}

// The lock is needed because p may be somebody else: an inviter's thread looks into the invitee's
// list here.
bool BlackHas(const TPlayObject& p, const std::string& sUserID) {
  std::lock_guard<std::mutex> g(p.m_BlackListLock);
  return std::any_of(p.m_BlackList.begin(), p.m_BlackList.end(),
                     [&](const TBlack& b) { return b.sBUserID == sUserID; });
}

// What a friend entry keeps of a player; taken on that player's thread.
struct TFriendCard {
  std::string sUserID, sName, sJob;
};
TFriendCard FriendCardOf(const TPlayObject& p) { return {p.m_sUserID, p.m_sCharName, SocialListJobName(p.m_btJob)}; }

// Adds S to A's friend list; on A's thread.
void AddToFriends(TPlayObject& a, const TFriendCard& s) {
  // Someone already on the list ends it here, with no script call, no database row and no answer.
  for (const TFriend& f : a.m_FriendList)
    if (f.sFUserID == s.sUserID) return;
  TFriend f{a.m_sUserID, s.sUserID, s.sName, s.sJob, 0};
  a.m_FriendList.push_back(f);
  // Set before the script label is called, so the new friend's name is in place while it runs.
  a.m_AddFriendChar = s.sName;
  a.FuncNpcCall("@AddFriend", std::vector<std::string>{});
  PostList(a, TM_ADDFRIEND, TSocialListKind::Friend, {f.sUserID, f.sFUserID, f.sName, f.sJob, 0});
  ClientQueryFriend(a);
}

// Removes the last entry naming sOther; true when one was there.
template <class T, class Id>
bool RemoveLast(std::vector<T>& list, const std::string& sOther, Id id, T& removed) {
  // Walks from the back, so of several entries with the same id the latest goes. The entry is
  // copied out first because the callers still need its fields to post the deletion.
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (id(*it) == sOther) {
      removed = *it;
      // A reverse iterator's base lies one place behind the element it names, so stepping on once
      // gives the element itself: at the last of three entries, it.base() is the end, while
      // std::next(it).base() is index 2.
      list.erase(std::next(it).base());
      return true;
    }
  return false;
}

// An online player's level and guild: his own fields on his thread, else
// the summary his own thread keeps (at most one summary period old).
void OnlineLevelGuild(TPlayObject& on, const std::string& sUserID, std::int32_t& nLvl, std::string& guild) {
  if (OnPlayersThread(on)) {
    nLvl = on.Abil().GetLevel();
    guild = on.m_sGuildName;
    return;
  }
  const TUserDetail d = GetHumanDetailByID(sUserID);
  // When the directory has no summary for this user, the level and guild the caller passed in stay
  // as they were.
  if (d.Userid != sUserID) return;
  nLvl = d.level;
  guild = d.GildName;
}

// nLvl refers to the level kept in the list entry. A level read while the player is online is
// therefore stored there and is what the list shows after the player leaves.
nlohmann::ordered_json ListEntry(const std::string& sName, const std::string& sUserID, const std::string& sJob,
                                 std::int32_t& nLvl) {
  nlohmann::ordered_json o;
  o["Name"] = sName;
  o["UserId"] = sUserID;
  o["Job"] = sJob;
  if (TPlayObject* on = SocialOnline(sUserID)) {
    std::string ignored;
    OnlineLevelGuild(*on, sUserID, nLvl, ignored);
    o["Online"] = 1;
  } else {
    o["Online"] = 0;
  }
  o["Level"] = nLvl;
  // The guild list, not the stored summary, which keeps a guild left since.
  IGuildList* guilds = GuildList();
  // The Guild key is absent for someone without a guild.
  if (const TGUild* g = guilds ? guilds->MemberOfGuild(sUserID) : nullptr) o["Guild"] = g->GuildName();
  return o;
}

void ClientAddFriend(TPlayObject& p, const nlohmann::json& body) {
  const std::string sId = ListText(body, "UserId");
  // A user id decides when one is given; the name is looked up only when the id is empty. If no
  // lookup by name is installed, the result is null and the request is refused below.
  TPlayObject* other = sId.empty() ? SocialWorld().PlayerByName ? SocialWorld().PlayerByName(ListText(body, "Name"))
                                                                : nullptr
                                   : SocialOnline(sId);
  // Unknown, invalid or departing players are refused with -1, and so is inviting oneself.
  if (!other || !ValidCret(other) || other->MsgIsGhost() || other == &p) {
    p.SendDefMessage(SM_VITFRIEND, -1, 0, 0, 0, {});
    return;
  }
  if (BlackHas(*other, p.m_sUserID)) return;  // blocked: neither side hears of it
  // Noted before the invitee is told, since the answer may arrive on another thread at once and
  // has to find the entry.
  NoteInvite(p.m_sUserID, other->m_sUserID);
  nlohmann::ordered_json j;
  j["Name"] = p.m_sCharName;
  j["ReLevel"] = p.m_btReLevel;
  j["Level"] = p.Abil().GetLevel();
  j["Job"] = p.m_btJob;
  // The second argument tells the client which part it plays: 1 is an invitation received, 0
  // confirms to the inviter that it went out, and -1 above is a refusal.
  other->SendDefMessage(SM_VITFRIEND, 1, 0, 0, 0, ListDump(j));
  p.SendDefMessage(SM_VITFRIEND, 0, 0, 0, 0, {});
}

void ClientAgreeFriend(TPlayObject& p, const nlohmann::json& body) {
  if (ListOnCross() || !SocialWorld().PlayerByName) return;
  TPlayObject* inviter = SocialWorld().PlayerByName(ListText(body, "Name"));
  if (!inviter || !ValidCret(inviter) || inviter->MsgIsGhost() || inviter == &p) return;
  // The direction counts: the entry must run from the inviter to this player. The player's own
  // invitation to the other does not serve as the other's consent.
  if (!TakeInvite(inviter->m_sUserID, p.m_sUserID)) {
    OutDebugLog("friend agreement of " + p.m_sCharName + " to " + inviter->m_sCharName + " without an invitation");
    return;
  }
  // Each side's list and label on its own thread, each with a copy of the
  // other taken on the other's thread: the inviter's card comes over, the
  // player adds him, then the inviter adds the player.
  const TObjNodeInfor me = p.MsgIdentity();
  // Taken here, on the player's own thread, and captured by value: the steps below may run after
  // this function has returned. The later hops find the players by identity, so no reference to p
  // is carried over.
  const TFriendCard mine = FriendCardOf(p);
  OnPlayerThread(*inviter, [me, mine](TPlayObject& inv) {
    const TObjNodeInfor them = inv.MsgIdentity();
    OnPlayerThread(me, [them, mine, theirs = FriendCardOf(inv)](TPlayObject& self) {
      AddToFriends(self, theirs);
      OnPlayerThread(them, [mine](TPlayObject& inv2) {
        AddToFriends(inv2, mine);
        nlohmann::ordered_json j;
        j["Name"] = mine.sName;
        inv2.SendDefMessage(SM_AGREEFRIEND, 0, 0, 0, 0, ListDump(j));
      });
    });
  });
}

// Only this player's side is removed; the other one keeps its entry until it deletes it itself.
void ClientDelFriend(TPlayObject& p, const nlohmann::json& body) {
  if (ListOnCross()) return;
  TFriend gone;
  if (!RemoveLast(p.m_FriendList, ListText(body, "UserId"), [](const TFriend& f) { return f.sFUserID; }, gone)) return;
  PostList(p, TM_DELFRIEND, TSocialListKind::Friend, {gone.sUserID, gone.sFUserID, gone.sName, gone.sJob, 0});
  ClientQueryFriend(p);
}

void ClientAddBlack(TPlayObject& p, const nlohmann::json& body) {
  if (ListOnCross() || !SocialWorld().PlayerByName) return;
  TPlayObject* other = SocialWorld().PlayerByName(ListText(body, "Name"));
  if (!other || other->m_boGhost) return;
  {
    std::lock_guard<std::mutex> g(p.m_BlackListLock);
    // Tested before the friend entry is touched, so a full black list refuses the request without
    // costing the player a friend.
    if (p.m_BlackList.size() >= kBlackListMax) return;
  }
  TFriend gone;
  // Blocking someone also ends the friendship on this player's side. That happens before the
  // duplicate test below, so it takes effect even for a player who is already blocked.
  if (RemoveLast(p.m_FriendList, other->m_sUserID, [](const TFriend& f) { return f.sFUserID; }, gone)) {
    PostList(p, TM_DELFRIEND, TSocialListKind::Friend, {gone.sUserID, gone.sFUserID, gone.sName, gone.sJob, 0});
    ClientQueryFriend(p);
  }
  // His name and job: his own fields on his thread, else the copy his
  // thread publishes.
  TSocialCard card;
  SocialCardOf(*other, card);
  TBlack b{p.m_sUserID, other->m_sUserID, card.sName, SocialListJobName(card.nJob), 0};
  {
    std::lock_guard<std::mutex> g(p.m_BlackListLock);
    for (const TBlack& e : p.m_BlackList)
      if (e.sBUserID == b.sBUserID) return;
    p.m_BlackList.push_back(b);
  }
  nlohmann::ordered_json j;
  j["Name"] = b.sName;
  p.SendDefMessage(SM_ADDBLACK, 0, 0, 0, 0, ListDump(j));
  PostList(p, TM_ADDBLACK, TSocialListKind::Black, {b.sUserID, b.sBUserID, b.sName, b.sJob, 0});
}

void ClientDelBlack(TPlayObject& p, const nlohmann::json& body) {
  if (ListOnCross()) return;
  TBlack gone;
  bool found = false;
  {
    // The block ends the lock before ClientQueryBlack is called. That function locks the same
    // mutex, which is not recursive, so calling it from inside would hang the thread.
    std::lock_guard<std::mutex> g(p.m_BlackListLock);
    found = RemoveLast(p.m_BlackList, ListText(body, "UserId"), [](const TBlack& b) { return b.sBUserID; }, gone);
  }
  if (!found) return;
  PostList(p, TM_DELBLACK, TSocialListKind::Black, {gone.sUserID, gone.sBUserID, gone.sName, gone.sJob, 0});
  ClientQueryBlack(p);
}

void ClientDelRevenge(TPlayObject& p, const nlohmann::json& body) {
  if (ListOnCross()) return;
  TRevenge gone;
  if (!RemoveLast(p.m_RevengeList, ListText(body, "UserId"), [](const TRevenge& r) { return r.sFUserID; }, gone))
    return;
  PostList(p, TM_DELRevenge, TSocialListKind::Revenge, {gone.sUserID, gone.sFUserID, {}, {}, 0});
  ClientQueryRevenge(p);
}

void ClientAddRevenge(TPlayObject& p, const nlohmann::json& body) {
  const TUserDetail d = GetHumanDetailByName(ListText(body, "Name"));
  // AddRevenge reports nothing, so the size before and after tells whether an entry was added. On
  // the cross server it adds nothing, and the unchanged size leads to the current list being sent
  // there too.
  const std::size_t before = p.m_RevengeList.size();
  if (!d.Userid.empty()) AddRevenge(p, d.Userid);
  // A new entry sent the list already; an unknown name or one already on
  // the list is answered with it here.
  if (p.m_RevengeList.size() == before) ClientQueryRevenge(p);
}

// The rows: each reads its body (an empty body is ignored).
template <void (*Fn)(TPlayObject&, const nlohmann::json&)>
bool ListRow(TPlayObject& p, TProcessMessage& m) {
  if (m.sMsg.empty()) return false;
  const nlohmann::json body = ListBody(m);
  if (body.is_discarded()) {
    // A body that cannot be read as an object is reported, and the handler itself is not called.
    PlayBadBody(p, "list request");
    return false;
  }
  Fn(p, body);
  return false;
}
// The queries need no parameters, so the message is ignored, whatever body it carries.
template <void (*Fn)(TPlayObject&)>
bool ListQueryRow(TPlayObject& p, TProcessMessage&) {
  Fn(p);
  return false;
}

void StepLoadLists(TPlayObject& p) {
  if (p.m_sUserID.empty()) return;
  // Role 0 asks for all three lists, role 1 for none, and any other value, such as 2, for the
  // black list alone. The request row carries only the player's id; the rows come back later
  // through QueueSocialListsToPlayer.
  const std::int32_t role = ListKuafuServer();
  if (role == 0) PostList(p, TM_LOADFRIEND, TSocialListKind::Friend, {p.m_sUserID, {}, {}, {}, 0});
  if (role != 1) PostList(p, TM_LOADBLACK, TSocialListKind::Black, {p.m_sUserID, {}, {}, {}, 0});
  if (role == 0) PostList(p, TM_LoadRevenge, TSocialListKind::Revenge, {p.m_sUserID, {}, {}, {}, 0});
}

}  // namespace

void SetSocialListPost(TSocialListPost post) {
  std::lock_guard<std::mutex> g(g_ListPostMu);
  g_ListPost = std::move(post);
}

// After this, an agreement to an earlier invitation is turned down as if none had been made.
void ClearFriendInvites() {
  std::lock_guard<std::mutex> g(g_InviteMu);
  g_Invites.clear();
}

// Must run on the player's own thread, as the friend and revenge lists are changed without a lock.
// Rows are appended with no test for duplicates, so loading the same kind twice would double its
// entries.
void SocialListsLoaded(TPlayObject& p, TSocialListKind kind, const std::vector<TSocialListRow>& rows) {
  for (const TSocialListRow& r : rows) {
    // Rows that belong to another user are skipped.
    if (r.sUserID != p.m_sUserID) continue;
    switch (kind) {
      case TSocialListKind::Friend:
        p.m_FriendList.push_back({r.sUserID, r.sOtherID, r.sName, r.sJob, r.nLvl});
        break;
      case TSocialListKind::Black: {
        std::lock_guard<std::mutex> g(p.m_BlackListLock);
        p.m_BlackList.push_back({r.sUserID, r.sOtherID, r.sName, r.sJob, r.nLvl});
        break;
      }
      case TSocialListKind::Revenge:
        p.m_RevengeList.push_back({r.sUserID, r.sOtherID});
        break;
    }
  }
}

namespace {

// What the worker hands to a player's thread, held under the number the
// queued message carries.
struct TListHand {
  // Only compared with the receiving player's address and never dereferenced, so it does no harm
  // if the object is gone. The user id beside it catches an object now used by another player.
  const TPlayObject* player = nullptr;
  std::string sUserID;
  TSocialListKind kind = TSocialListKind::Friend;
  std::vector<TSocialListRow> rows;
};
std::mutex g_ListHandMu;
std::unordered_map<std::int64_t, TListHand> g_ListHands;
// Raised before use, so the first delivery has number 1 and 0 is never given out.
std::int64_t g_ListHandNext = 0;

bool OpSocialLists(TPlayObject& p, TProcessMessage& m) {
  TListHand h;
  {
    std::lock_guard<std::mutex> g(g_ListHandMu);
    auto it = g_ListHands.find(m.nParam1);
    // The number, the player object and the user id must all match. A delivery meant for an
    // earlier login, or already dropped at log-out, is ignored.
    if (it == g_ListHands.end() || it->second.player != &p || it->second.sUserID != p.m_sUserID) return false;
    // Moved out and erased under the lock, then applied after it, so filling one player's lists
    // does not block deliveries to others.
    h = std::move(it->second);
    g_ListHands.erase(it);
  }
  SocialListsLoaded(p, h.kind, h.rows);
  return false;
}

// Drops the deliveries the leaving player has not taken. Their messages may never be handled, and
// the rows would then stay in the map.
void StepListHandsLogonOut(TPlayObject& p) {
  std::lock_guard<std::mutex> g(g_ListHandMu);
  for (auto it = g_ListHands.begin(); it != g_ListHands.end();)
    it = it->second.player == &p ? g_ListHands.erase(it) : std::next(it);
}

}  // namespace

void QueueSocialListsToPlayer(TPlayObject& p, TSocialListKind kind, std::vector<TSocialListRow> rows) {
  std::int64_t key = 0;
  {
    std::lock_guard<std::mutex> g(g_ListHandMu);
    key = ++g_ListHandNext;
    // Stored before the message is queued, because the player's thread may handle the message at
    // once and looks the rows up by this number.
    g_ListHands[key] = TListHand{&p, p.m_sUserID, kind, std::move(rows)};
  }
  p.QueueMsg(RM_SOCIALLISTS, 1, key, 0, 0, {}, 0);
}

// Adds the entry to memory, the database and the client's view in that order. An empty id, the
// cross server or an id already listed changes nothing and sends nothing.
void AddRevenge(TPlayObject& p, const std::string& sUserID) {
  if (ListOnCross() || sUserID.empty()) return;
  for (const TRevenge& r : p.m_RevengeList)
    if (r.sFUserID == sUserID) return;
  p.m_RevengeList.push_back({p.m_sUserID, sUserID});
  PostList(p, TM_AddRevenge, TSocialListKind::Revenge, {p.m_sUserID, sUserID, {}, {}, 0});
  ClientQueryRevenge(p);
}

void ClientQueryFriend(TPlayObject& p) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (TFriend& f : p.m_FriendList) list.push_back(ListEntry(f.sName, f.sFUserID, f.sJob, f.nLvl));
  p.SendDefMessage(SM_QUERYFRIEND, 0, 0, 0, 0, ListDump(list));
}

void ClientQueryBlack(TPlayObject& p) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  {
    // Held through every ListEntry call, so nothing called from there may take this player's black
    // list lock again. The send waits until it is released.
    std::lock_guard<std::mutex> g(p.m_BlackListLock);
    for (TBlack& b : p.m_BlackList) list.push_back(ListEntry(b.sName, b.sBUserID, b.sJob, b.nLvl));
  }
  p.SendDefMessage(SM_QUERYBLACK, 0, 0, 0, 0, ListDump(list));
}

void ClientQueryRevenge(TPlayObject& p) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const TRevenge& r : p.m_RevengeList) {
    // A revenge entry stores only the two ids, so name and job come fresh from the directory on
    // each query. The level does too, unless the player is online and OnlineLevelGuild replaces
    // it.
    const TUserDetail d = GetHumanDetailByID(r.sFUserID);
    std::int32_t lvl = d.level;
    nlohmann::ordered_json o;
    o["Name"] = d.RoleName;
    o["UserId"] = r.sFUserID;
    o["Job"] = GetjobName(d.job);
    TPlayObject* on = SocialOnline(r.sFUserID);
    std::string guild;
    if (on) OnlineLevelGuild(*on, r.sFUserID, lvl, guild);
    o["Online"] = on ? 1 : 0;
    o["Level"] = lvl;
    o["Guild"] = d.GildName;
    list.push_back(std::move(o));
  }
  p.SendDefMessage(SM_QUERYRenenge, 0, 0, 0, 0, ListDump(list));
}

void InstallSocialListRows() {
  static std::once_flag once;
  // A repeated call does nothing, so no row or step is registered twice.
  std::call_once(once, [] {
    RegisterPlayOperate(CM_ADDFRIEND, "CM_ADDFRIEND", &ListRow<&ClientAddFriend>);
    RegisterPlayOperate(CM_AGREEFRIEND, "CM_AGREEFRIEND", &ListRow<&ClientAgreeFriend>);
    RegisterPlayOperate(CM_QUERYFRIEND, "CM_QUERYFRIEND", &ListQueryRow<&ClientQueryFriend>);
    RegisterPlayOperate(CM_DELFRIEDN, "CM_DELFRIEDN", &ListRow<&ClientDelFriend>);
    RegisterPlayOperate(CM_ADDBLACK, "CM_ADDBLACK", &ListRow<&ClientAddBlack>);
    RegisterPlayOperate(CM_DELBLACK, "CM_DELBLACK", &ListRow<&ClientDelBlack>);
    RegisterPlayOperate(CM_QUERYBLACK, "CM_QUERYBLACK", &ListQueryRow<&ClientQueryBlack>);
    RegisterPlayOperate(CM_QUERYREVENGE, "CM_QUERYREVENGE", &ListQueryRow<&ClientQueryRevenge>);
    RegisterPlayOperate(CM_DELREVENGE, "CM_DELREVENGE", &ListRow<&ClientDelRevenge>);
    RegisterPlayOperate(CM_ADDREVENGE, "CM_ADDREVENGE", &ListRow<&ClientAddRevenge>);
    // Not a client request: QueueSocialListsToPlayer queues this message, and registering it here
    // brings it to OpSocialLists on the player's own thread.
    RegisterPlayOperate(RM_SOCIALLISTS, "RM_SOCIALLISTS", &OpSocialLists);
    RegisterLogonStep(TLogonStep::Lists, "LoadFriend, LoadBlack, LoadRevenge", &StepLoadLists);
    RegisterPlayStep(TPlayStepKind::LogonOut, "list deliveries", &StepListHandsLogonOut);
  });
}

}  // namespace quarn
