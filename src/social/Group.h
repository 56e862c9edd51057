#pragma once
// A group (team) of players: member user ids in joining order, the owner's
// user id, the players asking to join and the members who logged out
// (kept for a while). A player finds its group through its player
// directory entry (GroupStru, resolved in G_GroupIdent), so membership
// survives a logout. The group manager (GroupMgr.h) checks every group
// every 5 s: drops members away too long, repairs the owner, grants and
// withdraws the group bonus (buff 49) and frees empty groups.
//
// Between checks the group remembers each member's online player and that
// its entry names this group; every change of an entry's group link goes
// through one writer (Group.cpp) that tells the group the link left.
//
// Threads: handlers run on world threads; every member walk takes the
// group's re-entrant lock; messages to members go out after it is
// released. Players of other threads are only sent messages; what changes
// a member (the bonus) runs on that member's own thread.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/wire/ObjIdent.h"
#include "world/creature/CreatureServices.h"
#include "foundation/wire/idents/GameCodes.h"

namespace quarn {

class TEnvirnoment;
class TPlayObject;
struct TAddAbility;

// The group bonus buff and the members' range checks.
inline constexpr std::int32_t kGroupHintBonus = 82;
inline constexpr std::int32_t kGroupHintBonusLost = 83;

class TGroup final : public ICreatureGroup {
 public:
  // Links the group into G_GroupIdent and the manager's list.
  explicit TGroup(const std::string& sCreatorID);
  ~TGroup() override;
  TGroup(const TGroup&) = delete;
  TGroup& operator=(const TGroup&) = delete;

  // For a live player with a directory entry: a new empty group without
  // owner, linked to the player's entry; nullptr otherwise.
  static TGroup* CreateGroup(TPlayObject& player);

  // ---- ICreatureGroup ----
  bool IsGroupMember(const std::string& sUserID) const override;
  std::string GetGroupOwner() const override;
  std::vector<std::string> GetMemberList() const override;
  std::int32_t GetGroupCount() const override;
  // Clears the user's directory link, removes its last entry, sends the
  // member list and withdraws the bonus from the player when online.
  void DelMember(const std::string& sUserID) override;
  void CancelGroup() override;  // empties the member list
  void SendGroupMembers() override;

  // ---- members and owner ----
  void SetGroupOwner(const std::string& sUserID);
  // A non-empty id becomes owner; the member list is sent.
  void TransCaption(const std::string& sUserID);
  // Appends a user with a directory entry who is not yet a member (letter
  // case ignored) and links its entry; true when added.
  bool JoinGroup(const std::string& sUserID);
  void OfflineGroup(const std::string& sUserID, Tick now);
  // At log-on: a member gets the member list sent, anyone else loses the
  // directory's stale link.
  void OnlineCheckGroup(const std::string& sUserID);
  void ReadyJoinGroup(const std::string& sUserID);
  void DeleteJoinMember(const std::string& sUserID);
  bool GetJoinMember(const std::string& sUserID) const;
  const std::string& CreatorID() const { return m_sCreatorID; }
  bool HasOfflineRecord(const std::string& sUserID) const;

  // ---- client views ----
  // JSON array of the online requesters.
  std::string GetJoinList() const;
  // The other online members on that map as the team-member text.
  std::string GetClientTeamMembers(const std::string& sUserID, const TEnvirnoment* envir) const;
  void SendMemPosition(TPlayObject& player) const;
  // The member list text (SM_GROUPMEMBERS) and the online players it was
  // built for.
  std::string MembersJson(std::vector<TPlayObject*>* online) const;

  // ---- sends to every online member ----
  void SendGroupMsg(const std::string& sText) const;
  void SendGroupMsg(const std::string& sText, std::int32_t fColor, std::int32_t bColor, const std::string& sSrcName,
                    const std::string& sSrcId) const;
  void SendCustomMsg(const std::string& sText, std::int32_t fColor, std::int32_t bColor, std::int32_t x,
                     std::int32_t y) const;
  void SendToMember(std::int32_t wIdent, std::int64_t nRecog, std::int64_t nParam, std::int64_t nTag,
                    std::int64_t nSeries, const std::string& sText) const;
  // Runs the label for each online member (the sender left out when
  // btSelf is 1) within nRange of the sender (0: any distance).
  void gotoLabel(const std::string& sLabel, TPlayObject* sender, std::int32_t btSelf, std::int32_t nRange,
                 bool boEx) const;

