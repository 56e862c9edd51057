// Group, guild, marriage, master and castle actions, and the links of the
// environment actions to their owners.
#include "script/actions/EnvSocial.h"

#include <atomic>
#include <mutex>

#include "engine/startup/Placeholders.h"
#include "foundation/Log.h"
#include "player/PlayObject.h"
#include "script/actions/EnvKit.h"
#include "world/creature/CreatureServices.h"
#include "script/npc/NpcCommands.h"

namespace quarn {

namespace envsocial {

std::mutex g_envSocialMu;
std::shared_ptr<const TEnvSocial> g_envSocial = std::make_shared<TEnvSocial>();

}  // namespace envsocial

void SetEnvSocial(TEnvSocial links) {
  auto next = std::make_shared<const TEnvSocial>(std::move(links));
  std::lock_guard<std::mutex> g(envsocial::g_envSocialMu);
  envsocial::g_envSocial = std::move(next);
}

std::shared_ptr<const TEnvSocial> EnvSocial() {
  std::lock_guard<std::mutex> g(envsocial::g_envSocialMu);
  return envsocial::g_envSocial;
}

void EnvSocialMissing(const char* subsystem, const char* what) { NotPresent(subsystem, what); }

ICreatureGroup* EnvGroupOf(TPlayObject& p) {
  if (ICreatureGroup* g = p.Group()) return g;
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (links->GroupOf) return links->GroupOf(p);
  EnvSocialMissing("groups", "the player's group");
  return nullptr;
}

void EnvScopeMembers(TPlayObject& player, std::int32_t nScope, std::vector<TPlayObject*>& out) {
  const std::shared_ptr<const TEnvSocial> links = EnvSocial();
  if (!links->PlayerByAccount) {
    EnvSocialMissing("online players by account", "GetPlayObjectList");
    return;
  }
  std::vector<std::string> accounts;
  if (nScope == 2) {
    const std::string guild = player.m_MyGuild ? player.m_MyGuild->GuildName() : std::string();
    if (guild.empty()) return;
    if (!links->GuildMemberAccounts) {
      EnvSocialMissing("guilds", "GetPlayObjectList 2");
      return;
    }
    accounts = links->GuildMemberAccounts(guild);
  } else if (nScope == 4) {
    ICreatureGroup* g = EnvGroupOf(player);
    if (!g || g->GetGroupOwner().empty()) return;
    // The leader's group object, when the player is not the leader.
    TPlayObject* leader = links->PlayerByAccount(g->GetGroupOwner());
    ICreatureGroup* lg = leader ? EnvGroupOf(*leader) : nullptr;
    if (!lg) lg = g;
    accounts = lg->GetMemberList();
  }
  for (const std::string& a : accounts) out.push_back(links->PlayerByAccount(a));
}

void RegisterEnvSocialActions() {}

}  // namespace quarn
