#pragma once
// The social parts as the start-up wires them: the player's group hooks,
// the group and trade rows of the dispatch with their log-on and log-out
// steps, the trade cancel, and the group manager made with the managers.
#include <memory>

namespace quarn {

class IOtherServices;

// Installs the hooks, rows and steps (once; before the world threads run).
void InstallSocialParts();
// Makes G_GroupMgr, G_MarrayMgr and G_DivorceMgr with the "managers" and
// frees them with them.
std::unique_ptr<IOtherServices> MakeSocialServices(std::unique_ptr<IOtherServices> inner);
// The world threads' tick: the group manager's check (every 5 s).
void SocialGroupExecute();

}  // namespace quarn
