#pragma once
// The Lua host at start-up: every NPC Lua state made from now on gets the
// host's function table, and the service start reports it.
#include <memory>

namespace quarn {

class IEngineLinks;
class IOtherServices;
class ILuaAccountCheck;
class ILuaHttpPost;

// Installs the opener of the NPC Lua states (safe to call again).
void InstallLuaHost();
// The host's start step (InitLuaFunc) on top of the inner services.
std::unique_ptr<IOtherServices> MakeLuaServices(std::unique_ptr<IOtherServices> inner);
// The host functions' links to the user engine (online players, engine-wide
// sends, the mail sender), to the account-check worker and to the HTTP post
// worker (nullptr: that part is not in this server; its calls send nothing,
// logged once).
void WireLuaHostWorld(IEngineLinks* links, ILuaAccountCheck* accountCheck = nullptr,
                      ILuaHttpPost* httpPost = nullptr);

}  // namespace quarn
