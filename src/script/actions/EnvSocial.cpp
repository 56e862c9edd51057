// Group, guild, marriage, master and castle actions, and the links of the
// environment actions to their owners.
#include "script/actions/EnvSocial.h"

#include <atomic>
#include <mutex>

#include "engine/startup/Placeholders.h"
#include "foundation/Log.h"
#include "script/actions/EnvKit.h"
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

void RegisterEnvSocialActions() {}

}  // namespace quarn
