#pragma once
// The settings of the database-server link, the session-server link, the
// user engine and its services, taken from the published configuration (defaults when
// none is published yet).
#include "engine/db/FrontEngine.h"
#include "engine/session/FrmIDSoc.h"
#include "engine/user/UserEngine.h"
#include "engine/user/UserEngineServices.h"

namespace quarn {

TDBLinkSettings DBLinkSettingsFromConfig();
TSessionLinkSettings SessionLinkSettingsFromConfig();
TUserEngineSettings UserEngineSettingsFromConfig();
TUserEngineServiceSettings UserEngineServiceSettingsFromConfig();

}  // namespace quarn
