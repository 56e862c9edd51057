#pragma once
// The process's store of the files that scripts open by name (name lists,
// CSV tables), rooted at the environment folder; made by the service start
// (the service object "g_AllCsvHash") and freed at the stop.
#include <memory>
#include <string>

#include "foundation/files/ScriptFiles.h"

namespace quarn {

// The store in force, or nullptr before the start.
std::shared_ptr<TScriptFileStore> ScriptFileStore();
// Replaces it (nullptr: none); a store handed out stays valid.
void SetScriptFileStore(std::shared_ptr<TScriptFileStore> store);

}  // namespace quarn
