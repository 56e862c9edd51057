#pragma once
// File names that come from data (map lists, scripts, players) are resolved
// under their own root: '\' becomes '/', the name must stay below the root
// (no absolute path, no drive, no ".."), and each part is looked up without
// regard to letter case, as on the original platform.
#include <filesystem>
#include <string>
#include <string_view>

namespace quarn {

// Resolves `name` under `root`. False (with a reason in `err`) when the name
// is empty or would leave the root. On success `out` names the existing file
// whose parts match without regard to case, or, when none exists, the path
// spelled as given (so the caller reports it missing).
bool ResolveDataPath(const std::filesystem::path& root, std::string_view name,
                     std::filesystem::path& out, std::string& err);

}  // namespace quarn
