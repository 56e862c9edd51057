#pragma once
// Free-form client requests of Lua-scripted content (CM_LUAMSG): to the
// NPC registered for the message number, as a click, or to the function
// NPC's Lua "handlerequest"; and whether the player's function NPC runs on
// Lua.
#include <cstdint>
#include <functional>
#include <string>

namespace quarn {

class TPlayObject;

// How far (cells in x and in y) a registered NPC may stand from the player.
inline constexpr std::int32_t kLuaMsgNpcRange = 15;
// Message numbers up to this one always go to "handlerequest".
inline constexpr std::int32_t kLuaMsgPlainLast = 1000;

// The NPC index registered for a message number (0: none); the start-up
// installs the user engine's table.
void SetLuaMsgNpcIndex(std::function<std::int32_t(std::int32_t nMsgId)> fn);

void ClientListenLuaMsg(TPlayObject& p, std::int32_t nMsgId, std::int32_t nParam, std::int32_t nTag,
                        std::int32_t nSeries, const std::string& sBody);
bool IsLuaQF(const TPlayObject& p);

void InstallLuaMsgRows();

}  // namespace quarn
