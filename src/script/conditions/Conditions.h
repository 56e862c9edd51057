#pragma once
// The condition tests of text scripts, by family; each Register call puts
// its family's tests into the evaluator's table (InstallNpcCommands).
namespace quarn {

void RegisterInlineTestConditions();
void RegisterListTextConditions();
void RegisterWorldMapConditions();
void RegisterItemConditions();
void RegisterPlayerStateConditions();
void RegisterSocialConditions();

// Every family above.
void RegisterScriptConditions();

}  // namespace quarn
