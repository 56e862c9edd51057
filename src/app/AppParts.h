#pragma once
// The program's wiring of the layers above the engine (AppParts.cpp): the
// server program and the assembly test (tests/app) both build it.
namespace quarn {

struct TServiceParts;
class TPlayObject;

// Wires every part that exists in the layers above the engine into the
// start-up's parts and installs their seams.
void WireAppParts(TServiceParts& parts);

// The editor models that live for the whole process (g_MonData,
// g_MagicData, g_BuffData, g_AttrData): made before the parts, freed after.
void CreateEditorModels();
void FreeEditorModels();

// The log-on step that brings a player's saved buffs back (and ends a
// transparency whose buff is not kept over a log-out); the assembly
// registers it under this name (AppPlayerSpells.cpp).
inline constexpr const char* kAppBuffLogonStep = "saved buffs (LoadBuff, CheckBuff)";
void AppBuffLogon(TPlayObject& player);

}  // namespace quarn
