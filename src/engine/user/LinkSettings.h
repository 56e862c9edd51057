#pragma once
// The settings of the database-server link, the session-server link and
// the user engine, taken from the published configuration (defaults when
// none is published yet).
#include "engine/db/FrontEngine.h"
#include "engine/session/FrmIDSoc.h"
#include "engine/user/UserEngine.h"

namespace quarn {

TDBLinkSettings DBLinkSettingsFromConfig();
TSessionLinkSettings SessionLinkSettingsFromConfig();
TUserEngineSettings UserEngineSettingsFromConfig();

}  // namespace quarn