  // ---- bonus ----
  // Members online, alive, no ghost, on envir within range of (x, y); the
  // count when jobs 0, 1 and 2 are all among them, else 0.
  std::int32_t GetRangeMemberWith3Job(const TEnvirnoment* envir, std::int32_t x, std::int32_t y,
                                      std::int32_t range) const;
  std::int32_t GetEXPPer(const TEnvirnoment* envir, std::int32_t x, std::int32_t y) const;
  void DelAllGroupMemBuff(std::int32_t nBuffId);

  // The manager's check (its pass alone calls it); false when the group
  // has no members left.
  bool Execute(Tick now);
  // Cache hints for the pass: asks for the lines of the group's own fields
  // that a check reads (PrefetchHead, no read at all), and for those of
  // its remembered members still live (PrefetchMembers, under the group's lock
  // when it is free at once; nothing when it is not). The manager hints
  // the groups it checks next, so that their loads overlap the present
  // group's check instead of each waiting in turn. Results never change.
  void PrefetchHead() const;
  void PrefetchMembers() const;

  // A member's directory entry stopped naming this group: the members'
  // remembered links are checked again. Called by the link writer below,
  // the only writer of the entries' group links.
  void LinkMovedAway() { m_LinkGen.fetch_add(1, std::memory_order_acq_rel); }

  TObjNodeInfor Fstru;

 private:
  // One member as a check sees it: its online player (nullptr: offline)
  // and whether its directory entry names this group.
  struct TMemberView {
    TPlayObject* p = nullptr;
    bool linked = false;
  };
  // What the group remembers of member i between checks.
  struct TMemberSlot {
    TPlayObject* online = nullptr;  // used only while live, no ghost, same user id
    std::uint64_t linkGen = 0;      // m_LinkGen when the entry was seen naming this group (0: not seen)
  };

  std::vector<TPlayObject*> OnlineMembers() const;
  // Every member with its online player and link, in member order, into
  // `out` (callers hold m_Lock); true when the owner is a member.
  bool FillMemberViews(std::vector<TMemberView>& out) const;
  void CheckGroup3Job(const std::vector<TMemberView>& view);

  mutable std::recursive_mutex m_Lock;  // "Group"
  std::string m_sCreatorID;             // the player who created the group
  std::vector<std::string> m_GroupMembers;
  std::vector<std::string> m_GroupJoinList;
  std::string m_GroupOwnerID;
  std::map<std::string, Tick> m_OffLine;  // user id -> tick it went offline
  // In step with m_GroupMembers; emptied whenever the members change.
  mutable std::vector<TMemberSlot> m_Slots;
  // Bumped whenever a member's entry stops naming this group, so that a
  // remembered link is trusted only while no entry moved away since.
  std::atomic<std::uint64_t> m_LinkGen{1};
  // The members as Execute saw them (used by the manager's pass alone,
  // which runs on one thread at a time; kept to reuse its room).
  std::vector<TMemberView> m_CheckView;
  // The online player of member i (callers hold m_Lock).
  TPlayObject* OnlineAt(std::size_t i) const;
  // Member i's entry names this group; p is its online player (callers
  // hold m_Lock).
  bool LinkedAt(std::size_t i, const TPlayObject& p) const;
};

// The player's group through its directory entry (nullptr: none).
TGroup* GroupOf(const TPlayObject& player);
TGroup* GroupOfUser(const std::string& sUserID);
// The group of the owner's user id as the handlers see it: the owner.
inline std::string GroupOwnerOf(const TGroup* g) { return g ? g->GetGroupOwner() : std::string(); }

// The bonus operations on one player (on the player's own thread).
void AddGroupMemBuff(TPlayObject& player, std::int32_t count, std::int32_t bonusType, std::int32_t buffId);
void DelGroupMemBuff(TPlayObject& player, std::int32_t buffId);
// The HP bonus in percent of the tier the player holds (0: none).
std::int32_t GroupHpPer(const TPlayObject& player);
// Adds the tier's HP bonus to the ability sum of a live player.
void CretDoSumAbility(TPlayObject& player, TAddAbility& sum);

}  // namespace quarn
