#pragma once
// The player's side of groups: create, invite and accept, ask to join and
// answer, remove members, hand over the leadership, leave, and the member,
// position, join-list, nearby-group and team queries; plus the query of
// another player's guild and group. World thread, inside the player's
// dispatch; scripts and Lua call some directly.
#include <cstdint>
#include <string>

namespace quarn {

class TPlayObject;

// Codes of SM_GROUPINVITE_INFO (Recog).
enum TGroupInviteCode : std::int32_t {
  kGroupInviteSent = 0,
  kGroupFull = 1,
  kGroupOtherInGroup = 2,
  kGroupNoGroup = 4,
  kGroupSelfInGroup = 5,
  kGroupRequestPending = 6,
  kGroupRequestSent = 7,
  kGroupRequestArrived = 8,
  kGroupAddNotPossible = 9,
  kGroupAddInGroup = 10,
  kGroupJoined = 11,
  kGroupRefused = 12,
  kGroupMemberRemoved = 13,
  kGroupInviteOff = 14,
  kGroupAwayKuafu = 16,
};

void ClientCreateGroup(TPlayObject& p);
// The owner takes a player into the group. A client's request needs the
// player's own join request; a script (`needRequest` false) adds directly.
void ClientAddGroupMember(TPlayObject& p, const std::string& sUserID, bool needRequest = true);
void ClientRefuseJoin(TPlayObject& p, const std::string& sUserID);
void ClientDelGroupMember(TPlayObject& p, const std::string& sUserID);
void ClientTransferCaptain(TPlayObject& p, const std::string& sUserID);
void ClientJoinGroup(TPlayObject& p, const std::string& sUserID);
void ClientGetJoinList(TPlayObject& p);
void ClientProceGroupIminform(TPlayObject& p, const std::string& sBody);
void ClientProceAgreeGroupInvite(TPlayObject& p, const std::string& sUserID);
void ClientMemPosi(TPlayObject& p);
void ClientGetRangGroup(TPlayObject& p);
void ClientTeamMembers(TPlayObject& p);
// offline: the logout path (the member stays listed for a while).
void ClientLeaveGroup(TPlayObject& p, bool offline);
void ClientQueryInfo(TPlayObject& p, const std::string& sUserID, std::int32_t nKind);
// The log-on step: the member list, or the stale link cleared.
void OnlineCheckGroup(TPlayObject& p);

// Registers the group rows of the player's dispatch and the log-on step.
void InstallGroupRows();

}  // namespace quarn
