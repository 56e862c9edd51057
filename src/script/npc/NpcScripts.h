#pragma once
// The script side of the NPC classes (monsters/npc/NormNpc.h): the compiled
// scripts and the Lua state of one NPC, and the host that the NPC classes
// call to load, clear and run scripts. Running labels belongs to the script
// interpreter.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "monsters/npc/NormNpc.h"
#include "script/compile/ScriptRecords.h"

namespace quarn {

class TMyLua;

class TNpcScriptState final : public INpcScriptState {
 public:
  TNpcScriptState();
  ~TNpcScriptState() override;

  std::vector<std::unique_ptr<TScript>> m_ScriptList;
  // The NPC's Lua state (a ".lua" script); null for a text script.
  std::unique_ptr<TMyLua> m_myLua;

  // ---- label runs (the NPC's world thread) ----
  std::int32_t m_LoopCount = 0;  // how deeply runs on this NPC are nested now
  std::string m_sCurLabel;       // the label most recently started
  std::string m_sFirstLabel;     // the label of the outermost run in progress
  std::string m_sMemo;           // free text actions set while a label runs
};

// The NPC's script state, made on first use.
TNpcScriptState& NpcScripts(TNormNpc& npc);
// Its state when it has one, else nullptr.
const TNpcScriptState* FindNpcScripts(const TNormNpc& npc);

// Installs the script subsystem's host for the NPC classes (start-up; also
// safe to call again).
void InstallNpcScriptHost();

// The loader of the merchant state files (".sav", ".prc", ".upg"), installed
// by their subsystem; without one LoadNPCData says once that it is missing.
using TMerchantDataLoader = std::function<void(TMerchant& merchant)>;
void SetMerchantDataLoader(TMerchantDataLoader loader);
// Their writer (SaveNPCData: goods and prices).
void SetMerchantDataSaver(TMerchantDataLoader saver);
// The upgrade list alone (TMerchant.LoadUpgradeList).
void SetMerchantUpgradeLoader(TMerchantDataLoader loader);

}  // namespace quarn
