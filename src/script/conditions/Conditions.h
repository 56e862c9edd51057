#pragma once
// The condition tests of text scripts, by family; each Register call puts
// its family's tests into the evaluator's table (InstallNpcCommands).
#include <cstdint>
#include <functional>
#include <string>

namespace quarn {

class IWorldPlayer;

// The user engine as the tests see it (set by the script area's start).
struct TCondWorld {
  // The online player of that name, or nullptr.
  std::function<IWorldPlayer*(const std::string&)> PlayerByName;
  // The online player of that account, or nullptr.
  std::function<IWorldPlayer*(const std::string&)> PlayerByAccount;
  // Online players in offline-play mode.
  std::function<std::int32_t()> OffLineCount;
};
void SetCondWorld(TCondWorld world);
TCondWorld CondWorld();

void RegisterInlineTestConditions();
void RegisterListTextConditions();
void RegisterWorldMapConditions();
void RegisterItemConditions();
void RegisterPlayerStateConditions();
void RegisterSocialConditions();

// ConditionEqual: '<', '=' or '>' of two 32-bit values; any other
// character is false.
bool ConditionEqual(char opt, std::int32_t value1, std::int32_t value2);

// Every family above.
void RegisterScriptConditions();

}  // namespace quarn
