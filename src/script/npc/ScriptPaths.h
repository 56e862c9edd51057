#pragma once
// File names of scripts resolved below their root with every symbolic link
// followed: a link placed under the environment folder never leads a
// script's file functions (the script file actions, and the Lua state's
// io, INI, CSV, require and include) out of it.
#include <string>
#include <string_view>

#include "foundation/records/QuestRecords.h"

namespace quarn {

// True when `path`, with every link followed, still lies in `root` (also
// followed); false when either cannot be resolved.
bool RealPathStaysUnder(const std::string& root, const std::string& path);

// ResolveUnderRoot (FileUtil.h), then RealPathStaysUnder; a name whose real
// path leaves the root is refused with a logged error naming `what`.
bool ResolveRealUnderRoot(const std::string& root, std::string_view name, std::string& out, const char* what);

// A script of the server, by its name relative to the environment folder
// ("/" or "\" between parts, letter case ignored): any ".lua" file, or a
// ".txt" file under Market_Def. The script file actions never reach one by
// a name that substituted tags built (a player's text may be among them).
bool IsScriptFileName(std::string_view relative);
// `name` is one of the action's parameters and had its tags substituted.
bool ParamWasSubstituted(const TQuestActionInfo& info, const std::string& name);

}  // namespace quarn
