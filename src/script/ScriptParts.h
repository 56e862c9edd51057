#pragma once
// Wires the script vocabulary into the start-up: the variable name table
// and the trigger label table at the service start, the text action set,
// the Lua lists that the loader publishes, and their release at the stop.
namespace quarn {

struct TServiceParts;
// Wraps parts.Other and parts.Loader (their placeholders when unset).
void WireScriptParts(TServiceParts& parts);

}  // namespace quarn
