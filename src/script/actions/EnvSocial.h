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
class TPlayObject;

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
};

void SetEnvSocial(TEnvSocial links);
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
