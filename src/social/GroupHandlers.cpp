// The group handlers of the player's dispatch.
#include "social/GroupHandlers.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "config/ConfigStore.h"
#include "foundation/Log.h"
#include "foundation/wire/SixBitCoding.h"
#include "foundation/wire/idents/ClientIdents.h"
#include "foundation/wire/idents/GameEnums.h"
#include "foundation/wire/idents/ObjectIdents.h"
#include "foundation/wire/idents/ServerIdents.h"
#include "player/PlayObject.h"
#include "player/PlayOperate.h"
#include "player/PlayVar.h"
#include "player/items/PlayItemUtil.h"
#include "engine/directory/UserDetail.h"
#include "social/Consent.h"
#include "social/Group.h"
#include "social/SocialCard.h"
#include "social/SocialWorld.h"
#include "world/abil/MyAbil.h"
#include "world/maps/Envir.h"

namespace quarn {

namespace {

using HJson = nlohmann::ordered_json;

// Client bodies read here are short (a user id, a small JSON object).
constexpr std::size_t kGroupMaxBody = 1024;
// Least time between two position and two team-member answers.
constexpr Tick kGroupPositionCdMs = 2000;
// The gates drop a request when the elapsed time is less than or equal to the limit: 2000 ms after
// the last one is still too early, 2001 ms passes.
constexpr Tick kGroupTeamMembersCdMs = 2000;
// The privacy bit of a map's secret setting that hides other players.
constexpr std::uint8_t kSecretHidesQuery = 4;

// The setting is read anew at each call, with 10 standing in while no configuration is loaded.
// Callers refuse on count >= maximum, so at 10 a group of nine takes one more and a group of ten
// does not.
std::int32_t GroupMembersMax() {
  const TGameConfig* cfg = g_DataConfig.Get();
  return cfg ? cfg->nGroupMembersMax : 10;
}

void InviteInfo(TPlayObject& p, std::int32_t code, const std::string& body = {}) {
  p.SendDefMessage(SM_GROUPINVITE_INFO, code, 0, 0, 0, body);
}

// Set before the script label is called, so that the script finds the name of the player concerned
// and not the one left by an earlier event.
void SetS0(TPlayObject& p, const std::string& sName) { p.Vart().SetStringVal(600, sName, "S0"); }

// Also false for a null group, so callers may dereference `g` once this has passed.
bool IsOwner(const TPlayObject& p, const TGroup* g) { return g && g->GetGroupOwner() == p.m_sUserID; }

// Goes by the owner id, not by the group pointer: a group that has no owner yet does not count.
// ClientCreateGroup is stricter and refuses on the pointer alone.
bool InGroup(const TPlayObject& p) { return !GroupOwnerOf(GroupOf(p)).empty(); }

std::string JoinedText(const std::string& sName) { return SocialFill("玩家%s已加入队伍。", {sName}); }

// Declared ahead because the accept handler calls it from a lambda above its definition.
void AgreeGroupInviteChecked(TPlayObject& p, const std::string& sUserID);

// The leader's side of adding a member, with what was read of the member
// on his thread.
void AddGroupMemberChecked(TPlayObject& p, const std::string& sUserID, bool dead, const std::string& sName) {
  // The request has crossed two threads since ClientAddGroupMember tested it. Meanwhile the
  // leadership may have moved, the last place gone, or the player logged off or joined elsewhere,
  // so everything is looked up and tested again.
  TGroup* g = GroupOf(p);
  if (!IsOwner(p, g)) return;
  if (g->GetGroupCount() >= GroupMembersMax()) {
    InviteInfo(p, kGroupFull);
    return;
  }
  TPlayObject* m = SocialOnline(sUserID);
  if (!m || dead) {
    InviteInfo(p, kGroupAddNotPossible);
    return;
  }
  if (InGroup(*m)) {
    InviteInfo(p, kGroupAddInGroup);
    return;
  }
  // Joining comes before the member list and the notice, so both already go to the new member too.
  g->JoinGroup(sUserID);
  // Queued, not called directly: this runs on the leader's thread and the member may belong to
  // another.
  m->QueueMsg(RM_GROUPCHANGE, 0, 0, 0, 0, {}, 0);
  g->SendGroupMembers();
  g->SendToMember(SM_GROUPINVITE_INFO, kGroupJoined, 0, 0, 0, JoinedText(sName));
  SetS0(p, sName);
  p.FuncNpcCall("@GroupAddMember");
}

}  // namespace

void ClientCreateGroup(TPlayObject& p) {
  // A group of any kind blocks creation, even one that has no owner.
  if (GroupOf(p)) {
    p.SendDefMessage(SM_CREATEGROUP_FAIL, -1, 0, 0, 0, {});
    return;
  }
  TGroup* g = TGroup::CreateGroup(p);
  if (!g) {
    p.SendDefMessage(SM_CREATEGROUP_FAIL, -1, 0, 0, 0, {});
    return;
  }
  // Raised before the script runs so that @StartGroup can lower it to forbid the group. Setting it
  // after the call would undo the script's refusal.
  p.m_boCanCreate = true;
  p.FuncNpcCall("@StartGroup");
  if (!p.m_boCanCreate) return;  // the empty group goes on the manager's next check
  // Owner and first member are set only once the script has agreed. Until then the group has
  // neither, which is why a refused one needs no cleaning up here.
  g->SetGroupOwner(p.m_sUserID);
  g->JoinGroup(p.m_sUserID);
  p.SendDefMessage(SM_CREATEGROUP_OK, 0, 0, 0, 0, {});
  p.FeatureChanged(100, 0, 0, false);
  g->SendGroupMembers();
  SetS0(p, p.m_sCharName);
  p.FuncNpcCall("@GroupCreate");
}

void ClientAddGroupMember(TPlayObject& p, const std::string& sUserID, bool needRequest) {
  TGroup* g = GroupOf(p);
  if (!g) return;
  // From the client only a player who asked to join this group within the
  // last minute.
  const bool asked = g->GetJoinMember(sUserID) &&
                     SocialConsent().Take(TConsentKind::GroupJoin, sUserID, g->Fstru.ToAnsiString(), GetTickCount64());
  // The request leaves the join list whatever comes of it, so a player turned away because the
  // group is full can ask again without being told that a request is pending.
  g->DeleteJoinMember(sUserID);
  if (!IsOwner(p, g)) return;
  if (g->GetGroupCount() >= GroupMembersMax()) {
    InviteInfo(p, kGroupFull);
    return;
  }
  TPlayObject* m = SocialOnline(sUserID);
  // The leader cannot add himself. A missing request matters only to client calls: with `asked`
  // false, a script passing `needRequest` false goes on, while a client is answered
  // kGroupAddNotPossible.
  if (!m || m == &p || (needRequest && !asked)) {
    InviteInfo(p, kGroupAddNotPossible);
    return;
  }
  // Whether he is dead is read on his thread; the leader's group, variable
  // and label are changed back on the leader's.
  OnPlayerThread(*m, [leader = p.MsgIdentity(), sUserID](TPlayObject& there) {
    // Only copies travel back: the id, the death flag and the name. The member's object belongs to
    // his own thread and may be gone when the leader's thread runs this, so no reference to it is
    // kept.
    OnPlayerThread(leader, [sUserID, dead = there.m_boDeath.Get(), name = there.m_sCharName](TPlayObject& self) {
      AddGroupMemberChecked(self, sUserID, dead, name);
    });
  });
}

void ClientRefuseJoin(TPlayObject& p, const std::string& sUserID) {
  TGroup* g = GroupOf(p);
  if (g) {
    // While the entry stands, ClientJoinGroup answers a new request with kGroupRequestPending;
    // removing it lets the player ask again.
    g->DeleteJoinMember(sUserID);
    SocialConsent().Take(TConsentKind::GroupJoin, sUserID, g->Fstru.ToAnsiString(), GetTickCount64());
  }
  if (TPlayObject* r = SocialOnline(sUserID))
    InviteInfo(*r, kGroupRefused, SocialFill("玩家%s拒绝了你的入队申请。", {p.m_sCharName}));
}

void ClientDelGroupMember(TPlayObject& p, const std::string& sUserID) {
  TGroup* g = GroupOf(p);
  // IsOwner comes first because it also rules out a null group before the membership test uses it.
  if (!IsOwner(p, g) || !g->IsGroupMember(sUserID)) return;
  g->DelMember(sUserID);
  // Looked up by id and not taken from the player object, so that the script gets a name for an
  // offline member too.
  const std::string name = GetHumanDetailByID(sUserID).RoleName;
  if (TPlayObject* m = SocialOnline(sUserID)) {
    InviteInfo(p, kGroupMemberRemoved);
    const TGameConfig* cfg = g_DataConfig.Get();
    m->SysMsgColour("你被踢出队伍!", cfg ? cfg->btGroupMsgFColor : 0, cfg ? cfg->btGroupMsgBColor : 0, t_Group);
    m->QueueMsg(RM_GROUPCHANGE, 0, 0, 0, 0, {}, 0);
  }
  // Sent after the removal, so the list no longer holds the removed member. This and the script
  // call also happen when he is offline.
  g->SendGroupMembers();
  SetS0(p, name);
  p.FuncNpcCall("@GroupDelMember");
}

void ClientTransferCaptain(TPlayObject& p, const std::string& sUserID) {
  TGroup* g = GroupOf(p);
  // Leadership goes only to a member.
  if (!IsOwner(p, g) || sUserID.empty() || !g->IsGroupMember(sUserID)) return;
  g->TransCaption(sUserID);
}

void ClientJoinGroup(TPlayObject& p, const std::string& sUserID) {
  if (InGroup(p)) {
    InviteInfo(p, kGroupSelfInGroup);
    return;
  }
  // Any member may be named, not just the leader; the request still goes to the group's owner.
  TPlayObject* named = SocialOnline(sUserID);
  if (!named) return;
  TGroup* g = GroupOf(*named);
  const std::string ownerId = GroupOwnerOf(g);
  // An empty owner id covers both no group and a group without an owner, so `g` can be used below
  // this point.
  if (ownerId.empty()) {
    InviteInfo(p, kGroupNoGroup);
    return;
  }
  if (g->GetGroupCount() >= GroupMembersMax()) {
    InviteInfo(p, kGroupFull);
    return;
  }
  if (g->GetJoinMember(p.m_sUserID)) {
    InviteInfo(p, kGroupRequestPending);
    return;
  }
  TPlayObject* owner = ownerId == named->m_sUserID ? named : SocialOnline(ownerId);
  // An owner who is offline cannot be told or answer: the request is
  // refused without a word.
  if (!owner) return;
  // The request is kept in two places, the group's join list and the timed consent, and
  // ClientAddGroupMember wants both. The list alone decides whether a request is still pending.
  g->ReadyJoinGroup(p.m_sUserID);
  SocialConsent().Record(TConsentKind::GroupJoin, p.m_sUserID, g->Fstru.ToAnsiString(), GetTickCount64());
  InviteInfo(*owner, kGroupRequestArrived);
  InviteInfo(p, kGroupRequestSent);
}

void ClientGetJoinList(TPlayObject& p) {
  TGroup* g = GroupOf(p);
  if (!IsOwner(p, g)) return;
  p.SendDefMessage(SM_GETJOINLIST, 0, 0, 0, 0, g->GetJoinList());
}

void ClientProceGroupIminform(TPlayObject& p, const std::string& sBody) {
  // The size is tested here because this row passes the body on whole, while the id rows go
  // through GroupBodyId.
  if (sBody.size() > kGroupMaxBody) {
    PlayBadBody(p, "CM_GROUPINVITE");
    return;
  }
  // With exceptions turned off, malformed text gives a discarded value, which is not an object, so
  // it ends on the next line without an answer.
  const nlohmann::json j = nlohmann::json::parse(sBody, nullptr, false);
  if (!j.is_object()) return;
  TPlayObject* invited = nullptr;
  // A non-empty name wins over the id: if nobody bears it, `userId` is not tried. An empty name
  // does fall through to the id. The `contains` test must come first, as operator[] on a const
  // object may not be given a missing key.
  if (j.contains("userName") && j["userName"].is_string() && !j["userName"].get<std::string>().empty()) {
    const TSocialWorld& w = SocialWorld();
    invited = w.PlayerByName ? w.PlayerByName(j["userName"].get<std::string>()) : nullptr;
    if (invited && (!ValidCret(invited) || invited->m_boGhost)) invited = nullptr;
  } else if (j.contains("userId") && j["userId"].is_string()) {
    invited = SocialOnline(j["userId"].get<std::string>());
  }
  if (!invited) return;
  TGroup* g = GroupOf(p);
  const std::string ownerId = GroupOwnerOf(g);
  // Any member may invite, not only the leader.
  if (ownerId.empty()) return;
  if (g->GetGroupCount() >= GroupMembersMax()) {
    InviteInfo(p, kGroupFull);
    return;
  }
  if (InGroup(*invited)) {
    InviteInfo(p, kGroupOtherInGroup);
    return;
  }
  HJson b;
  // The group is identified to the client by its owner's user id. If member U2 invites into the
  // group of U1, GroupId is U1, UserID is U2 and bMaster is false.
  b["GroupId"] = ownerId;
  b["UserID"] = p.m_sUserID;
  b["sUserName"] = p.m_sCharName;
  b["bMaster"] = ownerId == p.m_sUserID;
  // Whether he takes invitations is his to say: asked on his thread, the
  // answer told on this one.
  OnPlayerThread(*invited, [me = p.MsgIdentity(), id = p.m_sUserID,
                            body = b.dump(-1, ' ', false, HJson::error_handler_t::replace)](TPlayObject& inv) {
    // Only the lowest bit counts: 3 takes invitations, 2 does not.
    const bool off = (inv.m_SysVal[0] & 1u) == 0;
    if (!off) {
      // Recorded before the message goes out, so that even an immediate acceptance finds it. The
      // key is inviter first, then invited, the same order in which the acceptance looks it up.
      SocialConsent().Record(TConsentKind::GroupInvite, id, inv.m_sUserID, GetTickCount64());
      inv.SendDefMessage(SM_GROUPINVITE, 0, 0, 0, 0, body);
    }
    OnPlayerThread(me, [off](TPlayObject& self) { InviteInfo(self, off ? kGroupInviteOff : kGroupInviteSent); });
  });
}

void ClientProceAgreeGroupInvite(TPlayObject& p, const std::string& sUserID) {
  TPlayObject* named = SocialOnline(sUserID);
  if (!named) return;
  // Whether the inviter is away on the cross server is his to say: read on
  // his thread, the rest done back on this player's.
  OnPlayerThread(*named, [me = p.MsgIdentity(), sUserID](TPlayObject& there) {
    OnPlayerThread(me, [sUserID, away = there.m_boKuafu.load()](TPlayObject& self) {
      const TGameConfig* cfg = g_DataConfig.Get();
      // Only a server whose own nKuafuServer is 0 turns the acceptance down; without a
      // configuration the test is skipped.
      if (cfg && cfg->nKuafuServer == 0 && away) {
        InviteInfo(self, kGroupAwayKuafu);
        return;
      }
      AgreeGroupInviteChecked(self, sUserID);
    });
  });
}

namespace {

void AgreeGroupInviteChecked(TPlayObject& p, const std::string& sUserID) {
  // Looked up again after the two thread changes, since the inviter may have logged off or changed
  // groups. The group joined is the one he is in now, not the one at the time of inviting.
  TPlayObject* named = SocialOnline(sUserID);
  if (!named) return;
  TGroup* g = GroupOf(*named);
  const std::string ownerId = GroupOwnerOf(g);
  if (ownerId.empty()) {
    InviteInfo(p, kGroupNoGroup);
    return;
  }
  // Only an invitation this player really received.
  if (!SocialConsent().Has(TConsentKind::GroupInvite, sUserID, p.m_sUserID, GetTickCount64())) return;
  // The leader's script runs for the owner if he is online, otherwise for the inviter.
  TPlayObject* head = named;
  if (ownerId != named->m_sUserID)
    if (TPlayObject* o = SocialOnline(ownerId)) head = o;
  if (g->GetGroupCount() >= GroupMembersMax()) {
    InviteInfo(p, kGroupFull);
    return;
  }
  if (InGroup(p)) {
    InviteInfo(p, kGroupOtherInGroup);
    return;
  }
  // Used up only when the join is certain. The refusals above merely check for the invitation, so
  // a player who met a full group can accept again while it lasts.
  SocialConsent().Take(TConsentKind::GroupInvite, sUserID, p.m_sUserID, GetTickCount64());
  g->JoinGroup(p.m_sUserID);
  g->SendGroupMembers();
  g->SendToMember(SM_GROUPINVITE_INFO, kGroupJoined, 0, 0, 0, JoinedText(p.m_sCharName));
  p.FeatureChanged(100, 0, 0, false);
  // The leader's variable and label on the leader's thread.
  OnPlayerThread(*head, [name = p.m_sCharName](TPlayObject& h) {
    // Variable and label are handled in one task on one thread, so the script sees the name set
    // for it.
    SetS0(h, name);
    h.FuncNpcCall("@GroupAddMember");
  });
}

}  // namespace

void ClientMemPosi(TPlayObject& p) {
  const Tick now = GetTickCount64();
  if (TickSince(now, p.m_GroupCdTick) <= kGroupPositionCdMs) return;
  // Stamped before the group is looked up, so a request that finds no group also uses up the
  // interval.
  p.m_GroupCdTick = now;
  TGroup* g = GroupOf(p);
  const std::string ownerId = GroupOwnerOf(g);
  if (ownerId.empty()) return;
  TPlayObject* owner = SocialOnline(ownerId);
  if (!owner) return;
  if (TGroup* og = GroupOf(*owner)) og->SendMemPosition(p);
}

void ClientGetRangGroup(TPlayObject& p) {
  HJson arr = HJson::array();
  TGroup* own = GroupOf(p);
  // Walks from the last entry to the first because stale ones are removed on the way; the lower
  // indexes still to come are not shifted.
  for (int i = p.m_VisibleActors.Count() - 1; i >= 0; --i) {
    TBaseObject* o = p.m_VisibleActors.GetV(i);
    // Validity is tested before the dynamic_cast, which has to read the object itself.
    if (!ValidCret(o)) {
      const std::string key = p.m_VisibleActors.GetK(i);
      OutErrorLog(StrFormat(">>ClientGetRangGroup obj is not Valid:%s-%s,%d %d,obj:%s", p.m_sCharName.c_str(),
                            p.m_sMapName.c_str(), p.m_nCurrX.Get(), p.m_nCurrY.Get(), key.c_str()));
      p.m_VisibleActors.Remove(key);
      continue;
    }
    auto* q = dynamic_cast<TPlayObject*>(o);
    if (!q || q->m_boGhost || q->m_boDeath) continue;
    TGroup* g = GroupOf(*q);
    // Only leaders are listed, so each group appears through its owner and not once for every
    // visible member.
    if (!IsOwner(*q, g)) continue;
    HJson e;
    e["UserID"] = q->m_sUserID;
    e["sUserName"] = q->m_sCharName;
    e["Job"] = q->m_btJob;
    e["Sex"] = q->m_btGender;
    e["Count"] = g->GetGroupCount();
    e["Joined"] = g->GetJoinMember(p.m_sUserID) ? 1 : 0;
    // The player's own group is put at the front, the others keep the order of the walk: X, own, Y
    // becomes own, X, Y.
    if (g == own)
      arr.insert(arr.begin(), std::move(e));
    else
      arr.push_back(std::move(e));
  }
  TDefaultMessage h = MakeDefaultMsg(SM_GROUPGETRANGGROUP_RET, 0, 0, 0, 0);
  // Names with bytes that are not valid UTF-8 get replacement characters; the default handler
  // would throw and no list would be sent. With nobody found the answer is an empty array.
  p.SendSocket(&h, EncodeString(arr.dump(-1, ' ', false, HJson::error_handler_t::replace)));
}

// The interval between answers is kept in OpTeamMembers, so a direct call is not held back, unlike
// ClientMemPosi, which keeps its own.
void ClientTeamMembers(TPlayObject& p) {
  TGroup* g = GroupOf(p);
  const std::string ownerId = GroupOwnerOf(g);
  if (ownerId.empty()) return;
  TPlayObject* owner = ownerId == p.m_sUserID ? &p : SocialOnline(ownerId);
  if (!owner) return;
  TGroup* og = GroupOf(*owner);
  if (!og) return;
  TDefaultMessage h = MakeDefaultMsg(SM_TEAMMEMBERS, 0, 0, 0, 0);
  p.SendSocket(&h, EncodeString(og->GetClientTeamMembers(p.m_sUserID, p.m_PEnvir)));
}

void ClientLeaveGroup(TPlayObject& p, bool offline) {
  TGroup* g = GroupOf(p);
  if (!g) return;
  const TGameConfig* cfg = g_DataConfig.Get();
  const std::int32_t leaveTime = cfg ? cfg->nLeaveGroupTime : 3;
  if (offline) {
    p.FOffline_Group = true;
    PublishSocialCard(p);
    // With a grace time the member stays in the group, marked offline, and the function ends in
    // this branch without the leave script. With zero or less he falls through and leaves at once.
    if (leaveTime > 0) {
      g->OfflineGroup(p.m_sUserID, GetTickCount64());
      if (IsOwner(p, g)) {
        // Leadership passes to the first other member who is online and not himself marked
        // offline. With B offline and C online, C gets it; if nobody qualifies, the owner stays as
        // he is.
        for (const std::string& id : g->GetMemberList()) {
          if (id == p.m_sUserID) continue;
          TPlayObject* m = SocialOnline(id);
          if (m && !SocialOfflineInGroup(*m)) {
            g->SetGroupOwner(id);
            break;
          }
        }
      }
      g->SendGroupMembers();
      return;
    }
  }
  // Read before the removal, which may end the link that the test relies on.
  const bool wasOwner = IsOwner(p, g);
  g->DelMember(p.m_sUserID);
  // The leader's variable is his: set on his thread.
  auto tellLeader = [&p](const std::string& sId) {
    // The name is copied into the task because it may run on another thread after this call has
    // ended. An offline leader is simply passed over.
    if (TPlayObject* o = SocialOnline(sId))
      OnPlayerThread(*o, [name = p.m_sCharName](TPlayObject& l) { SetS0(l, name); });
  };
  if (!wasOwner) {
    tellLeader(g->GetGroupOwner());
  } else {
    // Read after the removal, so the first entry is a remaining member. If none is left there is
    // no new leader, and the manager's check drops the empty group; as it frees groups one pass
    // later, `g` can still be used here.
    const std::vector<std::string> rest = g->GetMemberList();
    if (!rest.empty()) {
      g->TransCaption(rest.front());
      tellLeader(rest.front());
    }
  }
  p.FeatureChanged(100, 0, 0, false);
  p.FuncNpcCall("@LeaveGroup");
}

namespace {

// The answer to a query of another player, with what was read of him on
// his thread.
void QueryInfoAnswer(TPlayObject& p, const std::string& sUserID, std::uint8_t targetSecret, const std::string& sGuild,
                     bool boGroup) {
  const std::uint8_t ownSecret = p.m_PEnvir ? p.m_PEnvir->Flag.nSecretConfig : 0;
  // Both maps count: the target's must have some secret setting and the asker's own must have the
  // hiding bit. Own 6 and target 1 gives -2, since 6 & 4 is 4; own 3, or target 0, lets the answer
  // through.
  if (targetSecret != 0 && (ownSecret & kSecretHidesQuery) != 0) {
    p.SendDefMessage(SM_QUERYPLAYERINFO, -2, 0, 0, 0, {});
    return;
  }
  HJson b;
  b["UserID"] = sUserID;
  // The guild key is left out for a player without one, while the group key is always there as 0
  // or 1.
  if (!sGuild.empty()) b["guild"] = sGuild;
  b["group"] = boGroup ? 1 : 0;
  p.SendDefMessage(SM_QUERYPLAYERINFO, 0, 0, 0, 0, b.dump(-1, ' ', false, HJson::error_handler_t::replace));
}

// A player without a map counts as having no secret setting.
std::uint8_t SecretOf(const TPlayObject& t) { return t.m_PEnvir ? t.m_PEnvir->Flag.nSecretConfig : 0; }

}  // namespace

void ClientQueryInfo(TPlayObject& p, const std::string& sUserID, std::int32_t nKind) {
  const TSocialWorld& w = SocialWorld();
  // Only the low byte chooses: 1 looks for a hero, anything else for an online player.
  TPlayObject* t = (nKind & 0xFF) == 1 ? (w.HeroById ? w.HeroById(sUserID) : nullptr) : SocialOnline(sUserID);
  if (t && (!ValidCret(t) || t->MsgIsGhost())) t = nullptr;
  if (!t) {
    // -1 means not found; QueryInfoAnswer uses -2 for a player who is hidden.
    p.SendDefMessage(SM_QUERYPLAYERINFO, -1, 0, 0, 0, {});
    return;
  }
  // A target on the same thread can be read directly and is answered before this returns.
  // Otherwise the answer arrives later, after a trip to his thread and back.
  if (!OnPlayersThread(*t)) {
    // His map and guild are read on his thread; the answer is made here.
    OnPlayerThread(*t, [me = p.MsgIdentity(), sUserID](TPlayObject& there) {
      OnPlayerThread(me, [sUserID, secret = SecretOf(there), guild = there.m_sGuildName,
                          group = InGroup(there)](TPlayObject& self) {
        QueryInfoAnswer(self, sUserID, secret, guild, group);
      });
    });
    return;
  }
  QueryInfoAnswer(p, sUserID, SecretOf(*t), t->m_sGuildName, InGroup(*t));
}

void OnlineCheckGroup(TPlayObject& p) {
  if (TGroup* g = GroupOf(p)) g->OnlineCheckGroup(p.m_sUserID);
}

// ---- the dispatch rows ----

namespace {

std::string GroupBodyId(const TProcessMessage& m) {
  std::string s = ClientBodyText(m.sMsg);
  // An oversized id is emptied, not cut short, so it cannot turn into the beginning of some other
  // id. Exactly 1024 bytes still pass.
  if (s.size() > kGroupMaxBody) s.clear();
  return s;
}

bool OpCreateGroup(TPlayObject& p, TProcessMessage&) {
  ClientCreateGroup(p);
  return false;
}
bool OpAddGroupMember(TPlayObject& p, TProcessMessage& m) {
  // One message carries both of the leader's answers: 1 refuses the request, any other value
  // accepts it. The acceptance leaves `needRequest` at its default, so the player must have asked.
  if (m.nParam1 == 1)
    ClientRefuseJoin(p, GroupBodyId(m));
  else
    ClientAddGroupMember(p, GroupBodyId(m));
  return false;
}
bool OpDelGroupMember(TPlayObject& p, TProcessMessage& m) {
  ClientDelGroupMember(p, GroupBodyId(m));
  return false;
}
bool OpTransferCaptain(TPlayObject& p, TProcessMessage& m) {
  ClientTransferCaptain(p, GroupBodyId(m));
  return false;
}
bool OpJoinGroup(TPlayObject& p, TProcessMessage& m) {
  ClientJoinGroup(p, GroupBodyId(m));
  return false;
}
bool OpLeaveGroup(TPlayObject& p, TProcessMessage&) {
  ClientLeaveGroup(p, false);
  return false;
}
bool OpGetJoinList(TPlayObject& p, TProcessMessage&) {
  ClientGetJoinList(p);
  return false;
}
bool OpGroupInvite(TPlayObject& p, TProcessMessage& m) {
  ClientProceGroupIminform(p, ClientBodyText(m.sMsg));
  return false;
}
bool OpAgreeGroupInvite(TPlayObject& p, TProcessMessage& m) {
  ClientProceAgreeGroupInvite(p, GroupBodyId(m));
  return false;
}
bool OpGetMemInfo(TPlayObject& p, TProcessMessage&) {
  ClientMemPosi(p);
  return false;
}
bool OpKbGroupFor(TPlayObject& p, TProcessMessage&) {
  ClientGetRangGroup(p);
  // Besides the nearby groups, the player's own group has its member list sent out again.
  if (TGroup* g = GroupOf(p)) g->SendGroupMembers();
  return false;
}
bool OpTeamMembers(TPlayObject& p, TProcessMessage&) {
  const Tick now = GetTickCount64();
  if (TickSince(now, p.m_nTeamMembersTick) <= kGroupTeamMembersCdMs) return false;
  // Stamped even when the query then finds no group or no online owner.
  p.m_nTeamMembersTick = now;
  ClientTeamMembers(p);
  return false;
}
bool OpQueryPlayerInfo(TPlayObject& p, TProcessMessage& m) {
  ClientQueryInfo(p, GroupBodyId(m), static_cast<std::int32_t>(m.nParam1 & 0xFF));
  return false;
}

void StepOnlineCheckGroup(TPlayObject& p) {
  PublishSocialCard(p);
  OnlineCheckGroup(p);
}

}  // namespace

// Ties each client message to its wrapper above; a new handler needs a row here before the
// dispatch can reach it.
void InstallGroupRows() {
  RegisterPlayOperate(CM_CREATEGROUP, "CM_CREATEGROUP", &OpCreateGroup);
  RegisterPlayOperate(CM_ADDGROUPMEMBER, "CM_ADDGROUPMEMBER", &OpAddGroupMember);
  RegisterPlayOperate(CM_DELGROUPMEMBER, "CM_DELGROUPMEMBER", &OpDelGroupMember);
  RegisterPlayOperate(CM_TRANSFERCAPTAIN, "CM_TRANSFERCAPTAIN", &OpTransferCaptain);
  RegisterPlayOperate(CM_JOINGROUP, "CM_JOINGROUP", &OpJoinGroup);
  RegisterPlayOperate(CM_LEAVEGROUP, "CM_LEAVEGROUP", &OpLeaveGroup);
  RegisterPlayOperate(CM_GETJOINLIST, "CM_GETJOINLIST", &OpGetJoinList);
  RegisterPlayOperate(CM_GROUPINVITE, "CM_GROUPINVITE", &OpGroupInvite);
  RegisterPlayOperate(CM_AGREEGROUPINVITE, "CM_AGREEGROUPINVITE", &OpAgreeGroupInvite);
  RegisterPlayOperate(CM_GETMEMINFO, "CM_GETMEMINFO", &OpGetMemInfo);
  RegisterPlayOperate(CM_KBGROUPFOR, "CM_KBGROUPFOR", &OpKbGroupFor);
  RegisterPlayOperate(CM_TEAMMEMBERS, "CM_TEAMMEMBERS", &OpTeamMembers);
  RegisterPlayOperate(CM_QUERYPLAYERINFO, "CM_QUERYPLAYERINFO", &OpQueryPlayerInfo);
  RegisterLogonStep(TLogonStep::Group, "OnlineCheckGroup", &StepOnlineCheckGroup);
  InstallSocialCardStep();
}

}  // namespace quarn
