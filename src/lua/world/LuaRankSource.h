#pragma once
// What the Lua ranking functions read of the game database worker: the
// prepared rankings' JSON texts by ranking id. Installed by the database's
// owner at start-up and taken away before the worker goes; unset, every
// configured ranking reads as not built yet (the empty text).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quarn {

using TLuaSortDataFn = std::function<std::optional<std::string>(std::int32_t id)>;
void SetLuaSortData(TLuaSortDataFn fn);

}  // namespace quarn
