#pragma once
// What the NPC classes need from the NPC script subsystem, which sits above
// them: a holder for the script-side state of one NPC (the compiled scripts,
// the Lua state) and the host that compiles, clears and runs scripts and
// reads the merchant state files. The script subsystem installs its host at
// start-up; without one each hook logs once that NPC scripts are missing.
#include <cstdint>
#include <string>

namespace quarn {

class IWorldPlayer;
class TMerchant;
class TNormNpc;

// The script-side state of one NPC, owned by the NPC; its real type belongs
// to the script subsystem.
class INpcScriptState {
 public:
  virtual ~INpcScriptState() = default;
};

class INpcScriptHost {
 public:
  virtual ~INpcScriptHost() = default;
  // Empties the compiled scripts (and the Lua state stays until the next load).
  virtual void ClearScript(TNormNpc& npc) = 0;
  // The plain script NPC load (quest NPCs by name and map).
  virtual void LoadPlainNpcScript(TNormNpc& npc) = 0;
  // The merchant load from "Market_Def\"; btMapname: the bare script name.
  virtual void LoadMerchantScript(TMerchant& merchant, bool btMapname) = 0;
  virtual void GotoLable(TNormNpc& npc, IWorldPlayer* player, const std::string& sLabel) = 0;
  // The text with its variable tags expanded for the player (the text as
  // written while the text variables are missing).
  virtual std::string GetLineVariableText(TNormNpc& /*npc*/, IWorldPlayer* /*player*/, const std::string& sText) {
    return sText;
  }
  // The merchant state files (goods, prices, upgrades).
  virtual void LoadNPCData(TMerchant& merchant) = 0;
  virtual void SaveNPCData(TMerchant& merchant) = 0;
  virtual void RefillGoods(TMerchant& merchant, bool boForce) = 0;
  // The merchant's upgrade list alone (emptied, then read again).
  virtual void LoadUpgradeList(TMerchant& merchant) = 0;
};

// Installed once at start-up (the host lives for the process); nullptr: none.
void SetNpcScriptHost(INpcScriptHost* host);
INpcScriptHost* NpcScriptHost();

}  // namespace quarn
