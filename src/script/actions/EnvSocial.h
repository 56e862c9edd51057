#pragma once
// The links of the environment actions to the subsystems that own what
// they change: the game database's ranking query, the guild and group
// managers, the wedding and divorce managers, the castle and the
// cross-server link. The owners install them at start-up; an action whose
// link is missing logs once that its subsystem is missing and does
// nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quarn {

class ICreatureGroup;
class ICreatureGuild;
class TNormNpc;
class TPlayObject;

// One siege application: its date (local date-time) and the guild.
struct TEnvSiegeEntry {
  double AttackDate = 0;
  std::string sGuildName;
};
// The wedding and divorce prices and the wedding level (the managers'
// settings; these defaults until they are installed).
struct TEnvMarryPrices {
  std::int32_t FMarry_Level = 40;
  std::int32_t FMarry1_NeedGold = 500000;
  std::int32_t FMarry2_NeedGold = 500000;
  std::int32_t FTakeOff_NeedGold = 250000;
  std::int32_t FDivorce1_NeedGold = 500000;
  std::int32_t FDivorce2_NeedGold = 500000;
};

struct TEnvSocial {
  // The group of a player when the player object does not answer it
  // itself (nullptr: in no group).
  std::function<ICreatureGroup*(TPlayObject& p)> GroupOf;
  // The online player of an account (m_sUserID), or nullptr.
  std::function<TPlayObject*(const std::string& sAccount)> PlayerByAccount;
  // The member accounts of a guild by its name (empty: no such guild).
  std::function<std::vector<std::string>(const std::string& sGuild)> GuildMemberAccounts;
  // Players who came from other servers go home: the one of an account,
  // or every one (empty account).
  std::function<void(const std::string& sAccount)> KuafuGoHome;
  // The 1-based place of an account among all stored values of a saved
  // variable (descending when `desc`); 0 when it is not ranked. The name
  // is bound as a query parameter.
  std::function<std::int32_t(const std::string& sAccount, const std::string& sVar, bool desc)> HumVarRank;
  // Every guild that has the guild variable (upper-cased name) with its
  // value: guild name, value text.
  std::function<void(const std::string& sVar, std::vector<std::pair<std::string, std::string>>& out)>
      GuildVarValues;
  // Sends a message to the cross server through the system player's link.
  std::function<void(std::int32_t nIdent, const std::string& sBody)> SendKuafu;

  // ---- broadcasts (the user engine) ----
  // To the players of one map (an existing one), with the sender.
  std::function<void(const std::string& sMsg, std::int32_t fc, std::int32_t bc, const std::string& sMap,
                     const std::string& sSendName, const std::string& sSendId)>
      MapBroadcast;
  // (Lines to the players of all servers go through the world
  // subsystems' SendBroadCastMsg and SendBroadCastMsgOfFilter.)

  // ---- groups ----
  // ClientLeaveGroup (logout flag off).
  std::function<void(TPlayObject& p)> LeaveGroup;
  // The group's text to its online members, with a sender.
  std::function<void(TPlayObject& leader, const std::string& sMsg, const std::string& sSendName,
                     const std::string& sSendId)>
      SendGroupMsg;

