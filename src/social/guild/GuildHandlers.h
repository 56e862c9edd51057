#pragma once
// The player's guild requests: membership (founding, applications,
// invitations, leaving, expelling, dissolving), relations between guilds,
// ranks, authority and settings, gold, contribution, practice and revolt,
// and the guild storage. Each runs on the player's world thread inside its
// message dispatch and answers the client itself.
//
// Units: GuildMemberHandlers.cpp, GuildRelationHandlers.cpp,
// GuildRankHandlers.cpp, GuildGoldHandlers.cpp, GuildStorageHandlers.cpp.
#include <cstdint>
#include <functional>
#include <string>

namespace quarn {

class TPlayObject;
class TGUild;
class TUserItem;

// ---- authority bits of a member's mask ----
inline constexpr std::int32_t kGuildAuthInternal = 0;  // applications and join rules
inline constexpr std::int32_t kGuildAuthRank = 1;      // ranks, expelling, settings
inline constexpr std::int32_t kGuildAuthDiplomacy = 2; // relations and invitations
inline constexpr std::int32_t kGuildAuthGoods = 3;     // destroying stored items

// ---- system values of the player the guild requests use ----
inline constexpr std::int32_t kGuildSysValDonated = 17;
inline constexpr std::int32_t kGuildSysValLeftAt = 85;
// The member's guild experience summary (experience gathered toward the
// next guild point) and the guild points it has given; a change of
// membership clears both.
inline constexpr std::int32_t kGuildSysValExpSummary = 91;
inline constexpr std::int32_t kGuildSysValExpGiven = 92;
inline constexpr std::int32_t kGuildSysValContri = 93;

// An invitation stays answerable this long.
inline constexpr std::int64_t kGuildInviteSeconds = 60;
// The guild official's war length (seconds).
inline constexpr std::int64_t kGuildOfficialWarSeconds = 10800;
// Guild names: characters.
inline constexpr std::size_t kGuildNameMinChars = 2, kGuildNameMaxChars = 7;
// Alliance applications and cancel-war requests of one guild: seconds apart.
inline constexpr std::int64_t kGuildRelationSpacingSeconds = 180;
// Applications of one player: milliseconds apart.
inline constexpr std::uint64_t kGuildApplySpacingMs = 1000;
// Where a stored item lies.
inline constexpr std::int8_t kGuildStorageWhere = static_cast<std::int8_t>(254);

// The guild-close note to the cross server (held: the cross-server link is
// not part of this server yet). Connected() false: nothing is sent.
class IGuildCloseLink {
 public:
  virtual ~IGuildCloseLink() = default;
  virtual bool Connected() = 0;
  virtual void SendGuildClose(const std::string& sJson) = 0;
};
void SetGuildCloseLink(IGuildCloseLink* link);  // nullptr: none (said once)

// ---- helpers shared by the units ----
void GuildSetPlayerGuild(TPlayObject& p, TGUild* g);
// CalcGuildBuff: clears the guild bonus accumulators, recalculates and
// sends the abilities.
void CalcGuildBuff(TPlayObject& p);
// The join announcement to the guild when JoinGuildTips is on.
void GuildJoinTips(TGUild& g, TPlayObject& p);
// The player's contribution (system value 93).
std::uint32_t GuildContri(const TPlayObject& p);
void GuildSetContri(TPlayObject& p, std::uint32_t v);
// The script action's contribution change: '+', '-' (not below 0), '='.
void SetGuildContri(TPlayObject& p, char cSign, std::int64_t nAmount);

// ---- membership ----
void ClientGuildList(TPlayObject& p);
void ClientQueryBuildGuild(TPlayObject& p);
void ClientBuildGuild(TPlayObject& p, const std::string& sName);
void ClientGetGuildInfo(TPlayObject& p);
void ClientGuildInfoByGuid(TPlayObject& p, const std::string& sGuildID);
void ClientGuildMemberList(TPlayObject& p);
void ClientQqJoinGuild(TPlayObject& p, const std::string& sGuildID);
void ClientQqCancelJoinGuild(TPlayObject& p, const std::string& sGuildID);
void ClientGuildJoinList(TPlayObject& p);
void ClientGuildJoinMemberList(TPlayObject& p);
void ClientGuildAddMember(TPlayObject& p, const std::string& sUserID);
void ClientGuildAddAllMember(TPlayObject& p);
void ClientDelGuildJoinMem(TPlayObject& p, const std::string& sUserID);
void ClientGuildAcceptJoin(TPlayObject& p, const std::string& sBody);
void ClientGuildRefuseJoin(TPlayObject& p, const std::string& sBody);
void ClientInivitGuild(TPlayObject& p, const std::string& sUserID);
void ClientGreeJoinGuild(TPlayObject& p, const std::string& sGuildID);
void ClientRefuseGuild(TPlayObject& p, std::int64_t nRecog, const std::string& sUserID);
void ClientQuitGuild(TPlayObject& p);
void ClientGuildDelMember(TPlayObject& p, const std::string& sUserID);
void ClientCloseGuild(TPlayObject& p);
// Forgets the recorded invitations (tests).
void ClearGuildInvitations();

// ---- relations ----
void ClientGetGuildRelation(TPlayObject& p, std::int32_t nKind);
void ClientGuildFocus(TPlayObject& p, const std::string& sBody);
void ClientGuildFocusCancel(TPlayObject& p, const std::string& sBody);
void ClientGuildBattle(TPlayObject& p, const std::string& sGuildID);
void ClientGuildCancelWarList(TPlayObject& p);
void ClientGuildCancelWarRequest(TPlayObject& p, const std::string& sGuildID);
void ClientGuildCancelWar(TPlayObject& p, const std::string& sGuildID, std::int64_t nRecog);
void ClientGuildAllianceApply(TPlayObject& p, const std::string& sGuildID);
void ClientGuildAllianceConfirm(TPlayObject& p, const std::string& sGuildID, std::int64_t nRecog);
void ClientGuildAllianceList(TPlayObject& p);
void ClientGuildCancelAlly(TPlayObject& p, const std::string& sGuildID);
// The official's war request; true when the war was declared (the official
// charges only then).
bool ReQuestGuildWar(TPlayObject& p, const std::string& sGuildID);

// ---- ranks, authority and settings ----
void ClientSetRank(TPlayObject& p, const std::string& sBody);
void ClientSetAuth(TPlayObject& p, const std::string& sBody);
void ClientGuildRankList(TPlayObject& p);
void ClientGuildRankNew(TPlayObject& p, const std::string& sBody);
void ClientGuildRankDel(TPlayObject& p, const std::string& sBody);
void ClientSetGuild(TPlayObject& p, const std::string& sBody);
void ClientGuildJoinConfig(TPlayObject& p, std::int64_t nRecog, const std::string& sBody);
void ClientGuildUpdateNotice(TPlayObject& p, const std::string& sText);

// ---- gold, practice, revolt ----
void ClientGuildAddGold(TPlayObject& p, std::int64_t nAmount);
void ClientGuildPracticeList(TPlayObject& p);
void ClientGuildPlayerPractice(TPlayObject& p);
void ClientGuildPracticeLevelUp(TPlayObject& p, std::int32_t nAttId);
void ClientGuildRevolt(TPlayObject& p);

// ---- storage ----
void ClientGuildOpenStorage(TPlayObject& p);
void SendGuildStorageLog(TPlayObject& p);
void ClientGuildStorageItem(TPlayObject& p, const std::string& sBody, std::int64_t nSaveCnt);
void ClientGuildTakeBackStorageItem(TPlayObject& p, const std::string& sBody, std::int64_t nBackCnt);
void ClientGuildDestoryStorageItem(TPlayObject& p, const std::string& sBody);
// The answers of a storage move of the member's record, once the guild's
// save that holds it is written (`bWritten`; else it was given back): the
// deposit's stored item (outcome 1 for a split stack, 2 for a whole one)
// with the contribution it earned; the take's key (outcome 0), or what a
// split stack keeps in the storage (outcome 2).
void GuildStorageStoredAnswer(TPlayObject& p, bool bWritten, bool bSplit, const TUserItem& stored);
void GuildStorageTakenAnswer(TPlayObject& p, bool bWritten, const std::string& sKey, bool bSplit, std::int64_t nLeft,
                             const std::string& sEntryKey);

// Registers every guild request with the player's dispatch, the player's
// queued guild messages and the guild's own hooks (once).
void InstallGuildHandlers();

}  // namespace quarn
