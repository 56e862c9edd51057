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

// Every family above.
void RegisterScriptConditions();

}  // namespace quarn