  // ---- guilds (guild manager, guild records, contribution, storage) ----
  std::function<ICreatureGuild*(const std::string& sName)> FindGuild;  // letter case ignored
  // Sets one of the four points (0 build, 1 aurae, 2 stability, 3
  // flourishing) and saves the record.
  std::function<void(ICreatureGuild& g, int nField, std::int32_t nValue)> SetGuildPoint;
  std::function<std::int32_t(ICreatureGuild& g)> GuildMemberMax;
  std::function<void(ICreatureGuild& g, std::int32_t nMax)> SetGuildMemberMax;  // saves
  std::function<std::int32_t(ICreatureGuild& g)> GuildMemberCount;
  std::function<std::string(ICreatureGuild& g)> SecChiefName;
  std::function<void(ICreatureGuild& g, TPlayObject& p, std::int32_t nRank)> ChangeRank;
  std::function<void(ICreatureGuild& g, const std::string& sAccount, std::int32_t nKind)> DelGuildMember;
  std::function<void(ICreatureGuild& g, const std::string& sMap, std::int32_t x, std::int32_t y,
                     std::int64_t nLevel)>
      GuildMapMove;
  std::function<bool(const std::string& sName)> DelGuild;  // false: no such guild
  std::function<std::int64_t(ICreatureGuild& g)> GuildMaxExp;
  std::function<void(ICreatureGuild& g, std::int64_t nValue)> SetGuildMaxExp;  // saves
  std::function<void(TPlayObject& p)> OpenGuildStorage;
  std::function<void(ICreatureGuild& g)> GuildCalcLevel;  // with announcements
  std::function<void(ICreatureGuild& g, const std::string& sOp, std::int64_t nCount)> GuildSetExp;
  std::function<void(TPlayObject& p, const std::string& sOp, std::int64_t nCount)> SetGuildContri;

  // ---- wedding, divorce and the castle ----
  std::function<void(TNormNpc& npc, TPlayObject& p)> ReqMarray;  // the NPC is the wedding place
  std::function<void(TPlayObject& p, std::int64_t nFlag)> ReqDivorce;
  std::function<void()> InitMarray;
  // The partners' answers (MARRAYAGREE, DIVORCEAGREE) and the move to the
  // spouse (TRANSTOSPOUSE, CLIENTTRANSTOSPOUSE).
  std::function<void(TPlayObject& p, bool boAgree)> MarrayAgree;
  std::function<void(TPlayObject& p, bool boAgree)> DivorceAgree;
  std::function<void(TPlayObject& p)> TransToSpouse;
  std::function<void()> CastleAddAttackerAll;
  std::function<void()> CastleReset;

  // ---- what the text variables read (guilds, castle, wedding, divorce) ----
  std::function<std::int32_t(ICreatureGuild& g)> GuildLevel;  // btGuildLevel
  std::function<std::int64_t(ICreatureGuild& g)> GuildExp;    // nExp (GuildMaxExp: its limit)
  // A player's guild counter: 0 the contribution, 1 the experience gathered
  // toward the guild, 2 the experience already given.
  std::function<std::uint32_t(TPlayObject& p, std::int32_t nWhich)> GuildPlayerValue;
  // A copy of the castle's siege applications in list order (the oldest
  // first) and its free-fight flag, taken under the castle's lock; false
  // when there is no castle.
  std::function<bool(std::vector<TEnvSiegeEntry>& list, std::int32_t& nFreeFightFlag)> CastleSiege;
  // The wedding and divorce managers: the other party's name (empty: none)
  // and their prices.
  std::function<std::string(TPlayObject& p)> MarryOtherName;
  std::function<std::string(TPlayObject& p)> DivorceOtherName;
  std::function<TEnvMarryPrices()> MarryPrices;
};

void SetEnvSocial(TEnvSocial links);
// Installs some links and keeps the others: each owner sets its own fields
// at start-up, in whatever order the owners start.
void EditEnvSocial(const std::function<void(TEnvSocial&)>& edit);
// The links in force (never null).
std::shared_ptr<const TEnvSocial> EnvSocial();
// The player's group: its own answer, else the group link's; nullptr for
// none (a missing link is logged once).
ICreatureGroup* EnvGroupOf(TPlayObject& p);

// GetPlayObjectList's guild (2) and group (4) scopes: the online player of
// every member account, nullptr for a member who is not online.
void EnvScopeMembers(TPlayObject& player, std::int32_t nScope, std::vector<TPlayObject*>& out);

// Logs once that a link is not installed ("<subsystem> not present: <what>").
void EnvSocialMissing(const char* subsystem, const char* what);

}  // namespace quarn
