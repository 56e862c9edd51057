#pragma once
// The runner's own condition and action handling, in force until the
// condition evaluator and the action dispatcher are installed: Lua
// commands (codes 10000 and up), MOV and MOVEX; each other command kind
// logs once that its subsystem is missing (a condition is then false, an
// action does nothing).
namespace quarn {

class INpcCommands;
INpcCommands& BuiltinNpcCommands();

}  // namespace quarn
